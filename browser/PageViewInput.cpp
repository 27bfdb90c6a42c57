// The page view and the user: raw keys and the wheel scroll it (through the
// scroll group around it) or step in the history; the page commands of the
// context menu and the browser window act on the document as a whole.

#include <algorithm>
#include <string>

#include "browser/PageViewData.h"
#include "core/Clipboard.h"
#include "core/MethodQueue.h"
#include "document/HTMLDoc.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "platform/display/RawKey.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// An attribute the object does not answer reads as 0, since the value is set beforehand.
LONG get_long(Object *obj, ULONG attribute)
{
    IPTR value = 0;
    GetAttr(attribute, obj, &value);
    return LONG(value);
}

// An empty URL is turned into null, so callers have one case to test for "no address".
CONST_STRPTR document_url(PageViewData *data)
{
    CONST_STRPTR url = data->request ? NetRequest_GetURL(data->request) : nullptr;
    return url && *url ? url : nullptr;
}

CONST_STRPTR document_referrer(PageViewData *data)
{
    return data->request ? NetRequest_GetReferrer(data->request) : nullptr;
}

PageViewKey mui(LONG key, LONG *muikey)
{
    *muikey = key;
    return PageViewKey::MuiKey;
}

// The wheel scrolls through the scroll group's vertical bar.
void wheel(Object *obj, bool up, UWORD qualifier)
{
    Object *parent = _parent(obj);
    IPTR bar = 0;
    if (!parent || !GetAttr(MUIA_Scrollgroup_VertBar, parent, &bar) || !bar)
        return;
    // The new position is set on the bar, not on the view. With a view 400 high at offset 30, one
    // plain step up is 50, and the resulting -20 is raised to 0.
    LONG step = PageView_WheelStep(_mheight(obj), qualifier);
    LONG top = get_long(obj, MUIA_Virtgroup_Top) + (up ? -step : step);
    SetAttrs(reinterpret_cast<Object *>(bar), MUIA_Prop_First, IPTR(std::max<LONG>(0, top)), TAG_DONE);
}

}  // namespace

// Only translates: it sends nothing and touches no object. The key in *muikey is meaningful just
// for MuiKey and is MUIKEY_NONE for the other answers; muikey itself may be null.
PageViewKey PageView_KeyAction(UWORD code, UWORD qualifier, LONG *muikey)
{
    LONG ignored = MUIKEY_NONE;
    if (!muikey)
        muikey = &ignored;
    *muikey = MUIKEY_NONE;
    const bool alt = qualifier & IEQUALIFIER_ALT;
    const bool shift = qualifier & IEQUALIFIER_SHIFT;
    const bool ctrl = qualifier & IEQUALIFIER_CONTROL;
    switch (code) {
    case RAWKEY_KP_1: return mui(MUIKEY_BOTTOM, muikey);
    case RAWKEY_KP_3:
    case RAWKEY_SPACE: return mui(MUIKEY_PAGEDOWN, muikey);
    case RAWKEY_KP_4:
    case RAWKEY_LEFT:
        // Alt is tested first, so Alt with Ctrl or Shift is still a history step.
        if (alt)
            return PageViewKey::Back;
        return mui(ctrl || shift ? MUIKEY_LINESTART : MUIKEY_LEFT, muikey);
    case RAWKEY_KP_MINUS: return PageViewKey::Back;
    case RAWKEY_KP_6:
    case RAWKEY_RIGHT:
        if (alt)
            return PageViewKey::Forward;
        return mui(ctrl || shift ? MUIKEY_LINEEND : MUIKEY_RIGHT, muikey);
    case RAWKEY_KP_PLUS: return PageViewKey::Forward;
    case RAWKEY_KP_8: return mui(MUIKEY_UP, muikey);
    case RAWKEY_KP_9:
    case RAWKEY_BACKSPACE: return mui(MUIKEY_PAGEUP, muikey);
    // Ctrl wins over Shift when both are held, as it does for the down key.
    case RAWKEY_UP: return mui(ctrl ? MUIKEY_TOP : shift ? MUIKEY_PAGEUP : MUIKEY_UP, muikey);
    case RAWKEY_KP_7: return mui(MUIKEY_TOP, muikey);
    case RAWKEY_DOWN: return mui(ctrl ? MUIKEY_BOTTOM : shift ? MUIKEY_PAGEDOWN : MUIKEY_DOWN, muikey);
    case RAWKEY_KP_2: return mui(MUIKEY_DOWN, muikey);
    case NM_WHEEL_UP: return PageViewKey::WheelUp;
    case NM_WHEEL_DOWN: return PageViewKey::WheelDown;
    // Sideways wheel moves act as cursor keys and so do not pass through the wheel step.
    case NM_WHEEL_LEFT: return mui(MUIKEY_LEFT, muikey);
    case NM_WHEEL_RIGHT: return mui(MUIKEY_RIGHT, muikey);
    default: return PageViewKey::None;
    }
}

