// The loader with the real decoder plug-in from the build directory and the
// real network server: pictures of every format fetched over file: URLs,
// their notifications as queued methods, the entry points' answers, failed
// decodes logged, released handles silent, kept pictures and the flush; and
// the loader's start-up faults (no plug-in, a plug-in refusing the host).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ErrorLog.h"
#include "document/ImageBuffer.h"
#include "document/ImgDec.h"
#include "core/PrefsGlobals.h"
#include "fixtures/net/TransferOwner.h"
#include "net/Dns.h"
#include "net/Http.h"
#include "include/AppIds.h"
#include "include/ImageIds.h"
#include "include/NetIds.h"
#include "include/ScriptIds.h"
#include "include/UIIds.h"
#include "platform/graphics/BitMap.h"
#include "platform/mui/Requester.h"
#include "support/ScriptedServer.h"

using namespace transfer_test;

namespace {

// A copy of one notification, since the message itself is gone after the call. For a header the
// words are the bitmap, width, height, mask and frame list; for rows, the first and last row of a
// band. Unused words are zero.
struct Heard {
    ULONG method;
    IPTR words[5];
};

// Points at the list inside the Receiver, which the object does not own. NewReceiver sets it after
// creation, so no decoder message may arrive before that.
struct ReceiverData {
    std::vector<Heard> *heard;
};

// Records the three decoder notifications in the order they arrive and leaves all other methods to
// the superclass.
IPTR receiver_dispatch(IClass *cl, Object *obj, Msg msg)
{
    auto *data = static_cast<ReceiverData *>(INST_DATA(cl, obj));
    switch (msg->MethodID) {
    case MM_ImageDecoder_Header:
    case MM_ImageDecoder_Rows:
    case MM_ImageDecoder_Done: {
        Heard h{ULONG(msg->MethodID), {}};
        auto *words = reinterpret_cast<const IPTR *>(msg) + 1;
        // Copies just as many words as each method carries, because reading five from a shorter
        // message would run past its end.
        size_t count = msg->MethodID == MM_ImageDecoder_Header ? 5 : msg->MethodID == MM_ImageDecoder_Rows ? 2 : 0;
        for (size_t i = 0; i < count; ++i)
            h.words[i] = words[i];
        data->heard->push_back(h);
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

std::string fixture_url(const std::string &name)
{
    return "file://" + std::string(TREVANE_FIXTURES) + "/images/" + name;
}

// Reads the file as it is, in binary. A missing file gives an empty string and no error, so a
// wrong name shows up later in the test.
std::string fixture_bytes(const std::string &name)
{
    std::ifstream file(std::string(TREVANE_FIXTURES) + "/images/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Ends with the blank line that closes an HTTP header, so the body can be sent straight after it.
std::string answer_header(size_t length, const char *type = "image/png")
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) +
           "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

// Runs the real plug-in and gathers every receiver and handle that a test makes, so that a test
// stopped by a failed ASSERT is still cleaned up.
class ImgDecTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // Some tests count log entries, so they must start from an empty log.
        ErrorLog_Clear();
        ASSERT_TRUE(ImageBuffer_Init());
        // Load finds the plug-in and Init then hands it the host table, so the order is fixed.
        ASSERT_TRUE(ImgDec_Load());
        ASSERT_TRUE(ImgDec_Init());
        receiverClass_ = MakeClass(nullptr, ROOTCLASS, nullptr, sizeof(ReceiverData), 0);
        ASSERT_NE(receiverClass_, nullptr);
        SetClassDispatcher(receiverClass_, receiver_dispatch);
    }
    void TearDown() override
    {
        // Handles are released while the plug-in is still open; the decoder is closed after that.
        for (void *handle : handles_)
            ImgDec_ReleaseImage(handle);
        ImgDec_Close();
        EXPECT_EQ(ImgDec_Base, nullptr);
        // Runs what is still queued while the receivers and their lists exist. The objects go
        // next, and their class only after the last of them.
        MethodQueue_Dispatch();
        for (Object *obj : receivers_)
            DisposeObject(obj);
        FreeClass(receiverClass_);
        ImageBuffer_Exit();
        ErrorLog_Clear();
        TransferTest::TearDown();
    }

    // The object that is notified together with what it has heard. The object holds a pointer to
    // the list, so a Receiver must not move in memory.
    struct Receiver {
        Object *object;
        std::vector<Heard> heard;
        bool has(ULONG method) const
        {
            for (const Heard &h : heard)
                if (h.method == method)
                    return true;
            return false;
        }
        // A failure is told by a header whose bitmap word is -1; no separate method exists for it
        // here.
        bool failed() const
        {
            for (const Heard &h : heard)
                if (h.method == MM_ImageDecoder_Header && h.words[0] == IPTR(-1))
                    return true;
            return false;
        }
        // The condition to wait for: a failed picture sends no Done, so waiting for Done alone
        // would not end for it.
        bool over() const { return has(MM_ImageDecoder_Done) || failed(); }
    };

    Receiver &NewReceiver()
    {
        // Stored through a unique_ptr so that its address holds when the vector grows; both the
        // object's list pointer and the reference returned depend on that.
        receiverStore_.push_back(std::make_unique<Receiver>());
        Receiver &r = *receiverStore_.back();
        r.object = NewObject(receiverClass_, nullptr, TAG_DONE);
        static_cast<ReceiverData *>(INST_DATA(receiverClass_, r.object))->heard = &r.heard;
        receivers_.push_back(r.object);
        return r;
    }

    // Opens a picture and remembers the handle for TearDown. A null handle is reported as a
    // failure and not remembered.
    void *OpenImage(Receiver &r, const std::string &url, const char *base = nullptr)
    {
        void *handle = ImgDec_OpenImage(url.c_str(), r.object, base);
        EXPECT_NE(handle, nullptr) << url;
        if (handle)
            handles_.push_back(handle);
        return handle;
    }

    // Releases early and forgets the handle, so TearDown does not release it a second time. The
    // handle must have come from OpenImage above and not have been released yet, or the erase has
    // nothing to point at.
    void Release(void *handle)
    {
        ImgDec_ReleaseImage(handle);
        handles_.erase(std::find(handles_.begin(), handles_.end(), handle));
    }

    IClass *receiverClass_ = nullptr;
    std::vector<std::unique_ptr<Receiver>> receiverStore_;
    std::vector<Object *> receivers_;
    std::vector<void *> handles_;
};

// The same with the real HTTP client and resolver behind the server, for
// pictures from scripted peers.
class ImgDecHttpTest : public ImgDecTest {
protected:
    void SetUp() override
    {
        ImgDecTest::SetUp();
        // The base fixture has already started the server, so it is stopped, given the resolver
        // and HTTP client, and started again.
        NetServer_Stop();
        Prefs_CacheGlobals();
        ASSERT_TRUE(Dns_Init());
        Http_Init();
        ASSERT_TRUE(NetServer_Start());
    }
    void TearDown() override
    {
        // The decoder uses the network, so it is closed before the server stops, and the client
        // and resolver go last. The base TearDown closes the decoder once more, so closing twice
        // must do no harm.
        ImgDec_Close();
        NetServer_Stop();
        Http_Cleanup();
        Dns_Cleanup();
        ImgDecTest::TearDown();
    }
};

// What one fixture picture must report. The frame count is 1 for a still picture, and alphaMask
// says whether the header's mask word is -1.
struct Expected {
    const char *file;
    LONG width, height;
    bool alphaMask;
    size_t frames;
    LONG loops;
    const char *info;
};

// Only the animation has more than one frame and a loop count other than 1; the info text mentions
// frames, interlacing and transparency only where they apply.
const Expected kPictures[] = {
    {"rgb.png", 4, 3, false, 1, 1, "PNG, 4 x 3"},
    {"rgba.png", 4, 2, true, 1, 1, "PNG, 4 x 2, transparent"},
    {"interlaced.png", 9, 9, false, 1, 1, "PNG, 9 x 9, interlaced"},
    {"progressive.jpg", 16, 16, false, 1, 1, "JPEG, 16 x 16, progressive"},
    {"anim.gif", 4, 4, false, 3, 2, "GIF, 4 x 4, 3 frames"},
    {"picture.iff", 4, 2, false, 1, 1, "IFF ILBM, 4 x 2, 2 planes"},
};

TEST_F(ImgDecTest, PicturesOfEveryFormatArriveAsHeaderRowsAndDone)
{
    for (const Expected &e : kPictures) {
        SCOPED_TRACE(e.file);
        Receiver &r = NewReceiver();
        void *handle = OpenImage(r, fixture_url(e.file));
        ASSERT_TRUE(Pump([&] { return r.over(); }));
        // Waits a little beyond the end so that anything sent after Done would be heard and break
        // the check that Done is last.
        Settle(50);
        ASSERT_FALSE(r.failed()) << ImgDec_GetFailure(handle);
        // Header first, Done last, rows in between.
        ASSERT_GE(r.heard.size(), 3u);
        EXPECT_EQ(r.heard.front().method, ULONG(MM_ImageDecoder_Header));
        EXPECT_EQ(r.heard.back().method, ULONG(MM_ImageDecoder_Done));
        // Runs over everything between the first and last entry, which were checked above.
        for (size_t i = 1; i + 1 < r.heard.size(); ++i)
            EXPECT_EQ(r.heard[i].method, ULONG(MM_ImageDecoder_Rows));
        const Heard &header = r.heard.front();
        EXPECT_EQ(LONG(header.words[1]), e.width);
        EXPECT_EQ(LONG(header.words[2]), e.height);
        EXPECT_EQ(header.words[3] == IPTR(-1), e.alphaMask);

        BitMap *bitmap = nullptr;
        LONG width = 0, height = 0;
        // The handle must tell the same as the header did: the very same bitmap, the same width
        // and, below, the same frame list.
        EXPECT_TRUE(ImgDec_GetSize(handle, &bitmap, &width, &height));
        EXPECT_EQ(IPTR(bitmap), header.words[0]);
        EXPECT_EQ(width, e.width);
        EXPECT_TRUE(ImgDec_IsComplete(handle));
        EXPECT_EQ(IPTR(ImgDec_GetFrames(handle)), header.words[4]);
        size_t frames = 0;
        // The frames are a linked list, counted by walking it; a still picture has one node.
        for (MinNode *n = MinListFirst(ImgDec_GetFrames(handle)); n; n = MinListNext(n))
            frames++;
        EXPECT_EQ(frames, e.frames);
        EXPECT_EQ(ImgDec_GetLoopCount(handle), e.loops);
        char info[64];
        ImgDec_GetInfo(handle, info);
        EXPECT_STREQ(info, e.info);
        EXPECT_EQ(ImgDec_GetFailure(handle), nullptr);
        // Surfaces are blittable as they are: the image buffer hands them back.
        EXPECT_EQ(ImageBuffer_GetChipBitMap(bitmap, 0), bitmap);
    }
    // The log was emptied in SetUp, so this covers all the pictures together: none may have left
    // an entry.
    EXPECT_EQ(ErrorLog_Count(), 0u);
}

TEST_F(ImgDecTest, TransparencyQueriesTellClearAndUnusedAlpha)
{
    // The two answers are independent. opaque-alpha.png has an alpha channel that hides nothing
    // and gives 0 and 0, rgba.png is partly see-through and gives 0 and 1, and clear.png gives 1
    // to both.
    struct Row {
        const char *file;
        LONG fullyTransparent, usesTransparency;
    } rows[] = {{"clear.png", 1, 1}, {"opaque-alpha.png", 0, 0}, {"rgba.png", 0, 1}, {"rgb.png", 0, 0}};
    for (const Row &row : rows) {
        Receiver &r = NewReceiver();
        void *handle = OpenImage(r, fixture_url(row.file));
        ASSERT_TRUE(Pump([&] { return r.over(); })) << row.file;
        EXPECT_EQ(ImgDec_IsFullyTransparent(handle), row.fullyTransparent) << row.file;
        EXPECT_EQ(ImgDec_UsesTransparency(handle), row.usesTransparency) << row.file;
    }
}

// Broken, hostile and missing pictures fail that one picture: a header
// with the bitmap -1, a reason, and an error-log entry with the URL.
TEST_F(ImgDecTest, BadPicturesFailWithAReasonAndAnErrorLogEntry)
{
    const char *files[] = {"badcrc.png", "huge.png",       "truncated.jpg", "huge.jpg",
                           "huge.gif",   "extensions.gif", "truncated.iff", "notapicture.txt",
                           "missing.png"};
    for (const char *file : files) {
        SCOPED_TRACE(file);
        // Emptied for each file, so that the count of one entry below belongs to this file alone.
        ErrorLog_Clear();
        Receiver &r = NewReceiver();
        void *handle = OpenImage(r, fixture_url(file));
        ASSERT_TRUE(Pump([&] { return r.over(); }));
        // Gives a stray Done the time to arrive before its absence is checked.
        Settle(30);
        EXPECT_TRUE(r.failed());
        EXPECT_FALSE(r.has(MM_ImageDecoder_Done));
        EXPECT_FALSE(ImgDec_IsComplete(handle));
        BitMap *bitmap = nullptr;
        // The size is still answered for a failed picture, with the bitmap -1 as in the header.
        // Null is accepted for the values not wanted.
        EXPECT_TRUE(ImgDec_GetSize(handle, &bitmap, nullptr, nullptr));
        EXPECT_EQ(IPTR(bitmap), IPTR(-1));
        CONST_STRPTR why = ImgDec_GetFailure(handle);
        // The last ASSERT comes before the log is obtained. Between obtaining and releasing only
        // EXPECT is used, so the release is reached even when a check fails.
        ASSERT_NE(why, nullptr);
        EXPECT_GT(std::strlen(why), 0u);
        // One entry of the image kind (a missing file has the network's too).
        ErrorLog_Obtain();
        ErrorLogEntry *image = nullptr;
        int count = 0;
        // The entry pointers are used only until ErrorLog_Release, which is why the checks on the
        // entry found stand before it.
        for (ErrorLogEntry *entry = ErrorLog_First(); entry; entry = ErrorLog_Next(entry))
            if (entry->ele_Type == ERRORLOG_TYPE_IMAGE) {
                image = entry;
                count++;
            }
        EXPECT_EQ(count, 1);
        if (image) {
            EXPECT_EQ(image->ele_Level, ERRORLOG_LEVEL_ERROR);
            EXPECT_EQ(std::string(image->ele_URL), fixture_url(file));
            // The log message may hold more than the reason, so the reason is searched for in it
            // rather than compared.
            EXPECT_NE(std::string(image->ele_Message).find(why), std::string::npos) << image->ele_Message;
        }
        ErrorLog_Release();
    }
}

TEST_F(ImgDecTest, PagesFromTheNetworkCannotShowLocalPictures)
{
    Receiver &r = NewReceiver();
    // The base address is a web page and the picture a local file that other tests show without
    // trouble, so the failure comes from the pairing alone.
    void *handle = OpenImage(r, fixture_url("rgb.png"), "http://127.0.0.1/page.html");
    ASSERT_TRUE(Pump([&] { return r.over(); }));
    EXPECT_TRUE(r.failed());
    EXPECT_NE(std::string(ImgDec_GetFailure(handle)).find("local"), std::string::npos);
}

TEST_F(ImgDecTest, RelativeURLsAreJoinedToTheBase)
{
    Receiver &r = NewReceiver();
    // Only the directory of the base matters: the last part is replaced, giving still.gif in the
    // images directory.
    std::string base = fixture_url("page.html");
    OpenImage(r, "still.gif", base.c_str());
    ASSERT_TRUE(Pump([&] { return r.over(); }));
    EXPECT_FALSE(r.failed());
}

TEST_F(ImgDecTest, AReleasedHandleHearsNothingMore)
{
    Receiver &r = NewReceiver();
    void *handle = OpenImage(r, fixture_url("tall.png"));
    // Released before the queue has run, so even notifications already queued must be dropped.
    Release(handle);
    Settle(300);
    EXPECT_TRUE(r.heard.empty());
}

// A second open of a finished picture shares it at once; after the flush
// the picture is fetched and decoded anew.
TEST_F(ImgDecTest, FinishedPicturesAreKeptUntilTheFlush)
{
    Receiver &first = NewReceiver();
    void *handle = OpenImage(first, fixture_url("rgb.png"));
    ASSERT_TRUE(Pump([&] { return first.over(); }));
    BitMap *bitmap = nullptr;
    ASSERT_TRUE(ImgDec_GetSize(handle, &bitmap, nullptr, nullptr));
    // With this release nobody holds the picture any more, so finding it again below shows that it
    // was kept by the decoder.
    Release(handle);
    Settle(50);

    Receiver &second = NewReceiver();
    void *again = OpenImage(second, fixture_url("rgb.png"));
    // Checked straight after the open, without running the queue: a kept picture is complete at
    // once.
    EXPECT_TRUE(ImgDec_IsComplete(again));
    BitMap *kept = nullptr;
    ASSERT_TRUE(ImgDec_GetSize(again, &kept, nullptr, nullptr));
    EXPECT_EQ(kept, bitmap);
    // Someone who joins a finished picture is still told of it and gets a header and an end of its
    // own.
    ASSERT_TRUE(Pump([&] { return second.over(); }));
    // Let go before the flush, so that no handle is holding the old picture when the third open is
    // made.
    Release(again);

    // After the flush the open starts a decode of its own, which may well be
    // over before the next line runs: only its end is certain.
    ImgDec_Flush();
    Receiver &third = NewReceiver();
    void *fresh = OpenImage(third, fixture_url("rgb.png"));
    ASSERT_TRUE(Pump([&] { return third.over(); }));
    EXPECT_FALSE(third.failed());
    EXPECT_TRUE(ImgDec_IsComplete(fresh));
}

// A picture that arrives slowly is drawn while it arrives: several bands of
// rows, in order, before Done.
TEST_F(ImgDecHttpTest, RowsArriveInBandsWhileTheDataDrip)
{
    std::string png = fixture_bytes("tall.png");
    // The header goes out at once and the picture follows in pieces, so that decoding starts long
    // before the last byte.
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(answer_header(png.size())),
                            ScriptStep::DripText(png, 8192, 40)}});
    ASSERT_TRUE(server.Start());
    Receiver &r = NewReceiver();
    OpenImage(r, server.URL("/tall.png"));
    ASSERT_TRUE(Pump([&] { return r.over(); }));
    ASSERT_FALSE(r.failed());
    // Each band is kept as its first and last row, both included.
    std::vector<std::pair<IPTR, IPTR>> bands;
    for (const Heard &h : r.heard)
        if (h.method == MM_ImageDecoder_Rows)
            bands.emplace_back(h.words[0], h.words[1]);
    ASSERT_GE(bands.size(), 3u);
    // As the last row is included, a band must begin one below the end of the band before: after 0
    // to 99 comes 100. This rules out gaps, overlaps and bands out of order.
    for (size_t i = 1; i < bands.size(); ++i)
        EXPECT_EQ(bands[i].first, bands[i - 1].second + 1) << "band " << i;
    EXPECT_EQ(bands.front().first, 0u);
    // The picture has 512 rows, so the last one is 511.
    EXPECT_EQ(bands.back().second, 511u);
}

