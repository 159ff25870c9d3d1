/*
 * Carries out the engine's device calls on OpenGL ES and keeps a copy of the GL state, so that
 * calls for unchanged state can be skipped. State descriptions are interned into records, and
 * equal descriptions share a pointer. The Set methods adapt a record to the render target and the
 * overrides; the Apply methods compare it with the cached one and issue GL calls. Render targets
 * are requested first and bound late through m_Targets, so clears, grabs and plugin rendering
 * apply the pending bind before they go on. When outside code has changed GL state,
 * InvalidateState must bring cache and context together again.
 */
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GLESPlatform.h"
#include "Runtime/GfxDevice/OpenGLES/GlesApiFilters.h"
#include "Runtime/GfxDevice/OpenGLES/GlesDebugLabels.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesRenderTargets.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureFormats.h"
#include "Runtime/GfxDevice/OpenGLES/GlesTextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES/TransformFeedbackSkinPoseBuffer.h"
#include "Runtime/GfxDevice/OpenGLES/TransformFeedbackSkinning.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
const GfxDeviceCapsGLES& CapsGLES()
{
    return GetGraphicsCaps().gles;
}

BlendStateDesc DefaultBlendDescGLES()
{
    return BlendStateDesc();
}

// Adapter with the plain int parameter that the label code's lookup pointer takes.
uint32_t LookupTextureNameGLES(int32_t texture)
{
    return GetTextureIdMap().Lookup(TextureID(texture));
}
} // namespace

// The state-cache and constant-buffer globals are set first, so that code reached from the rest of
// the constructor finds this device's. A GL context must already be current, because
// ResetStateCache issues GL calls.
GfxDeviceGLES::GfxDeviceGLES()
{
    gGlesStateCache = &m_State;
    gGlesConstantBuffers = &m_ConstantBuffers;

    m_Targets = std::make_unique<GlesRenderTargetState>(*this);
    // Labels of textures and render surfaces find the GL texture through the texture-id map.
    SetGlesTextureNameLookup(&LookupTextureNameGLES);
    m_BackBufferColor = &m_Targets->BackColor();
    m_BackBufferDepth = &m_Targets->BackDepth();
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();

    GfxDeviceReset();

    // Both shared records are interned before the first ResetStateCache, which stores depthOff as
    // the current depth state. noColor is what SetBlendState falls back to when no colour channel
    // is written.
    DepthStateDesc depthOff;
    depthOff.depthWrite = 0;
    depthOff.depthFunc = kFuncDisabled;
    m_State.depthOff = InternDepth(depthOff);
    BlendStateDesc noColor;
    noColor.renderTargetWriteMask = 0;
    m_State.noColor = InternBlend(noColor);
    ResetStateCache();

    InvalidateState();

    m_IsThreadable = true;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    ReleaseSkinningPrograms();
    ReleaseDeviceBuffers();
    // The dynamic buffer deletes its buffers through this device, so it goes while the device is whole.
    DeleteDynamicVBO();
    // Released buffers wait in the process-wide pool; their GL names belong to this device's context,
    // so a device made later (on a new context) must never be handed one.
    BufferPoolGLES::Get().DeleteAll();
    m_Declarations.Clear();
    ResetProgramBinding();
    ClearFixedFunctionCachesGLES();
    m_ConstantBuffers.Clear();
    // The globals are cleared only while they still point here. A device constructed in the
    // meantime has put its own pointers in them, and those must stay.
    if (gGlesConstantBuffers == &m_ConstantBuffers)
    {
        gGlesConstantBuffers = nullptr;
    }
    if (gGlesStateCache == &m_State)
    {
        gGlesStateCache = nullptr;
    }
}

// Allocation and release have to name the same memory label, so a change to one goes with a change
// to the other.
void* GfxDeviceGLES::operator new(size_t size)
{
    return MemAllocLabelled(size, kMemGfxDevice, 16, __FILE__, __LINE__);
}

void GfxDeviceGLES::operator delete(void* memory)
{
    MemFreeLabelled(memory, kMemGfxDevice);
}

// ---- interning ----

const DeviceBlendStateGLES* GfxDeviceGLES::InternBlend(const BlendStateDesc& desc)
{
    // Looks the description up and adds a record with its GL values only when it is new. Equal
    // descriptions therefore give one pointer, and the Apply methods rely on that when they
    // compare pointers. Records are handed out by address, so entries must not be moved or erased
    // while the cache or a caller holds one.
    auto found = m_State.blendStates.find(desc);
    if (found != m_State.blendStates.end())
    {
        return &found->second;
    }
    DeviceBlendStateGLES state;
    state.sourceState = desc;
    state.srcColor = GetGLBlendFactor(desc.srcBlend);
    state.dstColor = GetGLBlendFactor(desc.dstBlend);
    state.srcAlpha = GetGLBlendFactor(desc.srcBlendAlpha);
    state.dstAlpha = GetGLBlendFactor(desc.dstBlendAlpha);
    state.colorOp = GetGLBlendOp(desc.blendOp);
    state.alphaOp = GetGLBlendOp(desc.blendOpAlpha);
    state.alphaFunc = GetGLCompareFunction(desc.alphaTest);
    return &m_State.blendStates.emplace(desc, state).first->second;
}

