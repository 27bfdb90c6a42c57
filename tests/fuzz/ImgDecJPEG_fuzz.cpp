// links: imgdec_core platform_iff
// Pictures come from any server: the JPEG decoder of the image decoder.
#include "ImgDecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ImgDecFuzz_Run(data, size, [](Picture &picture) { return CodecJPEG_Create(picture, CodecOptions{}); });
}
