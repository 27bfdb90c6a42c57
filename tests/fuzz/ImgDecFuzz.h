#pragma once
// The body of the image decoder's fuzz targets: the decoder made by create
// must refuse whatever it cannot read, within the limits, whether the bytes
// come at once or in two parts (the first byte chooses where the file is
// cut).
#include <cstddef>
#include <cstdint>

#include "plugins/imgdec/Codec.h"
#include "plugins/imgdec/Picture.h"

template <typename Create>
int ImgDecFuzz_Run(const uint8_t *data, size_t size, Create create)
{
    if (size < 1)
        return 0;
    size_t cut = size_t(data[0]) * (size - 1) / 255;
    Picture picture("fuzz:");
    auto decoder = create(picture);
    if (decoder->Feed(data + 1, cut, false) == CodecStatus::More)
        (void)decoder->Feed(data + 1 + cut, size - 1 - cut, true);
    picture.Examine();
    picture.FreeFrames(nullptr);
    return 0;
}
