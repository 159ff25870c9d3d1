#pragma once

// Planes of earlier world hits, keyed by the cell of a ray's start and the dominant axis of its
// direction, so that particles without a ray of their own this step still collide. Entries are
// never erased.
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>
#include <vector>

struct CollisionPlane
{
    Vector3f normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f; // a point p is at signed distance normal . p + distance
};

struct VoxelCollisionEntry
{
    CollisionPlane plane;
    int32_t colliderInstanceID = 0;
    int32_t ownerInstanceID = 0;
};

class VoxelCollisionCache
{
public:
    static constexpr size_t kInitialSlots = 32;

    // Cells voxelSize wide and deep, four times that tall; the direction index (0 +x, 1 -x, 2 +y,
    // 3 -y, 4 +z, 5 -z, a zero component counting as minus) XORed into the cell's hash.
    static uint64_t Key(const Vector3f& point, const Vector3f& direction, float voxelSize);
    static int DirectionIndex(const Vector3f& direction);

    void Store(const Vector3f& point, const Vector3f& direction, const VoxelCollisionEntry& entry, float voxelSize);
    // Null when the cell and direction have no entry.
    const VoxelCollisionEntry* Lookup(const Vector3f& point, const Vector3f& direction, float voxelSize) const;

    size_t GetEntryCount() const { return m_Count; }

    size_t GetSlotCount() const { return m_Slots.size(); }

private:
    struct Slot
    {
        uint64_t key = 0;
        bool used = false;
        VoxelCollisionEntry entry;
    };

    size_t Find(uint64_t key) const; // the slot holding the key, or the free slot it would take
    void Grow();

    std::vector<Slot> m_Slots = std::vector<Slot>(kInitialSlots);
    size_t m_Count = 0;
};
