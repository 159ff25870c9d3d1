/*
 * Exercises the procedural kit through its function table: graphs are written as packages in
 * memory, linked into a handle, rendered, and their pixels compared exactly or within a tolerance.
 * The fixture opens a context and a linker context, registers callbacks that record into one
 * global, and releases what it made at teardown. Inputs have to be pushed before the start that
 * should see them. The last test needs no fixture, since it checks only which bytes the package
 * reader accepts.
 */
#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/Textures/Image/PVRTCDecoder.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// What the callbacks saw: the buffers handed out and back, the finished outputs, renamed UIDs.
struct Seen
{
    std::vector<void*> allocated;
    std::vector<void*> freed;
    std::vector<uint32_t> completed;
    std::vector<uint32_t> renamedKinds;
    int budgetExceeded = 0;
};

// The callbacks are plain functions without a pointer to the fixture, so they record here, and the
// fixture's constructor clears it for each test.
Seen g_Seen;

void* TestMalloc(size_t bytes, size_t)
{
    void* block = std::malloc(bytes);
    g_Seen.allocated.push_back(block);
    return block;
}

// Tests also call this directly for a buffer they took from a record, so that buffer counts as
// freed just like one the kit gives back.
void TestFree(void* block)
{
    g_Seen.freed.push_back(block);
    std::free(block);
}

void TestCompleted(SubstanceHandle*, uint32_t index, size_t)
{
    g_Seen.completed.push_back(index);
}

void TestExceeded(SubstanceHandle*, size_t)
{
    ++g_Seen.budgetExceeded;
}

void TestRenamed(SubstanceLinkerHandle*, uint32_t kind, uint32_t, uint32_t)
{
    g_Seen.renamedKinds.push_back(kind);
}