TEST_F(ImgDecHttpTest, AStoppedTransferStaysUnfinishedAndSilent)
{
    std::string png = fixture_bytes("tall.png");
    ScriptedServer server({{ScriptStep::ExpectRequest(), ScriptStep::SendText(answer_header(png.size())),
                            ScriptStep::DripText(png, 4096, 60)}});
    ASSERT_TRUE(server.Start());
    Receiver &r = NewReceiver();
    void *handle = OpenImage(r, server.URL("/tall.png"));
    // Waits for the first rows, so the transfer is stopped in the middle and not before it began.
    ASSERT_TRUE(Pump([&] { return r.has(MM_ImageDecoder_Rows); }));
    ImgDec_StopTransfer(handle);
    // Delivers what was queued before the stop, so that the number taken next is a fair starting
    // point.
    MethodQueue_Dispatch();
    size_t heard = r.heard.size();
    // Long enough for further pieces to have come in, had the transfer gone on.
    Settle(1500);
    EXPECT_FALSE(r.has(MM_ImageDecoder_Done));
    EXPECT_LE(r.heard.size(), heard + 1);  // at most what was on its way
    EXPECT_FALSE(ImgDec_IsComplete(handle));
    // The handle stays valid, and a new open fetches the picture anew.
    BitMap *bitmap = nullptr;
    EXPECT_TRUE(ImgDec_GetSize(handle, &bitmap, nullptr, nullptr));
    EXPECT_NE(bitmap, nullptr);
}

