#pragma once

#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Textures/Texture.h"

#include <cstddef>

class SharedTextureData;
template <class T, size_t Alignment>
class dynamic_array;
struct ColorRGBAf;
struct ColorRGBA32;

// The ordinary image texture: a CPU pixel store with one image (six for cube maps), each with an
// optional mip chain, and up to two GPU copies: the main one, and an unscaled one that holds the
// image at its own size when the main copy had to be scaled to a power of two.
class Texture2D : public Texture
{
public:
    static constexpr int32_t kClassID = 28;

    // Creation flags.
    static constexpr int32_t kMipMapFlag = 1;
    static constexpr int32_t kDeviceFlag = 8;
    static constexpr int32_t kDontInitializeFlag = 0x10;
    static constexpr int32_t kKeepGpuCopiesFlag = 0x20;
    static constexpr int32_t kNativeTextureFlag = 0x40;

    static constexpr int32_t kMaxSide = 16384;
    // Pending uploads above this many bytes are uploaded with the loader held off.
    static constexpr uint32_t kLargePendingUploadBytes = 0x80000;

    explicit Texture2D(MemLabelIdentifier label, int32_t mode = 0);

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void AfterRead() override;
    void Reset() override;

    int64_t GetExtraMemorySize() const override { return 192; }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    int32_t GetDimension() const override { return m_TextureDimension; }

    bool ExtractImage(PixelBufferRef& destination, int32_t imageIndex) const override;
    TextureID GetUnscaledTextureID() const override;

    int32_t GetDataWidth() const override { return m_DataWidth; }

    int32_t GetDataHeight() const override { return m_DataHeight; }

    bool CanUseNPOTSize() const override;

    int32_t GetGLWidth() const override { return m_GpuWidth; }

    int32_t GetGLHeight() const override { return m_GpuHeight; }

    int32_t CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool force);
    virtual bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                             uint64_t nativeTexture);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    // Copy-on-write: a shared pixel store is replaced by a private copy.
    void MakePixelStorePrivate();
    bool GetWritablePixelBuffer(PixelBufferRef& image, int32_t imageIndex, int32_t mipLevel);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    int32_t GetGpuMipmapCount() const;

    const SharedTextureData* GetPixelStore() const { return m_TexData; }

    TextureID GetUnscaledTextureIDField() const { return m_UnscaledTextureID; }

    bool IsUploaded() const { return m_IsUploaded; }

    bool IsUnscaledUploaded() const { return m_UnscaledIsUploaded; }

    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }

    bool IsReadable() const { return m_IsReadable; }

    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    // Contents that live only on the device (a dynamic font's glyphs): texture reloads neither
    // unload nor upload the texture.
    bool IsUnreloadable() const { return m_IsUnreloadable; }

    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }

    bool ArePixelsDiscarded() const { return m_PixelsDiscarded; }

    // The pixels go after the next upload and cannot come back from a file (made textures).
    void SetPixelsDiscarded(bool discarded) { m_PixelsDiscarded = discarded; }

    // Script-facing pixel access. Each reports what stops it (with this texture as context) and
    // answers its failure value; the reads answer (1, 1, 1, 1) on failure. Writes make the pixel
    // store private first; nothing is uploaded until Apply.
    // Fails (with its report) when the texture holds no pixels.
    bool CheckPixelAccess() const;
    void SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int32_t image, int32_t x, int32_t y) const;
    ColorRGBAf GetPixelBilinear(int32_t image, float u, float v) const;
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t colorCount,
                   const ColorRGBAf* colors, int32_t mipLevel, int32_t image);
    bool GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel, ColorRGBAf* colors,
                   int32_t image) const;
    bool GetPixelBlock32(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mipLevel,
                         ColorRGBA32* colors, int32_t image) const;
    // colors is a tightly packed RGBA32 image of the level's size (count pixels).
    bool SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t count);
    // The level as a tightly packed RGBA32 image; compressed levels are decoded at their block-rounded
    // size, so the buffer may need more than width x height pixels.
    bool GetPixels32(int32_t mipLevel, ColorRGBA32* colors, int32_t bufferSize) const;
    // New empty pixels of the size and (uncompressed) format.
    bool Resize(int32_t width, int32_t height, int32_t format, bool mipMaps);
    // Copies a rectangle of the current render target (or of the screen) into level 0 of the image
    // at the destination; with `flip` the copied rows are reversed. Nothing is uploaded.
    void ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                    int32_t destinationY, bool flip, bool rebuildMipMaps);
    // Appends level 0 as a PNG (kind 0) or a JPEG (kind 1, with the quality) file.
    bool EncodeTo(dynamic_array<uint8_t, alignof(uint8_t)>& buffer, int32_t kind, int32_t quality);
    // Fills the texture from PNG or JPEG bytes and uploads it. Bytes that do not decode give the
    // 8 x 8 error image, which counts as a load: false only when the texture cannot be re-created.
    bool LoadImage(const uint8_t* data, size_t size, bool compress, bool makeNonReadable);

protected:
    ~Texture2D() override;

    void ReleasePixelStore();
    void DeleteGpuCopies();
    // Data size, has-mip-maps, GPU size, texel size and the power-of-two check.
    void SetSizesFromStore(int32_t width, int32_t height, int32_t format, bool hasMipMap);
    void CheckPowerOfTwo();

    // Why a stored record's images do not suit this kind of texture (none when they do); asked
    // before the record replaces anything.
    virtual const char* CheckStoredImages(int32_t /*width*/, int32_t /*height*/, int32_t /*imageCount*/) const
    {
        return nullptr;
    }

    // The main and the second upload source, each holding one reference.
    void PrepareUploadImages(SharedTextureData*& main, SharedTextureData*& second);

    SharedTextureData* m_TexData = nullptr;
    int32_t m_TextureDimension = 0;
    int32_t m_DataWidth = 0;
    int32_t m_DataHeight = 0;
    int32_t m_GpuWidth = 0;
    int32_t m_GpuHeight = 0;
    int32_t m_CreationFlags = 0;
    bool m_IsPowerOfTwo = true;
    bool m_IsUploaded = false;
    bool m_UnscaledIsUploaded = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
    bool m_ReadAllowed = true;
    bool m_PixelsDiscarded = false;
    TextureID m_UnscaledTextureID = 0;
    // Set by a read whose record was refused, so derived kinds leave their own fields alone too.
    bool m_RecordRefused = false;
};

// The GPU size of one side (after block rounding and the device's power-of-two rules).
int32_t GetGPUTextureSize(int32_t size, int32_t format, bool hasMipMap);

VORLA_PPTR_TYPE_STRING(Texture2D, "Texture2D")

// Stored 16-bit and float texels of a file of the other byte order brought into machine order.
void SwapTextureImageBytes(uint8_t* data, uint32_t size, int32_t format);

// Uploads the textures the loading thread has read; main thread.
void ProcessPendingTextureUploads();
// The loading thread's end of the queue.
void AddPendingTextureUpload(Texture2D& texture);
// A texture going away leaves the queue.
void RemovePendingTextureUpload(Texture2D& texture);
size_t GetPendingTextureUploadCount();
// Runs once per drain, with the queue's mutex held when the batch is large (tests watch it).
using PendingUploadObserver = void (*)(bool mutexHeld);
void SetPendingUploadObserver(PendingUploadObserver observer);

// Whether script code may copy the screen into a texture. Allowed from start-up; the failed security
// check of a downloaded texture refuses it for the rest of the run (RefuseScreenRead).
bool IsScreenReadAllowed();
void RefuseScreenRead();
// Start-up state again, for tests.
void AllowScreenReadAgain();
