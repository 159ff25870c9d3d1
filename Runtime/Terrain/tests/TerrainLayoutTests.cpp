// The terrain data's stored form: the type tree, the stream of each read kind, padding and byte
// order, the checked read's defaults and old records, the reference remap, and the size check that
// follows every read.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/TestReports.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Every node of the stored tree: name, type, byte size, meta flags. The 0x1 of the three databases
// and the name reaches every node below them.
const char* const kExpectedTree = R"tree(Base TerrainData -1 0x8000
 m_Name string -1 0x8001
  Array Array -1 0x4001 array
   size int 4 0x1
   data char 1 0x1
 m_SplatDatabase SplatDatabase -1 0x8001
  m_Splats vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data SplatPrototype 60 0x1
     texture PPtr<Texture2D> 12 0x1
      m_FileID int 4 0x1
      m_PathID SInt64 8 0x1
     normalMap PPtr<Texture2D> 12 0x1
      m_FileID int 4 0x1
      m_PathID SInt64 8 0x1
     tileSize Vector2f 8 0x200001
      x float 4 0x200001
      y float 4 0x200001
     tileOffset Vector2f 8 0x200001
      x float 4 0x200001
      y float 4 0x200001
     specularMetallic Vector4f 16 0x200001
      x float 4 0x200001
      y float 4 0x200001
      z float 4 0x200001
      w float 4 0x200001
     smoothness float 4 0x1
  m_AlphaTextures vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data PPtr<Texture2D> 12 0x1
     m_FileID int 4 0x1
     m_PathID SInt64 8 0x1
  m_AlphamapResolution int 4 0x1
  m_BaseMapResolution int 4 0x1
  m_ColorSpace int 4 0x1
  m_MaterialRequiresMetallic bool 1 0x1
  m_MaterialRequiresSmoothness bool 1 0x4001
 m_DetailDatabase DetailDatabase -1 0x8001
  m_Patches vector -1 0x8001
   Array Array -1 0x8001 array
    size int 4 0x1
    data DetailPatch -1 0x8001
     bounds AABB 24 0x1
      m_Center Vector3f 12 0x200001
       x float 4 0x200001
       y float 4 0x200001
       z float 4 0x200001
      m_Extent Vector3f 12 0x200001
       x float 4 0x200001
       y float 4 0x200001
       z float 4 0x200001
     layerIndices vector -1 0x8001
      Array Array -1 0x4001 array
       size int 4 0x1
       data UInt8 1 0x1
     numberOfObjects vector -1 0x8001
      Array Array -1 0x4001 array
       size int 4 0x1
       data UInt8 1 0x1
  m_DetailPrototypes vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data DetailPrototype 92 0x1
     prototype PPtr<GameObject> 12 0x1
      m_FileID int 4 0x1
      m_PathID SInt64 8 0x1
     prototypeTexture PPtr<Texture2D> 12 0x1
      m_FileID int 4 0x1
      m_PathID SInt64 8 0x1
     minWidth float 4 0x1
     maxWidth float 4 0x1
     minHeight float 4 0x1
     maxHeight float 4 0x1
     noiseSpread float 4 0x1
     bendFactor float 4 0x1
     healthyColor ColorRGBA 16 0x200001
      r float 4 0x200001
      g float 4 0x200001
      b float 4 0x200001
      a float 4 0x200001
     dryColor ColorRGBA 16 0x200001
      r float 4 0x200001
      g float 4 0x200001
      b float 4 0x200001
      a float 4 0x200001
     lightmapFactor float 4 0x1
     renderMode int 4 0x1
     usePrototypeMesh int 4 0x1
  m_PatchCount int 4 0x1
  m_PatchSamples int 4 0x1
  m_RandomRotations vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data Vector3f 12 0x200001
     x float 4 0x200001
     y float 4 0x200001
     z float 4 0x200001
  WavingGrassTint ColorRGBA 16 0x200001
   r float 4 0x200001
   g float 4 0x200001
   b float 4 0x200001
   a float 4 0x200001
  m_WavingGrassStrength float 4 0x1
  m_WavingGrassAmount float 4 0x1
  m_WavingGrassSpeed float 4 0x1
  m_TreeInstances vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data TreeInstance 36 0x1
     position Vector3f 12 0x200001
      x float 4 0x200001
      y float 4 0x200001
      z float 4 0x200001
     widthScale float 4 0x1
     heightScale float 4 0x1
     rotation float 4 0x1
     color ColorRGBA 4 0x1
      rgba unsigned int 4 0x1
     lightmapColor ColorRGBA 4 0x1
      rgba unsigned int 4 0x1
     index int 4 0x1
  m_TreePrototypes vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data TreePrototype 16 0x1
     prefab PPtr<GameObject> 12 0x1
      m_FileID int 4 0x1
      m_PathID SInt64 8 0x1
     bendFactor float 4 0x1
  m_PreloadTextureAtlasData vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data PPtr<Texture2D> 12 0x1
     m_FileID int 4 0x1
     m_PathID SInt64 8 0x1
 m_Heightmap Heightmap -1 0x8001
  m_Heights vector -1 0x4001
   Array Array -1 0x1 array
    size int 4 0x1
    data SInt16 2 0x1
  m_PrecomputedError vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data float 4 0x1
  m_MinMaxPatchHeights vector -1 0x1
   Array Array -1 0x1 array
    size int 4 0x1
    data float 4 0x1
  m_Width int 4 0x1
  m_Height int 4 0x1
  m_Thickness float 4 0x1
  m_Levels int 4 0x1
  m_Scale Vector3f 12 0x200001
   x float 4 0x200001
   y float 4 0x200001
   z float 4 0x200001
)tree";

