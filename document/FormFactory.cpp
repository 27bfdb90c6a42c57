// The factories of the form family and the form classes' start-up.

#include "document/FormFactory.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

#include "document/ButtonGroupClass.h"
#include "document/CheckboxClass.h"
#include "document/FileFieldClass.h"
#include "document/FormClass.h"
#include "document/HTMLDoc.h"
#include "document/HTMLTokAttr.h"
#include "document/HiddenFieldClass.h"
#include "document/JSOptionClass.h"
#include "document/PushButtonClass.h"
#include "document/RadioClass.h"
#include "document/SelectClass.h"
#include "document/TextFieldClass.h"
#include "document/TextareaClass.h"
#include "include/DocumentIds.h"
#include "include/ScriptIds.h"
#include "net/FormMemory.h"
#include "platform/base/Latin1.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIIdentifiers.h"

namespace {

// Turns form markup into objects: a factory reads the current tag's attributes from the tokenizer,
// gathers them in a tag list and makes an object of the matching class. Controls whose state the
// form memory can hold take the next element number of the document, so the order in which they
// are made decides which record belongs to which control. A remembered state replaces the starting
// value, while the markup's own value is passed separately as the default. The classes must exist
// before the factories are called, since without its class a factory returns NULL.
constexpr LONG default_size = 20;
constexpr LONG default_maxlength = 256;

// The tags of one control: a fixed record on the stack (a control takes at
// most 15 with the end), so making one allocates nothing for them.
class Tags {
public:
    Tags(std::initializer_list<TagItem> items)
    {
        for (const TagItem &item : items)
            push_back(item);
    }
    void push_back(const TagItem &item)
    {
        // The last of the 16 slots is kept for TAG_DONE, so 15 tags fit. A 16th is dropped and
        // remembered as an overflow, which makes the whole list unusable rather than silently
        // incomplete.
        if (count_ < items_.size() - 1)
            items_[count_++] = item;
        else
            overflow_ = true;
    }
    // The list ended by TAG_DONE, or NULL when a tag did not fit.
    const TagItem *done()
    {
        // The pointer leads into this object, so the list is valid only as long as the Tags it
        // came from.
        items_[count_] = {TAG_DONE, 0};
        return overflow_ ? nullptr : items_.data();
    }

private:
    std::array<TagItem, 16> items_{};
    size_t count_ = 0;
    bool overflow_ = false;
};

// NULL when the tag lacks the attribute. The text belongs to the tokenizer and must be used or
// copied before the next tag is read.
CONST_STRPTR attr(HTMLDoc *doc, CONST_STRPTR name) { return HTMLTok_GetAttrString(doc->tokenizer, name); }
bool has(HTMLDoc *doc, CONST_STRPTR name) { return attr(doc, name) != nullptr; }
// A missing attribute matches no word, so callers need no test of their own.
bool is(CONST_STRPTR text, CONST_STRPTR word) { return text && Stricmp(text, word) == 0; }

IPTR word(const void *pointer) { return reinterpret_cast<IPTR>(pointer); }

TextFont *font_of(HTMLDoc *doc) { return doc->currentFont ? doc->currentFont->font : nullptr; }

// Tags come in by value, so the list stays alive until NewObjectA returns. NULL stands for a
// missing class, too many tags or a failed creation alike.
Object *make(MUI_CustomClass *mcc, Tags tags)
{
    const TagItem *list = tags.done();
    if (!mcc || !list)
        return nullptr;
    return NewObjectA(mcc->mcc_Class, nullptr, list);
}

// What every INPUT but a hidden one gets first.
Tags control_tags(HTMLDoc *doc)
{
    // A control outside a form gets whatever currentForm holds, which may be NULL. The strings are
    // only pointers into the tokenizer's data, so the object has to be made while this tag is
    // still the current one.
    return {{MA_Layout_Doc, word(doc)},
            {MUIA_Font, word(font_of(doc))},
            {MUIA_Disabled, IPTR(has(doc, "DISABLED") ? TRUE : FALSE)},
            {MA_FormElement_Form, word(doc->currentForm)},
            {MA_FormElement_Name, word(attr(doc, "NAME"))},
            {MUIA_CycleChain, TRUE}};
}

// The form and element numbers of a counted control (the element counter
// moves on), and what the form memory kept for it.
CONST_APTR counted(HTMLDoc *doc, Tags &tags, ULONG *length)
{
    // The number is taken before the counter moves: at 4 this control becomes 4 and the next one
    // 5. A control that takes part must come through here even if it ignores the remembered value,
    // or every later control would look up its neighbour's record.
    LONG index = doc->elementCounter++;
    tags.push_back({MA_FormElement_FormIndex, IPTR(doc->formCounter)});
    tags.push_back({MA_FormElement_Index, IPTR(index)});
    return FormMemory_Lookup(FormElement_PageURL(doc), ULONG(index), ULONG(doc->formCounter), length);
}

// A remembered text, when it is one (ends with its zero).
const char *remembered_text(CONST_APTR value, ULONG length)
{
    auto text = static_cast<const char *>(value);
    // The stored length includes the zero: "abc" has length 4 and its zero at index 3. An empty
    // text has length 1 and still counts as remembered; length 0 does not.
    return text && length > 0 && text[length - 1] == '\0' ? text : nullptr;
}

Object *text_field(HTMLDoc *doc, Tags &tags, CONST_STRPTR value, bool password)
{
    LONG maxLength = HTMLTok_GetAttrUInt(doc->tokenizer, "MAXLENGTH", default_maxlength);
    ULONG length = 0;
    CONST_APTR remembered = counted(doc, tags, &length);
    // The lookup above still runs for a password, because it hands out the element number; only
    // its result is ignored, so the field starts with the markup's value.
    const char *kept = password ? nullptr : remembered_text(remembered, length);
    // The test is on the pointer, not on the text, so a field the user emptied comes back empty
    // instead of showing the VALUE attribute again.
    tags.push_back({MA_FormElement_Value, word(kept ? kept : value)});
    tags.push_back({MA_FormElement_Default, word(value)});
    tags.push_back({MA_FormElement_Size, IPTR(HTMLTok_GetAttrUInt(doc->tokenizer, "SIZE", default_size))});
    // The limit passed is one above the attribute's; without MAXLENGTH, 256 gives 257.
    tags.push_back({MUIA_Inkline_MaxLen, IPTR(maxLength + 1)});
    tags.push_back({MUIA_Inkline_ReadOnly, IPTR(has(doc, "READONLY") ? TRUE : FALSE)});
    tags.push_back({MUIA_Inkline_Secret, IPTR(password ? TRUE : FALSE)});
    return make(TextFieldClass_Get(), tags);
}

Object *toggle(HTMLDoc *doc, Tags &tags, bool radio)
{
    bool checked = has(doc, "CHECKED");
    tags.push_back({MA_FormElement_Value, word(attr(doc, "VALUE"))});
    ULONG length = 0;
    CONST_APTR remembered = counted(doc, tags, &length);
    // Starts from the markup and is replaced only by a record of exactly this size. A remembered 0
    // therefore clears a box that has CHECKED, while a record of another length leaves the
    // markup's state.
    ULONG state = checked ? 1 : 0;
    if (remembered && length == sizeof state)
        std::memcpy(&state, remembered, sizeof state);
    tags.push_back({MUIA_Selected, IPTR(state ? TRUE : FALSE)});
    // Always the markup's state, even when a remembered one was selected above.
    tags.push_back({MA_FormElement_Default, IPTR(checked ? TRUE : FALSE)});
    return make(radio ? Radio_GetClass() : Checkbox_GetClass(), tags);
}

}  // namespace

