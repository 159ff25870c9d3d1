#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// The component formats of a vertex channel; the size table is indexed by the value.
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,    // unsigned byte, value / 255; a colour is red, green, blue, alpha
    kChannelFormatByte = 3,     // signed byte, value / 127
    kChannelFormatPacked32 = 4, // four bytes that layouts carry and no conversion handles
};

constexpr int kChannelFormatCount = 5;
constexpr int kMaxVertexStreams = 4;
constexpr uint32_t kAllVertexChannelsMask = 0xFF;

// Bytes per component; 0 for a value outside the table.
uint32_t GetChannelFormatSize(uint32_t format);

constexpr uint32_t ChannelBit(int channel)
{
    return 1u << channel;
}

struct ChannelFormat
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};

// One (format, dimension) pair per channel: the format table of a layout update.
struct VertexChannelFormats
{
    ChannelFormat entries[kShaderChannelCount];

    const ChannelFormat& operator[](int channel) const { return entries[channel]; }

    ChannelFormat& operator[](int channel) { return entries[channel]; }
};

// Position, normal and tangent as floats (3, 3, 4), colour as four colour bytes, texture
// coordinates as two floats.
extern const VertexChannelFormats DefaultChannelFormats;

// One stream: the channels it stores, the byte offset of its first vertex in the data block (a
// multiple of 16) and the bytes per vertex. An empty stream is all zero.
struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    uint8_t reserved[2] = {}; // kept zero

    bool operator==(const StreamInfo& other) const
    {
        return channelMask == other.channelMask && offset == other.offset && stride == other.stride;
    }
};

// The channel mask of each stream.
struct VertexStreamMasks
{
    uint32_t masks[kMaxVertexStreams] = {};
};

// Every channel in stream 0: a single interleaved stream.
constexpr VertexStreamMasks kDefaultStreamMasks{{kAllVertexChannelsMask, 0, 0, 0}};

// A layout and its bytes, not owned; what the channel conversion reads and writes.
struct VertexLayoutRef
{
    const ChannelInfo* channels;
    const StreamInfo* streams;
};

// Lays the channels of `mask` out in stream 0 in channel order, each at the running offset with the
// format and dimension of `formats` (the default table when null). Channels outside the mask are
// left as they are in `out`. Returns the vertex size.
uint32_t BuildChannelLayoutForMask(uint32_t mask, const VertexChannelFormats* formats, ChannelInfo* out);

// The vertex size the same walk gives; writes each channel's offset when `offsets` is not null.
uint32_t GetVertexSizeForMask(uint32_t mask, const VertexChannelFormats* formats = nullptr, uint8_t* offsets = nullptr);

// Copies the channels of `mask` for `vertexCount` vertices from one layout to another, converting
// formats. Channels absent on either side are skipped. A pair of formats with no conversion is
// reported ("Unsupported conversion of vertex formats") and zero-filled in the destination, so no
// uninitialised byte reaches a reader.
void CopyChannels(uint32_t vertexCount, uint32_t mask, VertexLayoutRef source, const uint8_t* sourceData,
                  VertexLayoutRef destination, uint8_t* destinationData);

// A caller's array of one channel described as a layout with that channel alone in stream 0, so
// that CopyChannels can copy it into vertex data.
struct SingleChannelSource
{
    ChannelInfo channels[kShaderChannelCount] = {};
    StreamInfo streams[kMaxVertexStreams] = {};
    const uint8_t* data = nullptr;
    uint32_t vertexCount = 0;

    VertexLayoutRef Layout() const { return {channels, streams}; }
};

SingleChannelSource DescribeSingleChannelSource(const void* array, uint32_t vertexCount, int channel, uint8_t format,
                                                uint8_t dimension);

// The vertices of a mesh: eight channel descriptions, four streams and one owned block. The block
// is allocated with 16 spare bytes and 32-byte alignment so that vector kernels may read past the
// last vertex; it is absent when the data size is 0, and can be freed alone (layout and count kept).
class VertexData
{
public:
    static constexpr uint32_t kDataAlignment = 32;
    static constexpr uint32_t kDataSlack = 16;

    explicit VertexData(MemLabelIdentifier label = kMemVertexData);
    // Same layout and bytes, under the source's label.
    VertexData(const VertexData& other);
    // The masked channels only, in their formats and the source's stream split, for the same vertex
    // count: the bytes are copied as a whole when the sizes agree, else converted.
    VertexData(const VertexData& source, uint32_t channelMask);
    VertexData& operator=(const VertexData& other);
    ~VertexData();

    // Rebuilds the layout for a new vertex count: channels = added | (current & ~removed), laid
    // out per stream in channel order (added channels take the table's format, kept ones their own),
    // each stream starting at the running size rounded up to 16. Does not touch the block.
    void UpdateLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                      const VertexStreamMasks& streams, const VertexChannelFormats& formats);

    // The layout update with the data following: an identical layout reallocates in place, another
    // one gets a new block filled by CopyChannels for min(old, new) vertices; count 0 frees it.
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const VertexStreamMasks& streams,
                const VertexChannelFormats& formats);

    // Every byte of those channels of those vertices 0, except the colour channel's, which are 255.
    void FillDefaults(uint32_t channelMask, uint32_t firstVertex, uint32_t count);

    // Byte-swaps every float and half component in place, for data read in the other byte order.
    void SwapBytes();

    void Swap(VertexData& other);

    // Frees the block; layout and vertex count stay.
    void FreeData();

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }

    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }

    VertexLayoutRef GetLayout() const { return {m_Channels, m_Streams}; }

    bool HasChannel(int channel) const { return m_Channels[channel].dimension != 0; }

    uint32_t GetChannelMask() const { return m_CurrentChannels; }

    uint32_t GetVertexCount() const { return m_VertexCount; }

    uint32_t GetDataSize() const { return m_DataSize; }

    uint32_t GetVertexSize() const { return m_VertexSize; }

    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }

    uint8_t* GetDataPtr() { return m_Data; }

    const uint8_t* GetDataPtr() const { return m_Data; }

    // The channel's bytes in the first vertex; null when absent or when there is no block.
    uint8_t* GetChannelDataPtr(int channel);
    const uint8_t* GetChannelDataPtr(int channel) const;

    VertexStreamMasks GetStreamMasks() const;
    VertexChannelFormats GetChannelFormats() const;

    // Same eight channel descriptions and four streams.
    bool SameLayout(const VertexData& other) const;

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

    // The stored record "VertexData" (defined for the six transfer kinds in VertexDataTransfer.cpp).
    // A read record that cannot be used is reported, sets `*refused` when given and leaves this
    // vertex data as it was.
    static const char* GetTypeString() { return "VertexData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer, bool* refused = nullptr);

private:
    void AllocateBlock(uint32_t size);
    void FreeBlock(uint8_t* block) const;

    ChannelInfo m_Channels[kShaderChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint32_t m_VertexSize = 0; // sum of the four strides
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    MemLabelIdentifier m_Label;
};
