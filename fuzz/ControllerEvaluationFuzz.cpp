// A controller constant and two muscle clips from arbitrary bytes through the binary read; when the
// constant passes validation, the clips that pass the clip data check (the others count as missing)
// are bound over a generic animator without avatar and over the humanoid test rig, and each is
// evaluated for 20 frames with random delta times, parameters and play requests, running the
// humanoid passes as well. Nothing may be allocated while evaluating, and every output value, the
// root motion and the avatar transform must stay finite. Clips whose numbers pass 1e4 in size are
// left out by the target, not by the engine: finite values that large may overflow in a blend.
//
// Input: one mode byte (bits 0-3: the controller's clip count), a 16-bit little-endian length and
// that many bytes of controller constant, a 16-bit length and the first clip's bytes, then the
// second clip's bytes.
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/ControllerConstantValidation.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Animation/ValueArray.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/ClipSampling.h"
#include "Runtime/Animation/kinovo/ControllerEvaluation.h"
#include "Runtime/Animation/kinovo/ControllerInputBindings.h"
#include "Runtime/Animation/kinovo/EvaluationRecords.h"
#include "Runtime/Animation/kinovo/HumanPasses.h"
#include "Runtime/Animation/kinovo/StateMachine.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Animation/tests/HumanRig.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Splits the input into three byte ranges, reads them as one controller constant and two clips,
// and evaluates an accepted controller twice, first with no avatar passed in and then over the
// humanoid rig. ReadRecord fills the records, validation and the clip filters decide what goes on,
// and Evaluate binds the records and runs the passes frame by frame. One Random, seeded from the
// whole input, serves both evaluations, so the second depends on how many numbers the first drew.
// A failed Require prints its caller's line, taken through the default argument, and aborts, which
// the fuzzer reports as a crash.
void Require(bool holds, int line = __builtin_LINE())
{
    if (!holds)
    {
        std::fprintf(stderr, "ControllerEvaluationFuzz: check at line %d failed\n", line);
        std::abort();
    }
}

// Counts every request, so that the evaluation can be seen to make none.
class CountingAllocator final : public kinovo::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++requests;
        return chain.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override
    {
        // Frees count as well, so a temporary that is taken and returned within one frame raises
        // the total by two instead of cancelling out.
        ++requests;
        chain.Deallocate(pointer);
    }

    // Public so that Evaluate can take its setup memory straight from the chain, past the counter.
    kinovo::memory::ChainedAllocator chain{4096};
    size_t requests = 0;
};

// A deterministic generator: the input bytes are folded into the state by xor and multiply, and
// Next steps it by xor-shifts. The same input gives the same draws, so a failing input can be
// replayed.
class Random
{
public:
    Random(const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            m_State = (m_State ^ data[i]) * 1099511628211ull;
        }
    }

    uint32_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 7;
        m_State ^= m_State << 17;
        return uint32_t(m_State >> 16);
    }

    // Both ends can be reached: Next() % 65536 lies in 0 to 65535 and is divided by 65535, so with
    // bounds -2 and 2 a draw of 0 gives -2 and a draw of 65535 gives 2.
    float Uniform(float low, float high) { return low + (high - low) * float(Next() % 65536) / 65535.0f; }

private:
    uint64_t m_State = 1469598103934665603ull;
};

// Reads one record from raw bytes, with the allocator attached to the transfer for the length of
// the read. False means the read stopped; the record then keeps whatever was filled in before, and
// the caller decides whether it can still be used.
template <class T>
bool ReadRecord(const uint8_t* data, size_t size, T& record, kinovo::memory::Allocator& allocator)
{
    FuzzRecordStream stream(data, size);
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    TransferAllocatorScope scope(transfer, &allocator);
    transfer.GetCachedReader().InitRead(stream.Cacher(), 0, stream.Length());
    record.Transfer(transfer);
    transfer.GetCachedReader().End();
    return !OffsetPtrArray::ReadStopped(transfer);
}

