// The wire form of a mail message, and the mailto: parser.

#include "net/MailMessage.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/System.h"
#include "net/URL.h"
#include "platform/base/Latin1.h"

namespace {

// Turns a mail record into the bytes sent after DATA, and takes mailto: links apart into such a
// record or into a text of form fields. The builder first refuses bad addresses and line breaks in
// header fields, then chooses a plain or quoted-printable body, joins headers and body with CR LF
// line ends and dot-stuffs the result. The mailto: side splits the query before decoding it and
// leaves checking addresses to the builder. No state is kept between calls.
constexpr char HEX[] = "0123456789ABCDEF";
// An encoded word is at most 75 characters: "=?ISO-8859-1?Q?" and "?=" take 17.
constexpr size_t WORD_MAX = 75;
// A word of exactly this length holds no text yet; the header encoder tests for that before
// closing one.
constexpr CONST_STRPTR WORD_START = "=?ISO-8859-1?Q?";

// CR, LF or a zero byte: a header field with one is refused.
bool has_line_break(const std::string &text)
{
    // The length 3 is given because a plain literal would end at its zero byte and leave that out
    // of the search.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool is_8bit(const std::string &text)
{
    // The cast matters where char is signed: 0xE9 would be negative and pass as 7-bit. 0x7f counts
    // as 8-bit here as well.
    for (char c : text)
        if (UBYTE(c) > 0x7e)
            return true;
    return false;
}

std::string trim(const std::string &text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool plain_address(const std::string &address)
{
    size_t at = address.find('@');
    // Exactly one "@" is required, with something on both sides.
    if (at == std::string::npos || at == 0 || at + 1 == address.size() || address.find('@', at + 1) != std::string::npos)
        return false;
    // Refuses blanks, control and 8-bit characters and the punctuation with a meaning in address
    // lists, so an accepted address can stand unquoted in a header or between the "<" and ">" of
    // an SMTP command.
    for (char c : address)
        if (UBYTE(c) <= ' ' || UBYTE(c) >= 0x7f || std::strchr("<>()[]\",;:\\", c))
            return false;
    return true;
}

// The lines of a text with CR LF, CR and LF all counting as line ends.
std::vector<std::string> lines_of(const std::string &text)
{
    // Starts with one line, so an empty text yields one empty line rather than none.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                i++;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    // "a\r\nb\n" splits into "a", "b" and an empty rest, which is dropped. Just one is dropped:
    // "a\n\n" keeps its blank line.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();  // the text's last line end
    return lines;
}

std::string rfc5322_date(int64_t time)
{
    // Fixed English names, as the mail date format demands; strftime would follow the locale.
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t seconds = time_t(time);
    struct tm local{};
    localtime_r(&seconds, &local);
    // Minutes east of UTC. The sign is printed apart from the digits: -210 becomes "-0330", where
    // dividing the negative value would put a second minus before the minutes.
    long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday],
                  local.tm_mday, months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offset < 0 ? '-' : '+', (offset < 0 ? -offset : offset) / 60,
                  (offset < 0 ? -offset : offset) % 60);
    return text;
}

// A comment's text: "(", ")" and "\" are quoted.
std::string comment_text(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // Runs on text already through the header encoder. Encoded words write these characters as
        // =XX, so the quoting touches plain names and cannot damage an encoded one.
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// "+" and %XX decoded.
std::string mailto_decode(const std::string &text)
{
    std::string out = text;
    // Has to precede the unescaping, so that an escaped plus survives: "a+b%2Bc" becomes "a b+c".
    for (char &c : out)
        if (c == '+')
            c = ' ';
    out.resize(size_t(URL_Unescape(out.data())));
    return out;
}

void join_list(std::string &list, const std::string &more)
{
    if (more.empty())
        return;
    list += list.empty() ? more : ", " + more;
}

}  // namespace

BOOL MailMessage_Addresses(const std::string &list, std::vector<std::string> &out)
{
    // An empty or blank list is valid and gives no addresses, so callers that need one must check
    // for that themselves.
    out.clear();
    if (trim(list).empty())
        return TRUE;
    size_t at = 0;
    for (;;) {
        size_t comma = list.find(',', at);
        std::string address = trim(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        // An empty entry fails as well, so "a@b," is refused for its trailing comma. On FALSE, out
        // still holds the addresses before the bad one.
        if (!plain_address(address))
            return FALSE;
        out.push_back(address);
        if (comma == std::string::npos)
            return TRUE;
        at = comma + 1;
    }
}

std::string MailMessage_QuotedPrintable(const std::string &body)
{
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < body.size(); i++) {
        UBYTE c = UBYTE(body[i]);
        // Line ends are taken from LF alone, so CR LF input does not produce a doubled CR.
        if (c == '\r')
            continue;
        if (c == '\n') {
            out += "\r\n";
            column = 0;
            continue;
        }
        // A blank at the end of a line is written as =20 or =09, because mail transport may strip
        // trailing white space.
        bool atLineEnd = i + 1 == body.size() || body[i + 1] == '\n' || body[i + 1] == '\r';
        // Leaves out 61, the "=" that introduces an escape. "." is escaped too, so a quoted body
        // has no line that starts with one.
        bool literal = ((c >= 33 && c <= 60) || (c >= 62 && c <= 126) || ((c == ' ' || c == '\t') && !atLineEnd)) &&
                       c != '.';
        size_t width = literal ? 1 : 3;
        // Room for the piece and, unless the line ends behind it, a soft break.
        if (column + width > MAIL_QP_LINE_MAX - (atLineEnd ? 0 : 1)) {
            out += "=\r\n";
            column = 0;
        }
        if (literal) {
            out += char(c);
        } else {
            // The high half comes first: 0xE9 becomes "=E9".
            out += '=';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
        column += width;
    }
    return out;
}

std::string MailMessage_EncodeHeader(const std::string &prefix, const std::string &text)
{
    // Pure ASCII passes through unfolded, unless it contains "=?", which a reader could take for
    // the start of an encoded word.
    if (!is_8bit(text) && text.find("=?") == std::string::npos)
        return text;
    std::string out, word = WORD_START;
    size_t column = prefix.size();
    auto flush = [&] {
        word += "?=";
        // Later words go on a folded line of their own. Readers drop the white space between
        // neighbouring encoded words, so the text joins up again without a gap.
        if (!out.empty()) {
            out += "\r\n ";
            column = 1;
        }
        out += word;
        column += word.size();
        word = WORD_START;
    };
    for (char ch : text) {
        UBYTE c = UBYTE(ch);
        std::string piece;
        // "_" stands for a space inside an encoded word, where a real one is not allowed; a
        // literal "_" is therefore escaped below.
        if (c == ' ') {
            piece = "_";
        } else if (c > ' ' && c < 0x7f && !std::strchr("=?_()<>@,;:\"\\.[]", c)) {
            piece = std::string(1, char(c));
        } else {
            piece = "=";
            piece += HEX[c >> 4];
            piece += HEX[c & 15];
        }
        size_t limit = out.empty() && column + WORD_MAX > 76 ? 76 - column : WORD_MAX;
        // The 2 is for the closing "?=". Pieces are added whole, so no =XX is torn between two
        // words, and the second test keeps a word without text from being closed.
        if (word.size() + piece.size() + 2 > limit && word.size() > std::strlen(WORD_START))
            flush();
        word += piece;
    }
    if (word.size() > std::strlen(WORD_START) || out.empty())
        flush();
    return out;
}

BOOL MailMessage_Build(const MailMessage &message, const MailSender &sender, int64_t time, ULONG random,
                       std::string &out, std::string &error)
{
    std::vector<std::string> to, cc, from;
    if (!MailMessage_Addresses(message.to, to) || to.empty() || !MailMessage_Addresses(message.cc, cc)) {
        error = "A recipient's address is not a plain address";
        return FALSE;
    }
    // An empty sender parses as a valid list of none, so the count has to be checked as well.
    if (!MailMessage_Addresses(sender.address, from) || from.size() != 1) {
        error = "The sender's address is not a plain address";
        return FALSE;
    }
    // A line break would end the field early and let the rest of the value pass as further header
    // lines.
    if (has_line_break(message.subject) || has_line_break(sender.realName) || has_line_break(sender.organization)) {
        error = "A header field holds a line break";
        return FALSE;
    }
    std::vector<std::string> bodyLines = lines_of(message.body);
    // One 8-bit character or one line over the limit switches the whole body to quoted-printable.
    bool quoted = is_8bit(message.body);
    for (const std::string &line : bodyLines)
        quoted = quoted || line.size() > MAIL_PLAIN_LINE_MAX;

    std::string head;
    auto field = [&](const std::string &name, const std::string &value) { head += name + ": " + value + "\r\n"; };
    // The prefix handed over includes the address and the opening bracket, so the first encoded
    // word is measured from where it really starts.
    std::string name = sender.realName.empty()
                           ? std::string()
                           : " (" + comment_text(MailMessage_EncodeHeader("From: " + from[0] + " (", sender.realName)) + ")";
    field("From", from[0] + name);
    std::string toList, ccList;
    for (const std::string &address : to)
        join_list(toList, address);
    for (const std::string &address : cc)
        join_list(ccList, address);
    field("To", toList);
    if (!ccList.empty())
        field("Cc", ccList);
    field("Subject", MailMessage_EncodeHeader("Subject: ", message.subject));
    if (!sender.organization.empty())
        field("Organization", MailMessage_EncodeHeader("Organization: ", sender.organization));
    field("Date", rfc5322_date(time));
    field("X-Mailer", std::string("Trevane/") + System_OSName() + " 3.3.123 (https://trevane.invalid/)");
    field("MIME-Version", "1.0");
    char id[64];
    // Time and random number in hex, then the sender's address: time 1000 and random 0xab begin
    // the id with "<3e8.ab.".
    std::snprintf(id, sizeof id, "<%llx.%lx.", (unsigned long long)time, (unsigned long)(random & 0xffff));
    field("Message-Id", id + from[0] + ">");
    if (quoted) {
        field("Content-Type", "text/plain; charset=iso-8859-1");
        field("Content-Transfer-Encoding", "quoted-printable");
    } else {
        field("Content-Type", "text/plain; charset=us-ascii");
    }

    std::string text;
    if (quoted) {
        // Joined with bare LF, which the encoder turns into CR LF.
        std::string joined;
        for (const std::string &line : bodyLines)
            joined += line + "\n";
        text = MailMessage_QuotedPrintable(joined);
    } else {
        for (const std::string &line : bodyLines)
            text += line + "\r\n";
    }
    // Dot-stuffing over everything after DATA, then the line of its own.
    out.clear();
    std::string all = head + "\r\n" + text;
    size_t at = 0;
    while (at < all.size()) {
        // Headers and body lines all end in CR LF, and the body has at least one line, so the
        // search always succeeds. Any text added here must keep that: on a miss, end + 2 would
        // wrap round to 1 and the loop would not finish.
        size_t end = all.find("\r\n", at);
        std::string line = all.substr(at, end - at);
        // ".x" goes out as "..x" and the server takes the extra dot off; a line of a single dot
        // would otherwise end the message early.
        if (!line.empty() && line[0] == '.')
            out += '.';
        out += line + "\r\n";
        at = end + 2;
    }
    out += ".\r\n";
    return TRUE;
}

namespace {

// Calls field(name, lower-case name, decoded value) for each field of the
// query after the first "?".
template <typename Field>
void each_field(const std::string &rest, size_t query, Field field)
{
    size_t at = query + 1;
    // Equality is allowed because substr accepts the end position: a url ending in "?" gives one
    // empty pair, which is skipped.
    while (at <= rest.size()) {
        size_t amp = rest.find('&', at);
        std::string pair = rest.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        // The first "=" separates, so "subject=a=b" has the value "a=b"; without one the whole
        // pair is the name. Decoding comes after the split, so %26 and %3D in a value do not act
        // as separators.
        size_t equals = pair.find('=');
        std::string name = mailto_decode(pair.substr(0, equals));
        std::string key = name;
        std::string value = equals == std::string::npos ? "" : mailto_decode(pair.substr(equals + 1));
        for (char &c : key)
            c = char(ToLower(UBYTE(c)));
        if (!pair.empty())
            field(name, key, value);
        // Has to leave here, since npos + 1 is 0 and the scan would start over.
        if (amp == std::string::npos)
            break;
        at = amp + 1;
    }
}

bool is_header_field(const std::string &key)
{
    // Expects the lower-case key, not the name as written.
    return key == "to" || key == "cc" || key == "subject" || key == "body";
}

}  // namespace

BOOL MailMessage_ParseMailto(CONST_STRPTR url, MailMessage &out)
{
    if (!url || Strnicmp(url, "mailto:", 7) != 0)
        return FALSE;
    // Cleared after the scheme check, so a url of another kind leaves the caller's message as it
    // was.
    out = MailMessage{};
    std::string rest = url + 7;
    size_t query = rest.find('?');
    out.to = mailto_decode(rest.substr(0, query));
    if (query == std::string::npos)
        return TRUE;
    // Repeated "to" and "cc" fields add to the list, the "to" ones behind the recipients before
    // the "?". A repeated subject or body replaces the earlier one, and unknown fields are
    // ignored.
    each_field(rest, query, [&](const std::string &, const std::string &key, const std::string &value) {
        if (key == "to")
            join_list(out.to, value);
        else if (key == "cc")
            join_list(out.cc, value);
        else if (key == "subject")
            out.subject = value;
        else if (key == "body")
            out.body = value;
    });
    return TRUE;
}

std::string MailMessage_FormFields(CONST_STRPTR url, BOOL skipHeaderFields)
{
    std::string text;
    if (!url || Strnicmp(url, "mailto:", 7) != 0)
        return text;
    std::string rest = url + 7;
    size_t query = rest.find('?');
    if (query == std::string::npos)
        return text;
    // The test uses the lower-case key but the output keeps the name's own spelling: "Color=red"
    // is written as "Color=red" and a line feed, while "Subject=x" is left out when header fields
    // are skipped.
    each_field(rest, query, [&](const std::string &name, const std::string &key, const std::string &value) {
        if (!skipHeaderFields || !is_header_field(key))
            text += name + "=" + value + "\n";
    });
    return text;
}
