#pragma once
// Local files (file: URLs): documents, and generated listings of drawers.
// Only requests without a referrer or with a file: referrer may load them
// (a page that came over the network may not); the server checks that per
// request, also for requests that would join a connection.

#include <string>

#include "net/NetConnection.h"
#include "platform/base/Types.h"

/// Starts a file: connection: state CONN_DECIDE with the file open (size, MIME type)
/// or with a final URL adding a drawer's "/", state CONN_DONE with a listing, or
/// state CONN_FAILED after Conn_Fail. Server task.
void FileProto_Start(NetConnection *conn);

/// Writes the listing page of the locked drawer (lock stays the caller's)
/// into the connection and sets state CONN_DONE. Server task.
void FileProto_ListDirectory(NetConnection *conn, BPTR lock);

/// A size as "%5ld%lc": bytes below 1024 ("b"), else KiB, MiB or GiB
/// rounded up. Any thread.
[[nodiscard]] std::string FileProto_FormatSize(uint64_t bytes, int width);

/// A name percent-encoded for an HREF (letters, digits and "-._~/!$()*+,;=:@"
/// stay; every other byte becomes %XX). Any thread.
[[nodiscard]] std::string FileProto_EncodeHref(CONST_STRPTR name);

/// The listing icon of a file name by its MIME type: "bin", "text",
/// "image", "audio", "video" or "unknown". Any thread.
[[nodiscard]] CONST_STRPTR FileProto_IconOf(CONST_STRPTR name);
