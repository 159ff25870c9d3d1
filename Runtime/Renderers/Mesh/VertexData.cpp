/*
 * Computes vertex layouts and owns the memory block that they describe. A layout update only works
 * out channel offsets, stream offsets, strides and the data size; allocating, moving or filling
 * the block is a separate step, which resizing and the channel-filtering constructor carry out
 * after it. Channel descriptions, stream table, vertex count and data size have to match the block
 * at all times, because every channel address is derived from them. When a layout changes, the
 * surviving channels are carried over by CopyChannels, which converts formats where needed.
 */
#include "Runtime/Renderers/Mesh/VertexData.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <utility>

// A vertex with all eight channels in these formats takes 76 bytes.
const VertexChannelFormats DefaultChannelFormats = {{
    {kChannelFormatFloat, 3}, // position
    {kChannelFormatFloat, 3}, // normal
    {kChannelFormatColor, 4}, // colour
    {kChannelFormatFloat, 2}, // texture coordinates 0 to 3
    {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 4}, // tangent
}};

namespace
{
// Indexed by VertexChannelFormat, so a new format needs its entry at the matching place.
constexpr uint8_t kChannelFormatSizes[kChannelFormatCount] = {4, 2, 1, 1, 4};

// A layout past this many bytes is refused: the block size, its slack and every offset must stay
// within 32 bits.
constexpr uint64_t kMaxVertexDataSize = 0x7FFFFFFFu;

// 0 stays 0, 1 gives 16 and 120 gives 128. The sum is made in 64 bits, so adding 15 cannot wrap.
uint32_t RoundUpTo16(uint64_t value)
{
    return uint32_t((value + 15) & ~uint64_t(15));
}

// Visits channels in ascending order, which fixes the order of their offsets in every layout. A
// return inside the visitor skips just that channel.
template <class F>
void ForEachVertexChannel(uint32_t mask, F&& visit)
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((mask & ChannelBit(channel)) != 0)
        {
            visit(channel);
        }
    }
}
} // namespace

uint32_t GetChannelFormatSize(uint32_t format)
{
    return format < uint32_t(kChannelFormatCount) ? kChannelFormatSizes[format] : 0;
}

// With the default table, mask 7 places position at 0, normal at 12 and colour at 24, and returns
// 28.
uint32_t BuildChannelLayoutForMask(uint32_t mask, const VertexChannelFormats* formats, ChannelInfo* out)
{
    const VertexChannelFormats& table = formats != nullptr ? *formats : DefaultChannelFormats;
    uint32_t offset = 0;
    ForEachVertexChannel(mask,
                         [&](int channel)
                         {
                             const ChannelFormat& entry = table[channel];
                             out[channel] = ChannelInfo{0, uint8_t(offset), entry.format, entry.dimension};
                             offset += GetChannelFormatSize(entry.format) * entry.dimension;
                         });
    return offset;
}

// Entries of `offsets` for channels outside the mask are not written.
uint32_t GetVertexSizeForMask(uint32_t mask, const VertexChannelFormats* formats, uint8_t* offsets)
{
    const VertexChannelFormats& table = formats != nullptr ? *formats : DefaultChannelFormats;
    uint32_t offset = 0;
    ForEachVertexChannel(mask,
                         [&](int channel)
                         {
                             if (offsets != nullptr)
                             {
                                 offsets[channel] = uint8_t(offset);
                             }
                             offset += GetChannelFormatSize(table[channel].format) * table[channel].dimension;
                         });
    return offset;
}

// Treats the array as tightly packed: three floats give a stride of 12. Only the pointer is kept,
// so the array must stay alive until the copy is done.
SingleChannelSource DescribeSingleChannelSource(const void* array, uint32_t vertexCount, int channel, uint8_t format,
                                                uint8_t dimension)
{
    SingleChannelSource source;
    source.channels[channel] = ChannelInfo{0, 0, format, dimension};
    source.streams[0].channelMask = ChannelBit(channel);
    source.streams[0].stride = uint8_t(GetChannelFormatSize(format) * dimension);
    source.data = static_cast<const uint8_t*>(array);
    source.vertexCount = vertexCount;
    return source;
}

