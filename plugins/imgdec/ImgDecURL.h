#pragma once
// URLs of the plug-in's own fetches: a picture's URL joined to the page's
// base, and whether a page may load it at all.
// Any thread; nothing is kept.

#include <string>

// url made absolute against base (NULL or "" leaves url as it is). An
// absolute url (with a scheme) is kept; "//host..." takes the base's
// scheme; "/path" its scheme and host; "?query" its path; anything else is
// taken relative to the base's directory, "." and ".." segments resolved.
std::string ImgDecURL_Join(const char *base, const char *url);

// false when a page that came over the network (http, https, ftp, gopher,
// wais) would load a local file: such pictures are refused.
bool ImgDecURL_Allowed(const char *base, const std::string &url);
