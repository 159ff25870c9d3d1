/*
 * Implements the MetalApi objects in plain memory and writes down what callers do with them. A
 * device makes queues, queues make command buffers, and those make encoders, which append passes
 * and blits to the device's lists. Draws are not rasterised: a draw is stored as a copy of the
 * encoder's current state. Clears, copies, mipmaps and resolves change texture bytes during the
 * call itself, so commit order does not affect pixels. Commit just hands the buffer to one shared
 * thread, which runs the completion handlers.
 */
#include "Platform/Metal/RecordingMetal.h"

#include "Runtime/Core/Math/HalfFloat.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>

using namespace MetalApi;

namespace RecordingMetal
{
namespace
{
// Clamping comes before scaling, so -0.2 gives 0 and 2.0 gives 255. lround takes halves away from
// zero: 0.5 becomes 127.5 and then 128.
uint8_t ToUnorm8(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

// Turns one stored pixel into four floats. Channels the format lacks, and formats not listed, keep
// the defaults 0, 0, 0, 1. Multi-byte values go through memcpy because p need not be aligned for
// them.
void DecodePixel(PixelFormat format, const uint8_t* p, float out[4])
{
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    float f[4];
    uint16_t h[4];
    switch (format)
    {
        case kPixelFormatR8Unorm:
            out[0] = p[0] / 255.0f;
            break;
        case kPixelFormatStencil8:
            // Stencil stays a whole number and is not divided by 255, matching EncodePixel: a
            // clear to 7 reads back as 7.
            out[0] = p[0];
            break;
        case kPixelFormatRG8Unorm:
            out[0] = p[0] / 255.0f;
            out[1] = p[1] / 255.0f;
            break;
        case kPixelFormatRGBA8Unorm:
        case kPixelFormatRGBA8Unorm_sRGB:
            for (int i = 0; i < 4; ++i)
            {
                out[i] = p[i] / 255.0f;
            }
            break;
        case kPixelFormatBGRA8Unorm:
        case kPixelFormatBGRA8Unorm_sRGB:
            // Blue is stored first, so bytes 0 and 2 swap places to give red in out[0].
            out[0] = p[2] / 255.0f;
            out[1] = p[1] / 255.0f;
            out[2] = p[0] / 255.0f;
            out[3] = p[3] / 255.0f;
            break;
        case kPixelFormatR16Float:
            std::memcpy(h, p, 2);
            out[0] = HalfToFloat(h[0]);
            break;
        case kPixelFormatRG16Float:
            std::memcpy(h, p, 4);
            out[0] = HalfToFloat(h[0]);
            out[1] = HalfToFloat(h[1]);
            break;
        case kPixelFormatRGBA16Float:
            std::memcpy(h, p, 8);
            for (int i = 0; i < 4; ++i)
            {
                out[i] = HalfToFloat(h[i]);
            }
            break;
        case kPixelFormatR32Float:
        case kPixelFormatDepth32Float:
            std::memcpy(f, p, 4);
            out[0] = f[0];
            break;
        case kPixelFormatRG32Float:
            std::memcpy(f, p, 8);
            out[0] = f[0];
            out[1] = f[1];
            break;
        case kPixelFormatRGBA32Float:
            std::memcpy(out, p, 16);
            break;
        default:
            break;
    }
}

// The counterpart of DecodePixel: channels the format lacks are dropped, and an unlisted format
// leaves p untouched. The caller must provide room for one pixel, up to 16 bytes. The sRGB names
// share the linear path in both directions, so bytes survive a read and a write.
void EncodePixel(PixelFormat format, const float in[4], uint8_t* p)
{
    uint16_t h[4];
    switch (format)
    {
        case kPixelFormatR8Unorm:
            p[0] = ToUnorm8(in[0]);
            break;
        case kPixelFormatStencil8:
            // The clamp must come first, as converting a float outside the range of uint8_t is
            // undefined. Fractions are cut off, so 7.9 is stored as 7.
            p[0] = static_cast<uint8_t>(std::clamp(in[0], 0.0f, 255.0f));
            break;
        case kPixelFormatRG8Unorm:
            p[0] = ToUnorm8(in[0]);
            p[1] = ToUnorm8(in[1]);
            break;
        case kPixelFormatRGBA8Unorm:
        case kPixelFormatRGBA8Unorm_sRGB:
            for (int i = 0; i < 4; ++i)
            {
                p[i] = ToUnorm8(in[i]);
            }
            break;
        case kPixelFormatBGRA8Unorm:
        case kPixelFormatBGRA8Unorm_sRGB:
            p[0] = ToUnorm8(in[2]);
            p[1] = ToUnorm8(in[1]);
            p[2] = ToUnorm8(in[0]);
            p[3] = ToUnorm8(in[3]);
            break;
        case kPixelFormatR16Float:
            h[0] = FloatToHalf(in[0]);
            std::memcpy(p, h, 2);
            break;
        case kPixelFormatRG16Float:
            h[0] = FloatToHalf(in[0]);
            h[1] = FloatToHalf(in[1]);
            std::memcpy(p, h, 4);
            break;
        case kPixelFormatRGBA16Float:
            for (int i = 0; i < 4; ++i)
            {
                h[i] = FloatToHalf(in[i]);
            }
            std::memcpy(p, h, 8);
            break;
        case kPixelFormatR32Float:
        case kPixelFormatDepth32Float:
            std::memcpy(p, in, 4);
            break;
        case kPixelFormatRG32Float:
            std::memcpy(p, in, 8);
            break;
        case kPixelFormatRGBA32Float:
            std::memcpy(p, in, 16);
            break;
        default:
            break;
    }
}

// Compares the size with the room left after the origin instead of adding the two, which could
// wrap in 32 bits. For width 8, an origin of 6 and a size of 4 fails because 4 > 2. An empty
// region at the far edge passes. Depth is not looked at here, so callers check slices themselves.
bool RegionInside(const Region& region, uint32_t width, uint32_t height)
{
    return region.origin.x <= width && region.size.width <= width - region.origin.x && region.origin.y <= height &&
           region.size.height <= height - region.origin.y;
}
} // namespace

// ---- textures ----

RecordingTexture::RecordingTexture(const TextureDescriptor& descriptor)
    : m_Desc(descriptor)
    , m_BytesPerPixel(BytesPerPixel(descriptor.pixelFormat))
{
    // Zero counts are raised to one, so the size and offset calculations below have at least one
    // texel, sample and level to work with.
    m_Desc.width = std::max<uint32_t>(m_Desc.width, 1);
    m_Desc.height = std::max<uint32_t>(m_Desc.height, 1);
    m_Desc.depth = std::max<uint32_t>(m_Desc.depth, 1);
    m_Desc.sampleCount = std::max<uint32_t>(m_Desc.sampleCount, 1);
    m_Desc.mipmapLevelCount = std::max<uint32_t>(m_Desc.mipmapLevelCount, 1);
    // The offset of the level just past the last one is the total size: a 4 x 4 texture of 4-byte
    // pixels with three levels takes 64 + 16 + 4 = 84 bytes. The new bytes start as zero.
    m_Bytes.resize(LevelOffset(m_Desc.mipmapLevelCount, 0));
}

// Cube faces and the depth planes of a 3D texture are both addressed as slices. The count is the
// same for every level; the planes of a 3D texture do not halve.
uint32_t RecordingTexture::GetSliceCount() const
{
    if (m_Desc.textureType == kTextureTypeCube)
    {
        return 6;
    }
    return m_Desc.textureType == kTextureType3D ? m_Desc.depth : 1;
}

// Halves with rounding down but stops at 1: a width of 5 gives 5, 2, 1, 1. The level must be below
// 32, since a longer shift of a 32-bit value is undefined.
uint32_t RecordingTexture::LevelWidth(uint32_t level) const
{
    return std::max<uint32_t>(m_Desc.width >> level, 1);
}

uint32_t RecordingTexture::LevelHeight(uint32_t level) const
{
    return std::max<uint32_t>(m_Desc.height >> level, 1);
}

// Storage runs level by level, then slice by slice within a level, then rows, texels and samples.
// In a 4 x 4 cube of 4-byte pixels, level 0 takes 6 * 64 = 384 bytes, so level 1, slice 2 starts
// at 384 + 2 * 16 = 416.
size_t RecordingTexture::LevelOffset(uint32_t level, uint32_t slice) const
{
    size_t offset = 0;
    const size_t slices = GetSliceCount();
    for (uint32_t l = 0; l < level; ++l)
    {
        // Widening the first factor makes the whole product size_t, so a large level does not wrap
        // in 32 bits.
        offset += size_t(LevelWidth(l)) * LevelHeight(l) * m_Desc.sampleCount * m_BytesPerPixel * slices;
    }
    return offset + size_t(LevelWidth(level)) * LevelHeight(level) * m_Desc.sampleCount * m_BytesPerPixel * slice;
}

uint8_t* RecordingTexture::LevelBytes(uint32_t level, uint32_t slice)
{
    return m_Bytes.data() + LevelOffset(level, slice);
}

const uint8_t* RecordingTexture::LevelBytes(uint32_t level, uint32_t slice) const
{
    return m_Bytes.data() + LevelOffset(level, slice);
}

// There is no range check here; callers must have checked level, slice, position and sample.
void RecordingTexture::ReadTexel(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t sample,
                                 float out[4]) const
{
    // The samples of a texel lie side by side: with four samples, sample 2 of texel (1, 0) has
    // index 1 * 4 + 2 = 6.
    const size_t index = (size_t(y) * LevelWidth(level) + x) * m_Desc.sampleCount + sample;
    DecodePixel(m_Desc.pixelFormat, LevelBytes(level, slice) + index * m_BytesPerPixel, out);
}

void RecordingTexture::WriteTexel(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t sample,
                                  const float value[4])
{
    // The same index as in ReadTexel; the two must agree or values land on other samples.
    const size_t index = (size_t(y) * LevelWidth(level) + x) * m_Desc.sampleCount + sample;
    EncodePixel(m_Desc.pixelFormat, value, LevelBytes(level, slice) + index * m_BytesPerPixel);
}

// Encodes the value once and copies the bytes to each sample of one level and slice. A level or
// slice out of range is ignored, so a pass with a bad attachment clears nothing.
void RecordingTexture::Fill(uint32_t level, uint32_t slice, const float value[4])
{
    if (m_BytesPerPixel == 0 || level >= m_Desc.mipmapLevelCount || slice >= GetSliceCount())
    {
        return;
    }
    // Sixteen bytes hold the widest format EncodePixel writes, four 32-bit floats.
    uint8_t pixel[16];
    EncodePixel(m_Desc.pixelFormat, value, pixel);
    uint8_t* bytes = LevelBytes(level, slice);
    const size_t count = size_t(LevelWidth(level)) * LevelHeight(level) * m_Desc.sampleCount;
    for (size_t i = 0; i < count; ++i)
    {
        std::memcpy(bytes + i * m_BytesPerPixel, pixel, m_BytesPerPixel);
    }
}

// Copies one slice out in the texture's own format. On a request that does not fit it returns
// without touching the destination, so callers that need to notice should fill their buffer
// beforehand.
void RecordingTexture::GetBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level) const
{
    if (bytes == nullptr || m_BytesPerPixel == 0 || level >= m_Desc.mipmapLevelCount ||
        !RegionInside(region, LevelWidth(level), LevelHeight(level)))
    {
        return;
    }
    // A 3D texture picks its plane by origin.z. Other types read slice 0, which for a cube is its
    // first face.
    const uint32_t slice = m_Desc.textureType == kTextureType3D ? region.origin.z : 0;
    if (slice >= GetSliceCount())
    {
        return;
    }
    // A multisampled texture answers its first sample.
    const uint8_t* source = LevelBytes(level, slice);
    // The step between texels covers all their samples, while the copy below takes just the first
    // one's bytes.
    const size_t texel = size_t(m_BytesPerPixel) * m_Desc.sampleCount;
    for (uint32_t row = 0; row < region.size.height; ++row)
    {
        uint8_t* out = static_cast<uint8_t*>(bytes) + row * bytesPerRow;
        for (uint32_t column = 0; column < region.size.width; ++column)
        {
            const size_t index = size_t(region.origin.y + row) * LevelWidth(level) + region.origin.x + column;
            std::memcpy(out + size_t(column) * m_BytesPerPixel, source + index * texel, m_BytesPerPixel);
        }
    }
}

void RecordingTexture::ReplaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes,
                                     size_t bytesPerRow, size_t bytesPerImage)
{
    // Recorded before the checks and with the arguments as given, so a refused upload shows up too
    // and a zero bytesPerRow stays zero in the record.
    m_Replaces.push_back(ReplaceRecord{region, level, slice, bytesPerRow, bytesPerImage});
    if (bytes == nullptr || m_BytesPerPixel == 0 || m_Desc.sampleCount != 1 || level >= m_Desc.mipmapLevelCount ||
        !RegionInside(region, LevelWidth(level), LevelHeight(level)))
    {
        return;
    }
    // A depth of 0 is taken as one plane.
    const uint32_t depth = std::max<uint32_t>(region.size.depth, 1);
    // For a 3D texture the slice argument is ignored and origin.z gives the first plane.
    const uint32_t firstSlice = m_Desc.textureType == kTextureType3D ? region.origin.z : slice;
    // The first test keeps the subtraction from wrapping: with 4 planes, starting at 3 leaves room
    // for one.
    if (firstSlice >= GetSliceCount() || depth > GetSliceCount() - firstSlice)
    {
        return;
    }
    // Zero strides mean tightly packed data: a 3 x 2 region of 4-byte pixels gets 12 bytes a row
    // and 24 an image. The row stride must be settled first because the image stride is derived
    // from it.
    if (bytesPerRow == 0)
    {
        bytesPerRow = size_t(region.size.width) * m_BytesPerPixel;
    }
    if (bytesPerImage == 0)
    {
        bytesPerImage = bytesPerRow * region.size.height;
    }
    for (uint32_t z = 0; z < depth; ++z)
    {
        uint8_t* target = LevelBytes(level, firstSlice + z);
        for (uint32_t row = 0; row < region.size.height; ++row)
        {
            const uint8_t* in = static_cast<const uint8_t*>(bytes) + z * bytesPerImage + row * bytesPerRow;
            const size_t index = size_t(region.origin.y + row) * LevelWidth(level) + region.origin.x;
            std::memcpy(target + index * m_BytesPerPixel, in, size_t(region.size.width) * m_BytesPerPixel);
        }
    }
}

