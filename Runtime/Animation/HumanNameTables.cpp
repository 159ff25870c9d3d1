#include "Runtime/Animation/HumanNameTables.h"

#include "Runtime/Animation/kinovo/Human.h"

#include <memory>

namespace
{
std::unique_ptr<std::vector<EngineString>> g_BoneNames;
std::unique_ptr<std::vector<EngineString>> g_MuscleNames;

EngineString SidePrefix(bool left)
{
    return EngineString(left ? "Left " : "Right ");
}
} // namespace

void HumanNameTables::Build()
{
    auto muscles = std::make_unique<std::vector<EngineString>>();
    auto bones = std::make_unique<std::vector<EngineString>>();
    muscles->reserve(kMuscleNameCount);
    bones->reserve(kBoneNameCount);
    for (uint32_t i = 0; i < kinovo::kBodyMuscleCount; ++i)
    {
        muscles->emplace_back(kinovo::GetMuscleName(i));
    }
    for (bool left : {true, false})
    {
        for (uint32_t i = 0; i < kinovo::kHandMuscleCount; ++i)
        {
            muscles->push_back(MakeFingerMuscleName(i, left));
        }
    }
    for (uint32_t i = 0; i < kinovo::kHumanBoneCount; ++i)
    {
        bones->emplace_back(kinovo::GetHumanBoneName(i));
    }
    for (bool left : {true, false})
    {
        for (uint32_t i = 0; i < kinovo::kHandBoneCount; ++i)
        {
            bones->push_back(MakeFingerBoneName(i, left));
        }
    }
    g_MuscleNames = std::move(muscles);
    g_BoneNames = std::move(bones);
}

void HumanNameTables::Release()
{
    g_MuscleNames.reset();
    g_BoneNames.reset();
}

const std::vector<EngineString>* HumanNameTables::GetBoneNames()
{
    return g_BoneNames.get();
}

const std::vector<EngineString>* HumanNameTables::GetMuscleNames()
{
    return g_MuscleNames.get();
}

EngineString HumanNameTables::MakeFingerBoneName(uint32_t index, bool left)
{
    EngineString name = SidePrefix(left);
    if (index < kinovo::kHandBoneCount)
    {
        name += kinovo::GetFingerName(index / kinovo::kPhalanxCount);
        name += ' ';
        name += kinovo::GetPhalanxName(index % kinovo::kPhalanxCount);
    }
    return name;
}

EngineString HumanNameTables::MakeFingerMuscleName(uint32_t index, bool left)
{
    EngineString name = SidePrefix(left);
    if (index < kinovo::kHandMuscleCount)
    {
        name += kinovo::GetFingerName(index / kinovo::kFingerMuscleCount);
        name += ' ';
        name += kinovo::GetFingerMuscleName(index % kinovo::kFingerMuscleCount);
    }
    return name;
}
