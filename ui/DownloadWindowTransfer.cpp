// The download manager's transfers: what a header decides (redirect, media
// type, an existing file), the data and the end of a download, retries,
// the once-a-second figures and the answers of the two questions.

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/App.h"
#include "core/CatalogStrings.h"
#include "core/GUI.h"
#include "core/Prefs.h"
#include "core/PrefsGlobals.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "include/PrefIds.h"
#include "net/NetRequest.h"
#include "net/URL.h"
#include "platform/dos/DateStamp.h"
#include "platform/dos/Lock.h"
#include "platform/mui/ApplicationClass.h"
#include "platform/mui/ListClass.h"
#include "platform/toolkit/MimeAction.h"
#include "ui/DownloadWindowData.h"
#include "ui/QueuedRequesterClass.h"

namespace {

// The product is 35996400 seconds; an elapsed time above it makes the tick show the overflow text
// in place of a clock.
constexpr int64_t OVERFLOW_SECONDS = int64_t(9999) * 3600;
constexpr ULONG STALLED_TICKS = 8;  // more quiet ticks than this show "stalled"

CONST_STRPTR catalog(ULONG number) { return CatalogStrings[number]; }

void redraw(Object *obj, DownloadEntry *entry) { DownloadWindow_RedrawEntry(obj, entry); }

// Transfer messages name only their request, so the entry is found by comparing pointers down the
// list. The transfer handlers take a null answer as a request that belongs to no entry here and
// leave every entry as it is.
DownloadEntry *entry_of(Object *obj, const NetRequest *request)
{
    for (DownloadEntry *entry : DownloadWindow_Data(obj)->state->entries)
        if (entry->request == request)
            return entry;
    return nullptr;
}

// Called for every answered header, so tickInstalled keeps the same node from being added to the
// application twice. DownloadWindow_Tick takes it out again once the list is empty, and the next
// answered header puts it back.
void install_tick(Object *obj)
{
    DownloadWindowState *state = DownloadWindow_Data(obj)->state;
    if (state->tickInstalled || !App_Object)
        return;
    DoMethod(App_Object, MUIM_Application_AddInputHandler, &state->tick);
    state->tickInstalled = true;
}

// The media-type question; the transfer is closed while it is open.
void ask_media_type(Object *obj, DownloadEntry *entry, ULONG titleText, ULONG bodyText, CONST_STRPTR type)
{
    DownloadWindowData *data = DownloadWindow_Data(obj);
    // The copies must be made while the request still exists: DownloadWindow_FileAnswer opens the
    // transfer again from them after the request is freed below.
    DownloadWindow_CopyURLs(entry);
    DownloadWindow_SetState(obj, entry, DOWNLOAD_FEEDBACK);
    redraw(obj, entry);
    // The type comes from the server and is shown in a MUI text, where an escape sequence would
    // change the formatting. The question carries the entry's serial number and not its pointer,
    // because the entry may be gone from the list before the user answers; the lookup then gives
    // NULL and the answer is dropped.
    const std::string shownType = GUI_StripEscapes(type ? type : "");
    (void)QueuedRequester_Show(data->requester, catalog(titleText), obj, MM_DownloadWindow_FileAnswer,
                               IPTR(entry->serial), catalog(MSG_SAVE_VIEW_SAVE_AND), catalog(bodyText),
                               shownType.c_str(), entry->shownURL.c_str());
    DownloadWindow_FreeRequest(entry);
}

// The decision by media type; FALSE when the header's handling ends here.
bool decide_media_type(Object *obj, DownloadEntry *entry)
{
    // Turns the user's settings for this type into a drawer, a viewer and DOWNLOADF_VIEW, which
    // DownloadWindow_TransferDone reads at the end. On TRUE the caller goes on with the same open
    // request; a question instead closes it, and the download starts over after the answer.
    CONST_STRPTR type = NetRequest_GetMimeType(entry->request);
    char drawer[MIMEACTION_TEXT_MAX] = "", viewer[MIMEACTION_TEXT_MAX] = "";
    ULONG action = 0;
    if (!MimeAction_Get(type, drawer, viewer, &action)) {
        ask_media_type(obj, entry, MSG_UNKNOWN_MEDIA_TYPE, MSG_THE_MEDIA_TYPE_OF, type);
        return false;
    }
    // The file keeps its name, in the type's drawer when it has one.
    if (*drawer && !DownloadWindow_SetFile(entry, drawer, nullptr)) {
        App_Beep();
        return false;
    }
    switch (action & MIMEACTION_KIND_MASK) {
    case MIMEACTION_ASK: ask_media_type(obj, entry, MSG_SELECTABLE_ACTION, MSG_THE_MEDIA_TYPE_OF_653, type); return false;
    // Viewing alone moves the target to a temporary file in the cache drawer. With no viewer set,
    // the file is simply saved under its normal target.
    case MIMEACTION_VIEW:
        if (*viewer) {
            if (!DownloadWindow_SetViewer(entry, nullptr, viewer) || !DownloadWindow_ViewTarget(obj, entry))
                return false;
            entry->flags |= DOWNLOADF_VIEW;
        }
        break;
    // Unlike plain viewing this keeps the normal target, so the viewer is started on the saved
    // file itself.
    case MIMEACTION_SAVEVIEW:
        if (*viewer) {
            if (!DownloadWindow_SetViewer(entry, nullptr, viewer))
                return false;
            entry->flags |= DOWNLOADF_VIEW;
        }
        break;
    default: break;
    }
    redraw(obj, entry);
    return true;
}

// A negative size stands for an unknown one; zero is printed as a number.
std::string size_text(int64_t size)
{
    return size < 0 ? std::string(catalog(MSG_UNKNOWN)) : std::to_string(size);
}

// The file-exists question; the transfer is closed while it is open.
void ask_file_exists(Object *obj, DownloadEntry *entry, const FileInfoBlock &info)
{
    DownloadWindowData *data = DownloadWindow_Data(obj);
    const bool lengthKnown = entry->flags & DOWNLOADF_LENGTHKNOWN;
    // Resuming is offered when the local file is shorter than the remote one, or when the remote
    // length is unknown. With 1000 bytes expected, a local file of 400 gets the button and one of
    // 1000 does not.
    const bool resume = !lengthKnown || info.fib_Size < entry->expected;
    CONST_STRPTR modified = NetRequest_GetHeader(entry->request, "Last-Modified");
    const int64_t remoteTime = modified ? Time_ParseHTTPDate(modified) : 0;
    // Both as program time (local seconds since 1970).
    const int64_t localTime = int64_t(info.fib_Date.ds_Days) * 86400 + int64_t(info.fib_Date.ds_Minute) * 60 +
                              info.fib_Date.ds_Tick / TICKS_PER_SECOND + TIME_EPOCH_OFFSET;
    const ULONG comment = Download_ExistsComment(lengthKnown, info.fib_Size, entry->expected, modified != nullptr,
                                                 localTime, remoteTime);
    // The prefix marks the default button and makes it bold. It falls on whichever label comes
    // first: Resume when that is offered, otherwise the first label of the catalog string.
    std::string buttons = "*\033b";
    if (resume)
        buttons += std::string(catalog(MSG_RESUME)) + "|";
    buttons += catalog(MSG_RE_NAME_OVERWRITE_CANCEL);
    const std::string remoteDate = modified ? std::string(Time_Format(remoteTime)) : std::string(catalog(MSG_UNKNOWN));
    const std::string localDate = Time_FormatDateStamp(&info.fib_Date);
    const std::string name = GUI_StripEscapes(entry->fileName());
    DownloadWindow_CopyURLs(entry);
    if (!QueuedRequester_Show(data->requester, catalog(MSG_FILE_EXISTS), obj, 0, IPTR(entry->serial),
                              buttons.c_str(), catalog(MSG_FILE_EXISTS_REMOTE_SIZE), name.c_str(),
                              comment ? catalog(comment) : "", size_text(lengthKnown ? entry->expected : -1).c_str(),
                              remoteDate.c_str(), (unsigned long)info.fib_Size, localDate.c_str()))
        App_Beep();  // answered as Cancel by then: the file is left alone
    if (resume)
        entry->flags |= DOWNLOADF_RESUMEOFFERED;
    DownloadWindow_SetState(obj, entry, DOWNLOAD_FEEDBACK);
    redraw(obj, entry);
    DownloadWindow_FreeRequest(entry);
}

// Follows a redirection the server judged safe, at most DOWNLOAD_REDIRECT_MAX in a chain.
void follow_redirect(Object *obj, DownloadEntry *entry, CONST_STRPTR finalURL)
{
    // The joined target and the referrer are copied into strings of their own, because the request
    // they are read from is freed before the next one is opened. The join lets a relative location
    // work against the current URL.
    const std::string target = URL_Join(NetRequest_GetURL(entry->request), finalURL);
    std::string referrer;
    CONST_STRPTR old = NetRequest_GetReferrer(entry->request);
    if (old)
        referrer = old;
    DownloadWindow_CopyURLs(entry);  // a chain that cannot go on may be retried from its start
    DownloadWindow_FreeRequest(entry);
    // The count goes up before the test, so with a limit of 20 the twentieth step is still
    // followed and the twenty-first fails without opening anything. The answer to the new request
    // enters DownloadWindow_TransferAnswered from the top, where it may be a redirection again.
    if (++entry->redirects <= DOWNLOAD_REDIRECT_MAX &&
        DownloadWindow_OpenRequest(obj, entry, target.c_str(), old ? referrer.c_str() : nullptr)) {
        // The copies hold the address before this step, and the new request now carries the
        // current one. On failure they are kept, since Retry needs them.
        DownloadWindow_FreeURLs(entry);
        entry->stateText.show(catalog(MSG_REDIRECT));
    } else {
        DownloadWindow_SetState(obj, entry, DOWNLOAD_FAILED);
    }
    redraw(obj, entry);
}

// Starts writing the file from offset (the header is known).
void start_writing(Object *obj, DownloadEntry *entry, const TransferMsg *msg, ULONG offset)
{
    // From here on the file counts as written by this download. open_again reads this flag to
    // choose between resuming and starting afresh, so it must not be set before the target has
    // been settled.
    entry->buffers = true;
    entry->sizeText.show("");
    entry->timeText.show("0:00:00");
    entry->estimateText.show((entry->flags & DOWNLOADF_LENGTHKNOWN) ? "-:--:--" : catalog(MSG_N_A));
    // This test must come before the state is replaced below; a resumed or overwriting download is
    // not given the plain fetching text here.
    if (entry->state != DOWNLOAD_RESUMING && entry->state != DOWNLOAD_OVERWRITING)
        entry->stateText.show(catalog(MSG_FETCHING));
    entry->state = DOWNLOAD_FETCHING;
    // Header time and offset become the base for all later figures. Starting the positions at the
    // offset and not at zero keeps bytes from an earlier run out of the speed.
    entry->startTime = entry->sampleTime = entry->previousSampleTime = msg->timeStamp;
    entry->startPosition = offset;
    entry->samplePosition = entry->previousSamplePosition = offset;
    entry->flags |= DOWNLOADF_TAKESAMPLE | DOWNLOADF_FIRSTSAMPLE;
    NetRequest_SaveToFile(entry->request, entry->targetPath.c_str(), offset);
    DownloadWindow_SetState(obj, entry, DOWNLOAD_FETCHING);
}

// A failed or paused download opens again: resuming what it wrote itself,
// or from the start (with its questions) when it had not begun writing, so
// a file that was there before is never appended to unasked.
void open_again(Object *obj, DownloadEntry *entry)
{
    // The state has to be set before the request opens, because DownloadWindow_TransferAnswered
    // decides by it: RESUMING continues at the size of the existing file without a question, while
    // QUEUED asks when a file is already there.
    DownloadWindow_SetState(obj, entry, entry->buffers ? DOWNLOAD_RESUMING : DOWNLOAD_QUEUED);
    DownloadWindow_Reopen(obj, entry);
}

}  // namespace