// ---- completion thread ----

// Runs the completion handlers of committed command buffers, in commit order, on one thread.
class CompletionThread
{
public:
    // The thread starts in the constructor's body, when the mutex, conditions and queue it uses at
    // once have been constructed.
    CompletionThread()
    {
        m_Thread.SetName("MetalCompletion");
        m_Thread.Run(&CompletionThread::Entry, this);
    }

    // Sets m_Quit under the mutex, so the loop cannot check its condition, miss the change and
    // then sleep. Buffers still queued are run before the thread ends, even when completions are
    // held.
    ~CompletionThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.WaitForExit(true);
    }

    void Push(RecordingCommandBuffer* buffer)
    {
        // This reference keeps the buffer alive when the caller drops its own right after Commit;
        // Loop releases it once the handlers have run.
        buffer->Retain();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back(buffer);
            ++m_Pending;
        }
        m_Wake.notify_all();
    }

private:
    static void* Entry(void* self)
    {
        static_cast<CompletionThread*>(self)->Loop();
        return nullptr;
    }

    // Takes one buffer at a time and runs its handlers with the mutex free, so a handler can
    // commit another buffer, which needs this mutex in Push.
    void Loop()
    {
        for (;;)
        {
            RecordingCommandBuffer* buffer = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // Quitting overrides the hold; otherwise a held queue would keep the destructor
                // waiting.
                m_Wake.wait(lock, [this] { return m_Quit || (!m_Held && !m_Queue.empty()); });
                // With the condition met, an empty queue can only mean quitting.
                if (m_Queue.empty())
                {
                    return;
                }
                buffer = m_Queue.front();
                m_Queue.pop_front();
            }
            buffer->RunHandlers();
            buffer->Release();
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Counted down after the handlers and the release, so when WaitIdle returns the
                // thread has let go of the buffers it was given.
                --m_Pending;
            }
            m_Idle.notify_all();
        }
    }

