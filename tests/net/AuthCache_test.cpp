#include "net/AuthCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "net/AuthKey.h"
#include "net/Base64.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        lines.push_back(line);
    return lines;
}

mode_t mode_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

std::vector<AuthCacheEntry *> entries()
{
    std::vector<AuthCacheEntry *> all;
    for (MinNode *node = MinListFirst(&AuthCache_List); node; node = MinListNext(node))
        all.push_back(reinterpret_cast<AuthCacheEntry *>(node));
    return all;
}

int g_added = 0;
void count_added(AuthCacheEntry *) { g_added++; }

class AuthCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/authcache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/Authcache.1";
        key = dir + "/Trevane.key";
        AuthCache_Init();
        AuthCache_SetKeyFile(key.c_str());
        g_added = 0;
    }
    void TearDown() override
    {
        AuthCache_SetAddedHook(nullptr);
        AuthCache_Free();
        fs::remove_all(dir);
    }
    std::string dir, file, key;
};

TEST_F(AuthCacheTest, LoginsAreOfferedOnlyForTheSameSchemeHostPortAndRealm)
{
    ASSERT_NE(AuthCache_Store("http", "www.test", 80, "Zone", "u", "p", TRUE, FALSE), nullptr);
    struct Case {
        const char *scheme;
        const char *host;
        LONG port;
        const char *realm;
        LONG found;
    } cases[] = {
        {"http", "www.test", 80, "Zone", 1},
        {"HTTP", "WWW.Test", 80, "zone", 1},   // case does not count
        {"https", "www.test", 80, "Zone", 0},  // another scheme
        {"http", "www.test", 8080, "Zone", 0}, // another port
        {"http", "test", 80, "Zone", 0},
        {"http", "www.test.evil", 80, "Zone", 0},
        {"http", "www.test", 80, "Zone2", 0},  // another realm
        {"http", "www.test", 80, "", 0},
    };
    for (const Case &c : cases) {
        char out[AUTH_CREDENTIALS_SIZE] = "untouched";
        EXPECT_EQ(AuthCache_Lookup(c.scheme, c.host, c.port, c.realm, out, FALSE), c.found)
            << c.scheme << "://" << c.host << ":" << c.port << " " << c.realm;
        EXPECT_STREQ(out, c.found ? "dTpw" : "untouched");
    }
    char out[AUTH_CREDENTIALS_SIZE] = "";
    EXPECT_EQ(AuthCache_Lookup("http", "www.test", 80, "Zone", out, TRUE), 0);  // never for FTP
}

TEST_F(AuthCacheTest, StoringAgainReplacesTheLoginAndKeepsTheRememberFlag)
{
    AuthCache_SetAddedHook(count_added);
    AuthCache_Store("http", "h", 80, "R", "old", "1", FALSE, FALSE);
    AuthCache_Store("http", "H", 80, "r", "new", "2", TRUE, FALSE);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(g_added, 1);
    AuthCacheEntry *e = entries()[0];
    EXPECT_STREQ(e->ace_User, "new");
    EXPECT_STREQ(e->ace_Password, "2");
    EXPECT_STREQ(e->ace_Credentials, "bmV3OjI=");
    EXPECT_EQ(e->ace_Remember, 0u);
    std::string tooLong(AUTH_PASSWORD_SIZE, 'p');
    EXPECT_EQ(AuthCache_Store("http", "h2", 80, "R", "u", tooLong.c_str(), TRUE, FALSE), nullptr);
    EXPECT_EQ(entries().size(), 1u);
}

