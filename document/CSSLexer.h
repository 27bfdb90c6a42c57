#pragma once
// The style-sheet scanner: cuts CSS text into the tokens of the CSS level 2
// core syntax (CSSToken.h). '<!--' (with one following line feed), '-->' and
// comments are skipped. Letters match without regard to case.
// Token codes are in CSSToken.h.
// A scanner belongs to one thread at a time; any thread may make one.

#include "platform/base/Types.h"

struct CSSLexer;

// A scanner over a copy of length bytes of text (which may hold zero bytes).
// NULL when memory is short. Delete it with CSSLexer_Delete.
[[nodiscard]] CSSLexer *CSSLexer_Create(CONST_STRPTR text, ULONG length);
void CSSLexer_Delete(CSSLexer *lexer);  // NULL is ignored

// The next token code; 0 at the end of the text, and from then on. A fault of
// the scanner itself ends the text too; CSSLexer_Fault then names it.
LONG CSSLexer_Scan(CSSLexer *lexer);

// The text of the last token (owned by the scanner, valid until the next
// CSSLexer_Scan) and its length in bytes.
CONST_STRPTR CSSLexer_Text(const CSSLexer *lexer);
ULONG CSSLexer_Length(const CSSLexer *lexer);

// The report of a scanner fault that ended the text, or NULL.
CONST_STRPTR CSSLexer_Fault(const CSSLexer *lexer);