const DeviceDepthStateGLES* GfxDeviceGLES::InternDepth(const DepthStateDesc& desc)
{
    const uint16_t function = GetGLCompareFunction(desc.depthFunc);
    // The key packs write flag, compare code and GL function into separate bit ranges: 1, 4 and
    // 0x0203 give 0x02030401. The first two have to fit in a byte each, or different states could
    // share a key.
    const uint32_t key = uint32_t(desc.depthWrite) | (uint32_t(desc.depthFunc) << 8) | (uint32_t(function) << 16);
    auto found = m_State.depthStates.find(key);
    if (found != m_State.depthStates.end())
    {
        return &found->second;
    }
    DeviceDepthStateGLES state;
    state.sourceState = desc;
    state.depthFunc = function;
    return &m_State.depthStates.emplace(key, state).first->second;
}

const DeviceStencilStateGLES* GfxDeviceGLES::InternStencil(const StencilStateDesc& desc)
{
    auto found = m_State.stencilStates.find(desc);
    if (found != m_State.stencilStates.end())
    {
        return &found->second;
    }
    DeviceStencilStateGLES state;
    state.sourceState = desc;
    state.funcFront = GetGLCompareFunction(desc.stencilFuncFront);
    state.passFront = GetGLStencilOp(desc.stencilPassOpFront);
    state.failFront = GetGLStencilOp(desc.stencilFailOpFront);
    state.zFailFront = GetGLStencilOp(desc.stencilZFailOpFront);
    state.funcBack = GetGLCompareFunction(desc.stencilFuncBack);
    state.passBack = GetGLStencilOp(desc.stencilPassOpBack);
    state.failBack = GetGLStencilOp(desc.stencilFailOpBack);
    state.zFailBack = GetGLStencilOp(desc.stencilZFailOpBack);
    return &m_State.stencilStates.emplace(desc, state).first->second;
}

const DeviceRasterStateGLES* GfxDeviceGLES::InternRaster(const RasterStateDesc& desc)
{
    auto found = m_State.rasterStates.find(desc);
    if (found != m_State.rasterStates.end())
    {
        return &found->second;
    }
    DeviceRasterStateGLES state;
    state.sourceState = desc;
    return &m_State.rasterStates.emplace(desc, state).first->second;
}

const InternedBlendState* GfxDeviceGLES::CreateBlendState(const BlendStateDesc& state)
{
    return InternBlend(state);
}

const InternedDepthState* GfxDeviceGLES::CreateDepthState(const DepthStateDesc& state)
{
    return InternDepth(state);
}

const InternedStencilState* GfxDeviceGLES::CreateStencilState(const StencilStateDesc& state)
{
    return InternStencil(state);
}

const InternedRasterState* GfxDeviceGLES::CreateRasterState(const RasterStateDesc& state)
{
    return InternRaster(state);
}

// ---- reset ----

