#pragma once

#include "Runtime/Animation/kinovo/Allocator.h"

#include <cstdint>

struct ClipMuscleConstant;
struct ControllerConstant;
struct ValueArrayConstant;
struct ValueArrayMask;

// The common value layout of a controller's clips as the evaluation reads it: per clip its muscle
// clip and which of its curves feeds each value, the parameters that clips animate, the layers'
// value masks and the gravity-weight value. The controller binding set fills it.
namespace kinovo
{
struct StateMachineTables;

// No curve animates the value.
constexpr uint16_t kNoClipCurve = 0xFFFF;

struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr;
    int32_t m_ClipIndex = -1;
    // The curves of the clip the set reads.
    int32_t m_CurveCount = 0;
    // One 16-bit curve index per value of each kind of the set's value constant.
    uint16_t* m_PositionCurves = nullptr;
    uint16_t* m_RotationCurves = nullptr;
    uint16_t* m_ScaleCurves = nullptr;
    uint16_t* m_FloatCurves = nullptr;
    uint16_t* m_ObjectReferenceCurves = nullptr;
    // The clip's object references (instance ids), which a sampled object-reference curve indexes.
    const int32_t* m_ObjectReferences = nullptr;
    // The 32-bit entries of m_ObjectReferences.
    uint32_t m_ObjectReferenceCount = 0;
};

struct AnimationSet
{
    // Twice the most leaves any blend tree of the controller can weight at once, at least 2 (a
    // current and a next state).
    uint32_t m_MaxBlendSources = 2;
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    uint32_t m_ParameterCount = 0;
    // Per controller parameter the float value that drives it, -1 for none.
    int32_t* m_ParameterToFloat = nullptr;
    ValueArrayConstant* m_ValueConstant = nullptr;
    // One per layer, null until made.
    ValueArrayMask** m_LayerMasks = nullptr;
    int32_t m_GravityWeightIndex = -1;
    // The byte size of one object-reference entry, -1 until the set is filled.
    int32_t m_ObjectReferenceStride = -1;
    bool m_HasRootMotion = false;
    // Per state machine of the controller its constant tables resolved against the controller's
    // parameters, which the workspaces of every animator bound with the set share; null for a
    // missing machine.
    StateMachineTables** m_MachineTables = nullptr;
    uint32_t m_MachineTableCount = 0;
};

// The clip code's name for the set.
using ControllerClipSet = AnimationSet;

// A zeroed set of `clipCount` clips (no muscle clip, index -1), the parameter map all -1, one empty
// mask slot per layer and the blend-source count of the controller's trees; null, with nothing
// left allocated, when an allocation fails.
AnimationSet* CreateAnimationSet(const ControllerConstant& constant, uint32_t clipCount, memory::Allocator& allocator);
// Frees the layer masks, each clip's maps (not its object references), the clips, the parameter
// map, the mask array, the value constant, the machine tables and the record; null is ignored.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);
} // namespace kinovo