// Puts an integer's bits into a float slot, since a package stores input values as floats whatever
// their type. A small positive number such as 3 gives a tiny but finite float, which Reader::F32
// keeps; the bits of -1 form a NaN and would read back as 0.
float IntBits(int32_t v)
{
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// One graph: a noise node, a gradient and their blend; "$outputsize" and "$randomseed" inputs.
ProceduralPackageGraph NoiseGraph(int32_t sizeLog2 = 3)
{
    ProceduralPackageGraph graph;
    graph.name = "noise";
    ProceduralPackageInput size;
    size.uid = 1;
    size.type = 8;
    size.name = "$outputsize";
    // The value is an exponent of two for each axis: the default 3 renders 8 by 8 texels, and 6
    // renders 64 by 64.
    size.value[0] = size.value[1] = IntBits(sizeLog2);
    ProceduralPackageInput seed;
    seed.uid = 2;
    seed.type = 4;
    seed.name = "$randomseed";
    graph.inputs = {size, seed};
    ProceduralPackageNode noise;
    noise.kind = kProceduralNoise;
    noise.params[0] = 4.0f;
    ProceduralPackageNode gradient;
    gradient.kind = kProceduralGradient;
    gradient.params[1] = 0.0f;
    gradient.params[2] = 1.0f;
    // The order fixes the indices used below: output 100 shows node 0, the noise, and output 101
    // shows node 1, the gradient.
    graph.nodes = {noise, gradient};
    graph.outputs = {{100, 0, 0}, {101, 1, 0}};
    return graph;
}

class ProceduralKitTest : public ::testing::Test
{
protected:
    ProceduralKitTest()
        : kit(GetProceduralKit())
    {
        g_Seen = Seen();
        EXPECT_EQ(kit.contextInit(&context, this, kSubstanceEngineVersion, 0), kSubstanceOK);
        // The functions travel as void*, so the compiler can't check their signatures; each must
        // match what the kit calls for that callback kind.
        kit.contextSetCallback(context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&TestMalloc));
        kit.contextSetCallback(context, kSubstanceCallbackFree, reinterpret_cast<void*>(&TestFree));
        kit.contextSetCallback(context, kSubstanceCallbackOutputCompleted, reinterpret_cast<void*>(&TestCompleted));
        kit.contextSetCallback(context, kSubstanceCallbackBudgetExceeded, reinterpret_cast<void*>(&TestExceeded));
        EXPECT_EQ(kit.linkerContextInit(&linker, kSubstanceLinkerVersion, kSubstanceLinkerTarget), kSubstanceOK);
        kit.linkerContextSetCallback(linker, kSubstanceCallbackUIDChanged, reinterpret_cast<void*>(&TestRenamed));
    }

    ~ProceduralKitTest() override
    {
        for (SubstanceHandle* handle : handles)
            EXPECT_EQ(kit.handleRelease(handle), kSubstanceOK);
        kit.contextRelease(context);
        kit.linkerContextRelease(linker);
    }

    // Links the graphs, each package pushed as given, with `prepare` run before the link.
    template <class Prepare>
    SubstanceHandle* Link(const std::vector<std::vector<uint8_t>>& packages, Prepare prepare)
    {
        SubstanceLinkerHandle* link = nullptr;
        EXPECT_EQ(kit.linkerHandleInit(&link, linker), kSubstanceOK);
        for (const std::vector<uint8_t>& package : packages)
            EXPECT_EQ(kit.linkerPushPackage(link, package.data(), package.size()), kSubstanceOK);
        // Runs between the pushes and the link, so a shuffle pushed here can name outputs of the
        // packages already pushed.
        prepare(link);
        const void* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(kit.linkerLink(link, &data, &size), kSubstanceOK);
        // Copied before the link handle is released. The member keeps the bytes for the fixture's
        // life, and when it grows, its inner vectors are moved without moving their bytes, so
        // pointers given to earlier handles stay valid.
        linked.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        kit.linkerHandleRelease(link);
        SubstanceHandle* handle = nullptr;
        EXPECT_EQ(kit.handleInit(&handle, context, linked.back().data(), linked.back().size(), nullptr), kSubstanceOK);
        if (handle != nullptr)
            handles.push_back(handle);
        return handle;
    }

    SubstanceHandle* Link(const std::vector<std::vector<uint8_t>>& packages)
    {
        return Link(packages, [](SubstanceLinkerHandle*) {});
    }

    // Renders one output and answers its level-0 bytes; the buffer goes back through kind 6.
    std::vector<uint8_t> Render(SubstanceHandle* handle, uint32_t uid, SubstanceOutputRecord* recordOut = nullptr)
    {
        EXPECT_EQ(kit.handlePushOutputs(handle, kSubstancePushOutputsByUID, &uid, 1, 0), kSubstanceOK);
        EXPECT_EQ(kit.handleStart(handle, 0), kSubstanceOK);
        SubstanceOutputRecord record{};
        EXPECT_EQ(kit.handleGetOutputs(handle, kSubstancePushOutputsByUID, uid, 1, &record), kSubstanceOK);
        if (record.pixels == nullptr)
            return {};
        const auto* bytes = static_cast<const uint8_t*>(record.pixels);
        // Four bytes a texel are assumed, so this suits RGBA32 outputs only: 8 by 8 gives 256
        // bytes. The smaller levels in the buffer are left out.
        std::vector<uint8_t> level0(bytes, bytes + size_t(record.width) * record.height * 4);
        if (recordOut != nullptr)
            *recordOut = record;
        // The caller frees the buffer it got from handleGetOutputs, after the copy above. From
        // here on the pixels pointer in recordOut dangles, so callers may read only its other
        // fields.
        TestFree(record.pixels);
        return level0;
    }

    void SetInt(SubstanceHandle* handle, uint32_t index, uint32_t type, int32_t value)
    {
        int32_t values[4] = {value, value, 0, 0};
        EXPECT_EQ(kit.handlePushSetInput(handle, 0, index, type, values, 0), kSubstanceOK);
    }

    const SubstanceKit& kit;
    SubstanceContext* context = nullptr;
    SubstanceLinkerContext* linker = nullptr;
    std::vector<std::vector<uint8_t>> linked;
    std::vector<SubstanceHandle*> handles;
};

TEST_F(ProceduralKitTest, NoiseFollowsItsSeedByteForByte)
{
    std::vector<uint8_t> package = WriteProceduralPackage({NoiseGraph()});
    SubstanceHandle* handle = Link({package});
    // Index 1 is "$randomseed" in NoiseGraph's input order, and 4 is its type.
    SetInt(handle, 1, 4, 7);
    SubstanceOutputRecord record{};
    std::vector<uint8_t> first = Render(handle, 100, &record);
    // No input is pushed between these two renders, so the seed must persist across starts and
    // give the same bytes again.
    std::vector<uint8_t> again = Render(handle, 100);
    SetInt(handle, 1, 4, 8);
    std::vector<uint8_t> other = Render(handle, 100);

    EXPECT_EQ(record.width, 8);
    EXPECT_EQ(record.height, 8);
    EXPECT_EQ(record.format, 4);
    EXPECT_EQ(record.mipCount, 4);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(g_Seen.completed.size(), 3u);
    // Every buffer handed out came back.
    EXPECT_EQ(g_Seen.allocated, g_Seen.freed);
}

