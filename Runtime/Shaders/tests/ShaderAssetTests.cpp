#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::FileSystem, TestSetup::EngineClasses, TestSetup::ManagerTable,
                 TestSetup::PersistentManager);

namespace
{
InstanceID g_ShaderAssetErrorShaderID = 0;
InstanceID g_ShaderAssetClearShaderID = 0;

InstanceID ShaderAssetResolveResource(const char*, int64_t localID)
{
    return localID == 17 ? g_ShaderAssetErrorShaderID : localID == 68 ? g_ShaderAssetClearShaderID : 0;
}

std::string ShaderAssetReadDataFile(const char* name)
{
    std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A recording device, the error shader made from its data file and registered as the built-in
// resource with local id 17, so that it becomes the placeholder.
class ShaderAssetTest : public testing::Test
{
protected:
    ShaderAssetTest()
    {
        Prismark::InitializeGlobals();
        errorShader = MakeShader(ShaderAssetReadDataFile("Internal-ErrorShader.shader"));
        g_ShaderAssetErrorShaderID = errorShader->GetInstanceID();
        clearShader = MakeShader(ShaderAssetReadDataFile("Internal-Clear.shader"));
        g_ShaderAssetClearShaderID = clearShader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&ShaderAssetResolveResource);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.RegisterResource(68, "Internal-Clear.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
    }

    ~ShaderAssetTest() override
    {
        for (Shader* shader : made)
        {
            DeleteObjectNow(shader);
        }
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        GetBuiltinResourceManager().SetResolver(nullptr);
    }

    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(text.c_str()));
        made.push_back(shader);
        return shader;
    }

    ShaderTestBuilder::ShaderTestDevice device;
    Shader* errorShader = nullptr;
    Shader* clearShader = nullptr;
    std::vector<Shader*> made;
};

const char* const kShaderAssetCombinerText =
    "Shader \"Test/Combined\" { SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }";
} // namespace

TEST_F(ShaderAssetTest, ErrorShaderBecomesThePlaceholderAndTakesTheUnsupportedShadersPlace)
{
    ASSERT_EQ(Shader::GetErrorShader(), errorShader);
    ASSERT_NE(Shader::GetPlaceholder(), nullptr);
    EXPECT_EQ(Shader::GetPlaceholder(), errorShader->GetRuntimeShader());
    EXPECT_STREQ(errorShader->GetName(), "Hidden/InternalErrorShader");
    ASSERT_EQ(Shader::GetClearShader(), clearShader);
    const Prismark::RuntimeShader* clear = clearShader->GetRuntimeShader();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->GetSubShader(clearShader->GetUsedSubShaderIndex()).GetPassCount(), 8);

    device.refuseCombiners = true;
    Shader* shader = nullptr;
    const std::string reports = CaptureReports([&] { shader = MakeShader(kShaderAssetCombinerText); });
    EXPECT_NE(reports.find("WARNING: Shader Unsupported: 'Test/Combined' - Setting to default shader."),
              std::string::npos)
        << reports;
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetPlaceholder());
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Test/Combined");
    EXPECT_EQ(shader->GetPathName(), "Test/Combined");

    device.refuseCombiners = false;
    Shader* runnable = MakeShader(kShaderAssetCombinerText);
    EXPECT_TRUE(runnable->IsSupported());
}

