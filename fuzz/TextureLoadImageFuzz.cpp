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
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace
{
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
