// links: trevane_document
// Style sheets come from pages: the scanner and parser must survive any bytes.
#include <cstdint>
#include <string>

#include "document/CSSParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    CSSParserReport report{};
    (void)CSSParser_Parse(text.c_str(), ULONG(text.size()), &report);
    return 0;
}
