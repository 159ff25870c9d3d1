/*
 * Manages a 2D texture's CPU pixel store and the one or two GPU copies made from it. InitTexture
 * or a stored record creates the store; Apply, AfterLoad and a reload lead to UploadTexture, where
 * PrepareUploadImages makes images of a size the device accepts. The main copy has the pixels
 * stretched to that size, and the unscaled copy, made only when sizes differ, has them padded. The
 * store is reference counted and may be shared with the device, so in-place writers call
 * MakePixelStorePrivate first. After an upload the store of an unreadable texture is dropped, and
 * later reloads read the file again.
 */
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/Image/MipChain.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
// A power of two has a single bit set, so clearing its lowest bit leaves 0: 64 & 63 is 0, while 96
// & 95 is 64. Zero and negative sides are turned away first.
bool IsPowerOfTwoSide(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Smallest power of two not below the value, and 1 for anything up to 1. The stop at 1 << 30 keeps
// the signed shift from overflowing.
int32_t NextPowerOfTwoSide(int32_t value)
{
    int32_t result = 1;
    while (result < value && result < (1 << 30))
    {
        result <<= 1;
    }
    return result;
}

// The formats a texture may be created with.
bool IsCreatableTextureFormat(int32_t format)
{
    return (format >= 1 && format <= 22) || (format >= 30 && format <= 36) || (format >= 41 && format <= 59);
}

bool IsCompressedFormat(int32_t format)
{
    return IsCompressedTextureFormat(TextureFormat(format));
}

// Block rounding of the GPU size rule: 4 for the DXT, ETC1, ATC, EAC and ETC2 formats.
int32_t GpuBlockSize(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47) ? 4 : 1;
}

// Describes one level in place, without copying or owning bytes. The result points into the store
// and is valid only while that store is alive.
PixelBufferRef LevelRecord(const SharedTextureData& store, int32_t image, int32_t level)
{
    const int32_t width = store.GetLevelWidth(level);
    const TextureFormat format = TextureFormat(store.GetFormat());
    return PixelBufferRef(width, store.GetLevelHeight(level), GetRowByteCount(width, format), format,
                          store.GetImageData(image) + store.GetLevelOffset(level));
}

// One level of the store scaled onto a destination image (decompressed first when needed).
void BlitStoreLevelScaled(const SharedTextureData& store, int32_t image, int32_t level,
                          const PixelBufferRef& destination)
{
    const int32_t format = store.GetFormat();
    if (!IsCompressedFormat(format))
    {
        PixelBufferRef::BlitImage(destination, LevelRecord(store, image, level), 2);
        return;
    }
    const int32_t width = store.GetLevelWidth(level);
    const int32_t height = store.GetLevelHeight(level);
    // The buffer covers whole 4 x 4 blocks: a level 5 texels wide is decoded into 8.
    const int32_t bufferWidth = (width + 3) & ~3;
    const int32_t bufferHeight = (height + 3) & ~3;
    const size_t bytes = size_t(bufferWidth) * size_t(bufferHeight) * 4;
    uint8_t* buffer = static_cast<uint8_t*>(MemAllocLabelled(bytes, kMemTexture, 16, __FILE__, __LINE__));
    // Formats the decoder does not know read as cleared texels.
    std::memset(buffer, 0, bytes);
    const uint32_t levelOffset = store.GetLevelOffset(level);
    // A level that starts beyond the image has 0 bytes available, rather than an unsigned
    // difference that wraps round.
    const uint32_t available = levelOffset < store.GetImageSize() ? store.GetImageSize() - levelOffset : 0;
    DecompressNativeTextureFormatLevel(TextureFormat(format), width, height, level,
                                       store.GetImageData(image) + levelOffset, available, bufferWidth, bufferHeight,
                                       buffer);
    // The level's true size with the buffer's wider row stride, so the filler texels at the right
    // and bottom are not blended into the result.
    PixelBufferRef decoded(width, height, bufferWidth * 4, TextureFormat::RGBA32, buffer);
    PixelBufferRef::BlitImage(destination, decoded, 2);
    MemFreeLabelled(buffer, kMemTexture);
}

