// Texture2D::LoadImage over arbitrary bytes: PNG (first byte 137), JPEG (first byte 0xFF) or
// anything else. The load always answers true and leaves the texture holding either a decoded image
// (ARGB32 from a PNG, RGB24 from a JPEG, no side past the decoders' limit) or exactly the 8 x 8 error
// image. TextureLoadImageSeeds writes a starting corpus.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Textures/Image/ImageCoding.h"
#include "Runtime/Textures/Image/JpegErrorManager.h"
#include "Runtime/Textures/Image/JpegMemorySource.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace
{
// Images declaring more pixels than this are skipped before the load: a few bytes can declare an image
// of millions of pixels, which the decoders fill in after the data ends, and such inputs held the
// target below its rate. The cap is the harness's, not the engine's, whose limit is a side of
// kMaxDecodedImageSide; sides up to that limit stay reachable in thin images.
constexpr uint64_t kFuzzMaxDeclaredPixels = 256u * 1024u;

// Holds no object with a destructor: errors jump back into it.
uint64_t DeclaredJpegPixels(const uint8_t* data, size_t size, jpeg_decompress_struct* decompressor,
                            JpegErrorManager* errors)
{
    decompressor->err = InstallJpegErrorManager(*errors);
    if (setjmp(errors->jump) != 0)
    {
        jpeg_destroy_decompress(decompressor);
        return 0;
    }
    jpeg_create_decompress(decompressor);
    SetJpegMemorySource(decompressor, data, size);
    uint64_t pixels = 0;
    if (jpeg_read_header(decompressor, TRUE) == JPEG_HEADER_OK)
    {
        pixels = uint64_t(decompressor->image_width) * decompressor->image_height;
    }
    jpeg_destroy_decompress(decompressor);
    return pixels;
}

// The pixels a PNG's or JPEG's header declares, 0 when it has none the decoders would read.
uint64_t DeclaredPixels(const uint8_t* data, size_t size)
{
    if (size >= 24 && data[0] == 137 && std::memcmp(data + 12, "IHDR", 4) == 0)
    {
        auto bigEndian = [](const uint8_t* at)
        {
            return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
        };
        return uint64_t(bigEndian(data + 16)) * bigEndian(data + 20);
    }
    if (size > 0 && data[0] == 0xFF)
    {
        jpeg_decompress_struct decompressor;
        JpegErrorManager errors;
        return DeclaredJpegPixels(data, size, &decompressor, &errors);
    }
    return 0;
}

bool QuietConsole(int, const char*, va_list)
{
    return true;
}

bool HoldsErrorImage(const Texture2D& texture)
{
    const SharedTextureData* store = texture.GetPixelStore();
    if (store->GetWidth() != kErrorImageSide || store->GetHeight() != kErrorImageSide ||
        store->GetFormat() != int32_t(TextureFormat::RGB24) || store->HasMipMap())
    {
        return false;
    }
    uint8_t expected[kErrorImageByteCount];
    WriteErrorImage(expected);
    return std::memcmp(store->GetData(), expected, kErrorImageByteCount) == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    StartEngineClasses();
    SetConsoleHook(&QuietConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (DeclaredPixels(data, size) > kFuzzMaxDeclaredPixels)
    {
        return 0;
    }
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    texture->InitTexture(2, 2, int32_t(TextureFormat::RGBA32), Texture2D::kMipMapFlag, 1, 0);
    if (!texture->LoadImage(data, size, false, false))
    {
        std::abort();
    }
    const SharedTextureData* store = texture->GetPixelStore();
    if (store == nullptr)
    {
        std::abort();
    }
    const int32_t format = store->GetFormat();
    const bool decodedPng = size > 0 && data[0] == 137 && format == int32_t(TextureFormat::ARGB32);
    const bool decodedJpeg = size > 0 && data[0] == 0xFF && format == int32_t(TextureFormat::RGB24);
    const bool withinLimit = store->GetWidth() <= kMaxDecodedImageSide && store->GetHeight() <= kMaxDecodedImageSide;
    if (!withinLimit || (!decodedPng && !decodedJpeg && !HoldsErrorImage(*texture)))
    {
        std::abort();
    }
    DeleteObjectNow(texture);
    return 0;
}
