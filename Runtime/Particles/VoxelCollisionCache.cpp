/*
 * Maps a ray's start cell and main axis to a 64-bit key and keeps one entry per key in an
 * open-addressed table. Store and Lookup both go through Key and Find, so they meet in the same
 * slot only when they are given the same voxelSize. Store doubles the table before it gets more
 * than half full, which leaves Find a free slot to stop at.
 */
#include "Runtime/Particles/VoxelCollisionCache.h"

#include "Runtime/Core/Utilities/Hashes.h"

#include <cmath>
#include <cstring>

int VoxelCollisionCache::DirectionIndex(const Vector3f& d)
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    // Ties go to x before y and to y before z, so (1, 1, 0) counts as +x.
    if (ax >= ay && ax >= az)
    {
        return d.x > 0.0f ? 0 : 1;
    }
    if (ay >= az)
    {
        return d.y > 0.0f ? 2 : 3;
    }
    return d.z > 0.0f ? 4 : 5;
}

namespace
{
// NaN and out-of-range cells fall into a cell of their own rather than invoking undefined casts.
int32_t Cell(float value)
{
    const float cell = std::floor(value);
    // Written as a negated range test because NaN fails both comparisons and must take this branch
    // too.
    if (!(cell >= -2147483648.0f && cell < 2147483648.0f))
    {
        return INT32_MIN;
    }
    return int32_t(cell);
}
} // namespace

uint64_t VoxelCollisionCache::Key(const Vector3f& p, const Vector3f& direction, float voxelSize)
{
    const int32_t cell[3] = {Cell(p.x / voxelSize), Cell(p.y / (4.0f * voxelSize)), Cell(p.z / voxelSize)};
    unsigned char bytes[12];
    for (int axis = 0; axis < 3; ++axis)
    {
        const uint32_t v = uint32_t(cell[axis]);
        for (int b = 0; b < 4; ++b)
        {
            // Low byte first, so the hashed block does not depend on the machine's byte order.
            bytes[axis * 4 + b] = static_cast<unsigned char>(v >> (8 * b));
        }
    }
    return MurmurHash64A(bytes, sizeof(bytes), kMurmurHash64ASeed) ^ uint64_t(DirectionIndex(direction));
}

size_t VoxelCollisionCache::Find(uint64_t key) const
{
    // The slot count is 32 doubled some number of times, a power of two, so the mask acts as a
    // modulo.
    const size_t mask = m_Slots.size() - 1;
    size_t slot = size_t(key >> 32) & mask;
    // The growing step gives offsets 1, 3, 6 and so on, which reach each slot of a power-of-two
    // table.
    for (size_t step = 1; m_Slots[slot].used && m_Slots[slot].key != key; ++step)
    {
        slot = (slot + step) & mask;
    }
    return slot;
}

void VoxelCollisionCache::Grow()
{
    std::vector<Slot> old(m_Slots.size() * 2);
    old.swap(m_Slots);
    for (const Slot& slot : old)
    {
        if (slot.used)
        {
            m_Slots[Find(slot.key)] = slot;
        }
    }
}

void VoxelCollisionCache::Store(const Vector3f& point, const Vector3f& direction, const VoxelCollisionEntry& entry,
                                float voxelSize)
{
    const uint64_t key = Key(point, direction, voxelSize);
    size_t slot = Find(key);
    if (!m_Slots[slot].used)
    {
        // With 32 slots the 17th new key grows the table to 64. The slot found before that belongs
        // to the old layout, so it is looked up again.
        if (m_Count + 1 > m_Slots.size() / 2)
        {
            Grow();
            slot = Find(key);
        }
        m_Slots[slot].used = true;
        m_Slots[slot].key = key;
        ++m_Count;
    }
    m_Slots[slot].entry = entry;
}

const VoxelCollisionEntry* VoxelCollisionCache::Lookup(const Vector3f& point, const Vector3f& direction,
                                                       float voxelSize) const
{
    const Slot& slot = m_Slots[Find(Key(point, direction, voxelSize))];
    return slot.used ? &slot.entry : nullptr;
}
