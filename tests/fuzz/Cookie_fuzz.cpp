// links: trevane_net
// Set-Cookie values come from any server and from scripts: parsing them,
// storing them and building the Cookie line must survive any bytes, and a
// stored cookie never carries a byte that could end a header or file line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/Cookie.h"
#include "net/Cookies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input(reinterpret_cast<const char *>(data), size);
    for (char &c : input)
        if (c == 0)
            c = ';';
    // First line: the host; the rest: the Set-Cookie value.
    size_t cut = input.find('\n');
    std::string host = cut == std::string::npos ? "www.example.com" : input.substr(0, cut);
    std::string value = cut == std::string::npos ? input : input.substr(cut + 1);

    (void)Cookie_ParseSetCookieAt(value.c_str(), host.c_str(), 1700000000, nullptr);
    std::string line;
    (void)Cookie_BuildHeaderAt(host.c_str(), "/", line, TRUE, 1700000000);
    if (!line.empty() && line.find_first_of("\r\n") != line.size() - 2)
        std::abort();
    (void)Cookie_DomainMatch(host.c_str(), value.c_str());
    (void)Cookie_PathMatch(value.c_str(), host.c_str());
    if (Cookies_Count() > 256)
        Cookies_Clear();
    return 0;
}