VertexData::VertexData(MemLabelIdentifier label)
    : m_Label(label)
{
}

// The label is set here because the assignment does not take it over. The block pointer is still
// null then, so the assignment has nothing to free.
VertexData::VertexData(const VertexData& other)
    : m_Label(other.m_Label)
{
    *this = other;
}

VertexData::VertexData(const VertexData& source, uint32_t channelMask)
    : m_Label(source.m_Label)
{
    UpdateLayout(source.m_VertexCount, source.m_CurrentChannels & channelMask, 0, source.GetStreamMasks(),
                 source.GetChannelFormats());
    AllocateBlock(m_DataSize);
    if (m_Data == nullptr || source.m_Data == nullptr)
    {
        return;
    }
    if (m_DataSize == source.m_DataSize)
    {
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    }
    else
    {
        // The copy below does not reach the padding between streams, so that is cleared here.
        std::memset(m_Data, 0, m_DataSize);
        CopyChannels(m_VertexCount, m_CurrentChannels, source.GetLayout(), source.m_Data, GetLayout(), m_Data);
    }
}

// The target keeps its own label and allocates under it. A source whose block was freed gives a
// copy with layout and count but no block.
VertexData& VertexData::operator=(const VertexData& other)
{
    // Without this test, freeing the block below would destroy the very bytes to be copied.
    if (this == &other)
    {
        return *this;
    }
    FreeData();
    std::memcpy(m_Channels, other.m_Channels, sizeof(m_Channels));
    std::memcpy(m_Streams, other.m_Streams, sizeof(m_Streams));
    m_VertexSize = other.m_VertexSize;
    m_CurrentChannels = other.m_CurrentChannels;
    m_VertexCount = other.m_VertexCount;
    m_DataSize = other.m_DataSize;
    if (other.m_Data != nullptr)
    {
        AllocateBlock(m_DataSize);
        std::memcpy(m_Data, other.m_Data, m_DataSize);
    }
    return *this;
}

VertexData::~VertexData()
{
    FreeData();
}

// Does not free a block already held, so callers must have released or moved it first. The first
// `size` bytes are left unset for the caller to fill.
void VertexData::AllocateBlock(uint32_t size)
{
    if (size == 0)
    {
        m_Data = nullptr;
        return;
    }
    m_Data = static_cast<uint8_t*>(MemAllocLabelled(size + kDataSlack, m_Label, kDataAlignment, "", __LINE__));
    // The slack is read by vector kernels past the last vertex; keep it defined.
    std::memset(m_Data + size, 0, kDataSlack);
}

void VertexData::FreeBlock(uint8_t* block) const
{
    if (block != nullptr)
    {
        MemFreeLabelled(block, m_Label);
    }
}

void VertexData::FreeData()
{
    FreeBlock(m_Data);
    // Cleared so that a second call or the destructor finds nothing to free.
    m_Data = nullptr;
}

