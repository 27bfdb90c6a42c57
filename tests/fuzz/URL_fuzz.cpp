// links: trevane_net
// URLs come from pages and servers: parsing, normalising and joining must
// survive any bytes.
#include <cstdint>
#include <string>

#include "net/URL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input(reinterpret_cast<const char *>(data), size);
    for (char &c : input)
        if (c == 0)
            c = '/';
    size_t cut = input.find('\n');
    std::string base = cut == std::string::npos ? "http://a/b/c/d;p?q" : input.substr(0, cut);
    std::string relative = cut == std::string::npos ? input : input.substr(cut + 1);

    std::string copy = input;
    URLParts parts{};
    URL_Parse(copy.data(), &parts);
    (void)URL_Normalize(input.c_str());
    std::string joined = URL_Join(base.c_str(), relative.c_str());
    (void)URL_Join(joined.c_str(), relative.c_str());
    return 0;
}
