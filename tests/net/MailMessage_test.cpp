// The wire form of mail messages: quoted-printable, encoded header words,
// address lists, the refusal of line breaks in header fields, dot-stuffing
// and the mailto: parser.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "net/MailMessage.h"

namespace {

// Compares the wire form of mail texts, and the fields read from mailto: URLs, with expected
// strings; nothing is sent. crlf_lines cuts encoded output at CR LF so that single lines can be
// measured. MailMessage_Build is checked from both sides: a refused message leaves an error and no
// output, an accepted one gives a header, an empty line and a dot-stuffed body. The last test
// joins parser and builder, since a parsed subject can hold a line break that the builder then
// turns down.
std::vector<std::string> crlf_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    // A closing CR LF adds no empty line: "a\r\n" gives just "a". For "ab\r\nc" the ends are 2 and
    // 5, and at moves to 4 and then 7, past the text, which stops the loop.
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(MailMessageTest, QuotedPrintableInStandardForm)
{
    struct {
        const char *what;
        std::string body, encoded;
    } cases[] = {
        {"plain text stays", "plain text", "plain text"},
        {"dots and equals are escaped", "a.b=c", "a=2Eb=3Dc"},
        {"Latin-1 letters in upper-case hex", "caf\xe9 \xfc", "caf=E9 =FC"},
        {"blanks at a line end are escaped", "a \nb\t", "a=20\r\nb=09"},
        {"CR is dropped, LF becomes CR LF", "a\r\nb\n\nc", "a\r\nb\r\n\r\nc"},
        {"a lone dot cannot stand on a line", ".\n", "=2E\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MailMessage_QuotedPrintable(c.body), c.encoded) << c.what;

    // A long line is broken softly; no line passes 76 characters, and the
    // pieces join to the text again.
    std::string longLine(200, 'x');
    // The three letters take nine characters once encoded and follow 200 plain ones, so the output
    // has to be broken. The blank at the very end counts as one at a line end.
    longLine += "\xe9\xe9\xe9 end ";
    std::string encoded = MailMessage_QuotedPrintable(longLine);
    std::string joined;
    for (const std::string &line : crlf_lines(encoded)) {
        EXPECT_LE(line.size(), MAIL_QP_LINE_MAX) << line;
        // A "=" in last place is the soft break and is taken off. It cannot be part of the text,
        // where an equals sign is written =3D.
        joined += line.size() && line.back() == '=' ? line.substr(0, line.size() - 1) : line;
    }
    // The pieces are joined but not decoded, so the escapes remain. Blanks inside the text stay as
    // they are, and the final one is =20.
    EXPECT_EQ(joined, std::string(200, 'x') + "=E9=E9=E9 end=20");
}

TEST(MailMessageTest, HeaderTextsOutsideAsciiBecomeEncodedWords)
{
    EXPECT_EQ(MailMessage_EncodeHeader("Subject: ", "Plain subject"), "Plain subject");
    // A blank becomes "_", and the question mark is escaped because "?" separates the parts of an
    // encoded word.
    EXPECT_EQ(MailMessage_EncodeHeader("Subject: ", "Caf\xe9 au lait?"), "=?ISO-8859-1?Q?Caf=E9_au_lait=3F?=");
    std::string longText;
    for (int i = 0; i < 20; i++)
        longText += "M\xfcller ";
    std::string encoded = MailMessage_EncodeHeader("Subject: ", longText);
    std::vector<std::string> lines = crlf_lines(encoded);
    // The text is 20 times 7, or 140 characters, too long for one word of 75.
    ASSERT_GT(lines.size(), 1u);
    for (size_t i = 0; i < lines.size(); i++) {
        // The folding blank is taken off first, as the limit of 75 holds for the encoded word
        // alone. Each word carries its own opening and "?=", because a reader decodes it by
        // itself.
        std::string word = i ? lines[i].substr(1) : lines[i];
        EXPECT_EQ(lines[i][0], i ? ' ' : '=');  // folded lines begin with a blank
        EXPECT_LE(word.size(), 75u);
        EXPECT_EQ(word.rfind("=?ISO-8859-1?Q?", 0), 0u);
        EXPECT_EQ(word.substr(word.size() - 2), "?=");
    }
}

TEST(MailMessageTest, AddressListsTakeOnlyPlainAddresses)
{
    struct {
        std::string list;
        bool ok;
        size_t count;
    } cases[] = {
        {"a@b.c", true, 1},
        {" a@b.c , d@e.f ", true, 2},
        {"", true, 0},
        {"a@b.c\r\nBcc: x@y.z", false, 0},
        {"<a@b.c>", false, 0},
        {"a@b.c,,d@e.f", false, 0},
        {"no-at-sign", false, 0},
        {"two words@b.c", false, 0},
    };
    for (const auto &c : cases) {
        std::vector<std::string> addresses;
        EXPECT_EQ(MailMessage_Addresses(c.list, addresses) != FALSE, c.ok) << c.list;
        // The number of addresses matters for accepted lists alone. An empty list is accepted with
        // no address; that a message needs a recipient is checked by MailMessage_Build, as the
        // next test shows.
        if (c.ok) {
            EXPECT_EQ(addresses.size(), c.count) << c.list;
        }
    }
}

TEST(MailMessageTest, LineBreaksInHeaderFieldsRefuseTheMessage)
{
    MailSender sender{"me@example.org", "Me", ""};
    struct {
        const char *what;
        // The fields are recipients, copies, subject and body, in that order.
        MailMessage message;
        // The sender varies too, because the real name and the organization end up in header lines
        // just as the subject does.
        MailSender sender;
    } cases[] = {
        {"subject", {"you@example.org", "", "Hi\r\nBcc: spy@example.org", "body"}, sender},
        {"recipient", {"you@example.org\nBcc: spy@example.org", "", "Hi", "body"}, sender},
        {"copy", {"you@example.org", "x@y.z\r\n", "Hi", "body"}, sender},
        {"real name", {"you@example.org", "", "Hi", "body"}, {"me@example.org", "Me\nBcc: spy@example.org", ""}},
        {"organization", {"you@example.org", "", "Hi", "body"}, {"me@example.org", "Me", "Org\r\nX: y"}},
        {"zero byte in the subject", {"you@example.org", "", std::string("a\0b", 3), "body"}, sender},
        {"no recipient", {"", "", "Hi", "body"}, sender},
    };
    for (const auto &c : cases) {
        std::string out, error;
        EXPECT_FALSE(MailMessage_Build(c.message, c.sender, 0, 0, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // No half-built message may be left in out, where a caller could send it in spite of the
        // failure.
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(MailMessageTest, APlainBodyIsDotStuffedAndEndsWithALineOfItsOwn)
{
    MailMessage message{"you@example.org", "", "Dots", "first\n.\n.hidden\n\nlast line without end"};
    std::string out, error;
    ASSERT_TRUE(MailMessage_Build(message, {"me@example.org", "Me (really)", "Org"}, 1798369745, 0xbeef, out, error))
        << error;
    size_t split = out.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    // The header keeps the CR LF of its last line, so the search below can match whole lines with
    // their ends. The body starts behind the empty line, 4 characters on.
    std::string head = out.substr(0, split + 2), body = out.substr(split + 4);
    // "." becomes ".." and ".hidden" becomes "..hidden". The last line had no end and gets one, so
    // that the closing "." stands on a line of its own.
    EXPECT_EQ(body, "first\r\n..\r\n..hidden\r\n\r\nlast line without end\r\n.\r\n");
    // The Message-Id is built from the two numbers passed in, written in hex: 1798369745 is
    // 6b30f1d1, followed by beef and the sender's address. Parentheses in the real name are
    // escaped because the name itself stands inside a comment.
    for (const char *line : {"From: me@example.org (Me \\(really\\))\r\n", "To: you@example.org\r\n",
                             "Subject: Dots\r\n", "Organization: Org\r\n", "MIME-Version: 1.0\r\n",
                             "Message-Id: <6b30f1d1.beef.me@example.org>\r\n",
                             "Content-Type: text/plain; charset=us-ascii\r\n"})
        EXPECT_NE(head.find(line), std::string::npos) << line << head;
    // Only the presence of the date line is checked, not its text.
    EXPECT_NE(head.find("\r\nDate: "), std::string::npos);
    EXPECT_EQ(head.find("Content-Transfer-Encoding"), std::string::npos);
}

TEST(MailMessageTest, MailtoURLsGiveTheirFields)
{
    MailMessage m;
    ASSERT_TRUE(MailMessage_ParseMailto(
        "mailto:a@b.c?Subject=Hi%20there&CC=d@e.f&body=line1%0D%0Aline2+x%2B&TO=g@h.i&unknown=1", m));
    // Field names match in either case, and a second recipient is added behind a comma. In the
    // body a "+" turns into a blank while %2B gives a real plus sign; the unknown field is passed
    // over.
    EXPECT_EQ(m.to, "a@b.c, g@h.i");
    EXPECT_EQ(m.cc, "d@e.f");
    EXPECT_EQ(m.subject, "Hi there");
    EXPECT_EQ(m.body, "line1\r\nline2 x+");
    // The same m is filled again on purpose: the subject of the first URL must be gone.
    ASSERT_TRUE(MailMessage_ParseMailto("MAILTO:x@y.z", m));
    EXPECT_EQ(m.to, "x@y.z");
    EXPECT_TRUE(m.subject.empty());
    EXPECT_FALSE(MailMessage_ParseMailto("http://x/", m));
    // A subject that smuggles a header is taken as it is, and refused when sent.
    ASSERT_TRUE(MailMessage_ParseMailto("mailto:x@y.z?subject=a%0D%0ABcc:%20spy@e.f", m));
    std::string out, error;
    EXPECT_FALSE(MailMessage_Build(m, {"me@example.org", "", ""}, 0, 0, out, error));
}

}  // namespace