void GfxDeviceGLES::ResetStateCache()
{
    // Cache entries and GL values are set side by side, because the Apply methods skip a call when
    // the cache says the value is already there. A default changed on one side only would leave GL
    // different from the cache until that value next changes.
    for (GlesStateCache::TextureUnit& unit : m_State.textureUnits)
    {
        unit = GlesStateCache::TextureUnit();
    }
    // The -1 values here and below match no unit index and no usual reference, so the next request
    // counts as a change.
    m_State.activeTextureUnit = -1;
    m_State.unitsInUse = 0;
    m_State.combinerStages = 0;
    m_State.program = 0;
    m_State.fixedFunction = FixedFunctionStateGLES();
    m_State.stencilRef = -1;
    m_State.alphaRef = -1.0f;
    m_State.oddNegativeScale = false;

    // depthOff stands for test disabled and writes off. The function sent here has no effect while
    // the test is off, and ApplyDepthState sends a new one when it enables the test.
    m_State.depth = m_State.depthOff;
    gGles.glDepthFunc(GL_NEVER);
    gGles.glDisable(GL_DEPTH_TEST);
    gGles.glDepthMask(GL_FALSE);

    m_State.blend = InternBlend(DefaultBlendDescGLES());
    gGles.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gGles.glDisable(GL_BLEND);
    gGles.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gGles.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    if (CapsGLES().hasAlphaTestQCOM)
    {
        gGles.glDisable(GL_ALPHA_TEST_QCOM);
    }

    m_State.stencil = InternStencil(StencilStateDesc());
    gGles.glDisable(GL_STENCIL_TEST);
    for (GLenum face : {GLenum(GL_FRONT), GLenum(GL_BACK)})
    {
        gGles.glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        gGles.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gGles.glStencilMask(255);

    // The default raster state culls back faces. The requested record is reset as well, since
    // SetForcedCullMode later applies it again.
    RasterStateDesc raster;
    raster.cullMode = kCullBack;
    m_State.raster = InternRaster(raster);
    m_RequestedRaster = m_State.raster;
    gGles.glCullFace(GL_BACK);
    gGles.glEnable(GL_CULL_FACE);
    gGles.glDisable(GL_POLYGON_OFFSET_FILL);

    m_State.scissorEnabled = false;
    gGles.glDisable(GL_SCISSOR_TEST);
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // Clockwise is front when flip and mirror agree: neither set gives GL_CW, one of them GL_CCW,
    // and both cancel out to GL_CW again.
    gGles.glFrontFace(m_FrontFaceFlip == m_State.oddNegativeScale ? GL_CW : GL_CCW);
}

// Makes the cache true again after GL changes it did not see. ResetStateCache clears
// oddNegativeScale, so ApplyFrontFace has to follow it to send the matching winding. World, view
// and projection are marked dirty together, and the built-in shader vectors go back to their
// defaults.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_State.transformDirty = kGlesTransformDirtyWorld | kGlesTransformDirtyView | kGlesTransformDirtyProjection;
    ResetStateCache();
    ResetProgramBinding();
    ApplyFrontFace();
    ResetApiFilterCaches();
    m_Targets->InvalidateState();

    Vector4f* vectors = m_BuiltinValues.vectors;
    const Vector4f one(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i)
    {
        vectors[kGlesVectorFrontMaterialFirst + i] = one;
    }
    vectors[kGlesVectorAlphaTestReference] = zero;
    vectors[kGlesVectorFogColor] = zero;
    vectors[kGlesVectorFogParams] = zero;
    vectors[kGlesVectorFFColor] = one;
    for (int i = 0; i < 4; ++i)
    {
        vectors[kGlesVectorTextureEnvColor0 + i] = zero;
        // Scale 1 and offset 0: the generated vertex text computes uv * xy + zw, so coordinates
        // pass through unchanged.
        vectors[kGlesVectorTextureST0 + i] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}

void GfxDeviceGLES::BeginPluginRendering()
{
    // Plugin code calls GL directly and draws into whatever framebuffer is bound, so a target that
    // is requested but still pending has to be bound now.
    ApplyPendingRenderTargets();
}

void GfxDeviceGLES::EndPluginRendering()
{
    // The plugin may have changed GL state behind the cache.
    InvalidateState();
}

// ---- render state ----

RenderSurfaceGLES* GfxDeviceGLES::RequestedColor() const
{
    // Requested is what callers last asked for, bound is what GL has now; the two can differ until
    // ApplyPendingRenderTargets runs.
    return m_Targets->RequestedColor();
}

RenderSurfaceGLES* GfxDeviceGLES::RequestedDepth() const
{
    return m_Targets->RequestedDepth();
}

RenderSurfaceGLES* GfxDeviceGLES::BoundColor() const
{
    return m_Targets->BoundColor();
}

RenderSurfaceGLES* GfxDeviceGLES::BoundDepth() const
{
    return m_Targets->BoundDepth();
}

RenderSurfaceGLES& GfxDeviceGLES::GetBackBufferColorGLES()
{
    return m_Targets->BackColor();
}

RenderSurfaceGLES& GfxDeviceGLES::GetBackBufferDepthGLES()
{
    return m_Targets->BackDepth();
}

// Adapts the blend record to the target before it is applied. It looks at the requested surface
// and not the bound one, because the bind may still be pending while the state is already meant
// for the new target.
void GfxDeviceGLES::SetBlendState(const InternedBlendState* state, float alphaRef)
{
    const DeviceBlendStateGLES* blend = static_cast<const DeviceBlendStateGLES*>(state);
    const RenderSurfaceGLES* color = RequestedColor();
    // A colour surface without storage cannot take colour, so the write mask is forced to 0 and
    // the rest of the description is kept.
    if (color != nullptr && color->noStorage)
    {
        if (blend->sourceState.renderTargetWriteMask != 0)
        {
            BlendStateDesc desc = blend->sourceState;
            desc.renderTargetWriteMask = 0;
            blend = InternBlend(desc);
        }
    }
    else if (blend->sourceState.renderTargetWriteMask == 0)
    {
        // With no channel written the blend factors have no effect, so such states collapse to
        // noColor. An alpha test still decides which fragments reach depth and stencil, so it is
        // carried over into a variant of noColor.
        if (blend->sourceState.alphaTest == kFuncDisabled)
        {
            blend = m_State.noColor;
        }
        else
        {
            BlendStateDesc desc = m_State.noColor->sourceState;
            desc.alphaTest = blend->sourceState.alphaTest;
            blend = InternBlend(desc);
        }
    }
    // A greater-than test against 0.01 or less rejects next to nothing. Where the caps ask for it
    // such a test is dropped: reference 0.005 loses the test, 0.5 keeps it.
    if (CapsGLES().dropTrivialAlphaTest && blend->sourceState.alphaTest == kFuncGreater && alphaRef <= 0.01f)
    {
        BlendStateDesc desc = blend->sourceState;
        desc.alphaTest = kFuncDisabled;
        blend = InternBlend(desc);
    }
    ApplyBlendState(blend, alphaRef);
}

// Sends the difference between the cached record and the new one. The alpha reference is not part
// of the record, so it is compared and stored on its own: the same record with another reference
// still gets past the early return.
void GfxDeviceGLES::ApplyBlendState(const DeviceBlendStateGLES* state, float alphaRef)
{
    const DeviceBlendStateGLES* old = m_State.blend;
    if (state == old && alphaRef == m_State.alphaRef)
    {
        return;
    }
    if (state != old)
    {
        m_State.blend = state;
        const uint32_t mask = state->sourceState.renderTargetWriteMask;
        if (old == nullptr || mask != old->sourceState.renderTargetWriteMask)
        {
            // Bit 8 is red, 4 green, 2 blue and 1 alpha, so mask 14 writes colour without alpha.
            gGles.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        }
        const bool oldBlends = old != nullptr && old->Blends();
        if (state->Blends())
        {
            if (!oldBlends)
            {
                gGles.glEnable(GL_BLEND);
            }
            // While blending is off no factors or equations are sent, so the old record's values
            // may never have reached GL. Turning it on therefore sends both, even if the two
            // records agree.
            if (!oldBlends || old->srcColor != state->srcColor || old->dstColor != state->dstColor ||
                old->srcAlpha != state->srcAlpha || old->dstAlpha != state->dstAlpha)
            {
                gGles.glBlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
            }
            if (!oldBlends || old->colorOp != state->colorOp || old->alphaOp != state->alphaOp)
            {
                const auto isMinMax = [](uint16_t op)
                {
                    return op == GL_MIN || op == GL_MAX;
                };
                // Where min and max are not supported, an equation with either of them is not sent
                // and GL keeps the one before.
                if (GetGraphicsCaps().hasBlendMinMax || (!isMinMax(state->colorOp) && !isMinMax(state->alphaOp)))
                {
                    gGles.glBlendEquationSeparate(state->colorOp, state->alphaOp);
                }
            }
        }
        else if (oldBlends)
        {
            gGles.glDisable(GL_BLEND);
        }
    }
    const bool functionChanged = old == nullptr || old->sourceState.alphaTest != state->sourceState.alphaTest;
    // Where the extension exists, the alpha test runs as GL state. glAlphaFuncQCOM takes function
    // and reference together, so a new reference alone also needs the call.
    if (CapsGLES().hasAlphaTestQCOM && gGlesExt.glAlphaFuncQCOM != nullptr &&
        (functionChanged || alphaRef != m_State.alphaRef))
    {
        if (state->sourceState.alphaTest != kFuncDisabled)
        {
            gGlesExt.glAlphaFuncQCOM(state->alphaFunc, alphaRef);
            gGles.glEnable(GL_ALPHA_TEST_QCOM);
        }
        else
        {
            gGles.glDisable(GL_ALPHA_TEST_QCOM);
        }
    }
    m_State.alphaRef = alphaRef;
}

void GfxDeviceGLES::SetDepthState(const InternedDepthState* state)
{
    const DeviceDepthStateGLES* depth = static_cast<const DeviceDepthStateGLES*>(state);
    const RenderSurfaceGLES* surface = RequestedDepth();
    // A depth surface without storage has nothing to test against or write to, so depthOff
    // replaces whatever was asked for.
    if (surface != nullptr && surface->noStorage)
    {
        depth = m_State.depthOff;
    }
    ApplyDepthState(depth);
}

void GfxDeviceGLES::ApplyDepthState(const DeviceDepthStateGLES* state)
{
    const DeviceDepthStateGLES* old = m_State.depth;
    if (state == old)
    {
        return;
    }
    m_State.depth = state;
    // 0xFF stands for an unknown previous function, so that a null old record counts as a change.
    const uint8_t oldFunction = old != nullptr ? old->sourceState.depthFunc : uint8_t(0xFF);
    if (oldFunction != state->sourceState.depthFunc)
    {
        if (state->sourceState.depthFunc == kFuncDisabled)
        {
            gGles.glDisable(GL_DEPTH_TEST);
        }
        else
        {
            // The enable is sent only when the test was off; a change between two functions sends
            // glDepthFunc alone.
            if (oldFunction == kFuncDisabled || old == nullptr)
            {
                gGles.glEnable(GL_DEPTH_TEST);
            }
            gGles.glDepthFunc(state->depthFunc);
        }
    }
    if (old == nullptr || old->sourceState.depthWrite != state->sourceState.depthWrite)
    {
        gGles.glDepthMask(state->sourceState.depthWrite != 0 ? GL_TRUE : GL_FALSE);
    }
}

void GfxDeviceGLES::SetStencilState(const InternedStencilState* state, int32_t stencilRef)
{
    ApplyStencilState(static_cast<const DeviceStencilStateGLES*>(state), stencilRef);
}

// Unlike blend and depth, stencil is sent whole when the record or the reference changes, with no
// comparison per field. Reference and read mask go to GL in one call with the function, so a new
// reference alone needs it too.
void GfxDeviceGLES::ApplyStencilState(const DeviceStencilStateGLES* state, int32_t stencilRef)
{
    if (state == m_State.stencil && stencilRef == m_State.stencilRef)
    {
        return;
    }
    const StencilStateDesc& desc = state->sourceState;
    if (desc.stencilEnable != 0)
    {
        gGles.glEnable(GL_STENCIL_TEST);
    }
    else
    {
        gGles.glDisable(GL_STENCIL_TEST);
    }
    if (GetGraphicsCaps().hasStencil)
    {
        gGles.glStencilFuncSeparate(GL_FRONT, state->funcFront, stencilRef, desc.readMask);
        gGles.glStencilOpSeparate(GL_FRONT, state->failFront, state->zFailFront, state->passFront);
        gGles.glStencilFuncSeparate(GL_BACK, state->funcBack, stencilRef, desc.readMask);
        gGles.glStencilOpSeparate(GL_BACK, state->failBack, state->zFailBack, state->passBack);
    }
    else
    {
        gGles.glStencilFunc(state->funcFront, stencilRef, desc.readMask);
        gGles.glStencilOp(state->failFront, state->zFailFront, state->passFront);
    }
    gGles.glStencilMask(desc.writeMask);
    m_State.stencil = state;
    m_State.stencilRef = stencilRef;
}

void GfxDeviceGLES::SetRasterState(const InternedRasterState* state)
{
    const DeviceRasterStateGLES* raster = static_cast<const DeviceRasterStateGLES*>(state);
    // The caller's record is kept before the overrides are added, so SetForcedCullMode can start
    // from it again and lifting the override brings the caller's cull mode back.
    m_RequestedRaster = raster;
    // Each override is interned as a description of its own, so the caller's record is not
    // altered. The global bias is added first and the forced cull mode goes on top. A depth bias
    // of 2 with a global 1.5 gives 3, since the sum is cut to an integer.
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        RasterStateDesc desc = raster->sourceState;
        desc.depthBias = int32_t(float(desc.depthBias) + m_GlobalDepthBias);
        desc.slopeScaledDepthBias += m_GlobalSlopeDepthBias;
        raster = InternRaster(desc);
    }
    if (m_ForcedCullMode != kCullUnknown)
    {
        RasterStateDesc desc = raster->sourceState;
        desc.cullMode = m_ForcedCullMode;
        raster = InternRaster(desc);
    }
    ApplyRasterState(raster);
}