public:
    // A hold stops the next buffer from being taken, but one already off the queue finishes. The
    // wake-up lets the loop look again when the hold ends.
    void SetHeld(bool held)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Held = held;
        }
        m_Wake.notify_all();
    }

    // Waits for buffers pushed and not finished. It does not return while a hold keeps some
    // queued, nor when called from a handler, whose own buffer is still counted.
    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Idle.wait(lock, [this] { return m_Pending == 0; });
    }

private:
    Thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    // Counts the buffer being run as well as those in m_Queue, so an empty queue alone does not
    // mean idle.
    size_t m_Pending = 0;
    // Entries carry the reference taken in Push.
    std::deque<RecordingCommandBuffer*> m_Queue;
    bool m_Quit = false;
    bool m_Held = false;
};

// One completion thread for the process, joined at exit after the buffers it was given.
CompletionThread& SharedCompletion()
{
    // Built on first use; C++ guarantees a single construction even when two threads arrive
    // together.
    static CompletionThread thread;
    return thread;
}

// ---- libraries, errors and pipelines ----

Function* RecordingLibrary::NewFunctionWithName(const char* name)
{
    // The source is searched as text, not parsed: "vsMain" is found when the source holds
    // "vsMain(" with no space before the parenthesis. An empty name is refused first, since it
    // would match a bare parenthesis.
    if (name == nullptr || *name == '\0' || m_Source.find(std::string(name) + "(") == std::string::npos)
    {
        return nullptr;
    }
    return new RecordingFunction(name);
}

