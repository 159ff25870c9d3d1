#include "Runtime/Particles/ParticleSort.h"

#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
struct SortPair
{
    uint32_t index;
    int32_t key;
};

static_assert(sizeof(SortPair) == 8);

// Above this many particles the pairs are ordered by their keys' digits rather than compared.
constexpr size_t kRadixSortMinimum = 256;
// At most one particle in this many moving: the sort's moves are swapped in place.
constexpr size_t kLocalPermutationShare = 8;

// Orders the pairs ascending by key, three passes over 11-bit digits of the key with its sign bit
// flipped (so that unsigned order is signed order); answers which of the two buffers holds the
// result. A digit every key shares takes no pass.
SortPair* RadixSortPairs(SortPair* pairs, SortPair* scratch, size_t count)
{
    constexpr int kDigitBits = 11;
    constexpr uint32_t kBuckets = 1u << kDigitBits;
    SortPair* from = pairs;
    SortPair* to = scratch;
    for (int shift = 0; shift < 32; shift += kDigitBits)
    {
        uint32_t histogram[kBuckets] = {};
        for (size_t i = 0; i < count; ++i)
        {
            ++histogram[((uint32_t(from[i].key) ^ 0x80000000u) >> shift) & (kBuckets - 1)];
        }
        const uint32_t firstDigit = ((uint32_t(from[0].key) ^ 0x80000000u) >> shift) & (kBuckets - 1);
        if (histogram[firstDigit] == count)
        {
            continue;
        }
        uint32_t offset = 0;
        for (uint32_t& bucket : histogram)
        {
            const uint32_t n = bucket;
            bucket = offset;
            offset += n;
        }
        for (size_t i = 0; i < count; ++i)
        {
            to[histogram[((uint32_t(from[i].key) ^ 0x80000000u) >> shift) & (kBuckets - 1)]++] = from[i];
        }
        std::swap(from, to);
    }
    return from;
}

// Truncated toward zero and saturated at the 32-bit range; not a number gives 0.
int32_t SortKey(double value)
{
    if (!(value == value))
    {
        return 0;
    }
    if (value >= double(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= double(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(value);
}

} // namespace

void SortParticles(const Matrix4x4f& matrix, ParticleArrays& particles, int32_t sortMode,
                   const ParticleRenderValues* values)
{
    const size_t count = particles.GetCount();
    if (count < 2 || sortMode < kParticleSortByDepth || sortMode > kParticleSortOldestFirst)
    {
        return;
    }
    TempArrayHolder buffer(count * sizeof(SortPair));
    SortPair* pairs = static_cast<SortPair*>(buffer.Get());
    const double q0 = matrix.Get(2, 0);
    const double q1 = matrix.Get(2, 1);
    const double q2 = matrix.Get(2, 2);
    for (size_t i = 0; i < count; ++i)
    {
        double key;
        if (sortMode == kParticleSortByDepth)
        {
            const Vector3f& p = particles.position[i];
            key = 40000.0 * double(float(q0 * p.x + q1 * p.y + q2 * p.z));
        }
        else
        {
            const double age = double(particles.startLifetime[i] - particles.lifetime[i]);
            key = (sortMode == kParticleSortYoungestFirst ? 40000.0 : -40000.0) * age;
        }
        pairs[i] = SortPair{uint32_t(i), SortKey(key)};
    }
    SortPair* sorted = pairs;
    TempArrayHolder scratch(count > kRadixSortMinimum ? count * sizeof(SortPair) : 0);
    if (count > kRadixSortMinimum)
    {
        sorted = RadixSortPairs(pairs, static_cast<SortPair*>(scratch.Get()), count);
    }
    else
    {
        std::sort(pairs, pairs + count, [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
    }
    // Particles already in order (a camera that has not turned since the last sorted draw) are
    // left alone.
    size_t firstMoved = 0;
    while (firstMoved < count && sorted[firstMoved].index == firstMoved)
    {
        ++firstMoved;
    }
    if (firstMoved == count)
    {
        return;
    }

    // Position j is to receive the particle that started at sourceOf[j].
    TempArrayHolder orderBuffer(count * sizeof(uint32_t) + count);
    uint32_t* sourceOf = static_cast<uint32_t*>(orderBuffer.Get());
    uint8_t* visited = reinterpret_cast<uint8_t*>(sourceOf + count);
    size_t moved = 0;
    for (size_t i = 0; i < count; ++i)
    {
        sourceOf[i] = sorted[i].index;
        moved += sorted[i].index != i ? 1 : 0;
    }
    // When few particles move they are swapped whole, all arrays at each step of one walk that
    // visits only them. Otherwise each array is gathered in the new order, one pass an array, which
    // costs less than the walk's scattered swaps once most particles take part.
    const bool local = moved <= count / kLocalPermutationShare;
    void* extras[3] = {};
    int extraCount = 0;
    if (values != nullptr)
    {
        extras[extraCount++] = values->colors;
        extras[extraCount++] = values->sizes;
        if (values->frames != nullptr)
        {
            extras[extraCount++] = values->frames;
        }
    }
    particles.Permute(sourceOf, visited, local, extras, extraCount);
}