// Runs once for each request an entry opens, so redirections, answered questions and retries all
// come through here again. What was settled earlier is carried in the entry's flags and state,
// which is why a question already answered is not put a second time. The steps depend on their
// order: the length must be known before an existing file is compared with it, and the final
// target path before that file is looked up.
IPTR DownloadWindow_TransferAnswered(Object *obj, const TransferMsg *msg)
{
    install_tick(obj);
    DownloadEntry *entry = entry_of(obj, msg->request);
    if (!entry)
        return 0;
    // A transfer that failed before it began: nothing is written, its end retries.
    if (NetRequest_GetState(entry->request) < 0) {
        NetRequest_Complete(entry->request);
        return 0;
    }
    // 1. A redirection.
    if (CONST_STRPTR finalURL = NetRequest_GetFinalURL(entry->request)) {
        follow_redirect(obj, entry, finalURL);
        return 0;
    }
    // 2. What to do with the media type.
    if (!(entry->flags & (DOWNLOADF_KEEPTYPE | DOWNLOADF_TYPEANSWERED)) && !decide_media_type(obj, entry))
        return 0;
    // 3. The length.
    entry->expected = NetRequest_GetExpectedLength(entry->request);
    if (entry->expected > 0)
        entry->flags |= DOWNLOADF_LENGTHKNOWN;
    else
        entry->expected = -1;
    // 4. Another download writing the same file: this one takes another name.
    entry->targetPath = DownloadWindow_UniqueTarget(entry);
    // 5. An existing file is resumed, replaced or asked about.
    ULONG offset = 0;
    // When no lock is obtained, the usual case of a new file, the offset stays 0 and writing
    // starts at once.
    if (BPTR lock = Lock(entry->targetPath.c_str(), SHARED_LOCK)) {
        FileInfoBlock info{};
        const BOOL examined = Examine(lock, &info);
        // The lock is given back before writing or asking, since a shared lock still held would
        // keep the file from being opened for replacement.
        UnLock(lock);
        // A local file of 5000 bytes gives an offset of 5000. A resumed entry whose file is empty
        // or cannot be examined keeps offset 0 and starts over without a question, and so does one
        // the user chose to overwrite.
        if (entry->state == DOWNLOAD_RESUMING && examined && info.fib_Size > 0 && info.fib_Size <= 0x7fffffff) {
            offset = ULONG(info.fib_Size);
        } else if (entry->state != DOWNLOAD_RESUMING && entry->state != DOWNLOAD_OVERWRITING) {
            if (!examined || info.fib_DirEntryType > 0) {
                // A drawer of that name, or one that cannot be read: never written over.
                DownloadWindow_CopyURLs(entry);
                DownloadWindow_SetState(obj, entry, DOWNLOAD_FAILED);
                DownloadWindow_FreeRequest(entry);
                redraw(obj, entry);
                return 0;
            }
            ask_file_exists(obj, entry, info);
            return 0;
        }
    }
    start_writing(obj, entry, msg, offset);
    redraw(obj, entry);
    return 0;
}

