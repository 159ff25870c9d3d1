// The tree shaders' wind properties: the two layouts, the fill from an entry and a tree's clocks,
// the zeros without an entry, the billboard copy and the blocks' hashes.
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/tests/PropertyIdsHandedOutAnew.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindProperties.h"
#include "Runtime/Terrain/tests/TreeWindFixture.h"

#include <algorithm>
#include <string>

namespace
{
// The order has to follow the wind vector enum, because the tests index this table with
// kWindGlobal and its neighbours and expect vector v as property v + 1 of a full block. One float
// for _WindEnabled and fifteen vectors of four give the 61 values and 16 properties expected
// below.
const char* const kVectorNames[kWindVectorCount] = {
    "_ST_WindVector",      "_ST_WindGlobal",       "_ST_WindBranch",           "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",  "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble",  "_ST_WindLeaf1Twitch",      "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple",
};

// Where the full layout shows the tree's clocks: (vector, component) for clocks 0 to 9.
constexpr int kClockPlaces[kWindClockCount][2] = {
    {kWindGlobal, 0},      {kWindBranch, 0},      {kWindBranch, 2},      {kWindLeaf1Ripple, 0}, {kWindLeaf1Tumble, 0},
    {kWindLeaf1Twitch, 2}, {kWindLeaf2Ripple, 0}, {kWindLeaf2Tumble, 0}, {kWindLeaf2Twitch, 2}, {kWindFrondRipple, 0}};

// Splits the 60 vector components into the ten that come from a tree's clocks and the fifty that
// come from the shared entry. Component 0 is x, so (kWindBranch, 2) is a clock place and
// (kWindBranch, 1) is not.
bool IsClockPlace(int vector, int component)
{
    for (const auto& place : kClockPlaces)
    {
        if (place[0] == vector && place[1] == component)
        {
            return true;
        }
    }
    return false;
}

// Returns a copy, so a snapshot taken in one frame stays as it was when the block is refilled in
// the next.
std::vector<float> Values(const MaterialPropertyBlock& block)
{
    return std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + block.GetValueCount());
}

// Works the hash out from the raw bytes of the values alone, 244 of them for a full block. A block
// whose values were changed without its hash being renewed fails the comparison.
uint32_t HashOfValues(const MaterialPropertyBlock& block)
{
    return MurmurHash2A(block.GetValuesBegin(), int(block.GetValueCount() * sizeof(float)), kMurmurHash2ASeed);
}

// Looks the vector up by name, so it doesn't depend on where the block stores it. The component
// must be 0 to 3, as it indexes from x through the floats that follow. An unknown name records a
// failure and yields -1, so the test can go on to its other components.
float Component(const MaterialPropertyBlock& block, const char* name, int component)
{
    const Vector4f* vector = block.FindVector(FastPropertyName(name));
    EXPECT_NE(vector, nullptr) << name;
    return vector != nullptr ? (&vector->x)[component] : -1.0f;
}

class WindPropertiesTest : public TreeWindTest
{
protected:
    // A shared entry that has run for a while under one directional zone, so its own clocks are not 0.
    SpeedTreeWindManager::WindData& RunningEntry(TreeWindClocks& clocks)
    {
        MakeZone(kWindZoneDirectional, 1.0f);
        SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
        m_Asset = &asset;
        SpeedTreeWindManager::WindData* entry = nullptr;
        // Thirty frames take the time from 0.05 to 1.5. The manager is updated before the tree in
        // each frame, and the caller's clocks run along with the entry, so they are no longer
        // fresh afterwards.
        for (int frame = 1; frame <= 30; ++frame)
        {
            Manager().Update(0.05f * float(frame));
            entry = Manager().UpdateTreeWind(clocks, kTree, asset);
        }
        EXPECT_NE(entry, nullptr);
        return *entry;
    }

    SpeedTreeWindAsset* m_Asset = nullptr;
};
} // namespace

TEST_F(WindPropertiesTest, WithoutAnEntryBothLayoutsHoldOnlyZeros)
{
    const TreeWindClocks clocks = FreshClocks();
    for (bool billboard : {false, true})
    {
        SCOPED_TRACE(billboard ? "billboard" : "full");
        MaterialPropertyBlock block;
        // A property from earlier use must be gone after the fill; if it stayed, the counts would
        // be 14 and 62 values.
        block.AddPropertyFloat(FastPropertyName("_Other"), 3.0f);
        SetWindProperties(block, false, billboard, nullptr, clocks);
        // One float and three vectors make 1 + 3 x 4 = 13 values, one float and fifteen vectors 1
        // + 15 x 4 = 61.
        const size_t count = billboard ? 13u : 61u;
        EXPECT_EQ(Values(block), std::vector<float>(count, 0.0f));
        EXPECT_EQ(block.GetPropertyCount(), billboard ? 4u : 16u);
        const float* enabled = block.FindFloat(FastPropertyName("_WindEnabled"));
        ASSERT_NE(enabled, nullptr);
        EXPECT_EQ(*enabled, 0.0f);
        // Even an all-zero fill must leave the hash of its values, unlike a block that has only
        // been laid out.
        EXPECT_EQ(block.GetHash(), HashOfValues(block));
    }
}