Object *FormFactory_Form(const HTMLFactoryCall *call)
{
    HTMLDoc *doc = call->doc;
    CONST_STRPTR method = attr(doc, "METHOD");
    // Any METHOD other than POST, or none at all, is treated as GET.
    bool post = is(method, "POST");
    bool multipart = is(attr(doc, "ENCTYPE"), "multipart/form-data");
    // Copied because the query may be cut off below, and the tokenizer's own text must stay as it
    // is.
    std::string action = attr(doc, "ACTION") ? attr(doc, "ACTION") : "";
    // A GET sends only the form's own fields.
    if (!post && !multipart) {
        // For example "find?x=1" becomes "find". POST and multipart forms keep their query.
        size_t query = action.find('?');
        if (query != std::string::npos)
            action.erase(query);
    }
    CONST_STRPTR target = attr(doc, "TARGET");
    // The action text lives in a local string that ends with this call, so its pointer is good
    // only during creation. A form without TARGET gets the document's default target.
    return make(FormClass_Get(), {{MA_Layout_Doc, word(doc)},
                                  {MA_JsName, word(attr(doc, "NAME"))},
                                  {MA_Form_Action, word(action.c_str())},
                                  {MA_Form_Target, word(target ? target : doc->defaultTarget)},
                                  {MA_Form_MethodGet, IPTR(post ? FALSE : TRUE)},
                                  {MA_Form_Multipart, IPTR(multipart ? TRUE : FALSE)}});
}

