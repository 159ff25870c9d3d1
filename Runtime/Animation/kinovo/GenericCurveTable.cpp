/*
 * Gives each generic curve a fixed index and converts between that index, the curve's name and the
 * CRC32 of the name. One table is built on first use and then only read, so the three look-ups
 * share it without any set-up call. An index is simply the position at which the builder appends a
 * name, so reordering the loops or name arrays renumbers the curves.
 */
#include "Runtime/Animation/kinovo/GenericCurveTable.h"

#include "Runtime/Animation/kinovo/Human.h"
#include "Runtime/Core/Utilities/Hashes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace kinovo
{
namespace
{
constexpr const char* kTransformCurves[kFirstHumanoidCurve] = {
    "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
    "RootT.x",   "RootT.y",   "RootT.z",   "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
constexpr const char* kGoalNames[4] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
constexpr const char* kGoalSuffixes[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};

// The clip muscle curve table: the names, their ids, and the ids sorted for the look-up.
struct ClipMuscleCurveTable
{
    std::array<std::string, kGenericCurveCount> names;
    std::array<uint32_t, kGenericCurveCount> ids{};
    // (id, index) sorted by id; a binary search finds the first of equal ids.
    std::array<std::pair<uint32_t, int32_t>, kGenericCurveCount> byId{};
};

ClipMuscleCurveTable BuildTable()
{
    ClipMuscleCurveTable table;
    uint32_t at = 0;
    for (const char* name : kTransformCurves)
    {
        table.names[at++] = name;
    }
    for (const char* goal : kGoalNames)
    {
        for (const char* suffix : kGoalSuffixes)
        {
            // Goal varies slowest: RightFootT.x lies seven places after LeftFootT.x.
            table.names[at++] = std::string(goal) + suffix;
        }
    }
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
    {
        table.names[at++] = GetMuscleName(i);
    }
    for (const char* hand : {"LeftHand.", "RightHand."})
    {
        for (uint32_t finger = 0; finger < kFingerCount; ++finger)
        {
            for (uint32_t muscle = 0; muscle < kFingerMuscleCount; ++muscle)
            {
                table.names[at++] = std::string(hand) + GetFingerName(finger) + "." + GetFingerMuscleName(muscle);
            }
        }
    }
    for (uint32_t i = 0; i < kGenericCurveCount; ++i)
    {
        // The hash covers the characters without the terminating null, so an id made elsewhere
        // must do the same to match.
        table.ids[i] = ComputeCRC32(table.names[i].data(), table.names[i].size());
        table.byId[i] = {table.ids[i], int32_t(i)};
    }
    std::sort(table.byId.begin(), table.byId.end());
    return table;
}

const ClipMuscleCurveTable& GetTable()
{
    // Initialised once, even with concurrent first callers, and never changed, so the name
    // pointers handed out stay valid until static destruction.
    static const ClipMuscleCurveTable table = BuildTable();
    return table;
}
} // namespace

const char* GetGenericCurveName(uint32_t index)
{
    return index < kGenericCurveCount ? GetTable().names[index].c_str() : "";
}

uint32_t GetGenericCurveId(uint32_t index)
{
    return index < kGenericCurveCount ? GetTable().ids[index] : 0;
}

int32_t FindGenericCurveIndex(uint32_t id)
{
    const auto& byId = GetTable().byId;
    // Pairs compare by id, then index; INT32_MIN sorts before every stored index, so the search
    // lands on the lowest index holding this id.
    const auto found = std::lower_bound(byId.begin(), byId.end(), std::pair<uint32_t, int32_t>(id, INT32_MIN));
    return found != byId.end() && found->first == id ? found->second : -1;
}
} // namespace kinovo