// Opens a sealed line independently of the code under test: the layout is
// "{AES256GCM}" Base64(12-byte nonce | ciphertext | 16-byte tag), the three
// lines before it as associated data.
std::string open_by_hand(const std::string &keyBytes, const std::string &line, const std::string &aad)
{
    const std::string tag = "{AES256GCM}";
    EXPECT_EQ(line.compare(0, tag.size(), tag), 0);
    std::string raw;
    EXPECT_TRUE(Base64_Decode(line.c_str() + tag.size(), raw));
    if (raw.size() < 28)
        return "(short)";
    std::string plain(raw.size() - 28, '\0');
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    auto *u = reinterpret_cast<unsigned char *>(raw.data());
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char *>(keyBytes.data()), u);
    EVP_DecryptUpdate(ctx, nullptr, &n, reinterpret_cast<const unsigned char *>(aad.data()), int(aad.size()));
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &n, u + 12, int(plain.size()));
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, u + raw.size() - 16);
    int ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + n, &n);
    EVP_CIPHER_CTX_free(ctx);
    return ok == 1 ? plain : "(does not open)";
}

TEST_F(AuthCacheTest, SavedFileHasTheLayoutAndNoPasswordInTheClear)
{
    ASSERT_EQ(AuthCache_LoadFile(file.c_str()), AUTHCACHE_LOAD_NO_FILE);
    AuthCache_Store("https", "bank.test", 443, "Online Banking", "alice", "hunter2-secret", TRUE, FALSE);
    AuthCache_Store("http", "[::1]", 8080, "Local", "bob", "not-remembered", FALSE, FALSE);
    AuthCache_Store("http", "wiki.test", 80, "Wiki", "carol", "", TRUE, FALSE);
    ASSERT_TRUE(AuthCache_SaveFile(file.c_str()));

    std::string bytes = read_file(file);
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    EXPECT_EQ(bytes.find("not-remembered"), std::string::npos);
    EXPECT_EQ(bytes.find("bob"), std::string::npos);
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(key), 0600u);
    std::string keyBytes = read_file(key);
    ASSERT_EQ(keyBytes.size(), AUTHKEY_SIZE);
    EXPECT_FALSE(fs::exists(file + ".bak"));
    EXPECT_FALSE(fs::exists(file + ".new"));

    std::vector<std::string> lines = lines_of(bytes);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(bytes.back(), '\n');
    EXPECT_EQ(lines[0], "https://bank.test:443");
    EXPECT_EQ(lines[1], "Online Banking");
    EXPECT_EQ(lines[2], "alice");
    EXPECT_EQ(open_by_hand(keyBytes, lines[3], lines[0] + "\n" + lines[1] + "\n" + lines[2]), "hunter2-secret");
    EXPECT_EQ(lines[4], "http://wiki.test:80");
    EXPECT_EQ(open_by_hand(keyBytes, lines[7], lines[4] + "\nWiki\ncarol"), "");

    // Read back: the remembered ones, remembered.
    AuthCache_Free();
    ASSERT_EQ(AuthCache_LoadFile(file.c_str()), AUTHCACHE_LOAD_OK);
    auto all = entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0]->ace_Scheme, "https");
    EXPECT_STREQ(all[0]->ace_Server, "bank.test");
    EXPECT_EQ(all[0]->ace_Port, 443);
    EXPECT_STREQ(all[0]->ace_Password, "hunter2-secret");
    EXPECT_EQ(all[0]->ace_Remember, 1u);
    EXPECT_STREQ(all[1]->ace_Password, "");
    // The key is made once and reused.
    ASSERT_TRUE(AuthCache_SaveFile(file.c_str()));
    EXPECT_EQ(read_file(key), keyBytes);
}

