// The light-probe asset: its record in every read and from a resource image, the load check that
// refuses bad cells, the probe-set answers and the real-time records, and the walk through the cells
// with the probe blend it gives.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Lighting/LightProbeCells.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// Goes into one matrix entry in the load-check test. Ordered comparisons with it are false, so a
// check written as "below the minimum or above the maximum" would let it through.
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

// Builds a hash from (byte index, value) pairs. Bytes not listed keep what Hash128's constructor
// gives them, so two calls with the same pairs must give equal hashes. The tests rely on that,
// because they build the lookup key afresh instead of keeping the stored one.
Hash128 HashOf(std::initializer_list<std::pair<int, uint8_t>> bytes)
{
    Hash128 hash;
    for (const auto& [at, value] : bytes)
    {
        hash.hashData.bytes[at] = value;
    }
    return hash;
}

// Baked probes whose first red coefficient is the linear function 1 + x + 2y + 3z of the probe's
// position and whose other coefficients are small constants, so a blend inside the hull must give
// that function at the point.
float LinearField(const Vector3f& p)
{
    // At (0.5, 0.5, 0.5) this gives 1 + 0.5 + 1 + 1.5 = 4. The three slopes differ, so a blend
    // that mixes up two axes gives a wrong value.
    return 1.0f + p.x + 2.0f * p.y + 3.0f * p.z;
}

class LightProbesTest : public testing::Test
{
protected:
    // Runs after the test body, whose locals are gone by then. An asset that still points at such
    // a local has to be detached from it inside the test.
    ~LightProbesTest() override
    {
        for (LightProbes* probes : m_Made)
        {
            DeleteObjectNow(probes);
        }
    }

    // Returns an empty asset that the fixture owns. The list holds pointers, so a reference handed
    // out earlier stays valid when later calls make the list grow.
    LightProbes& Make()
    {
        auto* probes = static_cast<LightProbes*>(CreateObjectByClassID(LightProbes::kClassID, 0, kMemBaseObject));
        m_Made.push_back(probes);
        return *probes;
    }

    // A 3 x 3 x 3 grid with unit spacing from the origin, its cells, baked probes of LinearField and
    // two probe sets plus a non-tetrahedralized one.
    LightProbes& MakeGrid()
    {
        LightProbes& probes = Make();
        probes.SetName("grid");
        LightProbeData& data = probes.GetData();
        std::vector<std::array<int32_t, 4>> tetrahedra;
        MakeProbeGrid(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 3, 3, 3, data.m_Positions, tetrahedra);
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns the asset.
        EXPECT_TRUE(BuildProbeCells(data.m_Positions, tetrahedra, data.m_Tetrahedralization));
        for (const Vector3f& p : data.m_Positions)
        {
            SphericalHarmonicsL2 sh;
            for (int i = 0; i < 27; ++i)
            {
                // Coefficient 26 becomes 0.26 at each probe. A blend returns that same value only
                // if its weights sum to 1, which the hull test uses as a second check.
                sh.sh[i] = 0.01f * float(i);
            }
            sh.sh[0] = LinearField(p);
            // Pushed in the order of the positions, because coefficient set i belongs to position
            // i.
            probes.GetBakedCoefficients().push_back(sh);
        }
        // The three sets split the 27 probes without a gap: 0 to 19, 20 to 24 and 25 to 26.
        data.m_ProbeSets.push_back(ProbeSetIndex{HashOf({{0, 1}}), 0, 20});
        data.m_ProbeSets.push_back(ProbeSetIndex{HashOf({{0, 2}}), 20, 5});
        data.m_ProbeSets.push_back(ProbeSetIndex{HashOf({{0, 3}}), 25, 2});
        // The second member is an index into m_ProbeSets and not a probe offset. Looking up this
        // hash goes through set 2 and answers (25, 2), its offset and size.
        data.m_NonTetrahedralizedProbeSetIndexMap.push_back({{HashOf({{0, 3}})}, 2});
        return probes;
    }

    // The bytes double as a snapshot of the asset: the tests compare two of these vectors instead
    // of comparing the fields one by one.
    static std::vector<uint8_t> Write(LightProbes& probes)
    {
        return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { probes.Transfer_BinaryWrite(t); });
    }

private:
    std::vector<LightProbes*> m_Made;
};

// The point the weights of a walk's cell give: the blend of the cell's vertices, for an outer cell
// those moved along their rays by t.
Vector3f PointOfWeights(const LightProbeData& data, int32_t cellIndex, const TetrahedronSearch& search)
{
    const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[size_t(cellIndex)];
    Vector3f point(0, 0, 0);
    // The fourth index of an outer cell is not a probe but a negative kind (-1 or -2, see the
    // outer cell test). Converted to size_t it would index far outside the positions, so the loop
    // stops at three.
    for (int k = 0; k < (cell.IsOuterCell() ? 3 : 4); ++k)
    {
        Vector3f vertex = data.m_Positions[size_t(cell.indices[k])];
        if (cell.IsOuterCell())
        {
            // Rays are looked up by probe index, exactly like positions, so the ray array needs an
            // entry for each position even where the probe lies inside the hull.
            vertex += data.m_Tetrahedralization.m_HullRays[size_t(cell.indices[k])] * search.t;
        }
        point += vertex * search.weights[k];
    }
    return point;
}

