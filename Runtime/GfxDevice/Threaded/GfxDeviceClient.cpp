/*
 * Gives the main thread a graphics device whose calls are carried out by a real device behind a
 * worker. A setter typically updates the client's own copy, then writes a command to
 * m_CurrentStream when SerializedStream() returns a stream, or runs the call on the real device
 * through CallReal. m_CurrentStream is the main queue, except between BeginDisplayListRecording
 * and EndDisplayListRecording, when it is the recording context's growable stream. StartWorker has
 * to succeed before resources and the real device exist. Calls that need an answer go through
 * WriteSynchronous, and direct use of the real device from a serializing client is bracketed by
 * AcquireThreadOwnership and ReleaseThreadOwnership.
 */
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/MathKernels.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderPropertyRecord.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
// 0x800000 bytes are 8 MiB. The size also decides how uploads travel, because WriteBufferData
// streams a block in pieces once it is larger than half the ring.
constexpr uint32_t kMainQueueSize = 0x800000;
constexpr int32_t kClientCallDepth = 4;
constexpr uint32_t kRecordingStreamSize = 4096;
// Bounds the light slots among the built-in vectors: SetLight drops an index of 8, and
// DisableLights stops before it.
constexpr int32_t kLightCount = 8;

// The 32-byte fog parameters of Cmd_EnableFog: mode, colour, start, end, density.
FogSettings ReadFogParameters(const void* bytes)
{
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    FogSettings fog;
    std::memcpy(&fog.mode, at, 4);
    // The colour takes bytes 4 to 19 and is filled from its x onwards, which relies on its four
    // components lying next to each other.
    std::memcpy(&fog.color.x, at + 4, 16);
    std::memcpy(&fog.start, at + 20, 4);
    std::memcpy(&fog.end, at + 24, 4);
    std::memcpy(&fog.density, at + 28, 4);
    return fog;
}

// The interned states this client hands out are ThreadedDeviceState records under another type, so
// a state made by the real device itself must not be passed here.
const ThreadedDeviceState* AsState(const void* state)
{
    return static_cast<const ThreadedDeviceState*>(state);
}
} // namespace

// Without threading no main queue is made, so m_MainStream and m_CurrentStream are both null and
// calls run directly until a display list is recorded. A threaded client serializes from the
// start.
GfxDeviceClient::GfxDeviceClient(bool threaded, bool clientOnly)
    : m_Threaded(threaded)
    , m_Serializing(threaded)
{
    m_IsThreadable = false;
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    if (threaded)
    {
        m_MainStream = std::make_unique<ThreadedStreamBuffer>(ThreadedStreamBuffer::kModeThreaded, kMainQueueSize);
    }
    m_CurrentStream = m_MainStream.get();
    // Display lists record into a buffer that grows; nothing reads it until the list is played.
    m_RecordingContexts[1].m_Stream->Create(ThreadedStreamBuffer::kModeGrowable, kRecordingStreamSize);
    // A client-only device has no worker, so StartWorker returns false for it and no real device
    // is obtained.
    if (!clientOnly)
    {
        m_Worker = std::make_unique<GfxDeviceWorker>(kClientCallDepth, m_MainStream.get());
    }
}

// The order of the teardown matters. Buffers are deleted while commands can still be written, then
// the render thread is told to quit, then the resources built from the real device go, and the
// worker that supplied that device goes last.
GfxDeviceClient::~GfxDeviceClient()
{
    // The base device's own buffers go first; serializing, their deletions are commands.
    ReleaseDeviceBuffers();
    DeleteDynamicVBO();
    if (m_Threaded && m_RealDevice != nullptr && m_Worker != nullptr && m_Worker->HasThread())
    {
        // The worker destroys the real device on this thread, so the context comes here first.
        m_CurrentStream = m_MainStream.get();
        AcquireThreadOwnership();
        // Taking ownership has switched serializing off, but WriteSynchronous writes to the main
        // queue regardless, so the quit command still reaches the render thread and is answered
        // before the teardown goes on.
        WriteSynchronous(Cmd_Quit);
    }
    m_Resources.reset();
    m_CurrentStream = nullptr;
    m_Worker.reset();
    // The device came from the worker, which has just been destroyed, so the pointer is dropped
    // without a delete.
    m_RealDevice = nullptr;
}

// Takes the real device from the worker and copies its traits, so that later questions about them
// need no trip to the other thread. False means that there is no worker or that it produced no
// device; m_Resources is then not created, and the methods that test it return null or do nothing.
bool GfxDeviceClient::StartWorker(int32_t rendererType, bool runOnThread, bool ignored)
{
    if (m_Worker == nullptr)
    {
        return false;
    }
    m_RealDevice = m_Worker->Startup(rendererType, runOnThread, ignored);
    if (m_RealDevice == nullptr)
    {
        return false;
    }
    m_Resources = std::make_unique<ThreadedResources>(*m_RealDevice);
    SetBackBufferColorSurface(m_Resources->GetBackBufferColor());
    SetBackBufferDepthSurface(m_Resources->GetBackBufferDepth());
    // The active targets begin as the back-buffer records, so a query made before the first
    // SetRenderTargets gets these and not null.
    m_ActiveColorSurfaces[0] = m_Resources->GetBackBufferColor();
    m_ActiveDepthSurface = m_Resources->GetBackBufferDepth();
    m_Renderer = m_RealDevice->GetRenderer();
    m_UsesOpenGLTextureCoords = m_RealDevice->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = m_RealDevice->UsesHalfTexelOffset();
    m_DeviceParameter = m_RealDevice->GetDeviceParameter();
    m_PerFrameValue = m_RealDevice->GetPerFrameValue();
    return true;
}

// Fills in by hand the traits that StartWorker would otherwise copy from a real device, for a
// client that has none.
void GfxDeviceClient::SetClientOnlyIdentity()
{
    m_Renderer = kGfxRendererNone;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_DeviceParameter = 1;
    m_PerFrameValue = 0;
}

ThreadedStreamBuffer* GfxDeviceClient::GetSerializingStream()
{
    return SerializedStream();
}

// Describes the current way of writing to m_Resources: the stream to use, if there is one, and
// whether a display list is being recorded. During a recording it also lends the address of the
// context's failure flag, so that a resource call can fail the list. It is built anew for each
// call because the stream and the context change when a recording begins or ends.
GfxProxyMode GfxDeviceClient::ProxyMode()
{
    GfxProxyMode mode;
    mode.stream = SerializedStream();
    mode.recording = m_RecordingDepth > 0;
    mode.recordingFailed = mode.recording ? &m_CurrentContext->m_RecordFailed : nullptr;
    return mode;
}

// Inline, so each command named by a constant is written with its sizes known.
inline void GfxDeviceClient::WriteCommand(uint32_t id, const void* const* values)
{
    // The id must have a table entry, because the lookup gives null for ids the stream does not
    // carry and the result is used directly. The values array needs one pointer for each field of
    // that entry, in the same order.
    const GfxCommandInfo* info = FindGfxCommandInfo(id);
    WriteGfxCommandFields(*m_CurrentStream, *info, values);
    // A flagged command written during a recording spoils the list: EndDisplayListRecording later
    // sees the mark, releases the list and returns false.
    if ((info->flags & kGfxCommandMarksFailed) != 0)
    {
        MarkRecordingFailed();
    }
    // Without this flag the bytes stay unpublished until a later SubmitWrites, so several commands
    // can reach the reader in one step.
    if ((info->flags & kGfxCommandPublishes) != 0)
    {
        m_CurrentStream->SubmitWrites();
    }
}

// For commands whose table entry has no fixed fields. An entry with a field would make
// WriteGfxCommandFields copy from one of these null pointers.
void GfxDeviceClient::WriteCommand(uint32_t id)
{
    const void* none[kMaxGfxCommandFields] = {};
    WriteCommand(id, none);
}

void GfxDeviceClient::WriteSynchronous(uint32_t id)
{
    const void* none[kMaxGfxCommandFields] = {};
    WriteSynchronous(id, none);
}

// Blocks until the worker has replied. Callers rely on that to send addresses of their own locals
// in the payload, since those are still alive while the render thread reads or fills them.
void GfxDeviceClient::WriteSynchronous(uint32_t id, const void* const* values)
{
    // Synchronous commands always go to the main queue: a display list cannot wait for a reply.
    ThreadedStreamBuffer* stream = m_CurrentStream;
    m_CurrentStream = m_MainStream.get();
    WriteCommand(id, values);
    // WriteCommand publishes only when the entry's flags ask for it. This submit makes the command
    // visible in the other cases too; otherwise the wait below could be for a command the reader
    // has not seen.
    m_CurrentStream->SubmitWrites();
    m_Worker->WaitForReply();
    // A recording may be in progress, and its stream has to be current again for the commands that
    // follow.
    m_CurrentStream = stream;
}

// Does nothing outside a recording, so callers can report an unrecordable call without testing the
// depth themselves.
void GfxDeviceClient::MarkRecordingFailed()
{
    if (m_RecordingDepth > 0)
    {
        m_CurrentContext->m_RecordFailed = true;
    }
}

// Runs a call on the real device before returning. When the client is not serializing, the device
// can be used from this thread at once. Otherwise ownership is borrowed around the call, which
// also makes the render thread finish what was queued earlier, so the order of calls is kept. A
// call made this way leaves no command in the stream, hence the mark on a recording in progress.
// With no real device the call is dropped.
template <class Call>
void GfxDeviceClient::CallReal(Call&& call)
{
    if (m_RealDevice == nullptr)
    {
        return;
    }
    if (!m_Serializing)
    {
        call(*m_RealDevice);
        return;
    }
    MarkRecordingFailed();
    // A client that is not threaded also gets here while it records a list. Acquire and release
    // then return at once, and the call simply runs.
    AcquireThreadOwnership();
    call(*m_RealDevice);
    ReleaseThreadOwnership();
}

bool GfxDeviceClient::StreamsSurfaceCommand(RenderSurfaceRef surface)
{
    // The render thread reaches a surface through the real object its record was given; the
    // back-buffer records have none there, so those calls still go to the real device directly.
    const ThreadedRenderSurface* record = static_cast<const ThreadedRenderSurface*>(surface);
    return SerializedStream() != nullptr && record != nullptr && !record->backBuffer;
}

