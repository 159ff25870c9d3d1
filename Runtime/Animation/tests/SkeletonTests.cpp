// Skeleton records and their helpers (creation, copies, id look-ups, index maps, the well-formed
// check), the human and hand defaults and the human name tables.
#include "Runtime/Animation/HumanNameTables.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Animation/kinovo/Skeleton.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace
{
using namespace kinovo;

// Checks the skeleton records and their helpers, then the defaults of the human records and the
// lists of human names. The fixture supplies the allocator for the skeletons and poses, and Make
// fills in ids and a chain of parents where the shape does not matter. Tests that need another
// shape or axes call CreateSkeleton themselves and write the nodes. The index-map test feeds the
// map it builds into the inversion, so its second half rests on the first. The name lists are
// shared state: they have to be built before they are read, and they are gone after the release.
class SkeletonTest : public ::testing::Test
{
protected:
    // A skeleton with these ids, parents in a chain (node i under node i - 1) and no axes.
    Skeleton& Make(const std::vector<uint32_t>& ids)
    {
        Skeleton* skeleton = CreateSkeleton(uint32_t(ids.size()), 0, allocator);
        // EXPECT and not ASSERT, because the gtest ASSERT macros need a function that returns
        // void.
        EXPECT_NE(skeleton, nullptr);
        for (uint32_t i = 0; i < ids.size(); ++i)
        {
            skeleton->m_ID[i] = ids[i];
            // Node 0 gets -1, the mark of a root, and the others get the node before them.
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        }
        return *skeleton;
    }

    memory::ChainedAllocator allocator{4096};
};
} // namespace

TEST_F(SkeletonTest, NewSkeletonsAndPosesCarryTheirDefaultsAndCopiesMatch)
{
    Skeleton* skeleton = CreateSkeleton(3, 2, allocator);
    ASSERT_NE(skeleton, nullptr);
    // The counts are asserted before the loops and indexing below, which would read past the
    // arrays if they were smaller.
    ASSERT_EQ(skeleton->m_Count, 3u);
    ASSERT_EQ(skeleton->m_AxesCount, 2u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(skeleton) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(skeleton->m_AxesArray.Get()) % 16, 0u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(skeleton->m_Node[i].m_ParentId, -1);
        EXPECT_EQ(skeleton->m_Node[i].m_AxesId, -1);
    }
    // The last of the two axes is checked, so defaults written to the first entry alone would not
    // be enough.
    const Axes& axes = skeleton->m_AxesArray[1];
    EXPECT_EQ(axes.m_PreQ, float4(0, 0, 0, 1));
    EXPECT_EQ(axes.m_PostQ, float4(0, 0, 0, 1));
    EXPECT_EQ(axes.m_Sgn, float4(1, 1, 1, 1));
    // The default limit is inverted, with its minimum of 1 above its maximum of -1.
    EXPECT_EQ(axes.m_Limit.m_Min, float4(1, 1, 1, 1));
    EXPECT_EQ(axes.m_Limit.m_Max, float4(-1, -1, -1, -1));
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Type, 3u);

    // A count of zero still gives a record, but its array pointers stay null.
    Skeleton* empty = CreateSkeleton(0, 0, allocator);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_Node.IsNull() && empty->m_ID.IsNull() && empty->m_AxesArray.IsNull());

    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->m_Count, 3u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pose->m_X.Get()) % 16, 0u);
    EXPECT_EQ(pose->m_X[2], xform());

    skeleton->m_ID[1] = 77;
    skeleton->m_Node[2] = Node{1, 0};
    skeleton->m_AxesArray[1].m_Length = 0.25f;
    Skeleton* copy = CreateSkeleton(3, 2, allocator);
    ASSERT_NE(copy, nullptr);
    // The destination has to exist already, with the same counts; the copy fills its arrays. The
    // pointer check at the end shows that the node array is its own and not shared.
    CopySkeleton(*skeleton, *copy);
    EXPECT_EQ(copy->m_ID[1], 77u);
    EXPECT_EQ(copy->m_Node[2].m_ParentId, 1);
    EXPECT_EQ(copy->m_Node[2].m_AxesId, 0);
    EXPECT_EQ(copy->m_AxesArray[1].m_Length, 0.25f);
    EXPECT_NE(copy->m_Node.Get(), skeleton->m_Node.Get());
}

