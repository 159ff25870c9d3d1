/*
 * Exercises conversion between UTF-8 and UTF-16 at two levels. The whole-buffer functions return
 * success and a count, while the Convert functions advance the caller's source and target pointers
 * and return a reason for stopping. Those pointers are left at the start of the sequence that
 * could not be converted, so the tests check positions as well as results.
 */
#include "Runtime/Core/Utilities/UTFConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct UTF8Case
{
    std::string bytes;
    bool accepted;
    std::vector<char16_t> units;
};
} // namespace

TEST(UTFConversion, UTF8ToUTF16Table)
{
    // The four-byte row is U+1F600: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and lower ten bits 0x200 give 0xDE00.
    const UTF8Case cases[] = {
        {"\xC3\xA9", true, {0x00E9}},
        {"\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}},
        {"a\xC0\x80", false, {}},            // overlong lead byte
        {"\xED\xA0\x80", false, {}},         // encoded surrogate
        {"\xE0\x80\x80", false, {}},         // overlong three-byte form
        {"\xF4\x90\x80\x80", false, {}},     // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false, {}}, // five-byte form
        {"\xC3\x28", false, {}},             // trailing byte out of range
        {"a\xE2\x82", true, {0x0061}},       // cut inside a sequence: what came before is kept
        {"", true, {}},
    };
    for (const UTF8Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // UTF-8 never yields more UTF-16 units than it has bytes, so the byte count is enough
        // room; the extra last element is a guard that must keep its value.
        std::vector<char16_t> target(c.bytes.size() + 1, 0xBEEF);
        int count = -1;
        EXPECT_EQ(UTF8ToUTF16(c.bytes.data(), static_cast<int>(c.bytes.size()), target.data(), count), c.accepted);
        // Fatal on mismatch, because the count bounds the range read next. A refused input must
        // report 0 even when valid text came first, as in "a\xC0\x80".
        ASSERT_EQ(count, static_cast<int>(c.units.size()));
        EXPECT_EQ(std::vector<char16_t>(target.begin(), target.begin() + count), c.units);
        EXPECT_EQ(target[c.bytes.size()], 0xBEEF) << "wrote past the target";
    }
}

TEST(UTFConversion, ConvertersStopAtTheSequenceAndReportWhy)
{
    const uint8_t cut[] = {0x61, 0xE2, 0x82};
    const uint8_t* source = cut;
    char16_t units[4];
    char16_t* target = units;
    EXPECT_EQ(ConvertUTF8ToUTF16(source, cut + 3, target, units + 4, false), kUTFSourceExhausted);
    // Only the "a" is consumed, so a caller could resume at the cut sequence once more bytes
    // arrive.
    EXPECT_EQ(source, cut + 1);
    EXPECT_EQ(target, units + 1);

    // A pair needs two units: with one left the source stays at the four-byte sequence.
    const uint8_t emoji[] = {0x62, 0xF0, 0x9F, 0x98, 0x80};
    source = emoji;
    target = units;
    EXPECT_EQ(ConvertUTF8ToUTF16(source, emoji + 5, target, units + 2, true), kUTFTargetExhausted);
    EXPECT_EQ(source, emoji + 1);
    EXPECT_EQ(target, units + 1);

    const uint8_t bad[] = {0x61, 0xED, 0xA0, 0x80};
    source = bad;
    target = units;
    // An encoded surrogate is refused here even with the last argument true.
    EXPECT_EQ(ConvertUTF8ToUTF16(source, bad + 4, target, units + 4, true), kUTFSourceIllegal);
    EXPECT_EQ(source, bad + 1);

    // Three bytes of a BMP character do not fit in two: the source stays at the unit.
    const char16_t euro[] = {u'a', 0x20AC};
    const char16_t* from = euro;
    uint8_t bytes[8];
    uint8_t* to = bytes;
    EXPECT_EQ(ConvertUTF16ToUTF8(from, euro + 2, to, bytes + 3, false), kUTFTargetExhausted);
    EXPECT_EQ(from, euro + 1);
    EXPECT_EQ(to, bytes + 1);
}

TEST(UTFConversion, UTF16SurrogatesByMode)
{
    struct Case
    {
        std::vector<char16_t> units;
        bool lenient;
        UTFConversionResult result;
        std::string bytes;
    };

    // Strict mode refuses a high surrogate followed by an ordinary unit, yet accepts one that ends
    // the source; lenient mode encodes lone surrogates as three bytes. The last row covers the
    // step from two bytes (0x07FF) to three (0x0800). The "b" is a separate literal because it
    // would otherwise be read as a further hex digit of the escape.
    const Case cases[] = {
        {{0xD83D, 0xDE00}, false, kUTFConversionOK, "\xF0\x9F\x98\x80"},
        {{u'a', 0xD800}, false, kUTFConversionOK, "a\xED\xA0\x80"}, // high surrogate ending the source
        {{0xD800, u'b'}, false, kUTFSourceIllegal, ""},
        {{0xD800, u'b'},
         true,
         kUTFConversionOK,
         "\xED\xA0\x80"
         "b"},
        {{0xDC00}, false, kUTFSourceIllegal, ""},
        {{0xDC00}, true, kUTFConversionOK, "\xED\xB0\x80"},
        {{0x00E9, 0x07FF, 0x0800}, false, kUTFConversionOK, "\xC3\xA9\xDF\xBF\xE0\xA0\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const char16_t* source = c.units.data();
        uint8_t bytes[16];
        uint8_t* target = bytes;
        EXPECT_EQ(ConvertUTF16ToUTF8(source, c.units.data() + c.units.size(), target, bytes + 16, c.lenient), c.result);
        // The length comes from how far the target moved, so the refused rows also prove that
        // nothing was written.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(target - bytes)), c.bytes);
    }

    const char16_t lone[] = {0xD800};
    char out[4];
    int count = -1;
    // The whole-buffer form accepts a lone high surrogate too.
    EXPECT_TRUE(UTF16ToUTF8(lone, 1, out, count));
    EXPECT_EQ(std::string(out, static_cast<size_t>(count)), "\xED\xA0\x80");
}