// The fields of a stored record, read before anything of the texture changes.
struct Texture2DRecord
{
    int32_t width = 0;
    int32_t height = 0;
    // Bytes of one image with its whole mip chain; dataSize below covers all images together.
    int32_t completeImageSize = 0;
    int32_t format = 0;
    bool mipMap = false;
    bool isReadable = false;
    bool readAllowed = false;
    int32_t imageCount = 0;
    int32_t textureDimension = 0;
    GLTextureSettings settings;
    int32_t lightmapFormat = 0;
    int32_t colorSpace = 0;
    uint32_t dataSize = 0;
};

// Why a record cannot be taken, or none.
const char* CheckTexture2DRecord(const Texture2DRecord& record)
{
    // The format comes first because the size calculations further down depend on it.
    if (!IsCreatableTextureFormat(record.format))
    {
        return "its texture format is not one a texture can have";
    }
    if (record.width < 0 || record.height < 0 || record.width > Texture2D::kMaxSide ||
        record.height > Texture2D::kMaxSide)
    {
        return "its width or height is out of range";
    }
    if (record.imageCount != 1 && record.imageCount != 6)
    {
        return "its image count is neither 1 nor 6";
    }
    // Has to precede the conversion to unsigned, where a negative size would pass as a huge one.
    if (record.completeImageSize < 0)
    {
        return "its image size is negative";
    }
    const TextureFormat format = TextureFormat(record.format);
    const uint32_t needed = record.mipMap ? GetMipChainSize(record.width, record.height, format)
                                          : GetImageSize(record.width, record.height, format);
    // A stored image may be larger than its levels need, but not smaller: the level offsets would
    // otherwise reach past its end.
    if (needed == kImageSizeOverflow || uint32_t(record.completeImageSize) < needed)
    {
        return "its image size is smaller than its images";
    }
    // Multiplied in 64 bits: six images of 1 GiB make 6442450944 bytes, which would wrap in 32
    // bits. The padding is added to the test because it is part of the allocation.
    const uint64_t total = uint64_t(uint32_t(record.completeImageSize)) * uint64_t(record.imageCount);
    if (total + uint64_t(GetTextureDataPadding(record.format)) > 0xFFFFFFFFull)
    {
        return "its image data is too large";
    }
    // The blob is read straight into the store, so its length has to match exactly.
    if (total != record.dataSize)
    {
        return "its image data is not image count times image size bytes";
    }
    return nullptr;
}

} // namespace

// Reverses the bytes within each texel of the listed formats and leaves other formats untouched.
// Formats 2, 7 and 13 go in pairs, so 11 22 becomes 22 11. Format 6 goes in fours, so 11 22 33 44
// becomes 44 33 22 11. An incomplete group at the end stays as it is.
void SwapTextureImageBytes(uint8_t* data, uint32_t size, int32_t format)
{
    if (format == 2 || format == 7 || format == 13)
    {
        for (uint32_t i = 0; i + 1 < size; i += 2)
        {
            std::swap(data[i], data[i + 1]);
        }
    }
    else if (format == 6)
    {
        for (uint32_t i = 0; i + 3 < size; i += 4)
        {
            uint32_t word = 0;
            // Copied through a local word, since the data need not be aligned for 32-bit access.
            std::memcpy(&word, data + i, 4);
            word = __builtin_bswap32(word);
            std::memcpy(data + i, &word, 4);
        }
    }
}

// Works on one side at a time. The side is first rounded up to the format's block, so 101 becomes
// 104 in a 4-texel block format. It then stays that size if the device takes such textures, or
// else goes up to a power of two, here 128.
int32_t GetGPUTextureSize(int32_t size, int32_t format, bool hasMipMap)
{
    const int32_t block = GpuBlockSize(format);
    size = (size + block - 1) / block * block;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const int32_t support = caps.npotTextureLevel;
    // On a device with partial support, compressed formats can need a power of two even without
    // mips. The size is raised here because the next test would let it through.
    if (IsCompressedFormat(format) && support < 2 && caps.needsPowerOfTwoCompressedTextures != 0)
    {
        size = NextPowerOfTwoSide(size);
    }
    // Level 2 takes any size and level 1 only textures without mips: at level 1, an uncompressed
    // 100 stays 100 without mips and becomes 128 with them.
    if (support == 2 || (support > 0 && !hasMipMap))
    {
        return size;
    }
    return NextPowerOfTwoSide(size);
}

