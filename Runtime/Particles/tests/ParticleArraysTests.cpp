/*
 * Checks the structure-of-arrays particle storage by filling it with records whose attributes are
 * derived from one number. After each move, swap, append or permutation, that number tells which
 * particle now sits at an index, and a column left behind shows up as a mismatch. Further tests
 * cover the optional columns, the packed view onto foreign memory, the collision event buffers and
 * the sort keys. Optional columns must be switched on before they are read.
 */
#include "Runtime/Particles/ParticleArrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Particle i carries i in every attribute, so a moved particle shows where it came from.
ParticleRecord NumberedRecord(int i)
{
    ParticleRecord record;
    const float f = float(i);
    record.m_Position = Vector3f(f, f + 0.1f, f + 0.2f);
    record.m_Velocity = Vector3f(-f, 0.0f, 1.0f);
    // This and the two accumulators below are per-step values that AddParticle must not take over.
    // They are non-zero here so that a copied one is noticed.
    record.m_AnimatedVelocity = Vector3f(99.0f, 99.0f, 99.0f);
    record.m_AxisOfRotation = Vector3f(0.0f, 0.0f, f);
    record.m_Rotation = f * 2.0f;
    record.m_AngularVelocity = f * 3.0f;
    record.m_Size = f + 1.0f;
    record.m_Color = 0x01020300u + uint32_t(i);
    record.m_RandomSeed = 1000u + uint32_t(i);
    record.m_Lifetime = f + 0.5f;
    record.m_StartLifetime = f + 5.0f;
    record.m_EmitAccumulator0 = 7.0f;
    record.m_EmitAccumulator1 = 8.0f;
    return record;
}

// Numbers start at 0 on each call, so index and number agree only in a set that was empty before.
void AddNumbered(ParticleArrays& set, int count)
{
    for (int i = 0; i < count; ++i)
    {
        set.AddParticle(NumberedRecord(i));
    }
}

// The number particle `index` carries, checked across every present attribute.
void ExpectNumbered(const ParticleArrays& set, size_t index, int number)
{
    SCOPED_TRACE(testing::Message() << "index " << index << " number " << number);
    const ParticleRecord expected = NumberedRecord(number);
    EXPECT_EQ(set.position[index].x, expected.m_Position.x);
    EXPECT_EQ(set.position[index].z, expected.m_Position.z);
    EXPECT_EQ(set.velocity[index].x, expected.m_Velocity.x);
    EXPECT_EQ(set.rotation[index], expected.m_Rotation);
    EXPECT_EQ(set.size[index], expected.m_Size);
    EXPECT_EQ(set.color[index], expected.m_Color);
    EXPECT_EQ(set.randomSeed[index], expected.m_RandomSeed);
    EXPECT_EQ(set.lifetime[index], expected.m_Lifetime);
    EXPECT_EQ(set.startLifetime[index], expected.m_StartLifetime);
    // Reading an absent optional column asserts, so it is compared only when present.
    if (set.HasAngularVelocity())
    {
        EXPECT_EQ(set.AngularVelocity()[index], expected.m_AngularVelocity);
    }
    if (set.HasAxisOfRotation())
    {
        EXPECT_EQ(set.AxisOfRotation()[index].z, expected.m_AxisOfRotation.z);
    }
}
} // namespace

TEST(ParticleArrays, OptionalArraysStartWithTheirCreationValues)
{
    ParticleArrays set;
    AddNumbered(set, 3);
    EXPECT_FALSE(set.HasAxisOfRotation());
    set.EnsureAxisOfRotation();
    set.EnsureAngularVelocity();
    for (size_t i = 0; i < 3; ++i)
    {
        // A new axis column points along +y for particles that already exist, while angular
        // velocity starts at 0.
        EXPECT_EQ(set.AxisOfRotation()[i].x, 0.0f);
        EXPECT_EQ(set.AxisOfRotation()[i].y, 1.0f);
        EXPECT_EQ(set.AxisOfRotation()[i].z, 0.0f);
        EXPECT_EQ(set.AngularVelocity()[i], 0.0f);
    }
    // A second call keeps what is there.
    set.AngularVelocity()[1] = 4.0f;
    set.EnsureAngularVelocity();
    EXPECT_EQ(set.AngularVelocity()[1], 4.0f);

    set.SetEmitAccumulatorCount(1);
    set.EmitAccumulator(0)[2] = 0.75f;
    // Raising the count from one to two keeps the first column and zeroes the new one.
    set.SetEmitAccumulatorCount(2);
    EXPECT_EQ(set.EmitAccumulator(0)[2], 0.75f);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(set.EmitAccumulator(1)[i], 0.0f);
    }
    // Counts above two are clamped.
    set.SetEmitAccumulatorCount(7);
    EXPECT_EQ(set.GetEmitAccumulatorCount(), 2);
}