// A null text is stored as an empty string, because std::string cannot be built from null, and the
// flags keep null apart from a text that is really empty.
RecordingError::RecordingError(const char* description, const char* reason)
    : m_Description(description != nullptr ? description : "")
    , m_Reason(reason != nullptr ? reason : "")
    , m_HasDescription(description != nullptr)
    , m_HasReason(reason != nullptr)
{
}

RecordingPipelineState::RecordingPipelineState(const RenderPipelineDescriptor& descriptor)
    : m_Desc(descriptor)
{
    SetLabel(descriptor.label);
    // The copied descriptor holds plain pointers, so the state takes its own references and the
    // caller may release the functions once the pipeline is made. The destructor gives them back.
    if (m_Desc.vertexFunction != nullptr)
    {
        m_Desc.vertexFunction->Retain();
    }
    if (m_Desc.fragmentFunction != nullptr)
    {
        m_Desc.fragmentFunction->Retain();
    }
}

RecordingPipelineState::~RecordingPipelineState()
{
    ReleaseAndClear(m_Desc.vertexFunction);
    ReleaseAndClear(m_Desc.fragmentFunction);
}

// ---- encoders ----

RecordingRenderEncoder::RecordingRenderEncoder(RecordingDevice& device, const RenderPassDescriptor& descriptor)
    : m_Device(device)
{
    // Load actions Clear fill the attachments now; the record keeps the descriptor as given.
    auto clearAttachment = [this](const RenderPassAttachment& attachment, const float value[4])
    {
        // The cast requires attachments made by this recorder's device.
        auto* texture = static_cast<RecordingTexture*>(attachment.texture);
        if (texture == nullptr)
        {
            return;
        }
        // Attachments are held until the encoder is destroyed, since EndEncoding still reads the
        // source and writes the resolve texture. A texture used by two attachments is retained
        // twice and released twice.
        texture->Retain();
        m_Retained.push_back(texture);
        if (attachment.resolveTexture != nullptr)
        {
            attachment.resolveTexture->Retain();
            m_Retained.push_back(attachment.resolveTexture);
        }
        if (attachment.loadAction == kLoadActionClear)
        {
            texture->Fill(attachment.level, attachment.slice, value);
        }
    };
    for (const RenderPassAttachment& color : descriptor.colorAttachments)
    {
        const float value[4] = {float(color.clearColor[0]), float(color.clearColor[1]), float(color.clearColor[2]),
                                float(color.clearColor[3])};
        clearAttachment(color, value);
    }
    // Depth and stencil values travel in the first channel, the one EncodePixel reads for those
    // formats.
    const float depth[4] = {float(descriptor.depthAttachment.clearDepth), 0, 0, 0};
    clearAttachment(descriptor.depthAttachment, depth);
    const float stencil[4] = {float(descriptor.stencilAttachment.clearStencil), 0, 0, 0};
    clearAttachment(descriptor.stencilAttachment, stencil);

    RenderPassRecord record;
    record.descriptor = descriptor;
    // The size before the push is the index of the new record. An index stays usable when later
    // passes make the list grow, where a pointer might not.
    m_Record = m_Device.m_Passes.size();
    m_Device.m_Passes.push_back(record);
}