// Only notes that data came and leaves all drawing to the once-a-second tick, however often
// messages arrive. Time and position are recorded just for the first message after a sample was
// asked for, so the pair stays unchanged until the tick has used it.
IPTR DownloadWindow_TransferProgress(Object *obj, const TransferMsg *msg)
{
    DownloadEntry *entry = entry_of(obj, msg->request);
    if (!entry)
        return 0;
    entry->flags |= DOWNLOADF_NEWDATA;
    if (entry->flags & DOWNLOADF_TAKESAMPLE) {
        entry->sampleTime = msg->timeStamp;
        entry->samplePosition = msg->position;
        entry->flags &= ~DOWNLOADF_TAKESAMPLE;
    }
    return 0;
}

IPTR DownloadWindow_TransferDone(Object *obj, const TransferMsg *msg)
{
    DownloadEntry *entry = entry_of(obj, msg->request);
    if (entry && NetRequest_GetState(entry->request) == 1) {
        DownloadWindow_SetState(obj, entry, DOWNLOAD_DONE);
        // The viewer is started before the cleanup setting is looked at, because the entry may be
        // removed from the list right after.
        if (entry->flags & DOWNLOADF_VIEW)
            DownloadWindow_StartViewer(obj, entry);
        // The setting has three effects: 0 keeps finished and failed entries, 2 removes both, and
        // any other value removes only the finished ones.
        if (Prefs_GetInt(PREF_GENERAL_DLCLEANUP, 1) != 0) {
            DownloadWindow_RemoveEntry(obj, entry);
        } else {
            const uint64_t position = NetRequest_GetPosition(entry->request);
            if (entry->buffers) {
                // The speed of this run: the bytes it moved over its whole seconds.
                const uint64_t seconds = std::max<uint64_t>((msg->timeStamp - entry->startTime) / 1000, 1);
                // A run that resumed at 4000 and ended at 10000 after 2500 ms counts 2 whole
                // seconds and shows 6000 / 2 = 3000 cps. At least one second is assumed, which
                // avoids a division by zero for short transfers, and the inner minimum keeps the
                // unsigned difference from wrapping.
                char text[64];
                if (entry->flags & DOWNLOADF_LENGTHKNOWN)
                    std::snprintf(text, sizeof text, "\033bdone; %llu cps",
                                  (unsigned long long)((position - std::min(position, entry->startPosition)) / seconds));
                else
                    std::snprintf(text, sizeof text, "\033bdone;");
                entry->stateText.set(text);
            }
            char size[64];
            std::snprintf(size, sizeof size, "%llu (100%%)", (unsigned long long)position);
            entry->sizeText.set(size);
            redraw(obj, entry);
            DownloadWindow_FreeRequest(entry);
        }
    } else if (entry) {
        // A failure: retried, each retry resuming the file, while retries are left.
        if (entry->retryCount < ULONG(std::max<LONG>(Prefs_Globals.downloadRetries.load(), 0))) {
            DownloadWindow_CopyURLs(entry);
            // With a setting of 3 the first three failures reopen the transfer and the fourth ends
            // it. A negative setting is raised to 0 before the unsigned comparison, where it would
            // otherwise become a huge number of retries.
            entry->retries = std::to_string(++entry->retryCount);
            // The URL copies come first, then the old request goes, and only then does open_again
            // open a new one from the copies.
            DownloadWindow_FreeRequest(entry);
            open_again(obj, entry);
            redraw(obj, entry);
        } else if (Prefs_GetInt(PREF_GENERAL_DLCLEANUP, 1) == 2) {
            DownloadWindow_RemoveEntry(obj, entry);
        } else {
            DownloadWindow_CopyURLs(entry);  // Retry opens it again
            DownloadWindow_SetState(obj, entry, DOWNLOAD_FAILED);
            redraw(obj, entry);
            DownloadWindow_FreeRequest(entry);
        }
    }
    DownloadWindow_AutoClose(obj);
    return 0;
}

