/*
 * Packs arrays of floats, integers and quaternions into bit streams and unpacks them again. A pack
 * method first settles the item count and code width, then sizes the byte array with zeros and
 * lets the writer append the codes back to back. An unpack method checks that the array is long
 * enough before it reads, because the bit readers do not check this themselves. Floats are stored
 * as steps over their range, integers as they are, and quaternions as three components from which
 * the fourth is rebuilt.
 */
#include "Runtime/Core/Math/PackedBitVector.h"

#include "Runtime/Core/Math/Quaternion.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

// The fast read loads 8 stream bytes as one little-endian word.
static_assert(std::endian::native == std::endian::little);

namespace
{
// Appends values least significant bit first into a zero-filled byte array.
class PackedBitWriter
{
public:
    explicit PackedBitWriter(uint8_t* data)
        : m_Data(data)
    {
    }

    // Splits the value at byte borders and ORs the parts in, so the target bits must still be 0.
    // Writing 22 in 5 bits at position 6 puts its low two bits, 10, into bits 6-7 of one byte and
    // the rest, 101, into bits 0-2 of the next.
    void Write(uint32_t value, int bits)
    {
        for (int done = 0; done < bits;)
        {
            const int bit = int(m_Position & 7);
            const int take = bits - done < 8 - bit ? bits - done : 8 - bit;
            const uint32_t part = (value >> done) & ((1u << take) - 1u);
            m_Data[m_Position >> 3] |= uint8_t(part << bit);
            m_Position += uint64_t(take);
            done += take;
        }
    }

private:
    uint8_t* m_Data;
    uint64_t m_Position = 0;
};

// Reads codes in the bit layout of the writer. The caller has to make sure the bits exist; m_Size
// only decides which way of loading is used.
class PackedBitReader
{
public:
    PackedBitReader(const uint8_t* data, size_t size, uint64_t bitPosition)
        : m_Data(data)
        , m_Size(size)
        , m_Position(bitPosition)
    {
    }