TEST_F(AuthCacheTest, AClearTextFileIsReadAndRewrittenProtected)
{
    fs::copy_file(TREVANE_FIXTURES "/auth/Authcache-cleartext.1", file);
    write_file(file + ".bak", read_file(file));
    ASSERT_EQ(AuthCache_LoadFile(file.c_str()), AUTHCACHE_LOAD_OK);
    auto all = entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0]->ace_Scheme, "http");
    EXPECT_STREQ(all[0]->ace_Server, "www.example.com");
    EXPECT_EQ(all[0]->ace_Port, 80);
    EXPECT_STREQ(all[0]->ace_Realm, "Members Only");
    EXPECT_STREQ(all[0]->ace_User, "alice");
    EXPECT_STREQ(all[0]->ace_Password, "wonderland");
    EXPECT_STREQ(all[0]->ace_Credentials, "YWxpY2U6d29uZGVybGFuZA==");
    EXPECT_STREQ(all[1]->ace_Password, "b0b:pass word");
    char out[AUTH_CREDENTIALS_SIZE];
    EXPECT_EQ(AuthCache_Lookup("http", "www.example.com", 80, "Members Only", out, FALSE), 1);

    std::string bytes = read_file(file);
    EXPECT_EQ(bytes.find("wonderland"), std::string::npos);
    EXPECT_EQ(bytes.find("b0b:pass"), std::string::npos);
    EXPECT_FALSE(fs::exists(file + ".bak"));
    EXPECT_EQ(mode_of(file), 0600u);
    std::vector<std::string> lines = lines_of(bytes);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "http://www.example.com:80");

    AuthCache_Free();
    ASSERT_EQ(AuthCache_LoadFile(file.c_str()), AUTHCACHE_LOAD_OK);
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_STREQ(entries()[1]->ace_Password, "b0b:pass word");
}

TEST_F(AuthCacheTest, DamageIsReportedAndNothingAfterItIsLoaded)
{
    // Sealed lines made by the code itself for the tampering cases.
    AuthCache_Store("http", "a.test", 80, "A", "ann", "pw-ann", TRUE, FALSE);
    ASSERT_EQ(AuthCache_LoadFile((dir + "/none").c_str()), AUTHCACHE_LOAD_NO_FILE);
    ASSERT_TRUE(AuthCache_SaveFile(file.c_str()));
    std::vector<std::string> good = lines_of(read_file(file));
    ASSERT_EQ(good.size(), 4u);
    AuthCache_Free();
    std::string goodGroup = good[0] + "\n" + good[1] + "\n" + good[2] + "\n" + good[3] + "\n";
    std::string tampered = good[3];
    // A character inside the data (the last ones may carry padding bits only).
    tampered[30] = tampered[30] == 'A' ? 'z' : 'A';
    const std::string after = "www.after.test\nR\nzed\nsecret-zed\n";

    struct Case {
        const char *name;
        std::string bytes;
        size_t loaded;
    } cases[] = {
        {"hand-made fixture", read_file(TREVANE_FIXTURES "/auth/Authcache-damaged.1"), 1},
        {"incomplete group", goodGroup + "www.x.test\nR\nuser\n", 1},
        {"over-long user", goodGroup + "h\nR\n" + std::string(200, 'u') + "\npw\n" + after, 1},
        {"tampered password", good[0] + "\n" + good[1] + "\n" + good[2] + "\n" + tampered + "\n" + after, 0},
        {"moved password", "http://b.test:80\nA\nann\n" + good[3] + "\n" + after, 0},
        {"bad base64", goodGroup + "h\nR\nu\n{AES256GCM}@@@@\n" + after, 1},
        {"huge line", goodGroup + "h\nR\nu\n" + std::string(1 << 20, 'p') + "\n" + after, 1},
    };
    for (const Case &c : cases) {
        write_file(file, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(AuthCache_LoadFile(file.c_str()), AUTHCACHE_LOAD_DAMAGED) << c.name;
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("damaged"), std::string::npos) << c.name;
        for (const char *secret : {"secret", "pw-ann", "wonderland"})
            EXPECT_EQ(report.find(secret), std::string::npos) << c.name << ": " << report;
        EXPECT_EQ(entries().size(), c.loaded) << c.name;
        for (AuthCacheEntry *e : entries())
            EXPECT_STRNE(e->ace_User, "zed") << c.name;
        // A damaged file is kept aside whole before a save could drop the
        // entries after the damage.
        EXPECT_FALSE(fs::exists(file)) << c.name;
        EXPECT_EQ(read_file(file + ".damaged"), c.bytes) << c.name;
        EXPECT_NE(report.find("it was kept as " + file + ".damaged"), std::string::npos) << c.name << ": " << report;
        fs::remove(file + ".damaged");
        AuthCache_Free();
    }

    // Without the key the sealed entries cannot be read.
    write_file(file, goodGroup);
    fs::remove(key);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AuthCache_LoadFile(file.c_str()), AUTHCACHE_LOAD_DAMAGED);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no key"), std::string::npos);
    EXPECT_TRUE(entries().empty());
    // The sealed entries wait aside for their key; the save at the end
    // (with nothing to save) does not take them along.
    EXPECT_EQ(read_file(file + ".damaged"), goodGroup);
    EXPECT_TRUE(AuthCache_SaveFile(file.c_str()));
    EXPECT_EQ(read_file(file + ".damaged"), goodGroup);
    EXPECT_FALSE(fs::exists(key));  // reading never makes a key
}