void GfxDeviceGLES::ApplyRasterState(const DeviceRasterStateGLES* state)
{
    const DeviceRasterStateGLES* old = m_State.raster;
    if (state == old)
    {
        return;
    }
    m_State.raster = state;
    const RasterStateDesc& desc = state->sourceState;
    if (old == nullptr || old->sourceState.cullMode != desc.cullMode)
    {
        switch (desc.cullMode)
        {
            case kCullOff:
                gGles.glDisable(GL_CULL_FACE);
                break;
            case kCullFront:
                gGles.glCullFace(GL_FRONT);
                gGles.glEnable(GL_CULL_FACE);
                break;
            case kCullBack:
                gGles.glCullFace(GL_BACK);
                gGles.glEnable(GL_CULL_FACE);
                break;
            default:
                break;
        }
    }
    // glPolygonOffset takes the slope factor first and the constant units second. The offset is
    // enabled only while at least one of the two is not 0.
    if (old == nullptr || old->sourceState.depthBias != desc.depthBias ||
        old->sourceState.slopeScaledDepthBias != desc.slopeScaledDepthBias)
    {
        gGles.glPolygonOffset(desc.slopeScaledDepthBias, float(desc.depthBias));
        if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f)
        {
            gGles.glEnable(GL_POLYGON_OFFSET_FILL);
        }
        else
        {
            gGles.glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
}

void GfxDeviceGLES::SetForcedCullMode(int32_t mode)
{
    if (mode == m_ForcedCullMode)
    {
        return;
    }
    m_ForcedCullMode = mode;
    // The forced mode is used only inside SetRasterState, so the last request is run through it
    // again to take effect now.
    if (m_RequestedRaster != nullptr)
    {
        SetRasterState(m_RequestedRaster);
    }
}

void GfxDeviceGLES::SetFrontFaceFlip(bool flip)
{
    if (flip == m_FrontFaceFlip)
    {
        return;
    }
    m_FrontFaceFlip = flip;
    ApplyFrontFace();
}

// A mirrored transform turns the winding of its triangles round, so the front face is swapped to
// keep culling the intended side.
void GfxDeviceGLES::SetOddNegativeScale(bool mirror)
{
    if (mirror == m_State.oddNegativeScale)
    {
        return;
    }
    m_State.oddNegativeScale = mirror;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

// Nothing is stored, so GetSRGBWrite answers false whatever was set.
void GfxDeviceGLES::SetSRGBWrite(bool) {}

bool GfxDeviceGLES::GetSRGBWrite()
{
    return false;
}

// OpenGL ES has no polygon mode for lines, so the request is dropped and GetWireframe answers
// false.
void GfxDeviceGLES::SetWireframe(bool) {}

bool GfxDeviceGLES::GetWireframe() const
{
    return false;
}

// ---- clears and render targets ----

void GfxDeviceGLES::ApplyPendingRenderTargets()
{
    m_Targets->ApplyPendingRenderTargets();
}

// glClear works on the bound framebuffer, so the pending targets are bound first, and the bound
// surfaces, not the requested ones, decide what can be cleared. A surface that is null or has no
// storage drops its part, and stencil goes by the depth surface.
void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    m_Targets->NoteClear();
    ApplyPendingRenderTargets();
    const RenderSurfaceGLES* boundColor = BoundColor();
    const RenderSurfaceGLES* boundDepth = BoundDepth();
    const bool depthStorage = boundDepth != nullptr && !boundDepth->noStorage;
    ClearBuffersGLES((clearFlags & kClearColor) != 0 && boundColor != nullptr && !boundColor->noStorage,
                     (clearFlags & kClearDepth) != 0 && depthStorage, (clearFlags & kClearStencil) != 0 && depthStorage,
                     color, stencil, depth);
}

// glClear obeys the colour, depth and stencil write masks, so the mask of each buffer to clear is
// opened first. This goes through the Apply methods so that the cache stays true; the opened masks
// remain until another state is applied. With all three flags false no GL call is made.
void GfxDeviceGLES::ClearBuffersGLES(bool clearColor, bool clearDepth, bool clearStencil, const float color[4],
                                     int32_t stencil, float depth)
{
    GLbitfield mask = 0;
    if (clearColor)
    {
        BlendStateDesc desc = m_State.blend->sourceState;
        desc.renderTargetWriteMask = 15;
        ApplyBlendState(InternBlend(desc), m_State.alphaRef);
        gGles.glClearColor(color[0], color[1], color[2], color[3]);
        mask |= GL_COLOR_BUFFER_BIT;
        if (CapsGLES().hasNVCoverageSample)
        {
            mask |= GL_COVERAGE_BUFFER_BIT_NV;
        }
    }
    if (clearDepth)
    {
        DepthStateDesc desc = m_State.depth->sourceState;
        // Only the write flag changes: a clear needs the depth mask, not the depth test.
        desc.depthWrite = 1;
        ApplyDepthState(InternDepth(desc));
        gGles.glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
    {
        StencilStateDesc desc = m_State.stencil->sourceState;
        desc.writeMask = 255;
        ApplyStencilState(InternStencil(desc), m_State.stencilRef);
        gGles.glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask != 0)
    {
        gGles.glClear(mask);
    }
}

RenderSurfaceRef GfxDeviceGLES::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, int32_t depth, int32_t dimension,
                                                         int32_t format, uint32_t flags)
{
    GlesSurfaceRequest request;
    request.width = width;
    request.height = height;
    request.samples = samples;
    request.depth = depth;
    return CreateColorSurfaceGLES(format, texture, 0, dimension, flags, request);
}

RenderSurfaceRef GfxDeviceGLES::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                         int32_t samples, int32_t dimension, int32_t depthFormat,
                                                         uint32_t flags)
{
    GlesSurfaceRequest request;
    request.width = width;
    request.height = height;
    request.samples = samples;
    return CreateDepthSurfaceGLES(depthFormat, texture, 0, dimension, flags, request);
}

