/*
 * Keeps every particle attribute in its own array and makes all structural changes (growing,
 * appending, swapping, reordering) to the present arrays together, so that index i means the same
 * particle in each of them. ParticleAttribute handles the memory of one array, which is either
 * owned or a view of a foreign block; any Resize to a non-zero count moves a view into owned
 * memory. ParticleArrays holds the count and the flags for optional arrays, and most operations
 * reach the arrays through ForEachPresentArray. Flags must be set before ViewPacked, because they
 * decide the block's layout.
 */
#include "Runtime/Particles/ParticleArrays.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/TempArrayHolder.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>
#include <utility>

namespace
{
constexpr size_t kMinOwnedCapacity = 16;
} // namespace

template <class T>
void ParticleAttribute<T>::Resize(size_t keep, size_t count)
{
    // Owned memory that is large enough is left as it is, so shrinking, even to 0, frees nothing.
    // A view never returns here, whatever its size, so the foreign block is not grown or kept.
    if (m_Owned && count <= m_Capacity)
    {
        return;
    }
    // Reached with 0 only when the memory is not owned: the attribute just lets go of its view.
    if (count == 0)
    {
        Release();
        return;
    }
    // Doubling keeps a particle-by-particle growth amortised, and the first owned block holds a
    // small system's particles whole, so that one born at a time does not reallocate at 1, 2, 4, 8.
    const size_t capacity = std::max(count, m_Owned ? m_Capacity * 2 : kMinOwnedCapacity);
    // For example 17 entries over an owned capacity of 16 allocate 32, while a view resized to 100
    // entries allocates exactly 100.
    T* data = static_cast<T*>(MemAllocLabelled(capacity * sizeof(T), kMemParticles, 16, __FILE__, __LINE__));
    const size_t kept = std::min(keep, count);
    if (kept != 0 && m_Data != nullptr)
    {
        std::memcpy(static_cast<void*>(data), m_Data, kept * sizeof(T));
    }
    // Only after the copy, since the old data is the source. Release also resets all three fields,
    // so the new values have to be set after it.
    Release();
    m_Data = data;
    m_Capacity = capacity;
    m_Owned = true;
}

// Overwrites all `count` entries. Nothing is kept on resizing, and a view gets fresh owned memory
// first, so the block it pointed into is not written.
template <class T>
void ParticleAttribute<T>::Fill(size_t count, const T& value)
{
    Resize(0, count);
    std::fill(m_Data, m_Data + count, value);
}

// The block must outlive the view. Release leaves the capacity at 0 and the owned flag clear,
// which is what makes a later Resize copy the entries out.
template <class T>
void ParticleAttribute<T>::View(T* block)
{
    Release();
    m_Data = block;
}

// Frees only owned memory; a view is merely forgotten. A second call does nothing, so the
// destructor may follow an explicit release.
template <class T>
void ParticleAttribute<T>::Release()
{
    if (m_Owned)
    {
        MemFreeLabelled(m_Data, kMemParticles);
    }
    m_Data = nullptr;
    m_Capacity = 0;
    m_Owned = false;
}

// The member definitions are visible in this source alone, so an attribute of another type needs
// its own instantiation here to link.
template class ParticleAttribute<Vector3f>;
template class ParticleAttribute<float>;
template class ParticleAttribute<uint32_t>;

void SwapParticleSortKeys(ParticleSortKeys& keys, size_t a, size_t b)
{
    std::swap(keys.first[a], keys.first[b]);
    std::swap(keys.second[a], keys.second[b]);
    if (keys.third != nullptr)
    {
        std::swap(keys.third[a], keys.third[b]);
    }
}

namespace
{

template <class T>
void CopyEntries(ParticleAttribute<T>& target, size_t at, const ParticleAttribute<T>& source, size_t count)
{
    // An array without entries may have a null pointer, which memcpy does not accept even for 0
    // bytes.
    if (count != 0)
    {
        std::memcpy(static_cast<void*>(target.Data() + at), source.Data(), count * sizeof(T));
    }
}

// Points `attribute` at the next `count` entries of the block and moves the cursor past them.
template <class T>
void ViewNext(ParticleAttribute<T>& attribute, unsigned char*& cursor, size_t count)
{
    attribute.View(reinterpret_cast<T*>(cursor));
    cursor += count * sizeof(T);
}
} // namespace

