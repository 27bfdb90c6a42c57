#include "net/URL.h"

#include <cstring>
#include <vector>

#include "platform/base/Latin1.h"

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_empty(CONST_STRPTR text)
{
    return !text || !*text;
}

bool same_scheme(CONST_STRPTR a, CONST_STRPTR b)
{
    return a && b && Stricmp(a, b) == 0;
}

// A writable zero-terminated copy of a text for URL_Parse to cut up.
std::vector<char> writable_copy(CONST_STRPTR text)
{
    size_t length = text ? std::strlen(text) : 0;
    std::vector<char> copy(length + 1);
    if (length) std::memcpy(copy.data(), text, length);
    copy[length] = '\0';
    return copy;
}

// Step 6 of parsing: the fragment, then the query, split off the path.
// A path that begins with "#" becomes NULL, one that begins with "?" "".
void split_path(URLParts *parts)
{
    STRPTR path = parts->path;
    if (!path) return;
    if (STRPTR hash = std::strchr(path, '#')) {
        *hash = '\0';
        STRPTR fragment = hash + 1;
        while (*fragment == '#') ++fragment;  // "##top" names "top"
        parts->fragment = fragment;
        if (hash == path) {
            parts->path = nullptr;
            return;
        }
    }
    if (STRPTR question = std::strchr(path, '?')) {
        *question = '\0';
        parts->query = question + 1;
    }
}

// The query that follows a host ("http://h?q#f"): a "#" in it still starts
// the fragment, so the fragment is never sent to the server as query.
void split_query(STRPTR query, URLParts *parts)
{
    parts->query = query;
    if (STRPTR hash = std::strchr(query, '#')) {
        *hash = '\0';
        STRPTR fragment = hash + 1;
        while (*fragment == '#') ++fragment;
        parts->fragment = fragment;
    }
}

// Step 4: user information, the port and lower case. The host text is
// already cut off behind its end.
void split_host(STRPTR host, URLParts *parts)
{
    // The last "@" ends the user information: a host holds none.
    if (STRPTR at = std::strrchr(host, '@')) {
        *at = '\0';
        parts->user = host;
        if (STRPTR colon = std::strchr(host, ':')) {
            *colon = '\0';
            parts->password = colon + 1;
        }
        host = at + 1;
    }
    // An IPv6 literal holds colons of its own; its port follows the "]".
    STRPTR search = host;
    if (*host == '[') {
        STRPTR close = std::strchr(host, ']');
        search = close ? close : host + std::strlen(host);
    }
    if (STRPTR colon = std::strchr(search, ':')) {
        *colon = '\0';
        LONG port = 0;
        // A port above 65535 is kept (saturated, never wrapped) for the
        // connecting code to refuse; it must not turn into another port.
        for (STRPTR digit = colon + 1; is_digit(*digit); ++digit) {
            if (port > (0x7FFFFFFF - 9) / 10) {
                port = 0x7FFFFFFF;
                break;
            }
            port = port * 10 + (*digit - '0');
        }
        parts->port = port;
    }
    for (STRPTR c = host; *c; ++c) *c = static_cast<char>(ToLower(static_cast<UBYTE>(*c)));
    parts->host = host;
}

// Where the volume name of a file path ends ("PROGDIR:Docs/x" -> 8), or 0
// when the path names none: a ":" before any "/".
size_t volume_length(CONST_STRPTR path)
{
    if (!path) return 0;
    for (size_t i = 0; path[i] && path[i] != '/'; ++i) {
        if (path[i] == ':') return i > 0 ? i + 1 : 0;
    }
    return 0;
}

// Dot segments removed from a path kept without its leading "/"; for file
// URLs a volume name in front stays as the root.
std::string clean_absolute_path(CONST_STRPTR path, bool file)
{
    size_t volume = file ? volume_length(path) : 0;
    std::string work = "/";
    work.append(path ? path + volume : "");
    URL_RemoveDotSegments(work.data());
    work.resize(std::strlen(work.c_str()));
    std::string result(path ? path : "", volume);
    result.append(work, 1, std::string::npos);
    return result;
}