// Compares per axis with an absolute tolerance, so a failure shows which coordinate is off. A NaN
// on either side fails too.
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

// Writes one grid, reads it back with the plain, the byte-swapping and the checked reader, and
// writes each result again: equal bytes mean that no field was lost or moved.
TEST_F(LightProbesTest, RecordKeepsEveryArrayThroughEveryRead)
{
    LightProbes& probes = MakeGrid();
    TypeTree tree;
    GenerateTypeTree(probes, "LightProbes", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    // Leading spaces give the depth in the tree. The sizes add up from the fields: a Tetrahedron
    // is four indices, four neighbours and a 48-byte matrix, 16 + 16 + 48 = 80. A ProbeSetIndex is
    // 16 + 4 + 4 = 24, and SphericalHarmonicsL2 is 27 floats, 108 bytes.
    const char* const kExpected[] = {
        "m_Data LightProbeData",
        " m_Tetrahedralization ProbeSetTetrahedralization",
        "  m_Tetrahedra vector",
        "    data Tetrahedron 80",
        "     indices[0] int 4",
        "     neighbors[3] int 4",
        "     matrix Matrix3x4f 48",
        "      e23 float 4",
        "  m_HullRays vector",
        "    data Vector3f 12",
        " m_ProbeSets vector",
        "   data ProbeSetIndex 24",
        "    m_Hash Hash128 16",
        "    m_Size int 4",
        " m_Positions vector",
        " m_NonTetrahedralizedProbeSetIndexMap vector",
        "   data pair 20",
        "    first Hash128 16",
        "    second int 4",
        "m_BakedCoefficients vector",
        "  data SphericalHarmonicsL2 108",
        "   sh[26] float 4",
    };
    size_t from = dump.find("m_Data");
    ASSERT_NE(from, std::string::npos) << dump;
    for (const char* line : kExpected)
    {
        // Searching from the previous hit checks the order of the fields and not just their
        // presence. Other lines may lie in between, so the list can leave fields out.
        const size_t at = dump.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << "\n" << dump;
        // After a miss the search position stays where it was, so one missing line does not make
        // the lines after it fail as well.
        from = at != std::string::npos ? at : from;
    }

    const std::vector<uint8_t> bytes = Write(probes);
    // The tree alone must account for each byte written. The swap below depends on this, since it
    // finds the values to reverse by following the tree.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    // The swap works in place, and the unswapped bytes are still needed for the comparison.
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    LightProbes& binary = Make();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    LightProbes& swapped = Make();
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    LightProbes& checked = Make();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    for (LightProbes* read : {&binary, &swapped, &checked})
    {
        // Compared before AfterLoad runs, because the load step may reorder the probe set map and
        // so change what is written.
        EXPECT_EQ(Write(*read), bytes);
        read->AfterLoad(0);
        EXPECT_FALSE(read->WasRefused());
        EXPECT_EQ(read->GetNonTetrahedralizedProbeSet(HashOf({{0, 3}})), std::make_pair(25, 2));
    }

    // A record cut short is refused whole and leaves the asset as it was.
    const std::vector<uint8_t> before = Write(checked);
    // The last length lacks only four bytes. Nearly the whole record can be read before the
    // shortage shows, so a reader that wrote straight into the asset would leave it changed.
    for (size_t length : {size_t(12), size_t(200), bytes.size() - 4})
    {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        CaptureReports(
            [&] { TransferTest::SafeRead(tree, cut, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); }); });
        EXPECT_EQ(Write(checked), before);
    }
}

