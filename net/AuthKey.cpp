/*
 * Makes or reads the key file and uses its key to turn short texts into tagged Base64 lines and
 * back. A caller first gets the key with AuthKey_Load, then passes it to AuthKey_Seal or
 * AuthKey_Open; no key is kept here between calls. Both directions share one layout of raw bytes
 * (nonce, ciphertext, tag) and must be given the same associated text. The cipher functions are
 * reached through TlsLibrary_Get, and without the library sealing and opening fail.
 */
#include "net/AuthKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/Base64.h"
#include "platform/dos/Path.h"
#include "platform/tls/TlsLibrary.h"

namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Tries for one byte more than size, so that a file that is too long can be told from a key. With
// size 32 a 40-byte file ends with got 33, a short file with got below 32; the caller accepts
// exactly 32. False means a read error.
bool read_all(int fd, UBYTE *buffer, size_t size, size_t &got)
{
    got = 0;
    while (got <= size) {
        UBYTE extra[1];
        UBYTE *to = got < size ? buffer + got : extra;
        size_t want = got < size ? size - got : 1;
        ssize_t n = read(fd, to, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        got += size_t(n);
    }
    return true;  // longer than a key
}

bool write_all(int fd, const UBYTE *buffer, size_t size)
{
    // write may take fewer bytes than asked, so the rest is offered again until none is left.
    while (size) {
        ssize_t n = write(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= size_t(n);
    }
    return true;
}

// Frees the cipher context on every way out of a function. Copying is barred because two owners
// would free it twice. ctx can be null, so it is tested before use.
struct CipherContext {
    explicit CipherContext(const TlsLibrary &lib) : lib(lib), ctx(lib.EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { lib.EVP_CIPHER_CTX_free(ctx); }
    CipherContext(const CipherContext &) = delete;
    CipherContext &operator=(const CipherContext &) = delete;
    const TlsLibrary &lib;
    EVP_CIPHER_CTX *ctx;
};

}  // namespace

std::string AuthKey_PathBeside(CONST_STRPTR settingsPath)
{
    std::string path = settingsPath ? settingsPath : "";
    path.resize(size_t(PathPart(path.c_str()) - path.c_str()));
    return Dos_AddPart(path, AUTHKEY_FILE_NAME);
}

BOOL AuthKey_Load(CONST_STRPTR keyPath, BOOL create, UBYTE key[AUTHKEY_SIZE])
{
    std::string path;
    if (!keyPath || !Dos_ResolvePath(keyPath, path))
        return FALSE;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat st;
        // Any group or other permission bit counts: 0644 & 077 is 044, so the mode becomes 0600. A
        // failed change does not stop the reading.
        if (fstat(fd, &st) == 0 && (st.st_mode & 077))
            (void)fchmod(fd, 0600);
        size_t got = 0;
        bool ok = read_all(fd, key, AUTHKEY_SIZE, got) && got == AUTHKEY_SIZE;
        close(fd);
        return ok ? TRUE : FALSE;
    }
    // A new key is made just for a missing file. Making one when the file merely cannot be opened
    // would leave the passwords sealed with the old key unreadable.
    if (errno != ENOENT || !create)
        return FALSE;
    const TlsLibrary *lib = TlsLibrary_Get();
    if (!lib || lib->RAND_bytes(key, AUTHKEY_SIZE) != 1)
        return FALSE;
    // O_EXCL: a key another instance just made is read, never replaced.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // With EEXIST the second call passes create FALSE, so it cannot come back to this point.
    if (fd < 0)
        return errno == EEXIST ? AuthKey_Load(keyPath, FALSE, key) : FALSE;
    bool ok = write_all(fd, key, AUTHKEY_SIZE) && fsync(fd) == 0;
    // close runs even after a failed write, and its own error counts as a failure too.
    ok = close(fd) == 0 && ok;
    // A partly written file would be refused for its size at later loads, so it is removed, and
    // the key that was never kept is cleared.
    if (!ok) {
        unlink(path.c_str());
        explicit_bzero(key, AUTHKEY_SIZE);
    }
    return ok ? TRUE : FALSE;
}

BOOL AuthKey_Seal(const UBYTE key[AUTHKEY_SIZE], const std::string &plain, const std::string &associated,
                  std::string &sealed)
{
    // A 5-character text takes 12 + 5 + 16 = 33 bytes here, which is 44 characters of Base64.
    std::string raw(size_t(kNonceSize) + plain.size() + kTagSize, '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(raw.data());
    const TlsLibrary *lib = TlsLibrary_Get();
    if (!lib || lib->RAND_bytes(nonce, kNonceSize) != 1)
        return FALSE;
    CipherContext c(*lib);
    int length = 0;
    unsigned char *out = nonce + kNonceSize;
    // The update with a null output feeds in the associated text, which is authenticated but not
    // stored, and must come before the plain text.
    bool ok = c.ctx && lib->EVP_EncryptInit_ex(c.ctx, lib->EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
              lib->EVP_EncryptUpdate(c.ctx, nullptr, &length,
                                     reinterpret_cast<const unsigned char *>(associated.data()),
                                     int(associated.size())) == 1 &&
              lib->EVP_EncryptUpdate(c.ctx, out, &length, reinterpret_cast<const unsigned char *>(plain.data()),
                                     int(plain.size())) == 1;
    int tail = 0;
    ok = ok && lib->EVP_EncryptFinal_ex(c.ctx, out + length, &tail) == 1 &&
         lib->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out + plain.size()) == 1;
    if (!ok)
        return FALSE;
    sealed = AUTHKEY_TAG + Base64_EncodeBytes(raw.data(), raw.size());
    explicit_bzero(raw.data(), raw.size());
    return TRUE;
}

BOOL AuthKey_IsSealed(CONST_STRPTR text)
{
    return text && strncmp(text, AUTHKEY_TAG, strlen(AUTHKEY_TAG)) == 0 ? TRUE : FALSE;
}

BOOL AuthKey_Open(const UBYTE key[AUTHKEY_SIZE], CONST_STRPTR sealed, const std::string &associated,
                  std::string &plain)
{
    if (!AuthKey_IsSealed(sealed))
        return FALSE;
    std::string raw;
    // 28 bytes are a nonce and a tag around an empty text; with fewer, the subtraction below would
    // wrap round.
    if (!Base64_Decode(sealed + strlen(AUTHKEY_TAG), raw) || raw.size() < size_t(kNonceSize + kTagSize))
        return FALSE;
    size_t cipherLength = raw.size() - kNonceSize - kTagSize;
    auto *nonce = reinterpret_cast<unsigned char *>(raw.data());
    unsigned char *cipher = nonce + kNonceSize;
    const TlsLibrary *lib = TlsLibrary_Get();
    if (!lib)
        return FALSE;
    std::string out(cipherLength, '\0');
    CipherContext c(*lib);
    int length = 0;
    int tail = 0;
    bool ok = c.ctx && lib->EVP_DecryptInit_ex(c.ctx, lib->EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
              lib->EVP_DecryptUpdate(c.ctx, nullptr, &length,
                                     reinterpret_cast<const unsigned char *>(associated.data()),
                                     int(associated.size())) == 1 &&
              lib->EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(out.data()), &length, cipher,
                                     int(cipherLength)) == 1 &&
              lib->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, cipher + cipherLength) == 1 &&
              lib->EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(out.data()) + length, &tail) == 1;
    // Decrypted bytes are written before the final step checks the tag, so on failure they are
    // wiped and plain keeps what it held.
    if (!ok) {
        explicit_bzero(out.data(), out.size());
        return FALSE;
    }
    plain = std::move(out);
    return TRUE;
}
