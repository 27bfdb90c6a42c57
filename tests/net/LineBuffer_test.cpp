// The line buffer on real sockets (a socket pair per link): line ends,
// lines split over reads, two lines in one read, lines longer than the
// first buffer, a line past the limit, the end of the link, modes and
// readiness, and consuming bytes from the front.

#include "net/LineBuffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/bsdsocket/Socket.h"
#include "platform/exec/Pool.h"

namespace {

// Feeds the line buffer bytes through two socket pairs and checks the lines, states, fill counts
// and interest bits that come back. The fixture makes the pool and the sockets, then points lb_ at
// its own interest_, ready_ and counter_, so the buffer and the test share those three. A test
// first calls LineBuffer_Init, writes to a far end with send, and takes lines with lines_now,
// which raises a ready bit and alternates ReadLine with ConsumeLine until no line comes. There is
// no event loop, so readiness is whatever the test puts in ready_.
struct ReadCounter {
    int reads = 0;
};

// Reached through lb_Read, with the fixture's counter_ as userData. It counts before calling recv,
// so a read that finds nothing or the end of the link counts too.
LONG counting_read(APTR userData, LONG socket, UBYTE *buffer, LONG length)
{
    static_cast<ReadCounter *>(userData)->reads++;
    return bsdsocket::recv(socket, buffer, length, 0);
}

// A connection's view: a control and a data link, each a socket pair whose
// far end the test writes to.
class LineBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pool_ = CreatePool(0, 2048, 1024);
        ASSERT_NE(pool_, nullptr);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, control_), 0);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, data_), 0);
        // Only the near ends become non-blocking. A read on an empty socket must come back at
        // once, or the spurious wake-up test would hang in recv.
        for (int fd : {control_[0], data_[0]})
            ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
        // These are pointers into the fixture, and a fresh LineBuffer has none of them. Whoever
        // resets lb_ has to run SetUp again before using it.
        lb_.lb_Pool = pool_;
        lb_.lb_ControlSocket = control_[0];
        lb_.lb_DataSocket = data_[0];
        lb_.lb_Interest = &interest_;
        lb_.lb_Ready = &ready_;
        lb_.lb_Read = counting_read;
        lb_.lb_UserData = &counter_;
    }
    void TearDown() override
    {
        // Runs while lb_Pool still names a live pool, which is why DeletePool stays last.
        LineBuffer_Free(&lb_);
        // A test that closes a far end itself sets it to -1. Closing the same number twice could
        // hit a descriptor opened since.
        for (int fd : {control_[0], control_[1], data_[0], data_[1]})
            if (fd >= 0)
                close(fd);
        DeletePool(pool_);
    }

    void send(int fd, const std::string &bytes)
    {
        size_t done = 0;
        // write may take fewer bytes than offered, so the rest is offered again from done. The
        // ASSERT leaves this helper at a failure, not the calling test.
        while (done < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += size_t(n);
        }
    }

    // Every line the buffer gives now (consumed one by one); the server's
    // wait would have reported the socket readable.
    std::vector<std::string> lines_now(ULONG readyBit = LINEBUFFER_CONTROL_READABLE)
    {
        std::vector<std::string> lines;
        // The bit is or-ed in, so other ready bits the test has set survive.
        ready_ |= readyBit;
        // The bound turns a buffer that keeps giving the same line into a failed comparison
        // instead of an endless loop.
        for (int i = 0; i < 1000; i++) {
            STRPTR line = LineBuffer_ReadLine(&lb_);
            if (!line)
                break;
            EXPECT_EQ(lb_.lb_State, LINEBUFFER_LINE);
            // The text is copied here because ConsumeLine drops the line from the buffer's front.
            lines.emplace_back(line);
            LineBuffer_ConsumeLine(&lb_);
        }
        return lines;
    }

    APTR pool_ = nullptr;
    int control_[2] = {-1, -1};
    int data_[2] = {-1, -1};
    ULONG interest_ = 0x100;  // a bit of the connection's own, left alone
    ULONG ready_ = 0;
    ReadCounter counter_;
    LineBuffer lb_;
};