// The redirection's own body is not taken for the picture.
TEST_F(ImgDecHttpTest, ARedirectionIsFollowed)
{
    std::string gif = fixture_bytes("still.gif");
    // Two scripts, one for each connection, as both answers close theirs. The first carries a
    // 32-byte HTML body that no decoder would accept, so the picture succeeds only if that body is
    // left aside.
    ScriptedServer server({{ScriptStep::ExpectRequest(),
                            ScriptStep::SendText("HTTP/1.1 302 Found\r\nLocation: /real.gif\r\nContent-Type: text/html\r\n"
                                                 "Content-Length: 32\r\nConnection: close\r\n\r\n"
                                                 "<HTML>Moved to real.gif.</HTML>\n")},
                           {ScriptStep::ExpectRequest(), ScriptStep::SendText(answer_header(gif.size(), "image/gif") + gif)}});
    ASSERT_TRUE(server.Start());
    Receiver &r = NewReceiver();
    void *handle = OpenImage(r, server.URL("/moved.gif"));
    ASSERT_TRUE(Pump([&] { return r.over(); }));
    EXPECT_FALSE(r.failed()) << ImgDec_GetFailure(handle);
    // Two requests show that the address was really asked for anew, and the second must name the
    // new path.
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_NE(server.Requests()[1].find("GET /real.gif"), std::string::npos);
}

