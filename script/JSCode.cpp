/*
 * Appends big-endian opcode, length and data words to a runtime's growing code buffer. JSCode_Emit
 * tests the limits and reserves room for the line record and the instruction together before it
 * writes, so a failure leaves the code unchanged. put_word and put_data rely on that reservation
 * and check nothing themselves. The integer and real forms encode their value and go through
 * JSCode_Emit.
 */
#include "script/JSCode.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/BigEndian.h"

namespace {

// Positions are signed 32-bit in function values: stay well below that.
constexpr ULONG max_capacity = 0x40000000;

// Makes room for `words` more words (with the emitter's margin of 6). The
// buffer doubles, so a long script costs linear time to build.
bool reserve(JSRuntime *runtime, ULONG words)
{
    if (words > max_capacity || runtime->used > max_capacity - words - 6)
        return false;
    ULONG needed = runtime->used + words + 6;
    if (needed < runtime->capacity)
        return true;
    ULONG capacity = runtime->capacity;
    // Capacity must end up above needed, not equal to it. From an empty buffer with needed at 600,
    // it goes to 512 and then 1024.
    while (needed >= capacity) {
        capacity = capacity < 512 ? capacity + 512 : capacity * 2;
        if (capacity > max_capacity)
            capacity = max_capacity;
        // Without this exit the loop would spin forever once capacity is held at the maximum.
        if (needed >= capacity && capacity == max_capacity)
            return false;
    }
    // The result goes to a local first, so that the old buffer survives a failure. Growth may move
    // the code, so keep indexes into it, not pointers.
    auto *code = static_cast<UWORD *>(std::realloc(runtime->code, size_t(capacity) * sizeof(UWORD)));
    if (!code)
        return false;
    runtime->code = code;
    runtime->capacity = capacity;
    return true;
}

void put_word(JSRuntime *runtime, UWORD value)
{
    BE_Write16(runtime->code + runtime->used, value);
    runtime->used++;
}

void put_data(JSRuntime *runtime, UWORD opcode, const void *data, ULONG length)
{
    put_word(runtime, opcode);
    if (!JSOpcode_HasData(opcode))
        return;
    // The length word counts bytes before padding: 3 bytes of data store 3 here and fill two
    // words.
    put_word(runtime, UWORD(length));
    auto *bytes = reinterpret_cast<UBYTE *>(runtime->code + runtime->used);
    if (length)
        std::memcpy(bytes, data, length);
    if (length & 1)
        bytes[length] = 0;
    runtime->used += (length + 1) / 2;
}

ULONG line_record_words(const JSCodeWriter *writer)
{
    return JSOpcode_Words(JSOP_LINENO, writer->urlLength + 3);
}

}  // namespace

bool JSCode_Emit(JSCodeWriter *writer, UWORD opcode, const void *data, ULONG length)
{
    // Cleared before the size is worked out, so that no room is reserved for data that put_data
    // would skip.
    if (!JSOpcode_HasData(opcode))
        length = 0;
    if (length > JSOP_MAXDATA) {
        writer->error = "instruction data too long";
        return false;
    }
    LONG line = -1;
    if (writer->line) {
        line = *writer->line;
        if (line > JSCODE_MAXLINE)
            line = JSCODE_MAXLINE;
        if (line < 0)
            line = 0;
    }
    bool record = writer->line && line != writer->lastLine;
    if (record && writer->urlLength > JSCODE_MAXURL) {
        writer->error = "script URL too long";
        return false;
    }
    ULONG words = JSOpcode_Words(opcode, length) + (record ? line_record_words(writer) : 0);
    if (!reserve(writer->runtime, words)) {
        writer->error = "out of bytecode memory";
        return false;
    }
    if (record) {
        // The record: 16-bit line, then the URL with its zero.
        ULONG size = writer->urlLength + 3;
        put_word(writer->runtime, JSOP_LINENO);
        put_word(writer->runtime, UWORD(size));
        auto *bytes = reinterpret_cast<UBYTE *>(writer->runtime->code + writer->runtime->used);
        BE_Write16(bytes, UWORD(line));
        if (writer->urlLength)
            std::memcpy(bytes + 2, writer->url, writer->urlLength);
        bytes[2 + writer->urlLength] = 0;
        if (size & 1)
            bytes[size] = 0;
        writer->runtime->used += (size + 1) / 2;
        writer->lastLine = line;
    }
    put_data(writer->runtime, opcode, data, length);
    return true;
}

bool JSCode_EmitInteger(JSCodeWriter *writer, UWORD opcode, LONG value)
{
    UBYTE data[4];
    BE_Write32(data, ULONG(value));
    return JSCode_Emit(writer, opcode, data, sizeof data);
}

bool JSCode_EmitReal(JSCodeWriter *writer, UWORD opcode, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    UBYTE data[8];
    BE_Write64(data, bits);
    return JSCode_Emit(writer, opcode, data, sizeof data);
}

JSCodeMark JSCode_Mark(const JSCodeWriter *writer)
{
    return JSCodeMark{writer->runtime->used, writer->lastLine};
}

void JSCode_Truncate(JSCodeWriter *writer, JSCodeMark mark)
{
    // A mark beyond the current end is ignored. Restoring lastLine matters as much as the count:
    // if the record for a line was cut off, the next instruction on that line must write it again.
    if (mark.used <= writer->runtime->used) {
        writer->runtime->used = mark.used;
        writer->lastLine = mark.lastLine;
    }
}
