/*
 * Keeps a render texture's description (size, formats, samples, mips) apart from the GPU surfaces
 * built from it. The description is loaded or set first, Create turns it into a colour, a depth
 * and sometimes a resolve surface, and Release gives them back while the description stays for a
 * later Create. The description setters refuse changes while the surfaces exist, so the two cannot
 * drift apart. Target switches, by texture or by buffer handle, meet in ApplyRenderTargetSetup,
 * which also resolves the multisampled target being left. Load and store actions wait on the
 * surfaces and are used up by the next switch.
 */
#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// Head of an intrusive list whose links live in the textures themselves. The list owns nothing, so
// a texture must unlink itself before it is deleted, or its neighbours and this head would point
// to freed memory.
RenderTexture* g_RenderTextureListHead = nullptr;

RenderTargetCameraSource g_DefaultCameraSource;
// Never null: passing null to SetRenderTargetCameraSource puts the default source back. The
// pointer is not owned, so a custom source has to outlive its use here or be replaced first.
RenderTargetCameraSource* g_CameraSource = &g_DefaultCameraSource;

// Colour bytes per texel of each render-texture format.
constexpr int32_t kRenderTextureFormatBytes[RenderTexture::kFormatCount] = {4,  4, 8, 4, 2, 2, 2,  4, 4, 8, 8,
                                                                            16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
// Depth bytes per texel, indexed by depth format: 0 has no depth buffer, 1 takes two bytes and 2
// takes four.
constexpr int32_t kDepthBufferBytes[RenderTexture::kDepthFormatCount] = {0, 2, 4};

// clang-format off
constexpr const char* kDepthWithoutBufferWarning = "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.";

// clang-format on

bool IsPowerOfTwoSize(int32_t value)
{
    // A power of two has a single bit set, which subtracting one clears: 256 & 255 is 0, but 384 &
    // 383 is 256. The first test keeps out zero, which would pass the bit test.
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsDepthColorFormat(int32_t format)
{
    return format == RenderTexture::kFormatDepth || format == RenderTexture::kFormatShadowmap;
}

// The format the device is asked for: the default ones stand for the device's own.
int32_t ResolveDeviceColorFormat(int32_t format)
{
    if (!HasGfxDevice())
    {
        // Without a device the default formats come back unresolved, so a caller can still be
        // holding a placeholder here.
        return format;
    }
    if (format == RenderTexture::kFormatDefault)
    {
        return GetGfxDevice().GetDefaultRTFormat();
    }
    if (format == RenderTexture::kFormatDefaultHDR)
    {
        return GetGfxDevice().GetDefaultHDRRTFormat();
    }
    return format;
}

bool MipMapAllowed(const GfxDeviceCaps& caps, int32_t dimension)
{
    // Dimension 4 is a cube map and 3 a volume; each can lose mips through its own device limit
    // even when render textures in general have them.
    return caps.hasRenderTextureMips && !(dimension == 4 && caps.noCubeRenderTextureMips) &&
           !(dimension == 3 && caps.noVolumeRenderTextureMips);
}

bool IsBackBufferSurface(RenderSurfaceRef surface)
{
    // Null counts as the back buffer, so callers may read a surface's size as soon as this has
    // returned false.
    return surface == nullptr || surface->backBuffer;
}

// The last mip level a surface of this size can be rendered at.
int32_t LastMipLevelOf(RenderSurfaceRef surface)
{
    if (IsBackBufferSurface(surface))
    {
        return 0;
    }
    // Levels count from 0, so the last one is the count less one. This looks only at the size, not
    // at whether the surface really has mips; SetActive handles that by forcing level 0 for
    // textures without them.
    return std::max(GetMipCount(surface->width, surface->height, 1) - 1, 0);
}

// The device's part of a render-target switch (resolving the previous multisampled target, the
// binding, the viewport and the projection flip), shared by the surface and the buffer-handle forms.
void ApplyRenderTargetSetup(const RenderTargetBinding& setup, RenderTexture* texture, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    // This has to run before the new targets are bound, because GetActive still returns the
    // outgoing texture only until SetActiveRenderTexture below. Staying on the same colour surface
    // skips the resolve unless bit 2 of the setup flags, which SetRenderTargets derives from bit 8
    // of its caller's flags, asks for it.
    if (device.GetActiveRenderColorSurface(0) != setup.color[0] || (setup.flags & 2) != 0)
    {
        RenderTexture* previous = RenderTexture::GetActive();
        if (previous != nullptr && previous->GetAntiAliasing() > 1 && previous->GetResolveSurface() != nullptr)
        {
            device.ResolveColorSurface(previous->GetColorSurface(), previous->GetResolveSurface());
        }
    }
    device.SetRenderTargets(setup);
    device.SetActiveRenderTexture(texture);

    const bool backBuffer = IsBackBufferSurface(setup.color[0]);
    if ((flags & RenderTexture::kFlagNoViewport) == 0)
    {
        int32_t viewport[4] = {};
        if (!backBuffer)
        {
            // Each mip level halves both sides, so a 1024x512 surface at level 3 gets a 128x64
            // viewport.
            viewport[2] = setup.color[0]->width >> setup.mipLevel;
            viewport[3] = setup.color[0]->height >> setup.mipLevel;
        }
        else
        {
            int32_t width = 0;
            int32_t height = 0;
            // A camera's own viewport wins on the back buffer; only without a current camera is
            // the whole window used. The width and height are required by the call but not needed
            // here.
            if (!GetRenderTargetCameraSource().GetCurrentCamera(width, height, viewport))
            {
                GetRenderTargetCameraSource().GetWindowRect(viewport);
            }
        }
        device.SetViewport(viewport);
    }
    // Only off-screen targets are flipped, and only on devices that do not use OpenGL texture
    // coordinates. An off-screen surface without a texture object is flipped too, as there is no
    // setting to consult.
    const bool flip =
        !backBuffer && (texture == nullptr || texture->GetFlipProjection()) && !device.UsesOpenGLTextureCoords();
    device.SetInvertProjectionMatrix(flip);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The camera and screen the switching reads.

bool RenderTargetCameraSource::GetCurrentCamera(int32_t&, int32_t&, int32_t[4]) const
{
    // The default source has no camera, so back-buffer viewports fall through to GetWindowRect.
    return false;
}

void RenderTargetCameraSource::GetWindowRect(int32_t rect[4]) const
{
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = 0;
    rect[3] = 0;
    if (!HasGfxDevice())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceRef backBuffer = device.GetBackBufferColorSurface();
    // The real back buffer size is preferred; the screen size in the frame statistics stands in
    // when the surface is absent or has no size yet. With no device at all the rectangle stays
    // empty.
    if (backBuffer != nullptr && backBuffer->width > 0 && backBuffer->height > 0)
    {
        rect[2] = backBuffer->width;
        rect[3] = backBuffer->height;
        return;
    }
    rect[2] = device.GetFrameStats().m_ScreenWidth;
    rect[3] = device.GetFrameStats().m_ScreenHeight;
}

void SetRenderTargetCameraSource(RenderTargetCameraSource* source)
{
    g_CameraSource = source != nullptr ? source : &g_DefaultCameraSource;
}

RenderTargetCameraSource& GetRenderTargetCameraSource()
{
    return *g_CameraSource;
}

// ---------------------------------------------------------------------------------------------
// Life cycle, record and settings.

RenderTexture::RenderTexture(MemLabelIdentifier label, int32_t mode)
    : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = 1;
    // The depth id is reserved for the whole life of the object, while Create decides each time
    // whether a depth surface is bound to it. Zero means that no device existed at construction,
    // and the destructor then has nothing to free.
    m_DepthTextureID = HasGfxDevice() ? GetGfxDevice().CreateTextureID() : 0;
}

RenderTexture::~RenderTexture()
{
    // The device can be gone before the last texture is, so its presence is checked again rather
    // than assumed from the constructor.
    if (m_DepthTextureID != 0 && HasGfxDevice())
    {
        GetGfxDevice().FreeTextureID(m_DepthTextureID);
    }
}

void RenderTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings = GLTextureSettings();
    // Fresh settings would drop the wrap mode chosen in the constructor, so it has to be set
    // again.
    m_TextureSettings.m_WrapMode = 1;
}

void RenderTexture::CleanupBeforeDelete()
{
    // Releasing comes first because it may still switch the active target away from this texture,
    // which needs its surfaces. Unlinking then keeps ReleaseAll from reaching a deleted object.
    Release();
    UnlinkFromList();
    Texture::CleanupBeforeDelete();
}

void RenderTexture::LinkIntoList()
{
    // Both AfterLoad and Create link the texture, and Create can run many times. Linking the head
    // a second time would make it its own successor, and ReleaseAll would never finish.
    if (m_InList)
    {
        return;
    }
    m_PreviousInList = nullptr;
    m_NextInList = g_RenderTextureListHead;
    if (g_RenderTextureListHead != nullptr)
    {
        g_RenderTextureListHead->m_PreviousInList = this;
    }
    g_RenderTextureListHead = this;
    m_InList = true;
}

void RenderTexture::UnlinkFromList()
{
    if (!m_InList)
    {
        return;
    }
    // No predecessor means this texture is the head, so the global pointer moves on instead of a
    // neighbour's link.
    if (m_PreviousInList != nullptr)
    {
        m_PreviousInList->m_NextInList = m_NextInList;
    }
    else
    {
        g_RenderTextureListHead = m_NextInList;
    }
    if (m_NextInList != nullptr)
    {
        m_NextInList->m_PreviousInList = m_PreviousInList;
    }
    m_NextInList = nullptr;
    m_PreviousInList = nullptr;
    m_InList = false;
}

template <class TransferT>
void RenderTexture::Transfer(TransferT& transfer)
{
    // All the transfer variants share this sequence, so the order of the calls is the stored
    // layout: moving or inserting a field changes how existing data is read. Dimension, volume
    // depth and the surface hints are not transferred here.
    Texture::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // The flags before this can leave the position off the alignment boundary; reading and writing
    // must pad at the same place for the settings after it to match.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

void RenderTexture::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

// The stored tree has the class's "Base" node as its root, as the checked read and the writer's
// byte swap expect.
void RenderTexture::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "RenderTexture", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void RenderTexture::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void RenderTexture::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "RenderTexture");
}