Texture2D::Texture2D(MemLabelIdentifier label, int32_t mode)
    : Texture(label, mode)
{
    // Reserved up front like the main id, though many textures never fill it. GetUnscaledTextureID
    // hides it until it holds an image.
    m_UnscaledTextureID = HasGfxDevice() ? GetGfxDevice().CreateTextureID() : 0;
}

Texture2D::~Texture2D()
{
    // Gives up only this texture's reference. After CleanupBeforeDelete the uploaded flags are
    // already clear and the next call finds nothing to delete.
    ReleasePixelStore();
    DeleteGpuCopies();
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
}

void Texture2D::ReleasePixelStore()
{
    SharedTextureData::Release(m_TexData);
    m_TexData = nullptr;
}

// Deletes the images but keeps both ids, so a later upload reuses them and slots holding an id
// need no change. Without a device only the flags are cleared.
void Texture2D::DeleteGpuCopies()
{
    if (!HasGfxDevice())
    {
        m_IsUploaded = false;
        m_UnscaledIsUploaded = false;
        return;
    }
    if (m_IsUploaded)
    {
        GetGfxDevice().DeleteTexture(m_TextureID);
        m_IsUploaded = false;
    }
    if (m_UnscaledIsUploaded)
    {
        GetGfxDevice().DeleteTexture(m_UnscaledTextureID);
        m_UnscaledIsUploaded = false;
    }
}

void Texture2D::CleanupBeforeDelete()
{
    // The images go before their ids are freed. The main id is freed by the base clean-up, which
    // therefore runs last.
    DeleteGpuCopies();
    if (m_UnscaledTextureID != 0 && HasGfxDevice())
    {
        GetGfxDevice().FreeTextureID(m_UnscaledTextureID);
    }
    m_UnscaledTextureID = 0;
    // AfterRead may have queued this texture, and the queue must not reach it once it is gone.
    RemovePendingTextureUpload(*this);
    Texture::CleanupBeforeDelete();
}

void Texture2D::AfterRead()
{
    AddPendingTextureUpload(*this);
}

void Texture2D::AfterLoad(int32_t mode)
{
    Texture::AfterLoad(mode);
    // Without a store there is nothing to send, and UploadTexture would log an error. A copy
    // already on the device is kept when bit 2 of the mode is set.
    if ((mode & 0x20) != 0 || m_TexData == nullptr || ((mode & 2) != 0 && m_IsUploaded))
    {
        return;
    }
    UploadTexture(false);
}

TextureID Texture2D::GetUnscaledTextureID() const
{
    // The main copy stands in while no separate unscaled one exists, as when the texture's own
    // size suits the device.
    return m_UnscaledIsUploaded ? m_UnscaledTextureID : m_TextureID;
}

bool Texture2D::CanUseNPOTSize() const
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const int32_t support = caps.npotTextureLevel;
    if (support == 0)
    {
        return false;
    }
    // When the store has been released its format is no longer known, and an uncompressed one is
    // assumed.
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : int32_t(TextureFormat::ARGB32);
    if (support == 1 && caps.needsPowerOfTwoCompressedTextures != 0 && IsCompressedFormat(format))
    {
        return false;
    }
    return support == 2 || !HasMipMap();
}

// Counts the chain of the GPU size, while GetGpuMipmapCount counts that of the pixel size. For 100
// x 100 pixels stretched to 128 x 128 the results are 8 and 7.
int32_t Texture2D::CountMipmaps() const
{
    return HasMipMap() ? GetMipCount(m_GpuWidth, m_GpuHeight, 1) : 1;
}

int32_t Texture2D::GetGpuMipmapCount() const
{
    return HasMipMap() ? GetMipCount(m_DataWidth, m_DataHeight, 1) : 1;
}

void Texture2D::ApplySettings()
{
    SendTextureParams(m_TextureID, HasMipMap());
    // The second id holds an image only after an upload that needed it, so its parameters are sent
    // only then.
    if (m_UnscaledIsUploaded)
    {
        SendTextureParams(m_UnscaledTextureID, HasMipMap());
    }
    NotifyTexEnvsOfMipBias();
}

