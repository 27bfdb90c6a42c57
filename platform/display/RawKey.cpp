/*
 * Maps a raw key code to the unshifted character of a default layout, by range arithmetic, a
 * punctuation table and a switch, with 0 for other keys.
 */
#include "platform/display/RawKey.h"

UWORD RawKey_DefaultChar(UWORD code)
{
    // Drops the release bit, so key-up and key-down codes give the same character.
    code &= static_cast<UWORD>(~IECODE_UP_PREFIX);
    // Relies on the letter codes being consecutive in alphabetical order: RAWKEY_A + 2 gives 'c'.
    if (code >= RAWKEY_A && code <= RAWKEY_Z)
        return static_cast<UWORD>('a' + (code - RAWKEY_A));
    if (code >= RAWKEY_0 && code <= RAWKEY_9)
        return static_cast<UWORD>('0' + (code - RAWKEY_0));
    // Twelve characters in raw-code order; the range tested below must match them one for one.
    static constexpr char punctuation[] = "`-=[]\\;',./<";
    if (code >= RAWKEY_GRAVE && code <= RAWKEY_LESSGREATER)
        return static_cast<UWORD>(static_cast<unsigned char>(punctuation[code - RAWKEY_GRAVE]));
    switch (code) {
    case RAWKEY_SPACE: return ' ';
    case RAWKEY_KP_0: return '0';
    case RAWKEY_KP_1: return '1';
    case RAWKEY_KP_2: return '2';
    case RAWKEY_KP_3: return '3';
    case RAWKEY_KP_4: return '4';
    case RAWKEY_KP_5: return '5';
    case RAWKEY_KP_6: return '6';
    case RAWKEY_KP_7: return '7';
    case RAWKEY_KP_8: return '8';
    case RAWKEY_KP_9: return '9';
    case RAWKEY_KP_DECIMAL: return '.';
    case RAWKEY_KP_MULTIPLY: return '*';
    case RAWKEY_KP_DIVIDE: return '/';
    case RAWKEY_KP_MINUS: return '-';
    case RAWKEY_KP_PLUS: return '+';
    default: return 0;
    }
}