TEST_F(LineBufferTest, LinesComeOutWithoutTheirLineEndsWhateverTheChunks)
{
    struct Case {
        const char *name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;  // all lines, in order
        bool peerCloses;
        LONG finalState;
    } cases[] = {
        {"CR LF", {"Host: x\r\n"}, {"Host: x"}, false, LINEBUFFER_MORE},
        {"LF alone", {"A\n"}, {"A"}, false, LINEBUFFER_MORE},
        {"empty lines", {"\r\n\n"}, {"", ""}, false, LINEBUFFER_MORE},
        {"CR inside a line stays", {"a\rb\n"}, {"a\rb"}, false, LINEBUFFER_MORE},
        {"CR and LF in two reads", {"abc\r", "\ndef\n"}, {"abc", "def"}, false, LINEBUFFER_MORE},
        {"a line in three reads", {"HTTP/1.1 ", "200 ", "OK\r\n"}, {"HTTP/1.1 200 OK"}, false, LINEBUFFER_MORE},
        {"two lines in one read", {"one\r\ntwo\n"}, {"one", "two"}, false, LINEBUFFER_MORE},
        {"a partial line then the end", {"no line end"}, {}, true, LINEBUFFER_ENDED},
        {"lines then the end", {"last\n"}, {"last"}, true, LINEBUFFER_ENDED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so its pool and sockets are given back before
        // new ones are made. The blank LineBuffer has to come between the two calls: after Free
        // has seen the old one, and before SetUp fills in the pointers.
        TearDown();
        lb_ = LineBuffer{};
        interest_ = 0x100;
        ready_ = 0;
        SetUp();
        SetErrno(EINPROGRESS);  // as a connect leaves it
        ASSERT_NE(LineBuffer_Init(&lb_), nullptr);
        EXPECT_EQ(interest_, 0x100u | LINEBUFFER_CONTROL_READABLE);
        std::vector<std::string> lines;
        // Reading after each chunk keeps the chunks apart. With "abc\r" then "\ndef\n", the first
        // pass gives no line, as the CR may still belong to a line end; the second gives "abc" and
        // "def".
        for (const std::string &chunk : c.chunks) {
            send(control_[1], chunk);
            for (std::string &line : lines_now())
                lines.push_back(line);
        }
        // After the close the next read meets the end of the link. For "no line end" this pass
        // adds no line: an unfinished line is not handed out when the link ends.
        if (c.peerCloses) {
            close(control_[1]);
            control_[1] = -1;
            for (std::string &line : lines_now())
                lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(lb_.lb_State, c.finalState);
        // A close is told as such, never by an errno left from before.
        EXPECT_EQ(lb_.lb_Error, c.peerCloses ? ECONNRESET : 0);
    }
}

TEST_F(LineBufferTest, TwoLinesOfOneReadNeedNoSecondRead)
{
    ASSERT_NE(LineBuffer_Init(&lb_), nullptr);
    send(control_[1], "220 ready\r\n230 in\r\n");
    ready_ = LINEBUFFER_CONTROL_READABLE;
    ASSERT_NE(LineBuffer_ReadLine(&lb_), nullptr);
    EXPECT_STREQ(lb_.lb_Buffer, "220 ready");
    // The length counts the line end as well: 9 characters of "220 ready" plus CR LF make 11,
    // although the text itself stops before the CR.
    EXPECT_EQ(lb_.lb_LineLength, 11u);
    EXPECT_EQ(ready_ & LINEBUFFER_CONTROL_READABLE, 0u) << "the read clears the ready bit";
    LineBuffer_ConsumeLine(&lb_);
    // The ready bit is clear by now, so this line can come only from bytes the first read left in
    // the buffer. The count of one read below confirms it.
    STRPTR second = LineBuffer_ReadLine(&lb_);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "230 in");
    EXPECT_EQ(counter_.reads, 1);
}

TEST_F(LineBufferTest, LongLinesGrowTheBufferAndAreNeverCut)
{
    ASSERT_NE(LineBuffer_Init(&lb_), nullptr);
    // With CR LF, 2046 makes 2048 bytes and 2047 makes 2049, so the first two lie on either side
    // of that boundary. The last takes 25 pieces of up to 4096 bytes. One buffer serves the four
    // lengths, so later ones meet a buffer that has already been used.
    for (size_t length : {size_t(2046), size_t(2047), size_t(3000), size_t(100000)}) {
        SCOPED_TRACE(length);
        std::string line(length, 'x');
        // Marks at both ends show a byte lost or moved at the front or the back, which a run of
        // equal letters would hide less clearly.
        line[0] = 'A';
        line[length - 1] = 'Z';
        // Written in pieces as a slow peer would, read after each.
        std::vector<std::string> lines;
        for (size_t at = 0; at < line.size(); at += 4096) {
            send(control_[1], line.substr(at, 4096));
            for (std::string &got : lines_now())
                lines.push_back(got);
        }
        // The line end comes in a write of its own, so the long line stays unfinished through the
        // reads before it. "next" shows that bytes behind a long line are kept.
        send(control_[1], "\r\nnext\n");
        for (std::string &got : lines_now())
            lines.push_back(got);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], line);
        EXPECT_EQ(lines[1], "next");
    }
    // The longest line needs room for 100000 characters and its CR LF.
    EXPECT_GE(lb_.lb_Size, 100002u);
}

TEST_F(LineBufferTest, ALinePastTheLimitEndsTheLink)
{
    ASSERT_NE(LineBuffer_Init(&lb_), nullptr);
    std::string piece(65536, 'a');
    int rounds = 0;
    // The cap of 40 rounds, 2621440 bytes, stops the test if the buffer never reports the end.
    while (rounds < 40 && lb_.lb_State != LINEBUFFER_ENDED) {
        send(control_[1], piece);
        EXPECT_TRUE(lines_now().empty());
        rounds++;
    }
    EXPECT_EQ(lb_.lb_State, LINEBUFFER_ENDED);
    EXPECT_EQ(lb_.lb_Error, EMSGSIZE);
    // The two bounds belong together: the link must not end before a full LINEBUFFER_MAX_LINE
    // bytes were sent, and the buffer must not hold more than that.
    EXPECT_GE(ULONG(rounds) * piece.size(), LINEBUFFER_MAX_LINE);
    EXPECT_LE(lb_.lb_Fill, LINEBUFFER_MAX_LINE);
}

