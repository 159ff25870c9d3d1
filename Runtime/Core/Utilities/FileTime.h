#pragma once

#include <compare>
#include <cstdint>

// The file-system layer's time of a file: two 16-bit fields (always 0 here) and the seconds since
// 1 January 1970. Zero means the time is not available.
struct FileTime
{
    uint16_t reserved0 = 0;
    uint16_t reserved1 = 0;
    uint32_t seconds = 0;

    bool IsValid() const { return seconds != 0; }

    bool operator==(const FileTime& other) const = default;

    auto operator<=>(const FileTime& other) const { return seconds <=> other.seconds; }
};

static_assert(sizeof(FileTime) == 8, "FileTime is a 64-bit value");
