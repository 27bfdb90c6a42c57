#pragma once
// Sending mail: a small SMTP client for the internal mailer. The session
// runs in a task of its own (Mail_Start), never in the main task, so the
// program stays responsive; every connect and every read has a time limit.
// The dialogue: greeting 220, "HELO <our host name>" 250, "MAIL FROM:<sender>"
// 250, "RCPT TO:<recipient>" 250 (or 251) for each recipient, "DATA" 354, the
// message (net/MailMessage.h) with its terminating line, 250, then "QUIT".
//
// A failure is a text for the user: the catalog's "Conversation with mail
// server failed" with the command sent and the server's line (its control
// characters, escape codes included, shown as "*"), or one of the fixed
// texts below.
//
// Threads: Mail_Settings reads the settings (main task); Mail_Send blocks
// its caller (any task but the main task); Mail_Start, Mail_Poll and
// Mail_Free in the task that owns the job.

#include <atomic>
#include <string>
#include <thread>

#include "net/MailMessage.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"

struct Task;

// Where and as whom to send.
struct MailSettings {
    std::string server = "mail";  // PREF_NET_SMTPSERVER; "host:port" names another port
    LONG port = 25;
    std::string heloName;         // our own host name
    MailSender sender;
    ULONG connectTimeoutMs = 30000;
    ULONG readTimeoutMs = 60000;  // for each reply
};

// Texts of the failures that are not a reply.
constexpr CONST_STRPTR MAIL_NO_SENDER = "No mail address configured.\nPlease check your configuration!";
constexpr CONST_STRPTR MAIL_HOST_NOT_FOUND = "mailserver host not found\n";
constexpr CONST_STRPTR MAIL_CANNOT_CONNECT = "unable to connect\n";

// A reply line is read up to this many characters (the rest is dropped).
constexpr size_t MAIL_REPLY_LINE_MAX = 511;
// A reply of more lines than this ends the session.
constexpr ULONG MAIL_REPLY_LINES_MAX = 100;

/// The settings as they are now: server (and port when it says
/// "host:port"), sender address, real name, organization, our host name.
/// Main task.
[[nodiscard]] MailSettings Mail_Settings();

/// The SMTP session for the message. TRUE when the server took it; else
/// FALSE with the text for the user in error. stop, when given, ends the
/// session early once it is set (checked at least every 100 ms). Blocks
/// its caller; any task but the main task.
[[nodiscard]] BOOL Mail_Send(const MailMessage &message, const MailSettings &settings, std::string &error,
                             const std::atomic<bool> *stop = nullptr);

// The state of a job.
constexpr LONG MAIL_RUNNING = 0;
constexpr LONG MAIL_SENT = 1;
constexpr LONG MAIL_FAILED = -1;

struct MailJob {
    MailMessage message;
    MailSettings settings;
    Task *wakeTask = nullptr;
    ULONG wakeSignals = 0;
    Object *notify = nullptr;  // gets {notifyMethod} through the method queue at the end
    IPTR notifyMethod = 0;
    std::atomic<LONG> state{MAIL_RUNNING};
    std::atomic<bool> stop{false};
    std::string error;  // valid once the state is MAIL_FAILED
    std::thread worker;
};

/// Starts sending in a task of its own; wakeTask gets wakeSignals when it
/// ended. NULL when the task cannot be made. The caller owns the job.
[[nodiscard]] MailJob *Mail_Start(const MailMessage &message, const MailSettings &settings, Task *wakeTask,
                                  ULONG wakeSignals);

/// The same, telling the end by queueing {method} to notify (a window in
/// the main task; Mail_Free before it goes, so nothing reaches it after).
[[nodiscard]] MailJob *Mail_Start(const MailMessage &message, const MailSettings &settings, Object *notify,
                                  IPTR method);

/// MAIL_RUNNING, MAIL_SENT, or MAIL_FAILED with the text in *error.
[[nodiscard]] LONG Mail_Poll(MailJob *job, std::string *error);

/// Ends a job (a running session stops within about 100 ms) and frees it.
void Mail_Free(MailJob *job);
