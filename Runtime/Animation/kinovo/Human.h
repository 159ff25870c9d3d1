#pragma once

#include "Runtime/Animation/OffsetPtrField.h"
#include "Runtime/Animation/StaticArray.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/Animation/xform.h"

#include <cstdint>

// The humanoid description of an avatar: which nodes of its human skeleton are the 24 body bones
// and the 15 bones of each hand, with the body's masses, handles, colliders and proportions. The
// tables of bone, finger and muscle names live here too.
namespace kinovo
{
constexpr uint32_t kHumanBoneCount = 24;
constexpr uint32_t kFingerCount = 5;
constexpr uint32_t kPhalanxCount = 3;
constexpr uint32_t kFingerMuscleCount = 4;
constexpr uint32_t kHandBoneCount = kFingerCount * kPhalanxCount;
constexpr uint32_t kHandMuscleCount = kFingerCount * kFingerMuscleCount;
constexpr uint32_t kBodyMuscleCount = 52;

constexpr uint32_t kHumanGoalCount = 4;

// The human bones, by index.
enum HumanBone : uint32_t
{
    kHips,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

// The goals, by index.
enum HumanGoalIndex : uint32_t
{
    kLeftFootGoal,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
};

// The phalanges, by index.
enum Phalanx : uint32_t
{
    kProximal,
    kIntermediate,
    kDistal,
};

// A goal's three bones from the body outwards; the end bone is the goal's own.
struct HumanLimb
{
    uint32_t top;
    uint32_t middle;
    uint32_t end;
};

// The body muscle that lane `axis` (0 x, 1 y, 2 z) of a bone's muscle vector carries; -1 where the
// lane is always 0. Neither index is checked (below 24 and 3).
int32_t GetBoneMuscle(uint32_t bone, uint32_t axis);
// The finger muscle (0 to 3, of the phalanx's finger) that lane `axis` of a phalanx carries; -1 where
// none.
int32_t GetPhalanxMuscle(uint32_t phalanx, uint32_t axis);
// The limb of goal 0 to 3 (left foot, right foot, left hand, right hand).
HumanLimb GetGoalLimb(uint32_t goal);

// Names by index; the index is not checked (below 24, 5, 3, 4 and 52).
const char* GetHumanBoneName(uint32_t bone);
const char* GetFingerName(uint32_t finger);
const char* GetPhalanxName(uint32_t phalanx);
const char* GetFingerMuscleName(uint32_t muscle);
const char* GetMuscleName(uint32_t muscle);
// The bone's mass before the masses are made shares of their sum.
float GetHumanBoneDefaultMass(uint32_t bone);

// Human-skeleton nodes of the finger bones, finger * 3 + phalanx; -1 for a missing bone.
struct Hand
{
    Hand();

    StaticArray<int32_t, kHandBoneCount> m_HandBoneIndex;

    static constexpr size_t kMinimumSerializedSize = 4 + 4 * kHandBoneCount;

    static const char* GetTypeString() { return "Hand"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_HandBoneIndex, "m_HandBoneIndex");
    }
};

// A point attached to a human bone.
struct Handle
{
    // Relative to its parent.
    xform m_X;
    // All bits set in a new handle.
    uint32_t m_ParentHumanIndex = ~0u;
    uint32_t m_ID = ~0u;

    static constexpr size_t kMinimumSerializedSize = 56;

    static const char* GetTypeString() { return "Handle"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
        transfer.Transfer(m_ID, "m_ID");
    }
};

// The collision shape of a human bone (not a physics collider); stored as "Collider".
struct HumanCollider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;

    static constexpr size_t kMinimumSerializedSize = 80;

    static const char* GetTypeString() { return "Collider"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};

struct Human
{
    Human();

    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    BlobArray<Handle> m_Handles;
    BlobArray<HumanCollider> m_ColliderArray;
    // Per human bone: its human-skeleton node, -1 when the rig lacks it.
    StaticArray<int32_t, kHumanBoneCount> m_HumanBoneIndex;
    // Per human bone: its share of the body's mass.
    StaticArray<float, kHumanBoneCount> m_HumanBoneMass;
    // Per human bone: its collider in m_ColliderArray, -1 for none.
    StaticArray<int32_t, kHumanBoneCount> m_ColliderIndex;
    float m_Scale;
    float m_ArmTwist;
    float m_ForeArmTwist;
    float m_UpperLegTwist;
    float m_LegTwist;
    float m_ArmStretch;
    float m_LegStretch;
    float m_FeetSpacing;
    bool m_HasLeftHand;
    bool m_HasRightHand;

    static const char* GetTypeString() { return "Human"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        OffsetPtrField::Transfer(transfer, m_Skeleton, "m_Skeleton");
        OffsetPtrField::Transfer(transfer, m_SkeletonPose, "m_SkeletonPose");
        OffsetPtrField::Transfer(transfer, m_LeftHand, "m_LeftHand");
        OffsetPtrField::Transfer(transfer, m_RightHand, "m_RightHand");
        OffsetPtrArray::Transfer(transfer, m_Handles, "m_Handles");
        OffsetPtrArray::Transfer(transfer, m_ColliderArray, "m_ColliderArray");
        transfer.Transfer(m_HumanBoneIndex, "m_HumanBoneIndex");
        transfer.Transfer(m_HumanBoneMass, "m_HumanBoneMass");
        transfer.Transfer(m_ColliderIndex, "m_ColliderIndex");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_ArmTwist, "m_ArmTwist");
        transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
        transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
        transfer.Transfer(m_LegTwist, "m_LegTwist");
        transfer.Transfer(m_ArmStretch, "m_ArmStretch");
        transfer.Transfer(m_LegStretch, "m_LegStretch");
        transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
        transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
        transfer.Transfer(m_HasRightHand, "m_HasRightHand");
        transfer.Align();
    }
};

// Identity root, no skeleton, pose or hands, no handles or colliders, every bone and collider
// index -1, the default masses as shares of their sum (summed in 32-bit floats in bone order),
// scale 1, twists 0.5, stretches 0.05, feet spacing 0 and neither hand.
void InitHumanDefaults(Human& human);
// All 15 finger bones -1.
void InitHandDefaults(Hand& hand);
} // namespace kinovo
