/*
 * Serialises rendering commands into a byte stream and manages the lifetime of the buffers that
 * hold it. Each command method calls BeginRecord, which aligns the stream and writes the command
 * id, then appends its payload through the Put helpers in a fixed field order that a reader must
 * follow exactly. Camera event lists share buffers by counted reference, and the last one dropped
 * deletes the buffer, which first hands its temporary textures back to the pool.
 */
#include "Runtime/Camera/RenderingCommandBuffer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Shaders/Properties/ShaderPropertyRecord.h"
#include "Runtime/Textures/RenderBufferManager.h"

#include <algorithm>
#include <cstring>

RenderingCommandBuffer* RenderingCommandBuffer::Create(const char* name)
{
    return new RenderingCommandBuffer(name);
}

RenderingCommandBuffer::RenderingCommandBuffer(const char* name)
    : m_Name(name != nullptr ? name : "")
{
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseTemporaries();
}

void RenderingCommandBuffer::DropReference()
{
    // fetch_sub returns the count from before the drop, so 1 means this was the last reference.
    // The acquire-release order makes what other threads wrote before their own drops visible to
    // the thread that deletes.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete this;
    }
}

void RenderingCommandBuffer::ReleaseTemporaries()
{
    for (const Temporary& temporary : m_Temporaries)
    {
        if (temporary.texture != nullptr)
        {
            GetRenderBufferManager().ReleaseTempBuffer(temporary.texture);
        }
    }
    // Emptying the list keeps a later call, such as the destructor's, from releasing the same
    // textures twice.
    m_Temporaries.clear();
}

void RenderingCommandBuffer::BeginRecord(RenderCommand command)
{
    // Rounds the size up to a multiple of four with zero bytes: 6 becomes 8, while 8 stays. Raw
    // bytes from AppendBytes can leave the stream at any length.
    m_Stream.resize((m_Stream.size() + 3) & ~size_t(3), 0);
    Put32(command);
}

void RenderingCommandBuffer::Put32(uint32_t value)
{
    // Shifting fixes the byte order whatever the host's own is: 0x0102 is stored as 02 01 00 00.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    m_Stream.insert(m_Stream.end(), bytes, bytes + 4);
}

void RenderingCommandBuffer::PutFloat(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern unchanged, without the undefined behaviour of reading a float through
    // an integer pointer.
    std::memcpy(&bits, &value, sizeof(bits));
    Put32(bits);
}

void RenderingCommandBuffer::Put16(int16_t value)
{
    // Made unsigned before the shift, so -1 becomes 0xFFFF and is stored as FF FF.
    const auto bits = uint16_t(value);
    m_Stream.push_back(uint8_t(bits));
    m_Stream.push_back(uint8_t(bits >> 8));
}

void RenderingCommandBuffer::PutIdentifier(const RenderTargetIdentifier& identifier)
{
    Put32(uint32_t(identifier.texture));
    Put32(uint32_t(identifier.builtin));
    Put32(uint32_t(identifier.nameID));
}

void RenderingCommandBuffer::AppendBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_Stream.insert(m_Stream.end(), bytes, bytes + size);
}

void RenderingCommandBuffer::DrawRenderer(int32_t renderer, int32_t material, int16_t subset, int16_t pass)
{
    BeginRecord(kRenderCommandDrawRenderer);
    Put32(uint32_t(renderer));
    Put32(uint32_t(material));
    Put16(subset);
    Put16(pass);
}

void RenderingCommandBuffer::DrawMesh(const Matrix4x4f& matrix, int32_t mesh, int32_t material, int16_t subset,
                                      int16_t pass, const ShaderPropertyRecord* properties, uint32_t propertyCount,
                                      const float* values, uint32_t valueCount)
{
    // Half a block counts as none: two properties with zero values record both counts as 0, and
    // the record ends right after them.
    const bool withBlock = properties != nullptr && values != nullptr && propertyCount > 0 && valueCount > 0;
    BeginRecord(kRenderCommandDrawMesh);
    for (int i = 0; i < 16; ++i)
    {
        PutFloat(matrix.m_Data[i]);
    }
    Put32(uint32_t(mesh));
    Put32(uint32_t(material));
    Put16(subset);
    Put16(pass);
    Put32(withBlock ? propertyCount : 0);
    Put32(withBlock ? valueCount : 0);
    if (!withBlock)
    {
        return;
    }
    for (uint32_t i = 0; i < propertyCount; ++i)
    {
        const ShaderPropertyRecord& record = properties[i];
        Put32(uint32_t(record.nameID));
        // Four single bytes have no byte order to settle, so they go in raw. With the name, array
        // size and offset, each property takes 16 bytes.
        const uint8_t shape[4] = {record.rows, record.cols, record.textureDimension, record.reserved};
        AppendBytes(shape, sizeof(shape));
        Put32(uint32_t(record.arraySize));
        Put32(uint32_t(record.offset));
    }
    for (uint32_t i = 0; i < valueCount; ++i)
    {
        PutFloat(values[i]);
    }
}

void RenderingCommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target)
{
    BeginRecord(kRenderCommandSetRenderTarget);
    PutIdentifier(target);
}

