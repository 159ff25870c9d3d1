#include "ScriptAPI/Engine/Texture.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/VorlaException.h"

#include <algorithm>

namespace VorlaEngine
{
namespace
{
using Managed::ArrayOf;
using Managed::InternalCallSite;
using Colors = ArrayOf<Color>;
using Bytes = ArrayOf<uint8_t>;

constinit InternalCallSite s_GetWidth("VorlaEngine.Texture::Internal_GetWidth(VorlaEngine.Texture)");
constinit InternalCallSite s_GetHeight("VorlaEngine.Texture::Internal_GetHeight(VorlaEngine.Texture)");
constinit InternalCallSite s_SetFilterMode("VorlaEngine.Texture::set_filterMode(VorlaEngine.FilterMode)");
constinit InternalCallSite s_SetAnisoLevel("VorlaEngine.Texture::set_anisoLevel(System.Int32)");
constinit InternalCallSite s_SetWrapMode("VorlaEngine.Texture::set_wrapMode(VorlaEngine.TextureWrapMode)");
constinit InternalCallSite s_TexelSize("VorlaEngine.Texture::get_texelSize()");

constinit InternalCallSite s_Create2D("VorlaEngine.Texture2D::Internal_Create(VorlaEngine.Texture2D,System.Int32,"
                                      "System.Int32,VorlaEngine.TextureFormat,System.Boolean,System.Boolean,"
                                      "System.IntPtr)");
constinit InternalCallSite s_Format("VorlaEngine.Texture2D::get_format()");
constinit InternalCallSite s_White("VorlaEngine.Texture2D::get_whiteTexture()");
constinit InternalCallSite s_SetPixel("VorlaEngine.Texture2D::INTERNAL_CALL_SetPixel(VorlaEngine.Texture2D,"
                                      "System.Int32,System.Int32,VorlaEngine.Color&)");
constinit InternalCallSite s_GetPixel("VorlaEngine.Texture2D::GetPixel(System.Int32,System.Int32)");
constinit InternalCallSite s_GetPixelBilinear("VorlaEngine.Texture2D::GetPixelBilinear(System.Single,System.Single)");
constinit InternalCallSite s_SetPixels("VorlaEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,"
                                       "System.Int32,VorlaEngine.Color[],System.Int32)");
constinit InternalCallSite s_LoadImage("VorlaEngine.Texture2D::LoadImage(System.Byte[])");
constinit InternalCallSite
    s_GetPixels("VorlaEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)");
constinit InternalCallSite s_Apply2D("VorlaEngine.Texture2D::Apply(System.Boolean,System.Boolean)");
constinit InternalCallSite s_Resize("VorlaEngine.Texture2D::Internal_ResizeWH(System.Int32,System.Int32)");
constinit InternalCallSite s_ReadPixels("VorlaEngine.Texture2D::INTERNAL_CALL_ReadPixels(VorlaEngine.Texture2D,"
                                        "VorlaEngine.Rect&,System.Int32,System.Int32,System.Boolean)");
constinit InternalCallSite s_EncodeToPNG("VorlaEngine.Texture2D::EncodeToPNG()");
constinit InternalCallSite s_EncodeToJPG("VorlaEngine.Texture2D::EncodeToJPG(System.Int32)");

constinit InternalCallSite s_Create3D("VorlaEngine.Texture3D::Internal_Create(VorlaEngine.Texture3D,System.Int32,"
                                      "System.Int32,System.Int32,VorlaEngine.TextureFormat,System.Boolean)");
constinit InternalCallSite s_SetPixels3D("VorlaEngine.Texture3D::SetPixels(VorlaEngine.Color[],System.Int32)");
constinit InternalCallSite s_Apply3D("VorlaEngine.Texture3D::Apply(System.Boolean)");

constinit InternalCallSite s_GetTemporary("VorlaEngine.RenderTexture::GetTemporary(System.Int32,System.Int32,"
                                          "System.Int32,VorlaEngine.RenderTextureFormat,"
                                          "VorlaEngine.RenderTextureReadWrite,System.Int32)");
constinit InternalCallSite s_ReleaseTemporary("VorlaEngine.RenderTexture::ReleaseTemporary(VorlaEngine.RenderTexture)");
constinit InternalCallSite s_SetActive("VorlaEngine.RenderTexture::set_active(VorlaEngine.RenderTexture)");
constinit InternalCallSite s_CreateRT("VorlaEngine.RenderTexture::INTERNAL_CALL_Create(VorlaEngine.RenderTexture)");
constinit InternalCallSite s_ReleaseRT("VorlaEngine.RenderTexture::INTERNAL_CALL_Release(VorlaEngine.RenderTexture)");
constinit InternalCallSite
    s_CreateFromScript("VorlaEngine.RenderTexture::Internal_CreateRenderTexture(VorlaEngine.RenderTexture)");
constinit InternalCallSite s_GetWidthRT("VorlaEngine.RenderTexture::Internal_GetWidth(VorlaEngine.RenderTexture)");
constinit InternalCallSite s_GetHeightRT("VorlaEngine.RenderTexture::Internal_GetHeight(VorlaEngine.RenderTexture)");
constinit InternalCallSite
    s_SetWidthRT("VorlaEngine.RenderTexture::Internal_SetWidth(VorlaEngine.RenderTexture,System.Int32)");
constinit InternalCallSite
    s_SetHeightRT("VorlaEngine.RenderTexture::Internal_SetHeight(VorlaEngine.RenderTexture,System.Int32)");
constinit InternalCallSite s_SetDepth("VorlaEngine.RenderTexture::set_depth(System.Int32)");
constinit InternalCallSite s_GetFormatRT("VorlaEngine.RenderTexture::get_format()");
constinit InternalCallSite s_SetFormatRT("VorlaEngine.RenderTexture::set_format(VorlaEngine.RenderTextureFormat)");
constinit InternalCallSite
    s_SetSRGB("VorlaEngine.RenderTexture::Internal_SetSRGBReadWrite(VorlaEngine.RenderTexture,System.Boolean)");
constinit InternalCallSite
    s_Discard("VorlaEngine.RenderTexture::INTERNAL_CALL_DiscardContents(VorlaEngine.RenderTexture)");
constinit InternalCallSite
    s_Restore("VorlaEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected(VorlaEngine.RenderTexture)");
constinit InternalCallSite s_ColorBuffer("VorlaEngine.RenderTexture::GetColorBuffer(VorlaEngine.RenderBuffer&)");
constinit InternalCallSite s_DepthBuffer("VorlaEngine.RenderTexture::GetDepthBuffer(VorlaEngine.RenderBuffer&)");
constinit InternalCallSite s_ActiveColorSpace("VorlaEngine.QualitySettings::get_activeColorSpace()");

// The block of a mip level: the size shifted right by the level (modulo 32), at least 1.
int32_t MipSize(int32_t size, int32_t miplevel)
{
    return std::max(1, size >> (miplevel & 31));
}

constexpr RenderTextureFormat kDefaultRenderTextureFormat = static_cast<RenderTextureFormat>(7);
} // namespace

int32_t Texture::get_width()
{
    return Internal_GetWidth(this);
}

void Texture::set_width(int32_t)
{
    Managed::Raise(Managed::ClassOf<VorlaException>(), ScriptTexts::kTextureSizeNotSettableMessage);
}

int32_t Texture::get_height()
{
    return Internal_GetHeight(this);
}

void Texture::set_height(int32_t)
{
    Managed::Raise(Managed::ClassOf<VorlaException>(), ScriptTexts::kTextureSizeNotSettableMessage);
}

void Texture::set_filterMode(FilterMode value)
{
    s_SetFilterMode.Get<void(Texture*, FilterMode)>()(this, value);
}

void Texture::set_anisoLevel(int32_t value)
{
    s_SetAnisoLevel.Get<void(Texture*, int32_t)>()(this, value);
}

void Texture::set_wrapMode(TextureWrapMode value)
{
    s_SetWrapMode.Get<void(Texture*, TextureWrapMode)>()(this, value);
}

Vector2 Texture::get_texelSize()
{
    Vector2 value;
    s_TexelSize.Get<void(Texture*, Vector2*)>()(this, &value);
    return value;
}

int32_t Texture::Internal_GetWidth(Texture* texture)
{
    return s_GetWidth.Get<int32_t(Texture*)>()(texture);
}

int32_t Texture::Internal_GetHeight(Texture* texture)
{
    return s_GetHeight.Get<int32_t(Texture*)>()(texture);
}

void Texture2D::Construct(Texture2D* self, int32_t width, int32_t height)
{
    Internal_Create(self, width, height, TextureFormat::ARGB32, true, false, nullptr);
}

void Texture2D::Construct(Texture2D* self, int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(self, width, height, format, mipmap, false, nullptr);
}

void Texture2D::Construct(Texture2D* self, int32_t width, int32_t height, TextureFormat format, bool mipmap,
                          bool linear)
{
    Internal_Create(self, width, height, format, mipmap, linear, nullptr);
}

void Texture2D::Internal_Create(Texture2D* texture, int32_t width, int32_t height, TextureFormat format, bool mipmap,
                                bool linear, void* nativeTex)
{
    s_Create2D.Get<void(Texture2D*, int32_t, int32_t, TextureFormat, bool, bool, void*)>()(
        texture, width, height, format, mipmap, linear, nativeTex);
}

TextureFormat Texture2D::get_format()
{
    return s_Format.Get<TextureFormat(Texture2D*)>()(this);
}

Texture2D* Texture2D::get_whiteTexture()
{
    return s_White.Get<Texture2D*()>()();
}

void Texture2D::SetPixel(int32_t x, int32_t y, const Color& color)
{
    Color copy = color;
    INTERNAL_CALL_SetPixel(this, x, y, &copy);
}

void Texture2D::INTERNAL_CALL_SetPixel(Texture2D* self, int32_t x, int32_t y, Color* color)
{
    s_SetPixel.Get<void(Texture2D*, int32_t, int32_t, Color*)>()(self, x, y, color);
}

Color Texture2D::GetPixel(int32_t x, int32_t y)
{
    return s_GetPixel.Get<Color(Texture2D*, int32_t, int32_t)>()(this, x, y);
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    return s_GetPixelBilinear.Get<Color(Texture2D*, float, float)>()(this, u, v);
}

void Texture2D::SetPixels(Colors* colors)
{
    SetPixels(colors, 0);
}

void Texture2D::SetPixels(Colors* colors, int32_t miplevel)
{
    SetPixels(0, 0, MipSize(get_width(), miplevel), MipSize(get_height(), miplevel), colors, miplevel);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Colors* colors,
                          int32_t miplevel)
{
    s_SetPixels.Get<void(Texture2D*, int32_t, int32_t, int32_t, int32_t, Colors*, int32_t)>()(
        this, x, y, blockWidth, blockHeight, colors, miplevel);
}

bool Texture2D::LoadImage(Bytes* data)
{
    return s_LoadImage.Get<bool(Texture2D*, Bytes*)>()(this, data);
}

Colors* Texture2D::GetPixels()
{
    return GetPixels(0);
}

Colors* Texture2D::GetPixels(int32_t miplevel)
{
    return GetPixels(0, 0, MipSize(get_width(), miplevel), MipSize(get_height(), miplevel), miplevel);
}

Colors* Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    return GetPixels(x, y, blockWidth, blockHeight, 0);
}

