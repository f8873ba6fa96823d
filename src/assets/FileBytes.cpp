/*
 * Wraps a reader callback with length discovery and bounded reads. upTo keeps calling the reader
 * until it returns 0, so short reads are continued; exactly and start are built on top of it. The
 * length and the file's start are computed on first use and cached in mutable members, so const
 * callers share them.
 */
#include "assets/FileBytes.h"

#include <algorithm>

FileBytes::FileBytes(const ImageFileReader& read, std::optional<std::uint64_t> size)
    : read_(read)
    , size_(size)
{
}

std::uint64_t FileBytes::size() const
{
    if (!size_) {
        const auto byteAt = [this](std::uint64_t offset) {
            std::uint8_t byte = 0;
            return read_(offset, &byte, 1) == 1;
        };
        std::uint64_t present = 0; // bytes known to be there
        std::uint64_t beyond = 1; // a length known to be too long
        // For example, with a 5-byte file, offsets 0, 1 and 3 read and offset 7 fails, giving
        // present 4 and beyond 8. Bisecting then tries 6 (offset 5 fails) and 5 (offset 4 reads),
        // so the length is 5. An empty file fails at offset 0 and gives 0.
        while (byteAt(beyond - 1)) {
            present = beyond;
            // Doubling stops before it would overflow, and UINT64_MAX then serves as the too-long
            // bound.
            if (beyond > UINT64_MAX / 2) {
                beyond = UINT64_MAX;
                break;
            }
            beyond *= 2;
        }
        while (beyond - present > 1) {
            const std::uint64_t middle = present + (beyond - present) / 2;
            (byteAt(middle - 1) ? present : beyond) = middle;
        }
        size_ = present;
    }
    return *size_;
}

std::vector<std::uint8_t> FileBytes::upTo(std::uint64_t offset, std::size_t count) const
{
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count) {
        const std::size_t n = read_(offset + got, bytes.data() + got, count - got);
        // A zero-length read is taken as end of file; the vector is then shrunk to what arrived.
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

std::optional<std::vector<std::uint8_t>> FileBytes::exactly(std::uint64_t offset, std::size_t count) const
{
    // This rejects a range whose end would wrap past UINT64_MAX before any read is made.
    if (offset > UINT64_MAX - count)
        return std::nullopt;
    std::vector<std::uint8_t> bytes = upTo(offset, count);
    if (bytes.size() != count)
        return std::nullopt;
    return bytes;
}

const std::vector<std::uint8_t>& FileBytes::start() const
{
    if (!start_) {
        constexpr std::size_t step = std::size_t(64) << 10;
        start_.emplace();
        while (start_->size() < imageHeaderProbeBytes) {
            const std::vector<std::uint8_t> more
                = upTo(start_->size(), std::min(step, imageHeaderProbeBytes - start_->size()));
            start_->insert(start_->end(), more.begin(), more.end());
            // A step that returns short means the file ended before the limit, so reading stops.
            if (more.size() < step)
                break;
        }
    }
    return *start_;
}