void Texture2D::CheckPowerOfTwo()
{
    m_IsPowerOfTwo = IsPowerOfTwoSide(m_DataWidth) && IsPowerOfTwoSide(m_DataHeight);
    // Devices at this support level get wrap mode 1 for such textures. This overwrites the stored
    // setting, so it has to run after the settings have been assigned.
    if (!m_IsPowerOfTwo && GetGraphicsCaps().npotTextureLevel == 1 && !HasMipMap())
    {
        m_TextureSettings.m_WrapMode = 1;
    }
}

void Texture2D::SetSizesFromStore(int32_t width, int32_t height, int32_t format, bool hasMipMap)
{
    m_DataWidth = width;
    m_DataHeight = height;
    // Set before CheckPowerOfTwo, which asks HasMipMap.
    m_HasMipMap = hasMipMap;
    m_GpuWidth = GetGPUTextureSize(width, format, hasMipMap);
    m_GpuHeight = GetGPUTextureSize(height, format, hasMipMap);
    // Uses the GPU size for now; PrepareUploadImages sets it again when the pixels go up unscaled.
    SetTexelSize(1.0f / float(std::max(m_GpuWidth, 1)), 1.0f / float(std::max(m_GpuHeight, 1)));
    CheckPowerOfTwo();
}

// Gives the texture a new, empty store or ties it to a native texture. Size, format and image
// count are tested before anything changes, so a false result leaves the texture as it was.
// Nothing is uploaded here; the caller fills the pixels and then calls Apply.
bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                            uint64_t nativeTexture)
{
    // A negative width turns into a large unsigned value and fails the same test; the height is
    // tested against both ends.
    if (uint32_t(width) > uint32_t(kMaxSide) || height > kMaxSide || height < 0)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsCreatableTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool hasMipMap = (flags & kMipMapFlag) != 0;
    const uint32_t imageSize = hasMipMap ? GetMipChainSize(width, height, TextureFormat(format))
                                         : GetImageSize(width, height, TextureFormat(format));
    // A negative count is taken as 0 here, since it would become a huge number in 64 bits; the
    // next test then refuses it.
    const uint64_t total = uint64_t(imageSize) * uint64_t(std::max(imageCount, 0));
    if (imageSize == kImageSizeOverflow || imageCount < 1 ||
        total + uint64_t(GetTextureDataPadding(format)) > 0xFFFFFFFFull)
    {
        return false;
    }
    if (nativeTexture != 0)
    {
        if (HasGfxDevice())
        {
            GetGfxDevice().RegisterNativeTexture(m_TextureID, nativeTexture);
        }
        // The flag is also kept in m_CreationFlags. It skips the store below, because the pixels
        // of a native texture live only on the device.
        flags |= kNativeTextureFlag;
    }
    ReleasePixelStore();
    if ((flags & kKeepGpuCopiesFlag) == 0)
    {
        DeleteGpuCopies();
    }
    if ((flags & kNativeTextureFlag) == 0)
    {
        // A texture from the cache label keeps its pixels under that label too.
        const MemLabelIdentifier label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
        m_TexData = SharedTextureData::Create(label, width, height, format, imageSize, imageCount, hasMipMap,
                                              (flags & kDontInitializeFlag) == 0);
    }
    m_TextureDimension = 2;
    m_CreationFlags = flags;
    SetSizesFromStore(width, height, format, hasMipMap);
    return true;
}

// Call before writing into the store. With two holders, such as this texture and a device still
// uploading, the clone becomes this texture's own and the other holder keeps reading the old
// bytes. A sole owner pays for no copy.
void Texture2D::MakePixelStorePrivate()
{
    if (m_TexData != nullptr && m_TexData->GetRefCount() > 1)
    {
        SharedTextureData* copy = m_TexData->Clone();
        SharedTextureData::Release(m_TexData);
        m_TexData = copy;
    }
}