void RenderingCommandBuffer::SetRenderTargets(const RenderTargetIdentifier* colors, uint32_t colorCount,
                                              const RenderTargetIdentifier& depth)
{
    // Surplus targets are dropped silently: 10 are recorded as 8.
    const uint32_t count = std::min<uint32_t>(colorCount, kMaxCommandBufferColorTargets);
    BeginRecord(kRenderCommandSetRenderTargets);
    Put32(count);
    for (uint32_t i = 0; i < uint32_t(kMaxCommandBufferColorTargets); ++i)
    {
        // Fields are written column by column, always eight slots each, so the depth identifier
        // sits at a fixed offset: 4 bytes of id, 4 of count and 3 * 8 * 4 of slots put it at byte
        // 104 of the record. Unused slots hold the default identifier: 0, 0, -1.
        Put32(i < count ? uint32_t(colors[i].texture) : 0);
    }
    for (uint32_t i = 0; i < uint32_t(kMaxCommandBufferColorTargets); ++i)
    {
        Put32(i < count ? uint32_t(colors[i].builtin) : 0);
    }
    for (uint32_t i = 0; i < uint32_t(kMaxCommandBufferColorTargets); ++i)
    {
        Put32(i < count ? uint32_t(colors[i].nameID) : uint32_t(-1));
    }
    PutIdentifier(depth);
}

void RenderingCommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                                  int32_t material, int16_t pass)
{
    BeginRecord(kRenderCommandBlit);
    PutIdentifier(source);
    PutIdentifier(destination);
    Put32(uint32_t(material));
    Put16(pass);
    // Fills the other half of the word that holds the pass, so the record itself ends on a 4-byte
    // boundary.
    Put16(0);
}

void RenderingCommandBuffer::Clear(const float color[4], uint32_t flags, float depth, int32_t stencil)
{
    BeginRecord(kRenderCommandClear);
    for (int i = 0; i < 4; ++i)
    {
        PutFloat(color[i]);
    }
    Put32(flags);
    PutFloat(depth);
    Put32(uint32_t(stencil));
}

void RenderingCommandBuffer::GetTemporary(int32_t nameID, int32_t width, int32_t height, int32_t format,
                                          int32_t depthBits, int32_t filterMode, int32_t readWrite,
                                          int32_t antiAliasing)
{
    BeginRecord(kRenderCommandGetTemporary);
    // The order of this list is the record's layout: eight words after the command id, 36 bytes in
    // all.
    for (int32_t value : {nameID, width, height, format, depthBits, filterMode, readWrite, antiAliasing})
    {
        Put32(uint32_t(value));
    }
}

void RenderingCommandBuffer::ReleaseTemporary(int32_t nameID)
{
    BeginRecord(kRenderCommandReleaseTemporary);
    Put32(uint32_t(nameID));
}

void RenderingCommandBuffer::SetGlobalFloat(int32_t nameID, float value)
{
    BeginRecord(kRenderCommandSetGlobalFloat);
    Put32(uint32_t(nameID));
    PutFloat(value);
}

void RenderingCommandBuffer::SetGlobalVector(int32_t nameID, const float value[4])
{
    BeginRecord(kRenderCommandSetGlobalVector);
    Put32(uint32_t(nameID));
    for (int i = 0; i < 4; ++i)
    {
        PutFloat(value[i]);
    }
}

void RenderingCommandBuffer::SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    BeginRecord(kRenderCommandSetGlobalMatrix);
    Put32(uint32_t(nameID));
    for (int i = 0; i < 16; ++i)
    {
        PutFloat(value.m_Data[i]);
    }
}

void RenderingCommandBuffer::SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture)
{
    BeginRecord(kRenderCommandSetGlobalTexture);
    Put32(uint32_t(nameID));
    PutIdentifier(texture);
}

bool AddCommandBuffer(Camera& camera, int32_t event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= Camera::kCameraEventCount)
    {
        return false;
    }
    // The reference built here is moved into the list, so the count rises by one and the caller
    // keeps its own. Adding a buffer twice lists it twice.
    camera.GetCommandBuffers(event).push_back(CommandBufferRef(&buffer));
    return true;
}

bool RemoveCommandBuffer(Camera& camera, int32_t event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= Camera::kCameraEventCount)
    {
        return false;
    }
    CameraEventList& list = camera.GetCommandBuffers(event);
    // Duplicates go together, each dropping its reference, and the result is true if at least one
    // was found. When the list held the last references the buffer is deleted here, so a caller
    // that goes on using it needs a reference of its own.
    return std::erase_if(list, [&](const CommandBufferRef& ref) { return ref.Get() == &buffer; }) != 0;
}

void ReleaseAllTemporaries(CameraEventList* lists, int32_t listCount)
{
    for (int32_t event = 0; event < listCount; ++event)
    {
        for (const CommandBufferRef& buffer : lists[event])
        {
            buffer->ReleaseTemporaries();
        }
    }
}

void RemoveAllCommandBuffers(CameraEventList* lists, int32_t listCount)
{
    for (int32_t event = 0; event < listCount; ++event)
    {
        // Moved out first: a buffer freed here must not see the list it is being removed from.
        CameraEventList dropped = std::move(lists[event]);
        // The references are released when `dropped` leaves scope at the closing brace, by which
        // time the camera's list is already empty.
        lists[event].clear();
    }
}
