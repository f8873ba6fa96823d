#pragma once
// The file the header probe reads (TextureHeaderProbe.h), read at the
// offsets each header names.

#include "assets/TextureHeaderProbe.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class FileBytes {
public:
    // size: the file's length, when the caller knows it.
    FileBytes(const ImageFileReader& read, std::optional<std::uint64_t> size);

    const ImageFileReader& reader() const { return read_; }

    // The file's length. A reader gives none: it is found with reads of
    // single bytes, doubling the offset until one finds nothing, then
    // halving the gap.
    std::uint64_t size() const;

    // Up to count bytes from offset: fewer where the file ends.
    std::vector<std::uint8_t> upTo(std::uint64_t offset, std::size_t count) const;

    // Exactly count bytes from offset, or nothing when the file ends first.
    std::optional<std::vector<std::uint8_t>> exactly(std::uint64_t offset, std::size_t count) const;

    // The file's first imageHeaderProbeBytes (or all of a shorter file),
    // read once and in steps, so a small file costs no allocation of the
    // whole limit.
    const std::vector<std::uint8_t>& start() const;

private:
    const ImageFileReader& read_;
    mutable std::optional<std::uint64_t> size_;
    mutable std::optional<std::vector<std::uint8_t>> start_;
};
