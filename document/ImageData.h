#pragma once
// The instance data of ImageClass, shared by its files (ImageClass.cpp:
// attributes, decode, layout, events, scripts; ImageDraw.cpp: drawing and
// scaling). Nothing outside the class reads it.

#include "document/ImageClass.h"
#include "include/ImgDecHostTable.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/WindowClass.h"

struct BitMap;
struct HTMLDoc;
struct MinList;

struct ImageData {
    LayoutBox box;  // flag LAYOUT_FLAG_OWNBACKGROUND: a finished opaque picture covers it
    HTMLDoc *doc;
    char *altText;
    char *src;  // absolute
    char *lowSrc;
    char *widthText;
    char *heightText;
    char *scriptName;  // MA_JsName
    LONG border;
    Object *link;
    LONG linkVisited;
    void *decode;  // the decoder's handle, or NULL
    LONG pressQualifier;
    BitMap *bitmap;  // the decoder's picture, or the scaled copy
    LONG realWidth, realHeight;
    BitMap *mask;  // a one-plane mask, IMGDEC_MASK_ALPHA, or NULL (opaque)
    MinList *frames;
    AnimFrame *currentFrame;
    BitMap *scaledBitmap;
    BitMap *scaledMask;
    LONG needsScaling;
    LONG rowFirst, rowLast;
    LONG displayWidth, displayHeight;
    LONG widthPercent, heightPercent;
    LONG leftMargin, rightMargin, bottomMargin, topMargin;
    LONG innerLeft, innerTop, innerBottom, innerRight;
    Object *form;
    char *name;
    LONG submitting;
    LONG clickX, clickY;
    char *useMap;
    Object *map;
    Object *pressedArea;
    Object *hoveredArea;  // the map area under the pointer at the last tick
    LONG isMap;
    char *isMapURL;
    ULONG isMapURLSize;
    MUI_InputHandlerNode animTimer;
    LONG loopCount;
    MUI_EventHandlerNode eventHandler;
    Object *handlerWindow;  // the window eventHandler was added to
    Object *timerApp;       // the application animTimer was added to
    BYTE frameChanged;
    BYTE animRunning;
    BYTE failed;
    BYTE animated;
    BYTE widthMode, heightMode;  // 0 not given, 1 pixels, 2 percent
    BYTE needsBackground;
    BYTE hidden;
    BYTE done;
    BYTE pressed;
    BYTE scaledComplete;     // a complete decode has been scaled to the display size
    BYTE firstRestores;      // the first frame's predecessor (the last) restores the background
    LONG onClick, onMouseOver, onMouseOut;
    Object *contextMenu;   // the strip of the last context menu
    char *menuLinkURL;     // the link's URL when that menu opened, or NULL
    LONG menuFromLink;     // the last entry chosen was a link entry
    ULONG imageEntryCount; // image entries at the head of that menu
};

/// Drawing (ImageDraw.cpp): MUIM_Draw after the superclass; the scaled
/// copy of the first frame (FALSE when it cannot be made: the placeholder
/// stays); the scaled copies freed.
IPTR Image_Draw(ImageData *data, Object *obj, ULONG flags);
BOOL Image_Scale(ImageData *data);
void Image_FreeScaled(ImageData *data);
/// The placeholder's text into buffer (failure description, ALT or
/// "Image").
void Image_FormatPlaceholder(const ImageData *data, char *buffer, ULONG size);
/// The context menu (ImageMenu.cpp): MUIM_ContextMenuBuild (the strip or
/// 0), MUIM_ContextMenuChoice, the URL the page commands act on (the
/// link's after a link entry, else the picture's; NULL without one), and
/// the menu's strip and texts freed.
IPTR Image_ContextMenuBuild(ImageData *data, Object *obj);
IPTR Image_ContextMenuChoice(ImageData *data, Object *obj, Object *item);
const char *Image_CommandURL(const ImageData *data);
void Image_FreeMenu(ImageData *data);