TEST_F(ProceduralKitTest, ASecondPushOfAGraphRenamesItsUIDs)
{
    std::vector<uint8_t> package = WriteProceduralPackage({NoiseGraph()});
    // Pushing the same bytes twice brings the same two input and two output UIDs twice. The second
    // copy's four are renamed, seen as two of kind 0 and then two of kind 1.
    SubstanceHandle* handle = Link({package, package});
    EXPECT_EQ(g_Seen.renamedKinds, (std::vector<uint32_t>{0, 0, 1, 1}));
    std::set<uint32_t> uids;
    SubstanceOutputDescription description{};
    uint32_t count = 0;
    while (kit.handleGetOutputDesc(handle, count, &description) == kSubstanceOK)
    {
        uids.insert(description.uid);
        ++count;
    }
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(uids.size(), 4u);
    SubstanceInputDescription input{};
    // Two graphs with two inputs each fill indices 0 to 3, so 4 is the first past the end.
    EXPECT_EQ(kit.handleGetInputDesc(handle, 3, &input), kSubstanceOK);
    EXPECT_NE(kit.handleGetInputDesc(handle, 4, &input), kSubstanceOK);
}

TEST_F(ProceduralKitTest, AShuffleWithLevelsOneToZeroInvertsItsChannel)
{
    std::vector<uint8_t> package = WriteProceduralPackage({NoiseGraph()});
    uint32_t shuffled = 0;
    SubstanceHandle* handle = Link(
        {package},
        [&](SubstanceLinkerHandle* link)
        {
            SubstanceShuffleRecord shuffle{};
            // A channel names a source UID, a source channel and the levels that 0 and 1 map to.
            // With levels 1 and 0 a value v becomes 1 - v, so a byte of 64 comes out as 191.
            for (uint32_t c = 0; c < 4; ++c)
                shuffle.channels[c] = {101, c, 1.0f, 0.0f};
            shuffle.flags = 1;
            EXPECT_EQ(kit.linkerPushShuffle(link, &shuffled, kSubstanceFormatRGBA32, 1, 2, &shuffle), kSubstanceOK);
        });
    std::vector<uint8_t> gradient = Render(handle, 101);
    std::vector<uint8_t> inverted = Render(handle, shuffled);
    ASSERT_EQ(gradient.size(), inverted.size());
    for (size_t i = 0; i < gradient.size(); ++i)
        EXPECT_EQ(int(inverted[i]), 255 - gradient[i]) << i;
}

// A constant whose red is fed from "$time": each pushed time shows in the pixels.
TEST_F(ProceduralKitTest, ATimeBindingFeedsItsNodeParameter)
{
    ProceduralPackageGraph graph;
    graph.name = "clock";
    ProceduralPackageInput time;
    time.uid = 1;
    time.type = 0;
    time.name = "$time";
    graph.inputs = {time};
    ProceduralPackageNode constant;
    constant.params[3] = 1.0f;
    graph.nodes = {constant};
    graph.bindings = {{0, 0, 0}};
    graph.outputs = {{100, 0, kSubstanceFormatRGBA32}};
    SubstanceHandle* handle = Link({WriteProceduralPackage({graph})});
    for (float seconds : {0.0f, 0.5f, 1.0f})
    {
        float value[4] = {seconds, 0.0f, 0.0f, 0.0f};
        EXPECT_EQ(kit.handlePushSetInput(handle, 0, 0, 0, value, 0), kSubstanceOK);
        std::vector<uint8_t> pixels = Render(handle, 100);
        ASSERT_FALSE(pixels.empty());
        // Rounded to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
        // Only the first texel is read, so the render's size doesn't matter.
        EXPECT_EQ(int(pixels[0]), int(seconds * 255.0f + 0.5f)) << seconds;
        EXPECT_EQ(int(pixels[3]), 255);
    }
}