// For a height of 400 the steps are 12 with Ctrl, 400 with Shift and 50 otherwise; Ctrl wins over
// Shift. The division drops the remainder, so a Ctrl step in a view under 32 high is 0.
LONG PageView_WheelStep(LONG innerHeight, UWORD qualifier)
{
    if (qualifier & IEQUALIFIER_CONTROL)
        return innerHeight / 32;
    if (qualifier & IEQUALIFIER_SHIFT)
        return innerHeight;
    return innerHeight / 8;
}

// Only keys turned into a MUI key are eaten. History steps and wheel moves are acted on but
// answered with 0, as are events the view has no use for.
IPTR PageView_HandleEvent(PageViewData *data, Object *obj, const MUIP_HandleEvent *msg)
{
    (void)data;
    const IntuiMessage *imsg = msg->imsg;
    // A released key arrives as the same code with the up prefix set; without this test each key
    // would act twice.
    if (!imsg || imsg->Class != IDCMP_RAWKEY || (imsg->Code & IECODE_UP_PREFIX))
        return 0;
    LONG key = MUIKEY_NONE;
    switch (PageView_KeyAction(imsg->Code, imsg->Qualifier, &key)) {
    case PageViewKey::MuiKey:
        // The scroll group gets the translated key without the raw message, which is why the first
        // argument is 0.
        if (Object *parent = _parent(obj))
            DoMethod(parent, MUIM_HandleEvent, IPTR(0), IPTR(key));
        return MUI_EventHandlerRC_Eat;
    // Both answers share one branch, which tells them apart again by the raw code. A new key that
    // means Back in PageView_KeyAction has to be added to the test below too, or it would go
    // forward.
    case PageViewKey::Back:
    case PageViewKey::Forward:
        // After the event: the history step replaces this very document.
        if (Object *app = _app(obj))
            DoMethod(app, MUIM_Application_PushMethod, obj, 1,
                     IPTR(imsg->Code == RAWKEY_KP_MINUS || imsg->Code == RAWKEY_LEFT || imsg->Code == RAWKEY_KP_4
                              ? MM_Browser_Back
                              : MM_Browser_Forward));
        return 0;
    case PageViewKey::WheelUp: wheel(obj, true, imsg->Qualifier); return 0;
    case PageViewKey::WheelDown: wheel(obj, false, imsg->Qualifier); return 0;
    case PageViewKey::None: return 0;
    }
    return 0;
}

IPTR PageView_LoadBackground(PageViewData *data)
{
    Object *body = data->doc ? data->doc->body : nullptr;
    IPTR url = 0;
    if (!body || !GetAttr(MA_Layout_BgImageURL, body, &url) || !url || !*reinterpret_cast<CONST_STRPTR>(url))
        return 0;
    // Setting the picture again restarts a decode that runs, or starts it.
    std::string copy = reinterpret_cast<CONST_STRPTR>(url);
    // The copy is passed because the URL came from the body itself, which may let go of its own
    // string while it takes the new value.
    SetAttrs(body, MA_Layout_BgImage, IPTR(copy.c_str()), TAG_DONE);
    return 0;
}

IPTR PageView_OpenNewWindow(PageViewData *data, const MP_Page_OpenNewWindow *msg)
{
    CONST_STRPTR url = document_url(data);
    if (!url)
        return 0;
    // A new window is opened at once through the hook, with this page's referrer. The reload is
    // queued instead, so this document is not replaced while its own method runs. A missing hook
    // or browser still gives 1.
    if (msg->newWindow) {
        if (const PageCommandHooks *hooks = PageCommands_GetHooks(); hooks->openWindow)
            hooks->openWindow(url, document_referrer(data), msg->reload ? 1 : 0);
    } else if (data->browser) {
        MethodQueue_Push(data->browser, 1, IPTR(MM_Browser_Reload));
    }
    return 1;
}

IPTR PageView_ViewSource(PageViewData *data)
{
    // The hook table is taken to exist; only its entries are tested, here and in the other page
    // commands.
    if (const PageCommandHooks *hooks = PageCommands_GetHooks(); data->request && hooks->viewSource)
        hooks->viewSource(data->request);
    return 0;
}

IPTR PageView_Info(PageViewData *data, const MP_Page_Info *msg)
{
    // A URL in the message, such as a link's, goes before the page's own.
    CONST_STRPTR url = msg->url ? msg->url : document_url(data);
    if (const PageCommandHooks *hooks = PageCommands_GetHooks(); url && hooks->pageInfo)
        hooks->pageInfo(url);
    return 0;
}

IPTR PageView_Download(PageViewData *data, const MP_Page_Download *msg)
{
    CONST_STRPTR url = msg->url ? msg->url : document_url(data);
    // An empty URL in the message is not replaced by the page's; the command then does nothing and
    // answers 0.
    if (!url || !*url)
        return 0;
    // The kept referrer belongs to the page's own address, so it is passed only when the page
    // itself is downloaded.
    if (const PageCommandHooks *hooks = PageCommands_GetHooks(); hooks->download)
        hooks->download(url, msg->url ? nullptr : document_referrer(data), PAGECOMMAND_DOWNLOAD_MODE, msg->flag);
    return 1;
}

IPTR PageView_CopyURL(PageViewData *data)
{
    if (CONST_STRPTR url = document_url(data))
        (void)Clipboard_WriteText(url);
    return 0;
}
