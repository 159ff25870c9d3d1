/*
 * Runs recorded command buffers on the device and resolves the render targets they name.
 * ExecuteCameraEvent passes each buffer of one camera event to ExecuteCommandBuffer, which saves
 * the targets, lets an Executor walk the byte stream, and restores what was changed. The Executor
 * reads a command id, checks that the payload fits and calls the matching handler; the handlers
 * share the device, the keyword state and the buffer's list of temporaries. A command that creates
 * a temporary must run before those that name it, because ResolveRenderTargetIdentifier searches
 * only what the list holds at that moment.
 */
#include "Runtime/Camera/RenderLoops/CommandBufferExecution.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RendererLighting.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/ShaderPropertyRecord.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// True while an Executor runs. ExecuteCommandBuffer puts back the earlier value instead of writing
// false, so a nested run does not clear it for the outer one.
bool g_InsideCommandBuffer = false;

// One past the last valid id, so it can stand for "none" in messages without matching a real
// command.
constexpr uint32_t kNoCommand = kRenderCommandCount;
constexpr size_t kIdentifierSize = 12;
// A 64-byte matrix, the mesh id at 64, the material id at 68, the 16-bit submesh and pass at 72
// and 74, then the record count at 76 and the float count at 80.
constexpr size_t kDrawMeshHeaderSize = 84;
// Has to equal the size of ShaderPropertyRecord, because DrawMesh copies raw bytes over a vector
// of them.
constexpr size_t kPropertyRecordSize = 16;

// The payload size of each command before any variable part.
constexpr size_t kPayloadSizes[kRenderCommandCount] = {12, kDrawMeshHeaderSize, 12, 112, 32, 28, 32, 4, 8, 20, 68, 16};

// A payload known to lie inside the stream.
class Payload
{
public:
    // The readers below check no bounds. Run compares the payload size with the bytes left before
    // a handler gets one, so a handler may read only up to the size given in kPayloadSizes, plus
    // the tail of DrawMesh.
    explicit Payload(const uint8_t* data)
        : m_Data(data)
    {
    }