Colors* Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t miplevel)
{
    return s_GetPixels.Get<Colors*(Texture2D*, int32_t, int32_t, int32_t, int32_t, int32_t)>()(this, x, y, blockWidth,
                                                                                               blockHeight, miplevel);
}

void Texture2D::Apply()
{
    Apply(true, false);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    s_Apply2D.Get<void(Texture2D*, bool, bool)>()(this, updateMipmaps, makeNoLongerReadable);
}

bool Texture2D::Resize(int32_t width, int32_t height)
{
    return Internal_ResizeWH(width, height);
}

bool Texture2D::Internal_ResizeWH(int32_t width, int32_t height)
{
    return s_Resize.Get<bool(Texture2D*, int32_t, int32_t)>()(this, width, height);
}

void Texture2D::ReadPixels(const Rect& source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    Rect copy = source;
    INTERNAL_CALL_ReadPixels(this, &copy, destX, destY, recalculateMipMaps);
}

void Texture2D::ReadPixels(const Rect& source, int32_t destX, int32_t destY)
{
    ReadPixels(source, destX, destY, true);
}

void Texture2D::INTERNAL_CALL_ReadPixels(Texture2D* self, Rect* source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps)
{
    s_ReadPixels.Get<void(Texture2D*, Rect*, int32_t, int32_t, bool)>()(self, source, destX, destY, recalculateMipMaps);
}

