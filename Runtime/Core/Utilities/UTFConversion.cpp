/*
 * Converts text between UTF-8 and UTF-16 one sequence at a time: check it, decode it to a code
 * point, make sure the output fits, then write. The two converters move the caller's pointers as
 * they go and stop at the first sequence they can't finish, so a caller can see how far they came.
 * The whole-text wrappers run them in lenient mode over local pointers and turn the distance
 * written into a count.
 */
#include "Runtime/Core/Utilities/UTFConversion.h"

namespace
{
// Trailing bytes that follow a lead byte (bytes 0x80 to 0xBF are never leads; they are rejected
// before this matters).
int UTFTrailingBytes(uint8_t lead)
{
    if (lead < 0xC0)
    {
        return 0;
    }
    if (lead < 0xE0)
    {
        return 1;
    }
    if (lead < 0xF0)
    {
        return 2;
    }
    if (lead < 0xF8)
    {
        return 3;
    }
    return lead < 0xFC ? 4 : 5;
}

// What the byte accumulation adds for the marks of each sequence length.
constexpr uint32_t kUTF8Offsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
constexpr uint8_t kUTF8FirstByteMarks[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool UTFIsLegalUTF8(const uint8_t* sequence, int length)
{
    // Five and six byte forms are refused here, before their trailing bytes are looked at.
    if (length > 4)
    {
        return false;
    }
    for (int i = 1; i < length; ++i)
    {
        if (sequence[i] < 0x80 || sequence[i] > 0xBF)
        {
            return false;
        }
    }
    const uint8_t lead = sequence[0];
    if (length > 1)
    {
        const uint8_t second = sequence[1];
        // Some leads narrow the range of the second byte: E0 and F0 would otherwise allow overlong
        // forms, ED would reach the surrogates and F4 would pass U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
        {
            return false;
        }
    }
    // 80 to BF can't start a sequence, C0 and C1 could only spell overlong ASCII, and leads above
    // F4 lie past U+10FFFF.
    return !((lead >= 0x80 && lead < 0xC2) || lead > 0xF4);
}
} // namespace

UTFConversionResult ConvertUTF8ToUTF16(const uint8_t*& source, const uint8_t* sourceEnd, char16_t*& target,
                                       char16_t* targetEnd, bool lenient)
{
    UTFConversionResult result = kUTFConversionOK;
    while (source < sourceEnd)
    {
        const int trailing = UTFTrailingBytes(*source);
        // The sequence takes trailing + 1 bytes, so equality is already too short: E2 82 at the
        // end has 2 trailing bytes to find and 2 bytes left. This must come before the legality
        // check, which reads all of them.
        if (trailing >= sourceEnd - source)
        {
            result = kUTFSourceExhausted;
            break;
        }
        if (!UTFIsLegalUTF8(source, trailing + 1))
        {
            result = kUTFSourceIllegal;
            break;
        }
        uint32_t c = 0;
        for (int i = 0; i <= trailing; ++i)
        {
            c = (c << 6) + source[i];
        }
        // The loop adds the bytes with their marker bits still in, and one subtraction removes
        // them all. For C3 A9 the sum is 0x3169, and less 0x3080 that is U+00E9.
        c -= kUTF8Offsets[trailing];

        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (surrogate || c > 0x10FFFF)
        {
            if (!lenient)
            {
                result = kUTFSourceIllegal;
                break;
            }
            c = 0xFFFD;
        }
        if (c > 0xFFFF)
        {
            if (targetEnd - target < 2)
            {
                result = kUTFTargetExhausted;
                break;
            }
            // Splits the 20 bits above 0x10000 into two halves: U+1F600 leaves 0xF600, which gives
            // D83D and DE00.
            c -= 0x10000;
            *target++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *target++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        else
        {
            if (target >= targetEnd)
            {
                result = kUTFTargetExhausted;
                break;
            }
            *target++ = static_cast<char16_t>(c);
        }
        // The source moves only once the units are written, so each break above leaves it on the
        // lead byte.
        source += trailing + 1;
    }
    return result;
}

UTFConversionResult ConvertUTF16ToUTF8(const char16_t*& source, const char16_t* sourceEnd, uint8_t*& target,
                                       uint8_t* targetEnd, bool lenient)
{
    UTFConversionResult result = kUTFConversionOK;
    while (source < sourceEnd)
    {
        // The unit is consumed before it is judged, so the failure paths go back to this position.
        const char16_t* start = source;
        uint32_t c = *source++;
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (source < sourceEnd)
            {
                const uint32_t low = *source;
                if (low >= 0xDC00 && low <= 0xDFFF)
                {
                    // The reverse of the split above: D83D DE00 gives 0xF400 + 0x200 + 0x10000,
                    // which is U+1F600.
                    c = ((c - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
                    ++source;
                }
                else if (!lenient)
                {
                    source = start;
                    result = kUTFSourceIllegal;
                    break;
                }
            }
        }
        else if (!lenient && c >= 0xDC00 && c <= 0xDFFF)
        {
            source = start;
            result = kUTFSourceIllegal;
            break;
        }

        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // Room for the whole sequence is checked first, so a character is never half written.
        if (targetEnd - target < length)
        {
            source = start;
            result = kUTFTargetExhausted;
            break;
        }
        target += length;
        uint8_t* write = target;
        // Fills the sequence from its last byte back, six bits at a time; what is left of `c`
        // joins the length mark in the lead. U+20AC writes AC, then 82, then E2.
        for (int i = length; i > 1; --i)
        {
            *--write = static_cast<uint8_t>((c & 0x3F) | 0x80);
            c >>= 6;
        }
        *--write = static_cast<uint8_t>(c | kUTF8FirstByteMarks[length]);
    }
    return result;
}

bool UTF8ToUTF16(const char* utf8, int byteCount, char16_t* target, int& outCount)
{
    outCount = 0;
    if (byteCount <= 0)
    {
        return true;
    }
    const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8);
    char16_t* write = target;
    // A target of `byteCount` units can't fill up early: sequences of one to three bytes make one
    // unit and four bytes make two.
    if (ConvertUTF8ToUTF16(source, source + byteCount, write, target + byteCount, true) == kUTFSourceIllegal)
    {
        return false;
    }
    outCount = static_cast<int>(write - target);
    return true;
}

bool UTF16ToUTF8(const char16_t* utf16, int unitCount, char* target, int& outCount)
{
    outCount = 0;
    if (unitCount <= 0)
    {
        return true;
    }
    const char16_t* source = utf16;
    uint8_t* begin = reinterpret_cast<uint8_t*>(target);
    uint8_t* write = begin;
    // One unit needs at most three bytes and a pair needs four, so four per unit is enough. The
    // product is taken in 64 bits because it could overflow an int.
    if (ConvertUTF16ToUTF8(source, utf16 + unitCount, write, begin + static_cast<int64_t>(unitCount) * 4, true) ==
        kUTFSourceIllegal)
    {
        return false;
    }
    outCount = static_cast<int>(write - begin);
    return true;
}
