// The human description's tables: names, which muscle each bone lane carries, and the goal limbs.
#include "Runtime/Animation/kinovo/Human.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
using namespace kinovo;
} // namespace

// Each row pairs a query function with an index and the exact text, so one loop covers tables of
// different kinds. The rows include last entries, such as bone 23 of 24 and muscle 51 of 52, where
// a table that has lost or gained a row would show it.
TEST(HumanDescription, NameQueriesAnswerFromTheTables)
{
    struct Case
    {
        const char* (*query)(uint32_t);
        uint32_t index;
        const char* expected;
    };

    const Case cases[] = {
        {GetFingerName, 0, "Thumb"},
        {GetFingerName, 4, "Little"},
        {GetPhalanxName, 2, "Distal"},
        {GetFingerMuscleName, 1, "Spread"},
        {GetHumanBoneName, 0, "Hips"},
        {GetHumanBoneName, 23, "Jaw"},
        {GetMuscleName, 0, "Spine Front-Back"},
        {GetMuscleName, 51, "Right Hand In-Out"},
    };
    for (const Case& c : cases)
    {
        // The queries return C strings, so the characters are compared; EXPECT_EQ would compare
        // the pointers.
        EXPECT_STREQ(c.query(c.index), c.expected);
    }
    EXPECT_EQ(kHumanBoneCount, 24u);
    EXPECT_EQ(kBodyMuscleCount, 52u);
    EXPECT_EQ(kFingerCount, 5u);
    EXPECT_EQ(kPhalanxCount, 3u);
    EXPECT_EQ(kFingerMuscleCount, 4u);
}

TEST(HumanDescription, EveryBodyMuscleMovesOneLaneOfOneBone)
{
    std::set<int32_t> seen;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        for (uint32_t axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = GetBoneMuscle(bone, axis);
            // A negative entry marks a lane without a muscle. It has to be skipped before the cast
            // to uint32_t below, which would turn -1 into a huge table index.
            if (muscle < 0)
            {
                continue;
            }
            EXPECT_TRUE(seen.insert(muscle).second) << GetMuscleName(uint32_t(muscle)) << " twice";
            // The muscle's name starts with its bone's words ("Left Upper Leg" for "LeftUpperLeg");
            // the arms' muscles say "Arm" and "Forearm" instead.
            std::string boneName = GetHumanBoneName(bone);
            std::string muscleName = GetMuscleName(uint32_t(muscle));
            muscleName.erase(std::remove(muscleName.begin(), muscleName.end(), ' '), muscleName.end());
            if (bone < kLeftUpperArm || bone > kRightLowerArm)
            {
                // rfind with position 0 can only match at the start, so 0 means "is a prefix".
                // "Spine Front-Back" has become "SpineFront-Back", which starts with "Spine".
                EXPECT_EQ(muscleName.rfind(boneName, 0), 0u) << boneName << " carries " << muscleName;
            }
        }
    }
    // There are 24 * 3 = 72 lanes. With no muscle seen twice, 52 distinct ones leave 20 lanes
    // empty.
    EXPECT_EQ(seen.size(), size_t(kBodyMuscleCount));

    // The lanes the tables name.
    EXPECT_EQ(GetBoneMuscle(kLeftUpperArm, 0), 38);
    // The muscles run against the axes here: axis 0 carries 38, axis 1 carries 37 and axis 2
    // carries 36.
    EXPECT_EQ(GetBoneMuscle(kLeftUpperArm, 1), 37);
    EXPECT_EQ(GetBoneMuscle(kLeftUpperArm, 2), 36);
    EXPECT_EQ(GetBoneMuscle(kLeftLowerLeg, 1), -1);
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(GetBoneMuscle(kHips, axis), -1);
    }

    // Phalanges: the proximal spreads and stretches, the others only stretch.
    EXPECT_STREQ(GetFingerMuscleName(uint32_t(GetPhalanxMuscle(kProximal, 1))), "Spread");
    EXPECT_STREQ(GetFingerMuscleName(uint32_t(GetPhalanxMuscle(kProximal, 2))), "1 Stretched");
    EXPECT_EQ(GetPhalanxMuscle(kIntermediate, 0), -1);
    EXPECT_EQ(GetPhalanxMuscle(kIntermediate, 1), -1);
    EXPECT_STREQ(GetFingerMuscleName(uint32_t(GetPhalanxMuscle(kIntermediate, 2))), "2 Stretched");
    EXPECT_STREQ(GetFingerMuscleName(uint32_t(GetPhalanxMuscle(kDistal, 2))), "3 Stretched");
}

TEST(HumanDescription, GoalsEndTheirLimbs)
{
    // Literal bone indices in goal order, left foot, right foot, left hand, right hand, each as
    // top, middle and end of the limb.
    const HumanLimb expected[] = {{1, 3, 5}, {2, 4, 6}, {13, 15, 17}, {14, 16, 18}};
    for (uint32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        const HumanLimb limb = GetGoalLimb(goal);
        EXPECT_EQ(limb.top, expected[goal].top);
        EXPECT_EQ(limb.middle, expected[goal].middle);
        EXPECT_EQ(limb.end, expected[goal].end);
    }
}
