/*
 * Bakes a small hand-made scene, loads it back and checks the records, the refusal of damaged
 * bytes and the answers of queries. The tests share one scene builder, and the damage cases write
 * at byte offsets worked out from that scene's counts. A change to the scene or to the stored
 * layout therefore has to be carried into the offset constants and the expected lists as well.
 */
#include "Platform/OcclusionKit/VorlaOcclusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace VorlaOcclusion;

namespace
{
Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    Box box;
    box.min[0] = x0;
    box.min[1] = y0;
    box.min[2] = z0;
    box.max[0] = x1;
    box.max[1] = y1;
    box.max[2] = z1;
    return box;
}

// Three rooms along x (0-10, 10-20, 20-30), a portal between each pair, one object in each room and
// one in the first room that the third room also sees through a window.
BakeInput ThreeRooms()
{
    BakeInput input;
    for (int i = 0; i < 4; ++i)
    {
        // Objects 0 to 2 start at x = 4, 14 and 24, one in each room; object 3 starts at x = 8,
        // beside object 0.
        const float x = i < 3 ? 10.0f * float(i) + 4.0f : 8.0f;
        input.objects.push_back(Object{uint32_t(100 + i), MakeBox(x, 0, 4, x + 1, 1, 5)});
    }
    input.clusters.push_back(Cluster{MakeBox(0, 0, 0, 10, 10, 10), {0, 3}});
    input.clusters.push_back(Cluster{MakeBox(10, 0, 0, 20, 10, 10), {1}});
    // Object 2 is listed twice on purpose: the bake stores 2 + 1 + 3 = 6 entries, and the loading
    // test expects the repeat to be gone from the loaded set.
    input.clusters.push_back(Cluster{MakeBox(20, 0, 0, 30, 10, 10), {2, 3, 2}});
    input.portals.push_back(Portal{200, {0, 1}});
    input.portals.push_back(Portal{201, {1, 2}});
    return input;
}

std::unique_ptr<Tome> LoadOK(const std::vector<uint8_t>& bytes)
{
    // Starts as a failure, so the expectation below also catches a Load that leaves the status
    // unwritten. It does not stop the test, which is why callers assert the pointer before using
    // it.
    Status status = kStatusDamaged;
    std::unique_ptr<Tome> tome = Tome::Load(bytes.data(), bytes.size(), status);
    EXPECT_EQ(status, kStatusOK);
    return tome;
}

void SetU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        // Lowest byte first whatever the host's byte order: the value 2 becomes 02 00 00 00.
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
}

void SetF32(std::vector<uint8_t>& bytes, size_t at, float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern instead of converting the number, so a NaN reaches the stored bytes
    // as a NaN.
    std::memcpy(&bits, &value, sizeof(bits));
    SetU32(bytes, at, bits);
}

// Offsets of the stored form of ThreeRooms.
constexpr size_t kHeader = 24;
constexpr size_t kObjects = kHeader;
// An object takes 28 bytes, a user id and six floats, so four of them put the clusters at 24 + 112
// = 136.
constexpr size_t kClusters = kObjects + 4 * 28;
// A cluster takes 32 bytes, six floats and two 32-bit numbers: 136 + 96 = 232.
constexpr size_t kPortals = kClusters + 3 * 32;
// A portal takes 12 bytes, three 32-bit numbers: 232 + 24 = 256.
constexpr size_t kEntries = kPortals + 2 * 12;

const float kInFirstRoom[3] = {5.0f, 5.0f, 5.0f};
} // namespace

TEST(VorlaOcclusion, BakedDataLoadsBackWithItsBytesAndRecords)
{
    const std::vector<uint8_t> bytes = Bake(ThreeRooms());
    ASSERT_EQ(bytes.size(), kEntries + 6 * 4);
    const std::unique_ptr<Tome> tome = LoadOK(bytes);
    ASSERT_NE(tome, nullptr);
    EXPECT_EQ(tome->GetBytes(), bytes);
    EXPECT_EQ(tome->GetObjectCount(), 4);
    EXPECT_EQ(tome->GetClusterCount(), 3);
    EXPECT_EQ(tome->GetPortalCount(), 2);
    EXPECT_EQ(tome->GetObject(2).userID, 102u);
    EXPECT_EQ(tome->GetObject(2).bounds.min[0], 24.0f);
    EXPECT_EQ(tome->GetPortal(1).userID, 201u);
    EXPECT_EQ(tome->GetPortal(1).clusters[1], 2u);
    // Visible sets come back ascending without repeats.
    EXPECT_EQ(tome->GetCluster(2).visibleObjects, (std::vector<uint32_t>{2, 3}));
    // One bit a portal, rounded up to whole words: 32 portals fill one word and the 33rd needs a
    // second.
    EXPECT_EQ(PortalStateWordCount(33), 2u);
    EXPECT_EQ(PortalStateWordCount(32), 1u);
    EXPECT_EQ(PortalStateWordCount(0), 0u);
}

