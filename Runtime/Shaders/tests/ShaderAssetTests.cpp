#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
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

InstanceID ShaderAssetResolveResource(const char*, int64_t localID)
{
    return localID == 17 ? g_ShaderAssetErrorShaderID : 0;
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
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(&ShaderAssetResolveResource);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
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
