/*
 * Checks how a recorded display list is built, how its property values are filled in and how the
 * worker plays it. Recording writes commands into a context's stream and turns them into a list
 * that starts with one reference, owned by the test. Some tests inspect the list's bytes and
 * patches directly; the WorkerFixture ones play it and compare what reached the device's call log.
 * A call in a stream is the command, the list pointer and then the patch values, and it carries a
 * reference that playing gives back. Reference counts are therefore compared after playing as well
 * as the colours.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandTable.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedResources.h"
#include "Runtime/GfxDevice/Threaded/tests/WorkerTestFixture.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A list the tests can make: the call through the client is not needed to play it.
class PlayableList final : public ThreadedDisplayList
{
public:
    using ThreadedDisplayList::ThreadedDisplayList;

    void Call(Prismark::GlobalShaderState&) override {}
};

// Gives back one reference. A list that another list calls stays alive until the caller goes too,
// so tests release the outer list before they expect the inner count to be 1.
void ReleaseList(ThreadedDisplayList* list)
{
    ThreadSharedObject::Release(list, kMemNewDelete);
}

// Records commands into a context's growable stream as the client does while recording a list.
class Recording
{
public:
    // 256 bytes is only the starting size; the data block test records 600 bytes of vertex data
    // through the same stream.
    Recording() { context.m_Stream->Create(ThreadedStreamBuffer::kModeGrowable, 256); }

    ThreadedStreamBuffer& Stream() { return *context.m_Stream; }

    // An offset from the start of the stream, the form in which patches and the fog position refer
    // to recorded data. Unlike a pointer, it stays meaningful when the stream grows.
    int32_t Position() const { return int32_t(context.m_Stream->GetCurrentSize()); }

    // Returns where the colour lies.
    int32_t SetColor(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        Stream().WriteValueType<uint32_t>(Cmd_SetColor);
        // Taken after the command and before its data, so a patch at this offset replaces the
        // colour and not the command. For the first colour in a list it is 4.
        const int32_t at = Position();
        Stream().WriteData(color, 16, 4);
        return at;
    }

    // As the client records a call: the recording takes a reference to the called list.
    void Call(ThreadedDisplayList* inner)
    {
        inner->AddRef();
        // The reference taken above belongs to this entry. It passes on to the finished list,
        // which drops it when it is itself released; Reset drops it if the recording is abandoned.
        context.m_CalledLists.push_back(inner);
        Stream().WriteValueType<uint32_t>(Cmd_CallDisplayList);
        Stream().WriteValueType<const void*>(inner);
        // The values must follow the pointer directly, because the reader needs the list's patches
        // to know what to read. No sheet is passed: the lists called this way in these tests have
        // no patches.
        WriteDisplayListPatchValues(Stream(), inner->m_Commands, nullptr);
    }

    // The name and source matter only to tests that resolve values; the fog test uses the defaults
    // because it looks at offsets alone.
    void AddPatch(GfxPatchInfo::Kind kind, int32_t offset, int32_t nameID = 1, const void* source = nullptr)
    {
        GfxPatch patch;
        patch.source = source;
        patch.nameID = nameID;
        patch.destinationOffset = offset;
        context.m_Patches.Add(kind, patch);
    }

    // Closes the stream and returns a list whose single reference the caller must release. The
    // list keeps its own copy of the bytes, so it can be played after the Recording has gone out
    // of scope, as the nested test does.
    ThreadedDisplayList* Finish()
    {
        Stream().WriteValueType<uint32_t>(Cmd_DisplayListEnd);
        return new PlayableList(Stream().GetBuffer(), uint32_t(Position()), context);
    }

    // A list whose bytes stop without the closing command, `cut` bytes short of what was written.
    ThreadedDisplayList* FinishWithoutEnd(uint32_t cut = 0)
    {
        // `cut` must not exceed the recorded size, since the subtraction is unsigned. Two colours
        // take 40 bytes, so a cut of 6 leaves 34: one whole colour, then a command with 10 of its
        // 16 data bytes.
        return new PlayableList(Stream().GetBuffer(), uint32_t(Position()) - cut, context);
    }

    DisplayListRecordingContext context;
};

// Keeps the order of the log, so comparing the result checks the sequence of playback as well as
// the values. Searching backwards from position 0 can match only at the start of an entry.
std::vector<std::string> ColorsSet(TestGfxDevice& device)
{
    std::vector<std::string> colors;
    for (const std::string& entry : device.GetCallLog())
    {
        if (entry.rfind("SetColor", 0) == 0)
        {
            colors.push_back(entry);
        }
    }
    return colors;
}

// Patches refer to a property by this index. The sheet is filled through FastPropertyName too, so
// equal strings meet at the same index.
int32_t NameID(const char* name)
{
    return FastPropertyName(name).index;
}
} // namespace

TEST(ThreadedDisplayList, RecordingContextStartsAndResetsEmpty)
{
    DisplayListRecordingContext context;
    EXPECT_NE(context.m_Stream, nullptr);
    // -1 stands for no fog recorded and -2 for fog disabled last; zero or more is the offset of
    // the last fog parameters.
    EXPECT_EQ(context.m_FogPosition, -1);
    EXPECT_EQ(context.m_StencilRefBits, 0);
    EXPECT_FALSE(context.m_RecordFailed);
    // Each piece of state checked after the reset is first moved away from its starting value, so
    // that a field Reset leaves alone shows up.
    context.m_Stream->Create(ThreadedStreamBuffer::kModeGrowable, 64);
    context.m_Stream->WriteValueType<uint32_t>(Cmd_DisableFog);
    GfxPatch patch;
    context.m_Patches.Add(GfxPatchInfo::kFloat, patch);
    context.m_RecordFailed = true;
    context.m_ShaderTypeActive[2] = true;
    context.m_FogPosition = -2;
    context.m_StencilRefBits = 3;
    Recording other;
    ThreadedDisplayList* called = other.Finish();
    // The count is now 2: the test's own reference and the one that the context's entry owns.
    called->AddRef();
    context.m_CalledLists.push_back(called);

    context.Reset();
    EXPECT_EQ(called->GetRefCount(), 1); // a reset recording drops the lists it called
    EXPECT_TRUE(context.m_CalledLists.empty());
    ReleaseList(called);
    EXPECT_EQ(context.m_Stream->GetCurrentSize(), 0u);
    EXPECT_EQ(context.m_Patches.GetCount(GfxPatchInfo::kFloat), 0u);
    // The patches are gone but their storage is kept, so the next recording can reuse it.
    EXPECT_GE(context.m_Patches.Get(GfxPatchInfo::kFloat).capacity(), 1u);
    EXPECT_FALSE(context.m_RecordFailed);
    EXPECT_FALSE(context.m_ShaderTypeActive[2]);
    EXPECT_EQ(context.m_FogPosition, -1);
    EXPECT_EQ(context.m_StencilRefBits, 0);
}

TEST(ThreadedDisplayList, ConstructionCopiesTheRecordingAndTheLastFogParameters)
{
    {
        SCOPED_TRACE("no property values, no fog");
        Recording recording;
        recording.SetColor(1, 0, 0, 1);
        recording.context.m_StencilRefBits = 5;
        recording.context.m_ShadersSet = true;
        recording.context.m_ShaderTypeActive[1] = true;
        ThreadedDisplayList* list = recording.Finish();
        for (int kind = 0; kind < GfxPatchInfo::kKindCount; ++kind)
        {
            EXPECT_EQ(list->m_Commands.m_Patches.GetCount(GfxPatchInfo::Kind(kind)), 0u);
        }
        // 4 bytes of command, 16 of colour and 4 for the closing command.
        EXPECT_EQ(list->m_Commands.m_Bytes.size(), 24u);
        EXPECT_TRUE(list->m_FogBlock.m_Bytes.empty());
        EXPECT_EQ(list->m_FogOffset, -1);
        EXPECT_EQ(list->m_StencilRefBits, 5);
        EXPECT_TRUE(list->m_ShadersSet);
        EXPECT_TRUE(list->m_ShaderTypeActive[1]);
        EXPECT_EQ(list->GetRefCount(), 1);
        ReleaseList(list);
    }
    {
        SCOPED_TRACE("fog disabled last");
        Recording recording;
        recording.Stream().WriteValueType<uint32_t>(Cmd_DisableFog);
        recording.context.m_FogPosition = -2;
        ThreadedDisplayList* list = recording.Finish();
        EXPECT_EQ(list->m_FogOffset, -2);
        EXPECT_TRUE(list->m_FogBlock.m_Bytes.empty());
        ReleaseList(list);
    }
    {
        SCOPED_TRACE("fog parameters with patches inside and outside them");
        Recording recording;
        const int32_t color = recording.SetColor(0, 0, 0, 1);
        recording.Stream().WriteValueType<uint32_t>(Cmd_EnableFog);
        // The colour before it takes 20 bytes and the fog command 4, so the parameters start at
        // 24.
        const int32_t position = recording.Position();
        FogSettings fog;
        fog.mode = 1;
        fog.start = 2.0f;
        fog.end = 30.0f;
        recording.Stream().WriteData(&fog, sizeof(fog), 4);
        recording.context.m_FogPosition = position;
        recording.AddPatch(GfxPatchInfo::kVector, color);         // outside
        recording.AddPatch(GfxPatchInfo::kVector, position + 4);  // the fog colour
        recording.AddPatch(GfxPatchInfo::kFloat, position + 20);  // the fog start
        recording.AddPatch(GfxPatchInfo::kTexture, position + 8); // textures stay with the commands
        ThreadedDisplayList* list = recording.Finish();

        ASSERT_EQ(list->m_FogBlock.m_Bytes.size(), 32u);
        // The fog block repeats the parameters; the commands still hold them at their old place.
        EXPECT_EQ(std::memcmp(list->m_FogBlock.m_Bytes.data(), list->m_Commands.m_Bytes.data() + position, 32), 0);
        // The block holds nothing but the parameters, so they start at 0 there and no longer at
        // 24.
        EXPECT_EQ(list->m_FogOffset, 0);
        const auto& vectors = list->m_FogBlock.m_Patches.Get(GfxPatchInfo::kVector);
        const auto& floats = list->m_FogBlock.m_Patches.Get(GfxPatchInfo::kFloat);
        ASSERT_EQ(vectors.size(), 1u);
        ASSERT_EQ(floats.size(), 1u);
        // Offsets are rebased to the block: 28 - 24 = 4 for the colour and 44 - 24 = 20 for the
        // start. The vector patch at 4 lies before the parameters and is left out, hence a single
        // vector.
        EXPECT_EQ(vectors[0].destinationOffset, 4);
        EXPECT_EQ(floats[0].destinationOffset, 20);
        EXPECT_EQ(list->m_FogBlock.m_Patches.GetCount(GfxPatchInfo::kTexture), 0u);
        // Patches inside the fog parameters are copied to the fog block, not moved, so playing the
        // commands still fills them in.
        EXPECT_EQ(list->m_Commands.m_Patches.GetCount(GfxPatchInfo::kVector), 2u);
        EXPECT_EQ(list->m_Commands.m_Patches.GetCount(GfxPatchInfo::kTexture), 1u);
        ReleaseList(list);
    }
}

TEST(ThreadedDisplayList, PatchValuesComeFromTheirSourceTheGlobalSheetOrTheDefaults)
{
    Prismark::PropertySheet* sheet = Prismark::PropertySheet::Create();
    sheet->SetFloat(FastPropertyName("_ListPresentFloat"), 2.5f);
    Matrix4x4f scaled;
    scaled.SetIdentity();
    // Makes the matrix differ from identity, which is the default for an absent one; otherwise a
    // failed lookup would go unnoticed.
    scaled.Get(0, 0) = 3.0f;
    sheet->SetMatrix(FastPropertyName("_ListPresentMatrix"), scaled);
    const Vector4f pointed(1.0f, 2.0f, 3.0f, 4.0f);

    // One value of each kind absent, one float and matrix found by name, one vector by its source.
    DisplayListBlock block;
    // Filling with 0xAB makes the defaults visible: an absent value has to be written as zero or
    // identity, not merely left alone. The sizes add up to 176 bytes, laid out in the order of the
    // patches below.
    block.m_Bytes.resize_initialized(4 + 4 + 16 + 16 + 64 + 64 + 8, 0xAB);
    const auto add = [&](GfxPatchInfo::Kind kind, int32_t offset, const char* name, const void* source = nullptr)
    {
        GfxPatch patch;
        patch.nameID = NameID(name);
        patch.source = source;
        patch.destinationOffset = offset;
        block.m_Patches.Add(kind, patch);
    };
    add(GfxPatchInfo::kFloat, 0, "_ListAbsentFloat");
    add(GfxPatchInfo::kFloat, 4, "_ListPresentFloat");
    add(GfxPatchInfo::kVector, 8, "_ListAbsentVector");
    // This name is never set in the sheet, so the expected value can come only from the source
    // pointer.
    add(GfxPatchInfo::kVector, 24, "_ListPointedVector", &pointed);
    add(GfxPatchInfo::kMatrix, 40, "_ListAbsentMatrix");
    add(GfxPatchInfo::kMatrix, 104, "_ListPresentMatrix");
    add(GfxPatchInfo::kBuffer, 168, "_ListAbsentBuffer");

    const auto check = [&](const uint8_t* bytes)
    {
        float f[2];
        // Copied out because the byte array does not promise the alignment these types need.
        std::memcpy(f, bytes, 8);
        EXPECT_EQ(f[0], 0.0f);
        EXPECT_EQ(f[1], 2.5f);
        Vector4f v[2];
        std::memcpy(static_cast<void*>(v), bytes + 8, 32);
        EXPECT_EQ(v[0], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(v[1], pointed);
        Matrix4x4f m[2];
        std::memcpy(static_cast<void*>(m), bytes + 40, 128);
        Matrix4x4f identity;
        identity.SetIdentity();
        EXPECT_EQ(std::memcmp(&m[0], &identity, 64), 0);
        EXPECT_EQ(std::memcmp(&m[1], &scaled, 64), 0);
        uint64_t buffer = 1;
        std::memcpy(&buffer, bytes + 168, 8);
        EXPECT_EQ(buffer, 0u);
    };
    {
        SCOPED_TRACE("in place");
        // Works on a copy so that the block keeps its 0xAB bytes for the stream case, which writes
        // its results into the block itself.
        DisplayListBlock copy;
        copy.m_Bytes = block.m_Bytes;
        copy.m_Patches = block.m_Patches;
        PatchDisplayListBlock(copy, sheet);
        check(copy.m_Bytes.data());
    }
    {
        SCOPED_TRACE("through a stream");
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 64);
        stream.WriteValueType<uint32_t>(1); // values follow a command, not always on an 8-byte boundary
        WriteDisplayListPatchValues(stream, block, sheet);
        ThreadedStreamBuffer reader;
        reader.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
        reader.ReadValueType<uint32_t>();
        // Reading must use the same patches as writing, since they decide which values come and
        // where each one goes. The leading integer has to be consumed first.
        ReadDisplayListPatchValues(reader, block);
        check(block.m_Bytes.data());
    }
    Prismark::PropertySheet::Release(sheet);
}

TEST_F(WorkerFixture, QueuedCallsPlayWithTheirOwnValuesAndHoldAReferenceEach)
{
    Start(true);
    Prismark::PropertySheet* sheet = Prismark::PropertySheet::Create();
    const FastPropertyName color("_Color");
    Recording recording;
    // The recorded 9 9 9 9 is a placeholder covered by the patch; if it appeared in the log, the
    // patch would not have been applied.
    recording.AddPatch(GfxPatchInfo::kVector, recording.SetColor(9, 9, 9, 9), color.index);
    ThreadedDisplayList* list = recording.Finish();

    // Two calls queued before the render thread reaches the first, the colour changed in between.
    for (const Vector4f& value : {Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1)})
    {
        sheet->SetVector(color, value);
        // Each queued call needs its own reference, which keeps the list alive until the worker
        // has played it.
        list->AddRef();
        stream->WriteValueType<uint32_t>(Cmd_CallDisplayList);
        stream->WriteValueType<const void*>(list);
        // The sheet is read now, not at playback. The first call therefore keeps 1 0 0 1 although
        // the sheet holds 0 1 0 1 by the time the list plays.
        WriteDisplayListPatchValues(*stream, list->m_Commands, sheet);
    }
    // One reference for the test and one for each of the two queued calls.
    EXPECT_EQ(list->GetRefCount(), 3);
    Synchronous(Cmd_FinishRendering);
    EXPECT_EQ(list->GetRefCount(), 1);
    EXPECT_EQ(worker->GetCallDepth(), 0);
    const std::vector<std::string> colors = ColorsSet(*device);
    EXPECT_EQ(colors, (std::vector<std::string>{"SetColor 1 0 0 1", "SetColor 0 1 0 1"}));
    ReleaseList(list);
    Prismark::PropertySheet::Release(sheet);
    Quit();
}

TEST_F(WorkerFixture, NestedListsPlayInsideTheOuterOneAndTheFifthLevelIsRefused)
{
    Start(false);
    // Level i sets colour i, calls level i + 1, then sets colour 10 + i.
    constexpr int kLevels = 5;
    ThreadedDisplayList* lists[kLevels] = {};
    // Built from the innermost list outwards, because recording a call needs the finished inner
    // list.
    for (int level = kLevels - 1; level >= 0; --level)
    {
        Recording recording;
        recording.SetColor(float(level), 0, 0, 1);
        if (level + 1 < kLevels)
        {
            recording.Call(lists[level + 1]);
        }
        recording.SetColor(float(10 + level), 0, 0, 1);
        lists[level] = recording.Finish();
    }
    {
        SCOPED_TRACE("two levels");
        device->ClearCallLog();
        ScopedReportCapture capture;
        worker->CallDisplayListImmediate(lists[3]);
        // List 3 sets 3, calls list 4, which sets 4 and 14, and then goes on with 13.
        EXPECT_EQ(ColorsSet(*device), (std::vector<std::string>{"SetColor 3 0 0 1", "SetColor 4 0 0 1",
                                                                "SetColor 14 0 0 1", "SetColor 13 0 0 1"}));
        EXPECT_TRUE(capture.GetReports().empty());
        EXPECT_EQ(worker->GetCallDepth(), 0);
    }
    {
        SCOPED_TRACE("five levels");
        device->ClearCallLog();
        ScopedReportCapture capture;
        worker->CallDisplayListImmediate(lists[0]);
        // Lists 0 to 3 fill the four permitted levels. The call to list 4 is skipped, so 4 and 14
        // are missing, yet list 3 resumes after it with 13 and the others unwind down to 10.
        EXPECT_EQ(ColorsSet(*device),
                  (std::vector<std::string>{"SetColor 0 0 0 1", "SetColor 1 0 0 1", "SetColor 2 0 0 1",
                                            "SetColor 3 0 0 1", "SetColor 13 0 0 1", "SetColor 12 0 0 1",
                                            "SetColor 11 0 0 1", "SetColor 10 0 0 1"}));
        EXPECT_EQ(capture.GetReports().size(), 1u);
        EXPECT_EQ(worker->GetCallDepth(), 0);
    }
    // Every play returned the reference it took, however often the outer lists played: each list
    // is held by its owner and by the list that calls it, until that one goes.
    for (int level = 0; level < kLevels; ++level)
    {
        EXPECT_EQ(lists[level]->GetRefCount(), level == 0 ? 1 : 2);
    }
    // The order matters: releasing list 0 drops its reference to list 1, whose count is then 1
    // when its turn comes, and so on down the chain.
    for (int level = 0; level < kLevels; ++level)
    {
        EXPECT_EQ(lists[level]->GetRefCount(), 1);
        ReleaseList(lists[level]);
    }
}

TEST_F(WorkerFixture, DataBlocksInsideAPlayingListAreReadInPlace)
{
    Start(false);
    ThreadedResources resources(*device);
    // Created with the default mode, outside the recording; only the update below goes into the
    // list.
    ThreadedVertexBuffer* buffer = resources.CreateVertexBuffer(GfxProxyMode());
    Recording recording;
    GfxProxyMode recordingMode;
    recordingMode.stream = recording.context.m_Stream.get();
    recordingMode.recording = true;
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Multiplying by 7 gives 256 different byte values before the pattern repeats, so data
        // shifted by a few bytes would not compare equal.
        bytes[i] = uint8_t(i * 7);
    }
    resources.UpdateVertexBuffer(recordingMode, buffer, 0, 0, bytes.size(), bytes.data(), 0);
    ThreadedDisplayList* list = recording.Finish();
    // Keeps the list under 1200 bytes, too short to hold the 600 bytes of data twice.
    ASSERT_GT(bytes.size(), list->m_Commands.m_Bytes.size() / 2);

    ScopedReportCapture capture;
    worker->CallDisplayListImmediate(list);
    EXPECT_TRUE(capture.GetReports().empty());
    EXPECT_EQ(static_cast<const TestVertexBuffer*>(buffer->realBuffer)->bytes, bytes);
    // An empty scratch buffer shows that the data was not gathered there on its way to the vertex
    // buffer.
    EXPECT_TRUE(worker->GetScratch().empty());
    EXPECT_EQ(list->GetRefCount(), 1);
    ReleaseList(list);
    resources.DeleteVertexBuffer(GfxProxyMode(), buffer);
}

TEST_F(WorkerFixture, AListWhoseBytesEndEarlyEndsThereAndTheListsAroundItGoOn)
{
    Start(false);

    struct Case
    {
        const char* name;
        int colors;   // colours recorded before the bytes stop
        uint32_t cut; // bytes taken off the end of what was recorded
        // Inner colours that still reach the device: a command whose data is incomplete must not
        // run at all.
        int colorsPlayed;
    };

    const Case cases[] = {
        {"no bytes at all", 0, 0, 0},
        {"no closing command", 1, 0, 1},
        {"a command cut short", 2, 6, 1},
        {"an odd length", 1, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recording inner;
        for (int i = 0; i < c.colors; ++i)
        {
            inner.SetColor(float(2 + i), 0, 0, 1);
        }
        ThreadedDisplayList* broken = inner.FinishWithoutEnd(c.cut);
        Recording outer;
        outer.SetColor(1, 0, 0, 1);
        outer.Call(broken);
        outer.SetColor(9, 0, 0, 1);
        ThreadedDisplayList* sound = outer.Finish();

        std::vector<std::string> expected{"SetColor 1 0 0 1"};
        for (int i = 0; i < c.colorsPlayed; ++i)
        {
            expected.push_back("SetColor " + std::to_string(2 + i) + " 0 0 1");
        }
        expected.push_back("SetColor 9 0 0 1");
        // Round 0 plays the broken list on its own, round 1 through the outer list, whose last
        // colour must still follow.
        for (int round = 0; round < 2; ++round)
        {
            device->ClearCallLog();
            ScopedReportCapture capture;
            worker->CallDisplayListImmediate(round == 0 ? broken : sound);
            EXPECT_FALSE(capture.GetReports().empty());
            EXPECT_EQ(worker->GetCallDepth(), 0);
            // An early end must also put the worker back on its main stream, or later commands
            // would be read from the list's bytes.
            EXPECT_EQ(worker->GetCurrentStream(), worker->GetMainStream());
            if (round == 1)
            {
                EXPECT_EQ(ColorsSet(*device), expected);
            }
        }
        // The outer list goes first because it holds a reference to the broken one.
        ReleaseList(sound);
        EXPECT_EQ(broken->GetRefCount(), 1);
        ReleaseList(broken);
    }
}