    uint32_t Read(int bits)
    {
        // Away from the end a value of up to 32 bits lies inside one 8-byte load.
        const uint64_t byte = m_Position >> 3;
        if (byte + 8 <= m_Size)
        {
            uint64_t window;
            std::memcpy(&window, m_Data + byte, sizeof(window));
            // At most 7 skipped bits plus 32 wanted ones make 39, which fits in the 64 loaded.
            window >>= (m_Position & 7);
            m_Position += uint64_t(bits);
            return uint32_t(window & (bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1)));
        }
        uint32_t value = 0;
        // Near the end an 8-byte load would run past the data, so the value is put together byte
        // by byte, low part first.
        for (int done = 0; done < bits;)
        {
            const int bit = int(m_Position & 7);
            const int take = bits - done < 8 - bit ? bits - done : 8 - bit;
            const uint32_t part = (uint32_t(m_Data[m_Position >> 3]) >> bit) & ((1u << take) - 1u);
            value |= part << done;
            m_Position += uint64_t(take);
            done += take;
        }
        return value;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Position;
};

// Decodes `count` codes of `bits` bits from bit `position` on, handing each to emit in order. The
// codes whose 8-byte window lies inside the data take one load each, with the mask and the bounds
// check out of the loop; only the last few go through the byte-wise reader.
template <class Emit>
inline void ReadPackedCodes(const uint8_t* data, size_t size, uint64_t position, int bits, size_t count, Emit&& emit)
{
    size_t i = 0;
    // Zero-width codes take up no data, and the division by bits further down would be a division
    // by zero.
    if (bits == 0)
    {
        for (; i < count; ++i)
        {
            emit(0u);
        }
        return;
    }
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
    if (size >= 8)
    {
        // A code starting before this bit has its whole window inside the data.
        const uint64_t limit = uint64_t(size - 7) * 8;
        // Number of codes starting before the limit, rounded up. With 10 bytes and 5-bit codes the
        // limit is bit 24 and (24 + 4) / 5 = 5 codes qualify, at bits 0 to 20. The sixth starts at
        // bit 25 in byte 3, and its window would end one byte past the data.
        const uint64_t fast = position < limit ? (limit - position + uint64_t(bits) - 1) / uint64_t(bits) : 0;
        const size_t fastCount = fast < count ? size_t(fast) : count;
        for (; i < fastCount; ++i)
        {
            uint64_t window;
            std::memcpy(&window, data + (position >> 3), sizeof(window));
            emit(uint32_t((window >> (position & 7)) & mask));
            position += uint64_t(bits);
        }
    }
    PackedBitReader tail(data, size, position);
    for (; i < count; ++i)
    {
        emit(tail.Read(bits));
    }
}

// Chunks of N floats, each chunk at its own stride: the chunks whose codes all lie in the fast
// window range are decoded with the loop over the N items unrolled.
template <int N>
void UnpackFloatChunks(const uint8_t* data, size_t size, uint64_t position, int bits, size_t chunks, double step,
                       double start, uint8_t* out, int stride)
{
    size_t done = 0;
    if (bits > 0 && size >= 8)
    {
        const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
        const uint64_t limit = uint64_t(size - 7) * 8;
        const uint64_t fastItems = position < limit ? (limit - position + uint64_t(bits) - 1) / uint64_t(bits) : 0;
        // Only whole chunks count: 5 qualifying items with N = 3 give one fast chunk. The
        // remaining items go through ReadPackedCodes, continuing at the position reached here.
        const size_t fastChunks = fastItems / N < chunks ? size_t(fastItems / N) : chunks;
        for (; done < fastChunks; ++done, out += stride)
        {
            float values[N];
            for (int i = 0; i < N; ++i)
            {
                uint64_t window;
                std::memcpy(&window, data + (position >> 3), sizeof(window));
                values[i] = float(step * double(uint32_t((window >> (position & 7)) & mask)) + start);
                position += uint64_t(bits);
            }
            std::memcpy(out, values, sizeof(values));
        }
    }
    // With 0 bits the loop above is skipped and each code arrives as 0, so each item becomes
    // start.
    int item = 0;
    ReadPackedCodes(data, size, position, bits, (chunks - done) * N,
                    [&](uint32_t code)
                    {
                        const float value = float(step * double(code) + start);
                        std::memcpy(out + size_t(item) * sizeof(float), &value, sizeof(float));
                        if (++item == N)
                        {
                            item = 0;
                            out += stride;
                        }
                    });
}

uint64_t PackedByteCount(uint64_t items, uint64_t bits)
{
    return (items * bits + 7) / 8;
}

uint32_t PackedMaxCode(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

bool PackedDataHolds(const dynamic_array<uint8_t>& data, uint32_t items, uint8_t bits)
{
    return bits <= 32 && uint64_t(data.size()) >= PackedByteCount(items, bits);
}

// Position of the highest set bit: 0 needs 0 bits, 5 needs 3, 255 needs 8 and 256 needs 9.
int PackedSignificantBits(uint32_t largest)
{
    int bits = 0;
    while (largest != 0)
    {
        ++bits;
        largest >>= 1;
    }
    return bits;
}

// The largest value sets the width for all: 1, 5, 3 need 3 bits each, 9 in total and so 2 bytes.
// If all values are 0, the width is 0 and only the count remains.
template <class T>
void PackIntValues(PackedIntVector& vector, const T* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        largest = uint32_t(values[i]) > largest ? uint32_t(values[i]) : largest;
    }
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(PackedSignificantBits(largest));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(size_t(PackedByteCount(count, vector.m_BitSize)), 0);
    PackedBitWriter writer(vector.m_Data.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        writer.Write(uint32_t(values[i]), vector.m_BitSize);
    }
}

// destination must have room for m_NumItems values. A code wider than T loses its upper bits in
// the conversion. Inconsistent data is refused before anything is written.
template <class T>
bool UnpackIntValues(const PackedIntVector& vector, T* destination)
{
    if (!vector.IsConsistent())
    {
        return false;
    }
    T* out = destination;
    ReadPackedCodes(vector.m_Data.data(), vector.m_Data.size(), 0, vector.m_BitSize, vector.m_NumItems,
                    [&out](uint32_t code) { *out++ = T(code); });
    return true;
}

float PackedQuatComponent(const Quaternionf& q, int k)
{
    return k == 0 ? q.x : k == 1 ? q.y : k == 2 ? q.z : q.w;
}

void SetPackedQuatComponent(Quaternionf& q, int k, float value)
{
    (k == 0 ? q.x : k == 1 ? q.y : k == 2 ? q.z : q.w) = value;
}
} // namespace

