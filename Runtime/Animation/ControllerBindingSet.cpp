/*
 * Merges the bindings of all of a controller's clips into one list of values and works out, per
 * clip, which curve feeds each value. The build first picks the usable clips, then classes each
 * distinct binding as animated or constant, numbers the values per type, and fills the curve maps,
 * the value constant, the layer masks and the parameter links from those numbers. Later steps rely
 * on the order fixed by the earlier ones, so they cannot be swapped freely. The result owns its
 * binding arrays and the animation set, and is released with the destroy function and the same
 * allocator.
 */
#include "Runtime/Animation/ControllerBindingSet.h"

#include "Runtime/Animation/AnimationClassIDs.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/kinovo/WellKnownIds.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// A curve index above this cannot be told from "no curve" in a 16-bit map.
constexpr uint64_t kMaxClipCurveIndex = 0xFFFE;

// A binding's state only moves upwards while the clips are scanned. Once animated it stays so,
// whatever later clips hold.
enum UsageState : int32_t
{
    kNotSeen = 0,
    kConstantSoFar = 2,
    kAnimated = 3,
};

// What is known of one distinct binding across all clips. valueIndex counts within the value's own
// type and stays -1 for a binding without a slot; valueSize is the number of curves it takes. The
// constant array has room for a rotation, the largest value.
struct BindingUsage
{
    GenericBinding binding;
    int32_t valueType = kValueTypeNew;
    int32_t valueIndex = -1;
    int32_t valueSize = -1;
    int32_t state = kNotSeen;
    float constant[4] = {};
};

bool IsTransform(const GenericBinding& binding)
{
    return binding.classID == AnimationClassID::kTransform;
}

// Transforms first (their class counts as -1), by attribute then path; the rest by object-reference
// flag, custom type, path, script and attribute.
struct BindingOrder
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const int32_t classA = IsTransform(a) ? -1 : int32_t(a.classID);
        const int32_t classB = IsTransform(b) ? -1 : int32_t(b.classID);
        if (classA != classB)
        {
            return classA < classB;
        }
        if (classA == -1)
        {
            // Only attribute and path tell transforms apart. Bindings that compare equal here
            // share one usage entry, so clips animating the same property of the same object meet
            // in one value.
            if (a.attribute != b.attribute)
            {
                return a.attribute < b.attribute;
            }
            return a.path < b.path;
        }
        if (a.isPPtrCurve != b.isPPtrCurve)
        {
            return a.isPPtrCurve < b.isPPtrCurve;
        }
        if (a.customType != b.customType)
        {
            return a.customType < b.customType;
        }
        if (a.path != b.path)
        {
            return a.path < b.path;
        }
        if (a.script != b.script)
        {
            return a.script < b.script;
        }
        return a.attribute < b.attribute;
    }
};

// The floats of a transform value: 4 for a rotation, 3 for a position or scale, 1 otherwise.
uint32_t TransformValueSize(uint32_t kind)
{
    return kind == 2 ? 4 : (kind == 1 || kind == 3) ? 3 : 1;
}

// The curves a binding takes in its clip.
uint32_t CurveSpan(const GenericBinding& binding)
{
    // Curves lie in a clip in binding order, so the sum of the spans before a binding is its first
    // curve: after a position (3) and a rotation (4), a float binding starts at curve 7.
    return IsTransform(binding) ? TransformValueSize(binding.attribute) : 1;
}

template <class T>
T* CopyOut(const std::vector<T>& values, kinovo::memory::Allocator& allocator)
{
    // Null stands for an empty list as well as for a failed allocation, so the caller sets the
    // count from the pointer and not from the vector.
    if (values.empty())
    {
        return nullptr;
    }
    T* copy = static_cast<T*>(allocator.Allocate(values.size() * sizeof(T), 4));
    if (copy != nullptr)
    {
        std::memcpy(static_cast<void*>(copy), values.data(), values.size() * sizeof(T));
    }
    return copy;
}

uint16_t* NewCurveMap(uint32_t count, kinovo::memory::Allocator& allocator)
{
    if (count == 0)
    {
        return nullptr;
    }
    auto* map = static_cast<uint16_t*>(allocator.Allocate(size_t(count) * sizeof(uint16_t), 4));
    if (map != nullptr)
    {
        // Entries that no binding of the clip fills must read as having no curve, since a clip
        // rarely has a curve for every value of the controller.
        std::fill(map, map + count, kinovo::kNoClipCurve);
    }
    return map;
}

