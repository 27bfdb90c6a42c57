#pragma once
// A mail message of the internal mailer and its wire form: the header
// lines, the body as plain 7-bit text or quoted-printable ISO-8859-1, and
// the SMTP DATA payload with every line that begins with "." doubled and
// the terminating line of its own. mailto: URLs are read here too, so the
// compose window and mailto: forms share one parser.
//
// Header fields that come from outside (addresses, subject, names) may
// not hold CR or LF: such a message is refused, never sent with a header
// of someone else's making.
//
// Threads: any (nothing here keeps state).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"

// What the user wrote (or a mailto: URL preset).
struct MailMessage {
    std::string to;       // addresses separated by ","
    std::string cc;       // the same, may be empty
    std::string subject;  // ISO-8859-1
    std::string body;     // ISO-8859-1; LF, CR LF or CR line ends
};

// Who sends it (from the settings).
struct MailSender {
    std::string address;       // PREF_NET_EMAIL
    std::string realName;      // PREF_NET_REALNAME, may be empty
    std::string organization;  // PREF_NET_ORGANIZATION, may be empty
};

// A body line of quoted-printable text holds at most this many characters.
constexpr size_t MAIL_QP_LINE_MAX = 76;
// A line of plain text longer than this is sent quoted-printable (SMTP
// takes at most 998 characters and the line end).
constexpr size_t MAIL_PLAIN_LINE_MAX = 998;

/// The addresses of a list ("a@x, b@y"), trimmed; FALSE when one is empty
/// or not a plain address (no blanks, brackets, quotes, CR or LF; one "@"
/// with text on both sides). An empty list gives TRUE and no addresses.
[[nodiscard]] BOOL MailMessage_Addresses(const std::string &list, std::vector<std::string> &out);

/// The body quoted-printable (RFC 2045): CR dropped, LF as CR LF, soft
/// breaks "=" CR LF so that no line passes MAIL_QP_LINE_MAX, upper-case
/// "=XX" for every byte outside 33-60 and 62-126, for "." (so no line is a
/// lone dot) and for a blank or tab at the end of a line.
[[nodiscard]] std::string MailMessage_QuotedPrintable(const std::string &body);

/// A header text as it is when it is plain ASCII, else as RFC 2047 encoded
/// words ("=?ISO-8859-1?Q?...?=", each at most 75 characters, folded onto
/// lines of their own). prefix is the field name and ": " the first line
/// starts with, for the fold.
[[nodiscard]] std::string MailMessage_EncodeHeader(const std::string &prefix, const std::string &text);

/// The header block and body as sent after DATA, every line ended by CR LF,
/// with the dot-stuffing and the terminating "." line. time is seconds since
/// 1970 (the Date and Message-Id lines), random a 16-bit number
/// (Message-Id). FALSE with a reason in error when a header field holds CR
/// or LF or an address is bad.
[[nodiscard]] BOOL MailMessage_Build(const MailMessage &message, const MailSender &sender, int64_t time,
                                     ULONG random, std::string &out, std::string &error);

/// The fields of a mailto: URL: the addresses before "?" and the header
/// fields to, cc, subject and body (names in any case; "+" and %XX
/// decoded; further "to" fields join the addresses). FALSE when the text is
/// no mailto: URL.
[[nodiscard]] BOOL MailMessage_ParseMailto(CONST_STRPTR url, MailMessage &out);

/// The fields of a mailto: URL's query as the text of a mail from a form:
/// one "name=value" line each, decoded as MailMessage_ParseMailto does.
/// With skipHeaderFields the fields that are header fields there (to, cc,
/// subject, body) are left out. "" when there is no query.
[[nodiscard]] std::string MailMessage_FormFields(CONST_STRPTR url, BOOL skipHeaderFields);