// NaN and infinity fail too, because a comparison with NaN is false, so callers need no separate
// finite test.
bool Small(float value)
{
    return std::fabs(value) <= 1e4f;
}

bool SmallAll(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (!Small(values[i]))
        {
            return false;
        }
    }
    return true;
}

// Reads four floats onward from each x, which relies on x, y, z and w lying next to each other in
// t, q and s.
bool SmallXform(const xform& x)
{
    return SmallAll(&x.t.x, 4) && SmallAll(&x.q.x, 4) && SmallAll(&x.s.x, 4);
}

// Every number of a clip that passed the clip check within 1e4 (the closing frame's infinite time
// aside).
bool SmallClip(const ClipMuscleConstant& clip)
{
    // Needs a clip whose m_Clip is set; the caller tests that before calling.
    const Clip& data = *clip.m_Clip;
    const BlobArray<uint32_t>& words = data.m_StreamedClip.data;
    // The words are frames laid end to end: one word that is skipped, a key count, then five words
    // a key. A frame with two keys takes 2 + 2 * 5 = 12 words, so the next starts 12 words on.
    // Both loops test the remaining size, so a short tail ends the walk instead of being read
    // past.
    for (uint32_t at = 0; at + 2 <= words.size;)
    {
        const uint32_t keys = words[at + 1];
        at += 2;
        for (uint32_t k = 0; k < keys && at + 5 <= words.size; ++k, at += 5)
        {
            float c[4];
            // The last four words of a key are the bits of floats, and memcpy reads them as such
            // without breaking the aliasing rules.
            std::memcpy(c, &words[at + 1], sizeof(c));
            if (!SmallAll(c, 4))
            {
                return false;
            }
        }
    }
    if (!SmallAll(data.m_DenseClip.m_SampleArray.begin(), data.m_DenseClip.m_SampleArray.size) ||
        !SmallAll(data.m_ConstantClip.data.begin(), data.m_ConstantClip.data.size) ||
        !Small(data.m_DenseClip.m_SampleRate) || !Small(data.m_DenseClip.m_BeginTime))
    {
        return false;
    }
    for (const ValueDelta& delta : clip.m_ValueArrayDelta)
    {
        if (!Small(delta.m_Start) || !Small(delta.m_Stop))
        {
            return false;
        }
    }
    const float numbers[] = {clip.m_StartTime, clip.m_StopTime, clip.m_CycleOffset, clip.m_OrientationOffsetY,
                             clip.m_Level};
    bool small = SmallAll(numbers, 5) && SmallXform(clip.m_StartX) && SmallXform(clip.m_LeftFootStartX) &&
                 SmallXform(clip.m_RightFootStartX) && SmallXform(clip.m_DeltaPose.m_RootX) &&
                 SmallAll(clip.m_DeltaPose.m_DoFArray.begin(), HumanPose::kDoFCount);
    for (const HumanGoal& goal : clip.m_DeltaPose.m_GoalArray)
    {
        small = small && SmallXform(goal.m_X);
    }
    return small;
}