TEST_F(WindPropertiesTest, AFullBlockShowsTheEntryWithTheTreesOwnClocksInTheTenPlaces)
{
    // These clocks only serve to run the entry; the fill below gets a second set, so the two
    // sources can be told apart.
    TreeWindClocks running = FreshClocks();
    SpeedTreeWindManager::WindData& entry = RunningEntry(running);
    const Vector4f* vectors = Kit().shaderVectors(entry.wind);
    ASSERT_GT(vectors[kWindGlobal].x, 0.0f) << "the entry's own clock 0 has run";

    TreeWindClocks clocks = FreshClocks();
    for (int i = 0; i < kWindClockCount; ++i)
    {
        // Clock 0 becomes 1 and clock 9 becomes 10. With ten different values, a clock written to
        // another clock's place shows up.
        clocks.clocks[i] = float(i + 1);
    }
    MaterialPropertyBlock block;
    SetWindProperties(block, false, false, &entry, clocks);
    ASSERT_EQ(block.GetValueCount(), 61u);
    EXPECT_EQ(*block.FindFloat(FastPropertyName("_WindEnabled")), 1.0f);
    EXPECT_EQ(block.GetPropertiesBegin()[0].nameID, FastPropertyName("_WindEnabled").index);
    for (int v = 0; v < kWindVectorCount; ++v)
    {
        SCOPED_TRACE(kVectorNames[v]);
        EXPECT_EQ(block.GetPropertiesBegin()[v + 1].nameID, FastPropertyName(kVectorNames[v]).index);
        // Offsets count floats: vector 0 starts at 1, behind _WindEnabled, and vector 14 at 57,
        // which ends the block at 61.
        EXPECT_EQ(block.GetPropertiesBegin()[v + 1].offset, 1 + 4 * v);
        for (int component = 0; component < 4; ++component)
        {
            // The ten clock places are left out here because they must not show the entry's
            // values; the loop after this one checks them.
            if (!IsClockPlace(v, component))
            {
                EXPECT_EQ(Component(block, kVectorNames[v], component), (&vectors[v].x)[component]) << component;
            }
        }
    }
    for (int i = 0; i < kWindClockCount; ++i)
    {
        // Clock 2, for example, must appear as 3 in the z component of _ST_WindBranch.
        EXPECT_EQ(Component(block, kVectorNames[kClockPlaces[i][0]], kClockPlaces[i][1]), float(i + 1)) << i;
    }
    EXPECT_EQ(block.GetHash(), HashOfValues(block));
}

TEST_F(WindPropertiesTest, BillboardsShowTheThreeVectorsWithoutTheGlobalClock)
{
    TreeWindClocks clocks = FreshClocks();
    SpeedTreeWindManager::WindData& entry = RunningEntry(clocks);
    const Vector4f* vectors = Kit().shaderVectors(entry.wind);
    // With a clock of 0 the expected zero in the billboard's global vector would prove nothing.
    ASSERT_GT(clocks.clocks[0], 0.0f);

    // The billboard layout is reached in two ways, by a direct fill and by a copy from a full
    // block, and both must give the same thirteen values.
    MaterialPropertyBlock filled;
    SetWindProperties(filled, false, true, &entry, clocks);
    MaterialPropertyBlock full;
    SetWindProperties(full, false, false, &entry, clocks);
    // The source of the copy does hold the running clock, so the copy has to drop it itself.
    ASSERT_EQ(Component(full, "_ST_WindGlobal", 0), clocks.clocks[0]);
    MaterialPropertyBlock copied;
    copied.AddPropertyFloat(FastPropertyName("_Other"), 3.0f);
    CopyBillboardWindProperties(copied, full);

    // The order matters: it is the order of the vectors in the billboard layout, behind
    // _WindEnabled.
    const SpeedTreeWindVector shown[3] = {kWindVector, kWindGlobal, kWindBranchAdherences};
    for (const MaterialPropertyBlock* block : {&filled, &copied})
    {
        SCOPED_TRACE(block == &filled ? "filled" : "copied");
        ASSERT_EQ(block->GetValueCount(), 13u);
        EXPECT_EQ(block->GetValuesBegin()[0], 1.0f);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(kVectorNames[shown[i]]);
            EXPECT_EQ(block->GetPropertiesBegin()[i + 1].nameID, FastPropertyName(kVectorNames[shown[i]]).index);
            for (int component = 0; component < 4; ++component)
            {
                // Only the x of the global vector differs from the entry; its other three
                // components are still the entry's.
                const float expected =
                    shown[i] == kWindGlobal && component == 0 ? 0.0f : (&vectors[shown[i]].x)[component];
                // The global vector is second, so its x is value 1 + 4 x 1 + 0 = 5.
                EXPECT_EQ(block->GetValuesBegin()[1 + 4 * i + component], expected) << component;
            }
        }
        EXPECT_EQ(block->GetHash(), HashOfValues(*block)) << "the copy recomputes the hash too";
        EXPECT_NE(block->GetHash(), MaterialPropertyBlock::GetEmptyBlockHash());
    }

    // Laying out creates the properties with zeros but leaves the hash of an empty block; the hash
    // of the values comes only with a fill.
    MaterialPropertyBlock laidOut;
    SetupWindPropertyBlock(laidOut, true);
    EXPECT_EQ(laidOut.GetHash(), MaterialPropertyBlock::GetEmptyBlockHash());
    EXPECT_EQ(Values(laidOut), std::vector<float>(13, 0.0f));
}

