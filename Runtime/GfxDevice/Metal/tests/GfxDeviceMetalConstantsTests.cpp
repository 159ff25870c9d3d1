/*
 * Exercises the Metal device's constant-buffer ring, its texture and sampler binding and the
 * texture entry pool, from packed shader values down to the calls a recording device sees. Most
 * tests describe a parameter layout, pack values in the layout's order and hand both to
 * SetShadersThreadable, which lays out and writes a block in the ring. A draw then binds the block
 * and moves the ring on, so tests that look at a block's memory note its place before drawing. The
 * last test uses a pool of its own and needs no device.
 */
#include "Runtime/GfxDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDevice/Metal/MetalTextureEntry.h"
#include "Runtime/GfxDevice/Metal/tests/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace MetalTesting;

namespace
{
// The id that ties a property record to a layout parameter. Layouts order their parameters by it,
// so packed values have to follow it too.
int32_t NameID(const char* name)
{
    return FastPropertyName(name).index;
}

// Packed values in the layout's order, as pass preparation writes them.
struct PackedValues
{
    std::vector<uint8_t> bytes;

    // Takes 16 bytes even for a parameter of one to three components; the components not given are
    // packed as 0.
    void Vector(float x, float y = 0, float z = 0, float w = 0)
    {
        const float v[4] = {x, y, z, w};
        Append(v, sizeof(v));
    }

    void Matrix(const float (&m)[16])
    {
        // The count goes ahead of the elements, so a packed matrix takes 4 + 64 = 68 bytes.
        const int32_t count = 16;
        Append(&count, sizeof(count));
        Append(m, sizeof(m));
    }

    void Texture(TextureID id, float mipBias, int32_t dimension)
    {
        Prismark::TexEnvBindingValue binding{};
        binding.textureID = id;
        binding.mipBias = mipBias;
        binding.dimensionBits = uint8_t(dimension);
        Append(&binding, sizeof(binding));
    }

