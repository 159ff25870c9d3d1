#pragma once

#include <cstdint>

// A file time: the upper 32 bits hold seconds since 1970-01-01 UTC, the lower 32 bits are zero.
// 0 means the time is unknown.
using FileTime = uint64_t;

inline FileTime FileTimeFromUnixSeconds(int64_t seconds)
{
    return seconds <= 0 ? 0 : (static_cast<uint64_t>(seconds) & 0xFFFFFFFFu) << 32;
}