TEST_F(AuthCacheTest, SavingRespectsLoadAndRemovesAnEmptyCache)
{
    write_file(file, "keep\nme\nu\np\n");
    AuthCache_Store("http", "h", 80, "R", "u", "p", TRUE, FALSE);
    EXPECT_TRUE(AuthCache_SaveFile(file.c_str()));  // no load ran yet: the file stays
    EXPECT_EQ(read_file(file), "keep\nme\nu\np\n");
    EXPECT_FALSE(fs::exists(key));
    AuthCache_Free();

    ASSERT_EQ(AuthCache_LoadFile(file.c_str()), AUTHCACHE_LOAD_OK);
    AuthCache_Free();  // the user removed every entry
    EXPECT_TRUE(AuthCache_SaveFile(file.c_str()));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AuthCacheTest, KeyFileIsPrivateAndABadOneStopsTheSave)
{
    ASSERT_EQ(AuthCache_LoadFile(file.c_str()), AUTHCACHE_LOAD_NO_FILE);
    AuthCache_Store("http", "h", 80, "R", "u", "p", TRUE, FALSE);
    write_file(key, std::string(AUTHKEY_SIZE, 'k'));
    chmod(key.c_str(), 0644);
    ASSERT_TRUE(AuthCache_SaveFile(file.c_str()));
    EXPECT_EQ(mode_of(key), 0600u);
    std::string saved = read_file(file);

    write_file(key, "short");
    AuthCache_Store("http", "h2", 80, "R", "u", "p", TRUE, FALSE);
    EXPECT_FALSE(AuthCache_SaveFile(file.c_str()));
    EXPECT_EQ(read_file(file), saved);  // the old file stays
    EXPECT_EQ(read_file(key), "short");  // never replaced
}

TEST(AuthKey, SealedTextsOpenOnlyWithTheirKeyAndData)
{
    UBYTE key[AUTHKEY_SIZE] = {1, 2, 3};
    UBYTE other[AUTHKEY_SIZE] = {1, 2, 4};
    std::string sealed, again, plain;
    ASSERT_TRUE(AuthKey_Seal(key, "pw", "ctx", sealed));
    ASSERT_TRUE(AuthKey_Seal(key, "pw", "ctx", again));
    EXPECT_NE(sealed, again);  // a fresh nonce each time
    EXPECT_TRUE(AuthKey_Open(key, sealed.c_str(), "ctx", plain));
    EXPECT_EQ(plain, "pw");
    EXPECT_FALSE(AuthKey_Open(other, sealed.c_str(), "ctx", plain));
    EXPECT_FALSE(AuthKey_Open(key, sealed.c_str(), "ctx2", plain));
    EXPECT_FALSE(AuthKey_Open(key, "pw", "ctx", plain));
    EXPECT_EQ(AuthKey_PathBeside("PROGDIR:Trevane.prefs"), "PROGDIR:Trevane.key");
    EXPECT_EQ(AuthKey_PathBeside("/home/u/.config/t/Trevane.prefs"), "/home/u/.config/t/Trevane.key");
}

}  // namespace
