#pragma once
// The HTML tokenizer: turns 8-bit text into tokens, one call a token.
//
// Tokens (HTMLTok_NextToken):
//   0            nothing can be delivered: the text ends here, or inside a
//                comment, reference or tag that more data may still finish
//   1..255       one text character, after HTMLCharMap ('<' (60) also for a
//                '<' that opens no tag)
//   256          HTMLTAG_UNKNOWN: a start or end tag missing from HTMLTagTable
//   257..338     a start tag of HTMLTagTable
//   1281..1362   the end tag of one (id + HTMLTAG_END)
// After a tag token the slots of the state (HTMLTokAttr.h) describe that tag.
//
// Text is zero-terminated; the tokenizer never reads past the zero. It keeps
// no per-document state of its own: the cursor, the line counter and the
// attribute slots (HTMLTokState) belong to the caller. One thread at a time
// per state.

#include "document/HTMLTagTable.h"
#include "document/HTMLTokAttr.h"
#include "platform/base/Types.h"

// The white space of HTML text here: blank, tab, line feed, vertical tab,
// form feed, carriage return. The no-break space (160) is not white space.
inline bool HTMLTok_IsSpace(ULONG c) { return c == ' ' || (c >= 9 && c <= 13); }

// Delivers the next token at *cursor, moves *cursor past what it consumed and
// adds the newlines it consumed to *line; a tag's attributes go into the
// slots of tok. Comments are skipped (several in a
// row in one call).
//
// moreData says whether more text may follow the terminating zero (data still
// arriving). Then a reference, tag name or comment that reaches the zero is
// incomplete: 0 is returned with *cursor at its '&' or '<' and its newlines
// not counted, so the caller calls again there once more text has arrived and
// gets what one call over the whole text would have given. Without moreData
// the text is complete: a reference is decoded from what is there, and a '<'
// whose tag name or comment the text can no longer finish is the character
// '<'. In either case a tag whose attribute list the text does not finish
// gives 0 with *cursor moved to the terminating zero (its newlines counted).
//
// A caller that goes back to where a token began must also go back to the
// line count it had there.
LONG HTMLTok_NextToken(HTMLTokState *tok, CONST_STRPTR *cursor, LONG *line, BOOL moreData);

// Decodes the character reference behind an '&' at text: "#" and up to 16
// decimal digits, "#x" and up to 15 hex digits, or a name of HTMLEntityTable;
// a ';' right behind is consumed. Numbers 1..255 give the mapped character,
// every other number a blank (32). Result: the character, or 0 when the name
// is unknown (or empty); *count receives the characters used behind the '&'.
UBYTE HTMLTok_DecodeEntity(CONST_STRPTR text, ULONG *count);

// Copies the zero-terminated input to output, replacing each decodable
// reference (an '&' not followed by white space) by its character and copying
// undecodable ones as they stand. The output is never longer than the input:
// a buffer of strlen(input) + 1 bytes suffices. output may equal input.
void HTMLTok_DecodeEntities(CONST_STRPTR input, STRPTR output);