TEST_F(ImgDecTest, NotificationsForADisposedObjectAreNeverDelivered)
{
    Receiver &r = NewReceiver();
    OpenImage(r, fixture_url("rgb.png"));
    // Wait until the notifications are queued, then dispose before the queue runs.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of calling Pump, because Pump would run the queue and deliver the
    // notifications this test needs to keep waiting. The ten seconds keep a failed decode from
    // hanging the test.
    while (ImgDec_IsComplete(handles_.back()) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The picture may be complete a moment before its last notification is queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DisposeObject(r.object);
    // Taken off the list so that TearDown does not dispose of it twice. The Receiver itself stays
    // in receiverStore_, so its list can still be read.
    receivers_.erase(std::find(receivers_.begin(), receivers_.end(), r.object));
    MethodQueue_Dispatch();
    EXPECT_TRUE(r.heard.empty());
}

TEST_F(ImgDecTest, ScreenSetUpAnswersNonZeroSoTheImageBufferIsBypassed)
{
    EXPECT_NE(ImgDec_SetupScreen(nullptr), 0u);
    EXPECT_NE(ImgDec_ScreenAnswer, 0u);
    // The real plug-in answers 1 here, unlike the 0 without a decoder and the 7 of the fake one
    // below.
    EXPECT_EQ(ImgDec_SetOptions(), 1);
}

// ---- the loader's faults, with decoders of the test's own ------------------

struct FakeDecoder {
    // What the fake answers when it is given the host table; 0 refuses it.
    LONG acceptHost = 1;
    std::vector<LONG> options;
    const IPTR *host = nullptr;
};
// Global because the library's entry points are plain C functions that get no pointer to the test.
FakeDecoder g_fake;

extern "C" LONG fake_init(const IPTR *host)
{
    g_fake.host = host;
    return g_fake.acceptHost;
}
extern "C" LONG fake_options(LONG a, LONG b, LONG c, LONG d, LONG e, LONG f, LONG g)
{
    g_fake.options = {a, b, c, d, e, f, g};
    // A number of its own, so that a test can see the answer came through from the plug-in.
    return 7;
}
extern "C" LONG fake_zero() { return 0; }

// Registers a library made of the functions above and opens it. Only the open is repeated on later
// calls.
Library *fake_library()
{
    // The static makes the registration happen once per process, and the table is static as well
    // because the registered library goes on using it.
    static bool registered = [] {
        static LibraryFunction vectors[22];
        // Every entry first gets a function that answers 0, so that calls to entries the tests do
        // not care about land somewhere.
        for (LibraryFunction &v : vectors)
            v = reinterpret_cast<LibraryFunction>(fake_zero);
        // Library entries lie 6 apart, the first at offset 30, so an offset turns into an index:
        // (108 - 30) / 6 = 13 for the host table and (120 - 30) / 6 = 15 for the options.
        vectors[(108 - 30) / 6] = reinterpret_cast<LibraryFunction>(fake_init);
        vectors[(120 - 30) / 6] = reinterpret_cast<LibraryFunction>(fake_options);
        return Library_RegisterBuiltin("imgdec-fake.library", 19, 0, vectors, 22) != nullptr;
    }();
    EXPECT_TRUE(registered);
    return OpenLibrary("imgdec-fake.library", 0);
}

class ImgDecLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Prefs_Init(), nullptr);
        // Puts back the accepting answer and empties the records, as the fake is shared by all
        // tests here.
        g_fake = FakeDecoder{};
    }
    void TearDown() override
    {
        ImgDec_Close();
        Prefs_Cleanup();
    }
};

