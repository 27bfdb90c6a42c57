// The link hand-off: telnet:, mailto: and news: links to their programs or
// to the compose window.

#include "ui/LinkHandOff.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "browser/BrowserClass.h"
#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/MailMessage.h"
#include "net/PostData.h"
#include "platform/dos/Path.h"
#include "platform/dos/Run.h"
#include "platform/dos/Var.h"
#include "platform/mui/Requester.h"
#include "ui/MailWindowClass.h"

namespace {

// The link texts are read up to this many characters.
constexpr size_t LINK_TEXT_MAX = 255;
// The variable naming the client's drawer is read up to this size.
constexpr LONG CLIENT_DRAWER_SIZE = 512;

using Pairs = std::vector<std::pair<char, std::string>>;

// A value from a link, made safe to stand as one word of a command line
// the way the settings' templates expect it.
std::string clean_value(const std::string &value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '"' && c != '`' && c != '\n' && c != '\r')
            out += c;
    return out;
}

bool ascii_alnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

bool host_ok(const std::string &host)
{
    if (host.empty())
        return false;
    for (char c : host)
        if (!ascii_alnum(c) && c != '.' && c != '-')
            return false;
    return true;
}

bool port_ok(const std::string &port)
{
    if (port.empty() || port.size() > 5)
        return false;
    for (char c : port)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string expand_word(const std::string &word, const Pairs &pairs)
{
    std::string out;
    for (size_t i = 0; i < word.size(); i++) {
        if (word[i] != '%' || i + 1 == word.size()) {
            out += word[i];
            continue;
        }
        char letter = word[++i];
        bool found = false;
        for (const auto &pair : pairs)
            if (pair.first == letter) {
                out += pair.second;
                found = true;
                break;
            }
        if (!found)
            out += letter;
    }
    return out;
}

// The user's own handler of the URL.
bool open_with_opener(const std::string &url)
{
    return LinkHandOff_Start({LINKHANDOFF_OPENER, url}) != FALSE;
}

// A configured command, else (none set, or it cannot be started) the
// user's own handler of url.
void run_or_open(CONST_STRPTR commandTemplate, const Pairs &pairs, const std::string &url)
{
    std::vector<std::string> argv;
    if (commandTemplate && LinkHandOff_BuildArgv(commandTemplate, pairs, argv) && LinkHandOff_Start(argv))
        return;
    (void)open_with_opener(url);
}

std::string setting_text(ULONG id)
{
    CONST_STRPTR text = Prefs_GetString(id, "");
    return text ? text : "";
}

// The drawer of the mail and news client, "" when the variable is not set.
std::string client_drawer()
{
    char buffer[CLIENT_DRAWER_SIZE];
    if (GetVar(LINKHANDOFF_CLIENT_VARIABLE, buffer, sizeof buffer, 0) < 0)
        return "";
    return buffer;
}

void client_missing()
{
    (void)MUI_Request(App_Object, nullptr, 0, CatalogStrings[MSG_AN_ERROR_OCCURED], CatalogStrings[MSG_OK], "%s",
                      CatalogStrings[MSG_CANT_READ_ENV_ZELMO]);
}

// The mail text for an outside mailer: a new private file in T:, its name
// in path; FALSE when it cannot be made (the mail goes without text).
bool write_contents(const std::string &body, std::string &path)
{
    std::string dir;
    if (!Dos_TempDir(dir))
        return false;
    std::string name = dir + "/TMailTmp.XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < body.size()) {
        ssize_t wrote = write(fd, body.data() + done, body.size() - done);
        if (wrote <= 0)
            break;
        done += size_t(wrote);
    }
    bool whole = done == body.size();
    if (close(fd) != 0 || !whole) {
        unlink(name.c_str());
        return false;
    }
    path = name;
    return true;
}