// A gradient in red and its mirror in green, rendered as RGBA32 and as PVRTC: level 0 of the PVRTC
// chain, decoded, stays near the RGBA32 render, and every smaller level decodes from its own bytes.
// With a translucent alpha the blocks keep it.
TEST_F(ProceduralKitTest, PVRTCOutputsDecodeCloseToTheirRGBA32Render)
{
    struct Case
    {
        const char* what;
        float alpha;
        // What the output record must report. Both cases ask the linker for the same PVRTC4 code,
        // and the alpha decides between the two formats.
        TextureFormat format;
    };

    const Case cases[] = {
        {"opaque", 1.0f, TextureFormat::PVRTC_RGB4},
        {"translucent", 0.5f, TextureFormat::PVRTC_RGBA4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProceduralPackageGraph graph = NoiseGraph(6);
        ProceduralPackageNode alpha;
        alpha.params[0] = alpha.params[1] = alpha.params[2] = c.alpha;
        alpha.params[3] = c.alpha;
        graph.nodes.push_back(alpha);
        graph.outputs.push_back({102, 2, kSubstanceFormatRGBA32});
        uint32_t plain = 0, compressed = 0;
        SubstanceHandle* handle = Link(
            {WriteProceduralPackage({graph})},
            [&](SubstanceLinkerHandle* link)
            {
                SubstanceShuffleRecord shuffle{};
                shuffle.channels[0] = {101, 0, 0.0f, 1.0f};
                shuffle.channels[1] = {101, 0, 1.0f, 0.0f};
                shuffle.channels[2] = {101, 0, 0.0f, 1.0f};
                shuffle.channels[3] = {102, 3, 0.0f, 1.0f};
                shuffle.flags = 1;
                EXPECT_EQ(kit.linkerPushShuffle(link, &plain, kSubstanceFormatRGBA32, 1, 2, &shuffle), kSubstanceOK);
                EXPECT_EQ(kit.linkerPushShuffle(link, &compressed, kSubstanceFormatPVRTC4, 1, 2, &shuffle),
                          kSubstanceOK);
            });
        uint32_t both[2] = {plain, compressed};
        ASSERT_EQ(kit.handlePushOutputs(handle, kSubstancePushOutputsByUID, both, 2, 0), kSubstanceOK);
        ASSERT_EQ(kit.handleStart(handle, 0), kSubstanceOK);
        SubstanceOutputRecord reference{}, encoded{};
        ASSERT_EQ(kit.handleGetOutputs(handle, kSubstancePushOutputsByUID, plain, 1, &reference), kSubstanceOK);
        ASSERT_EQ(kit.handleGetOutputs(handle, kSubstancePushOutputsByUID, compressed, 1, &encoded), kSubstanceOK);
        EXPECT_EQ(encoded.format, uint8_t(c.format));
        EXPECT_EQ(encoded.width, 64);
        EXPECT_EQ(encoded.mipCount, reference.mipCount);
        const size_t total = GetMipLevelsSize(encoded.width, encoded.height, c.format, encoded.mipCount);
        const auto* rgba = static_cast<const uint8_t*>(reference.pixels);
        const auto* pvrtc = static_cast<const uint8_t*>(encoded.pixels);
        size_t used = 0;
        for (int level = 0, side = 64; level < encoded.mipCount; ++level, side /= 2)
        {
            SCOPED_TRACE(side);
            const size_t levelSize = GetMipLevelsSize(side, side, c.format, 1);
            ASSERT_LE(used + levelSize, total);
            // The decoder is given an image of at least 8 by 8 texels, so levels of side 4, 2 and
            // 1 decode into a larger image than they fill.
            const int padded = std::max(side, 8);
            std::vector<uint8_t> decoded(size_t(padded) * padded * 4);
            ASSERT_TRUE(DecodePVRTCImage(decoded.data(), pvrtc + used, levelSize, side, side, padded, padded, false));
            if (level == 0)
            {
                double error = 0.0;
                for (int y = 0; y < side; ++y)
                {
                    for (int x = 0; x < side * 4; ++x)
                        error +=
                            std::abs(int(decoded[size_t(y) * padded * 4 + x]) - int(rgba[size_t(y) * side * 4 + x]));
                }
                // The mean difference per channel byte: level 0 has 64 * 64 * 4 = 16384 of them,
                // so the summed error must stay under 131072.
                EXPECT_LT(error / (double(side) * side * 4), 8.0);
            }
            used += levelSize;
            rgba += size_t(side) * side * 4;
        }
        EXPECT_EQ(used, total);
        TestFree(reference.pixels);
        TestFree(encoded.pixels);
    }
}

TEST_F(ProceduralKitTest, ABudgetBelowTheWorkingMemoryIsReportedOncePerRender)
{
    std::vector<uint8_t> package = WriteProceduralPackage({NoiseGraph()});
    SubstanceHandle* handle = Link({package});
    SubstanceResourceRecord resources{};
    // Less than a single 8 by 8 RGBA32 level, which takes 256 bytes.
    resources.memoryBudget = 16;
    EXPECT_EQ(kit.handleSwitchHard(handle, 0, &resources, nullptr, 0), kSubstanceOK);
    uint32_t both[2] = {100, 101};
    EXPECT_EQ(kit.handlePushOutputs(handle, kSubstancePushOutputsByUID, both, 2, 0), kSubstanceOK);
    EXPECT_EQ(kit.handleStart(handle, 0), kSubstanceOK);
    // Two outputs rendered by one start still make one report.
    EXPECT_EQ(g_Seen.budgetExceeded, 1);
    // A budget of 0 counts as no limit, so the next render adds no report.
    resources.memoryBudget = 0;
    kit.handleSwitchHard(handle, 0, &resources, nullptr, 0);
    Render(handle, 100);
    EXPECT_EQ(g_Seen.budgetExceeded, 1);
    // The forced code answers one call only; the second start below shows that it has been used
    // up.
    ForceProceduralKitResult("handleStart", 9);
    EXPECT_EQ(kit.handleStart(handle, 0), 9u);
    EXPECT_EQ(kit.handleStart(handle, 0), kSubstanceOK);
}

TEST(ProceduralPackage, CutOrOutOfRangePackagesAreRefused)
{
    std::vector<uint8_t> whole = WriteProceduralPackage({NoiseGraph()});
    std::vector<ProceduralPackageGraph> read;
    ASSERT_TRUE(ReadProceduralPackage(whole.data(), whole.size(), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].outputs[1].uid, 101u);

    std::vector<ProceduralPackageGraph> untouched = read;
    // Tries each proper prefix. The package is 151 bytes long: 12 of header, 7 of name, 8 of
    // counts, 68 of inputs, 42 of nodes and 14 of outputs. Cuts at 0 to 150 must all fail and
    // leave the earlier result in place.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        EXPECT_FALSE(ReadProceduralPackage(whole.data(), cut, read)) << cut;
        EXPECT_EQ(read.size(), 1u);
    }

    struct Case
    {
        const char* what;
        void (*spoil)(ProceduralPackageGraph&);
    };

    const Case cases[] = {
        {"output node past the table",
         [](ProceduralPackageGraph& g)
         {
             g.outputs[0].node = 2;
         }},
        {"blend of a later node",
         [](ProceduralPackageGraph& g)
         {
             ProceduralPackageNode blend;
             blend.kind = kProceduralBlend;
             blend.a = 0;
             // The blend itself lands at index 2, so b names the blend, and only indices below its
             // own are accepted.
             blend.b = 2;
             g.nodes.push_back(blend);
         }},
        {"binding past the inputs",
         [](ProceduralPackageGraph& g)
         {
             g.bindings.push_back({0, 0, 2});
         }},
        {"unknown input type",
         [](ProceduralPackageGraph& g)
         {
             g.inputs[0].type = 6;
         }},
        {"too many inputs",
         [](ProceduralPackageGraph& g)
         {
             // The added inputs have type 0 and empty names, both valid, so the count of 65 alone
             // is what gets refused.
             g.inputs.resize(kProceduralMaxInputs + 1);
         }},
        {"too many nodes",
         [](ProceduralPackageGraph& g)
         {
             g.nodes.resize(kProceduralMaxNodes + 1);
         }},
        {"image node on a value input",
         [](ProceduralPackageGraph& g)
         {
             ProceduralPackageNode image;
             // The index a stays 0, which names "$outputsize" of type 8 and not an image input.
             image.kind = kProceduralImage;
             g.nodes.push_back(image);
         }},
    };
    for (const Case& c : cases)
    {
        ProceduralPackageGraph graph = NoiseGraph();
        c.spoil(graph);
        // The writer checks nothing, so it can serialise the broken graph and leave the refusal to
        // the reader.
        std::vector<uint8_t> bytes = WriteProceduralPackage({graph});
        EXPECT_FALSE(ReadProceduralPackage(bytes.data(), bytes.size(), read)) << c.what;
    }
}
} // namespace
