// The tree wind asset: its registration, the block's layout and defaults against the stored tree,
// the stream of each transfer kind, the old and partial files of the checked read, and the hash.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// An old file: a name, and a block holding two strength responses and one leaf group whose record
// type was once named otherwise.
struct OldLeafGroup
{
    // Together with 9.0, 2.5 and the byte 7 below, this is a value the old file stores; the last
    // test looks for each of them at its place in the block.
    float sharpness = 3.0f;

    // This string goes into the generated tree as the type of "LeafGroup1". The checked read must
    // still take the record by its field name, or the 3.0 would not arrive.
    static const char* GetTypeString() { return "LeafRecord"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(sharpness, "m_fTwitchSharpness");
    }
};

struct OldParams
{
    float strengthResponse = 9.0f;
    OldLeafGroup leaves;

    static const char* GetTypeString() { return "SParams"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The quoted names are what the tree stores and what the read matches, so the short C++
        // member names here have no effect on where a value lands.
        transfer.Transfer(strengthResponse, "m_fStrengthResponse");
        transfer.Transfer(leaves, "LeafGroup1");
    }
};

struct OldWind
{
    OldParams params;
    float length = 2.5f;
    // Stored as a byte, 7 must become 1 on reading into a bool. A 7 that is already stored as a
    // bool is kept as it is, which the test of the read kinds checks.
    uint8_t rolling = 7;

    static const char* GetTypeString() { return "SpeedTreeWind"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(params, "m_sParams");
        transfer.Transfer(length, "m_fMaxBranchLevel1Length");
        transfer.Transfer(rolling, "ROLLING"); // a byte, not a bool: converted to one
    }
};

struct OldAssetRecord
{
    EngineString name{"old"};
    OldWind wind;
    // The same Transfer produces both the tree and the bytes, so this must be set before either is
    // made; otherwise the two would describe different files.
    bool withWind = true;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(name, "m_Name", 1);
        if (withWind)
        {
            transfer.Transfer(wind, "m_Wind");
        }
    }
};

// The fixture owns the assets. Tests hold plain references, which stay valid until TearDown
// because growth of the vector moves the pointers and not the objects.
class WindAssetTest : public testing::Test
{
protected:
    // Google Test also runs this after a failed ASSERT has left the test body early, so the assets
    // are deleted on that path too.
    void TearDown() override
    {
        for (SpeedTreeWindAsset* asset : m_Assets)
        {
            DeleteObjectNow(asset);
        }
    }

    SpeedTreeWindAsset& NewAsset(const char* name = "")
    {
        // Creation goes through the class table, as for a loaded object. The static_cast is
        // unchecked and relies on this class ID being registered with this very type.
        auto* asset =
            static_cast<SpeedTreeWindAsset*>(CreateObjectByClassID(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject));
        asset->SetName(name);
        m_Assets.push_back(asset);
        return *asset;
    }

    static std::vector<uint8_t> Write(SpeedTreeWindAsset& asset)
    {
        return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { asset.Transfer_BinaryWrite(t); });
    }

    static TypeTree TreeOf(SpeedTreeWindAsset& asset)
    {
        TypeTree tree;
        GenerateTypeTree(asset, "SpeedTreeWindAsset", tree, 0);
        return tree;
    }

    // Copies the block's raw memory. Comparing it with a stream makes sense because the fields
    // have no gaps and are written in memory order, which the layout test below establishes.
    static std::vector<uint8_t> BlockBytes(const SpeedTreeWindAsset& asset)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&asset.GetParams());
        return std::vector<uint8_t>(bytes, bytes + sizeof(SpeedTreeWindParams));
    }

    std::vector<SpeedTreeWindAsset*> m_Assets;
};

// Block bytes of the written stream of an asset named "": the name's length word comes first.
constexpr size_t kBlockStart = 4;
} // namespace

TEST_F(WindAssetTest, BothClassesReplaceTheirStandIns)
{
    EXPECT_FALSE(IsPlaceholderClass(WindZone::kClassID));
    EXPECT_FALSE(IsPlaceholderClass(SpeedTreeWindAsset::kClassID));
    SpeedTreeWindAsset& asset = NewAsset();
    EXPECT_STREQ(asset.GetClassName(), "SpeedTreeWindAsset");
    EXPECT_EQ(asset.ClassIDOfInstance(), 228);
}

