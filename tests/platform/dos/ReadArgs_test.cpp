/*
 * Checks ReadArgs, which sorts the words of a command line into slots laid out by a template. For
 * the table, parse() runs one line and turns each slot into a string by a kind letter, so that
 * rows compare as plain text. The later tests fill an RDArgs record by hand to check what carries
 * over between calls: the read position, a toggle's starting value and the record itself. Others
 * cover the "?" prompt, the program's own arguments and quoting. Results are read before the
 * record or its arguments are freed, since the slots hold pointers.
 */
#include "platform/dos/ReadArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DosTestDir.h"
#include "platform/dos/DosError.h"
#include "platform/dos/DosObject.h"
#include "platform/dos/File.h"

namespace {

// Put into the slots beforehand; a slot that still holds it was not written by ReadArgs and is
// shown as "~". An absent switch therefore shows "~", not "0".
constexpr IPTR UNTOUCHED = 0xDEADBEEF;

// Slot kinds: s switch, t text, n number, m texts, x numbers.
std::string show_slot(char kind, IPTR value)
{
    if (value == UNTOUCHED)
        return "~";
    // A text slot holds the string pointer itself, but a number slot holds a pointer to a LONG,
    // which is why 'n' dereferences.
    switch (kind) {
    case 's': return value ? "1" : "0";
    case 't': return reinterpret_cast<const char *>(value);
    case 'n': return "#" + std::to_string(*reinterpret_cast<const LONG *>(value));
    case 'm':
    case 'x': {
        std::string out = "[";
        // The list ends with a null pointer. For 'x' the items point to LONGs, so 1, 2 and -3 come
        // out as "[1,2,-3]".
        auto **items = reinterpret_cast<char **>(value);
        for (int i = 0; items[i]; ++i) {
            if (i)
                out += ",";
            out += kind == 'm' ? std::string(items[i]) : std::to_string(*reinterpret_cast<LONG *>(items[i]));
        }
        return out + "]";
    }
    }
    return "?";
}

// An error of 0 means success; after a failure slots stays empty.
struct ParseResult {
    LONG error = 0;
    std::vector<std::string> slots;
};

ParseResult parse(const char *templ, const std::string &kinds, const std::string &line)
{
    ParseResult result;
    // The extra element keeps data() pointing at real storage even for the empty template.
    std::vector<IPTR> array(kinds.size() + 1, UNTOUCHED);
    auto *rdargs = static_cast<RDArgs *>(AllocDosObject(DOS_RDARGS, nullptr));
    // The source buffer is not const, so the line is copied; the copy lives until the slots have
    // been shown.
    std::string text = line;
    rdargs->RDA_Source.CS_Buffer = text.data();
    rdargs->RDA_Source.CS_Length = static_cast<LONG>(text.size());
    if (ReadArgs(templ, array.data(), rdargs)) {
        for (size_t i = 0; i < kinds.size(); ++i)
            result.slots.push_back(show_slot(kinds[i], array[i]));
    } else {
        // Taken before the record is freed, as later calls may set another code.
        result.error = IoErr();
    }
    FreeDosObject(DOS_RDARGS, rdargs);
    return result;
}

// kinds has one letter for each template item, in the same order, and slots lists the expected
// texts in that order too.
struct Case {
    const char *templ;
    const char *kinds;
    const char *line;
    LONG error;
    std::vector<std::string> slots;
};

// URL/M is the only item here that takes bare words; the rest are switches or need their keyword.
// "=" gives an item a second name, so ICONIFY and ICONIFIED set the same slot. A quoted "ICONIFY"
// is an ordinary word and lands in URL. Inside quotes "*" escapes: "*n" is a newline, "*e" the
// escape character, "**" a star; outside quotes it is a plain star.
const char *const START = "ICONIFIED=ICONIFY/S,URL/M,MIMETYPE=MT/K,CONFIG=PREFS/K,NOSPLASHWIN/S,URLTESTFILE/K";
const char *const LOADURL = "WIN/N/K,URL/K,NEW=NEWWIN/S,RELOAD/S,FORCE/S";

// An argument must follow its "=" directly: "CONFIG= x" fails, while CONFIG="" gives an empty
// text. A required item behind a /M item takes the last word back from it, so "a b c" for
// "FROM/M/A,TO/A" becomes [a,b] and c, and a lone "a" is too few. /F takes the rest of the line
// with its quotes and inner blanks, but without the blank at the end.
const Case cases[] = {
    // The program's start-up template.
    {START, "smttst", "", 0, {"~", "~", "~", "~", "~", "~"}},
    {START, "smttst", "ICONIFY http://a b.html", 0, {"1", "[http://a,b.html]", "~", "~", "~", "~"}},
    {START, "smttst", "iconified ICONIFY", 0, {"1", "~", "~", "~", "~", "~"}},
    {START, "smttst", "prefs=my.prefs NOSPLASHWIN", 0, {"~", "~", "~", "my.prefs", "1", "~"}},
    {START, "smttst", "CONFIG \"a b.prefs\" x", 0, {"~", "[x]", "~", "a b.prefs", "~", "~"}},
    {START, "smttst", "CONFIG=\"a b\"", 0, {"~", "~", "~", "a b", "~", "~"}},
    {START, "smttst", "MT text/html urltestfile=f.txt", 0, {"~", "~", "text/html", "~", "~", "f.txt"}},
    {START, "smttst", "\"ICONIFY\"", 0, {"~", "[ICONIFY]", "~", "~", "~", "~"}},
    {START, "smttst", "http://x/?a=b", 0, {"~", "[http://x/?a=b]", "~", "~", "~", "~"}},
    {START, "smttst", "\"a*\"b*nc**d*ee\"", 0, {"~", "[a\"b\nc*d\x1b" "e]", "~", "~", "~", "~"}},
    {START, "smttst", "a*b", 0, {"~", "[a*b]", "~", "~", "~", "~"}},
    {START, "smttst", "one\ntwo", 0, {"~", "[one]", "~", "~", "~", "~"}},
    {START, "smttst", "CONFIG", ERROR_KEY_NEEDS_ARG, {}},
    {START, "smttst", "CONFIG=", ERROR_KEY_NEEDS_ARG, {}},
    {START, "smttst", "CONFIG=\"\"", 0, {"~", "~", "~", "", "~", "~"}},
    {START, "smttst", "CONFIG= x", ERROR_KEY_NEEDS_ARG, {}},
    {START, "smttst", "\"unterminated", ERROR_UNMATCHED_QUOTES, {}},
    // A scripting command with numbers and switches only.
    {LOADURL, "ntsss", "WIN 3 URL=http://x NEWWIN", 0, {"#3", "http://x", "1", "~", "~"}},
    {LOADURL, "ntsss", "win=-7 reload force", 0, {"#-7", "~", "~", "1", "1"}},
    {LOADURL, "ntsss", "WIN=abc", ERROR_BAD_NUMBER, {}},
    {LOADURL, "ntsss", "WIN 99999999999", ERROR_BAD_NUMBER, {}},
    {LOADURL, "ntsss", "WIN 3x", ERROR_BAD_NUMBER, {}},
    {LOADURL, "ntsss", "http://x", ERROR_TOO_MANY_ARGS, {}},
    {LOADURL, "ntsss", "WIN", ERROR_KEY_NEEDS_ARG, {}},
    // Required arguments.
    {"URL/A,NEW=NEWWIN/S", "ts", "", ERROR_REQUIRED_ARG_MISSING, {}},
    {"URL/A,NEW=NEWWIN/S", "ts", "NEW", ERROR_REQUIRED_ARG_MISSING, {}},
    {"URL/A,NEW=NEWWIN/S", "ts", "x NEW", 0, {"x", "1"}},
    {"URL/A,NEW=NEWWIN/S", "ts", "a b", ERROR_TOO_MANY_ARGS, {}},
    {"URL/A/K", "t", "x", ERROR_TOO_MANY_ARGS, {}},
    {"URL/A/K", "t", "url x", 0, {"x"}},
    // Multiple with a required item behind it.
    {"FROM/M/A,TO/A", "mt", "a b c", 0, {"[a,b]", "c"}},
    {"FROM/M/A,TO/A", "mt", "a", ERROR_REQUIRED_ARG_MISSING, {}},
    {"FROM/M/A,TO/A", "mt", "", ERROR_REQUIRED_ARG_MISSING, {}},
    {"FROM/M,TO/K", "mt", "a TO b c", 0, {"[a,c]", "b"}},
    {"NUMS/M/N", "x", "1 2 -3", 0, {"[1,2,-3]"}},
    {"NUMS/M/N", "x", "1 x", ERROR_BAD_NUMBER, {}},
    // Rest of the line.
    {"CMD/F", "t", "say  hello  \"w\" ", 0, {"say  hello  \"w\""}},
    {"NAME/A,REST/F", "tt", "n the rest", 0, {"n", "the rest"}},
    {"NAME/K,REST/F", "tt", "REST=x y NAME z", 0, {"~", "x y NAME z"}},
    // Template faults and the empty template.
    {"A/Q", "t", "x", ERROR_BAD_TEMPLATE, {}},
    {"=X", "t", "x", ERROR_BAD_TEMPLATE, {}},
    {"", "", "", 0, {}},
    {"", "", "x", ERROR_TOO_MANY_ARGS, {}},
};

class ReadArgsTable : public ::testing::TestWithParam<Case> {};

TEST_P(ReadArgsTable, GivesTheSlotsOrTheError)
{
    const Case &c = GetParam();
    ParseResult result = parse(c.templ, c.kinds, c.line);
    EXPECT_EQ(result.error, c.error) << c.templ << " / " << c.line;
    // Slots are compared only on success, as a failed parse fills none.
    if (c.error == 0) {
        EXPECT_EQ(result.slots, c.slots) << c.templ << " / " << c.line;
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, ReadArgsTable, ::testing::ValuesIn(cases));

TEST(ReadArgs, FaultTextsOfItsErrors)
{
    struct {
        LONG code;
        const char *text;
    } texts[] = {
        {ERROR_REQUIRED_ARG_MISSING, "Trevane PPC: required argument missing"},
        {ERROR_TOO_MANY_ARGS, "Trevane PPC: too many arguments"},
        {ERROR_BAD_NUMBER, "Trevane PPC: bad number"},
        {ERROR_KEY_NEEDS_ARG, "Trevane PPC: keyword needs an argument"},
        {ERROR_LINE_TOO_LONG, "Trevane PPC: line too long"},
        {ERROR_BAD_TEMPLATE, "Trevane PPC: bad template"},
    };
    for (const auto &t : texts) {
        char buffer[100];
        // Fault returns the length of the text without its terminating zero.
        LONG n = Fault(t.code, "Trevane PPC", buffer, sizeof buffer);
        EXPECT_STREQ(buffer, t.text);
        EXPECT_EQ(n, static_cast<LONG>(strlen(t.text)));
    }
    char small[8];
    // 8 bytes hold 7 characters and the zero, so "too many arguments" is cut to "too man". Without
    // a header there is no ": " in front either.
    EXPECT_EQ(Fault(ERROR_TOO_MANY_ARGS, nullptr, small, sizeof small), 7);
    EXPECT_STREQ(small, "too man");
}

TEST(ReadArgs, ARecordMadeByReadArgsCanBeUsedAgain)
{
    char first[] = "one";
    // Without a record ReadArgs reads the program's command line. It is emptied here, and the call
    // still succeeds because WORD is not required.
    Dos_SetCommandLine(0, nullptr);
    IPTR array[1] = {0};
    RDArgs *rdargs = ReadArgs("WORD", array, nullptr);
    ASSERT_TRUE(rdargs);
    // Points the record at a new line: buffer, length and a read position of 0.
    rdargs->RDA_Source = {first, 3, 0};
    ASSERT_EQ(ReadArgs("WORD", array, rdargs), rdargs);
    EXPECT_STREQ(reinterpret_cast<char *>(array[0]), "one");
    FreeArgs(rdargs);  // frees the record too: ReadArgs made it
}

TEST(ReadArgs, ToggleFlipsTheCallersValue)
{
    for (IPTR initial : {IPTR(0), IPTR(1)}) {
        // /T reads the slot before writing it, so the slot must hold a proper value: 0 becomes
        // nonzero and 1 becomes 0.
        IPTR array[1] = {initial};
        auto *rdargs = static_cast<RDArgs *>(AllocDosObject(DOS_RDARGS, nullptr));
        char line[] = "VERBOSE";
        rdargs->RDA_Source = {line, 7, 0};
        ASSERT_TRUE(ReadArgs("VERBOSE/T", array, rdargs));
        EXPECT_EQ(array[0] != 0, initial == 0);
        FreeDosObject(DOS_RDARGS, rdargs);
    }
}

TEST(ReadArgs, SourceLinesAreReadOneAfterTheOther)
{
    char text[] = "first\nsecond";
    auto *rdargs = static_cast<RDArgs *>(AllocDosObject(DOS_RDARGS, nullptr));
    rdargs->RDA_Source = {text, static_cast<LONG>(strlen(text)), 0};
    IPTR array[1] = {0};
    ASSERT_TRUE(ReadArgs("WORD/A", array, rdargs));
    EXPECT_STREQ(reinterpret_cast<char *>(array[0]), "first");
    // "first" fills positions 0 to 4 and its newline is position 5, so the next call starts at 6.
    EXPECT_EQ(rdargs->RDA_Source.CS_CurChr, 6);
    // Frees the results but leaves the record, which came from AllocDosObject, with its read
    // position. The next ReadArgs goes on from there.
    FreeArgs(rdargs);
    array[0] = 0;
    ASSERT_TRUE(ReadArgs("WORD/A", array, rdargs));
    EXPECT_STREQ(reinterpret_cast<char *>(array[0]), "second");
    FreeDosObject(DOS_RDARGS, rdargs);
}

// Reads through the DOS calls; a file that can't be opened gives an empty string. The loop ends on
// 0 at the end of the file and on a negative result for an error.
std::string read_all(const std::string &path)
{
    std::string out;
    BPTR file = Open(path.c_str(), MODE_OLDFILE);
    if (!file)
        return out;
    char buffer[256];
    LONG n;
    while ((n = Read(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    Close(file);
    return out;
}

TEST(ReadArgs, QuestionMarkShowsTheTemplateAndReadsTheAnswer)
{
    DosTestDir dir;
    ASSERT_TRUE(dir.ok());
    // The prompt is the template followed by ": ". Answering "?" again prints the extended help
    // and then a second prompt, so that round needs two lines of input.
    struct {
        const char *answer;
        const char *extHelp;
        const char *expectOutput;
        const char *expectUrl;
    } rounds[] = {
        {"http://y\n", nullptr, "URL/A,NEW/S: ", "http://y"},
        {"?\nhttp://z\n", "Opens a page.", "URL/A,NEW/S: Opens a page.\nURL/A,NEW/S: ", "http://z"},
    };
    for (const auto &round : rounds) {
        BPTR in = Open((dir / "in").c_str(), MODE_NEWFILE);
        FPuts(in, round.answer);
        // Writing left the position at the end of the file, so it goes back to the start for
        // ReadArgs to find the answer.
        Seek(in, 0, OFFSET_BEGINNING);
        // MODE_NEWFILE starts with an empty file, so the second round does not see the output of
        // the first.
        BPTR out = Open((dir / "out").c_str(), MODE_NEWFILE);
        auto *rdargs = static_cast<RDArgs *>(AllocDosObject(DOS_RDARGS, nullptr));
        char line[] = "?";
        // A line of just "?" makes ReadArgs prompt on RDA_HelpOutput and parse the answer from
        // RDA_HelpInput instead.
        rdargs->RDA_Source = {line, 1, 0};
        rdargs->RDA_HelpInput = in;
        rdargs->RDA_HelpOutput = out;
        rdargs->RDA_ExtHelp = const_cast<STRPTR>(round.extHelp);
        IPTR array[2] = {0, 0};
        ASSERT_TRUE(ReadArgs("URL/A,NEW/S", array, rdargs));
        EXPECT_STREQ(reinterpret_cast<char *>(array[0]), round.expectUrl);
        FreeDosObject(DOS_RDARGS, rdargs);
        Close(in);
        // The output must be closed before it is read back, as it may still sit in a buffer and
        // the new file is open for exclusive use.
        Close(out);
        EXPECT_EQ(read_all(dir / "out"), round.expectOutput);
    }
}

TEST(ReadArgs, AnOverlongHelpAnswerIsAnError)
{
    DosTestDir dir;
    BPTR in = Open((dir / "in").c_str(), MODE_NEWFILE);
    // 5000 characters without a newline are more than the help answer may hold; the call has to
    // fail and not cut the text short.
    std::string big(5000, 'x');
    FPuts(in, big.c_str());
    Seek(in, 0, OFFSET_BEGINNING);
    BPTR out = Open((dir / "out").c_str(), MODE_NEWFILE);
    auto *rdargs = static_cast<RDArgs *>(AllocDosObject(DOS_RDARGS, nullptr));
    char line[] = "?";
    rdargs->RDA_Source = {line, 1, 0};
    rdargs->RDA_HelpInput = in;
    rdargs->RDA_HelpOutput = out;
    IPTR array[1] = {0};
    EXPECT_FALSE(ReadArgs("URL/A", array, rdargs));
    EXPECT_EQ(IoErr(), ERROR_LINE_TOO_LONG);
    FreeDosObject(DOS_RDARGS, rdargs);
    Close(in);
    Close(out);
}

TEST(ReadArgs, ProgramArgumentsArriveUnchanged)
{
    const char *argv[] = {"trevane", "a b", "CONFIG=x y", "\"q\"", "*", "", "plain", "tab\there", "new\nline", nullptr};
    // The count of 9 includes the program name, which does not become an argument.
    Dos_SetCommandLine(9, argv);
    IPTR array[2] = {0, 0};
    RDArgs *rdargs = ReadArgs("URL/M,CONFIG/K", array, nullptr);
    ASSERT_TRUE(rdargs);
    // Quotes and stars arrive as plain characters, the blank in "a b" does not split it, and the
    // empty argument stays as the gap between two commas. "CONFIG=x y" is still recognised as a
    // keyword, with "x y" as its value.
    EXPECT_EQ(show_slot('m', array[0]), "[a b,\"q\",*,,plain,tab\there,new\nline]");
    EXPECT_STREQ(reinterpret_cast<char *>(array[1]), "x y");
    FreeArgs(rdargs);
    const char *none[] = {"trevane", nullptr};
    Dos_SetCommandLine(1, none);
    // Without arguments the command line is just the newline that ends it.
    EXPECT_STREQ(Dos_GetCommandLine(), "\n");
}

TEST(ReadArgs, QuoteWordRoundTrips)
{
    // The words contain what quoting has to protect: blanks, quotes, stars, the escape character
    // and a newline. The empty word must survive too, since W/A would otherwise be reported
    // missing.
    for (const char *word : {"plain", "a b", "\"", "**", "x*\"y", "", "\x1b", "new\nline"}) {
        std::string line = Dos_QuoteWord(word);
        std::vector<IPTR> array(1, 0);
        auto *rdargs = static_cast<RDArgs *>(AllocDosObject(DOS_RDARGS, nullptr));
        // CS_Buffer points into line, which therefore has to live until ReadArgs is done with it.
        rdargs->RDA_Source = {line.data(), static_cast<LONG>(line.size()), 0};
        ASSERT_TRUE(ReadArgs("W/A", array.data(), rdargs)) << word;
        EXPECT_STREQ(reinterpret_cast<char *>(array[0]), word);
        FreeDosObject(DOS_RDARGS, rdargs);
    }
}

}  // namespace