Bytes* Texture2D::EncodeToPNG()
{
    return s_EncodeToPNG.Get<Bytes*(Texture2D*)>()(this);
}

Bytes* Texture2D::EncodeToJPG(int32_t quality)
{
    return s_EncodeToJPG.Get<Bytes*(Texture2D*, int32_t)>()(this, quality);
}

Bytes* Texture2D::EncodeToJPG()
{
    return EncodeToJPG(75);
}

void Texture3D::Construct(Texture3D* self, int32_t width, int32_t height, int32_t depth, TextureFormat format,
                          bool mipmap)
{
    Internal_Create(self, width, height, depth, format, mipmap);
}

void Texture3D::Internal_Create(Texture3D* texture, int32_t width, int32_t height, int32_t depth, TextureFormat format,
                                bool mipmap)
{
    s_Create3D.Get<void(Texture3D*, int32_t, int32_t, int32_t, TextureFormat, bool)>()(texture, width, height, depth,
                                                                                       format, mipmap);
}

void Texture3D::SetPixels(Colors* colors, int32_t miplevel)
{
    s_SetPixels3D.Get<void(Texture3D*, Colors*, int32_t)>()(this, colors, miplevel);
}

void Texture3D::SetPixels(Colors* colors)
{
    SetPixels(colors, 0);
}

