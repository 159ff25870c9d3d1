#pragma once

#include <cstdint>

// The 134 generic curves a clip may carry beside its bound properties, each named by the CRC-32 of
// its name: the motion and root transforms (0-13), the four limb goals (14-41), the 52 body
// muscles (42-93) and the 20 finger muscles of each hand (94-133). A clip's muscle index array has
// one entry per curve of this table.
namespace kinovo
{
constexpr uint32_t kGenericCurveCount = 134;
// The curves before this index are the motion and root transforms; the humanoid curves follow.
constexpr uint32_t kFirstHumanoidCurve = 14;
constexpr uint32_t kMotionCurveCount = 7;

// Built once on first use, from any thread.
const char* GetGenericCurveName(uint32_t index);
uint32_t GetGenericCurveId(uint32_t index);

// The table index whose name hashes to `id`, -1 when none does.
int32_t FindGenericCurveIndex(uint32_t id);

// The same look-up under the name the clip code uses.
inline int32_t FindClipMuscleCurveIndex(uint32_t id)
{
    return FindGenericCurveIndex(id);
}
} // namespace kinovo
