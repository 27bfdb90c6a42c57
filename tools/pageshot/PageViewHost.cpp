/*
 * Loads a page into a real page view inside a headless window and waits until it has settled.
 * PageViewHost_Open builds an application, window, browser group and view; the browser group's
 * dispatcher receives the transfer's notifications and relays them to the view. PageViewHost_Load
 * opens the request and runs the method queue until the transfer, scripts and pictures are done or
 * time runs out. The relayed messages and the load loop meet in the done flag of PageViewHost.
 * Afterwards the document can be read or the window saved as a picture, until PageViewHost_Close
 * takes everything down.
 */
#include "tools/pageshot/PageViewHost.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "browser/PageViewClass.h"
#include "core/App.h"
#include "core/MethodQueue.h"
#include "core/System.h"
#include "document/ImageBuffer.h"
#include "document/ImageClass.h"
#include "document/ImageMapAreaClass.h"
#include "document/ImageMapClass.h"
#include "document/ImgDec.h"
#include "document/HTMLParse.h"
#include "include/BrowserIds.h"
#include "include/DocumentIds.h"
#include "net/NetRequest.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayPng.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Window.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/MUIIdentifiers.h"
#include "script/JSGC.h"
#include "script/JSRuntime.h"

struct PageViewHost {
    // The objects form one tree under app, so disposing app disposes window, browser and view with
    // it.
    Object *app = nullptr, *window = nullptr, *browser = nullptr, *view = nullptr;
    // Belongs to the window object; null when the window did not open.
    Window *win = nullptr;
    JSRuntime *runtime = nullptr;
    NetRequest *request = nullptr;
    // Set by the browser object on MM_Transfer_Done and reset at the start of each load.
    bool done = false;
};