void Texture3D::Apply(bool updateMipmaps)
{
    s_Apply3D.Get<void(Texture3D*, bool)>()(this, updateMipmaps);
}

void Texture3D::Apply()
{
    Apply(true);
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                           int32_t antiAliasing)
{
    return s_GetTemporary
        .Get<RenderTexture*(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite, int32_t)>()(
            width, height, depthBuffer, format, readWrite, antiAliasing);
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format)
{
    return GetTemporary(width, height, depthBuffer, format, RenderTextureReadWrite::Default, 1);
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer)
{
    return GetTemporary(width, height, depthBuffer, kDefaultRenderTextureFormat);
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height)
{
    return GetTemporary(width, height, 0);
}

void RenderTexture::Construct(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                              RenderTextureFormat format)
{
    Internal_CreateRenderTexture(self);
    self->set_width(width);
    self->set_height(height);
    self->set_depth(depth);
    self->set_format(format);
    Internal_SetSRGBReadWrite(self, QualitySettings::get_activeColorSpace() == 1);
}

void RenderTexture::Construct(RenderTexture* self, int32_t width, int32_t height, int32_t depth)
{
    Construct(self, width, height, depth, kDefaultRenderTextureFormat);
}

int32_t RenderTexture::get_width()
{
    return Internal_GetWidth(this);
}