// Null and back buffers are left alone; the back surfaces come from m_Targets. For others,
// m_Targets is told to forget the surface before the record is destroyed, and the caller's handle
// is set to null so that it cannot be used again.
void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceRef& surface)
{
    if (surface == nullptr || surface->backBuffer)
    {
        return;
    }
    RenderSurfaceGLES* record = static_cast<RenderSurfaceGLES*>(surface);
    m_Targets->ForgetSurface(record);
    DestroySurfaceGLES(record);
    surface = nullptr;
}

void GfxDeviceGLES::SetRenderTargets(const RenderTargetBinding& binding)
{
    m_Targets->SetRenderTargets(binding);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination)
{
    m_Targets->ResolveColorSurface(source, destination);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceRef& surface)
{
    m_Targets->DiscardContents(surface);
}

RenderSurfaceRef GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index) const
{
    // An index outside the requested count or the array gives null, so index 1 with one colour
    // target is null.
    const RenderTargetBinding& requested = m_Targets->Requested();
    return index >= 0 && index < requested.colorCount && index < kMaxColorRenderTargets ? requested.color[index]
                                                                                        : nullptr;
}

RenderSurfaceRef GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return m_Targets->Requested().depth;
}

int32_t GfxDeviceGLES::GetActiveRenderColorSurfaceCount() const
{
    return m_Targets->Requested().colorCount;
}