    void Append(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

// Draws whose programs have their own layouts; each layout has one constant buffer.
struct MetalConstantsFixture : MetalDrawFixture
{
    ProgramParamLayout vertexLayout;
    ProgramParamLayout fragmentLayout;

    // Binds the fixture's two programs with its layouts; the other stages stay empty. A stage
    // without values still gets its region in the block, but no program values are written there.
    // Calling it again lays out a block again, which several tests rely on.
    void Use(const uint8_t* vertexValues = nullptr, const uint8_t* fragmentValues = nullptr)
    {
        vertexLayout.MakeReady();
        fragmentLayout.MakeReady();
        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex] = ShaderStageBinding{vertexProgram, &vertexLayout, vertexValues};
        stages[kShaderFragment] = ShaderStageBinding{fragmentProgram, &fragmentLayout, fragmentValues};
        device->SetShadersThreadable(stages);
    }

    // The (index 0) constant bindings of the current pass, vertex then fragment.
    std::vector<size_t> ConstantOffsets(bool vertex)
    {
        // Lists each recorded binding in call order, not only the one in force, so back() is the
        // latest and the size counts the binds.
        std::vector<size_t> offsets;
        const auto& sets = vertex ? Passes().back().vertexBufferSets : Passes().back().fragmentBufferSets;
        for (const auto& [index, binding] : sets)
        {
            if (index == 0)
            {
                offsets.push_back(binding.offset);
            }
        }
        return offsets;
    }

    TextureID RegisterTexture(TextureID id)
    {
        TextureDescriptor desc;
        desc.width = 2;
        desc.height = 2;
        Texture* texture = shell->GetDevice().NewTextureWithDescriptor(desc);
        // The device takes a reference of its own, so the one from creation is dropped right away.
        // The texture then lives until its id is deleted or given another texture.
        device->RegisterNativeTexture(id, uint64_t(uintptr_t(texture)));
        texture->Release();
        registered.push_back(id);
        return id;
    }

    void TearDown() override
    {
        // Has to run before the base teardown, while the device is still there. An id may have
        // been deleted by its test already, as 70 is.
        for (TextureID id : registered)
        {
            device->DeleteTexture(id);
        }
        MetalDrawFixture::TearDown();
    }

    std::vector<TextureID> registered;
};

TEST_F(MetalConstantsFixture, BlocksAreLaidOutBoundAndCopiedForward)
{
    // The fragment region starts right behind the 100 vertex bytes, and the total of 120 rounds up
    // to 128. In another test 256 + 16 = 272 becomes 320: block sizes go in steps of 64.
    vertexLayout.AddConstantBuffer("VertexGlobals", 100, 0);
    vertexLayout.AddVectorParam("_RingTint", 0, 4, ProgramParamLayout::kFloat, 0, nullptr);
    fragmentLayout.AddConstantBuffer("FragmentGlobals", 20, 0);
    PackedValues values;
    values.Vector(1, 2, 3, 4);
    const ConstantBufferRingMetal& ring = MetalConstantRing();

    for (int draw = 0; draw < 3; ++draw)
    {
        Use(values.bytes.data());
        EXPECT_EQ(ring.blockSize, 128);
        EXPECT_EQ(ring.stageOffsets[kShaderFragment], 100);
        Draw();
    }
    // Each new layout takes the place the forward copy of the block before would have had.
    EXPECT_EQ(ConstantOffsets(true), (std::vector<size_t>{0, 128, 256}));
    // Each is the vertex offset plus the 100 bytes of the vertex region: 128 + 100 = 228.
    EXPECT_EQ(ConstantOffsets(false), (std::vector<size_t>{100, 228, 356}));

    // Without a new SetShadersThreadable the next draw reads the forward copy of the last block.
    Draw();
    ASSERT_EQ(ConstantOffsets(true).back(), 384u);
    // Compares all 128 bytes, so the fragment region has to be carried along too, not just the
    // vector checked below.
    EXPECT_EQ(std::memcmp(ring.contents + 256, ring.contents + 384, 128), 0);
    float tint[4];
    std::memcpy(tint, ring.contents + 384, sizeof(tint));
    EXPECT_EQ(Vector4f(tint[0], tint[1], tint[2], tint[3]), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(Draws().back().vertexBuffers[0].buffer, ring.buffers[ring.current]);
}

TEST_F(MetalConstantsFixture, ANewLayoutStepsOverABoundBlockOnly)
{
    // Only the vertex layout has a buffer, so the block is 64 bytes and one step of the ring shows
    // as exactly 64.
    vertexLayout.AddConstantBuffer("Stepped", 64, 0);
    const ConstantBufferRingMetal& ring = MetalConstantRing();
    Use();
    const int32_t start = ring.writeOffset;
    // A block that was only laid out is laid out over again.
    Use();
    EXPECT_EQ(ring.writeOffset, start);
    // A bound block may be read by the processor: the next layout starts behind it.
    MetalBindStageConstants(kShaderVertex, MetalCurrentEncoder());
    Use();
    EXPECT_EQ(ring.writeOffset, start + 64);
}

TEST_F(MetalConstantsFixture, ABlockThatDoesNotFitBehindTheOffsetStartsTheNextBuffer)
{
    // The sizes are chosen against a ring buffer of 524288 bytes: 200000 fits, but a further
    // 400000 behind it would end at 600000.
    vertexLayout.AddConstantBuffer("Big", 200000, 0);
    ConstantBufferRingMetal& ring = MetalConstantRing();
    Use();
    Draw();
    Buffer* first = ring.buffers[ring.current];
    // An extra reference keeps the buffer alive for the checks below and makes its count
    // predictable: the slot's reference and this one give 2.
    first->Retain();
    const int32_t firstSlot = ring.current;
    // The commit leaves the next block at 200000, where 400000 bytes would pass the end.
    ProgramParamLayout bigger;
    bigger.AddConstantBuffer("Bigger", 400000, 0);
    bigger.MakeReady();
    fragmentLayout.MakeReady();
    ShaderStageBinding stages[kShaderTypeCount];
    stages[kShaderVertex] = ShaderStageBinding{vertexProgram, &bigger, nullptr};
    stages[kShaderFragment] = ShaderStageBinding{fragmentProgram, &fragmentLayout, nullptr};
    device->SetShadersThreadable(stages);
    // The switch happens while the block is laid out, before any draw, and the next buffer is
    // filled from its start.
    EXPECT_NE(ring.current, firstSlot);
    EXPECT_EQ(ring.writeOffset, 0);
    Buffer* next = ring.buffers[ring.current];
    Draw();
    EXPECT_EQ(ConstantOffsets(true).back(), 0u);
    EXPECT_EQ(Draws().back().vertexBuffers[0].buffer, next);
    // The buffer left behind keeps its slot.
    EXPECT_EQ(ring.buffers[firstSlot], first);
    EXPECT_EQ(first->RetainCount(), 2);
    first->Release();
}

TEST_F(MetalConstantsFixture, ABlockLargerThanARingBufferIsRefusedAndDrawsNothing)
{
    // One byte more than a ring buffer holds, 524289, which is the number the report has to name.
    vertexLayout.AddConstantBuffer("Huge", kMetalConstantBufferSize + 1, 0);
    // A copy, not a reference as in the other tests, because it has to keep the values from before
    // the refused layout.
    const ConstantBufferRingMetal before = MetalConstantRing();
    ScopedReportCapture capture;
    Use();
    Draw();
    EXPECT_TRUE(capture.HasReport("524289"));
    // The refusal is still in force after the draw; it ends once a block that fits is laid out.
    EXPECT_TRUE(device->IsConstantBlockRefused());
    EXPECT_TRUE(Passes().back().draws.empty());
    // A refused block must leave the ring as it was, or later layouts would start from a place or
    // size that was never set up.
    EXPECT_EQ(MetalConstantRing().writeOffset, before.writeOffset);
    EXPECT_EQ(MetalConstantRing().blockSize, before.blockSize);
    EXPECT_EQ(MetalConstantRing().current, before.current);

    // Programs whose block fits draw again.
    ProgramParamLayout small;
    small.AddConstantBuffer("Small", 64, 0);
    small.MakeReady();
    ShaderStageBinding stages[kShaderTypeCount];
    stages[kShaderVertex] = ShaderStageBinding{vertexProgram, &small, nullptr};
    stages[kShaderFragment] = ShaderStageBinding{fragmentProgram, &fragmentLayout, nullptr};
    device->SetShadersThreadable(stages);
    Draw();
    EXPECT_FALSE(device->IsConstantBlockRefused());
    EXPECT_EQ(Passes().back().draws.size(), 1u);
}

TEST_F(MetalConstantsFixture, BusySlotsAreReplacedUntilTheirFrameCompletes)
{
    const ConstantBufferRingMetal& ring = MetalConstantRing();
    // The first round starts a frame on each of the four slots, so that none is unused when the
    // completed frame is set back to 0.
    for (int i = 0; i < 4; ++i)
    {
        shell->PrepareFrame();
        device->BeginFrame();
    }
    // Before any completion every slot was started by a frame not yet done.
    MetalSetCompletedFrame(0);
    std::vector<Buffer*> held;
    for (int i = 0; i < 4; ++i)
    {
        const int32_t frame = shell->PrepareFrame();
        device->BeginFrame();
        Buffer* buffer = ring.buffers[ring.current];
        EXPECT_EQ(buffer->GetLabel(), "ConstBuffer_" + std::to_string(frame));
        // Retained so that a buffer the ring gives up cannot be freed and its address handed to a
        // new one, which would spoil the pointer comparison below.
        buffer->Retain();
        held.push_back(buffer);
    }
    // Four frames in flight: the ring comes round to the first slot, which is still busy.
    const int32_t busyFrame = shell->PrepareFrame();
    device->BeginFrame();
    // The slot's buffer belongs to a frame still in flight, so a different one has to take its
    // place instead of being written over.
    EXPECT_EQ(std::set<Buffer*>(held.begin(), held.end()).count(ring.buffers[ring.current]), 0u);
    EXPECT_EQ(ring.buffers[ring.current]->GetLabel(), "ConstBuffer_" + std::to_string(busyFrame));

    // The frame's completion arrives from the layer's thread; every slot is free again.
    shell->TeardownFrame();
    // Delivers the pending completion, which moves the completed frame index up to the last frame.
    shell->GetDevice().DrainCompletions();
    ASSERT_EQ(MetalCompletedFrameIndex(), busyFrame);
    // Taken before the last round: with all earlier frames done, the four slots must keep their
    // buffers instead of getting replacements.
    std::vector<Buffer*> slots(std::begin(ring.buffers), std::end(ring.buffers));
    for (int i = 0; i < 4; ++i)
    {
        shell->PrepareFrame();
        device->BeginFrame();
    }
    EXPECT_EQ(std::vector<Buffer*>(std::begin(ring.buffers), std::end(ring.buffers)), slots);
    for (Buffer* buffer : held)
    {
        buffer->Release();
    }
}

TEST_F(MetalConstantsFixture, ReplacedBuffersComeBackOnceTheirFrameCompletes)
{
    const ConstantBufferRingMetal& ring = MetalConstantRing();
    std::set<Buffer*> first;
    int32_t lastFirstFrame = 0;
    for (int i = 0; i < 4; ++i)
    {
        lastFirstFrame = shell->PrepareFrame();
        device->BeginFrame();
        first.insert(ring.buffers[ring.current]);
    }
    // While the first frames are in flight their buffers are replaced by new ones.
    MetalSetCompletedFrame(0);
    for (int i = 0; i < 4; ++i)
    {
        shell->PrepareFrame();
        device->BeginFrame();
        EXPECT_EQ(first.count(ring.buffers[ring.current]), 0u);
    }
    // Once they are done, the next busy slot takes one of theirs under the new frame's label.
    MetalSetCompletedFrame(lastFirstFrame);
    // The frames of the second round came after lastFirstFrame and are still in flight, so the
    // slot cannot simply reuse the buffer it holds.
    const int32_t frame = shell->PrepareFrame();
    device->BeginFrame();
    EXPECT_EQ(first.count(ring.buffers[ring.current]), 1u);
    EXPECT_EQ(ring.buffers[ring.current]->GetLabel(), "ConstBuffer_" + std::to_string(frame));
}

// A run is a row of four-component float vectors, each 16 bytes behind the one before it in name
// order. The second to fourth cases each break that rule in one way, and the last runs past the
// buffer. With or without a run, the vectors that fit must land at their own locations.
TEST_F(MetalConstantsFixture, FloatVectorsLandAtTheirPlacesWhetherOrNotTheyFormOneRun)
{
    struct Case
    {
        const char* what;
        int32_t locations[3];
        int32_t components;
        // What GetFirstBufferRun should report as valid. A run can be valid and still not fit the
        // first buffer: in the last case it ends at 96 + 16 = 112, past the 96 bytes.
        bool run;
        // The vectors inside the 96-byte buffer; the others are dropped, not written past its end.
        int inside;
    };

    // The third case's vectors are laid out back to front of their name order.
    const Case cases[] = {
        {"consecutive from 32", {32, 48, 64}, 4, true, 3},
        {"a gap", {0, 16, 48}, 4, false, 3},
        {"out of name order", {32, 16, 0}, 4, false, 3},
        {"three components", {0, 16, 32}, 3, false, 3},
        // One run, but its last vector lies past the buffer's 96 bytes.
        {"a run past the end", {64, 80, 96}, 4, true, 2},
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE(cases[c].what);
        ProgramParamLayout layout;
        layout.AddConstantBuffer("Runs", 96, 0);
        PackedValues values;
        for (int k = 0; k < 3; ++k)
        {
            // New names are made in the order of k, so their ids rise with k and the layout's
            // order matches the order in which the values are packed.
            const std::string name = "_Run" + std::to_string(c) + "_" + std::to_string(k);
            layout.AddVectorParam(name.c_str(), cases[c].locations[k], cases[c].components, ProgramParamLayout::kFloat,
                                  0, nullptr);
            values.Vector(float(k) + 1.0f, float(k) + 2.0f, float(k) + 3.0f, float(k) + 4.0f);
        }
        layout.MakeReady();
        EXPECT_EQ(layout.GetFirstBufferRun().valid, cases[c].run);
        EXPECT_EQ(layout.GetFirstBufferRun().fitsFirstBuffer, cases[c].run && cases[c].inside == 3);

        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex] = ShaderStageBinding{vertexProgram, &layout, values.bytes.data()};
        stages[kShaderFragment] = ShaderStageBinding{fragmentProgram, &fragmentLayout, nullptr};
        device->SetShadersThreadable(stages);
        const uint8_t* region = MetalStageConstants(kShaderVertex);
        ASSERT_NE(region, nullptr);
        for (int k = 0; k < 3; ++k)
        {
            // Cleared so that with three components the fourth, which is not read, stays 0 as in
            // `expected`.
            float written[4] = {};
            std::memcpy(written, region + cases[c].locations[k], size_t(cases[c].components) * sizeof(float));
            const float expected[4] = {float(k) + 1.0f, float(k) + 2.0f, float(k) + 3.0f,
                                       cases[c].components == 4 ? float(k) + 4.0f : 0.0f};
            // For a dropped vector the comparison has to fail: in the last case vectors 0 and 1
            // are found at 64 and 80, and vector 2 must not turn up at 96.
            EXPECT_EQ(std::memcmp(written, expected, sizeof(written)) == 0, k < cases[c].inside) << "vector " << k;
        }
    }
}

// Runs of whole 64-byte pieces take a copy of their own size; every run lands whole, and the
// bytes behind it in the region keep what the previous block left there.
TEST_F(MetalConstantsFixture, RunsOfEveryLengthLandWhole)
{
    // 4, 8, 12 and 16 vectors make whole 64-byte pieces, from 64 to 256 bytes; 1, 3 and 17 leave a
    // rest of 16 or 48 bytes.
    const int32_t vectorCounts[] = {1, 3, 4, 8, 12, 16, 17};
    constexpr int32_t kStart = 16;
    // The longest run ends at 16 + 17 * 16 = 288, so at least 48 bytes remain behind each run to
    // show a copy that goes too far.
    constexpr int32_t kBufferBytes = 336;
    for (int32_t count : vectorCounts)
    {
        SCOPED_TRACE(count);
        ProgramParamLayout layout;
        layout.AddConstantBuffer("Lengths", kBufferBytes, 0);
        PackedValues values;
        for (int32_t k = 0; k < count; ++k)
        {
            const std::string name = "_Length" + std::to_string(count) + "_" + std::to_string(k);
            layout.AddVectorParam(name.c_str(), kStart + k * 16, 4, ProgramParamLayout::kFloat, 0, nullptr);
            // Each vector differs from the others in its run, so a piece copied twice or to the
            // wrong place would show.
            values.Vector(float(k) + 1.0f, float(k) + 0.25f, -float(k), float(count));
        }
        layout.MakeReady();
        ASSERT_TRUE(layout.GetFirstBufferRun().fitsFirstBuffer);

        ShaderStageBinding stages[kShaderTypeCount];
        stages[kShaderVertex] = ShaderStageBinding{vertexProgram, &layout, values.bytes.data()};
        stages[kShaderFragment] = ShaderStageBinding{fragmentProgram, &fragmentLayout, nullptr};
        device->SetShadersThreadable(stages);
        uint8_t* region = MetalStageConstants(kShaderVertex);
        ASSERT_NE(region, nullptr);
        const size_t runBytes = size_t(count) * 16;
        EXPECT_EQ(std::memcmp(region + kStart, values.bytes.data(), runBytes), 0);
        // Marks the bytes around the run, then writes the same block again over them.
        std::memset(region, 0xAB, size_t(kBufferBytes));
        // The block was not bound in between, so it is laid out at the same place, over the marks.
        device->SetShadersThreadable(stages);
        region = MetalStageConstants(kShaderVertex);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(std::memcmp(region + kStart, values.bytes.data(), runBytes), 0);
        const std::vector<uint8_t> marks(size_t(kBufferBytes), 0xAB);
        EXPECT_EQ(std::memcmp(region, marks.data(), kStart), 0);
        // For 17 vectors this covers 336 - 16 - 272 = 48 bytes, for a single vector 304.
        EXPECT_EQ(std::memcmp(region + kStart + runBytes, marks.data(), size_t(kBufferBytes) - kStart - runBytes), 0);
    }
}

// A vertex and fragment pair alone takes a short path of its own; a set with a program in any other
// stage takes the general one, even when that stage has no layout and so stays idle. Both must lay
// out, write and bind the same block.
TEST_F(MetalConstantsFixture, TheVertexFragmentPairWritesAndBindsWhatAnyStageSetDoes)
{
    // The cases vary where the vertex run starts, whether the fragment stage has values, and
    // whether a layout holds something its run does not cover. `pairPath` says whether both
    // layouts should qualify for the short path.
    struct Case
    {
        const char* what;
        int32_t vertexStart;
        bool fragmentValues;
        bool vectorAfterReady;
        bool texture;
        bool pairPath;
    };

    const Case cases[] = {
        {"one run from the start", 0, true, false, false, true},
        {"a run behind a gap", 32, true, false, false, true},
        {"a fragment stage without values", 0, false, false, false, true},
        {"a vertex vector added after the layout was made ready", 0, true, true, false, false},
        {"a fragment layout that reads a texture", 0, true, false, true, false},
    };

    // What one path produced, compared as a whole. Bindings are kept relative to the start of the
    // block, because the first path's draw moves the ring on and the second path's block lies
    // elsewhere.
    struct Outcome
    {
        int32_t blockSize = 0;
        std::vector<int32_t> stageOffsets;
        std::vector<uint8_t> block;
        size_t vertexBinding = 0;
        size_t fragmentBinding = 0;

        bool operator==(const Outcome&) const = default;
    };

    const ConstantBufferRingMetal& ring = MetalConstantRing();
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE(cases[c].what);
        ProgramParamLayout vertex;
        ProgramParamLayout fragment;
        // 240 + 80 gives the 320 checked below. Twelve vectors take 192 bytes, so from 32 they end
        // at 224, and with the late thirteenth they end at 208 when starting from 0.
        vertex.AddConstantBuffer("PairVertex", 240, 0);
        fragment.AddConstantBuffer("PairFragment", 80, 0);
        PackedValues vertexValues;
        PackedValues fragmentValues;
        for (int k = 0; k < 12; ++k)
        {
            const std::string name = "_PairV" + std::to_string(c) + "_" + std::to_string(k);
            vertex.AddVectorParam(name.c_str(), cases[c].vertexStart + k * 16, 4, ProgramParamLayout::kFloat, 0,
                                  nullptr);
            vertexValues.Vector(float(k), float(c), 0.5f, -1.0f);
        }
        for (int k = 0; k < 4; ++k)
        {
            const std::string name = "_PairF" + std::to_string(c) + "_" + std::to_string(k);
            fragment.AddVectorParam(name.c_str(), k * 16, 4, ProgramParamLayout::kFloat, 0, nullptr);
            fragmentValues.Vector(-float(k), 2.0f, float(c), 0.25f);
        }
        if (cases[c].texture)
        {
            fragment.AddTextureParam(("_PairTexture" + std::to_string(c)).c_str(), 0, 0, 2, nullptr);
            // Packed behind the four vectors, so the first 64 bytes are still the vectors alone,
            // which the last check relies on.
            fragmentValues.Texture(0, 0.0f, 2);
        }
        vertex.MakeReady();
        fragment.MakeReady();
        if (cases[c].vectorAfterReady)
        {
            // Comes after MakeReady, so the run found there does not cover it and the layout must
            // not count as one whole run. Its place right behind the twelfth vector keeps the
            // packed bytes and the block's bytes in the same order for the comparison at the end.
            vertex.AddVectorParam(("_PairLate" + std::to_string(c)).c_str(), cases[c].vertexStart + 12 * 16, 4,
                                  ProgramParamLayout::kFloat, 0, nullptr);
            vertexValues.Vector(9.0f, 9.0f, 9.0f, 9.0f);
        }
        EXPECT_EQ(vertex.GetFirstBufferRun().wholeStage && fragment.GetFirstBufferRun().wholeStage, cases[c].pairPath);

        Outcome outcomes[2];
        for (int path = 0; path < 2; ++path)
        {
            ShaderStageBinding stages[kShaderTypeCount];
            stages[kShaderVertex] = ShaderStageBinding{vertexProgram, &vertex, vertexValues.bytes.data()};
            stages[kShaderFragment] = ShaderStageBinding{
                fragmentProgram, &fragment, cases[c].fragmentValues ? fragmentValues.bytes.data() : nullptr};
            if (path == 1)
            {
                stages[3] = ShaderStageBinding{vertexProgram, nullptr, nullptr};
            }
            // Marks the block, then lays it out again over the marks (an unbound block stays put).
            device->SetShadersThreadable(stages);
            ASSERT_NE(ring.contents, nullptr);
            std::memset(ring.contents + ring.writeOffset, 0xAB, size_t(ring.blockSize));
            device->SetShadersThreadable(stages);
            Outcome& outcome = outcomes[path];
            // Read before the draw, which moves writeOffset on to the next block.
            const int32_t start = ring.writeOffset;
            outcome.blockSize = ring.blockSize;
            outcome.stageOffsets.assign(std::begin(ring.stageOffsets), std::end(ring.stageOffsets));
            outcome.block.assign(ring.contents + start, ring.contents + start + ring.blockSize);
            Draw();
            ASSERT_FALSE(ConstantOffsets(true).empty());
            ASSERT_FALSE(ConstantOffsets(false).empty());
            outcome.vertexBinding = ConstantOffsets(true).back() - size_t(start);
            outcome.fragmentBinding = ConstantOffsets(false).back() - size_t(start);
        }
        EXPECT_EQ(outcomes[0].blockSize, 320);
        EXPECT_EQ(outcomes[0].fragmentBinding, 240u);
        // The comparison takes in the 0xAB marks as well, so neither path may write to bytes the
        // other leaves alone.
        EXPECT_TRUE(outcomes[0] == outcomes[1]);
        const size_t vertexStart = size_t(cases[c].vertexStart);
        EXPECT_EQ(
            std::memcmp(outcomes[0].block.data() + vertexStart, vertexValues.bytes.data(), vertexValues.bytes.size()),
            0);
        // Without fragment values the region still holds the marks, so the comparison has to fail
        // for that case and succeed for the others.
        EXPECT_EQ(std::memcmp(outcomes[0].block.data() + 240, fragmentValues.bytes.data(), 64) == 0,
                  cases[c].fragmentValues);
    }
}

// The pair's draw path trusts the stages it was placed for: destroying one of their programs must
// send the next draws back to the general path, which finds what remains.
TEST_F(MetalConstantsFixture, DestroyingAProgramOfAPlacedPairLeavesThePairPath)
{
    vertexLayout.AddConstantBuffer("Destroyed", 64, 0);
    vertexLayout.AddVectorParam("_DestroyedTint", 0, 4, ProgramParamLayout::kFloat, 0, nullptr);
    fragmentLayout.AddConstantBuffer("Kept", 64, 0);
    fragmentLayout.AddVectorParam("_KeptTint", 0, 4, ProgramParamLayout::kFloat, 0, nullptr);
    vertexLayout.MakeReady();
    fragmentLayout.MakeReady();
    PackedValues values;
    values.Vector(1, 2, 3, 4);
    GpuProgramMetal* doomed = CreateMetalProgramFromSource(kShaderVertex, kVertexSource, "vs_main");
    ASSERT_NE(doomed, nullptr);
    ShaderStageBinding stages[kShaderTypeCount];
    stages[kShaderVertex] = ShaderStageBinding{doomed, &vertexLayout, values.bytes.data()};
    stages[kShaderFragment] = ShaderStageBinding{fragmentProgram, &fragmentLayout, values.bytes.data()};
    device->SetShadersThreadable(stages);
    device->BeforeDrawCall();
    // Laying the pair out a second time leaves a new block placed but not yet bound. The program
    // is destroyed in exactly that state, when the next draw would otherwise bind both stages.
    device->SetShadersThreadable(stages);
    const size_t vertexBinds = ConstantOffsets(true).size();
    const size_t fragmentBinds = ConstantOffsets(false).size();

    device->DestroyGpuProgram(doomed);
    device->BeforeDrawCall();
    // The destroyed program's stage gets no further binding, while the fragment stage gets one for
    // the new block.
    EXPECT_EQ(ConstantOffsets(true).size(), vertexBinds);
    EXPECT_EQ(ConstantOffsets(false).size(), fragmentBinds + 1);
    EXPECT_EQ(device->GetBuiltinMatrixParams(kShaderFragment), &fragmentLayout.GetBuiltinMatrixParams());
}

// A fragment program with a large layout bound in the vertex slot, beside a small fragment layout:
// its values would land in the small fragment region and run past the block.
TEST_F(MetalConstantsFixture, AProgramInAnotherStagesSlotWritesNothingPastTheBlock)
{
    vertexLayout.AddConstantBuffer("Misbound", 256, 0);
    // Sixteen vectors fill the 256 bytes. Written to the fragment region, which starts at 256,
    // they would end at 512, far past the 320-byte block.
    for (int k = 0; k < 16; ++k)
    {
        vertexLayout.AddVectorParam(("_Misbound" + std::to_string(k)).c_str(), k * 16, 4, ProgramParamLayout::kFloat, 0,
                                    nullptr);
    }
    fragmentLayout.AddConstantBuffer("Small", 16, 0);
    fragmentLayout.AddVectorParam("_SmallTint", 0, 4, ProgramParamLayout::kFloat, 0, nullptr);
    vertexLayout.MakeReady();
    fragmentLayout.MakeReady();
    PackedValues large;
    for (int k = 0; k < 16; ++k)
    {
        large.Vector(1, 2, 3, 4);
    }
    PackedValues small;
    small.Vector(5, 6, 7, 8);
    ShaderStageBinding stages[kShaderTypeCount];
    stages[kShaderVertex] = ShaderStageBinding{fragmentProgram, &vertexLayout, large.bytes.data()};
    stages[kShaderFragment] = ShaderStageBinding{fragmentProgram, &fragmentLayout, small.bytes.data()};
    const ConstantBufferRingMetal& ring = MetalConstantRing();
    device->SetShadersThreadable(stages);
    ASSERT_NE(ring.contents, nullptr);
    const int32_t start = ring.writeOffset;
    ASSERT_EQ(ring.blockSize, 320);
    // Marks the block and what follows it, then lays the block out again over the marks.
    std::memset(ring.contents + start, 0xAB, 1024);
    device->SetShadersThreadable(stages);
    ASSERT_EQ(ring.writeOffset, start);
    // The 1024 - 320 = 704 marked bytes behind the block have to be intact.
    EXPECT_EQ(std::count(ring.contents + start + ring.blockSize, ring.contents + start + 1024, uint8_t(0xAB)),
              1024 - ring.blockSize);
    float tint[4] = {};
    std::memcpy(tint, ring.contents + start + ring.stageOffsets[kShaderFragment], sizeof(tint));
    // The fragment region must hold the fragment stage's own 5, not the 1 that the vertex slot's
    // values begin with.
    EXPECT_EQ(tint[0], 5.0f);
}

TEST_F(MetalConstantsFixture, ProgramValuesAreWrittenInTheirConstantTypes)
{
    // Names made in order so the layout's name-id order is this order.
    vertexLayout.AddConstantBuffer("Typed", 256, 0);
    vertexLayout.AddVectorParam("_TypedFloat", 0, 4, ProgramParamLayout::kFloat, 0, nullptr);
    vertexLayout.AddVectorParam("_TypedInt", 16, 2, ProgramParamLayout::kInt, 0, nullptr);
    vertexLayout.AddVectorParam("_TypedBool", 32, 3, ProgramParamLayout::kBool, 0, nullptr);
    vertexLayout.AddVectorParam("_TypedHalf", 48, 2, ProgramParamLayout::kHalf, 0, nullptr);
    vertexLayout.AddVectorParam("_TypedShort", 64, 2, ProgramParamLayout::kShort, 0, nullptr);
    vertexLayout.AddMatrixParam(80, 4, "_TypedMatrix", 4, ProgramParamLayout::kFloat, 0, nullptr);
    vertexLayout.AddMatrixParam(144, 4, "_TypedHalfMatrix", 4, ProgramParamLayout::kHalf, 0, nullptr);
    // Runs past the 256-byte buffer: dropped rather than written into the next region.
    vertexLayout.AddVectorParam("_TypedPastEnd", 248, 4, ProgramParamLayout::kFloat, 0, nullptr);
    // The packed values match their parameters only if the ids follow the order in which the names
    // were made; this checks the first against the last.
    ASSERT_LT(NameID("_TypedFloat"), NameID("_TypedPastEnd"));

    float matrix[16];
    for (int i = 0; i < 16; ++i)
    {
        matrix[i] = float(i) + 0.5f;
    }
    PackedValues values;
    values.Vector(1.5f, -2.0f, 3.25f, 4.0f);
    values.Vector(2.7f, -2.7f);
    values.Vector(0.5f, 0.0f, -1.0f);
    values.Vector(65520.0f, 1.0f);
    values.Vector(-3.9f, 40000.0f);
    values.Matrix(matrix);
    values.Matrix(matrix);
    values.Vector(7, 7, 7, 7);
    Use(values.bytes.data());

    const uint8_t* region = MetalStageConstants(kShaderVertex);
    ASSERT_NE(region, nullptr);
    float floats[4];
    std::memcpy(floats, region, sizeof(floats));
    EXPECT_EQ(Vector4f(floats[0], floats[1], floats[2], floats[3]), Vector4f(1.5f, -2.0f, 3.25f, 4.0f));
    int32_t ints[2];
    std::memcpy(ints, region + 16, sizeof(ints));
    // Floats are cut towards zero for integer constants: 2.7 gives 2 and -2.7 gives -2.
    EXPECT_EQ(ints[0], 2);
    EXPECT_EQ(ints[1], -2);
    // A bool takes one byte, and values other than zero count as true: 0.5, 0 and -1 give 1, 0 and
    // 1. The fourth byte lies outside the three components.
    EXPECT_EQ(std::vector<uint8_t>(region + 32, region + 36), (std::vector<uint8_t>{1, 0, 1, 0}));
    uint16_t halves[2];
    std::memcpy(halves, region + 48, sizeof(halves));
    // 0x7BFF is 65504, the largest finite half. Plain rounding would turn 65520 into infinity, so
    // the value has to be clamped.
    EXPECT_EQ(halves[0], 0x7BFF);
    EXPECT_EQ(halves[1], 0x3C00);
    int16_t shorts[2];
    std::memcpy(shorts, region + 64, sizeof(shorts));
    EXPECT_EQ(shorts[0], -3);
    EXPECT_EQ(shorts[1], 0); // outside the 16-bit range
    float written[16];
    std::memcpy(written, region + 80, sizeof(written));
    // Only the 64 bytes of elements arrive; the count packed ahead of them is not part of the
    // constant.
    EXPECT_EQ(std::memcmp(written, matrix, sizeof(matrix)), 0);
    uint16_t halfMatrix[16];
    std::memcpy(halfMatrix, region + 144, sizeof(halfMatrix));
    EXPECT_EQ(halfMatrix[1], 0x3E00); // 1.5
    // 248 + 16 = 264 passes the end at 256, and the vector is dropped whole: even the 8 bytes that
    // would have fit stay 0.
    EXPECT_EQ(std::vector<uint8_t>(region + 248, region + 256), std::vector<uint8_t>(8, 0));
}

TEST_F(MetalConstantsFixture, BuiltinMatricesAreWrittenWhereTheProgramReadsThem)
{
    vertexLayout.AddConstantBuffer("Builtins", 512, 0);
    vertexLayout.AddMatrixParam(0, 4, "glstate_matrix_mvp", 4, ProgramParamLayout::kFloat, 0, nullptr);
    vertexLayout.AddMatrixParam(64, 4, "_World2Object", 4, ProgramParamLayout::kFloat, 0, nullptr);
    vertexLayout.AddMatrixParam(128, 4, "_glesNormalMatrix", 4, ProgramParamLayout::kFloat, 0, nullptr);
    fragmentLayout.AddConstantBuffer("Nothing", 64, 0);

    Matrix4x4f world;
    // The matrices are stored column by column, so elements 12 to 14 hold the translation.
    world.SetIdentity();
    world.m_Data[0] = 2.0f;   // scale x by 2
    world.m_Data[12] = 3.0f;  // translate x by 3
    world.m_Data[13] = -1.0f; // and y by -1
    Matrix4x4f view;
    view.SetIdentity();
    view.m_Data[14] = -5.0f;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 2.0f, 0.1f, 100.0f);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    Use();
    // Fetched before the draw, because the draw moves the ring on to the next block while the
    // checks are about the block that was drawn with.
    const uint8_t* vertexRegion = MetalStageConstants(kShaderVertex);
    const uint8_t* fragmentRegion = MetalStageConstants(kShaderFragment);
    const std::vector<uint8_t> fragmentBefore(fragmentRegion, fragmentRegion + 64);
    Draw();

