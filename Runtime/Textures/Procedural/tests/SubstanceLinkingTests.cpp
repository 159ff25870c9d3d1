#include "Platform/Procedural/ProceduralKit.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Threads/MutexContention.h"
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
#include <thread>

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
        // The system made at class start-up was destroyed above: the one left behind is a new one.
        CreateSubstanceSystem();
        m_PreviousSystem = GetSubstanceSystemInstance();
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
        System().WaitForBatch();
        ASSERT_TRUE(System().IsBatchDone());
    }

    const TestTexture* Uploaded(const ProceduralMaterial& material)
    {
        return Device().FindTexture(material.GetTextures()[0]->GetTextureID());
    }

    fs::path CacheFolder(const ProceduralMaterial& material)
    {
        return fs::path(GetCurrentCache().GetPath(GetOutputCacheFolderName(material).c_str(), false).c_str());
    }

    ProceduralMaterial* NewCached(SubstanceArchive* archive)
    {
        ProceduralMaterial* material = NewTinted(archive, 0.25f, ProceduralMaterial::kCacheGenerate);
        Hash128 hash;
        for (uint8_t i = 0; i < 16; ++i)
            hash.hashData.bytes[i] = uint8_t(i * 3 + 1);
        material->SetHash(hash);
        return material;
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

    // Beside another material a clone gets a copy of its own, freed with the last holder.
    ProceduralMaterial* beside = NewTinted(archive, 0.75f);
    ProceduralMaterial* pairedClone = NewTinted(archive, 0.5f);
    pairedClone->SetFlag(ProceduralMaterial::kCloneDataInPackage);
    batch = {beside, pairedClone};
    PackSubstances(batch);
    ASSERT_NE(pairedClone->GetEngineData(), nullptr);
    EXPECT_NE(pairedClone->GetEngineData()->linkedData, archive->GetLinkedData("tinted"));
    beside->ReleaseEngineData();
    pairedClone->ReleaseEngineData();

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

// A change that relinks waits for the link in progress: it takes the link-step lock before the
// procedural-input lock, as a link does.
TEST_F(SubstanceLinkingTest, ARelinkingChangeWaitsForTheLinkInProgress)
{
    ProceduralMaterial* material = NewTinted(NewArchive(), 0.25f);
    std::vector<ProceduralMaterial*> batch{material};
    PackSubstances(batch);
    ASSERT_NE(material->GetEngineData(), nullptr);
    material->SetFlag(ProceduralMaterial::kConstantSizeAndSeed);

    Mutex* step = System().GetLinkStepLockIfAny();
    ASSERT_NE(step, nullptr);
    // Other threads of the system may meet other locks meanwhile; only the step lock counts.
    static std::atomic<const Mutex*> watched{nullptr};
    static std::atomic<bool> reached{false};
    watched = step;
    reached = false;
    SetMutexContendedHookForTests(
        [](const Mutex& mutex)
        {
            if (&mutex == watched.load())
            {
                reached = true;
                reached.notify_all();
            }
        });
    step->Lock();
    std::atomic<bool> changed{false};
    std::thread changer(
        [&]
        {
            material->SetInputValue("$outputsize", ValueOf(3.0f, 3.0f));
            changed = true;
        });
    // The change has reached the step lock and waits there.
    reached.wait(false);
    SetMutexContendedHookForTests(nullptr);
    EXPECT_FALSE(changed);
    // The input lock stays free meanwhile, so a link could take it.
    {
        ScopedMutexLock inputs(GetProceduralInputLock());
    }
    step->Unlock();
    changer.join();
    EXPECT_TRUE(changed);
    EXPECT_FALSE(material->HasFlag(ProceduralMaterial::kConstantSizeAndSeed));
    ASSERT_NE(material->GetEngineData(), nullptr);
    EXPECT_FALSE(material->HasFlag(ProceduralMaterial::kFailed));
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

// An image input of one texel, filled from a 1x1 texture for an engine request of format byte F.
class TextureInputTest : public ProceduralTest
{
protected:
    // The material's first image input, fed by `source` (none when null).
    ProceduralMaterial* MaterialWithImage(Texture2D* source)
    {
        ProceduralMaterial* material = NewMaterial();
        material->SetName("Walls");
        SubstanceInput image = MakeInput("pattern", 5);
        image.internalIndex = 3;
        material->GetInputs() = {MakeInput("tint", 0), image};
        material->GetInputs()[0].internalIndex = 0;
        material->GetImageInputs().push_back(std::make_unique<SubstanceImageInput>());
        material->GetImageInputs()[0]->source = source;
        return material;
    }

    Texture2D* Texel(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        Texture2D* texture = MakeFilledTexture(1, 1, int32_t(TextureFormat::RGBA32), 0);
        uint8_t* data = texture->GetPixelStore()->GetData();
        data[0] = r;
        data[1] = g;
        data[2] = b;
        data[3] = a;
        return texture;
    }

    static SubstanceInputTextureRecord Request(uint8_t format)
    {
        SubstanceInputTextureRecord request{};
        request.width = 1;
        request.height = 1;
        request.format = format;
        request.mipCount = 1;
        return request;
    }

    static const SubstanceInputTextureRecord& RecordOf(ProceduralMaterial& material)
    {
        return *reinterpret_cast<const SubstanceInputTextureRecord*>(material.GetImageInputs()[0]->inputTexture);
    }
};

TEST_F(TextureInputTest, ConversionsFollowTheRequestedFormat)
{
    struct Case
    {
        const char* what;
        uint8_t format;
        uint8_t texel[4];
        // The first components the engine reads, bytes or 16-bit values.
        std::vector<uint32_t> expected;
        bool wide;
    };

    const Case cases[] = {
        {"16-bit luminance", 0x1C, {30, 60, 90, 255}, {15360}, true},
        {"8-bit luminance", 12, {10, 20, 31, 255}, {20}, false},
        {"16-bit RGBA", 0x10, {0x80, 0x01, 0xFF, 0x00}, {0x8080, 0x0101, 0xFFFF, 0}, true},
        {"8-bit RGB", 8, {1, 2, 3, 4}, {1, 2, 3}, false},
        {"8-bit RGBA", 0, {1, 2, 3, 4}, {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* texture = Texel(c.texel[0], c.texel[1], c.texel[2], c.texel[3]);
        ProceduralMaterial* material = MaterialWithImage(texture);
        ApplyTextureInput(*material, 3, Request(c.format));
        const SubstanceInputTextureRecord& record = RecordOf(*material);
        ASSERT_NE(record.pixels, nullptr);
        EXPECT_EQ(record.format, c.format);
        EXPECT_EQ(record.width, 1);
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const uint32_t value =
                c.wide ? static_cast<const uint16_t*>(record.pixels)[i] : static_cast<const uint8_t*>(record.pixels)[i];
            EXPECT_EQ(value, c.expected[i]) << i;
        }
        Destroy(texture);
    }
}

TEST_F(TextureInputTest, MissingUnreadableAndUnsupportedInputs)
{
    ProceduralMaterial* missing = MaterialWithImage(nullptr);
    ApplyTextureInput(*missing, 3, Request(0));
    const auto* black = static_cast<const uint8_t*>(RecordOf(*missing).pixels);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(black, black + 4), (std::vector<uint8_t>{0, 0, 0, 0}));

    Texture2D* unreadable = MakeTexture();
    ProceduralMaterial* broken = MaterialWithImage(unreadable);
    std::string reports = CaptureReports([&] { ApplyTextureInput(*broken, 3, Request(0)); });
    EXPECT_NE(reports.find("Incorrect ProceduralMaterial input"), std::string::npos);
    EXPECT_NE(reports.find("Texture input is not in RAM"), std::string::npos);
    const auto* red = static_cast<const uint8_t*>(RecordOf(*broken).pixels);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(red, red + 4), (std::vector<uint8_t>{255, 0, 0, 255}));

    reports = CaptureReports([&] { ApplyTextureInput(*missing, 3, Request(4)); });
    EXPECT_NE(reports.find("Failed to push Substance texture input : unsupported format 4 for input pattern of "
                           "material Walls"),
              std::string::npos)
        << reports;
    reports = CaptureReports([&] { ApplyTextureInput(*missing, 7, Request(0)); });
    EXPECT_NE(reports.find("Failed to push Substance texture input"), std::string::npos);
    Destroy(unreadable);
}

TEST_F(TextureInputTest, TheCacheFolderIsNamedByTheHashBytesInDecimal)
{
    ProceduralMaterial* material = NewMaterial();
    Hash128 hash;
    for (uint8_t i = 0; i < 16; ++i)
        hash.hashData.bytes[i] = i;
    material->SetHash(hash);
    EXPECT_EQ(GetOutputCacheFolderName(*material), "0123456789101112131415");
}

TEST_F(SubstanceLinkingTest, TheDiskCacheIsWrittenOnceAndReadInsteadOfRendering)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* writer = NewCached(archive);
    Generate({writer});
    EXPECT_EQ(g_Renders, 1);
    EXPECT_TRUE(writer->HasFlag(ProceduralMaterial::kDiskCacheWritten));
    const fs::path folder = CacheFolder(*writer);
    EXPECT_TRUE(fs::exists(folder / "100.cache"));
    EXPECT_TRUE(fs::exists(folder / "__info"));
    const std::vector<uint8_t> rendered = Uploaded(*writer)->bytes;

    ProceduralMaterial* reader = NewCached(archive);
    Generate({reader});
    EXPECT_EQ(g_Renders, 1);
    ASSERT_NE(Uploaded(*reader), nullptr);
    EXPECT_EQ(Uploaded(*reader)->bytes, rendered);

    // A changed input bypasses the cache.
    ProceduralMaterial* changed = NewCached(archive);
    changed->SetFlag(ProceduralMaterial::kChangedAfterLoad);
    Generate({changed});
    EXPECT_EQ(g_Renders, 2);
}

