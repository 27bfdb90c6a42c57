// TearOffBay.mcc and TearOffPanel.mcc: bays know their sibling bays once
// each; a panel holds its contents, keeps its label, and its orientation
// notifies and lays the panel out the same way. In a headless window:
// panels torn off into windows of their own and docked back (by method,
// by their grip, by closing their window), and the layout exported into a
// dataspace, written as a PREF/TEAR file, read back and imported into a new
// window.

#include "platform/mui/TearOffBayClass.h"
#include "platform/mui/TearOffPanelClass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/display/Display.h"
#include "platform/display/RawKey.h"
#include "platform/dos/File.h"
#include "platform/iff/IFFParse.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/DataspaceClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "platform/mui/NotifyClass.h"
#include "platform/mui/WindowClass.h"

namespace {

IPTR get(Object *obj, Tag attr)
{
    IPTR value = 0xdead;
    GetAttr(attr, obj, &value);
    return value;
}

TEST(TearOff, BaysLinkEachOtherOnceBothWays)
{
    Object *top = MUI_NewObject("TearOffBay.mcc", MUIA_VertWeight, 0, TAG_DONE);
    Object *left = MUI_NewObject("TearOffBay.mcc", MUIA_TearOffBay_Horizontal, FALSE, TAG_DONE);
    Object *bottom = MUI_NewObject("TearOffBay.mcc", TAG_DONE);
    ASSERT_NE(top, nullptr);
    SetAttrs(top, MUIA_TearOffBay_LinkedBay, reinterpret_cast<IPTR>(left), TAG_DONE);
    SetAttrs(top, MUIA_TearOffBay_LinkedBay, reinterpret_cast<IPTR>(bottom), TAG_DONE);
    SetAttrs(top, MUIA_TearOffBay_LinkedBay, reinterpret_cast<IPTR>(left), TAG_DONE);
    SetAttrs(top, MUIA_TearOffBay_LinkedBay, reinterpret_cast<IPTR>(top), TAG_DONE);  // itself: ignored
    EXPECT_EQ(get(top, MUIA_TearOffBay_Bays), 2u);
    EXPECT_EQ(get(left, MUIA_TearOffBay_Bays), 1u);
    EXPECT_EQ(TearOffBay_Family(left).size(), 3u);  // through the top bay
    EXPECT_EQ(get(left, MUIA_Group_Horiz), TRUE);    // vertical panels side by side
    EXPECT_EQ(get(top, MUIA_Group_Horiz), FALSE);
    MUI_DisposeObject(top);
    EXPECT_EQ(get(left, MUIA_TearOffBay_Bays), 0u);  // a disposed bay leaves no link behind
    MUI_DisposeObject(left);
    MUI_DisposeObject(bottom);
}

TEST(TearOff, PanelOrientationNotifiesAndLaysOut)
{
    Object *contents = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, TAG_DONE);
    Object *panel = MUI_NewObject("TearOffPanel.mcc", MUIA_TearOffPanel_Label, reinterpret_cast<IPTR>("Navigation"),
                                  MUIA_TearOffPanel_Contents, reinterpret_cast<IPTR>(contents), MUIA_InnerTop, 1,
                                  MUIA_InnerBottom, 1, MUIA_TearOffPanel_Horizontal, TRUE, TAG_DONE);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char *>(get(panel, MUIA_TearOffPanel_Label)), "Navigation");
    EXPECT_EQ(get(panel, MUIA_TearOffPanel_Horizontal), TRUE);
    EXPECT_EQ(get(panel, MUIA_Group_Horiz), TRUE);
    Object *bay = MUI_NewObject("TearOffBay.mcc", MUIA_Group_Child, panel, TAG_DONE);
    ASSERT_NE(bay, nullptr);
    EXPECT_EQ(get(panel, MUIA_TearOffPanel_Bay), reinterpret_cast<IPTR>(bay));
    // The browser's three notifications: the value, the group, a rebuild.
    DoMethod(panel, MUIM_Notify, MUIA_TearOffPanel_Horizontal, MUIV_EveryTime, contents, 3, MUIM_Set,
             MUIA_Group_Horiz, MUIV_TriggerValue);
    SetAttrs(panel, MUIA_TearOffPanel_Horizontal, FALSE, TAG_DONE);
    EXPECT_EQ(get(contents, MUIA_Group_Horiz), FALSE);
    EXPECT_EQ(get(panel, MUIA_Group_Horiz), FALSE);
    // Without an application there is no window to tear off into.
    EXPECT_FALSE(DoMethod(panel, MUIM_TearOffPanel_TearOff, 10, 10));
    MUI_DisposeObject(bay);  // with the panel and its contents
}

