/*
 * Copies the current render target into temporary textures that shaders sample, and keeps those
 * textures so later grabs can reuse them. ApplyGrabPass asks the installed camera source for a
 * view, sizes and takes a texture through the installed texture interface, copies the viewport
 * into it and binds it as a global texture. Both interfaces start as base objects that do nothing,
 * so without an installed camera source a grab ends at once. The cache is global state that
 * ApplyGrabPass fills and ReleaseGrabTextures or ResetGrabTextures empties.
 */
#include "Runtime/Shaders/GrabPass.h"

#include "Runtime/Core/Containers/dynamic_array.h"

#include <cmath>

namespace Prismark
{
bool GrabCameraSource::GetCurrentCamera(View&) const
{
    return false;
}

bool GrabRenderTextures::GetActiveRenderTextureSize(int32_t&, int32_t&) const
{
    return false;
}

RenderTexture* GrabRenderTextures::GetTemporary(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)
{
    return nullptr;
}

void GrabRenderTextures::ReleaseTemporary(RenderTexture*) {}

void GrabRenderTextures::SetName(RenderTexture*, const char*) {}

void GrabRenderTextures::CopyFromCurrentTarget(RenderTexture*, const int32_t[4]) {}

void GrabRenderTextures::UpdateTexelSizeFlip(RenderTexture*, int32_t) {}

void GrabRenderTextures::SetFilterMode(RenderTexture*, int32_t) {}

void GrabRenderTextures::SetGlobalTexture(FastPropertyName, RenderTexture*) {}

namespace
{
// The textures grabbed this frame: the shared one of unnamed grabs and one per grab name.
struct GrabTextureCache
{
    struct Named
    {
        int32_t name;
        RenderTexture* texture;
    };

    RenderTexture* shared = nullptr;
    // Searched linearly by name index. Entries are added only with a texture in hand, so none
    // holds null.
    dynamic_array<Named> named;
};

GrabTextureCache g_GrabTextures;
GrabCameraSource g_NoCamera;
GrabRenderTextures g_NoTextures;
// Neither pointer is ever null, because the setters put the default object in place of null.
// Callers use them unchecked.
GrabCameraSource* g_CameraSource = &g_NoCamera;
GrabRenderTextures* g_RenderTextures = &g_NoTextures;
// Interned again after the shader globals are rebuilt.
const CachedPropertyName g_GrabTextureName("_GrabTexture");

// Halves go up, also below zero: 2.5 gives 3 and -1.5 gives -1.
int32_t RoundHalfUp(float value)
{
    return int32_t(std::floor(value + 0.5f));
}

RenderTexture* TakeGrabTexture(int32_t width, int32_t height, bool hdr)
{
    RenderTexture* texture = g_RenderTextures->GetTemporary(width, height, kGrabDepthCode,
                                                            hdr ? kGrabFormatDefaultHDR : kGrabFormatDefault, 0, 0, 1);
    if (texture != nullptr)
    {
        g_RenderTextures->SetName(texture, "GrabPass Temp");
    }
    return texture;
}
} // namespace

void SetGrabCameraSource(GrabCameraSource* source)
{
    g_CameraSource = source != nullptr ? source : &g_NoCamera;
}

void SetGrabRenderTextures(GrabRenderTextures* textures)
{
    g_RenderTextures = textures != nullptr ? textures : &g_NoTextures;
}

FastPropertyName GetGrabTextureName()
{
    return g_GrabTextureName.Get();
}

void ApplyGrabPass(FastPropertyName name)
{
    GrabCameraSource::View view;
    if (!g_CameraSource->GetCurrentCamera(view))
    {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    // With no active render texture the size comes from the camera's pixel rectangle, not from the
    // viewport that is copied later.
    if (!g_RenderTextures->GetActiveRenderTextureSize(width, height))
    {
        width = RoundHalfUp(view.pixelRect.width);
        height = RoundHalfUp(view.pixelRect.height);
    }

    RenderTexture* texture = nullptr;
    bool copy = true;
    if (name.index == FastPropertyName::kNotInitialized)
    {
        if (g_GrabTextures.shared != nullptr)
        {
            // Handing the old texture back before asking for a new one lets the pool reuse it, so
            // repeated unnamed grabs need not pile up textures.
            g_RenderTextures->ReleaseTemporary(g_GrabTextures.shared);
            g_GrabTextures.shared = nullptr;
        }
        texture = TakeGrabTexture(width, height, view.hdr);
        g_GrabTextures.shared = texture;
    }
    else
    {
        for (const GrabTextureCache::Named& entry : g_GrabTextures.named)
        {
            if (entry.name == name.index)
            {
                texture = entry.texture;
                // An earlier grab of this name already copied the screen, so this one only binds
                // that picture again.
                copy = false;
                break;
            }
        }
        // A failed request is not cached, so the next grab of the same name asks the pool again.
        if (texture == nullptr)
        {
            texture = TakeGrabTexture(width, height, view.hdr);
            if (texture != nullptr)
            {
                g_GrabTextures.named.push_back(GrabTextureCache::Named{name.index, texture});
            }
        }
    }
    // Leaves whatever was bound to the global property before.
    if (texture == nullptr)
    {
        return;
    }
    if (copy)
    {
        // The edges are rounded and the size is their difference, so the rectangle ends on the
        // rounded edge. With x 0.5 and width 9.9 the edges become 1 and 10 and the width 9;
        // rounding the width alone would give 10 and end at 11.
        const int32_t x = RoundHalfUp(view.viewport.x);
        const int32_t y = RoundHalfUp(view.viewport.y);
        const int32_t rect[4] = {x, y, RoundHalfUp(view.viewport.GetXMax()) - x,
                                 RoundHalfUp(view.viewport.GetYMax()) - y};
        g_RenderTextures->CopyFromCurrentTarget(texture, rect);
        g_RenderTextures->UpdateTexelSizeFlip(texture, 0);
    }
    g_RenderTextures->SetFilterMode(texture, kGrabFilterBilinear);
    g_RenderTextures->SetGlobalTexture(name.index == FastPropertyName::kNotInitialized ? GetGrabTextureName() : name,
                                       texture);
}

} // namespace Prismark

void ReleaseGrabTextures()
{
    using namespace Prismark;
    if (g_GrabTextures.shared != nullptr)
    {
        g_RenderTextures->ReleaseTemporary(g_GrabTextures.shared);
        g_GrabTextures.shared = nullptr;
    }
    for (const GrabTextureCache::Named& entry : g_GrabTextures.named)
    {
        // The list is cleared only after this loop, since its entries hold the pointers to hand
        // back.
        g_RenderTextures->ReleaseTemporary(entry.texture);
    }
    g_GrabTextures.named.clear();
}

void ResetGrabTextures()
{
    using namespace Prismark;
    g_GrabTextures.shared = nullptr;
    g_GrabTextures.named.clear();
    // The result is dropped; the call is made only so that the name is looked up now and not at
    // the first grab.
    GetGrabTextureName();
}