// The state follows a surface through its use: Clear sets 1, a draw sets 2, SetRenderTargets sets
// 3 on a bound colour surface whose state was not 0, and discarding, presenting or resetting sets
// 0. Null surfaces are ignored, so callers can pass optional ones without a test.
void GfxDeviceClient::TrackSurfaceState(RenderSurfaceRef surface, int32_t state)
{
    if (m_SurfaceTracking && surface != nullptr)
    {
        static_cast<ThreadedRenderSurface*>(surface)->surfaceState = state;
    }
}

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinValues.matrices[kBuiltinMatrixView].SetIdentity();
    m_BuiltinValues.matrices[kBuiltinMatrixProjection].SetIdentity();
    // 7 raises three bits: 1 for the world matrix, 2 for the view and 4 for the projection, as the
    // matrix setters use them.
    m_MatrixDirty = 7;
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_InvalidateState);
        return;
    }
    CallReal([](GfxDevice& device) { device.InvalidateState(); });
}

// The client's copy changes at once, the real device when the command is executed. The payload
// receives the value itself, so the address of the parameter is needed only until WriteCommand
// returns.
void GfxDeviceClient::SetDeviceParameter(int32_t value)
{
    m_DeviceParameter = value;
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&value};
        WriteCommand(Cmd_SetDeviceParameter, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetDeviceParameter(value); });
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    // Bit 0 concerns the colour targets; bits 1 and 2, the mask 6, concern the depth surface.
    // Flags of 5 therefore mark both kinds, while flags of 2 mark the depth surface alone.
    if ((clearFlags & 1u) != 0)
    {
        for (int32_t i = 0; i < m_ActiveColorSurfaceCount; ++i)
        {
            TrackSurfaceState(m_ActiveColorSurfaces[i], 1);
        }
    }
    if ((clearFlags & 6u) != 0)
    {
        TrackSurfaceState(m_ActiveDepthSurface, 1);
    }
    if (SerializedStream() != nullptr)
    {
        // The pointers must stand in the order of the fields in the command's table entry, because
        // WriteGfxCommandFields matches them by index. The colour is already a pointer, so its
        // address is not taken.
        const void* values[] = {&clearFlags, color, &depth, &stencil};
        WriteCommand(Cmd_Clear, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.Clear(clearFlags, color, depth, stencil); });
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // A repeated value is dropped before anything is written. SetProjectionMatrix consults
    // m_InvertProjectionMatrix when it builds the device projection, so the flag should be set
    // before the matrix that depends on it.
    if (enable == m_InvertProjectionMatrix)
    {
        return;
    }
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (SerializedStream() != nullptr)
    {
        const int32_t flag = enable ? 1 : 0;
        const void* values[] = {&flag};
        WriteCommand(Cmd_SetInvertProjectionMatrix, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetInvertProjectionMatrix(enable); });
}

// Returns the client's own record under the interned type, not the real device's object; AsState
// reverses the cast. CreateDepthState, CreateStencilState and CreateRasterState work the same way,
// and each gives null while there are no resources.
const InternedBlendState* GfxDeviceClient::CreateBlendState(const BlendStateDesc& state)
{
    return m_Resources ? reinterpret_cast<const InternedBlendState*>(m_Resources->CreateBlendState(ProxyMode(), state))
                       : nullptr;
}

const InternedDepthState* GfxDeviceClient::CreateDepthState(const DepthStateDesc& state)
{
    return m_Resources ? reinterpret_cast<const InternedDepthState*>(m_Resources->CreateDepthState(ProxyMode(), state))
                       : nullptr;
}

const InternedStencilState* GfxDeviceClient::CreateStencilState(const StencilStateDesc& state)
{
    return m_Resources
               ? reinterpret_cast<const InternedStencilState*>(m_Resources->CreateStencilState(ProxyMode(), state))
               : nullptr;
}

const InternedRasterState* GfxDeviceClient::CreateRasterState(const RasterStateDesc& state)
{
    return m_Resources
               ? reinterpret_cast<const InternedRasterState*>(m_Resources->CreateRasterState(ProxyMode(), state))
               : nullptr;
}

// Leaves the choice between the stream and a direct call to m_Resources, through ProxyMode(),
// where the raster, depth and stencil setters make that choice themselves.
void GfxDeviceClient::SetBlendState(const InternedBlendState* state, float alphaRef)
{
    if (m_Resources)
    {
        m_Resources->SetBlendState(ProxyMode(), AsState(state), alphaRef);
    }
}

void GfxDeviceClient::SetRasterState(const InternedRasterState* state)
{
    const ThreadedDeviceState* record = AsState(state);
    if (SerializedStream() != nullptr)
    {
        // The value is the address of the local pointer, so the payload carries the record's
        // address and not its contents. The record has to live until the command has been
        // executed. It is sent without a look at realState, even when it is null.
        const void* values[] = {&record};
        WriteCommand(Cmd_SetRasterState, values);
        return;
    }
    // On the direct path the real device needs its own object, so a null record or one without a
    // real state is skipped and the previous raster state stays in force.
    if (record != nullptr && record->realState != nullptr)
    {
        CallReal([&](GfxDevice& device)
                 { device.SetRasterState(static_cast<const InternedRasterState*>(record->realState)); });
    }
}

void GfxDeviceClient::SetDepthState(const InternedDepthState* state)
{
    const ThreadedDeviceState* record = AsState(state);
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&record};
        WriteCommand(Cmd_SetDepthState, values);
        return;
    }
    if (record != nullptr && record->realState != nullptr)
    {
        CallReal([&](GfxDevice& device)
                 { device.SetDepthState(static_cast<const InternedDepthState*>(record->realState)); });
    }
}

void GfxDeviceClient::SetStencilState(const InternedStencilState* state, int32_t stencilRef)
{
    const ThreadedDeviceState* record = AsState(state);
    if (SerializedStream() != nullptr)
    {
        // The reference value travels beside the record and is not part of it, so one interned
        // state can serve draws with different references.
        const void* values[] = {&record, &stencilRef};
        WriteCommand(Cmd_SetStencilState, values);
        return;
    }
    if (record != nullptr && record->realState != nullptr)
    {
        CallReal([&](GfxDevice& device)
                 { device.SetStencilState(static_cast<const InternedStencilState*>(record->realState), stencilRef); });
    }
}

// Sends nothing to the device. The bits are kept both here and in the current context, because a
// finished display list is built from its context, and CallDisplayList overwrites both copies with
// the bits of the list it played.
void GfxDeviceClient::SetStencilRefBits(int32_t bits)
{
    m_StencilRefBits = bits;
    m_CurrentContext->m_StencilRefBits = bits;
}

// Like the other simple flag setters, it does not compare with the old value: a repeated call
// writes another command.
void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (SerializedStream() != nullptr)
    {
        const int32_t flag = enable ? 1 : 0;
        const void* values[] = {&flag};
        WriteCommand(Cmd_SetSRGBWrite, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetSRGBWrite(enable); });
}

void GfxDeviceClient::SetFrontFaceFlip(bool flip)
{
    m_FrontFaceFlip = flip;
    if (SerializedStream() != nullptr)
    {
        const int32_t flag = flip ? 1 : 0;
        const void* values[] = {&flag};
        WriteCommand(Cmd_SetFrontFaceFlip, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetFrontFaceFlip(flip); });
}

void GfxDeviceClient::SetForcedCullMode(int32_t mode)
{
    m_ForcedCullMode = mode;
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&mode};
        WriteCommand(Cmd_SetForcedCullMode, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetForcedCullMode(mode); });
}

void GfxDeviceClient::SetWireframe(bool enable)
{
    m_Wireframe = enable;
    if (SerializedStream() != nullptr)
    {
        const int32_t flag = enable ? 1 : 0;
        const void* values[] = {&flag};
        WriteCommand(Cmd_SetWireframe, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetWireframe(enable); });
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    // Raises only the world bit. The world-view product is left stale until GetWorldViewMatrix is
    // asked for it, so several changes in a row cost one multiplication.
    m_MatrixDirty |= 1;
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&matrix};
        WriteCommand(Cmd_SetWorldMatrix, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetWorldMatrix(matrix); });
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinValues.matrices[kBuiltinMatrixView] = matrix;
    // Setting a view discards the world matrix, so a caller has to set the world matrix after the
    // view and not before it. Both factors of the product have changed, hence the 3, which raises
    // the world and view bits together.
    m_WorldMatrix.SetIdentity();
    m_MatrixDirty |= 3;
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&matrix};
        WriteCommand(Cmd_SetViewMatrix, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetViewMatrix(matrix); });
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    // Two versions are kept: m_ProjectionMatrix as the caller gave it, and the built-in one, which
    // is converted in place to the device's conventions. The command and the direct call both
    // carry the caller's matrix, so the real device is not handed one that was already converted.
    Matrix4x4f& deviceProjection = m_BuiltinValues.matrices[kBuiltinMatrixProjection];
    deviceProjection = matrix;
    m_MatrixDirty |= 4;
    // Runs on this thread without taking ownership, even while commands are queued, so the
    // converted matrix can be read as soon as the setter returns. With no real device the built-in
    // matrix stays as given.
    if (m_RealDevice != nullptr)
    {
        m_RealDevice->CalculateDeviceProjectionMatrix(deviceProjection, m_UsesOpenGLTextureCoords,
                                                      m_InvertProjectionMatrix);
    }
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&matrix};
        WriteCommand(Cmd_SetProjectionMatrix, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetProjectionMatrix(matrix); });
}

// Multiplies on demand. When the world or view bit is set, view times world is formed and both
// bits are cleared, while the projection bit is left alone: a dirty value of 7 becomes 4. A second
// call without a change in between returns the stored product.
const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    if ((m_MatrixDirty & 3) != 0)
    {
        MultiplyMatrices4x4(&m_BuiltinValues.matrices[kBuiltinMatrixView], &m_WorldMatrix, &m_WorldViewMatrix);
        m_MatrixDirty &= ~3;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
    return m_BuiltinValues.matrices[kBuiltinMatrixView];
}

// Returns the converted matrix, which can differ from the one passed to SetProjectionMatrix.
const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinValues.matrices[kBuiltinMatrixProjection];
}

void GfxDeviceClient::SetLODFade(float value)
{
    GfxDevice::SetLODFade(value);
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&value};
        WriteCommand(Cmd_SetLODFade, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetLODFade(value); });
}

void GfxDeviceClient::SetLightmapScaleOffset(const float scaleOffset[4])
{
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {scaleOffset};
        WriteCommand(Cmd_SetLightmapScaleOffset, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetLightmapScaleOffset(scaleOffset); });
}