TEST(ParticleArrays, AddParticleTakesTheRecordButNotItsStepValues)
{
    ParticleArrays set;
    // The optional columns come first so that the record's axis and angular velocity have
    // somewhere to go.
    set.EnsureAxisOfRotation();
    set.EnsureAngularVelocity();
    set.SetEmitAccumulatorCount(2);
    set.AddParticle(NumberedRecord(4));
    ASSERT_EQ(set.GetCount(), 1u);
    ExpectNumbered(set, 0, 4);
    // The record carries 99 here, and 7 and 8 in its accumulators; a new particle starts its step
    // with zeros instead.
    EXPECT_EQ(set.animatedVelocity[0].x, 0.0f);
    EXPECT_EQ(set.animatedVelocity[0].y, 0.0f);
    EXPECT_EQ(set.EmitAccumulator(0)[0], 0.0f);
    EXPECT_EQ(set.EmitAccumulator(1)[0], 0.0f);
}

TEST(ParticleArrays, RemovalMovesTheLastParticleAndSwapExchanges)
{
    ParticleArrays set;
    set.EnsureAngularVelocity();
    set.EnsureAxisOfRotation();
    AddNumbered(set, 40); // past the first growths
    // Removal in two steps: the last particle is copied over the removed one, then the count
    // drops. Resizing first would cut off the source of the copy.
    set.CopyParticle(3, 39);
    set.Resize(39);
    ExpectNumbered(set, 3, 39);
    // Index 38 is now the last one and must be untouched by the removal.
    ExpectNumbered(set, 38, 38);
    set.Swap(0, 38);
    ExpectNumbered(set, 0, 38);
    ExpectNumbered(set, 38, 0);
    // Growing keeps every particle.
    set.Resize(100);
    ExpectNumbered(set, 38, 0);
    ExpectNumbered(set, 20, 20);
}

TEST(ParticleArrays, AppendFromCopiesIntoTheRoomMade)
{
    ParticleArrays staging;
    staging.EnsureAxisOfRotation();
    staging.EnsureAngularVelocity();
    staging.SetEmitAccumulatorCount(1);
    AddNumbered(staging, 3);
    staging.EmitAccumulator(0)[1] = 0.5f;

    struct Case
    {
        bool copyAxis;
        bool copyAccumulators;
    };

    for (const Case& c : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.copyAxis);
        ParticleArrays live;
        live.EnsureAxisOfRotation();
        live.EnsureAngularVelocity();
        live.SetEmitAccumulatorCount(1);
        live.AddParticle(NumberedRecord(10));
        // AppendFrom does not grow the set. This makes room for the three staged particles at
        // indices 1 to 3.
        live.Resize(4);
        // Marker values in the room made: they survive when the copy flags are off and are
        // overwritten when they are on.
        live.AxisOfRotation()[2] = Vector3f(6, 6, 6);
        live.EmitAccumulator(0)[2] = 9.0f;
        live.AppendFrom(staging, 1, c.copyAxis, c.copyAccumulators);
        ExpectNumbered(live, 0, 10);
        // Staged particle 1 lands at index 1 + 1 = 2.
        EXPECT_EQ(live.position[2].x, 1.0f);
        // Index 3 holds staged particle 2, whose angular velocity is 2 * 3 = 6.
        EXPECT_EQ(live.AngularVelocity()[3], 6.0f);
        EXPECT_EQ(live.AxisOfRotation()[2].x, c.copyAxis ? 0.0f : 6.0f);
        EXPECT_EQ(live.EmitAccumulator(0)[2], c.copyAccumulators ? 0.5f : 9.0f);
    }

    ParticleArrays empty;
    ParticleArrays live;
    AddNumbered(live, 1);
    // Appending nothing at the end must leave the count alone.
    live.AppendFrom(empty, 1, false, false);
    EXPECT_EQ(live.GetCount(), 1u);
}

