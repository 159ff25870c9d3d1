/*
 * Holds the list of recognised names and turns it into a table of ids paired with names. The first
 * call to GetWellKnownIdTable hashes every name; later calls return the same finished table.
 */
#include "Runtime/Animation/kinovo/WellKnownIds.h"

#include "Runtime/Core/Utilities/Hashes.h"

#include <array>
#include <cstring>

namespace kinovo
{
namespace
{
// The order is a contract: WellKnownIdIndex and callers address entries by position, so
// "GravityWeight" must stay at 43 and "PositionX" at 92. Inserting a name earlier shifts all that
// follow. Should there be fewer names than kWellKnownIdCount, the remaining pointers would be null
// and strlen would be handed one.
constexpr const char* kNames[kWellKnownIdCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

WellKnownIdTable BuildTable()
{
    WellKnownIdTable table{};
    for (uint32_t i = 0; i < kWellKnownIdCount; ++i)
    {
        // The hash covers the characters without the terminating zero and is case-sensitive. The
        // name pointer refers to a string literal, so it stays valid for the whole run.
        table[i] = WellKnownId{ComputeCRC32(kNames[i], std::strlen(kNames[i])), kNames[i]};
    }
    return table;
}
} // namespace

const WellKnownId* GetWellKnownIdTable()
{
    // A function-local static: a second thread asking during the build waits for it.
    static const WellKnownIdTable table = BuildTable();
    // The pointer stays valid because the table is static, and nobody owns or frees it.
    return table.data();
}
} // namespace kinovo