TEST_F(WindPropertiesTest, ALaidOutBlockIsRefilledInPlaceEveryFrame)
{
    MakeZone(kWindZoneDirectional, 1.0f);
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    MaterialPropertyBlock block;
    SetupWindPropertyBlock(block, false);
    // The address is kept to show that later fills write into the same storage and never
    // reallocate it.
    const float* values = block.GetValuesBegin();
    TreeWindClocks clocks = FreshClocks();
    std::vector<float> previous = Values(block);
    for (int frame = 1; frame <= 10; ++frame)
    {
        Manager().Update(0.05f * float(frame));
        // The second argument is true because SetupWindPropertyBlock has already laid the block
        // out; the other tests pass false and have the layout made by the call.
        SetWindProperties(block, true, false, Manager().UpdateTreeWind(clocks, kTree, asset), clocks);
        EXPECT_EQ(block.GetValuesBegin(), values);
        EXPECT_EQ(block.GetValueCount(), 61u);
        // A change is asked for only between two filled frames, not between the bare layout and
        // the first fill.
        if (frame > 1)
        {
            EXPECT_NE(Values(block), previous) << frame;
        }
        previous = Values(block);
    }
}

TEST_F(WindPropertiesTest, TreesSharingAnEntryButStartedApartDifferOnlyInTheirClocks)
{
    MakeZone(kWindZoneDirectional, 1.0f);
    SpeedTreeWindAsset& asset = MakeAsset(MakeBlock());
    // Another place but the same extent and asset, so both trees are expected to get the same
    // entry.
    const AABB second(Vector3f(40.0f, 0.0f, 0.0f), kTree.m_Extent);
    TreeWindClocks early = FreshClocks();
    TreeWindClocks late = FreshClocks();
    SpeedTreeWindManager::WindData* a = nullptr;
    SpeedTreeWindManager::WindData* b = nullptr;
    for (int frame = 1; frame <= 20; ++frame)
    {
        Manager().Update(0.05f * float(frame));
        a = Manager().UpdateTreeWind(early, kTree, asset);
        // The late tree joins at frame 9 and so is updated 12 times against 20 for the early one.
        if (frame > 8)
        {
            b = Manager().UpdateTreeWind(late, second, asset);
        }
    }
    ASSERT_NE(a, nullptr);
    // The comparison below rests on this: with one shared entry, any difference must come from the
    // clocks.
    ASSERT_EQ(a, b);
    MaterialPropertyBlock first;
    MaterialPropertyBlock other;
    SetWindProperties(first, false, false, a, early);
    SetWindProperties(other, false, false, b, late);
    for (int v = 0; v < kWindVectorCount; ++v)
    {
        for (int component = 0; component < 4; ++component)
        {
            const float x = Component(first, kVectorNames[v], component);
            const float y = Component(other, kVectorNames[v], component);
            if (IsClockPlace(v, component))
            {
                // The early tree's clocks have run for eight more frames, so each must be strictly
                // ahead.
                EXPECT_GT(x, y) << kVectorNames[v] << " " << component;
            }
            else
            {
                EXPECT_EQ(x, y) << kVectorNames[v] << " " << component;
            }
        }
    }
}

TEST_F(WindPropertiesTest, TheBlockKeepsItsNamesAfterTheyAreHandedOutAnew)
{
    FastPropertyName last = GetWindEnabledPropertyName();
    for (int v = 0; v < kWindVectorCount; ++v)
    {
        // Finds the greatest of the sixteen wind names in their own ordering, which is the one
        // then given away.
        last = std::max(last, GetWindVectorPropertyName(SpeedTreeWindVector(v)));
    }
    HandKeptPropertyIdToAnotherName(last);
    // The getters are asked again after the change and must still lead to the right strings.
    EXPECT_STREQ(GetWindEnabledPropertyName().GetName(), "_WindEnabled");
    EXPECT_STREQ(GetWindVectorPropertyName(kWindFrondRipple).GetName(), "_ST_WindFrondRipple");
    MaterialPropertyBlock block;
    // No entry is needed, since the names are laid out even when all values are zero.
    SetWindProperties(block, false, false, nullptr, FreshClocks());
    EXPECT_NE(block.FindFloat(FastPropertyName("_WindEnabled")), nullptr);
    EXPECT_NE(block.FindVector(FastPropertyName("_ST_WindVector")), nullptr);
}