// RFC 3986 section 5.2.3 for a relative reference path: the base path up
// to its last "/", then the reference, then dot segments removed. Sets
// *relative when the result, like its base, does not begin with "/".
std::string merge_paths(const URLParts &base, CONST_STRPTR reference, bool file, LONG *relative)
{
    CONST_STRPTR base_path = base.path ? base.path : "";
    bool absolute = base.host != nullptr || !base.relative;
    size_t volume = file && absolute ? volume_length(base_path) : 0;

    std::string work;
    if (absolute) work = "/";
    work.append(base_path + volume);
    size_t slash = work.rfind('/');
    work.resize(slash == std::string::npos ? 0 : slash + 1);
    work.append(reference);
    URL_RemoveDotSegments(work.data());
    work.resize(std::strlen(work.c_str()));

    *relative = absolute ? 0 : 1;
    if (!absolute) return work;
    std::string result(base_path, volume);
    result.append(work, 1, std::string::npos);
    return result;
}

}  // namespace

LONG URL_DefaultPort(CONST_STRPTR scheme)
{
    static const struct {
        const char *scheme;
        LONG port;
    } defaults[] = {{"http", 80}, {"ftp", 21}, {"gopher", 70}, {"https", 443}, {"telnet", 23}};
    if (!scheme) return 0;
    for (const auto &d : defaults)
        if (Stricmp(scheme, d.scheme) == 0) return d.port;
    return 0;
}

void URL_Parse(STRPTR url, URLParts *parts)
{
    *parts = URLParts{};
    if (!url) return;
    while (is_blank(*url)) ++url;

    // 1. The scheme ends at the first ":" before any "/", "#" or "?"; a
    //    "URL:" prefix is skipped and the scan goes on behind it.
    STRPTR rest = url;
    for (STRPTR c = url; *c && *c != '/' && *c != '#' && *c != '?'; ++c) {
        if (*c != ':') continue;
        *c = '\0';
        if (Stricmp(rest, "URL") == 0) {
            rest = c + 1;
            continue;
        }
        parts->scheme = rest;
        rest = c + 1;
        break;
    }

    // 2. The host behind "//", up to the first "/", "?" or "#".
    if (rest[0] == '/' && rest[1] == '/') {
        STRPTR host = rest + 2;
        STRPTR end = host + std::strcspn(host, "/?#");
        char stop = *end;
        *end = '\0';
        split_host(host, parts);
        parts->path = end;  // "" unless a "/" follows
        if (stop == '/') {
            parts->path = end + 1;
        } else if (stop == '?') {
            split_query(end + 1, parts);
        } else if (stop == '#') {
            STRPTR fragment = end + 1;
            while (*fragment == '#') ++fragment;
            parts->fragment = fragment;
        }
    } else if (rest[0] == '/') {
        parts->path = rest + 1;
    } else {
        parts->path = rest;
        parts->relative = 1;
    }

    // 3. Without a port: a file URL of another host is fetched by ftp;
    //    then the scheme's default port.
    if (parts->scheme && parts->port == 0) {
        if (Stricmp(parts->scheme, "file") == 0 && !is_empty(parts->host) && Stricmp(parts->host, "localhost") != 0)
            std::memcpy(parts->scheme, "ftp", 4);  // "file" has room for "ftp" and its zero
        parts->port = URL_DefaultPort(parts->scheme);
    }

    split_path(parts);
}

