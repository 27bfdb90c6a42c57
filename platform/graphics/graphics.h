#pragma once
// Everything of platform/graphics: bitmaps, the drawing context, regions and
// layers, blits, pixel arrays, area fills, fonts and text, pens.

#include "platform/graphics/AreaInfo.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/Blit.h"
#include "platform/graphics/ColorMap.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/PixelArray.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/Rectangle.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextFont.h"