// Selects the read path that ReadBack takes. The binary path works on the bytes alone, while the
// swapped and checked paths also need the type tree of the data that was written.
enum Kind
{
    kBinary,
    kSwapped,
    kChecked,
};

// Names the kind for SCOPED_TRACE, so that a failure inside a loop over the kinds tells which read
// it came from. A value other than the first two falls through to "checked".
const char* KindName(Kind kind)
{
    return kind == kBinary ? "binary" : kind == kSwapped ? "swapped" : "checked";
}

// Reference ids the remap sees, with the meta flags in force.
class RecordingFunctor final : public GenerateIDFunctor
{
public:
    // Returns the id shifted by 1000, which lets a test tell a reference that was written back
    // from one that was only visited: 11 comes back as 1011. Null references arrive here as 0 and
    // are recorded like the others.
    int32_t MapInstanceID(int32_t instanceID, int32_t metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        return instanceID + 1000;
    }

    // Runs parallel to flags: entry i of both belongs to the same call, in call order.
    std::vector<int32_t> seen;
    std::vector<int32_t> flags;
};

// Renames the last stored field of that name so that the checked read finds it missing; its bytes
// stay where they are.
void HideField(TypeTree& tree, const char* name)
{
    // Walks from the last node to the first, because a name can occur more than once: bendFactor
    // is in both DetailPrototype and TreePrototype, and the later one is wanted. The test comes
    // before the decrement, so the unsigned index runs from count - 1 down to 0 and never wraps
    // inside the body.
    for (uint32_t i = uint32_t(tree.GetNodeCount()); i-- > 0;)
    {
        if (std::strcmp(TypeNodeCursor(&tree, i).FieldName(), name) == 0)
        {
            // Only the name changes. Type, size and position in the tree stay, so the tree still
            // describes the stream correctly and the fields after this one are still found.
            tree.GetNode(i).fieldName = tree.InternString((std::string(name) + "Gone").c_str());
            return;
        }
    }
    // A misspelt or renamed field has to fail here; otherwise the test would go on with an
    // unchanged tree and check nothing.
    ADD_FAILURE() << name << " is not in the tree";
}