void RenderTexture::AfterLoad(int32_t mode)
{
    Texture::AfterLoad(mode);
    // Loaded values bypass the setters, so their ranges are enforced here before anything divides
    // by a size or indexes a table.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    // Both index the format tables: a stored value outside them is replaced.
    if (m_ColorFormat < 0 || m_ColorFormat >= kFormatCount)
    {
        WarningStringObject(("RenderTexture " + std::to_string(GetInstanceID()) + " has an invalid color format " +
                             std::to_string(m_ColorFormat) + "; using ARGB32.")
                                .c_str(),
                            GetInstanceID());
        m_ColorFormat = 0;
    }
    if (m_DepthFormat < 0 || m_DepthFormat >= kDepthFormatCount)
    {
        WarningStringObject(("RenderTexture " + std::to_string(GetInstanceID()) + " has an invalid depth format " +
                             std::to_string(m_DepthFormat) + "; using a 24 bit depth buffer.")
                                .c_str(),
                            GetInstanceID());
        m_DepthFormat = 2;
    }
    // Computed only after the colour format has been repaired, since the mip, wrap and filter
    // corrections below depend on it.
    const bool depth = IsDepthColorFormat(m_ColorFormat);
    if (depth)
    {
        m_MipMap = false;
    }
    if (m_Dimension == 4)
    {
        // Cube faces are square; the width decides, so a stored 256x128 cube becomes 256x256.
        m_Height = m_Width;
    }
    // Wrap mode 0 is kept only for colour formats with both sides a power of two: a 300x256
    // texture is moved to mode 1.
    if (depth || (m_TextureSettings.m_WrapMode == 0 && (!IsPowerOfTwoSize(m_Width) || !IsPowerOfTwoSize(m_Height))))
    {
        m_TextureSettings.m_WrapMode = 1;
    }
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const bool halfFormat = m_ColorFormat == 2 || m_ColorFormat == 13 || m_ColorFormat == 15;
    // Where the device cannot filter a depth or half-float format, the filter mode drops to 0. The
    // setting itself is changed, not just what is sent to the device.
    if ((depth && !caps.hasDepthRenderTextureFiltering) || (halfFormat && !caps.hasHalfFloatRenderTextureFiltering))
    {
        m_TextureSettings.m_FilterMode = 0;
    }
    LinkIntoList();
    RefreshTexelSize();
}

