// links: platform_iff
// Pictures arrive as files: every count in an ILBM must be checked before use.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/iff/ILBM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/dev/shm/trevane-ilbm-fuzz-" + std::to_string(getpid());
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    ILBMPicture *picture = nullptr;
    if (ILBM_Load(path.c_str(), &picture) == 0)
        ILBM_Free(picture);
    return 0;
}