// The text of a form submission for the mail: a stored body by its
// marker (only for the form code's own URLs), else the query's fields
// that are no header fields. The marker leaves the URL.
std::string form_text(std::string &url, BOOL form)
{
    ULONG number = 0;
    size_t start = 0;
    if (!PostData_FindMarker(url.c_str(), &number, &start))
        return form ? MailMessage_FormFields(url.c_str(), TRUE) : std::string();
    url.resize(start);
    if (!form)
        return "";
    ULONG length = 0;
    BOOL multipart = FALSE;
    const UBYTE *bytes = PostData_Fetch(number, &length, &multipart);
    if (!bytes)
        return "";
    std::string stored(reinterpret_cast<const char *>(bytes), length);
    return multipart ? stored : MailMessage_FormFields(("mailto:?" + stored).c_str(), FALSE);
}

// A hand-off the user did not cause asks first.
bool allowed(CONST_STRPTR scheme, CONST_STRPTR rest, ULONG flags)
{
    if (flags & LINKHANDOFF_USER)
        return true;
    std::string link = std::string(scheme) + (rest ? rest : "");
    if (link.size() > 200)
        link = link.substr(0, 200) + "...";
    return MUI_Request(App_Object, nullptr, 0, "Trevane", "*_Start|_Cancel",
                       "\033cA page asks to hand this link to another program:\n\033b%s\033n\nStart it?",
                       GUI_StripEscapes(link.c_str())) == 1;
}

// The browser object's hook: a stored form body or a form's fields are
// taken only for a link a form's submission sent (LINKHANDOFF_FORM).
BOOL browser_hand_off(ULONG kind, CONST_STRPTR text, CONST_STRPTR referrer, Object *, BOOL fromUser, BOOL byForm)
{
    return LinkHandOff_Run(kind, text, referrer, (fromUser ? LINKHANDOFF_USER : 0) | (byForm ? LINKHANDOFF_FORM : 0));
}

}  // namespace

void LinkHandOff_Install()
{
    BrowserHooks hooks = *Browser_Hooks();
    hooks.handOff = browser_hand_off;
    Browser_SetHooks(&hooks);
}

