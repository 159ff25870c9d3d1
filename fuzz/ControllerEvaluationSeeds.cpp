// Writes a starting corpus for ControllerEvaluationFuzz: a two-layer controller (a base blend of two
// clips with a trigger transition, an additive layer) and two muscle clips, one of dense float and
// motion curves, one of constant root curves, in the target's layout.
//
// Usage: ControllerEvaluationSeeds DIRECTORY
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using Description = ControllerDescription;

// Builds one controller and two clips in memory, serializes them and packs the bytes into two
// files that differ in the order of the clips. The constants come from one allocator in main,
// which has to outlive the writes. WriteClip turns a clip into bytes, and Append joins the parts
// behind a first byte holding the clip count. A failed build, or a file that cannot be opened,
// ends the run with status 1.
std::vector<uint8_t> WriteClip(ClipMuscleConstant& clip, kinovo::memory::Allocator& allocator)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    {
        TransferAllocatorScope scope(transfer, &allocator);
        clip.Transfer(transfer);
    }
    // Writing is completed before the stream length is taken, so that bytes still held by the
    // cached writer are counted.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    // The stream lies in separate blocks, so it is read back through a block reader into one
    // contiguous vector.
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), blocks.GetBlockSize());
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

// Dense curves over 1 s at 10 frames a second: `floats` float curves, then motion T.z and Q.w.
ClipMuscleConstant* DenseCurvesClip(uint32_t floats, kinovo::memory::Allocator& allocator)
{
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    Clip* clip = CreateBlobRecord<Clip>(allocator);
    const uint32_t curves = floats + 2;
    // Eleven samples because both ends count: frame 0 is at 0 s and frame 10 at 1 s.
    const uint32_t frames = 11;
    DenseClip& dense = clip->m_DenseClip;
    dense.m_FrameCount = int32_t(frames);
    dense.m_CurveCount = curves;
    dense.m_SampleRate = 10.0f;
    OffsetPtrArray::Resize(allocator, dense.m_SampleArray, frames * curves);
    for (uint32_t r = 0; r < frames; ++r)
    {
        for (uint32_t c = 0; c < floats; ++c)
        {
            dense.m_SampleArray[r * curves + c] = std::sin(0.3f * float(r + c));
        }
        // Samples are stored frame by frame. With four floats a row has 6 curves, so T.z of frame
        // 2 is at 2 * 6 + 4 = 16 and holds 0.2.
        dense.m_SampleArray[r * curves + floats] = 0.1f * float(r);
        dense.m_SampleArray[r * curves + floats + 1] = 1.0f;
    }
    OffsetPtrArray::Resize(allocator, constant->m_ValueArrayDelta, curves);
    // Start and stop repeat the curve's first and last samples: T.z runs from 0 to 0.1 * 10 = 1,
    // and Q.w stays at 1.
    constant->m_ValueArrayDelta[floats] = ValueDelta{0.0f, 1.0f};
    constant->m_ValueArrayDelta[floats + 1] = ValueDelta{1.0f, 1.0f};
    // The slots hold curve numbers: with four floats, T.z is curve 4 and Q.w curve 5. Filling slot
    // 6 is what makes the target turn root motion on.
    constant->m_IndexArray[2] = int32_t(floats);
    constant->m_IndexArray[6] = int32_t(floats + 1);
    constant->m_Clip.Set(clip);
    constant->m_LoopTime = true;
    return constant;
}

// Constant root curves (T.y and Q.w) and four constant floats.
ClipMuscleConstant* ConstantCurvesClip(kinovo::memory::Allocator& allocator)
{
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    Clip* clip = CreateBlobRecord<Clip>(allocator);
    OffsetPtrArray::Resize(allocator, clip->m_ConstantClip.data, 6);
    const float values[6] = {0.5f, -0.5f, 2.0f, 0.25f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < 6; ++i)
    {
        clip->m_ConstantClip.data[i] = values[i];
    }
    OffsetPtrArray::Resize(allocator, constant->m_ValueArrayDelta, 6);
    // The root slots follow the seven motion slots in the same order, T before Q: 7 + 1 = 8 is T.y
    // and 7 + 6 = 13 is Q.w. They name the last two constants, both 1.
    constant->m_IndexArray[8] = 4;
    constant->m_IndexArray[13] = 5;
    constant->m_Clip.Set(clip);
    constant->m_StopTime = 0.5f;
    return constant;
}

