// The IFF stream over a dos file (iff_Stream holds the BPTR).

#include "platform/dos/File.h"
#include "platform/iff/IFFParse.h"
#include "platform/iff/IFFStream.h"

namespace {

class DosStream : public IFFStream {
public:
    explicit DosStream(BPTR file) : file_(file) {}

    LONG Read(void *buffer, LONG n) override { return ::Read(file_, buffer, n); }

    bool Write(const void *buffer, size_t n) override
    {
        auto b = static_cast<const UBYTE *>(buffer);
        // Write takes a 32-bit count; a chunk can be larger than one call.
        while (n > 0) {
            LONG step = n > 0x40000000u ? 0x40000000 : LONG(n);
            if (::Write(file_, b, step) != step)
                return false;
            b += step;
            n -= size_t(step);
        }
        return true;
    }

private:
    BPTR file_;
};

}  // namespace

std::unique_ptr<IFFStream> IFF_MakeDosStream(IFFHandle *iff, LONG mode)
{
    if (!iff->iff_Stream)
        return nullptr;
    return std::make_unique<DosStream>(BPTR(iff->iff_Stream));
}