// Marks every node of the given type, matched by type name and not by field name, as written by
// another version. The bytes are not touched, so a test can read one stream as old and as current.
void SetTypeVersion(TypeTree& tree, const char* typeName, int16_t version)
{
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::strcmp(TypeNodeCursor(&tree, i).TypeName(), typeName) == 0)
        {
            tree.GetNode(i).version = version;
        }
    }
}

// Owns the terrain data objects that the tests make through NewData, and holds the two steps most
// tests begin with: writing an object to native bytes and generating its type tree.
class TerrainLayoutTest : public testing::Test
{
protected:
    // Runs even when an ASSERT has left the test body early, so the objects are deleted on failure
    // too.
    void TearDown() override
    {
        for (TerrainData* data : m_Data)
        {
            DeleteObjectNow(data);
        }
    }

    // Makes an object from the recipe, or a default one by class id when there is none. The
    // reference stays valid until TearDown, since the vector holds pointers and its growth does
    // not move the objects.
    TerrainData& NewData(const TerrainRecipe* recipe = nullptr)
    {
        TerrainData* data =
            recipe != nullptr
                ? MakeTerrainData(*recipe)
                : static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));
        m_Data.push_back(data);
        return *data;
    }

    static Bytes Write(TerrainData& data)
    {
        return TransferTest::Write(0, [&](BinaryWriteTransfer& t) { data.Transfer_BinaryWrite(t); });
    }

    // Builds the tree from a live object. The tree holds layout and no field values, so a test may
    // change values afterwards and still use it for the new bytes.
    static TypeTree TreeOf(TerrainData& data)
    {
        TypeTree tree;
        GenerateTypeTree(data, "TerrainData", tree, 0);
        return tree;
    }

    std::vector<TerrainData*> m_Data;
};
} // namespace

namespace
{
// Reads native bytes into the target along one of the three paths and returns the bytes that the
// read really saw: the swapped copy for kSwapped, the input unchanged for the others.
Bytes ReadBack(Kind kind, const Bytes& native, const TypeTree& tree, TerrainData& into)
{
    if (kind == kBinary)
    {
        TransferTest::Read<BinaryReadTransfer>(native, 0, [&](auto& t) { into.Transfer_BinaryRead(t); });
    }
    else if (kind == kSwapped)
    {
        // Swaps a copy, because callers pass the same native bytes to the other kinds as well.
        Bytes swapped = native;
        // The swap needs the tree to know how wide each value is. EXPECT is used and not ASSERT,
        // as ASSERT needs a function that returns void.
        EXPECT_TRUE(SwapSerializedObjectBytes(tree, swapped));
        TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                [&](auto& t) { into.Transfer_SwappedRead(t); });
        return swapped;
    }
    else
    {
        // Takes the tree as the description of what the bytes hold, so a tree altered by HideField
        // or SetTypeVersion changes how the same bytes are read.
        TransferTest::SafeRead(tree, native, 0, [&](SafeReadTransfer& t) { into.Transfer_SafeRead(t); });
    }
    return native;
}

// True when the array holds no spare room. It works for both std::vector and dynamic_array, and an
// empty array passes only if its capacity is zero too.
template <class Container>
bool Exact(const Container& container)
{
    return container.capacity() == container.size();
}

// Appends the lowest byte first by shifting, so the expected bytes do not depend on the host's own
// order: 3 becomes 03 00 00 00.
void Word(Bytes& out, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(uint8_t(word >> (8 * i)));
    }
}

// Copies the bits of the float instead of converting its value: 1.0f gives 0x3F800000, which Word
// then stores as 00 00 80 3F.
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}
} // namespace