// Does not end the pass: an encoder dropped without EndEncoding leaves its record not marked as
// ended and its resolves undone.
RecordingRenderEncoder::~RecordingRenderEncoder()
{
    for (Texture* texture : m_Retained)
    {
        texture->Release();
    }
}

void RecordingRenderEncoder::SetViewport(const Viewport& viewport)
{
    // Calls are dropped after EndEncoding, and also when ClearRecords has emptied the list under
    // an open encoder.
    if (!m_Ended && m_Record < m_Device.m_Passes.size())
    {
        m_Device.m_Passes[m_Record].viewports.push_back(viewport);
    }
}

void RecordingRenderEncoder::SetScissorRect(const ScissorRect& rect)
{
    if (!m_Ended && m_Record < m_Device.m_Passes.size())
    {
        m_Device.m_Passes[m_Record].scissors.push_back(rect);
    }
}

// The pass being recorded, or null once it has ended or its record is gone. Use the pointer at
// once; another pass or ClearRecords can invalidate it.
RenderPassRecord* RecordingRenderEncoder::Record()
{
    return !m_Ended && m_Record < m_Device.m_Passes.size() ? &m_Device.m_Passes[m_Record] : nullptr;
}

void RecordingRenderEncoder::SetRenderPipelineState(RenderPipelineState* state)
{
    if (RenderPassRecord* record = Record())
    {
        m_State.pipeline = state;
        // Setting the same state again counts too, so a test can see redundant calls.
        record->pipelineSets += 1;
    }
}

void RecordingRenderEncoder::SetDepthStencilState(DepthStencilState* state)
{
    if (RenderPassRecord* record = Record())
    {
        m_State.depthStencil = state;
        record->depthStencilSets += 1;
    }
}

void RecordingRenderEncoder::SetStencilReferenceValue(uint32_t value)
{
    // This and the other plain values go into m_State without asking for a record. They become
    // visible with the next draw, and after EndEncoding AddDraw drops that draw.
    m_State.stencilReference = value;
}

void RecordingRenderEncoder::SetCullMode(uint32_t mode)
{
    m_State.cullMode = mode;
}

void RecordingRenderEncoder::SetFrontFacingWinding(uint32_t winding)
{
    m_State.winding = winding;
}

void RecordingRenderEncoder::SetDepthBias(float depthBias, float slopeScale, float clamp)
{
    m_State.depthBias = depthBias;
    m_State.slopeScale = slopeScale;
    m_State.clamp = clamp;
}

void RecordingRenderEncoder::SetTriangleFillMode(uint32_t mode)
{
    m_State.fillMode = mode;
}

// Keeps the binding twice: m_State holds what the next draw will see, while vertexBufferSets lists
// the calls in order, including ones replaced before a draw. An index past the table is ignored in
// both.
void RecordingRenderEncoder::SetVertexBuffer(Buffer* buffer, size_t offset, uint32_t index)
{
    RenderPassRecord* record = Record();
    if (record == nullptr || index >= uint32_t(kMaxBufferBindings))
    {
        return;
    }
    m_State.vertexBuffers[index] = BufferBinding{buffer, offset};
    record->vertexBufferSets.emplace_back(index, BufferBinding{buffer, offset});
}

void RecordingRenderEncoder::SetFragmentBuffer(Buffer* buffer, size_t offset, uint32_t index)
{
    RenderPassRecord* record = Record();
    if (record == nullptr || index >= uint32_t(kMaxBufferBindings))
    {
        return;
    }
    // Vertex and fragment buffers have separate tables, so the same index can hold a different
    // buffer for each stage.
    m_State.fragmentBuffers[index] = BufferBinding{buffer, offset};
    record->fragmentBufferSets.emplace_back(index, BufferBinding{buffer, offset});
}

void RecordingRenderEncoder::SetVertexTexture(Texture* texture, uint32_t index)
{
    RenderPassRecord* record = Record();
    if (record != nullptr && index < uint32_t(kMaxTextureBindings))
    {
        m_State.vertexTextures[index] = texture;
        // Vertex and fragment textures share this one count.
        record->textureSets += 1;
    }
}

void RecordingRenderEncoder::SetFragmentTexture(Texture* texture, uint32_t index)
{
    RenderPassRecord* record = Record();
    if (record != nullptr && index < uint32_t(kMaxTextureBindings))
    {
        m_State.fragmentTextures[index] = texture;
        record->textureSets += 1;
    }
}

