#pragma once
// URL utilities: splitting a URL into its parts in place, rebuilding a URL
// from parts, resolving a reference against a base (local file paths with
// their volume names included), removing dot segments, percent decoding,
// form encoding, the scheme test and reading a parameter of a header value.
//
// URLs of any length are handled: results are std::string and nothing is
// cut. Bad input gives a best-effort result, never a failure.
//
// Threads: any thread may call everything; there is no shared state.

#include <string>

#include "net/URLParts.h"
#include "platform/base/Types.h"

// The default port of a scheme (compared without regard to case): "http"
// 80, "ftp" 21, "gopher" 70, "https" 443, "telnet" 23; 0 for any other
// scheme and for NULL.
[[nodiscard]] LONG URL_DefaultPort(CONST_STRPTR scheme);

// Splits url into *parts, writing zero bytes into url (see URLParts.h).
// A "URL:" prefix is skipped; a file URL naming a host other than
// "localhost" becomes an ftp URL (its scheme text is rewritten in place).
// NULL url clears the parts.
void URL_Parse(STRPTR url, URLParts *parts);

// The URL text of the parts: scheme and ":"; with a host "//", user
// information, the host and ":port" unless the port is 0 or the scheme's
// default, then "/"; the path ("/" in front of it when there is no host and
// the parts are not relative); "?" and the query; "#" and the fragment.
[[nodiscard]] std::string URL_Compose(const URLParts *parts);

// URL_Compose of URL_Parse of a copy of url. NULL gives "".
[[nodiscard]] std::string URL_Normalize(CONST_STRPTR url);

// The absolute URL that url (absolute or relative) names when read in a
// document at base (NULL counts as ""):
// - a url with a scheme and a host is only normalised (URL_Normalize, and
//   its dot segments removed);
// - a url with another scheme than the base's and no host ("mailto:x",
//   "javascript:...") is returned as it stands;
// - any other is resolved as RFC 3986 section 5.2 does, without its strict
//   scheme rule ("http:g" in an http document is relative). File URLs keep
//   a volume name of their base path ("PROGDIR:") as the root that ".."
//   cannot climb above, and an absolute path stays on that volume; another
//   host in a file document ("//other/x") gives an ftp URL, as parsing does.
[[nodiscard]] std::string URL_Join(CONST_STRPTR base, CONST_STRPTR url);

// Removes "." and ".." segments from a path in place (RFC 3986 section
// 5.2.4), trailing ones included; ".." never climbs above the start.
// "/a/b/../c/./d" -> "/a/c/d", "/a/.." -> "/". NULL is ignored.
void URL_RemoveDotSegments(STRPTR path);

// Decodes every "%" followed by two hexadecimal digits in place; any other
// "%" stays. Returns the length of the decoded text in bytes: when it is
// less than strlen(text) afterwards, "%00" put a zero byte into it (callers
// that pass the text on as a file name or a command must refuse that).
// NULL gives 0.
LONG URL_Unescape(STRPTR text);

// The text form-encoded: ASCII letters, digits and ".", "-", "_", "@" as
// they are, a blank as "+", a newline as "%0D%0A", every other byte as "%"
// and two upper-case hexadecimal digits. NULL gives "".
[[nodiscard]] std::string URL_FormEncode(CONST_STRPTR text);

// 1 when text begins with one or more ASCII letters followed by ":", else 0.
[[nodiscard]] LONG URL_HasScheme(CONST_STRPTR text);

// Reads the parameter name of a header value ("text/html; charset=x",
// "Basic realm=\"My Realm\""): the first "name=" (name without regard to
// case) that starts the value or follows a blank, "," or ";" outside
// double quotes. A value in double quotes is taken up to the closing quote;
// any other up to white space, ";", "," or the end. Returns 1 and copies at
// most size - 2 characters and a zero byte into buffer (nothing when size
// is below 1), or 0 when there is no such parameter (buffer untouched).
LONG Header_GetParam(CONST_STRPTR value, CONST_STRPTR name, STRPTR buffer, LONG size);

// The same without a length limit: TRUE and the value in out, or FALSE.
[[nodiscard]] BOOL Header_GetParam(CONST_STRPTR value, CONST_STRPTR name, std::string &out);
