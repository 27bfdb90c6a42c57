// links: trevane_document
// Feeds arbitrary bytes to the tokenizer whole and in two portions; both
// must give the same tokens, and nothing may read outside the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/HTMLTokenizer.h"

namespace {

// The tokenizer state these read with (each program its own).
HTMLTokState tok;

std::vector<LONG> tokens(const std::string &text, size_t split)
{
    std::vector<LONG> out;
    std::string buffer = text.substr(0, split);
    size_t offset = 0;
    LONG line = 0;
    bool more = split < text.size();
    for (int guard = 0; guard < 1 << 20; ++guard) {
        CONST_STRPTR start = buffer.c_str() + offset;
        CONST_STRPTR cursor = start;
        LONG line_before = line;
        LONG token = HTMLTok_NextToken(&tok, &cursor, &line, more);
        if (token) {
            out.push_back(token);
            offset = size_t(cursor - buffer.c_str());
        } else if (more) {
            // As the document builder does: stop at the token's start and
            // go on from there once the rest has arrived.
            line = line_before;
            buffer += text.substr(split);
            more = false;
        } else {
            break;
        }
    }
    out.push_back(line);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = HTMLTok_Init(&tok);
    if (!ready || size < 1)
        return 0;
    // Text stops at a zero byte, so keep the input free of them.
    std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    for (char &c : text)
        if (c == 0)
            c = ' ';
    size_t split = text.empty() ? 0 : data[0] % (text.size() + 1);
    if (tokens(text, text.size()) != tokens(text, split))
        abort();
    return 0;
}