void GfxDeviceClient::SetOddNegativeScale(bool mirror)
{
    if (SerializedStream() != nullptr)
    {
        // This flag is a single byte, where SetWireframe and SetSRGBWrite send an int32_t. The
        // type of the local has to agree with the field size in the command's table entry, since
        // that size decides how many bytes are copied from it.
        const uint8_t flag = mirror ? 1 : 0;
        const void* values[] = {&flag};
        WriteCommand(Cmd_SetOddNegativeScale, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetOddNegativeScale(mirror); });
}

void GfxDeviceClient::SetFFLighting(bool lighting, bool separateSpecular, int32_t colorMaterial)
{
    if (SerializedStream() != nullptr)
    {
        // Builds the 8-byte payload by hand: the two flags at bytes 0 and 1, zeros at 2 and 3, and
        // colorMaterial at 4. The zeros give the gap a fixed content.
        uint8_t word[8] = {uint8_t(lighting ? 1 : 0), uint8_t(separateSpecular ? 1 : 0), 0, 0};
        std::memcpy(word + 4, &colorMaterial, 4);
        const void* values[] = {word};
        WriteCommand(Cmd_SetFFLighting, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetFFLighting(lighting, separateSpecular, colorMaterial); });
}

void GfxDeviceClient::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    if (SerializedStream() != nullptr)
    {
        // Seventeen floats, 68 bytes: ambient from index 0, diffuse from 4, specular from 8,
        // emissive from 12 and shininess at 16. RecordSetMaterial fills the same layout in place,
        // so the two have to change together.
        float record[17];
        std::memcpy(record, ambient, 16);
        std::memcpy(record + 4, diffuse, 16);
        std::memcpy(record + 8, specular, 16);
        std::memcpy(record + 12, emissive, 16);
        record[16] = shininess;
        const void* values[] = {record};
        WriteCommand(Cmd_SetMaterial, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetMaterial(ambient, diffuse, specular, emissive, shininess); });
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {color};
        WriteCommand(Cmd_SetColor, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetColor(color); });
}

void GfxDeviceClient::EnableFog(const FogSettings& fog)
{
    m_FogCache = fog;
    if (SerializedStream() != nullptr)
    {
        // The structure is copied as raw bytes, so its members must lie as ReadFogParameters
        // expects them: mode, colour, start, end and density within 32 bytes.
        const void* values[] = {&fog};
        WriteCommand(Cmd_EnableFog, values);
        if (m_RecordingDepth > 0)
        {
            // The payload was the last thing written, so it begins 32 bytes before the current
            // end: with 100 bytes in the stream the position is 68. It tells where the fog values
            // are that the list leaves behind, and a later fog call in the same recording replaces
            // it.
            m_CurrentContext->m_FogPosition = int32_t(m_CurrentStream->GetCurrentSize()) - 32;
        }
        return;
    }
    CallReal([&](GfxDevice& device) { device.EnableFog(fog); });
}

void GfxDeviceClient::DisableFog()
{
    m_FogCache.mode = 0;
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_DisableFog);
        if (m_RecordingDepth > 0)
        {
            // -2 stands for a list that leaves fog switched off, and it replaces the position of
            // an earlier EnableFog in the same recording. CallDisplayList tests for this value and
            // clears the cached mode.
            m_CurrentContext->m_FogPosition = -2;
        }
        return;
    }
    CallReal([](GfxDevice& device) { device.DisableFog(); });
}

void GfxDeviceClient::SetViewport(const int32_t rect[4])
{
    std::memcpy(m_Viewport, rect, sizeof(m_Viewport));
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {m_Viewport};
        WriteCommand(Cmd_SetViewport, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetViewport(m_Viewport); });
}

// Answered from the client's copy, so there is no wait for the render thread. The result can be
// ahead of what the real device has executed so far.
void GfxDeviceClient::GetViewport(int32_t rect[4]) const
{
    std::memcpy(rect, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceClient::SetScissorRect(const int32_t rect[4])
{
    std::memcpy(m_ScissorRect, rect, sizeof(m_ScissorRect));
    m_ScissorState = 1;
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {m_ScissorRect};
        WriteCommand(Cmd_SetScissorRect, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetScissorRect(m_ScissorRect); });
}

// Only the state is changed: GetScissorRect goes on returning the rectangle that was last set.
void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_DisableScissor);
        return;
    }
    CallReal([](GfxDevice& device) { device.DisableScissor(); });
}

void GfxDeviceClient::GetScissorRect(int32_t rect[4]) const
{
    std::memcpy(rect, m_ScissorRect, sizeof(m_ScissorRect));
}

// Returns a record that stands for the combiners. The record can exist although the real device
// refused them; its realCombiners is then null, which the direct path of SetTextureCombiners
// checks.
TextureCombiners* GfxDeviceClient::CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                                          const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                                          bool usesAddSpecular)
{
    if (!m_Resources)
    {
        return nullptr;
    }
    return reinterpret_cast<TextureCombiners*>(
        m_Resources->CreateTextureCombiners(ProxyMode(), stageCount, stages, sheet, hasVertexColor, usesAddSpecular));
}

// Clears the caller's pointer once the record has been handed over for deletion. Without resources
// the pointer is left as it was.
void GfxDeviceClient::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    if (m_Resources)
    {
        ThreadedTextureCombiners* record = reinterpret_cast<ThreadedTextureCombiners*>(combiners);
        m_Resources->DeleteTextureCombiners(ProxyMode(), record);
        combiners = nullptr;
    }
}

// Serializing, it resolves the textures, matrices and colours of the stages on this thread and
// appends the results behind the record's pointer, so the reader needs no property sheet. During a
// recording it also registers patches, which let a later play replace those results with the
// values of another sheet.
void GfxDeviceClient::SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet)
{
    const ThreadedTextureCombiners* record = reinterpret_cast<const ThreadedTextureCombiners*>(combiners);
    if (record == nullptr)
    {
        return;
    }
    if (SerializedStream() == nullptr)
    {
        // Combiners the real device refused are not passed on to it.
        if (record->realCombiners != nullptr)
        {
            CallReal([&](GfxDevice& device) { device.SetTextureCombiners(record->realCombiners, sheet); });
        }
        return;
    }
    // A negative count would turn into an enormous size for the vectors below, so it is treated as
    // no stages.
    const int32_t count = std::max(record->stageCount, 0);
    std::vector<Prismark::TexEnvBindingValue> textures(static_cast<size_t>(count));
    std::vector<Matrix4x4f> matrices(static_cast<size_t>(count));
    std::vector<Vector4f> colors(static_cast<size_t>(count));
    ResolveTextureStages(record->stages, count, sheet, textures.data(), matrices.data(), colors.data());

    const void* pointer = record;
    const void* values[] = {&pointer};
    // The fields are written without WriteCommand because the arrays still have to follow:
    // WriteCommand would publish at once if the entry's flags asked for it, and the reader could
    // then meet a command without its tail.
    WriteGfxCommandFields(*m_CurrentStream, *FindGfxCommandInfo(Cmd_SetTextureCombiners), values);
    const bool recording = m_RecordingDepth > 0;
    const Prismark::PropertySheet* globalSheet = Prismark::GetGlobalPropertySheet();
    // Each block is filled before the next is reserved: a recording stream may move when it grows.
    uint8_t* bindings = static_cast<uint8_t*>(m_CurrentStream->GetWriteDataPointer(uint32_t(count) * 32u, 16));
    for (int32_t i = 0; i < count && bindings != nullptr; ++i)
    {
        // The block has two halves of count * 16 bytes. With two stages the texture bindings lie
        // at offsets 0 and 16 and their scale-offsets at 32 and 48.
        auto* binding = reinterpret_cast<Prismark::TexEnvBindingValue*>(bindings + i * 16);
        std::memcpy(binding, &textures[i], 16);
        // Only the scale and the translation of the first two rows are sent, as x scale, y scale,
        // x offset, y offset. A rotation in the texture matrix is not carried.
        const float scaleOffset[4] = {matrices[i].Get(0, 0), matrices[i].Get(1, 1), matrices[i].Get(0, 3),
                                      matrices[i].Get(1, 3)};
        std::memcpy(bindings + count * 16 + i * 16, scaleOffset, 16);
        // A stage with a negative name index gets no patch and keeps the texture resolved above.
        // If a named texture cannot be patched, the list could not follow another sheet, so the
        // recording is marked failed.
        if (recording && record->stages[i].textureName >= 0 &&
            !PatchTexture(&m_CurrentContext->m_Patches, record->stages[i].textureName, i, 5, binding, nullptr,
                          m_CurrentStream->GetBuffer(), sheet, globalSheet))
        {
            MarkRecordingFailed();
        }
    }
    // This reservation can move a growing stream, so pointers into the bindings block must not be
    // used after it.
    float* colorValues = static_cast<float*>(m_CurrentStream->GetWriteDataPointer(uint32_t(count) * 16u, 4));
    for (int32_t i = 0; i < count && colorValues != nullptr; ++i)
    {
        float* destination = colorValues + i * 4;
        std::memcpy(destination, &colors[i], 16);
        if (recording)
        {
            const Prismark::TextureStageDesc& stage = record->stages[i];
            // Puts the stage's colour back into parameter form: the name of the whole colour, and
            // for each of the four components a name and a constant. The patch needs these names
            // to find the value again at a later play.
            ShaderVectorParam color;
            color.nameID = stage.colorPropertyID;
            for (int c = 0; c < 4; ++c)
            {
                color.components[c].nameID = stage.constantColor[c].propertyID;
                color.components[c].value = stage.constantColor[c].value;
            }
            PatchVector(&m_CurrentContext->m_Patches, color, destination, m_CurrentStream->GetBuffer(), sheet,
                        globalSheet);
        }
    }
    m_CurrentStream->SubmitWrites();
}

