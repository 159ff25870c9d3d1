#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Procedural/ProceduralComputation.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceLinking.h"
#include "Runtime/Textures/Procedural/SubstanceOutputCache.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Procedural/tests/ProceduralTestSupport.h"
#include "Runtime/Web/DownloadCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
constexpr uint32_t kOutputUID = 100;

// Calls of our engine that the tests count.
std::atomic<int> g_Pushes{0};
// Renders asked for: outputs pushed outside the hint pass.
std::atomic<int> g_Renders{0};

SubstanceResult CountingPush(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value,
                             size_t size)
{
    if (flags == 0)
        ++g_Pushes;
    return GetProceduralKit().handlePushSetInput(handle, flags, index, type, value, size);
}

SubstanceResult CountingOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                                size_t size)
{
    if (flags == kSubstancePushOutputsByUID)
        ++g_Renders;
    return GetProceduralKit().handlePushOutputs(handle, flags, uids, count, size);
}

float IntBits(int32_t v)
{
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// A constant colour (tint, 0.4, 0.6, 0.8) whose red is the "tint" input, rendered 4x4.
std::vector<uint8_t> TintedPackage()
{
    ProceduralPackageGraph graph;
    graph.name = "tinted";
    ProceduralPackageInput tint;
    tint.uid = 1;
    tint.name = "tint";
    ProceduralPackageInput size;
    size.uid = 2;
    size.type = 8;
    size.name = "$outputsize";
    size.value[0] = size.value[1] = IntBits(2);
    graph.inputs = {tint, size};
    ProceduralPackageNode colour;
    colour.params[1] = 0.4f;
    colour.params[2] = 0.6f;
    colour.params[3] = 0.8f;
    graph.nodes = {colour};
    graph.bindings = {{0, 0, 0}};
    graph.outputs = {{kOutputUID, 0, kSubstanceFormatRGBA32}};
    return WriteProceduralPackage({graph});
}

// The download cache lives below a library folder of the test's own.
class CacheFolders final : public PlatformFolders
{
public:
    FileString GetApplicationBundlePath() const override { return FileString(); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(); }

    FileString GetHomePath() const override { return FileString(); }

    FileString GetUserLibraryPath() const override { return FileString(library.c_str()); }

    std::string library;
};

class SubstanceLinkingTest : public ProceduralTest
{
protected:
    SubstanceLinkingTest()
    {
        m_Kit.handlePushSetInput = &CountingPush;
        m_Kit.handlePushOutputs = &CountingOutputs;
        m_PreviousKit = SetSubstanceKit(&m_Kit);
        SetSubstanceEntries(nullptr, nullptr);
        DestroySubstanceSystem();
        CreateSubstanceSystem();
        g_Pushes = 0;
        g_Renders = 0;
        m_Folders.library =
            (fs::temp_directory_path() / ("vorla-substance-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
        fs::remove_all(m_Folders.library);
        fs::create_directories(m_Folders.library);
        SetPlatformFolders(&m_Folders);
        DestroyCachingManager();
    }

    ~SubstanceLinkingTest() override
    {
        for (Object* object : m_Objects)
        {
            if (auto* material = dynamic_cast<ProceduralMaterial*>(object))
                material->ReleaseEngineData();
        }
        DestroySubstanceSystem();
        SetSubstanceKit(m_PreviousKit);
        DestroyCachingManager();
        SetPlatformFolders(nullptr);
        fs::remove_all(m_Folders.library);
    }

    SubstanceArchive* NewArchive()
    {
        auto* archive =
            static_cast<SubstanceArchive*>(CreateObjectByClassID(SubstanceArchive::kClassID, 0, kMemBaseObject));
        archive->SetPackageData(TintedPackage());
        m_Objects.push_back(archive);
        return archive;
    }

    // A material of the tinted graph with one RGBA32 output texture; its inputs' identifiers are
    // learnt by linking.
    ProceduralMaterial* NewTinted(SubstanceArchive* archive, float tint,
                                  int32_t behavior = ProceduralMaterial::kGenerate)
    {
        ProceduralMaterial* material = NewMaterial();
        material->SetName("Tinted");
        material->SetPrototypeName("tinted");
        material->SetPackageID(archive->GetInstanceID());
        material->SetLoadingBehavior(behavior);
        ProceduralTexture* texture = NewTexture();
        texture->SetName("Tinted_Diffuse");
        texture->SetFormat(1);
        texture->SetSubstanceTextureUID(uint64_t(kOutputUID) << 32);
        material->GetTextureRefs().push_back(PPtr<ProceduralTexture>(texture->GetInstanceID()));
        SubstanceInput tintInput = MakeInput("tint", 0);
        tintInput.internalIndex = 0;
        tintInput.value.scalar[0] = tint;
        tintInput.flags = SubstanceInput::kToPush;
        tintInput.alteredTexturesUID = {kOutputUID};
        SubstanceInput size = MakeInput("$outputsize", 8);
        size.internalIndex = 1;
        size.value.scalar[0] = size.value.scalar[1] = 2.0f;
        size.flags = SubstanceInput::kToPush;
        size.alteredTexturesUID = {kOutputUID};
        material->GetInputs() = {tintInput, size};
        material->ResolveReferences();
        material->SetBatchID(System().GetBatchID());
        return material;
    }

    SubstanceSystem& System() { return *GetSubstanceSystemInstance(); }

    void Generate(std::initializer_list<ProceduralMaterial*> materials)
    {
        for (ProceduralMaterial* material : materials)
            System().QueueGeneration(*material);
        for (int i = 0; i < 5000 && !System().IsBatchDone(); ++i)
        {
            System().Integrate(false);
            ThreadSleep(0.001);
        }
        ASSERT_TRUE(System().IsBatchDone());
    }

    const TestTexture* Uploaded(const ProceduralMaterial& material)
    {
        return Device().FindTexture(material.GetTextures()[0]->GetTextureID());
    }

    std::string CacheFolder(const ProceduralMaterial& material)
    {
        return (fs::path(m_Folders.library) / "VorlaCache" / "Shared" / GetOutputCacheFolderName(material)).string();
    }

    SubstanceKit m_Kit = GetProceduralKit();
    const SubstanceKit* m_PreviousKit = nullptr;
    CacheFolders m_Folders;
};

TEST_F(SubstanceLinkingTest, TwoMaterialsOfOnePrototypeShareAHandleAndRenderTheirOwnValues)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* first = NewTinted(archive, 0.25f);
    ProceduralMaterial* second = NewTinted(archive, 0.75f);
    Generate({first, second});

    ASSERT_FALSE(first->HasFlag(ProceduralMaterial::kFailed));
    ASSERT_FALSE(second->HasFlag(ProceduralMaterial::kFailed));
    ASSERT_NE(first->GetEngineData(), nullptr);
    EXPECT_EQ(first->GetEngineData(), second->GetEngineData());
    EXPECT_EQ(first->GetEngineData()->referenceCount, 2);
    // The temporary link learnt the identifiers; the second push renamed the second's UIDs.
    EXPECT_EQ(first->GetInputs()[0].internalIdentifier, 1u);
    EXPECT_EQ(second->GetInputs()[0].internalIdentifier, 1u);
    EXPECT_NE(second->GetInputs()[0].linkedUID, first->GetInputs()[0].linkedUID);
    EXPECT_NE(second->GetInputs()[0].internalIndex, first->GetInputs()[0].internalIndex);
    EXPECT_NE(uint32_t(second->GetTextures()[0]->GetSubstanceTextureUID()),
              uint32_t(first->GetTextures()[0]->GetSubstanceTextureUID()));
    EXPECT_FALSE(archive->IsPushed());
    for (auto [material, red] : {std::pair{first, 64}, std::pair{second, 191}})
    {
        const TestTexture* uploaded = Uploaded(*material);
        ASSERT_NE(uploaded, nullptr);
        ASSERT_EQ(uploaded->width, 4);
        EXPECT_EQ(int(uploaded->bytes[0]), red);
        EXPECT_EQ(int(uploaded->bytes[1]), 102);
    }
}

TEST_F(SubstanceLinkingTest, ACloneOfALinkedPrototypeReusesThePackagesBlockAndLinksNothing)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* first = NewTinted(archive, 0.25f);
    first->SetFlag(ProceduralMaterial::kCloneDataInPackage);
    std::vector<ProceduralMaterial*> batch{first};
    PackSubstances(batch);
    ASSERT_TRUE(archive->HasLinkedData("tinted"));
    ASSERT_NE(first->GetEngineData(), nullptr);
    EXPECT_EQ(first->GetEngineData()->linkedData, archive->GetLinkedData("tinted"));

    ProceduralMaterial* clone = NewTinted(archive, 0.5f);
    clone->SetFlag(ProceduralMaterial::kCloneDataInPackage);
    // Known identifiers: no temporary link.
    clone->GetInputs()[0].internalIdentifier = 1;
    clone->GetInputs()[1].internalIdentifier = 2;
    ForceProceduralKitResult("linkerLink", 7);
    batch = {clone};
    PackSubstances(batch);
    EXPECT_EQ(TakeForcedProceduralKitResult("linkerLink"), 7u);
    ASSERT_NE(clone->GetEngineData(), nullptr);
    EXPECT_FALSE(clone->HasFlag(ProceduralMaterial::kFailed));
    EXPECT_EQ(clone->GetEngineData()->linkedData, archive->GetLinkedData("tinted"));
    EXPECT_NE(clone->GetEngineData(), first->GetEngineData());

    std::string reports = CaptureReports([&] { EXPECT_FALSE(archive->SaveLinkedData("tinted", "x", 1)); });
    EXPECT_NE(reports.find("Trying to save linked substance data to a package that already has it"), std::string::npos);
}

TEST_F(SubstanceLinkingTest, ForcedLinkerFailuresFailOnlyTheMaterialsTheyConcern)
{
    struct Case
    {
        const char* operation;
        const char* message;
        bool firstFails;
        bool secondFails;
    };

    const Case cases[] = {
        {"linkerContextInit", "Failed to initialize substance linker", true, true},
        {"linkerPushPackage", "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", true, false},
        {"linkerPushShuffle", "Failed to pack substance (ShuffleOutputs, 9)", true, false},
        {"linkerSelectOutputs", "Failed to pack substances (substanceLinkerHandleSelectOutputs)", true, true},
        {"linkerLink", "Failed to pack substances (substanceLinkerHandleLink)", true, true},
        {"handleInit", "Failed to pack substances (substanceHandleInit)", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        SubstanceArchive* archive = NewArchive();
        ProceduralMaterial* first = NewTinted(archive, 0.25f);
        ProceduralMaterial* second = NewTinted(archive, 0.75f);
        // Known identifiers: no temporary link takes the forced result.
        for (ProceduralMaterial* material : {first, second})
        {
            material->GetInputs()[0].internalIdentifier = 1;
            material->GetInputs()[1].internalIdentifier = 2;
        }
        ForceProceduralKitResult(c.operation, 9);
        std::vector<ProceduralMaterial*> batch{first, second};
        std::string reports = CaptureReports([&] { PackSubstances(batch); });
        ForceProceduralKitResult(c.operation, 0);
        EXPECT_NE(reports.find(c.message), std::string::npos) << reports;
        EXPECT_EQ(first->HasFlag(ProceduralMaterial::kFailed), c.firstFails);
        EXPECT_EQ(second->HasFlag(ProceduralMaterial::kFailed), c.secondFails);
        EXPECT_EQ(second->GetEngineData() != nullptr, !c.secondFails);
        EXPECT_FALSE(archive->IsPushed());
        if (!c.secondFails)
        {
            Generate({second});
            const TestTexture* uploaded = Uploaded(*second);
            ASSERT_NE(uploaded, nullptr);
            EXPECT_EQ(int(uploaded->bytes[0]), 191);
        }
    }
}

TEST_F(SubstanceLinkingTest, OnlyChangedInputsArePushedAndOnlyAlteredOutputsRendered)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewTinted(archive, 0.25f);
    Generate({material});
    EXPECT_EQ(g_Pushes, 2);
    EXPECT_EQ(g_Renders, 1);
    const size_t uploads = CallsNamed("UploadTexture2D").size();

    // Nothing changed: nothing is pushed, started or uploaded.
    Generate({material});
    EXPECT_EQ(g_Pushes, 2);
    EXPECT_EQ(g_Renders, 1);
    EXPECT_EQ(CallsNamed("UploadTexture2D").size(), uploads);

    // One changed input is pushed alone and renders.
    System().QueueInputChange(*material, "tint", ValueOf(0.5f));
    Generate({material});
    EXPECT_EQ(g_Pushes, 3);
    EXPECT_EQ(g_Renders, 2);
    EXPECT_EQ(int(Uploaded(*material)->bytes[0]), 128);

    // A readable material renders with nothing changed.
    material->SetFlag(ProceduralMaterial::kReadable);
    Generate({material});
    EXPECT_EQ(g_Pushes, 3);
    EXPECT_EQ(g_Renders, 3);
}

TEST_F(SubstanceLinkingTest, ShufflesInvertAnAlphaSourceAndTheGreenOfNormalMaps)
{
    struct Case
    {
        const char* what;
        bool normalMap;
        bool grayscale;
        uint8_t expected[4];
    };

    // The graph gives (0.2, 0.4, 0.6, 0.8).
    const Case cases[] = {
        {"inverted grayscale alpha source", false, true, {51, 102, 153, 204}},
        {"inverted alpha source", false, false, {51, 102, 153, 51}},
        {"normal map", true, true, {51, 153, 153, 204}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProceduralMaterial* material = NewTinted(NewArchive(), 0.2f);
        ProceduralTexture* texture = material->GetTextures()[0];
        if (c.normalMap)
        {
            texture->SetUsageMode(4);
        }
        else
        {
            texture->SetAlphaSource(1);
            texture->SetAlphaSourceUID(uint64_t(kOutputUID) << 32);
            texture->SetAlphaSourceFlags(c.grayscale, true);
        }
        Generate({material});
        const SubstanceShuffleRecord record = MakeShuffleRecord(*texture);
        EXPECT_EQ(record.flags, 1u);
        EXPECT_EQ(record.channels[3].levelLow, c.normalMap ? 0.0f : 1.0f);
        EXPECT_EQ(record.channels[3].levelHigh, c.normalMap ? 1.0f : 0.0f);
        const TestTexture* uploaded = Uploaded(*material);
        ASSERT_NE(uploaded, nullptr);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(int(uploaded->bytes[size_t(channel)]), int(c.expected[channel]), 1) << channel;
    }
}
} // namespace