    Matrix4x4f worldView = view;
    worldView *= world;
    // Taken from the device instead of `projection`, because the expected product has to use the
    // projection in the device's own form.
    Matrix4x4f mvp = device->GetDeviceProjectionMatrix();
    mvp *= worldView;
    Matrix4x4f written;
    std::memcpy(written.m_Data, vertexRegion, sizeof(written.m_Data));
    EXPECT_TRUE(MatricesNearlyEqual(written, mvp, 1e-5f));

    std::memcpy(written.m_Data, vertexRegion + 64, sizeof(written.m_Data));
    const Vector3f point(1.0f, 2.0f, 3.0f);
    // The world matrix takes (1, 2, 3) to (2 * 1 + 3, 2 - 1, 3) = (5, 1, 3), and the written
    // matrix has to bring it back.
    const Vector3f back = written.MultiplyPoint3(world.MultiplyPoint3(point));
    EXPECT_NEAR(back.x, point.x, 1e-5f);
    EXPECT_NEAR(back.y, point.y, 1e-5f);
    EXPECT_NEAR(back.z, point.z, 1e-5f);

    // The inverse transpose of a scale by 2 in x scales normals by a half, with no translation.
    std::memcpy(written.m_Data, vertexRegion + 128, sizeof(written.m_Data));
    EXPECT_FLOAT_EQ(written.m_Data[0], 0.5f);
    EXPECT_FLOAT_EQ(written.m_Data[5], 1.0f);
    EXPECT_FLOAT_EQ(written.m_Data[12], 0.0f);
    EXPECT_FLOAT_EQ(written.m_Data[3], 0.0f);
    EXPECT_FLOAT_EQ(written.m_Data[15], 1.0f);