// Hands out a view for writing in place, and refuses compressed formats, which have no single
// texels to write. The view goes stale when the store is replaced or released, and the GPU sees
// the changes only after Apply.
bool Texture2D::GetWritablePixelBuffer(PixelBufferRef& image, int32_t imageIndex, int32_t mipLevel)
{
    MakePixelStorePrivate();
    if (m_TexData == nullptr || IsCompressedFormat(m_TexData->GetFormat()) || imageIndex < 0 ||
        imageIndex >= m_TexData->GetImageCount() || mipLevel < 0 || mipLevel >= m_TexData->GetLevelCount())
    {
        return false;
    }
    image = LevelRecord(*m_TexData, imageIndex, mipLevel);
    return true;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Set before the upload, because UploadTexture releases the store at its end when the texture
    // is not readable. The discarded mark makes an ordinary unload keep the GPU copies, as their
    // pixels exist nowhere else.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_PixelsDiscarded = true;
    }
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : int32_t(TextureFormat::ARGB32);
    // Compressed chains cannot be rebuilt, so they go up as they are rather than run into the
    // error in RebuildMipMap.
    if (IsCompressedFormat(format) || !updateMipmaps)
    {
        UpdateImageDataDontTouchMipmap();
    }
    else
    {
        UpdateImageData();
    }
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (m_TexData == nullptr || !HasMipMap() || !m_TexData->HasMipMap())
    {
        return;
    }
    if (IsCompressedFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Done before the loop takes any image pointer: a clone moves the bytes, and a shared store
    // must not change under its other holders.
    MakePixelStorePrivate();
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        BuildMipChain(m_TexData->GetImageData(image), m_TexData->GetWidth(), m_TexData->GetHeight(), 1,
                      TextureFormat(m_TexData->GetFormat()));
    }
}

// Scales the image into the caller's buffer, starting from the closest mip level to lose less
// detail. For a 256 x 256 store and a 60 x 60 destination that is level 2, at 64 x 64. Without
// mips the clamp leaves level 0.
bool Texture2D::ExtractImage(PixelBufferRef& destination, int32_t imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
    {
        return false;
    }
    const int32_t level = std::min(
        ChooseMipLevelForSize(m_TexData->GetWidth(), m_TexData->GetHeight(), destination.width, destination.height),
        m_TexData->GetLevelCount() - 1);
    BlitStoreLevelScaled(*m_TexData, imageIndex, level, destination);
    return true;
}