void RecordingRenderEncoder::SetVertexSamplerState(SamplerState* sampler, uint32_t index)
{
    // Samplers are not counted; the record is asked for just to learn whether the pass is open.
    if (Record() != nullptr && index < uint32_t(kMaxTextureBindings))
    {
        m_State.vertexSamplers[index] = sampler;
    }
}

void RecordingRenderEncoder::SetFragmentSamplerState(SamplerState* sampler, uint32_t index)
{
    if (Record() != nullptr && index < uint32_t(kMaxTextureBindings))
    {
        m_State.fragmentSamplers[index] = sampler;
    }
}

void RecordingRenderEncoder::AddDraw(DrawRecord draw)
{
    if (RenderPassRecord* record = Record())
    {
        record->draws.push_back(draw);
    }
}

void RecordingRenderEncoder::DrawPrimitives(PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount)
{
    // The draw gets a copy of the state, so later setter calls do not change it. Its own arguments
    // go into the copy, and m_State carries the bindings on to the next draw.
    DrawRecord draw = m_State;
    draw.primitive = type;
    draw.indexed = false;
    draw.vertexStart = vertexStart;
    draw.count = vertexCount;
    AddDraw(draw);
}

void RecordingRenderEncoder::DrawIndexedPrimitives(PrimitiveType type, uint32_t indexCount, IndexType indexType,
                                                   Buffer* indexBuffer, size_t indexBufferOffset)
{
    DrawRecord draw = m_State;
    draw.primitive = type;
    draw.indexed = true;
    // For an indexed draw the count is in indices, not vertices.
    draw.count = indexCount;
    draw.indexType = indexType;
    draw.indexBuffer = indexBuffer;
    draw.indexBufferOffset = indexBufferOffset;
    AddDraw(draw);
}

// Closes the pass and does its resolves. A second call returns at once, so the resolve runs a
// single time.
void RecordingRenderEncoder::EndEncoding()
{
    if (m_Ended || m_Record >= m_Device.m_Passes.size())
    {
        return;
    }
    m_Ended = true;
    RenderPassRecord& record = m_Device.m_Passes[m_Record];
    record.ended = true;
    // A multisample resolve averages the samples of each texel into the resolve texture.
    for (const RenderPassAttachment& color : record.descriptor.colorAttachments)
    {
        auto* source = static_cast<RecordingTexture*>(color.texture);
        auto* target = static_cast<RecordingTexture*>(color.resolveTexture);
        if (color.storeAction != kStoreActionMultisampleResolve || source == nullptr || target == nullptr)
        {
            continue;
        }
        // The attachment's level and slice choose the source; the result goes to level 0, slice 0
        // of the target. The smaller of the two sizes keeps both inside their bytes.
        const uint32_t width = std::min(source->LevelWidth(color.level), target->GetWidth());
        const uint32_t height = std::min(source->LevelHeight(color.level), target->GetHeight());
        const uint32_t samples = source->GetSampleCount();
        for (uint32_t y = 0; y < height; ++y)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                float sum[4] = {0, 0, 0, 0};
                for (uint32_t s = 0; s < samples; ++s)
                {
                    float value[4];
                    source->ReadTexel(color.level, color.slice, x, y, s, value);
                    for (int c = 0; c < 4; ++c)
                    {
                        sum[c] += value[c];
                    }
                }
                for (float& c : sum)
                {
                    // Four samples of 1, 1, 0, 0 give 0.5, which an 8-bit target stores as 128.
                    c /= float(samples);
                }
                target->WriteTexel(0, 0, x, y, 0, sum);
            }
        }
    }
}

// Copies one slice's region between textures of the same format, without scaling. A copy that does
// not fit changes nothing and leaves no blit record.
void RecordingBlitEncoder::CopyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                                           const Origin& sourceOrigin, const Size& sourceSize, Texture* destination,
                                           uint32_t destinationSlice, uint32_t destinationLevel,
                                           const Origin& destinationOrigin)
{
    auto* from = static_cast<RecordingTexture*>(source);
    auto* to = static_cast<RecordingTexture*>(destination);
    if (from == nullptr || to == nullptr || from->GetPixelFormat() != to->GetPixelFormat() ||
        sourceLevel >= from->GetMipmapLevelCount() || destinationLevel >= to->GetMipmapLevelCount() ||
        sourceSlice >= from->GetSliceCount() || destinationSlice >= to->GetSliceCount())
    {
        return;
    }
    const Region fromRegion{sourceOrigin, sourceSize};
    const Region toRegion{destinationOrigin, sourceSize};
    if (!RegionInside(fromRegion, from->LevelWidth(sourceLevel), from->LevelHeight(sourceLevel)) ||
        !RegionInside(toRegion, to->LevelWidth(destinationLevel), to->LevelHeight(destinationLevel)))
    {
        return;
    }
    for (uint32_t y = 0; y < sourceSize.height; ++y)
    {
        for (uint32_t x = 0; x < sourceSize.width; ++x)
        {
            float value[4];
            // Sample 0 of the source is written to all samples of the destination, so a
            // single-sampled image can fill a multisampled one.
            from->ReadTexel(sourceLevel, sourceSlice, sourceOrigin.x + x, sourceOrigin.y + y, 0, value);
            for (uint32_t s = 0; s < to->GetSampleCount(); ++s)
            {
                to->WriteTexel(destinationLevel, destinationSlice, destinationOrigin.x + x, destinationOrigin.y + y, s,
                               value);
            }
        }
    }
    m_Device.m_Blits.push_back({"copy", destination});
}

