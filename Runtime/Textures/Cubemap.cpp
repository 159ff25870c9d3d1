#include "Runtime/Textures/Cubemap.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/Image/MipChain.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"

#include <utility>

namespace
{
bool IsPowerOfTwoCubeSide(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemLabelIdentifier label, int32_t mode)
    : Texture2D(label, mode)
    , m_SourceTextures(kFaceCount)
{
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t /*imageCount*/,
                          uint64_t nativeTexture)
{
    if (!IsPowerOfTwoCubeSide(width) || !IsPowerOfTwoCubeSide(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kFaceCount, nativeTexture);
}

const char* Cubemap::CheckStoredImages(int32_t width, int32_t height, int32_t imageCount) const
{
    if (imageCount != kFaceCount)
    {
        return "a cube map holds 6 images";
    }
    if (width != height || !IsPowerOfTwoCubeSide(width))
    {
        return "its faces are not square with a power-of-two side";
    }
    return nullptr;
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
    {
        return;
    }
    if (m_TexData != nullptr && IsCompressedTextureFormat(TextureFormat(m_TexData->GetFormat())))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    MakePixelStorePrivate();
    for (int32_t face = 0; face < kFaceCount; ++face)
    {
        BuildMipChain(m_TexData->GetImageData(face), m_TexData->GetWidth(), m_TexData->GetHeight(), 1,
                      TextureFormat(m_TexData->GetFormat()));
    }
}

void Cubemap::UploadTexture(bool force)
{
    // A store without six square faces would have the device read faces that are not there.
    if (GetGLWidth() != GetGLHeight() || m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
    {
        AssertString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        return;
    }
    if (!HasGfxDevice())
    {
        return;
    }
    SharedTextureData& store = *m_TexData;
    store.AddRef();
    const uint32_t flags = force || !m_IsUploaded ? 3u : 1u;
    GfxDevice& device = GetGfxDevice();
    device.UploadTextureCube(m_TextureID, store.GetData(), int32_t(store.GetDataSize()), int32_t(store.GetImageSize()),
                             GetGLWidth(), store.GetFormat(), CountMipmaps(), flags, GetActiveTextureColorSpace());
    device.ReleaseSharedTextureData(&store);
    ApplySettings();
    m_IsUploaded = true;
    device.SetTextureName(m_TextureID, GetName());
    if (!m_IsReadable)
    {
        ReleasePixelStore();
    }
}

template <class TransferT>
void Cubemap::Transfer(TransferT& transfer)
{
    Texture2D::Transfer(transfer);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        std::vector<PPtr<Texture2D>> sources;
        transfer.Transfer(sources, "m_SourceTextures");
        transfer.Align();
        if (!m_RecordRefused)
        {
            m_SourceTextures = std::move(sources);
        }
    }
    else
    {
        transfer.Transfer(m_SourceTextures, "m_SourceTextures");
        transfer.Align();
    }
}

// Tests and tools transfer the record directly.
template void Cubemap::Transfer(BinaryWriteTransfer&);
template void Cubemap::Transfer(BinaryReadTransfer&);
template void Cubemap::Transfer(RemapTransfer&);
template void Cubemap::Transfer(TypeTreeTransfer&);
template void Cubemap::Transfer(SwappedReadTransfer&);
template void Cubemap::Transfer(SafeReadTransfer&);

void Cubemap::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Cubemap::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Cubemap::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Cubemap::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "Cubemap", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Cubemap::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void Cubemap::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "Cubemap");
}

namespace
{
const bool g_CubemapRegistered = []
{
    RegisterClassImplementation(
        Cubemap::kClassID,
        ClassImplementation{&ProduceObject<Cubemap>, int32_t(sizeof(Cubemap)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