constexpr ULONG ID_PREF = MAKE_ID('P', 'R', 'E', 'F');
constexpr ULONG ID_TEAR = MAKE_ID('T', 'E', 'A', 'R');
constexpr IPTR kTop = 0x423101, kLeft = 0x423201, kRight = 0x423301, kBottom = 0x423401;
constexpr IPTR kNavigation = 0x503101, kLocation = 0x503102, kStatus = 0x503104;

// A browser-like window: four linked bays around a page, three panels.
struct Bays {
    Object *window = nullptr, *root = nullptr;
    Object *top = nullptr, *left = nullptr, *right = nullptr, *bottom = nullptr;
    Object *navigation = nullptr, *location = nullptr, *status = nullptr, *toolbar = nullptr;
    ULONG toolbarHorizontal = 1;
    ULONG detachedChanges = 0;

    Object *panel(const char *label, IPTR id, Object *contents)
    {
        return MUI_NewObject("TearOffPanel.mcc", MUIA_TearOffPanel_Label, label, MUIA_ObjectID, id,
                             MUIA_TearOffPanel_Contents, contents, MUIA_TearOffPanel_Horizontal, TRUE, TAG_DONE);
    }
    static Object *box(LONG w, LONG h)
    {
        return MUI_NewObject("Rectangle.mui", MUIA_FixWidth, w, MUIA_FixHeight, h, TAG_DONE);
    }
    void build(Object *app)
    {
        top = MUI_NewObject("TearOffBay.mcc", MUIA_ObjectID, kTop, MUIA_VertWeight, 0, TAG_DONE);
        bottom = MUI_NewObject("TearOffBay.mcc", MUIA_ObjectID, kBottom, MUIA_VertWeight, 0, TAG_DONE);
        left = MUI_NewObject("TearOffBay.mcc", MUIA_ObjectID, kLeft, MUIA_TearOffBay_Horizontal, FALSE, TAG_DONE);
        right = MUI_NewObject("TearOffBay.mcc", MUIA_ObjectID, kRight, MUIA_TearOffBay_Horizontal, FALSE, TAG_DONE);
        for (Object *bay : {left, right, bottom})
            SetAttrs(top, MUIA_TearOffBay_LinkedBay, bay, TAG_DONE);
        toolbar = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Child, box(40, 20), MUIA_Group_Child,
                                box(40, 20), TAG_DONE);
        navigation = panel("Navigation", kNavigation, toolbar);
        location = panel("Location", kLocation, box(150, 20));
        status = panel("Status", kStatus, box(150, 16));
        DoMethod(top, OM_ADDMEMBER, navigation);
        DoMethod(top, OM_ADDMEMBER, location);
        DoMethod(bottom, OM_ADDMEMBER, status);
        DoMethod(navigation, MUIM_Notify, MUIA_TearOffPanel_Horizontal, MUIV_EveryTime, MUIV_Notify_Self, 3,
                 MUIM_WriteLong, MUIV_TriggerValue, &toolbarHorizontal);
        DoMethod(navigation, MUIM_Notify, MUIA_TearOffPanel_Horizontal, MUIV_EveryTime, toolbar, 3, MUIM_Set,
                 MUIA_Group_Horiz, MUIV_TriggerValue);
        DoMethod(location, MUIM_Notify, MUIA_TearOffPanel_Detached, MUIV_EveryTime, MUIV_Notify_Self, 3,
                 MUIM_WriteLong, 1, &detachedChanges);
        Object *page = MUI_NewObject("Group.mui", MUIA_Group_Horiz, TRUE, MUIA_Group_Spacing, 0, MUIA_Group_Child, left,
                                     MUIA_Group_Child, box(200, 120), MUIA_Group_Child, right, TAG_DONE);
        root = MUI_NewObject("Group.mui", MUIA_Group_Child, top, MUIA_Group_Child, page, MUIA_Group_Child, bottom,
                             TAG_DONE);
        window = MUI_NewObject("Window.mui", MUIA_Window_LeftEdge, 0, MUIA_Window_TopEdge, 0, MUIA_Window_RootObject,
                               root, TAG_DONE);
        DoMethod(app, OM_ADDMEMBER, window);
    }
    std::string panels(Object *bay) const
    {
        std::string out;
        auto *children = reinterpret_cast<MinList *>(get(bay, MUIA_Group_ChildList));
        for (MinNode *node = children->mlh_Head; node->mln_Succ; node = node->mln_Succ) {
            out += out.empty() ? "" : ",";
            out += reinterpret_cast<const char *>(get(MUI_LinkObject(node), MUIA_TearOffPanel_Label));
        }
        return out;
    }
    // "top|left|right|bottom", torn-off panels left out.
    std::string layout() const
    {
        return panels(top) + "|" + panels(left) + "|" + panels(right) + "|" + panels(bottom);
    }
};

