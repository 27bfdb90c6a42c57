#pragma once
// Test helpers: run the tokenizer over a text the way the document builder
// does (stop at the start of a token that needs more data, resume there) and
// render the tokens as readable text.

#include <cstdio>
#include <string>

#include "document/HTMLTokenizer.h"

namespace tokenstream {

// The tokenizer state the helpers read with.
inline HTMLTokState &State()
{
    static HTMLTokState state;
    return state;
}

// Text characters as themselves (others as \xNN), tags as [name ATTR=value],
// end tags as [/name], unknown tags as [?].
inline std::string RenderToken(LONG token)
{
    std::string out;
    if (token > 0 && token < 256) {
        if (token >= 32 && token < 127) {
            out += static_cast<char>(token);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(token));
            out += hex;
        }
        return out;
    }
    bool endTag = token > HTMLTAG_END;
    LONG id = endTag ? token - HTMLTAG_END : token;
    out = endTag ? "[/" : "[";
    const char *name = "?";
    for (const HTMLTagRow *row = HTMLTagTable; row->name; ++row) {
        if (row->id == id) {
            name = row->name;
            break;
        }
    }
    out += name;
    for (ULONG i = 0; i < HTMLTok_AttrCount(&State()); ++i) {
        const HTMLTokAttr *attr = HTMLTok_Attr(&State(), i);
        out += ' ';
        out += attr->name;
        out += '=';
        out += attr->value;
    }
    out += ']';
    return out;
}

struct Stream {
    std::string text;  // rendered tokens
    LONG line = 1;
};

// Tokenizes data from offset start. With final unset, more data may follow
// the end: the call stops at the start of a token that needs it and returns
// that offset (the line count as it was there). With final set, a zero byte
// inside the data is skipped and the result is the end.
inline size_t Feed(const std::string &data, size_t start, bool final, Stream &out)
{
    CONST_STRPTR base = data.c_str();
    CONST_STRPTR end = base + data.size();
    CONST_STRPTR cursor = base + start;
    // Each token consumes at least one byte, so this bounds the loop.
    for (size_t guard = 0; cursor < end && guard <= data.size(); ++guard) {
        CONST_STRPTR tokenStart = cursor;
        LONG lineAtStart = out.line;
        LONG token = HTMLTok_NextToken(&State(), &cursor, &out.line, final ? FALSE : TRUE);
        if (token == 0) {
            if (!final) {
                out.line = lineAtStart;
                return static_cast<size_t>(tokenStart - base);
            }
            if (cursor < end)
                ++cursor;
            continue;
        }
        out.text += RenderToken(token);
    }
    return static_cast<size_t>(cursor - base);
}

inline Stream Whole(const std::string &data)
{
    Stream out;
    Feed(data, 0, true, out);
    return out;
}

inline std::string Render(const std::string &data) { return Whole(data).text; }

}  // namespace tokenstream
