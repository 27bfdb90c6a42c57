// rexxsend [PORT=name] command words...: sends one command line to the
// browser's scripting port, prints the result text (when the command set
// one) and exits with the command's RC.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/ReadArgs.h"
#include "platform/rexx/RexxPort.h"

namespace {

constexpr const char *DEFAULT_PORT = "TREVANE.1";
constexpr int TIMEOUT_MS = 10000;
// Exit codes of the tool itself (no RC came back).
constexpr int EXIT_NOPORT = 100;
constexpr int EXIT_REFUSED = 101;
constexpr int EXIT_FAILED = 102;

}  // namespace

int main(int argc, char **argv)
{
    std::string port = DEFAULT_PORT;
    int first = 1;
    if (argc > 1 && std::strncmp(argv[1], "PORT=", 5) == 0) {
        port = argv[1] + 5;
        first = 2;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: rexxsend [PORT=name] command [arguments...]\n");
        return EXIT_FAILED;
    }
    // Each argument is one word of the line, quoted where it needs to be;
    // "KEY=value" keeps its keyword.
    std::string line = argv[first];
    for (int i = first + 1; i < argc; i++) {
        std::string word = argv[i];
        size_t equals = word.find('=');
        bool keyword = equals != std::string::npos && equals > 0 &&
                       word.find_first_of(" \t\"") > equals;
        line += ' ';
        line += keyword ? word.substr(0, equals + 1) + Dos_QuoteWord(word.substr(equals + 1)) : Dos_QuoteWord(word);
    }
    LONG rc = 0;
    std::string result;
    switch (RexxPort_Send(port.c_str(), line.c_str(), &rc, &result, TIMEOUT_MS)) {
    case REXXPORT_SEND_OK:
        if (!result.empty())
            std::printf("%s\n", result.c_str());
        return int(rc);
    case REXXPORT_SEND_NOPORT:
        std::fprintf(stderr, "rexxsend: no port %s\n", port.c_str());
        return EXIT_NOPORT;
    case REXXPORT_SEND_REFUSED:
        std::fprintf(stderr, "rexxsend: %s refused the connection\n", port.c_str());
        return EXIT_REFUSED;
    default:
        std::fprintf(stderr, "rexxsend: no answer from %s\n", port.c_str());
        return EXIT_FAILED;
    }
}
