#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <vector>

// The display names of the human bones and muscles, built once while the animator class is
// initialised and released at its clean-up. Bones: the 24 body bones, then the 15 left and the 15
// right finger bones. Muscles: the 52 body muscles, then the 20 left and the 20 right finger
// muscles.
class HumanNameTables
{
public:
    static constexpr uint32_t kBoneNameCount = 54;
    static constexpr uint32_t kMuscleNameCount = 92;

    static void Build();
    static void Release();

    // Null unless built.
    static const std::vector<EngineString>* GetBoneNames();
    static const std::vector<EngineString>* GetMuscleNames();

    // "Left " or "Right ", the finger of index / 3, a blank and the phalanx of index mod 3; past
    // index 14 the prefix alone.
    static EngineString MakeFingerBoneName(uint32_t index, bool left);
    // "Left " or "Right ", the finger of index / 4, a blank and the finger muscle of index mod 4;
    // past index 19 the prefix alone.
    static EngineString MakeFingerMuscleName(uint32_t index, bool left);
};