// Estimates the GPU bytes from the description alone, so it works without surfaces. For a 2D
// 1024x512 texture with 4-byte colour, 4-byte depth, supported mips and one sample: 524288 texels
// give 2097152 colour bytes, mips add 699050, depth adds 2097152, for a total of 4893354. Four
// samples multiply that total by four.
int64_t RenderTexture::ComputeMemorySize(int32_t width, int32_t height, int32_t colorFormat, int32_t depthFormat,
                                         int32_t dimension, int32_t volumeDepth, bool mipMap, int32_t antiAliasing)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    int64_t texelBytes = colorFormat >= 0 && colorFormat < kFormatCount ? kRenderTextureFormatBytes[colorFormat] : 0;
    // When the device has real depth textures for these formats, the pixels live in the depth
    // buffer. Counting them as colour too would charge them twice.
    if ((colorFormat == kFormatDepth && caps.hasDepthTexture) ||
        (colorFormat == kFormatShadowmap && caps.hasNativeShadowMaps))
    {
        texelBytes = 0;
    }
    // A description read from a file can be absurd: the figure saturates instead of wrapping.
    bool overflow = false;
    auto multiply = [&overflow](int64_t a, int64_t b)
    {
        int64_t product = 0;
        // The built-in stores the wrapped product and reports the overflow. The flag is sticky, so
        // one overflow at any step makes the final result INT64_MAX whatever later steps compute.
        overflow |= __builtin_mul_overflow(a, b, &product);
        return product;
    };
    const int64_t texels = multiply(std::max(width, 0), std::max(height, 0));
    int64_t colorBytes = multiply(texelBytes, texels);
    if (dimension == 4)
    {
        colorBytes = multiply(colorBytes, 6);
    }
    else if (dimension == 3)
    {
        colorBytes = multiply(colorBytes, std::max(volumeDepth, 1));
    }
    if (mipMap && caps.hasRenderTextureMips)
    {
        // Each level has a quarter of the texels of the one above, and 1/4 + 1/16 + ... approaches
        // 1/3. Depth gets no such share, because only colour has a mip chain.
        overflow |= __builtin_add_overflow(colorBytes, colorBytes / 3, &colorBytes);
    }
    const int64_t depthBytes =
        depthFormat >= 0 && depthFormat < kDepthFormatCount ? multiply(texels, kDepthBufferBytes[depthFormat]) : 0;
    int64_t total = 0;
    overflow |= __builtin_add_overflow(colorBytes, depthBytes, &total);
    total = multiply(total, std::max(antiAliasing, 1));
    return overflow ? INT64_MAX : total;
}

