/*
 * Turns version texts into something that can be compared. Engine versions are read by a single
 * left-to-right scan that fills one hex digit per field, so comparing the packed numbers compares
 * the fields in order of weight. System versions aren't packed: both texts are walked side by side
 * and the first differing part decides.
 */
#include "Runtime/Core/Utilities/VersionNumber.h"

#include <cstdlib>
#include <initializer_list>

namespace
{
uint32_t Digit(char c)
{
    // A character below '0' gives a negative remainder, which is moved into 0 to 9: a space is
    // -16, then -6, then 4.
    int value = (c - '0') % 10;
    return static_cast<uint32_t>(value < 0 ? value + 10 : value);
}

uint32_t ReleaseType(char c)
{
    switch (c)
    {
        case 'a':
        case 'A':
            return 4;
        case 'b':
        case 'B':
            return 6;
        case 'd':
        case 'D':
            return 2;
        case 'f':
        case 'F':
        case 'r':
        case 'R':
        case '\0':
            return 8;
        case 'p':
        case 'P':
            return 10;
        default:
            return 0;
    }
}
} // namespace

uint32_t VersionStringToNumber(const char* version)
{
    if (version == nullptr || version[0] == '\0')
    {
        return 0;
    }
    const char* p = version;
    int major = p[0] - '0';
    ++p;
    if (*p >= '0' && *p <= '8')
    {
        major = major * 10 + (*p - '0');
        ++p;
    }
    uint32_t minor = 0;
    uint32_t fix = 0;
    char release = '\0';
    uint32_t build[3] = {0, 0, 0};
    bool stopped = false;
    for (uint32_t* field : {&minor, &fix})
    {
        if (*p == '\0')
        {
            stopped = true;
            break;
        }
        if (*p != '.')
        {
            // Without a dot the remaining fields stay 0 and this character becomes the release
            // letter, as in "5.1f2".
            break;
        }
        ++p;
        if (*p == '\0')
        {
            stopped = true;
            break;
        }
        *field = Digit(*p);
        ++p;
    }
    if (!stopped && *p != '\0')
    {
        release = *p;
        ++p;
        uint32_t digits[3];
        int count = 0;
        while (count < 3 && *p != '\0')
        {
            digits[count++] = Digit(*p);
            ++p;
        }
        // One, two or three digits fill the build number from its ones digit up.
        for (int i = 0; i < count; ++i)
        {
            build[3 - count + i] = digits[i];
        }
    }
    int majorValue = major % 100;
    // A first character below '0' makes the major negative; adding 100 keeps both digits in range
    // for the shifts.
    if (majorValue < 0)
    {
        majorValue += 100;
    }
    uint32_t tens = static_cast<uint32_t>(majorValue / 10 % 10);
    uint32_t ones = static_cast<uint32_t>(majorValue % 10);
    // "5.0.4f1" packs to 0x05048001.
    return (tens << 28) | (ones << 24) | (minor << 20) | (fix << 16) | (ReleaseType(release) << 12) | (build[0] << 8) |
           (build[1] << 4) | build[2];
}

bool SystemVersionAtLeast(const char* version, const char* minimum)
{
    const char* a = version != nullptr ? version : "";
    const char* b = minimum != nullptr ? minimum : "";
    for (int part = 0; part < 8 && (*a != '\0' || *b != '\0'); ++part)
    {
        char* endA = nullptr;
        char* endB = nullptr;
        const long partA = std::strtol(a, &endA, 10);
        const long partB = std::strtol(b, &endB, 10);
        // Parts are compared before the check for text, which strtol reads as 0: "10.x" is below
        // "10.1" but not below "10.0".
        if (partA != partB)
        {
            return partA > partB;
        }
        if ((endA == a && *a != '\0') || (endB == b && *b != '\0'))
        {
            break;
        }
        a = *endA == '.' ? endA + 1 : endA;
        b = *endB == '.' ? endB + 1 : endB;
    }
    return true;
}
