/*
 * Checks the digest function against published MD5 values and against the crypto library, then at
 * its edges: zero bytes, null areas and a call through the toolkit library's vector. Results are
 * compared mostly as hexadecimal text, so that a failure prints something readable. The cases
 * share no state and can run in any order.
 */
#include "platform/toolkit/Digest.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolkit/Toolkit.h"

namespace {

// Reads exactly DIGEST_SIZE bytes, so the caller must pass a full digest. The two-digit format
// keeps leading zeros: 0x0c becomes "0c".
std::string hex(const UBYTE *digest)
{
    std::string out;
    char pair[3];
    for (size_t i = 0; i < DIGEST_SIZE; i++) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        out += pair;
    }
    return out;
}

struct Vector {
    const char *input;
    const char *md5;
};

// The test suite of the MD5 definition: the disk cache's file names depend
// on exactly these values.
const Vector vectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Digest, KnownVectors)
{
    for (const Vector &v : vectors) {
        SCOPED_TRACE(v.input);
        UBYTE digest[DIGEST_SIZE];
        ASSERT_EQ(Digest_Compute(v.input, std::strlen(v.input), digest), 1);
        EXPECT_EQ(hex(digest), v.md5);
    }
}

// Every length around the block and padding edges (55/56, 63/64, 119/120
// bytes), and a long input, against the crypto library's MD5.
TEST(Digest, AgreesWithTheCryptoLibraryAtEveryLength)
{
    std::string bytes;
    // Adding i >> 8 shifts the pattern by one every 256 bytes, so a skipped or repeated stretch
    // changes the data. The 7 extra bytes make the long input end in a partial block.
    for (size_t i = 0; i < (1u << 20) + 7; ++i)
        bytes += char((i * 131 + (i >> 8)) & 0xff);
    std::vector<size_t> lengths;
    // MD5 padding needs one byte plus an 8-byte length: 55 bytes still fit one 64-byte block, 56
    // need a second.
    for (size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    lengths.push_back(bytes.size());
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        UBYTE ours[DIGEST_SIZE];
        unsigned char theirs[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        ASSERT_EQ(Digest_Compute(bytes.data(), n, ours), 1);
        ASSERT_TRUE(EVP_Digest(bytes.data(), n, theirs, &size, EVP_md5(), nullptr));
        ASSERT_EQ(size, DIGEST_SIZE);
        EXPECT_EQ(std::memcmp(ours, theirs, DIGEST_SIZE), 0);
    }
}

TEST(Digest, DependsOnlyOnTheBytes)
{
    // Zero bytes count, and the same bytes always give the same value.
    const char with_zero[] = {'a', 0, 'b'};
    UBYTE first[DIGEST_SIZE], second[DIGEST_SIZE], shorter[DIGEST_SIZE];
    ASSERT_EQ(Digest_Compute(with_zero, 3, first), 1);
    ASSERT_EQ(Digest_Compute(std::string(with_zero, 3).data(), 3, second), 1);
    // Length 1 covers just the "a". Had the zero byte ended the input, the 3-byte digest would
    // equal this one.
    ASSERT_EQ(Digest_Compute(with_zero, 1, shorter), 1);
    EXPECT_EQ(hex(first), hex(second));
    EXPECT_NE(hex(first), hex(shorter));
    EXPECT_EQ(hex(shorter), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(Digest, RefusesMissingAreas)
{
    // Cleared so that the check below can notice a refused call that wrote to it.
    UBYTE digest[DIGEST_SIZE] = {0};
    EXPECT_EQ(Digest_Compute("abc", 3, nullptr), 0);
    EXPECT_EQ(Digest_Compute(nullptr, 5, digest), 0);
    EXPECT_EQ(digest[0], 0);
    // A null input is accepted when the length is 0 and gives the digest of the empty message.
    ASSERT_EQ(Digest_Compute(nullptr, 0, digest), 1);
    EXPECT_EQ(hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Digest, ReachableThroughTheLibraryVector)
{
    ASSERT_TRUE(Toolkit_Install());
    Library *toolkit = OpenLibrary(TOOLKIT_LIBRARY_NAME, 0);
    ASSERT_NE(toolkit, nullptr);
    // The function is found by its offset alone, so moving it in the vector breaks callers that
    // use -174.
    auto digest = Library_VectorAs<ToolkitDigestFunction>(toolkit, -174);
    ASSERT_NE(digest, nullptr);
    UBYTE result[DIGEST_SIZE];
    ASSERT_EQ(digest("message digest", 14, result), 1);
    EXPECT_EQ(hex(result), "f96b697d7cb7938d525a2f31aaf161d0");
    CloseLibrary(toolkit);
}

}  // namespace