TEST_F(ShaderAssetTest, PassIndicesOutOfRangeAnswerNoneWithoutTouchingTheDevice)
{
    Shader* shader = MakeShader("Shader \"Test/Plain\" { SubShader { Pass { } } }");
    device.ClearCallLog();
    EXPECT_EQ(shader->ApplyPass(1, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(shader->ApplyPass(0, 1, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(shader->ApplyPass(-1, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(shader->ApplyPass(0, -1, 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(device.GetCallLog().empty());
}

TEST_F(ShaderAssetTest, ShadowCasterPassOfASubShaderThatCastsNoShadows)
{
    Shader* shader = MakeShader("Shader \"Test/Shadows\" {\n"
                                "SubShader { Tags { \"ForceNoShadowCasting\"=\"true\" } Pass { } }\n"
                                "SubShader { Pass { } Pass { Tags { \"LightMode\"=\"shadowcaster\" } } }\n"
                                "}");
    int32_t index = -1;
    EXPECT_EQ(shader->GetShadowCasterPass(0, index), nullptr);
    EXPECT_EQ(index, 0);
    Prismark::Pass* own = shader->GetShadowCasterPass(1, index);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(own, shader->GetRuntimeShader()->GetSubShader(1).passes[1]);
}

TEST_F(ShaderAssetTest, QueuedForPruningAndDisablingInOneFrame)
{
    Shader* shader = MakeShader("Shader \"Test/Queued\" { SubShader { Pass { } } SubShader { Pass { } } }");
    ASSERT_TRUE(shader->IsSupported());
    Shader::QueueForPruning(shader);
    Shader::QueueForDisable(shader);
    Shader::PruneUnsupportedShaders();
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetPlaceholder());
    EXPECT_FALSE(shader->IsSupported());
    // The lists are empty again: a second frame changes nothing.
    Shader::PruneUnsupportedShaders();
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetPlaceholder());
}

TEST_F(ShaderAssetTest, WrittenUnbakedLoadsBakedWithItsDependenciesRemappedInEveryForm)
{
    Shader* target = MakeShader("Shader \"Test/Target\" { SubShader { Pass { } } }");
    Shader* shader = MakeShader("Shader \"Test/Written\" { SubShader { Pass { } } }");
    shader->SetName("asset name");
    shader->GetDependencies() = {target->GetInstanceID()};
    ASSERT_FALSE(shader->GetShaderIsBaked());

    struct Case
    {
        const char* name;
        bool trees;
        bool bigEndian;
    };

    const Case cases[] = {
        {"shader-checked", true, false}, {"shader-binary", false, false}, {"shader-swapped", true, true}};
    FileSystem::Get().MountMemoryFileSystem();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter writer(c.trees);
        writer.SetBigEndian(c.bigEndian);
        writer.AddObject(1, *shader);
        writer.AddObject(2, *target);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        const std::string file = std::string("mem:/") + c.name;
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), file.c_str()));
        const std::string path = std::string("archive:/CAB-") + c.name + "/CAB-" + c.name;
        ASSERT_TRUE(GetPersistentManager().LoadExternalStream(path.c_str(), file.c_str(), 256, 0, -1));
        auto* read = dynamic_cast<Shader*>(
            DereferenceInstanceID(GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), 1)));
        ASSERT_NE(read, nullptr);
        made.push_back(read);
        const InstanceID readTarget = GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), 2);
        if (auto* loadedTarget = dynamic_cast<Shader*>(DereferenceInstanceID(readTarget)))
        {
            made.push_back(loadedTarget);
        }
        EXPECT_TRUE(read->GetShaderIsBaked());
        EXPECT_EQ(read->GetDependencies(), std::vector<int32_t>{readTarget});
        EXPECT_STREQ(read->GetName(), "Test/Written");
        EXPECT_TRUE(read->IsSupported());
    }
}

namespace
{
// A script mapper in slot 4 for the scope.
class ShaderNameTableTest : public ShaderAssetTest
{
protected:
    ShaderNameTableTest()
    {
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
    }

    ~ShaderNameTableTest() override
    {
        DeleteObjectNow(mapper);
        SetManagerBySlot(kScriptMapperSlot, nullptr);
    }

    Shader* Registered(const std::string& text)
    {
        Shader* shader = MakeShader(text);
        mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
        return shader;
    }

    std::vector<uint8_t> Write(Object& object, uint32_t flags)
    {
        BlockMemoryCacheWriter blocks(kMemTempAlloc);
        BinaryWriteTransfer transfer(flags);
        transfer.GetCachedWriter().InitWrite(blocks);
        object.Transfer_BinaryWrite(transfer);
        transfer.GetCachedWriter().CompleteWriting();
        std::vector<uint8_t> bytes(blocks.GetStreamLength());
        MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()),
                                      BlockMemoryCacheWriter::kBlockSize);
        if (!bytes.empty())
        {
            cacher.ReadDirect(bytes.data(), 0, bytes.size());
        }
        return bytes;
    }

    void Read(Object& object, const std::vector<uint8_t>& bytes, uint32_t flags)
    {
        std::vector<uint8_t> padded = bytes;
        padded.resize(bytes.size() + 8, 0);
        uint8_t* blocks[] = {padded.data()};
        MemoryCacherReadBlocks cacher(blocks, int32_t(bytes.size()), padded.size());
        BinaryReadTransfer transfer(flags, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        object.Transfer_BinaryRead(transfer);
        transfer.GetCachedReader().End();
    }

    ScriptMapper* mapper = nullptr;
};
} // namespace

