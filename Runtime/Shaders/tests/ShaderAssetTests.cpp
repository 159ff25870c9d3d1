/*
 * Checks shader assets as engine objects: shaders, the script mapper's name table, compute shaders
 * and variant collections. ShaderAssetTest first makes an error and a clear shader and publishes
 * them as built-in resources through a resolver that reads two globals; its tests then build
 * further shaders with MakeShader, which the fixture deletes. Storage is tested by writing an
 * object to a byte record or a file in memory, reading it into another object and comparing the
 * two. Refused input is tested by giving the reader a marked object, which must come out unchanged
 * along with a report.
 */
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
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// Archives are read back through the file system and the persistent manager, objects are made by
// class id, and the script mapper is placed in the manager table, so each of these has to be up
// before the tests run.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::FileSystem, TestSetup::EngineClasses, TestSetup::ManagerTable,
                 TestSetup::PersistentManager);

namespace
{
// The resolver is a plain function pointer and cannot reach the fixture, so the ids are passed
// through globals that each fixture sets again.
InstanceID g_ShaderAssetErrorShaderID = 0;
InstanceID g_ShaderAssetClearShaderID = 0;

// Answers by local id and ignores the name. An id other than 17 and 68 yields 0, meaning no
// object.
InstanceID ShaderAssetResolveResource(const char*, int64_t localID)
{
    return localID == 17 ? g_ShaderAssetErrorShaderID : localID == 68 ? g_ShaderAssetClearShaderID : 0;
}

std::string ShaderAssetReadDataFile(const char* name)
{
    // Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty text
    // without an error here, and the failure then shows up in the checks on the error shader.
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
        // Both shaders are made before the resolver is installed, because it can only hand out ids
        // that already exist.
        errorShader = MakeShader(ShaderAssetReadDataFile("Internal-ErrorShader.shader"));
        g_ShaderAssetErrorShaderID = errorShader->GetInstanceID();
        clearShader = MakeShader(ShaderAssetReadDataFile("Internal-Clear.shader"));
        g_ShaderAssetClearShaderID = clearShader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        // Entries from an earlier fixture are dropped first, then the new ones are registered,
        // sorted and finally marked as ready.
        resources.Clear();
        resources.SetResolver(&ShaderAssetResolveResource);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.RegisterResource(68, "Internal-Clear.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
    }

    ~ShaderAssetTest() override
    {
        // The body of the destructor runs before the members are destroyed, so the device is still
        // there while the shaders are deleted. The shared shader state is cleaned up after the
        // last of them is gone.
        for (Shader* shader : made)
        {
            DeleteObjectNow(shader);
        }
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        // The resolver is taken out as well, so that nothing resolves to the ids of the shaders
        // just deleted.
        GetBuiltinResourceManager().SetResolver(nullptr);
    }

    // Parses the text right away through SetScript. The fixture keeps the result in its list and
    // deletes it, so a test must not delete it too. A shader that turns out unsupported is still
    // returned.
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(text.c_str()));
        made.push_back(shader);
        return shader;
    }

    // Being the first member, the device exists before the constructor body parses its first
    // shader.
    ShaderTestBuilder::ShaderTestDevice device;
    Shader* errorShader = nullptr;
    Shader* clearShader = nullptr;
    std::vector<Shader*> made;
};

// The object's record as the binary writer stores it.
std::vector<uint8_t> ShaderAssetWriteRecord(Object& object, uint32_t flags)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    // Writing is completed before the stream length is taken, since that length sizes the copy
    // made below.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(bytes.size()), BlockMemoryCacheWriter::kBlockSize);
    // An object that wrote nothing gives an empty record, and there is nothing to copy.
    if (!bytes.empty())
    {
        cacher.ReadDirect(bytes.data(), 0, bytes.size());
    }
    return bytes;
}

// Reads the record into the object with the binary reader.
void ShaderAssetReadRecord(Object& object, const std::vector<uint8_t>& bytes, uint32_t flags)
{
    // The eight zero bytes give the block some room behind the record, but the reader is told the
    // record's own length. A record cut short therefore still ends where it was cut.
    std::vector<uint8_t> padded = bytes;
    padded.resize(bytes.size() + 8, 0);
    uint8_t* blocks[] = {padded.data()};
    MemoryCacherReadBlocks cacher(blocks, int32_t(bytes.size()), padded.size());
    BinaryReadTransfer transfer(flags, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    object.Transfer_BinaryRead(transfer);
    transfer.GetCachedReader().End();
}

// The texture combiner makes this pass depend on the device, so the same text can be unsupported
// or supported depending on refuseCombiners.
const char* const kShaderAssetCombinerText =
    "Shader \"Test/Combined\" { SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }";
} // namespace

