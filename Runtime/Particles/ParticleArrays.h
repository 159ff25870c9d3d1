#pragma once

// The particles of one particle set as a structure of arrays, one array per attribute, all as long
// as the particle count. The axis of rotation, the angular velocity and the emit accumulators exist
// only while their flags say so; reading one whose flag is clear is a programmer mistake.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// The script side's particle (84 bytes, its fields named as there): what a script hands to
// EmitParticle.
struct ParticleRecord
{
    Vector3f m_Position;
    Vector3f m_Velocity;
    Vector3f m_AnimatedVelocity;
    Vector3f m_AxisOfRotation;
    float m_Rotation = 0.0f;
    float m_AngularVelocity = 0.0f;
    float m_Size = 0.0f;
    uint32_t m_Color = 0;
    uint32_t m_RandomSeed = 0;
    float m_Lifetime = 0.0f;
    float m_StartLifetime = 0.0f;
    float m_EmitAccumulator0 = 0.0f;
    float m_EmitAccumulator1 = 0.0f;
};

static_assert(sizeof(ParticleRecord) == 84);

// One recorded collision, in world space; its first four fields are the script side's collision
// event.
struct CollisionEventEntry
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
    int32_t ownerInstanceID = 0;
};

// One attribute's storage: owned memory on the particle label, or a view of a block that someone
// else owns.
template <class T>
class ParticleAttribute
{
public:
    ParticleAttribute() = default;

    ~ParticleAttribute() { Release(); }

    ParticleAttribute(const ParticleAttribute&) = delete;
    ParticleAttribute& operator=(const ParticleAttribute&) = delete;

    T* Data() { return m_Data; }

    const T* Data() const { return m_Data; }

    T& operator[](size_t i) { return m_Data[i]; }

    const T& operator[](size_t i) const { return m_Data[i]; }

    // Room for `count` entries keeping the first `keep`; a view is copied into owned memory.
    void Resize(size_t keep, size_t count);
    void Fill(size_t count, const T& value);
    void View(T* block);
    void Release();

private:
    T* m_Data = nullptr;
    size_t m_Capacity = 0;
    bool m_Owned = false;
};

// The renderer's sort keys: two parallel arrays and an optional third.
struct ParticleSortKeys
{
    int32_t* first = nullptr;
    int32_t* second = nullptr;
    int32_t* third = nullptr;
};

void SwapParticleSortKeys(ParticleSortKeys& keys, size_t a, size_t b);

// Walks the cycles of the permutation that moves the entry at sourceOf[i] to i, calling swap(a, b)
// for each exchange; `visited` is scratch of count bytes.
template <class SwapFn>
void WalkPermutation(const uint32_t* sourceOf, uint8_t* visited, size_t count, SwapFn&& swap)
{
    std::memset(visited, 0, count);
    for (size_t start = 0; start < count; ++start)
    {
        if (visited[start] != 0 || sourceOf[start] == start)
        {
            continue;
        }
        // Position j takes what sits at sourceOf[j]; after the exchange that place holds the value
        // the cycle's start had, which the next step moves on.
        size_t j = start;
        visited[j] = 1;
        for (size_t source = sourceOf[j]; source != start; source = sourceOf[j])
        {
            swap(j, source);
            j = source;
            visited[j] = 1;
        }
    }
}

// The permutation of ParticleArrays::Permute applied to one array of `count` entries.
template <class T>
void PermuteInPlace(T* values, const uint32_t* sourceOf, uint8_t* visited, size_t count)
{
    WalkPermutation(sourceOf, visited, count, [values](size_t a, size_t b) { std::swap(values[a], values[b]); });
}

class ParticleArrays
{
public:
    static constexpr int kMaxEmitAccumulators = 2;

    ParticleArrays();
    ParticleArrays(const ParticleArrays&) = delete;
    ParticleArrays& operator=(const ParticleArrays&) = delete;

    size_t GetCount() const { return m_Count; }

    // Kept entries are unchanged; new entries are undefined until written.
    void Resize(size_t count);
    // Appends the record's particle; its animated velocity and accumulators are not taken (0).
    void AddParticle(const ParticleRecord& record);
    void CopyParticle(size_t target, size_t source);
    void Swap(size_t a, size_t b);
    // Moves the particle that is at sourceOf[i] to i, for every i, and the entries of the
    // `extraCount` caller arrays of 4-byte values with them. `local` walks the permutation once and
    // swaps every array at each step (best when few particles move); otherwise each array in turn
    // is gathered into scratch and copied back. `visited` is scratch of count bytes.
    void Permute(const uint32_t* sourceOf, uint8_t* visited, bool local, void* const* extras = nullptr,
                 int extraCount = 0);
    // Copies every particle of `other` over entries [start, start + other's count), which the caller
    // has made room for. The angular velocity follows this set's flag.
    void AppendFrom(const ParticleArrays& other, size_t start, bool copyAxis, bool copyAccumulators);

    // Every present array points into `block`, which holds `count` particles attribute after
    // attribute in the packed order; the set does not own it.
    void ViewPacked(void* block, size_t count);
    // The 4-byte words of a packed block: 15 per particle, 1 more with angular velocity, 3 with the
    // axis, 1 per emit accumulator.
    static size_t PackedWordCount(size_t count, bool axis, bool angularVelocity, int accumulators);
    size_t GetPackedWordCount() const;

    void EnsureAngularVelocity();
    void EnsureAxisOfRotation();
    // k in 0..2: the accumulators from the old count up to k are created zero-filled.
    void SetEmitAccumulatorCount(int k);
    // Turning it off empties both collision event buffers.
    void SetUsesCollisionEvents(bool uses);

    bool HasAxisOfRotation() const { return m_HasAxisOfRotation; }

    bool HasAngularVelocity() const { return m_HasAngularVelocity; }

    int GetEmitAccumulatorCount() const { return m_EmitAccumulatorCount; }

    bool UsesCollisionEvents() const { return m_UsesCollisionEvents; }

    ParticleAttribute<Vector3f>& AxisOfRotation();
    const ParticleAttribute<Vector3f>& AxisOfRotation() const;
    ParticleAttribute<float>& AngularVelocity();
    const ParticleAttribute<float>& AngularVelocity() const;
    ParticleAttribute<float>& EmitAccumulator(int k);
    const ParticleAttribute<float>& EmitAccumulator(int k) const;

    ParticleAttribute<Vector3f> position;
    ParticleAttribute<Vector3f> velocity;
    ParticleAttribute<Vector3f> animatedVelocity;
    ParticleAttribute<float> rotation;
    ParticleAttribute<float> size;
    ParticleAttribute<uint32_t> color;
    ParticleAttribute<uint32_t> randomSeed;
    ParticleAttribute<float> lifetime; // remaining seconds
    ParticleAttribute<float> startLifetime;

    // The update appends to collisionEvents[collisionWriteIndex]; the other buffer holds the
    // previous frame's events for scripts.
    dynamic_array<CollisionEventEntry> collisionEvents[2];
    int32_t collisionWriteIndex = 0;

private:
    // Calls fn on every present attribute array.
    template <class Fn>
    void ForEachPresentArray(Fn&& fn);

    size_t m_Count = 0;
    ParticleAttribute<Vector3f> m_AxisOfRotation;
    ParticleAttribute<float> m_AngularVelocity;
    ParticleAttribute<float> m_EmitAccumulators[kMaxEmitAccumulators];
    bool m_HasAxisOfRotation = false;
    bool m_HasAngularVelocity = false;
    bool m_UsesCollisionEvents = false;
    int32_t m_EmitAccumulatorCount = 0;
};
