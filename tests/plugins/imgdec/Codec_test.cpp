// The plug-in's decoders on the fixture pictures: what each file decodes to,
// the same whether the bytes come at once or a few at a time, and the
// broken and hostile files refused with a reason.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/imgdec/Codec.h"
#include "plugins/imgdec/ImgDecURL.h"

namespace {

// A file that cannot be opened gives an empty vector and no error, so the tests over the tables
// check for emptiness before decoding.
std::vector<uint8_t> fixture(const std::string &name)
{
    std::ifstream file(std::string(TREVANE_FIXTURES) + "/images/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The pixels belong to the frame's own rectangle, row by row without padding, so (x, y) is found
// at y * width + x. left and top place that rectangle within the picture.
struct Frame {
    uint32_t left, top, width, height;
    bool alpha;
    int32_t delay, disposal;
    std::vector<uint32_t> pixels;
};

// Keeps what a decoder writes; refuses what a picture may not be.
class RecordingSink : public PictureSink {
public:
    // Accepts or refuses a picture before any frame is made. One factor is widened to 64 bits
    // before multiplying, since 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
    bool Sink_Size(uint32_t w, uint32_t h) override
    {
        sizeCalls++;
        if (w == 0 || h == 0 || w > CODEC_MAX_SIDE || h > CODEC_MAX_SIDE || uint64_t(w) * h > CODEC_MAX_PIXELS)
            return false;
        width = w;
        height = h;
        return true;
    }
    // Hands the decoder a buffer to write into directly. Sink_Size has to have been accepted
    // first, because the frame is checked against a width and height that start at 0; a frame
    // reaching over the edge must be clipped by the decoder.
    uint32_t *Sink_AddFrame(uint32_t left, uint32_t top, uint32_t w, uint32_t h, bool alpha, int32_t delay,
                            int32_t disposal) override
    {
        EXPECT_LE(left + w, width);
        EXPECT_LE(top + h, height);
        // The pixels start as zero, so whatever the decoder does not write stays fully
        // transparent. When the list of frames grows, the frames are moved along with their pixel
        // storage, so pointers given out earlier stay valid.
        frames.push_back({left, top, w, h, alpha, delay, disposal, std::vector<uint32_t>(size_t(w) * h)});
        return frames.back().pixels.data();
    }
    // Both ends of the range are included, so the last row of a picture 512 rows high is 511. Rows
    // may be reported only after a frame exists.
    void Sink_Rows(uint32_t first, uint32_t last) override
    {
        EXPECT_LE(first, last);
        EXPECT_FALSE(frames.empty());
        // The EXPECT above does not stop the function, and front() on an empty vector is
        // undefined.
        if (!frames.empty()) {
            EXPECT_LT(last, frames.front().height);
        }
        bands.emplace_back(first, last);
    }
    void Sink_LoopCount(int32_t count) override { loops = count; }

    uint32_t width = 0, height = 0;
    int sizeCalls = 0;
    std::vector<Frame> frames;
    // Kept in the order of reporting, which lets tests see how far a picture had come after part
    // of the data.
    std::vector<std::pair<uint32_t, uint32_t>> bands;
    // -1 means that the decoder never reported a count; 0 stands for endless and is a real answer.
    int32_t loops = -1;
};

// Runs one file through the decoder its first bytes call for and gives the final status. A slice
// of 0 feeds everything in one call; other values feed that many bytes at a time. The format is
// found from the whole data either way, so slicing tests only the feeding.
CodecStatus decode(const std::vector<uint8_t> &data, RecordingSink &sink, std::string *error,
                   size_t slice = 0)
{
    CodecKind kind = Codec_Sniff(data.data(), data.size());
    auto decoder = Codec_Create(kind, sink, CodecOptions{});
    if (!decoder)
        return CodecStatus::Failed;
    CodecStatus status = CodecStatus::More;
    if (!slice) {
        status = decoder->Feed(data.data(), data.size(), true);
    } else {
        // Stops as soon as the decoder is done or has failed. The last slice may be shorter and
        // carries the end mark: 16 bytes in slices of 7 go in as 7, 7 and 2, and only the third
        // says that nothing follows.
        for (size_t at = 0; status == CodecStatus::More;) {
            size_t n = std::min(slice, data.size() - at);
            status = decoder->Feed(data.data() + at, n, at + n == data.size());
            at += n;
            // If the decoder still asks for more when all the bytes are in, an empty final feed
            // tells it again that no more will come.
            if (at == data.size() && status == CodecStatus::More)
                status = decoder->Feed(nullptr, 0, true);
        }
    }
    if (error)
        *error = decoder->Error();
    return status;
}

// A test name from a fixture's file name.
std::string row_name(const char *file)
{
    // GoogleTest allows only letters, digits and underscores in these names, so "rgb.png" becomes
    // "rgb_png". Names must still differ after the change, or two rows would clash.
    std::string name = file;
    for (char &ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// One row describes a fixture and what it decodes to; the alpha flag and both pixels are those of
// the first frame.
struct GoodCase {
    const char *file;
    uint32_t width, height;
    size_t frames;
    bool alpha;
    uint32_t firstPixel;  // 0xAARRGGBB of the first frame's pixel (0, 0)
    uint32_t lastPixel;   // and of its last pixel
};

// JPEG colours are compared loosely: the decoder may differ by a step or two.
bool near(uint32_t a, uint32_t b)
{
    // Takes the four 8-bit channels in turn, alpha included, as signed values so that a difference
    // can be negative. 0xc8 against 0xce differs by 6 and passes; against 0xcf it fails.
    for (int shift = 0; shift < 32; shift += 8) {
        int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (d > 6 || d < -6)
            return false;
    }
    return true;
}

// Colours are not multiplied by alpha: the last pixel of palette.png is 0x0000ff00, still green
// though fully transparent. transparent.gif has its alpha flag set although both pixels checked
// here are opaque, so the flag describes the frame and not these two pixels.
const GoodCase kGood[] = {
    {"rgb.png", 4, 3, 1, false, 0xffff0000, 0xffffffff},
    {"rgba.png", 4, 2, 1, true, 0x000a141e, 0xff0a141e},
    {"clear.png", 3, 3, 1, true, 0x00000000, 0x00000000},
    {"interlaced.png", 9, 9, 1, false, 0xff000080, 0xffe0e080},
    {"palette.png", 2, 1, 1, true, 0xffff0000, 0x0000ff00},
    {"grey16.png", 2, 1, 1, false, 0xff000000, 0xffffffff},
    {"baseline.jpg", 16, 16, 1, false, 0xffc82828, 0xffc82828},
    {"progressive.jpg", 16, 16, 1, false, 0xffc82828, 0xffc82828},
    {"grey.jpg", 16, 16, 1, false, 0xff585858, 0xff585858},
    {"still.gif", 4, 4, 1, false, 0xffff0000, 0xffffffff},
    {"transparent.gif", 2, 2, 1, true, 0xffff0000, 0xff00ff00},
    {"anim.gif", 4, 4, 3, false, 0xffff0000, 0xffff0000},
    {"interlaced.gif", 4, 8, 1, false, 0xffff0000, 0xffffffff},
    {"overhang.gif", 2, 2, 1, false, 0xff00ff00, 0xff00ff00},
    {"notrailer.gif", 4, 4, 1, false, 0xffff0000, 0xffffffff},
    {"picture.iff", 4, 2, 1, false, 0xff000000, 0xff000000},
    {"transparent.iff", 4, 2, 1, true, 0x00000000, 0x00000000},
};

// Each TEST_P on this class runs once for every row of kGood.
class GoodPicture : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodPicture, DecodesToItsSizeFramesAndPixels)
{
    const GoodCase &c = GetParam();
    std::vector<uint8_t> data = fixture(c.file);
    ASSERT_FALSE(data.empty());
    RecordingSink sink;
    std::string error;
    ASSERT_EQ(decode(data, sink, &error), CodecStatus::Done) << error;
    EXPECT_EQ(sink.width, c.width);
    EXPECT_EQ(sink.height, c.height);
    // An ASSERT, because the lines below take the first frame and would be undefined without one.
    ASSERT_EQ(sink.frames.size(), c.frames);
    const Frame &first = sink.frames.front();
    EXPECT_EQ(first.alpha, c.alpha);
    bool jpeg = std::string(c.file).find(".jpg") != std::string::npos;
    uint32_t p0 = first.pixels.front(), pn = first.pixels.back();
    if (jpeg) {
        EXPECT_TRUE(near(p0, c.firstPixel)) << std::hex << p0;
        EXPECT_TRUE(near(pn, c.lastPixel)) << std::hex << pn;
    } else {
        EXPECT_EQ(p0, c.firstPixel) << std::hex << p0;
        EXPECT_EQ(pn, c.lastPixel) << std::hex << pn;
    }
    // Every row of the first frame was reported.
    ASSERT_FALSE(sink.bands.empty());
    // Bands may overlap or come in any order, as an interlaced picture is sent in several passes,
    // so the outermost rows are collected over all of them. For the 9 rows of interlaced.png they
    // must come to 0 and 8.
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (auto [a, b] : sink.bands) {
        lowest = std::min(lowest, a);
        highest = std::max(highest, b);
    }
    EXPECT_EQ(lowest, 0u);
    EXPECT_EQ(highest, first.height - 1);
}

// Bytes that come a few at a time give the same picture as the whole file.
TEST_P(GoodPicture, GivesTheSamePictureWhenTheBytesComeInSlices)
{
    const GoodCase &c = GetParam();
    std::vector<uint8_t> data = fixture(c.file);
    RecordingSink whole, sliced;
    ASSERT_EQ(decode(data, whole, nullptr), CodecStatus::Done);
    std::string error;
    // Slices of 7 cut through headers and data alike; even the 8-byte PNG signature is split, so a
    // decoder has to keep partial input between calls.
    ASSERT_EQ(decode(data, sliced, &error, 7), CodecStatus::Done) << error;
    // The frame counts must match before the loop uses one index for both lists.
    ASSERT_EQ(sliced.frames.size(), whole.frames.size());
    for (size_t i = 0; i < whole.frames.size(); ++i)
        EXPECT_EQ(sliced.frames[i].pixels, whole.frames[i].pixels) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoodPicture, ::testing::ValuesIn(kGood),
                         [](const ::testing::TestParamInfo<GoodCase> &info) { return row_name(info.param.file); });

struct BadCase {
    const char *file;
    const char *reason;  // a part of the decoder's text
};

// The reason is matched by a fragment, so the wording may change, but a file that fails for some
// other cause than the one it was made for is still noticed.
const BadCase kBad[] = {
    {"badcrc.png", "CRC"},
    {"truncated.png", "end early"},
    {"huge.png", "IHDR"},
    {"truncated.jpg", "end"},
    {"huge.jpg", "too large"},
    {"truncated.gif", "end early"},
    {"huge.gif", "too large"},
    {"extensions.gif", "end early"},
    {"truncated.iff", "BODY"},
    {"huge.iff", "too large"},
};

class BadPicture : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPicture, FailsWithAReasonAndAllocatesNothingTooLarge)
{
    const BadCase &c = GetParam();
    std::vector<uint8_t> data = fixture(c.file);
    ASSERT_FALSE(data.empty());
    // The first pass feeds the file at once and the second 5 bytes at a time; both must fail with
    // the same reason, wherever the slices fall.
    for (size_t slice : {size_t(0), size_t(5)}) {
        RecordingSink sink;
        std::string error;
        EXPECT_EQ(decode(data, sink, &error, slice), CodecStatus::Failed) << c.file << " slice " << slice;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
        // A broken file may have begun a frame before the fault was met, so frames are allowed
        // here as long as none exceeds the pixel limit.
        for (const Frame &frame : sink.frames)
            EXPECT_LE(uint64_t(frame.width) * frame.height, CODEC_MAX_PIXELS);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadPicture, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase> &info) { return row_name(info.param.file); });

// A server may answer an image request with an empty body: the decoder
// chosen by its type then sees no byte at all.
TEST(Codec, AnEmptyFileFailsWithAReason)
{
    // The kind is given directly, since there are no bytes to recognise a format from.
    for (CodecKind kind : {CodecKind::PNG, CodecKind::JPEG, CodecKind::GIF, CodecKind::ILBM}) {
        RecordingSink sink;
        auto decoder = Codec_Create(kind, sink, CodecOptions{});
        ASSERT_TRUE(decoder);
        // A null pointer goes with the zero length, so a decoder must not touch the data before
        // looking at the size.
        EXPECT_EQ(decoder->Feed(nullptr, 0, true), CodecStatus::Failed) << int(kind);
        EXPECT_FALSE(decoder->Error().empty()) << int(kind);
        EXPECT_TRUE(sink.frames.empty()) << int(kind);
    }
}

TEST(Codec, SniffsTheFormatFromTheFirstBytesOnly)
{
    // The lengths are what each format needs: 8 bytes of PNG signature, 3 for the start of a JPEG,
    // 6 for a GIF's signature and version, and 12 for an IFF's FORM, size and ILBM. One byte
    // short, as with 7 for PNG below, the kind is Unknown.
    EXPECT_EQ(Codec_Sniff(fixture("rgb.png").data(), 8), CodecKind::PNG);
    EXPECT_EQ(Codec_Sniff(fixture("baseline.jpg").data(), 3), CodecKind::JPEG);
    EXPECT_EQ(Codec_Sniff(fixture("still.gif").data(), 6), CodecKind::GIF);
    EXPECT_EQ(Codec_Sniff(fixture("picture.iff").data(), 12), CodecKind::ILBM);
    EXPECT_EQ(Codec_Sniff(fixture("rgb.png").data(), 7), CodecKind::Unknown);
    EXPECT_EQ(Codec_Sniff(fixture("notapicture.txt").data(), 12), CodecKind::Unknown);
}

TEST(Codec, AnimationKeepsFrameRectanglesDelaysDisposalsAndLoopCount)
{
    RecordingSink sink;
    ASSERT_EQ(decode(fixture("anim.gif"), sink, nullptr), CodecStatus::Done);
    ASSERT_EQ(sink.frames.size(), 3u);
    EXPECT_EQ(sink.loops, 2);
    const Frame &second = sink.frames[1];
    EXPECT_EQ(second.left, 1u);
    EXPECT_EQ(second.top, 1u);
    EXPECT_EQ(second.width, 2u);
    EXPECT_EQ(second.delay, 20);
    EXPECT_EQ(second.disposal, 2);
    EXPECT_TRUE(second.alpha);
    // The index counts within the frame, not the picture: pixel 1 of this frame is its second in
    // the top row, which lies at (2, 1) in the picture because the frame starts at (1, 1).
    EXPECT_EQ(second.pixels[1], 0u);  // the transparent index
    EXPECT_EQ(sink.frames[2].delay, 10000);
    EXPECT_EQ(sink.frames[2].disposal, 3);

    RecordingSink once, endless;
    ASSERT_EQ(decode(fixture("still.gif"), once, nullptr), CodecStatus::Done);
    // A still picture reports a count of 1 instead of leaving the sink's -1, so a caller can treat
    // it as an animation played once.
    EXPECT_EQ(once.loops, 1);
    ASSERT_EQ(decode(fixture("endless.gif"), endless, nullptr), CodecStatus::Done);
    EXPECT_EQ(endless.loops, 0);
}

TEST(Codec, InterlacedPicturesEqualTheirPlainTwins)
{
    RecordingSink interlaced, plain;
    ASSERT_EQ(decode(fixture("interlaced.png"), interlaced, nullptr), CodecStatus::Done);
    ASSERT_EQ(decode(fixture("plain9.png"), plain, nullptr), CodecStatus::Done);
    EXPECT_EQ(interlaced.frames[0].pixels, plain.frames[0].pixels);
    RecordingSink gif;
    ASSERT_EQ(decode(fixture("interlaced.gif"), gif, nullptr), CodecStatus::Done);
    const uint32_t colours[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
    // The picture is 4 pixels wide, so y * 4 is the first pixel of row y, and the colours repeat
    // every four rows: row 5 starts at pixel 20 and is green. An interlaced GIF stores row 4
    // straight after row 0, so rows left in stored order would put row 4's red into row 1.
    for (uint32_t y = 0; y < 8; ++y)
        EXPECT_EQ(gif.frames[0].pixels[y * 4], colours[y % 4]) << "row " << y;
}

// Rows are reported while the data arrive, not only at the end.
TEST(Codec, ReportsRowsBeforeTheFileIsComplete)
{
    for (const char *file : {"tall.png", "tall.jpg"}) {
        std::vector<uint8_t> data = fixture(file);
        RecordingSink sink;
        auto decoder = Codec_Create(Codec_Sniff(data.data(), data.size()), sink, CodecOptions{});
        ASSERT_TRUE(decoder);
        // Half the file is enough for some rows but not for all 512, so the row reached must lie
        // strictly between 0 and 511.
        size_t half = data.size() / 2;
        EXPECT_EQ(decoder->Feed(data.data(), half, false), CodecStatus::More) << file;
        ASSERT_FALSE(sink.bands.empty()) << file;
        uint32_t reached = sink.bands.back().second;
        EXPECT_GT(reached, 0u) << file;
        EXPECT_LT(reached, 511u) << file;
        // Continues at the very byte where the first call stopped; the decoder holds what it was
        // given before, and nothing is sent twice.
        EXPECT_EQ(decoder->Feed(data.data() + half, data.size() - half, true), CodecStatus::Done) << file;
        EXPECT_EQ(sink.bands.back().second, 511u) << file;
    }
}

// A progressive JPEG shows the whole picture, coarse, from its first scans
// on, and ends as the same picture a decode at once gives.
TEST(Codec, ProgressiveJPEGShowsWholeScansWhileTheDataArrive)
{
    std::vector<uint8_t> data = fixture("tall-progressive.jpg");
    RecordingSink sink;
    // The JPEG decoder is made directly, without recognising the format first.
    auto decoder = CodecJPEG_Create(sink, CodecOptions{});
    size_t half = data.size() / 2;
    ASSERT_EQ(decoder->Feed(data.data(), half, false), CodecStatus::More);
    ASSERT_FALSE(sink.bands.empty());
    EXPECT_EQ(sink.bands.front().first, 0u);
    // Half the data already reaches the bottom row. In the plain pictures of the test above, the
    // same share must stop short of it.
    EXPECT_EQ(sink.bands.back().second, 511u);
    size_t passes = 0;
    // A band that ends at row 511 closes one pass over the picture, and the comparison adds 1 or
    // 0.
    for (auto band : sink.bands)
        passes += band.second == 511u;
    ASSERT_EQ(decoder->Feed(data.data() + half, data.size() - half, true), CodecStatus::Done);
    size_t allPasses = 0;
    for (auto band : sink.bands)
        allPasses += band.second == 511u;
    // The bands of the first half are counted again in this total, so it has to be larger, not
    // just above zero, to show that the second half brought further passes.
    EXPECT_GT(allPasses, passes);
    RecordingSink whole;
    ASSERT_EQ(decode(data, whole, nullptr), CodecStatus::Done);
    EXPECT_EQ(sink.frames[0].pixels, whole.frames[0].pixels);
}

struct JoinCase {
    const char *base, *url, *expected;
};

// A relative name replaces the part of the base after its last slash, and dot segments are then
// resolved: "../c.png" against /a/b.html climbs out of /a/ to /c.png. A lone query keeps the
// base's file and replaces only its query, a base without a path gains a slash, and without a base
// the URL is returned as it is.
const JoinCase kJoins[] = {
    {"http://h/a/b.html", "c.png", "http://h/a/c.png"},
    {"http://h/a/b.html", "../c.png", "http://h/c.png"},
    {"http://h/a/b.html", "./x/../c.png?q=1", "http://h/a/c.png?q=1"},
    {"http://h/a/b.html", "/c.png", "http://h/c.png"},
    {"http://h/a/b.html", "//other/c.png", "http://other/c.png"},
    {"http://h/a/b.html?x", "?y", "http://h/a/b.html?y"},
    {"http://h", "c.png", "http://h/c.png"},
    {"http://h/a/", "https://s/c.png", "https://s/c.png"},
    {nullptr, "c.png", "c.png"},
    {"file:///home/u/page.html", "pic.gif", "file:///home/u/pic.gif"},
};

TEST(ImgDecURL, JoinsPictureURLsToTheBase)
{
    // The message replaces a null base with a text, since a null character pointer must not be
    // streamed.
    for (const JoinCase &c : kJoins)
        EXPECT_EQ(ImgDecURL_Join(c.base, c.url), c.expected) << (c.base ? c.base : "(none)") << " + " << c.url;
}

TEST(ImgDecURL, PagesFromTheNetworkMayNotShowLocalFiles)
{
    // A file URL is refused when the base is http or https, with the schemes compared in any case.
    // A local page or a missing base may show local files, and a network page may show network
    // pictures.
    EXPECT_FALSE(ImgDecURL_Allowed("http://h/", "file:///etc/passwd"));
    EXPECT_FALSE(ImgDecURL_Allowed("HTTPS://h/", "FILE:///x.png"));
    EXPECT_TRUE(ImgDecURL_Allowed("file:///home/u/a.html", "file:///home/u/x.png"));
    EXPECT_TRUE(ImgDecURL_Allowed(nullptr, "file:///x.png"));
    EXPECT_TRUE(ImgDecURL_Allowed("http://h/", "http://h/x.png"));
}

}  // namespace