void GfxDeviceGLES::SetSurfaceFlags(RenderSurfaceRef, int32_t, int32_t) {}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceRef, RenderSurfaceRef depth)
{
    ApplyPendingRenderTargets();
    ResolveDepthGLES(static_cast<RenderSurfaceGLES*>(depth));
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceRef surface, const char* name)
{
    if (const RenderSurfaceGLES* record = static_cast<const RenderSurfaceGLES*>(surface))
    {
        SetRenderSurfaceDebugLabelGLES(record->noStorage, record->textureID, record->renderbuffer, name);
    }
}

void GfxDeviceGLES::SetViewport(const int32_t rect[4])
{
    m_Targets->SetViewport(rect);
}

void GfxDeviceGLES::GetViewport(int32_t rect[4]) const
{
    m_Targets->GetViewport(rect);
}

void GfxDeviceGLES::SetScissorRect(const int32_t rect[4])
{
    // The enable is cached, the rectangle is not: it is handed on with each call.
    if (!m_State.scissorEnabled)
    {
        gGles.glEnable(GL_SCISSOR_TEST);
        m_State.scissorEnabled = true;
    }
    m_Targets->SetScissorRect(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (m_State.scissorEnabled)
    {
        gGles.glDisable(GL_SCISSOR_TEST);
        m_State.scissorEnabled = false;
    }
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_State.scissorEnabled;
}

void GfxDeviceGLES::GetScissorRect(int32_t rect[4]) const
{
    m_Targets->GetScissorRect(rect);
}

// A negative size is turned into 0, as the cast to size_t would make it huge. The size is passed
// twice, for the whole data and for one face; the cube upload passes a face size of its own.
void GfxDeviceGLES::UploadTexture2D(TextureID texture, int32_t dimension, const void* data, int32_t dataSize,
                                    int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t, int32_t,
                                    int32_t colorSpace)
{
    const size_t size = dataSize > 0 ? size_t(dataSize) : 0;
    UploadTextureGLES(texture, dimension, TextureFormat(format), data, size, size, width, height, 1, mipCount,
                      colorSpace);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const void* data, int32_t dataSize, int32_t mipLevel,
                                           int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                           int32_t colorSpace)
{
    UploadTextureSubDataGLES(texture, TextureFormat(format), data, dataSize > 0 ? size_t(dataSize) : 0, x, y, mipLevel,
                             width, height, colorSpace);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const void* data, int32_t dataSize, int32_t faceDataSize,
                                      int32_t size, int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    UploadTextureGLES(texture, kGlesTexDimCube, TextureFormat(format), data, dataSize > 0 ? size_t(dataSize) : 0,
                      faceDataSize > 0 ? size_t(faceDataSize) : 0, size, size, 1, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const void* data, int32_t dataSize, int32_t width,
                                    int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t)
{
    const size_t size = dataSize > 0 ? size_t(dataSize) : 0;
    UploadTextureGLES(texture, kGlesTexDim3D, TextureFormat(format), data, size, size, width, height, depth, mipCount,
                      0);
}

bool GfxDeviceGLES::ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image)
{
    // What is bound for reading is read: a pending bind is not applied.
    if (image.pixels == nullptr || width <= 0 || height <= 0 || width > image.width || height > image.height ||
        image.bytesPerPixel != 4 || image.rowBytes < width * 4)
    {
        return false;
    }
    // Pixels are read tightly packed and copied row by row, because the image's rows may be
    // longer: width 3 with rowBytes 16 copies 12 bytes a row and leaves 4 untouched. GL's bottom
    // row comes first and stays first; nothing is flipped.
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
    gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGles.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int32_t row = 0; row < height; ++row)
    {
        std::memcpy(image.pixels + size_t(row) * size_t(image.rowBytes), rows.data() + size_t(row) * width * 4,
                    size_t(width) * 4);
    }
    return true;
}