// Maps the range smallest..largest onto codes 0..2^bits - 1. chunkStride counts bytes from one
// chunk to the next, so the floats may sit inside larger records.
void PackedFloatVector::PackFloats(const float* values, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                                   bool adjustBitSize)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    auto item = [&](int chunk, int i)
    {
        float value;
        std::memcpy(&value, bytes + size_t(chunk) * size_t(chunkStride) + size_t(i) * sizeof(float), sizeof(float));
        return value;
    };

    // Starting from the infinities lets the first ordinary value replace both. A NaN fails both
    // comparisons and leaves the range alone.
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const float value = item(chunk, i);
            smallest = value < smallest ? value : smallest;
            largest = value > largest ? value : largest;
        }
    }
    m_Range = largest - smallest;
    if (adjustBitSize && m_Range > 0.0f)
    {
        // Keeps the step size about the same whatever the range: 10 bits become 17 for a range of
        // 100, whose log2 is 6.6, and 7 for a range of 0.1, whose log2 is -3.3.
        bitSize += int(std::ceil(std::log2(m_Range)));
        // A range far below 1 would take more bits off than there are.
        bitSize = bitSize < 0 ? 0 : bitSize;
    }
    // Equal values need no codes, since m_Start alone gives them back.
    m_BitSize = largest == smallest ? 0 : uint8_t(bitSize < 32 ? bitSize : 32);
    m_Start = smallest;
    m_NumItems = uint32_t(itemsPerChunk) * uint32_t(chunkCount);
    m_Data.clear();
    m_Data.resize_initialized(size_t(PackedByteCount(m_NumItems, m_BitSize)), 0);
    if (m_BitSize == 0)
    {
        return;
    }
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const uint32_t maxCode = PackedMaxCode(m_BitSize);
    PackedBitWriter writer(m_Data.data());
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // With 8 bits over 0..10, the value 2.5 gives t = 0.25 and 255 * 0.25 + 0.5 = 64.25,
            // so code 64, which unpacks to about 2.51. Adding 0.5 rounds to the nearest code.
            float t = (item(chunk, i) - m_Start) * scale;
            // Written so that a NaN value packs as code 0.
            t = t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
            // In 32-bit floats 2^32 - 1 rounds up to 2^32, which no code holds.
            const double code = double(float(maxCode) * t + 0.5f);
            writer.Write(code >= double(maxCode) ? maxCode : uint32_t(code), m_BitSize);
        }
    }
}

bool PackedFloatVector::UnpackFloats(float* destination, int itemsPerChunk, int chunkStride, int startItem,
                                     int chunkCount) const
{
    if (!IsConsistent() || itemsPerChunk <= 0 || startItem < 0)
    {
        return false;
    }
    // -1 means all whole chunks of the vector: 10 items in chunks of 3 give 3 chunks, and the last
    // item is left out.
    if (chunkCount == -1)
    {
        chunkCount = int(m_NumItems / uint32_t(itemsPerChunk));
    }
    if (chunkCount < 0 || uint64_t(startItem) + uint64_t(itemsPerChunk) * uint64_t(chunkCount) > m_NumItems)
    {
        return false;
    }
    double step = double(m_Range);
    // With 0 bits the largest code is 0, which must not be a divisor; the codes are all 0 then and
    // step has no effect.
    if (m_BitSize > 0)
    {
        step /= double(PackedMaxCode(m_BitSize));
    }
    uint8_t* chunk = reinterpret_cast<uint8_t*>(destination);
    const double start = double(m_Start);
    const uint64_t position = uint64_t(startItem) * m_BitSize;
    const size_t chunks = size_t(chunkCount);
    switch (itemsPerChunk)
    {
        case 2:
            UnpackFloatChunks<2>(m_Data.data(), m_Data.size(), position, m_BitSize, chunks, step, start, chunk,
                                 chunkStride);
            break;
        case 3:
            UnpackFloatChunks<3>(m_Data.data(), m_Data.size(), position, m_BitSize, chunks, step, start, chunk,
                                 chunkStride);
            break;
        case 4:
            UnpackFloatChunks<4>(m_Data.data(), m_Data.size(), position, m_BitSize, chunks, step, start, chunk,
                                 chunkStride);
            break;
        default:
        {
            int item = 0;
            ReadPackedCodes(m_Data.data(), m_Data.size(), position, m_BitSize, size_t(itemsPerChunk) * chunks,
                            [&](uint32_t code)
                            {
                                const float value = float(step * double(code) + start);
                                std::memcpy(chunk + size_t(item) * sizeof(float), &value, sizeof(float));
                                if (++item == itemsPerChunk)
                                {
                                    item = 0;
                                    chunk += chunkStride;
                                }
                            });
            break;
        }
    }
    return true;
}

