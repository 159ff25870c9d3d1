// The graphics settings manager: its stored layout and older ones, the warm-up of its preloaded
// collections and the material of a custom deferred path.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A stored null reference to a shader, as files hold it.
struct StoredShaderReference
{
    // Both parts at zero make the reference null, so reading it back needs no shader to exist.
    int32_t fileID = 0;
    int64_t pathID = 0;

    static const char* GetTypeString() { return "PPtr<Shader>"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID", 1);
        transfer.Transfer(pathID, "m_PathID", 1);
    }
};

// Writes the same type and field names as the real shader settings while staying independent of
// that class, so the old layouts do not change when the class does.
struct StoredShaderSettings
{
    int32_t mode = 1;
    StoredShaderReference shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mode, "m_Mode");
        transfer.Transfer(shader, "m_Shader");
    }
};

// The layout before the preloaded collections were stored.
struct GraphicsSettingsWithoutPreloaded
{
    StoredShaderSettings deferred;
    StoredShaderSettings legacy;
    std::vector<StoredShaderReference> alwaysIncluded;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // One version below the current layout, whose number 3 is checked in the round-trip test.
        // The version and the set of fields belong together and should be left as they are, since
        // they describe data already stored.
        transfer.DeclareVersion(2);
        transfer.Transfer(deferred, "m_Deferred");
        transfer.Transfer(legacy, "m_LegacyDeferred");
        transfer.Transfer(alwaysIncluded, "m_AlwaysIncludedShaders");
    }
};

// The layout that stored only the always-included shaders.
struct GraphicsSettingsV1
{
    std::vector<StoredShaderReference> alwaysIncluded;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 has neither the shader settings nor the preloaded list, so a reader has to
        // supply both.
        transfer.DeclareVersion(1);
        transfer.Transfer(alwaysIncluded, "m_AlwaysIncludedShaders");
    }
};

class GraphicsSettingsTest : public testing::Test
{
protected:
    GraphicsSettingsTest()
    {
        Prismark::InitializeGlobals();
        // The members are initialised before this body runs, so the settings object already exists
        // when it is put into the slot.
        SetManagerBySlot(kGraphicsSettingsSlot, settings.get());
    }

    ~GraphicsSettingsTest() override
    {
        // The slot is emptied before the settings go: members are destroyed after this body, and
        // the slot would otherwise point at a dead object.
        SetManagerBySlot(kGraphicsSettingsSlot, nullptr);
        // Materials are deleted before the shaders they refer to.
        for (Material* material : materials)
        {
            DeleteObjectNow(material);
        }
        for (Shader* shader : shaders)
        {
            DeleteObjectNow(shader);
        }
        Shader::CleanupPrismark();
    }

    // Builds a shader with the given number of empty passes and keeps it for the destructor to
    // delete. The current list size goes into the name, so the first is Test/Deferred0, the second
    // Test/Deferred1, and no two in a test share a name.
    Shader* MakeShader(int32_t passCount)
    {
        std::string passes;
        for (int32_t i = 0; i < passCount; ++i)
        {
            passes += "Pass { } ";
        }
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString(
            ("Shader \"Test/Deferred" + std::to_string(shaders.size()) + "\" { SubShader { " + passes + "} }")
                .c_str()));
        shaders.push_back(shader);
        return shader;
    }

    // First among the members, so the device is there before the settings are made and outlives
    // them.
    ScopedCurrentTestDevice device;
    ObjectPtr<GraphicsSettings> settings = MakeObject<GraphicsSettings>();
    std::vector<Shader*> shaders;
    // Materials that a test receives from the code under test and has to hand over for deletion.
    std::vector<Material*> materials;
};
} // namespace

TEST_F(GraphicsSettingsTest, WriteThenReadKeepsEveryField)
{
    EXPECT_EQ(GetGraphicsSettingsPtr(), settings.get());
    // The IDs need not belong to live objects, because only the numbers are compared. Each field
    // gets its own value, so two fields stored in the wrong order would not pass.
    settings->GetDeferredShaderSettingsForEditing() = {PPtr<Shader>(11), 2};
    settings->GetLegacyDeferredShaderSettingsForEditing() = {PPtr<Shader>(12), 0};
    settings->GetAlwaysIncludedShaders() = {PPtr<Shader>(21), PPtr<Shader>(22)};
    settings->GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(31)};

    TypeTree tree;
    GenerateTypeTree(*settings, "GraphicsSettings", tree, 0);
    // Raising the version is part of changing the layout, and this line has to follow it.
    EXPECT_EQ(tree.Root().GetNode().version, 3);

    // The same bytes are read in two ways: the binary read takes the fields in their current
    // order, while the safe read is also given the type tree that describes them.
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { settings->Transfer_BinaryWrite(t); });
    ObjectPtr<GraphicsSettings> binary = MakeObject<GraphicsSettings>();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary->Transfer_BinaryRead(t); });
    ObjectPtr<GraphicsSettings> checked = MakeObject<GraphicsSettings>();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked->Transfer_SafeRead(t); });
    for (GraphicsSettings* read : {binary.get(), checked.get()})
    {
        EXPECT_EQ(read->GetDeferredShaderSettings().shader.GetInstanceID(), 11);
        EXPECT_EQ(read->GetDeferredShaderSettings().mode, 2);
        EXPECT_EQ(read->GetLegacyDeferredShaderSettings().shader.GetInstanceID(), 12);
        EXPECT_EQ(read->GetLegacyDeferredShaderSettings().mode, 0);
        // A hard assertion, since the next line indexes the list and must not run on a shorter
        // one.
        ASSERT_EQ(read->GetAlwaysIncludedShaders().size(), 2u);
        EXPECT_EQ(read->GetAlwaysIncludedShaders()[1].GetInstanceID(), 22);
        ASSERT_EQ(read->GetPreloadedShaders().size(), 1u);
        EXPECT_EQ(read->GetPreloadedShaders()[0].GetInstanceID(), 31);
    }
}