TEST_F(LineBufferTest, NothingIsReadUnlessTheModesSocketIsReady)
{
    ASSERT_NE(LineBuffer_Init(&lb_), nullptr);
    send(control_[1], "line\n");
    send(data_[1], "data line\n");

    ready_ = 0;
    EXPECT_EQ(LineBuffer_ReadLine(&lb_), nullptr);
    EXPECT_EQ(lb_.lb_State, LINEBUFFER_MORE);
    ready_ = LINEBUFFER_DATA_READABLE;  // the other socket
    EXPECT_EQ(LineBuffer_ReadLine(&lb_), nullptr);
    // The reader was not even tried, so readiness is decided from the bits and not by a read that
    // fails.
    EXPECT_EQ(counter_.reads, 0);

    // Changing mode swaps the control bit for the data bit and leaves 0x100 alone. The control
    // link's "line" has not been read yet; it waits in the socket and comes out after Terminate at
    // the end.
    ASSERT_TRUE(LineBuffer_InitData(&lb_));
    EXPECT_EQ(interest_, 0x100u | LINEBUFFER_DATA_READABLE);
    EXPECT_EQ(lines_now(LINEBUFFER_DATA_READABLE), std::vector<std::string>{"data line"});

    // Ready but nothing there (a spurious wake-up): wait on, not an end.
    ready_ = LINEBUFFER_DATA_READABLE;
    EXPECT_EQ(LineBuffer_ReadLine(&lb_), nullptr);
    EXPECT_EQ(lb_.lb_State, LINEBUFFER_MORE);

    // Stopping takes the buffer's bit out of the interest mask. With the mode off, even both ready
    // bits together give no line.
    LineBuffer_Stop(&lb_);
    EXPECT_EQ(interest_, 0x100u);
    EXPECT_EQ(lb_.lb_Mode, LINEBUFFER_OFF);
    ready_ = LINEBUFFER_CONTROL_READABLE | LINEBUFFER_DATA_READABLE;
    EXPECT_EQ(LineBuffer_ReadLine(&lb_), nullptr);

    // Leads back to control mode and asks for the control bit again, without another
    // LineBuffer_Init.
    LineBuffer_Terminate(&lb_);
    EXPECT_EQ(lb_.lb_Mode, LINEBUFFER_CONTROL);
    EXPECT_EQ(interest_, 0x100u | LINEBUFFER_CONTROL_READABLE);
    EXPECT_EQ(lines_now(), std::vector<std::string>{"line"});
}

TEST_F(LineBufferTest, BodyBytesBehindTheHeaderAreTakenFromTheFront)
{
    ASSERT_NE(LineBuffer_Init(&lb_), nullptr);
    send(control_[1], "HTTP/1.0 200 OK\r\n\r\nbody bytes");
    EXPECT_EQ(lines_now(), (std::vector<std::string>{"HTTP/1.0 200 OK", ""}));
    EXPECT_EQ(lb_.lb_State, LINEBUFFER_MORE);
    // Consuming the status line and the empty line moved the rest to the front: "body bytes" is 10
    // bytes. The string comparison also needs a zero behind the last held byte.
    ASSERT_EQ(lb_.lb_Fill, 10u);
    EXPECT_STREQ(lb_.lb_Buffer, "body bytes");

    LineBuffer_Consume(&lb_, 11);  // more than held: ignored
    EXPECT_EQ(lb_.lb_Fill, 10u);
    // Drops "body " and leaves "bytes". Taking exactly the remaining 5 afterwards must leave an
    // empty string, not old text.
    LineBuffer_Consume(&lb_, 5);
    EXPECT_STREQ(lb_.lb_Buffer, "bytes");
    EXPECT_EQ(lb_.lb_Fill, 5u);
    LineBuffer_Consume(&lb_, 5);
    EXPECT_EQ(lb_.lb_Fill, 0u);
    EXPECT_STREQ(lb_.lb_Buffer, "");
}

TEST_F(LineBufferTest, NoBufferNoLineAndInitReusesTheBuffer)
{
    // Before Init there is no buffer; reading gives null and consuming has no effect.
    EXPECT_EQ(LineBuffer_ReadLine(&lb_), nullptr);
    LineBuffer_Consume(&lb_, 1);
    STRPTR first = LineBuffer_Init(&lb_);
    ASSERT_NE(first, nullptr);
    send(control_[1], "partial");
    EXPECT_TRUE(lines_now().empty());
    // A second Init hands back the same memory but forgets "partial", so a new exchange does not
    // begin with bytes of the old one.
    EXPECT_EQ(LineBuffer_Init(&lb_), first);
    EXPECT_EQ(lb_.lb_Fill, 0u);

    // Without a pool both ways of starting report failure to the caller.
    LineBuffer noPool;
    EXPECT_EQ(LineBuffer_Init(&noPool), nullptr);
    EXPECT_FALSE(LineBuffer_InitData(&noPool));
}

}  // namespace