// The clip's muscle clip when it takes part: a loaded clip with one whose curves fit 16-bit maps.
const ClipMuscleConstant* TakingPart(const AnimationClip* clip)
{
    const ClipMuscleConstant* muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr;
    if (muscle == nullptr)
    {
        return nullptr;
    }
    uint64_t curves = 0;
    for (const GenericBinding& binding : clip->GetBindingConstant().genericBindings)
    {
        curves += CurveSpan(binding);
    }
    // 65535 curves are still accepted: their indices run from 0 to 65534, which leaves the last
    // 16-bit value free to mean no curve.
    if (curves > kMaxClipCurveIndex + 1)
    {
        const EngineString message =
            FormatString("The animation clip \"%s\" has %llu curves, more than a controller can address; it is left "
                         "out of the controller's bindings",
                         clip->GetName(), static_cast<unsigned long long>(curves));
        ErrorStringObject(message.c_str(), clip->GetInstanceID());
        return nullptr;
    }
    // The sampling kernels trust the clip data, so data read from a file is checked here, where a
    // controller first takes the clip.
    std::string reason;
    if (!kinovo::CheckClipData(*muscle, &reason))
    {
        const EngineString message =
            FormatString("The animation clip \"%s\" has broken curve data (%s); it is left out of the controller's "
                         "bindings",
                         clip->GetName(), reason.c_str());
        ErrorStringObject(message.c_str(), clip->GetInstanceID());
        return nullptr;
    }
    return muscle;
}
} // namespace

