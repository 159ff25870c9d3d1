#pragma once

#include <cstdint>

// Conversion between UTF-8 (engine strings) and UTF-16 (managed strings, GUI text). The two
// converters stop where they must and leave the positions there; the wrappers convert a whole text.

enum UTFConversionResult : int
{
    kUTFConversionOK = 0,
    kUTFSourceExhausted = 1, // the input ends inside a sequence
    kUTFTargetExhausted = 2, // the target is full
    kUTFSourceIllegal = 3,
};

// `source` and `target` are moved to where conversion stopped; on 1, 2 and 3 `source` is left at the
// start of the sequence that could not be converted. Lenient mode writes U+FFFD for a decoded
// surrogate or a code point above U+10FFFF instead of failing.
UTFConversionResult ConvertUTF8ToUTF16(const uint8_t*& source, const uint8_t* sourceEnd, char16_t*& target,
                                       char16_t* targetEnd, bool lenient);
// Lenient mode converts unpaired surrogates as code points of their own (three bytes each); a high
// surrogate that ends the source is converted that way in either mode.
UTFConversionResult ConvertUTF16ToUTF8(const char16_t*& source, const char16_t* sourceEnd, uint8_t*& target,
                                       uint8_t* targetEnd, bool lenient);

// Lenient whole-text conversions. `target` holds at least `byteCount` units; false with `outCount`
// 0 for illegal input, otherwise true with the units written (also when the input ends inside a
// sequence: what came before it is kept).
bool UTF8ToUTF16(const char* utf8, int byteCount, char16_t* target, int& outCount);
// `target` holds at least 4 bytes per unit; false with `outCount` 0 for illegal input, otherwise true
// with the bytes written.
bool UTF16ToUTF8(const char16_t* utf16, int unitCount, char* target, int& outCount);