// Feeds LightProbeData a hand-made stream whose first array is only a reference into a separate
// image, and checks that the cells are copied, that the stream ends where it should and that a
// range outside the image is refused.
TEST_F(LightProbesTest, ArraysInAPendingResourceImageAreCopiedOutOfIt)
{
    // The stream holds (count, offset) for the first array; the image the tetrahedra as stored.
    LightProbes& source = MakeGrid();
    const dynamic_array<Tetrahedron>& cells = source.GetData().m_Tetrahedralization.m_Tetrahedra;
    // Not zero, so a reader that ignored the stored offset would copy from the wrong place and
    // fail the comparison.
    constexpr uint32_t kOffset = 32;
    const size_t imageBytes = cells.size() * sizeof(Tetrahedron);

    struct Case
    {
        const char* what;
        bool swapped;
        uint32_t offset;
        bool read;
    };

    // With 96 cells of 80 bytes the image is 32 + 7680 = 7712 bytes long. The last case starts at
    // 40 and would need 7720, so it runs 8 bytes past the end.
    const Case cases[] = {
        {"in order", false, kOffset, true},
        {"swapped", true, kOffset, true},
        {"outside the image", false, kOffset + 8, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResourceImage image("probes.resS", kOffset + imageBytes);
        std::memcpy(image.GetData() + kOffset, cells.data(), imageBytes);
        if (c.swapped)
        {
            // Each field of a cell is a 4-byte int or float, so reversing every group of four
            // bytes gives the cells in the other byte order.
            for (size_t i = kOffset; i < kOffset + imageBytes; i += 4)
            {
                std::reverse(image.GetData() + i, image.GetData() + i + 4);
            }
        }
        // The probe data: the placeholder, then four empty arrays.
        std::vector<uint32_t> words = {uint32_t(cells.size()), c.offset, 0, 0, 0, 0};
        if (c.swapped)
        {
            // The stream is turned as well, since the swapping reader reverses the count and
            // offset it reads just as it does the image data.
            for (uint32_t& word : words)
            {
                word = __builtin_bswap32(word);
            }
        }
        std::vector<uint8_t> stream(words.size() * 4);
        std::memcpy(stream.data(), words.data(), stream.size());

        LightProbes& read = Make();
        const auto fill = [&](auto& t)
        {
            // The image is first registered under its kind and then made the active one. The next
            // array read then takes its two words as count and offset instead of a count followed
            // by elements.
            t.GetCachedReader().SetResourceImage(kResourceImageStreamed, &image);
            t.GetCachedReader().SetActiveResourceImage(kResourceImageStreamed);
            read.GetData().Transfer(t);
        };
        uint64_t end = 0;
        const std::string reports = CaptureReports(
            [&]
            {
                end = c.swapped ? TransferTest::Read<SwappedReadTransfer>(stream, kSwapEndianess, fill)
                                : TransferTest::Read<BinaryReadTransfer>(stream, 0, fill);
            });
        // The stream has six words: two for the reference and one count for each of the four empty
        // arrays. Arriving at 24 bytes shows that later arrays went back to the one-word form. It
        // holds for the refused case too, so a bad reference does not shift the fields behind it.
        EXPECT_EQ(end, stream.size());
        const dynamic_array<Tetrahedron>& got = read.GetData().m_Tetrahedralization.m_Tetrahedra;
        if (!c.read)
        {
            EXPECT_FALSE(reports.empty());
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), cells.size());
        EXPECT_EQ(std::memcmp(got.data(), cells.data(), imageBytes), 0);
        // The image goes with its file's stream, which may be unloaded before the object.
        EXPECT_TRUE(got.owns_data());
        EXPECT_NE(got.data(), reinterpret_cast<const Tetrahedron*>(image.GetData() + kOffset));
        // Only one array consumed the pending image.
        EXPECT_TRUE(read.GetData().m_Positions.empty());
    }
}