// Chooses what goes to the device. Both outputs come back with a reference of their own that the
// caller must give up, even when they are the same object. The store must exist and neither side
// may be 0.
void Texture2D::PrepareUploadImages(SharedTextureData*& main, SharedTextureData*& second)
{
    if (m_TextureDimension == 1)
    {
        m_TextureDimension = 2;
    }
    SharedTextureData& store = *m_TexData;
    const int32_t format = store.GetFormat();
    const int32_t block = GetTextureFormatBlockSize(TextureFormat(format));
    // The size suits the device as it is, so no copy is made.
    if (m_DataWidth % block == 0 && m_DataHeight % block == 0 && (m_IsPowerOfTwo || CanUseNPOTSize()))
    {
        // One reference for each output, since UploadTexture releases them separately.
        store.AddRef();
        store.AddRef();
        main = &store;
        second = &store;
        SetTexelSize(1.0f / float(m_DataWidth), 1.0f / float(m_DataHeight));
        return;
    }
    // Makes an empty store of the size the device needs for the given format. The size is worked
    // out per format because block rounding can differ between the compressed original and its
    // RGBA32 copy.
    auto makeCopy = [&](int32_t copyFormat)
    {
        const int32_t width = GetGPUTextureSize(m_DataWidth, copyFormat, store.HasMipMap());
        const int32_t height = GetGPUTextureSize(m_DataHeight, copyFormat, store.HasMipMap());
        const uint32_t imageSize = store.HasMipMap() ? GetMipChainSize(width, height, TextureFormat(copyFormat))
                                                     : GetImageSize(width, height, TextureFormat(copyFormat));
        return SharedTextureData::Create(store.GetDataLabel(), width, height, copyFormat, imageSize,
                                         store.GetImageCount(), store.HasMipMap(), true);
    };
    const int32_t lastStoreLevel = store.GetLevelCount() - 1;
    // Picks the source level nearest in size to a level of the copy. With 100 x 100 pixels in a
    // 128 x 128 copy, level 1 (64) reads source level 1 (50). Level 7 has no counterpart among the
    // seven source levels and reads level 6.
    auto chosenLevel = [&](const SharedTextureData& copy, int32_t level)
    {
        return std::min(ChooseMipLevelForSize(store.GetWidth(), store.GetHeight(), copy.GetLevelWidth(level),
                                              copy.GetLevelHeight(level)),
                        lastStoreLevel);
    };
    // Keeps the texels at their own size in the corner of the larger image and fills the rest from
    // the edges. Compressed data is moved as whole blocks and never decoded, so this copy keeps
    // the format.
    auto makePadded = [&]
    {
        SharedTextureData* padded = makeCopy(format);
        for (int32_t image = 0; image < padded->GetImageCount(); ++image)
        {
            for (int32_t level = 0; level < padded->GetLevelCount(); ++level)
            {
                const int32_t from = chosenLevel(*padded, level);
                if (IsCompressedFormat(format))
                {
                    CopyBlockRowsPadded(TextureFormat(format), store.GetImageData(image) + store.GetLevelOffset(from),
                                        store.GetLevelWidth(from), store.GetLevelHeight(from),
                                        padded->GetImageData(image) + padded->GetLevelOffset(level),
                                        padded->GetLevelWidth(level), padded->GetLevelHeight(level), true);
                }
                else
                {
                    const PixelBufferRef target = LevelRecord(*padded, image, level);
                    const PixelBufferRef source = LevelRecord(store, image, from);
                    PixelBufferRef::BlitImage(target, source, 0);
                    // Runs after the blit, because the filling is taken from the pixels just
                    // copied.
                    PadImageEdges(target, source.width, source.height);
                }
            }
        }
        return padded;
    };
    // In this usage mode the padded image is the main copy and nothing is stretched. The untouched
    // store fills the second output only so that the caller has a reference to release.
    if (m_LightmapFormat == 6)
    {
        main = makePadded();
        store.AddRef();
        second = &store;
        return;
    }
    // Scaling needs plain pixels, so a compressed texture goes up stretched as RGBA32 and takes
    // more device memory than its store.
    SharedTextureData* scaled = makeCopy(IsCompressedFormat(format) ? int32_t(TextureFormat::RGBA32) : format);
    for (int32_t image = 0; image < scaled->GetImageCount(); ++image)
    {
        for (int32_t level = 0; level < scaled->GetLevelCount(); ++level)
        {
            BlitStoreLevelScaled(store, image, chosenLevel(*scaled, level), LevelRecord(*scaled, image, level));
        }
    }
    main = scaled;
    second = makePadded();
}