// Checks the layout in three ways: the dumped tree against the text above, the node versions,
// which the dump does not show, and the length of a real stream.
TEST_F(TerrainLayoutTest, TheGeneratedTreeIsTheStoredLayout)
{
    const TerrainRecipe recipe = SmallTerrainRecipe();
    TerrainData& data = NewData(&recipe);
    const TypeTree tree = TreeOf(data);
    EXPECT_EQ(TransferTest::DumpTree(tree), kExpectedTree);

    // Version 2 on the detail layers and the packed colours; 1 everywhere else.
    std::vector<std::string> second;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeNodeCursor node(&tree, i);
        if (node.GetNode().version != 1)
        {
            second.push_back(std::string(node.FieldName()) + " " + std::to_string(node.GetNode().version));
        }
    }
    // Listed in tree order: the element of the detail prototype array comes first, then the two
    // colours of a tree instance. A version raised on another node adds an entry and fails here.
    const std::vector<std::string> expected = {"data 2", "color 2", "lightmapColor 2"};
    EXPECT_EQ(second, expected);

    const Bytes bytes = Write(data);
    // Measures the stream by walking it with the tree. If the writer and the tree disagreed on a
    // field, a count or padding, the walk would end at a different length.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
}

// Writes the recipe once, then reads it along each path into an object that is already filled.
// Comparing the rewritten bytes covers the stored values; the checks after that cover what bytes
// cannot show, such as spare capacity and memory labels.
TEST_F(TerrainLayoutTest, EveryReadKindGivesTheRecipeBackWithExactArrays)
{
    const TerrainRecipe recipe = SmallTerrainRecipe();
    TerrainData& source = NewData(&recipe);
    const TypeTree tree = TreeOf(source);
    const Bytes bytes = Write(source);

    for (Kind kind : {kBinary, kSwapped, kChecked})
    {
        SCOPED_TRACE(KindName(kind));
        // The target already holds more trees and prototypes than the file.
        TerrainRecipe bigger = recipe;
        // Seven prototypes against two in the file, and 40 trees against five. A read that only
        // grew its arrays would leave the old tail in place.
        bigger.treePrototypes.resize(7);
        bigger.trees.resize(40);
        TerrainData& read = NewData(&bigger);
        // Gives the vector room well beyond its seven elements, so the later check on exact
        // capacity cannot pass by chance.
        read.GetTreeDatabase().m_TreePrototypes.reserve(64);
        const std::string reports = CaptureReports([&] { ReadBack(kind, bytes, tree, read); });
        EXPECT_EQ(reports, "");
        // Writing the object again compares its stored fields in one step, and also shows that
        // nothing of the bigger target is left in them.
        EXPECT_EQ(Write(read), bytes);

        const TreeDatabase& trees = read.GetTreeDatabase();
        // ASSERT, because the next lines index into the array.
        ASSERT_EQ(trees.m_Instances.size(), 5u);
        // The packed colour is stored as a single unsigned int. The channels differ from one
        // another, so a wrong byte order would show: (1, 2, 3, 8) would come back as (8, 3, 2, 1).
        EXPECT_EQ(trees.m_Instances[2].color, ColorRGBA32(202, 180, 160, 255));
        EXPECT_EQ(trees.m_Instances[4].lightmapColor, ColorRGBA32(1, 2, 3, 8));
        EXPECT_EQ(trees.m_TreePrototypes.size(), 2u);
        EXPECT_TRUE(Exact(trees.m_TreePrototypes)) << "the extra prototypes' room goes too";
        EXPECT_TRUE(Exact(trees.m_Instances));
        const Heightmap& map = read.GetHeightmap();
        EXPECT_EQ(map.m_Heights.size(), 33u * 33u);
        EXPECT_TRUE(Exact(map.m_Heights) && Exact(map.m_PrecomputedError) && Exact(map.m_MinMaxPatchHeights));
        EXPECT_EQ(map.m_Heights.get_label(), kMemTerrain) << "arrays that own memory keep their label";
        const DetailDatabase& details = read.GetDetailDatabase();
        ASSERT_EQ(details.m_Patches.size(), 4u);
        EXPECT_TRUE(Exact(details.m_Patches) && Exact(details.m_DetailPrototypes) && Exact(details.m_RandomRotations));
        for (const DetailPatch& patch : details.m_Patches)
        {
            EXPECT_TRUE(Exact(patch.layerIndices) && Exact(patch.numberOfObjects));
        }
        EXPECT_EQ(details.m_Patches[0].layerIndices.size(), 2u);
        EXPECT_TRUE(Exact(read.GetSplatDatabase().m_Splats) && Exact(read.GetSplatDatabase().m_AlphaTextures));
    }
}