void RecordingBlitEncoder::GenerateMipmapsForTexture(Texture* texture)
{
    auto* target = static_cast<RecordingTexture*>(texture);
    if (target == nullptr)
    {
        return;
    }
    // Each level is the 2 x 2 box filter of the one above (edges clamp on odd sizes).
    for (uint32_t slice = 0; slice < target->GetSliceCount(); ++slice)
    {
        // Levels must go upwards, because each reads the one written just before it.
        for (uint32_t level = 1; level < target->GetMipmapLevelCount(); ++level)
        {
            const uint32_t above = level - 1;
            const uint32_t aboveWidth = target->LevelWidth(above);
            const uint32_t aboveHeight = target->LevelHeight(above);
            for (uint32_t y = 0; y < target->LevelHeight(level); ++y)
            {
                for (uint32_t x = 0; x < target->LevelWidth(level); ++x)
                {
                    float sum[4] = {0, 0, 0, 0};
                    for (uint32_t dy = 0; dy < 2; ++dy)
                    {
                        for (uint32_t dx = 0; dx < 2; ++dx)
                        {
                            float value[4];
                            // A side of 1 has no second texel. In a 4 x 1 level, row 1 clamps to
                            // row 0, which is then counted twice, so the weight of 0.25 still
                            // gives an average.
                            target->ReadTexel(above, slice, std::min(2 * x + dx, aboveWidth - 1),
                                              std::min(2 * y + dy, aboveHeight - 1), 0, value);
                            for (int c = 0; c < 4; ++c)
                            {
                                sum[c] += value[c];
                            }
                        }
                    }
                    for (float& c : sum)
                    {
                        c *= 0.25f;
                    }
                    target->WriteTexel(level, slice, x, y, 0, sum);
                }
            }
        }
    }
    // Recorded for a texture with a single level too, where no texel changes.
    m_Device.m_Blits.push_back({"mipmaps", texture});
}

// ---- command buffers and queues ----

RecordingCommandBuffer::RecordingCommandBuffer(RecordingDevice& device)
    : m_Device(device)
{
}

// Making the encoder already opens the pass record and performs the clears, before the buffer is
// committed. The caller gets the new encoder's reference.
RenderCommandEncoder* RecordingCommandBuffer::RenderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor)
{
    return new RecordingRenderEncoder(m_Device, descriptor);
}

BlitCommandEncoder* RecordingCommandBuffer::BlitCommandEncoderMake()
{
    return new RecordingBlitEncoder(m_Device);
}

// Handlers must be added before Commit; a later one is dropped without being called. The mutex
// decides the order when both happen at the same time.
void RecordingCommandBuffer::AddCompletedHandler(CompletedHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Committed)
    {
        m_Handlers.push_back(std::move(handler));
    }
}

void RecordingCommandBuffer::PresentDrawable(Texture* /*drawable*/)
{
    // Presenting is just counted, and the texture is not kept.
    ++m_PresentCount;
}

// The first call wins, so a buffer enters the completion queue once and its handlers are run once.
void RecordingCommandBuffer::Commit()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Committed)
        {
            return;
        }
        m_Committed = true;
    }
    // Pushed after m_Mutex is let go, so this thread does not hold the buffer's lock while taking
    // the completion thread's.
    SharedCompletion().Push(this);
}

void RecordingCommandBuffer::WaitUntilCompleted()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An uncommitted buffer has no completion coming, so waiting for it could last forever.
    if (!m_Committed)
    {
        return;
    }
    // The flag is set after the handlers have run. A handler waiting for its own buffer would
    // therefore never return.
    m_Done.wait(lock, [this] { return m_Completed; });
}

bool RecordingCommandBuffer::IsCommitted() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Committed;
}

void RecordingCommandBuffer::RunHandlers()
{
    std::vector<CompletedHandler> handlers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The handlers are moved out and called without the lock, because they may ask this buffer
        // for IsCommitted, which takes the same mutex.
        handlers.swap(m_Handlers);
    }
    for (CompletedHandler& handler : handlers)
    {
        handler(this);
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Marked last, so a thread back from WaitUntilCompleted sees what the handlers did.
        m_Completed = true;
    }
    m_Done.notify_all();
}

RecordingCommandQueue::RecordingCommandQueue(RecordingDevice& device)
    : m_Device(device)
{
    // The queue keeps the device alive. Command buffers and encoders store a plain reference to it
    // in their constructors, so they depend on the queue or another owner.
    m_Device.Retain();
}

RecordingCommandQueue::~RecordingCommandQueue()
{
    m_Device.Release();
}

CommandBuffer* RecordingCommandQueue::MakeCommandBuffer()
{
    ++m_Device.m_CommandBuffersMade;
    return new RecordingCommandBuffer(m_Device);
}

// ---- device ----

RecordingDevice::RecordingDevice(std::string name)
    : m_Name(std::move(name))
{
}

RecordingDevice::~RecordingDevice() = default;