// The tree is walked once to map each leaf's path to its offset. That map then checks the default
// table, the table checks the block in memory, and the block checks the written stream.
TEST_F(WindAssetTest, TheDefaultTableMatchesTheStoredTreeAndTheFreshStreamIsTheDefaultBlock)
{
    SpeedTreeWindAsset& asset = NewAsset();
    const TypeTree tree = TreeOf(asset);

    // Every leaf of "m_Wind" by its path, with its offset inside the block.
    std::map<std::string, int32_t> leaves;
    int32_t blockOffset = -1;
    int32_t expectedOffset = 0;
    std::vector<std::string> path;
    int floats = 0;
    int flags = 0;
    // Node 0 is the root, the asset itself, so the walk starts at its first field.
    for (uint32_t i = 1; i < tree.GetNodeCount(); ++i)
    {
        const TypeNodeCursor node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        // Nodes come parent first, so cutting the path to level - 1 leaves just the ancestors of
        // this node. After m_Wind/m_sParams/Oscillation9_9 at level 3, ROLLING at level 2 cuts the
        // path to m_Wind and appends itself.
        path.resize(n.level - 1);
        path.push_back(node.FieldName());
        // path[0] is the ancestor at level 1, so nodes nested below another top-level field are
        // skipped as well.
        if (path[0] != "m_Wind")
        {
            continue;
        }
        EXPECT_EQ(n.metaFlags, 0u) << path.back();
        if (n.level == 1)
        {
            EXPECT_STREQ(node.TypeName(), "SpeedTreeWind");
            blockOffset = node.ByteOffset();
            continue;
        }
        if (!node.FirstChild().IsEnd())
        {
            continue; // a record
        }
        const std::string type = node.TypeName();
        // Reads as: a float must have 4 bytes, and anything else must be a bool of 1 byte. A leaf
        // of a third type fails here.
        EXPECT_TRUE(type == "float" ? n.byteSize == 4 : type == "bool" && n.byteSize == 1) << path.back();
        floats += type == "float" ? 1 : 0;
        flags += type == "bool" ? 1 : 0;
        // path[0], "m_Wind", is left out so that the keys have the form of the names in the
        // default table.
        std::string joined = path[1];
        for (size_t p = 2; p < path.size(); ++p)
        {
            joined += "/" + path[p];
        }
        const int32_t offset = node.ByteOffset() - blockOffset;
        // The running sum of the leaf sizes must equal each offset, so padding or a swapped pair
        // shows at the first leaf it touches.
        EXPECT_EQ(offset, expectedOffset) << joined << ": no gaps, in memory order";
        expectedOffset += n.byteSize;
        leaves[joined] = offset;
    }
    EXPECT_EQ(floats, 337);
    EXPECT_EQ(flags, 28);
    // 337 floats of 4 bytes take 1348, and 28 flags of one byte bring the sum to 1376. The flags
    // therefore fill bytes 1348 to 1375.
    EXPECT_EQ(expectedOffset, 1376);
    // Spot checks against offsets worked out by hand: this one is 16 + 360 + 36 = 412, the next
    // 1152, and ROLLING is the last byte of the block.
    EXPECT_EQ(leaves["m_sParams/Oscillation9_9"], 16 + 40 * 9 + 4 * 9);
    EXPECT_EQ(leaves["m_sParams/LeafGroup2/m_afTwitchThrow_0"], 992 + 160);
    EXPECT_EQ(leaves["ROLLING"], 1375);

    const SpeedTreeWindParams& block = asset.GetParams();
    // Marks the bytes the default table covers; the ones left unmarked must be zero in a fresh
    // block.
    std::vector<bool> defaulted(1376, false);
    for (const SpeedTreeWindDefault& entry : GetSpeedTreeWindDefaults())
    {
        SCOPED_TRACE(entry.name);
        // Must come before the lookups with [], which would insert an unknown name with offset 0
        // and hide the mistake.
        ASSERT_EQ(leaves.count(entry.name), 1u);
        EXPECT_EQ(uint32_t(leaves[entry.name]), entry.offset);
        float value = 0.0f;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(&block) + entry.offset, 4);
        EXPECT_EQ(value, entry.value);
        for (int b = 0; b < 4; ++b)
        {
            defaulted[entry.offset + b] = true;
        }
    }
    // The loop compares the block with the table, so a wrong value in the table would pass it.
    // These two literals are independent of the table.
    EXPECT_EQ(block.m_sParams.m_fGustDurationMax, 4.0f);
    EXPECT_EQ(block.m_sParams.m_fRollingBranchVerticalOffset, -0.5f);
    const std::vector<uint8_t> blockBytes = BlockBytes(asset);
    for (size_t b = 0; b < blockBytes.size(); ++b)
    {
        if (!defaulted[b])
        {
            ASSERT_EQ(blockBytes[b], 0) << "byte " << b;
        }
    }

    const std::vector<uint8_t> stream = Write(asset);
    // An empty name is just its 4-byte length word, so the stream has 1380 bytes. The ASSERT also
    // protects the iterator arithmetic on the next line.
    ASSERT_EQ(stream.size(), kBlockStart + 1376);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + kBlockStart, stream.end()), blockBytes);
    EXPECT_EQ(asset.GetParamsHash(), ComputeCRC32(blockBytes.data(), blockBytes.size()));
    // Measuring the stream by the tree must consume all 1380 bytes; tree and writer would
    // otherwise disagree about the layout.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, stream, 0), stream.size());
}