TEST_F(ShaderAssetTest, ErrorShaderBecomesThePlaceholderAndTakesTheUnsupportedShadersPlace)
{
    ASSERT_EQ(Shader::GetErrorShader(), errorShader);
    ASSERT_NE(Shader::GetPlaceholder(), nullptr);
    EXPECT_EQ(Shader::GetPlaceholder(), errorShader->GetRuntimeShader());
    EXPECT_STREQ(errorShader->GetName(), "Hidden/InternalErrorShader");
    // The placeholder no shader frees: a scene change's sweep of unused assets must keep its owner.
    EXPECT_NE(errorShader->GetHideFlags() & HideFlags(32), 0u);
    ASSERT_EQ(Shader::GetClearShader(), clearShader);
    const Prismark::RuntimeShader* clear = clearShader->GetRuntimeShader();
    ASSERT_NE(clear, nullptr);
    // The passes are counted in the subshader that is actually in use, so the data file's clear
    // shader must have all eight of its passes there.
    EXPECT_EQ(clear->GetSubShader(clearShader->GetUsedSubShaderIndex()).GetPassCount(), 8);

    // Without combiners the single subshader cannot run and no fallback is named, so the shader is
    // left with the placeholder.
    device.refuseCombiners = true;
    Shader* shader = nullptr;
    const std::string reports = CaptureReports([&] { shader = MakeShader(kShaderAssetCombinerText); });
    EXPECT_NE(reports.find("WARNING: Shader Unsupported: 'Test/Combined' - Setting to default shader."),
              std::string::npos)
        << reports;
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetPlaceholder());
    EXPECT_FALSE(shader->IsSupported());
    // Only the runtime shader is replaced: the asset goes by the name in its own text, not by that
    // of the error shader.
    EXPECT_STREQ(shader->GetName(), "Test/Combined");
    EXPECT_EQ(shader->GetPathName(), "Test/Combined");

    // The same text now works, which shows that the device's refusal, and not the text, caused the
    // warning.
    device.refuseCombiners = false;
    Shader* runnable = MakeShader(kShaderAssetCombinerText);
    EXPECT_TRUE(runnable->IsSupported());
}

TEST_F(ShaderAssetTest, PassIndicesOutOfRangeAnswerNoneWithoutTouchingTheDevice)
{
    Shader* shader = MakeShader("Shader \"Test/Plain\" { SubShader { Pass { } } }");
    // Making the shader may call the device itself, so the log is cleared afterwards and holds
    // just what ApplyPass does.
    device.ClearCallLog();
    // The shader has one subshader with one pass, so 1 is the first index past the end for both
    // arguments, and -1 covers the other side.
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
    // The index starts at -1 to show that it is written even when no pass is returned: the
    // subshader that forbids shadow casting answers null and sets it to 0.
    int32_t index = -1;
    EXPECT_EQ(shader->GetShadowCasterPass(0, index), nullptr);
    EXPECT_EQ(index, 0);
    // The tag value is written in lower case and is still matched. The index returned is the
    // position of the pass in its subshader, here 1 because a plain pass comes first.
    Prismark::Pass* own = shader->GetShadowCasterPass(1, index);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(own, shader->GetRuntimeShader()->GetSubShader(1).passes[1]);
}

TEST_F(ShaderAssetTest, QueuedForPruningAndDisablingInOneFrame)
{
    Shader* shader = MakeShader("Shader \"Test/Queued\" { SubShader { Pass { } } SubShader { Pass { } } }");
    ASSERT_TRUE(shader->IsSupported());
    // Pruning alone would leave this shader supported, as its subshaders can run. Being queued for
    // disabling as well decides the outcome.
    Shader::QueueForPruning(shader);
    Shader::QueueForDisable(shader);
    Shader::PruneUnsupportedShaders();
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetPlaceholder());
    EXPECT_FALSE(shader->IsSupported());
    // The lists are empty again: a second frame changes nothing.
    Shader::PruneUnsupportedShaders();
    EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetPlaceholder());
}

