// The drawing of an image element: its border, the picture (whole, a band
// of new rows, an animation frame, or the scaled copy), the placeholder
// with its marker and text, and the outline of a pressed map area.

#include <cstdio>
#include <cstring>

#include "core/Prefs.h"
#include "document/HTMLDoc.h"
#include "document/ImageBuffer.h"
#include "document/ImageData.h"
#include "document/ImageMapAreaClass.h"
#include "document/ImgDec.h"
#include "include/PrefIds.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/Blit.h"
#include "platform/graphics/PixelArray.h"
#include "platform/graphics/RastPort.h"
#include "platform/graphics/Text.h"
#include "platform/graphics/TextFont.h"
#include "platform/mui/MUIClipping.h"

namespace {

// A scaled copy larger than this is refused: the placeholder stays.
constexpr int64_t max_scaled_pixels = int64_t(16) << 20;

// Both ways mask off the top byte, so just red, green and blue count. With a document the colour
// becomes one of its pens; without one it is set directly on the RastPort.
void use_colour(RastPort *rp, HTMLDoc *doc, ULONG colour)
{
    if (doc)
        SetAPen(rp, HTMLDoc_ObtainPen(doc, colour & 0xFFFFFF));
    else
        SetRPAttrs(rp, RPTAG_APenColor, colour & 0xFFFFFF, TAG_DONE);
}

// The colour of the border and of a linked placeholder's text.
ULONG link_colour(const ImageData *data, Object *obj)
{
    // No document means no page colours, so plain blue stands in for them.
    if (!data->doc)
        return 0x0000FF;
    // Tested before the visited state, so a visited link still changes colour while it is held
    // down.
    if (data->link && (_flags(obj) & MADF_SELECTED))
        return data->doc->activeLinkColor;
    if (data->link && data->linkVisited)
        return data->doc->visitedLinkColor;
    // An image without a link ends here too, so its border takes the colour of an unvisited link.
    return data->doc->linkColor;
}

// NULL while no frame list is set; callers test for it before they touch a frame.
AnimFrame *first_frame(const ImageData *data)
{
    return data->frames ? reinterpret_cast<AnimFrame *>(MinListFirst(data->frames)) : nullptr;
}

// The picture blit: plain, through a one-plane mask, or blended by the
// picture's own alpha. A bitmap the image buffer cannot give is skipped.
void blit(RastPort *rp, BitMap *bitmap, BitMap *mask, LONG sx, LONG sy, LONG dx, LONG dy, LONG w, LONG h)
{
    // An empty rectangle ends here, so callers may pass a computed size without testing it.
    if (!bitmap || w <= 0 || h <= 0)
        return;
    if (!mask) {
        if (BitMap *chip = ImageBuffer_GetChipBitMap(bitmap, 0))
            BltBitMapRastPort(chip, sx, sy, rp, dx, dy, w, h, 0xC0);
        return;
    }
    // IMGDEC_MASK_ALPHA is a marker and not a bitmap. It has to be sorted out before the code
    // below treats the mask as one with planes.
    if (mask == IMGDEC_MASK_ALPHA) {
        if (!bitmap->Planes[0])
            return;
        // Planes[0] is handed over as the start of the pixel array and the XMOD attribute as its
        // bytes per row. The last argument is full overall opacity, so the pixels' own alpha alone
        // decides the blend.
        WritePixelArrayAlpha(bitmap->Planes[0], sx, sy, GetCyberMapAttr(bitmap, CYBRMATTR_XMOD), rp, dx, dy, w, h,
                             0xFFFFFFFF);
        return;
    }
    BitMap *chip = ImageBuffer_GetChipBitMap(bitmap, 1);
    BitMap *plane = ImageBuffer_GetChipBitMap(mask, 1);
    // Both picture and mask plane must be there. With one missing nothing is drawn, rather than a
    // solid rectangle over what should show through.
    if (chip && plane && plane->Planes[0])
        BltMaskBitMapRastPort(chip, sx, sy, rp, dx, dy, w, h, 0xE0, plane->Planes[0]);
}

// The corners are inclusive, and an inverted rectangle is ignored. The parent does the painting,
// since the background belongs to it; an object without a parent paints nothing.
void paint_background(Object *obj, LONG minX, LONG minY, LONG maxX, LONG maxY)
{
    if (Object *parent = _parent(obj))
        if (maxX >= minX && maxY >= minY)
            DoMethod(parent, MM_Layout_DrawBackground, SIPTR(minX), SIPTR(minY), SIPTR(maxX), SIPTR(maxY));
}

void paint_inner_background(const ImageData *data, Object *obj)
{
    paint_background(obj, data->innerLeft, data->innerTop, data->innerRight, data->innerBottom);
}

// Four filled bars lie around the inner box and share their corners. With a border of 2 and an
// inner left edge of 10, the left bar covers columns 8 and 9. The border must be at least 1, which
// Image_Draw tests, or the bars would be inverted.
void draw_border(ImageData *data, Object *obj, RastPort *rp)
{
    const LONG b = data->border;
    const LONG l = data->innerLeft, t = data->innerTop, r = data->innerRight, bo = data->innerBottom;
    use_colour(rp, data->doc, link_colour(data, obj));
    SetDrMd(rp, JAM1);
    RectFill(rp, l - b, t - b, r + b, t - 1);
    RectFill(rp, l - b, t - b, l - 1, bo + b);
    RectFill(rp, l - b, bo + 1, r + b, bo + b);
    RectFill(rp, r + 1, t - b, r + b, bo + b);
}

// The next frame of an animation, over what the previous one leaves.
void draw_frame(ImageData *data, Object *obj, RastPort *rp)
{
    AnimFrame *first = first_frame(data);
    AnimFrame *current = data->currentFrame;
    if (!first || !current)
        return;
    // The frame before the current one decides what has to be cleared first, and it is found by
    // walking the list from its head.
    AnimFrame *previous = nullptr;
    LONG disposal = 0;
    if (current == first) {
        // Starting over: what the last frame left goes, whatever its own
        // disposal says (the decoder's frame list is not written).
        for (AnimFrame *f = first; f; f = reinterpret_cast<AnimFrame *>(MinListNext(&f->af_Node)))
            previous = f;
        disposal = 2;
    } else {
        for (AnimFrame *f = first; f && f != current; f = reinterpret_cast<AnimFrame *>(MinListNext(&f->af_Node)))
            previous = f;
        disposal = previous ? previous->af_Disposal : 0;
    }
    // Disposal 2 gives the previous frame's rectangle back to the page background. The corners are
    // inclusive, hence the -1: an inner left of 100, a frame left of 5 and a width of 10 clear
    // columns 105 to 114.
    if (previous && disposal == 2) {
        paint_background(obj, data->innerLeft + previous->af_Left, data->innerTop + previous->af_Top,
                         data->innerLeft + previous->af_Left + previous->af_Width - 1,
                         data->innerTop + previous->af_Top + previous->af_Height - 1);
    } else if (previous && disposal == 3) {
        // Disposal 3 puts the first frame's pixels back where the previous frame was. Frame
        // positions count from the picture's corner, so they are turned into positions inside the
        // first frame: 12 for the previous and 4 for the first give source column 8.
        LONG sx = previous->af_Left - first->af_Left, sy = previous->af_Top - first->af_Top;
        sx = sx < 0 ? 0 : sx;
        sy = sy < 0 ? 0 : sy;
        blit(rp, first->af_BitMap, first->af_Mask, sx, sy, data->innerLeft + previous->af_Left,
             data->innerTop + previous->af_Top, previous->af_Width, previous->af_Height);
    }
    // With other disposal values the previous frame stays, and it shows through wherever this
    // frame's mask is clear.
    blit(rp, current->af_BitMap, current->af_Mask, 0, 0, data->innerLeft + current->af_Left,
         data->innerTop + current->af_Top, current->af_Width, current->af_Height);
}

void draw_bevel(ImageData *data, Object *obj, RastPort *rp)
{
    // Only a link that is not held down looks raised; a pressed link and a plain image look
    // sunken.
    const bool raised = data->link && !(_flags(obj) & MADF_SELECTED);
    ULONG light = data->doc ? data->doc->lightShade : 0xDDDDDD;
    ULONG dark = data->doc ? data->doc->darkShade : 0x252525;
    const LONG l = data->innerLeft, t = data->innerTop, r = data->innerRight, b = data->innerBottom;
    SetDrMd(rp, JAM1);
    use_colour(rp, data->doc, raised ? light : dark);
    RectFill(rp, l, t, r, t);
    RectFill(rp, l, t, l, b);
    // The second colour is drawn later, so it takes the shared corner pixels at bottom left and
    // top right.
    use_colour(rp, data->doc, raised ? dark : light);
    RectFill(rp, l, b, r, b);
    RectFill(rp, r, t, r, b);
}

void draw_alt_text(ImageData *data, Object *obj, RastPort *rp)
{
    TextFont *font = _font(obj);
    MUI_RenderInfo *ri = muiRenderInfo(obj);
    if (!font || !ri)
        return;
    // The clip keeps the text one pixel inside the bevel. An inner box from 10 to 37 gives a clip
    // that starts at 11 and is 26 wide, so it ends at 36. It must be removed again below, so
    // nothing in between may return.
    APTR clip = MUI_AddClipping(ri, data->innerLeft + 1, data->innerTop + 1, data->innerRight - data->innerLeft - 1,
                                data->innerBottom - data->innerTop - 1);
    SetFont(rp, font);
    // Clears underline, bold and italic that earlier drawing may have left on the shared RastPort.
    SetSoftStyle(rp, 0, 7);
    SetDrMd(rp, JAM1);
    use_colour(rp, data->doc, data->link ? link_colour(data, obj) : (data->doc ? data->doc->textColor : 0));
    const LONG baseline = font->tf_Baseline;
    // A height of zero would put the lines on top of each other.
    const LONG lineHeight = font->tf_YSize ? font->tf_YSize : 8;
    const char marker = char(data->failed ? IMAGE_MARK_FAILED : IMAGE_MARK_LOADING);
    LONG x = data->innerLeft + 2, y = data->innerTop + baseline + 2;
    Move(rp, x, y);
    Text(rp, &marker, 1);
    const LONG markerWidth = TextLength(rp, &marker, 1);
    char text[1024];
    Image_FormatPlaceholder(data, text, sizeof text);
    // Two pixels stay free on both sides. The first line also loses the marker's width: a display
    // width of 28 gives lines of 24, and a marker of 6 leaves 18 for the first.
    const LONG lineWidth = data->displayWidth - 4;
    LONG room = lineWidth - markerWidth;
    x += markerWidth;
    const char *rest = text;
    ULONG left = ULONG(std::strlen(text));
    // Lines of what fits, without regard to words; a line where nothing
    // fits takes the rest. Below the picture nothing more can show.
    while (left > 0 && y - baseline <= data->innerBottom) {
        // The test for room comes before the cast, because a negative width would turn into a huge
        // unsigned one.
        LONG fit = room > 0 ? LONG(TextFit(rp, rest, left, nullptr, nullptr, 1, ULONG(room), 127)) : 0;
        // At least one character is taken in each pass, so the loop ends even when the box is too
        // narrow.
        ULONG count = fit > 0 ? ULONG(fit) : left;
        Move(rp, x, y);
        Text(rp, rest, count);
        rest += count;
        left -= count;
        x = data->innerLeft + 2;
        y += lineHeight;
        room = lineWidth;
    }
    MUI_RemoveClipping(ri, clip);
}

void draw_placeholder(ImageData *data, Object *obj, RastPort *rp)
{
    // Cleared once painted, so a further draw does not wipe the box again until the flag is set
    // anew.
    if (data->needsBackground) {
        paint_inner_background(data, obj);
        data->needsBackground = 0;
    }
    if (Prefs_GetInt(PREF_GENERAL_PLACEHOLDERBORDER, 1))
        draw_bevel(data, obj, rp);
    // The text needs more than 4 pixels in both directions, since its margins alone use 4 of the
    // width.
    if (Prefs_GetInt(PREF_GENERAL_ALTTEXT, 1) && data->displayWidth > 4 && data->displayHeight > 4)
        draw_alt_text(data, obj, rp);
}

}  // namespace

