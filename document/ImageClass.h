#pragma once
// ImageClass (Area.mui): the page element of an IMG and of an INPUT
// TYPE=IMAGE. The decoder plug-in (document/ImgDec.h) decodes its source in
// a task of its own and reports through three queued methods: the header
// (size known), a band of rows, and done. Until the header the image shows
// a placeholder: a bevelled box with a marker ("\xB7" loading, "\xD7"
// failed) and its ALT text. Rows are drawn as they arrive; WIDTH and HEIGHT
// (pixels or percent) scale the picture; several frames play as an
// animation on a toolkit timer. Clicks go to the link the image lies in
// (ISMAP appends "?x,y"), to the area of its client-side map (USEMAP), or
// submit its form with the click position (form image buttons).
//
// It answers the script class "Image" itself (page elements are toolkit
// areas, not collector objects; see LinkAreaClass.h) with the properties
// onclick, onmouseover, onmouseout, border, complete, height, hspace, src,
// lowsrc, vspace and width. Make it with NewObject or Image_New.
//
// Attributes (I creation, S set, G get): MA_Layout_Doc (IS), MA_Layout_VAlign,
// MA_Layout_FlowKind, the four MA_Layout_*Margin (IS; the parser puts
// HSPACE + BORDER and VSPACE + BORDER there), MA_Image_Border (IS),
// MA_Image_Src (IS: a copy, absolute; restarts the decode under the
// image-loading setting), MA_Image_LowSrc (IS, kept for scripts, never
// loaded), MA_Image_Alt (IS; also the bubble help), MA_Element_WidthText
// and MA_Element_HeightText (I), MA_Element_Link (ISG), MA_Image_LinkVisited,
// MA_Image_IsMap, MA_Image_UseMap, MA_FormElement_Name, MA_FormElement_Form
// (IS), MA_JsName (IS), MA_Layout_Box (G), MA_Element_LinkURL (G: the URL a
// click here would follow, NULL for none; not answered without a link or a
// map). Texts are copied.
//
// Main task only; the decoder's notifications arrive through the method
// queue, and disposal removes the object from it.

#include "document/FormElement.h"
#include "document/Layout.h"
#include "include/ImageIds.h"
#include "platform/base/Types.h"
#include "platform/mui/MUIClass.h"

struct HTMLFactoryCall;

// The display size before a header is known.
constexpr LONG IMAGE_PLACEHOLDER_WIDTH = 28;
constexpr LONG IMAGE_PLACEHOLDER_HEIGHT = 30;

// The image-loading modes of the program (from PREF_GENERAL_IMAGELOADING,
// whose setting values differ: 1 all, 2 maps only, 0 none).
constexpr LONG IMAGE_LOADING_ALL = 0;
constexpr LONG IMAGE_LOADING_MAPS = 1;
constexpr LONG IMAGE_LOADING_NONE = 2;
[[nodiscard]] LONG Image_LoadingMode();

// The marker characters of the placeholder (ISO-8859-1).
constexpr UBYTE IMAGE_MARK_LOADING = 0xB7;
constexpr UBYTE IMAGE_MARK_FAILED = 0xD7;

// The longest timer interval of an animation frame, in milliseconds.
constexpr LONG IMAGE_MAX_FRAME_MILLIS = 65535;

// Script member ids of the Image class.
constexpr LONG IMAGE_MEMBER_HEIGHT = 100;
constexpr LONG IMAGE_MEMBER_WIDTH = 101;
constexpr LONG IMAGE_MEMBER_ONCLICK = 119;
constexpr LONG IMAGE_MEMBER_ONMOUSEOUT = 130;
constexpr LONG IMAGE_MEMBER_ONMOUSEOVER = 131;
constexpr LONG IMAGE_MEMBER_BORDER = 148;
constexpr LONG IMAGE_MEMBER_COMPLETE = 149;
constexpr LONG IMAGE_MEMBER_HSPACE = 150;
constexpr LONG IMAGE_MEMBER_SRC = 151;
constexpr LONG IMAGE_MEMBER_LOWSRC = 152;
constexpr LONG IMAGE_MEMBER_VSPACE = 153;

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made. The class pointer for the parser and the images collection.
[[nodiscard]] BOOL Image_CreateClass();
void Image_DeleteClass();
[[nodiscard]] MUI_CustomClass *Image_GetClass();

/// The parser's IMG factory (also INPUT TYPE=IMAGE inside a form): reads
/// the current tag's attributes. NULL when the class is missing or memory
/// fails.
[[nodiscard]] Object *Image_New(const HTMLFactoryCall *call);

/// What an image shows now, for dumps and tests (texts are the image's).
struct ImageInfo {
    const char *src;
    const char *alt;
    LONG displayWidth, displayHeight;
    LONG realWidth, realHeight;
    LONG widthMode, heightMode;  // 0 not given, 1 pixels, 2 percent
    BOOL done, failed, hidden, animated, animRunning, scaled;
    LONG loopCount;
    ULONG timerMillis;  // the animation timer's interval
    LONG frameIndex;    // the frame shown, from 0 (-1 none)
};
BOOL Image_GetInfo(Object *image, ImageInfo *info);

/// The placeholder's text as it would be drawn: the failure description in
/// brackets when the decode failed, then ALT or "Image". At most 1023
/// characters.
[[nodiscard]] BOOL Image_PlaceholderText(Object *image, char *buffer, ULONG size);