// Builds the expected bytes by hand for two parts that are transferred on their own, outside a
// terrain data object, and so pins field order, counts and padding independently of the reading
// code.
TEST_F(TerrainLayoutTest, StreamsPadAfterOddByteCountsAndEmptyArraysAreTheirCount)
{
    // Built without an owner, and only its heights are filled. The other fields keep their
    // defaults, which the expected bytes spell out.
    Heightmap map(nullptr);
    const int16_t samples[] = {1, 2, 32766};
    map.m_Heights.assign(samples, samples + 3);
    Bytes expected;
    Word(expected, 3);
    // Three samples of two bytes make six, and two zero bytes bring the stream back to a multiple
    // of four. The sample 32766 is 0x7FFE, stored as FE 7F.
    for (uint8_t byte : {0x01, 0x00, 0x02, 0x00, 0xFE, 0x7F, 0x00, 0x00})
    {
        expected.push_back(byte);
    }
    Word(expected, 0); // no errors
    Word(expected, 0); // no bounds
    // Width, then height. Both are still zero because only the sample array was set; a plain write
    // stores the mismatch as it stands.
    Word(expected, 0);
    Word(expected, 0);
    Word(expected, FloatWord(1.0f)); // thickness before levels
    Word(expected, 0);
    // The scale, one float per axis, with 1 as its default.
    for (int i = 0; i < 3; ++i)
    {
        Word(expected, FloatWord(1.0f));
    }
    EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { map.Transfer(t); }), expected);

    DetailPatch patch;
    const uint8_t layers[] = {4, 5, 6};
    patch.layerIndices.assign(layers, layers + 3);
    // Starts the second expectation afresh: assign drops the heightmap's bytes and leaves 24
    // zeros, the patch's bounds as centre and extent.
    expected.assign(24, 0);
    Word(expected, 3);
    // Three layer indices of one byte each, then one zero byte of padding.
    for (uint8_t byte : {4, 5, 6, 0})
    {
        expected.push_back(byte);
    }
    // The empty object count list is its zero count alone; it already ends on a multiple of four,
    // so no padding follows.
    Word(expected, 0);
    EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { patch.Transfer(t); }), expected);
}

// Follows individual height samples through a swapped stream, into an object that had no heightmap
// before.
TEST_F(TerrainLayoutTest, ASwappedFileKeepsTheHeightSamples)
{
    TerrainRecipe recipe = SmallTerrainRecipe();
    // Two distinct heights, one on each side of the middle. Full height is stored as 32766 and
    // half height as 16383.
    recipe.height = [](float u, float)
    {
        return u < 0.5f ? 1.0f : 0.5f;
    };
    TerrainData& source = NewData(&recipe);
    const TypeTree tree = TreeOf(source);
    TerrainData& read = NewData();
    const Bytes swapped = ReadBack(kSwapped, Write(source), tree, read);
    // Makes sure that the stream really was swapped; with equal bytes the checks below would prove
    // nothing about it.
    EXPECT_NE(swapped, Write(source));
    const dynamic_array<int16_t>& heights = read.GetHeightmap().m_Heights;
    ASSERT_EQ(heights.size(), 33u * 33u);
    EXPECT_EQ(heights.get_label(), kMemTempAlloc) << "an empty heightmap takes the read's label";
    // Had the two bytes of the sample stayed reversed, 0x7FFE would read as 0xFE7F, which is -385.
    EXPECT_EQ(heights[0], 32766);
    // The last sample of the last row, index 1088 of 1089, on the half height side.
    EXPECT_EQ(heights[32 * 33 + 32], 16383);
}

