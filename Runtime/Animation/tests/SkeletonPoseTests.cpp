// Skeleton poses: local to global over the whole tree and along chains, back again, the stop
// rules of the chains, rotation-only walks, scatters and destruction.
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/tests/KinovoTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace kinovo;
using kinovo::fixtures::ExpectNear;

// Converts skeleton poses between local and global transforms and compares the results with a
// reference composition, over a whole tree and along single parent chains. Make builds the
// skeleton and a local pose of distinct transforms and has to run first, since it sets the three
// pointers the tests work on. A pass or a chain walk then writes into a newly created pose, whose
// untouched entries keep the default xform, and this shows which nodes a walk wrote. The records
// come from the fixture's one allocator.
xform Transform(float4 t, float4 q, float4 s)
{
    xform x;
    x.t = t;
    x.q = math::reference::Normalize4(q);
    x.s = s;
    return x;
}

class SkeletonPoseTest : public ::testing::Test
{
protected:
    // Nodes under the given parents, with a local pose of distinct transforms of non-uniform scale.
    void Make(const std::vector<int32_t>& parents)
    {
        skeleton = CreateSkeleton(uint32_t(parents.size()), 0, allocator);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_ID[i] = uint32_t(100 + i);
        }
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        for (uint32_t i = 0; i < local->m_Count; ++i)
        {
            const float f = float(i + 1);
            // For node 1, f is 2: t = (1, -0.25, -1), s = (2, 0.75, 1.25) and the raw rotation is
            // (0.2, 0.3, -0.4, 1), which Transform brings to unit length.
            local->m_X[i] = Transform({0.5f * f, -0.25f, 1.0f - f, 0}, {0.1f * f, 0.3f, -0.2f * f, 1},
                                      {1.0f + 0.5f * f, 0.75f, 1.25f, 1});
        }
    }

    memory::ChainedAllocator allocator{16384};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
};
} // namespace

TEST_F(SkeletonPoseTest, LocalToGlobalComposesParentsFirstAndTheChainsUndoIt)
{
    Make({-1});
    local->m_X[0].s = {2, 3, 4, 1};
    PoseLocalToGlobal(*skeleton, *local, *global);
    EXPECT_EQ(global->m_X[0], local->m_X[0]) << "a lone root is copied, scale and all";

    // Node 3 hangs off node 1, so the pass follows parents, not neighbours.
    Make({-1, 0, 1, 1});
    PoseLocalToGlobal(*skeleton, *local, *global);
    const xform g1 = math::reference::Compose(local->m_X[0], local->m_X[1]);
    ExpectNear(global->m_X[1], g1, 1e-6f);
    ExpectNear(global->m_X[2], math::reference::Compose(g1, local->m_X[2]), 1e-5f);
    ExpectNear(global->m_X[3], math::reference::Compose(g1, local->m_X[3]), 1e-5f);

    // Back from the last node to the root gives the locals.
    SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
    // The walk goes 2, 1, 0 and writes the stop as well. Node 3 is not on that path, so its entry
    // keeps the value a new pose starts with.
    ChainGlobalToLocal(*skeleton, *global, *back, 2, 0);
    for (int i : {0, 1, 2})
    {
        SCOPED_TRACE(i);
        ExpectNear(back->m_X[i], local->m_X[i], 1e-5f);
    }
    EXPECT_EQ(back->m_X[3], xform()) << "off the chain";

    // A chain from a node to the root matches the whole pass.
    SkeletonPose* chained = CreateSkeletonPose(*skeleton, allocator);
    ChainLocalToGlobal(*skeleton, *local, *chained, 3, 0);
    for (int i : {0, 1, 3})
    {
        // Compared without a tolerance, unlike the reference results above: the chain has to reach
        // the very values of the whole pass.
        EXPECT_EQ(chained->m_X[i], global->m_X[i]);
    }
    EXPECT_EQ(chained->m_X[2], xform());
    DestroySkeletonPose(chained, allocator);
    DestroySkeletonPose(back, allocator);
    // Both destroy functions have to accept null.
    DestroySkeletonPose(nullptr, allocator);
    DestroySkeleton(skeleton, allocator);
    DestroySkeleton(nullptr, allocator);
}

