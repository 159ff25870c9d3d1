/*
 * Checks that a billboard asset's record survives serialisation and that arrays which disagree are
 * caught after loading. One test fills an asset, writes it once and reads the bytes back through a
 * plain, a byte-swapped and a type-tree-driven transfer, comparing each copy with the source. The
 * other builds assets whose counts or indices do not match and looks for the report that AfterLoad
 * raises. Assets come from MakeAsset, and the test that made one has to delete it.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Billboard/BillboardAsset.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
BillboardAsset* MakeAsset()
{
    return static_cast<BillboardAsset*>(CreateObjectByClassID(BillboardAsset::kClassID, 0, kMemDefault));
}

// Samples the arrays instead of comparing them whole. It reads vertex 2 and index 5 directly, so
// the source needs at least three vertices and six indices. A failed ASSERT leaves this helper,
// not the calling test.
void ExpectSameAsset(const BillboardAsset& read, const BillboardAsset& source)
{
    EXPECT_STREQ(read.GetName(), source.GetName());
    EXPECT_EQ(read.GetWidth(), source.GetWidth());
    EXPECT_EQ(read.GetBottom(), source.GetBottom());
    EXPECT_EQ(read.GetHeight(), source.GetHeight());
    // The counts are asserted, not merely expected, because the element reads after them would run
    // past a shorter array.
    ASSERT_EQ(read.GetImageCount(), source.GetImageCount());
    for (int32_t i = 0; i < read.GetImageCount(); ++i)
    {
        EXPECT_EQ(read.GetImageTexCoords()[size_t(i)].z, source.GetImageTexCoords()[size_t(i)].z);
        EXPECT_EQ(read.GetRotated()[size_t(i)], source.GetRotated()[size_t(i)]);
    }
    ASSERT_EQ(read.GetVertices().size(), source.GetVertices().size());
    EXPECT_EQ(read.GetVertices()[2].y, source.GetVertices()[2].y);
    ASSERT_EQ(read.GetIndices().size(), source.GetIndices().size());
    EXPECT_EQ(read.GetIndices()[5], source.GetIndices()[5]);
    EXPECT_EQ(read.GetMaterial().GetInstanceID(), source.GetMaterial().GetInstanceID());
}
} // namespace

TEST(BillboardAssetRecord, ReadsBackThroughEveryReadKind)
{
    BillboardAsset* source = MakeAsset();
    EXPECT_EQ(source->GetWidth(), 0.0f);
    EXPECT_EQ(source->GetImageCount(), 0);
    source->SetName("Fir");
    source->SetSize(2, 1, 4);
    // Three images: the odd count leaves the rotated flags unaligned.
    const Vector4f rects[3] = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}};
    const uint8_t rotated[3] = {0, 1, 0};
    source->SetImageTexCoords(rects, 3);
    source->SetRotated(rotated, 3);
    // Vertex 2, at (1, 1), and index 5, with the value 3, are the elements ExpectSameAsset
    // samples.
    const Vector2f outline[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    source->SetOutline(outline, 4, indices, 6);
    // No material with this ID is made here. The comparison is on the instance ID alone, so the
    // reference need not resolve.
    source->SetMaterial(PPtr<Material>(4242));
    EXPECT_TRUE(source->IsConsistent());

    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(*source, "BillboardAsset", tree, 0);
    // Walking the tree over the bytes must consume exactly what was written; padding that the tree
    // did not describe would make the two sizes differ.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    const std::string dump = TransferTest::DumpTree(tree);
    for (const char* node : {"data Vector4f 16 0x200000", "data Vector2f 8 0x200000", " rotated vector -1 0x4000",
                             " indices vector -1 0x4000", " material PPtr<Material> 12"})
    {
        EXPECT_NE(dump.find(node), std::string::npos) << node << "\n" << dump;
    }
    // Swapped in a copy, since kinds 0 and 2 still read the bytes in their written order.
    std::vector<uint8_t> bigEndian = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, bigEndian));
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        BillboardAsset* read = MakeAsset();
        switch (kind)
        {
            case 0:
                TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read->Transfer(t); });
                break;
            case 1:
                TransferTest::Read<SwappedReadTransfer>(bigEndian, kSwapEndianess, [&](auto& t) { read->Transfer(t); });
                break;
            default:
                TransferTest::SafeRead(tree, bytes, 0,
                                       [&](SafeReadTransfer& t) { t.TransferRoot(*read, "BillboardAsset"); });
                break;
        }
        const std::string reports = CaptureReports([&] { read->AfterLoad(0); });
        EXPECT_TRUE(reports.empty()) << reports;
        ExpectSameAsset(*read, *source);
        DeleteObjectNow(read);
    }
    DeleteObjectNow(source);
}

TEST(BillboardAssetRecord, InconsistentArraysAreReportedOnLoad)
{
    struct Case
    {
        int32_t rotatedCount;
        uint16_t lastIndex;
        const char* report;
    };

    // With three vertices the highest valid index is 2, so 3 is the first one past the end. Each
    // failing case breaks a single rule, so its report cannot come from the other one.
    const Case cases[] = {
        {2, 2, "Billboard asset 'Bad' has 3 images but 2 rotated flags; it is not drawn."},
        {3, 3, "Billboard asset 'Bad' has an outline index past its 3 vertices; it is not drawn."},
        {3, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        BillboardAsset* asset = MakeAsset();
        asset->SetName("Bad");
        const Vector4f rects[3] = {};
        const uint8_t rotated[3] = {};
        asset->SetImageTexCoords(rects, 3);
        // The count may be smaller than the array but not larger: 2 here leaves three images with
        // two flags.
        asset->SetRotated(rotated, c.rotatedCount);
        const Vector2f outline[3] = {};
        const uint16_t indices[3] = {0, 1, c.lastIndex};
        asset->SetOutline(outline, 3, indices, 3);
        const std::string reports = CaptureReports([&] { asset->AfterLoad(0); });
        if (c.report == nullptr)
        {
            EXPECT_TRUE(reports.empty()) << reports;
            EXPECT_TRUE(asset->IsConsistent());
        }
        else
        {
            EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
            EXPECT_FALSE(asset->IsConsistent());
        }
        DeleteObjectNow(asset);
    }
}