TEST(VorlaOcclusion, BytesNotInTheFormOrFailingItsChecksAreRefusedWhole)
{
    const std::vector<uint8_t> good = Bake(ThreeRooms());

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        Status status;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The index cases go just past a limit. First entry 5 with the first room's two entries
    // reaches 7 in a pool of 6, cluster 3 follows the last cluster, 2, and object 4 follows the
    // last object, 3. The inverted box gets a minimum x of 50 against a maximum of 10.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, kStatusNotOurs},
        {"foreign bytes", [](std::vector<uint8_t>& b) { b[0] = 'U'; }, kStatusNotOurs},
        {"cut inside the header", [](std::vector<uint8_t>& b) { b.resize(10); }, kStatusNotOurs},
        {"another version", [](std::vector<uint8_t>& b) { SetU32(b, 4, 2); }, kStatusVersion},
        {"an object count past the end", [](std::vector<uint8_t>& b) { SetU32(b, 8, 0xFFFFFFFFu); }, kStatusDamaged},
        {"an entry count past the end", [](std::vector<uint8_t>& b) { SetU32(b, 20, 0x40000000u); }, kStatusDamaged},
        {"a byte too many", [](std::vector<uint8_t>& b) { b.push_back(0); }, kStatusDamaged},
        {"a byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, kStatusDamaged},
        {"a bound not a number", [nan](std::vector<uint8_t>& b) { SetF32(b, kObjects + 4, nan); }, kStatusDamaged},
        {"a box turned inside out", [](std::vector<uint8_t>& b) { SetF32(b, kClusters, 50.0f); }, kStatusDamaged},
        {"visible entries past the pool", [](std::vector<uint8_t>& b) { SetU32(b, kClusters + 24, 5); },
         kStatusDamaged},
        {"a portal to no cluster", [](std::vector<uint8_t>& b) { SetU32(b, kPortals + 8, 3); }, kStatusDamaged},
        {"a visible entry naming no object", [](std::vector<uint8_t>& b) { SetU32(b, kEntries, 4); }, kStatusDamaged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that damage does not pile up and each status has a single
        // cause.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        Status status = kStatusOK;
        EXPECT_EQ(Tome::Load(bytes.data(), bytes.size(), status), nullptr);
        EXPECT_EQ(status, c.status);
    }
    Status status = kStatusOK;
    EXPECT_EQ(Tome::Load(nullptr, 100, status), nullptr);
}

TEST(VorlaOcclusion, TheQuerySeesThroughOpenPortalsOnlyAndItsSlicesCombineToTheWhole)
{
    const std::unique_ptr<Tome> tome = LoadOK(Bake(ThreeRooms()));
    ASSERT_NE(tome, nullptr);
    Visibility all;
    ASSERT_EQ(Query(*tome, nullptr, kInFirstRoom, 0, 1, all), kQueryOK);
    EXPECT_EQ(all.objects, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(all.clusters, (std::vector<uint32_t>{0, 1, 2}));

    // Six slices, merged, give the one query's answer.
    Visibility merged;
    // More slices than the three clusters, so some have no cluster to work on and must still
    // return OK.
    for (int32_t job = 0; job < 6; ++job)
    {
        Visibility slice;
        ASSERT_EQ(Query(*tome, nullptr, kInFirstRoom, job, 6, slice), kQueryOK);
        Combine(merged, slice);
    }
    EXPECT_EQ(merged.objects, all.objects);
    EXPECT_EQ(merged.clusters, all.clusters);
    EXPECT_EQ(merged.buffer.size(), all.buffer.size());

    // The second portal closed hides the third room; opened again it shows.
    uint32_t states[1] = {~0u};
    // Bit 1 belongs to the second portal, the one between rooms two and three.
    states[0] &= ~(1u << 1);
    Visibility closed;
    ASSERT_EQ(Query(*tome, states, kInFirstRoom, 0, 1, closed), kQueryOK);
    // Object 3 stays although the third room is cut off, because the first room lists it too.
    EXPECT_EQ(closed.objects, (std::vector<uint32_t>{0, 1, 3}));
    // This box spans x = 24 to 25 and meets neither reached room, 0 to 10 or 10 to 20.
    EXPECT_FALSE(BoxPasses(closed, MakeBox(24, 0, 4, 25, 1, 5)));
    EXPECT_TRUE(BoxPasses(closed, MakeBox(14, 0, 4, 15, 1, 5)));
    states[0] |= 1u << 1;
    Visibility reopened;
    ASSERT_EQ(Query(*tome, states, kInFirstRoom, 0, 1, reopened), kQueryOK);
    EXPECT_EQ(reopened.objects, all.objects);
    EXPECT_TRUE(BoxPasses(reopened, MakeBox(24, 0, 4, 25, 1, 5)));

    // An eye in no room: the data says nothing.
    const float outside[3] = {-5.0f, 5.0f, 5.0f};
    Visibility none;
    EXPECT_EQ(Query(*tome, nullptr, outside, 0, 1, none), kQueryEyeOutside);
    EXPECT_TRUE(none.objects.empty());
    EXPECT_FALSE(BoxPasses(none, MakeBox(4, 0, 4, 5, 1, 5)));
}