TEST(ParticleArrays, ViewPackedPointsIntoTheBlockInPackedOrder)
{
    // A particle takes 15 words: nine for three vectors and six scalars. Each accumulator adds one
    // word, the axis three and angular velocity one, so 5 * (15 + 3 + 1 + 1) = 100.
    EXPECT_EQ(ParticleArrays::PackedWordCount(5, false, false, 0), 75u);
    EXPECT_EQ(ParticleArrays::PackedWordCount(5, false, false, 2), 85u);
    EXPECT_EQ(ParticleArrays::PackedWordCount(5, true, true, 1), 100u);
    // The largest layout is 21 words, 84 bytes, and must not exceed the record.
    EXPECT_LE(ParticleArrays::PackedWordCount(1, true, true, 2) * 4, sizeof(ParticleRecord));

    struct Case
    {
        const char* what;
        bool axis;
        bool angular;
        int accumulators;
    };

    const size_t n = 3;
    for (const Case& c : {Case{"plain", false, false, 0}, Case{"every optional attribute", true, true, 2}})
    {
        SCOPED_TRACE(c.what);
        ParticleArrays set;
        if (c.axis)
        {
            set.EnsureAxisOfRotation();
        }
        if (c.angular)
        {
            set.EnsureAngularVelocity();
        }
        set.SetEmitAccumulatorCount(c.accumulators);
        AddNumbered(set, 2); // owned memory that the view replaces
        std::vector<float> block(ParticleArrays::PackedWordCount(n, c.axis, c.angular, c.accumulators));
        for (size_t i = 0; i < block.size(); ++i)
        {
            // Each word holds its own index, so the first element of a column reads as that
            // column's offset in the block.
            block[i] = float(i);
        }
        set.ViewPacked(block.data(), n);
        EXPECT_EQ(set.GetCount(), n);
        EXPECT_EQ(set.GetPackedWordCount(), block.size());
        // Position, velocity and animated velocity take 3n words each, then the scalars.
        EXPECT_EQ(set.position[1].y, 4.0f);
        EXPECT_EQ(set.velocity[0].x, 9.0f);
        EXPECT_EQ(set.animatedVelocity[2].z, 26.0f);
        EXPECT_EQ(set.rotation[0], 27.0f);
        // Angular velocity sits between rotation and size, so when present it shifts the later
        // columns by n = 3 words.
        const float afterAngular = c.angular ? 33.0f : 30.0f;
        if (c.angular)
        {
            EXPECT_EQ(set.AngularVelocity()[0], 30.0f);
        }
        EXPECT_EQ(set.size[0], afterAngular);
        uint32_t colorBits = 0;
        const float colorWord = afterAngular + 3.0f;
        // Colour is an integer column over the same memory, so the expected value is the float's
        // bit pattern and not its number.
        std::memcpy(&colorBits, &colorWord, 4);
        EXPECT_EQ(set.color[0], colorBits);
        // Size, colour, seed and lifetime take 12 words, and index 2 of the next column makes 14.
        EXPECT_EQ(set.startLifetime[2], afterAngular + 14.0f);
        if (c.axis)
        {
            EXPECT_EQ(set.AxisOfRotation()[0].x, afterAngular + 15.0f);
            // The axis takes 9 words after the 15; the first accumulator takes 3 more, and index 2
            // of the second makes 5.
            EXPECT_EQ(set.EmitAccumulator(1)[2], afterAngular + 15.0f + 9.0f + 5.0f);
        }
        // Writes go to the block; growing copies out of it.
        set.size[1] = -1.0f;
        EXPECT_EQ(block[size_t(afterAngular) + 1], -1.0f);
        // Growing moves the particles into memory of the set's own. The value written through the
        // view comes along, and later writes no longer reach the block.
        set.Resize(n + 1);
        EXPECT_EQ(set.size[1], -1.0f);
        set.size[1] = 5.0f;
        EXPECT_EQ(block[size_t(afterAngular) + 1], -1.0f);
    }
}

