#pragma once

// Little-endian numbers read out of a span of a page's bytes, every read checked against its end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quenlor::datafile {

using Bytes = std::span<const std::uint8_t>;

// The unsigned little-endian number of `width` bytes at `offset`; nullopt when it lies past the end.
inline std::optional<std::uint64_t> ReadUnsigned(Bytes bytes, std::size_t offset, std::size_t width) {
    if (width > 8 || offset > bytes.size() || bytes.size() - offset < width) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[offset + i]} << (8 * i);
    return value;
}

// The same, for places known to lie inside the bytes (the caller checked the length).
inline std::uint64_t Le(Bytes bytes, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[offset + i]} << (8 * i);
    return value;
}
inline std::uint16_t Le16(Bytes bytes, std::size_t offset) { return static_cast<std::uint16_t>(Le(bytes, offset, 2)); }
inline std::uint32_t Le32(Bytes bytes, std::size_t offset) { return static_cast<std::uint32_t>(Le(bytes, offset, 4)); }
inline std::uint64_t Le64(Bytes bytes, std::size_t offset) { return Le(bytes, offset, 8); }

}  // namespace quenlor::datafile
