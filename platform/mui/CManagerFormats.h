#pragma once
// The bookmark manager's outside file formats: reading HTML bookmark files
// and hotlists, writing HTML.
//
// HTML (read): every link (<A HREF="address">name</A>) is an entry; a
// heading <H3>name</H3> followed by a list (<DL> ... </DL>) is a group of
// the entries and groups inside it; a SHORTCUTURL attribute is the entry's
// alias. Both HTML bookmark styles (with and without headings) read this
// way. Entities (&amp; &lt; &gt; &quot; &#39; and &#n; up to 255) are
// decoded; names longer than an entry holds are cut, links whose address
// does not fit are left out.
//
// Hotlist (read): a text file, one link a line: the address, then after a
// tab or blanks its name (the address when there is none); empty lines and
// lines starting with "#" are skipped.
//
// An address "ftp://host/..." becomes an FTP entry holding "host/..."; any
// other is a web entry.
//
// HTML (write): the same form the reader reads, every outside text escaped;
// a fresh file moved into place when complete. FTP entries are written
// with "ftp://" in front.
//
// Readers append to the group given (entries after its entries, groups
// after its subgroups); what was read before memory ran short stays.
// Any thread, on trees it alone touches.

#include "platform/mui/CManagerClass.h"

// Which entries an export writes.
constexpr IPTR CMANAGER_EXPORT_ALL = 0;
constexpr IPTR CMANAGER_EXPORT_WEB = 1;
constexpr IPTR CMANAGER_EXPORT_FTP = 2;

// FALSE when the file cannot be opened.
[[nodiscard]] bool CManagerFormats_ReadHTML(CONST_STRPTR path, CManager_Group *into);
[[nodiscard]] bool CManagerFormats_ReadHotlist(CONST_STRPTR path, CManager_Group *into);
// FALSE when the file cannot be written.
[[nodiscard]] bool CManagerFormats_WriteHTML(CONST_STRPTR path, const CManager_Group *root, IPTR which);
// Frees groups made by the readers (with their entries, subgroups and the
// groups after them).
void CManagerFormats_FreeGroups(CManager_Group *group);