TEST_F(WindAssetTest, EveryReadKindGivesTheSameBlockAndKeepsOddFlagBytes)
{
    SpeedTreeWindAsset& source = NewAsset();
    const TypeTree tree = TreeOf(source);
    std::vector<uint8_t> bytes = Write(source);
    // Values of our own in the stored block: floats at the two ends and odd flag bytes.
    const float response = 0.75f;
    const float length = 12.0f;
    std::memcpy(&bytes[kBlockStart + 0], &response, 4);
    // 1344 is the last float (336 * 4) and 1348 the first flag, found below as kWindGlobalWind;
    // 1375 is the last flag, kWindRolling.
    std::memcpy(&bytes[kBlockStart + 1344], &length, 4);
    bytes[kBlockStart + 1348] = 7;
    bytes[kBlockStart + 1375] = 1;
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));
    EXPECT_EQ(swappedBytes[kBlockStart + 1348], 7) << "flag bytes are not swapped";

    SpeedTreeWindAsset* reads[3] = {&NewAsset("a"), &NewAsset("b"), &NewAsset("c")};
    for (SpeedTreeWindAsset* read : reads)
    {
        // Asking for the hash first makes it current. Without this the stale check after the read
        // could pass on an asset that had never computed one.
        read->GetParamsHash();
        ASSERT_FALSE(read->IsParamsHashStale());
    }
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { reads[0]->Transfer_BinaryRead(t); });
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { reads[1]->Transfer_SwappedRead(t); });
    // The tree given here has the same types as the asset, so no conversion takes place and the
    // flag byte 7 must survive.
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { reads[2]->Transfer_SafeRead(t); });
    const std::vector<uint8_t> expected(bytes.begin() + kBlockStart, bytes.end());
    for (SpeedTreeWindAsset* read : reads)
    {
        SCOPED_TRACE(read->GetName());
        // Has to be checked before GetParamsHash is called below, since that call computes the
        // hash and ends the stale state.
        EXPECT_TRUE(read->IsParamsHashStale());
        EXPECT_EQ(BlockBytes(*read), expected);
        EXPECT_EQ(read->GetParams().m_abOptions[kWindGlobalWind], 7);
        EXPECT_TRUE(read->GetParams().IsOptionSet(kWindRolling));
        EXPECT_EQ(read->GetParamsHash(), ComputeCRC32(expected.data(), expected.size())) << "the 7 enters the hash";
        // The comparison includes the name: the assets were made as "a", "b" and "c", so equality
        // also shows that the stored empty name replaced theirs.
        EXPECT_EQ(Write(*read), bytes) << "written back unchanged";
    }
    EXPECT_NE(reads[0]->GetParamsHash(), NewAsset().GetParamsHash());
}