// Sends the store to the device as one or two GPU copies, then drops it if scripts may not read
// it. Ownership of each prepared image passes to the device through ReleaseSharedTextureData. With
// force, the copies are sent as if none existed yet.
void Texture2D::UploadTexture(bool force)
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    // An empty texture or a missing device is no error; the store is kept for a later attempt.
    if (m_DataWidth == 0 || m_DataHeight == 0 || !HasGfxDevice())
    {
        return;
    }
    SharedTextureData* main = nullptr;
    SharedTextureData* second = nullptr;
    PrepareUploadImages(main, second);
    if (m_LightmapFormat == 6)
    {
        // The padded image was sized by the store's format, and the sizes shaders see must agree
        // with what is sent.
        m_GpuWidth = main->GetWidth();
        m_GpuHeight = main->GetHeight();
        SetTexelSize(1.0f / float(m_GpuWidth), 1.0f / float(m_GpuHeight));
    }
    GfxDevice& device = GetGfxDevice();
    const int32_t colorSpace = GetActiveTextureColorSpace();
    const uint32_t deviceFlag = (m_CreationFlags & kDeviceFlag) != 0 ? 4u : 0u;
    // The chain of the GPU size can be longer than the one the image has, so the smaller count
    // wins and no missing level is read.
    auto mipCountOf = [&](const SharedTextureData& source)
    {
        return std::min(CountMipmaps(), source.GetLevelCount());
    };

    // The value 2 goes in for the first upload to this id or a forced one. Each copy works it out
    // from its own uploaded flag, so it has to be read before that flag is set.
    uint32_t flags = 1u | (force || !m_IsUploaded ? 2u : 0u) | deviceFlag | (m_IsReadable ? 16u : 0u);
    UploadTexture2DData(m_TextureID, main->GetData(), main->GetDataSize(), main->GetWidth(), main->GetHeight(),
                        mipCountOf(*main), main->GetFormat(), flags, m_LightmapFormat, colorSpace,
                        GetMasterTextureLimit());
    SendTextureParams(m_TextureID, main->HasMipMap());
    m_IsUploaded = true;
    // The device lets go of the image when it has finished with it, so the image must not be used
    // here any more.
    device.ReleaseSharedTextureData(main);

    // The main copy already shows the pixels at their own size, or the usage mode wants only one
    // copy. The second image was never given to the device, so it is released directly.
    if ((m_TexData->GetWidth() == m_GpuWidth && m_TexData->GetHeight() == m_GpuHeight) || m_LightmapFormat == 6)
    {
        SharedTextureData::Release(second);
    }
    else
    {
        flags = 1u | (force || !m_UnscaledIsUploaded ? 2u : 0u) | deviceFlag;
        m_UnscaledIsUploaded = true;
        UploadTexture2DData(m_UnscaledTextureID, second->GetData(), second->GetDataSize(), second->GetWidth(),
                            second->GetHeight(), mipCountOf(*second), second->GetFormat(), flags, m_LightmapFormat,
                            colorSpace, GetMasterTextureLimit());
        SendTextureParams(m_UnscaledTextureID, second->HasMipMap());
        device.ReleaseSharedTextureData(second);
    }
    device.SetTextureName(m_TextureID, GetName());
    // Comes last, as the size comparison above still reads the store. From here on
    // UploadToGfxDevice has to go back to the file.
    if (!m_IsReadable)
    {
        ReleasePixelStore();
    }
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // These pixels can be brought back neither from memory nor from the file, so only a forced
    // unload deletes the copies.
    if (m_PixelsDiscarded && !forceUnloadAll)
    {
        return;
    }
    DeleteGpuCopies();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_PixelsDiscarded)
    {
        return;
    }
    // A readable texture without a store also goes this way and ends in the error message of
    // UploadTexture rather than a read of the file.
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The store went after the upload: the file has the pixels. The re-read reruns the load steps,
    // which upload; the sampler settings set since loading survive it.
    const GLTextureSettings settings = m_TextureSettings;
    // Only an object that belongs to a file can be read again; others just have their settings
    // re-sent.
    if (PersistentManager* manager = GetPersistentManagerPtr(); manager != nullptr && IsPersistent())
    {
        manager->RereadObjectFromFile(*this);
    }
    m_TextureSettings = settings;
    ApplySettings();
}

