#pragma once
// The link hand-off: "telnet:", "mailto:" and "news:" links go to the
// programs the settings name (PREF_NET_TELNETCMD, PREF_NET_MAILAPP with
// PREF_NET_MAILERCMD, PREF_NET_NEWSAPP with PREF_NET_NEWSCMD), or to the
// built-in compose window.
//
// A command template is split into words first (Dos_SplitCommandLine);
// each placeholder is filled into its own word, so a value from a link
// stays one argument whatever it holds, and the program is started from
// that vector without a shell, with standard input and output on
// /dev/null, and not waited for. Values still lose double quotes, back
// quotes and line ends; a telnet host may hold only letters, digits, "."
// and "-", a port only digits. Where no program is set, or the one set
// cannot be started, the link goes to the user's own handler ("xdg-open
// <URL>"). The mail text for an outside mailer goes into a new private file
// (mkstemp in T:) that the mailer reads and then may remove.
//
// The browser object recognises the links and calls these through its
// hand-off hook (BrowserHooks.handOff), which LinkHandOff_Install sets. A
// hand-off the user did not cause (no LINKHANDOFF_USER) asks first.
//
// Main task only.

#include <string>
#include <vector>

#include "platform/base/Types.h"

// The mail and news client of the settings' mode 1 (mail) and 0 (news):
// its program, in the drawer the variable names.
constexpr CONST_STRPTR LINKHANDOFF_CLIENT_VARIABLE = "ZELMO/DV2_LASTUSEDDIR";
constexpr CONST_STRPTR LINKHANDOFF_CLIENT_PROGRAM = "Dorvik";
// The user's own handler of a URL when no program is set.
constexpr CONST_STRPTR LINKHANDOFF_OPENER = "xdg-open";

// Flags of LinkHandOff_Run: the user caused the load (a click, the
// location field, a bookmark); the form code submitted it (a mailto:
// form), so its fields or its stored body are the mail's text.
constexpr ULONG LINKHANDOFF_USER = 0x1;
constexpr ULONG LINKHANDOFF_FORM = 0x2;

/// Installs the hand-off as the browser object's hook (the other hooks
/// stay). Start-up.
void LinkHandOff_Install();

/// Hands text (what follows the scheme) to the handler of kind
/// (BROWSER_HANDOFF_TELNET, _MAILTO or _NEWS), asking first without
/// LINKHANDOFF_USER. FALSE for an unknown kind.
BOOL LinkHandOff_Run(ULONG kind, CONST_STRPTR text, CONST_STRPTR referrer, ULONG flags);

/// The text after "telnet:": host and port (23 when none) into the telnet
/// command (%h and %s the host, %p the port). Nothing starts for a bad host
/// or port.
void Telnet_Launch(CONST_STRPTR rest);

/// The text after "mailto:": by PREF_NET_MAILAPP to the compose window (0),
/// the mail client (1) or the mailer command (2; %t the address, %s the
/// subject, %c the file with the text). form: the form code submitted it,
/// so its fields (or its stored body) are the mail's text.
void Mailto_Handle(CONST_STRPTR rest, CONST_STRPTR referrer, BOOL form = FALSE);

/// Decodes a mailto: header value in place: "+" is a blank, "%" and two
/// hexadecimal digits the byte they give; a "%" without two digits stays.
void Mailto_DecodeValue(STRPTR text);

/// Starts the mail client with the address, subject and the text file.
/// FALSE when the client's drawer is not known (the variable is not set).
BOOL Mailto_SendToClient(CONST_STRPTR address, CONST_STRPTR subject, CONST_STRPTR contentsFile);

/// Starts the mailer command with the address, subject and the text file.
/// FALSE when none is set or it cannot be started.
BOOL Mailto_RunCommand(CONST_STRPTR address, CONST_STRPTR subject, CONST_STRPTR contentsFile);

/// The text after "news:": a message id when it holds "@", else a group,
/// by PREF_NET_NEWSAPP to the mail and news client (0) or the news command
/// (1; %m the message id, %g the group, each in double quotes or "").
void News_Handle(CONST_STRPTR rest);

/// The argument vector of a command template with its placeholders filled
/// (pairs of a letter and its text; "%%" gives "%", an unknown letter
/// itself). FALSE for an empty or badly quoted template.
[[nodiscard]] BOOL LinkHandOff_BuildArgv(CONST_STRPTR commandTemplate,
                                         const std::vector<std::pair<char, std::string>> &pairs,
                                         std::vector<std::string> &argv);

/// Starts argv without waiting (input and output on /dev/null). FALSE when
/// it could not be started.
BOOL LinkHandOff_Start(const std::vector<std::string> &argv);
