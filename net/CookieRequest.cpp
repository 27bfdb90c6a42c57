/*
 * Carries an undecided cookie from the task that received it to whoever decides about it, and
 * takes the answer back. Cookie_AskUser passes the request to the installed hook.
 * CookieRequest_PostToGUIPort has the hook's signature and wraps the request in a GUI port record,
 * which CookieRequest_AnswerGUIRequest later unwraps, answers and replies to. The answer is
 * settled once under cr_Lock; an allowed cookie goes to the store before the asker's task is
 * signalled. References are counted, so asker and window may let go in either order.
 */
#include "net/CookieRequest.h"

#include <cstdio>
#include <new>
#include <vector>

#include "core/CatalogStrings.h"
#include "core/Time.h"
#include "include/CatalogIds.h"
#include "net/Cookie.h"
#include "net/Cookies.h"
#include "net/GUIRequest.h"
#include "platform/exec/Signal.h"

namespace {

// The two functions and userData belong together: they are written and copied under lock, so that
// no caller pairs a new function with old data.
struct AskHook {
    std::mutex lock;
    CookieAskFunction ask = nullptr;
    CookieAbandonFunction abandoned = nullptr;
    APTR userData = nullptr;
};

AskHook &ask_hook()
{
    static AskHook hook;
    return hook;
}

// Outside text goes into the window's text with its escape characters
// taken out, so that it cannot switch styles or name images.
std::string literal(const std::string &text)
{
    // Only the escape character itself goes; what followed it stays as plain text, so ESC "b"
    // becomes "b".
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\033')
            out += c;
    return out;
}

// One catalog line with one text argument.
void append_line(std::string &out, ULONG number, const std::string *argument)
{
    CONST_STRPTR format = CatalogStrings[number];
    // Without an argument the catalog text is copied as it stands, so a "%" in it is not read as a
    // format.
    if (!argument) {
        out += format;
        return;
    }
    // The first pass only measures. "Name: %s" with "id" gives 8: the buffer takes 9 for the
    // closing NUL, and 8 are appended.
    int needed = std::snprintf(nullptr, 0, format, argument->c_str());
    if (needed <= 0)
        return;
    std::vector<char> buffer(size_t(needed) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, argument->c_str());
    out.append(buffer.data(), size_t(needed));
}

}  // namespace

// The kind-1 record of the GUI request port.
struct CookieGUIRequest {
    // Must stay the first member: the casts between GUIRequest and this record rely on both having
    // the same address.
    GUIRequest cg_Header;
    CookieRequest *cg_Request;  // the ask hook's reference; NULL once answered
};

void Cookie_SetAskHook(CookieAskFunction ask, CookieAbandonFunction abandoned, APTR userData)
{
    // A NULL ask clears the other two as well. A call that copied the old hook before the change
    // may still run it with the old userData.
    AskHook &hook = ask_hook();
    std::lock_guard<std::mutex> hold(hook.lock);
    hook.ask = ask;
    hook.abandoned = ask ? abandoned : nullptr;
    hook.userData = ask ? userData : nullptr;
}

CookieRequest *CookieRequest_New(Cookie *record)
{
    auto *request = new (std::nothrow) CookieRequest();
    if (!request) {
        // The record is taken over even on failure, so the caller must not free it in either case.
        Cookie_Free(record);
        return nullptr;
    }
    request->cr_Expiry = 0;
    request->cr_Secure = FALSE;
    request->cr_Answer = COOKIE_ANSWER_PENDING;
    request->cr_GaveUp = FALSE;
    request->cr_Cookie = record;
    request->cr_WakeTask = nullptr;
    request->cr_WakeSignals = 0;
    request->cr_References = 1;
    request->cr_PortData = nullptr;
    return request;
}

CookieRequest *CookieRequest_Retain(CookieRequest *request)
{
    if (request)
        request->cr_References.fetch_add(1, std::memory_order_relaxed);
    return request;
}

