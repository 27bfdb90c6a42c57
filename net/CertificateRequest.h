#pragma once
// The certificate question: a GUI request of kind GUIREQUEST_CERTIFICATE
// (net/GUIRequest.h) that a task whose server certificate could not be
// verified sends to the user. The certificate error window
// (ui/SSLErrorWindowClass.h) shows the server and the certificate and
// writes the answer.
//
// The record is zero-filled by CertificateRequest_New, so its answer is
// "reject" until the user accepts: no answer, a window that cannot be
// shown, a port that is gone or an asker that gives up all reject.
// "Accept and save" is the asker's to make lasting (an exception for that
// host, port and fingerprint, platform/tls/TlsExceptionList.h).
//
// Threads: CertificateRequest_New in any task; the asker reads crq_Answer
// after GUIRequest_Ask answered TRUE (or GUIRequest_Poll said
// GUIREQUEST_ANSWERED); the window writes it in the main task.

#include <cstring>

#include "net/GUIRequest.h"
#include "platform/base/Types.h"

// The answers.
constexpr LONG CERTIFICATE_ANSWER_REJECT = 0;     // do not connect
constexpr LONG CERTIFICATE_ANSWER_ONCE = 1;       // accept this time
constexpr LONG CERTIFICATE_ANSWER_SAVE = 2;       // accept and save

// Field sizes with the zero.
constexpr ULONG CERTIFICATE_SERVER_SIZE = 80;
constexpr ULONG CERTIFICATE_TEXT_SIZE = 4096;

struct CertificateRequest {
    GUIRequest crq_Header;                      // kind GUIREQUEST_CERTIFICATE
    LONG crq_Answer;                            // CERTIFICATE_ANSWER_*; written by the window
    char crq_Server[CERTIFICATE_SERVER_SIZE];   // the server whose certificate failed
    char crq_Certificate[CERTIFICATE_TEXT_SIZE];  // its description (Tls_CertificateText)
};

/// A new question (the caller's reference, see GUIRequest_New) with copies
/// of server and certificate, each cut to its field; NULL texts give "".
/// NULL when memory is out. Ask it with GUIRequest_Ask or GUIRequest_Post,
/// then GUIRequest_Release. Any task.
[[nodiscard]] inline CertificateRequest *CertificateRequest_New(CONST_STRPTR server, CONST_STRPTR certificate)
{
    auto *request =
        reinterpret_cast<CertificateRequest *>(GUIRequest_New(GUIREQUEST_CERTIFICATE, sizeof(CertificateRequest)));
    if (!request)
        return nullptr;
    request->crq_Answer = CERTIFICATE_ANSWER_REJECT;
    std::strncpy(request->crq_Server, server ? server : "", CERTIFICATE_SERVER_SIZE - 1);
    std::strncpy(request->crq_Certificate, certificate ? certificate : "", CERTIFICATE_TEXT_SIZE - 1);
    return request;
}