void RenderTexture::set_width(int32_t value)
{
    Internal_SetWidth(this, value);
}

int32_t RenderTexture::get_height()
{
    return Internal_GetHeight(this);
}

void RenderTexture::set_height(int32_t value)
{
    Internal_SetHeight(this, value);
}

void RenderTexture::set_depth(int32_t value)
{
    s_SetDepth.Get<void(RenderTexture*, int32_t)>()(this, value);
}

RenderTextureFormat RenderTexture::get_format()
{
    return s_GetFormatRT.Get<RenderTextureFormat(RenderTexture*)>()(this);
}

void RenderTexture::set_format(RenderTextureFormat value)
{
    s_SetFormatRT.Get<void(RenderTexture*, RenderTextureFormat)>()(this, value);
}

void RenderTexture::DiscardContents()
{
    INTERNAL_CALL_DiscardContents(this);
}

void RenderTexture::MarkRestoreExpected()
{
    INTERNAL_CALL_MarkRestoreExpected(this);
}

RenderBuffer RenderTexture::get_colorBuffer()
{
    RenderBuffer value;
    GetColorBuffer(&value);
    return value;
}

RenderBuffer RenderTexture::get_depthBuffer()
{
    RenderBuffer value;
    GetDepthBuffer(&value);
    return value;
}

void RenderTexture::Internal_CreateRenderTexture(RenderTexture* rt)
{
    s_CreateFromScript.Get<void(RenderTexture*)>()(rt);
}

int32_t RenderTexture::Internal_GetWidth(RenderTexture* texture)
{
    return s_GetWidthRT.Get<int32_t(RenderTexture*)>()(texture);
}

int32_t RenderTexture::Internal_GetHeight(RenderTexture* texture)
{
    return s_GetHeightRT.Get<int32_t(RenderTexture*)>()(texture);
}

void RenderTexture::Internal_SetWidth(RenderTexture* texture, int32_t width)
{
    s_SetWidthRT.Get<void(RenderTexture*, int32_t)>()(texture, width);
}

void RenderTexture::Internal_SetHeight(RenderTexture* texture, int32_t width)
{
    s_SetHeightRT.Get<void(RenderTexture*, int32_t)>()(texture, width);
}

void RenderTexture::Internal_SetSRGBReadWrite(RenderTexture* texture, bool sRGB)
{
    s_SetSRGB.Get<void(RenderTexture*, bool)>()(texture, sRGB);
}

void RenderTexture::INTERNAL_CALL_DiscardContents(RenderTexture* self)
{
    s_Discard.Get<void(RenderTexture*)>()(self);
}

void RenderTexture::INTERNAL_CALL_MarkRestoreExpected(RenderTexture* self)
{
    s_Restore.Get<void(RenderTexture*)>()(self);
}

void RenderTexture::GetColorBuffer(RenderBuffer* res)
{
    s_ColorBuffer.Get<void(RenderTexture*, RenderBuffer*)>()(this, res);
}

void RenderTexture::GetDepthBuffer(RenderBuffer* res)
{
    s_DepthBuffer.Get<void(RenderTexture*, RenderBuffer*)>()(this, res);
}

int32_t QualitySettings::get_activeColorSpace()
{
    return s_ActiveColorSpace.Get<int32_t()>()();
}

void RenderTexture::ReleaseTemporary(RenderTexture* temp)
{
    s_ReleaseTemporary.Get<void(RenderTexture*)>()(temp);
}

void RenderTexture::set_active(RenderTexture* value)
{
    s_SetActive.Get<void(RenderTexture*)>()(value);
}

bool RenderTexture::Create()
{
    return INTERNAL_CALL_Create(this);
}

void RenderTexture::Release()
{
    INTERNAL_CALL_Release(this);
}

bool RenderTexture::INTERNAL_CALL_Create(RenderTexture* self)
{
    return s_CreateRT.Get<bool(RenderTexture*)>()(self);
}