// Reads a stream whose tree lacks some fields. A missing field must leave the target's own value
// alone, and must not disturb the fields stored beside it.
TEST_F(TerrainLayoutTest, TheCheckedReadKeepsWhatTheFileLacks)
{
    const TerrainRecipe recipe = SmallTerrainRecipe();
    TerrainData& source = NewData(&recipe);
    // These two values differ from what the target must end with, -1 and true. If the read took
    // the hidden bytes after all, the checks below would see it.
    source.GetSplatDatabase().m_ColorSpace = 1;
    source.GetSplatDatabase().m_MaterialRequiresMetallic = false;
    TypeTree tree = TreeOf(source);
    HideField(tree, "m_PreloadTextureAtlasData");
    HideField(tree, "m_MaterialRequiresMetallic");
    HideField(tree, "m_ColorSpace");
    // Tree prototypes (the last records with one) stored without their bend factor: new ones keep the
    // default.
    HideField(tree, "bendFactor");
    const Bytes bytes = Write(source);

    TerrainData& read = NewData();
    // One prototype exists before the read and the file brings two. The first element is read in
    // place and keeps its 5, while the second is new and has the default of 1.
    read.GetTreeDatabase().m_TreePrototypes.resize(1);
    read.GetTreeDatabase().m_TreePrototypes[0].bendFactor = 5.0f;
    ReadBack(kChecked, bytes, tree, read);
    EXPECT_TRUE(read.GetDetailDatabase().m_PreloadTextureAtlasData.empty());
    EXPECT_TRUE(read.GetSplatDatabase().m_MaterialRequiresMetallic);
    EXPECT_EQ(read.GetSplatDatabase().m_ColorSpace, -1);
    EXPECT_EQ(read.GetSplatDatabase().m_AlphamapResolution, 16) << "the fields beside them are read";
    const std::vector<TreePrototype>& prototypes = read.GetTreeDatabase().m_TreePrototypes;
    ASSERT_EQ(prototypes.size(), 2u);
    EXPECT_EQ(prototypes[0].bendFactor, 5.0f);
    EXPECT_EQ(prototypes[1].bendFactor, 1.0f);
    // The prefab is stored just before the hidden bend factor, so in the second record this also
    // shows that the hidden bytes of the first were stepped over.
    EXPECT_EQ(prototypes[1].prefab.GetInstanceID(), 18);
}

