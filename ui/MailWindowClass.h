#pragma once
// MailWindowClass (Window.mui): the internal mailer's compose window, with
// the fields To, Cc and Subject, a scrolling editor for the text, and the
// buttons "Send mail" and "Cancel"; registered in the Windows menu as
// "Send mail". Send starts the SMTP session in a task of its own
// (net/Mail.h): the window's gadgets are disabled meanwhile, the rest of
// the program goes on. When the server took the message the window
// closes; a failure shows the requester "An error occured!" with what was
// sent and what the server said, and the window stays open for another
// try or Cancel.
//
// Attributes at OM_NEW (include/UIIds.def): MA_MailWindow_To,
// MA_MailWindow_Subject, MA_MailWindow_Body (initial texts, copied) and
// MA_MailWindow_Cc. Methods: MM_MailWindow_Send {id} ("Send mail"),
// MM_MailWindow_Close {id} (Cancel, close gadget, and after sending: marks
// the window closing and has the application close it), and the private
// MM_MailWindow_Sent {id} queued by the sending task when it ended.
//
// Main task only.

#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The window's identifier: 0x504E4D00 with its registry number.
constexpr IPTR MAILWINDOW_ID = 0x504E4D00;
// The longest To (and Cc) and Subject texts.
constexpr IPTR MAILWINDOW_TO_MAX = 1024;
constexpr IPTR MAILWINDOW_SUBJECT_MAX = 200;
// The signature file is read up to this many bytes.
constexpr LONG MAILWINDOW_SIGNATURE_MAX = 64 * 1024;

/// Makes and frees the class (start-up and shut-down). FALSE when it cannot
/// be made.
[[nodiscard]] BOOL MailWindow_CreateClass();
void MailWindow_DeleteClass();
[[nodiscard]] MUI_CustomClass *MailWindow_GetClass();

/// Opens a compose window: the body is text followed by the signature file
/// (PREF_NET_SIGNATURE). The window, or NULL when it cannot be made (a
/// requester says so; the program goes on).
Object *Mail_OpenComposer(CONST_STRPTR recipient, CONST_STRPTR subject, CONST_STRPTR text, CONST_STRPTR cc = nullptr);

/// Opens a compose window with the fields of a mailto: URL
/// (MailMessage_ParseMailto). NULL when it is none or the window cannot be
/// made.
Object *Mail_OpenMailto(CONST_STRPTR url);

/// The window's gadgets, for tests: 0 To, 1 Cc, 2 Subject, 3 text editor,
/// 4 Send mail, 5 Cancel. NULL for another index or a NULL window.
[[nodiscard]] Object *MailWindow_Part(Object *window, ULONG index);

/// TRUE while the window's message is being sent.
[[nodiscard]] BOOL MailWindow_IsSending(Object *window);