// Works in local arrays and commits at the end, because the kept channels' formats are still read
// from the members meanwhile. For 10 vertices with position in stream 0 and colour in stream 1,
// stream 0 takes 120 bytes, stream 1 starts at 128 and the data size is 168.
void VertexData::UpdateLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                              const VertexStreamMasks& streams, const VertexChannelFormats& formats)
{
    // Adding wins over removing: a channel in both masks stays and takes the format from the
    // table.
    const uint32_t wanted = (addChannels | (m_CurrentChannels & ~removeChannels)) & kAllVertexChannelsMask;
    ChannelInfo channels[kShaderChannelCount] = {};
    StreamInfo newStreams[kMaxVertexStreams] = {};
    uint32_t placed = 0;
    uint64_t total = 0;
    uint32_t vertexSize = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        // A channel named by two stream masks goes to the first.
        const uint32_t mask = wanted & streams.masks[s] & ~placed;
        uint32_t stride = 0;
        uint32_t laid = 0;
        ForEachVertexChannel(
            mask,
            [&](int channel)
            {
                const bool added = (addChannels & ChannelBit(channel)) != 0;
                ChannelFormat entry =
                    added ? formats[channel] : ChannelFormat{m_Channels[channel].format, m_Channels[channel].dimension};
                const uint32_t size = GetChannelFormatSize(entry.format) * entry.dimension;
                // Size 0 covers both an unknown format and a dimension of 0.
                if (size == 0 || entry.dimension > 4)
                {
                    return; // no valid description: the channel is left out
                }
                channels[channel] = ChannelInfo{uint8_t(s), uint8_t(stride), entry.format, entry.dimension};
                stride += size;
                laid |= ChannelBit(channel);
            });
        placed |= laid;
        if (laid == 0)
        {
            // An empty stream keeps its zeros and adds no padding to the total.
            continue;
        }
        newStreams[s].channelMask = laid;
        newStreams[s].offset = RoundUpTo16(total);
        // Eight channels of at most four 4-byte components make 128 bytes, so strides and offsets
        // fit in a byte.
        newStreams[s].stride = uint8_t(stride);
        total = uint64_t(newStreams[s].offset) + uint64_t(vertexCount) * stride;
        vertexSize += stride;
    }
    if (total > kMaxVertexDataSize)
    {
        ErrorString("Vertex data is too large: the layout needs more than 2 GiB.");
        // The layout stays usable with its channels and strides but holds no vertices; callers can
        // tell by the count of 0.
        vertexCount = 0;
        total = 0;
        for (StreamInfo& stream : newStreams)
        {
            stream.offset = 0;
        }
    }
    std::memcpy(m_Channels, channels, sizeof(m_Channels));
    std::memcpy(m_Streams, newStreams, sizeof(m_Streams));
    m_VertexSize = vertexSize;
    // Holds what was really placed, so a wanted channel that no stream mask names, or that has no
    // valid format, is gone from here on.
    m_CurrentChannels = placed;
    m_VertexCount = vertexCount;
    m_DataSize = uint32_t(total);
}

// Stream offsets count too. With several streams a new vertex count alone can therefore make
// layouts differ: after 12-byte positions, stream 1 starts at 128 for 10 vertices but at 240 for
// 20.
bool VertexData::SameLayout(const VertexData& other) const
{
    return std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0 &&
           std::equal(std::begin(m_Streams), std::end(m_Streams), std::begin(other.m_Streams));
}

void VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const VertexStreamMasks& streams, const VertexChannelFormats& formats)
{
    // Takes over the whole previous state, block included, and releases whatever is still in it on
    // return. It shares the label, so the swap leaves that unchanged.
    VertexData old(m_Label);
    Swap(old);
    // The layout computation reads the kept channels' descriptions.
    std::memcpy(m_Channels, old.m_Channels, sizeof(m_Channels));
    m_CurrentChannels = old.m_CurrentChannels;
    UpdateLayout(vertexCount, addChannels, removeChannels, streams, formats);

    if (m_DataSize == 0)
    {
        return; // `old` frees the block
    }
    // Only the count changed: the block is reallocated and existing vertices keep their bytes.
    const bool sameLayout = SameLayout(old);
    if (sameLayout && old.m_Data != nullptr)
    {
        m_Data = static_cast<uint8_t*>(
            MemReallocLabelled(old.m_Data, m_DataSize + kDataSlack, kDataAlignment, m_Label, 0, "", __LINE__));
        // The reallocation has consumed the old block; left in place, the pointer would be freed
        // again by the destructor of `old`.
        old.m_Data = nullptr;
        if (m_DataSize > old.m_DataSize)
        {
            std::memset(m_Data + old.m_DataSize, 0, m_DataSize - old.m_DataSize);
        }
        std::memset(m_Data + m_DataSize, 0, kDataSlack);
        return;
    }
    AllocateBlock(m_DataSize);
    // New vertices and added channels start as zeros rather than whatever the heap held.
    std::memset(m_Data, 0, m_DataSize);
    // Only channels present before and after are copied. One that was added again in another
    // format is converted on the way, and vertices past the new count are dropped.
    if (old.m_Data != nullptr)
    {
        CopyChannels(std::min(old.m_VertexCount, m_VertexCount), m_CurrentChannels & old.m_CurrentChannels,
                     old.GetLayout(), old.m_Data, GetLayout(), m_Data);
    }
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    // Travels with the block, which must be freed under the label it was allocated with.
    std::swap(m_Label, other.m_Label);
}

