#pragma once
// PNG snapshots of surfaces (tests, reference pictures) and reading them
// back. Pixels are 0xAARRGGBB; snapshots are written opaque (RGB).
// Any thread may call these on memory it owns.

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

struct DisplayWindow;

// Writes width x height pixels (rows stride pixels apart) as an RGB PNG
// file. FALSE when the file cannot be written (nothing useful is left).
BOOL Display_WritePNG(const char *path, const uint32_t *pixels, LONG width, LONG height, LONG stride);

// Writes the window's surface.
BOOL Display_SavePNG(DisplayWindow *window, const char *path);

// Reads a PNG file of any colour type into 0xAARRGGBB pixels (stride =
// width). FALSE for a missing or broken file, or one larger than 32767 on a
// side.
BOOL Display_ReadPNG(const char *path, std::vector<uint32_t> *pixels, LONG *width, LONG *height);
