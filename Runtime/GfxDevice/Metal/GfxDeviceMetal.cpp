/*
 * Drives rendering through Metal for the engine: a module-wide state object holds the device,
 * queue, current command buffer, render encoder, bound targets and pass state, and both the free
 * frame functions and the device class work on it. Binding targets only records them; the encoder
 * is opened lazily by the first clear or draw, and ending the pass generates mips and drops the
 * targets. The shell takes the finished command buffer, which occupies a frame slot until its
 * completion is reported from another thread. State setters record values and mark what must be
 * set again, because a new encoder starts with none of it. Read-back and copy suspend the pass, do
 * their work and leave it pending, so the next draw reopens it with its contents loaded.
 */
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDevice/Metal/FixedFunctionMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

using namespace MetalApi;

namespace
{
// Callbacks into the shell, copied in by SetMetalShellServices. An entry may be null; the callers
// here test it before use and skip the step or fail.
MetalShellServices gServices;

// The descriptor classes the device instantiates, in look-up order.
struct MetalClassTable
{
    static constexpr const char* kNames[] = {
        "MTLDepthStencilDescriptor",
        "MTLStencilDescriptor",
        "MTLRenderPipelineDescriptor",
        "MTLRenderPipelineColorAttachmentDescriptor",
        "MTLRenderPassDescriptor",
        "MTLRenderPassAttachmentDescriptor",
        "MTLRenderPassColorAttachmentDescriptor",
        "MTLRenderPassDepthAttachmentDescriptor",
        "MTLRenderPassStencilAttachmentDescriptor",
        "MTLSamplerDescriptor",
        "MTLVertexDescriptor",
        "MTLVertexAttributeDescriptor",
        "MTLVertexBufferLayoutDescriptor",
        "MTLTextureDescriptor",
    };
};

// The module-wide state the shell's frame functions and the device share.
struct MetalModuleState
{
    Device* device = nullptr;
    CommandQueue* queue = nullptr;
    CommandBuffer* commandBuffer = nullptr;
    RenderCommandEncoder* encoder = nullptr;
    // Moves from PassPending (targets bound, no encoder) to Encoding (encoder open) to PassEnded
    // (targets dropped). Binding targets returns it to PassPending, and so does a read-back or
    // copy, which keeps the targets.
    MetalPassState passState = MetalPassState::PassPending;
    // Points at surface records without owning them, so a record has to outlive its time as a
    // target.
    ActiveRenderTargetsMetal active;
    // The last requested rectangles, kept even while no encoder is open, so that
    // MetalBeginRenderPass can apply them to the encoder it makes.
    int32_t viewport[4] = {};
    int32_t scissor[4] = {};
    // The back buffer's records live here at a fixed address. A new frame swaps the textures
    // inside them, so pointers held in `active` and by the device stay valid.
    MetalSurfaceRecord backBufferColor;
    MetalSurfaceRecord backBufferDepth;
    GfxDeviceMetal* realDevice = nullptr;
};

MetalModuleState gState;
// Written by the completion thread, read by the main thread's constant ring.
std::atomic<int32_t> gCompletedFrame{-1};

// Frames whose command buffer the shell took and whose completion has not been reported yet. The
// main thread waits on it before making a new frame's command buffer; the completion thread frees
// slots.
struct FrameSlots
{
    std::mutex mutex;
    std::condition_variable freed;
    int32_t inFlight = 0;
    int32_t mostInFlight = 0;
    int32_t waits = 0;
};

FrameSlots gSlots;

// Blocks while the number of taken but unfinished frames has reached kMetalFrameSlotCount. `waits`
// goes up once per call that has to block, however often the thread is woken.
void WaitForFreeFrameSlot()
{
    std::unique_lock<std::mutex> lock(gSlots.mutex);
    if (gSlots.inFlight < kMetalFrameSlotCount)
    {
        return;
    }
    ++gSlots.waits;
    // The predicate is tested again under the lock after each wake-up, so a spurious wake-up does
    // not let a frame through.
    gSlots.freed.wait(lock, [] { return gSlots.inFlight < kMetalFrameSlotCount; });
}

// Texture formats of the engine (RGBA32 4, RGBAHalf 17, RFloat 18, RGBAFloat 20).
constexpr int32_t kFormatAlpha8 = 1;
constexpr int32_t kFormatRGBA32 = 4;
constexpr int32_t kFormatBGRA32 = 14;
constexpr int32_t kFormatRHalf = 15;
constexpr int32_t kFormatRGHalf = 16;
constexpr int32_t kFormatRGBAHalf = 17;
constexpr int32_t kFormatRFloat = 18;
constexpr int32_t kFormatRGFloat = 19;
constexpr int32_t kFormatRGBAFloat = 20;

// Returns a * b for column-major matrices, where element (row, column) is m_Data[column * 4 +
// row]. For row 1, column 2 it sums a[1]*b[8] + a[5]*b[9] + a[9]*b[10] + a[13]*b[11] into out[9].
// The result is built in a local, so an operand may also be the matrix that is assigned to.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += a.m_Data[k * 4 + row] * b.m_Data[column * 4 + k];
            }
            out.m_Data[column * 4 + row] = sum;
        }
    }
    return out;
}

// Turns a built-in vector name into its index, or -1 for an unknown name. Callers keep the answer
// in a function-local static, so the name is looked up once and not at every state change.
int BuiltinVector(const char* name)
{
    int index = -1;
    return GetBuiltinVectorIndex(name, &index) ? index : -1;
}

// Can be called repeatedly: the queue is refreshed from the shell on each call, but a command
// buffer is made only when none is held. Without a queue it leaves the buffer null, and callers
// have to cope with that.
void MetalEnsureCommandBuffer()
{
    if (gServices.getMainCommandQueue != nullptr)
    {
        Assign(gState.queue, gServices.getMainCommandQueue());
    }
    if (gState.commandBuffer == nullptr && gState.queue != nullptr)
    {
        // The wait comes before the buffer is made, so the main thread cannot start recording a
        // further frame while the slots are full.
        WaitForFreeFrameSlot();
        gState.commandBuffer = gState.queue->MakeCommandBuffer();
    }
}

// For a buffer that has been committed: Metal accepts no more encoding into it, so it is dropped
// and a fresh one made. This may block for a frame slot like any other creation.
void ReplaceCommandBuffer()
{
    ReleaseAndClear(gState.commandBuffer);
    MetalEnsureCommandBuffer();
}

// The textures go through Assign instead of a plain copy because these records hold references,
// which the device's destructor releases.
void CopySurfaceFields(MetalSurfaceRecord& target, const MetalSurfaceRecord& source)
{
    static_cast<RenderSurfaceBase&>(target) = static_cast<const RenderSurfaceBase&>(source);
    Assign(target.primaryTexture, source.primaryTexture);
    Assign(target.secondaryTexture, source.secondaryTexture);
}