int64_t RenderTexture::GetExtraMemorySize() const
{
    return ComputeMemorySize(m_Width, m_Height, m_ColorFormat, m_DepthFormat, m_Dimension, m_VolumeDepth, m_MipMap,
                             m_AntiAliasing);
}

int32_t RenderTexture::CountMipmaps() const
{
    return m_MipMap ? GetMipCount(m_Width, m_Height, 1) : 1;
}

void RenderTexture::ApplySettings()
{
    // m_DepthTextureBound is decided in Create, so Create must set it before calling this. A bound
    // depth texture shares these settings with the colour texture, which therefore loses
    // anisotropy as well.
    if (IsDepthColorFormat(m_ColorFormat) || m_DepthTextureBound)
    {
        m_TextureSettings.m_Aniso = 0;
    }
    SendTextureParams(m_TextureID, HasMipMap());
    if (m_DepthTextureBound)
    {
        SendTextureParams(m_DepthTextureID, false);
    }
    NotifyTexEnvsOfMipBias();
}

void RenderTexture::RefreshTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    // A zero side would divide by zero, so the old texel size is kept. The values set here are
    // positive, which also undoes an earlier SetTexelSizeFlip.
    if (m_Width != 0 && m_Height != 0)
    {
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    }
}

// ---------------------------------------------------------------------------------------------
// The description setters.

void RenderTexture::SetWidth(int32_t width)
{
    // The size itself is not checked here; Create rejects anything below 1.
    if (IsCreated())
    {
        ErrorStringObject("Can't resize already created RenderTexture", GetInstanceID());
        return;
    }
    m_Width = width;
    RefreshTexelSize();
}

