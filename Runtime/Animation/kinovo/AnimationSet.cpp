#include "Runtime/Animation/kinovo/AnimationSet.h"

#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"

#include <new>

namespace kinovo
{
namespace
{
template <class T>
T* AllocateArray(memory::Allocator& allocator, uint32_t count, size_t alignment)
{
    if (count == 0)
    {
        return nullptr;
    }
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignment);
    if (memory == nullptr)
    {
        return nullptr;
    }
    T* elements = static_cast<T*>(memory);
    for (uint32_t i = 0; i < count; ++i)
    {
        new (elements + i) T();
    }
    return elements;
}
} // namespace

AnimationSet* CreateAnimationSet(const ControllerConstant& constant, uint32_t clipCount, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AnimationSet), 8);
    if (memory == nullptr)
    {
        return nullptr;
    }
    auto* set = new (memory) AnimationSet();
    set->m_LayerCount = constant.m_LayerArray.size;
    set->m_ClipCount = clipCount;
    set->m_Clips = AllocateArray<AnimationSetClip>(allocator, clipCount, 8);
    const ValueArrayConstant* parameters = constant.m_Values.Get();
    set->m_ParameterCount = parameters != nullptr ? parameters->m_ValueArray.size : 0;
    set->m_ParameterToFloat = AllocateArray<int32_t>(allocator, set->m_ParameterCount, 4);
    for (uint32_t i = 0; set->m_ParameterToFloat != nullptr && i < set->m_ParameterCount; ++i)
    {
        set->m_ParameterToFloat[i] = -1;
    }
    set->m_LayerMasks = AllocateArray<ValueArrayMask*>(allocator, set->m_LayerCount, 8);
    // What could not be had counts as none.
    set->m_ClipCount = set->m_Clips != nullptr ? clipCount : 0;
    set->m_ParameterCount = set->m_ParameterToFloat != nullptr ? set->m_ParameterCount : 0;
    set->m_LayerCount = set->m_LayerMasks != nullptr ? set->m_LayerCount : 0;
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; set->m_Clips != nullptr && i < set->m_ClipCount; ++i)
    {
        AnimationSetClip& clip = set->m_Clips[i];
        for (uint16_t* map : {clip.m_PositionCurves, clip.m_RotationCurves, clip.m_ScaleCurves, clip.m_FloatCurves,
                              clip.m_ObjectReferenceCurves})
        {
            allocator.Deallocate(map);
        }
    }
    allocator.Deallocate(set->m_Clips);
    allocator.Deallocate(set->m_ParameterToFloat);
    for (uint32_t i = 0; set->m_LayerMasks != nullptr && i < set->m_LayerCount; ++i)
    {
        DestroyValueArrayMask(set->m_LayerMasks[i], allocator);
    }
    allocator.Deallocate(set->m_LayerMasks);
    DestroyValueArrayConstant(set->m_ValueConstant, allocator);
    allocator.Deallocate(set);
}
} // namespace kinovo