void GenerateMipsOfColorZero(CommandBuffer* buffer)
{
    MetalSurfaceRecord* color = gState.active.color[0];
    // Both bits of 0x82 have to be set; a surface with just one of them, say 0x80, gets no mips.
    if (buffer == nullptr || color == nullptr || color->primaryTexture == nullptr || (color->flags & 0x82) != 0x82)
    {
        return;
    }
    // Metal allows one open encoder per command buffer, so the render encoder must have ended
    // before this point. The blit encoder is closed again for the same reason.
    BlitCommandEncoder* blit = buffer->BlitCommandEncoderMake();
    blit->GenerateMipmapsForTexture(color->primaryTexture);
    blit->EndEncoding();
    blit->Release();
}

// Closes the encoder but leaves passState and the targets alone. The caller has to set the next
// pass state, or the module would claim to be encoding without an encoder.
void EndEncoderOnly()
{
    if (gState.encoder != nullptr)
    {
        gState.encoder->EndEncoding();
        ReleaseAndClear(gState.encoder);
    }
}

// Records the rectangle first and then applies it if an encoder is open. The null test on the
// encoder matters between SuspendPassForCopy and ResetPassAfterReadback, when the state may still
// read Encoding.
void MetalSetViewport(const int32_t rect[4])
{
    std::copy(rect, rect + 4, gState.viewport);
    if (gState.passState != MetalPassState::Encoding || gState.encoder == nullptr)
    {
        return;
    }
    Viewport viewport;
    viewport.originX = gState.viewport[0];
    viewport.originY = gState.viewport[1];
    viewport.width = gState.viewport[2];
    viewport.height = gState.viewport[3];
    viewport.znear = 0.0;
    viewport.zfar = 1.0;
    gState.encoder->SetViewport(viewport);
}

void MetalSetScissor(const int32_t rect[4])
{
    std::copy(rect, rect + 4, gState.scissor);
    if (gState.passState != MetalPassState::Encoding || gState.encoder == nullptr)
    {
        return;
    }
    ScissorRect applied;
    // Negative values become 0 before the conversion to unsigned; -5 would otherwise turn into
    // 4294967291.
    applied.x = uint32_t(std::max(gState.scissor[0], 0));
    applied.y = uint32_t(std::max(gState.scissor[1], 0));
    applied.width = uint32_t(std::max(gState.scissor[2], 0));
    applied.height = uint32_t(std::max(gState.scissor[3], 0));
    gState.encoder->SetScissorRect(applied);
}

// After the pass ended no target is active: there is nothing to open a pass on.
bool HasActiveTarget()
{
    return gState.passState != MetalPassState::PassEnded &&
           (gState.active.color[0] != nullptr || gState.active.depth != nullptr);
}

bool RectInside(int32_t x, int32_t y, int32_t width, int32_t height, int32_t limitWidth, int32_t limitHeight)
{
    // Compares the size with limit - x instead of testing x + width, which could overflow: x =
    // 2147483000 with width 1000 exceeds int32_t. As x is already known to be non-negative, the
    // subtraction cannot overflow for a non-negative limit. Empty rectangles are rejected.
    return x >= 0 && y >= 0 && width > 0 && height > 0 && width <= limitWidth - x && height <= limitHeight - y;
}
} // namespace

void SetMetalShellServices(const MetalShellServices& services)
{
    gServices = services;
}

const MetalShellServices& GetMetalShellServices()
{
    return gServices;
}

// Stops at the first absent class and reports its name; a null bundle therefore reports the first
// name of the table. On success `missing` is left untouched.
bool LoadMetalClasses(const Bundle* bundle, std::string* missing)
{
    for (const char* name : MetalClassTable::kNames)
    {
        if (bundle == nullptr || !bundle->HasClassNamed(name))
        {
            if (missing != nullptr)
            {
                *missing = name;
            }
            return false;
        }
    }
    return true;
}

// Maps a texture's pixel format to the engine format that DecodeReadback understands. The result
// also fixes the stride used to walk the pixels, so it has to describe the same pixel size as
// BytesPerPixel gives for the texture. sRGB BGRA is handed on as plain BGRA bytes, depth as a
// single float, and a format not listed is treated as four 8-bit channels.
int32_t ReadbackFormatFor(PixelFormat format)
{
    switch (format)
    {
        case kPixelFormatR8Unorm:
            return kFormatAlpha8;
        case kPixelFormatBGRA8Unorm:
        case kPixelFormatBGRA8Unorm_sRGB:
            return kFormatBGRA32;
        case kPixelFormatR16Float:
            return kFormatRHalf;
        case kPixelFormatRG16Float:
            return kFormatRGHalf;
        case kPixelFormatRGBA16Float:
            return kFormatRGBAHalf;
        case kPixelFormatR32Float:
        case kPixelFormatDepth32Float:
            return kFormatRFloat;
        case kPixelFormatRG32Float:
            return kFormatRGFloat;
        case kPixelFormatRGBA32Float:
            return kFormatRGBAFloat;
        default:
            return kFormatRGBA32;
    }
}