bool PackedFloatVector::IsConsistent() const
{
    return PackedDataHolds(m_Data, m_NumItems, m_BitSize);
}

void PackedFloatVector::Clear()
{
    *this = PackedFloatVector();
}

void PackedIntVector::PackInts(const uint32_t* values, uint32_t count)
{
    PackIntValues(*this, values, count);
}

void PackedIntVector::PackInts(const uint16_t* values, uint32_t count)
{
    PackIntValues(*this, values, count);
}

bool PackedIntVector::UnpackInts(uint32_t* destination) const
{
    return UnpackIntValues(*this, destination);
}

bool PackedIntVector::UnpackInts(uint16_t* destination) const
{
    return UnpackIntValues(*this, destination);
}

bool PackedIntVector::IsConsistent() const
{
    return PackedDataHolds(m_Data, m_NumItems, m_BitSize);
}

void PackedIntVector::Clear()
{
    *this = PackedIntVector();
}

// Stores each quaternion in 32 bits: 3 for the index and sign of its largest component, 9 for one
// other and 10 for each of the last two. The input has to be of unit length, because the dropped
// component is recomputed from that.
void PackedQuatVector::PackQuats(const Quaternionf* quaternions, uint32_t count)
{
    m_NumItems = count;
    m_Data.clear();
    m_Data.resize_initialized(size_t(count) * 4, 0);
    PackedBitWriter writer(m_Data.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        const Quaternionf& q = quaternions[i];
        int largest = 0;
        for (int k = 1; k < 4; ++k)
        {
            // Only a strictly larger magnitude moves on, so ties keep the earlier component.
            if (std::fabs(PackedQuatComponent(q, k)) > std::fabs(PackedQuatComponent(q, largest)))
            {
                largest = k;
            }
        }
        // Bits 0-1 hold the index and bit 2 the sign, which the square root in UnpackQuats cannot
        // give back.
        writer.Write(uint32_t(largest) | (PackedQuatComponent(q, largest) < 0.0f ? 4u : 0u), 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
            {
                continue;
            }
            // The component after the largest, counted in a circle, gets 9 bits: x when w is the
            // largest. UnpackQuats must use the same rule.
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            float t = (PackedQuatComponent(q, k) + 1.0f) * 0.5f;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            // The fraction is cut off, not rounded. A component of 0 in 10 bits gives 511.5 and
            // code 511, which unpacks to about -0.001, so an identity does not come back exactly.
            writer.Write(uint32_t(float(PackedMaxCode(bits)) * t), bits);
        }
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* destination) const
{
    if (!IsConsistent())
    {
        return false;
    }
    PackedBitReader reader(m_Data.data(), m_Data.size(), 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        // The flags come first because they tell which component is missing and which one has 9
        // bits.
        const uint32_t flags = reader.Read(3);
        const int largest = int(flags & 3);
        Quaternionf q;
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
            {
                continue;
            }
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            // Half the largest code stands for 0, so code 0 gives -1 and the largest code gives 1.
            const float value = float(double(reader.Read(bits)) / (double(PackedMaxCode(bits)) * 0.5) - 1.0);
            SetPackedQuatComponent(q, k, value);
            sum += value * value;
        }
        // Stored components whose squares pass 1 leave no room for the dropped one; the square
        // root of the negative remainder would be NaN.
        float dropped = sum < 1.0f ? std::sqrt(1.0f - sum) : 0.0f;
        if ((flags & 4) != 0)
        {
            dropped = -dropped;
        }
        SetPackedQuatComponent(q, largest, dropped);
        destination[i] = q;
    }
    return true;
}

bool PackedQuatVector::IsConsistent() const
{
    return uint64_t(m_Data.size()) >= uint64_t(m_NumItems) * 4;
}

void PackedQuatVector::Clear()
{
    *this = PackedQuatVector();
}
