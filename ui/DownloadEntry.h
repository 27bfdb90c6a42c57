#pragma once
// One download of the download manager (ui/DownloadWindowClass.h): its
// request, target file, viewer, the texts of its columns and the state of
// its speed samples, and the text rules of those columns.
//
// Main task only (the window's own record).

#include <cstdint>
#include <string>

#include "net/NetRequest.h"
#include "platform/base/Types.h"

// Flags of an entry: the Add mode bits (DOWNLOAD_MODE_*) and these.
constexpr ULONG DOWNLOADF_KEEPTYPE = 0x1;
constexpr ULONG DOWNLOADF_SAVEAS = 0x2;
constexpr ULONG DOWNLOADF_ADDED = 0x4;
constexpr ULONG DOWNLOADF_INLIST = 0x8;
constexpr ULONG DOWNLOADF_NEWDATA = 0x10;
constexpr ULONG DOWNLOADF_LENGTHKNOWN = 0x20;
constexpr ULONG DOWNLOADF_TAKESAMPLE = 0x40;
constexpr ULONG DOWNLOADF_FIRSTSAMPLE = 0x80;
constexpr ULONG DOWNLOADF_RESUMEOFFERED = 0x100;
constexpr ULONG DOWNLOADF_TYPEANSWERED = 0x200;
constexpr ULONG DOWNLOADF_VIEW = 0x400;
constexpr ULONG DOWNLOADF_STALLED = 0x1000;

// States (the State column's text in brackets).
constexpr ULONG DOWNLOAD_QUEUED = 0;       // request open, waiting for the header ("queued")
constexpr ULONG DOWNLOAD_FETCHING = 1;     // the document is being written
constexpr ULONG DOWNLOAD_PAUSED = 2;       // stopped by Pause, the file kept
constexpr ULONG DOWNLOAD_RESUMING = 3;     // the next header resumes the file ("resuming")
constexpr ULONG DOWNLOAD_DONE = 4;
constexpr ULONG DOWNLOAD_FAILED = 5;       // "(failed)"
constexpr ULONG DOWNLOAD_FEEDBACK = 6;     // a question is shown, no request ("user feedback")
constexpr ULONG DOWNLOAD_OVERWRITING = 7;  // the next header replaces the file ("overwriting")

// A column text: the entry's own buffer once it is live, else a constant.
struct DownloadText {
    std::string buffer;
    CONST_STRPTR constant = "";
    bool live = false;

    CONST_STRPTR text() const { return live ? buffer.c_str() : constant; }
    void show(CONST_STRPTR text)
    {
        constant = text;
        live = false;
    }
    void set(std::string text)
    {
        buffer = std::move(text);
        live = true;
    }
};

struct DownloadEntry {
    NetRequest *request = nullptr;  // NULL while a question is open, after failure and when done
    std::string targetPath;         // drawer joined with the file name
    std::string viewer;             // the viewer command, "" when none
    std::string shownURL;
    DownloadText sizeText, timeText, estimateText, stateText;
    std::string retries;            // "%lu" of the retry count
    bool buffers = false;           // the writing texts are set up (header known)
    std::string url, referrer;      // kept while the entry has no request, to open it again
    bool hasURL = false, hasReferrer = false;
    LONG serial = 0;                // identifies the entry in the answers of questions
    LONG expected = -1;             // announced total length, -1 when not announced
    ULONG retryCount = 0;
    LONG dataTicks = 0;
    uint64_t startTime = 0;         // ms since start when the transfer was answered
    uint64_t startPosition = 0;     // byte position then (resumed downloads start past 0)
    uint64_t sampleTime = 0, samplePosition = 0;
    uint64_t previousSampleTime = 0, previousSamplePosition = 0;
    LONG estimateSeconds = 0;
    ULONG flags = 0;
    ULONG state = DOWNLOAD_QUEUED;
    ULONG quietTicks = 0;
    ULONG requestFlags = 0;         // NETREQF_FORM of the page the download came from
    ULONG redirects = 0;            // redirections followed in this chain

    // The file-name part of the target path.
    [[nodiscard]] CONST_STRPTR fileName() const;
};

// The most redirections one download follows.
constexpr ULONG DOWNLOAD_REDIRECT_MAX = 20;

/// The plain file name a URL names: the last part of its path, %-decoded;
/// of that only what follows its last "/" or "\", without leading dots and
/// blanks, control characters made "_", at most 255 bytes. FALSE when
/// there is none (no path, a path ending in "/", a name of only dots, a
/// decoded zero byte).
[[nodiscard]] BOOL Download_NameFromURL(CONST_STRPTR url, std::string &name);

/// The URL as the list shows it: without a password, and past 66
/// characters its first 66 and "...".
[[nodiscard]] std::string Download_ShownURL(CONST_STRPTR url);

/// "h:mm:ss" of whole seconds.
[[nodiscard]] std::string Download_Clock(int64_t seconds);

/// The time-left text: "--:--:--" for 0, "XX" as the hours past 9999.
[[nodiscard]] std::string Download_Estimate(int64_t seconds);

/// The catalog number of the file-exists comment (0 for none): lengths
/// (known and the local file larger / equal / otherwise) against dates
/// (remote date given, local newer / not newer / no remote date).
[[nodiscard]] ULONG Download_ExistsComment(BOOL lengthKnown, int64_t localSize, int64_t remoteSize,
                                           BOOL remoteDate, int64_t localDate, int64_t remoteTime);

/// The target of a download whose path another download holds (taken()
/// says so): the name with "-1", "-2" ... before its extension, the first
/// that neither a file nor another download has. path itself when no other
/// download holds it.
[[nodiscard]] std::string Download_FreePath(const std::string &path, bool (*taken)(const std::string &, APTR),
                                            APTR context);
