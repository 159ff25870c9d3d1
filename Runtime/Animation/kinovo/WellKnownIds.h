#pragma once

#include <array>
#include <cstdint>

// The 103 value names the animation runtime recognises by id (the CRC-32 of the name): transform
// components, operand and result names, state-machine and transition timing, foot planting. Code
// asks for an entry's id by position instead of hashing the name at each use.
namespace kinovo
{
constexpr uint32_t kWellKnownIdCount = 103;

// Positions callers use by number.
enum WellKnownIdIndex : uint32_t
{
    kGravityWeightId = 43,
    kPositionXId = 92,
    kPositionYId = 93,
    kPositionZId = 94,
    kQuaternionXId = 95,
    kQuaternionYId = 96,
    kQuaternionZId = 97,
    kQuaternionWId = 98,
    kScaleXId = 99,
    kScaleYId = 100,
    kScaleZId = 101,
    kDynamicCurveId = 102,
};

struct WellKnownId
{
    uint32_t id;
    const char* name;
};

using WellKnownIdTable = std::array<WellKnownId, kWellKnownIdCount>;
// The clip code's name for the table: its entries name the value types of clip bindings.
using ValueTypeNameTable = WellKnownIdTable;

// The table's first entry; built once on the first call, from any thread.
const WellKnownId* GetWellKnownIdTable();

// The index is not checked: callers pass constants below kWellKnownIdCount.
inline uint32_t GetWellKnownId(uint32_t index)
{
    return GetWellKnownIdTable()[index].id;
}

// The same look-up under the name the clip code uses for value type ids.
inline uint32_t GetValueTypeId(uint32_t index)
{
    return GetWellKnownId(index);
}
} // namespace kinovo