TEST_F(ShaderAssetTest, DrawingReachesTheErrorShaderAndTheCheckListsThroughTheHooks)
{
    // The hooks are function pointers through which drawing code reaches the shader assets, using
    // instance ids instead of object pointers.
    const Prismark::ShaderAssetHooks& hooks = Prismark::GetShaderAssetHooks();
    ASSERT_NE(hooks.getErrorShader, nullptr);
    ASSERT_NE(Shader::GetErrorShader(), nullptr);
    EXPECT_EQ(hooks.getErrorShader(), Shader::GetPlaceholder());
    EXPECT_NE(hooks.getErrorShader(), nullptr);

    Shader* pruned = MakeShader("Shader \"Test/Pruned\" { SubShader { Pass { } } }");
    Shader* disabled = MakeShader("Shader \"Test/Disabled\" { SubShader { Pass { } } }");
    // The runtime shader carries the id of the asset that owns it, and this is what drawing code
    // has at hand when it asks for a shader to be disabled.
    EXPECT_EQ(disabled->GetRuntimeShader()->assetInstanceID, disabled->GetInstanceID());
    hooks.queueForPruning(pruned->GetInstanceID());
    hooks.queueForDisable(disabled->GetRuntimeShader()->assetInstanceID);
    Shader::PruneUnsupportedShaders();
    EXPECT_TRUE(pruned->IsSupported()) << "its subshader can still run";
    EXPECT_FALSE(disabled->IsSupported());
}

TEST_F(ShaderAssetTest, WrittenUnbakedLoadsBakedWithItsDependenciesRemappedInEveryForm)
{
    Shader* target = MakeShader("Shader \"Test/Target\" { SubShader { Pass { } } }");
    Shader* shader = MakeShader("Shader \"Test/Written\" { SubShader { Pass { } } }");
    // This name is set to differ from the one in the text, so the check after loading can tell
    // which of them wins. It is the one in the text.
    shader->SetName("asset name");
    // The text names no dependency. The id is put in by hand so that there is one reference to
    // remap.
    shader->GetDependencies() = {target->GetInstanceID()};
    ASSERT_FALSE(shader->GetShaderIsBaked());

    struct Case
    {
        const char* name;
        bool trees;
        bool bigEndian;
    };

    // The three rows store the file with type trees, without them, and with type trees in
    // big-endian order, so that each goes through a different way of reading.
    const Case cases[] = {
        {"shader-checked", true, false}, {"shader-binary", false, false}, {"shader-swapped", true, true}};
    FileSystem::Get().MountMemoryFileSystem();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter writer(c.trees);
        writer.SetBigEndian(c.bigEndian);
        // The local ids given here, 1 for the shader and 2 for its target, are the ones used below
        // to find the loaded objects.
        writer.AddObject(1, *shader);
        writer.AddObject(2, *target);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        const std::string file = std::string("mem:/") + c.name;
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), file.c_str()));
        // A stream stays loaded for the process: each run opens its own archive.
        static int s_Opened = 0;
        const std::string path =
            std::string("archive:/CAB-") + c.name + "-" + std::to_string(++s_Opened) + "/CAB-" + c.name;
        ASSERT_TRUE(GetPersistentManager().LoadExternalStream(path.c_str(), file.c_str(), 256, 0, -1));
        auto* read = dynamic_cast<Shader*>(
            DereferenceInstanceID(GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), 1)));
        ASSERT_NE(read, nullptr);
        // Loaded shaders join the fixture's list, so they are deleted before the device goes away.
        made.push_back(read);
        const InstanceID readTarget = GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), 2);
        if (auto* loadedTarget = dynamic_cast<Shader*>(DereferenceInstanceID(readTarget)))
        {
            made.push_back(loadedTarget);
        }
        EXPECT_TRUE(read->GetShaderIsBaked());
        // The stored reference must lead to the target loaded from the same archive, not to the
        // target in memory from which the file was written.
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
    // The base constructor has already run, so the error and clear shaders exist but are not in
    // this table. Shaders enter it through Registered.
    ShaderNameTableTest()
    {
        mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
    }

    ~ShaderNameTableTest() override
    {
        // A derived destructor runs before that of its base, so the table is gone before the
        // shaders it refers to are deleted.
        DeleteObjectNow(mapper);
        SetManagerBySlot(kScriptMapperSlot, nullptr);
    }

    // The text is parsed first, since the name to register comes out of it. During that first
    // parse the shader cannot yet be found by name.
    Shader* Registered(const std::string& text)
    {
        Shader* shader = MakeShader(text);
        mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
        return shader;
    }

    ScriptMapper* mapper = nullptr;
};
} // namespace