void GfxDeviceClient::SetTexture(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture,
                                 int32_t dimension, float mipBias)
{
    if (SerializedStream() != nullptr)
    {
        // The 32-byte record holds the shader type at 0, the unit at 4, the sampler unit at 8, the
        // texture id at 16, the dimension at 24 and the mip bias at 28. Bytes 12 to 15 stay zero,
        // so that the 8-byte id falls on a multiple of 8.
        uint8_t record[32] = {};
        const int64_t id = int64_t(texture);
        std::memcpy(record, &shaderType, 4);
        std::memcpy(record + 4, &unit, 4);
        std::memcpy(record + 8, &samplerUnit, 4);
        std::memcpy(record + 16, &id, 8);
        std::memcpy(record + 24, &dimension, 4);
        std::memcpy(record + 28, &mipBias, 4);
        const void* values[] = {record};
        WriteCommand(Cmd_SetTexture, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetTexture(shaderType, unit, samplerUnit, texture, dimension, mipBias); });
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap,
                                       int32_t anisoLevel, bool hasMipMap, int32_t colorSpace)
{
    if (SerializedStream() != nullptr)
    {
        // Here the id comes first, at 0, followed by four integers in bytes 8 to 23, the mip flag
        // at 24 and the colour space at 28. Bytes 25 to 27 stay zero.
        uint8_t record[32] = {};
        const int64_t id = int64_t(texture);
        const int32_t fields[4] = {dimension, filter, wrap, anisoLevel};
        std::memcpy(record, &id, 8);
        std::memcpy(record + 8, fields, 16);
        record[24] = hasMipMap ? 1 : 0;
        std::memcpy(record + 28, &colorSpace, 4);
        const void* values[] = {record};
        WriteCommand(Cmd_SetTextureParams, values);
        return;
    }
    CallReal([&](GfxDevice& device)
             { device.SetTextureParams(texture, dimension, filter, wrap, anisoLevel, hasMipMap, colorSpace); });
}

void GfxDeviceClient::ApplyShaderProperties(const ShaderPropertyValues& values)
{
    if (SerializedStream() != nullptr)
    {
        // The caller's arrays are reused, so both go into the stream after the counts.
        const int32_t recordCount = values.records != nullptr ? std::max(values.recordCount, 0) : 0;
        // A null array counts as empty whatever its count says, and a negative count becomes 0.
        // The counts in the command therefore agree with the bytes appended below: 10 values, for
        // instance, add 40 bytes.
        const int32_t valueCount = values.values != nullptr ? std::max(values.valueCount, 0) : 0;
        const void* counts[] = {&recordCount, &valueCount};
        WriteCommand(Cmd_ApplyShaderProperties, counts);
        m_CurrentStream->WriteData(values.records, uint32_t(recordCount) * uint32_t(sizeof(ShaderPropertyRecord)), 4);
        m_CurrentStream->WriteData(values.values, uint32_t(valueCount) * 4u, 4);
        return;
    }
    CallReal([&](GfxDevice& device) { device.ApplyShaderProperties(values); });
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, ProgramBuildResult& output)
{
    // While this thread holds the native device the render thread cannot build.
    if (HasRenderThread() && m_ThreadOwnershipCount == 0)
    {
        // The payload consists of three addresses: the source text, the caller's output record and
        // the slot for the result. They belong to this call and its arguments, which works because
        // WriteSynchronous returns only after the reply.
        GpuProgram* result = nullptr;
        const char* text = source.c_str();
        ProgramBuildResult* outputRecord = &output;
        GpuProgram** resultSlot = &result;
        uint8_t record[24] = {};
        std::memcpy(record, &text, 8);
        std::memcpy(record + 8, &outputRecord, 8);
        std::memcpy(record + 16, &resultSlot, 8);
        const void* values[] = {record};
        WriteSynchronous(Cmd_CreateGpuProgram, values);
        // The render thread fills in the result through a plain pointer; the fence keeps the read
        // of it from moving ahead of the wait.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return result;
    }
    // Taken when there is no render thread, or when this thread already holds the device and may
    // call it directly.
    return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(source, output) : nullptr;
}

// Passes no sheets, so WriteShaders copies the prepared values as they stand and registers no
// patches, even inside a recording.
void GfxDeviceClient::SetShadersMainThread(const ShaderStageBinding stages[kShaderTypeCount])
{
    WriteShaders(stages, nullptr, nullptr);
}

// With sheets given, WriteShaders prepares the values again inside the recording stream, so that
// they can be patched when the list is played.
void GfxDeviceClient::RecordSetShaders(const ShaderStageBinding stages[kShaderTypeCount],
                                       const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet)
{
    WriteShaders(stages, sheet, globalSheet);
}

// Writes a header for the shader types together, then the value block of each stage that has one,
// in type order. Stages of size 0 have no block at all, so the reader must go by the sizes in the
// header.
void GfxDeviceClient::WriteShaders(const ShaderStageBinding stages[kShaderTypeCount],
                                   const Prismark::PropertySheet* sheet, const Prismark::PropertySheet* globalSheet)
{
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        // IsShaderActive answers from these flags. They are set before the choice of path, so they
        // hold for queued and direct calls alike.
        m_CurrentContext->m_ShaderTypeActive[i] = stages[i].program != nullptr;
    }
    m_CurrentContext->m_ShadersSet = true;
    if (SerializedStream() != nullptr)
    {
        // The prepared values are copied: the caller's buffers are reused for the next pass.
        uint8_t header[120] = {};
        // The header holds program pointers from 0, parameter layouts from 48 and value sizes from
        // 96, so type 2 has its entries at 16, 64 and 104. These offsets leave room for six shader
        // types; with more, the sections would overlap.
        int32_t sizes[kShaderTypeCount] = {};
        for (int type = 0; type < kShaderTypeCount; ++type)
        {
            // A stage that lacks either its layout or its values is sent with size 0, but its
            // program pointer is still sent.
            const bool hasValues = stages[type].parameters != nullptr && stages[type].values != nullptr;
            sizes[type] = hasValues ? stages[type].parameters->GetValueByteCount() : 0;
            std::memcpy(header + type * 8, &stages[type].program, 8);
            std::memcpy(header + 48 + type * 8, &stages[type].parameters, 8);
            std::memcpy(header + 96 + type * 4, &sizes[type], 4);
        }
        const void* values[] = {header};
        WriteCommand(Cmd_SetShadersMainThread, values);
        const bool patching = m_RecordingDepth > 0 && (sheet != nullptr || globalSheet != nullptr);
        for (int type = 0; type < kShaderTypeCount; ++type)
        {
            if (sizes[type] <= 0)
            {
                continue;
            }
            // Blocks are rounded up to whole words: 13 bytes take 16. The header keeps the
            // unrounded 13, so the reader has to round in the same way. The plain copy below also
            // reads the rounded length, so the values buffer must reach to the next word boundary.
            const uint32_t padded = (uint32_t(sizes[type]) + 3u) & ~3u;
            if (!patching)
            {
                m_CurrentStream->WriteData(stages[type].values, padded, 4);
                continue;
            }
            // Prepared again in place, so each patch's offset is that of the recording stream.
            uint8_t* destination = static_cast<uint8_t*>(m_CurrentStream->GetWriteDataPointer(padded, 4));
            bool missingTexture = false;
            // GetBuffer() is asked after the reservation, which may have moved the stream. An
            // older base address would give the patches wrong offsets.
            stages[type].parameters->PrepareValues(sheet, globalSheet, destination, m_CurrentStream->GetBuffer(),
                                                   &m_CurrentContext->m_Patches, &missingTexture);
            // A texture that could not be found while the values were prepared makes the list
            // unusable for later plays.
            if (missingTexture)
            {
                MarkRecordingFailed();
            }
        }
        return;
    }
    CallReal(
        [&](GfxDevice& device)
        {
            // Prepared stages can be set only through the threadable interface, and a real device
            // that does not offer it ignores the call.
            if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
            {
                threadable->SetShadersThreadable(stages);
            }
        });
}

bool GfxDeviceClient::IsShaderActive(int32_t shaderType) const
{
    return shaderType >= 0 && shaderType < kShaderTypeCount && m_CurrentContext->m_ShaderTypeActive[shaderType];
}

void GfxDeviceClient::DestroySubProgram(Prismark::SubProgram* subProgram)
{
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&subProgram};
        // The command keeps its place in the stream, so commands queued earlier that still use the
        // program are executed before it is destroyed.
        WriteCommand(Cmd_DestroySubProgram, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.DestroySubProgram(subProgram); });
}

void GfxDeviceClient::DisableLights(int32_t startLight)
{
    // DisableLights(2) blackens the colours of lights 2 to 7, a negative start covers all eight,
    // and a start of 8 or more clears none. The positions keep their old values. The start is sent
    // on as it was given, without the clamp.
    for (int32_t i = startLight < 0 ? 0 : startLight; i < kLightCount; ++i)
    {
        m_BuiltinValues.vectors[kBuiltinVectorLightColor0 + i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&startLight};
        WriteCommand(Cmd_DisableLights, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.DisableLights(startLight); });
}

void GfxDeviceClient::SetLight(int32_t light, const GfxLight& data)
{
    // An index outside 0 to 7 would write into another built-in vector, so the call ends before
    // the copy and the command.
    if (light < 0 || light >= kLightCount)
    {
        return;
    }
    m_BuiltinValues.vectors[kBuiltinVectorLightColor0 + light] = data.color;
    m_BuiltinValues.vectors[kBuiltinVectorLightPosition0 + light] = data.position;
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&light, &data};
        WriteCommand(Cmd_SetLight, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetLight(light, data); });
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {ambient};
        WriteCommand(Cmd_SetAmbient, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetAmbient(ambient); });
}

// The object returned is a ThreadedIndexBuffer record, which is why the other index buffer methods
// cast back to that type. The vertex buffer methods follow the same pattern with
// ThreadedVertexBuffer.
IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    return m_Resources ? m_Resources->CreateIndexBuffer(ProxyMode()) : nullptr;
}

void GfxDeviceClient::UpdateIndexBuffer(IndexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes,
                                        const void* data, uint32_t flags)
{
    // The buffer has to come from CreateIndexBuffer, which makes one only when m_Resources exists,
    // so the resources are used here without a test.
    m_Resources->UpdateIndexBuffer(ProxyMode(), static_cast<ThreadedIndexBuffer*>(buffer), usage, mode, bytes, data,
                                   flags);
}

void* GfxDeviceClient::BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size)
{
    return m_Resources->BeginWriteIndices(ProxyMode(), static_cast<ThreadedIndexBuffer*>(buffer), offset, size);
}

void GfxDeviceClient::EndWriteIndices(IndexBuffer* buffer, size_t bytesWritten)
{
    m_Resources->EndWriteIndices(ProxyMode(), static_cast<ThreadedIndexBuffer*>(buffer), bytesWritten);
}

void GfxDeviceClient::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (m_Resources)
    {
        m_Resources->DeleteIndexBuffer(ProxyMode(), static_cast<ThreadedIndexBuffer*>(buffer));
    }
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    return m_Resources ? m_Resources->CreateVertexBuffer(ProxyMode()) : nullptr;
}

