#pragma once

// Welds positions onto an existing vertex within a tolerance, through a fixed table of chained
// buckets over cells 10 x tolerance wide; cells that collide in the table are told apart by distance.
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cmath>
#include <cstdint>

namespace VorlaNav
{
// Truncates toward zero; clamped so that a far coordinate still names a cell.
inline int32_t weldCell(float v, float cellSize)
{
    const float c = v / cellSize;
    if (!(c > -1073741824.0f))
    {
        return -1073741824;
    }
    if (c > 1073741824.0f)
    {
        return 1073741824;
    }
    return int32_t(c);
}

inline uint32_t weldCellHash(int32_t cx, int32_t cy, int32_t cz)
{
    return uint32_t(cx) * 0x8DA6B343u + uint32_t(cy) * 0xD8163841u + uint32_t(cz) * 0xCB1AB31Fu;
}

template <uint32_t BucketCount>
class VertexWeldHash
{
    static_assert((BucketCount & (BucketCount - 1)) == 0);

public:
    VertexWeldHash(float tolerance, dynamic_array<Vector3f>& vertices)
        : m_Tolerance(tolerance)
        , m_Vertices(&vertices)
    {
        Reset(tolerance);
    }

    VertexWeldHash(const VertexWeldHash&) = delete;
    VertexWeldHash& operator=(const VertexWeldHash&) = delete;

    float tolerance() const { return m_Tolerance; }

    // Forgets every chain; the vertex array is left to its owner.
    void Reset(float tolerance)
    {
        m_Tolerance = tolerance;
        m_Next.clear_dont_free();
        for (int32_t& head : m_Buckets)
        {
            head = -1;
        }
    }

    int32_t Add(const Vector3f& p)
    {
        const int32_t index = int32_t(m_Vertices->size());
        m_Vertices->push_back(p);
        const float cell = m_Tolerance * 10.0f;
        int32_t& head = m_Buckets[bucketOf(weldCell(p.x, cell), weldCell(p.y, cell), weldCell(p.z, cell))];
        m_Next.push_back(head);
        head = index;
        return index;
    }

    int32_t FindOrAdd(const Vector3f& p)
    {
        const float cell = m_Tolerance * 10.0f;
        const float tolSq = m_Tolerance * m_Tolerance;
        const int32_t x0 = weldCell(p.x - m_Tolerance, cell), x1 = weldCell(p.x + m_Tolerance, cell);
        const int32_t y0 = weldCell(p.y - m_Tolerance, cell), y1 = weldCell(p.y + m_Tolerance, cell);
        const int32_t z0 = weldCell(p.z - m_Tolerance, cell), z1 = weldCell(p.z + m_Tolerance, cell);
        for (int32_t cz = z0; cz <= z1; ++cz)
        {
            for (int32_t cy = y0; cy <= y1; ++cy)
            {
                for (int32_t cx = x0; cx <= x1; ++cx)
                {
                    for (int32_t i = m_Buckets[bucketOf(cx, cy, cz)]; i != -1; i = m_Next[i])
                    {
                        if (SqrMagnitude((*m_Vertices)[i] - p) < tolSq)
                        {
                            return i;
                        }
                    }
                }
            }
        }
        return Add(p);
    }

    // Drops the vertices from count on: newer vertices head their chains, so unlinking them from
    // the heads restores the table as it was when the array had that size.
    void Truncate(size_t count)
    {
        for (int32_t& head : m_Buckets)
        {
            while (head != -1 && size_t(head) >= count)
            {
                head = m_Next[head];
            }
        }
        m_Next.resize_uninitialized(count);
        m_Vertices->resize_uninitialized(count);
    }

private:
    static uint32_t bucketOf(int32_t cx, int32_t cy, int32_t cz)
    {
        return weldCellHash(cx, cy, cz) & (BucketCount - 1);
    }

    float m_Tolerance;
    dynamic_array<Vector3f>* m_Vertices;
    dynamic_array<int32_t> m_Next = dynamic_array<int32_t>(kMemTempAlloc); // -1 ends a chain
    int32_t m_Buckets[BucketCount];
};
} // namespace VorlaNav