TEST_F(ShaderNameTableTest, VisibleShadersWinAndOldBuiltinNamesFindTheirCurrentShaders)
{
    Shader* first = Registered("Shader \"Standard\" { SubShader { Pass { } } }");
    Shader* runtimeOnly = Registered("Shader \"Standard\" { SubShader { Pass { } } }");
    runtimeOnly->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShader("Standard"), first);
    // Both visible: the later in table order, which is ascending instance id.
    runtimeOnly->SetHideFlags(0);
    Shader* later = first->GetInstanceID() > runtimeOnly->GetInstanceID() ? first : runtimeOnly;
    EXPECT_EQ(mapper->FindShader("Standard"), later);

    Shader* diffuse = Registered("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { } } }");
    Shader* specular = Registered("Shader \"Legacy Shaders/Specular\" { SubShader { Pass { } } }");
    EXPECT_EQ(mapper->FindShader("Diffuse"), nullptr);
    EXPECT_EQ(mapper->FindShaderByName("Diffuse"), diffuse);
    EXPECT_EQ(mapper->FindShaderByName(" Glossy"), specular);
    EXPECT_EQ(mapper->FindShaderByName("Glossy"), nullptr);
}

TEST_F(ShaderNameTableTest, FallbacksAreFoundInTheTableUnlessTheShaderIsBaked)
{
    Shader* target = Registered("Shader \"Test/Target\" { SubShader { Pass { } } }");
    const std::string text = "Shader \"Test/Falls\" { SubShader { Pass { } } Fallback \"Test/Target\" }";

    Shader* unbaked = MakeShader(text);
    EXPECT_EQ(unbaked->GetDependencies(), std::vector<int32_t>{target->GetInstanceID()});
    EXPECT_EQ(unbaked->GetRuntimeShader()->GetSubShaderCount(), 2);

    Shader* baked = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    made.push_back(baked);
    baked->SetShaderIsBaked(true);
    const std::string reports = CaptureReports([&] { baked->SetScript(EngineString(text.c_str())); });
    EXPECT_NE(reports.find("Shader 'Test/Falls': fallback shader 'Test/Target' not found"), std::string::npos)
        << reports;
    EXPECT_TRUE(baked->GetDependencies().empty());
    EXPECT_EQ(baked->GetRuntimeShader()->GetSubShaderCount(), 1);
}

TEST_F(ShaderNameTableTest, TwoShadersFallingBackToEachOtherParseWithoutAHang)
{
    Registered("Shader \"Test/A\" { SubShader { Pass { } } Fallback \"Test/B\" }");
    Shader* b = Registered("Shader \"Test/B\" { SubShader { Pass { } } Fallback \"Test/A\" }");
    // Parsing one again reaches the other, whose fallback is the one being parsed.
    b->SetScript(b->GetScript());
    EXPECT_TRUE(b->IsSupported());
    EXPECT_GE(b->GetRuntimeShader()->GetSubShaderCount(), 1);
}

TEST_F(ShaderNameTableTest, StoredTableReadsBackUnlessDeferredWithoutPreloading)
{
    Shader* shader = Registered("Shader \"Test/Stored\" { SubShader { Pass { } } }");
    const std::vector<uint8_t> bytes = Write(*mapper, 0);

    ScriptMapper* copy = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    copy->AddShader(12345, EngineString("Kept"));
    Read(*copy, bytes, 0);
    ASSERT_EQ(copy->GetShaders().GetObjectToName().size(), 1u);
    EXPECT_EQ(copy->FindShader("Test/Stored"), shader);

    // With bit 25 and no preloading the table is neither written nor read.
    const std::vector<uint8_t> deferred = Write(*mapper, 1u << 25);
    EXPECT_EQ(deferred.size(), 4u);
    copy->AddShader(12345, EngineString("Kept"));
    Read(*copy, deferred, 1u << 25);
    EXPECT_EQ(copy->GetShaders().GetObjectToName().size(), 2u);

    // A table cut short is refused with a report naming the manager, which keeps its table.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 10);
    const std::string reports = CaptureReports([&] { Read(*copy, cut, 0); });
    EXPECT_NE(reports.find("ScriptMapper " + std::to_string(copy->GetInstanceID())), std::string::npos) << reports;
    EXPECT_EQ(copy->GetShaders().GetObjectToName().size(), 2u);
    DeleteObjectNow(copy);
}