Description TwoLayers()
{
    Description d;
    d.parameters = {{"Speed", kValueTypeFloat, 0.5f}, {"Go", kValueTypeTrigger}};
    d.layers.resize(2);
    // An index into d.stateMachines, so it depends on `add` being listed second at the end.
    d.layers[1].stateMachine = 1;
    d.layers[1].blendingMode = kLayerBlendingModeAdditive;
    d.layers[1].defaultWeight = 0.5f;
    Description::StateMachine base;
    base.name = "Base";
    Description::State move;
    move.name = "Move";
    // The thresholds are 0 and 1 and Speed starts at 0.5, halfway, so both clips take part in the
    // blend from the start.
    move.motions = {Description::Motion::Blend(
        kBlendTreeSimple1D, "Speed", "",
        {{Description::Motion::Clip(1), 0.0f, {}, {}}, {Description::Motion::Clip(2), 1.0f, {}, {}}})};
    Description::Transition go;
    go.destination = Description::Destination::State("Still");
    go.conditions = {{kConditionModeIf, "Go", 0.0f}};
    go.duration = 0.25f;
    move.transitions = {go};
    Description::State still;
    still.name = "Still";
    still.motions = {Description::Motion::Clip(2)};
    still.writeDefaultValues = false;
    base.states = {move, still};
    Description::StateMachine add;
    add.name = "Add";
    Description::State pose;
    pose.name = "Pose";
    pose.motions = {Description::Motion::Clip(1)};
    add.states = {pose};
    d.stateMachines = {base, add};
    return d;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& part, bool withLength)
{
    if (withLength)
    {
        // Low byte first, as the target reads it: 300 bytes give 0x2C, 0x01. Two bytes hold at
        // most 65535, so a part written with a length must not be longer.
        out.push_back(uint8_t(part.size() & 0xFF));
        out.push_back(uint8_t(part.size() >> 8));
    }
    out.insert(out.end(), part.begin(), part.end());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ControllerEvaluationSeeds DIRECTORY\n");
        return 2;
    }
    RunInitCallbacks();
    kinovo::memory::ChainedAllocator allocator(4096);
    ControllerConstantBuilder builder(TwoLayers());
    ControllerConstant* constant = builder.Build(allocator);
    if (constant == nullptr)
    {
        std::fprintf(stderr, "%s\n", builder.GetError().c_str());
        return 1;
    }
    const std::vector<uint8_t> controller = WriteControllerConstant(*constant, allocator, false, false).bytes;
    const std::vector<uint8_t> dense = WriteClip(*DenseCurvesClip(4, allocator), allocator);
    const std::vector<uint8_t> constants = WriteClip(*ConstantCurvesClip(allocator), allocator);
    // The target deals its two clips out alternately by clip number, so swapping them gives each
    // controller clip the other data.
    const std::pair<const char*, std::vector<const std::vector<uint8_t>*>> seeds[] = {
        {"dense-constant", {&dense, &constants}},
        {"constant-dense", {&constants, &dense}},
    };
    for (const auto& [name, clips] : seeds)
    {
        // The target reads the count from the low four bits only, so it has to stay at 15 or
        // below.
        std::vector<uint8_t> bytes{uint8_t(builder.GetClipCount())};
        Append(bytes, controller, true);
        Append(bytes, *clips[0], true);
        // No length here: the target takes everything after the first clip as the second.
        Append(bytes, *clips[1], false);
        FILE* file = std::fopen((std::string(argv[1]) + "/" + name).c_str(), "wb");
        if (file == nullptr)
        {
            return 1;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return 0;
}