TEST_F(SkeletonTest, PoseCopiesTakeTheCommonPrefix)
{
    struct Case
    {
        uint32_t source;
        uint32_t destination;
    };

    // A shorter source, a longer source and an empty one.
    for (const Case& c : {Case{2, 3}, Case{3, 2}, Case{0, 2}})
    {
        SCOPED_TRACE(std::to_string(c.source) + " into " + std::to_string(c.destination));
        SkeletonPose* source = CreateSkeletonPose(Make(std::vector<uint32_t>(c.source, 1)), allocator);
        SkeletonPose* destination = CreateSkeletonPose(Make(std::vector<uint32_t>(c.destination, 1)), allocator);
        ASSERT_TRUE(source != nullptr && destination != nullptr);
        for (uint32_t i = 0; i < c.source; ++i)
        {
            // The values start at 1, so a 0 in the destination can only be the default of an entry
            // that was not copied. Copying 2 into 3 gives 1, 2, 0.
            source->m_X[i].t = float4(float(i + 1), 0, 0, 0);
        }
        CopySkeletonPose(*source, *destination);
        EXPECT_EQ(destination->m_Count, c.destination);
        for (uint32_t i = 0; i < c.destination; ++i)
        {
            EXPECT_EQ(destination->m_X[i].t.x, i < c.source ? float(i + 1) : 0.0f) << i;
        }
    }
}

TEST_F(SkeletonTest, IndexMapsMatchByIdAndInvert)
{
    const Skeleton& a = Make({10, 20, 30, 20});
    const Skeleton& b = Make({20, 40, 10, 20, 50});
    EXPECT_EQ(FindSkeletonNode(b, 20), 0) << "the first of two equal ids";
    EXPECT_EQ(FindSkeletonNode(b, 50), 4);
    EXPECT_EQ(FindSkeletonNode(b, 99), -1);
    EXPECT_EQ(FindSkeletonNode(Make({}), 10), -1);

    // The vectors start out filled with 7, which is no expected result, so an entry that the call
    // leaves out would show.
    std::vector<int32_t> map(4, 7);
    BuildSkeletonIndexMap(a, b, map);
    // Entry i holds the place in b of a's id i: 10 is at 2, both 20s find the first 20 at 0, and
    // 30 is not in b and gives -1.
    EXPECT_EQ(map, (std::vector<int32_t>{2, 0, -1, 0}));

    // Two A-nodes on B-node 0: the later one wins.
    std::vector<int32_t> inverse(5, 7);
    InvertSkeletonIndexMap(map, a, b, inverse);
    // Nodes 1 and 3 of a both map to b's node 0, where 3 stays. b's node 3 also has the id 20, but
    // the map never names it, so it gets -1.
    EXPECT_EQ(inverse, (std::vector<int32_t>{3, -1, 0, -1, -1}));

    // Entries outside B are left out, and so are A's nodes past a shorter map.
    const std::vector<int32_t> outside = {9, -5, 4};
    InvertSkeletonIndexMap(outside, a, b, inverse);
    // b has nodes 0 to 4, so 9 and -5 are dropped and only 4 takes its source, node 2. The results
    // of the inversion before it have to be wiped.
    EXPECT_EQ(inverse, (std::vector<int32_t>{-1, -1, -1, -1, 2}));
}

