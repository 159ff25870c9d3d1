/*
 * Serves the kit's cube map requests with engine cube map objects. The allocator makes the object
 * and wraps it twice, an updater inside a texture handle, and the handle is what the kit gets and
 * releases. The updater keeps the cube map by instance id and looks it up again for an upload and
 * for the delete, so an object destroyed elsewhere turns both into no-ops. Face pointers, row size
 * and mip count are read once at construction and hold only while the pixel store stays in place.
 */
#include "Runtime/Lighting/GI/VorlaGPUTexture.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"

namespace
{
constexpr int32_t kCubeMapFormat = int32_t(TextureFormat::RGBA32);
constexpr int32_t kEncodingRGBM = 2;

Cubemap* ResolveCubemap(int32_t instanceID)
{
    return dynamic_cast<Cubemap*>(FindLoadedObject(instanceID));
}
} // namespace

VorlaGPUCubeMapTextureUpdater::VorlaGPUCubeMapTextureUpdater(Cubemap& texture, uint32_t tag)
    : m_Texture(texture.GetInstanceID())
    , m_Tag(tag)
{
    // Comes before the store is fetched, so that the face pointers lead into the private store.
    texture.MakePixelStorePrivate();
    const SharedTextureData* store = texture.GetPixelStore();
    for (int32_t face = 0; face < 6; ++face)
    {
        // Each face's image holds its whole mip chain, so a face starts one image after the last.
        const bool hasFace = store != nullptr && store->GetData() != nullptr && face < store->GetImageCount();
        m_Faces[face] = hasFace ? store->GetImageData(face) : nullptr;
    }
    const TextureFormat format =
        store != nullptr && store->GetData() != nullptr ? TextureFormat(store->GetFormat()) : TextureFormat::ARGB32;
    m_RowByteCount = ::GetRowByteCount(texture.GetDataWidth(), format);
    m_MipCount = texture.GetGpuMipmapCount();
}

VorlaGPUCubeMapTextureUpdater::~VorlaGPUCubeMapTextureUpdater()
{
    if (Cubemap* texture = ResolveCubemap(m_Texture))
    {
        DeleteObjectNow(texture);
    }
}

void* VorlaGPUCubeMapTextureUpdater::GetFacePointer(int32_t face)
{
    return face >= 0 && face < 6 ? m_Faces[face] : nullptr;
}

void VorlaGPUCubeMapTextureUpdater::Upload()
{
    if (Cubemap* texture = ResolveCubemap(m_Texture))
    {
        texture->Apply(false, false);
    }
}

VorlaGPUTexture::~VorlaGPUTexture()
{
    if (m_Updater != nullptr)
    {
        // Runs the updater's destructor, which deletes the cube map.
        m_Updater->Release();
    }
}

VorlaGI::IGpuTexture* VorlaGPUTextureAllocator::CreateCubeMapTexture(int32_t resolution, uint32_t tag)
{
    Cubemap* texture = CreateGICubemap(resolution, kCubeMapFormat, kEncodingRGBM, true);
    if (texture == nullptr)
    {
        ErrorString("Error allocating texture for dynamic cubemap.");
        return nullptr;
    }
    return new VorlaGPUTexture(new VorlaGPUCubeMapTextureUpdater(*texture, tag));
}

int32_t GetGPUTextureInstanceID(const VorlaGI::IGpuTextureUpdater* updater)
{
    const auto* cube = dynamic_cast<const VorlaGPUCubeMapTextureUpdater*>(updater);
    // A null updater gives 0 as well, since dynamic_cast of a null pointer is null.
    return cube != nullptr ? cube->GetTextureInstanceID() : 0;
}