TEST_F(ShaderNameTableTest, VisibleShadersWinAndOldBuiltinNamesFindTheirCurrentShaders)
{
    Shader* first = Registered("Shader \"Standard\" { SubShader { Pass { } } }");
    Shader* runtimeOnly = Registered("Shader \"Standard\" { SubShader { Pass { } } }");
    // With these hide flags the second shader loses to the visible one of the same name, although
    // both are in the table.
    runtimeOnly->SetHideFlags(61);
    EXPECT_EQ(mapper->FindShader("Standard"), first);
    // Both visible: the later in table order, which is ascending instance id.
    runtimeOnly->SetHideFlags(0);
    // Which of the two has the higher instance id is not assumed but worked out here.
    Shader* later = first->GetInstanceID() > runtimeOnly->GetInstanceID() ? first : runtimeOnly;
    EXPECT_EQ(mapper->FindShader("Standard"), later);

    Shader* diffuse = Registered("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { } } }");
    Shader* specular = Registered("Shader \"Legacy Shaders/Specular\" { SubShader { Pass { } } }");
    // FindShader takes the name as it stands in the table, while FindShaderByName also translates
    // old built-in names: "Diffuse" leads to "Legacy Shaders/Diffuse". The leading blank in "
    // Glossy" is part of the old name, so the name without it finds nothing.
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
    // The fallback shows up in two places: its id becomes a dependency, and its subshader is added
    // behind the shader's own, giving 1 + 1 = 2.
    EXPECT_EQ(unbaked->GetDependencies(), std::vector<int32_t>{target->GetInstanceID()});
    EXPECT_EQ(unbaked->GetRuntimeShader()->GetSubShaderCount(), 2);

    // MakeShader would parse before the baked flag could be set, so the object is made by hand
    // here and added to the fixture's list for deletion.
    Shader* baked = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    made.push_back(baked);
    baked->SetShaderIsBaked(true);
    const std::string reports = CaptureReports([&] { baked->SetScript(EngineString(text.c_str())); });
    EXPECT_NE(reports.find("Shader 'Test/Falls': fallback shader 'Test/Target' not found"), std::string::npos)
        << reports;
    // The target is in the table, but a baked shader goes by its stored dependencies and has none
    // here. It keeps its own subshader only.
    EXPECT_TRUE(baked->GetDependencies().empty());
    EXPECT_EQ(baked->GetRuntimeShader()->GetSubShaderCount(), 1);
}

TEST_F(ShaderNameTableTest, TwoShadersFallingBackToEachOtherParseWithoutAHang)
{
    // B is not registered while A is parsed, so A's fallback stays open at first. The ring closes
    // when B, which finds A, is parsed a second time.
    Registered("Shader \"Test/A\" { SubShader { Pass { } } Fallback \"Test/B\" }");
    Shader* b = Registered("Shader \"Test/B\" { SubShader { Pass { } } Fallback \"Test/A\" }");
    // Parsing one again reaches the other, whose fallback is the one being parsed.
    b->SetScript(b->GetScript());
    EXPECT_TRUE(b->IsSupported());
    // How many subshaders the two collect from each other is left open; B must at least keep its
    // own.
    EXPECT_GE(b->GetRuntimeShader()->GetSubShaderCount(), 1);
}

TEST_F(ShaderNameTableTest, StoredTableReadsBackUnlessDeferredWithoutPreloading)
{
    Shader* shader = Registered("Shader \"Test/Stored\" { SubShader { Pass { } } }");
    const std::vector<uint8_t> bytes = ShaderAssetWriteRecord(*mapper, 0);

    ScriptMapper* copy = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    // This entry is there to be lost: after reading, the table has one entry, so a stored table
    // replaces the old one and is not merged into it.
    copy->AddShader(12345, EngineString("Kept"));
    ShaderAssetReadRecord(*copy, bytes, 0);
    ASSERT_EQ(copy->GetShaders().GetObjectToName().size(), 1u);
    EXPECT_EQ(copy->FindShader("Test/Stored"), shader);

    // With bit 25 and no preloading the table is neither written nor read.
    const std::vector<uint8_t> deferred = ShaderAssetWriteRecord(*mapper, 1u << 25);
    // Four bytes are what remains of the record when the table is left out.
    EXPECT_EQ(deferred.size(), 4u);
    // The first read dropped this entry, so it is added again. With "Test/Stored" that makes two,
    // and a read that skips the table must leave both.
    copy->AddShader(12345, EngineString("Kept"));
    ShaderAssetReadRecord(*copy, deferred, 1u << 25);
    EXPECT_EQ(copy->GetShaders().GetObjectToName().size(), 2u);

    // A table cut short is refused with a report naming the manager, which keeps its table.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 10);
    // Ten bytes end before the table is complete. The size checked below is still 2, so nothing of
    // the partial table was taken over.
    const std::string reports = CaptureReports([&] { ShaderAssetReadRecord(*copy, cut, 0); });
    EXPECT_NE(reports.find("ScriptMapper " + std::to_string(copy->GetInstanceID())), std::string::npos) << reports;
    EXPECT_EQ(copy->GetShaders().GetObjectToName().size(), 2u);
    // The copy is not the fixture's mapper and sits in no slot, so the test deletes it itself.
    DeleteObjectNow(copy);
}