ParticleArrays::ParticleArrays()
    : collisionEvents{dynamic_array<CollisionEventEntry>(kMemParticles),
                      dynamic_array<CollisionEventEntry>(kMemParticles)}
{
}

// The one list of arrays that resizing, copying, swapping and permuting go through: an attribute
// left out of it would fall out of step with the others. `fn` must be generic, as the element
// types differ. The order here is not the packed order, where the angular velocity follows the
// rotation and the axis comes late.
template <class Fn>
void ParticleArrays::ForEachPresentArray(Fn&& fn)
{
    fn(position);
    fn(velocity);
    fn(animatedVelocity);
    fn(rotation);
    fn(size);
    fn(color);
    fn(randomSeed);
    fn(lifetime);
    fn(startLifetime);
    if (m_HasAxisOfRotation)
    {
        fn(m_AxisOfRotation);
    }
    if (m_HasAngularVelocity)
    {
        fn(m_AngularVelocity);
    }
    for (int k = 0; k < m_EmitAccumulatorCount; ++k)
    {
        fn(m_EmitAccumulators[k]);
    }
}

void ParticleArrays::Resize(size_t count)
{
    const size_t old = m_Count;
    // A set that views a packed block leaves it here for owned memory, even when the count does
    // not change.
    ForEachPresentArray([&](auto& attribute) { attribute.Resize(std::min(old, count), count); });
    m_Count = count;
}

void ParticleArrays::AddParticle(const ParticleRecord& record)
{
    // Resize leaves entry i undefined, so every present array has to be written below. `i` is
    // taken first because Resize raises m_Count.
    const size_t i = m_Count;
    Resize(i + 1);
    position[i] = record.m_Position;
    velocity[i] = record.m_Velocity;
    animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_HasAxisOfRotation)
    {
        m_AxisOfRotation[i] = record.m_AxisOfRotation;
    }
    rotation[i] = record.m_Rotation;
    if (m_HasAngularVelocity)
    {
        m_AngularVelocity[i] = record.m_AngularVelocity;
    }
    size[i] = record.m_Size;
    color[i] = record.m_Color;
    randomSeed[i] = record.m_RandomSeed;
    lifetime[i] = record.m_Lifetime;
    startLifetime[i] = record.m_StartLifetime;
    for (int k = 0; k < m_EmitAccumulatorCount; ++k)
    {
        m_EmitAccumulators[k][i] = 0.0f;
    }
}

// Overwrites the target in every present array and leaves the count alone; both indices must be
// below it.
void ParticleArrays::CopyParticle(size_t target, size_t source)
{
    ForEachPresentArray([&](auto& attribute) { attribute[target] = attribute[source]; });
}

void ParticleArrays::Swap(size_t a, size_t b)
{
    ForEachPresentArray([&](auto& attribute) { std::swap(attribute[a], attribute[b]); });
}

namespace
{
// Exchanges entries a and b of an array of N-byte values.
template <size_t N>
void SwapBytes(unsigned char* base, size_t a, size_t b)
{
    // Both values are read before either is written, so a == b is harmless.
    unsigned char first[N];
    unsigned char second[N];
    std::memcpy(first, base + a * N, N);
    std::memcpy(second, base + b * N, N);
    std::memcpy(base + a * N, second, N);
    std::memcpy(base + b * N, first, N);
}
} // namespace