Object *FormFactory_Input(const HTMLFactoryCall *call)
{
    HTMLDoc *doc = call->doc;
    std::string type = attr(doc, "TYPE") ? attr(doc, "TYPE") : "TEXT";
    // Upper case lets the plain comparisons below ignore case. The UBYTE cast keeps characters
    // above 127 from turning into negative numbers.
    for (char &c : type)
        c = char(ToUpper(UBYTE(c)));
    CONST_STRPTR value = attr(doc, "VALUE");
    // Leaves before the shared tags and without an element number, so adding or removing hidden
    // fields does not shift the form memory of the other controls.
    if (type == "HIDDEN")
        return make(HiddenFieldClass_Get(), {{MA_Layout_Doc, word(doc)},
                                             {MA_FormElement_Form, word(doc->currentForm)},
                                             {MA_FormElement_Name, word(attr(doc, "NAME"))},
                                             {MA_FormElement_Value, word(value)}});
    Tags tags = control_tags(doc);
    // The buttons take no element number either, as they have no state to restore.
    if (type == "BUTTON" || type == "SUBMIT" || type == "RESET") {
        IPTR kind = type == "RESET" ? FORM_BUTTON_RESET : type == "SUBMIT" ? FORM_BUTTON_SUBMIT : FORM_BUTTON_BUTTON;
        tags.push_back({MA_FormElement_ButtonType, kind});
        tags.push_back({MA_FormElement_Value, word(value)});
        return make(PushButtonClass_Get(), tags);
    }
    if (type == "RADIO" || type == "CHECKBOX")
        return toggle(doc, tags, type == "RADIO");
    if (type == "FILE") {
        // Only the numbers are wanted here. Both the remembered value and the VALUE attribute are
        // ignored and the field starts empty, so a page cannot choose a file on the user's behalf.
        ULONG length = 0;
        (void)counted(doc, tags, &length);
        tags.push_back({MA_FormElement_Value, word("")});
        tags.push_back({MA_FormElement_Default, word("")});
        tags.push_back({MA_FormElement_Size, IPTR(HTMLTok_GetAttrUInt(doc->tokenizer, "SIZE", default_size))});
        return make(FileFieldClass_Get(), tags);
    }
    // Everything not matched above lands here, so an unknown TYPE becomes an ordinary text field.
    return text_field(doc, tags, value, type == "PASSWORD");
}

Object *FormFactory_Button(const HTMLFactoryCall *call)
{
    HTMLDoc *doc = call->doc;
    CONST_STRPTR type = attr(doc, "TYPE");
    // Unlike INPUT, where an unknown type gives a text field, a BUTTON with a missing or unknown
    // TYPE submits.
    IPTR kind = is(type, "RESET") ? FORM_BUTTON_RESET : is(type, "BUTTON") ? FORM_BUTTON_BUTTON : FORM_BUTTON_SUBMIT;
    MUI_CustomClass *mcc = ButtonGroupClass_Get();
    // This factory does not go through make, so it has to test the class itself before reading
    // mcc_Class.
    if (!mcc)
        return nullptr;
    return NewObject(mcc->mcc_Class, nullptr, MA_Layout_Doc, doc, MUIA_Disabled, has(doc, "DISABLED") ? TRUE : FALSE,
                     MUIA_Font, font_of(doc), MA_FormElement_Form, doc->currentForm, MA_FormElement_Name,
                     attr(doc, "NAME"), MA_FormElement_Id, attr(doc, "ID"), MA_FormElement_Value, attr(doc, "VALUE"),
                     MA_FormElement_ButtonType, kind, TAG_DONE);
}

Object *FormFactory_Select(const HTMLFactoryCall *call)
{
    HTMLDoc *doc = call->doc;
    Tags tags = control_tags(doc);
    // Without SIZE the value is 1, not the default_size the text fields use.
    tags.push_back({MA_Select_Size, IPTR(HTMLTok_GetAttrUInt(doc->tokenizer, "SIZE", 1))});
    tags.push_back({MA_Select_Multiple, IPTR(has(doc, "MULTIPLE") ? TRUE : FALSE)});
    // The numbers go into the tags, so the object can find its record once its options are known.
    ULONG length = 0;
    (void)counted(doc, tags, &length);  // the choice is looked up at /SELECT
    return make(SelectClass_Get(), tags);
}

Object *FormFactory_Textarea(const HTMLFactoryCall *call)
{
    HTMLDoc *doc = call->doc;
    Tags tags = control_tags(doc);
    tags.push_back({MUIA_Inkline_ReadOnly, IPTR(has(doc, "READONLY") ? TRUE : FALSE)});
    tags.push_back({MA_Textarea_Rows, IPTR(HTMLTok_GetAttrUInt(doc->tokenizer, "ROWS", 8))});
    tags.push_back({MA_Textarea_Cols, IPTR(HTMLTok_GetAttrUInt(doc->tokenizer, "COLS", 40))});
    ULONG length = 0;
    CONST_APTR remembered = counted(doc, tags, &length);
    const char *kept = remembered_text(remembered, length);
    // The starting text is the element's content from the call, not a VALUE attribute, and a
    // remembered text goes before it. The content is also passed as the default below, whichever
    // one is shown.
    tags.push_back({MA_FormElement_Value, word(kept ? kept : call->text)});
    tags.push_back({MA_FormElement_Default, word(call->text)});
    return make(TextareaClass_Get(), tags);
}

