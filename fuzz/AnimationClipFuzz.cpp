// The animation clip from arbitrary bytes through the binary, byte-swapped and checked reads (curve
// lists, packed arrays, the muscle clip, bindings and events), then its time range and the firing
// of its events over intervals taken from the input with a counting receiver. Every array of the
// muscle clip must lie in the clip's blob blocks, the events must be in time order, no interval may
// fire an event more than twice, and the blocks may not take more than a bound of the input.
//
// Input: one mode byte, four interval bytes, then the clip's bytes. Mode bits 0-1: 0 binary, 1
// swapped, 2 checked, 3 checked in the other byte order; bit 2 reads under the flag that leaves the
// compressed rotation curves out. The interval bytes give from, to (each byte / 64 - 1 seconds) and
// two bytes of flags (bit 0 inclusive start, bit 1 backwards) for two firings.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

template <class T>
void RequireInside(const kinovo::memory::ChainedAllocator& blocks, const T* elements, uint32_t count)
{
    if (count == 0)
    {
        return;
    }
    Require(elements != nullptr && blocks.Contains(elements, size_t(count) * sizeof(T)));
    volatile T last = elements[count - 1];
    (void)last;
}

void CheckMuscleClip(const AnimationClip& clip)
{
    const ClipMuscleConstant* constant = const_cast<AnimationClip&>(clip).GetMuscleClipConstant();
    Require(constant != nullptr);
    const kinovo::memory::ChainedAllocator& blocks = clip.GetBlobAllocator();
    Require(blocks.Contains(constant, sizeof(*constant)));
    RequireInside(blocks, constant->m_ValueArrayDelta.begin(), constant->m_ValueArrayDelta.size);
    if (const Clip* data = constant->m_Clip.Get())
    {
        Require(blocks.Contains(data, sizeof(*data)));
        RequireInside(blocks, data->m_StreamedClip.data.begin(), data->m_StreamedClip.data.size);
        RequireInside(blocks, data->m_DenseClip.m_SampleArray.begin(), data->m_DenseClip.m_SampleArray.size);
        RequireInside(blocks, data->m_ConstantClip.data.begin(), data->m_ConstantClip.data.size);
        if (const ValueArrayConstant* values = data->m_Binding.Get())
        {
            Require(blocks.Contains(values, sizeof(*values)));
            RequireInside(blocks, values->m_ValueArray.begin(), values->m_ValueArray.size);
        }
    }
}

struct Counter
{
    size_t fired = 0;
};

bool Count(const AnimationEvent& event, Vorla::Component&, const AnimatorStateInfo*, const AnimatorClipInfo*,
           void* user)
{
    volatile size_t length = event.functionName.size();
    (void)length;
    ++static_cast<Counter*>(user)->fired;
    return true;
}

Vorla::Component* g_Animator = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<AnimationClip>("AnimationClip", kMemBaseObject);
    g_Animator = CreateGameObjectWithComponents("animated", "Transform", nullptr).GetTransform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const uint8_t* interval = data + 1;
    FuzzRecordStream stream(data + 5, size - 5);
    AnimationClip* clip = NewFuzzRecordObject<AnimationClip>(kMemBaseObject);
    Require(clip != nullptr);
    const uint32_t skip = (mode & 4) != 0 ? AnimationClip::kSkipCompressedRotationCurves : 0u;
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(FuzzRecordTree<AnimationClip>(), FuzzCheckedReadFlags(mode) | skip, stream);
        read.Transfer().TransferRoot(*clip, "AnimationClip");
    }
    else if ((mode & 3) == 1)
    {
        ReadFuzzSwapped(*clip, skip, stream);
    }
    else
    {
        ReadFuzzBinary(*clip, stream);
    }
    CheckMuscleClip(*clip);
    const AnimationClip::List<AnimationEvent>& events = clip->GetEvents();
    for (size_t i = 1; i < events.size(); ++i)
    {
        Require(!(events[i].time < events[i - 1].time));
    }
    clip->AfterLoad(0);
    const std::pair<float, float> range = clip->GetRange();
    Require(clip->GetRange() == range || std::isnan(range.first) || std::isnan(range.second));
    volatile bool human = clip->IsHumanMotion();
    volatile float speed = clip->GetApparentSpeed();
    (void)human;
    (void)speed;
    const float from = interval[0] / 64.0f - 1.0f;
    const float to = interval[1] / 64.0f - 1.0f;
    for (uint8_t flags : {interval[2], interval[3]})
    {
        Counter counter;
        const AnimatorClipInfo info{clip->GetInstanceID(), 1.0f};
        clip->FireAnimationEventsWith(&Count, &counter, *g_Animator, nullptr, &info, (flags & 1) != 0, (flags & 2) != 0,
                                      from, to);
        Require(counter.fired <= 2 * events.size());
    }
    const kinovo::memory::ChainedAllocator& blocks = clip->GetBlobAllocator();
    size_t total = 0;
    for (size_t i = 0; i < blocks.GetBlockCount(); ++i)
    {
        total += blocks.GetBlockCapacity(i);
    }
    Require(total <= 16 * (AnimationClip::kBlobBlockSize + 64) + 5 * size);
    DeleteObjectNow(clip);
    return 0;
}