    // Builds the value byte by byte, lowest first, so neither the host's byte order nor the
    // alignment of the data matters. Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
    uint32_t U32(size_t at) const
    {
        const uint8_t* p = m_Data + at;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    int32_t I32(size_t at) const { return int32_t(U32(at)); }

    // The two casts restore the sign: bytes FF FF give 65535 and then -1, the pass value that
    // means every pass.
    int16_t I16(size_t at) const { return int16_t(uint16_t(m_Data[at] | m_Data[at + 1] << 8)); }

    // Copies the bit pattern, since reading the integer through a float pointer would break the
    // aliasing rules.
    float F32(size_t at) const
    {
        const uint32_t bits = U32(at);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    Matrix4x4f Matrix(size_t at) const
    {
        Matrix4x4f matrix;
        for (size_t i = 0; i < 16; ++i)
        {
            matrix.m_Data[i] = F32(at + 4 * i);
        }
        return matrix;
    }

    RenderTargetIdentifier Identifier(size_t at) const
    {
        return RenderTargetIdentifier{I32(at), I32(at + 4), I32(at + 8)};
    }

    const uint8_t* Bytes(size_t at) const { return m_Data + at; }

private:
    const uint8_t* m_Data;
};

template <class Text>
void ReportOnce(const Text& text, int32_t mode)
{
    ReportMessageOnce(text.c_str(), mode, 0);
}

// An id of 0, an object that is not loaded and an object of another class all give null, so a
// command that names a destroyed object can be skipped. The class test has to come before the
// static_cast, which checks nothing itself.
template <class T>
T* FindCommandObject(int32_t instanceID)
{
    if (instanceID == 0)
    {
        return nullptr;
    }
    Object* object = FindLoadedObject(instanceID);
    return object != nullptr && object->IsDerivedFrom(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

// SetRenderTargets takes null as the back buffer, so a texture that is not a render texture ends
// up there as well.
RenderTexture* AsCommandTarget(Texture* texture)
{
    return texture != nullptr && texture->IsDerivedFrom(RenderTexture::kClassID) ? static_cast<RenderTexture*>(texture)
                                                                                 : nullptr;
}

// Null when there is no manager, no current camera, or one that is not a Camera.
Camera* CommandBufferCamera()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? dynamic_cast<Camera*>(manager->GetCurrentCamera()) : nullptr;
}

// The passes a draw command runs: every pass for -1, else the one given; false (reported) for a
// pass the material does not have.
bool PassRange(const Material& material, int32_t pass, bool drawMesh, int32_t& first, int32_t& end)
{
    // The result is a half-open range: with three passes, -1 gives 0 to 3 and 2 gives 2 to 3. A
    // material without passes gives an empty range for -1, so the callers' loops draw nothing.
    const int32_t count = material.GetPassCount();
    if (pass == -1)
    {
        first = 0;
        end = count;
        return true;
    }
    if (pass < 0 || pass >= count)
    {
        ReportOnce(drawMesh ? FormatString("RenderingCommandBuffer: invalid pass index %i in DrawMesh", pass)
                            : FormatString("RenderingCommandBuffer: invalid pass index %i in DrawRenderer", pass),
                   kReportError);
        return false;
    }
    first = pass;
    end = pass + 1;
    return true;
}

// The device's targets when a buffer starts, put back when it changed them.
struct SavedTargets
{
    RenderTexture* active = nullptr;
    RenderSurfaceRef colors[kMaxColorRenderTargets] = {};
    int32_t colorCount = 1;
    RenderSurfaceRef depth = nullptr;
    int32_t face = -1;

    // The count is clamped to the size of the colors array, and to at least 1 so that Restore
    // passes one colour entry or more.
    void Save(GfxDevice& device)
    {
        active = RenderTexture::GetActive();
        colorCount = std::clamp(device.GetActiveRenderColorSurfaceCount(), 1, kMaxColorRenderTargets);
        for (int32_t i = 0; i < colorCount; ++i)
        {
            colors[i] = device.GetActiveRenderColorSurface(i);
        }
        depth = device.GetActiveRenderDepthSurface();
        face = device.GetActiveCubeFace();
    }

    // Includes the cube face, so a buffer that runs while one face of a cubemap is being drawn
    // returns to that face.
    void Restore() const { SetRenderTargets(colorCount, colors, depth, active, 0, face, 0); }
};

class Executor
{
public:
    Executor(RenderingCommandBuffer& buffer, ShaderKeywordState& keywords)
        : m_Buffer(buffer)
        , m_Keywords(keywords)
        , m_Device(GetGfxDevice())
    {
    }

    // Each record is a 4-byte id followed by its payload. An unknown id or a payload that does not
    // fit ends the run, because the start of the next record can no longer be found; commands that
    // ran before it keep their effect.
    void Run()
    {
        const std::vector<uint8_t>& stream = m_Buffer.GetStream();
        // A record may grow the stream it runs from only through recording, which no command does;
        // the copy keeps the bounds fixed whatever a draw does.
        const std::vector<uint8_t> bytes = stream;
        const size_t size = bytes.size();
        size_t offset = 0;
        uint32_t previous = kNoCommand;
        while (offset < size)
        {
            // Records start at multiples of 4; an offset of 5 would become 8. The sizes in
            // kPayloadSizes and the DrawMesh tail are multiples of 4 already, so this matters only
            // once a command with another size is added.
            offset = (offset + 3) & ~size_t(3);
            // Rounding up can step past the end, and the subtraction below is unsigned, so this
            // test has to come first.
            if (offset >= size)
            {
                break;
            }
            if (size - offset < 4)
            {
                Cut(kNoCommand, offset);
                return;
            }
            const uint32_t id = Payload(bytes.data() + offset).U32(0);
            // Also guards the index into kPayloadSizes further down.
            if (id >= kRenderCommandCount)
            {
                ReportOnce(FormatString("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                                        int32_t(id), int32_t(previous), m_Buffer.GetName().c_str()),
                           kReportError);
                return;
            }
            const size_t payloadStart = offset + 4;
            const size_t remaining = size - payloadStart;
            size_t payloadSize = kPayloadSizes[id];
            if (remaining < payloadSize)
            {
                Cut(id, offset);
                return;
            }
            const Payload payload(bytes.data() + payloadStart);
            if (id == kRenderCommandDrawMesh)
            {
                // DrawMesh is the one command with a variable tail, which exists only if both
                // counts are nonzero. Two records and six floats add 32 + 24 bytes to the 84, so
                // the payload takes 140 bytes and the next record starts 144 bytes after this one.
                const uint64_t records = payload.U32(76);
                const uint64_t floats = payload.U32(80);
                if (records > 0 && floats > 0)
                {
                    // Divided, not multiplied, so that no count can overflow the size.
                    const size_t rest = remaining - payloadSize;
                    // The first test must stay on the left: it shows that the records take at most
                    // rest bytes, so the subtraction on the right cannot wrap.
                    if (records > rest / kPropertyRecordSize || floats > (rest - records * kPropertyRecordSize) / 4)
                    {
                        Cut(id, offset);
                        return;
                    }
                    payloadSize += size_t(records) * kPropertyRecordSize + size_t(floats) * 4;
                }
            }
            if (!RunCommand(id, payload))
            {
                return;
            }
            previous = id;
            offset = payloadStart + payloadSize;
        }
    }

    bool TargetChanged() const { return m_TargetChanged; }

private:
    void Cut(uint32_t id, size_t offset)
    {
        ReportOnce(FormatString("RenderingCommandBuffer: command %d at byte %d runs past the end of %s", int32_t(id),
                                int32_t(offset), m_Buffer.GetName().c_str()),
                   kReportError);
    }

    // False ends the buffer.
    bool RunCommand(uint32_t id, const Payload& payload)
    {
        // Most handlers report success even when an object or target is missing, so the rest of
        // the buffer still runs. False comes only from DrawMesh or SetRenderTargets with malformed
        // data, or from an id without a case.
        switch (id)
        {
            case kRenderCommandDrawRenderer:
                DrawRenderer(payload);
                return true;
            case kRenderCommandDrawMesh:
                return DrawMesh(payload);
            case kRenderCommandSetRenderTarget:
                SetRenderTarget(payload);
                return true;
            case kRenderCommandSetRenderTargets:
                return SetRenderTargets(payload);
            case kRenderCommandBlit:
                Blit(payload);
                return true;
            case kRenderCommandClear:
            {
                const float color[4] = {payload.F32(0), payload.F32(4), payload.F32(8), payload.F32(12)};
                // The mask keeps the three low bits of the flags, so 0x0F is passed on as 7.
                m_Device.Clear(payload.U32(16) & 7u, color, payload.F32(20), payload.I32(24));
                return true;
            }
            case kRenderCommandGetTemporary:
                GetTemporary(payload);
                return true;
            case kRenderCommandReleaseTemporary:
                ReleaseTemporary(payload.I32(0));
                return true;
            case kRenderCommandSetGlobalFloat:
                Sheet().SetFloat(FastPropertyName::FromIndex(payload.I32(0)), payload.F32(4));
                return true;
            case kRenderCommandSetGlobalVector:
                Sheet().SetVector(FastPropertyName::FromIndex(payload.I32(0)),
                                  Vector4f(payload.F32(4), payload.F32(8), payload.F32(12), payload.F32(16)));
                return true;
            case kRenderCommandSetGlobalMatrix:
                Sheet().SetMatrix(FastPropertyName::FromIndex(payload.I32(0)), payload.Matrix(4));
                return true;
            case kRenderCommandSetGlobalTexture:
            {
                // A lookup can succeed and still give null, for example when the back buffer is
                // the active target. The global then keeps its previous texture.
                Texture* texture = nullptr;
                if (ResolveRenderTargetIdentifier(m_Buffer, payload.Identifier(4), "SetGlobalTexture", texture) &&
                    texture != nullptr)
                {
                    Sheet().SetTextureWithScaleOffset(FastPropertyName::FromIndex(payload.I32(0)), texture, 1.0f, 1.0f,
                                                      0.0f, 0.0f);
                }
                return true;
            }
            default:
                return false;
        }
    }

    // Engines without a global sheet have nothing to set.
    static Prismark::PropertySheet& Sheet()
    {
        static Prismark::PropertySheet none;
        Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet();
        return sheet != nullptr ? *sheet : none;
    }

    void DrawRenderer(const Payload& payload)
    {
        auto* renderer = FindCommandObject<Renderer>(payload.I32(0));
        auto* material = FindCommandObject<Material>(payload.I32(4));
        if (renderer == nullptr || material == nullptr)
        {
            return;
        }
        // The matrix and transform type read below are current only after this update.
        if (renderer->IsTransformDirty())
        {
            renderer->UpdateTransformInfo();
        }
        ApplyWorldMatrixAndType(renderer->GetWorldMatrix(), renderer->GetTransformType());
        int32_t first = 0;
        int32_t end = 0;
        if (!PassRange(*material, payload.I16(10), false, first, end))
        {
            return;
        }
        for (int32_t pass = first; pass < end; ++pass)
        {
            // SetPass may return null; that pass is skipped and the next one still runs.
            if (const ShaderChannelBindings* bindings = material->SetPass(pass, m_Keywords))
            {
                renderer->Render(payload.I16(8), *bindings);
            }
        }
    }

    // The properties are checked before the mesh is looked up, so malformed values end the buffer
    // even if the mesh is gone. A missing mesh, material or pass only skips this draw.
    bool DrawMesh(const Payload& payload)
    {
        const uint32_t recordCount = payload.U32(76);
        const uint32_t floatCount = payload.U32(80);
        std::vector<ShaderPropertyRecord> records;
        std::vector<float> values;
        // Must be the same condition as in Run, which measured the tail with it. If either count
        // is 0 there are no tail bytes to read, and both vectors stay empty.
        if (recordCount > 0 && floatCount > 0)
        {
            records.resize(recordCount);
            values.resize(floatCount);
            // The records come first and the floats directly after them. Copying also gives both
            // the alignment of their type, which a position in a byte stream does not guarantee.
            std::memcpy(records.data(), payload.Bytes(kDrawMeshHeaderSize), size_t(recordCount) * kPropertyRecordSize);
            std::memcpy(values.data(), payload.Bytes(kDrawMeshHeaderSize + size_t(recordCount) * kPropertyRecordSize),
                        size_t(floatCount) * 4);
            for (const ShaderPropertyRecord& record : records)
            {
                // A texture record keeps its 8-byte id in two floats.
                const uint64_t count = record.textureDimension != 0
                                           ? 2
                                           : uint64_t(record.rows) * record.cols * uint64_t(uint32_t(record.arraySize));
                // A 4 by 4 matrix with an arraySize of 2 takes 32 floats. At offset 8 it needs 40
                // values, so a floatCount of 39 is refused because 32 > 31. Testing the offset
                // against floatCount first keeps the subtraction from wrapping. A negative
                // arraySize becomes a huge count above but is refused by its sign.
                const uint64_t offset = uint32_t(record.offset);
                if (record.arraySize < 0 || record.offset < 0 || offset > floatCount || count > floatCount - offset)
                {
                    ReportOnce(
                        FormatString("RenderingCommandBuffer: a property of DrawMesh lies outside its values in %s",
                                     m_Buffer.GetName().c_str()),
                        kReportError);
                    return false;
                }
            }
        }
        Mesh* mesh = FindCommandObject<Mesh>(payload.I32(64));
        auto* material = FindCommandObject<Material>(payload.I32(68));
        if (mesh == nullptr || material == nullptr)
        {
            return true;
        }
        ApplyWorldMatrixAndType(payload.Matrix(0), 0);
        int32_t first = 0;
        int32_t end = 0;
        if (!PassRange(*material, payload.I16(74), true, first, end))
        {
            return true;
        }
        // Only points into the two vectors, which live until the function returns.
        ShaderPropertyValues properties;
        properties.records = records.data();
        properties.recordCount = int32_t(records.size());
        properties.values = values.data();
        properties.valueCount = int32_t(values.size());
        for (int32_t pass = first; pass < end; ++pass)
        {
            if (const ShaderChannelBindings* bindings = material->SetPass(pass, m_Keywords))
            {
                // Applied after SetPass and again for each pass, so the command's values are the
                // last ones set before the draw.
                if (!records.empty())
                {
                    m_Device.ApplyShaderProperties(properties);
                }
                DrawMeshWithChannelBindings(*bindings, *mesh, payload.I16(72), nullptr);
            }
        }
        return true;
    }

    void SetRenderTarget(const Payload& payload)
    {
        Texture* texture = nullptr;
        // A target that cannot be resolved leaves the current one bound, and the later commands
        // draw there.
        if (ResolveRenderTargetIdentifier(m_Buffer, payload.Identifier(0), "SetRenderTarget", texture))
        {
            RenderTexture::SetActive(AsCommandTarget(texture), 0, -1);
            m_TargetChanged = true;
        }
    }

    bool SetRenderTargets(const Payload& payload)
    {
        // After the count come three arrays with room for eight 32-bit values at 4, 36 and 68, one
        // for each field of the colour identifiers, then the depth identifier at 100. The limit
        // bounds the index into those arrays and into colors.
        const uint32_t count = payload.U32(0);
        if (count > uint32_t(kMaxCommandBufferColorTargets))
        {
            ReportOnce(FormatString("RenderingCommandBuffer: %u colour targets in SetRenderTarget of %s", count,
                                    m_Buffer.GetName().c_str()),
                       kReportError);
            return false;
        }
        RenderSurfaceRef colors[kMaxColorRenderTargets] = {};
        RenderTexture* first = nullptr;
        bool resolved = true;
        for (uint32_t i = 0; i < count; ++i)
        {
            const RenderTargetIdentifier identifier{payload.I32(4 + 4 * i), payload.I32(36 + 4 * i),
                                                    payload.I32(68 + 4 * i)};
            Texture* texture = nullptr;
            // The call stands to the left of && so that each identifier is looked up, and each
            // missing one reported, even after an earlier failure.
            resolved = ResolveRenderTargetIdentifier(m_Buffer, identifier, "SetRenderTarget color buffer", texture) &&
                       resolved;
            RenderTexture* target = AsCommandTarget(texture);
            colors[i] = target != nullptr ? target->GetColorBuffer() : m_Device.GetBackBufferColorSurface();
            if (i == 0)
            {
                first = target;
            }
        }
        Texture* depthTexture = nullptr;
        resolved = ResolveRenderTargetIdentifier(m_Buffer, payload.Identifier(100), "SetRenderTarget depth buffer",
                                                 depthTexture) &&
                   resolved;
        // One missing target leaves all of them as they were, but the buffer goes on.
        if (!resolved)
        {
            return true;
        }
        // With a count of 0, the call below still passes one colour entry, which is null, beside
        // the depth surface.
        RenderTexture* depthTarget = AsCommandTarget(depthTexture);
        RenderSurfaceRef depth =
            depthTarget != nullptr ? depthTarget->GetDepthBuffer() : m_Device.GetBackBufferDepthSurface();
        ::SetRenderTargets(int32_t(std::max<uint32_t>(count, 1)), colors, depth, first, 0, -1, 0);
        m_TargetChanged = true;
        return true;
    }

    void Blit(const Payload& payload)
    {
        const RenderTargetIdentifier sourceIdentifier = payload.Identifier(0);
        Texture* source = nullptr;
        Texture* destination = nullptr;
        if (!ResolveRenderTargetIdentifier(m_Buffer, sourceIdentifier, "Blit source", source) ||
            !ResolveRenderTargetIdentifier(m_Buffer, payload.Identifier(kIdentifierSize), "Blit destination",
                                           destination))
        {
            return;
        }
        // The lookup can succeed with null, as it does when the active target is the back buffer.
        // The identifier's own texture id is tried then, and the source may still be null
        // afterwards.
        if (source == nullptr)
        {
            source = FindCommandObject<Texture>(sourceIdentifier.texture);
        }
        const int32_t materialID = payload.I32(24);
        // Id 0 asks for a plain copy. A nonzero id whose material is not loaded skips the blit
        // instead of falling back to that copy.
        if (materialID == 0)
        {
            ImageFilters::Blit(source, AsCommandTarget(destination));
        }
        else if (auto* material = FindCommandObject<Material>(materialID))
        {
            ImageFilters::BlitWithMaterial(source, AsCommandTarget(destination), *material, payload.I16(28), true, -1);
        }
        else
        {
            return;
        }
        // Counted as a target change, so that ExecuteCommandBuffer puts the old targets back after
        // the buffer.
        m_TargetChanged = true;
    }

    void GetTemporary(const Payload& payload)
    {
        const int32_t nameID = payload.I32(0);
        // A side of -n is the camera's divided by n; the pool cannot divide by the most negative value.
        const int32_t width = std::max(payload.I32(4), -65536);
        const int32_t height = std::max(payload.I32(8), -65536);
        const int32_t format = payload.I32(12);
        const int32_t depthBits = payload.I32(16);
        // No entry is added for a refused format, so later commands find nothing under this name
        // unless an earlier entry has it.
        if (format < 0 || format >= RenderTexture::kFormatCount)
        {
            ReportOnce(FormatString("RenderingCommandBuffer: invalid temporary format %d in %s", format,
                                    m_Buffer.GetName().c_str()),
                       kReportError);
            return;
        }
        // 0 bits or fewer give 0, 16 gives 1 and 24 gives 2.
        const int32_t depthFormat = depthBits <= 0 ? 0 : (depthBits <= 16 ? 1 : 2);
        RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(
            width, height, depthFormat, format, 0, std::clamp(payload.I32(24), 0, 2), payload.I32(28));
        if (texture == nullptr)
        {
            return;
        }
        texture->SetFilterMode(std::clamp(payload.I32(20), 0, 2));
        texture->SetGlobalShaderProperty(FastPropertyName::FromIndex(nameID));
        // The entry outlives this run: it stays listed until a release command takes it out or
        // EndCommandBuffers hands the lists to ReleaseAllTemporaries. A second request with the
        // same name adds a second entry.
        m_Buffer.GetTemporaries().push_back(RenderingCommandBuffer::Temporary{nameID, texture});
    }

    void ReleaseTemporary(int32_t nameID)
    {
        std::vector<RenderingCommandBuffer::Temporary>& temporaries = m_Buffer.GetTemporaries();
        const auto it = std::find_if(temporaries.begin(), temporaries.end(),
                                     [&](const RenderingCommandBuffer::Temporary& t) { return t.nameID == nameID; });
        // A name that is not listed is ignored without a report, so releasing it twice does no
        // harm.
        if (it == temporaries.end())
        {
            return;
        }
        if (it->texture != nullptr)
        {
            GetRenderBufferManager().ReleaseTempBuffer(it->texture);
        }
        *it = temporaries.back();
        // The assignment above fills the gap with the last entry, so nothing has to be shifted,
        // but the order of the list is not kept.
        temporaries.pop_back();
    }

    RenderingCommandBuffer& m_Buffer;
    ShaderKeywordState& m_Keywords;
    GfxDevice& m_Device;
    // Set by the target commands and by Blit, and not reset, since an Executor serves a single
    // run.
    bool m_TargetChanged = false;
};

void ExecuteCameraEventService(Camera& camera, int32_t event)
{
    ExecuteCameraEvent(camera, event);
}

// Passes the lists of all events together, so a temporary may last from one event to another
// before it is released.
void EndCommandBuffers(Camera& camera)
{
    ReleaseAllTemporaries(camera.GetCommandBufferLists(), Camera::kCameraEventCount);
}

// Changes two callbacks in a copy of the current set, so services installed elsewhere are kept.
void InstallCommandBufferServices()
{
    CameraRenderServices services = GetCameraRenderServices();
    services.executeCommandBuffers = &ExecuteCameraEventService;
    services.endCommandBuffers = &EndCommandBuffers;
    SetCameraRenderServices(services);
}

void RemoveCommandBufferServices()
{
    CameraRenderServices services = GetCameraRenderServices();
    services.executeCommandBuffers = nullptr;
    services.endCommandBuffers = nullptr;
    SetCameraRenderServices(services);
}

const RegisterInitCallbacksOnLoad g_CommandBufferServices(&InstallCommandBufferServices, &RemoveCommandBufferServices,
                                                          1);
} // namespace

bool IsInsideCommandBuffer()
{
    return g_InsideCommandBuffer;
}

void ExecuteCommandBuffer(RenderingCommandBuffer& buffer, ShaderKeywordState& keywords)
{
    // Returns before anything is saved. The device test has to precede GetGfxDevice, which the
    // lines below depend on.
    if (buffer.GetStream().empty() || !HasGfxDevice())
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Lives until the function returns, so it spans each draw command that sets a world matrix as
    // well as the restoring of the targets.
    DeviceMatrixScope matrices(device);
    SavedTargets saved;
    saved.Save(device);
    const bool wasInside = g_InsideCommandBuffer;
    g_InsideCommandBuffer = true;
    Executor executor(buffer, keywords);
    executor.Run();
    // The targets are bound again only if a command changed them, which spares a needless switch
    // for buffers that just set globals or draw.
    if (executor.TargetChanged())
    {
        saved.Restore();
    }
    g_InsideCommandBuffer = wasInside;
}

void ExecuteCameraEvent(Camera& camera, int32_t event)
{
    if (event < 0 || event >= Camera::kCameraEventCount)
    {
        return;
    }
    // Counted copies: a buffer stays alive while it runs even if its list changes.
    const CameraEventList buffers = camera.GetCommandBuffers(event);
    for (const CommandBufferRef& buffer : buffers)
    {
        // The buffers get the global keyword state itself, so the materials they draw with see the
        // keywords in force at this event.
        ExecuteCommandBuffer(*buffer.Get(), GetGlobalKeywordState());
    }
}

// Reads the identifier in a fixed order: a built-in from 1 to 13, then a texture id if nameID is
// -1, then a temporary of this buffer by name. True with a null texture is a valid result whose
// meaning the caller decides. False follows a warning.
bool ResolveRenderTargetIdentifier(RenderingCommandBuffer& buffer, const RenderTargetIdentifier& identifier,
                                   const char* commandName, Texture*& texture)
{
    texture = nullptr;
    const int32_t builtin = identifier.builtin;
    if (builtin >= 1 && builtin <= 13)
    {
        Camera* camera = CommandBufferCamera();
        // The active target needs no camera, and null here means the back buffer.
        if (builtin == kBuiltinTargetActive)
        {
            texture = RenderTexture::GetActive();
            return true;
        }
        texture = camera != nullptr ? camera->GetBuiltinTargetTexture(builtin) : nullptr;
        // Null is a proper answer for the camera's current target. For the other built-ins it
        // means not found, which includes the case of no current camera.
        if (texture != nullptr || builtin == Camera::kBuiltinCurrentTarget)
        {
            return true;
        }
        ReportOnce(FormatString("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                                builtin, buffer.GetName().c_str(), commandName),
                   kReportWarning);
        return false;
    }
    if (identifier.nameID == -1)
    {
        // An id that is not loaded still returns true, with a null texture and no warning.
        texture = FindCommandObject<Texture>(identifier.texture);
        return true;
    }
    // The first entry with the name wins, the same one that ReleaseTemporary would remove.
    for (const RenderingCommandBuffer::Temporary& temporary : buffer.GetTemporaries())
    {
        if (temporary.nameID == identifier.nameID && temporary.texture != nullptr)
        {
            texture = temporary.texture;
            return true;
        }
    }
    ReportOnce(FormatString("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                            FastPropertyName::FromIndex(identifier.nameID).GetName(), buffer.GetName().c_str(),
                            commandName),
               kReportWarning);
    return false;
}
