#pragma once
// The global functions whose work is text: escape and unescape (ECMA-262
// B.2.1/B.2.2 over Latin-1 text) and parseInt.
//
// Main task only; no state.

#include <string>
#include <string_view>

#include "platform/base/Types.h"

// The value of a digit in any radix up to 36 (0-9, then a/A = 10 to z/Z =
// 35); 99 for any other character.
int JSGlobal_DigitValue(char c);

// Letters, digits and @*_+-./ stay; every other character becomes %XX.
std::string JSGlobal_Escape(std::string_view text);

// %XX and %uXXXX become their character (a code above 255 becomes "?", as
// Latin-1 text cannot hold it); a % without its digits stays as it is.
std::string JSGlobal_Unescape(std::string_view text);

// The whole number at the start of the text, after white space and a sign,
// in the radix (0: 10, or 16 after 0x/0X; 16 also skips a 0x). NaN without
// digits or with a radix outside 2..36.
double JSGlobal_ParseInt(std::string_view text, LONG radix);
