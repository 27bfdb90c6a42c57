#pragma once
// A memory stream for IFF handles in tests: iff_Stream points at a
// MemoryBytes record; reads come from data, writes go to written.

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/BigEndian.h"
#include "platform/iff/IFFParse.h"
#include "platform/iff/IFFStream.h"

struct MemoryBytes {
    std::vector<UBYTE> data;
    size_t pos = 0;
    std::vector<UBYTE> written;
    LONG readLimit = 0;  // > 0: hand out at most this many bytes a call
};

class MemoryStream : public IFFStream {
public:
    explicit MemoryStream(MemoryBytes *m) : m_(m) {}
    LONG Read(void *buffer, LONG n) override
    {
        size_t rest = m_->data.size() - m_->pos;
        size_t step = size_t(n) < rest ? size_t(n) : rest;
        if (m_->readLimit > 0 && step > size_t(m_->readLimit))
            step = size_t(m_->readLimit);
        if (step)
            memcpy(buffer, m_->data.data() + m_->pos, step);
        m_->pos += step;
        return LONG(step);
    }
    bool Write(const void *buffer, size_t n) override
    {
        auto b = static_cast<const UBYTE *>(buffer);
        m_->written.insert(m_->written.end(), b, b + n);
        return true;
    }

private:
    MemoryBytes *m_;
};

inline std::unique_ptr<IFFStream> make_memory_stream(IFFHandle *iff, LONG)
{
    return std::make_unique<MemoryStream>(reinterpret_cast<MemoryBytes *>(iff->iff_Stream));
}

// A handle opened on the bytes; the caller frees it.
inline IFFHandle *open_memory(MemoryBytes *m, LONG mode)
{
    IFFHandle *iff = AllocIFF();
    iff->iff_Stream = IPTR(m);
    IFF_SetStreamFactory(iff, make_memory_stream);
    if (OpenIFF(iff, mode) != 0) {
        FreeIFF(iff);
        return nullptr;
    }
    return iff;
}

// Byte builder for hand-made (and damaged) files.
struct Bytes {
    std::vector<UBYTE> b;
    Bytes &id(const char *four)
    {
        b.insert(b.end(), four, four + 4);
        return *this;
    }
    Bytes &u32(uint32_t v)
    {
        UBYTE t[4];
        BE_Write32(t, v);
        b.insert(b.end(), t, t + 4);
        return *this;
    }
    Bytes &u16(uint16_t v)
    {
        UBYTE t[2];
        BE_Write16(t, v);
        b.insert(b.end(), t, t + 2);
        return *this;
    }
    Bytes &raw(std::initializer_list<UBYTE> v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes &raw(const std::vector<UBYTE> &v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes &text(const std::string &s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A chunk: id, size of data, data, pad.
    Bytes &chunk(const char *four, const std::vector<UBYTE> &data)
    {
        id(four).u32(uint32_t(data.size())).raw(data);
        if (data.size() & 1)
            b.push_back(0);
        return *this;
    }
    // A group: FORM/LIST/CAT/PROP with its type and contents.
    Bytes &group(const char *four, const char *type, const std::vector<UBYTE> &contents)
    {
        id(four).u32(uint32_t(contents.size() + 4)).id(type).raw(contents);
        return *this;
    }
};