BOOL LinkHandOff_Run(ULONG kind, CONST_STRPTR text, CONST_STRPTR referrer, ULONG flags)
{
    switch (kind) {
    case BROWSER_HANDOFF_TELNET:
        if (allowed("telnet:", text, flags))
            Telnet_Launch(text);
        return TRUE;
    case BROWSER_HANDOFF_MAILTO:
        if (allowed("mailto:", text, flags))
            Mailto_Handle(text, referrer, (flags & LINKHANDOFF_FORM) ? TRUE : FALSE);
        return TRUE;
    case BROWSER_HANDOFF_NEWS:
        if (allowed("news:", text, flags))
            News_Handle(text);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL LinkHandOff_BuildArgv(CONST_STRPTR commandTemplate, const Pairs &pairs, std::vector<std::string> &argv)
{
    argv.clear();
    std::vector<std::string> words;
    if (!commandTemplate || !Dos_SplitCommandLine(commandTemplate, words) || words.empty())
        return FALSE;
    for (const std::string &word : words)
        argv.push_back(expand_word(word, pairs));
    return argv[0].empty() ? FALSE : TRUE;
}

BOOL LinkHandOff_Start(const std::vector<std::string> &argv)
{
    DosRunOptions options;
    options.nullInput = true;
    options.nullOutput = true;
    DosChild *child = Dos_StartArgv(argv, options);
    if (!child)
        return FALSE;
    Dos_DetachChild(child);
    return TRUE;
}

void Telnet_Launch(CONST_STRPTR rest)
{
    std::string text = rest ? rest : "";
    size_t from = text.find_first_not_of('/');
    text = from == std::string::npos ? "" : text.substr(from, LINK_TEXT_MAX);
    // A path after the host ("telnet://host/") is no part of it.
    text = text.substr(0, text.find('/'));
    size_t colon = text.find(':');
    std::string host = text.substr(0, colon);
    std::string port = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (port.empty())
        port = "23";
    if (!host_ok(host) || !port_ok(port))
        return;
    run_or_open(Prefs_GetString(PREF_NET_TELNETCMD, ""), {{'h', host}, {'s', host}, {'p', port}},
                "telnet://" + host + ":" + port);
}

void Mailto_DecodeValue(STRPTR text)
{
    if (!text)
        return;
    STRPTR out = text;
    for (CONST_STRPTR in = text; *in;) {
        if (*in == '+') {
            *out++ = ' ';
            in++;
        } else if (*in == '%' && hex_value(in[1]) >= 0 && hex_value(in[2]) >= 0) {
            *out++ = char(hex_value(in[1]) * 16 + hex_value(in[2]));
            in += 3;
        } else {
            *out++ = *in++;
        }
    }
    *out = 0;
}

BOOL Mailto_SendToClient(CONST_STRPTR address, CONST_STRPTR subject, CONST_STRPTR contentsFile)
{
    std::string drawer = client_drawer();
    if (drawer.empty())
        return FALSE;
    std::vector<std::string> argv = {Dos_AddPart(drawer, LINKHANDOFF_CLIENT_PROGRAM),
                                     "To",
                                     clean_value(address ? address : ""),
                                     "Subject",
                                     clean_value(subject ? subject : ""),
                                     "Contents",
                                     contentsFile ? contentsFile : ""};
    (void)LinkHandOff_Start(argv);
    return TRUE;
}

BOOL Mailto_RunCommand(CONST_STRPTR address, CONST_STRPTR subject, CONST_STRPTR contentsFile)
{
    std::vector<std::string> argv;
    std::string commandTemplate = setting_text(PREF_NET_MAILERCMD);
    if (!LinkHandOff_BuildArgv(commandTemplate.c_str(),
                               {{'t', clean_value(address ? address : "")},
                                {'s', clean_value(subject ? subject : "")},
                                {'c', contentsFile ? contentsFile : ""}},
                               argv))
        return FALSE;
    return LinkHandOff_Start(argv);
}

void Mailto_Handle(CONST_STRPTR rest, CONST_STRPTR referrer, BOOL form)
{
    (void)referrer;
    LONG mode = Prefs_GetInt(PREF_NET_MAILAPP, 0);
    std::string url = std::string("mailto:") + (rest ? rest : "");
    std::string fields = form_text(url, form);
    MailMessage message;
    if (!MailMessage_ParseMailto(url.c_str(), message))
        return;
    if (!fields.empty())
        message.body += (message.body.empty() || message.body.back() == '\n' ? "" : "\n") + fields;
    if (mode != 1 && mode != 2) {
        (void)Mail_OpenComposer(message.to.c_str(), message.subject.c_str(), message.body.c_str(),
                                message.cc.c_str());
        return;
    }
    std::string contents;
    (void)write_contents(message.body, contents);
    if (mode == 1) {
        if (!Mailto_SendToClient(message.to.c_str(), message.subject.c_str(), contents.c_str()) &&
            !open_with_opener(url))
            client_missing();
        return;
    }
    if (!Mailto_RunCommand(message.to.c_str(), message.subject.c_str(), contents.c_str()))
        (void)open_with_opener(url);
}

void News_Handle(CONST_STRPTR rest)
{
    LONG mode = Prefs_GetInt(PREF_NET_NEWSAPP, 0);
    std::string raw = rest ? std::string(rest).substr(0, LINK_TEXT_MAX) : "";
    std::string text = clean_value(raw);
    bool messageId = text.find('@') != std::string::npos;
    // Each value is one word: the text, or an empty word for the other.
    Pairs pairs = {{'m', messageId ? text : ""}, {'g', messageId ? "" : text}};
    std::string url = "news:" + raw;
    if (mode != 0) {
        std::string commandTemplate = setting_text(PREF_NET_NEWSCMD);
        run_or_open(commandTemplate.empty() ? nullptr : commandTemplate.c_str(), pairs, url);
        return;
    }
    std::string drawer = client_drawer();
    if (drawer.empty()) {
        if (!open_with_opener(url))
            client_missing();
        return;
    }
    std::vector<std::string> argv = {Dos_AddPart(drawer, LINKHANDOFF_CLIENT_PROGRAM), "MessageID",
                                     pairs[0].second, "GroupName", pairs[1].second};
    (void)LinkHandOff_Start(argv);
}
