/*
 * Connects the script-side Texture and Texture2D classes to the engine's texture objects. A call
 * arrives with the script object, which is resolved to the native texture, and its arguments are
 * then checked or converted and passed on. Calls that read or change existing pixels first go
 * through ReadableTexture2D, which raises a script exception for an unreadable texture; Apply and
 * LoadImage skip that step. Script arrays are handed over as a raw pointer to their first element
 * plus a length, with null standing for an empty array. The registration objects tie each function
 * to its script name during static initialization, before any of them can be called by that name.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DScripting.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Takes the address of a resolved reference, so callers here dereference the result without a null
// test. An object that cannot be resolved has to be dealt with inside ResolveSelfAs.
Texture2D* GetTexture2DScriptingPtr(ScriptingObjectPtr self)
{
    return &ResolveSelfAs<Texture2D>(self);
}

// The internal calls of the script-side Texture and Texture2D classes.
namespace
{
// Resolves to the base class, so the sampler and size calls below serve other texture classes as
// well as Texture2D.
Texture& TextureSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Texture>(self);
}

// The script's enum arrives as a plain integer (0 point, 1 bilinear, 2 trilinear) and goes on as
// it came; no range is applied in this binding.
void Texture_set_filterMode(ScriptingObjectPtr self, int32_t mode)
{
    TextureSelf(self).SetFilterMode(mode);
}

void Texture_set_anisoLevel(ScriptingObjectPtr self, int32_t level)
{
    TextureSelf(self).SetAnisoLevel(level);
}

void Texture_set_wrapMode(ScriptingObjectPtr self, int32_t mode)
{
    TextureSelf(self).SetWrapMode(mode);
}

int32_t Texture_Internal_GetWidth(ScriptingObjectPtr self)
{
    return TextureSelf(self).GetDataWidth();
}

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr self)
{
    return TextureSelf(self).GetDataHeight();
}

// The two floats go back through the pointer given by the script side, not as a return value.
void Texture_get_texelSize(ScriptingObjectPtr self, Vector2f* value)
{
    const Texture& texture = TextureSelf(self);
    *value = Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY());
}

// Builds the native texture behind a script object that already exists. The raises have to leave
// the function: the lines after them use mono and texture without testing them again.
void Texture2D_Internal_Create(ScriptingObjectPtr mono, int32_t width, int32_t height, int32_t format, bool mipmap,
                               bool linear, intptr_t nativeTexture)
{
    if (mono == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr ||
        !texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipMapFlag : 0, 1, uint64_t(nativeTexture)))
    {
        // Set here only when InitTexture refused the parameters. The half-made texture is deleted
        // before the raise, since nothing after the raise would run and no wrapper refers to the
        // texture yet.
        if (texture != nullptr)
        {
            DeleteObjectNow(texture);
        }
        RaiseVorlaException("%s", "Failed to create texture because of invalid parameters.");
    }
    // A linear texture gets color space 0, others 1. The value is stored before AfterLoad so that
    // it is in place when that step runs.
    texture->SetColorSpaceNoApply(linear ? 0 : 1);
    texture->AfterLoad(4);
    // Connected last, so a failed creation leaves the script object without a link to a deleted
    // texture.
    ConnectScriptingWrapper(mono, *texture);
}

// Does not go through ReadableTexture2D, so the call reaches Texture2D::Apply for unreadable
// textures too.
void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    GetTexture2DScriptingPtr(self)->Apply(updateMipmaps, makeNoLongerReadable);
}

// Scripts reach pixels only of readable textures.
Texture2D& ReadableTexture2D(ScriptingObjectPtr self)
{
    // The check stands in one place, and the pixel calls below take their texture from here, so
    // the exception is raised before they touch an argument or allocate an array.
    Texture2D& texture = *GetTexture2DScriptingPtr(self);
    if (!texture.IsReadable())
    {
        RaiseVorlaException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture.GetName());
    }
    return texture;
}

void Texture2D_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int32_t x, int32_t y, const ColorRGBAf* color)
{
    ReadableTexture2D(self).SetPixel(0, x, y, *color);
}

ColorRGBAf Texture2D_GetPixel(ScriptingObjectPtr self, int32_t x, int32_t y)
{
    return ReadableTexture2D(self).GetPixel(0, x, y);
}

ColorRGBAf Texture2D_GetPixelBilinear(ScriptingObjectPtr self, float u, float v)
{
    return ReadableTexture2D(self).GetPixelBilinear(0, u, v);
}

// Writes a block of one mip level straight from the script array's memory, without a copy made
// here. The element count goes along with the block size, so the texture can compare the two.
void Texture2D_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                         ScriptingArrayPtr colors, int32_t mipLevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    const int32_t count = GetScriptingArrayLength(colors);
    // Element 0 exists only in an array that has elements, so an empty one is passed as null with
    // count 0.
    const ColorRGBAf* elements =
        count > 0 ? static_cast<const ColorRGBAf*>(GetScriptingArrayElementPtr(colors, 0, sizeof(ColorRGBAf)))
                  : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, count, elements, mipLevel, 0);
}

ScriptingArrayPtr Texture2D_GetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth,
                                      int32_t blockHeight, int32_t mipLevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    // Negative sides count as 0, and the product is taken in 64 bits: 65536 x 65536 gives
    // 4294967296 and is refused below, where 32 bits would have wrapped to 0. A block of -4 x 8
    // gives count 0 and an empty array.
    const int64_t count = int64_t(std::max(blockWidth, 0)) * int64_t(std::max(blockHeight, 0));
    if (count > INT32_MAX)
    {
        RaiseArgumentException("%s", "Width and height must be positive");
    }
    ScriptingArrayPtr array =
        NewScriptingArray(GetScriptingManager().GetCommonClasses().color, int32_t(sizeof(ColorRGBAf)), int32_t(count));
    // A failed read reports and leaves the array's zeros; a negative side is refused before anything
    // is written, so the empty array is never touched.
    ColorRGBAf* elements =
        count > 0 ? static_cast<ColorRGBAf*>(GetScriptingArrayElementPtr(array, 0, sizeof(ColorRGBAf))) : nullptr;
    // Gets the sides as the script gave them, not the clamped ones, so a negative side is still
    // seen and judged by the texture.
    texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, elements, 0);
    return array;
}

// Format 5 for a texture without pixel data.
int32_t Texture2D_get_format(ScriptingObjectPtr self)
{
    const SharedTextureData* store = ResolveSelfAs<Texture2D>(self).GetPixelStore();
    return store != nullptr ? store->GetFormat() : 5;
}

InternalCallRegistration s_Texture2DGetFormat("VorlaEngine.Texture2D::get_format", &Texture2D_get_format);

// Changes the size alone: format and the presence of mip levels are taken from the current pixel
// data. Without such data the texture becomes format 5 without mip levels, the same fallback that
// get_format reports.
bool Texture2D_Internal_ResizeWH(ScriptingObjectPtr self, int32_t width, int32_t height)
{
    Texture2D& texture = ReadableTexture2D(self);
    const SharedTextureData* store = texture.GetPixelStore();
    const int32_t format = store != nullptr ? store->GetFormat() : 5;
    const bool mipMaps = store != nullptr && store->HasMipMap();
    return texture.Resize(width, height, format, mipMaps);
}

// The bytes of a texture's file, or null when it could not be encoded.
ScriptingArrayPtr EncodedTexture2D(Texture2D& texture, int32_t kind, int32_t quality)
{
    // Encoding goes into a native buffer first because the script array needs its final length
    // when it is created.
    dynamic_array<uint8_t> buffer(kMemTexture);
    if (!texture.EncodeTo(buffer, kind, quality))
    {
        return nullptr;
    }
    ScriptingArrayPtr array =
        NewScriptingArray(GetScriptingManager().GetCommonClasses().byte, 1, int32_t(buffer.size()));
    // An empty result still returns an array, of length 0; asking for its element 0 is avoided.
    if (!buffer.empty())
    {
        std::memcpy(GetScriptingArrayElementPtr(array, 0, 1), buffer.data(), buffer.size());
    }
    return array;
}

// Kind 0 selects PNG in EncodedTexture2D; the quality is passed as 0.
ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObjectPtr self)
{
    return EncodedTexture2D(ReadableTexture2D(self), 0, 0);
}

// Kind 1 selects JPG. Quality is forced into 0..100, so 150 becomes 100 and -5 becomes 0.
ScriptingArrayPtr Texture2D_EncodeToJPG(ScriptingObjectPtr self, int32_t quality)
{
    return EncodedTexture2D(ReadableTexture2D(self), 1, std::clamp(quality, 0, 100));
}

// No readability check: loading replaces the pixels. A texture of a DXT format asks for a
// compressed load.
bool Texture2D_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D& texture = *GetTexture2DScriptingPtr(self);
    const int32_t count = GetScriptingArrayLength(data);
    const uint8_t* bytes = count > 0 ? static_cast<const uint8_t*>(GetScriptingArrayElementPtr(data, 0, 1)) : nullptr;
    const SharedTextureData* store = texture.GetPixelStore();
    const int32_t format = store != nullptr ? store->GetFormat() : 0;
    // Formats 10, 11 and 12 count as compressed. A texture without pixel data is given format 0
    // above and so loads uncompressed.
    const bool compress = format >= 10 && format <= 12;
    return texture.LoadImage(bytes, size_t(count), compress, false);
}

// Rendering into a texture flips the projection, and the rows read back with it.
void Texture2D_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf* source, int32_t destinationX,
                                        int32_t destinationY, bool recalculateMipMaps)
{
    // Readability is tested before the screen permission, so an unreadable texture raises its own
    // error even where screen reads are forbidden.
    Texture2D& texture = ReadableTexture2D(self);
    if (!IsScreenReadAllowed())
    {
        RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture "
                               "without proper crossdomain.xml authorization");
    }
    // The casts drop the fraction towards zero: a source x of 10.9 reads from column 10, and a
    // width of 63.9 reads 63 columns.
    texture.ReadPixels(0, int32_t(source->x), int32_t(source->y), int32_t(source->width), int32_t(source->height),
                       destinationX, destinationY, GetGfxDevice().GetInvertProjectionMatrix(), recalculateMipMaps);
}

// Nothing refers to these objects by name; their constructors do the work. The string has to match
// the script method's full name, INTERNAL_CALL_ prefix included where there is one, and the
// function's parameters have to match what the script side passes.
InternalCallRegistration s_TextureSetFilterMode("VorlaEngine.Texture::set_filterMode", &Texture_set_filterMode);
InternalCallRegistration s_TextureSetAnisoLevel("VorlaEngine.Texture::set_anisoLevel", &Texture_set_anisoLevel);
InternalCallRegistration s_TextureSetWrapMode("VorlaEngine.Texture::set_wrapMode", &Texture_set_wrapMode);
InternalCallRegistration s_TextureGetWidth("VorlaEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth);
InternalCallRegistration s_TextureGetHeight("VorlaEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight);
InternalCallRegistration s_TextureGetTexelSize("VorlaEngine.Texture::get_texelSize", &Texture_get_texelSize);
InternalCallRegistration s_Texture2DCreate("VorlaEngine.Texture2D::Internal_Create", &Texture2D_Internal_Create);
InternalCallRegistration s_Texture2DApply("VorlaEngine.Texture2D::Apply", &Texture2D_Apply);
InternalCallRegistration s_Texture2DSetPixel("VorlaEngine.Texture2D::INTERNAL_CALL_SetPixel",
                                             &Texture2D_INTERNAL_CALL_SetPixel);
InternalCallRegistration s_Texture2DGetPixel("VorlaEngine.Texture2D::GetPixel", &Texture2D_GetPixel);
InternalCallRegistration s_Texture2DGetPixelBilinear("VorlaEngine.Texture2D::GetPixelBilinear",
                                                     &Texture2D_GetPixelBilinear);
InternalCallRegistration s_Texture2DSetPixels("VorlaEngine.Texture2D::SetPixels", &Texture2D_SetPixels);
InternalCallRegistration s_Texture2DGetPixels("VorlaEngine.Texture2D::GetPixels", &Texture2D_GetPixels);
InternalCallRegistration s_Texture2DEncodeToPNG("VorlaEngine.Texture2D::EncodeToPNG", &Texture2D_EncodeToPNG);
InternalCallRegistration s_Texture2DEncodeToJPG("VorlaEngine.Texture2D::EncodeToJPG", &Texture2D_EncodeToJPG);
InternalCallRegistration s_Texture2DLoadImage("VorlaEngine.Texture2D::LoadImage", &Texture2D_LoadImage);
InternalCallRegistration s_Texture2DReadPixels("VorlaEngine.Texture2D::INTERNAL_CALL_ReadPixels",
                                               &Texture2D_INTERNAL_CALL_ReadPixels);
InternalCallRegistration s_Texture2DResizeWH("VorlaEngine.Texture2D::Internal_ResizeWH", &Texture2D_Internal_ResizeWH);
} // namespace
