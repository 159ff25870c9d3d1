/*
 * Reads, checks and writes the stored description of a texture that keeps no pixels, and deletes
 * its GPU side. Every serializer entry point ends in the one Transfer template, which works on a
 * local record and commits it to the members only after CheckSparseTextureRecord accepts it. The
 * created flag, set from outside, decides whether unloading and clean-up have anything to delete.
 * A static initializer at the end registers the class so that instances can be produced by class
 * id.
 */
#include "Runtime/Textures/SparseTexture.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <type_traits>

namespace
{
// The fields of a stored sparse texture, read before anything changes.
struct SparseTextureRecord
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 1;
    int32_t format = 5;
    int32_t colorSpace = 0;
    GLTextureSettings settings;
};

// Returns the reason for refusing a record, worded to end the sentence "is refused because", or
// null when it can be taken. Colour space and sampler settings are passed through without a check
// here.
const char* CheckSparseTextureRecord(const SparseTextureRecord& record)
{
    if (!IsValidTextureFormat(TextureFormat(record.format)))
    {
        return "its texture format is not valid";
    }
    if (record.width < 0 || record.height < 0 || record.width > 16384 || record.height > 16384)
    {
        return "its width or height is out of range";
    }
    // A zero side is legal and counts as 1 here, so a 0 x 0 record may have only the mip count of
    // a 1 x 1 image.
    const int32_t levels = GetMipCount(std::max(record.width, 1), std::max(record.height, 1), 1);
    if (record.mipCount < 1 || record.mipCount > levels)
    {
        return "its mip count does not suit its size";
    }
    return nullptr;
}
} // namespace

SparseTexture::SparseTexture(MemLabelIdentifier label, int32_t mode)
    : Texture(label, mode)
{
}

SparseTexture::~SparseTexture() = default;

void SparseTexture::DeleteGpuTexture()
{
    // The id is handed to the device only while the flag is set, so a second call deletes nothing.
    // The flag is cleared even without a device. The id itself stays reserved until
    // Texture::CleanupBeforeDelete.
    if (m_IsCreated && HasGfxDevice())
    {
        GetGfxDevice().DeleteTexture(m_TextureID);
    }
    m_IsCreated = false;
}

void SparseTexture::CleanupBeforeDelete()
{
    // Must come before the base clean-up, which frees the id and sets m_TextureID to 0.
    DeleteGpuTexture();
    Texture::CleanupBeforeDelete();
}

void SparseTexture::UnloadFromGfxDevice(bool)
{
    DeleteGpuTexture();
}

template <class TransferT>
void SparseTexture::Transfer(TransferT& transfer)
{
    Texture::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        // Seeded from the members, so the same calls write the current values or overwrite them
        // with stored ones. The initializer order must follow the struct's field order.
        SparseTextureRecord record{m_Width, m_Height, m_MipCount, m_Format, m_ColorSpace, m_TextureSettings};
        transfer.Transfer(record.width, "m_Width");
        transfer.Transfer(record.height, "m_Height");
        transfer.Transfer(record.mipCount, "m_MipCount");
        transfer.Transfer(record.format, "m_Format");
        transfer.Transfer(record.colorSpace, "m_ColorSpace");
        transfer.Transfer(record.settings, "m_TextureSettings");
        if constexpr (kIsReadingTransfer<TransferT>)
        {
            if (const char* reason = CheckSparseTextureRecord(record); reason != nullptr)
            {
                ErrorStringObject(
                    FormatString("SparseTexture %d: the record is refused because %s", GetInstanceID(), reason).c_str(),
                    GetInstanceID());
                // The fields of this class stay as they were, but the base part has already been
                // read.
                return;
            }
            m_Width = record.width;
            m_Height = record.height;
            m_MipCount = record.mipCount;
            m_Format = record.format;
            m_ColorSpace = record.colorSpace;
            m_TextureSettings = record.settings;
            // The texel size is derived, not stored, so each accepted read recomputes it: 1024 x
            // 512 gives 1/1024 and 1/512. The max turns a zero side into 1 and avoids a division
            // by zero.
            SetTexelSize(1.0f / float(std::max(m_Width, 1)), 1.0f / float(std::max(m_Height, 1)));
        }
    }
}

// Tests and tools transfer the record directly.
template void SparseTexture::Transfer(BinaryWriteTransfer&);
template void SparseTexture::Transfer(BinaryReadTransfer&);
template void SparseTexture::Transfer(RemapTransfer&);
template void SparseTexture::Transfer(TypeTreeTransfer&);
template void SparseTexture::Transfer(SwappedReadTransfer&);
template void SparseTexture::Transfer(SafeReadTransfer&);

void SparseTexture::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void SparseTexture::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void SparseTexture::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void SparseTexture::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "SparseTexture", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void SparseTexture::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void SparseTexture::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "SparseTexture");
}

LowerResBlitTexture::LowerResBlitTexture(MemLabelIdentifier label, int32_t mode)
    : Texture(label, mode)
{
}

LowerResBlitTexture::~LowerResBlitTexture() = default;

namespace
{
// The value exists only so that the lambda runs during static initialization.
const bool g_SparseTextureRegistered = []
{
    RegisterClassImplementation(
        SparseTexture::kClassID,
        ClassImplementation{&ProduceObject<SparseTexture>, int32_t(sizeof(SparseTexture)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