    // The fragment program reads no built-in matrix, so nothing was written into its region.
    EXPECT_EQ(std::vector<uint8_t>(fragmentRegion, fragmentRegion + 64), fragmentBefore);
    EXPECT_EQ(device->GetBuiltinMatrixParams(kShaderVertex), &vertexLayout.GetBuiltinMatrixParams());
}

TEST_F(MetalConstantsFixture, PropertiesReachTheConstantsAndTexturesTheProgramDeclares)
{
    fragmentLayout.AddConstantBuffer("Props", 64, 0);
    fragmentLayout.AddVectorParam("_PropColor", 0, 4, ProgramParamLayout::kFloat, 0, nullptr);
    fragmentLayout.AddVectorParam("_PropScale", 16, 3, ProgramParamLayout::kHalf, 0, nullptr);
    fragmentLayout.AddVectorParam("_PropCount", 32, 2, ProgramParamLayout::kInt, 0, nullptr);
    fragmentLayout.AddTextureParam("_PropTex", 3, 1, 2, nullptr);
    PackedValues values;
    // The packed values start out as zeros and texture -1, so the non-zero constants and the
    // texture found later must come from the properties.
    values.Vector(0, 0, 0, 0);
    values.Vector(0, 0, 0, 0);
    values.Vector(0, 0, 0, 0);
    values.Texture(-1, 0, 2);
    Use(nullptr, values.bytes.data());
    const TextureID texture = RegisterTexture(41);

    TextureID id = texture;
    // The texture id travels bit for bit in a float slot; assigning it to a float would convert
    // the number and change the bits.
    float idWord;
    std::memcpy(&idWord, &id, sizeof(idWord));
    // The last number of each record below is an index into this array: the colour starts at 0,
    // the scale at 4, the count at 7 and the texture id is at 9.
    const float withTexture[] = {0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 3.0f, 4.0f, 9.9f, 5.0f, idWord, 0};
    const ShaderPropertyRecord records[] = {
        {NameID("_PropColor"), 1, 4, 0, 0, 1, 0},
        {NameID("_PropScale"), 1, 3, 0, 0, 1, 4},   // three columns: the first component and zeros
        {NameID("_PropCount"), 1, 1, 0, 0, 1, 7},   // a float property into an int constant
        {NameID("_PropMissing"), 1, 4, 0, 0, 1, 0}, // not in the program
        {NameID("_PropTex"), 1, 1, 2, 0, 1, 9},
    };
    ShaderPropertyValues properties{records, 5, withTexture, 11};
    device->ApplyShaderProperties(properties);

    const uint8_t* region = MetalStageConstants(kShaderFragment);
    float color[4];
    std::memcpy(color, region, sizeof(color));
    EXPECT_EQ(Vector4f(color[0], color[1], color[2], color[3]), Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    uint16_t scale[3];
    std::memcpy(scale, region + 16, sizeof(scale));
    EXPECT_EQ(scale[0], 0x4000); // 2.0
    EXPECT_EQ(scale[1], 0);
    EXPECT_EQ(scale[2], 0);
    int32_t count[2];
    std::memcpy(count, region + 32, sizeof(count));
    // 9.9 is cut to 9, and the second component, which the single-value property does not supply,
    // becomes 0.
    EXPECT_EQ(count[0], 9);
    EXPECT_EQ(count[1], 0);
    // The layout puts the texture in slot 3 and its sampler in slot 1, so the two are looked up at
    // different indices.
    EXPECT_EQ(device->GetBoundTexture(kShaderFragment, 3), texture);
    Draw();
    EXPECT_EQ(Draws().back().fragmentTextures[3], MetalTextureForID(texture));
    ASSERT_NE(Draws().back().fragmentSamplers[1], nullptr);
}

TEST_F(MetalConstantsFixture, ProgramTexturesBindOnceAndOnlyWhenTheyExist)
{
    fragmentLayout.AddTextureParam("_BindMain", 0, 0, 2, nullptr);
    vertexLayout.AddTextureParam("_BindHeight", 2, 2, 2, nullptr);
    const TextureID main = RegisterTexture(51);
    // Not registered yet, so the vertex stage at first names a texture that does not exist.
    const TextureID later = 52;
    PackedValues fragmentValues;
    fragmentValues.Texture(main, 0.5f, 2);
    PackedValues vertexValues;
    vertexValues.Texture(later, 0.5f, 2);
    Use(vertexValues.bytes.data(), fragmentValues.bytes.data());
    Draw();
    EXPECT_EQ(device->GetBoundTexture(kShaderFragment, 0), main);
    EXPECT_EQ(device->GetBoundTexture(kShaderVertex, 2), -1); // no texture for 52 yet
    const int32_t sets = Passes().back().textureSets;

    // The same id again costs nothing; 52 binds once it has a texture.
    Use(vertexValues.bytes.data(), fragmentValues.bytes.data());
    // The texture already bound is skipped and 52 still has nothing to bind, so the count stays
    // the same.
    EXPECT_EQ(Passes().back().textureSets, sets);
    RegisterTexture(later);
    Use(vertexValues.bytes.data(), fragmentValues.bytes.data());
    Draw();
    EXPECT_EQ(device->GetBoundTexture(kShaderVertex, 2), later);
    EXPECT_EQ(Draws().back().vertexTextures[2], MetalTextureForID(later));

    // A geometry-stage texture is recorded but not bound.
    const int32_t before = Passes().back().textureSets;
    device->SetTexture(kShaderGeometry, 0, 0, main, 2, 0.0f);
    EXPECT_EQ(device->GetBoundTexture(kShaderGeometry, 0), main);
    EXPECT_EQ(Passes().back().textureSets, before);

    // A new encoder gets every recorded texture again at the next draw.
    device->InvalidateState();
    Draw();
    // One for the fragment texture and one for the vertex texture; the geometry stage's is
    // recorded as well but adds none.
    EXPECT_EQ(Passes().back().textureSets, before + 2);
}

TEST_F(MetalConstantsFixture, SamplersAreSharedByEqualSamplingDescriptions)
{
    struct Case
    {
        int32_t filter, wrap, anisotropy;
        bool mips;
        // What the sampler's descriptor must hold. Wrap 0 becomes address mode 2 and wrap 1 mode
        // 0, filter 2 raises the mip filter to 2, and an anisotropy of 32 is limited to 16.
        uint32_t minFilter, mipFilter, address, maxAnisotropy;
    };

    const Case cases[] = {
        {0, 0, 0, false, 0, 1, 2, 1}, // point, repeat; anisotropy 0 keeps the default
        {1, 1, 2, false, 1, 1, 0, 2},  {1, 1, 4, false, 1, 1, 0, 4},
        {1, 1, 4, true, 1, 1, 0, 4}, // differs only in the mip flag: its own entry, alike
        {2, 0, 32, true, 1, 2, 2, 16},
    };
    fragmentLayout.AddTextureParam("_SamplerTex", 0, 0, 2, nullptr);
    Use();
    Draw();
    TextureID id = 60;
    std::vector<SamplerState*> samplers;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(id);
        RegisterTexture(id);
        device->SetTextureParams(id, 2, c.filter, c.wrap, c.anisotropy, c.mips, 0);
        device->SetTexture(kShaderFragment, 0, 0, id, 2, 0.0f);
        Draw();
        SamplerState* sampler = Draws().back().fragmentSamplers[0];
        ASSERT_NE(sampler, nullptr);
        const SamplerDescriptor& desc = static_cast<RecordingSamplerState*>(sampler)->GetDescriptor();
        EXPECT_EQ(desc.minFilter, c.minFilter);
        EXPECT_EQ(desc.magFilter, c.minFilter);
        EXPECT_EQ(desc.mipFilter, c.mipFilter);
        EXPECT_EQ(desc.sAddressMode, c.address);
        EXPECT_EQ(desc.tAddressMode, c.address);
        EXPECT_EQ(desc.rAddressMode, c.address);
        EXPECT_EQ(desc.maxAnisotropy, c.maxAnisotropy);
        EXPECT_EQ(desc.label, "Sampler_flt" + std::to_string(c.filter) + "_wrap" + std::to_string(c.wrap));
        samplers.push_back(sampler);
        ++id;
    }
    // The flags byte is part of the cache key, so the two cases that differ only in the mip flag
    // get two states although their descriptors are alike.
    EXPECT_EQ(std::set<SamplerState*>(samplers.begin(), samplers.end()).size(), samplers.size());
    // A texture sampled like an earlier one shares its state.
    RegisterTexture(id);
    device->SetTextureParams(id, 2, 1, 1, 4, false, 0);
    device->SetTexture(kShaderFragment, 0, 0, id, 2, 0.0f);
    Draw();
    // Index 2 is the case with filter 1, wrap 1, anisotropy 4 and no mip maps, the same settings
    // as here.
    EXPECT_EQ(Draws().back().fragmentSamplers[0], samplers[2]);
    EXPECT_EQ(device->GetStateCaches().samplers.size(), samplers.size());
}

