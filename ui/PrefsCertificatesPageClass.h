#pragma once
// The settings window's Certificates page (a page class,
// ui/PrefsPageClass.h). The certificate files are those of the drawers
// "PROGDIR:Certificates" (active: trusted besides the system's store) and
// "PROGDIR:Certificates/Inactive"; the page lists both when it is first
// made, and the user moves files between them. The protocol switches of
// older versions are shown, locked: the TLS layer always asks for TLS 1.2
// or newer. Main task only.

#include "platform/mui/MUIClass.h"

struct CertificateEntry;

[[nodiscard]] BOOL PrefsCertificatesPageClass_Create();
void PrefsCertificatesPageClass_Delete();
[[nodiscard]] MUI_CustomClass *PrefsCertificatesPageClass_Get();

/// Closing the settings window: with ok, moves the certificate files whose
/// activation the page changed into their new drawer; either way the list
/// is emptied (the next page lists the drawers again). The drawers are made
/// when a file moves. Nothing happens when no page listed them.
void PrefsCertificates_Apply(BOOL ok);

/// Moves one file into the drawer of its new state as "<base>.<n>", base
/// the name up to its first '.', n the first number whose name is free
/// (0 to 16383); a file of that name is never replaced. FALSE when it could
/// not be moved (every name taken, or the file is gone).
BOOL Certificates_MoveFile(const CertificateEntry *entry);

/// How many names Certificates_MoveFile tries (tests; 0 restores 16384).
void PrefsCertificates_SetCandidateLimit(LONG limit);

/// The page's parts: 0 the list, 1 the text viewer, 2 Activate, 3
/// Deactivate; NULL for another number or object.
[[nodiscard]] Object *PrefsCertificates_Part(Object *page, ULONG part);