// Turns what DownloadWindow_TransferProgress noted into the texts of the list, and takes its own
// handler out when no entry is left.
IPTR DownloadWindow_Tick(Object *obj)
{
    DownloadWindowData *data = DownloadWindow_Data(obj);
    for (DownloadEntry *entry : data->state->entries) {
        // Bit 0 of the state decides whether an entry is updated here, so a new state value has to
        // be chosen with that bit in mind.
        if (!(entry->state & 1) || !entry->request)
            continue;
        if (!(entry->flags & DOWNLOADF_NEWDATA)) {
            // The counter reaches 9 after nine quiet ticks, so the tenth writes the text. The flag
            // makes that happen once per stall; the next tick with data clears both.
            if (entry->quietTicks > STALLED_TICKS && !(entry->flags & DOWNLOADF_STALLED)) {
                entry->stateText.buffer = "stalled";
                redraw(obj, entry);
                entry->flags |= DOWNLOADF_STALLED;
            } else {
                entry->quietTicks++;
            }
            continue;
        }
        entry->flags &= ~DOWNLOADF_STALLED;
        entry->quietTicks = 0;
        // Ticks are counted only once writing has begun, because the left test ends the condition
        // before the increment.
        if (entry->buffers && entry->dataTicks++ == 3) {
            // Every fourth tick with data: a speed sample.
            const int64_t elapsed = int64_t(entry->sampleTime - entry->startTime) / 1000;
            if (elapsed > OVERFLOW_SECONDS)
                entry->timeText.show(catalog(MSG_OVERFLOW));
            else
                entry->timeText.live = true;
            // The speed covers the span between two recorded samples and not the whole run. Two
            // samples with the same time stamp give speed 0 in place of a division by zero.
            const double interval = double(entry->sampleTime - entry->previousSampleTime) / 1000.0;
            const double speed =
                interval > 0 ? double(entry->samplePosition - entry->previousSamplePosition) / interval : 0.0;
            if (entry->flags & DOWNLOADF_FIRSTSAMPLE) {
                entry->flags &= ~DOWNLOADF_FIRSTSAMPLE;  // the first sample shows no speed
            } else {
                char text[40];
                std::snprintf(text, sizeof text, "%.0f cps", speed);
                entry->stateText.set(text);
                // At 10000 cps with 60000 of 100000 bytes done, 40000 bytes are left and the
                // estimate is 4 seconds. The outer limit keeps a very slow transfer within a LONG.
                // At speed 0 the previous estimate is kept and shown again.
                if ((entry->flags & DOWNLOADF_LENGTHKNOWN) && speed > 0)
                    entry->estimateSeconds =
                        LONG(std::min(double(entry->expected - LONG(std::min<uint64_t>(entry->samplePosition,
                                                                                       uint64_t(entry->expected)))) /
                                          speed,
                                      2147483647.0));
                if (entry->flags & DOWNLOADF_LENGTHKNOWN)
                    entry->estimateText.set(Download_Estimate(entry->estimateSeconds));
            }
            // This sample becomes the base of the next one, and the flag set below lets the next
            // progress message record a fresh pair.
            entry->previousSampleTime = entry->sampleTime;
            entry->previousSamplePosition = entry->samplePosition;
            entry->dataTicks = 0;
            entry->flags |= DOWNLOADF_TAKESAMPLE;
        }
        // Every tick with data: the size and the elapsed time.
        const ULONG position = NetRequest_GetPosition(entry->request);
        if (position) {
            char text[96];
            // The test on expected protects the division for the percentage; 250 of 1000 bytes
            // gives 25%.
            if ((entry->flags & DOWNLOADF_LENGTHKNOWN) && entry->expected > 0)
                std::snprintf(text, sizeof text, "%u of %u (%.0f%%)", unsigned(position), unsigned(entry->expected),
                              double(position) * 100.0 / double(entry->expected));
            else
                std::snprintf(text, sizeof text, catalog(MSG_TOTAL_SIZE_UNKNOWN), unsigned(position));
            entry->sizeText.set(text);
        }
        // The clock runs up to now and not to the last sample, so the message time stamps must
        // come from the same millisecond clock as Time_MillisSinceStart.
        if (entry->timeText.live)
            entry->timeText.buffer = Download_Clock(int64_t(Time_MillisSinceStart() - entry->startTime) / 1000);
        redraw(obj, entry);
        // Without a new progress message before the next tick, that tick counts as quiet.
        entry->flags &= ~DOWNLOADF_NEWDATA;
    }
    if (data->state->entries.empty() && data->state->tickInstalled && App_Object) {
        DoMethod(App_Object, MUIM_Application_RemInputHandler, &data->state->tick);
        data->state->tickInstalled = false;
    }
    return 0;
}