// A detail layer stored as version 1 does not take usePrototypeMesh from the file: the value
// follows from whether its prototype reference resolves to an object. Version 2 takes the stored
// value.
TEST_F(TerrainLayoutTest, AFirstVersionDetailLayerUsesItsMeshWhenThePrototypeResolves)
{
    auto* prototype = static_cast<Vorla::GameObject*>(CreateObjectByClassID(1, 0, kMemBaseObject));

    // The stored column is what the file holds, the expected column what a version 1 read must
    // give. They are opposites in each case, so a read that merely copied the stored value would
    // fail.
    struct Case
    {
        const char* what;
        int32_t prototype;
        int32_t stored;
        int32_t expected;
    };

    const Case cases[] = {
        {"an existing game object", prototype->GetInstanceID(), 0, 1},
        {"no prototype", 0, 1, 0},
        {"a dangling one", -999, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TerrainRecipe recipe = SmallTerrainRecipe();
        // Keeps only the first detail layer, so that index 0 is the one under test.
        recipe.details.resize(1);
        recipe.details[0].prototype.prototype = PPtr<Vorla::GameObject>(c.prototype);
        recipe.details[0].prototype.usePrototypeMesh = c.stored;
        TerrainData& source = NewData(&recipe);
        TypeTree tree = TreeOf(source);
        const Bytes bytes = Write(source);

        // Reads the same bytes with the unaltered tree first, to show that the version alone makes
        // the difference.
        TerrainData& current = NewData();
        ReadBack(kChecked, bytes, tree, current);
        EXPECT_EQ(current.GetDetailDatabase().m_DetailPrototypes[0].usePrototypeMesh, c.stored)
            << "version 2 as stored";

        SetTypeVersion(tree, "DetailPrototype", 1);
        TerrainData& old = NewData();
        ReadBack(kChecked, bytes, tree, old);
        ASSERT_EQ(old.GetDetailDatabase().m_DetailPrototypes.size(), 1u);
        EXPECT_EQ(old.GetDetailDatabase().m_DetailPrototypes[0].usePrototypeMesh, c.expected);
        // renderMode is stored right before usePrototypeMesh, so this shows that the old version
        // still reads the neighbouring field from the file.
        EXPECT_EQ(old.GetDetailDatabase().m_DetailPrototypes[0].renderMode, recipe.details[0].prototype.renderMode);
    }
    // The game object is not in the fixture's list, so the test deletes it itself, and only after
    // the loop, because the first case needs its id to resolve during the reads.
    DeleteObjectNow(prototype);
}

// Passes the object through the remap transfer and records each id it asks about. The order
// matters as well as the set, and the new ids must end up in the object.
TEST_F(TerrainLayoutTest, TheRemapVisitsEveryReferenceInOrder)
{
    const TerrainRecipe recipe = SmallTerrainRecipe();
    TerrainData& data = NewData(&recipe);
    RecordingFunctor functor;
    RemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    data.Transfer_Remap(remap);
    // Splat textures and normal maps, alpha maps, detail prototypes and textures, tree prefabs,
    // then the preloaded textures.
    const std::vector<int32_t> expected = {11, 12, 13, 0, 14, 0, 15, 16, 0, 17, 18, 15, 19};
    EXPECT_EQ(functor.seen, expected);
    for (int32_t flags : functor.flags)
    {
        // Bit 0x1 is set on the database nodes in the expected tree and inherited below them, so
        // each reference has to arrive with it.
        EXPECT_EQ(flags & 1, 1);
    }
    EXPECT_EQ(data.GetSplatDatabase().m_Splats[0].texture.GetInstanceID(), 1011);
    EXPECT_EQ(data.GetTreeDatabase().m_TreePrototypes[1].prefab.GetInstanceID(), 1018);
    EXPECT_EQ(data.GetDetailDatabase().m_PreloadTextureAtlasData[1].GetInstanceID(), 1019);
}

// Damages one size at a time in a written object. Each read kind must then report the field once,
// empty the part it belongs to, and keep the rest of the terrain data.
TEST_F(TerrainLayoutTest, SizesThatDoNotMatchEmptyOnlyTheirPart)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*damage)(TerrainData&);
        // The field name that the report must contain in quotes.
        const char* field;
        bool heightmap; // else the detail patches
    };

    const Case cases[] = {
        {"heights one sample short", [](TerrainData& d) { d.GetHeightmap().m_Heights.pop_back(); }, "m_Heights", true},
        {"width 129 with levels 2",
         [](TerrainData& d)
         {
             // The 1089 samples no longer fit this width either, yet the report is expected to
             // name the width, and there must be only one report.
             d.GetHeightmap().m_Width = 129;
             d.GetHeightmap().m_Levels = 2;
         },
         "m_Width", true},
        {"levels 13", [](TerrainData& d) { d.GetHeightmap().m_Levels = 13; }, "m_Levels", true},
        {"levels -1", [](TerrainData& d) { d.GetHeightmap().m_Levels = -1; }, "m_Levels", true},
        {"errors short", [](TerrainData& d) { d.GetHeightmap().m_PrecomputedError.pop_back(); }, "m_PrecomputedError",
         true},
        {"bounds odd", [](TerrainData& d) { d.GetHeightmap().m_MinMaxPatchHeights.pop_back(); }, "m_MinMaxPatchHeights",
         true},
        {"patches not the square", [](TerrainData& d) { d.GetDetailDatabase().m_Patches.pop_back(); }, "m_Patches",
         false},
        {"a short count list", [](TerrainData& d) { d.GetDetailDatabase().m_Patches[3].numberOfObjects.pop_back(); },
         "numberOfObjects", false},
        {"no samples a patch", [](TerrainData& d) { d.GetDetailDatabase().m_PatchSamples = 0; }, "m_PatchSamples",
         false},
    };
    const TerrainRecipe recipe = SmallTerrainRecipe();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TerrainData& source = NewData(&recipe);
        // Made before the damage, which changes values and array lengths but not the layout.
        const TypeTree tree = TreeOf(source);
        // The damage is done to the live object and then written out, so the stream itself is well
        // formed and only its sizes contradict each other.
        c.damage(source);
        const Bytes bytes = Write(source);
        for (Kind kind : {kBinary, kSwapped, kChecked})
        {
            SCOPED_TRACE(KindName(kind));
            TerrainData& read = NewData();
            // The second pass reads the same stream into the object that the first one left partly
            // emptied. It must report again and end in the same state.
            for (int pass = 0; pass < 2; ++pass)
            {
                const std::string reports = CaptureReports([&] { ReadBack(kind, bytes, tree, read); });
                EXPECT_EQ(CountOccurrences(reports, "Terrain data "), 1u) << reports;
                // The target was made without a recipe, so the name in the report comes from the
                // stream that was just read.
                EXPECT_NE(reports.find("\"Small Terrain\""), std::string::npos) << reports;
                EXPECT_NE(reports.find(std::string("\"") + c.field + "\""), std::string::npos) << reports;
                const Heightmap& map = read.GetHeightmap();
                const DetailDatabase& details = read.GetDetailDatabase();
                if (c.heightmap)
                {
                    EXPECT_EQ(map.m_Width, 0);
                    EXPECT_EQ(map.m_Height, 0);
                    EXPECT_EQ(map.m_Levels, 0);
                    EXPECT_TRUE(map.m_Heights.empty() && map.m_PrecomputedError.empty() &&
                                map.m_MinMaxPatchHeights.empty());
                    // Damage to the heightmap leaves the four detail patches in place; the other
                    // branch checks the reverse with the 33 by 33 samples.
                    EXPECT_EQ(details.m_Patches.size(), 4u);
                }
                else
                {
                    EXPECT_TRUE(details.m_Patches.empty());
                    EXPECT_EQ(details.m_PatchCount, 0);
                    EXPECT_EQ(map.m_Heights.size(), 33u * 33u);
                }
                // Prototypes, splats and trees survive both kinds of damage, including the detail
                // prototypes, which share a database with the emptied patches.
                EXPECT_EQ(details.m_DetailPrototypes.size(), 2u);
                EXPECT_EQ(read.GetSplatDatabase().m_Splats.size(), 2u);
                EXPECT_EQ(read.GetTreeDatabase().m_Instances.size(), 5u);
            }
        }
    }
}

// An array count has to be checked against the bytes that remain before memory is reserved for it.
TEST_F(TerrainLayoutTest, ACountPastTheObjectsEndIsRefusedBeforeAnythingGrows)
{
    TerrainData& read = NewData();
    // The name, then a splat count far beyond the few bytes that follow.
    Bytes bytes;
    Word(bytes, 0);
    // 0x10000000 is 268435456 splats. At 60 bytes each they would need 15 GiB, while only four
    // bytes follow.
    Word(bytes, 0x10000000);
    Word(bytes, 0);
    const std::string reports = CaptureReports(
        [&] { TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer_BinaryRead(t); }); });
    EXPECT_NE(reports.find("corrupt"), std::string::npos) << reports;
    EXPECT_TRUE(read.GetSplatDatabase().m_Splats.empty());
    // Zero capacity, and not just an empty array, shows that nothing was reserved before the count
    // was refused.
    EXPECT_EQ(read.GetSplatDatabase().m_Splats.capacity(), 0u);
}