TEST_F(ImgDecLoaderTest, WithoutThePlugInARequesterSaysSoAndTheStartStops)
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/imgdec-progdir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Points the loader at an empty directory, where it can find no plug-in.
    setenv("TREVANEDIR", pattern, 1);
    // The answer has to be set before the load, which puts up the requester and waits for a
    // choice.
    MUI_ScriptRequestAnswer(0);
    BOOL loaded = ImgDec_Load();
    // Undone before any check, so that a failure cannot leave later tests with the wrong
    // directory.
    unsetenv("TREVANEDIR");
    std::filesystem::remove_all(pattern);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(ImgDec_Base, nullptr);
    EXPECT_NE(std::string(MUI_LastRequestText()).find("timgdec_<cpu>.tlib"), std::string::npos);
    EXPECT_STREQ(MUI_LastRequestGadgets(), "Cancel");
    // Without a decoder every entry answers nothing.
    EXPECT_EQ(ImgDec_OpenImage("file:///x.png", nullptr, nullptr), nullptr);
    EXPECT_EQ(ImgDec_SetOptions(), 0);
}

TEST_F(ImgDecLoaderTest, APlugInThatRefusesTheHostTableStopsTheStartWithARequester)
{
    // With a library already in ImgDec_Base the load succeeds and keeps it, which is how the fake
    // takes the plug-in's place.
    ImgDec_Base = fake_library();
    ASSERT_NE(ImgDec_Base, nullptr);
    ASSERT_TRUE(ImgDec_Load());
    // Refusal is set after the load, so it is Init that must fail, with a requester of its own.
    g_fake.acceptHost = 0;
    MUI_ScriptRequestAnswer(0);
    EXPECT_FALSE(ImgDec_Init());
    EXPECT_NE(std::string(MUI_LastRequestText()).find("Couldn't open the image decoders"), std::string::npos);
    // The options are sent only to a plug-in that has accepted the host table.
    EXPECT_TRUE(g_fake.options.empty());
}