// One body for all serializers, working on a local record. Writers fill it from the store and
// members. Readers fill it from the stream, and the texture changes only once every check has
// passed. The order of the calls is the stored layout and must not change.
template <class TransferT>
void Texture2D::Transfer(TransferT& transfer)
{
    Texture::Transfer(transfer);
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        return;
    }
    else
    {
        Texture2DRecord record;
        if constexpr (!kIsReadingTransfer<TransferT>)
        {
            if (m_TexData != nullptr)
            {
                record.width = m_TexData->GetWidth();
                record.height = m_TexData->GetHeight();
                record.completeImageSize = int32_t(m_TexData->GetImageSize());
                record.format = m_TexData->GetFormat();
                record.imageCount = m_TexData->GetImageCount();
                record.mipMap = m_TexData->HasMipMap();
                record.dataSize = m_TexData->GetDataSize();
            }
            record.isReadable = m_IsReadable;
            record.readAllowed = m_ReadAllowed;
            record.textureDimension = m_TextureDimension;
            record.settings = m_TextureSettings;
            record.lightmapFormat = m_LightmapFormat;
            record.colorSpace = m_ColorSpace;
        }
        // A read replaces the store outright, so a shared store only loses this texture's reference:
        // the same end as making it private first, without the copy (and a refused record keeps it).
        transfer.Transfer(record.width, "m_Width");
        transfer.Transfer(record.height, "m_Height");
        transfer.Transfer(record.completeImageSize, "m_CompleteImageSize");
        transfer.Transfer(record.format, "m_TextureFormat");
        transfer.Transfer(record.mipMap, "m_MipMap");
        transfer.Transfer(record.isReadable, "m_IsReadable");
        transfer.Transfer(record.readAllowed, "m_ReadAllowed");
        // Three bools come just before, so the stream is realigned for the integers that follow.
        transfer.Align();
        transfer.Transfer(record.imageCount, "m_ImageCount");
        transfer.Transfer(record.textureDimension, "m_TextureDimension");
        transfer.Transfer(record.settings, "m_TextureSettings");
        transfer.Transfer(record.lightmapFormat, "m_LightmapFormat");
        transfer.Transfer(record.colorSpace, "m_ColorSpace");
        if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
        {
            transfer.TransferBlobSize("image data", 0);
        }
        else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
        {
            transfer.TransferBlobSize(record.dataSize);
            // Without a store the size is 0 and no bytes are needed.
            transfer.TransferBlobBytes(record.dataSize, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
        }
        else
        {
            // Cleared at the start of each read, so it tells whether this read was refused and not
            // an earlier one.
            m_RecordRefused = false;
            bool swapped = false;
            if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
            {
                transfer.TransferBlobSize(record.dataSize, "image data");
                // A checked read finds out at run time whether the data has the other byte order;
                // for the other two readers the type decides.
                swapped = transfer.ConvertEndianess();
            }
            else
            {
                transfer.TransferBlobSize(record.dataSize);
                swapped = std::is_same_v<TransferT, SwappedReadTransfer>;
                // A size past the object's bytes is refused before anything is allocated for it.
                if (!TransferPrimitive::StoredCountFits(transfer.GetCachedReader(), int32_t(record.dataSize), 1))
                {
                    ErrorStringObject(
                        FormatString("%s %d: the stored image data runs past the record; the record is refused",
                                     GetClassName(), GetInstanceID())
                            .c_str(),
                        GetInstanceID());
                    m_RecordRefused = true;
                    return;
                }
            }
            const char* reason = CheckTexture2DRecord(record);
            if (reason == nullptr)
            {
                // Asked only once the record itself is sound, so it gets sizes and a count that
                // are already in range.
                reason = CheckStoredImages(record.width, record.height, record.imageCount);
            }
            if (reason != nullptr)
            {
                ErrorStringObject(
                    FormatString("%s %d: the record is refused because %s", GetClassName(), GetInstanceID(), reason)
                        .c_str(),
                    GetInstanceID());
                m_RecordRefused = true;
                return;
            }
            // The record is accepted from here on. Old GPU copies go along with the old store,
            // since they show pixels the texture no longer has.
            ReleasePixelStore();
            DeleteGpuCopies();
            m_IsReadable = record.isReadable;
            m_ReadAllowed = record.readAllowed;
            m_TextureDimension = record.textureDimension;
            m_TextureSettings = record.settings;
            m_LightmapFormat = record.lightmapFormat;
            m_ColorSpace = record.colorSpace;
            const MemLabelIdentifier label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
            m_TexData =
                SharedTextureData::Create(label, record.width, record.height, record.format,
                                          uint32_t(record.completeImageSize), record.imageCount, record.mipMap, true);
            // Has to follow the settings: CheckPowerOfTwo may force the wrap mode, and assigning
            // the stored settings later would undo it.
            SetSizesFromStore(record.width, record.height, record.format, record.mipMap);
            transfer.TransferBlobBytes(record.dataSize, m_TexData->GetData());
            if (swapped)
            {
                // The blob arrives as raw bytes that no field transfer has swapped, so the texels
                // are put into native order here, according to their format.
                SwapTextureImageBytes(m_TexData->GetData(), record.dataSize, record.format);
            }
        }
    }
}

// Derived kinds (the cube map) transfer this record first, then their own fields.
template void Texture2D::Transfer(BinaryWriteTransfer&);
template void Texture2D::Transfer(BinaryReadTransfer&);
template void Texture2D::Transfer(RemapTransfer&);
template void Texture2D::Transfer(TypeTreeTransfer&);
template void Texture2D::Transfer(SwappedReadTransfer&);
template void Texture2D::Transfer(SafeReadTransfer&);

void Texture2D::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Texture2D::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Texture2D::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

// The stored tree has the class's "Base" node as its root, as the checked read and the writer's
// byte swap expect.
void Texture2D::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "Texture2D", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Texture2D::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void Texture2D::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // The same root name that Transfer_TypeTree gives its Base node.
    transfer.TransferRoot(*this, "Texture2D");
}