bool Finite(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// A set of 4 floats and 2 positions over the clips, each value bound to the clip curve of its
// number when the clip has that many curves.
kinovo::AnimationSet* MakeSet(const ControllerConstant& controller, const std::vector<const ClipMuscleConstant*>& clips,
                              ValueArrayConstant& values, kinovo::memory::Allocator& allocator)
{
    kinovo::AnimationSet* set = kinovo::CreateAnimationSet(controller, uint32_t(clips.size()), allocator);
    Require(set != nullptr);
    set->m_ValueConstant = &values;
    set->m_ObjectReferenceStride = 4;
    for (uint32_t i = 0; i < clips.size(); ++i)
    {
        // A missing clip leaves its entry as CreateAnimationSet made it, and the later clips keep
        // their numbers.
        if (clips[i] == nullptr)
        {
            continue;
        }
        kinovo::AnimationSetClip& entry = set->m_Clips[i];
        entry.m_Clip = clips[i];
        entry.m_ClipIndex = int32_t(i);
        const uint32_t curves = kinovo::GetClipCurveCount(*clips[i]);
        entry.m_CurveCount = int32_t(curves);
        entry.m_FloatCurves = static_cast<uint16_t*>(allocator.Allocate(4 * sizeof(uint16_t), 4));
        entry.m_PositionCurves = static_cast<uint16_t*>(allocator.Allocate(2 * sizeof(uint16_t), 4));
        for (uint32_t f = 0; f < 4; ++f)
        {
            entry.m_FloatCurves[f] = f < curves ? uint16_t(f) : kinovo::kNoClipCurve;
        }
        for (uint32_t p = 0; p < 2; ++p)
        {
            // A position needs three neighbouring curves. With 5 curves, position 0 starts at
            // curve 0 but position 1 would need curves 3 to 5 and gets kNoClipCurve; with 6 it
            // starts at curve 3. The floats above use the same curves, so one curve can feed both
            // kinds.
            entry.m_PositionCurves[p] = 3 * p + 3 <= curves ? uint16_t(3 * p) : kinovo::kNoClipCurve;
        }
        // One clip with a curve in slot 6 turns root motion on for the whole set; the seed clip
        // with dense curves fills that slot with its motion Q.w.
        set->m_HasRootMotion = set->m_HasRootMotion || clips[i]->m_IndexArray[6] != -1;
    }
    return set;
}

void Evaluate(const ControllerConstant& controller, const std::vector<const ClipMuscleConstant*>& clips,
              AvatarConstant* avatar, Random& random)
{
    CountingAllocator allocator;
    kinovo::memory::ChainedAllocator& blob = allocator.chain;
    ValueArrayConstant* values = kinovo::CreateValueArrayConstant(kValueTypeFloat, 6, blob);
    for (uint32_t i = 0; i < 6; ++i)
    {
        // Indices count within a type: values 0 to 3 are floats 0 to 3, and values 4 and 5 are
        // positions 0 and 1. All six were created as floats, so the types must be set before the
        // default value array is made from them.
        values->m_ValueArray[i].m_ID = 500 + i;
        values->m_ValueArray[i].m_Type = i < 4 ? kValueTypeFloat : kValueTypePosition;
        values->m_ValueArray[i].m_Index = i < 4 ? i : i - 4;
    }
    ValueArray* defaults = kinovo::CreateValueArray(*values, blob);
    kinovo::AnimationSet* set = MakeSet(controller, clips, *values, blob);
    if (avatar == nullptr)
    {
        avatar = CreateAvatarConstant(blob);
    }
    // One flag a layer, all set. The binding holds a bare pointer to them, so the vector has to
    // live through the last frame.
    std::vector<uint8_t> flags(controller.m_LayerArray.size, 1);
    ControllerInputBindings binding{values, defaults, nullptr, flags.data(), avatar, &controller, set};
    kinovo::EvaluationBindingInput input;
    input.avatar = avatar;
    input.hasTransformHierarchy = false;
    input.bindings = &binding;
    kinovo::EvaluationRecords records;
    // Binding goes through the counting allocator, unlike the setup above, so the records are tied
    // to the counter that the frames are checked against.
    Require(kinovo::BindEvaluationRecords(input, records, allocator));
    kinovo::AvatarInput& avatarInput = *records.m_AvatarInput;
    kinovo::ControllerMemory& memory = *records.m_AvatarMemory->m_ControllerMemory;
    // A controller without parameters has no parameter values.
    ValueArray none;
    ValueArray& parameters = memory.m_Values.Get() != nullptr ? *memory.m_Values : none;
    for (int frame = 0; frame < 20; ++frame)
    {
        for (uint32_t i = 0; i < parameters.m_FloatCount; ++i)
        {
            parameters.m_FloatValues[i] = random.Uniform(-2.0f, 2.0f);
        }
        for (uint32_t i = 0; i < parameters.m_BoolCount; ++i)
        {
            parameters.m_BoolValues[i] = random.Next() % 2 == 0;
        }
        // About one frame in eight asks for a play. The draw comes first and is used up even when
        // the other tests fail; the layer count is tested before it serves as a divisor below.
        if (random.Next() % 8 == 0 && controller.m_LayerArray.size > 0 && avatarInput.m_PlayRequests != nullptr)
        {
            const uint32_t layer = random.Next() % controller.m_LayerArray.size;
            const uint32_t machine = controller.m_LayerArray[layer]->m_StateMachineIndex;
            if (machine < memory.m_StateMachineCount)
            {
                const StateMachineConstant& constant = *controller.m_StateMachineArray[machine];
                const uint32_t states = constant.m_StateConstantArray.size;
                // Braced initialization evaluates left to right, so the draws keep a fixed order,
                // which function arguments would not promise. A machine without states gets a
                // random id, and the test also keeps the modulo from dividing by zero.
                avatarInput.m_PlayRequests[layer] = kinovo::PlayRequest{
                    states > 0 ? constant.m_StateConstantArray[random.Next() % states]->m_FullPathID : random.Next(),
                    random.Uniform(-1.0f, 2.0f), random.Uniform(0.0f, 1.0f), random.Uniform(0.0f, 1.0f), 0.0f};
                // Requests are stored by layer but this mark by state machine, so the two indices
                // must not be mixed up.
                memory.m_StateMachineMemory.Get()[machine]->m_ActiveGotoState = 1;
            }
        }
        // About one frame in five has a delta time of exactly 0, which would expose a division by
        // it as a value that is not finite.
        avatarInput.m_DeltaTime = random.Next() % 5 == 0 ? 0.0f : random.Uniform(0.0f, 0.1f);
        avatarInput.m_StabilizeFeet = random.Next() % 2;
        avatarInput.m_LinearVelocityBlending = random.Next() % 2;
        memory.m_FirstEval = frame == 0 ? 1 : 2;
        // Taken after the frame's inputs are written and right before the passes, so the
        // comparison below covers the passes alone.
        const size_t before = allocator.requests;
        kinovo::AvatarOutput& output = *records.m_AvatarOutput;
        kinovo::AvatarMemory& avatarMemory = *records.m_AvatarMemory;
        kinovo::AvatarWorkspace& workspace = *records.m_AvatarWorkspace;
        // The passes share output, memory and workspace, so their order carries data: state
        // machines first, then the controller's values, then root motion on the avatar transform,
        // and the humanoid passes last.
        kinovo::EvaluateStateMachines(*avatar, avatarInput, output, avatarMemory, workspace, &controller, *set);
        kinovo::EvaluateController(binding, avatarInput, output, avatarMemory, workspace, *records.m_ClipMemories);
        if (records.m_RootMotion)
        {
            kinovo::ApplyRootMotionToAvatarX(*avatar, output, avatarMemory);
        }
        kinovo::EvaluateHumanPrePass(*avatar, avatarInput, output, avatarMemory, workspace, &controller);
        kinovo::EvaluateHumanIKPass(*avatar, output, avatarMemory, workspace, &controller, true);
        kinovo::WriteHumanSkeletonPose(*avatar, output, avatarMemory, workspace);
        // Cleared after every frame, so the value left by binding is seen by frame 0 only. The
        // flag of the controller memory is a separate one, set to 1 and then 2 above.
        avatarMemory.m_FirstEval = 0;
        Require(allocator.requests == before);
        for (uint32_t i = 0; i < output.m_Values->m_FloatCount; ++i)
        {
            Require(std::isfinite(output.m_Values->m_FloatValues[i]));
        }
        for (uint32_t i = 0; i < output.m_Values->m_PositionCount; ++i)
        {
            Require(Finite(output.m_Values->m_PositionValues[i]));
        }
        if (output.m_MotionOutput != nullptr)
        {
            Require(Finite(output.m_MotionOutput->m_Velocity) && Finite(output.m_MotionOutput->m_AngularVelocity));
        }
        Require(Finite(avatarMemory.m_AvatarX.t) && Finite(avatarMemory.m_AvatarX.q));
    }
    // The records go back through the allocator that bound them; the avatar made here, the values
    // and the set belong to the chain and go with it on return.
    kinovo::UnbindEvaluationRecords(records, allocator);
}

AvatarConstant* HumanoidAvatar(kinovo::fixtures::HumanRig& rig, kinovo::memory::Allocator& allocator)
{
    AvatarConstantParts parts;
    parts.skeleton = &rig.GetSkeleton();
    parts.skeletonPose = &rig.GetDefaultPose();
    parts.defaultPose = &rig.GetDefaultPose();
    parts.human = &rig.GetHuman();
    return CreateAvatarConstant(parts, allocator);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The initializer of a local static runs once, so the callbacks run for the first input only.
    // The observer does nothing with the serialization reports it is handed.
    static const bool started = []
    {
        RunInitCallbacks();
        SetSerializeReportObserver([](const char*, int32_t, void*) {}, nullptr);
        return true;
    }();
    (void)started;
    if (size < 3)
    {
        return 0;
    }
    const uint32_t clipCount = data[0] & 15;
    size_t at = 1;
    // Cuts off the next range and moves `at` past it. A length beyond the input is cut down: with
    // 10 bytes, `at` at 1 and a stored length of 500, min(500, 10 - 1 - 2) gives 7. With fewer
    // than two bytes left the range is empty. `at` never passes size, so size - at cannot wrap.
    const auto part = [&](size_t& length)
    {
        length = size - at >= 2 ? std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2) : 0;
        at = std::min(at + 2, size);
        const uint8_t* begin = data + at;
        at += length;
        return begin;
    };
    size_t controllerSize = 0;
    const uint8_t* controllerBytes = part(controllerSize);
    size_t firstSize = 0;
    const uint8_t* firstBytes = part(firstSize);
    const uint8_t* secondBytes = data + at;
    const size_t secondSize = size - at;

    kinovo::memory::ChainedAllocator blob(4096);
    ControllerConstant* controller = CreateControllerConstant(blob);
    Require(controller != nullptr);
    // The result is left unused: a stopped read leaves a partly filled constant, and validation
    // alone decides whether it is evaluated.
    ReadRecord(controllerBytes, controllerSize, *controller, blob);
    if (ValidateControllerConstant(*controller, clipCount) != ControllerConstantRule::kValid)
    {
        return 0;
    }
    const ClipMuscleConstant* read[2] = {};
    const uint8_t* clipBytes[2] = {firstBytes, secondBytes};
    const size_t clipSizes[2] = {firstSize, secondSize};
    for (int i = 0; i < 2; ++i)
    {
        ClipMuscleConstant* clip = CreateClipMuscleConstant(blob);
        Require(clip != nullptr);
        // The order matters: the data check runs only on a complete read, and SmallClip, which
        // follows the clip's arrays, only after that check and with m_Clip set. A clip without
        // m_Clip is kept.
        if (ReadRecord(clipBytes[i], clipSizes[i], *clip, blob) && kinovo::CheckClipData(*clip, nullptr) &&
            (clip->m_Clip.Get() == nullptr || SmallClip(*clip)))
        {
            read[i] = clip;
        }
    }
    std::vector<const ClipMuscleConstant*> clips(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        // The two clips alternate: a count of 3 gives first, second, first. A rejected clip is
        // null in each of its places.
        clips[i] = read[i % 2];
    }
    Random random(data, size);
    Evaluate(*controller, clips, nullptr, random);
    // The rig and its avatar constant are only read, so one serves every input.
    static kinovo::fixtures::HumanRig rig;
    static kinovo::memory::ChainedAllocator rigBlob(4096);
    // Built on the first input that passes validation, from the two statics above, which must
    // therefore be declared before it.
    static AvatarConstant* humanoid = HumanoidAvatar(rig, rigBlob);
    Evaluate(*controller, clips, humanoid, random);
    return 0;
}