IPTR DownloadWindow_FileAnswer(Object *obj, IPTR button, IPTR serial)
{
    DownloadEntry *entry = DownloadWindow_BySerial(obj, LONG(serial));
    if (!entry)
        return 0;
    // Set before the transfer opens again, so that its new header skips the media-type decision
    // and the answer given here holds.
    entry->flags |= DOWNLOADF_TYPEANSWERED;
    switch (button) {
    case 0: DownloadWindow_RemoveEntry(obj, entry); return 0;
    case 1: break;
    // Viewing changes the target to a temporary file; button 3 also picks a viewer but leaves the
    // target as it was.
    case 2:
        if (!DownloadWindow_ChooseViewer(obj, entry) || !DownloadWindow_ViewTarget(obj, entry))
            return 0;
        entry->flags |= DOWNLOADF_VIEW;
        break;
    case 3:
        if (!DownloadWindow_ChooseViewer(obj, entry))
            return 0;
        entry->flags |= DOWNLOADF_VIEW;
        break;
    default: return 0;
    }
    // The queued state keeps the check for an existing file in force: answering the type question
    // gives no permission to overwrite.
    DownloadWindow_SetState(obj, entry, DOWNLOAD_QUEUED);
    DownloadWindow_Reopen(obj, entry);
    redraw(obj, entry);
    return 0;
}