struct TearOffWindow : ::testing::Test {
    Object *app = nullptr;
    Bays bays;
    std::string path;
    void SetUp() override
    {
        ASSERT_TRUE(Display_Open(DisplayBackendKind::Headless));
        ASSERT_TRUE(Intuition_Open());
        app = MUI_NewObject("Application.mui", TAG_DONE);
        ASSERT_NE(app, nullptr);
        bays.build(app);
        SetAttrs(bays.window, MUIA_Window_Open, TRUE, TAG_DONE);
        ASSERT_TRUE(get(bays.window, MUIA_Window_Open));
        path = std::filesystem::temp_directory_path() / ("trevane-tearoff-" + std::to_string(getpid()));
    }
    void TearDown() override
    {
        MUI_DisposeObject(app);  // the torn-off panels' windows go with their bays
        std::filesystem::remove(path);
        Intuition_Close();
        Display_Close();
    }
    void rounds(int count = 3)
    {
        for (int i = 0; i < count; ++i) {
            ULONG signals = 0;
            DoMethod(app, MUIM_Application_NewInput, &signals);
        }
    }
    static void send(Object *window, DisplayEventKind kind, UWORD code, LONG x, LONG y)
    {
        Window *w = reinterpret_cast<Window *>(get(window, MUIA_Window_Window));
        ASSERT_NE(w, nullptr);
        DisplayEvent event;
        event.kind = kind;
        event.window = Intuition_DisplayWindow(w);
        event.code = code;
        event.x = x;
        event.y = y;
        Display_InjectEvent(event);
    }
    // Drags a panel by its grip to a point given in its window's coordinates.
    void drag_grip(Object *panel, LONG toX, LONG toY, int roundsAfter = 3)
    {
        Object *window = _win(panel);
        ASSERT_NE(window, nullptr);
        auto *children = reinterpret_cast<MinList *>(get(panel, MUIA_Group_ChildList));
        Object *grip = MUI_LinkObject(children->mlh_Head);  // the grip comes first
        LONG x = _left(grip) + _width(grip) / 2, y = _top(grip) + _height(grip) / 2;
        send(window, DisplayEventKind::ButtonDown, SELECTDOWN, x, y);
        rounds(1);
        send(window, DisplayEventKind::MouseMove, IECODE_NOBUTTON, x + 10, y + 10);
        rounds(1);
        send(window, DisplayEventKind::MouseMove, IECODE_NOBUTTON, toX, toY);
        rounds(1);
        send(window, DisplayEventKind::ButtonUp, SELECTUP, toX, toY);
        rounds(roundsAfter);
    }
    Window *own_window(Object *panel)
    {
        auto *window = reinterpret_cast<Object *>(get(panel, MUIA_TearOffPanel_Window));
        return window ? reinterpret_cast<Window *>(get(window, MUIA_Window_Window)) : nullptr;
    }
};

