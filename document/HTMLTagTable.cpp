/*
 * Maps tag names to token numbers through a hash index built once, on the first look-up that gets
 * past the length test. A look-up hashes the name, walks the index from that slot and compares the
 * rows it meets until one matches or a free slot shows that the name is missing. The index is
 * derived from the table, so a new row needs no second entry, but the closing row without a name
 * must stay last because building stops there.
 */
#include "document/HTMLTagTable.h"

#include <cstring>

// Ordered by ascending name length.
const HTMLTagRow HTMLTagTable[81] = {
    {"b", 1, 263},
    {"i", 1, 264},
    {"s", 1, 268},
    {"a", 1, 271},
    {"p", 1, 277},
    {"u", 1, 320},
    {"h1", 2, 257},
    {"h2", 2, 258},
    {"h3", 2, 259},
    {"h4", 2, 260},
    {"h5", 2, 261},
    {"h6", 2, 262},
    {"tt", 2, 265},
    {"hr", 2, 270},
    {"br", 2, 273},
    {"ul", 2, 275},
    {"li", 2, 276},
    {"ol", 2, 280},
    {"dl", 2, 282},
    {"dt", 2, 283},
    {"dd", 2, 284},
    {"tr", 2, 291},
    {"td", 2, 292},
    {"th", 2, 293},
    {"em", 2, 295},
    {"pre", 3, 274},
    {"dir", 3, 279},
    {"img", 3, 281},
    {"map", 3, 301},
    {"xmp", 3, 304},
    {"div", 3, 315},
    {"big", 3, 317},
    {"del", 3, 331},
    {"ins", 3, 332},
    {"kbd", 3, 335},
    {"dfn", 3, 337},
    {"var", 3, 338},
    {"menu", 4, 278},
    {"form", 4, 285},
    {"body", 4, 297},
    {"nobr", 4, 300},
    {"area", 4, 302},
    {"base", 4, 303},
    {"font", 4, 311},
    {"span", 4, 316},
    {"meta", 4, 319},
    {"code", 4, 333},
    {"samp", 4, 334},
    {"cite", 4, 336},
    {"title", 5, 272},
    {"image", 5, 281},
    {"input", 5, 286},
    {"table", 5, 290},
    {"frame", 5, 306},
    {"small", 5, 318},
    {"param", 5, 322},
    {"embed", 5, 323},
    {"style", 5, 325},
    {"strong", 6, 267},
    {"center", 6, 269},
    {"centre", 6, 269},
    {"button", 6, 287},
    {"select", 6, 288},
    {"option", 6, 289},
    {"script", 6, 312},
    {"applet", 6, 321},
    {"strike", 6, 330},
    {"address", 7, 296},
    {"isindex", 7, 299},
    {"listing", 7, 305},
    {"caption", 7, 307},
    {"noembed", 7, 327},
    {"comment", 7, 328},
    {"textarea", 8, 294},
    {"colgroup", 8, 308},
    {"frameset", 8, 313},
    {"noframes", 8, 314},
    {"noscript", 8, 326},
    {"basefont", 8, 329},
    {"blockquote", 10, 266},
    {nullptr, 32767, 0},
};

namespace {

// The length of "blockquote". A longer name added to the table would be refused before hashing
// unless this grows with it.
constexpr ULONG longest_name = 10;

}  // namespace

namespace {

// The rows by a hash of the name, open addressing over a table three times
// the rows: a look-up costs the hash and mostly one compare.
constexpr ULONG index_slots = 256;

// Needs a length of at least 1, since it reads the last character. The second character counts
// only from three letters on; in a two-letter name it is the last one already. "h1" gives 74 +
// 1144 + 245 = 1463, which the mask turns into slot 183.
ULONG hash_of(const UBYTE *name, ULONG length)
{
    return (length * 37u + name[0] * 11u + name[length - 1] * 5u + (length > 2 ? name[1] : 0u)) & (index_slots - 1);
}

struct TagIndex {
    // The 80 named rows are stored as 1 to 80, which fits a byte and keeps 0 for free slots. The
    // free slots also end the probing for a missing name.
    UBYTE rows[index_slots] = {};  // row + 1; 0: free

    TagIndex()
    {
        for (ULONG row = 0; HTMLTagTable[row].name; ++row) {
            ULONG slot = hash_of(reinterpret_cast<const UBYTE *>(HTMLTagTable[row].name), HTMLTagTable[row].length);
            // Names with the same hash move on to the next free slot, wrapping from 255 to 0; the
            // look-up must step in the same way to find them.
            while (rows[slot])
                slot = (slot + 1) & (index_slots - 1);
            rows[slot] = static_cast<UBYTE>(row + 1);
        }
    }
};

const TagIndex &tag_index()
{
    static const TagIndex index;
    return index;
}

}  // namespace

LONG HTMLTagTable_Lookup(const UBYTE *name, ULONG length)
{
    if (length == 0 || length > longest_name)
        return HTMLTAG_UNKNOWN;
    const TagIndex &index = tag_index();
    for (ULONG slot = hash_of(name, length); index.rows[slot]; slot = (slot + 1) & (index_slots - 1)) {
        const HTMLTagRow &row = HTMLTagTable[index.rows[slot] - 1];
        if (row.length == length && std::memcmp(row.name, name, length) == 0)
            return row.id;
    }
    return HTMLTAG_UNKNOWN;
}
