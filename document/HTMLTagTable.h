#pragma once
// The tags the tokenizer knows by name, with the token numbers it gives them.
// A start tag delivers its id (257..338), an end tag id + HTMLTAG_END, and a
// tag missing from the table HTMLTAG_UNKNOWN for start and end alike.
// Ids 298, 309, 310 and 324 have no name; "img"/"image" and
// "center"/"centre" share one id. Read-only data: any thread may read it.

#include "platform/base/Types.h"

enum HTMLTagId : LONG {
    HTMLTAG_UNKNOWN = 256,
    HTMLTAG_H1 = 257,
    HTMLTAG_H2 = 258,
    HTMLTAG_H3 = 259,
    HTMLTAG_H4 = 260,
    HTMLTAG_H5 = 261,
    HTMLTAG_H6 = 262,
    HTMLTAG_B = 263,
    HTMLTAG_I = 264,
    HTMLTAG_TT = 265,
    HTMLTAG_BLOCKQUOTE = 266,
    HTMLTAG_STRONG = 267,
    HTMLTAG_S = 268,
    HTMLTAG_CENTER = 269,
    HTMLTAG_HR = 270,
    HTMLTAG_A = 271,
    HTMLTAG_TITLE = 272,
    HTMLTAG_BR = 273,
    HTMLTAG_PRE = 274,
    HTMLTAG_UL = 275,
    HTMLTAG_LI = 276,
    HTMLTAG_P = 277,
    HTMLTAG_MENU = 278,
    HTMLTAG_DIR = 279,
    HTMLTAG_OL = 280,
    HTMLTAG_IMG = 281,
    HTMLTAG_DL = 282,
    HTMLTAG_DT = 283,
    HTMLTAG_DD = 284,
    HTMLTAG_FORM = 285,
    HTMLTAG_INPUT = 286,
    HTMLTAG_BUTTON = 287,
    HTMLTAG_SELECT = 288,
    HTMLTAG_OPTION = 289,
    HTMLTAG_TABLE = 290,
    HTMLTAG_TR = 291,
    HTMLTAG_TD = 292,
    HTMLTAG_TH = 293,
    HTMLTAG_TEXTAREA = 294,
    HTMLTAG_EM = 295,
    HTMLTAG_ADDRESS = 296,
    HTMLTAG_BODY = 297,
    HTMLTAG_ISINDEX = 299,
    HTMLTAG_NOBR = 300,
    HTMLTAG_MAP = 301,
    HTMLTAG_AREA = 302,
    HTMLTAG_BASE = 303,
    HTMLTAG_XMP = 304,
    HTMLTAG_LISTING = 305,
    HTMLTAG_FRAME = 306,
    HTMLTAG_CAPTION = 307,
    HTMLTAG_COLGROUP = 308,
    HTMLTAG_FONT = 311,
    HTMLTAG_SCRIPT = 312,
    HTMLTAG_FRAMESET = 313,
    HTMLTAG_NOFRAMES = 314,
    HTMLTAG_DIV = 315,
    HTMLTAG_SPAN = 316,
    HTMLTAG_BIG = 317,
    HTMLTAG_SMALL = 318,
    HTMLTAG_META = 319,
    HTMLTAG_U = 320,
    HTMLTAG_APPLET = 321,
    HTMLTAG_PARAM = 322,
    HTMLTAG_EMBED = 323,
    HTMLTAG_STYLE = 325,
    HTMLTAG_NOSCRIPT = 326,
    HTMLTAG_NOEMBED = 327,
    HTMLTAG_COMMENT = 328,
    HTMLTAG_BASEFONT = 329,
    HTMLTAG_STRIKE = 330,
    HTMLTAG_DEL = 331,
    HTMLTAG_INS = 332,
    HTMLTAG_CODE = 333,
    HTMLTAG_SAMP = 334,
    HTMLTAG_KBD = 335,
    HTMLTAG_CITE = 336,
    HTMLTAG_DFN = 337,
    HTMLTAG_VAR = 338,
    HTMLTAG_END = 1024,  // added to an id for its end tag
};

// One row: lower-case name, its length, its id. The table is ordered by
// ascending name length and closed by a row of length 32767 and id 0.
struct HTMLTagRow {
    CONST_STRPTR name;
    UWORD length;
    UWORD id;
};

// The 80 named rows and the closing row.
extern const HTMLTagRow HTMLTagTable[81];

// The id of a lower-case tag name of the given length, or HTMLTAG_UNKNOWN.
// The name need not be zero-terminated.
LONG HTMLTagTable_Lookup(const UBYTE *name, ULONG length);