TEST_F(MetalConstantsFixture, EntriesKeepTheirSamplingAcrossTexturesAndGoWhenDeleted)
{
    const TextureID id = RegisterTexture(70);
    Texture* first = MetalTextureForID(id);
    // An extra reference, so that the first texture can still be asked for its count after the
    // entry lets it go.
    first->Retain();
    device->SetTextureParams(id, 2, 2, 1, 3, true, 0);
    TextureDescriptor desc;
    Texture* second = shell->GetDevice().NewTextureWithDescriptor(desc);
    // Registering the id again must swap the texture only; the sampling set just before has to
    // come through unchanged.
    RegisterMetalTexture(id, second);
    EXPECT_EQ(first->RetainCount(), 1); // only ours is left
    EXPECT_EQ(MetalTextureForID(id), second);
    EXPECT_EQ(device->GetNativeTexturePointer(id), second);
    const MetalSamplingDesc& sampling = MetalTextureEntryForID(id)->sampling;
    EXPECT_EQ(sampling.filter, 2);
    EXPECT_EQ(sampling.wrap, 1);
    EXPECT_EQ(sampling.anisotropy, 3);
    EXPECT_EQ(sampling.flags, 1);
    device->SetTextureName(id, "Albedo");
    EXPECT_EQ(second->GetLabel(), "Albedo");
    device->DeleteTexture(id);
    EXPECT_EQ(MetalTextureForID(id), nullptr);
    EXPECT_EQ(device->GetNativeTexturePointer(id), nullptr);
    // Deleting the id gives back the entry's reference, which leaves only the one from creation.
    EXPECT_EQ(second->RetainCount(), 1);
    first->Release();
    second->Release();

    MetalDummyTexture(71);
    // This id did not go through RegisterTexture, so it is added by hand for TearDown to delete.
    registered.push_back(71);
    Texture* dummy = MetalTextureForID(71);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetPixelFormat(), kPixelFormatBGRA8Unorm);
    EXPECT_EQ(dummy->GetWidth(), 4u);
    EXPECT_EQ(MetalTextureEntryForID(71)->sampling.Key(), (MetalSamplingDesc{{}, 1, 1, 1, 0}).Key());
}