void RenderTexture::SetHeight(int32_t height)
{
    if (IsCreated())
    {
        ErrorStringObject("Can't resize already created RenderTexture", GetInstanceID());
        return;
    }
    m_Height = height;
    RefreshTexelSize();
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    // Tested before IsCreated, so asking a created texture for the sample count it already has is
    // no error.
    if (samples == m_AntiAliasing)
    {
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Setting anti-aliasing of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetDepthFormat(int32_t format)
{
    if (format < 0 || format >= kDepthFormatCount)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Can't change depth format of already created RenderTexture", GetInstanceID());
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int32_t format)
{
    if (format < 0 || format >= kFormatCount)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Can't change color format of already created RenderTexture", GetInstanceID());
        return;
    }
    // Only the plain default is replaced at once. The default HDR format stays in the description
    // and is resolved for the device inside Create.
    if (format == kFormatDefault)
    {
        format = ResolveDeviceColorFormat(format);
    }
    m_ColorFormat = format;
    if (IsDepthColorFormat(format))
    {
        m_TextureSettings.m_Aniso = 0;
    }
}

void RenderTexture::SetDimension(int32_t dimension)
{
    if (dimension == m_Dimension)
    {
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Setting dimension of already created render texture is not supported!", GetInstanceID());
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // An unsupported request quietly becomes "no mips". The answer depends on the dimension, so
    // the dimension should be set first; Create tests the combination again.
    const bool kept = mipMap && MipMapAllowed(GetGraphicsCaps(), m_Dimension);
    if (kept == m_MipMap)
    {
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Setting mipmap mode of already render texture is not supported!", GetInstanceID());
        return;
    }
    m_MipMap = kept;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips)
    {
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Can't change mipmap generation of already created RenderTexture", GetInstanceID());
        return;
    }
    // The rule sees the mip and depth settings as they are now, so both should be set before this.
    // Reaching this point means generation is currently on, and forcing it back to true leaves it
    // that way.
    if (m_MipMap && m_DepthFormat != 0 && !generate)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                            GetInstanceID());
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGB(bool srgb)
{
    if (IsCreated())
    {
        ErrorStringObject("Can't change sRGB mode of already created RenderTexture", GetInstanceID());
        return;
    }
    // The flag is settled against the current colour space and colour format, so both must be in
    // place before the call. Outside linear colour space it ends up false.
    m_SRGB = srgb && GetActiveColorSpace() == kLinearColorSpace &&
             m_ColorFormat != ResolveDeviceColorFormat(kFormatDefaultHDR);
}

// ---------------------------------------------------------------------------------------------
// Surfaces.

bool RenderTexture::Fail(const char* message)
{
    ErrorStringObject(message, GetInstanceID());
    return false;
}

// Calling this on a created texture returns true and does nothing, which lets the buffer getters,
// SetActive and CopyFromRenderTarget call it freely. A failed attempt is tried again on the next
// call. It may alter the description: an oversized texture shrinks, and a depth-only one gains a
// depth format.
bool RenderTexture::Create()
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (!HasGfxDevice() || !caps.hasRenderToTexture)
    {
        return false;
    }
    if (IsCreated())
    {
        return true;
    }
    DestroySurfaces();
    GfxDevice& device = GetGfxDevice();
    // A texture made in code without after-load still has to be released when the device resets.
    LinkIntoList();

    if (m_Width < 1 || m_Height < 1)
    {
        return Fail("RenderTexture.Create failed: width & height must be larger than 0");
    }
    const bool powerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    if (m_Dimension == 4 && (!powerOfTwo || m_Width != m_Height))
    {
        return Fail("RenderTexture.Create failed: cube maps must be power of two and width must match height");
    }
    const int32_t maxSize = caps.maxRenderBufferSize;
    if (m_Width > maxSize || m_Height > maxSize)
    {
        // Only power-of-two sizes are shrunk, since halving keeps them powers of two; other
        // oversized requests fail.
        if (!powerOfTwo)
        {
            return Fail("RenderTexture.Create failed: requested size is too large.");
        }
        // The halving below never goes under 4, so with a smaller limit the loop would not end.
        if (maxSize <= 3)
        {
            return Fail("RenderTexture.Create failed: maxRenderTextureSize is too small");
        }
        // Both sides halve together to keep the proportions until one reaches 4. With a limit of
        // 2048, 8192x1024 becomes 4096x512 and then 2048x256. The reduced size stays in the
        // description.
        while (m_Width > maxSize || m_Height > maxSize)
        {
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    const int32_t deviceFormat = ResolveDeviceColorFormat(m_ColorFormat);
    if (deviceFormat < 0 || deviceFormat >= kFormatCount || !caps.supportsRenderTextureFormat[deviceFormat])
    {
        return Fail("RenderTexture.Create failed: format unsupported.");
    }
    if (!powerOfTwo && caps.npotRenderTextureLevel == 0)
    {
        return Fail("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    }
    if (m_Dimension == 4 && (!caps.hasRenderToCubemap || IsDepthColorFormat(m_ColorFormat)))
    {
        return Fail("RenderTexture.Create failed: cubemap not supported.");
    }
    if (m_Dimension == 3 && (!caps.has3DTextures || !caps.hasRenderTo3D))
    {
        return Fail("RenderTexture.Create failed: volume texture not supported.");
    }
    // True only when the device can use its depth buffer as the texture itself. Otherwise a depth
    // or shadow-map format is made as an ordinary colour surface.
    const bool depthOnly = (m_ColorFormat == kFormatDepth && caps.hasDepthTexture) ||
                           (m_ColorFormat == kFormatShadowmap && caps.hasNativeShadowMaps);
    if (depthOnly && m_DepthFormat == 0)
    {
        WarningStringObject(kDepthWithoutBufferWarning, GetInstanceID());
        m_DepthFormat = 1;
    }
    // Multisampling is limited to 2D textures on capable devices. The requested count stays in
    // m_AntiAliasing even when one sample is used.
    const int32_t samples = m_Dimension == 2 && caps.hasMultiSample ? std::clamp(m_AntiAliasing, 1, 8) : 1;
    const bool multisampled = samples > 1;
    // Mips need a power-of-two size and a single sample. As with the samples, the request is
    // ignored for these surfaces rather than cleared.
    const bool mipMaps = m_MipMap && MipMapAllowed(caps, m_Dimension) && powerOfTwo && samples == 1;
    const bool needsResolve = multisampled && !caps.hasMultiSampleAutoResolve;

    TextureID colorTexture = 0;
    TextureID resolveTexture = 0;
    TextureID depthTexture = 0;
    m_DepthTextureBound = false;
    // Shaders sample m_TextureID, so it goes to the surface that holds the finished pixels: depth
    // for a depth-only texture, the resolve surface when the device needs an explicit resolve, and
    // colour otherwise.
    if (depthOnly)
    {
        depthTexture = multisampled ? 0 : m_TextureID;
    }
    else
    {
        if (needsResolve)
        {
            resolveTexture = m_TextureID;
        }
        else
        {
            colorTexture = m_TextureID;
        }
        // The separate depth id is bound only for plain 2D textures with one sample, a depth
        // buffer and a device that allows it. ApplySettings later reads this flag to send the
        // parameters for both ids.
        if (m_Dimension == 2 && !multisampled && m_DepthFormat != 0 && caps.hasRenderableDepthTexture &&
            !caps.forbidDepthTextureBinding)
        {
            depthTexture = m_DepthTextureID;
            m_DepthTextureBound = true;
        }
    }

    uint32_t colorFlags = 0;
    colorFlags |= mipMaps ? 2u : 0u;
    colorFlags |= m_SRGB ? 4u : 0u;
    colorFlags |= m_ColorSurfaceHint ? 16u : 0u;
    colorFlags |= (depthOnly || (!multisampled && colorTexture == 0)) ? 64u : 0u;
    colorFlags |= m_GenerateMips ? 128u : 0u;
    m_ColorSurface = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, samples, m_VolumeDepth,
                                                     m_Dimension, deviceFormat, colorFlags);
    // Same size but one sample; ApplyRenderTargetSetup fills it from the multisampled colour
    // surface when the target is switched away.
    if (needsResolve)
    {
        m_ResolveSurface = device.CreateRenderColorSurface(resolveTexture, m_Width, m_Height, 1, m_VolumeDepth,
                                                           m_Dimension, m_ColorFormat, colorFlags | 512u);
    }
    uint32_t depthFlags = 0;
    depthFlags |= m_ColorFormat == kFormatShadowmap ? 8u : 0u;
    depthFlags |= m_DepthSurfaceHint ? 32u : 0u;
    depthFlags |= (!m_DepthTextureBound && depthTexture == 0 && m_DepthFormat == 0) ? 64u : 0u;
    m_DepthSurface = device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, samples, m_Dimension,
                                                     m_DepthFormat, depthFlags);

    // A depth surface is requested even for depth format 0, so a null one is a failure too.
    // Destroying what was made keeps a half-built texture from lingering.
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", GetInstanceID());
        DestroySurfaces();
        return false;
    }
    // The amount is remembered so that DestroySurfaces subtracts exactly what was added here, even
    // if the description has changed by then.
    m_MemorySize = GetExtraMemorySize();
    device.GetFrameStats().AddRenderTextureBytes(m_MemorySize);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    SetColorSpaceNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    // The size may have been halved above, so the texel size set earlier can be out of date.
    RefreshTexelSize();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    if (!HasGfxDevice())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.GetFrameStats().AddRenderTextureBytes(-m_MemorySize);
    // With the figure back at zero, a second call takes nothing more from the statistics. Create
    // relies on this, as it calls this function before building.
    m_MemorySize = 0;
    if (m_ColorSurface != nullptr)
    {
        device.DestroyRenderSurface(m_ColorSurface);
    }
    if (m_ResolveSurface != nullptr)
    {
        device.DestroyRenderSurface(m_ResolveSurface);
    }
    if (m_DepthSurface != nullptr)
    {
        device.DestroyRenderSurface(m_DepthSurface);
    }
    m_ColorSurface = nullptr;
    m_ResolveSurface = nullptr;
    m_DepthSurface = nullptr;
}

void RenderTexture::Release()
{
    // The device must leave this texture before its surfaces go, or it would keep drawing into
    // destroyed ones. Switching away now also lets a multisampled texture resolve while both
    // surfaces still exist.
    if (HasGfxDevice() && GetActive() == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr);
    }
    DestroySurfaces();
}

