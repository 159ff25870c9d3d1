/*
 * Checks the serialized records of the legacy animator, renderer and collider: that values survive
 * each way of reading, that the type trees keep their layout, that reads correct or convert
 * certain values, and that a cut-off record changes nothing. Components are created by class id,
 * filled with sample values where needed, written to bytes and read into a second component.
 * Results are mostly compared by writing the second component again, so a new serialized field is
 * covered without a check of its own. The tests delete the objects they create.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "tools/databuilder/LegacyParticleSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using ComponentBytes = std::vector<uint8_t>;
using LegacyComponentRecordTest = LegacyEmitterTest;

// The component's game-object reference leads every record.
constexpr size_t kOwnerComponentBytes = 12;

ComponentBytes WriteComponent(Object& object)
{
    return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { object.Transfer_BinaryWrite(t); });
}

// Generates the tree by running the object's own tree transfer, so it describes the live object.
// That transfer can also change the object, which the damping test makes use of.
TypeTree ComponentTree(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(tree, 0, &object, size_t(FindClassRecord(object.ClassIDOfInstance())->instanceSize),
                     [](void* o, TypeTreeTransfer& t) { static_cast<Object*>(o)->Transfer_TypeTree(t); });
    return tree;
}

void SafeReadComponent(Object& object, const TypeTree& tree, const ComponentBytes& bytes)
{
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { object.Transfer_SafeRead(t); });
}

Object& FreshComponent(int32_t classID)
{
    return *CreateObjectByClassID(classID, 0, kMemBaseObject);
}

// Any id other than the animator's and the renderer's is cast to the collider, so a further class
// in the list below needs its own branch here.
Object& SampleComponent(int32_t classID)
{
    Object& object = FreshComponent(classID);
    if (classID == ParticleAnimator::kClassID)
    {
        FillSampleParticleAnimator(static_cast<ParticleAnimator&>(object));
    }
    else if (classID == ParticleRenderer::kClassID)
    {
        FillSampleParticleRenderer(static_cast<ParticleRenderer&>(object));
    }
    else
    {
        FillSampleWorldParticleCollider(static_cast<WorldParticleCollider&>(object));
    }
    return object;
}

// Compares everything behind the owner reference. Sizes are compared first because std::equal
// reads as many bytes from the second record as the first one has.
bool SameAfterOwner(const ComponentBytes& a, const ComponentBytes& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin() + kOwnerComponentBytes, a.end(), b.begin() + kOwnerComponentBytes);
}

constexpr int32_t kComponentClasses[] = {ParticleAnimator::kClassID, ParticleRenderer::kClassID,
                                         WorldParticleCollider::kClassID};
} // namespace

TEST_F(LegacyComponentRecordTest, EveryFieldReadsBackThroughEveryKind)
{
    for (int32_t classID : kComponentClasses)
    {
        SCOPED_TRACE(ClassIDToName(classID));
        Object& source = SampleComponent(classID);
        const ComponentBytes bytes = WriteComponent(source);
        const TypeTree tree = ComponentTree(source);
        // The tree must account for every byte of the record. The byte swap and the checked read
        // below both find their way through the data by it.
        EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
        ComponentBytes swapped = bytes;
        // Makes the same record in the opposite byte order, as input for the swapped read.
        ASSERT_TRUE(SwapSerializedObjectBytes(tree, swapped));
        // The sample differs from a fresh record in every field.
        Object& fresh = FreshComponent(classID);
        if (classID == WorldParticleCollider::kClassID)
        {
            fresh.Reset();
        }
        // Without this difference, a reader that stored nothing at all would pass the comparisons
        // below.
        EXPECT_FALSE(SameAfterOwner(WriteComponent(fresh), bytes));
        // Kind 0 reads the bytes directly, kind 1 reads the swapped copy, and kind 2 reads the
        // original bytes guided by the tree.
        for (int kind = 0; kind < 3; ++kind)
        {
            Object& read = FreshComponent(classID);
            if (kind == 0)
            {
                TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer_BinaryRead(t); });
            }
            else if (kind == 1)
            {
                TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                        [&](auto& t) { read.Transfer_SwappedRead(t); });
            }
            else
            {
                SafeReadComponent(read, tree, bytes);
            }
            // Writing the component again and comparing bytes checks all its serialized fields at
            // once.
            EXPECT_TRUE(SameAfterOwner(WriteComponent(read), bytes)) << "kind " << kind;
            DeleteObjectNow(&read);
        }
        DeleteObjectNow(&fresh);
        DeleteObjectNow(&source);
    }
}

TEST_F(LegacyComponentRecordTest, TreesListTheFieldsInOrderWithTheirFlags)
{
    struct Case
    {
        int32_t classID;
        int version;
        std::vector<const char*> lines;
    };

    // Each line holds name, type, byte size and flags, indented by depth. The nested sheet shows
    // it: its size of 12 is the sum of the three 4-byte fields under it. The lists may leave lines
    // out, as the colours do between 0 and 4.
    const Case cases[] = {
        {ParticleAnimator::kClassID,
         1,
         {" Does Animate Color? bool 1 0x4000\n", " colorAnimation[0] ColorRGBA 4 0x800\n",
          "  rgba unsigned int 4 0x801", " colorAnimation[4] ColorRGBA 4 0x800\n",
          " worldRotationAxis Vector3f 12 0x200000\n", " localRotationAxis Vector3f 12 0x200000\n",
          " sizeGrow float 4 0x800\n", " rndForce Vector3f 12 0x200800\n", " force Vector3f 12 0x200800\n",
          " damping float 4 0x800\n", " stopSimulation bool 1 0x1\n", " autodestruct bool 1 0x0\n"}},
        {ParticleRenderer::kClassID,
         2,
         {" m_CameraVelocityScale float 4 0x0\n", " m_StretchParticles int 4 0x800\n", " m_LengthScale float 4 0x800\n",
          " m_VelocityScale float 4 0x0\n", " m_MaxParticleSize float 4 0x0\n", " UV Animation UVAnimation 12 0x0\n",
          "  x Tile int 4 0x800\n", "  y Tile int 4 0x800\n", "  cycles float 4 0x800\n"}},
        {WorldParticleCollider::kClassID,
         1,
         {" m_BounceFactor float 4 0x0\n", " m_CollisionEnergyLoss float 4 0x0\n", " m_CollidesWith BitField 4 0x0\n",
          "  m_Bits unsigned int 4 0x400001\n", " m_SendCollisionMessage bool 1 0x4000\n",
          " m_MinKillVelocity float 4 0x0\n"}},
    };
    for (const Case& c : cases)
    {
        Object& object = FreshComponent(c.classID);
        const TypeTree tree = ComponentTree(object);
        const std::string dump = TransferTest::DumpTree(tree);
        SCOPED_TRACE(dump);
        EXPECT_EQ(tree.GetNode(0).version, c.version);
        size_t at = 0;
        for (const char* line : c.lines)
        {
            // The search goes on from the previous match, so a field that moved ahead of its
            // predecessor is not found.
            const size_t found = dump.find(line, at);
            ASSERT_NE(found, std::string::npos) << line;
            at = found;
        }
        DeleteObjectNow(&object);
    }
}

TEST_F(LegacyComponentRecordTest, ReadsMendTheirValues)
{
    // "damping" lands in [0, 1] after every transfer, writes included.
    struct Damping
    {
        float stored;
        float kept;
    };

    // One value above the range, one below, NaN and one inside. NaN has to become 0, which a clamp
    // built on plain comparisons can miss.
    for (const Damping d : {Damping{1.5f, 1.0f}, Damping{-0.25f, 0.0f},
                            Damping{std::numeric_limits<float>::quiet_NaN(), 0.0f}, Damping{0.5f, 0.5f}})
    {
        SCOPED_TRACE(d.stored);
        auto& animator = static_cast<ParticleAnimator&>(FreshComponent(ParticleAnimator::kClassID));
        animator.GetSettings().damping = d.stored;
        const ComponentBytes bytes = WriteComponent(animator);
        EXPECT_EQ(animator.GetSettings().damping, d.kept);
        // The write has already corrected the value, so the bad one is put back to show that
        // generating a tree corrects it too.
        animator.GetSettings().damping = d.stored;
        const TypeTree tree = ComponentTree(animator);
        EXPECT_EQ(animator.GetSettings().damping, d.kept);
        DeleteObjectNow(&animator);
        (void)bytes;
        (void)tree;
    }

    // "autodestruct": false turns it off; true arms it unless armed or past that already.
    struct Autodestruct
    {
        int32_t before;
        bool stored;
        int32_t after;
    };

    // The columns are the state before, the stored flag and the state after. In the last row a
    // true flag meets state 2, which must stay and not fall back to 1.
    const Autodestruct rules[] = {{0, false, 0}, {1, false, 0}, {2, false, 0},
                                  {0, true, 1},  {1, true, 1},  {2, true, 2}};
    auto& writer = static_cast<ParticleAnimator&>(FreshComponent(ParticleAnimator::kClassID));
    for (const Autodestruct& rule : rules)
    {
        SCOPED_TRACE(testing::Message() << rule.before << " reading " << rule.stored);
        writer.SetAutodestruct(rule.stored);
        const ComponentBytes bytes = WriteComponent(writer);
        auto& reader = static_cast<ParticleAnimator&>(FreshComponent(ParticleAnimator::kClassID));
        reader.SetAutodestruct(rule.before != 0);
        // The setter takes a bool and only gets as far as state 1. State 2 is reached by an armed
        // animator that is updated with a particle, here one with 5 seconds of energy that
        // outlasts the 0.1 second step.
        if (rule.before == 2)
        {
            LegacyParticleArray one(kMemParticles);
            LegacyParticle particle;
            particle.energy = particle.startEnergy = 5.0f;
            one.push_back(particle);
            ParticleEmitterState state;
            reader.UpdateAnimator(one, state, 0.1f);
        }
        // Confirms the starting state, so that a failure in the setup is not taken for one in the
        // read.
        ASSERT_EQ(reader.GetAutodestructState(), rule.before);
        TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { reader.Transfer_BinaryRead(t); });
        EXPECT_EQ(reader.GetAutodestructState(), rule.after);
        DeleteObjectNow(&reader);
    }
    DeleteObjectNow(&writer);

    // The first renderer version's frame count becomes "x Tile"; the rest of the sheet stays.
    TypeTree tree;
    ComponentBytes bytes;
    ASSERT_TRUE(BuildFirstVersionRendererRecord(tree, bytes));
    auto& old = static_cast<ParticleRenderer&>(FreshComponent(ParticleRenderer::kClassID));
    // None of these values is a default, which shows what the read touches: the 7 must be replaced
    // by the record's 3, while 5 and 2.5 must survive.
    old.m_UVAnimation = UVAnimation{7, 5, 2.5f};
    SafeReadComponent(old, tree, bytes);
    EXPECT_EQ(old.m_UVAnimation.xTile, 3);
    EXPECT_EQ(old.m_UVAnimation.yTile, 5);
    EXPECT_EQ(old.m_UVAnimation.cycles, 2.5f);
    DeleteObjectNow(&old);
}

TEST_F(LegacyComponentRecordTest, ACorruptCheckedReadLeavesTheComponentAsItWas)
{
    for (int32_t classID : kComponentClasses)
    {
        SCOPED_TRACE(ClassIDToName(classID));
        Object& sample = SampleComponent(classID);
        const TypeTree tree = ComponentTree(sample);
        ComponentBytes bytes = WriteComponent(sample);
        // Cutting only the end lets the fields before it be read first, so there is something to
        // undo. In the collider's record the cut leaves one byte of the last float.
        bytes.resize(bytes.size() - 3);
        Object& target = FreshComponent(classID);
        if (classID == ParticleRenderer::kClassID)
        {
            // The renderer's own fields differ from the record's as well.
            auto& renderer = static_cast<ParticleRenderer&>(target);
            renderer.SetSortingOrder(9);
            renderer.SetMaterialCount(2);
            renderer.SetLightmapIndex(3, 0);
        }
        // Taken after the changes above, so it holds the exact state that the failed read has to
        // restore.
        const ComponentBytes before = WriteComponent(target);
        TransferTest::SafeRead(tree, bytes, 0,
                               [&](SafeReadTransfer& t)
                               {
                                   target.Transfer_SafeRead(t);
                                   // Confirms that the read really failed; a read that succeeded
                                   // would make the comparison below pointless.
                                   EXPECT_TRUE(t.IsCorrupt());
                               });
        // Compares the whole record, owner reference included, unlike the round-trip test.
        EXPECT_EQ(WriteComponent(target), before);
        DeleteObjectNow(&target);
        DeleteObjectNow(&sample);
    }
}