namespace
{
// Counts the constant-buffer sets the device makes and destroys, which the recording device does
// not log.
class ComputeAssetDevice : public ShaderTestBuilder::ShaderTestDevice
{
public:
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ConstantBufferHandle* outBuffers) override
    {
        // The sizes belong to the caller, so they are copied. The call then goes on to the base
        // device, which fills in the handles.
        created.push_back(std::vector<uint32_t>(sizes, sizes + count));
        ShaderTestBuilder::ShaderTestDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
    }

    void DestroyComputeConstantBuffers(int32_t count, ConstantBufferHandle* buffers) override
    {
        destroyed.push_back(count);
        ShaderTestBuilder::ShaderTestDevice::DestroyComputeConstantBuffers(count, buffers);
    }

    // One inner list for each creation call, holding the sizes of that call, so a test can tell
    // one call for two buffers from two calls for one.
    std::vector<std::vector<uint32_t>> created;
    // The number of buffers in each destroy call, in call order.
    std::vector<int32_t> destroyed;
};

ComputeShaderResource ComputeAssetResource(const char* name, int32_t bindPoint)
{
    ComputeShaderResource resource;
    resource.name = FastPropertyName(name);
    resource.bindPoint = bindPoint;
    return resource;
}

ComputeShaderCB ComputeAssetBuffer(const char* name, int32_t byteSize)
{
    ComputeShaderCB buffer;
    buffer.name = FastPropertyName(name);
    buffer.byteSize = byteSize;
    return buffer;
}

// No fixture keeps track of these objects, so the test that makes one has to delete it, and do so
// while its device still exists.
ComputeShader* MakeComputeAsset()
{
    return static_cast<ComputeShader*>(CreateObjectByClassID(ComputeShader::kClassID, 0, kMemShader));
}
} // namespace

TEST(ComputeShaderAsset, VariantForAnotherRendererLoadsInEveryFormAndGainsOneEmptyVariant)
{
    ComputeAssetDevice device;
    ComputeShader* shader = MakeComputeAsset();
    shader->SetName("compute");
    ComputeShaderVariant& other = shader->GetVariants().emplace_back();
    // Any value other than the device's renderer would do: the stored variant must not match, so
    // that loading has to add one that does.
    other.targetRenderer = device.GetRenderer() + 100;
    other.targetLevel = 5;
    // The references to the variant, the kernel and the buffer stay valid because no further
    // element is added to the lists that hold them. The kernel is compared with the loaded one
    // further down.
    ComputeShaderKernel& kernel = other.kernels.emplace_back();
    kernel.name = FastPropertyName("CSMain");
    kernel.outBuffers.push_back(ComputeAssetResource("Result", 2));
    ComputeShaderBuiltinSampler sampler;
    sampler.sampler = 3;
    sampler.bindPoint = 1;
    kernel.builtinSamplers.push_back(sampler);
    kernel.code = {1, 2, 3, 4, 5};
    ComputeShaderCB& buffer = other.constantBuffers.emplace_back(ComputeAssetBuffer("Params", 32));
    ComputeShaderParam param;
    param.name = FastPropertyName("_Scale");
    param.offset = 16;
    param.colCount = 4;
    buffer.params.push_back(param);

    const char* const forms[] = {"compute-checked", "compute-binary", "compute-swapped"};
    FileSystem::Get().MountMemoryFileSystem();
    for (int form = 0; form < 3; ++form)
    {
        SCOPED_TRACE(forms[form]);
        // Form 1 is written without type trees, and form 2 with them in big-endian order, in line
        // with the names above.
        SerializedFileWriter writer(form != 1);
        writer.SetBigEndian(form == 2);
        writer.AddObject(1, *shader);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        const std::string file = std::string("mem:/") + forms[form];
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), file.c_str()));
        static int s_Opened = 0;
        const std::string path =
            std::string("archive:/CAB-") + forms[form] + "-" + std::to_string(++s_Opened) + "/CAB-" + forms[form];
        ASSERT_TRUE(GetPersistentManager().LoadExternalStream(path.c_str(), file.c_str(), 256, 0, -1));
        auto* read = dynamic_cast<ComputeShader*>(
            DereferenceInstanceID(GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), 1)));
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetName(), "compute");
        // One variant comes from the file and the other was added on loading. The stored one keeps
        // its place at index 0.
        ASSERT_EQ(read->GetVariants().size(), 2u);
        const ComputeShaderVariant& stored = read->GetVariants()[0];
        EXPECT_EQ(stored.targetLevel, 5);
        ASSERT_EQ(stored.kernels.size(), 1u);
        EXPECT_STREQ(stored.kernels[0].name.GetName(), "CSMain");
        EXPECT_EQ(stored.kernels[0].code, kernel.code);
        ASSERT_EQ(stored.kernels[0].builtinSamplers.size(), 1u);
        EXPECT_EQ(stored.kernels[0].builtinSamplers[0].sampler, 3);
        ASSERT_EQ(stored.kernels[0].outBuffers.size(), 1u);
        EXPECT_EQ(stored.kernels[0].outBuffers[0].bindPoint, 2);
        ASSERT_EQ(stored.constantBuffers.size(), 1u);
        EXPECT_EQ(stored.constantBuffers[0].byteSize, 32);
        ASSERT_EQ(stored.constantBuffers[0].params.size(), 1u);
        EXPECT_STREQ(stored.constantBuffers[0].params[0].name.GetName(), "_Scale");
        EXPECT_EQ(stored.constantBuffers[0].params[0].offset, 16);

        // The added variant carries the device's renderer but no kernels or buffers, so there is
        // nothing to prepare and the kernel records stay empty.
        const ComputeShaderVariant& added = read->GetVariants()[1];
        EXPECT_EQ(added.targetRenderer, device.GetRenderer());
        EXPECT_TRUE(added.kernels.empty());
        EXPECT_TRUE(added.constantBuffers.empty());
        EXPECT_TRUE(read->GetKernelRecords().empty());

        // Loading again finds the added variant.
        read->AfterLoad(0);
        EXPECT_EQ(read->GetVariants().size(), 2u);
        DeleteObjectNow(read);
    }
    DeleteObjectNow(shader);
}