// Unlike ReadbackImage, this applies the pending bind first, so it reads from the requested
// target.
bool GfxDeviceGLES::ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t destinationX, int32_t destinationY)
{
    ApplyPendingRenderTargets();
    return ReadPixelsIntoImage(destination, x, y, width, height, destinationX, destinationY);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceRef color, RenderSurfaceRef, int32_t x, int32_t y, int32_t width,
                                          int32_t height)
{
    // Null and back buffers are refused as destinations. The pending bind comes first because
    // BoundColor is handed on as the source surface.
    if (color == nullptr || color->backBuffer)
    {
        return;
    }
    ApplyPendingRenderTargets();
    GrabIntoSurfaceGLES(static_cast<RenderSurfaceGLES*>(color), BoundColor(), x, y, width, height);
}

// ---- buffers ----

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    // Registered here and unregistered in DeleteIndexBuffer, so a buffer made here has to be
    // deleted through that method.
    IndexBufferGLES* buffer = new IndexBufferGLES;
    RegisterIndexBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes, const void* data,
                                      uint32_t)
{
    static_cast<IndexBufferGLES*>(buffer)->Update(usage, mode, bytes, data);
}

void* GfxDeviceGLES::BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size)
{
    return static_cast<IndexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndWriteIndices(IndexBuffer* buffer, size_t bytesWritten)
{
    static_cast<IndexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    // The buffer is unregistered while the object still exists, then deleted.
    UnregisterIndexBuffer(buffer);
    delete static_cast<IndexBufferGLES*>(buffer);
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* buffer = new VertexBufferGLES;
    RegisterVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes,
                                       const void* data, uint32_t)
{
    static_cast<VertexBufferGLES*>(buffer)->Update(usage, mode, bytes, data);
}

void* GfxDeviceGLES::BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size)
{
    return static_cast<VertexBufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten)
{
    static_cast<VertexBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    UnregisterVertexBuffer(buffer);
    delete static_cast<VertexBufferGLES*>(buffer);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_Declarations.GetVertexDeclaration(layout);
}

