/*
 * Holds one light's shadow choices as plain values with defaults, and hands them field by field to
 * whatever transfer reads or writes them.
 */
#pragma once

// A light's stored shadow settings.

#include <cstddef>
#include <cstdint>

struct ShadowSettings
{
    enum ShadowType : int32_t
    {
        kShadowNone = 0,
        kShadowHard = 1,
        kShadowSoft = 2,
    };

    static constexpr float kMaxBias = 10.0f;
    static constexpr float kMaxNormalBias = 3.0f;

    // Any type but none casts shadows.
    int32_t m_Type = kShadowNone;
    // -1 takes the quality level's shadow resolution.
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;

    static const char* GetTypeString() { return "ShadowSettings"; }

    // Five stored fields of four bytes each: 5 * 4 = 20.
    static constexpr size_t kMinimumSerializedSize = 20;

    // Assigning a fresh object takes the defaults from the field initialisers, so they are written
    // in one place.
    void Reset() { *this = ShadowSettings(); }

    bool CastsShadows() const { return m_Type != kShadowNone; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The order of these calls is the order of the stored fields.
        transfer.Transfer(m_Type, "m_Type", 0x800);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_NormalBias, "m_NormalBias");
    }
};
