#pragma once
// Command templates (ReadArgs). A template is a list of items separated by
// ",": NAME[=ALIAS...][/A][/K][/S][/N][/M][/F][/T].
//   /S switch: the word present sets the slot to a non-zero word
//   /T toggle: the word present flips the slot's old value (0 <-> 1)
//   /K the item must be given with its keyword ("KEY value" or "KEY=value")
//   /N number: the slot gets a pointer to a LONG
//   /M multiple: the slot gets a NULL-ended array of texts (extra positional
//      words; with later /A items the last words go to those)
//   /A required    /F the rest of the line, as it stands
// Keywords compare without regard to Latin-1 case. Words are separated by
// blanks and tabs; a word in double quotes may hold blanks, and "*"
// escapes inside quotes: *n newline, *e escape (27), *" quote, ** star.
// The line ends at a newline. A line that is only "?" prints the template
// (and RDA_ExtHelp, when set, after a second "?") and reads the answer line.
//
// The array has one word per item; slots of items not given are left as the
// caller set them. Results point into storage of the RDArgs, valid until
// FreeArgs. Any thread may call; one RDArgs is used by one thread.

#include <string>

#include "platform/base/Types.h"

struct CSource {
    STRPTR CS_Buffer;   // the text to parse; NULL: the program's command line
    LONG CS_Length;     // its length (a zero byte ends it earlier)
    LONG CS_CurChr;     // where parsing starts; set to where it stopped
};

struct RDArgs {
    CSource RDA_Source;
    IPTR RDA_DAList;      // dos layer's own (the argument storage)
    STRPTR RDA_Buffer;    // not used: storage is always the layer's own
    LONG RDA_BufSiz;
    STRPTR RDA_ExtHelp;   // extra help shown after "?" "?", or NULL
    LONG RDA_Flags;       // RDAF_ bits
    BPTR RDA_HelpInput;   // where "?" reads the answer (0: Input())
    BPTR RDA_HelpOutput;  // where "?" prints the template (0: Output())
};

constexpr LONG RDAF_NOPROMPT = 1 << 0;  // "?" is not special (a plain word)

// Parses the source (rdargs->RDA_Source, or the program's command line when
// rdargs is NULL or its CS_Buffer is NULL) against the template and fills
// array. Returns the RDArgs (rdargs itself, or a new one when rdargs is
// NULL), NULL on failure with IoErr: ERROR_BAD_TEMPLATE,
// ERROR_REQUIRED_ARG_MISSING, ERROR_TOO_MANY_ARGS, ERROR_KEY_NEEDS_ARG,
// ERROR_BAD_NUMBER, ERROR_UNMATCHED_QUOTES, ERROR_LINE_TOO_LONG (a "?"
// answer line over 4095 characters), ERROR_NO_FREE_STORE.
// On failure a caller's RDArgs still needs FreeArgs (or FreeDosObject).
[[nodiscard]] RDArgs *ReadArgs(CONST_STRPTR templ, IPTR *array, RDArgs *rdargs);

// Frees what a ReadArgs stored; frees the RDArgs itself when ReadArgs made
// it. A caller's RDArgs (AllocDosObject(DOS_RDARGS)) can be used again.
// NULL is accepted.
void FreeArgs(RDArgs *rdargs);

// Sets the program's command line from main's arguments (argv[1...]): each
// argument becomes one word, quoted (Dos_QuoteWord) when it holds blanks,
// quotes or newlines, so that it reaches ReadArgs unchanged; an argument
// "KEY=value" keeps its keyword form (only the value is quoted). Call once
// at start-up, before other threads read it; later calls replace the line.
void Dos_SetCommandLine(int argc, const char *const argv[]);
// The line made by Dos_SetCommandLine ("\n" before), ending with "\n".
CONST_STRPTR Dos_GetCommandLine();

// One word in the form ReadArgs reads back as the same text: unchanged when
// it needs no quotes, else in double quotes with "*" escapes.
std::string Dos_QuoteWord(const std::string &word);