TEST_F(GraphicsSettingsTest, OlderLayoutsLeaveTheMissingFieldsAtTheirDefaults)
{
    GraphicsSettingsWithoutPreloaded withoutPreloaded;
    // 2 differs from the default mode 1, so finding it afterwards proves that the value came from
    // the stored data.
    withoutPreloaded.deferred.mode = 2;
    // One null reference is enough: the list's length shows that the field was read.
    withoutPreloaded.alwaysIncluded.resize(1);
    StoreAndRead(withoutPreloaded, *settings, "GraphicsSettings");
    EXPECT_EQ(settings->GetDeferredShaderSettings().mode, 2);
    ASSERT_EQ(settings->GetAlwaysIncludedShaders().size(), 1u);
    EXPECT_TRUE(settings->GetPreloadedShaders().empty());

    // Without the shader settings both modes read as 1 and neither path finds a shader.
    ObjectPtr<GraphicsSettings> fresh = MakeObject<GraphicsSettings>();
    GraphicsSettingsV1 v1;
    v1.alwaysIncluded.resize(1);
    StoreAndRead(v1, *fresh, "GraphicsSettings");
    // The reset runs after the read, and the always-included list has to survive it; its size is
    // checked below.
    fresh->ResetWithContext();
    for (const BuiltinShaderSettings* setting :
         {&fresh->GetDeferredShaderSettings(), &fresh->GetLegacyDeferredShaderSettings()})
    {
        EXPECT_EQ(setting->mode, 1);
        EXPECT_EQ(setting->shader.GetInstanceID(), 0);
    }
    ASSERT_EQ(fresh->GetAlwaysIncludedShaders().size(), 1u);

    // The context reset sets the modes back and keeps the shaders.
    settings->GetDeferredShaderSettingsForEditing() = {PPtr<Shader>(5), 0};
    settings->ResetWithContext();
    EXPECT_EQ(settings->GetDeferredShaderSettings().mode, 1);
    EXPECT_EQ(settings->GetDeferredShaderSettings().shader.GetInstanceID(), 5);
}

TEST_F(GraphicsSettingsTest, PreloadedCollectionsThatDoNotResolveAreSkipped)
{
    auto* collection =
        static_cast<ShaderVariantCollection*>(CreateObjectByClassID(ShaderVariantCollection::kClassID, 0, kMemShader));
    Shader* shader = MakeShader(1);
    // Gives the collection one default variant of a real shader, so the warm-up has something to
    // work on.
    collection->GetShaders()[shader->GetInstanceID()].variants = {ShaderVariantCollection::VariantInfo{}};
    // A missing object and an object of another class come first.
    settings->GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(987654),
                                       PPtr<ShaderVariantCollection>(shader->GetInstanceID()),
                                       PPtr<ShaderVariantCollection>(collection->GetInstanceID())};
    settings->WarmUpPreloadedShaders();
    EXPECT_TRUE(collection->IsWarmedUp());
    // The collection is on neither of the fixture's lists, so the test deletes it itself.
    DeleteObjectNow(collection);
}

TEST_F(GraphicsSettingsTest, CustomRenderPathMaterialNeedsEnoughPasses)
{
    BuiltinShaderSettings setting;
    Material* slot = nullptr;

    // No shader leaves the slot alone.
    PrepareCustomRenderPathMaterial(setting, slot, 2);
    EXPECT_EQ(slot, nullptr);

    Shader* twoPasses = MakeShader(2);
    setting.shader = PPtr<Shader>(twoPasses->GetInstanceID());
    // Exactly as many passes as required must be accepted without a complaint.
    EXPECT_EQ(CountOccurrences(CaptureReports([&] { PrepareCustomRenderPathMaterial(setting, slot, 2); }),
                               "custom render path"),
              0u);
    ASSERT_NE(slot, nullptr);
    // The material was created by the call and now belongs to the test. It is registered once
    // only: later calls keep the same object, and a second entry would delete it twice.
    materials.push_back(slot);
    EXPECT_EQ(slot->GetHideFlags(), 61u);
    EXPECT_EQ(slot->GetShaderPPtr(), twoPasses->GetInstanceID());

    // Too few passes: reported every time, and the previous material stays as it was.
    Material* const previous = slot;
    // One pass where two are required.
    setting.shader = PPtr<Shader>(MakeShader(1)->GetInstanceID());
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const std::string reports = CaptureReports([&] { PrepareCustomRenderPathMaterial(setting, slot, 2); });
        EXPECT_EQ(CountOccurrences(reports, "This custom render path shader needs to have at least 2 passes."), 1u)
            << reports;
        EXPECT_EQ(slot, previous);
        // The pointer alone is not enough: the material could be the same object and still have
        // been given the rejected shader.
        EXPECT_EQ(slot->GetShaderPPtr(), twoPasses->GetInstanceID());
    }

    // A new shader in the setting replaces the material's shader, keeping the material.
    Shader* threePasses = MakeShader(3);
    setting.shader = PPtr<Shader>(threePasses->GetInstanceID());
    PrepareCustomRenderPathMaterial(setting, slot, 2);
    EXPECT_EQ(slot, previous);
    EXPECT_EQ(slot->GetShaderPPtr(), threePasses->GetInstanceID());
}