RenderSurfaceRef RenderTexture::GetColorBuffer()
{
    // Surfaces are made on first use, so this can be slow and returns null when creation fails.
    Create();
    return m_ColorSurface;
}

RenderSurfaceRef RenderTexture::GetDepthBuffer()
{
    Create();
    return m_DepthSurface;
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!HasGfxDevice() || !IsCreated())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        if (m_ColorSurface != nullptr)
        {
            device.DiscardContents(m_ColorSurface);
        }
        // The resolve surface holds a copy of the colour, so discarding colour covers both.
        if (m_ResolveSurface != nullptr)
        {
            device.DiscardContents(m_ResolveSurface);
        }
    }
    if (depth && m_DepthSurface != nullptr)
    {
        device.DiscardContents(m_DepthSurface);
    }
}

void RenderTexture::DiscardContentsOf(RenderTexture* texture, bool color, bool depth)
{
    if (texture != nullptr)
    {
        texture->DiscardContents(color, depth);
        return;
    }
    // A null texture stands for the back buffer, whose surfaces belong to the device.
    if (!HasGfxDevice())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (RenderSurfaceRef surface = device.GetBackBufferColorSurface(); color && surface != nullptr)
    {
        device.DiscardContents(surface);
    }
    if (RenderSurfaceRef surface = device.GetBackBufferDepthSurface(); depth && surface != nullptr)
    {
        device.DiscardContents(surface);
    }
}

