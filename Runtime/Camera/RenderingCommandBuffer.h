#pragma once

// A recorded list of rendering commands that a camera runs at its events, shared by counted
// reference. The stream is a run of records, each at a 4-byte aligned offset: a 32-bit command id
// and its payload (32-bit little-endian integers and floats; "int16" fields 16-bit). The recording
// methods below write exactly that layout. The count may drop on any thread; everything else is
// main-thread only.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Camera;
class RenderTexture;
struct Matrix4x4f;
struct ShaderPropertyRecord;

enum RenderCommand : uint32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandSetRenderTarget = 2,
    kRenderCommandSetRenderTargets = 3,
    kRenderCommandBlit = 4,
    kRenderCommandClear = 5,
    kRenderCommandGetTemporary = 6,
    kRenderCommandReleaseTemporary = 7,
    kRenderCommandSetGlobalFloat = 8,
    kRenderCommandSetGlobalVector = 9,
    kRenderCommandSetGlobalMatrix = 10,
    kRenderCommandSetGlobalTexture = 11,
    kRenderCommandCount = 12,
};

// A texture (object instance id, 0 none), a built-in target of the current camera (1 the active
// target, 2 its target texture, 3 to 13 the render loop's) or a temporary by property name id.
struct RenderTargetIdentifier
{
    int32_t texture = 0;
    int32_t builtin = 0;
    int32_t nameID = -1;
};

constexpr int32_t kMaxCommandBufferColorTargets = 8;

class RenderingCommandBuffer
{
public:
    struct Temporary
    {
        int32_t nameID;
        RenderTexture* texture;
    };

    // A new buffer holding one reference, its caller's.
    static RenderingCommandBuffer* Create(const char* name);

    RenderingCommandBuffer(const RenderingCommandBuffer&) = delete;
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;

    void AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }

    // The last reference deletes the buffer.
    void DropReference();

    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_relaxed); }

    const std::string& GetName() const { return m_Name; }

    const std::vector<uint8_t>& GetStream() const { return m_Stream; }

    std::vector<Temporary>& GetTemporaries() { return m_Temporaries; }

    // Gives every temporary back to the pool.
    void ReleaseTemporaries();

    // Recording. Each appends one record at the next 4-byte boundary.
    void DrawRenderer(int32_t renderer, int32_t material, int16_t subset, int16_t pass);
    // The property records and floats are those of a property block; both are written only when
    // both are non-empty.
    void DrawMesh(const Matrix4x4f& matrix, int32_t mesh, int32_t material, int16_t subset, int16_t pass,
                  const ShaderPropertyRecord* properties, uint32_t propertyCount, const float* values,
                  uint32_t valueCount);
    void SetRenderTarget(const RenderTargetIdentifier& target);
    // At most eight colour targets are written.
    void SetRenderTargets(const RenderTargetIdentifier* colors, uint32_t colorCount,
                          const RenderTargetIdentifier& depth);
    // Material 0 copies.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, int32_t material,
              int16_t pass);
    void Clear(const float color[4], uint32_t flags, float depth, int32_t stencil);
    void GetTemporary(int32_t nameID, int32_t width, int32_t height, int32_t format, int32_t depthBits,
                      int32_t filterMode, int32_t readWrite, int32_t antiAliasing);
    void ReleaseTemporary(int32_t nameID);
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, const float value[4]);
    void SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture);
    // Raw bytes as they stand, for streams made elsewhere.
    void AppendBytes(const void* data, size_t size);

    void ClearStream() { m_Stream.clear(); }

private:
    explicit RenderingCommandBuffer(const char* name);
    ~RenderingCommandBuffer();

    void BeginRecord(RenderCommand command);
    void Put32(uint32_t value);
    void PutFloat(float value);
    void Put16(int16_t value);
    void PutIdentifier(const RenderTargetIdentifier& identifier);

    std::vector<uint8_t> m_Stream;
    std::vector<Temporary> m_Temporaries;
    std::string m_Name;
    std::atomic<int32_t> m_References{1};
};

// One counted reference to a buffer; copies count.
class CommandBufferRef
{
public:
    CommandBufferRef() = default;

    // Takes a new reference to `buffer`.
    explicit CommandBufferRef(RenderingCommandBuffer* buffer)
        : m_Buffer(buffer)
    {
        if (m_Buffer != nullptr)
        {
            m_Buffer->AddReference();
        }
    }

    CommandBufferRef(const CommandBufferRef& other)
        : CommandBufferRef(other.m_Buffer)
    {
    }

    CommandBufferRef(CommandBufferRef&& other) noexcept
        : m_Buffer(std::exchange(other.m_Buffer, nullptr))
    {
    }

    CommandBufferRef& operator=(CommandBufferRef other) noexcept
    {
        std::swap(m_Buffer, other.m_Buffer);
        return *this;
    }

    ~CommandBufferRef()
    {
        if (m_Buffer != nullptr)
        {
            m_Buffer->DropReference();
        }
    }

    RenderingCommandBuffer* Get() const { return m_Buffer; }

    RenderingCommandBuffer* operator->() const { return m_Buffer; }

private:
    RenderingCommandBuffer* m_Buffer = nullptr;
};

using CameraEventList = std::vector<CommandBufferRef>;

// The camera's lists, one per event. Adding takes a reference; removing drops every reference of
// the camera's list to that buffer. Events outside 0 to 20 are refused.
bool AddCommandBuffer(Camera& camera, int32_t event, RenderingCommandBuffer& buffer);
bool RemoveCommandBuffer(Camera& camera, int32_t event, RenderingCommandBuffer& buffer);
// Every buffer of every list gives its temporaries back to the pool.
void ReleaseAllTemporaries(CameraEventList* lists, int32_t listCount);
// Every list drops its references and is emptied.
void RemoveAllCommandBuffers(CameraEventList* lists, int32_t listCount);
