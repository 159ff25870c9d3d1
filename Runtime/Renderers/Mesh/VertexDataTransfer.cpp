/*
 * Stores and loads a mesh's vertex block together with the channel descriptions that give its
 * bytes a meaning. One templated method picks a path by transfer type: remapping does nothing,
 * writing and type-tree building emit mask, count, channels and block in a fixed order, and
 * reading takes the same fields in the same order into locals. The read path then rebuilds and
 * checks the layout, copies the block into a temporary VertexData and swaps that into the object
 * last, so a refused record leaves the old contents in place.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <cstring>
#include <type_traits>

namespace
{
// One channel description as stored: four bytes.
struct SerializedChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    static const char* GetTypeString() { return "ChannelInfo"; }

    // The call order is the stored byte order, so moving a line here changes the format.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

// In records of six entries the tangent sits at this index and is moved to its own channel on
// load.
constexpr int kVertexDataOldTangentEntry = 5;
constexpr uint32_t kVertexDataOldTangentBit = 1u << 5;

// The stored block size, or 0 with the reader at its end when the bytes left cannot hold it.
template <class TransferT>
bool ReadVertexBlockSize(TransferT& transfer, uint32_t& size)
{
    // This reader gets no range check here; the caller asks its IsCorrupt() flag instead.
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        transfer.TransferBlobSize(size, "m_DataSize");
        return true;
    }
    else
    {
        transfer.TransferBlobSize(size);
        CachedReader& reader = transfer.GetCachedReader();
        const uint64_t position = reader.GetPosition();
        const uint64_t end = reader.GetRangeEnd();
        // `position > end` has to be tested before the subtraction, which is unsigned and would
        // wrap. With position 100 and end 140, a size of 40 passes and 41 is refused.
        if (reader.IsOutOfBounds() || position > end || size > end - position)
        {
            reader.SetPosition(end);
            // With a size of zero the caller has no block left to skip.
            size = 0;
            return false;
        }
        return true;
    }
}

// Builds the vertex data the stored fields describe into `out`; false with a report otherwise.
bool BuildVertexDataFromRecord(uint32_t storedMask, uint32_t vertexCount,
                               const dynamic_array<SerializedChannelInfo>& stored, uint32_t blockSize, VertexData& out)
{
    VertexChannelFormats formats = {};
    VertexStreamMasks streams = {};
    // Rebuilt from the channels that are both named in the stored mask and have a dimension, so it
    // can hold fewer bits than storedMask.
    uint32_t mask = 0;
    ChannelInfo channels[kShaderChannelCount] = {};
    if (stored.size() == kShaderChannelCount || stored.size() == 6)
    {
        for (size_t i = 0; i < stored.size(); ++i)
        {
            // Entries map to channels by index. In a six-entry record 0 to 4 keep their place and
            // 5 goes to the tangent; the slots passed over stay zero, which means absent.
            const int channel = stored.size() == 6 && i == kVertexDataOldTangentEntry ? kShaderChannelTangent : int(i);
            channels[channel] = {stored[i].stream, stored[i].offset, stored[i].format, stored[i].dimension};
        }
        if (stored.size() == 6 && channels[kShaderChannelColor].format == kChannelFormatColor &&
            channels[kShaderChannelColor].dimension != 0)
        {
            channels[kShaderChannelColor].dimension = 4;
        }
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            const ChannelInfo& info = channels[channel];
            // Absent channels are passed over before the checks below, so odd values in an unused
            // entry do not refuse the record.
            if ((storedMask & ChannelBit(channel)) == 0 || info.dimension == 0)
            {
                continue;
            }
            // The stream number indexes streams.masks a few lines down, so it must be in range by
            // then.
            if (info.format >= kChannelFormatCount || info.dimension > 4 || info.stream >= kMaxVertexStreams)
            {
                ErrorString("Corrupt vertex data: a channel has an unknown format, dimension or stream.");
                return false;
            }
            // The stored offset is not handed on: UpdateLayout gets formats, dimensions and stream
            // masks only.
            formats[channel] = {info.format, info.dimension};
            streams.masks[info.stream] |= ChannelBit(channel);
            mask |= ChannelBit(channel);
        }
        if (mask == 0)
        {
            streams = kDefaultStreamMasks;
        }
    }
    else if (stored.empty())
    {
        // The oldest files kept the tangent in bit 5.
        mask = (storedMask & 0x1F) |
               ((storedMask & kVertexDataOldTangentBit) != 0 ? ChannelBit(kShaderChannelTangent) : 0);
        // These records carry neither formats nor streams, so both come from the defaults. A
        // stored mask of 0x29 gives bits 0 and 3 plus the tangent's bit.
        formats = DefaultChannelFormats;
        streams = kDefaultStreamMasks;
    }
    else
    {
        ErrorString("Unknown shader channel count");
        streams = kDefaultStreamMasks;
    }

    VertexData built(out.GetMemoryLabel());
    built.UpdateLayout(vertexCount, mask, 0, streams, formats);
    // A layout that could not be made shows up as a count or mask other than the one asked for.
    if (built.GetVertexCount() != vertexCount || built.GetChannelMask() != mask)
    {
        ErrorString("Corrupt vertex data: the stored layout cannot be built.");
        return false;
    }
    // A longer block is accepted and its tail ignored; with a shorter one the caller's copy would
    // run past the stored bytes.
    if (blockSize < built.GetDataSize())
    {
        ErrorString("Corrupt vertex data: m_DataSize is smaller than the stored layout needs.");
        return false;
    }
    out.Swap(built);
    return true;
}
} // namespace

// `refused` may be null. It is only ever set to true, so the caller has to start it at false.
template <class TransferT>
void VertexData::Transfer(TransferT& transfer, bool* refused)
{
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        // Vertex data holds no references.
    }
    else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer> || std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        dynamic_array<SerializedChannelInfo> channels(kMemTempAlloc);
        // Absent channels are written too, because the reader tells channels apart by their index
        // in the array.
        for (const ChannelInfo& info : m_Channels)
        {
            channels.push_back({info.stream, info.offset, info.format, info.dimension});
        }
        transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
        transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
        transfer.Transfer(channels, "m_Channels", 1);
        transfer.Align();
        if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
        {
            transfer.TransferBlobSize("m_DataSize", 1);
        }
        else
        {
            // The layout may have a size while no block is held; the length written must then be
            // 0, as no bytes follow it.
            const uint32_t size = m_Data != nullptr ? m_DataSize : 0;
            transfer.TransferBlobSize(size);
            transfer.TransferBlobBytes(size, m_Data);
        }
    }
    else
    {
        uint32_t storedMask = 0;
        uint32_t vertexCount = 0;
        dynamic_array<SerializedChannelInfo> stored(kMemTempAlloc);
        transfer.Transfer(storedMask, "m_CurrentChannels", 1);
        transfer.Transfer(vertexCount, "m_VertexCount", 1);
        transfer.Transfer(stored, "m_Channels", 1);
        transfer.Align();

        uint32_t blockSize = 0;
        const uint8_t* imageBytes = nullptr;
        bool sizeFits = true;
        if constexpr (!std::is_same_v<TransferT, SafeReadTransfer>)
        {
            CachedReader& reader = transfer.GetCachedReader();
            if (reader.GetActiveResourceImage() != nullptr)
            {
                // The block lives in the resource image: the record holds its size and offset.
                uint32_t offset = 0;
                transfer.TransferBlobSize(blockSize);
                transfer.TransferBlobSize(offset);
                // A null result counts as a size that does not fit and refuses the record.
                imageBytes = ResolveResourceImageOffset(reader, offset, blockSize);
                reader.ClearActiveResourceImage();
                sizeFits = imageBytes != nullptr;
            }
            else
            {
                sizeFits = ReadVertexBlockSize(transfer, blockSize);
            }
        }
        else
        {
            sizeFits = ReadVertexBlockSize(transfer, blockSize);
        }

        VertexData built(m_Label);
        bool ok = sizeFits && !(transfer.GetCachedReader().IsOutOfBounds());
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            ok = ok && !transfer.IsCorrupt();
        }
        if (!sizeFits)
        {
            ErrorString("Corrupt vertex data: m_DataSize runs past the end of the record.");
        }
        // The short circuit keeps a layout from being built out of fields that were read past the
        // end.
        ok = ok && BuildVertexDataFromRecord(storedMask, vertexCount, stored, blockSize, built);
        // A layout of size zero leaves m_Data null, which the copies below test for.
        if (ok && built.m_DataSize != 0)
        {
            built.AllocateBlock(built.m_DataSize);
        }
        // The stored block may be longer than the layout: the rest is skipped.
        if (imageBytes != nullptr)
        {
            if (ok && built.m_Data != nullptr)
            {
                std::memcpy(built.m_Data, imageBytes, built.m_DataSize);
            }
        }
        else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            if (ok && built.m_Data != nullptr)
            {
                transfer.TransferBlobBytes(built.m_DataSize, built.m_Data);
            }
        }
        else if (blockSize != 0)
        {
            CachedReader& reader = transfer.GetCachedReader();
            if (ok && built.m_Data != nullptr)
            {
                transfer.ReadDirect(built.m_Data, built.m_DataSize);
                // For a stored block of 48 bytes and a layout of 36, 36 are read and 12 skipped.
                // The subtraction cannot wrap, since a block smaller than the layout was refused
                // above.
                reader.Skip(int64_t(blockSize - built.m_DataSize));
            }
            else
            {
                // A refused block is still stepped over, so the reader stays in line with the
                // fields behind it.
                reader.Skip(int64_t(blockSize));
            }
            transfer.Align();
        }
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            ok = ok && !transfer.IsCorrupt();
        }
        else
        {
            // Asked a second time because reading the block can itself run out of bounds.
            ok = ok && !transfer.GetCachedReader().IsOutOfBounds();
        }
        if (!ok)
        {
            if (refused != nullptr)
            {
                *refused = true;
            }
            return;
        }
        // The block arrives as raw bytes, so values wider than a byte are swapped here, once the
        // layout is known.
        const bool swap = std::is_same_v<TransferT, SwappedReadTransfer> || (transfer.GetFlags() & kSwapEndianess) != 0;
        if (swap)
        {
            built.SwapBytes();
        }
        Swap(built);
    }
}

// The template's body is in this .cpp, so a transfer type used elsewhere needs its line here or
// the program does not link.
template void VertexData::Transfer(BinaryWriteTransfer&, bool*);
template void VertexData::Transfer(BinaryReadTransfer&, bool*);
template void VertexData::Transfer(SwappedReadTransfer&, bool*);
template void VertexData::Transfer(TypeTreeTransfer&, bool*);
template void VertexData::Transfer(SafeReadTransfer&, bool*);
template void VertexData::Transfer(RemapTransfer&, bool*);