void RenderTexture::INTERNAL_CALL_Release(RenderTexture* self)
{
    s_ReleaseRT.Get<void(RenderTexture*)>()(self);
}

namespace
{
using Detail::EnumMember;
using T = Texture;
using T2 = Texture2D;
using T3 = Texture3D;
using RT = RenderTexture;
constexpr uint32_t kPrivate = Managed::kMethodPrivate;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

EnumMember<TextureFormat> s_FormatMembers[] = {
    {"Alpha8", TextureFormat::Alpha8},
    {"ARGB4444", TextureFormat::ARGB4444},
    {"RGB24", TextureFormat::RGB24},
    {"RGBA32", TextureFormat::RGBA32},
    {"ARGB32", TextureFormat::ARGB32},
    {"RGB565", TextureFormat::RGB565},
    {"DXT1", TextureFormat::DXT1},
    {"DXT5", TextureFormat::DXT5},
    {"RGBA4444", TextureFormat::RGBA4444},
    {"BGRA32", TextureFormat::BGRA32},
    {"PVRTC_RGB2", TextureFormat::PVRTC_RGB2},
    {"PVRTC_RGBA2", TextureFormat::PVRTC_RGBA2},
    {"PVRTC_RGB4", TextureFormat::PVRTC_RGB4},
    {"PVRTC_RGBA4", TextureFormat::PVRTC_RGBA4},
    {"ETC_RGB4", TextureFormat::ETC_RGB4},
};

EnumMember<RenderTextureReadWrite> s_ReadWriteMembers[] = {
    {"Default", RenderTextureReadWrite::Default},
    {"Linear", RenderTextureReadWrite::Linear},
    {"sRGB", RenderTextureReadWrite::sRGB},
};

EnumMember<FilterMode> s_FilterMembers[] = {
    {"Point", FilterMode::Point},
    {"Bilinear", FilterMode::Bilinear},
    {"Trilinear", FilterMode::Trilinear},
};

EnumMember<TextureWrapMode> s_WrapMembers[] = {
    {"Repeat", TextureWrapMode::Repeat},
    {"Clamp", TextureWrapMode::Clamp},
};

Managed::Class* const s_TextureFormat = Detail::RegisterEnum("VorlaEngine", "TextureFormat", s_FormatMembers);
Managed::Class* const s_RenderTextureReadWrite =
    Detail::RegisterEnum("VorlaEngine", "RenderTextureReadWrite", s_ReadWriteMembers);
Managed::Class* const s_FilterMode = Detail::RegisterEnum("VorlaEngine", "FilterMode", s_FilterMembers);
Managed::Class* const s_TextureWrapMode = Detail::RegisterEnum("VorlaEngine", "TextureWrapMode", s_WrapMembers);

Managed::Class* const s_Texture = Managed::ClassBuilder<T>(kEngineImage, "VorlaEngine", "Texture")
                                      .Parent<Object>()
                                      .Method<&T::get_width>("get_width", kVirtual)
                                      .Method<&T::set_width>("set_width", kVirtual)
                                      .Method<&T::get_height>("get_height", kVirtual)
                                      .Method<&T::set_height>("set_height", kVirtual)
                                      .Method<&T::set_filterMode>("set_filterMode")
                                      .Method<&T::set_anisoLevel>("set_anisoLevel")
                                      .Method<&T::set_wrapMode>("set_wrapMode")
                                      .Method<&T::get_texelSize>("get_texelSize")
                                      .Method<&T::Internal_GetWidth>("Internal_GetWidth", kPrivate)
                                      .Method<&T::Internal_GetHeight>("Internal_GetHeight", kPrivate)
                                      .Register();

Managed::Class* const s_Texture2D =
    Managed::ClassBuilder<T2>(kEngineImage, "VorlaEngine", "Texture2D")
        .Parent<Texture>()
        .Flags(Managed::kClassSealed)
        .Constructor<static_cast<void (*)(T2*, int32_t, int32_t)>(&T2::Construct)>()
        .Constructor<static_cast<void (*)(T2*, int32_t, int32_t, TextureFormat, bool)>(&T2::Construct)>()
        .Constructor<static_cast<void (*)(T2*, int32_t, int32_t, TextureFormat, bool, bool)>(&T2::Construct)>()
        .Method<&T2::Internal_Create>("Internal_Create", kPrivate)
        .Method<&T2::get_format>("get_format")
        .Method<&T2::get_whiteTexture>("get_whiteTexture")
        .Method<&T2::SetPixel>("SetPixel")
        .Method<&T2::INTERNAL_CALL_SetPixel>("INTERNAL_CALL_SetPixel", kPrivate)
        .Method<&T2::GetPixel>("GetPixel")
        .Method<&T2::GetPixelBilinear>("GetPixelBilinear")
        .Method<static_cast<void (T2::*)(Colors*)>(&T2::SetPixels)>("SetPixels")
        .Method<static_cast<void (T2::*)(Colors*, int32_t)>(&T2::SetPixels)>("SetPixels")
        .Method<static_cast<void (T2::*)(int32_t, int32_t, int32_t, int32_t, Colors*, int32_t)>(&T2::SetPixels)>(
            "SetPixels")
        .Method<&T2::LoadImage>("LoadImage")
        .Method<static_cast<Colors* (T2::*)()>(&T2::GetPixels)>("GetPixels")
        .Method<static_cast<Colors* (T2::*)(int32_t)>(&T2::GetPixels)>("GetPixels")
        .Method<static_cast<Colors* (T2::*)(int32_t, int32_t, int32_t, int32_t)>(&T2::GetPixels)>("GetPixels")
        .Method<static_cast<Colors* (T2::*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(&T2::GetPixels)>("GetPixels")
        .Method<static_cast<void (T2::*)()>(&T2::Apply)>("Apply")
        .Method<static_cast<void (T2::*)(bool, bool)>(&T2::Apply)>("Apply")
        .Method<&T2::Resize>("Resize")
        .Method<&T2::Internal_ResizeWH>("Internal_ResizeWH", kPrivate)
        .Method<static_cast<void (T2::*)(const Rect&, int32_t, int32_t, bool)>(&T2::ReadPixels)>("ReadPixels")
        .Method<static_cast<void (T2::*)(const Rect&, int32_t, int32_t)>(&T2::ReadPixels)>("ReadPixels")
        .Method<&T2::INTERNAL_CALL_ReadPixels>("INTERNAL_CALL_ReadPixels", kPrivate)
        .Method<&T2::EncodeToPNG>("EncodeToPNG")
        .Method<static_cast<Bytes* (T2::*)(int32_t)>(&T2::EncodeToJPG)>("EncodeToJPG")
        .Method<static_cast<Bytes* (T2::*)()>(&T2::EncodeToJPG)>("EncodeToJPG")
        .Register();

Managed::Class* const s_Texture3D =
    Managed::ClassBuilder<T3>(kEngineImage, "VorlaEngine", "Texture3D")
        .Parent<Texture>()
        .Flags(Managed::kClassSealed)
        .Constructor<&T3::Construct>()
        .Method<&T3::Internal_Create>("Internal_Create", kPrivate)
        .Method<static_cast<void (T3::*)(Colors*, int32_t)>(&T3::SetPixels)>("SetPixels")
        .Method<static_cast<void (T3::*)(Colors*)>(&T3::SetPixels)>("SetPixels")
        .Method<static_cast<void (T3::*)(bool)>(&T3::Apply)>("Apply")
        .Method<static_cast<void (T3::*)()>(&T3::Apply)>("Apply")
        .Register();

Managed::Class* const s_RenderTexture =
    Managed::ClassBuilder<RT>(kEngineImage, "VorlaEngine", "RenderTexture")
        .Parent<Texture>()
        .Flags(Managed::kClassSealed)
        .Method<static_cast<RT* (*)(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite, int32_t)>(
            &RT::GetTemporary)>("GetTemporary")
        .Method<static_cast<RT* (*)(int32_t, int32_t, int32_t, RenderTextureFormat)>(&RT::GetTemporary)>("GetTemporary")
        .Method<static_cast<RT* (*)(int32_t, int32_t, int32_t)>(&RT::GetTemporary)>("GetTemporary")
        .Method<static_cast<RT* (*)(int32_t, int32_t)>(&RT::GetTemporary)>("GetTemporary")
        .Method<&RT::ReleaseTemporary>("ReleaseTemporary")
        .Method<&RT::set_active>("set_active")
        .Method<&RT::Create>("Create")
        .Method<&RT::Release>("Release")
        .Method<&RT::INTERNAL_CALL_Create>("INTERNAL_CALL_Create", kPrivate)
        .Method<&RT::INTERNAL_CALL_Release>("INTERNAL_CALL_Release", kPrivate)
        .Constructor<static_cast<void (*)(RT*, int32_t, int32_t, int32_t, RenderTextureFormat)>(&RT::Construct)>()
        .Constructor<static_cast<void (*)(RT*, int32_t, int32_t, int32_t)>(&RT::Construct)>()
        .Method<&RT::get_width>("get_width", kVirtual)
        .Method<&RT::set_width>("set_width", kVirtual)
        .Method<&RT::get_height>("get_height", kVirtual)
        .Method<&RT::set_height>("set_height", kVirtual)
        .Method<&RT::set_depth>("set_depth")
        .Method<&RT::get_format>("get_format")
        .Method<&RT::set_format>("set_format")
        .Method<&RT::DiscardContents>("DiscardContents")
        .Method<&RT::MarkRestoreExpected>("MarkRestoreExpected")
        .Method<&RT::get_colorBuffer>("get_colorBuffer")
        .Method<&RT::get_depthBuffer>("get_depthBuffer")
        .Method<&RT::Internal_CreateRenderTexture>("Internal_CreateRenderTexture", kPrivate)
        .Method<&RT::Internal_GetWidth>("Internal_GetWidth", kPrivate)
        .Method<&RT::Internal_GetHeight>("Internal_GetHeight", kPrivate)
        .Method<&RT::Internal_SetWidth>("Internal_SetWidth", kPrivate)
        .Method<&RT::Internal_SetHeight>("Internal_SetHeight", kPrivate)
        .Method<&RT::Internal_SetSRGBReadWrite>("Internal_SetSRGBReadWrite", kPrivate)
        .Method<&RT::INTERNAL_CALL_DiscardContents>("INTERNAL_CALL_DiscardContents", kPrivate)
        .Method<&RT::INTERNAL_CALL_MarkRestoreExpected>("INTERNAL_CALL_MarkRestoreExpected", kPrivate)
        .Method<&RT::GetColorBuffer>("GetColorBuffer", kPrivate)
        .Method<&RT::GetDepthBuffer>("GetDepthBuffer", kPrivate)
        .Register();

Managed::Class* const s_QualitySettings =
    Managed::ClassBuilder<QualitySettings>(kEngineImage, "VorlaEngine", "QualitySettings")
        .StaticClass()
        .Method<&QualitySettings::get_activeColorSpace>("get_activeColorSpace")
        .Register();

Managed::Class* const s_RenderBuffer =
    Managed::ClassBuilder<RenderBuffer>(kEngineImage, "VorlaEngine", "RenderBuffer")
        .Field<&RenderBuffer::m_RenderTextureInstanceID>("m_RenderTextureInstanceID", Managed::kFieldPrivate)
        .Field<&RenderBuffer::m_BufferPtr>("m_BufferPtr", Managed::kFieldPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