namespace {

constexpr IPTR page_margin = 8;

// Made by the first PageViewHost_Open and reused by later ones.
MUI_CustomClass *g_browser_class = nullptr;
bool g_display_opened = false;

struct BrowserData {
    // Filled in by PageViewHost_Open after the object is built, so the dispatcher tests it for
    // messages that arrive earlier.
    PageViewHost *host;
};

// The browser object's part in a load: it shows what it is answered and
// passes the transfer's notifications on to the view.
IPTR browser_dispatch(IClass *cl, Object *obj, Msg msg)
{
    // Handled before the instance data is touched, because obj is not yet an instance of this
    // class during OM_NEW.
    if (msg->MethodID == OM_NEW)
        return DoSuperMethodA(cl, obj, msg);
    PageViewHost *host = static_cast<BrowserData *>(INST_DATA(cl, obj))->host;
    auto *transfer = reinterpret_cast<TransferMsg *>(msg);
    switch (msg->MethodID) {
    case MM_Transfer_Answered:
        // The request is told to go on to its end before the view takes it as its source.
        NetRequest_Complete(transfer->request);
        if (host)
            DoMethod(host->view, MM_PageView_SetSource, transfer->request);
        return 0;
    case MM_Transfer_Progress: return host ? DoMethodA(host->view, msg) : 0;
    case MM_Transfer_Done:
        if (host) {
            // The view handles the end of the transfer before done is set, so the loop in
            // PageViewHost_Load cannot finish ahead of it.
            DoMethodA(host->view, msg);
            host->done = true;
        }
        return 0;
    // Answered with 0 and kept from the superclass: titles, status texts, history and script
    // events have no effect in this window.
    case MM_Browser_LayoutDone:
    case MM_Browser_SetTitle:
    case MM_Browser_TempStatus:
    case MM_Browser_RestoreStatus:
    case MM_Browser_RunScriptEvent:
    case MM_History_StorePosition:
    case MM_History_GetPosition: return 0;
    case OM_GET: {
        auto *get = reinterpret_cast<opGet *>(msg);
        // Without a runtime the query goes to the superclass, and the storage is not written here.
        if (get->opg_AttrID == MA_Browser_Runtime && host && host->runtime) {
            *get->opg_Storage = reinterpret_cast<IPTR>(host->runtime);
            return TRUE;
        }
        // The page margins a browser window gives its documents.
        if (get->opg_AttrID == MA_Layout_LeftMargin || get->opg_AttrID == MA_Layout_RightMargin ||
            get->opg_AttrID == MA_Layout_TopMargin || get->opg_AttrID == MA_Layout_BottomMargin) {
            *get->opg_Storage = page_margin;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

// Pictures: the image and map classes with their factories, and the
// decoder plug-in of the program drawer when it is there (without it
// images show their placeholders; no requester is put up).
bool make_image_classes()
{
    if (!Image_CreateClass() || !ImageMap_CreateClass() || !ImageMapArea_CreateClass())
        return false;
    HTMLParse_SetFactory(HTMLFACTORY_IMAGE, Image_New);
    HTMLParse_SetFactory(HTMLFACTORY_MAP, ImageMap_New);
    HTMLParse_SetFactory(HTMLFACTORY_AREA, ImageMapArea_New);
    // The static initialiser runs once per process, so a decoder that fails to load is not tried
    // again by later calls.
    static bool decoder = [] {
        if (!ImageBuffer_Init())
            return false;
        System_DetectOS();
        if (!ImgDec_Base && !ImgDec_OpenLibrary(System_MachineName()))
            return false;
        if (!ImgDec_Load() || !ImgDec_Init())
            return false;
        // The decoder's task ends before the program does.
        std::atexit([] {
            // Closing the decoder can leave messages in the queue, so they are dispatched before
            // the image buffers go.
            ImgDec_Close();
            MethodQueue_Dispatch();
            ImageBuffer_Exit();
        });
        return true;
    }();
    (void)decoder;
    // The decoder's result does not count here: pages still load without it.
    return true;
}

bool make_classes()
{
    // A display that is already open is used as it is, so a caller may choose another backend
    // beforehand.
    if (!Display_IsOpen()) {
        if (!Display_Open(DisplayBackendKind::Headless))
            return false;
        g_display_opened = true;
    }
    if (!Intuition_Open() || !PageViewClass_Create() || !make_image_classes())
        return false;
    if (!g_browser_class)
        g_browser_class = MUI_CreateCustomClass(nullptr, "Group.mui", nullptr, sizeof(BrowserData), browser_dispatch);
    return g_browser_class != nullptr;
}

}  // namespace

PageViewHost *PageViewHost_Open(LONG width, LONG height)
{
    if (!make_classes())
        return nullptr;
    auto *host = new PageViewHost;
    host->runtime = JSRuntime_Create();
    host->browser = NewObject(g_browser_class->mcc_Class, nullptr, MUIA_InnerLeft, 0, MUIA_InnerTop, 0,
                              MUIA_InnerRight, 0, MUIA_InnerBottom, 0, TAG_DONE);
    if (host->browser)
        static_cast<BrowserData *>(INST_DATA(g_browser_class->mcc_Class, host->browser))->host = host;
    // From here each object is made only if the one before it exists. A failure anywhere leaves
    // the later pointers null, so testing host->app covers the whole chain.
    host->view = host->browser
                     ? NewObject(PageViewClass_Get()->mcc_Class, nullptr, MA_PageView_Browser, host->browser, TAG_DONE)
                     : nullptr;
    Object *scroll = host->view ? MUI_NewObject("Scrollgroup.mui", MUIA_Scrollgroup_Contents, host->view, TAG_DONE)
                                : nullptr;
    if (scroll)
        DoMethod(host->browser, OM_ADDMEMBER, scroll);
    host->window = scroll ? MUI_NewObject("Window.mui", MUIA_Window_Title, "Page", MUIA_Window_RootObject,
                                          host->browser, MUIA_Window_Width, width, MUIA_Window_Height, height,
                                          TAG_DONE)
                          : nullptr;
    host->app = host->window ? MUI_NewObject("Application.mui", MUIA_Application_Title, "Trevane",
                                             MUIA_Application_Window, host->window, TAG_DONE)
                             : nullptr;
    if (!host->runtime || !host->app) {
        if (!host->app)
            MUI_DisposeObject(host->window ? host->window : host->browser);
        host->app = nullptr;
        PageViewHost_Close(host);
        return nullptr;
    }
    // The global has to name this application before the window opens and messages start to flow.
    App_Object = host->app;
    SetAttrs(host->window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Asked for after opening, since the window object has a Window only while it is open.
    GetAttr(MUIA_Window_Window, host->window, reinterpret_cast<IPTR *>(&host->win));
    PageViewHost_Round(host);
    return host;
}

void PageViewHost_Close(PageViewHost *host)
{
    if (!host)
        return;
    // The view lets go of the request before it is closed, or it would keep a pointer to a freed
    // one.
    if (host->view)
        DoMethod(host->view, MM_PageView_SetSource, nullptr);
    if (host->request)
        NetRequest_Close(host->request);
    // Notifications already queued for the browser object are delivered while it and the view
    // still exist.
    MethodQueue_Dispatch();
    if (host->app) {
        // Left alone if another host has since made its own application current.
        if (App_Object == host->app)
            App_Object = nullptr;
        // The application's disposal frees these two, so the collector must no longer hold them as
        // roots.
        JSGC_RemoveRoot(host->browser);
        JSGC_RemoveRoot(host->view);
        MUI_DisposeObject(host->app);
    }
    // Freed after the objects, because the browser object hands this runtime out for as long as it
    // lives.
    JSRuntime_Free(host->runtime);
    JSGC_Collect();
    delete host;
}

void PageViewHost_Round(PageViewHost *host)
{
    // Handling input can queue methods, and those can cause new input or layout work, so one pass
    // may not be enough. Three passes bound the work without waiting for anything.
    for (int i = 0; i < 3; ++i) {
        ULONG signals = 0;
        DoMethod(host->app, MUIM_Application_NewInput, &signals);
        MethodQueue_Dispatch();
    }
    Intuition_Flush();
}

bool PageViewHost_Load(PageViewHost *host, const std::string &url, ULONG timeoutSeconds)
{
    if (host->request) {
        // Same order as in PageViewHost_Close: the view drops the old request before it is closed.
        DoMethod(host->view, MM_PageView_SetSource, nullptr);
        NetRequest_Close(host->request);
    }
    // Without this reset, a second load would take the end of the first one for its own.
    host->done = false;
    // The browser object is passed as the receiver of the transfer's messages. If opening fails,
    // the null stored here keeps PageViewHost_Close from closing the old request again.
    host->request = NetRequest_Open(url.c_str(), nullptr, host->browser, nullptr, nullptr, LONG(timeoutSeconds), 0);
    if (!host->request)
        return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The document ends when the transfer is done and no external script
    // or picture of it still loads.
    auto loading = [host] {
        // Looked up on each check, since there may be no document yet and the view can change it
        // during the load.
        HTMLDoc *doc = PageView_GetDocument(host->view);
        LONG images = 0, frames = 0, objects = 0;
        if (doc && doc->body)
            DoMethod(doc->body, MM_Layout_CountPending, &images, &frames, &objects);
        // Frames and objects are counted because the method fills in three values, but only
        // pictures hold up the load.
        return !host->done || (doc && HTMLParse_ScriptsPending(doc)) || images > 0;
    };
    while (loading() && std::chrono::steady_clock::now() < end) {
        MethodQueue_Dispatch();
        ULONG signals = SIGBREAKF_CTRL_E;
        Exec_WaitSignalsAndFds(&signals, nullptr, 0, 20);
    }
    // Lets the layout and drawing caused by the last data take place before the caller looks at
    // the page.
    PageViewHost_Round(host);
    // Checked again after the round, which may itself have started a picture or script. A timeout
    // therefore gives false even if the transfer succeeded, though the partly loaded document
    // stays in the view.
    return !loading() && NetRequest_GetState(host->request) == 1;
}

Object *PageViewHost_View(PageViewHost *host) { return host->view; }

HTMLDoc *PageViewHost_Document(PageViewHost *host) { return PageView_GetDocument(host->view); }

Window *PageViewHost_Window(PageViewHost *host) { return host->win; }

bool PageViewHost_SavePNG(PageViewHost *host, const std::string &path)
{
    // A window that did not open gives false without touching the display.
    return host->win && Display_SavePNG(Intuition_DisplayWindow(host->win), path.c_str());
}

bool PageViewHost_IsURL(const std::string &name)
{
    for (const char *scheme : {"http:", "https:", "ftp:", "gopher:", "file:", "about:"})
        if (name.compare(0, std::strlen(scheme), scheme) == 0)
            return true;
    return false;
}

std::string PageViewHost_URLOf(const std::string &name)
{
    if (PageViewHost_IsURL(name))
        return name;
    char path[PATH_MAX];
    return "file://" + std::string(realpath(name.c_str(), path) ? path : name.c_str());
}