void Image_FormatPlaceholder(const ImageData *data, char *buffer, ULONG size)
{
    if (!buffer || !size)
        return;
    const char *text = data->altText ? data->altText : "Image";
    // The reason belongs to the decoder, so it can be asked for only while the handle exists;
    // without one the plain text is used.
    const char *why = data->failed && data->decode ? ImgDec_GetFailure(data->decode) : nullptr;
    // The limit includes the closing zero, which leaves 1023 characters, and it matches the buffer
    // in draw_alt_text.
    if (size > 1024)
        size = 1024;
    // An empty reason gets no brackets. A reason "no memory" with the ALT text "Logo" gives "[no
    // memory] Logo".
    if (why && *why)
        std::snprintf(buffer, size, "[%s] %s", why, text);
    else
        std::snprintf(buffer, size, "%s", text);
}

// data->bitmap and data->mask may point at the scaled copies. Those are set to NULL first, so that
// no later draw uses a freed bitmap, while pointers to the decoder's own bitmaps are left alone.
void Image_FreeScaled(ImageData *data)
{
    if (data->scaledBitmap) {
        if (data->bitmap == data->scaledBitmap)
            data->bitmap = nullptr;
        ImageBuffer_Forget(data->scaledBitmap);
        FreeBitMap(data->scaledBitmap);
        data->scaledBitmap = nullptr;
    }
    if (data->scaledMask) {
        if (data->mask == data->scaledMask)
            data->mask = nullptr;
        ImageBuffer_Forget(data->scaledMask);
        FreeBitMap(data->scaledMask);
        data->scaledMask = nullptr;
    }
}

