/*
 * Keeps a volume texture as one CPU buffer with its mip chain, plus a GPU copy that can be dropped
 * and sent again. InitTexture and the reading side of Transfer replace the buffer, and both follow
 * one order: check the description, size the chain, allocate, and only then release the old data
 * and the GPU texture. SetPixels and RebuildMipMap change CPU bytes only, so an edit reaches the
 * GPU through Apply or another path into UploadTexture. The size fields and m_DataSize must
 * describe m_Data whenever it is not null.
 */
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/Image/MipChain.h"
#include "Runtime/Textures/Image/PixelAccess.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
constexpr size_t kVolumeDataAlignment = 32;

// 0 counts as a power of two: an empty volume is a valid description.
bool IsVolumeSidePowerOfTwo(int32_t value)
{
    // The sign test comes first, so value - 1 cannot overflow for the smallest int. 64 & 63 is 0
    // and passes; 96 & 95 is 64 and fails.
    return value >= 0 && (value & (value - 1)) == 0;
}

bool IsVolumeFormat(int32_t format)
{
    return format <= 9 && IsValidTextureFormat(TextureFormat(format)) && GetBytesPerPixel(TextureFormat(format)) > 0;
}

// Why a description cannot be a volume, or none; the texts are the reports of InitTexture.
const char* CheckVolumeDescription(int32_t width, int32_t height, int32_t depth, int32_t format)
{
    // The order of the tests picks the report: a side of 1000 or -4 is called non-power of two,
    // while 2048 passes here and fails the range test.
    if (!IsVolumeSidePowerOfTwo(width) || !IsVolumeSidePowerOfTwo(height) || !IsVolumeSidePowerOfTwo(depth))
    {
        return "Texture3D has non-power of two size";
    }
    if (!IsVolumeFormat(format))
    {
        return "Invalid texture format for Texture3D";
    }
    if (width > Texture3D::kMaxSide || height < 0 || height > Texture3D::kMaxSide || depth < 0 ||
        depth > Texture3D::kMaxSide)
    {
        return "Texture3D has out of range width / height / depth";
    }
    return nullptr;
}

uint8_t* AllocateVolumeData(uint32_t dataSize, int32_t format)
{
    // Allocates one pixel more than the chain. GetChainByteSize counts the same extra pixel in its
    // overflow test, so the two must change together. Callers have to test the result for null.
    const size_t bytes = size_t(dataSize) + size_t(GetBytesPerPixel(TextureFormat(format)));
    return static_cast<uint8_t*>(MemAllocLabelledWithOptions(bytes, kVolumeDataAlignment, kMemTexture,
                                                             kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
}

// The stored fields, read before anything of the texture changes.
struct Texture3DRecord
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t format = 5;
    bool mipMap = false;
    uint32_t dataSize = 0;
    GLTextureSettings settings;
};
} // namespace

// Halves each side once per level and stops at 1: 16x8x2 with 4-byte pixels gives 1024 bytes at
// level 0, 128 at level 1 (8x4x1) and 32 at level 2 (4x2x1). A side of 0 counts as 1 too, so an
// empty volume still has one pixel of data.
uint32_t Texture3D::GetLevelByteSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t level)
{
    // Multiplied in 64 bits: 1024 cubed with 4-byte pixels is 4294967296, one more than 32 bits
    // can hold, and comes back as kImageSizeOverflow.
    const uint64_t bytes = uint64_t(GetBytesPerPixel(TextureFormat(format))) * uint64_t(std::max(1, width >> level)) *
                           uint64_t(std::max(1, height >> level)) * uint64_t(std::max(1, depth >> level));
    return bytes > 0xFFFFFFFFull ? kImageSizeOverflow : uint32_t(bytes);
}

uint32_t Texture3D::GetChainByteSize(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps)
{
    const int32_t levels = mipMaps ? GetMipCount(width, height, depth) : 1;
    uint64_t total = 0;
    for (int32_t level = 0; level < levels; ++level)
    {
        total += GetLevelByteSize(width, height, depth, format, level);
    }
    // The extra pixel of AllocateVolumeData is part of the test, so a chain that fits in 32 bits
    // only without it is refused too.
    return total + uint64_t(GetBytesPerPixel(TextureFormat(format))) > 0xFFFFFFFFull ? kImageSizeOverflow
                                                                                     : uint32_t(total);
}

Texture3D::Texture3D(MemLabelIdentifier label, int32_t mode)
    : Texture(label, mode)
{
}

// Frees the CPU buffer only. The GPU texture is deleted by CleanupBeforeDelete, which has to run
// before destruction.
Texture3D::~Texture3D()
{
    ReleaseData();
}

// Clearing the pointer makes a second call do nothing. m_DataSize keeps its old value, so the
// caller must set it along with the new buffer.
void Texture3D::ReleaseData()
{
    if (m_Data != nullptr)
    {
        MemFreeLabelled(m_Data, kMemTexture);
        m_Data = nullptr;
    }
}

