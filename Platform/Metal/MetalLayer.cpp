/*
 * Turns stored layer settings into drawables: NextDrawable asks the current device for a texture
 * of the current size and format and wraps it. Device and size must therefore be set first, and
 * later changes affect the next drawable.
 */
#include "Platform/Metal/MetalLayer.h"

namespace MetalLayerKit
{
Drawable::Drawable(MetalApi::Texture* texture)
    : m_Texture(texture)
{
}

Drawable::~Drawable()
{
    MetalApi::ReleaseAndClear(m_Texture);
}

MetalLayer::~MetalLayer()
{
    MetalApi::ReleaseAndClear(m_Device);
}

void MetalLayer::SetOpaqueBackgroundColor(float red, float green, float blue, float alpha)
{
    m_Background[0] = red;
    m_Background[1] = green;
    m_Background[2] = blue;
    m_Background[3] = alpha;
}

void MetalLayer::SetDevice(MetalApi::Device* device)
{
    MetalApi::Assign(m_Device, device);
}

void MetalLayer::SetDrawableSize(uint32_t width, uint32_t height)
{
    m_Width = width;
    m_Height = height;
}

Drawable* MetalLayer::NextDrawable()
{
    if (m_Device == nullptr || !m_DrawablesAvailable || m_Width == 0 || m_Height == 0)
    {
        return nullptr;
    }
    MetalApi::Texture* texture = nullptr;
    if (!m_TexturesMissing)
    {
        MetalApi::TextureDescriptor desc;
        desc.pixelFormat = m_PixelFormat;
        desc.width = m_Width;
        desc.height = m_Height;
        // The new texture's reference passes to the Drawable, whose destructor releases it.
        texture = m_Device->NewTextureWithDescriptor(desc);
    }
    // Counts drawables without a texture too, but not refused requests.
    ++m_DrawablesTaken;
    return new Drawable(texture);
}
} // namespace MetalLayerKit