// Apart from the renderer name, the values are fixed here and not queried from the device. The
// format loops only switch entries on, so a format not named keeps whatever the caps held before.
void InitMetalGraphicsCaps(GfxDeviceCaps& caps, Device* device)
{
    LogToConsole("Initializing Metal device caps\n");
    caps.rendererString = device != nullptr ? device->GetName() : std::string();
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.fixedVersionString = "Metal";
    caps.driverVersionString = "Metal";
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.shaderLevel = 30;
    caps.requiredVertexChannels = 0;
    caps.videoMemoryMB = 128.0f;
    caps.maxLights = 8;
    caps.maxAnisotropy = 16;
    caps.maxTexUnits = 16;
    caps.maxTexCoords = 16;
    caps.maxTexImageUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderBufferSize = 4096;
    caps.maxMRTs = 4;
    caps.npotTextureLevel = 2;
    caps.npotRenderTextureLevel = 2;
    caps.hasAnisoFilter = 1;
    caps.hasMipLevelBias = 1;
    caps.hasMipMaxLevel = 1;
    caps.hasMultiSample = 1;
    caps.hasExtendedBlendFactors = 1;
    caps.hasSeparateAlphaBlend = 1;
    caps.hasBlendSubtract = 1;
    caps.hasBlendMinMax = 1;
    caps.hasRenderTextureMips = 1;
    caps.has3DTextures = 1;
    caps.hasSRGBTextures = 1;
    caps.hasRenderToTexture = 1;
    caps.hasRenderToCubemap = 1;
    caps.hasPackedDepthStencil = 1;
    caps.hasDepthStencilTexture = 1;
    caps.hasDepthTexture = 1;
    caps.hasRenderableDepthTexture = 1;
    caps.hasShadowCompare = 1;
    caps.hasTiledGPU = 1;
    caps.hasStencil = 1;
    caps.hasVertexHalfFloat = 1;
    caps.useScreenSpaceShadows = 0;
    caps.hasGPUSkinning = 0;
    caps.disableQualityAntiAliasing = 0;
    // BGRA32, the half and float formats, PVRTC 2 and 4 bit, EAC and ETC2.
    static const int32_t kSupported[] = {14, 15, 16, 17, 18, 19, 20, 30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47};
    for (int32_t format : kSupported)
    {
        caps.supportsTextureFormat[format] = 1;
    }
    caps.supportsTextureFormat[26] = 0; // R16
    static const int32_t kRenderFormats[] = {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    for (int32_t format : kRenderFormats)
    {
        caps.supportsRenderTextureFormat[format] = 1;
    }
}

// Returns null if the shell has no device or the framework bundle lacks a class. Both checks come
// before the caps are filled and the device is made, so a failed attempt has changed nothing here
// but the window rectangle.
GfxDevice* CreateGfxDeviceMetal()
{
    int width = 0;
    int height = 0;
    if (gServices.requestTargetResolution != nullptr)
    {
        gServices.requestTargetResolution(&width, &height);
    }
    LogToConsole("Init: screen size %ix%i\n", width, height);
    if (gServices.setWindowRect != nullptr)
    {
        gServices.setWindowRect(0, 0, width, height);
    }
    Device* device = gServices.getShellMetalDevice != nullptr ? gServices.getShellMetalDevice() : nullptr;
    if (device == nullptr)
    {
        return nullptr;
    }
    std::string missing;
    const Bundle* bundle = gServices.getMetalFrameworkBundle != nullptr ? gServices.getMetalFrameworkBundle() : nullptr;
    if (!LoadMetalClasses(bundle, &missing))
    {
        ErrorString(("Metal: the framework bundle has no class " + missing).c_str());
        return nullptr;
    }
    InitMetalGraphicsCaps(GetGraphicsCaps(), device);
    return new GfxDeviceMetal;
}

void RegisterGfxDeviceMetalCreator()
{
    RegisterRealGfxDeviceCreator(kGfxRendererMetal, &CreateGfxDeviceMetal);
    RegisterGpuProgramCreatorMetal();
}

Device* MetalGetDevice()
{
    return gState.device;
}

GfxDeviceMetal* MetalCurrentDevice()
{
    return gState.realDevice;
}

// ---- frame functions ----

void MetalStartFrame(MetalSurfaceRecord* color, MetalSurfaceRecord* depth, int32_t frameIndex)
{
    // The buffer is secured and the back-buffer textures are swapped before the device binds them.
    // The device is handed the module's own records, not the caller's, so the caller's records
    // need not outlive the call.
    MetalEnsureCommandBuffer();
    MetalSetBackBufferSurfaces(color, depth);
    if (gState.realDevice != nullptr)
    {
        gState.realDevice->StartFrame(&gState.backBufferColor, &gState.backBufferDepth, frameIndex);
    }
}

// A null argument keeps the previous surface. Passing the module's own record back is allowed and
// skips the copy onto itself.
void MetalSetBackBufferSurfaces(MetalSurfaceRecord* color, MetalSurfaceRecord* depth)
{
    if (color != nullptr && color != &gState.backBufferColor)
    {
        CopySurfaceFields(gState.backBufferColor, *color);
    }
    if (depth != nullptr && depth != &gState.backBufferDepth)
    {
        CopySurfaceFields(gState.backBufferDepth, *depth);
    }
}

// Binds targets without opening a pass. `targets` must not point at gState.active itself: ending
// the open pass clears colour 0 and depth there before the copy is made. A null argument unbinds
// everything.
void MetalActivateRenderTargets(const ActiveRenderTargetsMetal* targets)
{
    // Has to run while the old targets are still recorded, because ending the pass generates the
    // mips of the old colour 0.
    MetalEndRenderPass();
    gState.active = targets != nullptr ? *targets : ActiveRenderTargetsMetal{};
    gState.passState = MetalPassState::PassPending;
    // The viewport covers colour 0, else the depth surface (a depth-only pass), else nothing.
    const MetalSurfaceRecord* sized = gState.active.color[0] != nullptr ? gState.active.color[0] : gState.active.depth;
    // A shift by 32 or more is undefined for a 32-bit integer, hence the upper limit of 31. A
    // 1024x512 surface at mip 2 gives a 256x128 viewport.
    const int32_t mip = std::clamp(gState.active.mipLevel, 0, 31);
    const int32_t width = sized != nullptr ? sized->width >> mip : 0;
    const int32_t height = sized != nullptr ? sized->height >> mip : 0;
    const int32_t rect[4] = {0, 0, width, height};
    std::copy(rect, rect + 4, gState.viewport);
    std::copy(rect, rect + 4, gState.scissor);
}

// Opens an encoder on the recorded targets. `color` must point at four floats whenever a colour
// target has a texture, even without a colour clear. If no command buffer can be had it returns
// with the pass state unchanged, so a later call can try again.
void MetalBeginRenderPass(uint32_t clearFlags, const float color[4], int32_t stencil, float depth)
{
    if (gState.commandBuffer == nullptr)
    {
        MetalEnsureCommandBuffer();
    }
    if (gState.commandBuffer == nullptr)
    {
        return;
    }
    const ActiveRenderTargetsMetal& active = gState.active;
    RenderPassDescriptor descriptor;
    for (int i = 0; i < active.colorCount && i < kMaxColorAttachments; ++i)
    {
        const MetalSurfaceRecord* surface = active.color[i];
        if (surface == nullptr || surface->primaryTexture == nullptr)
        {
            continue;
        }
        RenderPassAttachment& attachment = descriptor.colorAttachments[i];
        attachment.texture = surface->primaryTexture;
        attachment.slice = uint32_t(active.cubeFace);
        attachment.level = uint32_t(active.mipLevel);
        for (int c = 0; c < 4; ++c)
        {
            attachment.clearColor[c] = color[c];
        }
        // An explicit clear wins over the surface's own load action. Without it, a surface marked
        // 2 by DiscardContents starts undefined, and any other value loads the existing contents.
        attachment.loadAction = (clearFlags & kClearColor) != 0 ? kLoadActionClear
                                : surface->loadAction == 2      ? kLoadActionDontCare
                                                                : kLoadActionLoad;
        // A multisampled surface is drawn into its primary texture and resolved into the secondary
        // one, which is why read-back prefers the secondary.
        if (surface->samples >= 2)
        {
            attachment.storeAction = kStoreActionMultisampleResolve;
            attachment.resolveTexture = surface->secondaryTexture;
        }
        else
        {
            attachment.storeAction = surface->storeAction == 1 ? kStoreActionDontCare : kStoreActionStore;
        }
    }
    const MetalSurfaceRecord* depthSurface = active.depth;
    if (depthSurface != nullptr)
    {
        auto fill = [&](RenderPassAttachment& attachment, Texture* texture, uint32_t clearBit)
        {
            attachment.texture = texture;
            attachment.slice = uint32_t(active.cubeFace);
            attachment.loadAction = (clearFlags & clearBit) != 0    ? kLoadActionClear
                                    : depthSurface->loadAction == 2 ? kLoadActionDontCare
                                                                    : kLoadActionLoad;
            // Multisampled depth is not stored: unlike colour it has no resolve step here, and its
            // secondary texture serves as the stencil attachment.
            attachment.storeAction =
                depthSurface->storeAction == 1 || depthSurface->samples > 1 ? kStoreActionDontCare : kStoreActionStore;
        };
        if (depthSurface->primaryTexture != nullptr)
        {
            fill(descriptor.depthAttachment, depthSurface->primaryTexture, kClearDepth);
            descriptor.depthAttachment.clearDepth = depth;
        }
        if (depthSurface->secondaryTexture != nullptr)
        {
            fill(descriptor.stencilAttachment, depthSurface->secondaryTexture, kClearStencil);
            descriptor.stencilAttachment.clearStencil = uint32_t(stencil);
        }
    }
    // Only releases the old encoder and does not end it. Callers come here when the state is not
    // Encoding, so an earlier encoder has already been closed.
    ReleaseAndClear(gState.encoder);
    gState.encoder = gState.commandBuffer->RenderCommandEncoderWithDescriptor(descriptor);
    // Must be set before the rectangles are applied, since MetalSetViewport and MetalSetScissor
    // only store their argument in any other state.
    gState.passState = MetalPassState::Encoding;
    // Local copies, because the setters copy their argument into gState, and std::copy must not be
    // given a destination that is the start of its own source range.
    const int32_t viewport[4] = {gState.viewport[0], gState.viewport[1], gState.viewport[2], gState.viewport[3]};
    const int32_t scissor[4] = {gState.scissor[0], gState.scissor[1], gState.scissor[2], gState.scissor[3]};
    MetalSetViewport(viewport);
    MetalSetScissor(scissor);
}

namespace
{
// Out of line: callers on every draw then need no frame for the clear colour.
[[gnu::noinline]] void BeginPassOnActiveTarget()
{
    if (HasActiveTarget())
    {
        const float black[4] = {0, 0, 0, 0};
        // The clear flags are 0, so the black colour and the depth of 1 go unused; the contents
        // are loaded, or left undefined where the surface was discarded.
        MetalBeginRenderPass(0, black, 0, 1.0f);
    }
}
} // namespace

void MetalEnsureRenderPass()
{
    if (gState.passState != MetalPassState::Encoding)
    {
        BeginPassOnActiveTarget();
    }
}

// Does nothing unless a pass is encoding, so it may be called at any time. The order is fixed: the
// encoder closes before the blit for the mips can open, and the mips are made before colour 0 is
// forgotten.
void MetalEndRenderPass()
{
    if (gState.passState != MetalPassState::Encoding)
    {
        return;
    }
    EndEncoderOnly();
    GenerateMipsOfColorZero(gState.commandBuffer);
    gState.passState = MetalPassState::PassEnded;
    gState.active.color[0] = nullptr;
    gState.active.depth = nullptr;
}

CommandBuffer* MetalCurrentCommandBuffer()
{
    return gState.commandBuffer;
}

// Hands the buffer, with its reference, to the caller and counts a frame in flight. From here on
// MetalFrameCompleted has to be called once for this buffer, or its slot stays occupied and the
// main thread ends up blocked in WaitForFreeFrameSlot. Taking when there is no buffer counts
// nothing.
CommandBuffer* MetalTakeCommandBuffer()
{
    CommandBuffer* buffer = gState.commandBuffer;
    gState.commandBuffer = nullptr;
    if (buffer != nullptr)
    {
        std::lock_guard<std::mutex> lock(gSlots.mutex);
        ++gSlots.inFlight;
        gSlots.mostInFlight = std::max(gSlots.mostInFlight, gSlots.inFlight);
    }
    return buffer;
}

void MetalFrameCompleted(int32_t frameIndex)
{
    // The frame index is published before the slot is freed, so a main thread woken by the free
    // slot already sees this frame as completed.
    MetalSetCompletedFrame(frameIndex);
    {
        std::lock_guard<std::mutex> lock(gSlots.mutex);
        // A report without a taken buffer frees nothing.
        gSlots.inFlight = std::max(gSlots.inFlight - 1, 0);
    }
    gSlots.freed.notify_all();
}

MetalFrameSlotStats MetalGetFrameSlotStats()
{
    std::lock_guard<std::mutex> lock(gSlots.mutex);
    MetalFrameSlotStats stats;
    stats.inFlight = gSlots.inFlight;
    stats.mostInFlight = gSlots.mostInFlight;
    stats.waits = gSlots.waits;
    return stats;
}

void MetalResetFrameSlots()
{
    std::lock_guard<std::mutex> lock(gSlots.mutex);
    gSlots.inFlight = 0;
    gSlots.mostInFlight = 0;
    gSlots.waits = 0;
}

void MetalSetCompletedFrame(int32_t frameIndex)
{
    // The release store pairs with the acquire load in MetalCompletedFrameIndex: a thread that
    // reads this index also sees what the completing thread wrote before it.
    gCompletedFrame.store(frameIndex, std::memory_order_release);
}

int32_t MetalCompletedFrameIndex()
{
    return gCompletedFrame.load(std::memory_order_acquire);
}

MetalPassState MetalGetPassState()
{
    return gState.passState;
}

RenderCommandEncoder* MetalCurrentEncoder()
{
    return gState.encoder;
}

const ActiveRenderTargetsMetal& MetalActiveTargets()
{
    return gState.active;
}

// ---- the device ----

GfxDeviceMetal::GfxDeviceMetal()
{
    Device* device = gServices.getShellMetalDevice != nullptr ? gServices.getShellMetalDevice() : nullptr;
    // Assign keeps a reference to the shell's device; the destructor releases it.
    Assign(gState.device, device);
    MetalResetFrameSlots();
    gState.backBufferColor = MetalSurfaceRecord{};
    gState.backBufferColor.samples = 1;
    gState.backBufferColor.colorSurface = true;
    gState.backBufferColor.backBuffer = true;
    gState.backBufferDepth = MetalSurfaceRecord{};
    gState.backBufferDepth.samples = 1;
    gState.backBufferDepth.colorSurface = false;
    gState.backBufferDepth.backBuffer = true;
    m_BackBufferColor = &gState.backBufferColor;
    m_BackBufferDepth = &gState.backBufferDepth;
    gState.passState = MetalPassState::PassPending;
    gState.active = ActiveRenderTargetsMetal{};
    // -1 lies below the first frame index, so frame 0 is not taken for completed before the GPU
    // has run it.
    gCompletedFrame.store(-1, std::memory_order_release);
    gState.realDevice = this;

    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererMetal;
    m_IsThreadable = true;
    m_FrontFaceFlip = false;
    m_ForcedCullMode = -1;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_ViewProjection.SetIdentity();
    m_WorldView.SetIdentity();

    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (gState.device != nullptr)
    {
        m_MetalDefaultVertexStream = gState.device->NewBufferWithBytes(ones, sizeof(ones));
    }
    for (auto& stage : m_BoundTextures)
    {
        std::fill(std::begin(stage), std::end(stage), TextureID(-1));
    }
    // A constant ring left by an earlier device is dropped first, so frame 0 starts on a fresh
    // one.
    MetalReleaseConstantRing();
    MetalBeginConstantFrame(0);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // While the pipeline cache that names them is still here.
    ClearFixedFunctionProgramsMetal(*this);
    ReleaseDeviceBuffers();
    DeleteDynamicVBO();
    MetalReleaseConstantRing();
    ReleaseAndClear(m_MetalDefaultVertexStream);
    // Released from the dependent objects outwards: encoder, command buffer, queue, surfaces and
    // finally the device they were made on.
    ReleaseAndClear(gState.encoder);
    ReleaseAndClear(gState.commandBuffer);
    ReleaseAndClear(gState.queue);
    ReleaseAndClear(gState.backBufferColor.primaryTexture);
    ReleaseAndClear(gState.backBufferColor.secondaryTexture);
    ReleaseAndClear(gState.backBufferDepth.primaryTexture);
    ReleaseAndClear(gState.backBufferDepth.secondaryTexture);
    ReleaseAndClear(gState.device);
    gState.active = ActiveRenderTargetsMetal{};
    gState.passState = MetalPassState::PassPending;
    if (gState.realDevice == this)
    {
        gState.realDevice = nullptr;
    }
}

// Forgets what the current encoder was given, not what the engine asked for: the chosen blend,
// raster, depth and stencil objects stay, and the dirty flags make them count as unset. Needed
// whenever the encoder changes, as a new one inherits nothing from the last.
void GfxDeviceMetal::InvalidateState()
{
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_StencilRef = -1;
    m_CurrentPipeline = nullptr;
    m_PipelineSet = false;
    for (StreamBinding& binding : m_StreamBindings)
    {
        binding = StreamBinding{};
    }
    // The next draw binds every recorded texture again on the new encoder.
    m_TexturesDirty = true;
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    // Between the end of a pass and the next activation there is no target to clear.
    if (!HasActiveTarget())
    {
        return;
    }
    // A pending pass takes the clear as its load action, which needs no drawing. Attachments whose
    // bit is missing keep their own load action: a depth-only clear still loads the colour. This
    // opens the pass, so a second clear on the same targets goes through drawClear.
    if (gState.passState == MetalPassState::PassPending)
    {
        MetalBeginRenderPass(clearFlags, color, stencil, depth);
        return;
    }
    if (gServices.drawClear != nullptr)
    {
        gServices.drawClear(clearFlags, color, depth, stencil);
    }
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
    {
        return;
    }
    // The base class updates the flag that the test above compares, so it has to be called for a
    // repeated request to be recognised.
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_MatrixDirty |= 4;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// Returns one shared object per distinct descriptor, found by its raw bytes. Equal descriptors
// then give the same pointer, which lets the Set functions compare pointers instead of contents.
// Padding bytes are part of the key, so a descriptor should be zero-filled before its fields are
// set. The map owns the objects and their addresses do not change as it grows.
template <class Interned, class Desc>
const Interned* GfxDeviceMetal::Intern(std::map<std::string, std::unique_ptr<Interned>>& map, const Desc& desc)
{
    // Built with an explicit length because the bytes may contain zeros, at which a C string would
    // stop.
    std::string key(reinterpret_cast<const char*>(&desc), sizeof(Desc));
    auto found = map.find(key);
    if (found != map.end())
    {
        return found->second.get();
    }
    auto interned = std::make_unique<Interned>();
    interned->sourceState = desc;
    const Interned* result = interned.get();
    map.emplace(std::move(key), std::move(interned));
    return result;
}

const InternedBlendState* GfxDeviceMetal::CreateBlendState(const BlendStateDesc& state)
{
    return Intern(m_BlendStates, state);
}

const InternedDepthState* GfxDeviceMetal::CreateDepthState(const DepthStateDesc& state)
{
    return Intern(m_DepthStates, state);
}

const InternedStencilState* GfxDeviceMetal::CreateStencilState(const StencilStateDesc& state)
{
    return Intern(m_StencilStates, state);
}

const InternedRasterState* GfxDeviceMetal::CreateRasterState(const RasterStateDesc& state)
{
    return Intern(m_RasterStates, state);
}

// Besides recording the state, this spreads the alpha reference over all four components of the
// built-in vector, so a shader can read it from any of them.
void GfxDeviceMetal::SetBlendState(const InternedBlendState* state, float alphaRef)
{
    // No dirty flag: the pipeline is looked up at every draw.
    m_CurrentBlend = state;
    static const int index = BuiltinVector("_glesAlphaTestReference");
    if (index >= 0)
    {
        m_BuiltinValues.vectors[index] = Vector4f(alphaRef, alphaRef, alphaRef, alphaRef);
    }
}

void GfxDeviceMetal::SetRasterState(const InternedRasterState* state)
{
    if (state != m_CurrentRaster)
    {
        m_CurrentRaster = state;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetDepthState(const InternedDepthState* state)
{
    if (state != m_CurrentDepth)
    {
        m_CurrentDepth = state;
        m_DepthStencilDirty = true;
    }
}

void GfxDeviceMetal::SetStencilState(const InternedStencilState* state, int32_t stencilRef)
{
    // The reference value is not part of the interned state, so it is compared separately.
    // InvalidateState sets it to -1, which makes the next call with a non-negative reference count
    // as a change.
    if (state != m_CurrentStencil || stencilRef != m_StencilRef)
    {
        m_CurrentStencil = state;
        m_StencilRef = stencilRef;
        m_DepthStencilDirty = true;
    }
}

void GfxDeviceMetal::SetFrontFaceFlip(bool flip)
{
    if (flip != m_FrontFaceFlip)
    {
        m_FrontFaceFlip = flip;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetForcedCullMode(int32_t mode)
{
    if (mode != m_ForcedCullMode)
    {
        m_ForcedCullMode = mode;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetWireframe(bool enable)
{
    if (enable != m_Wireframe)
    {
        m_Wireframe = enable;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetOddNegativeScale(bool mirror)
{
    if (mirror != m_OddNegativeScale)
    {
        m_OddNegativeScale = mirror;
        m_RasterDirty = true;
    }
}

void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_RasterDirty = true;
}

// ---- matrices ----

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    m_MatrixDirty |= 1;
}

// Also resets the world matrix to identity, so a world matrix has to be set after the view; one
// set earlier is lost. Both bits are marked (3 = 1 | 2) because both matrices changed. The
// view-projection uses the device projection current at this moment.
void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    m_ViewProjection = Multiply(m_DeviceProjection, m_View);
    m_World.SetIdentity();
    m_MatrixDirty |= 3;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // m_Projection keeps the matrix as given, while m_DeviceProjection is the copy that gets
    // converted in place for the device.
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, false, m_InvertProjectionMatrix);
    m_MatrixDirty |= 4;
}

// Computes the product on demand and remembers it, so several reads between matrix changes cost
// one multiplication. The view stands on the left because the world transform applies first.
const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix() const
{
    if ((m_MatrixDirty & 3) != 0)
    {
        m_WorldView = Multiply(m_View, m_World);
        // Clears only the world and view bits: with 7 set, 4 remains, and the projection change is
        // still pending for its own reader.
        m_MatrixDirty &= ~3u;
    }
    return m_WorldView;
}

// ---- fixed-function state ----

void GfxDeviceMetal::SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial)
{
    m_LightingOn = lighting;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterialMode = colorMaterial;
}

void GfxDeviceMetal::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                 const float emissive[4], float shininess)
{
    std::copy(ambient, ambient + 4, m_MaterialAmbient);
    std::copy(diffuse, diffuse + 4, m_MaterialDiffuse);
    std::copy(specular, specular + 4, m_MaterialSpecular);
    std::copy(emissive, emissive + 4, m_MaterialEmissive);
    // Alpha is forced to 1 for ambient, specular and emissive; only diffuse keeps the caller's
    // alpha. Shininess is limited to 0..1 and scaled to 0..128, so 0.5 becomes 64 and 2 becomes
    // 128.
    m_MaterialAmbient[3] = 1.0f;
    m_MaterialSpecular[3] = 1.0f;
    m_MaterialEmissive[3] = 1.0f;
    m_MaterialShininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceMetal::SetColor(const float color[4])
{
    static const int index = BuiltinVector("_glesFFColor");
    if (index >= 0)
    {
        m_BuiltinValues.vectors[index] = Vector4f(color[0], color[1], color[2], color[3]);
    }
}

void GfxDeviceMetal::SetAmbient(const float ambient[4])
{
    static const int index = BuiltinVector("glstate_lightmodel_ambient");
    if (index >= 0)
    {
        m_BuiltinValues.vectors[index] = Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]);
    }
}

// `startLight` is also the number of lights kept: 3 keeps lights 0 to 2 and clears the rest, and a
// negative value clears them all. This sets m_LightCount, which SetLight leaves alone.
void GfxDeviceMetal::DisableLights(int32_t startLight)
{
    m_LightCount = std::clamp(startLight, 0, int32_t(kMaxLights));
    for (int32_t i = m_LightCount; i < kMaxLights; ++i)
    {
        // Black adds nothing to the lighting, and the position holds a unit direction instead of a
        // zero vector, so a shader that normalises it does not divide by zero.
        m_BuiltinValues.vectors[kBuiltinVectorLightColor0 + i] = Vector4f(0, 0, 0, 0);
        m_BuiltinValues.vectors[kBuiltinVectorLightPosition0 + i] = Vector4f(0, 0, 1, 0);
    }
}

void GfxDeviceMetal::SetLight(int32_t light, const GfxLight& data)
{
    if (light < 0 || light >= kMaxLights)
    {
        return;
    }
    m_LightTypes[light] = data.type;
    SetLightBuiltins(light, data);
}

void GfxDeviceMetal::EnableFog(const FogSettings& fog)
{
    // The device keeps its own copy beside the one handed to the base class; mode 0 in that copy
    // means no fog, as DisableFog shows.
    m_Fog = fog;
    GfxDevice::EnableFog(fog);
}

void GfxDeviceMetal::DisableFog()
{
    m_Fog.mode = 0;
    m_Fog.density = 0.0f;
    GfxDevice::DisableFog();
}

// ---- viewport and scissor ----

void GfxDeviceMetal::SetViewport(const int32_t rect[4])
{
    // m_Viewport only answers GetViewport. The copy in gState is the one applied to encoders, and
    // binding new targets resets that one to the full target.
    std::copy(rect, rect + 4, m_Viewport);
    MetalSetViewport(rect);
}

void GfxDeviceMetal::GetViewport(int32_t rect[4]) const
{
    std::copy(m_Viewport, m_Viewport + 4, rect);
}

void GfxDeviceMetal::SetScissorRect(const int32_t rect[4])
{
    std::copy(rect, rect + 4, m_Scissor);
    MetalSetScissor(rect);
}

void GfxDeviceMetal::DisableScissor()
{
    const int32_t rect[4] = {0, 0, GetCurrentTargetWidth(), GetCurrentTargetHeight()};
    SetScissorRect(rect);
}

void GfxDeviceMetal::GetScissorRect(int32_t rect[4]) const
{
    std::copy(m_Scissor, m_Scissor + 4, rect);
}

int32_t GfxDeviceMetal::GetCurrentTargetWidth() const
{
    // The width at level 0, whatever mip is bound. It is 0 without a colour target, as in a
    // depth-only pass or after the pass has ended.
    return gState.active.color[0] != nullptr ? gState.active.color[0]->width : 0;
}

int32_t GfxDeviceMetal::GetCurrentTargetHeight() const
{
    return gState.active.color[0] != nullptr ? gState.active.color[0]->height : 0;
}

// ---- programs ----

bool GfxDeviceMetal::IsShaderActive(int32_t shaderType) const
{
    return shaderType >= 0 && shaderType < kShaderTypeCount && m_Stages[shaderType].program != nullptr;
}

void GfxDeviceMetal::DestroySubProgram(Prismark::SubProgram* subProgram)
{
    if (subProgram != nullptr)
    {
        DeleteSubProgram(subProgram);
    }
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return new GenericDynamicVBO(*this, 2, 4194304, 65536);
}

void* GfxDeviceMetal::GetNativeDevicePointer()
{
    return gState.device;
}

// ---- targets and frames ----

void GfxDeviceMetal::SetRenderTargets(const RenderTargetBinding& binding)
{
    // Builds a complete candidate first so it can be compared with the bound set as a whole.
    // Binding the same targets again returns early, which keeps the open pass and avoids a
    // needless store and load.
    ActiveRenderTargetsMetal candidate;
    candidate.colorCount = std::clamp(binding.colorCount, 0, int32_t(kMaxColorRenderTargets));
    for (int i = 0; i < candidate.colorCount; ++i)
    {
        candidate.color[i] = static_cast<MetalSurfaceRecord*>(binding.color[i]);
    }
    candidate.depth = static_cast<MetalSurfaceRecord*>(binding.depth);
    candidate.mipLevel = binding.mipLevel;
    candidate.cubeFace = std::clamp(binding.cubeFace, 0, 5);
    // After a pass has ended, an equal set must still be activated, because activation is what
    // moves the state back to PassPending.
    if (candidate == gState.active && gState.passState != MetalPassState::PassEnded)
    {
        return;
    }
    m_Stats.m_Draw.renderTargetChanges += 1;
    InvalidateState();
    MetalActivateRenderTargets(&candidate);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceRef& surface)
{
    if (surface != nullptr)
    {
        // Takes effect when the next pass opens on this surface, where 2 selects a load action of
        // don't care unless the pass clears it. A pass already open is not affected.
        surface->loadAction = 2;
    }
}

RenderSurfaceRef GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index) const
{
    return index >= 0 && index < kMaxColorRenderTargets ? gState.active.color[index] : nullptr;
}

RenderSurfaceRef GfxDeviceMetal::GetActiveRenderDepthSurface() const
{
    return gState.active.depth;
}

int32_t GfxDeviceMetal::GetActiveRenderColorSurfaceCount() const
{
    return gState.active.colorCount;
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceRef surface, const char* name)
{
    auto* record = static_cast<MetalSurfaceRecord*>(surface);
    if (record == nullptr || name == nullptr)
    {
        return;
    }
    if (record->primaryTexture != nullptr)
    {
        record->primaryTexture->SetLabel(name);
    }
    if (record->secondaryTexture != nullptr)
    {
        record->secondaryTexture->SetLabel(name);
    }
}

// Binds the back buffer at level 0 as a normal render target and moves the constant ring on to
// this frame.
void GfxDeviceMetal::StartFrame(MetalSurfaceRecord* color, MetalSurfaceRecord* depth, int32_t frameIndex)
{
    RenderTargetBinding binding;
    binding.color[0] = color;
    binding.colorCount = 1;
    binding.depth = depth;
    binding.mipLevel = 0;
    binding.cubeFace = 0;
    SetRenderTargets(binding);
    m_FrameIndex = frameIndex;
    MetalBeginConstantFrame(frameIndex);
}

void GfxDeviceMetal::BeginFrame()
{
    // BeginFrame may run several times in one frame; the shell's callback runs once per frame
    // index.
    if (m_FrameIndex != m_FrameStarted)
    {
        if (gServices.startFrameRenderingOnDisplays != nullptr)
        {
            gServices.startFrameRenderingOnDisplays();
        }
        // Read after the callback: if the callback leads to StartFrame and changes the index, the
        // new index is the one recorded as started.
        m_FrameStarted = m_FrameIndex;
    }
    m_InsideFrame = true;
    MetalEnsureCommandBuffer();
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentFrame()
{
    // Closes the encoder and adds the mip generation to the command buffer before the shell
    // presents. The state is invalidated afterwards because the next pass gets a new encoder.
    MetalEndRenderPass();
    if (gServices.present != nullptr)
    {
        gServices.present();
    }
    InvalidateState();
}

// ---- read-back and copy ----

void GfxDeviceMetal::SuspendPassForCopy()
{
    for (MetalSurfaceRecord* surface : {gState.active.color[0], gState.active.depth})
    {
        if (surface != nullptr)
        {
            surface->loadAction = 0;
            surface->storeAction = 0;
        }
    }
    EndEncoderOnly();
}

// Copies a rectangle of a colour surface to memory, tightly packed, with its rows in texture
// order. It fails only before touching the pass, so on false the caller can simply return. On true
// the command buffer is spent, and the caller must call ResetPassAfterReadback(true).
bool GfxDeviceMetal::MetalReadbackPixels(MetalSurfaceRecord* surface, int32_t x, int32_t y, int32_t width,
                                         int32_t height, std::vector<uint8_t>& pixels, int32_t& format)
{
    Texture* texture = surface == nullptr                     ? nullptr
                       : surface->secondaryTexture != nullptr ? surface->secondaryTexture
                                                              : surface->primaryTexture;
    if (texture == nullptr ||
        !RectInside(x, y, width, height, int32_t(texture->GetWidth()), int32_t(texture->GetHeight())))
    {
        return false;
    }
    // Noted before the pass is suspended: the mips are refreshed only if this call cut off an open
    // pass, whose normal ending would have done it.
    const bool wasEncoding = gState.passState == MetalPassState::Encoding;
    SuspendPassForCopy();
    if (wasEncoding)
    {
        GenerateMipsOfColorZero(gState.commandBuffer);
    }
    if (gState.commandBuffer != nullptr)
    {
        // GetBytes reads on the CPU and does not wait for the GPU, so all recorded drawing has to
        // be finished first. This stalls the calling thread.
        gState.commandBuffer->Commit();
        gState.commandBuffer->WaitUntilCompleted();
    }
    const uint32_t bytesPerPixel = BytesPerPixel(texture->GetPixelFormat());
    format = ReadbackFormatFor(texture->GetPixelFormat());
    pixels.assign(size_t(width) * height * bytesPerPixel, 0);
    Region region;
    // `y` counts from the bottom while Metal's rows start at the top. With a texture 480 high, y =
    // 0 and height = 100 start at row 380.
    region.origin = {uint32_t(x), uint32_t(int32_t(texture->GetHeight()) - y - height), 0};
    region.size = {uint32_t(width), uint32_t(height), 1};
    texture->GetBytes(pixels.data(), size_t(width) * bytesPerPixel, region, 0);
    return true;
}

// Leaves the pass pending so the next draw reopens it on the same targets. Pass true after the
// command buffer was committed, and false when the copy was only encoded into it and recording can
// go on.
void GfxDeviceMetal::ResetPassAfterReadback(bool newCommandBuffer)
{
    if (newCommandBuffer)
    {
        ReplaceCommandBuffer();
    }
    gState.passState = MetalPassState::PassPending;
    InvalidateState();
}

namespace
{
// One pixel of a read-back format as RGBA floats, and the image formats written from them.
void DecodeReadback(int32_t format, const uint8_t* p, float out[4])
{
    // Channels the format lacks keep these defaults: an RG pixel decodes with blue 0 and alpha 1,
    // and an alpha-only pixel with black colour.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    switch (format)
    {
        case kFormatAlpha8:
            out[3] = p[0] / 255.0f;
            break;
        case kFormatBGRA32:
            out[0] = p[2] / 255.0f;
            out[1] = p[1] / 255.0f;
            out[2] = p[0] / 255.0f;
            out[3] = p[3] / 255.0f;
            break;
        case kFormatRHalf:
        case kFormatRGHalf:
        case kFormatRGBAHalf:
        {
            const int count = format == kFormatRHalf ? 1 : format == kFormatRGHalf ? 2 : 4;
            for (int i = 0; i < count; ++i)
            {
                uint16_t h;
                // Copied bytewise because the pixel pointer need not be aligned for a 16-bit read.
                std::memcpy(&h, p + 2 * i, 2);
                out[i] = HalfToFloat(h);
            }
            break;
        }
        case kFormatRFloat:
        case kFormatRGFloat:
        case kFormatRGBAFloat:
        {
            const int count = format == kFormatRFloat ? 1 : format == kFormatRGFloat ? 2 : 4;
            std::memcpy(out, p, size_t(count) * 4);
            break;
        }
        default:
            for (int i = 0; i < 4; ++i)
            {
                out[i] = p[i] / 255.0f;
            }
            break;
    }
}

// These sizes have to agree with what DecodeReadback reads and EncodeImage writes. The default of
// 4 covers RGBA32 and BGRA32.
int32_t ImageBytesPerPixel(int32_t format)
{
    switch (format)
    {
        case kFormatAlpha8:
            return 1;
        case kFormatRHalf:
            return 2;
        case kFormatRGHalf:
        case kFormatRFloat:
            return 4;
        case kFormatRGBAHalf:
        case kFormatRGFloat:
            return 8;
        case kFormatRGBAFloat:
            return 16;
        default:
            return 4;
    }
}

// The reverse of DecodeReadback: channels the format lacks are dropped. 8-bit channels are clamped
// to 0..1, while half and float channels keep values outside that range.
void EncodeImage(int32_t format, const float in[4], uint8_t* p)
{
    auto unorm = [](float v)
    {
        // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. It also brings a
        // decoded byte back unchanged, where plain truncation could lose one to rounding error.
        return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    switch (format)
    {
        case kFormatAlpha8:
            p[0] = unorm(in[3]);
            break;
        case kFormatBGRA32:
            p[0] = unorm(in[2]);
            p[1] = unorm(in[1]);
            p[2] = unorm(in[0]);
            p[3] = unorm(in[3]);
            break;
        case kFormatRHalf:
        case kFormatRGHalf:
        case kFormatRGBAHalf:
        {
            const int count = format == kFormatRHalf ? 1 : format == kFormatRGHalf ? 2 : 4;
            for (int i = 0; i < count; ++i)
            {
                const uint16_t h = FloatToHalf(in[i]);
                std::memcpy(p + 2 * i, &h, 2);
            }
            break;
        }
        case kFormatRFloat:
        case kFormatRGFloat:
        case kFormatRGBAFloat:
        {
            const int count = format == kFormatRFloat ? 1 : format == kFormatRGFloat ? 2 : 4;
            std::memcpy(p, in, size_t(count) * 4);
            break;
        }
        default:
            for (int i = 0; i < 4; ++i)
            {
                p[i] = unorm(in[i]);
            }
            break;
    }
}

// Rows arrive top first; the image wants them bottom first, converted into its format.
void WriteFlipped(const std::vector<uint8_t>& pixels, int32_t sourceFormat, int32_t width, int32_t height,
                  GfxReadbackImage& image, int32_t destinationX, int32_t destinationY)
{
    const int32_t sourceBytes = ImageBytesPerPixel(sourceFormat);
    const int32_t targetBytes = ImageBytesPerPixel(image.format);
    for (int32_t row = 0; row < height; ++row)
    {
        // With height 3, image row 0 reads source row 2 and image row 2 reads source row 0. Source
        // rows are packed, whereas the image steps by its own rowBytes.
        const uint8_t* in = pixels.data() + size_t(height - 1 - row) * width * sourceBytes;
        uint8_t* out = image.pixels + size_t(destinationY + row) * image.rowBytes + size_t(destinationX) * targetBytes;
        for (int32_t column = 0; column < width; ++column)
        {
            float value[4];
            DecodeReadback(sourceFormat, in + size_t(column) * sourceBytes, value);
            EncodeImage(image.format, value, out + size_t(column) * targetBytes);
        }
    }
}

// WriteFlipped does no bounds checks of its own, so this has to pass before it runs. The row size
// is computed in 64 bits because width times 16 bytes can exceed 32 bits.
bool ImageHolds(const GfxReadbackImage& image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return image.pixels != nullptr && RectInside(x, y, width, height, image.width, image.height) &&
           int64_t(image.rowBytes) >= int64_t(image.width) * ImageBytesPerPixel(image.format);
}
} // namespace

bool GfxDeviceMetal::ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image)
{
    // A copy with the format forced to RGBA32. Its pixel pointer is the caller's, so the result
    // lands in the caller's memory, while the format field of `image` stays as it was.
    GfxReadbackImage target = image;
    target.format = kFormatRGBA32;
    // Checked before the read-back, so a destination that is too small costs neither a GPU stall
    // nor the open pass.
    if (!ImageHolds(target, 0, 0, width, height))
    {
        return false;
    }
    std::vector<uint8_t> pixels;
    int32_t format = 0;
    if (!MetalReadbackPixels(&gState.backBufferColor, x, y, width, height, pixels, format))
    {
        return false;
    }
    WriteFlipped(pixels, format, width, height, target, 0, 0);
    ResetPassAfterReadback(true);
    return true;
}

bool GfxDeviceMetal::ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t destinationX, int32_t destinationY)
{
    if (!ImageHolds(destination, destinationX, destinationY, width, height))
    {
        return false;
    }
    std::vector<uint8_t> pixels;
    int32_t format = 0;
    // Reads the bound colour 0, not necessarily the back buffer. With no target bound the surface
    // is null and the read fails. Unlike ReadbackImage, the pixels are converted to the format the
    // destination names.
    if (!MetalReadbackPixels(gState.active.color[0], x, y, width, height, pixels, format))
    {
        return false;
    }
    WriteFlipped(pixels, format, width, height, destination, destinationX, destinationY);
    ResetPassAfterReadback(true);
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceRef color, RenderSurfaceRef /*depth*/, int32_t x, int32_t y,
                                           int32_t width, int32_t height)
{
    auto* destination = static_cast<MetalSurfaceRecord*>(color);
    MetalSurfaceRecord* active = gState.active.color[0];
    // Needs an open encoder, that is, a pass that has actually begun on the active target.
    if (gState.encoder == nullptr || destination == nullptr || destination->primaryTexture == nullptr ||
        active == nullptr)
    {
        return;
    }
    Texture* source = active->secondaryTexture != nullptr ? active->secondaryTexture : active->primaryTexture;
    Texture* target = destination->primaryTexture;
    if (source == nullptr ||
        !RectInside(x, y, width, height, int32_t(source->GetWidth()), int32_t(source->GetHeight())) ||
        !RectInside(0, 0, width, height, int32_t(target->GetWidth()), int32_t(target->GetHeight())))
    {
        return;
    }
    // Equal formats can be copied on the GPU inside the current command buffer, in order with the
    // draws around it and without waiting. Different formats take the slower way through memory
    // below.
    if (source->GetPixelFormat() == target->GetPixelFormat())
    {
        SuspendPassForCopy();
        BlitCommandEncoder* blit = gState.commandBuffer->BlitCommandEncoderMake();
        blit->CopyFromTexture(source, 0, 0, Origin{uint32_t(x), uint32_t(y), 0},
                              Size{uint32_t(width), uint32_t(height), 1}, target, 0, 0, Origin{});
        blit->EndEncoding();
        blit->Release();
        // The buffer has not been committed, so recording continues in it.
        ResetPassAfterReadback(false);
        return;
    }
    std::vector<uint8_t> pixels;
    int32_t format = 0;
    if (!MetalReadbackPixels(active, x, y, width, height, pixels, format))
    {
        return;
    }
    // Converted to half floats, rows as read (top first), into the destination at (0, 0).
    const int32_t sourceBytes = ImageBytesPerPixel(format);
    // Eight bytes per pixel: four channels of two bytes. The destination texture has to have that
    // layout for the upload below.
    std::vector<uint8_t> half(size_t(width) * height * 8);
    for (size_t i = 0; i < size_t(width) * height; ++i)
    {
        float value[4];
        DecodeReadback(format, pixels.data() + i * sourceBytes, value);
        EncodeImage(kFormatRGBAHalf, value, half.data() + i * 8);
    }
    Region region;
    region.size = {uint32_t(width), uint32_t(height), 1};
    // Writes from the CPU at once, not as part of a command buffer. The read-back has already
    // waited for the earlier drawing, so draws recorded after this see the new contents.
    target->ReplaceRegion(region, 0, 0, half.data(), size_t(width) * 8, 0);
    ResetPassAfterReadback(true);
}