void RenderTexture::MarkRestoreExpected()
{
    // The surfaces' previous contents are about to be read: a pending don't-care load would lose
    // them, so it is dropped.
    for (RenderSurfaceRef surface : {m_ColorSurface, m_DepthSurface, m_ResolveSurface})
    {
        if (surface != nullptr && surface->loadAction == 2)
        {
            surface->loadAction = 0;
        }
    }
}

void RenderTexture::CopyFromRenderTarget(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Create();
    // Despite its name, this is the surface of this texture that receives the pixels. With
    // multisampling it is the resolve surface, the one shaders read.
    RenderSurfaceRef source = m_AntiAliasing > 1 && m_ResolveSurface != nullptr ? m_ResolveSurface : m_ColorSurface;
    if (source == nullptr || !HasGfxDevice())
    {
        return;
    }
    // A negative origin is clipped off the size: x = -10 with width 100 becomes x = 0 with width
    // 90. If nothing remains, the copy is skipped.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(source, m_DepthSurface, x, y, width, height);
}

void RenderTexture::SetTexelSizeFlip(bool upright)
{
    if (HasGfxDevice() && GetGfxDevice().UsesOpenGLTextureCoords())
    {
        return;
    }
    // Starting from the absolute value makes repeated calls give the same result instead of
    // toggling: a height of 256 gives 1/256 upright and -1/256 otherwise.
    const float size = std::fabs(m_TexelSizeY);
    SetTexelSize(m_TexelSizeX, upright ? size : -size);
}

void RenderTexture::SetGlobalShaderProperty(FastPropertyName name)
{
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet(); sheet != nullptr)
    {
        sheet->SetTextureWithScaleOffset(name, this, 1.0f, 1.0f, 0.0f, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Render-target switching.

RenderTexture* RenderTexture::GetActive()
{
    return HasGfxDevice() ? static_cast<RenderTexture*>(GetGfxDevice().GetActiveRenderTexture()) : nullptr;
}

// Returns false only when there is no device. A texture that cannot be created falls back to the
// back buffer and the call still returns true, so the result does not prove that the texture is
// bound.
bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t face, uint32_t flags)
{
    if (!HasGfxDevice())
    {
        return false;
    }
    if (texture != nullptr && GetGraphicsCaps().hasRenderToTexture)
    {
        texture->Create();
        if (!texture->IsCreated())
        {
            texture = nullptr;
        }
    }
    RenderSurfaceRef color = nullptr;
    RenderSurfaceRef depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        mipLevel = texture->HasMipMap() ? mipLevel : 0;
    }
    else
    {
        GfxDevice& device = GetGfxDevice();
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    SetRenderTargets(1, &color, depth, texture, mipLevel, face, flags);
    return true;
}

void RenderTexture::ApplySRGBWrite(RenderTexture* texture)
{
    if (HasGfxDevice())
    {
        // The back buffer, given as null, counts as an sRGB target; a texture follows its own
        // flag. Outside linear colour space the conversion is off for both.
        GetGfxDevice().SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace &&
                                    (texture == nullptr || texture->m_SRGB));
    }
}

void RenderTexture::ReleaseAll()
{
    // Switching to the back buffer first keeps Release from reporting an error for the active
    // texture. Release does not unlink, so the walk stays valid and the textures can be created
    // again later.
    SetActive(nullptr);
    for (RenderTexture* texture = g_RenderTextureListHead; texture != nullptr; texture = texture->m_NextInList)
    {
        texture->Release();
    }
}

