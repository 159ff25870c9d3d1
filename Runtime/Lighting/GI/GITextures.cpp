/*
 * Makes zero-filled 2D textures and cubemaps for the GI code. Both creators follow one path:
 * create the object, flag it, initialise its storage, set its properties, then zero and upload the
 * pixels, so the caller gets either a finished texture or null. Only the 2D creator also registers
 * its texture by device id.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstring>

namespace
{
// Hidden, not saved, not editable, never unloaded.
constexpr HideFlags kGITextureHideFlags = 61;
constexpr int32_t kTrilinearFilter = 2;

// Zeroes the pixel store, made private first, and uploads it.
void ZeroAndUpload(Texture2D& texture)
{
    // The store may be shared with another texture, and the memset below would then blank that
    // one's pixels too.
    texture.MakePixelStorePrivate();
    const SharedTextureData* store = texture.GetPixelStore();
    if (store != nullptr && store->GetData() != nullptr)
    {
        std::memset(store->GetData(), 0, store->GetDataSize());
    }
    texture.UpdateImageDataDontTouchMipmap();
}
} // namespace

Texture2D* CreateGITexture2D(int32_t width, int32_t height, int32_t format, int32_t encodingMode, const char* name)
{
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    texture->SetHideFlags(kGITextureHideFlags);
    if (!texture->InitTexture(width, height, format, 0, 1, 0))
    {
        // The caller gets null and never sees the pointer, so the half-made object has to be
        // deleted here.
        DeleteObjectNow(texture);
        return nullptr;
    }
    texture->SetName(name != nullptr ? name : "");
    texture->SetEncodingMode(encodingMode);
    ZeroAndUpload(*texture);
    // The lightmap settings hand the renderers the GI's textures by device id.
    if (texture->GetTextureID() != 0)
    {
        Texture::RegisterTextureForID(texture->GetTextureID(), texture);
    }
    return texture;
}

Cubemap* CreateGICubemap(int32_t size, int32_t format, int32_t encodingMode, bool mipmaps)
{
    auto* cube = static_cast<Cubemap*>(CreateObjectByClassID(Cubemap::kClassID, 0, kMemTexture));
    if (cube == nullptr)
    {
        return nullptr;
    }
    cube->SetHideFlags(kGITextureHideFlags);
    // One image per face, each size by size; a mip chain is requested only when `mipmaps` is set.
    if (!cube->InitTexture(size, size, format, mipmaps ? Texture2D::kMipMapFlag : 0, Cubemap::kFaceCount, 0))
    {
        DeleteObjectNow(cube);
        return nullptr;
    }
    cube->SetFilterMode(kTrilinearFilter);
    cube->SetName("Vorla GI cubemap");
    cube->SetEncodingMode(encodingMode);
    ZeroAndUpload(*cube);
    return cube;
}