// The new copies are finished before the old ones are freed, so a failure leaves the pointers in
// data as they were.
BOOL Image_Scale(ImageData *data)
{
    AnimFrame *first = first_frame(data);
    if (!first || !first->af_BitMap)
        return FALSE;
    const LONG width = data->displayWidth, height = data->displayHeight;
    // The copy of the size shown now is kept; layouts replay the header
    // and done of a complete picture and need not scale it again.
    if (data->scaledBitmap && LONG(GetBitMapAttr(data->scaledBitmap, BMA_WIDTH)) == width + 1 &&
        LONG(GetBitMapAttr(data->scaledBitmap, BMA_HEIGHT)) == height + 1) {
        // Image_Draw takes its scaled path only when these two pointers are equal, so a reused
        // copy has to be put in place again.
        data->bitmap = data->scaledBitmap;
        data->mask = data->scaledMask ? data->scaledMask : first->af_Mask == IMGDEC_MASK_ALPHA ? IMGDEC_MASK_ALPHA
                                                                                                : nullptr;
        return TRUE;
    }
    // The limit is 16777216 pixels. A display size of 4095 by 4095 makes a bitmap of 4096 by 4096
    // and just passes. The frame's size must fit the 16-bit fields of BitScaleArgs.
    if (int64_t(width + 1) * (height + 1) > max_scaled_pixels || first->af_Width <= 0 || first->af_Height <= 0 ||
        first->af_Width > 0xFFFF || first->af_Height > 0xFFFF)
        return FALSE;
    ImageBuffer_MarkChanged(first->af_BitMap);
    BitMap *frameMask = first->af_Mask;
    const bool planeMask = frameMask && frameMask != IMGDEC_MASK_ALPHA;
    if (planeMask)
        ImageBuffer_MarkChanged(frameMask);
    BitMap *scaled = AllocBitMap(ULONG(width + 1), ULONG(height + 1), GetBitMapAttr(first->af_BitMap, BMA_DEPTH),
                                 BMF_MINPLANES, nullptr);
    if (!scaled)
        return FALSE;
    BitMap *source = ImageBuffer_GetChipBitMap(first->af_BitMap, 1);
    if (!source) {
        FreeBitMap(scaled);
        return FALSE;
    }
    BitScaleArgs args{};
    args.bsa_SrcWidth = UWORD(first->af_Width);
    args.bsa_SrcHeight = UWORD(first->af_Height);
    // The result is source size times destination factor over source factor. With the source width
    // itself as the source factor, a frame 200 wide shown at 50 gives 200 * 50 / 200 = 50.
    args.bsa_XSrcFactor = UWORD(first->af_Width);
    args.bsa_YSrcFactor = UWORD(first->af_Height);
    args.bsa_XDestFactor = UWORD(width);
    args.bsa_YDestFactor = UWORD(height);
    args.bsa_SrcBitMap = source;
    args.bsa_DestBitMap = scaled;
    BitMapScale(&args);
    BitMap *scaledMask = nullptr;
    if (planeMask) {
        BitMap *maskSource = ImageBuffer_GetChipBitMap(frameMask, 1);
        scaledMask = maskSource ? AllocBitMap(ULONG(width + 1), ULONG(height + 1), 1, BMF_MINPLANES, nullptr) : nullptr;
        if (!scaledMask) {
            // Without its mask the picture would cover what should show
            // through: the placeholder stays.
            FreeBitMap(scaled);
            return FALSE;
        }
        // The same factors are used again, so mask and picture match pixel for pixel.
        args.bsa_SrcBitMap = maskSource;
        args.bsa_DestBitMap = scaledMask;
        BitMapScale(&args);
    }
    // This has to come before the assignments, because it clears data->bitmap and data->mask when
    // they point at the old copies.
    Image_FreeScaled(data);
    data->scaledBitmap = data->bitmap = scaled;
    if (planeMask) {
        data->scaledMask = data->mask = scaledMask;
        // The clear parts of the mask would let an earlier placeholder show, so the next draw
        // paints the background first.
        data->needsBackground = 1;
    } else {
        data->mask = frameMask == IMGDEC_MASK_ALPHA ? IMGDEC_MASK_ALPHA : nullptr;
    }
    return TRUE;
}