TEST_F(SkeletonTest, WellFormedSkeletonsEndEveryWalkAtARoot)
{
    struct Case
    {
        const char* what;
        std::vector<Node> nodes;
        uint32_t axes;
        bool wellFormed;
    };

    // Each node is written as parent and axes index. In the cycle above a chain the walk from node
    // 0 goes 1, 2, 3, 1 and never returns to 0, so watching only for the start node would not end
    // it. A parent of 3 among three nodes is the first index out of range.
    const Case cases[] = {
        {"a chain", {{-1, -1}, {0, 0}, {1, -1}}, 1, true},
        {"a parent after its child", {{2, -1}, {-1, -1}, {1, -1}}, 0, true},
        {"two roots", {{-1, -1}, {-1, -1}, {0, -1}}, 0, true},
        {"a node its own parent", {{-1, -1}, {1, -1}}, 0, false},
        {"two nodes naming each other", {{-1, -1}, {2, -1}, {1, -1}}, 0, false},
        {"a cycle above a chain", {{1, -1}, {2, -1}, {3, -1}, {1, -1}}, 0, false},
        {"a parent past the nodes", {{-1, -1}, {3, -1}, {0, -1}}, 0, false},
        {"a parent below -1", {{-2, -1}}, 0, false},
        {"axes past the axes", {{-1, 1}}, 1, false},
        {"axes without axes", {{-1, 0}}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Skeleton* skeleton = CreateSkeleton(uint32_t(c.nodes.size()), c.axes, allocator);
        ASSERT_NE(skeleton, nullptr);
        std::copy(c.nodes.begin(), c.nodes.end(), skeleton->m_Node.Get());
        EXPECT_EQ(IsSkeletonWellFormed(*skeleton), c.wellFormed);
    }
}

TEST(HumanDefaults, MassesAreSharesOfTheirFloatSumAndIndicesAreMissing)
{
    Human human;
    // Added up as floats in bone order, since the rounding of a float sum depends on the order.
    float sum = 0.0f;
    for (float mass : human.m_HumanBoneMass)
    {
        sum += mass;
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // Shares of 82.49999 (the float sum in bone order), not of 82.5.
    EXPECT_EQ(human.m_HumanBoneMass[0], 0.14545456f);
    // Bone 8 has twice the share of bone 0: 24 against 12 parts of the same sum.
    EXPECT_EQ(human.m_HumanBoneMass[8], 0.29090911f);
    EXPECT_EQ(human.m_HumanBoneMass[0], 12.0f / 82.49999f);
    for (uint32_t bone : {21u, 22u, 23u})
    {
        EXPECT_EQ(human.m_HumanBoneMass[bone], 0.0f) << GetHumanBoneName(bone);
    }
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        EXPECT_EQ(human.m_HumanBoneIndex[i], -1);
        EXPECT_EQ(human.m_ColliderIndex[i], -1);
    }
    EXPECT_EQ(human.m_RootX, xform());
    EXPECT_TRUE(human.m_Skeleton.IsNull() && human.m_SkeletonPose.IsNull());
    EXPECT_TRUE(human.m_LeftHand.IsNull() && human.m_RightHand.IsNull());
    EXPECT_TRUE(human.m_Handles.empty() && human.m_ColliderArray.empty());
    EXPECT_EQ(human.m_Scale, 1.0f);
    EXPECT_EQ(human.m_ArmTwist, 0.5f);
    EXPECT_EQ(human.m_ForeArmTwist, 0.5f);
    EXPECT_EQ(human.m_UpperLegTwist, 0.5f);
    EXPECT_EQ(human.m_LegTwist, 0.5f);
    EXPECT_EQ(human.m_ArmStretch, 0.05f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    EXPECT_EQ(human.m_FeetSpacing, 0.0f);
    EXPECT_FALSE(human.m_HasLeftHand || human.m_HasRightHand);

    Hand hand;
    for (int32_t index : hand.m_HandBoneIndex)
    {
        EXPECT_EQ(index, -1);
    }
    const Handle handle;
    // These indices are unsigned, so all bits set marks the missing value that -1 marks in the
    // signed ones.
    EXPECT_EQ(handle.m_ParentHumanIndex, ~0u);
    EXPECT_EQ(handle.m_ID, ~0u);
    const HumanCollider collider;
    EXPECT_EQ(collider.m_X, xform());
    EXPECT_EQ(collider.m_Type, 1u);
}

TEST(HumanNameTables, FingerNamesAndTheBuiltLists)
{
    struct Case
    {
        bool muscle;
        uint32_t index;
        bool left;
        const char* name;
    };

    // Bones come three to a finger: 7 is finger 2, joint 1, the middle finger's intermediate bone.
    // Muscles come four to a finger with the spread second, so 13 is finger 3, entry 1. An index
    // past the last finger, 15 for bones or 20 for muscles, leaves only the side's prefix.
    const Case cases[] = {
        {false, 0, true, "Left Thumb Proximal"},
        {false, 14, false, "Right Little Distal"},
        {false, 7, false, "Right Middle Intermediate"},
        {false, 15, true, "Left "},
        {true, 0, true, "Left Thumb 1 Stretched"},
        {true, 5, false, "Right Index Spread"},
        {true, 13, true, "Left Ring Spread"},
        {true, 19, false, "Right Little 3 Stretched"},
        {true, 20, false, "Right "},
    };
    for (const Case& c : cases)
    {
        const EngineString name = c.muscle ? HumanNameTables::MakeFingerMuscleName(c.index, c.left)
                                           : HumanNameTables::MakeFingerBoneName(c.index, c.left);
        EXPECT_EQ(std::string(name.c_str()), c.name);
    }

    HumanNameTables::Build();
    const std::vector<EngineString>* bones = HumanNameTables::GetBoneNames();
    const std::vector<EngineString>* muscles = HumanNameTables::GetMuscleNames();
    ASSERT_TRUE(bones != nullptr && muscles != nullptr);
    // 24 body bones, then 15 finger bones for the left hand and 15 for the right, which puts the
    // right thumb at 39. The muscles add up the same way: 52 + 20 + 20 = 92.
    ASSERT_EQ(bones->size(), 54u);
    ASSERT_EQ(muscles->size(), 92u);
    EXPECT_EQ((*bones)[0], "Hips");
    EXPECT_EQ((*bones)[23], "Jaw");
    EXPECT_EQ((*bones)[24], "Left Thumb Proximal");
    EXPECT_EQ((*bones)[39], "Right Thumb Proximal");
    EXPECT_EQ((*bones)[53], "Right Little Distal");
    EXPECT_EQ((*muscles)[0], "Spine Front-Back");
    EXPECT_EQ((*muscles)[51], "Right Hand In-Out");
    EXPECT_EQ((*muscles)[52], "Left Thumb 1 Stretched");
    EXPECT_EQ((*muscles)[72], "Right Thumb 1 Stretched");
    EXPECT_EQ((*muscles)[91], "Right Little 3 Stretched");
    HumanNameTables::Release();
    EXPECT_EQ(HumanNameTables::GetBoneNames(), nullptr);
    EXPECT_EQ(HumanNameTables::GetMuscleNames(), nullptr);
}
