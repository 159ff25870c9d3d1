#pragma once

#include <cstdint>

// The engine's own version, written into serialized files and sent with web requests.
inline constexpr const char* kEngineVersion = "5.0.4f1";

// Packs an engine version such as "5.0.4f1" into a number that compares in release order: major as
// two BCD digits, minor, fix, release type (a 4, b 6, d 2, f and r 8, p 10, missing 8, other 0) and
// the build number as three BCD digits, from the top nibble down. An empty text gives 0.
uint32_t VersionStringToNumber(const char* version);

// Compares dotted system versions part by part as numbers ("10.0" is past "8.2"); a missing part
// counts as 0 and text that is not a number ends the comparison. True when `version` is not lower.
bool SystemVersionAtLeast(const char* version, const char* minimum);
