// The light-probe asset the data builder writes: read back from its serialized file it writes the
// bytes it was stored with and answers lookups; each damaged variant loads with a report and keeps
// no cells.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "tools/databuilder/LightProbeSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The file's one asset read through its stored tree, then loaded; the caller deletes it.
LightProbes* ReadSampleFile(LightProbeSampleDamage damage, std::string& reports, std::vector<uint8_t>& stored)
{
    std::vector<uint8_t> bytes;
    // The checks in this function are EXPECT_ ones because the ASSERT_ macros return without a
    // value and cannot be used in a function that returns a pointer.
    EXPECT_TRUE(BuildLightProbeSampleFile(bytes, damage));
    SerializedFilePtr file(new SerializedFile());
    EXPECT_TRUE(
        file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), 256, "light probes"), nullptr, 0));
    std::vector<int64_t> ids;
    file->ListObjectIDs(ids);
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(file->GetClassID(ids[0]), LightProbes::kClassID);
    // Hands the caller the object's bytes as the file holds them, so that they can be compared
    // with what the loaded asset writes.
    EXPECT_TRUE(file->ReadObjectBytes(ids[0], stored));
    const TypeTree* tree = file->GetTypeTreeOfObject(ids[0]);
    EXPECT_NE(tree, nullptr);
    auto* probes = static_cast<LightProbes*>(CreateObjectByClassID(LightProbes::kClassID, 0, kMemBaseObject));
    // The capture spans both the transfer and AfterLoad, so a report from either step ends up in
    // the string.
    reports = CaptureReports(
        [&]
        {
            TransferTest::SafeRead(*tree, stored, 0, [&](SafeReadTransfer& t) { probes->Transfer_SafeRead(t); });
            probes->AfterLoad(0);
        });
    return probes;
}

// Builds the key of a sample set from two bytes: set 2 gives 2 in byte 0 and 0x42 in byte 12. The
// keys have to match those the builder stores, or the lookups below would miss.
Hash128 SampleSetHash(uint8_t set)
{
    Hash128 hash;
    hash.hashData.bytes[0] = set;
    hash.hashData.bytes[12] = uint8_t(0x40 + set);
    return hash;
}
} // namespace

TEST(LightProbeSample, TheBuildersAssetReadsBackAndAnswersLookups)
{
    std::string reports;
    std::vector<uint8_t> stored;
    LightProbes* probes = ReadSampleFile(LightProbeSampleDamage::kNone, reports, stored);
    EXPECT_EQ(reports, "");
    EXPECT_FALSE(probes->WasRefused());
    EXPECT_STREQ(probes->GetName(), "Sample Light Probes");
    EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { probes->Transfer_BinaryWrite(t); }), stored);

    const LightProbeData& data = probes->GetData();
    // A grid of 3 x 2 x 2 cubes has 4 x 3 x 3 = 36 corners, which agrees with this count. The
    // cells checked next come to 72 + 64 = 136.
    EXPECT_EQ(data.GetNumProbes(), 36);
    // 3 x 2 x 2 cubes of 6 cells, then two outer cells per square of the six hull sides.
    EXPECT_EQ(data.m_Tetrahedralization.m_Tetrahedra.size(), size_t(72 + 2 * (3 * 2 + 3 * 2 + 2 * 2) * 2));
    probes->RebuildProbeSetLookup();
    EXPECT_EQ(probes->GetProbeSetOffset(SampleSetHash(1)), 0);
    EXPECT_EQ(probes->GetProbeSetOffset(SampleSetHash(2)), 24);
    // The pair is a first probe and a count: 34 and 2 reach exactly to the end of the 36 probes.
    // Set 2 has an offset above but is not of this kind, so the next line gets the miss value, -1
    // and 0.
    EXPECT_EQ(probes->GetNonTetrahedralizedProbeSet(SampleSetHash(3)), std::make_pair(34, 2));
    EXPECT_EQ(probes->GetNonTetrahedralizedProbeSet(SampleSetHash(2)), std::make_pair(-1, 0));

    // Inside the grid the blend lands in an inner cell; outside it in an outer one.
    int32_t index = -1;
    // The index is declared outside the loop, so each lookup after the first is handed the cell
    // found for the previous point, even when the new point lies far from it.
    for (const Vector3f& p : {Vector3f(0.1f, 1.2f, 0.3f), Vector3f(8.0f, 1.0f, 0.0f), Vector3f(0.0f, -4.0f, 0.0f)})
    {
        float weights[4];
        float t = 0.0f;
        SphericalHarmonicsL2 sh;
        probes->GetInterpolatedLightProbe(p, index, weights, t, sh, 1.0f);
        // Stops before a negative index is cast to size_t and used as a subscript.
        ASSERT_GE(index, 0);
        // The condition is true for the second and third points and false for the first. It fits
        // these three alone: a point beyond another side of the grid would need it extended.
        EXPECT_EQ(data.m_Tetrahedralization.m_Tetrahedra[size_t(index)].IsOuterCell(), p.x > 3.0f || p.y < 0.0f);
        EXPECT_GT(sh.sh[0], 0.0f);
    }
    DeleteObjectNow(probes);
}

TEST(LightProbeSample, DamagedAssetsLoadWithAReportAndNoCells)
{
    struct Case
    {
        LightProbeSampleDamage damage;
        // A fragment to be found in the captured text, not the whole message.
        const char* report;
    };

    const Case cases[] = {
        {LightProbeSampleDamage::kNeighbourPastEnd, "tetrahedron (neighbour index) 5"},
        {LightProbeSampleDamage::kShortHullRays, "hull ray 35"},
        {LightProbeSampleDamage::kNaNMatrix, "tetrahedron (matrix)"},
    };
    for (const Case& c : cases)
    {
        // Adds the expected fragment to failure messages, which tells the cases of the loop apart.
        SCOPED_TRACE(c.report);
        std::string reports;
        std::vector<uint8_t> stored;
        LightProbes* probes = ReadSampleFile(c.damage, reports, stored);
        EXPECT_NE(reports.find("\"Sample Light Probes\""), std::string::npos) << reports;
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        // The probes survive the damage; what is dropped is the cells.
        EXPECT_EQ(probes->GetData().GetNumProbes(), 36);
        for (const Vector3f& p : {Vector3f(0.1f, 1.2f, 0.3f), Vector3f(8.0f, 1.0f, 0.0f)})
        {
            // Starts at 3, not -1, so the check below proves that the lookup overwrites the index
            // when there are no cells.
            int32_t index = 3;
            float weights[4];
            float t = 0.0f;
            SphericalHarmonicsL2 sh;
            probes->GetInterpolatedLightProbe(p, index, weights, t, sh, 1.0f);
            EXPECT_EQ(index, -1);
            // In the undamaged asset this coefficient is above zero at the same two points.
            EXPECT_EQ(sh.sh[0], 0.0f);
        }
        // The intact asset answers 34 and 2 for this set; here it gives the same pair as an
        // unknown set.
        EXPECT_EQ(probes->GetNonTetrahedralizedProbeSet(SampleSetHash(3)), std::make_pair(-1, 0));
        DeleteObjectNow(probes);
    }
}