void Texture3D::DeleteGpuTexture()
{
    // Without a device the delete is skipped, yet the flag is still cleared, so the next upload
    // counts as a first one.
    if (m_IsUploaded && HasGfxDevice())
    {
        GetGfxDevice().DeleteTexture(m_TextureID);
    }
    m_IsUploaded = false;
}

void Texture3D::CleanupBeforeDelete()
{
    DeleteGpuTexture();
    Texture::CleanupBeforeDelete();
}

int32_t Texture3D::CountMipmaps() const
{
    return m_MipMap ? GetMipCount(m_Width, m_Height, m_Depth) : 1;
}

// The 32-bit sum cannot wrap for a level of the chain, because the whole chain was sized within 32
// bits before m_Data was allocated. For 16x8x2 with 4-byte pixels, level 2 starts at 1024 + 128 =
// 1152.
uint32_t Texture3D::GetLevelOffset(int32_t level) const
{
    uint32_t offset = 0;
    for (int32_t k = 0; k < level; ++k)
    {
        offset += GetLevelByteSize(m_Width, m_Height, m_Depth, m_Format, k);
    }
    return offset;
}

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps)
{
    if (const char* reason = CheckVolumeDescription(width, height, depth, format); reason != nullptr)
    {
        ErrorStringObject(reason, GetInstanceID());
        return false;
    }
    const uint32_t dataSize = GetChainByteSize(width, height, depth, format, mipMaps);
    if (dataSize == kImageSizeOverflow)
    {
        return false;
    }
    // Allocated while the old buffer still exists, so both take up memory for a moment. Releasing
    // first would lose the old volume if this allocation failed.
    uint8_t* data = AllocateVolumeData(dataSize, format);
    if (data == nullptr)
    {
        return false;
    }
    std::memset(data, 0xCD, size_t(dataSize) + size_t(GetBytesPerPixel(TextureFormat(format))));
    ReleaseData();
    DeleteGpuTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMaps;
    m_DataSize = dataSize;
    m_Data = data;
    // A side of 0 is accepted above, so it is raised to 1 before the division. A width of 64 gives
    // 0.015625.
    SetTexelSize(1.0f / float(std::max(width, 1)), 1.0f / float(std::max(height, 1)));
    return true;
}

void Texture3D::SetPixels(int32_t colorCount, const ColorRGBAf* colors, int32_t mipLevel)
{
    if (colorCount == 0 || colors == nullptr)
    {
        return;
    }
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return;
    }
    // Has to precede GetLevelOffset, which does not bound the level itself.
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    const int32_t width = std::max(1, m_Width >> mipLevel);
    // Slices lie one after another, so a level is written as one tall image of height times depth
    // rows: 16x8x2 becomes 16 columns by 16 rows at level 0, and 8 by 4 at level 1.
    const int32_t rows = std::max(1, m_Height >> mipLevel) * std::max(1, m_Depth >> mipLevel);
    SetImagePixels(m_Data + GetLevelOffset(mipLevel), width, rows, TextureFormat(m_Format), 0, 0, width, rows,
                   colorCount, colors);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
    {
        return;
    }
    if (IsCompressedTextureFormat(TextureFormat(m_Format)))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    BuildMipChain(m_Data, m_Width, m_Height, m_Depth, TextureFormat(m_Format));
}

void Texture3D::Apply(bool updateMipmaps)
{
    // The rebuild precedes the upload so that the GPU receives the new levels. With false, levels
    // set through SetPixels are sent as they are.
    if (updateMipmaps)
    {
        RebuildMipMap();
    }
    UploadTexture(false);
}

void Texture3D::UploadTexture(bool force)
{
    // Capabilities are asked for only once a device is known to exist. Leaving here keeps the CPU
    // data and m_IsUploaded as they were.
    if (!HasGfxDevice() || GetGraphicsCaps().has3DTextures == 0 || m_Data == nullptr)
    {
        return;
    }
    // The flags are 2 for a forced upload or when no GPU texture exists yet, and 0 when an
    // existing one is updated.
    const uint32_t flags = force || !m_IsUploaded ? 2u : 0u;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(m_TextureID, m_Data, int32_t(m_DataSize), m_Width, m_Height, m_Depth, m_Format,
                           CountMipmaps(), flags);
    ApplySettings();
    device.SetTextureName(m_TextureID, GetName());
    m_IsUploaded = true;
}

void Texture3D::UploadToGfxDevice()
{
    UploadTexture(true);
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    // The CPU buffer stays, which is what lets UploadToGfxDevice send the texture again.
    DeleteGpuTexture();
}

void Texture3D::AfterLoad(int32_t mode)
{
    Texture::AfterLoad(mode);
    // Whichever bits mode holds, a texture without data uploads nothing, because UploadTexture
    // returns early on a null buffer.
    if ((mode & ~4) != 0 || m_Data != nullptr)
    {
        UploadTexture(false);
    }
}

