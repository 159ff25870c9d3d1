/*
 * Runs procedural materials against a recording system, whose log holds the calls a material makes
 * as text in call order. Most tests build a material, clear the log so that setup does not count,
 * make one call and compare the log, the flags and the outputs. The serialization tests instead
 * write a material to bytes and read it back, with type trees describing current or older layouts.
 * Objects that the tested code creates are added to m_Objects, and an object a test deletes itself
 * is taken off that list first.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/tests/ProceduralTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using ProceduralMaterialTest = ProceduralTest;

// Every row starts from the same input: value 0.5, range 1.6 to 3.9, items 2 and 5. Only the
// types, flags, loading behaviour and new value differ, so a row's result follows from those
// alone.
TEST_F(ProceduralMaterialTest, SetInputValueClampsRoundsAndMarksOnlyRealChanges)
{
    struct Case
    {
        const char* what;
        int32_t internalType;
        int32_t type;
        uint32_t flags;
        int32_t loadingBehavior;
        SubstanceValue value;
        // Only as many entries as the internal type has components are compared; the rest are
        // filler.
        float expected[4];
        bool changed;
        // Expected only where the loading behaviour is 4 or 5 and the value really differs; under
        // behaviour 1 a change sets the input's own bit alone.
        bool changedAfterLoad;
    };

    // Integer bounds lose their fraction, so 1.6 to 3.9 acts as 1 to 3: 10.2 becomes 3 and -5
    // becomes 1. The unclamped results fit adding a half and truncating: 2.5 gives 3, and -0.7
    // gives -0.2 and then 0. Enumeration value 3.7 falls to the first item, 2, although 5 is
    // nearer, while 5.2 counts as item 5 and is stored unrounded.
    const Case cases[] = {
        {"integer above its clamp", 4, 1, SubstanceInput::kClamp, 1, ValueOf(10.2f), {3, 0, 0, 0}, true, false},
        {"integer below its clamp", 4, 1, SubstanceInput::kClamp, 1, ValueOf(-5.0f), {1, 0, 0, 0}, true, false},
        {"integer without clamp rounds", 8, 1, 0, 1, ValueOf(2.5f, -0.7f), {3, 0, 0, 0}, true, false},
        {"integer far past an int saturates",
         8,
         1,
         0,
         1,
         ValueOf(2.25e15f, -2.25e15f),
         {2147483647.0f, -2147483648.0f, 0, 0},
         true,
         false},
        {"integer far past its clamp", 4, 1, SubstanceInput::kClamp, 1, ValueOf(2.25e15f), {3, 0, 0, 0}, true, false},
        {"enumeration far past an int", 4, 7, 0, 1, ValueOf(-2.25e15f), {2, 0, 0, 0}, true, false},
        {"float3 clamps each component",
         2,
         1,
         SubstanceInput::kClamp,
         1,
         ValueOf(0.0f, 2.0f, 9.0f, 9.0f),
         {1.6f, 2.0f, 3.9f, 0},
         true,
         false},
        {"enumeration off its items", 4, 7, 0, 1, ValueOf(3.7f), {2, 0, 0, 0}, true, false},
        {"enumeration on an item", 4, 7, 0, 1, ValueOf(5.2f), {5.2f, 0, 0, 0}, true, false},
        {"the current value", 0, 1, 0, 1, ValueOf(0.5f), {0.5f, 0, 0, 0}, false, false},
        {"a texture input always changes", 5, 8, 0, 1, ValueOf(0.5f), {0.5f, 0, 0, 0}, true, false},
        {"cached behaviour 4", 0, 1, 0, 4, ValueOf(0.25f), {0.25f, 0, 0, 0}, true, true},
        {"cached behaviour 5", 0, 1, 0, 5, ValueOf(0.25f), {0.25f, 0, 0, 0}, true, true},
        {"cached behaviour, no change", 0, 1, 0, 5, ValueOf(0.5f), {0.5f, 0, 0, 0}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new material for each row keeps the changed bits of one row from showing up in the
        // next.
        ProceduralMaterial* material = NewMaterial();
        material->SetLoadingBehavior(c.loadingBehavior);
        SubstanceInput input = MakeInput("input", c.internalType);
        input.type = c.type;
        input.flags = c.flags;
        input.minimum = 1.6f;
        input.maximum = 3.9f;
        // The start value lies below the minimum, so a clamped row always ends on a different
        // value and must count as a change. Rows that pass 0.5 again test the opposite case,
        // except for the texture input, which counts as changed even then.
        input.value.scalar[0] = 0.5f;
        input.enumValues = {{2, "two"}, {5, "five"}};
        material->GetInputs().push_back(input);
        m_System.log.clear();
        material->SetInputValue("input", c.value);
        const SubstanceInput& stored = material->GetInputs().front();
        // The count comes from the internal type, so the float3 row checks 1.6, 2 and 3.9 and
        // ignores the fourth value passed in.
        const int32_t components = GetSubstanceInputComponentCount(c.internalType);
        for (int32_t k = 0; k < components; ++k)
        {
            EXPECT_FLOAT_EQ(stored.value.scalar[k], c.expected[k]) << "component " << k;
        }
        EXPECT_EQ((stored.flags & SubstanceInput::kValueChanged) != 0, c.changed);
        EXPECT_EQ(material->HasFlag(ProceduralMaterial::kChangedAfterLoad), c.changedAfterLoad);
        EXPECT_TRUE(m_System.log.empty()) << "setting a value queues nothing itself";
    }
}

// While kConstantSizeAndSeed is set, the linked data has the seed built in, so a new seed cannot
// simply be pushed. SetInputValue must drop the flag, let go of the engine data and relink, in
// that order of system calls and without queueing anything.
TEST_F(ProceduralMaterialTest, ANewRandomSeedOfAConstantLinkRelinksTheMaterialAloneAtOnce)
{
    ProceduralMaterial* material = NewResolvingMaterial(1);
    // The same name is the key under which the package stores the linked data below.
    material->SetPrototypeName("Bricks");
    material->ResolveReferences();
    material->GetInputs().push_back(MakeInput("$randomseed", 4));
    material->GetInputs().push_back(MakeInput("$outputsize", 8));
    // With kCloneDataInPackage the release has to log "keep"; the shared-data test below, without
    // the flag, expects "free". Freeing here would release a block that the package still owns.
    material->SetFlag(ProceduralMaterial::kConstantSizeAndSeed | ProceduralMaterial::kCloneDataInPackage);
    // The clone's linked data are its package's block, which the package frees.
    auto* package = static_cast<SubstanceArchive*>(material->GetPackage());
    ASSERT_NE(package, nullptr);
    ASSERT_TRUE(package->SaveLinkedData("Bricks", "linked", 6));
    // A new record starts with a count of 1, so this material is its only owner and a single
    // release reaches the system.
    auto* data = new SubstanceEngineData;
    data->linkedData = package->GetLinkedData("Bricks");
    material->SetEngineData(data);

    material->SetInputValue("$randomseed", ValueOf(17.0f));

    EXPECT_FALSE(material->HasFlag(ProceduralMaterial::kConstantSizeAndSeed));
    EXPECT_EQ(material->GetEngineData(), nullptr);
    // The system logs materials by instance id, so the expected text is built from it.
    const std::string self = std::to_string(material->GetInstanceID());
    EXPECT_EQ(m_System.log, (std::vector<std::string>{"ReleaseEngineData keep", "RelinkMaterial " + self}));
    for (const SubstanceInput& input : material->GetInputs())
    {
        // Inputs are checked one by one because $outputsize was not touched by the call, yet it
        // must be pushed again as well.
        EXPECT_NE(input.flags & SubstanceInput::kToPush, 0u) << "released engine data push every input again";
    }
    m_System.log.clear();
    // The seed change already cleared kConstantSizeAndSeed, so this new size is an ordinary input
    // change.
    material->SetInputValue("$outputsize", ValueOf(9.0f, 9.0f));
    EXPECT_TRUE(m_System.Calls("RelinkMaterial").empty()) << "only the first change relinks";
}

// The count goes from 2 to 1 on the first release, which must not reach the system, and the second
// release hands the record over for freeing.
TEST_F(ProceduralMaterialTest, SharedEngineDataIsReleasedByItsLastMaterial)
{
    ProceduralMaterial* first = NewMaterial();
    ProceduralMaterial* second = NewMaterial();
    auto* shared = new SubstanceEngineData;
    // The count is set by hand because SetEngineData does not raise it: two materials take the
    // record, and one release must leave exactly 1.
    shared->referenceCount = 2;
    first->SetEngineData(shared);
    second->SetEngineData(shared);
    first->ReleaseEngineData();
    EXPECT_EQ(shared->referenceCount, 1);
    EXPECT_TRUE(m_System.Calls("ReleaseEngineData").empty());
    // The record is not read after this call, since the last release may end its life.
    second->ReleaseEngineData();
    EXPECT_EQ(m_System.Calls("ReleaseEngineData"), std::vector<std::string>{"ReleaseEngineData free"});
}

// The times form a sequence: each call is measured against the last update that queued, which
// starts at 0. So 0.02 is too early, 0.05 is past the 0.042 limit, and 0.01 lies before 0.05.
TEST_F(ProceduralMaterialTest, UpdateTimeQueuesTimeOnlyPastTheRateOrBackwards)
{
    ProceduralMaterial* material = NewResolvingMaterial(1);
    material->GetInputs().push_back(MakeInput("$time", 0));
    material->ResolveReferences();
    const std::string self = std::to_string(material->GetInstanceID());

    material->UpdateTime(0.02f);
    EXPECT_TRUE(m_System.log.empty()) << "within 42 ms of the last update";

    material->UpdateTime(0.05f);
    // The order matters: the new time has to be queued ahead of the generation that is to use it.
    EXPECT_EQ(m_System.log,
              (std::vector<std::string>{"QueueInputChange " + self + " $time", "QueueGeneration " + self}));
    EXPECT_FLOAT_EQ(m_System.inputValues.back(), 0.05f);

    m_System.log.clear();
    material->UpdateTime(0.01f);
    EXPECT_EQ(m_System.Calls("QueueInputChange").size(), 1u) << "a time before the last update queues too";

    m_System.log.clear();
    // The 5 seconds passed next are far beyond any earlier limit, so only the rate of 0 can hold
    // the update back.
    material->SetAnimationUpdateRate(0);
    material->UpdateTime(5.0f);
    EXPECT_TRUE(m_System.log.empty()) << "a rate of 0 is not animated";
}

// Failing and not queueing are separate results. Behaviours 0 and 5 resolve without failing but
// queue nothing, whereas a missing package or an empty texture list fails a material of behaviour
// 1.
TEST_F(ProceduralMaterialTest, AfterLoadQueuesOnlyResolvedMaterialsThatGenerate)
{
    struct Case
    {
        const char* what;
        int32_t behavior;
        bool package;
        bool textures;
        bool failed;
        bool queued;
    };

    // Behaviour 3 is the exception for packages: with none it neither fails nor loses its
    // generation request.
    const Case cases[] = {
        {"generated", 1, true, true, false, true},        {"cached generate", 4, true, true, false, true},
        {"not generated", 0, true, true, false, false},   {"cached, not generated", 5, true, true, false, false},
        {"package missing", 1, false, true, true, false}, {"baked, package missing", 3, false, true, false, true},
        {"no textures", 1, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProceduralMaterial* material = NewResolvingMaterial(c.behavior);
        if (!c.package)
        {
            // Id 0 refers to no object, so the package cannot resolve.
            material->SetPackageID(0);
        }
        if (!c.textures)
        {
            material->GetTextureRefs().clear();
        }
        // Calls made while the material was being set up would otherwise be counted as queued by
        // AfterLoad.
        m_System.log.clear();
        material->AfterLoad(kAfterLoadFromFile);
        EXPECT_EQ(material->HasFlag(ProceduralMaterial::kFailed), c.failed);
        EXPECT_EQ(m_System.Calls("QueueGeneration").size(), c.queued ? 1u : 0u);
        // A failed material may have no resolved textures, so index 0 is read only after the size
        // has been asserted on one that did not fail.
        if (!c.failed)
        {
            ASSERT_EQ(material->GetTextures().size(), 1u);
            EXPECT_EQ(material->GetTextures()[0]->GetMaterial(), material);
        }
    }
}

// The references are one that resolves, one that does not, and a copy of the first. Resolving
// stops at the second, resets its id to 0 and marks the material failed.
TEST_F(ProceduralMaterialTest, AnUnresolvedTextureFailsTheMaterialAndIsCleared)
{
    ProceduralMaterial* material = NewResolvingMaterial(1);
    material->GetTextureRefs().push_back(PPtr<ProceduralTexture>(999999));
    // This entry is valid in itself, so finding it null later shows that resolving stopped and not
    // that the lookup failed.
    material->GetTextureRefs().push_back(material->GetTextureRefs().front());
    material->ResolveReferences();
    EXPECT_TRUE(material->HasFlag(ProceduralMaterial::kFailed));
    EXPECT_EQ(material->GetTextureRefs()[1].GetInstanceID(), 0);
    EXPECT_NE(material->GetTextures()[0], nullptr);
    EXPECT_EQ(material->GetTextures()[2], nullptr) << "entries after the failure stay unresolved";
}

// A UID has two 32-bit halves. The low half of the alpha source UID, 5, is kept, and the high
// half, 9, is taken from the output whose type matches the alpha source, giving
// 0x0000000900000005.
TEST_F(ProceduralMaterialTest, AlphaSourcesTakeTheUIDOfTheOutputOfTheirType)
{
    ProceduralMaterial* material = NewResolvingMaterial(1);
    ProceduralTexture* normal = NewTexture();
    normal->SetOutputType(2);
    normal->SetSubstanceTextureUID(0x0000000900000001ull);
    material->GetTextureRefs().push_back(PPtr<ProceduralTexture>(normal->GetInstanceID()));
    material->ResolveReferences();
    ProceduralTexture* diffuse = material->GetTextures()[0];
    // Alpha source 2 selects the output of type 2, which is the normal texture added above.
    diffuse->SetAlphaSource(2);
    diffuse->SetAlphaSourceUID(5);
    material->LinkAlphaSources();
    EXPECT_EQ(diffuse->GetAlphaSourceUID(), 0x0000000900000005ull);
    // A high half that is not zero marks the source as known, so linking again must leave the 3
    // and not replace it with 9.
    diffuse->SetAlphaSourceUID(0x0000000300000005ull);
    material->LinkAlphaSources();
    EXPECT_EQ(diffuse->GetAlphaSourceUID(), 0x0000000300000005ull) << "a known source keeps its UID";
}

// Cloning copies references only; RebuildTextures then creates the clone's own outputs and queues
// one generation. The three behaviours differ in kGenerateAfterLink, which must be set for 0 and 5
// but not for 1.
TEST_F(ProceduralMaterialTest, ACloneMakesItsOwnTexturesOnItsFirstRebuild)
{
    struct Case
    {
        int32_t behavior;
        bool generateAfterLink;
    };

    for (const Case c : {Case{0, true}, Case{1, false}, Case{5, true}})
    {
        SCOPED_TRACE(c.behavior);
        ProceduralMaterial* source = NewResolvingMaterial(c.behavior);
        source->GetInputs().push_back(MakeInput("$randomseed", 4));
        // One flag should reach the clone and one should not: kReadable is kept, while
        // kConstantSizeAndSeed is dropped.
        source->SetFlag(ProceduralMaterial::kConstantSizeAndSeed | ProceduralMaterial::kReadable);
        source->ResolveReferences();
        ProceduralTexture* original = source->GetTextures()[0];

        ProceduralMaterial* clone = source->Clone();
        ASSERT_NE(clone, nullptr);
        m_Objects.push_back(clone);
        EXPECT_EQ(clone->GetFlags(), ProceduralMaterial::kReadable | ProceduralMaterial::kNeedsOwnTextures |
                                         ProceduralMaterial::kCloneDataInPackage);
        EXPECT_EQ(clone->GetTextures()[0], original) << "until its first rebuild it shows the source's outputs";
        EXPECT_EQ(clone->GetInputs().size(), 1u);

        // Only the generation queued by the rebuild itself should be counted.
        m_System.log.clear();
        clone->RebuildTextures();
        ProceduralTexture* own = clone->GetTextures()[0];
        ASSERT_NE(own, nullptr);
        m_Objects.push_back(own);
        EXPECT_NE(own, original);
        EXPECT_EQ(own->GetMaterial(), clone);
        EXPECT_EQ(own->GetGPUFlags() & ProceduralTexture::kBindToMaterial, ProceduralTexture::kBindToMaterial);
        // The new output remembers the texture id it stands in for. With kBindToMaterial set, its
        // first upload can then find and replace that id in the clone's properties.
        EXPECT_EQ(own->GetReplacedTextureID(), original->GetTextureID());
        EXPECT_FALSE(clone->HasFlag(ProceduralMaterial::kNeedsOwnTextures));
        EXPECT_EQ(clone->HasFlag(ProceduralMaterial::kGenerateAfterLink), c.generateAfterLink);
        EXPECT_EQ(m_System.Calls("QueueGeneration").size(), 1u);
    }
}

// The call goes through the base Material function, yet the copy must have the procedural class,
// or it would lack its inputs and outputs.
TEST_F(ProceduralMaterialTest, TheRendererCopyOfAProceduralMaterialIsAProceduralClone)
{
    ProceduralMaterial* source = NewResolvingMaterial(1);
    source->ResolveReferences();
    // Any object stands for the renderer: only its instance id is kept.
    Object* renderer = NewTexture();
    Material* copy = Material::GetInstantiatedMaterial(source, renderer, 1);
    ASSERT_NE(copy, nullptr);
    m_Objects.push_back(copy);
    // This has to stop the test on failure, because the cast on the next line is valid only for a
    // procedural material.
    ASSERT_TRUE(copy->IsDerivedFrom(ProceduralMaterial::kClassID));
    EXPECT_TRUE(static_cast<ProceduralMaterial*>(copy)->HasFlag(ProceduralMaterial::kNeedsOwnTextures));
    EXPECT_STREQ(copy->GetName(), "Bricks (Instance)");
}

TEST_F(ProceduralMaterialTest, DeletingAMaterialLeavesTheSystemFirst)
{
    ProceduralMaterial* material = NewResolvingMaterial(1);
    material->ResolveReferences();
    ProceduralTexture* texture = material->GetTextures()[0];
    // The id is read now because the material is gone when the log is compared.
    const std::string self = std::to_string(material->GetInstanceID());
    // The list must not keep a pointer to an object that this test deletes itself.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), material));
    DeleteObjectNow(material);
    // RemoveMaterial waits for the material's jobs, so exactly one call during deletion keeps a
    // worker from using a destroyed material.
    EXPECT_EQ(m_System.Calls("RemoveMaterial"), std::vector<std::string>{"RemoveMaterial " + self});
    EXPECT_EQ(texture->GetMaterial(), nullptr) << "its outputs no longer reach it";
}

// A clone that has not been rebuilt shares its source's output without being the material that
// output belongs to. Deleting the output must therefore clear the entry in both, or the clone
// would hold a dangling pointer.
TEST_F(ProceduralMaterialTest, ADeletedOutputLeavesEveryMaterialThatShowsIt)
{
    ProceduralMaterial* source = NewResolvingMaterial(1);
    source->ResolveReferences();
    ProceduralTexture* shared = source->GetTextures()[0];
    ProceduralMaterial* clone = source->Clone();
    m_Objects.push_back(clone);
    ASSERT_EQ(clone->GetTextures()[0], shared);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), shared));
    DeleteObjectNow(shared);
    EXPECT_EQ(source->GetTextures()[0], nullptr);
    EXPECT_EQ(clone->GetTextures()[0], nullptr);
}

// Gives the fields distinct values, so that one that is skipped or read in the wrong order shows
// up. It serves both as the input written and as the expected result.
SubstanceInput RichInput()
{
    SubstanceInput input = MakeInput("$outputsize", 8);
    input.label = "Size";
    input.group = "Base";
    input.type = 3;
    input.value = ValueOf(9.0f, 10.0f);
    input.value.texture.SetInstanceID(0);
    input.internalIndex = 4;
    input.internalIdentifier = 77;
    input.componentLabels = {"X", "Y"};
    input.minimum = 4.0f;
    input.maximum = 11.0f;
    input.step = 1.0f;
    // kHintAsChanged is set so that the read can show it is not kept: the flags come back as
    // kClamp with kToPush.
    input.flags = SubstanceInput::kClamp | SubstanceInput::kHintAsChanged;
    input.alteredTexturesUID = {3, 9};
    input.enumValues = {{1, "one"}};
    return input;
}

// One written record is read in three ways: directly, with its bytes swapped, and through a type
// tree that matches fields by name. All three must give the same material.
TEST_F(ProceduralMaterialTest, WrittenRecordsReadBackThroughEveryReadKind)
{
    ProceduralMaterial* source = NewMaterial();
    source->SetName("Rock");
    source->SetSize(256, 128);
    source->SetGenerateMipmaps(false);
    source->GetTextureRefs().push_back(PPtr<ProceduralTexture>(12));
    // kChangedAfterLoad is a state of the running object; setting it here proves that it does not
    // reach the record.
    source->SetFlag(ProceduralMaterial::kReadable | ProceduralMaterial::kChangedAfterLoad);
    source->SetLoadingBehavior(4);
    source->SetPackageID(34);
    source->GetInputs().push_back(RichInput());
    source->SetAnimationUpdateRate(30);
    Hash128 hash;
    // All bytes differ within each half, so a wrong byte order cannot give the same hash by
    // chance.
    hash.hashData.u64[0] = 0x0102030405060708ull;
    hash.hashData.u64[1] = 0x1112131415161718ull;
    source->SetHash(hash);

    // Writing also changes the source, which is why its flags and prototype name are checked right
    // afterwards.
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    EXPECT_FALSE(source->HasFlag(ProceduralMaterial::kChangedAfterLoad)) << "writing clears the changed bit";
    EXPECT_EQ(source->GetPrototypeName(), EngineString("Rock")) << "an empty prototype name takes the name";
    TypeTree tree;
    GenerateTypeTree(*source, "ProceduralMaterial", tree, 0);
    // The tree has to account for every byte of the record. Swapping walks the bytes by this tree,
    // so a missing field would shift all that follow it.
    ASSERT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    // Swapping works in place, so it gets a copy; the other two reads need the bytes as written.
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    ProceduralMaterial* binary = NewMaterial();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary->Transfer(t); });
    ProceduralMaterial* swapped = NewMaterial();
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess, [&](auto& t) { swapped->Transfer(t); });
    ProceduralMaterial* checked = NewMaterial();
    TransferTest::SafeRead(tree, bytes, 0,
                           [&](SafeReadTransfer& t) { t.TransferRoot(*checked, "ProceduralMaterial"); });
    for (ProceduralMaterial* read : {binary, swapped, checked})
    {
        EXPECT_STREQ(read->GetName(), "Rock");
        EXPECT_EQ(read->GetWidth(), 256);
        EXPECT_EQ(read->GetHeight(), 128);
        EXPECT_FALSE(read->GetGenerateMipmaps());
        ASSERT_EQ(read->GetTextureRefs().size(), 1u);
        EXPECT_EQ(read->GetTextureRefs()[0].GetInstanceID(), 12);
        EXPECT_EQ(read->GetFlags(), ProceduralMaterial::kReadable);
        EXPECT_EQ(read->GetLoadingBehavior(), 4) << "a stored behaviour wins over the flags' bit";
        EXPECT_EQ(read->GetPackageID(), 34);
        EXPECT_EQ(read->GetPrototypeName(), EngineString("Rock"));
        EXPECT_EQ(read->GetAnimationUpdateRate(), 30);
        EXPECT_EQ(read->GetHash(), hash);
        ASSERT_EQ(read->GetInputs().size(), 1u);
        const SubstanceInput& input = read->GetInputs()[0];
        const SubstanceInput expected = RichInput();
        EXPECT_EQ(input.name, expected.name);
        EXPECT_EQ(input.label, expected.label);
        EXPECT_EQ(input.group, expected.group);
        EXPECT_EQ(input.type, expected.type);
        EXPECT_FLOAT_EQ(input.value.scalar[1], 10.0f);
        EXPECT_EQ(input.internalIndex, 4u);
        EXPECT_EQ(input.internalIdentifier, 77u);
        EXPECT_EQ(input.componentLabels, expected.componentLabels);
        EXPECT_FLOAT_EQ(input.minimum, 4.0f);
        EXPECT_FLOAT_EQ(input.maximum, 11.0f);
        EXPECT_EQ(input.flags, SubstanceInput::kClamp | SubstanceInput::kToPush) << "a read input is pushed";
        EXPECT_EQ(input.alteredTexturesUID, expected.alteredTexturesUID);
        ASSERT_EQ(input.enumValues.size(), 1u);
        EXPECT_EQ(input.enumValues[0].text, EngineString("one"));
    }
}

// The tree of a record written by an older program: fields renamed, and the root's version.
TypeTree OlderTree(ProceduralMaterial& material, const std::vector<std::pair<const char*, const char*>>& renames,
                   int16_t version)
{
    // Only the description is altered; the bytes a test reads with it stay as the current program
    // wrote them.
    TypeTree tree;
    GenerateTypeTree(material, "ProceduralMaterial", tree, 0);
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        for (const auto& [from, to] : renames)
        {
            // The comparison is on text, and a match at any depth of the tree is renamed, not just
            // one directly under the root.
            if (std::string(TypeNodeCursor(&tree, i).FieldName()) == from)
            {
                tree.SetFieldName(TypeNodeCursor(&tree, i), to);
            }
        }
    }
    // A version of 0 means that the root keeps the version just generated.
    if (version != 0)
    {
        tree.GetNode(0).version = version;
    }
    return tree;
}

// Each case hides a field by renaming it in the tree, so the read has to fall back on older rules.
// The stored values are chosen to differ from the fallback results, which shows which of the two
// was used.
TEST_F(ProceduralMaterialTest, OlderRecordsReadTheirOwnFields)
{
    ProceduralMaterial* source = NewMaterial();
    source->SetName("Moss");
    source->SetSize(64, 32);
    source->SetGenerateMipmaps(false);
    source->SetFlag(ProceduralMaterial::kGenerateAtLoad | ProceduralMaterial::kAnimatedByTime);
    source->SetLoadingBehavior(0);
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });

    // Without a stored behaviour the generate bit of the flags gives it, and is cleared.
    const TypeTree noBehavior = OlderTree(*source, {{"m_LoadingBehavior", "m_Unused"}}, 0);
    ProceduralMaterial* read = NewMaterial();
    TransferTest::SafeRead(noBehavior, bytes, 0,
                           [&](SafeReadTransfer& t) { t.TransferRoot(*read, "ProceduralMaterial"); });
    // The bytes hold 0, but under a name the reader does not know, so 1 can only come from
    // kGenerateAtLoad.
    EXPECT_EQ(read->GetLoadingBehavior(), 1);
    EXPECT_EQ(read->GetFlags(), ProceduralMaterial::kAnimatedByTime);

    // A version-2 record has one maximum size for both sides, and without the mipmap field
    // generates them.
    const TypeTree version2 = OlderTree(*source, {{"m_Width", "m_MaximumSize"}, {"m_GenerateMipmaps", "m_Unused2"}}, 2);
    ProceduralMaterial* old = NewMaterial();
    TransferTest::SafeRead(version2, bytes, 0,
                           [&](SafeReadTransfer& t) { t.TransferRoot(*old, "ProceduralMaterial"); });
    EXPECT_EQ(old->GetWidth(), 64);
    // The record still holds a height of 32; getting 64 shows that the single maximum size was
    // used for this side too.
    EXPECT_EQ(old->GetHeight(), 64);
    EXPECT_TRUE(old->GetGenerateMipmaps());
}

} // namespace

namespace
{
// The swap happens in two steps. The rebuild creates the new output but leaves the property sheet
// alone, and the first generated upload replaces the old texture there and clears kBindToMaterial
// so that it happens once.
TEST_F(ProceduralMaterialTest, ACloneOutputTakesTheSourceOutputsPlaceInTheCopiedSheetOnItsFirstUpload)
{
    Prismark::InitializeGlobals();
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    m_Objects.insert(m_Objects.begin(), shader);
    ASSERT_TRUE(shader->SetScript(EngineString("Shader \"Test/Procedural\" {\n"
                                               "Properties { _MainTex (\"Main\", 2D) = \"white\" {} }\n"
                                               "SubShader { Pass { } }\n"
                                               "}")));
    ProceduralMaterial* source = NewResolvingMaterial(1);
    source->ResolveReferences();
    ProceduralTexture* original = source->GetTextures()[0];
    original->UploadPlaceholder();
    source->SetShader(shader);
    const FastPropertyName mainTex("_MainTex");
    // The sheet entry must be in place before the material is copied, since the copy's entry is
    // the one that gets replaced.
    source->SetTexture(mainTex, original);
    Object* renderer = NewTexture();
    auto* copy = static_cast<ProceduralMaterial*>(Material::GetInstantiatedMaterial(source, renderer, 1));
    m_Objects.push_back(copy);
    copy->RebuildTextures();
    ProceduralTexture* own = copy->GetTextures()[0];
    m_Objects.push_back(own);
    EXPECT_EQ(copy->GetTexture(mainTex), original) << "the copy shows the source's output until its own uploads";

    // PVRTC is a block-compressed format, so the size is asked for instead of being worked out as
    // width times height. The content is irrelevant, as only the binding is checked.
    const std::vector<uint8_t> pixels(GetMipLevelsSize(4, 4, TextureFormat::PVRTC_RGBA4, 1));
    SubstanceOutputTexture output{pixels.data(), 4, 4, 1};
    own->UploadGenerated(output);
    EXPECT_EQ(copy->GetTexture(mainTex), own);
    // The source has its own sheet, which the copy's upload must leave untouched.
    EXPECT_EQ(source->GetTexture(mainTex), original);
    EXPECT_EQ(own->GetGPUFlags() & ProceduralTexture::kBindToMaterial, 0);
}
} // namespace
