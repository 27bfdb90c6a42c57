/*
 * Builds a page on which image elements can be laid out, drawn into a bitmap and checked pixel by
 * pixel. A test adds elements to the body group with Image, calls Show to lay out and draw, then
 * reads Pixel and Info. Messages the page sends to its browser and view objects end up in the
 * shared g_heard, which is reset for each test. Pictures come either from memory, by a header
 * message sent straight to the element, or through the plug-in, where Settle runs the method queue
 * until the element has an outcome.
 */
#pragma once
// Test helpers for the image element: a page of its own (document with a
// recording browser object, a body group drawn into a bitmap), pictures
// made in memory as the decoder would hand them, and the real decoder
// plug-in loaded from the build directory.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ElementClasses.h"
#include "PageHost.h"
#include "core/ErrorLog.h"
#include "core/MethodQueue.h"
#include "document/HTMLDoc.h"
#include "document/ImageBuffer.h"
#include "document/ImageClass.h"
#include "document/ImageMapAreaClass.h"
#include "document/ImageMapClass.h"
#include "document/ImgDec.h"
#include "document/LinkAreaClass.h"
#include "include/BrowserIds.h"
#include "include/FormIds.h"
#include "platform/exec/Memory.h"
#include "platform/graphics/BitMap.h"
#include "platform/graphics/ColorMap.h"
#include "platform/graphics/RastPort.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/RootClass.h"
#include "platform/mui/AreaClass.h"
#include "platform/mui/MUIIdentifiers.h"

namespace image_test {

inline std::string fixture_url(const std::string &name)
{
    return "file://" + std::string(TREVANE_FIXTURES) + "/images/" + name;
}

// What reaches the browser object and the page view.
struct Heard {
    std::vector<std::string> navigations;  // url, or url " -> " target
    int layoutDone = 0;
    int relayouts = 0;
    std::vector<IPTR> events;  // script event codes run
};
// Being inline, it is one object shared by all source files of the program that include this
// header.
inline Heard g_heard;

// Serves both the browser and the view object, so g_heard does not tell which of them got a
// message. Unhandled methods go to the superclass, which is what lets the objects be created and
// disposed.
inline IPTR recorder_dispatch(IClass *cl, Object *obj, Msg msg)
{
    switch (msg->MethodID) {
    case MM_Browser_GotoURL: {
        auto *m = reinterpret_cast<MP_Browser_GotoURL *>(msg);
        std::string text = m->url ? m->url : "";
        if (m->target)
            text += std::string(" -> ") + m->target;
        g_heard.navigations.push_back(text);
        // The receiver of this message owns its three strings. They are freed only after the text
        // has been copied into the record; a sender must not use them afterwards.
        FreeVec(m->url);
        FreeVec(m->referrer);
        FreeVec(m->target);
        return 1;
    }
    case MM_Browser_LayoutDone: ++g_heard.layoutDone; return 0;
    case MM_PageView_Relayout: ++g_heard.relayouts; return 0;
    case MM_Browser_RunScriptEvent:
        g_heard.events.push_back(reinterpret_cast<MP_Browser_RunScriptEvent *>(msg)->code);
        return 0;
    default: return DoSuperMethodA(cl, obj, msg);
    }
}

inline void make_image_classes()
{
    element_test::make_classes();
    ASSERT_TRUE(Image_CreateClass());
    ASSERT_TRUE(ImageMap_CreateClass());
    ASSERT_TRUE(ImageMapArea_CreateClass());
}

// A picture in memory: frames of solid colours, as the decoder hands them.
struct Picture {
    MinList list;
    std::vector<AnimFrame> frames;
    LONG width, height;
    // The vector gets its full size before any node is linked, since the list points into its
    // elements. Growing the vector or copying a Picture would leave the list pointing at the wrong
    // frames.
    Picture(LONG w, LONG h, const std::vector<ULONG> &colours, LONG delay = 10) : frames(colours.size()), width(w), height(h)
    {
        NewMinList(&list);
        for (size_t i = 0; i < colours.size(); ++i) {
            AnimFrame &f = frames[i];
            f.af_BitMap = AllocBitMap(ULONG(w), ULONG(h), 24, BMF_CLEAR, nullptr);
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w; ++x)
                    Graphics_SurfaceRow(f.af_BitMap, y)[x] = 0xFF000000u | colours[i];
            // No mask marks the frame as opaque, in line with the full alpha written to each pixel
            // above.
            f.af_Mask = nullptr;
            f.af_Delay = delay;
            f.af_Disposal = 1;
            f.af_Left = f.af_Top = 0;
            f.af_Width = w;
            f.af_Height = h;
            AddTailMinList(&list, &f.af_Node);
        }
    }
    ~Picture()
    {
        // Only the bitmaps need freeing; the list nodes live inside the vector's frames.
        for (AnimFrame &f : frames)
            FreeBitMap(f.af_BitMap);
    }
    // Needs at least one frame. The element receives raw pointers to the first bitmap and to the
    // list, so keep the Picture alive for as long as the element may use them.
    void Header(Object *image)
    {
        DoMethod(image, MM_ImageDecoder_Header, reinterpret_cast<IPTR>(frames[0].af_BitMap), IPTR(width),
                 IPTR(height), IPTR(0), reinterpret_cast<IPTR>(&list));
    }
};

inline ImageInfo image_info(Object *image)
{
    // Zeroed first, so a failed query adds a test failure and returns an empty state rather than
    // random values.
    ImageInfo info{};
    EXPECT_TRUE(Image_GetInfo(image, &info));
    return info;
}