bool Texture3D::ExtractImage(PixelBufferRef& destination, int32_t) const
{
    if (m_Data == nullptr)
    {
        return false;
    }
    const TextureFormat format = TextureFormat(m_Format);
    const PixelBufferRef slice(m_Width, m_Height, GetRowByteCount(m_Width, format), format, m_Data);
    PixelBufferRef::BlitImage(destination, slice, 2);
    return true;
}

// One body serves the transfer types instantiated below, with branches picked at compile time.
// Writers fill the record from the members; readers start from its defaults and copy it into the
// members only after the checks. The field order is the stored layout, so reordering changes the
// format.
template <class TransferT>
void Texture3D::Transfer(TransferT& transfer)
{
    Texture::Transfer(transfer);
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        return;
    }
    else
    {
        Texture3DRecord record;
        if constexpr (!kIsReadingTransfer<TransferT>)
        {
            record = {m_Width, m_Height, m_Depth, m_Format, m_MipMap, m_DataSize, m_TextureSettings};
        }
        transfer.Transfer(record.width, "m_Width");
        transfer.Transfer(record.height, "m_Height");
        transfer.Transfer(record.depth, "m_Depth");
        transfer.Transfer(record.format, "m_Format");
        transfer.Transfer(record.mipMap, "m_MipMap");
        transfer.Align();
        transfer.Transfer(record.dataSize, "m_DataSize");
        transfer.Transfer(record.settings, "m_TextureSettings");
        if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
        {
            transfer.TransferBlobSize("image data", 0);
        }
        else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
        {
            transfer.TransferBlobSize(m_DataSize);
            transfer.TransferBlobBytes(m_DataSize, m_Data);
        }
        else
        {
            uint32_t blobSize = 0;
            bool swapped = false;
            const char* reason = nullptr;
            if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
            {
                transfer.TransferBlobSize(blobSize, "image data");
                swapped = transfer.ConvertEndianess();
            }
            else
            {
                transfer.TransferBlobSize(blobSize);
                swapped = std::is_same_v<TransferT, SwappedReadTransfer>;
                // Compares the claimed size with what the reader holds before memory of that size
                // is requested.
                if (!TransferPrimitive::StoredCountFits(transfer.GetCachedReader(), int32_t(blobSize), 1))
                {
                    reason = "its image data runs past the record";
                }
            }
            if (reason == nullptr)
            {
                reason = CheckVolumeDescription(record.width, record.height, record.depth, record.format);
            }
            // Three numbers have to agree: the stored size, the blob length and the chain computed
            // from the description. For 16x8x2 with 4-byte pixels that is 1196 with mip maps and
            // 1024 without. The computation waits for a valid description, because it looks up the
            // pixel size by format.
            if (reason == nullptr && (record.dataSize != blobSize ||
                                      record.dataSize != GetChainByteSize(record.width, record.height, record.depth,
                                                                          record.format, record.mipMap)))
            {
                reason = "its data size is not the mip chain of its size and format";
            }
            uint8_t* data = reason == nullptr ? AllocateVolumeData(record.dataSize, record.format) : nullptr;
            if (reason == nullptr && data == nullptr)
            {
                reason = "its image data cannot be allocated";
            }
            // No member declared by this class has changed up to here, so a refused record leaves
            // the former volume and its GPU texture in place.
            if (reason != nullptr)
            {
                ErrorStringObject(
                    FormatString("Texture3D %d: the record is refused because %s", GetInstanceID(), reason).c_str(),
                    GetInstanceID());
                return;
            }
            ReleaseData();
            DeleteGpuTexture();
            m_Width = record.width;
            m_Height = record.height;
            m_Depth = record.depth;
            m_Format = record.format;
            m_MipMap = record.mipMap;
            m_DataSize = record.dataSize;
            m_TextureSettings = record.settings;
            m_Data = data;
            SetTexelSize(1.0f / float(std::max(m_Width, 1)), 1.0f / float(std::max(m_Height, 1)));
            transfer.TransferBlobBytes(m_DataSize, m_Data);
            if (swapped)
            {
                // Swaps the bytes in place, so it has to follow the read.
                SwapTextureImageBytes(m_Data, m_DataSize, m_Format);
            }
        }
    }
}

// Tests and tools transfer the record directly.
template void Texture3D::Transfer(BinaryWriteTransfer&);
template void Texture3D::Transfer(BinaryReadTransfer&);
template void Texture3D::Transfer(RemapTransfer&);
template void Texture3D::Transfer(TypeTreeTransfer&);
template void Texture3D::Transfer(SwappedReadTransfer&);
template void Texture3D::Transfer(SafeReadTransfer&);

void Texture3D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Texture3D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Texture3D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Texture3D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "Texture3D", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Texture3D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void Texture3D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "Texture3D");
}

namespace
{
// The constant exists for its initialiser: the lambda registers the class during static
// initialisation, under the id that Texture3D_Internal_Create passes to CreateObjectByClassID.
const bool g_Texture3DRegistered = []
{
    RegisterClassImplementation(
        Texture3D::kClassID,
        ClassImplementation{&ProduceObject<Texture3D>, int32_t(sizeof(Texture3D)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