Buffer* RecordingDevice::NewBufferWithBytes(const void* bytes, size_t length)
{
    auto* buffer = new RecordingBuffer(length);
    // memcpy must not be given a null pointer even for zero bytes, hence both tests. With null
    // bytes the buffer keeps its initial contents.
    if (bytes != nullptr && length > 0)
    {
        std::memcpy(buffer->GetContents(), bytes, length);
    }
    return buffer;
}

Buffer* RecordingDevice::NewBufferWithLength(size_t length)
{
    return new RecordingBuffer(length);
}

Texture* RecordingDevice::NewTextureWithDescriptor(const TextureDescriptor& descriptor)
{
    // As the interface does, an invalid pixel format or an empty size makes no texture.
    if (descriptor.pixelFormat == kPixelFormatInvalid || descriptor.width == 0 || descriptor.height == 0)
    {
        return nullptr;
    }
    // Width and height are at least 1 here; a zero depth, sample count or level count is raised to
    // 1 by the constructor.
    return new RecordingTexture(descriptor);
}

Library* RecordingDevice::NewLibraryWithSource(const std::string& source, Error** error)
{
    // Cleared first, so a caller does not read an old error after a success.
    if (error != nullptr)
    {
        *error = nullptr;
    }
    // The count and the source are kept before the outcome is chosen, so failed compiles are seen
    // too.
    m_LibrariesCompiled += 1;
    m_LastSource = source;
    switch (m_CompileOutcome)
    {
        case CompileOutcome::Fail:
            if (error != nullptr)
            {
                *error = new RecordingError("Compilation failed", "program_source: error: the test asked for it");
            }
            return nullptr;
        // A warning gives both a library and an error object, so callers must judge success by the
        // library. The error has no reason text.
        case CompileOutcome::Warn:
            if (error != nullptr)
            {
                *error = new RecordingError("Compilation succeeded with warnings", nullptr);
            }
            return new RecordingLibrary(source);
        case CompileOutcome::Succeed:
            break;
    }
    return new RecordingLibrary(source);
}

// Checks the request in order and reports the first problem found: a failure switched on for the
// test, a missing function, then the vertex layout. On failure the caller gets null and, when it
// passed an error pointer, a new error that it owns.
RenderPipelineState* RecordingDevice::NewRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& desc,
                                                                           Error** error)
{
    if (error != nullptr)
    {
        *error = nullptr;
    }
    std::string reason;
    if (m_FailPipelines)
    {
        reason = "the test asked for it";
    }
    else if (desc.vertexFunction == nullptr || desc.fragmentFunction == nullptr)
    {
        reason = "a vertex and a fragment function are required";
    }
    else
    {
        for (const auto& [index, attribute] : desc.vertexDescriptor.attributes)
        {
            // An attribute reading buffer 3 needs a layout stored under 3; without one the reason
            // names both the attribute and the buffer.
            const auto layout = desc.vertexDescriptor.layouts.find(attribute.bufferIndex);
            if (attribute.format == kVertexFormatInvalid)
            {
                reason = "vertex attribute " + std::to_string(index) + " has an invalid format";
            }
            else if (layout == desc.vertexDescriptor.layouts.end())
            {
                reason = "vertex attribute " + std::to_string(index) + " reads buffer " +
                         std::to_string(attribute.bufferIndex) + ", which has no layout";
            }
            if (!reason.empty())
            {
                break;
            }
        }
    }
    if (!reason.empty())
    {
        if (error != nullptr)
        {
            *error = new RecordingError("Pipeline creation failed", reason.c_str());
        }
        return nullptr;
    }
    // Counts successes only, unlike the library count.
    m_PipelinesMade += 1;
    return new RecordingPipelineState(desc);
}

DepthStencilState* RecordingDevice::NewDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor)
{
    return new RecordingDepthStencilState(descriptor);
}

SamplerState* RecordingDevice::NewSamplerStateWithDescriptor(const SamplerDescriptor& descriptor)
{
    return new RecordingSamplerState(descriptor);
}

CommandQueue* RecordingDevice::NewCommandQueue()
{
    return new RecordingCommandQueue(*this);
}

void RecordingDevice::ClearRecords()
{
    // Open encoders keep their index, which now lies past the end, so their calls are dropped. The
    // counters for buffers, libraries and pipelines are left as they are.
    m_Passes.clear();
    m_Blits.clear();
}

// The completion thread is shared, so a hold also stops buffers committed through other devices.
void RecordingDevice::HoldCompletions(bool hold)
{
    SharedCompletion().SetHeld(hold);
}

// Lift a hold before calling this; with buffers queued under it, the wait lasts until another
// thread does so.
void RecordingDevice::DrainCompletions()
{
    SharedCompletion().WaitIdle();
}

// ---- bundle ----

RecordingBundle::RecordingBundle()
    : m_Classes{"MTLDepthStencilDescriptor",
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
                "MTLTextureDescriptor"}
{
}

bool RecordingBundle::HasClassNamed(const char* name) const
{
    // The null test comes first because the lookup needs a real string. The match is exact,
    // including case.
    return name != nullptr && m_Classes.count(name) != 0;
}
} // namespace RecordingMetal