void ParticleArrays::Permute(const uint32_t* sourceOf, uint8_t* visited, bool local, void* const* extras,
                             int extraCount)
{
    // Every attribute is 4 or 12 bytes; the arrays are swapped as raw bytes of those sizes.
    constexpr int kMaxArrays = 24;
    // The set itself fills at most 4 triples (three vectors and the axis) and 9 words (six plain
    // ones, the angular velocity, two accumulators), which leaves room for 15 caller arrays.
    unsigned char* words[kMaxArrays];
    unsigned char* triples[kMaxArrays];
    int wordCount = 0;
    int tripleCount = 0;
    ForEachPresentArray(
        [&](auto& attribute)
        {
            using Value = std::remove_reference_t<decltype(attribute[0])>;
            // An attribute of any other size stops the build here, instead of being moved with the
            // wrong stride.
            static_assert(sizeof(Value) == 4 || sizeof(Value) == 12);
            auto* bytes = reinterpret_cast<unsigned char*>(attribute.Data());
            if constexpr (sizeof(Value) == 4)
            {
                words[wordCount++] = bytes;
            }
            else
            {
                triples[tripleCount++] = bytes;
            }
        });
    for (int k = 0; k < extraCount && wordCount < kMaxArrays; ++k)
    {
        words[wordCount++] = static_cast<unsigned char*>(extras[k]);
    }
    auto swapWords = [](unsigned char* base, size_t a, size_t b)
    {
        SwapBytes<4>(base, a, b);
    };
    auto swapTriples = [](unsigned char* base, size_t a, size_t b)
    {
        SwapBytes<12>(base, a, b);
    };
    if (local)
    {
        // One walk serves all arrays, so `visited` is cleared once. With sourceOf {2, 0, 1},
        // entries A B C become C B A after swap(0, 2) and C A B after swap(2, 1), where the cycle
        // closes.
        WalkPermutation(sourceOf, visited, m_Count,
                        [&](size_t a, size_t b)
                        {
                            for (int k = 0; k < tripleCount; ++k)
                            {
                                swapTriples(triples[k], a, b);
                            }
                            for (int k = 0; k < wordCount; ++k)
                            {
                                swapWords(words[k], a, b);
                            }
                        });
        return;
    }
    // Far moves gather each array into one scratch array in order and copy it back: one random read
    // and one sequential write an entry, where the cycle walk's swaps read and write at random twice.
    TempArrayHolder scratch(m_Count * 12);
    // The scratch has room for the widest element, so every array reuses it. `visited` is not
    // touched on this path.
    auto gather = [&]<size_t N>(unsigned char* base)
    {
        unsigned char* out = static_cast<unsigned char*>(scratch.Get());
        for (size_t j = 0; j < m_Count; ++j)
        {
            std::memcpy(out + j * N, base + size_t(sourceOf[j]) * N, N);
        }
        std::memcpy(base, out, m_Count * N);
    };
    for (int k = 0; k < tripleCount; ++k)
    {
        gather.template operator()<12>(triples[k]);
    }
    for (int k = 0; k < wordCount; ++k)
    {
        gather.template operator()<4>(words[k]);
    }
}

// Neither count changes: the caller resizes this set first. An array that is not copied, such as
// the axis with copyAxis false, keeps what it held, which is undefined for new entries. Each
// optional array that is copied must exist in both sets, and `other` needs at least as many
// accumulators as this set.
void ParticleArrays::AppendFrom(const ParticleArrays& other, size_t start, bool copyAxis, bool copyAccumulators)
{
    const size_t n = other.m_Count;
    if (n == 0)
    {
        return;
    }
    assert(start + n <= m_Count);
    CopyEntries(position, start, other.position, n);
    CopyEntries(velocity, start, other.velocity, n);
    CopyEntries(animatedVelocity, start, other.animatedVelocity, n);
    CopyEntries(rotation, start, other.rotation, n);
    if (m_HasAngularVelocity)
    {
        CopyEntries(m_AngularVelocity, start, other.AngularVelocity(), n);
    }
    CopyEntries(size, start, other.size, n);
    CopyEntries(color, start, other.color, n);
    CopyEntries(randomSeed, start, other.randomSeed, n);
    CopyEntries(lifetime, start, other.lifetime, n);
    CopyEntries(startLifetime, start, other.startLifetime, n);
    if (copyAxis)
    {
        CopyEntries(AxisOfRotation(), start, other.AxisOfRotation(), n);
    }
    if (copyAccumulators)
    {
        for (int k = 0; k < m_EmitAccumulatorCount; ++k)
        {
            CopyEntries(m_EmitAccumulators[k], start, other.EmitAccumulator(k), n);
        }
    }
}

size_t ParticleArrays::PackedWordCount(size_t count, bool axis, bool angularVelocity, int accumulators)
{
    // 15 is three vectors of 3 words plus six single words. Ten particles with angular velocity
    // and one accumulator take 10 * (15 + 1 + 1) = 170 words.
    return count * (15 + (angularVelocity ? 1 : 0) + (axis ? 3 : 0) + size_t(std::clamp(accumulators, 0, 2)));
}

size_t ParticleArrays::GetPackedWordCount() const
{
    return PackedWordCount(m_Count, m_HasAxisOfRotation, m_HasAngularVelocity, m_EmitAccumulatorCount);
}

