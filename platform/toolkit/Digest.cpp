#include "platform/toolkit/Digest.h"

#include <openssl/evp.h>

namespace {

// Fetched once: a lookup per call would cost more than hashing a URL.
const EVP_MD *md5()
{
    static const EVP_MD *algorithm = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return algorithm;
}

}  // namespace

LONG Digest_Compute(CONST_APTR buffer, size_t length, UBYTE *result)
{
    static const unsigned char empty = 0;
    if (!result || (!buffer && length))
        return 0;
    const EVP_MD *algorithm = md5();
    if (!algorithm)
        return 0;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(buffer ? buffer : &empty, length, out, &size, algorithm, nullptr) || size != DIGEST_SIZE)
        return 0;
    for (size_t i = 0; i < DIGEST_SIZE; i++)
        result[i] = out[i];
    return 1;
}