TEST_F(WindAssetTest, ByteEqualBlocksHashAlikeWhateverTheirNames)
{
    SpeedTreeWindAsset& a = NewAsset("oak");
    SpeedTreeWindAsset& b = NewAsset("a much longer name for a birch");
    EXPECT_EQ(a.GetParamsHash(), b.GetParamsHash());
    const SpeedTreeWindParams defaults = MakeDefaultSpeedTreeWindParams();
    EXPECT_EQ(SpeedTreeWindAsset::ComputeParamsHash(defaults), a.GetParamsHash());
    // The hash is a plain CRC32 over the struct's memory, so any change to its layout or to a
    // default changes the hash.
    EXPECT_EQ(SpeedTreeWindAsset::ComputeParamsHash(defaults), ComputeCRC32(&defaults, sizeof(defaults)));
    // Writing leaves the hash as it is.
    Write(a);
    EXPECT_FALSE(a.IsParamsHashStale());
}

// The three stages build on each other. The first must leave the default block alone, since the
// second starts from it, and the third writes out what the second has read.
TEST_F(WindAssetTest, TheCheckedReadKeepsWhatTheFileLacks)
{
    SpeedTreeWindAsset& asset = NewAsset("kept");
    const uint32_t freshHash = asset.GetParamsHash();
    const std::vector<uint8_t> freshBlock = BlockBytes(asset);

    // No "m_Wind" at all: the block and the hash stay, the name is read.
    OldAssetRecord nameOnly;
    nameOnly.withWind = false;
    TypeTree nameTree;
    GenerateTypeTree(nameOnly, "SpeedTreeWindAsset", nameTree, 0);
    const std::vector<uint8_t> nameBytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { nameOnly.Transfer(t); });
    TransferTest::SafeRead(nameTree, nameBytes, 0, [&](SafeReadTransfer& t) { asset.Transfer_SafeRead(t); });
    EXPECT_STREQ(asset.GetName(), "old");
    // A read marks the hash stale when it reaches the block; a new name alone does not.
    EXPECT_FALSE(asset.IsParamsHashStale());
    EXPECT_EQ(BlockBytes(asset), freshBlock);
    EXPECT_EQ(asset.GetParamsHash(), freshHash);

    // An older tree with a few fields: those are read (a record under another type name too), the
    // rest keep their defaults, and the hash follows on the next request.
    OldAssetRecord old;
    TypeTree oldTree;
    GenerateTypeTree(old, "SpeedTreeWindAsset", oldTree, 0);
    const std::vector<uint8_t> oldBytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
    TransferTest::SafeRead(oldTree, oldBytes, 0, [&](SafeReadTransfer& t) { asset.Transfer_SafeRead(t); });
    EXPECT_TRUE(asset.IsParamsHashStale());
    // Starting from the defaults is right because the asset still holds them after the first
    // stage; just the four stored fields are changed on top.
    SpeedTreeWindParams expected = MakeDefaultSpeedTreeWindParams();
    expected.m_sParams.m_fStrengthResponse = 9.0f;
    expected.m_sParams.LeafGroup1.m_fTwitchSharpness = 3.0f;
    expected.m_fMaxBranchLevel1Length = 2.5f;
    expected.m_abOptions[kWindRolling] = 1;
    EXPECT_EQ(std::memcmp(&asset.GetParams(), &expected, sizeof(expected)), 0);
    EXPECT_EQ(asset.GetParamsHash(), SpeedTreeWindAsset::ComputeParamsHash(expected));
    EXPECT_NE(asset.GetParamsHash(), freshHash);

    // A file cut short part-way leaves the asset as it was.
    SpeedTreeWindAsset& intact = NewAsset("intact");
    const TypeTree tree = TreeOf(intact);
    // m_Assets[0] is the asset from above, now named "old" and with a changed block, so anything
    // it passed on to the intact one would show.
    std::vector<uint8_t> cut = Write(*m_Assets[0]);
    // 700 lies inside the block, well past the name. The name could thus be read in full, and
    // still must not be applied.
    cut.resize(700);
    const uint32_t intactHash = intact.GetParamsHash();
    const std::string reports = CaptureReports(
        [&] { TransferTest::SafeRead(tree, cut, 0, [&](SafeReadTransfer& t) { intact.Transfer_SafeRead(t); }); });
    EXPECT_NE(reports.find("corrupted"), std::string::npos) << reports;
    EXPECT_STREQ(intact.GetName(), "intact");
    EXPECT_EQ(BlockBytes(intact), freshBlock);
    EXPECT_FALSE(intact.IsParamsHashStale());
    EXPECT_EQ(intact.GetParamsHash(), intactHash);
}