TEST(ComputeShaderAsset, PreparationBindsConstantBuffersByNameAndLaysOutTheirContents)
{
    ComputeAssetDevice device;
    ComputeShader* shader = MakeComputeAsset();
    ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
    variant.targetRenderer = device.GetRenderer();
    // The contents of all buffers share one block in this order: First takes bytes 0 to 15 and
    // Second bytes 16 to 63, 64 bytes in total.
    variant.constantBuffers = {ComputeAssetBuffer("First", 16), ComputeAssetBuffer("Second", 48)};
    ComputeShaderKernel& bound = variant.kernels.emplace_back();
    // Kernels refer to constant buffers by name. "Second" is found at position 1 of the variant's
    // list, while "Nowhere" matches no buffer and its bind point 5 is dropped.
    bound.cbs = {ComputeAssetResource("Second", 3), ComputeAssetResource("Nowhere", 5)};
    bound.textures = {ComputeAssetResource("_Tex", 7)};
    ComputeShaderBuiltinSampler sampler;
    sampler.sampler = 2;
    sampler.bindPoint = 9;
    bound.builtinSamplers.push_back(sampler);
    ComputeShaderKernel& unbound = variant.kernels.emplace_back();
    unbound.cbs = {ComputeAssetResource("Nowhere", 5)};

    // Calling AfterLoad directly runs the preparation without going through a file.
    shader->AfterLoad(0);
    ASSERT_EQ(shader->GetKernelRecords().size(), 2u);
    const ComputeShader::KernelRecord& first = shader->GetKernelRecords()[0];
    // The slots follow the variant's buffer list, not the order in the kernel, so First, which
    // this kernel does not use, reads -1 and Second holds bind point 3.
    EXPECT_EQ(first.cbBindPoints[0], -1);
    EXPECT_EQ(first.cbBindPoints[1], 3);
    EXPECT_EQ(first.textureBindPoints[0], 7);
    // Sampler and bind point share one integer, the sampler in the upper 16 bits: 2 * 65536 + 9 =
    // 131081.
    EXPECT_EQ(first.builtinSamplers[0], (2 << 16) | 9);
    for (int32_t point : shader->GetKernelRecords()[1].cbBindPoints)
    {
        EXPECT_EQ(point, -1);
    }
    EXPECT_EQ(shader->GetConstantBufferCount(), 2);
    EXPECT_EQ(shader->GetConstantBufferOffset(1), 16);
    EXPECT_EQ(shader->GetConstantBufferSize(1), 48);
    EXPECT_EQ(shader->GetConstantBufferContents(), std::vector<uint8_t>(64, 0));
    // Both buffers are made in a single device call that lists their sizes, not in one call each.
    EXPECT_EQ(device.created, (std::vector<std::vector<uint32_t>>{{16, 48}}));

    // A second load tears the first preparation down; deleting tears the second down once.
    shader->AfterLoad(0);
    // Each entry is one destroy call with its buffer count, so {2} means that the reload gave back
    // both buffers of the first preparation together.
    EXPECT_EQ(device.destroyed, std::vector<int32_t>{2});
    DeleteObjectNow(shader);
    EXPECT_EQ(device.destroyed, (std::vector<int32_t>{2, 2}));
}

