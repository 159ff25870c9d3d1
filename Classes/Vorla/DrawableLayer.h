#pragma once

#include <cstdint>

// What a display surface needs of its view's drawable layer. The application kit's views implement
// it: the windowed one blits the screen framebuffer into its window and swaps, the headless one keeps
// the frame where it was drawn.
class DrawableLayer
{
public:
    virtual ~DrawableLayer() = default;

    // The layer's bounds times the view's content scale, in pixels.
    virtual void GetDrawableSize(uint32_t& width, uint32_t& height) const = 0;
    virtual void SetOpaque(bool opaque) = 0;
    // `colorFormat` is the GL internal format of the drawable's storage.
    virtual void SetDrawableProperties(bool retainedBacking, uint32_t colorFormat) = 0;
    // Shows the frame held by the framebuffer (its colour a renderbuffer of the drawable size); the
    // caller's context is current.
    virtual void PresentFramebuffer(uint32_t framebuffer, uint32_t width, uint32_t height) = 0;
};

// A layer of a given size with nothing behind it: presents keep the frame and are counted.
class HeadlessDrawableLayer final : public DrawableLayer
{
public:
    HeadlessDrawableLayer(uint32_t width, uint32_t height)
        : m_Width(width)
        , m_Height(height)
    {
    }

    void GetDrawableSize(uint32_t& width, uint32_t& height) const override
    {
        width = m_Width;
        height = m_Height;
    }

    void SetOpaque(bool opaque) override { m_Opaque = opaque; }

    void SetDrawableProperties(bool retainedBacking, uint32_t colorFormat) override
    {
        m_RetainedBacking = retainedBacking;
        m_ColorFormat = colorFormat;
    }

    void PresentFramebuffer(uint32_t /*framebuffer*/, uint32_t /*width*/, uint32_t /*height*/) override
    {
        ++m_PresentCount;
    }

    void SetDrawableSize(uint32_t width, uint32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

    bool IsOpaque() const { return m_Opaque; }

    bool HasRetainedBacking() const { return m_RetainedBacking; }

    uint32_t GetColorFormat() const { return m_ColorFormat; }

    int GetPresentCount() const { return m_PresentCount; }

private:
    uint32_t m_Width;
    uint32_t m_Height;
    bool m_Opaque = false;
    bool m_RetainedBacking = true;
    uint32_t m_ColorFormat = 0;
    int m_PresentCount = 0;
};