TEST_F(SubstanceLinkingTest, ACacheFileThatDisagreesIsDeletedAndTheOutputRendered)
{
    struct Case
    {
        const char* what;
        void (*spoil)(std::vector<char>&);
    };

    const Case cases[] = {
        {"count past the bytes",
         [](std::vector<char>& bytes)
         {
             bytes.resize(bytes.size() - 1);
         }},
        {"width past the limit",
         [](std::vector<char>& bytes)
         {
             const uint16_t width = 4096;
             std::memcpy(bytes.data() + 8, &width, 2);
         }},
        {"another format",
         [](std::vector<char>& bytes)
         {
             bytes[12] = char(TextureFormat::RGB24);
         }},
        {"a count of another size",
         [](std::vector<char>& bytes)
         {
             const uint32_t count = 4;
             std::memcpy(bytes.data() + 16, &count, 4);
         }},
    };
    SubstanceArchive* archive = NewArchive();
    Generate({NewCached(archive)});
    ProceduralMaterial* first = nullptr;
    for (Object* object : m_Objects)
    {
        if (auto* material = dynamic_cast<ProceduralMaterial*>(object))
            first = material;
    }
    const fs::path file = CacheFolder(*first) / "100.cache";
    std::vector<char> whole;
    {
        std::ifstream in(file, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(whole.size(), 20u + 4u * 4u * 4u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<char> spoilt = whole;
        c.spoil(spoilt);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(spoilt.data(), std::streamsize(spoilt.size()));
        }
        const int renders = g_Renders;
        ProceduralMaterial* reader = NewCached(archive);
        Generate({reader});
        EXPECT_EQ(g_Renders, renders + 1);
        ASSERT_NE(Uploaded(*reader), nullptr);
        EXPECT_EQ(int(Uploaded(*reader)->bytes[0]), 64);
        // The render wrote the file again, whole.
        EXPECT_EQ(fs::file_size(file), whole.size());
    }
}

TEST_F(SubstanceLinkingTest, InfoNamesOutsideTheCachesOwnAreNeverOpenedOrDeleted)
{
    SubstanceArchive* archive = NewArchive();
    ProceduralMaterial* material = NewCached(archive);
    // The info files below are stamped long expired: the cache's index scan would delete their
    // folder if it were still running.
    GetCurrentCache().WaitForIndex();
    const fs::path folder =
        fs::path(GetCurrentCache().GetPath(GetOutputCacheFolderName(*material).c_str(), true).c_str());
    const fs::path outside = folder.parent_path() / "x.cache";
    std::ofstream(outside) << "keep";
    std::ofstream(folder / "a.txt") << "keep";
    for (const char* name : {"../x.cache", "a.txt", "12.cache/../x"})
    {
        SCOPED_TRACE(name);
        WriteEntryInfo(folder.string().c_str(), {EngineString(name)}, 1);
        std::set<uint32_t> cached;
        EXPECT_FALSE(ReadOutputCache(*material, cached));
        EXPECT_TRUE(cached.empty());
        EXPECT_TRUE(fs::exists(outside));
    }
    EXPECT_TRUE(fs::exists(folder / "a.txt"));
}
} // namespace