TEST_F(SkeletonPoseTest, ChainsStopWhereTheyAreTold)
{
    Make({-1, 0, 1, 2});
    PoseLocalToGlobal(*skeleton, *local, *global);
    const SkeletonPose* fresh = global;

    // a is the node the walk starts from and stop the last one it may write on its way to the
    // root; written says for each node whether its entry changes.
    struct Case
    {
        const char* what;
        int32_t a;
        int32_t stop;
        std::vector<bool> written;
    };

    // With a = 0 and stop = 3 the walk never meets its stop, since node 3 is a descendant of node
    // 0; the root ends it.
    const Case localToGlobal[] = {
        {"a is the stop: the parent's stale global is used", 2, 2, {false, false, true, false}},
        {"stop above a", 3, 1, {false, true, true, true}},
        {"a root", 0, 3, {true, false, false, false}},
    };
    for (const Case& c : localToGlobal)
    {
        SCOPED_TRACE(c.what);
        // A new pose for each case holds identity globals, so a parent outside the walk adds
        // nothing to the result.
        SkeletonPose* stale = CreateSkeletonPose(*skeleton, allocator);
        ChainLocalToGlobal(*skeleton, *local, *stale, c.a, c.stop);
        for (uint32_t i = 0; i < 4; ++i)
        {
            if (!c.written[i])
            {
                EXPECT_EQ(stale->m_X[i], xform()) << i;
            }
        }
        if (c.a == 2)
        {
            // Identity parent global: node 2 gets its own local.
            ExpectNear(stale->m_X[2], local->m_X[2], 1e-6f);
        }
        else if (c.a == 3)
        {
            // Node 1 was computed from the stale (identity) global of node 0.
            ExpectNear(stale->m_X[1], local->m_X[1], 1e-6f);
            // The product starts at node 1: with stop = 1 the local transform of node 0 plays no
            // part.
            ExpectNear(stale->m_X[3],
                       math::reference::Compose(math::reference::Compose(local->m_X[1], local->m_X[2]), local->m_X[3]),
                       1e-5f);
        }
        else
        {
            EXPECT_EQ(stale->m_X[0], local->m_X[0]);
        }
    }

    const Case globalToLocal[] = {
        {"stop at a", 3, 3, {false, false, false, true}},
        {"a root before the stop", 2, 3, {true, true, true, false}},
        {"stop in the middle", 3, 2, {false, false, true, true}},
    };
    for (const Case& c : globalToLocal)
    {
        SCOPED_TRACE(c.what);
        SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
        // Parents are read from the finished global pose and not from the output, so a walk that
        // stops early still gives true locals. From node 3 with stop = 2, both 3 and 2 come out
        // right although 1 and 0 are not written.
        ChainGlobalToLocal(*skeleton, *fresh, *back, c.a, c.stop);
        for (uint32_t i = 0; i < 4; ++i)
        {
            if (c.written[i])
            {
                ExpectNear(back->m_X[i], local->m_X[i], 1e-5f);
            }
            else
            {
                EXPECT_EQ(back->m_X[i], xform()) << i;
            }
        }
        if (c.written[0])
        {
            EXPECT_EQ(back->m_X[0], fresh->m_X[0]) << "the root's global is copied";
        }
    }
}

TEST_F(SkeletonPoseTest, RotationChainsTouchOnlyRotations)
{
    Make({-1, 0, 1});
    PoseLocalToGlobal(*skeleton, *local, *global);
    SkeletonPose* rotations = CreateSkeletonPose(*skeleton, allocator);
    ChainRotationLocalToGlobal(*skeleton, *local, *rotations, 2, 0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        ExpectNear(rotations->m_X[i].q, global->m_X[i].q, 1e-6f);
        EXPECT_EQ(rotations->m_X[i].t, float4(0, 0, 0, 0));
        EXPECT_EQ(rotations->m_X[i].s, float4(1, 1, 1, 1));
    }

    SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
    // Node 1 gets its true local rotation although the walk does not write node 0, because the
    // parent's global comes from the source pose.
    ChainRotationGlobalToLocal(*skeleton, *global, *back, 2, 1);
    EXPECT_EQ(back->m_X[0], xform());
    for (uint32_t i : {1u, 2u})
    {
        ExpectNear(back->m_X[i].q, local->m_X[i].q, 1e-5f);
        EXPECT_EQ(back->m_X[i].t, float4(0, 0, 0, 0));
    }

    // A zero rotation in the chain gives the identity, not NaN, and the walk goes on from it.
    local->m_X[1].q = {0, 0, 0, 0};
    ChainRotationLocalToGlobal(*skeleton, *local, *rotations, 2, 0);
    EXPECT_EQ(rotations->m_X[1].q, float4(0, 0, 0, 1));
    // Node 1's global is the identity now, so node 2's global rotation is just its own local one.
    ExpectNear(rotations->m_X[2].q, local->m_X[2].q, 1e-6f);
    PoseLocalToGlobal(*skeleton, *local, *global);
    EXPECT_EQ(global->m_X[1].q, float4(0, 0, 0, 1));
}

TEST_F(SkeletonPoseTest, ScatterPutsEachTransformAtItsIndex)
{
    Make({-1, 0, 0, 0});
    SkeletonPose* scattered = CreateSkeletonPose(*skeleton, allocator);
    const int32_t permutation[] = {2, 0, 3};
    // Source i goes to permutation[i]: 0 to 2, 1 to 0 and 2 to 3. The count of 3 leaves source 3
    // unread, and no entry names destination 1, which keeps its default.
    ScatterSkeletonPose(*local, *scattered, 3, permutation);
    EXPECT_EQ(scattered->m_X[2], local->m_X[0]);
    EXPECT_EQ(scattered->m_X[0], local->m_X[1]);
    EXPECT_EQ(scattered->m_X[3], local->m_X[2]);
    EXPECT_EQ(scattered->m_X[1], xform());
}
