#pragma once

#include <cstdint>

// The sampler settings every texture keeps and sends to the device.
struct GLTextureSettings
{
    static const char* GetTypeString() { return "GLTextureSettings"; }

    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;      // 0 and 1: no anisotropic filtering
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0; // 0 repeat, 1 clamp

    // Filter and wrap modes from files are clamped into their ranges.
    void CheckConsistency();

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