TEST(ParticleArrays, TurningCollisionEventsOffEmptiesBothBuffers)
{
    ParticleArrays set;
    set.SetUsesCollisionEvents(true);
    set.collisionEvents[0].push_back(CollisionEventEntry());
    set.collisionEvents[1].push_back(CollisionEventEntry());
    // Turning events on again while they are on must keep what is buffered.
    set.SetUsesCollisionEvents(true);
    EXPECT_EQ(set.collisionEvents[0].size(), 1u);
    set.SetUsesCollisionEvents(false);
    EXPECT_TRUE(set.collisionEvents[0].empty());
    EXPECT_TRUE(set.collisionEvents[1].empty());

    int32_t first[3] = {1, 2, 3};
    int32_t second[3] = {4, 5, 6};
    int32_t third[3] = {7, 8, 9};
    // The third key column is optional; a null pointer must be skipped by the swap.
    ParticleSortKeys keys{first, second, nullptr};
    SwapParticleSortKeys(keys, 0, 2);
    EXPECT_EQ(first[0], 3);
    EXPECT_EQ(second[2], 4);
    // Once set, the third column is swapped along with the other two.
    keys.third = third;
    SwapParticleSortKeys(keys, 0, 1);
    EXPECT_EQ(third[0], 8);
}

TEST(ParticleArraysDeathTest, ReadingAnAbsentOptionalArrayAsserts)
{
    ParticleArrays set;
    AddNumbered(set, 1);
    // In debug builds the statement must die with a message containing these words. With NDEBUG
    // defined, the macro just runs it and expects no death.
    EXPECT_DEBUG_DEATH(set.AxisOfRotation(), "axis of rotation");
    EXPECT_DEBUG_DEATH(set.AngularVelocity(), "angular velocity");
    EXPECT_DEBUG_DEATH(set.EmitAccumulator(0), "emit accumulator");
}

TEST(ParticleArrays, PermuteMovesEveryArrayAndTheExtrasInBothWalks)
{
    constexpr int kCount = 97;
    // A far permutation (a stride through the set) and a near one (neighbours exchanged).
    std::vector<uint32_t> far(kCount);
    std::vector<uint32_t> near(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        // 97 is prime, so multiples of 37 modulo 97 hit each index once: 1 takes from 37, 2 from
        // 74, 3 from 14.
        far[i] = uint32_t((i * 37) % kCount);
        // Pairs trade places. The count is odd, so the last index has no partner, and the min
        // keeps it on itself.
        near[i] = uint32_t(i % 2 == 0 ? std::min(i + 1, kCount - 1) : i - 1);
    }
    near[kCount - 1] = kCount - 1;
    for (const std::vector<uint32_t>* sourceOf : {&far, &near})
    {
        for (bool local : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (sourceOf == &far ? "far" : "near") << " local " << local);
            ParticleArrays set;
            set.EnsureAxisOfRotation();
            set.EnsureAngularVelocity();
            AddNumbered(set, kCount);
            std::vector<uint32_t> extra(kCount);
            for (int i = 0; i < kCount; ++i)
            {
                // Starts at 5000 to stay apart from the seeds, which start at 1000. This separate
                // column must move with the particles.
                extra[i] = 5000u + uint32_t(i);
            }
            void* extras[1] = {extra.data()};
            // Scratch for the permutation, one byte per particle, zeroed afresh for each run.
            std::vector<uint8_t> visited(kCount);
            set.Permute(sourceOf->data(), visited.data(), local, extras, 1);
            for (int i = 0; i < kCount; ++i)
            {
                // The table gives the source of each slot and not its destination: after the far
                // run, slot 1 holds particle 37. Read the other way round, it would put particle 1
                // in slot 37.
                ExpectNumbered(set, size_t(i), int((*sourceOf)[i]));
                EXPECT_EQ(extra[i], 5000u + (*sourceOf)[i]);
            }
        }
    }
}