TEST_F(TearOffWindow, TearOffAndDockByMethodAndByClosing)
{
    ASSERT_EQ(bays.layout(), "Navigation,Location|||Status");
    EXPECT_TRUE(DoMethod(bays.location, MUIM_TearOffPanel_TearOff, 400, 300));
    rounds();
    EXPECT_EQ(bays.layout(), "Navigation|||Status");
    EXPECT_EQ(get(bays.location, MUIA_TearOffPanel_Detached), TRUE);
    EXPECT_EQ(bays.detachedChanges, 1u);
    Window *own = own_window(bays.location);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->LeftEdge, 400);
    EXPECT_EQ(own->TopEdge, 300);
    EXPECT_FALSE(DoMethod(bays.location, MUIM_TearOffPanel_TearOff, 0, 0));  // already torn off

    // Into a vertical bay: the panel turns vertical and says so.
    EXPECT_TRUE(DoMethod(bays.navigation, MUIM_TearOffPanel_Dock, bays.left, -1));
    rounds();
    EXPECT_EQ(bays.layout(), "|Navigation||Status");
    EXPECT_EQ(bays.toolbarHorizontal, 0u);
    EXPECT_EQ(get(bays.toolbar, MUIA_Group_Horiz), FALSE);
    EXPECT_GT(_height(bays.toolbar), _width(bays.toolbar));

    // The close gadget of the panel's window docks it back where it came from.
    bays.detachedChanges = 0;
    send(reinterpret_cast<Object *>(get(bays.location, MUIA_TearOffPanel_Window)), DisplayEventKind::Close, 0, 0, 0);
    rounds();
    EXPECT_EQ(bays.layout(), "Location|Navigation||Status");
    EXPECT_EQ(get(bays.location, MUIA_TearOffPanel_Detached), FALSE);
    EXPECT_EQ(get(bays.location, MUIA_TearOffPanel_Window), 0u);
    EXPECT_EQ(bays.detachedChanges, 1u);

    // Docking at a place among a bay's panels.
    EXPECT_TRUE(DoMethod(bays.navigation, MUIM_TearOffPanel_Dock, bays.top, 0));
    EXPECT_TRUE(DoMethod(bays.status, MUIM_TearOffPanel_Dock, bays.top, 1));
    rounds();
    EXPECT_EQ(bays.layout(), "Navigation,Status,Location|||");
    EXPECT_EQ(bays.toolbarHorizontal, 1u);
}

TEST_F(TearOffWindow, TheGripTearsOffOutsideAndDocksOverABay)
{
    Window *main = reinterpret_cast<Window *>(get(bays.window, MUIA_Window_Window));
    ASSERT_NE(main, nullptr);
    // Let go outside the window: torn off there.
    drag_grip(bays.location, main->Width + 100, 40);
    EXPECT_EQ(bays.layout(), "Navigation|||Status");
    Window *own = own_window(bays.location);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->LeftEdge, main->LeftEdge + main->Width + 100);

    // From its own window onto the bottom bay, above the status panel.
    LONG sx = main->LeftEdge + _left(bays.status) + 20, sy = main->TopEdge + _top(bays.status) + 1;
    drag_grip(bays.location, sx - own->LeftEdge, sy - own->TopEdge);
    EXPECT_EQ(bays.layout(), "Navigation|||Location,Status");
    EXPECT_EQ(get(bays.location, MUIA_TearOffPanel_Detached), FALSE);

    // Within the window but over no bay: nothing happens.
    drag_grip(bays.navigation, _left(bays.root) + 100, _top(bays.root) + 60);
    EXPECT_EQ(bays.layout(), "Navigation|||Location,Status");

    // Into the empty right bay: its thin strip takes the drop.
    drag_grip(bays.navigation, _left(bays.right) + _width(bays.right) / 2, _top(bays.right) + 10);
    EXPECT_EQ(bays.layout(), "||Navigation|Location,Status");
    EXPECT_EQ(bays.toolbarHorizontal, 0u);
}

// A window closed by a call pushed before the drop (as the program closes
// a browser window): the drop pushed for its panel is not carried out on
// the disposed panel (ASan).
constexpr IPTR MM_DisposeWindow = 0x80F1FF70;  // test class: removes and disposes window
Object *g_doomedWindow;

IPTR disposer_dispatch(IClass *cl, Object *obj, Msg msg)
{
    if (msg->MethodID != MM_DisposeWindow)
        return DoSuperMethodA(cl, obj, msg);
    Object *app = MUI_ParentOf(g_doomedWindow);
    DoMethod(app, OM_REMMEMBER, g_doomedWindow);
    MUI_DisposeObject(g_doomedWindow);
    return 0;
}

