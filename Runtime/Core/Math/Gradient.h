#pragma once

// Colour over a 0..1 parameter: up to eight colour keys and eight alpha keys, packed 8-bit colours
// and 16-bit times (0 is 0.0, 65535 is 1.0), evaluated in fixed point with linear blending. Keys of
// each set are in ascending time order; evaluation relies on it.

#include "Runtime/Core/Math/Color.h"

#include <cstdint>

// One merged, sorted list of key times for per-particle evaluation.
struct GradientKeyTable
{
    uint32_t colors[16];
    uint32_t times[16];
    uint32_t reciprocalSpans[16]; // entry i: floor(2^24 / (times[i] - times[i-1])) + 1; entry 0 unused
    uint32_t keyCount;

    // The packed colour at a 16-bit time; opaque white without a span.
    uint32_t EvaluatePacked(uint32_t time16) const;
};

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    // Opaque white: two keys of each kind at times 0 and 65535.
    Gradient();
    // The record owns no memory.
    ~Gradient() = default;

    uint32_t EvaluatePacked(uint32_t time16) const;

    ColorRGBA32 Evaluate(float time) const { return ColorRGBA32::FromWord(EvaluatePacked(TimeToUInt16(time))); }

    void BuildKeyTable(GradientKeyTable& table) const;

    // Brings key counts read from outside data into 2..8: counts above 8 are clamped, and a set with
    // fewer than two keys becomes a constant gradient of its first key.
    void ValidateKeyCounts();

    // The serialized record (68 bytes): the eight key words, the colour and alpha times, the two
    // counts and alignment. Every read ends with ValidateKeyCounts.
    static const char* GetTypeString() { return "GradientNEW"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // 0 below 0, 65535 above 1, otherwise rounded to nearest.
    static uint16_t TimeToUInt16(float time);

    // Colour key i uses bytes r, g, b of m_Keys[i]; alpha key i uses byte a of the same entry.
    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

// One key entry as stored: a "ColorRGBA" node (version 2) holding the packed word "rgba".
struct SerializedColorRGBA
{
    uint32_t rgba = 0;

    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(2);
        transfer.Transfer(rgba, "rgba", 1);
    }
};

template <class TransferT>
void Gradient::Transfer(TransferT& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxKeys; ++i)
    {
        // Kinds that do not read leave the word as it was, so storing it back changes nothing.
        SerializedColorRGBA key{m_Keys[i].GetWord()};
        transfer.Transfer(key, kKeyNames[i], 1);
        m_Keys[i] = ColorRGBA32::FromWord(key.rgba);
    }
    for (int i = 0; i < kMaxKeys; ++i)
    {
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], 1);
    }
    for (int i = 0; i < kMaxKeys; ++i)
    {
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], 1);
    }
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    transfer.Align();
    // The reading kinds are the ones that carry the memory label of the object being read.
    if constexpr (requires { transfer.GetMemLabel(); })
    {
        ValidateKeyCounts();
    }
}