TEST_F(LightProbesTest, LoadCheckRefusesCellsThatIndexOutsideTheirArrays)
{
    // The return type is spelled out because a lambda otherwise returns by value, and the damage
    // would then go into a copy of the cell.
    const auto cell = [](LightProbes& p, size_t i) -> Tetrahedron&
    {
        return p.GetData().m_Tetrahedralization.m_Tetrahedra[i];
    };

    struct Case
    {
        const char* what;
        std::function<void(LightProbes&)> damage;
        const char* report;
    };

    // Each entry breaks one thing and sits just past a limit where it can. Probe 27 follows the
    // last valid index 26, the neighbour equals the cell count, set 1 would end at 20 + 8 = 28 of
    // 27 positions, and map value 3 follows sets 0 to 2. The report must name the kind of defect
    // and the index of the element.
    const Case cases[] = {
        {"probe index past the positions", [&](LightProbes& p) { cell(p, 5).indices[1] = 27; },
         "tetrahedron (probe index) 5"},
        {"negative probe index of a hull vertex", [&](LightProbes& p) { cell(p, 3).indices[0] = -1; },
         "tetrahedron (probe index) 3"},
        {"neighbour past the cells",
         [&](LightProbes& p)
         { cell(p, 7).neighbors[2] = int32_t(p.GetData().m_Tetrahedralization.m_Tetrahedra.size()); },
         "tetrahedron (neighbour index) 7"},
        {"negative neighbour", [&](LightProbes& p) { cell(p, 0).neighbors[0] = -1; },
         "tetrahedron (neighbour index) 0"},
        {"matrix not finite", [&](LightProbes& p) { cell(p, 60).matrix.Get(2, 3) = kNotANumber; },
         "tetrahedron (matrix) 60"},
        {"short hull rays",
         [](LightProbes& p) { p.GetData().m_Tetrahedralization.m_HullRays.resize_uninitialized(26); }, "hull ray 26"},
        {"probe set past the positions", [](LightProbes& p) { p.GetData().m_ProbeSets[1].m_Size = 8; }, "probe set 1"},
        {"map names no probe set",
         [](LightProbes& p) { p.GetData().m_NonTetrahedralizedProbeSetIndexMap[0].second = 3; },
         "probe set map entry 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh grid for each case, because a refused load empties the cells and nothing would
        // be left to damage next time.
        LightProbes& probes = MakeGrid();
        c.damage(probes);
        const std::string reports = CaptureReports([&] { probes.AfterLoad(0); });
        EXPECT_NE(reports.find("\"grid\""), std::string::npos) << reports;
        EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        EXPECT_TRUE(probes.WasRefused());
        // Refusal takes away the cells but keeps the positions and the baked coefficients, so
        // reading a probe by its index does not depend on the walk data being good.
        EXPECT_TRUE(probes.GetData().m_Tetrahedralization.m_Tetrahedra.empty());
        EXPECT_EQ(probes.GetData().m_Positions.size(), 27u);
        EXPECT_EQ(probes.GetBakedCoefficients().size(), 27u);
        // A start index that was valid before the refusal, so the -1 below must have been written
        // by the call.
        int32_t index = 4;
        float weights[4] = {1, 1, 1, 1};
        float t = 1.0f;
        SphericalHarmonicsL2 sh;
        probes.GetInterpolatedLightProbe(Vector3f(0.5f, 0.5f, 0.5f), index, weights, t, sh, 1.0f);
        EXPECT_EQ(index, -1);
        EXPECT_EQ(sh.sh[0], 0.0f);
        // The map answers (-1, 0) after a refusal of any kind, also where only a cell was damaged
        // and the map itself was intact.
        EXPECT_EQ(probes.GetNonTetrahedralizedProbeSet(HashOf({{0, 3}})), std::make_pair(-1, 0));
    }

    // An intact asset passes, and a map kept out of key order is put in order.
    LightProbes& probes = MakeGrid();
    auto& map = probes.GetData().m_NonTetrahedralizedProbeSetIndexMap;
    // Byte 0 is the lowest byte of the first word, so key 9 sorts after key 3 and putting it in
    // front breaks the order. Both keys must be found after the load.
    map.insert(map.begin(), NonTetrahedralizedProbeSetEntry{{HashOf({{0, 9}})}, 0});
    EXPECT_EQ(CaptureReports([&] { probes.AfterLoad(0); }), "");
    EXPECT_FALSE(probes.WasRefused());
    EXPECT_EQ(probes.GetNonTetrahedralizedProbeSet(HashOf({{0, 9}})), std::make_pair(0, 20));
    EXPECT_EQ(probes.GetNonTetrahedralizedProbeSet(HashOf({{0, 3}})), std::make_pair(25, 2));
}

// Fills the set list by hand, without a load, and checks the sorted lookup built from it.
TEST_F(LightProbesTest, ProbeSetAnswersOrderHashesAsTwoLittleEndianWords)
{
    LightProbes& probes = Make();
    probes.GetData().m_Positions.resize_initialized(40);
    // Differ only in bytes 8..15: byte 15 weighs more than byte 8.
    const Hash128 high = HashOf({{15, 1}});
    const Hash128 low = HashOf({{8, 2}});
    const Hash128 first = HashOf({{0, 7}});
    // Stored in the order high, low, first, while the lookup sorts to low, high, first. The
    // offsets 10, 20 and 30 show that each key still leads to its own set.
    probes.GetData().m_ProbeSets.push_back(ProbeSetIndex{{high}, 10, 5});
    probes.GetData().m_ProbeSets.push_back(ProbeSetIndex{{low}, 20, 6});
    probes.GetData().m_ProbeSets.push_back(ProbeSetIndex{{first}, 30, 7});
    // Needed by hand here: the lookup is a separate table that does not follow edits to the set
    // list.
    probes.RebuildProbeSetLookup();

    const auto& lookup = probes.GetProbeSetLookup();
    ASSERT_EQ(lookup.size(), 3u);
    EXPECT_TRUE(ProbeHashLess(low, high));
    EXPECT_FALSE(ProbeHashLess(high, low));
    EXPECT_TRUE(lookup[0].first == low);
    EXPECT_TRUE(lookup[1].first == high);
    EXPECT_TRUE(lookup[2].first == first);
    EXPECT_EQ(probes.GetProbeSetOffset(high), 10);
    EXPECT_EQ(probes.GetProbeSetOffset(low), 20);
    EXPECT_EQ(probes.GetProbeSetOffset(first), 30);
    EXPECT_EQ(probes.FindProbeSet(HashOf({{0, 8}})), lookup.end());
    EXPECT_EQ(probes.GetProbeSetOffset(HashOf({{0, 8}})), -1);
    // The hash names a probe set but has no entry in the non-tetrahedralized map, and only that
    // map answers this query.
    EXPECT_EQ(probes.GetNonTetrahedralizedProbeSet(first), std::make_pair(-1, 0));

    // Rebuilding follows a changed set list.
    probes.GetData().m_ProbeSets.resize_uninitialized(1);
    probes.RebuildProbeSetLookup();
    EXPECT_EQ(probes.GetProbeSetOffset(low), -1);
    EXPECT_EQ(probes.GetProbeSetOffset(high), 10);
}

// Offers arrays of fitting and of wrong length and compares addresses afterwards to see which one
// is attached.
TEST_F(LightProbesTest, RealtimeRecordsAttachOnlyWithOnePerPosition)
{
    const dynamic_array<SphericalHarmonicsL1> none(0, kMemDefault);
    const dynamic_array<SphericalHarmonicsL1> three(3, SphericalHarmonicsL1{}, kMemDefault);
    const dynamic_array<SphericalHarmonicsL1> four(4, SphericalHarmonicsL1{}, kMemDefault);

    struct Case
    {
        size_t positions;
        const dynamic_array<SphericalHarmonicsL1>* offered;
        bool attached;
    };

    const Case cases[] = {
        {0, &none, true}, {0, nullptr, true}, {0, &three, false}, {3, &four, false}, {3, &three, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.positions << " positions, " << (c.offered ? c.offered->size() : 99));
        LightProbes& probes = Make();
        probes.GetData().m_Positions.resize_initialized(c.positions);
        // Accepted only by the asset with three positions. There the refusal of four records must
        // leave these three attached, while with no positions the earlier state is null.
        probes.SetRealtimeCoefficients(&three);
        const auto* before = probes.GetRealtimeCoefficients();
        probes.SetRealtimeCoefficients(c.offered);
        // Pointers are compared, not contents: the asset keeps the address of the caller's array
        // and makes no copy, so the array has to live as long as it is attached.
        EXPECT_EQ(probes.GetRealtimeCoefficients(), c.attached ? c.offered : before);
    }

    // Null detaches.
    LightProbes& probes = Make();
    probes.GetData().m_Positions.resize_initialized(3);
    probes.SetRealtimeCoefficients(&three);
    probes.SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(probes.GetRealtimeCoefficients(), nullptr);
}

TEST_F(LightProbesTest, ProbeSHIsTheBakedProbePlusTheScaledRealtimeRecord)
{
    LightProbes& probes = Make();
    // Three positions but only two baked probes are set up, so probe 2 exists without baked data
    // and its result can come from the real-time record alone.
    probes.GetData().m_Positions.resize_initialized(3);
    SphericalHarmonicsL2 baked;
    baked.Clear();
    baked.sh[0] = 2.0f;
    // Nine coefficients per colour channel, so this is the second one of the second channel.
    baked.sh[9 + 1] = 0.5f;
    probes.GetBakedCoefficients().push_back(baked);
    probes.GetBakedCoefficients().push_back(baked);

    SphericalHarmonicsL2 sh;
    probes.GetProbeSH(0, sh, 3.0f);
    EXPECT_EQ(std::memcmp(&sh, &baked, sizeof sh), 0) << "no real-time records: the baked probe alone";
    probes.GetProbeSH(2, sh, 3.0f);
    EXPECT_TRUE(std::all_of(sh.sh, sh.sh + 27, [](float v) { return v == 0.0f; })) << "past the baked probes";

    // One record for each of the three positions, since any other length would be refused.
    dynamic_array<SphericalHarmonicsL1> realtime(3, SphericalHarmonicsL1{}, kMemDefault);
    realtime[2].sh[0][0] = 1.0f;
    realtime[2].sh[1][2] = 0.25f;
    probes.SetRealtimeCoefficients(&realtime);
    SphericalHarmonicsL2 expected;
    expected.Clear();
    // The expected value goes through AddWeightedL1 itself, so the test pins how the two sources
    // are combined and leaves the coefficient layout to that method. It also allows an exact byte
    // comparison.
    expected.AddWeightedL1(realtime[2], 3.0f);
    probes.GetProbeSH(2, sh, 3.0f);
    EXPECT_EQ(std::memcmp(&sh, &expected, sizeof sh), 0);
    expected = baked;
    expected.AddWeightedL1(realtime[0], 3.0f);
    probes.GetProbeSH(0, sh, 3.0f);
    EXPECT_EQ(std::memcmp(&sh, &expected, sizeof sh), 0);
    // The array is a local of this test, and the fixture deletes the asset only after the body has
    // ended.
    probes.SetRealtimeCoefficients(nullptr);
}

// Weights that sum to 1 and rebuild the point also rebuild any linear function of it, so the
// expected value is known without finding the cell by other means.
TEST_F(LightProbesTest, BlendInsideTheHullReproducesALinearField)
{
    LightProbes& probes = MakeGrid();
    probes.AfterLoad(0);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> inside(0.0f, 2.0f);
    // Carried from call to call, so each walk after the first starts in the cell where the
    // previous one ended.
    int32_t index = -1;
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f p(inside(random), inside(random), inside(random));
        float weights[4];
        float t = 0.0f;
        SphericalHarmonicsL2 sh;
        probes.GetInterpolatedLightProbe(p, index, weights, t, sh, 1.0f);
        ASSERT_GE(index, 0);
        const Tetrahedron& cell = probes.GetData().m_Tetrahedralization.m_Tetrahedra[size_t(index)];
        EXPECT_FALSE(cell.IsOuterCell());
        for (float w : weights)
        {
            // On or near a face a weight may round to slightly below zero, which still counts as
            // inside.
            EXPECT_GE(w, -1e-5f);
        }
        EXPECT_NEAR(sh.sh[0], LinearField(p), 1e-4f);
        EXPECT_NEAR(sh.sh[26], 0.26f, 1e-5f);
    }

    // In gamma space the blend is converted once, not each probe.
    const Vector3f p(0.3f, 1.2f, 0.7f);
    float weights[4];
    float t = 0.0f;
    SphericalHarmonicsL2 linear;
    probes.GetInterpolatedLightProbe(p, index, weights, t, linear, 1.0f);
    // Both calls use the same point, and index already names its cell, so the two results differ
    // only by the colour space.
    SetActiveColorSpaceSettings(kGammaColorSpace, true);
    SphericalHarmonicsL2 gamma;
    probes.GetInterpolatedLightProbe(p, index, weights, t, gamma, 1.0f);
    SphericalHarmonicsL2 single;
    probes.GetProbeSHForRendering(4, single, 1.0f);
    // The setting is global, so it is cleared before the conversions below and before another test
    // can see it.
    ClearActiveColorSpaceSettings();
    SphericalHarmonicsL2 once = linear;
    once.LinearToGammaSpace();
    for (int i = 0; i < 27; ++i)
    {
        EXPECT_NEAR(gamma.sh[i], once.sh[i], 1e-5f) << i;
    }
    SphericalHarmonicsL2 probe4;
    probes.GetProbeSH(4, probe4, 1.0f);
    probe4.LinearToGammaSpace();
    EXPECT_EQ(std::memcmp(&single, &probe4, sizeof single), 0);
}

