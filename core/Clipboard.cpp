// The clipboard writer.

#include "core/Clipboard.h"

#include <cstring>

#include "platform/iff/Clipboard.h"
#include "platform/iff/IFFParse.h"

BOOL Clipboard_WriteText(CONST_STRPTR text)
{
    if (!text)
        return FALSE;
    const size_t length = std::strlen(text);
    if (length > size_t(0x7FFFFFF0))
        return FALSE;  // a chunk size is a 32-bit number
    ClipboardHandle *clip = OpenClipboard(CLIPBOARD_TEXT_UNIT);
    if (!clip)
        return FALSE;
    BOOL ok = FALSE;
    if (IFFHandle *iff = AllocIFF()) {
        // The handle must be in iff_Stream before OpenIFF, which works on the clipboard through
        // it.
        iff->iff_Stream = reinterpret_cast<IPTR>(clip);
        InitIFFasClip(iff);
        if (OpenIFF(iff, IFFF_WRITE) == 0) {
            // The sizes are left open; popping a chunk fills in its length.
            if (PushChunk(iff, ID_FTXT, ID_FORM, IFFSIZE_UNKNOWN) == 0) {
                if (PushChunk(iff, 0, ID_CHRS, IFFSIZE_UNKNOWN) == 0) {
                    // An empty text writes 0 bytes, which still counts as success, since only a
                    // negative result is an error.
                    const bool written = WriteChunkBytes(iff, text, LONG(length)) >= 0;
                    // Both chunks are popped whatever happened, the FORM last.
                    const bool inner = PopChunk(iff) == 0;
                    ok = written && inner && PopChunk(iff) == 0 ? TRUE : FALSE;
                } else {
                    (void)PopChunk(iff);
                }
            }
            CloseIFF(iff);
        }
        FreeIFF(iff);
    }
    // Released in reverse order of opening, because the IFF handle uses the clipboard handle until
    // it is closed.
    CloseClipboard(clip);
    return ok;
}