void GfxDeviceClient::UpdateVertexBuffer(VertexBuffer* buffer, int32_t usage, int32_t mode, size_t bytes,
                                         const void* data, uint32_t flags)
{
    m_Resources->UpdateVertexBuffer(ProxyMode(), static_cast<ThreadedVertexBuffer*>(buffer), usage, mode, bytes, data,
                                    flags);
}

void* GfxDeviceClient::BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size)
{
    return m_Resources->BeginWriteVertices(ProxyMode(), static_cast<ThreadedVertexBuffer*>(buffer), offset, size);
}

void GfxDeviceClient::EndWriteVertices(VertexBuffer* buffer, size_t bytesWritten)
{
    m_Resources->EndWriteVertices(ProxyMode(), static_cast<ThreadedVertexBuffer*>(buffer), bytesWritten);
}

void GfxDeviceClient::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (m_Resources)
    {
        m_Resources->DeleteVertexBuffer(ProxyMode(), static_cast<ThreadedVertexBuffer*>(buffer));
    }
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_Resources ? m_Resources->GetVertexDeclaration(ProxyMode(), layout) : nullptr;
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                  const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                  const ShaderChannelBindings& bindings)
{
    // Sizes the local arrays of both paths. The stream records of the queued path take 8 * 16 =
    // 128 bytes.
    constexpr int32_t kMaxStreams = 8;
    // Comes before the checks, so a draw that is refused below still marks the active targets as
    // drawn to.
    BeforeDrawCall();
    if (streamCount < 0 || streamCount > kMaxStreams || rangeCount < 0)
    {
        ErrorString("GfxDevice: a draw names more vertex streams than a device binds");
        return;
    }
    // m_Threaded is tested as well, because a client without threading has a stream while it
    // records. Its draws take the direct path instead, where CallReal marks the recording failed.
    if (m_Threaded && SerializedStream() != nullptr)
    {
        // The header holds the index buffer at 0, the stream count at 8, the range count at 12,
        // the declaration at 16 and the channel bindings from 24. The bindings must fit into the
        // 40 bytes that remain.
        uint8_t header[64] = {};
        std::memcpy(header, &indexBuffer, 8);
        std::memcpy(header + 8, &streamCount, 4);
        std::memcpy(header + 12, &rangeCount, 4);
        std::memcpy(header + 16, &declaration, 8);
        std::memcpy(header + 24, &bindings, sizeof(ShaderChannelBindings));
        const void* values[] = {header};
        const GfxCommandInfo* info = FindGfxCommandInfo(Cmd_DrawBuffers);
        WriteGfxCommandFields(*m_CurrentStream, *info, values);
        // Each stream takes 16 bytes, the buffer pointer at 0 and the stride at 8, with zeros in
        // the last four. Three streams append 48 bytes.
        uint8_t records[kMaxStreams * 16] = {};
        for (int32_t i = 0; i < streamCount; ++i)
        {
            std::memcpy(records + i * 16, &streams[i].buffer, 8);
            std::memcpy(records + i * 16 + 8, &streams[i].stride, 4);
        }
        m_CurrentStream->WriteData(records, uint32_t(streamCount) * 16u, 8);
        m_CurrentStream->WriteData(ranges, uint32_t(rangeCount) * uint32_t(sizeof(DrawBuffersRange)), 4);
        // The header and both arrays are published together, so the reader does not see the counts
        // before the entries they announce.
        m_CurrentStream->SubmitWrites();
        return;
    }
    // Direct: the records stand for their real objects; one never made is not drawn.
    const ThreadedIndexBuffer* indexRecord = static_cast<const ThreadedIndexBuffer*>(indexBuffer);
    const ThreadedVertexDeclaration* declarationRecord = static_cast<const ThreadedVertexDeclaration*>(declaration);
    if ((indexRecord != nullptr && indexRecord->realBuffer == nullptr) ||
        (declarationRecord != nullptr && declarationRecord->realDeclaration == nullptr))
    {
        return;
    }
    VertexStreamSource sources[kMaxStreams];
    for (int32_t i = 0; i < streamCount; ++i)
    {
        sources[i] = streams[i];
        const ThreadedVertexBuffer* record = static_cast<const ThreadedVertexBuffer*>(streams[i].buffer);
        if (record != nullptr && record->realBuffer == nullptr)
        {
            return;
        }
        // The copied entry keeps its stride, and the client's record is exchanged for the buffer
        // the real device knows. A stream without a buffer stays null.
        sources[i].buffer = record != nullptr ? record->realBuffer : nullptr;
    }
    CallReal(
        [&](GfxDevice& device)
        {
            device.DrawBuffers(indexRecord != nullptr ? indexRecord->realBuffer : nullptr, sources, streamCount, ranges,
                               rangeCount, declarationRecord != nullptr ? declarationRecord->realDeclaration : nullptr,
                               bindings);
        });
}

// The list must hold as many floats as the command's field has room for: the copy takes the
// field's size from the start of the list and does not look at the list's length.
void GfxDeviceClient::WriteImmediateFloats(uint32_t id, std::initializer_list<float> values)
{
    const void* fields[] = {values.begin()};
    WriteCommand(id, fields);
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (SerializedStream() != nullptr)
    {
        WriteImmediateFloats(Cmd_ImmediateVertex, {x, y, z});
        return;
    }
    CallReal([&](GfxDevice& device) { device.ImmediateVertex(x, y, z); });
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (SerializedStream() != nullptr)
    {
        WriteImmediateFloats(Cmd_ImmediateNormal, {x, y, z});
        return;
    }
    CallReal([&](GfxDevice& device) { device.ImmediateNormal(x, y, z); });
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (SerializedStream() != nullptr)
    {
        WriteImmediateFloats(Cmd_ImmediateColor, {r, g, b, a});
        return;
    }
    CallReal([&](GfxDevice& device) { device.ImmediateColor(r, g, b, a); });
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (SerializedStream() != nullptr)
    {
        WriteImmediateFloats(Cmd_ImmediateTexCoordAll, {x, y, z});
        return;
    }
    CallReal([&](GfxDevice& device) { device.ImmediateTexCoordAll(x, y, z); });
}

void GfxDeviceClient::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (SerializedStream() != nullptr)
    {
        const float xyz[3] = {x, y, z};
        // The unit and the coordinates are two fields of the command, so they need two pointers
        // and not one packed record.
        const void* values[] = {&unit, xyz};
        WriteCommand(Cmd_ImmediateTexCoord, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.ImmediateTexCoord(unit, x, y, z); });
}

void GfxDeviceClient::ImmediateBegin(int32_t topology, const ShaderChannelBindings* bindings)
{
    if (SerializedStream() != nullptr)
    {
        // The second word says whether a channel record of 36 bytes follows. Without it the reader
        // would take the start of that record for the id of the next command.
        const int32_t word[2] = {topology, bindings != nullptr ? 1 : 0};
        const void* values[] = {word};
        WriteGfxCommandFields(*m_CurrentStream, *FindGfxCommandInfo(Cmd_ImmediateBegin), values);
        if (bindings != nullptr)
        {
            WriteChannelRecord(*m_CurrentStream, *bindings);
        }
        m_CurrentStream->SubmitWrites();
        return;
    }
    CallReal([&](GfxDevice& device) { device.ImmediateBegin(topology, bindings); });
}

// The targets are marked as drawn to here and not in ImmediateBegin, so the marking comes with the
// end of the batch.
void GfxDeviceClient::ImmediateEnd()
{
    BeforeDrawCall();
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_ImmediateEnd);
        return;
    }
    CallReal([](GfxDevice& device) { device.ImmediateEnd(); });
}

RenderSurfaceRef GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height,
                                                           int32_t samples, int32_t depth, int32_t dimension,
                                                           int32_t format, uint32_t flags)
{
    return m_Resources ? m_Resources->CreateRenderColorSurface(ProxyMode(), texture, width, height, samples, depth,
                                                               dimension, format, flags)
                       : nullptr;
}

RenderSurfaceRef GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height,
                                                           int32_t samples, int32_t dimension, int32_t depthFormat,
                                                           uint32_t flags)
{
    return m_Resources ? m_Resources->CreateRenderDepthSurface(ProxyMode(), texture, width, height, samples, dimension,
                                                               depthFormat, flags)
                       : nullptr;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceRef& surface)
{
    if (m_Resources)
    {
        m_Resources->DestroyRenderSurface(ProxyMode(), surface);
    }
}

void GfxDeviceClient::SetRenderTargets(const RenderTargetBinding& binding)
{
    // Colour surfaces that were cleared or drawn to move on to state 3 when the binding changes.
    // Those still at 0 keep it, so an untouched surface remains recognisable.
    for (int32_t i = 0; i < m_ActiveColorSurfaceCount; ++i)
    {
        RenderSurfaceRef old = m_ActiveColorSurfaces[i];
        if (old != nullptr && static_cast<ThreadedRenderSurface*>(old)->surfaceState != 0)
        {
            TrackSurfaceState(old, 3);
        }
    }
    for (int32_t i = 0; i < 8; ++i)
    {
        // Slots past the new count are emptied: with two colour targets, slots 2 to 7 become null,
        // and GetActiveRenderColorSurface cannot return a leftover of the previous binding.
        m_ActiveColorSurfaces[i] = i < binding.colorCount ? binding.color[i] : nullptr;
    }
    m_ActiveDepthSurface = binding.depth;
    m_ActiveColorSurfaceCount = binding.colorCount;
    m_ActiveCubeFace = binding.cubeFace;
    const RenderSurfaceBase* color = binding.colorCount > 0 ? binding.color[0] : nullptr;
    const RenderSurfaceBase* depth = binding.depth;
    // Compares only the first colour surface with the depth surface, and skips the test when
    // either is a back buffer. A mismatch is reported, but the binding still goes ahead.
    if (color != nullptr && depth != nullptr && !color->backBuffer && !depth->backBuffer &&
        (color->width != depth->width || color->height != depth->height))
    {
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    }
    if (m_Resources)
    {
        if (m_Serializing)
        {
            m_Resources->SetRenderTargets(ProxyMode(), binding);
        }
        else
        {
            // The lambda leaves its device parameter unnamed because m_Resources does the binding.
            // CallReal contributes the test that a real device exists.
            CallReal([&](GfxDevice&) { m_Resources->SetRenderTargets(ProxyMode(), binding); });
        }
    }
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceRef source, RenderSurfaceRef destination)
{
    // Both surfaces must be reachable from the render thread. If one is a back buffer, the pair is
    // looked up here and the call is made directly.
    if (StreamsSurfaceCommand(source) && StreamsSurfaceCommand(destination))
    {
        const void* values[] = {&source, &destination};
        WriteCommand(Cmd_ResolveColorSurface, values);
        return;
    }
    CallReal(
        [&](GfxDevice& device)
        { device.ResolveColorSurface(m_Resources->ResolveSurface(source), m_Resources->ResolveSurface(destination)); });
}