TEST_F(ImgDecLoaderTest, TheHostTableAndAllSevenOptionWordsReachThePlugIn)
{
    ImgDec_Base = fake_library();
    ASSERT_TRUE(ImgDec_Load());
    ASSERT_TRUE(ImgDec_Init());
    // The table itself is passed, not a copy. The entries checked next must sit at the positions
    // their index names, since the plug-in finds them by position alone.
    ASSERT_EQ(g_fake.host, ImgDecHostTable);
    EXPECT_EQ(g_fake.host[IMGDEC_HOST_NETREQUEST_OPEN], reinterpret_cast<IPTR>(NetRequest_Open));
    EXPECT_EQ(g_fake.host[IMGDEC_HOST_NOTIFY_HEADER], reinterpret_cast<IPTR>(ImgDec_NotifyHeader));
    EXPECT_EQ(g_fake.host[IMGDEC_HOST_IMAGEBUFFER_FORGET], reinterpret_cast<IPTR>(ImageBuffer_Forget));
    EXPECT_EQ(g_fake.host[IMGDEC_HOST_NETREQUEST_GETERRORTEXT], reinterpret_cast<IPTR>(NetRequest_GetErrorText));
    // Words 16 to 19 are plain numbers and not functions; the end of the range, 20, is not
    // included.
    EXPECT_EQ(std::vector<IPTR>(g_fake.host + 16, g_fake.host + 20), (std::vector<IPTR>{3, 3, 123, 1}));
    // Defaults first: DCT 1, JPEG dither 0, quantise 0, 0, decoder option 1, GIF and PNG dither 0.
    EXPECT_EQ(g_fake.options, (std::vector<LONG>{Prefs_GetInt(PREF_IMAGE_DCTMETHOD, 0), 0, 0, 0, 1, 0, 0}));
    // Changed settings go over again, in the same places.
    ASSERT_TRUE(Prefs_SetInt(PREF_IMAGE_DCTMETHOD, 2));
    ASSERT_TRUE(Prefs_SetInt(PREF_IMAGE_JPEGDITHER, 3));
    ASSERT_TRUE(Prefs_SetInt(PREF_IMAGE_QUANTIZE, 4));
    ASSERT_TRUE(Prefs_SetInt(PREF_IMAGE_DECODEROPT, 5));
    ASSERT_TRUE(Prefs_SetInt(PREF_IMAGE_GIFDITHER, 6));
    ASSERT_TRUE(Prefs_SetInt(PREF_IMAGE_PNGDITHER, 7));
    // Init has already sent the options once; a changed setting reaches the plug-in only with a
    // further call, whose answer is passed back.
    EXPECT_EQ(ImgDec_SetOptions(), 7);
    EXPECT_EQ(g_fake.options, (std::vector<LONG>{2, 3, 4, 0, 5, 6, 7}));
}

TEST(ImageIds, TheDecoderMethodsShareNoValueWithTheOtherLists)
{
    // All lists are joined into one, so a value used twice is found both within a list and between
    // two of them.
    std::vector<IdentifierName> all(std::begin(ImageId_Names), std::end(ImageId_Names));
    all.insert(all.end(), std::begin(AppId_Names), std::end(AppId_Names));
    all.insert(all.end(), std::begin(NetId_Names), std::end(NetId_Names));
    all.insert(all.end(), std::begin(UIId_Names), std::end(UIId_Names));
    all.insert(all.end(), std::begin(ScriptId_Names), std::end(ScriptId_Names));
    size_t first = 0, second = 0;
    // On a duplicate the two positions are filled in, and the message names both identifiers.
    EXPECT_FALSE(Identifier_FindDuplicate(all, &first, &second)) << all[first].name << " and " << all[second].name;
    // Pins the value itself, since the plug-in is built separately and both sides must use the
    // same number.
    EXPECT_EQ(ULONG(MM_ImageDecoder_Done), 0x851ba050u);
}

}  // namespace