TEST(MetalTextureEntryPool, PagesOpenAsNeededAndCellsReturnToTheirOwnPage)
{
    // A separate pool, because entries already held in the process-wide one would upset the page
    // and cell counts.
    MetalTextureEntryPool pool;
    std::vector<MetalTextureEntry*> cells;
    for (int i = 0; i < 300; ++i)
    {
        cells.push_back(pool.Allocate());
    }
    EXPECT_EQ(pool.GetPageCount(), 2);
    EXPECT_EQ(pool.GetFreeCount(0), 0);
    // Two pages have 510 cells. Of the 300 taken, 255 come from the first and 45 from the second,
    // which leaves 210 there.
    EXPECT_EQ(pool.GetFreeCount(1), 2 * MetalTextureEntryPool::kCellsPerPage - 300);
    // The set drops duplicates, so equal sizes show that no cell was given out twice.
    EXPECT_EQ(std::set<MetalTextureEntry*>(cells.begin(), cells.end()).size(), cells.size());
    // Released out of order, alternating between the pages.
    for (size_t i = 0; i < 150; ++i)
    {
        // While i is below 45 the two releases hit different pages, so the remembered release page
        // misses each time. After that both fall into the first page, which gets 150 + 105 = 255
        // cells back in all.
        pool.Release(cells[i]);
        pool.Release(cells[299 - i]);
    }
    EXPECT_EQ(pool.GetFreeCount(0), MetalTextureEntryPool::kCellsPerPage);
    EXPECT_EQ(pool.GetFreeCount(1), MetalTextureEntryPool::kCellsPerPage);
    // Freed cells are used again before any new page.
    for (int i = 0; i < 2 * MetalTextureEntryPool::kCellsPerPage; ++i)
    {
        pool.Allocate();
    }
    // The 510 allocations use up both pages exactly; one more would open a third.
    EXPECT_EQ(pool.GetPageCount(), 2);
}
} // namespace