void SetRenderTargets(int32_t colorCount, const RenderSurfaceRef* colorSurfaces, RenderSurfaceRef depthSurface,
                      RenderTexture* texture, int32_t mipLevel, int32_t face, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    const bool supported = GetGraphicsCaps().hasRenderToTexture;
    if (!supported)
    {
        colorCount = 1;
    }
    // At least one target is bound even for a count of zero. When given, colorSurfaces must hold
    // as many entries as the count after this clamp.
    colorCount = std::clamp(colorCount, 1, kMaxColorRenderTargets);
    RenderTargetBinding setup;
    setup.colorCount = colorCount;
    for (int32_t i = 0; i < colorCount; ++i)
    {
        RenderSurfaceRef surface = colorSurfaces != nullptr ? colorSurfaces[i] : nullptr;
        // Null entries, and all entries on devices that cannot render to textures, become the back
        // buffer.
        setup.color[i] = surface != nullptr && supported ? surface : device.GetBackBufferColorSurface();
    }
    setup.depth = depthSurface != nullptr && supported ? depthSurface : device.GetBackBufferDepthSurface();

    for (int32_t i = 0; i < colorCount; ++i)
    {
        if (RenderSurfaceRef surface = setup.color[i]; surface != nullptr)
        {
            // The surface's pending actions move into the binding and are reset, so they affect
            // this one switch only. The don't-care flag overrides the load action, while the store
            // action is still taken from the surface.
            setup.colorLoadAction[i] = (flags & RenderTexture::kFlagDontCareColor) != 0 ? 2 : surface->loadAction;
            setup.colorDiscard[i] = surface->storeAction;
            surface->loadAction = 0;
            surface->storeAction = 0;
        }
        else if ((flags & RenderTexture::kFlagDontCareColor) != 0)
        {
            setup.colorLoadAction[i] = 2;
        }
    }
    if (RenderSurfaceRef surface = setup.depth; surface != nullptr)
    {
        setup.depthLoadAction = (flags & RenderTexture::kFlagDontCareDepth) != 0 ? 2 : surface->loadAction;
        setup.depthDiscard = surface->storeAction;
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    else if ((flags & RenderTexture::kFlagDontCareDepth) != 0)
    {
        setup.depthLoadAction = 2;
    }

    // The first colour target sets the limit for the level; a back buffer allows only level 0.
    setup.mipLevel = std::clamp(mipLevel, 0, LastMipLevelOf(setup.color[0]));
    setup.cubeFace = face;
    // Repacks the caller's bits: 4 and 8 move down to 1 and 2, and 2 moves up to 8. Flags of 6
    // therefore give 1 | 8 = 9.
    setup.flags = int32_t(((flags >> 2) & 3u) | ((flags << 2) & 8u));
    ApplyRenderTargetSetup(setup, texture, flags);
}

void SetRenderTargetsFromBuffers(const RenderBufferHandle& color, const RenderBufferHandle& depth, int32_t mipLevel,
                                 int32_t face)
{
    if (!HasGfxDevice())
    {
        return;
    }
    RenderTargetBinding setup;
    // Actions are collected and reset before the texture is checked, so they are used up even if
    // the switch ends at the back buffer. A surface given as both colour and depth is treated as
    // colour.
    for (RenderSurfaceRef surface : {color.surface, depth.surface})
    {
        if (surface == nullptr)
        {
            continue;
        }
        if (surface == color.surface)
        {
            setup.colorLoadAction[0] = surface->loadAction;
            setup.colorDiscard[0] = surface->storeAction;
        }
        else
        {
            setup.depthLoadAction = surface->loadAction;
            setup.depthDiscard = surface->storeAction;
        }
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    Object* object = InstanceIDToObject(color.textureInstanceID, false);
    // The id may no longer name a live object, or may name one of another class, so the type is
    // checked before the cast.
    RenderTexture* texture = object != nullptr && object->IsDerivedFrom(RenderTexture::kClassID)
                                 ? static_cast<RenderTexture*>(object)
                                 : nullptr;
    // A texture whose surfaces were released after the handle was taken ends up here as well, and
    // the back buffer is bound instead.
    if (texture == nullptr || texture->GetColorSurface() == nullptr || texture->GetColorSurface()->backBuffer)
    {
        RenderTexture::SetActive(nullptr);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const bool supported = GetGraphicsCaps().hasRenderToTexture;
    setup.colorCount = 1;
    setup.color[0] = supported && color.surface != nullptr ? color.surface : device.GetBackBufferColorSurface();
    setup.depth = supported && depth.surface != nullptr ? depth.surface : device.GetBackBufferDepthSurface();
    setup.mipLevel = std::clamp(mipLevel, 0, LastMipLevelOf(setup.color[0]));
    setup.cubeFace = face;
    // No flags are passed, so the viewport is set to the chosen mip level, and the outgoing target
    // is resolved only when the colour surface changes.
    ApplyRenderTargetSetup(setup, texture, 0);
}