// The order of these calls is the block's layout, without padding or header: for 10 particles the
// velocities start at byte 120 and the rotations at byte 360. Changing it, or a flag, misreads
// every array that follows. The block has to stay alive while the arrays point into it.
void ParticleArrays::ViewPacked(void* block, size_t count)
{
    unsigned char* cursor = static_cast<unsigned char*>(block);
    ViewNext(position, cursor, count);
    ViewNext(velocity, cursor, count);
    ViewNext(animatedVelocity, cursor, count);
    ViewNext(rotation, cursor, count);
    if (m_HasAngularVelocity)
    {
        ViewNext(m_AngularVelocity, cursor, count);
    }
    ViewNext(size, cursor, count);
    ViewNext(color, cursor, count);
    ViewNext(randomSeed, cursor, count);
    ViewNext(lifetime, cursor, count);
    ViewNext(startLifetime, cursor, count);
    if (m_HasAxisOfRotation)
    {
        ViewNext(m_AxisOfRotation, cursor, count);
    }
    for (int k = 0; k < m_EmitAccumulatorCount; ++k)
    {
        ViewNext(m_EmitAccumulators[k], cursor, count);
    }
    m_Count = count;
}

// Existing particles start without spin; a repeated call leaves the values alone.
void ParticleArrays::EnsureAngularVelocity()
{
    if (!m_HasAngularVelocity)
    {
        m_HasAngularVelocity = true;
        m_AngularVelocity.Fill(m_Count, 0.0f);
    }
}

// Existing particles get the up axis; a repeated call leaves the values alone.
void ParticleArrays::EnsureAxisOfRotation()
{
    if (!m_HasAxisOfRotation)
    {
        m_HasAxisOfRotation = true;
        m_AxisOfRotation.Fill(m_Count, Vector3f(0.0f, 1.0f, 0.0f));
    }
}

void ParticleArrays::SetEmitAccumulatorCount(int k)
{
    k = std::clamp(k, 0, kMaxEmitAccumulators);
    for (int i = m_EmitAccumulatorCount; i < k; ++i)
    {
        // Filled even if the accumulator existed before: while above the count it was skipped by
        // Resize and the moves, so its length and entries no longer match the particles.
        m_EmitAccumulators[i].Fill(m_Count, 0.0f);
    }
    m_EmitAccumulatorCount = k;
}

void ParticleArrays::SetUsesCollisionEvents(bool uses)
{
    if (uses == m_UsesCollisionEvents)
    {
        return;
    }
    m_UsesCollisionEvents = uses;
    if (!uses)
    {
        // Both buffers go, so scripts cannot read events from before the switch. The write index
        // stays as it is.
        collisionEvents[0].clear();
        collisionEvents[1].clear();
    }
}

ParticleAttribute<Vector3f>& ParticleArrays::AxisOfRotation()
{
    assert(m_HasAxisOfRotation && "the axis of rotation is read only while its flag is set");
    return m_AxisOfRotation;
}

const ParticleAttribute<Vector3f>& ParticleArrays::AxisOfRotation() const
{
    assert(m_HasAxisOfRotation && "the axis of rotation is read only while its flag is set");
    return m_AxisOfRotation;
}

ParticleAttribute<float>& ParticleArrays::AngularVelocity()
{
    assert(m_HasAngularVelocity && "the angular velocity is read only while its flag is set");
    return m_AngularVelocity;
}

const ParticleAttribute<float>& ParticleArrays::AngularVelocity() const
{
    assert(m_HasAngularVelocity && "the angular velocity is read only while its flag is set");
    return m_AngularVelocity;
}

// Valid indices follow the current count, not kMaxEmitAccumulators; the check is gone where
// asserts are compiled out.
ParticleAttribute<float>& ParticleArrays::EmitAccumulator(int k)
{
    assert(k >= 0 && k < m_EmitAccumulatorCount && "an emit accumulator is read only below the accumulator count");
    return m_EmitAccumulators[k];
}

const ParticleAttribute<float>& ParticleArrays::EmitAccumulator(int k) const
{
    assert(k >= 0 && k < m_EmitAccumulatorCount && "an emit accumulator is read only below the accumulator count");
    return m_EmitAccumulators[k];
}