// A document with a recording browser object and page view, and its body
// group drawn into a bitmap of 320 x 240.
class ImagePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagehost::Start();
        make_image_classes();
        recorderClass_ = MakeClass(nullptr, ROOTCLASS, nullptr, 0, 0);
        SetClassDispatcher(recorderClass_, recorder_dispatch);
        browser_ = NewObject(recorderClass_, nullptr, TAG_DONE);
        view_ = NewObject(recorderClass_, nullptr, TAG_DONE);
        doc_ = HTMLDoc_New();
        ASSERT_NE(doc_, nullptr);
        colorMap_ = GetColorMap(256);
        HTMLDoc_SetColorMap(doc_, colorMap_);
        HTMLDoc_SetOwner(doc_, browser_, view_);
        HTMLDoc_SetBaseURL(doc_, "http://example.org/dir/page.html");
        doc_->linkColor = 0x0000CC;
        doc_->visitedLinkColor = 0x551A8B;
        doc_->activeLinkColor = 0xFF0000;
        doc_->textColor = 0x000000;
        body_ = element_test::make(LayoutGroupClass_Get(), MA_Layout_Doc, doc_, MA_Layout_BgColor, 0xFFFFFF);
        doc_->body = body_;
        bitmap_ = AllocBitMap(320, 240, 24, BMF_CLEAR, nullptr);
        InitRastPort(&rp_);
        rp_.BitMap = bitmap_;
        ri_.mri_RastPort = &rp_;
        ri_.mri_Pens = MUI_DefaultPens();
        ASSERT_TRUE(MUI_InitRenderInfo(&ri_, &rp_));
        // Cleared at the end of the setup, so messages and log entries caused by building the page
        // do not count in the test.
        g_heard = Heard{};
        ErrorLog_Clear();
    }
    // The body goes first, together with the images in it. The queue is then run while document,
    // browser and view still exist, so calls left over from the images find live targets. The
    // recorder class can be freed only after both of its objects.
    void TearDown() override
    {
        MUI_Unlayout(body_);
        DisposeObject(body_);
        MethodQueue_Dispatch();
        // The body is already disposed; clearing the pointer keeps the document from touching it.
        doc_->body = nullptr;
        HTMLDoc_Dispose(doc_);
        FreeColorMap(colorMap_);
        MUI_FreeRenderInfo(&ri_);
        FreeBitMap(bitmap_);
        DisposeObject(browser_);
        DisposeObject(view_);
        FreeClass(recorderClass_);
        ErrorLog_Clear();
    }
    template <typename... Tags>
    Object *Image(Tags... tags)
    {
        // The tags are passed on as pairs after the document. The new element joins the body group
        // and is disposed with it, so tests must not dispose of it themselves.
        Object *image = element_test::make(Image_GetClass(), MA_Layout_Doc, doc_, tags...);
        EXPECT_NE(image, nullptr);
        if (image)
            Layout_Group_AddObject(body_, image);
        return image;
    }
    void Show(LONG width = 300, LONG height = 220)
    {
        // Undoing the last layout first lets a test call Show repeatedly with other sizes. Sizes
        // are measured before places are given, and drawing comes last. Keep within the bitmap's
        // 320 x 240.
        MUI_Unlayout(body_);
        Layout_MinMax(body_, width, height, width);
        Layout_Place(body_, width, height, width);
        ASSERT_TRUE(MUI_LayoutInto(body_, &ri_, 0, 0, width, height));
        MUI_Redraw(body_, MADF_DRAWOBJECT);
    }
    // The body is laid out at 0, 0, so box positions serve directly as bitmap coordinates.
    ULONG Pixel(LONG x, LONG y) { return Graphics_ReadRGB(&rp_, x, y) & 0xFFFFFF; }
    static ImageInfo Info(Object *image) { return image_info(image); }

    IClass *recorderClass_ = nullptr;
    Object *browser_ = nullptr;
    Object *view_ = nullptr;
    HTMLDoc *doc_ = nullptr;
    ColorMap *colorMap_ = nullptr;
    Object *body_ = nullptr;
    BitMap *bitmap_ = nullptr;
    RastPort rp_{};
    MUI_RenderInfo ri_{};
};

// The same page with the decoder plug-in loaded, for pictures from files.
class DecodedPage : public ImagePage {
protected:
    void SetUp() override
    {
        ImagePage::SetUp();
        // A page from the network may not show local pictures.
        HTMLDoc_SetBaseURL(doc_, "file:///pages/test.html");
        ASSERT_TRUE(ImageBuffer_Init());
        ASSERT_TRUE(ImgDec_Load());
        ASSERT_TRUE(ImgDec_Init());
    }
    void TearDown() override
    {
        // The page and its images go while the decoder is still loaded. Closing it may leave calls
        // in the queue, so that is run once more before the image buffer is shut down.
        ImagePage::TearDown();
        ImgDec_Close();
        MethodQueue_Dispatch();
        ImageBuffer_Exit();
    }
    // Runs the method queue until the image is done or failed (at most ten
    // seconds).
    bool Settle(Object *image)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            MethodQueue_Dispatch();
            ImageInfo info = Info(image);
            // A scaled picture counts as settled even if done is not set, so a test that needs
            // done must check it separately.
            if (info.done || info.failed || info.scaled)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

}  // namespace image_test