TEST(ComputeShaderAsset, RecordsPastThePreparedLimitsOrTheBytesAreRefused)
{
    ComputeAssetDevice device;

    struct Case
    {
        const char* name;
        int constantBuffers;
        int textures;
        int32_t byteSize;
        bool cut;
    };

    // Each row has one thing wrong and is otherwise acceptable, so a refusal can be put down to
    // that cause: 17 entries of a kind, a size below zero, or missing bytes.
    const Case cases[] = {{"17 constant buffers", 17, 0, 16, false},
                          {"17 textures", 1, 17, 16, false},
                          {"negative buffer size", 1, 0, -4, false},
                          {"cut short", 1, 1, 16, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ComputeShader* written = MakeComputeAsset();
        ComputeShaderVariant& variant = written->GetVariants().emplace_back();
        for (int i = 0; i < c.constantBuffers; ++i)
        {
            // Numbered names keep the buffers apart. The temporary string lives until the end of
            // this statement, long enough for its characters to be used.
            variant.constantBuffers.push_back(ComputeAssetBuffer(("CB" + std::to_string(i)).c_str(), c.byteSize));
        }
        ComputeShaderKernel& kernel = variant.kernels.emplace_back();
        for (int i = 0; i < c.textures; ++i)
        {
            kernel.textures.push_back(ComputeAssetResource("_Tex", i));
        }
        // The written object is not loaded, so counts and sizes past the limits get into the
        // record and are left for the reader to refuse.
        std::vector<uint8_t> bytes = ShaderAssetWriteRecord(*written, 0);
        if (c.cut)
        {
            // Losing the last six bytes leaves a record whose beginning is intact, so the reader
            // finds out only after it has begun.
            bytes.resize(bytes.size() - 6);
        }

        ComputeShader* read = MakeComputeAsset();
        // The level 42 marks the variant held before the read. Finding it alone afterwards shows
        // that a refused record changes nothing, not even in part.
        read->GetVariants().emplace_back().targetLevel = 42;
        const std::string reports = CaptureReports([&] { ShaderAssetReadRecord(*read, bytes, 0); });
        EXPECT_NE(reports.find("ComputeShader " + std::to_string(read->GetInstanceID())), std::string::npos) << reports;
        ASSERT_EQ(read->GetVariants().size(), 1u);
        EXPECT_EQ(read->GetVariants()[0].targetLevel, 42);
        DeleteObjectNow(read);
        DeleteObjectNow(written);
    }
}

namespace
{
// As with the resolver above, the source of preloaded collections is a plain function, so the id
// reaches it through a global.
InstanceID g_PreloadedVariantCollection = 0;

std::vector<int32_t> ShaderAssetPreloadedCollections()
{
    return {g_PreloadedVariantCollection, 987655};
}

// The caller owns the collection and has to delete it.
ShaderVariantCollection* MakeVariantCollection()
{
    return static_cast<ShaderVariantCollection*>(
        CreateObjectByClassID(ShaderVariantCollection::kClassID, 0, kMemShader));
}

// The keywords are given as one text separated by spaces. Parsing turns them into a set, so their
// order does not matter.
ShaderVariantCollection::VariantInfo VariantCollectionEntry(const char* keywords, int32_t passType)
{
    ShaderVariantCollection::VariantInfo variant;
    variant.keywords = ParseShaderKeywordSet(keywords);
    variant.passType = passType;
    return variant;
}
} // namespace

TEST(ShaderVariantCollectionAsset, KeywordsAreStoredAsTextAndACutRecordIsRefused)
{
    ShaderVariantCollection* written = MakeVariantCollection();
    // The numbers 7 and 3 are just keys and need no shader behind them to be stored. The keywords
    // are given in reverse order, so the sorted text expected below cannot be a mere copy of the
    // input.
    written->GetShaders()[7].variants = {VariantCollectionEntry("WARM_B WARM_A", 4), VariantCollectionEntry("", 0)};
    written->GetShaders()[3].variants = {VariantCollectionEntry("WARM_A", 11)};
    const std::vector<uint8_t> bytes = ShaderAssetWriteRecord(*written, 0);
    // The sorted names joined by a space are in the record.
    const std::string text(bytes.begin(), bytes.end());
    // The string is built from the whole byte range, so zero bytes in the record do not end the
    // search early.
    EXPECT_NE(text.find("WARM_A WARM_B"), std::string::npos);

    ShaderVariantCollection* read = MakeVariantCollection();
    ShaderAssetReadRecord(*read, bytes, 0);
    ASSERT_EQ(read->GetShaders().size(), 2u);
    const auto& variants = read->GetShaders().at(7).variants;
    ASSERT_EQ(variants.size(), 2u);
    EXPECT_EQ(variants[0].keywords, ParseShaderKeywordSet("WARM_A WARM_B"));
    EXPECT_EQ(variants[0].passType, 4);
    EXPECT_TRUE(variants[1].keywords.IsEmpty());
    EXPECT_EQ(read->GetShaders().at(3).variants[0].passType, 11);

    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 6);
    ShaderVariantCollection* kept = MakeVariantCollection();
    // Key 42 does not occur in the record, so the checks below tell an untouched collection from
    // one that was cleared or partly filled.
    kept->GetShaders()[42].variants = {VariantCollectionEntry("", 1)};
    const std::string reports = CaptureReports([&] { ShaderAssetReadRecord(*kept, cut, 0); });
    EXPECT_NE(reports.find("ShaderVariantCollection " + std::to_string(kept->GetInstanceID())), std::string::npos)
        << reports;
    ASSERT_EQ(kept->GetShaders().size(), 1u);
    EXPECT_EQ(kept->GetShaders().count(42), 1u);
    DeleteObjectNow(kept);
    DeleteObjectNow(read);
    DeleteObjectNow(written);
}