ControllerBindingSet* BuildControllerBindingSet(const ControllerConstant* constant,
                                                std::span<const PPtr<AnimationClip>> clips,
                                                kinovo::memory::Allocator& allocator)
{
    if (constant == nullptr)
    {
        return nullptr;
    }
    kinovo::AnimationSet* animationSet = kinovo::CreateAnimationSet(*constant, uint32_t(clips.size()), allocator);
    if (animationSet == nullptr)
    {
        return nullptr;
    }
    // The object references are handed over below as a raw array, so the set has to know the
    // distance from one to the next.
    animationSet->m_ObjectReferenceStride = int32_t(sizeof(InstanceID));

    // The clips taking part, on the stack while the list is small.
    TempArrayHolder clipHolder(clips.size() * sizeof(const AnimationClip*));
    auto* taking = static_cast<const AnimationClip**>(clipHolder.Get());
    for (size_t i = 0; i < clips.size() && i < animationSet->m_ClipCount; ++i)
    {
        // Cleared first because a clip that is left out skips the rest of the pass. The later
        // loops test this entry, and the clip keeps its position in the list, so the indices of
        // the others do not shift.
        taking[i] = nullptr;
        const auto* clip = dynamic_cast<const AnimationClip*>(DereferenceInstanceID(clips[i].GetInstanceID()));
        const ClipMuscleConstant* muscle = TakingPart(clip);
        if (muscle == nullptr)
        {
            continue;
        }
        kinovo::AnimationSetClip& entry = animationSet->m_Clips[i];
        // The entry points into the clip's own data, here and for the object references, and
        // copies nothing. The pointers hold only as long as the clip keeps that data in place.
        entry.m_Clip = muscle;
        entry.m_ClipIndex = int32_t(i);
        static_assert(sizeof(PPtr<Object>) == sizeof(InstanceID));
        // The cast reads the reference list as plain integers, which the size check above
        // supports: a PPtr takes no more room than its instance id.
        entry.m_ObjectReferences = reinterpret_cast<const int32_t*>(clip->GetBindingConstant().pptrCurveMapping.data());
        entry.m_ObjectReferenceCount = uint32_t(clip->GetBindingConstant().pptrCurveMapping.size());
        // A single mapped entry among the first seven, in any clip taking part, turns root motion
        // on for the whole set.
        for (uint32_t k = 0; k < 7; ++k)
        {
            animationSet->m_HasRootMotion = animationSet->m_HasRootMotion || muscle->m_IndexArray[k] != -1;
        }
        taking[i] = clip;
    }
    // The same bound as in the loop above, so the later loops only read entries of the list that
    // were set.
    const size_t clipCount = std::min<size_t>(clips.size(), animationSet->m_ClipCount);

    // Which values are constant: a transform binding whose curves lie in every clip's constant
    // part with the same values. Constant data outside a clip's array counts as animated.
    std::map<GenericBinding, BindingUsage, BindingOrder> usages;
    for (size_t i = 0; i < clipCount; ++i)
    {
        if (taking[i] == nullptr)
        {
            continue;
        }
        const Clip* data = taking[i]->GetMuscleClip()->m_Clip.Get();
        // Streamed and dense curves come first in a clip's curve numbering, the constant ones
        // after them. The sum is taken in 64 bits so that two large counts cannot wrap. Without
        // clip data all counts are 0 and every binding ends up animated.
        const uint64_t animatedCurves =
            data != nullptr ? uint64_t(data->m_StreamedClip.curveCount) + data->m_DenseClip.m_CurveCount : 0;
        const uint32_t constantCount = data != nullptr ? data->m_ConstantClip.data.size : 0;
        const float* constants = data != nullptr ? data->m_ConstantClip.data.begin() : nullptr;
        uint64_t c = 0;
        for (const GenericBinding& binding : taking[i]->GetBindingConstant().genericBindings)
        {
            const uint32_t n = CurveSpan(binding);
            BindingUsage& usage = usages[binding];
            usage.binding = binding;
            // The first test also guards the subtraction in the last one. With 10 animated curves
            // and 5 constants, a position at curve 10 fits (0 + 3 <= 5) and may be constant, while
            // a rotation at curve 13 does not (3 + 4 > 5) and counts as animated. Bindings other
            // than transforms always count as animated.
            if (c < animatedCurves || !IsTransform(binding) || c - animatedCurves + n > constantCount)
            {
                usage.state = kAnimated;
            }
            else
            {
                const float* values = constants + (c - animatedCurves);
                if (usage.state == kNotSeen)
                {
                    usage.state = kConstantSoFar;
                    // The first clip that lists the binding sets the values the others are
                    // compared with. Clips that do not list it leave its state alone.
                    std::memcpy(usage.constant, values, n * sizeof(float));
                }
                else if (usage.state == kConstantSoFar && std::memcmp(usage.constant, values, n * sizeof(float)) != 0)
                {
                    usage.state = kAnimated;
                }
            }
            c += n;
        }
    }

    // Points into the map's nodes, which stay in place because nothing is inserted from here on.
    std::vector<BindingUsage*> ordered;
    ordered.reserve(usages.size());
    // Animated bindings come first, constant ones after them, each group in map order. Only
    // transforms can be constant, so the second pass adds nothing else. The split point in the
    // transform list is later stored as a single count.
    for (int32_t state : {int32_t(kAnimated), int32_t(kConstantSoFar)})
    {
        for (auto& [binding, usage] : usages)
        {
            if (usage.state == state)
            {
                ordered.push_back(&usage);
            }
        }
    }

    int32_t positions = 0;
    int32_t rotations = 0;
    int32_t scales = 0;
    int32_t references = 0;
    int32_t floats = 0;
    // Transforms of another attribute keep the float type in the value constant (see below).
    int32_t otherTransforms = 0;
    // Numbers the values of each type from 0 in list order. With two animated positions and a
    // constant one, the constant one gets position index 2. The lists built below walk the same
    // order, so a float's or reference's index is also its place in its binding list.
    for (BindingUsage* usage : ordered)
    {
        const GenericBinding& b = usage->binding;
        if (IsTransform(b))
        {
            switch (b.attribute)
            {
                case 1:
                    usage->valueType = kValueTypePosition;
                    usage->valueIndex = positions++;
                    break;
                case 2:
                    usage->valueType = kValueTypeQuaternion;
                    usage->valueIndex = rotations++;
                    break;
                case 3:
                    usage->valueType = kValueTypeScale;
                    usage->valueIndex = scales++;
                    break;
                default:
                    // Such a transform gets no slot and so no curve map, but is counted so that
                    // the float maps can be made large enough for it.
                    usage->valueType = kValueTypeNew;
                    usage->valueIndex = -1;
                    ++otherTransforms;
                    break;
            }
            usage->valueSize = int32_t(CurveSpan(b));
        }
        else if (b.isPPtrCurve != 0)
        {
            usage->valueType = kValueTypeInt;
            usage->valueIndex = references++;
            usage->valueSize = 1;
        }
        else if (IsAnimatorMotionBinding(b))
        {
            // Animator motion curves get no value of their own. The size of 1 still matters,
            // because the mapping below has to step over their curve.
            usage->valueType = kValueTypeNew;
            usage->valueIndex = -1;
            usage->valueSize = 1;
        }
        else
        {
            usage->valueType = kValueTypeFloat;
            usage->valueIndex = floats++;
            usage->valueSize = 1;
        }
    }
    std::vector<GenericBinding> floatBindings;
    std::vector<GenericBinding> referenceBindings;
    std::vector<TransformBinding> transformBindings;
    std::vector<float> constantValues;
    uint64_t animatedTransforms = 0;
    for (BindingUsage* usage : ordered)
    {
        const GenericBinding& b = usage->binding;
        if (IsTransform(b))
        {
            transformBindings.push_back(TransformBinding{b.path, b.attribute});
            if (usage->state == kAnimated)
            {
                // The length of the list so far. As animated transforms precede the constant ones,
                // the last assignment leaves the number of leading entries that are animated.
                animatedTransforms = transformBindings.size();
            }
            else
            {
                // Packed without gaps in the order of the constant transforms: a position followed
                // by a rotation gives 7 floats, the rotation starting at 3. Relies on valueSize
                // from the loop above.
                constantValues.insert(constantValues.end(), usage->constant, usage->constant + usage->valueSize);
            }
        }
        else if (b.isPPtrCurve != 0)
        {
            referenceBindings.push_back(b);
        }
        else if (!IsAnimatorMotionBinding(b))
        {
            floatBindings.push_back(b);
        }
    }

    // Each clip's curve maps, and the curves it has to sample. The evaluation reads a map for every
    // value of its kind in the value constant, so the float map also covers the float-typed
    // transforms of another attribute, which no curve feeds.
    for (size_t i = 0; i < clipCount; ++i)
    {
        if (taking[i] == nullptr)
        {
            continue;
        }
        kinovo::AnimationSetClip& entry = animationSet->m_Clips[i];
        entry.m_PositionCurves = NewCurveMap(uint32_t(positions), allocator);
        entry.m_RotationCurves = NewCurveMap(uint32_t(rotations), allocator);
        entry.m_ScaleCurves = NewCurveMap(uint32_t(scales), allocator);
        entry.m_FloatCurves = NewCurveMap(uint32_t(floats + otherTransforms), allocator);
        entry.m_ObjectReferenceCurves = NewCurveMap(uint32_t(references), allocator);
        // A clip read from a file may list more bindings than it has curves; those past its curves
        // stay unmapped, so the evaluation never reads past the clip's curves.
        const uint64_t clipCurves = kinovo::GetClipCurveCount(*entry.m_Clip);
        // Index of the current binding's first curve. It counts the same spans that were summed
        // when the clip was accepted, so it stays within 16 bits.
        uint32_t k = 0;
        uint32_t lastAnimated = 0;
        for (const GenericBinding& binding : taking[i]->GetBindingConstant().genericBindings)
        {
            // Cannot miss: the bindings of every clip taking part were entered in the scan above.
            const BindingUsage& usage = usages.at(binding);
            uint16_t* map = nullptr;
            switch (usage.valueType)
            {
                case kValueTypePosition:
                    map = entry.m_PositionCurves;
                    break;
                case kValueTypeQuaternion:
                    map = entry.m_RotationCurves;
                    break;
                case kValueTypeScale:
                    map = entry.m_ScaleCurves;
                    break;
                case kValueTypeFloat:
                    map = entry.m_FloatCurves;
                    break;
                case kValueTypeInt:
                    map = entry.m_ObjectReferenceCurves;
                    break;
                default:
                    break;
            }
            // The whole value must lie within the clip. With 5 curves, a position at 0 is mapped
            // (0 + 3 <= 5), but a rotation at 3 is not (3 + 4 > 5). A map that could not be
            // allocated is passed over too.
            if (map != nullptr && uint64_t(k) + uint32_t(usage.valueSize) <= clipCurves)
            {
                // Holds the first curve of the value; its other components follow directly. If a
                // clip lists the same binding twice, the later one wins.
                map[usage.valueIndex] = uint16_t(k);
            }
            k += uint32_t(usage.valueSize);
            // The state is that of the whole controller, so a curve that is constant in this clip
            // but animated in another still counts as one to sample. Constant bindings after the
            // last animated one do not extend the range.
            if (usage.state == kAnimated)
            {
                lastAnimated = k;
            }
        }
        int64_t curveCount = lastAnimated;
        for (int32_t index : entry.m_Clip->m_IndexArray)
        {
            // Muscle curves must be sampled as well, even past the last animated binding. An entry
            // of -1 gives 0 and changes nothing; 64 bits keep the addition from overflowing for
            // the largest index.
            curveCount = std::max<int64_t>(curveCount, int64_t(index) + 1);
        }
        entry.m_CurveCount = int32_t(std::min<int64_t>(curveCount, INT32_MAX));
    }

    // The value constant: floats, then object references, then transforms.
    const uint32_t valueCount = uint32_t(floatBindings.size() + referenceBindings.size() + transformBindings.size());
    ValueArrayConstant* values = kinovo::CreateValueArrayConstant(kValueTypeFloat, valueCount, allocator);
    animationSet->m_ValueConstant = values;
    // Filled only when the array has exactly the expected size, since the writes below go by
    // position. Otherwise this whole block, with the layer masks and the gravity index, is skipped
    // and the build goes on.
    if (values != nullptr && values->m_ValueArray.size == valueCount)
    {
        uint32_t at = 0;
        for (size_t i = 0; i < floatBindings.size(); ++i, ++at)
        {
            // The position in the table runs over all types, while the last field counts within
            // the type. With 2 floats and 1 reference, the reference sits at position 2 with index
            // 0, and the transforms start at 3.
            values->m_ValueArray[at] = ValueConstant{floatBindings[i].attribute, 0, kValueTypeFloat, uint32_t(i)};
        }
        for (size_t i = 0; i < referenceBindings.size(); ++i, ++at)
        {
            values->m_ValueArray[at] = ValueConstant{referenceBindings[i].attribute, 0, kValueTypeInt, uint32_t(i)};
        }
        // Counts positions, rotations and scales again, in the same order as the value indices
        // were given out, so both numberings agree and the curve maps fit these entries. Slot 0 is
        // not used.
        uint32_t kindIndex[4] = {0, 0, 0, 0};
        for (const TransformBinding& transform : transformBindings)
        {
            ValueConstant& entry = values->m_ValueArray[at];
            if (transform.kind >= 1 && transform.kind <= 3)
            {
                const uint32_t types[4] = {0, kValueTypePosition, kValueTypeQuaternion, kValueTypeScale};
                entry = ValueConstant{transform.path, 0, types[transform.kind], kindIndex[transform.kind]++};
            }
            // Steps on for other attributes as well: their entry keeps what it was created with,
            // and the following transforms stay in line with the binding list.
            ++at;
        }

        // Layer masks: every value without a skeleton mask; floats always; a transform only through
        // a mask element of weight above 0 on its path (or any such element for the root).
        for (uint32_t layer = 0; layer < animationSet->m_LayerCount; ++layer)
        {
            ValueArrayMask* mask = kinovo::CreateValueArrayMask(*values, allocator);
            animationSet->m_LayerMasks[layer] = mask;
            const LayerConstant* layerConstant = constant->m_LayerArray[layer].Get();
            const SkeletonMask* skeletonMask = layerConstant != nullptr ? layerConstant->m_SkeletonMask.Get() : nullptr;
            for (uint32_t e = 0; mask != nullptr && e < valueCount; ++e)
            {
                const ValueConstant& value = values->m_ValueArray[e];
                bool pass =
                    skeletonMask == nullptr || skeletonMask->m_Data.size == 0 || value.m_Type == kValueTypeFloat;
                // Without a skeleton mask the value already passes, so the loop condition never
                // reads through the null pointer. The search stops at the first element that lets
                // the value through.
                for (uint32_t m = 0; !pass && m < skeletonMask->m_Data.size; ++m)
                {
                    const SkeletonMaskElement& element = skeletonMask->m_Data[m];
                    pass = element.m_Weight > 0.0f && (element.m_PathHash == value.m_ID || value.m_ID == 0);
                }
                uint32_t count = 0;
                bool* flags = nullptr;
                switch (value.m_Type)
                {
                    case kValueTypeFloat:
                        count = mask->m_FloatCount;
                        flags = mask->m_FloatValues.Get();
                        break;
                    case kValueTypeInt:
                        count = mask->m_IntCount;
                        flags = mask->m_IntValues.Get();
                        break;
                    case kValueTypePosition:
                        count = mask->m_PositionCount;
                        flags = mask->m_PositionValues.Get();
                        break;
                    case kValueTypeQuaternion:
                        count = mask->m_QuaternionCount;
                        flags = mask->m_QuaternionValues.Get();
                        break;
                    case kValueTypeScale:
                        count = mask->m_ScaleCount;
                        flags = mask->m_ScaleValues.Get();
                        break;
                    default:
                        break;
                }
                // A transform of another attribute keeps the float type with its position as index,
                // which may lie past the float flags.
                if (flags != nullptr && value.m_Index < count)
                {
                    flags[value.m_Index] = pass;
                }
            }
        }

        const int32_t gravity = kinovo::FindValueIndex(values, kinovo::GetValueTypeId(kinovo::kGravityWeightId));
        // The lookup gives a position in the whole table; what is stored is the entry's index
        // within its type, or -1 when no such value is animated.
        animationSet->m_GravityWeightIndex =
            gravity >= 0 ? int32_t(values->m_ValueArray[uint32_t(gravity)].m_Index) : -1;
    }

    // Animated controller parameters: the float that drives each.
    const ValueArrayConstant* parameters = constant->m_Values.Get();
    for (size_t i = 0; i < floatBindings.size(); ++i)
    {
        if (floatBindings[i].classID != AnimationClassID::kAnimator)
        {
            continue;
        }
        // The float's attribute is looked up among the ids of the controller's parameters. An
        // animator float that matches none stays an ordinary value and gets no link.
        const int32_t parameter = kinovo::FindValueIndex(parameters, floatBindings[i].attribute);
        if (parameter >= 0 && uint32_t(parameter) < animationSet->m_ParameterCount)
        {
            // The index into the float bindings is also the float's value index, as both follow
            // the same order.
            animationSet->m_ParameterToFloat[parameter] = int32_t(i);
        }
    }

    void* memory = allocator.Allocate(sizeof(ControllerBindingSet), 8);
    if (memory == nullptr)
    {
        // Nothing else taken from the allocator needs releasing at this point: the binding lists
        // are still in vectors that free themselves.
        kinovo::DestroyAnimationSet(animationSet, allocator);
        return nullptr;
    }
    auto* set = new (memory) ControllerBindingSet{};
    set->floatBindings = CopyOut(floatBindings, allocator);
    // A failed copy does not fail the build. The list then counts as empty, so a null array never
    // comes with a count above 0.
    set->floatCount = set->floatBindings != nullptr ? floatBindings.size() : 0;
    set->objectReferenceBindings = CopyOut(referenceBindings, allocator);
    set->objectReferenceCount = set->objectReferenceBindings != nullptr ? referenceBindings.size() : 0;
    set->transformBindings = CopyOut(transformBindings, allocator);
    set->transformCount = set->transformBindings != nullptr ? transformBindings.size() : 0;
    // Drops to 0 along with the transform count when that copy failed, so the animated part never
    // exceeds the list.
    set->animatedTransformCount = std::min<uint64_t>(animatedTransforms, set->transformCount);
    set->constantValues = CopyOut(constantValues, allocator);
    set->constantValueCount = set->constantValues != nullptr ? constantValues.size() : 0;
    set->animationSet = animationSet;
    return set;
}

void DestroyControllerBindingSet(ControllerBindingSet* set, kinovo::memory::Allocator& allocator)
{
    if (set == nullptr)
    {
        return;
    }
    allocator.Deallocate(set->floatBindings);
    allocator.Deallocate(set->objectReferenceBindings);
    allocator.Deallocate(set->transformBindings);
    allocator.Deallocate(set->constantValues);
    kinovo::DestroyAnimationSet(set->animationSet, allocator);
    // Has to be last, since the calls above still read their pointers from the set.
    allocator.Deallocate(set);
}