std::string URL_Compose(const URLParts *parts)
{
    std::string out;
    if (!parts) return out;
    auto length = [](CONST_STRPTR text) { return text ? std::strlen(text) : 0; };
    out.reserve(length(parts->scheme) + length(parts->host) + length(parts->user) + length(parts->password) +
                length(parts->path) + length(parts->query) + length(parts->fragment) + 24);

    if (parts->scheme) {
        out += parts->scheme;
        out += ':';
    }
    if (parts->host) {
        out += "//";
        // A password without a user still needs its "@", or it would run
        // into the host name.
        if (parts->user || parts->password) {
            if (parts->user) out += parts->user;
            if (parts->password) {
                out += ':';
                out += parts->password;
            }
            out += '@';
        }
        out += parts->host;
        if (parts->port != 0 && parts->port != URL_DefaultPort(parts->scheme)) {
            out += ':';
            out += std::to_string(parts->port);
        }
        out += '/';
    } else if (!parts->relative && parts->path) {
        out += '/';  // "file:/etc/x" keeps its root
    }
    if (parts->path) out += parts->path;
    if (parts->query) {
        out += '?';
        out += parts->query;
    }
    if (parts->fragment) {
        out += '#';
        out += parts->fragment;
    }
    return out;
}

std::string URL_Normalize(CONST_STRPTR url)
{
    if (!url) return std::string();
    std::vector<char> copy = writable_copy(url);
    URLParts parts;
    URL_Parse(copy.data(), &parts);
    return URL_Compose(&parts);
}

std::string URL_Join(CONST_STRPTR base, CONST_STRPTR url)
{
    if (!url) url = "";
    std::vector<char> reference_text = writable_copy(url);
    URLParts reference;
    URL_Parse(reference_text.data(), &reference);
    std::vector<char> base_text = writable_copy(base);
    URLParts base_parts;
    URL_Parse(base_text.data(), &base_parts);

    // 1. A scheme and a host: absolute already, only normalised.
    if (reference.scheme && reference.host) {
        std::string path = clean_absolute_path(reference.path, same_scheme(reference.scheme, "file"));
        reference.path = path.data();
        return URL_Compose(&reference);
    }
    // 2. Another scheme than the base's: not ours to resolve.
    if (reference.scheme && !same_scheme(reference.scheme, base_parts.scheme)) return std::string(url);

    URLParts target = reference;
    target.scheme = reference.scheme ? reference.scheme : base_parts.scheme;
    bool file = same_scheme(target.scheme, "file");
    std::string path;
    char ftp_scheme[] = "ftp";

    if (reference.host) {
        // 3. An authority of its own ("//g"): its path alone. In a file
        //    document another host means ftp, as parsing the result says.
        path = clean_absolute_path(reference.path, file);
        target.path = path.data();
        target.relative = 0;
        if (file && !is_empty(target.host) && Stricmp(target.host, "localhost") != 0 && target.port == 0) {
            target.scheme = ftp_scheme;
        }
    } else {
        // 4. The base's authority.
        target.host = base_parts.host;
        target.port = base_parts.port;
        target.user = base_parts.user;
        target.password = base_parts.password;
        bool has_path = !reference.relative || !is_empty(reference.path);
        if (!has_path) {
            // 5. No path: the base's path, and its query unless there is one.
            target.path = base_parts.path;
            target.relative = base_parts.relative;
            if (!reference.query) target.query = base_parts.query;
        } else if (reference.relative) {
            // 6. A relative path: merged with the base's directory.
            path = merge_paths(base_parts, reference.path, file, &target.relative);
            target.path = path.data();
        } else {
            // 7. An absolute path; on a file URL it stays on the base's
            //    volume unless it names its own.
            CONST_STRPTR own = reference.path ? reference.path : "";
            if (file && volume_length(own) == 0 && volume_length(base_parts.path) > 0) {
                path.assign(base_parts.path, volume_length(base_parts.path));
                path += own;
                path = clean_absolute_path(path.c_str(), true);
            } else {
                path = clean_absolute_path(own, file);
            }
            target.path = path.data();
            target.relative = 0;
        }
    }
    return URL_Compose(&target);
}