Object *FormFactory_Isindex(const HTMLFactoryCall *call)
{
    HTMLDoc *doc = call->doc;
    // The search goes back to the base URL without its old query: "page?old" becomes "page", so a
    // second search does not pile onto the first.
    std::string action = doc->baseURL ? doc->baseURL : "";
    size_t query = action.find('?');
    if (query != std::string::npos)
        action.erase(query);
    CONST_STRPTR prompt = attr(doc, "PROMPT");
    std::string promptText = prompt ? prompt : "";  // the slots go with the next tag
    Object *form = make(FormClass_Get(), {{MA_Layout_Doc, word(doc)},
                                          {MA_Form_Action, word(action.c_str())},
                                          {MA_Form_MethodGet, TRUE},
                                          {MA_Form_Multipart, FALSE}});
    // Nothing has been added to the document yet, so a failure here leaves it unchanged.
    if (!form)
        return nullptr;
    // The form goes in first and becomes current before its prompt, field and button follow, so
    // they appear in the page in that order.
    HTMLParse_AddObject(doc, form);
    doc->currentForm = form;
    if (!promptText.empty())
        HTMLParse_AddText(doc, promptText.c_str(), ULONG(promptText.size()));
    // The list is written out here rather than taken from control_tags, because the name is fixed
    // and the form is the one just made. Without a call to counted, the field takes no element
    // number and nothing is restored into it.
    Tags field = {{MA_Layout_Doc, word(doc)},     {MUIA_Font, word(font_of(doc))},
                  {MUIA_Disabled, FALSE},         {MA_FormElement_Form, word(form)},
                  {MA_FormElement_Name, word(FORM_ISINDEX_NAME)}, {MUIA_CycleChain, TRUE},
                  {MA_FormElement_Size, IPTR(default_size)},      {MUIA_Inkline_MaxLen, IPTR(default_maxlength + 1)}};
    HTMLParse_AddObject(doc, make(TextFieldClass_Get(), field));
    HTMLParse_AddObject(doc, make(PushButtonClass_Get(), {{MA_Layout_Doc, word(doc)},
                                                          {MUIA_Font, word(font_of(doc))},
                                                          {MA_FormElement_Form, word(form)},
                                                          {MA_FormElement_Value, word("Search index")},
                                                          {MA_FormElement_ButtonType, FORM_BUTTON_SUBMIT},
                                                          {MUIA_CycleChain, TRUE}}));
    // The form is returned although it has already been added; the other factories leave adding
    // their object to the caller.
    return form;
}

BOOL Form_CreateClasses()
{
    // The chain stops at the first class that fails, so the ones after it are not attempted.
    bool made = FormClass_Create() && PushButtonClass_Create() && ButtonGroupClass_Create() &&
                TextFieldClass_Create() && TextareaClass_Create() && SelectClass_Create() && Radio_CreateClass() &&
                Checkbox_CreateClass() && HiddenFieldClass_Create() && FileFieldClass_Create() && JSOption_CreateClass();
    // Runs the full clean-up even after a partial start, so each delete function must cope with a
    // class that was not made.
    if (!made)
        Form_DeleteClasses();
    return made ? TRUE : FALSE;
}

void Form_DeleteClasses()
{
    // The exact reverse of the creation order, so a class built on an earlier one goes before it.
    JSOption_DeleteClass();
    FileFieldClass_Delete();
    HiddenFieldClass_Delete();
    Checkbox_DeleteClass();
    Radio_DeleteClass();
    SelectClass_Delete();
    TextareaClass_Delete();
    TextFieldClass_Delete();
    ButtonGroupClass_Delete();
    PushButtonClass_Delete();
    FormClass_Delete();
}

// Call this after Form_CreateClasses has succeeded; the parser could otherwise reach factories
// that have no class and return NULL.
void Form_InstallFactories()
{
    HTMLParse_SetFactory(HTMLFACTORY_FORM, FormFactory_Form);
    HTMLParse_SetFactory(HTMLFACTORY_INPUT, FormFactory_Input);
    HTMLParse_SetFactory(HTMLFACTORY_BUTTON, FormFactory_Button);
    HTMLParse_SetFactory(HTMLFACTORY_SELECT, FormFactory_Select);
    HTMLParse_SetFactory(HTMLFACTORY_TEXTAREA, FormFactory_Textarea);
    HTMLParse_SetFactory(HTMLFACTORY_ISINDEX, FormFactory_Isindex);
}