uint8_t* VertexData::GetChannelDataPtr(int channel)
{
    const ChannelInfo& info = m_Channels[channel];
    // An absent channel's description is all zero and would otherwise yield the start of stream 0.
    if (m_Data == nullptr || info.dimension == 0)
    {
        return nullptr;
    }
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

const uint8_t* VertexData::GetChannelDataPtr(int channel) const
{
    return const_cast<VertexData*>(this)->GetChannelDataPtr(channel);
}

// Together with GetChannelFormats this gives the layout update what it needs to rebuild the same
// split elsewhere.
VertexStreamMasks VertexData::GetStreamMasks() const
{
    VertexStreamMasks masks;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        masks.masks[s] = m_Streams[s].channelMask;
    }
    return masks;
}

VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats formats;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        formats[channel] = ChannelFormat{m_Channels[channel].format, m_Channels[channel].dimension};
    }
    return formats;
}

void VertexData::FillDefaults(uint32_t channelMask, uint32_t firstVertex, uint32_t count)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
    {
        return;
    }
    // Clamping the count before adding avoids overflow, so a huge count simply means up to the
    // last vertex: from vertex 8 of 10, a count of 5 ends at 10.
    const uint32_t last = firstVertex + std::min(count, m_VertexCount - firstVertex);
    ForEachVertexChannel(channelMask & m_CurrentChannels,
                         [&](int channel)
                         {
                             const ChannelInfo& info = m_Channels[channel];
                             const uint32_t stride = m_Streams[info.stream].stride;
                             const uint32_t size = GetChannelFormatSize(info.format) * info.dimension;
                             const int value = channel == kShaderChannelColor ? 0xFF : 0;
                             uint8_t* p = GetChannelDataPtr(channel) + size_t(firstVertex) * stride;
                             for (uint32_t v = firstVertex; v < last; ++v, p += stride)
                             {
                                 std::memset(p, value, size);
                             }
                         });
}

// Running it twice restores the original bytes. Layout and counts are not touched and must already
// be in native order.
void VertexData::SwapBytes()
{
    if (m_Data == nullptr)
    {
        return;
    }
    ForEachVertexChannel(
        m_CurrentChannels,
        [&](int channel)
        {
            const ChannelInfo& info = m_Channels[channel];
            const uint32_t word = info.format == kChannelFormatFloat ? 4 : info.format == kChannelFormatFloat16 ? 2 : 0;
            if (word == 0)
            {
                return; // bytes have no order
            }
            const uint32_t stride = m_Streams[info.stream].stride;
            uint8_t* p = GetChannelDataPtr(channel);
            for (uint32_t v = 0; v < m_VertexCount; ++v, p += stride)
            {
                for (uint32_t c = 0; c < info.dimension; ++c)
                {
                    // Each component is reversed on its own, so their order in the vertex stays:
                    // the bytes 3F 80 00 00 become 00 00 80 3F.
                    std::reverse(p + c * word, p + (c + 1) * word);
                }
            }
        });
}
