// Pophotkey.mcc: a field that captures a key combination as text.

#include "platform/mui/PophotkeyClass.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display/RawKey.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/WindowClass.h"

namespace {

// Turns key presses into text such as "ctrl shift c" and puts it into the string field it is built
// on. During set-up the object adds its own raw key handler to the window, and it takes the
// handler out again at clean-up. A press is captured only while capture is on and the object is
// the window's active one; the text then goes in through SetAttrs like any other change of
// contents. Pophotkey_KeyText does the naming and needs no object.
struct PophotkeyData {
    // The window is given the address of this node, so it must be removed from there before the
    // instance memory goes.
    MUI_EventHandlerNode handler;
    BOOL handlerAdded;
    BOOL capture;
};

IClass *g_class;

PophotkeyData *data_of(Object *obj) { return static_cast<PophotkeyData *>(INST_DATA(g_class, obj)); }

struct Named {
    UWORD code;
    const char *name;
};

// Searched after the letter, digit and function key ranges, for keys whose names cannot be worked
// out from their codes.
const Named kNamed[] = {
    {RAWKEY_SPACE, "space"},    {RAWKEY_BACKSPACE, "backspace"}, {RAWKEY_UP, "up"},         {RAWKEY_DOWN, "down"},
    {RAWKEY_RIGHT, "right"},    {RAWKEY_LEFT, "left"},           {RAWKEY_RETURN, "return"}, {RAWKEY_TAB, "tab"},
    {RAWKEY_ESCAPE, "esc"},     {RAWKEY_DELETE, "del"},          {RAWKEY_INSERT, "insert"}, {RAWKEY_HOME, "home"},
    {RAWKEY_END, "end"},        {RAWKEY_PAGEUP, "pageup"},       {RAWKEY_PAGEDOWN, "pagedown"},
    {RAWKEY_HELP, "help"},      {RAWKEY_KP_ENTER, "enter"},      {RAWKEY_MINUS, "-"},       {RAWKEY_EQUALS, "="},
    {RAWKEY_COMMA, ","},        {RAWKEY_PERIOD, "."},            {RAWKEY_SLASH, "/"},       {RAWKEY_SEMICOLON, ";"},
    {RAWKEY_APOSTROPHE, "'"},   {RAWKEY_LBRACKET, "["},          {RAWKEY_RBRACKET, "]"},    {RAWKEY_BACKSLASH, "\\"},
    {RAWKEY_GRAVE, "`"},
};

bool key_name(UWORD code, std::string &out)
{
    // Relies on the letter codes being consecutive and in alphabetical order: RAWKEY_A + 2 gives
    // "c". Digits and F1 to F10 are worked out in the same way.
    if (code >= RAWKEY_A && code <= RAWKEY_Z) {
        out = static_cast<char>('a' + (code - RAWKEY_A));
        return true;
    }
    if (code >= RAWKEY_0 && code <= RAWKEY_9) {
        out = static_cast<char>('0' + (code - RAWKEY_0));
        return true;
    }
    if (code >= RAWKEY_F1 && code <= RAWKEY_F10) {
        out = "f" + std::to_string(code - RAWKEY_F1 + 1);
        return true;
    }
    if (code == RAWKEY_F11 || code == RAWKEY_F12) {
        out = code == RAWKEY_F11 ? "f11" : "f12";
        return true;
    }
    for (const Named &named : kNamed)
        if (named.code == code) {
            out = named.name;
            return true;
        }
    return false;
}

IPTR on_HandleEvent(Object *obj, MUIP_HandleEvent *msg)
{
    PophotkeyData *data = data_of(obj);
    IntuiMessage *imsg = msg->imsg;
    // Key releases carry IECODE_UP_PREFIX and are passed over, so one keystroke is captured once,
    // on the way down.
    if (!data->capture || !imsg || imsg->Class != IDCMP_RAWKEY || (imsg->Code & IECODE_UP_PREFIX))
        return 0;
    // The handler is registered with the window, not tied to the focus, so the object has to check
    // for itself that it is the active one.
    Object *window = _win(obj);
    IPTR active = 0;
    if (!window || !GetAttr(MUIA_Window_ActiveObject, window, &active) || active != reinterpret_cast<IPTR>(obj))
        return 0;
    constexpr UWORD kQualifiers = IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT | IEQUALIFIER_LALT | IEQUALIFIER_RALT |
                                  IEQUALIFIER_CONTROL | IEQUALIFIER_LCOMMAND | IEQUALIFIER_RCOMMAND;
    // Only the qualifiers in the mask count, so Tab with Shift held is captured as "shift tab"
    // while plain Tab is let through.
    if (imsg->Code == RAWKEY_TAB && !(imsg->Qualifier & kQualifiers))
        return 0;  // the cycle chain goes on
    // The longest result, "ctrl alt shift command backspace", takes 32 characters and its NUL, so
    // failure here means a key without a name.
    char text[64];
    // A modifier pressed alone is eaten while the user is still building the combination; other
    // unnamed keys are left to the next handler.
    if (!Pophotkey_KeyText(imsg->Code, imsg->Qualifier, text, sizeof text))
        return (imsg->Code >= RAWKEY_LSHIFT && imsg->Code <= RAWKEY_RCOMMAND) ? MUI_EventHandlerRC_Eat : 0;
    SetAttrs(obj, MUIA_String_Contents, reinterpret_cast<IPTR>(text), TAG_DONE);
    return MUI_EventHandlerRC_Eat;
}

IPTR dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        obj = reinterpret_cast<Object *>(DoSuperMethodA(cl, obj, msg));
        if (obj) {
            *data_of(obj) = PophotkeyData{};
            // Capture is on unless the creation tags turn it off. This follows the clearing above,
            // which would otherwise reset it.
            data_of(obj)->capture =
                GetTagData(MUIA_Pophotkey_Capture, TRUE, reinterpret_cast<opSet *>(msg)->ops_AttrList) ? TRUE : FALSE;
        }
        return reinterpret_cast<IPTR>(obj);
    }
    case OM_SET:
        if (const TagItem *tag = FindTagItem(MUIA_Pophotkey_Capture, reinterpret_cast<opSet *>(msg)->ops_AttrList))
            data_of(obj)->capture = tag->ti_Data ? TRUE : FALSE;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Setup: {
        if (!DoSuperMethodA(cl, obj, msg))
            return FALSE;
        PophotkeyData *data = data_of(obj);
        if (Object *window = _win(obj)) {
            // Cleared on each set-up so that no links from an earlier registration remain in the
            // node.
            data->handler = MUI_EventHandlerNode{};
            data->handler.ehn_Priority = 3;  // before the field's own key handling
            data->handler.ehn_Object = obj;
            data->handler.ehn_Class = g_class;
            data->handler.ehn_Events = IDCMP_RAWKEY;
            data->handlerAdded = DoMethod(window, MUIM_Window_AddEventHandler, &data->handler) ? TRUE : FALSE;
        }
        return TRUE;
    }
    case MUIM_Cleanup: {
        PophotkeyData *data = data_of(obj);
        // Done before the superclass cleans up, while the window can still be reached. Resetting
        // the flag afterwards keeps a repeated clean-up from removing the node twice.
        if (data->handlerAdded && _win(obj))
            DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
        data->handlerAdded = FALSE;
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_HandleEvent: {
        auto *event = reinterpret_cast<MUIP_HandleEvent *>(msg);
        // Our own node sends only raw keys; the field's node goes to its class.
        if (event->imsg && event->imsg->Class == IDCMP_RAWKEY)
            return on_HandleEvent(obj, event);
        return DoSuperMethodA(cl, obj, msg);
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

}  // namespace

extern "C" {

// Qualifiers come in a fixed order, and left and right keys count as the same, so one combination
// has one spelling. With a usable buffer, failure leaves an empty text.
BOOL Pophotkey_KeyText(UWORD code, UWORD qualifier, char *out, size_t size)
{
    if (!out || size == 0)
        return FALSE;
    out[0] = 0;
    std::string key;
    if (!key_name(code, key))
        return FALSE;
    std::string text;
    if (qualifier & IEQUALIFIER_CONTROL)
        text += "ctrl ";
    if (qualifier & (IEQUALIFIER_LALT | IEQUALIFIER_RALT))
        text += "alt ";
    if (qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT))
        text += "shift ";
    if (qualifier & (IEQUALIFIER_LCOMMAND | IEQUALIFIER_RCOMMAND))
        text += "command ";
    text += key;
    // Equal sizes fail too because the NUL needs room: "ctrl c" has 6 characters and needs a size
    // of 7. A text that does not fit is refused, not cut.
    if (text.size() >= size)
        return FALSE;
    memcpy(out, text.c_str(), text.size() + 1);
    return TRUE;
}

MUI_CustomClass *PophotkeyClass_Create(void)
{
    MUI_CustomClass *mcc = MUI_MakeBuiltinClass(MUI_GetClass("String.mui"), sizeof(PophotkeyData), dispatch);
    if (mcc)
        g_class = mcc->mcc_Class;
    return mcc;
}

}  // extern "C"