// A full draw shows the border and the whole picture; an update shows what changed, a frame or a
// band of rows. The path is chosen in the order hidden, unscaled, scaled, placeholder.
IPTR Image_Draw(ImageData *data, Object *obj, ULONG flags)
{
    RastPort *rp = _rp(obj);
    if (!rp)
        return 0;
    if ((flags & MADF_DRAWOBJECT) && data->border > 0)
        draw_border(data, obj, rp);
    // Comes after the border, so a hidden image still shows one on a full draw.
    if (data->hidden) {
        if (flags & MADF_DRAWUPDATE)
            paint_background(obj, data->innerLeft, data->innerTop, data->innerRight,
                             data->innerTop + data->displayHeight - 1);
        return 0;
    }
    AnimFrame *first = first_frame(data);
    if (data->bitmap && !data->needsScaling && first) {
        if (flags & MADF_DRAWOBJECT) {
            blit(rp, first->af_BitMap, first->af_Mask, 0, 0, data->innerLeft + first->af_Left,
                 data->innerTop + first->af_Top, first->af_Width, first->af_Height);
        } else if (data->frameChanged) {
            // Cleared before drawing, so the next update without a new frame is taken as a band of
            // rows.
            data->frameChanged = 0;
            draw_frame(data, obj, rp);
        } else {
            // Both row numbers are inclusive: rows 10 to 19 make 10.
            LONG rows = data->rowLast - data->rowFirst + 1;
            // A band seen through a mask needs a fresh background, or what was drawn there before
            // would show in its clear parts.
            if (data->mask)
                paint_background(obj, data->innerLeft + first->af_Left, data->innerTop + data->rowFirst + first->af_Top,
                                 data->innerLeft + first->af_Left + first->af_Width - 1,
                                 data->innerTop + data->rowLast + first->af_Top);
            blit(rp, first->af_BitMap, data->mask ? first->af_Mask : nullptr, 0, data->rowFirst,
                 data->innerLeft + first->af_Left, data->innerTop + data->rowFirst + first->af_Top, first->af_Width,
                 rows);
        }
    } else if (data->scaledBitmap && data->bitmap == data->scaledBitmap) {
        if (data->mask && data->needsBackground) {
            paint_inner_background(data, obj);
            data->needsBackground = 0;
        }
        blit(rp, data->bitmap, data->mask, 0, 0, data->innerLeft, data->innerTop, data->displayWidth,
             data->displayHeight);
    } else {
        draw_placeholder(data, obj, rp);
    }
    // Drawn last, or the picture would cover it. The area's points count from the picture's
    // corner, so that corner goes along as the offset.
    if (data->pressedArea)
        DoMethod(data->pressedArea, MM_ImageMapArea_DrawOutline, SIPTR(data->innerLeft), SIPTR(data->innerTop));
    return 0;
}