TEST_F(TearOffWindow, APanelGoneBeforeItsPushedDropIsLeftAlone)
{
    MUI_CustomClass *disposerClass = MUI_CreateCustomClass(nullptr, "Notify.mui", nullptr, 0, disposer_dispatch);
    ASSERT_NE(disposerClass, nullptr);
    Object *disposer = NewObject(disposerClass->mcc_Class, nullptr, TAG_DONE);
    Window *main = reinterpret_cast<Window *>(get(bays.window, MUIA_Window_Window));
    ASSERT_NE(main, nullptr);
    auto *children = reinterpret_cast<MinList *>(get(bays.location, MUIA_Group_ChildList));
    Object *grip = MUI_LinkObject(children->mlh_Head);
    LONG x = _left(grip) + 1, y = _top(grip) + 1;
    send(bays.window, DisplayEventKind::ButtonDown, SELECTDOWN, x, y);
    rounds(1);
    send(bays.window, DisplayEventKind::MouseMove, IECODE_NOBUTTON, main->Width + 50, 40);
    rounds(1);
    // The window goes in the round of the release, before the drop is made.
    g_doomedWindow = bays.window;
    send(bays.window, DisplayEventKind::ButtonUp, SELECTUP, main->Width + 50, 40);
    DoMethod(app, MUIM_Application_PushMethod, disposer, 1, MM_DisposeWindow);
    rounds();
    // A torn-off panel whose window is closed and disposed at once.
    Bays again;
    again.build(app);
    SetAttrs(again.window, MUIA_Window_Open, TRUE, TAG_DONE);
    ASSERT_TRUE(DoMethod(again.status, MUIM_TearOffPanel_TearOff, 300, 300));
    rounds();
    auto *own = reinterpret_cast<Object *>(get(again.status, MUIA_TearOffPanel_Window));
    ASSERT_NE(own, nullptr);
    g_doomedWindow = again.window;
    DoMethod(app, MUIM_Application_PushMethod, disposer, 1, MM_DisposeWindow);
    send(own, DisplayEventKind::Close, 0, 0, 0);
    rounds();
    MUI_DisposeObject(disposer);
    MUI_DeleteCustomClass(disposerClass);
}

bool write_store(const std::string &path, Object *space)
{
    BPTR file = Open(path.c_str(), MODE_NEWFILE);
    IFFHandle *iff = AllocIFF();
    if (!file || !iff)
        return false;
    iff->iff_Stream = file;
    InitIFFasDOS(iff);
    bool ok = OpenIFF(iff, IFFF_WRITE) == 0 && PushChunk(iff, ID_PREF, ID_FORM, IFFSIZE_UNKNOWN) == 0 &&
              DoMethod(space, MUIM_Dataspace_WriteIFF, iff, ID_PREF, ID_TEAR) == 0 && PopChunk(iff) == 0;
    CloseIFF(iff);
    FreeIFF(iff);
    Close(file);
    return ok;
}

bool read_store(const std::string &path, Object *space)
{
    BPTR file = Open(path.c_str(), MODE_OLDFILE);
    IFFHandle *iff = AllocIFF();
    if (!file || !iff)
        return false;
    iff->iff_Stream = file;
    InitIFFasDOS(iff);
    bool ok = OpenIFF(iff, IFFF_READ) == 0 && StopChunk(iff, ID_PREF, ID_TEAR) == 0 &&
              ParseIFF(iff, IFFPARSE_SCAN) == 0 && DoMethod(space, MUIM_Dataspace_ReadIFF, iff) == 0;
    CloseIFF(iff);
    FreeIFF(iff);
    Close(file);
    return ok;
}

