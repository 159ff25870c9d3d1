#pragma once

// Our stand-in for the view's layer on the newer GPU interface: it keeps the settings the shell
// gives it and hands out one drawable at a time, a texture of the drawable size and pixel format
// made on the layer's device. Tests can make it run out of drawables or give drawables without a
// texture. Main thread.

#include "Runtime/GfxDevice/Metal/MetalApi.h"

#include <cstdint>

namespace MetalLayerKit
{
// One frame's screen image; owns its texture (which may be missing).
class Drawable final : public MetalApi::Object
{
public:
    explicit Drawable(MetalApi::Texture* texture);

    MetalApi::Texture* GetTexture() const { return m_Texture; }

private:
    ~Drawable() override;
    MetalApi::Texture* m_Texture;
};

class MetalLayer final : public MetalApi::Object
{
public:
    MetalLayer() = default;

    void SetPresentsWithTransaction(bool on) { m_PresentsWithTransaction = on; }

    bool GetPresentsWithTransaction() const { return m_PresentsWithTransaction; }

    void SetDrawsAsynchronously(bool on) { m_DrawsAsynchronously = on; }

    bool GetDrawsAsynchronously() const { return m_DrawsAsynchronously; }

    void SetOpaqueBackgroundColor(float red, float green, float blue, float alpha);

    const float* GetBackgroundColor() const { return m_Background; }

    // Retains the device.
    void SetDevice(MetalApi::Device* device);

    MetalApi::Device* GetDevice() const { return m_Device; }

    void SetPixelFormat(MetalApi::PixelFormat format) { m_PixelFormat = format; }

    MetalApi::PixelFormat GetPixelFormat() const { return m_PixelFormat; }

    void SetFramebufferOnly(bool on) { m_FramebufferOnly = on; }

    bool GetFramebufferOnly() const { return m_FramebufferOnly; }

    void SetDrawableSize(uint32_t width, uint32_t height);

    uint32_t GetDrawableWidth() const { return m_Width; }

    uint32_t GetDrawableHeight() const { return m_Height; }

    // A new drawable (the caller's reference), or none without a device, with drawables switched off
    // or with a zero size.
    Drawable* NextDrawable();

    // Test controls: no drawables at all, or drawables whose texture is missing.
    void SetDrawablesAvailable(bool available) { m_DrawablesAvailable = available; }

    void SetDrawableTexturesMissing(bool missing) { m_TexturesMissing = missing; }

    int32_t GetDrawablesTaken() const { return m_DrawablesTaken; }

private:
    ~MetalLayer() override;

    MetalApi::Device* m_Device = nullptr;
    MetalApi::PixelFormat m_PixelFormat = MetalApi::kPixelFormatBGRA8Unorm;
    float m_Background[4] = {0, 0, 0, 0};
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    int32_t m_DrawablesTaken = 0;
    bool m_PresentsWithTransaction = true;
    bool m_DrawsAsynchronously = false;
    bool m_FramebufferOnly = true;
    bool m_DrawablesAvailable = true;
    bool m_TexturesMissing = false;
};
} // namespace MetalLayerKit