IPTR DownloadWindow_ExistsAnswer(Object *obj, IPTR button, IPTR serial)
{
    DownloadEntry *entry = DownloadWindow_BySerial(obj, LONG(serial));
    if (!entry)
        return 0;
    // Without the Resume button the buttons after the first count one further.
    if (entry->flags & DOWNLOADF_RESUMEOFFERED)
        entry->flags &= ~DOWNLOADF_RESUMEOFFERED;
    else if (button > 0)
        button++;
    // With Resume shown, the buttons are 1 resume, 2 rename and 3 overwrite. Without it rename
    // arrives as 1 and overwrite as 2, and the step above lifts them to 2 and 3. Cancel is 0 in
    // both sets and is not shifted.
    switch (button) {
    case 0: DownloadWindow_RemoveEntry(obj, entry); return 0;
    case 1: DownloadWindow_SetState(obj, entry, DOWNLOAD_RESUMING); break;
    case 2:
        if (!DownloadWindow_ChooseFile(obj, entry, entry->fileName()))
            return 0;
        // Going back to queued makes the next header check the new name too, so choosing another
        // existing file brings the question up again.
        DownloadWindow_SetState(obj, entry, DOWNLOAD_QUEUED);
        break;
    // This state makes the next header skip the question and write from offset 0.
    case 3: DownloadWindow_SetState(obj, entry, DOWNLOAD_OVERWRITING); break;
    default: return 0;
    }
    DownloadWindow_Reopen(obj, entry);
    redraw(obj, entry);
    return 0;
}

