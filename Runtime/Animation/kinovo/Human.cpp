/*
 * Holds the fixed index tables of the humanoid rig and sets a new Human or Hand to its defaults.
 * Bones, muscles, phalanges and goals are plain indices, and the row order of a table is what
 * gives an index its meaning. The muscle tables link the lanes of a bone to places in a muscle
 * array, which is how muscle values become bone rotations, while the limb table supplies the
 * three-joint chains for the IK. Both constructors run the Init functions, so a newly built object
 * and a reset one hold the same values.
 */
#include "Runtime/Animation/kinovo/Human.h"

namespace kinovo
{
namespace
{
struct BoneEntry
{
    const char* name;
    // The table need not add up to 1, since InitHumanDefaults divides by its sum.
    float mass;
};

// Rows follow HumanBone, so row 8 is kChest. Eyes and jaw weigh 0: with the default masses they do
// not move the body centre.
constexpr BoneEntry kHumanBones[kHumanBoneCount] = {
    {"Hips", 12.0f},         {"LeftUpperLeg", 10.0f}, {"RightUpperLeg", 10.0f}, {"LeftLowerLeg", 4.0f},
    {"RightLowerLeg", 4.0f}, {"LeftFoot", 0.8f},      {"RightFoot", 0.8f},      {"Spine", 2.5f},
    {"Chest", 24.0f},        {"Neck", 1.0f},          {"Head", 4.0f},           {"LeftShoulder", 0.5f},
    {"RightShoulder", 0.5f}, {"LeftUpperArm", 2.0f},  {"RightUpperArm", 2.0f},  {"LeftLowerArm", 1.5f},
    {"RightLowerArm", 1.5f}, {"LeftHand", 0.5f},      {"RightHand", 0.5f},      {"LeftToes", 0.2f},
    {"RightToes", 0.2f},     {"LeftEye", 0.0f},       {"RightEye", 0.0f},       {"Jaw", 0.0f},
};

constexpr const char* kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
constexpr const char* kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
// Muscle order within one finger. kPhalanxMuscles counts on it: entries 0 and 1 act on the
// proximal bone, 2 on the intermediate and 3 on the distal.
constexpr const char* kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// The row number is the muscle index. The numbers in kBoneMuscles and the literal indices in
// HumanFoldMissingBoneMuscles point into this order, so a row moved here must be renumbered there
// too.
constexpr const char* kBodyMuscleNames[kBodyMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};
// Lanes x, y, z of each bone's muscle vector, left side first where bones pair.
constexpr int8_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1},               // Hips
    {20, 19, 18},               // upper legs: twist, in-out, front-back
    {28, 27, 26}, {22, -1, 21}, // lower legs: twist, stretch
    {30, -1, 29}, {-1, 24, 23}, // feet: twist, up-down
    {-1, 32, 31}, {2, 1, 0},    // Spine: twist, left-right, front-back
    {5, 4, 3},                  // Chest
    {8, 7, 6},                  // Neck: turn, tilt, nod
    {11, 10, 9},                // Head
    {-1, 35, 34},               // shoulders: front-back, down-up
    {-1, 44, 43}, {38, 37, 36}, // upper arms: twist, front-back, down-up
    {47, 46, 45}, {40, -1, 39}, // lower arms: twist, stretch
    {49, -1, 48}, {-1, 42, 41}, // hands: in-out, down-up
    {-1, 51, 50}, {-1, -1, 25}, // toes: up-down
    {-1, -1, 33}, {-1, 13, 12}, // eyes: in-out, down-up
    {-1, 15, 14}, {-1, 17, 16}, // Jaw: left-right, close
};

// Proximal: spread and the first stretch; intermediate and distal: their stretch alone.
constexpr int8_t kPhalanxMuscles[kPhalanxCount][3] = {{-1, 1, 0}, {-1, -1, 2}, {-1, -1, 3}};

// Rows follow HumanGoalIndex, feet before hands; SolveHumanIK picks leg or arm stretch by that
// split.
constexpr HumanLimb kGoalLimbs[kHumanGoalCount] = {
    {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightUpperArm, kRightLowerArm, kRightHand},
};
} // namespace

int32_t GetBoneMuscle(uint32_t bone, uint32_t axis)
{
    // kLeftLowerLeg (3) has the row {22, -1, 21}: axis 0 gives 22 (twist), axis 1 gives -1 and
    // axis 2 gives 21 (stretch). Test for -1 before using the result as an array index.
    return kBoneMuscles[bone][axis];
}

int32_t GetPhalanxMuscle(uint32_t phalanx, uint32_t axis)
{
    // The result counts within one finger; AddHandMuscles adds finger * kFingerMuscleCount to
    // reach the entry in the hand's array.
    return kPhalanxMuscles[phalanx][axis];
}

HumanLimb GetGoalLimb(uint32_t goal)
{
    return kGoalLimbs[goal];
}

const char* GetHumanBoneName(uint32_t bone)
{
    return kHumanBones[bone].name;
}

const char* GetFingerName(uint32_t finger)
{
    return kFingerNames[finger];
}

const char* GetPhalanxName(uint32_t phalanx)
{
    return kPhalanxNames[phalanx];
}

const char* GetFingerMuscleName(uint32_t muscle)
{
    return kFingerMuscleNames[muscle];
}

const char* GetMuscleName(uint32_t muscle)
{
    return kBodyMuscleNames[muscle];
}

float GetHumanBoneDefaultMass(uint32_t bone)
{
    // The hips give 12 here, while their default m_HumanBoneMass is about 0.145.
    return kHumanBones[bone].mass;
}

Hand::Hand()
{
    InitHandDefaults(*this);
}

Human::Human()
{
    InitHumanDefaults(*this);
}

void InitHandDefaults(Hand& hand)
{
    hand.m_HandBoneIndex.Fill(-1);
}

void InitHumanDefaults(Human& human)
{
    // The scalar members have no initialisers in the class, so one added to Human needs a line
    // here or it starts undefined.
    human.m_RootX = xform();
    human.m_Skeleton.Set(nullptr);
    human.m_SkeletonPose.Set(nullptr);
    human.m_LeftHand.Set(nullptr);
    human.m_RightHand.Set(nullptr);
    human.m_Handles = BlobArray<Handle>();
    human.m_ColliderArray = BlobArray<HumanCollider>();
    human.m_HumanBoneIndex.Fill(-1);
    human.m_ColliderIndex.Fill(-1);
    // Summed in bone order in 32-bit floats, which gives 82.49999 rather than 82.5.
    float sum = 0.0f;
    for (const BoneEntry& bone : kHumanBones)
    {
        sum += bone.mass;
    }
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        // Needs the finished sum, hence the second loop. The hips become 12 / 82.5, about 0.1455,
        // and the chest 24 / 82.5, about 0.291.
        human.m_HumanBoneMass[i] = kHumanBones[i].mass / sum;
    }
    human.m_Scale = 1.0f;
    human.m_ArmTwist = 0.5f;
    human.m_ForeArmTwist = 0.5f;
    human.m_UpperLegTwist = 0.5f;
    human.m_LegTwist = 0.5f;
    human.m_ArmStretch = 0.05f;
    human.m_LegStretch = 0.05f;
    human.m_FeetSpacing = 0.0f;
    // HumanApplyMuscles dereferences a hand pointer once its flag is true, so set a flag only
    // together with its pointer.
    human.m_HasLeftHand = false;
    human.m_HasRightHand = false;
}
} // namespace kinovo