TEST_F(LightProbesTest, WalkEndsWhereEachCaseSays)
{
    LightProbes& probes = MakeGrid();
    probes.AfterLoad(0);
    const LightProbeData& data = probes.GetData();
    const int32_t cellCount = int32_t(data.m_Tetrahedralization.m_Tetrahedra.size());
    // Each of the 2 x 2 x 2 cubes is cut into 6 tetrahedra, giving 48 inner cells. The surface has
    // 6 sides of 4 squares with 2 triangles each, giving 48 outer ones. Inner cells come first, so
    // 48 is the first outer cell.
    ASSERT_EQ(cellCount, 48 + 48);

    {
        SCOPED_TRACE("no cells");
        LightProbes& bare = Make();
        bare.GetData().m_Positions.resize_initialized(4);
        // The copied probe is not zero, so the zeros expected below cannot simply be the baked
        // data.
        bare.GetBakedCoefficients().resize_initialized(4, probes.GetBakedCoefficients()[0]);
        int32_t index = 2;
        float weights[4] = {1, 1, 1, 1};
        float t = 0.0f;
        SphericalHarmonicsL2 sh;
        bare.GetInterpolatedLightProbe(Vector3f(0, 0, 0), index, weights, t, sh, 1.0f);
        EXPECT_EQ(index, -1);
        EXPECT_TRUE(std::all_of(weights, weights + 4, [](float w) { return w == 0.0f; }));
        EXPECT_TRUE(std::all_of(sh.sh, sh.sh + 27, [](float v) { return v == 0.0f; }));
    }

    // A point well inside cell 0.
    const Tetrahedron& first = data.m_Tetrahedralization.m_Tetrahedra[0];
    Vector3f centre(0, 0, 0);
    for (int k = 0; k < 4; ++k)
    {
        // The centroid has weight 1/4 at each vertex, well away from the faces, so rounding cannot
        // send the walk on.
        centre += data.m_Positions[size_t(first.indices[k])] * 0.25f;
    }
    // Starts outside the cell range fall back to cell 0. Zero steps prove it, since from any other
    // cell the walk would have had to move.
    for (int32_t start : {-1, cellCount, cellCount + 100})
    {
        SCOPED_TRACE(testing::Message() << "start " << start);
        int32_t index = start;
        TetrahedronSearch search;
        FindTetrahedron(data, centre, index, search);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(search.steps, 0);
    }

    {
        SCOPED_TRACE("a point on a shared face stays in the current cell");
        const int32_t other = first.neighbors[0];
        ASSERT_LT(other, 48);
        // Weights 0, 0.5, 0.25 and 0.25: the point lies on the face opposite vertex 0, which
        // neighbour 0 shares. Only a negative weight makes the walk cross, so it stays on
        // whichever side it started.
        const Vector3f onFace = data.m_Positions[size_t(first.indices[1])] * 0.5f +
                                data.m_Positions[size_t(first.indices[2])] * 0.25f +
                                data.m_Positions[size_t(first.indices[3])] * 0.25f;
        for (int32_t start : {0, other})
        {
            int32_t index = start;
            TetrahedronSearch search;
            FindTetrahedron(data, onFace, index, search);
            EXPECT_EQ(index, start);
            EXPECT_EQ(search.steps, 0);
        }
    }

    {
        SCOPED_TRACE("inside the hull from an outer cell the walk goes behind its triangle");
        const Tetrahedron& outer = data.m_Tetrahedralization.m_Tetrahedra[48];
        ASSERT_TRUE(outer.IsOuterCell());
        int32_t index = 48;
        float weights[4];
        float t = 0.0f;
        // The grid's centre is on the inner side of the triangle, which the function reports as
        // weights 0, 0, 0 and -1. The last is the smallest, so the walk leaves through face 3 into
        // the cell behind.
        GetBarycentricCoordinatesForOuterCell(data, outer, Vector3f(1, 1, 1), weights, t);
        EXPECT_EQ(weights[3], -1.0f);
        EXPECT_EQ(weights[0], 0.0f);
        TetrahedronSearch search;
        FindTetrahedron(data, Vector3f(1.1f, 0.9f, 1.05f), index, search);
        ASSERT_LT(index, 48);
        EXPECT_GE(search.steps, 1);
        ExpectNear(PointOfWeights(data, index, search), Vector3f(1.1f, 0.9f, 1.05f), 1e-5f);
    }

    {
        SCOPED_TRACE("outside the hull: three weights on the moved triangle, summing to 1");
        std::mt19937 random(3);
        std::uniform_real_distribution<float> around(-3.0f, 5.0f);
        int32_t index = 0;
        int outside = 0;
        for (int i = 0; i < 300; ++i)
        {
            const Vector3f p(around(random), around(random), around(random));
            // The sampled cube has a volume of 512 and the hull one of 8, so about 1 point in 64
            // is skipped.
            if (p.x >= 0 && p.x <= 2 && p.y >= 0 && p.y <= 2 && p.z >= 0 && p.z <= 2)
            {
                continue;
            }
            ++outside;
            TetrahedronSearch search;
            FindTetrahedron(data, p, index, search);
            const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[size_t(index)];
            ASSERT_TRUE(cell.IsOuterCell()) << p.x << " " << p.y << " " << p.z;
            EXPECT_EQ(search.weights[3], 0.0f);
            EXPECT_NEAR(search.weights[0] + search.weights[1] + search.weights[2], 1.0f, 1e-5f);
            EXPECT_GE(std::min({search.weights[0], search.weights[1], search.weights[2]}), -1e-4f);
            EXPECT_GT(search.t, 0.0f);
            ExpectNear(PointOfWeights(data, index, search), p, 1e-3f);
        }
        // Guards against a loop that passes because nearly all points were skipped.
        EXPECT_GT(outside, 200);
    }
}