void GfxDeviceGLES::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    // The buffer object may have no data buffer; name 0, which is no GL buffer, is passed then.
    const DataBufferGLES* data = static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer();
    SetBufferDebugLabelGLES(data != nullptr ? data->GetName() : 0, name);
}

void GfxDeviceGLES::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    const DataBufferGLES* data = static_cast<IndexBufferGLES*>(buffer)->GetDataBuffer();
    SetBufferDebugLabelGLES(data != nullptr ? data->GetName() : 0, name);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    return new GenericDynamicVBO(*this, kDynamicVBOExactSize, 0, 0);
}

// ---- frames, ownership, device loss ----

bool GfxDeviceGLES::ShouldRenderFrame() const
{
    return true;
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_Targets->BeginFrame();
}

void GfxDeviceGLES::EndFrame()
{
    // The targets finish the frame before the buffer pool is told, and m_InsideFrame stays true
    // until both are done.
    m_Targets->EndFrame();
    BufferPoolGLES::Get().OnFrameEnd();
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame()
{
    NotifyPresentWithFrameStats();
}

bool GfxDeviceGLES::IsValidState()
{
    return IsGLESDeviceUsable();
}

// False means that rendering cannot go on. After a lost context the device's resources are
// reloaded first; InvalidateState runs with or without a loss, so that cache and context agree
// when true is returned.
bool GfxDeviceGLES::HandleInvalidState()
{
    bool contextLost = false;
    if (!QueryGLESDeviceReset(contextLost))
    {
        return false;
    }
    if (contextLost)
    {
        ReloadResources();
    }
    InvalidateState();
    return true;
}

void GfxDeviceGLES::ReloadResources()
{
    // The dynamic buffer goes first, so that its GL buffers are among the ones deleted below and
    // no stale name survives into the new context.
    DeleteDynamicVBO();
    BufferPoolGLES::Get().DeleteAll();
    ClearFixedFunctionCachesGLES();
    ReleaseSkinningPrograms();
    GetDynamicVBO();
    // The old framebuffer names mean nothing on a new context, so they are forgotten before the
    // reset callbacks run and may use the device.
    m_Targets->ForgetFramebuffers();
    GetGlobalCallbacks().graphicsDeviceReset.Invoke();
    // The callbacks may have changed GL state, so the cache is reset last.
    InvalidateState();
}

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Null when GPU skinning is not supported; DeleteGPUSkinPoseBuffer and UpdateSkinPoseBuffer
    // accept that null.
    if (GetGraphicsCaps().hasGPUSkinning == 0)
    {
        return nullptr;
    }
    return new TransformFeedbackSkinPoseBuffer();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    auto* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(buffer);
    // A queued job must not outlive the pose it reads.
    ForgetSkinningJobsOf(pose);
    delete pose;
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount)
{
    if (buffer != nullptr)
    {
        UpdatePoseTF(*static_cast<TransformFeedbackSkinPoseBuffer*>(buffer), bones, boneCount);
    }
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, VertexBuffer* boneWeights, GPUSkinPoseBuffer* pose,
                              VertexBuffer* destination, int32_t vertexCount, int32_t bonesPerVertex,
                              uint32_t channelMask, bool flush)
{
    SkinTF(source, boneWeights, static_cast<TransformFeedbackSkinPoseBuffer*>(pose), destination, vertexCount,
           bonesPerVertex, channelMask, flush);
}

void GfxDeviceGLES::FinishRendering()
{
    // Blocks until GL has carried out all earlier commands.
    gGles.glFinish();
}

// A GL context can be current on one thread at a time, so the old thread has to call
// ReleaseThreadOwnership before the new one calls this.
void GfxDeviceGLES::AcquireThreadOwnership()
{
    MakeGLESContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    ClearGLESContext();
}

// ---- one-line operations ----

int32_t GfxDeviceGLES::GetDefaultRTFormat() const
{
    // The format indexes the support table, so its range is checked first; a format out of range
    // or not supported gives 0.
    const int32_t format = GetBackBufferRenderTextureFormat();
    const bool supported = format >= 0 && format < GfxDeviceCaps::kRenderTextureFormatCount &&
                           GetGraphicsCaps().supportsRenderTextureFormat[format] != 0;
    return supported ? format : 0;
}

int32_t GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    return GetGraphicsCaps().supportsRenderTextureFormat[kGlesRTFormatARGBHalf] != 0 ? kGlesRTFormatARGBHalf
                                                                                     : GetDefaultRTFormat();
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    // The pointer is the GL texture name widened, not an address: name 7 comes back as 0x7 and
    // must not be dereferenced.
    return reinterpret_cast<void*>(uintptr_t(GetTextureIdMap().Lookup(texture)));
}

int32_t GfxDeviceGLES::ReservedOpE()
{
    return 0;
}

bool GfxDeviceGLES::SetCameraStereoMode(int32_t)
{
    return false;
}