TEST_F(TearOffWindow, LayoutGoesThroughTheStoreFileIntoANewWindow)
{
    // A layout worth keeping: the toolbar in the left bay, the location
    // torn off, the status panel above the page.
    ASSERT_TRUE(DoMethod(bays.navigation, MUIM_TearOffPanel_Dock, bays.left, -1));
    ASSERT_TRUE(DoMethod(bays.status, MUIM_TearOffPanel_Dock, bays.top, 0));
    ASSERT_TRUE(TearOffPanel_TearOffBox(bays.location, 450, 320, 260, 40));
    rounds();
    ASSERT_EQ(bays.layout(), "Status|Navigation||");

    Object *space = MUI_NewObject("Dataspace.mui", TAG_DONE);
    DoMethod(bays.root, MUIM_Export, space);
    EXPECT_EQ(MUI_DataspaceSize(space, kTop), 2 + 2 * 13);  // status, and the torn-off location
    EXPECT_EQ(MUI_DataspaceSize(space, kLeft), 2 + 13);
    EXPECT_EQ(MUI_DataspaceSize(space, kBottom), 2);
    ASSERT_TRUE(write_store(path, space));

    // The file: FORM, the length of the rest, PREF, then the TEAR chunk.
    FILE *f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char head[16] = {};
    size_t got = fread(head, 1, sizeof head, f);
    fclose(f);
    ASSERT_EQ(got, sizeof head);
    EXPECT_EQ(std::memcmp(head, "FORM", 4), 0);
    ULONG length = (ULONG(head[4]) << 24) | (ULONG(head[5]) << 16) | (ULONG(head[6]) << 8) | head[7];
    EXPECT_EQ(length + 8, std::filesystem::file_size(path));
    EXPECT_EQ(std::memcmp(head + 8, "PREFTEAR", 8), 0);

    Object *loaded = MUI_NewObject("Dataspace.mui", TAG_DONE);
    ASSERT_TRUE(read_store(path, loaded));
    for (IPTR id : {kTop, kLeft, kRight, kBottom}) {
        SCOPED_TRACE(id);
        LONG size = MUI_DataspaceSize(space, id);
        ASSERT_EQ(MUI_DataspaceSize(loaded, id), size);
        EXPECT_EQ(std::memcmp(reinterpret_cast<void *>(DoMethod(space, MUIM_Dataspace_Find, id)),
                              reinterpret_cast<void *>(DoMethod(loaded, MUIM_Dataspace_Find, id)), size),
                  0);
    }

    // A new window with the built-in layout takes the stored one on import.
    Bays fresh;
    fresh.build(app);
    ASSERT_EQ(fresh.layout(), "Navigation,Location|||Status");
    DoMethod(fresh.root, MUIM_Import, loaded);
    EXPECT_EQ(fresh.layout(), "Status|Navigation||");
    EXPECT_EQ(fresh.toolbarHorizontal, 0u);
    EXPECT_EQ(get(fresh.location, MUIA_TearOffPanel_Detached), TRUE);
    // The torn-off window opens with the window of its bay, where it was.
    SetAttrs(fresh.window, MUIA_Window_Open, TRUE, TAG_DONE);
    rounds();
    Window *own = own_window(fresh.location);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->LeftEdge, 450);
    EXPECT_EQ(own->TopEdge, 320);
    EXPECT_EQ(own->Width, 260);
    SetAttrs(fresh.window, MUIA_Window_Open, FALSE, TAG_DONE);
    EXPECT_EQ(own_window(fresh.location), nullptr);  // closed with it

    // A block of another version leaves the panels where they are.
    Bays other;
    other.build(app);
    const UBYTE strange[] = {9, 0};
    DoMethod(loaded, MUIM_Dataspace_Add, strange, sizeof strange, kLeft);
    DoMethod(other.root, MUIM_Import, loaded);
    EXPECT_EQ(other.layout(), "Status,Navigation|||");  // only the top bay's block applied

    // Disposing of a window takes its torn-off panels' windows along.
    auto windows = [this]() {
        int count = 0;
        auto *list = reinterpret_cast<MinList *>(get(app, MUIA_Application_WindowList));
        for (MinNode *node = list->mlh_Head; node->mln_Succ && count < 50; node = node->mln_Succ)
            ++count;
        return count;
    };
    int before = windows();
    DoMethod(app, OM_REMMEMBER, fresh.window);
    MUI_DisposeObject(fresh.window);
    EXPECT_EQ(windows(), before - 2);  // the window and the location panel's
    MUI_DisposeObject(space);
    MUI_DisposeObject(loaded);
}

}  // namespace
