/*
 * Writes precomputed objects to bytes, damages them in chosen places and reads them back, to pin
 * down what the readers, the validators and AllocateSystem accept. The byte positions come from
 * OffsetsOf, which repeats the stored layout by hand, so a change to the format has to be made
 * there too. Damaged input may be refused on reading or on allocation, but the count of live kit
 * blocks must return to its value from before each attempt. Further tests cover albedo and
 * emission lookups, nested allocators and calls made with no allocator; the last two use plain
 * TEST because the fixture would install an allocator itself.
 */
#include "Platform/GIKit/GIEncoding.h"
#include "Platform/GIKit/GIStream.h"
#include "Platform/GIKit/PayloadLayout.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/tests/GIKitTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace VorlaGI
{
namespace
{
using PayloadTest = GIKitTest;

// The bytes of a kit object written through its writer.
template <class T, class Writer>
std::vector<uint8_t> Bytes(const T& object, Writer write)
{
    MemoryStream stream;
    EXPECT_TRUE(write(stream, object));
    return stream.GetBytes();
}

// Where the core's payload and its arrays start in its written bytes.
struct CoreOffsets
{
    size_t payload;
    size_t clusters;
    size_t transfers;
    size_t texels;
    size_t weights;
};

// Adds up the sizes of the arrays in the order they are stored, each offset starting where the
// previous array ends. The header must be the undamaged one, as its counts drive the sums.
CoreOffsets OffsetsOf(const SystemCoreHeader& header)
{
    CoreOffsets at{};
    // Eight bytes of magic and version, the header, then eight bytes of block header. The payload
    // opens with the system Guids, so two systems put the clusters 32 bytes further on.
    at.payload = 8 + RadSystemCore::kHeaderSize + 8;
    at.clusters = at.payload + size_t(header.systemCount) * sizeof(Guid);
    // Between the cluster records and the transfers lies a table with one more 32-bit entry than
    // there are clusters: 20 clusters give 21 entries, 84 bytes.
    at.transfers = at.clusters + size_t(header.clusterCount) * sizeof(ClusterRecord) +
                   (size_t(header.clusterCount) + 1) * sizeof(uint32_t);
    at.texels = at.transfers + size_t(header.transferCount) * sizeof(TransferRecord);
    at.weights = at.texels + size_t(header.outputWidth) * size_t(header.outputHeight) * sizeof(TexelRange);
    return at;
}

template <class T>
void Put(std::vector<uint8_t>& bytes, size_t offset, const T& value)
{
    // A failed ASSERT leaves Put but not the calling test; it does keep the write inside the
    // buffer. The copy is by bytes because the offset need not be aligned for T.
    ASSERT_LE(offset + sizeof(T), bytes.size());
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

TEST_F(PayloadTest, ObjectsSurviveTheirContainerAndTheReadersHonourTheMask)
{
    const PrecomputeOutput output = PrecomputeOrFail(BoxRoomScene(0.5f, 1.0f, 1));
    const PrecomputedSystem& made = output.systems[0];

    const std::vector<uint8_t> core = Bytes(*made.core, WriteRadSystemCore);
    MemoryStream coreStream(core);
    RadSystemCore* read = ReadRadSystemCore(coreStream, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::memcmp(read->header, made.core->header, RadSystemCore::kHeaderSize), 0);
    EXPECT_EQ(read->blocks[0].platform, kPlatformIndex);
    EXPECT_TRUE(ValidateRadSystemCore(read));
    // Writing the object again must give the same bytes, which also covers parts the header
    // comparison does not reach.
    EXPECT_EQ(Bytes(*read, WriteRadSystemCore), core);
    ReleaseRadSystemCore(read);

    // The workspace's debug points are its optional block 2; without it there are none.
    const std::vector<uint8_t> workspace = Bytes(*made.workspace, WriteInputWorkspace);
    // Mask 4 has bit 2 set and asks for the debug points; mask 0 asks for no optional block.
    for (const uint32_t mask : {4u, 0u})
    {
        SCOPED_TRACE(mask);
        MemoryStream stream(workspace);
        InputWorkspace* points = ReadInputWorkspace(stream, mask);
        ASSERT_NE(points, nullptr);
        InputWorkspaceDebugPoint point;
        EXPECT_EQ(GetInputWorkspaceDebugPoint(points, 0, &point), mask == 4u);
        // The point count must be the same under both masks, so it may not depend on the optional
        // block being loaded.
        EXPECT_EQ(GetNumberOfPointsInInputWorkspace(points), GetNumberOfPointsInInputWorkspace(made.workspace));
        ReleaseInputWorkspace(points);
    }

    MemoryStream visibility(Bytes(*made.visibility, WriteVisibilityData));
    VisibilityData* occluders = ReadVisibilityData(visibility);
    ASSERT_NE(occluders, nullptr);
    EXPECT_TRUE(ValidateVisibilityData(occluders));
    ReleaseVisibilityData(occluders);

    MemoryStream probes(Bytes(*output.probeSets[0].core, WriteRadProbeSetCore));
    RadProbeSetCore* probeSet = ReadRadProbeSetCore(probes, 0xFFFFFFFFu);
    ASSERT_NE(probeSet, nullptr);
    EXPECT_TRUE(ValidateRadProbeSetCore(probeSet));
    ReleaseRadProbeSetCore(probeSet);
}

TEST_F(PayloadTest, ReadersRefuseForeignOrShortContainersAndKeepNothing)
{
    const PrecomputeOutput output = PrecomputeOrFail(BoxRoomScene(0.5f, 1.0f, 1));
    const std::vector<uint8_t> workspace = Bytes(*output.systems[0].workspace, WriteInputWorkspace);
    // The last block (optional bit 4) is empty; give it bytes so a cut can fall inside it.
    InputWorkspace* padded = KitNew<InputWorkspace>(*output.systems[0].workspace);
    // The copy starts out with the source's block pointers. They are cleared so that releasing the
    // copy cannot free blocks the source still owns.
    for (DataBlock& block : padded->blocks)
    {
        block.data = nullptr;
    }
    std::vector<uint8_t> tail(40, 7);
    // Block 5 gets the 40 filler bytes; the others keep the source's kind and contents.
    for (int b = 0; b < InputWorkspace::kBlockCount; ++b)
    {
        const DataBlock& source = output.systems[0].workspace->blocks[b];
        ASSERT_TRUE(b == 5 ? SetBlock(padded->blocks[b], uint16_t(b), tail.data(), tail.size())
                           : SetBlock(padded->blocks[b], source.kind, source.data, size_t(source.length)));
    }
    const std::vector<uint8_t> withTail = Bytes(*padded, WriteInputWorkspace);
    ReleaseInputWorkspace(padded);
    // Offset of the second block's header: magic, version, header, first block.
    const size_t secondBlock =
        8 + InputWorkspace::kHeaderSize + 8 + size_t(output.systems[0].workspace->blocks[0].length);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    };

    std::vector<uint8_t> wrongMagic = workspace;
    // Flipping one bit is enough to make the magic differ, whatever its value.
    wrongMagic[0] ^= 1;
    std::vector<uint8_t> oldVersion = workspace;
    // The version follows the four bytes of magic, so index 4 is its low byte.
    oldVersion[4] = 14;
    // Takes 10 of the 40 filler bytes away, leaving the last block's header intact but 30 bytes
    // behind it.
    std::vector<uint8_t> cutInLastSkipped(withTail.begin(), withTail.end() - 10);
    std::vector<uint8_t> cutInEarlierSkipped = withTail;
    // The length sits four bytes into a block header. It now claims 1048576 bytes, and the blocks
    // after it can no longer be found, which is why this is refused while a cut in the last
    // skipped block is accepted.
    Put(cutInEarlierSkipped, secondBlock + 4, int32_t(1 << 20));
    const Case cases[] = {
        {"intact", workspace, true},
        {"wrong magic", wrongMagic, false},
        {"version 14", oldVersion, false},
        {"cut inside the header", std::vector<uint8_t>(workspace.begin(), workspace.begin() + 20), false},
        {"cut inside the first block", std::vector<uint8_t>(workspace.begin(), workspace.begin() + 40), false},
        {"cut inside the last, skipped block", cutInLastSkipped, true},
        {"a skipped block running past the end", cutInEarlierSkipped, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Counted anew for each case, because the precomputed output keeps blocks of its own alive
        // throughout.
        const int64_t before = Live();
        MemoryStream stream(c.bytes);
        InputWorkspace* read = ReadInputWorkspace(stream, 4);
        EXPECT_EQ(read != nullptr, c.accepted);
        ReleaseInputWorkspace(read);
        EXPECT_EQ(Live(), before);
    }
}

TEST_F(PayloadTest, OneFaultAnywhereInThePayloadAllocatesNothing)
{
    const PrecomputeOutput output = PrecomputeOrFail(BoxRoomScene(0.5f, 1.0f, 2));
    const PrecomputedSystem& made = output.systems[0];
    SystemCoreView view;
    ASSERT_TRUE(ValidateRadSystemCore(made.core, view));
    // A copy of the intact header; the cases below derive both their offsets and their first
    // invalid values from it.
    const SystemCoreHeader header = view.header;
    const CoreOffsets at = OffsetsOf(header);
    const std::vector<uint8_t> core = Bytes(*made.core, WriteRadSystemCore);
    const size_t headerAt = 8;

    using Fault = std::function<void(std::vector<uint8_t>&)>;

    struct Case
    {
        const char* what;
        Fault fault;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"truncated block",
         [&](std::vector<uint8_t>& b)
         {
             // Ends the bytes three into the texel ranges, so the block's stored length promises
             // more than is left.
             b.resize(at.texels + 3);
         }},
        {"a transfer's cluster past the clusters",
         [&](std::vector<uint8_t>& b)
         {
             // Indices run from 0 to clusterCount - 1, so the count itself is the smallest bad
             // value: with 20 clusters, 20.
             Put(b, at.transfers + 4, uint32_t(header.clusterCount));
         }},
        {"a texel's cluster past the clusters",
         [&](std::vector<uint8_t>& b)
         {
             Put(b, at.weights, uint32_t(header.clusterCount + 3));
         }},
        {"negative cluster count",
         [&](std::vector<uint8_t>& b)
         {
             // Header fields are patched at their struct offset behind the eight bytes of magic
             // and version; the payload stays as it was.
             Put(b, headerAt + offsetof(SystemCoreHeader, clusterCount), int32_t(-1));
         }},
        {"negative transfer count",
         [&](std::vector<uint8_t>& b)
         {
             Put(b, headerAt + offsetof(SystemCoreHeader, transferCount), int32_t(-5));
         }},
        {"a weight list running past its block",
         [&](std::vector<uint8_t>& b)
         {
             // Starts at the last weight and asks for two. With 10 weights that is 9 and 10, one
             // past the end.
             Put(b, at.texels, TexelRange{uint32_t(header.weightCount) - 1, 2});
         }},
        {"NaN in a weight",
         [&](std::vector<uint8_t>& b)
         {
             // Each weight starts with its cluster index, and the value follows four bytes later.
             Put(b, at.weights + 4, nan);
         }},
        {"NaN in a transfer",
         [&](std::vector<uint8_t>& b)
         {
             Put(b, at.transfers + 8, nan);
         }},
        {"output size overflowing 32 bits",
         [&](std::vector<uint8_t>& b)
         {
             // 65536 times 65536 is 2 to the power 32, which wraps to 0 in 32 bits, so a check on
             // the wrapped product would see an empty output.
             Put(b, headerAt + offsetof(SystemCoreHeader, outputWidth), int32_t(1 << 16));
             Put(b, headerAt + offsetof(SystemCoreHeader, outputHeight), int32_t(1 << 16));
         }},
        {"a transfer from a system slot that is not named",
         [&](std::vector<uint8_t>& b)
         {
             // Slots are numbered from 0, so systemCount is the first one without a Guid in the
             // payload.
             Put(b, at.transfers, uint32_t(header.systemCount));
         }},
    };
    // Created before the loop so that its own blocks are part of each case's starting count.
    UpdateManager* manager = CreateUpdateManager({});
    ASSERT_NE(manager, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one fault from hiding another.
        std::vector<uint8_t> bytes = core;
        c.fault(bytes);
        const int64_t before = Live();
        MemoryStream stream(bytes);
        RadSystemCore* read = ReadRadSystemCore(stream, 0);
        // Either stage may refuse. If the reader lets the bytes through, AllocateSystem has to
        // return null and leave the live count as it was after loading.
        if (read != nullptr)
        {
            const int64_t loaded = Live();
            EXPECT_EQ(manager->AllocateSystem(read, made.workspace, made.visibility, 1), nullptr);
            EXPECT_EQ(Live(), loaded);
            ReleaseRadSystemCore(read);
        }
        EXPECT_EQ(Live(), before);
    }

    // The other objects a system is made from are checked as closely.
    const int64_t before = Live();
    InputWorkspace* workspace = KitNew<InputWorkspace>(*made.workspace);
    for (DataBlock& block : workspace->blocks)
    {
        block.data = nullptr;
    }
    const DataBlock& points = made.workspace->blocks[kWorkspacePointsBlock];
    ASSERT_TRUE(SetBlock(workspace->blocks[kWorkspacePointsBlock], points.kind, points.data, size_t(points.length)));
    // The sample records start eight bytes into the block. The first one is pointed at the cluster
    // just past the end, while the core and the visibility data stay valid.
    auto* record = reinterpret_cast<SamplePointRecord*>(static_cast<uint8_t*>(workspace->blocks[0].data) + 8);
    record->cluster = uint32_t(header.clusterCount);
    EXPECT_EQ(manager->AllocateSystem(made.core, workspace, made.visibility, 1), nullptr);
    ReleaseInputWorkspace(workspace);
    // The data is four bytes long: a count of 1000 with no quads behind it.
    const int32_t quads = 1000;
    VisibilityData* visibility = CreateVisibilityData(&quads, sizeof(quads));
    EXPECT_EQ(manager->AllocateSystem(made.core, made.workspace, visibility, 1), nullptr);
    ReleaseVisibilityData(visibility);
    EXPECT_EQ(Live(), before);
    // Released inside the test, as TearDown expects no live kit blocks.
    manager->Release();
}

TEST_F(PayloadTest, PrecomputedDataFunctionsAnswerFromTheirObjects)
{
    PrecomputeScene scene;
    PrecomputeSystem system;
    system.guid = TestGuid(7);
    PrecomputeQuad floor = FloorQuad(0.5f);
    floor.outputWidth = 32;
    floor.outputHeight = 16;
    floor.material = TestGuid(70);
    system.quads.push_back(floor);
    scene.systems.push_back(system);
    const PrecomputeOutput output = PrecomputeOrFail(scene, {1, 1, 4, 4, 0, 8});
    const PrecomputedSystem& made = output.systems[0];

    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetTextureAlbedoSize(made.core, &width, &height));
    // The albedo texture is half the 32 by 16 output in each direction.
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_FALSE(GetTextureAlbedoSize(nullptr, &width, &height));
    EXPECT_EQ(GetNumberOfPointsInInputWorkspace(made.workspace), 1);

    // A material's emission reaches every albedo texel listed under it, RGBM at the given range.
    const int32_t workspaceBytes = CalcMaterialGuidsLookupWorkspaceSize(made.albedo);
    // The lookup needs scratch memory that the caller provides; its size comes from the albedo
    // data.
    ASSERT_GT(workspaceBytes, 0);
    std::vector<uint8_t> lookup(static_cast<size_t>(workspaceBytes));
    std::vector<uint32_t> emission(size_t(width) * size_t(height), 0);
    const Vector4f scale(97.0f, 97.0f, 97.0f, 97.0f);
    const ColorRGBAf none(0, 0, 0, 0);
    // With null for the albedo texels, the emission image of 16 by 8, 128 texels, is the one
    // checked.
    EXPECT_TRUE(UpdateMaterialInAlbedoTextures(made.albedo, nullptr, emission.data(), width, height, TestGuid(70), {},
                                               {}, scale, none, ColorRGBAf(2, 1, 0, 1), none, scale, lookup.data()));
    for (const uint32_t texel : emission)
    {
        // One step of an 8-bit channel at range 97 is 97 / 255, about 0.38, so red may be off by
        // that much. Blue went in as 0 and must come back as 0, hence the tight bound.
        EXPECT_NEAR(DecodeRGBM(texel, 0, 97.0f), 2.0f, 97.0f / 255.0f);
        EXPECT_NEAR(DecodeRGBM(texel, 2, 97.0f), 0.0f, 1e-6f);
    }
    EXPECT_FALSE(UpdateMaterialInAlbedoTextures(made.albedo, nullptr, emission.data(), width, height, TestGuid(71), {},
                                                {}, scale, none, none, none, scale, lookup.data()))
        << "unknown material";
    EXPECT_FALSE(UpdateMaterialInAlbedoTextures(made.albedo, nullptr, emission.data(), width, height + 1, TestGuid(70),
                                                {}, {}, scale, none, none, none, scale, lookup.data()))
        << "size differs";
    // The window asks for 129 texels where the image has 128.
    EXPECT_FALSE(UpdateMaterialInAlbedoTextures(made.albedo, nullptr, emission.data(), width, height, TestGuid(70),
                                                {0, width * height + 1}, {}, scale, none, none, none, scale,
                                                lookup.data()))
        << "window past the material's texels";
}

TEST(GIKitAllocatorScope, RestoresTheAllocatorItReplacedAndNestsInOrder)
{
    // Nesting is checked from a known start: if another allocator were still installed, the final
    // null check would mean nothing.
    ASSERT_EQ(GetAllocator(), nullptr);
    CountingAllocator outer;
    CountingAllocator inner;
    {
        ScopedAllocator first(outer);
        EXPECT_EQ(GetAllocator(), &outer);
        {
            ScopedAllocator second(inner);
            EXPECT_EQ(GetAllocator(), &inner);
        }
        // The inner scope must put back outer, not null, or kit calls later in the first scope
        // would have no allocator.
        EXPECT_EQ(GetAllocator(), &outer);
    }
    EXPECT_EQ(GetAllocator(), nullptr);
}

TEST(GIKitWithoutAllocator, CallsFailAndAllocateNothing)
{
    // Every check below depends on this, so the test stops here if an allocator is installed.
    ASSERT_EQ(GetAllocator(), nullptr);
    EXPECT_EQ(CreateUpdateManager({}), nullptr);
    EXPECT_EQ(SerialThreadGroup::Create(1), nullptr);
    EXPECT_EQ(CreateFalloffTable(), nullptr);
    MemoryStream stream(std::vector<uint8_t>(64, 0));
    EXPECT_EQ(ReadRadSystemCore(stream, 0), nullptr);
    EXPECT_EQ(CreateVisibilityData("abcd", 4), nullptr);
    PrecomputeOutput output;
    EXPECT_FALSE(Precompute(BoxRoomScene(0.5f, 1.0f, 1), {}, output));
    // Formatting a Guid must work with no allocator. Words are printed from their low byte up, two
    // digits a byte, so 0x0123456789abcdef begins with ef and the zero second word gives 16 zeros.
    EXPECT_EQ(GuidToString(Guid::FromWords(0x0123456789abcdefull, 0)), "efcdab89674523010000000000000000");
}
} // namespace
} // namespace VorlaGI
