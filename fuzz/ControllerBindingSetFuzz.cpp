// Clips read from arbitrary bytes (the binary read, or the checked read when the mode byte's low bit
// is set), given twice with a small hand-built controller constant (two layers, one with a skeleton
// mask, and two parameters) to the controller binding set, which is then destroyed. Every curve map
// must hold an entry for each value of its kind in the set's value constant, each entry naming a
// value's curves within its clip's curves or "no curve"; every constant value must be one the clip
// holds, and the allocator must get back everything the set took.
//
// Input: one mode byte, then the clip's bytes.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

class CountingAllocator final : public kinovo::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++live;
        return inner.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override
    {
        live -= pointer != nullptr ? 1 : 0;
        inner.Deallocate(pointer);
    }

    long live = 0;
    kinovo::memory::KinovoAllocator inner{kMemAnimation};
};

kinovo::memory::ChainedAllocator g_Blob(4096);
const ControllerConstant* g_Controller = nullptr;

const ControllerConstant* MakeController()
{
    ControllerConstant* constant = CreateControllerConstant(g_Blob);
    Require(constant != nullptr && OffsetPtrArray::Resize(g_Blob, constant->m_LayerArray, 2));
    for (uint32_t i = 0; i < 2; ++i)
    {
        LayerConstant* layer = CreateBlobRecord<LayerConstant>(g_Blob);
        if (i == 1)
        {
            SkeletonMask* mask = CreateBlobRecord<SkeletonMask>(g_Blob);
            Require(OffsetPtrArray::Resize(g_Blob, mask->m_Data, 2));
            mask->m_Data[0] = SkeletonMaskElement{0, 1.0f};
            mask->m_Data[1] = SkeletonMaskElement{0x1234, 0.5f};
            layer->m_SkeletonMask.Set(mask);
        }
        constant->m_LayerArray[i].Set(layer);
    }
    ValueArrayConstant* values = CreateBlobRecord<ValueArrayConstant>(g_Blob);
    Require(OffsetPtrArray::Resize(g_Blob, values->m_ValueArray, 2));
    values->m_ValueArray[0] = ValueConstant{0, 0, kValueTypeFloat, 0};
    values->m_ValueArray[1] = ValueConstant{1, 0, kValueTypeFloat, 1};
    constant->m_Values.Set(values);
    return constant;
}

// `count` entries are read, so a shorter map shows as a read past its end.
void CheckMap(const uint16_t* map, uint64_t count, uint32_t width, uint64_t curves)
{
    for (uint64_t i = 0; map != nullptr && i < count; ++i)
    {
        Require(map[i] == kinovo::kNoClipCurve || map[i] + width <= curves);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<AnimationClip>("AnimationClip", kMemBaseObject);
    g_Controller = MakeController();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    FuzzRecordStream stream(data + 1, size - 1);
    AnimationClip* clip = NewFuzzRecordObject<AnimationClip>(kMemBaseObject);
    Require(clip != nullptr);
    ReadFuzzRecord(*clip, (data[0] & 1) != 0 ? 2 : 0, FuzzRecordTree<AnimationClip>(), "AnimationClip", stream);
    const PPtr<AnimationClip> clips[] = {PPtr<AnimationClip>(clip->GetInstanceID()),
                                         PPtr<AnimationClip>(clip->GetInstanceID())};
    uint32_t bound = 0;
    for (const GenericBinding& binding : clip->GetBindingConstant().genericBindings)
    {
        bound += binding.classID == 4 ? (binding.attribute == 2                               ? 4
                                         : (binding.attribute == 1 || binding.attribute == 3) ? 3
                                                                                              : 1)
                                      : 1;
    }
    std::set<uint32_t> constants;
    const ClipMuscleConstant* muscle = clip->GetMuscleClip();
    const uint64_t curves = muscle != nullptr ? kinovo::GetClipCurveCount(*muscle) : 0;
    if (const Clip* stored = muscle != nullptr ? muscle->m_Clip.Get() : nullptr)
    {
        for (float value : stored->m_ConstantClip.data)
        {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            constants.insert(bits);
        }
    }
    {
        CountingAllocator allocator;
        ControllerBindingSet* set = BuildControllerBindingSet(g_Controller, clips, allocator);
        Require(set != nullptr);
        const kinovo::AnimationSet& animationSet = *set->animationSet;
        // Each map is as long as the value constant's count of its kind.
        uint64_t kinds[11] = {};
        if (const ValueArrayConstant* values = animationSet.m_ValueConstant)
        {
            for (const ValueConstant& value : values->m_ValueArray)
            {
                kinds[value.m_Type < 11 ? value.m_Type : 10] += 1;
            }
        }
        Require(kinds[kValueTypeFloat] >= set->floatCount && kinds[kValueTypeInt] == set->objectReferenceCount);
        for (uint32_t i = 0; i < animationSet.m_ClipCount; ++i)
        {
            const kinovo::AnimationSetClip& entry = animationSet.m_Clips[i];
            if (entry.m_Clip == nullptr)
            {
                continue;
            }
            Require(bound <= 0xFFFF);
            CheckMap(entry.m_PositionCurves, kinds[kValueTypePosition], 3, curves);
            CheckMap(entry.m_RotationCurves, kinds[kValueTypeQuaternion], 4, curves);
            CheckMap(entry.m_ScaleCurves, kinds[kValueTypeScale], 3, curves);
            CheckMap(entry.m_FloatCurves, kinds[kValueTypeFloat], 1, curves);
            CheckMap(entry.m_ObjectReferenceCurves, kinds[kValueTypeInt], 1, curves);
        }
        for (uint64_t i = 0; i < set->constantValueCount; ++i)
        {
            uint32_t bits;
            std::memcpy(&bits, &set->constantValues[i], 4);
            Require(constants.count(bits) != 0);
        }
        DestroyControllerBindingSet(set, allocator);
        Require(allocator.live == 0);
    }
    DeleteObjectNow(clip);
    return 0;
}