TEST_F(ShaderAssetTest, WarmUpDrawsEachUsableVariantOnceAndRestoresTheKeywords)
{
    // A device of renderer kind 4 is no real device and gets no warm-up triangle.
    device.SetDeviceKind(kGfxRendererOpenGLES30, true, false, false);
    Shader* lit = MakeShader("Shader \"Test/WarmLit\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } } }\n"
                             "SubShader { Pass { } } }");
    // Its first pass stands for a grab pass, which the recording device cannot run.
    Shader* grab = MakeShader("Shader \"Test/WarmGrab\" { SubShader { Pass { } Pass { } } SubShader { Pass { } } }");
    // Both subshaders must have survived parsing, otherwise index 0 below could be the wrong one.
    ASSERT_EQ(grab->GetRuntimeShader()->GetSubShaderCount(), 2);
    // The type is changed after parsing, because the device would not accept a real grab pass in
    // the text.
    grab->GetRuntimeShader()->GetSubShader(0).passes[0]->type = Prismark::kPassGrab;
    ShaderVariantCollection* collection = MakeVariantCollection();
    collection->GetShaders()[lit->GetInstanceID()].variants = {
        VariantCollectionEntry("WARM_A", 4), VariantCollectionEntry("", 12), VariantCollectionEntry("", 5)};
    // The grab pass matches first: nothing draws and the second subshader is not tried.
    collection->GetShaders()[grab->GetInstanceID()].variants = {VariantCollectionEntry("", 0)};
    // No shader has this id, so warm-up has to step over the entry.
    collection->GetShaders()[987654].variants = {VariantCollectionEntry("", 0)};

    ShaderKeywordState& keywords = GetGlobalKeywordState();
    // A keyword is switched on beforehand, since with an empty mask a warm-up that merely cleared
    // the keywords would look as if it had restored them.
    keywords.mask = ParseShaderKeywordSet("WARM_BEFORE");
    const ShaderKeywordMask before = keywords.mask;
    // Start-up warms the listed collection; an id that resolves to none is passed over.
    g_PreloadedVariantCollection = collection->GetInstanceID();
    ShaderVariantCollection::SetPreloadedCollectionsSource(&ShaderAssetPreloadedCollections);
    ShaderVariantCollection::WarmUpPreloaded();
    // The source is removed right after use, so a later start-up warm-up does not ask for a
    // collection that has been deleted.
    ShaderVariantCollection::SetPreloadedCollectionsSource(nullptr);
    // Five entries over three ids lead to a single triangle, which comes from the lit shader, as
    // the other two ids draw nothing.
    EXPECT_EQ(device.GetDrawnChunks().size(), 1u);
    EXPECT_EQ(keywords.mask, before);
    EXPECT_FALSE(device.IsInsideFrame());
    // The collection remembers that it was warmed, so the count stays at 1 and does not rise to 2.
    collection->WarmUp();
    EXPECT_EQ(device.GetDrawnChunks().size(), 1u);

    // A device found unusable by the first warm-up is not tried again.
    ShaderVariantCollection* unusable = MakeVariantCollection();
    // The same entries in a new collection that has not been warmed yet, so the missing draws
    // below are due to the device's state alone.
    unusable->GetShaders() = collection->GetShaders();
    device.SetValidState(false);
    unusable->WarmUp();
    // The device is usable again for the second call, yet nothing is drawn: the first attempt
    // already counted as the warm-up.
    device.SetValidState(true);
    unusable->WarmUp();
    EXPECT_EQ(device.GetDrawnChunks().size(), 1u);
    // The keyword mask is global, so it is emptied here to keep WARM_BEFORE out of later tests.
    keywords.mask = ShaderKeywordMask();
    DeleteObjectNow(unusable);
    DeleteObjectNow(collection);
}