void GfxDeviceClient::DiscardContents(RenderSurfaceRef& surface)
{
    // The state goes back to 0 on both paths, even when no real surface is found further down.
    TrackSurfaceState(surface, 0);
    if (StreamsSurfaceCommand(surface))
    {
        const void* values[] = {&surface};
        WriteCommand(Cmd_DiscardContents, values);
        return;
    }
    RenderSurfaceRef real = m_Resources ? m_Resources->ResolveSurface(surface) : nullptr;
    if (real != nullptr)
    {
        CallReal([&](GfxDevice& device) { device.DiscardContents(real); });
    }
}

void GfxDeviceClient::ResetActiveTargetsClearFlag()
{
    for (int32_t i = 0; i < m_ActiveColorSurfaceCount; ++i)
    {
        TrackSurfaceState(m_ActiveColorSurfaces[i], 0);
    }
    TrackSurfaceState(m_ActiveDepthSurface, 0);
}

void GfxDeviceClient::ResetSurfaceClearFlag(RenderSurfaceRef surface)
{
    TrackSurfaceState(surface, 0);
}

RenderSurfaceRef GfxDeviceClient::GetActiveRenderColorSurface(int32_t index) const
{
    // Checks against the eight slots and not the active count; slots past the count hold null
    // after SetRenderTargets.
    return index >= 0 && index < 8 ? m_ActiveColorSurfaces[index] : nullptr;
}

bool GfxDeviceClient::IsRenderTextureSizeSupported(int32_t width, int32_t height, int32_t format, int32_t samples) const
{
    // Asks the real device from this thread without taking ownership. Without a device no size
    // counts as supported.
    return m_RealDevice != nullptr && m_RealDevice->IsRenderTextureSizeSupported(width, height, format, samples);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceRef surface, int32_t flags, int32_t keepFlags)
{
    if (StreamsSurfaceCommand(surface))
    {
        const void* values[] = {&surface, &flags, &keepFlags};
        WriteCommand(Cmd_SetSurfaceFlags, values);
        return;
    }
    // The direct path needs the real surface behind the record. If there is none, nothing is
    // called, so no ownership is taken and a recording is not marked failed.
    RenderSurfaceRef real = m_Resources ? m_Resources->ResolveSurface(surface) : nullptr;
    if (real != nullptr)
    {
        CallReal([&](GfxDevice& device) { device.SetSurfaceFlags(real, flags, keepFlags); });
    }
}

namespace
{
// The bytes an upload carries: none without data, so the render thread reads exactly what was written.
int32_t UploadSize(const void* data, int32_t dataSize)
{
    // A negative size is raised to 0 because it is converted to an unsigned value later, where -1
    // would become 4294967295.
    return data != nullptr ? std::max(dataSize, 0) : 0;
}
} // namespace

void GfxDeviceClient::WriteTextureUpload(uint32_t id, TextureID texture, std::initializer_list<int32_t> words,
                                         const void* data, int32_t dataSize, uint32_t uploadFlags)
{
    // The texture's id, then the call's values in the order the render thread reads them; the
    // data size is always the first of them.
    uint8_t record[48] = {};
    const int64_t name = int64_t(texture);
    std::memcpy(record, &name, 8);
    // The words are packed without gaps behind the 8-byte id. The nine words of UploadTexture2D
    // end at 8 + 9 * 4 = 44; ten would fill the 48 bytes exactly, so a longer list needs a larger
    // record.
    size_t offset = 8;
    for (int32_t word : words)
    {
        std::memcpy(record + offset, &word, 4);
        offset += 4;
    }
    const void* values[] = {record};
    WriteCommand(id, values);
    // Bit 0 of the flags sends the data by address, and the caller must then keep it alive until
    // the render thread has read it. During a recording a block that is not sent by address goes
    // inline into the list, whatever its size.
    WriteBufferData(*m_CurrentStream, data, uint32_t(dataSize), (uploadFlags & 1u) != 0, m_RecordingDepth > 0);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int32_t dimension, const void* data, int32_t dataSize,
                                      int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags, int32_t usage, int32_t colorSpace)
{
    if (SerializedStream() != nullptr)
    {
        const int32_t size = UploadSize(data, dataSize);
        WriteTextureUpload(Cmd_UploadTexture2D, texture,
                           {dimension, size, width, height, format, mipCount, int32_t(uploadFlags), usage, colorSpace},
                           data, size, uploadFlags);
        return;
    }
    CallReal(
        [&](GfxDevice& device)
        {
            device.UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags,
                                   usage, colorSpace);
        });
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const void* data, int32_t dataSize, int32_t mipLevel,
                                             int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                                             int32_t colorSpace)
{
    if (SerializedStream() != nullptr)
    {
        const int32_t size = UploadSize(data, dataSize);
        // The last argument is 0, so the data of a partial update is not sent by address, whatever
        // the caller uses for full uploads.
        WriteTextureUpload(Cmd_UploadTextureSubData2D, texture,
                           {size, mipLevel, x, y, width, height, format, colorSpace}, data, size, 0);
        return;
    }
    CallReal(
        [&](GfxDevice& device)
        { device.UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace); });
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const void* data, int32_t dataSize, int32_t faceDataSize,
                                        int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                        int32_t colorSpace)
{
    if (SerializedStream() != nullptr)
    {
        // The size sent is the checked one, while faceDataSize is passed on as given. Without data
        // the command carries 0 bytes and no more than the description of the texture.
        const int32_t bytes = UploadSize(data, dataSize);
        WriteTextureUpload(Cmd_UploadTextureCube, texture,
                           {bytes, faceDataSize, size, format, mipCount, int32_t(uploadFlags), colorSpace}, data, bytes,
                           uploadFlags);
        return;
    }
    CallReal(
        [&](GfxDevice& device) {
            device.UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                     colorSpace);
        });
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const void* data, int32_t dataSize, int32_t width,
                                      int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags)
{
    if (SerializedStream() != nullptr)
    {
        const int32_t size = UploadSize(data, dataSize);
        WriteTextureUpload(Cmd_UploadTexture3D, texture,
                           {size, width, height, depth, format, mipCount, int32_t(uploadFlags)}, data, size,
                           uploadFlags);
        return;
    }
    CallReal([&](GfxDevice& device)
             { device.UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags); });
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (SerializedStream() != nullptr)
    {
        // The id is widened to 64 bits, the same form in which SetTexture and the uploads send it.
        const int64_t id = int64_t(texture);
        const void* values[] = {&id};
        WriteCommand(Cmd_DeleteTexture, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.DeleteTexture(texture); });
}

// A threaded client says yes without asking the real device. Without threading the device decides,
// and a client with no device also says yes.
bool GfxDeviceClient::ShouldRenderFrame() const
{
    return m_Threaded || m_RealDevice == nullptr || m_RealDevice->ShouldRenderFrame();
}

void GfxDeviceClient::BeginFrame()
{
    // Frame pacing: the main thread runs at most one frame ahead of the last present.
    if (m_Threaded && m_PresentOutstanding && m_Worker != nullptr)
    {
        m_Worker->WaitForPresent();
        // Cleared once the present has been waited for, which makes the next PresentFrame ask for
        // a signal again.
        m_PresentOutstanding = false;
    }
    // HandleInvalidState reads this to know whether a frame has to be closed and opened again
    // around a recovery.
    m_InsideFrame = true;
    if (m_RealDevice != nullptr)
    {
        m_PerFrameValue = m_RealDevice->GetPerFrameValue();
    }
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_BeginFrame);
        return;
    }
    CallReal([](GfxDevice& device) { device.BeginFrame(); });
}

void GfxDeviceClient::EndFrame()
{
    m_InsideFrame = false;
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_EndFrame);
        return;
    }
    CallReal([](GfxDevice& device) { device.EndFrame(); });
}

void GfxDeviceClient::PresentFrame()
{
    TrackSurfaceState(m_Resources ? m_Resources->GetBackBufferColor() : nullptr, 0);
    TrackSurfaceState(m_Resources ? m_Resources->GetBackBufferDepth() : nullptr, 0);
    if (SerializedStream() != nullptr)
    {
        // Only one present is waited for; a second before the next frame asks for no signal.
        const uint8_t signal = m_PresentOutstanding ? 0 : 1;
        // The payload has the signal flag at byte 0, zeros at 1 to 3 and the present counter at 4.
        // Of two presents without a BeginFrame between them, the first sends 1 and the second 0,
        // yet the counter rises for both.
        uint8_t word[8] = {signal, 0, 0, 0};
        const int32_t counter = m_PresentCounter;
        std::memcpy(word + 4, &counter, 4);
        const void* values[] = {word};
        WriteCommand(Cmd_PresentFrameWithRect, values);
        ++m_PresentCounter;
        m_PresentOutstanding = true;
        return;
    }
    CallReal([](GfxDevice& device) { device.PresentFrame(); });
}

// A missing device counts as valid. HandleInvalidState relies on that: it returns early in this
// case and does not reach its use of the device.
bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

// Being threaded is not enough. CreateGfxDeviceClient can start the worker without a thread when
// kGfxCreateNoRenderThread is set, and the client then still writes commands.
bool GfxDeviceClient::HasRenderThread() const
{
    return m_Threaded && m_Worker != nullptr && m_Worker->HasThread();
}

void GfxDeviceClient::FinishRendering()
{
    if (HasRenderThread())
    {
        // The queue is worked through in order, so the reply to this command also means that
        // everything queued before it has been processed.
        WriteSynchronous(Cmd_FinishRendering);
        return;
    }
    CallReal([](GfxDevice& device) { device.FinishRendering(); });
}

// The fence goes to the main queue even during a recording, since a list may be played later or
// more than once. The counter is raised after the command is written and its new value returned:
// from 4 it goes to 5, and 5 names this fence. Without threading the result is 0, and
// WaitOnCPUFence returns at once.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
    {
        return 0;
    }
    ThreadedStreamBuffer* stream = m_CurrentStream;
    m_CurrentStream = m_MainStream.get();
    WriteCommand(Cmd_InsertCPUFence);
    m_CurrentStream = stream;
    return ++m_CPUFenceCounter;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded || m_Worker == nullptr)
    {
        return;
    }
    // The signed difference keeps the comparison right when the counter wraps. With the counter at
    // 5, fence 6 gives 1 and is refused as not yet inserted. With the counter at 2 after a wrap,
    // fence 0xFFFFFFFF gives -3 and is accepted as an older one.
    if (int32_t(fence - m_CPUFenceCounter) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitForCPUFence(fence);
}