TEST_F(LightProbesTest, WalkStopsOnABounceOrAtTheStepLimit)
{
    // Cells whose weights send the walk 0 -> 1 -> 0: w0 = (p - v3).x, w3 = 1 - w0, so a point left of
    // vertex 3 makes w0 the smallest and the walk crosses face 0.
    LightProbes& probes = Make();
    LightProbeData& data = probes.GetData();
    // All four vertices are at the origin, so the geometry is meaningless and the matrix and
    // neighbours alone steer the walk.
    data.m_Positions.resize_initialized(4, Vector3f(0, 0, 0));
    const auto bouncing = [](int32_t to, float slope)
    {
        Tetrahedron cell;
        cell.indices[0] = 0;
        cell.indices[1] = 1;
        cell.indices[2] = 2;
        cell.indices[3] = 3;
        // The only entry set, so w0 = slope * x while w1 and w2 stay 0. At x = -1 slope 1 gives w0
        // = -1 and w3 = 2, and slope 2 gives -2 and 3. The different slopes show which cell the
        // final weights came from.
        cell.matrix.Get(0, 0) = slope;
        cell.neighbors[0] = to;
        return cell;
    };

    struct Case
    {
        const char* what;
        int32_t cellCount;
        int32_t index;
        int32_t steps;
        float w0;
    };

    // With three cells the walk returns to cell 0 and stops there with its weights; with two the
    // step limit comes first and leaves the next cell (0) with the weights of cell 1.
    const Case cases[] = {{"bounce", 3, 0, 2, -1.0f}, {"step limit", 2, 0, 2, -2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        data.m_Tetrahedralization.m_Tetrahedra.clear();
        data.m_Tetrahedralization.m_Tetrahedra.push_back(bouncing(1, 1.0f));
        data.m_Tetrahedralization.m_Tetrahedra.push_back(bouncing(0, 2.0f));
        if (c.cellCount == 3)
        {
            // Never visited, as no other cell names it as a neighbour. It only raises the cell
            // count, so the return to cell 0 is noticed before the step limit is reached.
            data.m_Tetrahedralization.m_Tetrahedra.push_back(bouncing(2, 1.0f));
        }
        int32_t index = 0;
        TetrahedronSearch search;
        FindTetrahedron(data, Vector3f(-1, 0, 0), index, search);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(search.steps, c.steps);
        EXPECT_EQ(search.weights[0], c.w0);
        EXPECT_EQ(search.weights[3], 1.0f - c.w0);
    }
}

TEST(LightProbeCells, OuterCellsLocateThePointAlongTheirRays)
{
    // One hull triangle in z = 0 with its outside below; parallel rays give the quadratic form with
    // no square term, spread rays the cubic.
    const Vector3f v[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};

    struct Case
    {
        const char* what;
        Vector3f rays[3];
        int32_t kind;
    };

    const Case cases[] = {
        {"parallel", {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)}, -2},
        {"spread", {Vector3f(-0.5f, -0.5f, -1), Vector3f(0.8f, -0.3f, -1), Vector3f(-0.3f, 0.8f, -1)}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LightProbeData data;
        data.m_Positions.assign(v, v + 3);
        data.m_Tetrahedralization.m_HullRays.assign(c.rays, c.rays + 3);
        Tetrahedron cell;
        cell.indices[0] = 0;
        cell.indices[1] = 1;
        cell.indices[2] = 2;
        // Fills the matrix and the fourth index, which tells the later solve which form to use: -2
        // for parallel rays and -1 for the others. The three probe indices are set by the caller.
        CalculateOuterCellMatrix(v, c.rays, cell);
        EXPECT_EQ(cell.indices[3], c.kind);
        // Far below the triangle, off to its side and close to its plane. With parallel rays the
        // second point gets the weights 0, 2 and -1: the function does not clamp, and clamped
        // weights could not rebuild the point.
        for (const Vector3f& p :
             {Vector3f(0.2f, 0.3f, -5.0f), Vector3f(2.0f, -1.0f, -0.5f), Vector3f(0.1f, 0.1f, -0.01f)})
        {
            float weights[4];
            float t = 0.0f;
            GetBarycentricCoordinatesForOuterCell(data, cell, p, weights, t);
            EXPECT_EQ(weights[3], 0.0f);
            EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1.0f, 1e-5f);
            Vector3f back(0, 0, 0);
            for (int k = 0; k < 3; ++k)
            {
                back += (v[k] + c.rays[k] * t) * weights[k];
            }
            ExpectNear(back, p, 1e-4f);
        }
        const Vector3f parallelExpected(0.5f, 0.2f, 0.3f);
        // Straight rays keep x and y, so the weights are those of (0.2, 0.3) in the unit triangle:
        // 1 - 0.2 - 0.3 = 0.5, then 0.2 and 0.3. The plane reaches z = -5 at t = 5.
        if (c.kind == -2)
        {
            float weights[4];
            float t = 0.0f;
            GetBarycentricCoordinatesForOuterCell(data, cell, Vector3f(0.2f, 0.3f, -5.0f), weights, t);
            EXPECT_NEAR(t, 5.0f, 1e-5f);
            ExpectNear(Vector3f(weights[0], weights[1], weights[2]), parallelExpected, 1e-5f);
        }
    }
}

