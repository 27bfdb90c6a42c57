#pragma once
// The seam between the IFF parser and what it reads from or writes to.
// Internal to platform/iff.

#include <memory>

#include "platform/base/Types.h"

struct IFFHandle;

class IFFStream {
public:
    virtual ~IFFStream() = default;
    // Up to n bytes; the count (0 at the end) or -1 on an error.
    virtual LONG Read(void *buffer, LONG n) = 0;
    // One whole top-level chunk; true when all of it was taken.
    virtual bool Write(const void *buffer, size_t n) = 0;
};

// Makes the stream for a handle being opened in that mode (IFFF_READ or
// IFFF_WRITE); NULL when the handle's iff_Stream is unusable.
using IFFStreamFactory = std::unique_ptr<IFFStream> (*)(IFFHandle *iff, LONG mode);

void IFF_SetStreamFactory(IFFHandle *iff, IFFStreamFactory factory);

// The factories of the two kinds of stream.
std::unique_ptr<IFFStream> IFF_MakeDosStream(IFFHandle *iff, LONG mode);
std::unique_ptr<IFFStream> IFF_MakeClipStream(IFFHandle *iff, LONG mode);