// Acquisitions nest: the first one stops the render thread's use of the device, and further ones
// only raise the count. Each needs a matching ReleaseThreadOwnership. Without a render thread
// there is nothing to hand over, and the count stays untouched.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || m_Worker == nullptr || !m_Worker->HasThread())
    {
        return;
    }
    if (m_ThreadOwnershipCount++ > 0)
    {
        return;
    }
    // The render thread must have let go before this thread takes the device, which is why the
    // command is synchronous and comes first. Commands queued earlier are finished by then.
    WriteSynchronous(Cmd_AcquireThreadOwnership);
    if (m_RealDevice != nullptr)
    {
        m_RealDevice->AcquireThreadOwnership();
    }
    // From here on calls go to the real device directly. Queued commands would have to wait until
    // the device is given back.
    m_Serializing = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_Worker == nullptr || !m_Worker->HasThread())
    {
        return;
    }
    // An unbalanced release still hands the device back.
    const int32_t previous = m_ThreadOwnershipCount;
    m_ThreadOwnershipCount = previous > 0 ? previous - 1 : 0;
    // A previous count of 2 or more means that an outer holder still needs the device. With 1 or 0
    // it is handed back.
    if (previous >= 2)
    {
        return;
    }
    // The reverse of the order in AcquireThreadOwnership: this thread lets go first, and only then
    // is the render thread told to take over.
    if (m_RealDevice != nullptr)
    {
        m_RealDevice->ReleaseThreadOwnership();
    }
    m_Serializing = true;
    WriteSynchronous(Cmd_ReleaseThreadOwnership);
}

bool GfxDeviceClient::ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, GfxReadbackImage& image)
{
    if (HasRenderThread())
    {
        // The render thread writes the answer here before it replies.
        uint8_t done = 0;
        // The record holds the rectangle at 0, the address of the image at 16 and the address of
        // the answer byte at 24. Both addresses stay valid because the call waits for the reply.
        uint8_t record[32] = {};
        const int32_t rect[4] = {x, y, width, height};
        GfxReadbackImage* target = &image;
        uint8_t* answer = &done;
        std::memcpy(record, rect, 16);
        std::memcpy(record + 16, &target, 8);
        std::memcpy(record + 24, &answer, 8);
        const void* values[] = {record};
        WriteSynchronous(Cmd_ReadbackImage, values);
        return done != 0;
    }
    // Stays false when there is no real device, because CallReal then does not run the lambda.
    bool result = false;
    CallReal([&](GfxDevice& device) { result = device.ReadbackImage(x, y, width, height, image); });
    return result;
}

bool GfxDeviceClient::ReadbackTexture(GfxReadbackImage& destination, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int32_t destinationX, int32_t destinationY)
{
    if (HasRenderThread())
    {
        uint8_t done = 0;
        // The target image comes first here, at 0, then six integers in bytes 8 to 31 and the
        // address of the answer at 32.
        uint8_t record[40] = {};
        GfxReadbackImage* target = &destination;
        const int32_t words[6] = {x, y, width, height, destinationX, destinationY};
        uint8_t* answer = &done;
        std::memcpy(record, &target, 8);
        std::memcpy(record + 8, words, 24);
        std::memcpy(record + 32, &answer, 8);
        const void* values[] = {record};
        WriteSynchronous(Cmd_ReadbackTexture, values);
        return done != 0;
    }
    bool result = false;
    CallReal([&](GfxDevice& device)
             { result = device.ReadbackTexture(destination, x, y, width, height, destinationX, destinationY); });
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceRef color, RenderSurfaceRef depth, int32_t x, int32_t y,
                                            int32_t width, int32_t height)
{
    // The depth surface is optional and a null one is sent as null. A depth surface that is a back
    // buffer forces the direct path even if the colour surface could be streamed.
    if (StreamsSurfaceCommand(color) && (depth == nullptr || StreamsSurfaceCommand(depth)))
    {
        uint8_t record[32] = {};
        const int32_t rect[4] = {x, y, width, height};
        std::memcpy(record, &color, 8);
        std::memcpy(record + 8, &depth, 8);
        std::memcpy(record + 16, rect, 16);
        const void* values[] = {record};
        WriteCommand(Cmd_GrabIntoRenderTexture, values);
        return;
    }
    CallReal(
        [&](GfxDevice& device)
        {
            device.GrabIntoRenderTexture(m_Resources->ResolveSurface(color),
                                         depth != nullptr ? m_Resources->ResolveSurface(depth) : nullptr, x, y, width,
                                         height);
        });
}

// Marks the bound targets as drawn to. The active count limits the loop, so unbound slots are not
// visited, and a missing depth surface is ignored by TrackSurfaceState.
void GfxDeviceClient::BeforeDrawCall()
{
    for (int32_t i = 0; i < m_ActiveColorSurfaceCount; ++i)
    {
        TrackSurfaceState(m_ActiveColorSurfaces[i], 2);
    }
    TrackSurfaceState(m_ActiveDepthSurface, 2);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    if (SerializedStream() != nullptr)
    {
        const void* values[] = {&bias, &slopeBias};
        WriteCommand(Cmd_SetGlobalDepthBias, values);
        return;
    }
    CallReal([&](GfxDevice& device) { device.SetGlobalDepthBias(bias, slopeBias); });
}

int32_t GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int32_t GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

// Brings an invalid device back. A binding with one colour slot is set, an open frame is closed,
// the real device recovers while this thread owns it, and the frame is opened again if that
// worked. Returns true when nothing was wrong or the recovery succeeded.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
    {
        return true;
    }
    RenderTargetBinding backBuffer;
    backBuffer.colorCount = 1;
    SetRenderTargets(backBuffer);
    // Has to be remembered first, because EndFrame clears the member.
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
    {
        EndFrame();
    }
    AcquireThreadOwnership();
    const bool result = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    // After a failed recovery the frame stays closed, and the caller learns of it from the result.
    if (wasInsideFrame && result)
    {
        BeginFrame();
    }
    return result;
}

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetStats();
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_ResetFrameStats);
        return;
    }
    CallReal([](GfxDevice& device) { device.ResetFrameStats(); });
}

void GfxDeviceClient::BeginFrameStats()
{
    TrackSurfaceState(m_Resources ? m_Resources->GetBackBufferColor() : nullptr, 0);
    TrackSurfaceState(m_Resources ? m_Resources->GetBackBufferDepth() : nullptr, 0);
    m_Stats.BeginFrameTimer();
    if (SerializedStream() != nullptr)
    {
        // Starts the count of ring waits from zero, so that EndFrameStats subtracts only those of
        // this frame.
        m_CurrentStream->ResetWriterSleepTime();
        WriteCommand(Cmd_BeginFrameStats);
        return;
    }
    CallReal([](GfxDevice& device) { device.BeginFrameStats(); });
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndFrameTimer();
    if (SerializedStream() != nullptr)
    {
        // The time spent waiting for ring space is the render thread's, not this frame's.
        m_Stats.m_FrameTime -= float(m_CurrentStream->GetWriterSleepTime());
        WriteCommand(Cmd_EndFrameStats);
        return;
    }
    CallReal([](GfxDevice& device) { device.EndFrameStats(); });
}

// The returned reference is to the client's own saved copy, which the next SaveStats overwrites.
// The real device is told to save as well, so that a later RestoreStats takes both sides back to
// the same point.
GfxDeviceStats& GfxDeviceClient::SaveStats()
{
    GfxDeviceStats::CopyStats(m_SavedStats, m_Stats);
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_SaveStats);
    }
    else
    {
        CallReal([](GfxDevice& device) { device.SaveStats(); });
    }
    return m_SavedStats;
}

void GfxDeviceClient::RestoreStats()
{
    GfxDeviceStats::CopyStats(m_Stats, m_SavedStats);
    if (SerializedStream() != nullptr)
    {
        WriteCommand(Cmd_RestoreStats);
        return;
    }
    CallReal([](GfxDevice& device) { device.RestoreStats(); });
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
        {
            GfxDeviceStats::CopyStats(m_Stats, m_RealDevice->GetFrameStats());
        }
        return;
    }
    // Takes the figures the worker last stored and then queues a request for new ones. The
    // statistics therefore lag behind the queue, but this thread does not wait for the commands
    // still in it.
    m_Worker->GetLastFrameStats(m_Stats);
    ThreadedStreamBuffer* stream = m_CurrentStream;
    // The request belongs to the main queue, so a recording in progress does not pick it up.
    m_CurrentStream = m_MainStream.get();
    WriteCommand(Cmd_SynchronizeStats);
    m_CurrentStream = stream;
}

// Writes the id and reserves the payload, but leaves the filling to the caller, because patches
// need the final address of each value inside the stream. The size and alignment must agree with
// the command's table entry. The pointer holds until the next reservation, which can move a
// growing stream.
float* GfxDeviceClient::BeginRecordedValues(uint32_t id, uint32_t size, uint32_t alignment)
{
    m_CurrentStream->WriteValueType<uint32_t>(id);
    return static_cast<float*>(m_CurrentStream->GetWriteDataPointer(size, alignment));
}

// Stores the value at its place in the stream and registers a patch in the current context if one
// is needed. The destination must lie inside the current stream, since the patch is placed
// relative to GetBuffer().
void GfxDeviceClient::RecordFloat(const ShaderFloatParam& param, float* destination,
                                  const Prismark::PropertySheet* sheet)
{
    PatchFloat(&m_CurrentContext->m_Patches, param, destination, m_CurrentStream->GetBuffer(), sheet,
               Prismark::GetGlobalPropertySheet());
}

void GfxDeviceClient::RecordVector(const ShaderVectorParam& param, float* destination,
                                   const Prismark::PropertySheet* sheet)
{
    PatchVector(&m_CurrentContext->m_Patches, param, destination, m_CurrentStream->GetBuffer(), sheet,
                Prismark::GetGlobalPropertySheet());
}