// Only the names in the tree change and the bytes stay as written, so the checked reader must
// place each value by its name instead of copying the cells as blocks.
TEST_F(LightProbesTest, CellsOfAnotherLayoutAreReadFieldByFieldByName)
{
    // A file whose cells store the neighbours first: the tree's index and neighbour names swapped.
    LightProbes& probes = MakeGrid();
    TypeTree tree;
    GenerateTypeTree(probes, "LightProbes", tree, 0);
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeNodeCursor node(&tree, i);
        std::string name = node.FieldName();
        // Tests for the prefix. The 8 and 10 below are the lengths of the two prefixes, so the
        // element number and closing bracket carry over, and indices[2] becomes neighbors[2].
        if (name.rfind("indices[", 0) == 0)
        {
            tree.SetFieldName(node, ("neighbors[" + name.substr(8)).c_str());
        }
        else if (name.rfind("neighbors[", 0) == 0)
        {
            tree.SetFieldName(node, ("indices[" + name.substr(10)).c_str());
        }
    }
    const std::vector<uint8_t> bytes = Write(probes);
    LightProbes& read = Make();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read.Transfer_SafeRead(t); });
    const auto& written = probes.GetData().m_Tetrahedralization.m_Tetrahedra;
    const auto& got = read.GetData().m_Tetrahedralization.m_Tetrahedra;
    ASSERT_EQ(got.size(), written.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_EQ(got[i].indices[k], written[i].neighbors[k]) << i;
            ASSERT_EQ(got[i].neighbors[k], written[i].indices[k]) << i;
        }
        ASSERT_EQ(std::memcmp(&got[i].matrix, &written[i].matrix, sizeof(Matrix3x4f)), 0);
    }
    // The arrays behind the cells must still be found at the right place after the slower path.
    EXPECT_EQ(read.GetData().m_Positions.size(), 27u);
}