void URL_RemoveDotSegments(STRPTR path)
{
    if (!path) return;
    // RFC 3986 section 5.2.4 with the input and the output in one buffer:
    // the output never grows past what has been read.
    CONST_STRPTR in = path;
    STRPTR out = path;
    auto drop_last_segment = [&] {
        while (out > path && *(out - 1) != '/') --out;
        if (out > path) --out;
    };
    while (*in) {
        if (std::strncmp(in, "../", 3) == 0) {
            in += 3;
        } else if (std::strncmp(in, "./", 2) == 0) {
            in += 2;
        } else if (std::strncmp(in, "/./", 3) == 0) {
            in += 2;
        } else if (std::strcmp(in, "/.") == 0) {
            in += 2;
            *out++ = '/';
        } else if (std::strncmp(in, "/../", 4) == 0) {
            in += 3;
            drop_last_segment();
        } else if (std::strcmp(in, "/..") == 0) {
            in += 3;
            drop_last_segment();
            *out++ = '/';
        } else if (std::strcmp(in, ".") == 0 || std::strcmp(in, "..") == 0) {
            break;
        } else {
            if (*in == '/') *out++ = *in++;
            while (*in && *in != '/') *out++ = *in++;
        }
    }
    *out = '\0';
}

LONG URL_Unescape(STRPTR text)
{
    if (!text) return 0;
    CONST_STRPTR in = text;
    STRPTR out = text;
    while (*in) {
        int high, low;
        // in[2] is read only when in[1] is a digit, so never past the end.
        if (*in == '%' && (high = hex_value(in[1])) >= 0 && (low = hex_value(in[2])) >= 0) {
            *out++ = static_cast<char>(high * 16 + low);
            in += 3;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
    return static_cast<LONG>(out - text);
}

std::string URL_FormEncode(CONST_STRPTR text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (!text) return out;
    out.reserve(std::strlen(text) * 3);
    for (CONST_STRPTR c = text; *c; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (is_ascii_letter(*c) || is_digit(*c) || byte == '.' || byte == '-' || byte == '_' || byte == '@') {
            out += *c;
        } else if (byte == ' ') {
            out += '+';
        } else if (byte == '\n') {
            out += "%0D%0A";
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

LONG URL_HasScheme(CONST_STRPTR text)
{
    if (!text || !is_ascii_letter(*text)) return 0;
    while (is_ascii_letter(*text)) ++text;
    return *text == ':' ? 1 : 0;
}

namespace {

// Finds the value of "name=" in a header value (see Header_GetParam);
// *length receives its length. NULL when absent.
CONST_STRPTR find_param(CONST_STRPTR value, CONST_STRPTR name, size_t *length)
{
    if (!value || is_empty(name)) return nullptr;
    size_t name_length = std::strlen(name);
    bool boundary = true;
    for (CONST_STRPTR c = value; *c; ++c) {
        if (*c == '"') {
            // Quoted text is a value, never the start of a parameter.
            CONST_STRPTR close = std::strchr(c + 1, '"');
            if (!close) return nullptr;
            c = close;
            boundary = false;
            continue;
        }
        if (boundary && Strnicmp(c, name, static_cast<LONG>(name_length)) == 0 && c[name_length] == '=') {
            CONST_STRPTR start = c + name_length + 1;
            if (*start == '"') {
                ++start;
                CONST_STRPTR close = std::strchr(start, '"');
                *length = close ? static_cast<size_t>(close - start) : std::strlen(start);
            } else {
                *length = std::strcspn(start, " \t\r\n;,");
            }
            return start;
        }
        boundary = is_blank(*c) || *c == ',' || *c == ';';
    }
    return nullptr;
}

}  // namespace

LONG Header_GetParam(CONST_STRPTR value, CONST_STRPTR name, STRPTR buffer, LONG size)
{
    size_t length = 0;
    CONST_STRPTR found = find_param(value, name, &length);
    if (!found) return 0;
    if (buffer && size >= 1) {
        size_t room = size >= 2 ? static_cast<size_t>(size - 2) : 0;
        if (length > room) length = room;
        std::memcpy(buffer, found, length);
        buffer[length] = '\0';
    }
    return 1;
}

BOOL Header_GetParam(CONST_STRPTR value, CONST_STRPTR name, std::string &out)
{
    size_t length = 0;
    CONST_STRPTR found = find_param(value, name, &length);
    if (!found) return FALSE;
    out.assign(found, length);
    return TRUE;
}