void GfxDeviceClient::RecordSetBlendState(const InternedBlendState* state, const ShaderFloatParam& alphaRef,
                                          const Prismark::PropertySheet* sheet, GfxPatchInfo*)
{
    const ThreadedDeviceState* record = AsState(state);
    m_CurrentStream->WriteValueType<uint32_t>(Cmd_SetBlendState);
    // The pointer and the float are separate reservations, with the sizes and alignments of
    // separate fields. The pointer is filled in before the float is reserved, because that second
    // reservation may move the stream.
    void* pointer = m_CurrentStream->GetWriteDataPointer(8, 8);
    std::memcpy(pointer, &record, 8);
    float* value = static_cast<float*>(m_CurrentStream->GetWriteDataPointer(4, 4));
    RecordFloat(alphaRef, value, sheet);
}

void GfxDeviceClient::RecordSetMaterial(const ShaderVectorParam& ambient, const ShaderVectorParam& diffuse,
                                        const ShaderVectorParam& specular, const ShaderVectorParam& emissive,
                                        const ShaderFloatParam& shininess, const Prismark::PropertySheet* sheet,
                                        GfxPatchInfo*)
{
    // One reservation covers all 17 floats, so the pointers derived from it stay good while the
    // patches are added. The indices repeat the layout of SetMaterial: 4 * 16 bytes of vectors and
    // 4 bytes of shininess make 68.
    float* values = BeginRecordedValues(Cmd_SetMaterial, 68, 4);
    RecordVector(ambient, values, sheet);
    RecordVector(diffuse, values + 4, sheet);
    RecordVector(specular, values + 8, sheet);
    RecordVector(emissive, values + 12, sheet);
    RecordFloat(shininess, values + 16, sheet);
}

void GfxDeviceClient::RecordSetColor(const ShaderVectorParam& color, const Prismark::PropertySheet* sheet,
                                     GfxPatchInfo*)
{
    float* values = BeginRecordedValues(Cmd_SetColor, 16, 4);
    RecordVector(color, values, sheet);
}

void GfxDeviceClient::RecordEnableFog(const ShaderFogParams& fog, const Prismark::PropertySheet* sheet, GfxPatchInfo*)
{
    m_CurrentStream->WriteValueType<uint32_t>(Cmd_EnableFog);
    // Taken after the id and before the reservation, so it is the offset of the payload. The
    // 4-byte alignment adds no gap behind a 4-byte id.
    const int32_t position = int32_t(m_CurrentStream->GetCurrentSize());
    float* values = static_cast<float*>(m_CurrentStream->GetWriteDataPointer(32, 4));
    // The mode is an integer in a slot addressed as a float, so its bytes are copied and not
    // converted. The colour follows at float indices 1 to 4, then start at 5, end at 6 and density
    // at 7, which are byte offsets 20, 24 and 28.
    std::memcpy(values, &fog.mode, 4);
    RecordVector(fog.color, values + 1, sheet);
    RecordFloat(fog.start, values + 5, sheet);
    RecordFloat(fog.end, values + 6, sheet);
    RecordFloat(fog.density, values + 7, sheet);
    // Reads the payload back, so the cache receives the resolved numbers and not the parameter
    // names.
    m_FogCache = ReadFogParameters(values);
    if (m_RecordingDepth > 0)
    {
        m_CurrentContext->m_FogPosition = position;
    }
}

// Redirects later commands into the recording context's own stream until EndDisplayListRecording.
// Returns false, with nothing changed, when a recording is already running.
bool GfxDeviceClient::BeginDisplayListRecording()
{
    // One recording level: a second one would index past the client's contexts.
    if (m_RecordingDepth > 0)
    {
        ErrorString("GfxDevice: a display list is already being recorded");
        return false;
    }
    DisplayListRecordingContext& previous = *m_CurrentContext;
    ++m_RecordingDepth;
    m_IsRecording = true;
    m_CurrentContext = &m_RecordingContexts[m_RecordingDepth];
    // The recording starts with the shader flags of the context it leaves, so IsShaderActive goes
    // on answering for programs that were set before.
    std::memcpy(m_CurrentContext->m_ShaderTypeActive, previous.m_ShaderTypeActive,
                sizeof(m_CurrentContext->m_ShaderTypeActive));
    // Becomes true when shaders are set during the recording. CallDisplayList takes over the
    // shader flags of a list only if the list set shaders itself.
    m_CurrentContext->m_ShadersSet = false;
    m_CurrentContext->m_StencilRefBits = 0;
    m_CurrentStream = m_CurrentContext->m_Stream.get();
    // Also needed in a client without threading, which otherwise sends its calls to the real
    // device and would leave the list empty.
    m_Serializing = true;
    return true;
}

// Closes the recording, turns its bytes into a list and plays that list once, since the recorded
// calls have not reached the device yet. The caller gets the list only if the recording held and
// there is a place to put it. In the other cases the list is released and the result is false,
// although its commands were still played.
bool GfxDeviceClient::EndDisplayListRecording(GfxDisplayList** outList, const Prismark::PropertySheet* globalSheet)
{
    if (outList != nullptr)
    {
        *outList = nullptr;
    }
    if (m_RecordingDepth <= 0)
    {
        ErrorString("GfxDevice: no display list is being recorded");
        return false;
    }
    DisplayListRecordingContext& context = *m_CurrentContext;
    // Marks the end of the recorded commands, so it has to be the last thing written before the
    // bytes are taken.
    m_CurrentStream->WriteValueType<uint32_t>(Cmd_DisplayListEnd);
    // Saved, like the list itself, before the context is reset for the next recording.
    const bool failed = context.m_RecordFailed;
    ThreadedDisplayList* list =
        new ThreadedDisplayList(m_CurrentStream->GetBuffer(), m_CurrentStream->GetCurrentSize(), context);
    context.Reset();
    --m_RecordingDepth;
    m_IsRecording = m_RecordingDepth > 0;
    // Returns to the mode that held outside the recording. A threaded client serializes again
    // unless this thread owns the device, and a client without threading goes back to direct
    // calls.
    m_Serializing = m_RecordingDepth > 0 || (m_Threaded && m_ThreadOwnershipCount == 0);
    m_CurrentContext = &m_RecordingContexts[m_RecordingDepth];
    m_CurrentStream = m_RecordingDepth > 0 ? m_CurrentContext->m_Stream.get() : m_MainStream.get();
    CallDisplayList(list, globalSheet);
    if (failed || outList == nullptr)
    {
        // Gives up this method's own reference. A play that was queued has taken another one, so
        // the list survives until that play is over.
        ThreadSharedObject::Release(list, kMemNewDelete);
        return false;
    }
    *outList = list;
    return true;
}

// Plays a list with the values of the given sheet, either as a queued command or at once, and then
// brings the client's cached fog, shader flags and stencil bits to what the list leaves behind.
// Null is ignored.
void GfxDeviceClient::CallDisplayList(ThreadedDisplayList* list, const Prismark::PropertySheet* globalSheet)
{
    if (list == nullptr)
    {
        return;
    }
    if (SerializedStream() != nullptr)
    {
        // The queued play drops this reference when it ends; inside a recording the outer list keeps it.
        list->AddRef();
        if (m_RecordingDepth > 0)
        {
            m_CurrentContext->m_CalledLists.push_back(list);
        }
        const void* values[] = {&list};
        WriteCommand(Cmd_CallDisplayList, values);
        // The patched values are worked out now and sent behind the command, so the sheet may
        // change before the render thread gets to the list. The list's own bytes are left alone,
        // as an earlier play of it may still be queued.
        WriteDisplayListPatchValues(*m_CurrentStream, list->m_Commands, globalSheet);
        m_CurrentStream->SubmitWrites();
    }
    else if (m_Worker != nullptr)
    {
        // With no stream in use, the values are patched into the list's own bytes and the worker
        // plays it before returning.
        PatchDisplayListBlock(list->m_Commands, globalSheet);
        m_Worker->CallDisplayListImmediate(list);
    }
    // What the list left behind, for the client's own answers.
    if (list->m_FogOffset == -2)
    {
        m_FogCache.mode = 0;
    }
    else if (list->m_FogOffset >= 0 &&
             size_t(list->m_FogOffset) + ThreadedDisplayList::kFogParametersSize <= list->m_FogBlock.m_Bytes.size())
    {
        // The fog block is patched with the same sheet as the commands, so the cached fog has the
        // values this play used and not those of the recording.
        PatchDisplayListBlock(list->m_FogBlock, globalSheet);
        m_FogCache = ReadFogParameters(list->m_FogBlock.m_Bytes.data() + list->m_FogOffset);
    }
    // A list that set no shaders leaves the flags of the current context as they were.
    if (list->m_ShadersSet)
    {
        std::memcpy(m_CurrentContext->m_ShaderTypeActive, list->m_ShaderTypeActive,
                    sizeof(m_CurrentContext->m_ShaderTypeActive));
    }
    // Copied without a condition, unlike the fog and the shader flags.
    m_StencilRefBits = list->m_StencilRefBits;
    m_CurrentContext->m_StencilRefBits = list->m_StencilRefBits;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return new ThreadedDynamicVBO(*this);
}

// Creates the client, starts its worker and announces the threading mode. Threaded mode and a
// separate thread are different things: with kGfxCreateNoRenderThread a threaded client keeps its
// command queue, but the worker is told not to run on a thread. Returns null if the worker cannot
// start.
GfxDevice* CreateGfxDeviceClient(int32_t rendererType, uint32_t flags)
{
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    LogString(FormatString("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0).c_str());
    auto client = std::make_unique<GfxDeviceClient>(threaded, (flags & kGfxCreateClientOnly) != 0);
    const bool runOnThread = threaded && (flags & kGfxCreateNoRenderThread) == 0;
    if (!client->StartWorker(rendererType, runOnThread, (flags & 2u) != 0))
    {
        // The half-built client is destroyed first, and 0 is then set as the mode for having no
        // client.
        client.reset();
        SetGfxThreadingMode(0);
        return nullptr;
    }
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(client->GetRealDevice()))
    {
        // The device must belong to this thread while it is notified, so ownership is taken around
        // the call. Without a render thread both calls return at once.
        client->AcquireThreadOwnership();
        threadable->NotifyThreadChange(false);
        client->ReleaseThreadOwnership();
    }
    // A threaded client is announced as 1 and a direct one as 2.
    SetGfxThreadingMode(threaded ? 1 : 2);
    // Ownership passes to the caller; until this point an early return would have destroyed the
    // client.
    return client.release();
}

// Hands the factory over as a function pointer, so it has to run before device creation asks for a
// client.
void RegisterGfxDeviceClientCreator()
{
    SetGfxDeviceClientCreator(&CreateGfxDeviceClient);
}
