#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

// The avatar description's value types: VorlaEngine.HumanBone (a skeleton bone mapped to a human
// bone, with its muscle limits) and VorlaEngine.SkeletonBone (a bone's rest pose). Their native
// forms hold the names as newly allocated UTF-8 texts that the clean-up frees.
namespace VorlaEngine
{
struct HumanLimit
{
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength;
    int32_t m_UseDefaultValues;
};

struct HumanBone
{
    Managed::String* m_BoneName;
    Managed::String* m_HumanName;
    HumanLimit limit;

    Managed::String* get_boneName() const { return m_BoneName; }

    void set_boneName(Managed::String* value) { m_BoneName = value; }

    Managed::String* get_humanName() const { return m_HumanName; }

    void set_humanName(Managed::String* value) { m_HumanName = value; }
};

struct HumanBoneNative
{
    char* boneName;
    char* humanName;
    HumanLimit limit;
};

struct SkeletonBone
{
    Managed::String* name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified;
};

struct SkeletonBoneNative
{
    char* name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified;
};

// Each name becomes a new UTF-8 text (null for null); the clean-ups free them and clear the
// pointers, so a second clean-up does nothing.
void HumanBoneToNative(const HumanBone& managed, HumanBoneNative& native);
void HumanBoneFromNative(const HumanBoneNative& native, HumanBone& managed);
void CleanUpHumanBoneNative(HumanBoneNative& native);
void SkeletonBoneToNative(const SkeletonBone& managed, SkeletonBoneNative& native);
void SkeletonBoneFromNative(const SkeletonBoneNative& native, SkeletonBone& managed);
void CleanUpSkeletonBoneNative(SkeletonBoneNative& native);
} // namespace VorlaEngine