// One method serves both directions: it pauses a download that is queued or running and reopens
// one that is paused or failed. Other states, such as an open question or a finished download, are
// left alone.
IPTR DownloadWindow_Retry(Object *obj, IPTR position)
{
    DownloadWindowData *data = DownloadWindow_Data(obj);
    // A position of -2 stands for the list's active row, which is looked up here.
    if (position == IPTR(-2))
        position = GUI_GetAttr(data->list, MUIA_List_Active);
    // Stays NULL when the list has no entry at that position, and the method then does nothing.
    APTR item = nullptr;
    DoMethod(data->list, MUIM_List_GetEntry, position, &item);
    auto *entry = static_cast<DownloadEntry *>(item);
    if (!entry)
        return 0;
    switch (entry->state) {
    case DOWNLOAD_QUEUED:
    case DOWNLOAD_FETCHING:
    case DOWNLOAD_RESUMING:
    case DOWNLOAD_OVERWRITING:
        // Pause: the transfer stops, what is written stays for Retry to resume.
        DownloadWindow_CopyURLs(entry);
        DownloadWindow_FreeRequest(entry);
        DownloadWindow_SetState(obj, entry, DOWNLOAD_PAUSED);
        break;
    case DOWNLOAD_PAUSED:
    case DOWNLOAD_FAILED:
        // The request was freed when the download stopped, so without the URL copies there is
        // nothing to open again.
        if (!entry->hasURL)
            return 0;
        open_again(obj, entry);
        break;
    default: return 0;
    }
    redraw(obj, entry);
    return 0;
}
