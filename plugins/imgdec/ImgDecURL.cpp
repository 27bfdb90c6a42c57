/*
 * Builds one absolute URL from a page's base and a picture's URL by cutting strings, and decides
 * from the two schemes whether the load is allowed. The join splits the base into scheme, host
 * part, path and query, and the first characters of the relative URL decide which of these are
 * kept. Only paths go through the segment clean-up. No state is shared between calls.
 */
#include "plugins/imgdec/ImgDecURL.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// The length of url's scheme including its ':', or 0 without one.
size_t scheme_length(const std::string &url)
{
    for (size_t i = 0; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == ':')
            return i > 0 ? i + 1 : 0;
        // Any other character ends the search, so the ':' in "a/b:c" is not taken for a scheme's
        // end.
        if (!(std::isalnum(c) || ((c == '+' || c == '-' || c == '.') && i > 0)))
            return 0;
    }
    return 0;
}

std::string lower_scheme(const std::string &url)
{
    std::string scheme = url.substr(0, scheme_length(url));
    for (char &c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// Resolves "." and ".." segments of a path that starts with '/'.
std::string clean_path(const std::string &path)
{
    std::vector<std::string> parts;
    size_t at = 1;
    bool trailing = false;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(at, end - at);
        // A final "." or ".." names a directory, so "/a/b/.." has to give "/a/", not "/a".
        trailing = end == path.size() && (part == "." || part == "..");
        if (part == "..") {
            // A ".." above the root is dropped: "/../x" gives "/x".
            if (!parts.empty())
                parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string &part : parts)
        out += "/" + part;
    if (trailing || out.empty())
        out += "/";
    return out;
}

}  // namespace

std::string ImgDecURL_Join(const char *base, const char *url)
{
    std::string relative = url ? url : "";
    if (!base || !*base || scheme_length(relative))
        return relative;
    std::string b = base;
    size_t hash = b.find('#');
    if (hash != std::string::npos)
        b.resize(hash);
    size_t schemeEnd = scheme_length(b);
    if (relative.compare(0, 2, "//") == 0)
        return b.substr(0, schemeEnd) + relative;
    size_t pathStart = schemeEnd;
    if (b.compare(schemeEnd, 2, "//") == 0) {
        pathStart = b.find_first_of("/?", schemeEnd + 2);
        if (pathStart == std::string::npos)
            pathStart = b.size();
    }
    std::string authority = b.substr(0, pathStart);
    std::string path = b.substr(pathStart);
    size_t query = path.find('?');
    std::string pathOnly = query == std::string::npos ? path : path.substr(0, query);
    if (relative.empty())
        return b;
    if (relative[0] == '?')
        return authority + pathOnly + relative;
    if (relative[0] == '#')
        return b + relative;
    std::string tail;
    size_t cut = relative.find_first_of("?#");
    if (cut != std::string::npos) {
        tail = relative.substr(cut);
        relative.resize(cut);
    }
    std::string joined;
    if (relative[0] == '/') {
        joined = relative;
    } else {
        size_t slash = pathOnly.rfind('/');
        std::string dir = slash == std::string::npos ? "/" : pathOnly.substr(0, slash + 1);
        joined = dir + relative;
    }
    return authority + clean_path(joined) + tail;
}

bool ImgDecURL_Allowed(const char *base, const std::string &url)
{
    // Without a base there is no page to judge by, and only "file:" URLs are restricted.
    if (!base || lower_scheme(url) != "file:")
        return true;
    std::string from = lower_scheme(base);
    return !(from == "http:" || from == "https:" || from == "ftp:" || from == "gopher:" || from == "wais:");
}
