#pragma once
// A bounds-checked little-endian view over a run of bytes, usually one metafile record. Every read
// names its offset from the start of the view; a read that would pass the end throws EmfError, so
// a damaged record can never make its reader look outside it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "platform/emf/Metafile.h"

namespace corvane::emf {

struct PointL {
    int32_t x = 0, y = 0;
};

class RecordReader {
public:
    RecordReader() = default;
    explicit RecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    explicit RecordReader(const EmfRecord& record) : bytes_(record.bytes) {}

    size_t size() const { return bytes_.size(); }
    std::span<const uint8_t> bytes() const { return bytes_; }

    // True when `length` bytes starting at `offset` lie inside the view (no overflow possible).
    bool has(uint64_t offset, uint64_t length) const
    {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    uint8_t u8(size_t offset) const { return at(offset, 1)[0]; }
    int8_t i8(size_t offset) const { return static_cast<int8_t>(u8(offset)); }
    uint16_t u16(size_t offset) const
    {
        const uint8_t* p = at(offset, 2);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    int16_t i16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
    uint32_t u32(size_t offset) const
    {
        const uint8_t* p = at(offset, 4);
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }
    float f32(size_t offset) const { return std::bit_cast<float>(u32(offset)); }

    PointL pointL(size_t offset) const { return {i32(offset), i32(offset + 4)}; }
    SizeL sizeL(size_t offset) const { return {i32(offset), i32(offset + 4)}; }
    RectL rectL(size_t offset) const
    {
        return {i32(offset), i32(offset + 4), i32(offset + 8), i32(offset + 12)};
    }

    // `length` bytes from `offset`.
    std::span<const uint8_t> span(uint64_t offset, uint64_t length) const
    {
        check(offset, length);
        return bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
    }
    // A reader over `length` bytes from `offset`.
    RecordReader sub(uint64_t offset, uint64_t length) const
    {
        return RecordReader(span(offset, length));
    }
    // Everything from `offset` to the end.
    RecordReader tail(uint64_t offset) const
    {
        check(offset, 0);
        return RecordReader(bytes_.subspan(static_cast<size_t>(offset)));
    }
    // The bytes of `count` elements of `elementSize` bytes each from `offset`; the count is checked
    // against the bytes that remain before anything is allocated or read.
    std::span<const uint8_t> array(uint64_t offset, uint64_t count, uint64_t elementSize) const
    {
        if (elementSize != 0 && count > bytes_.size() / elementSize)
            throw EmfError("record data too short: " + std::to_string(count) + " elements of " +
                           std::to_string(elementSize) + " bytes at offset " +
                           std::to_string(offset) + " of " + std::to_string(bytes_.size()));
        return span(offset, count * elementSize);
    }

    // `count` 16-bit code units from `offset`.
    std::u16string utf16(uint64_t offset, uint64_t count) const
    {
        std::span<const uint8_t> raw = array(offset, count, 2);
        std::u16string text(static_cast<size_t>(count), u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        return text;
    }

private:
    void check(uint64_t offset, uint64_t length) const
    {
        if (!has(offset, length))
            fail(offset, length);
    }
    const uint8_t* at(uint64_t offset, uint64_t length) const
    {
        check(offset, length);
        return bytes_.data() + offset;
    }
    [[noreturn]] void fail(uint64_t offset, uint64_t length) const
    {
        throw EmfError("record data too short: " + std::to_string(length) + " bytes at offset " +
                       std::to_string(offset) + " of " + std::to_string(bytes_.size()));
    }

    std::span<const uint8_t> bytes_;
};

} // namespace corvane::emf