void CookieRequest_Release(CookieRequest *request)
{
    if (!request || request->cr_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The record is still here only if it was not allowed; after an allow cr_Cookie is NULL and
    // the store has it.
    Cookie_Free(request->cr_Cookie);
    delete request;
}

LONG Cookie_AskUser(CookieRequest *request)
{
    if (!request)
        return COOKIE_ANSWER_REJECT;
    CookieAskFunction ask;
    APTR userData;
    {
        AskHook &hook = ask_hook();
        std::lock_guard<std::mutex> hold(hook.lock);
        ask = hook.ask;
        userData = hook.userData;
    }
    // The hook runs outside the hook lock. It gets a reference of its own, which it keeps when it
    // returns TRUE and which is dropped here when it returns FALSE.
    if (ask) {
        CookieRequest_Retain(request);
        if (ask(request, userData))
            return CookieRequest_Poll(request);
        CookieRequest_Release(request);
    }
    // With nobody to ask, the request is settled as rejected rather than left pending.
    return CookieRequest_Answer(request, COOKIE_ANSWER_REJECT);
}

LONG CookieRequest_Answer(CookieRequest *request, LONG answer)
{
    if (!request)
        return COOKIE_ANSWER_REJECT;
    Cookie *store = nullptr;
    Task *wake = nullptr;
    ULONG signals = 0;
    LONG result;
    {
        std::lock_guard<std::mutex> hold(request->cr_Lock);
        // The first answer stands: an allow after a reject changes nothing and returns the reject.
        // An allow after the asker gave up is turned into a reject.
        if (request->cr_Answer == COOKIE_ANSWER_PENDING) {
            request->cr_Answer = answer == COOKIE_ANSWER_ALLOW && !request->cr_GaveUp
                                     ? COOKIE_ANSWER_ALLOW
                                     : COOKIE_ANSWER_REJECT;
            if (request->cr_Answer == COOKIE_ANSWER_ALLOW) {
                // Ownership moves out under the lock, so the final release cannot free a cookie
                // the store holds.
                store = request->cr_Cookie;
                request->cr_Cookie = nullptr;
            }
            // An asker that gave up may be gone; it is not signalled.
            if (!request->cr_GaveUp) {
                wake = request->cr_WakeTask;
                signals = request->cr_WakeSignals;
            }
        }
        result = request->cr_Answer;
    }
    // Stored before the asker hears of it, so its next request carries it.
    if (store)
        Cookies_Add(store);
    if (wake && signals)
        Signal(wake, signals);
    return result;
}

LONG CookieRequest_Poll(CookieRequest *request)
{
    if (!request)
        return COOKIE_ANSWER_REJECT;
    std::lock_guard<std::mutex> hold(request->cr_Lock);
    return request->cr_Answer;
}

void CookieRequest_Abandon(CookieRequest *request)
{
    if (!request)
        return;
    {
        std::lock_guard<std::mutex> hold(request->cr_Lock);
        // Nothing to give up once answered, and a second call stops here, so the abandon hook
        // hears of a request at most once. The caller's reference is not released.
        if (request->cr_Answer != COOKIE_ANSWER_PENDING || request->cr_GaveUp)
            return;
        request->cr_GaveUp = TRUE;
    }
    CookieAbandonFunction abandoned;
    APTR userData;
    {
        AskHook &hook = ask_hook();
        std::lock_guard<std::mutex> hold(hook.lock);
        abandoned = hook.abandoned;
        userData = hook.userData;
    }
    if (abandoned)
        abandoned(request, userData);
}

BOOL CookieRequest_IsAbandoned(CookieRequest *request)
{
    if (!request)
        return FALSE;
    std::lock_guard<std::mutex> hold(request->cr_Lock);
    // Turns FALSE again once the abandoned request has been answered.
    return request->cr_GaveUp && request->cr_Answer == COOKIE_ANSWER_PENDING ? TRUE : FALSE;
}

void CookieRequest_BuildText(const CookieRequest *request, std::string &out)
{
    if (!request)
        return;
    std::string server = literal(request->cr_Server);
    std::string name = literal(request->cr_Name);
    std::string value = literal(request->cr_Value);
    append_line(out, MSG_SERVER_WANTS_TO_SET, &server);
    append_line(out, MSG_COOKIE_NAME, &name);
    append_line(out, MSG_COOKIE_DATA, &value);
    // The domain is left empty for a host-only cookie.
    if (request->cr_Domain.empty()) {
        append_line(out, MSG_COOKIE_IS_SENT_BACK, nullptr);
    } else {
        std::string domain = literal(request->cr_Domain);
        append_line(out, MSG_COOKIE_IS_SENT_TO, &domain);
    }
    if (request->cr_Expiry == 0) {
        append_line(out, MSG_COOKIE_EXPIRES_WHEN_TREVANE, nullptr);
    } else {
        std::string date = Time_Format(request->cr_Expiry);
        append_line(out, MSG_COOKIE_EXPIRES, &date);
    }
    append_line(out, request->cr_Secure ? MSG_COOKIE_IS_SENT_USING_411 : MSG_COOKIE_IS_SENT_USING, nullptr);
    if (!request->cr_Comment.empty()) {
        std::string comment = literal(request->cr_Comment);
        append_line(out, MSG_COMMENT, &comment);
    }
}

BOOL CookieRequest_PostToGUIPort(CookieRequest *request, APTR)
{
    GUIRequest *header = GUIRequest_New(GUIREQUEST_COOKIE, sizeof(CookieGUIRequest));
    if (!header)
        return FALSE;
    // The wrapper takes over the hook's reference. If posting fails it is cleared again, because
    // Cookie_AskUser then releases that reference itself.
    reinterpret_cast<CookieGUIRequest *>(header)->cg_Request = request;
    BOOL posted = GUIRequest_Post(header, nullptr, 0);
    if (!posted)
        reinterpret_cast<CookieGUIRequest *>(header)->cg_Request = nullptr;
    // The answer comes back through the cookie request itself; the port and
    // the window hold the wrapper until its reply.
    GUIRequest_Release(header);
    return posted;
}

void CookieRequest_WakeGUIPort(CookieRequest *, APTR)
{
    ULONG mask = GUIRequest_SignalMask();
    if (mask)
        Signal(Exec_MainTask(), mask);
}

CookieRequest *CookieRequest_FromGUIRequest(GUIRequest *request)
{
    if (!request || request->gr_Kind != GUIREQUEST_COOKIE)
        return nullptr;
    // The pointer is borrowed: no reference is added, and it is NULL after the answer.
    return reinterpret_cast<CookieGUIRequest *>(request)->cg_Request;
}

void CookieRequest_AnswerGUIRequest(GUIRequest *request, LONG answer)
{
    if (!request)
        return;
    if (request->gr_Kind == GUIREQUEST_COOKIE) {
        auto *wrapper = reinterpret_cast<CookieGUIRequest *>(request);
        if (CookieRequest *cookie = wrapper->cg_Request) {
            // Cleared before answering, so a second call finds nothing to answer or release.
            wrapper->cg_Request = nullptr;
            CookieRequest_Answer(cookie, answer);
            CookieRequest_Release(cookie);
        }
    }
    // Other kinds of request are replied to as well, just without a cookie answer.
    GUIRequest_Reply(request);
}
