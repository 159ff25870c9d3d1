// The built-in GUI skin as the data builder writes it, loaded back through the persistent manager
// and the built-in resource table as the player finds it.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "tools/databuilder/BuiltinSkinBuilder.h"
#include "tools/databuilder/DataBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace
{
// Path of the resource file a test has written. It is a global because the resolver is a plain
// function pointer and can't carry any state of the fixture.
std::string g_ResourcePath;

// Ignores the name and looks up the local id in the written file, so each built-in resource asked
// for through this resolver leads to that one file.
InstanceID ResolveBuiltResource(const char*, int64_t localID)
{
    return GetPersistentManager().GetInstanceIDForPathAndLocalID(g_ResourcePath.c_str(), localID);
}

// Brings up the managed runtime, the scripting manager and a persistent manager for each test.
// Much of this state belongs to the whole process, so TearDown has to put it back for the tests
// that follow.
class BuiltinSkin : public testing::Test
{
protected:
    void SetUp() override
    {
        // The player's start-up of the managed side, without its script assemblies.
        Managed::InitializeRuntime();
        // The static initialiser runs once in the process, so the internal calls are registered a
        // single time however often SetUp runs. The comma expression only turns the registration
        // into a value that can be stored.
        static const bool s_CallsRegistered = (RegisterAllInternalCalls(), true);
        ASSERT_TRUE(s_CallsRegistered);
        // Kept before the scripting set-up below, so that TearDown can restore the services that
        // were in place.
        m_Services = GetMonoBehaviourServices();
        m_Scripting = MakeNewProjectManager(MonoManager::kManagerSlot);
        ASSERT_NE(GetScriptingManagerPtr(), nullptr);
        // The scripting manager must exist by now, and the serialization classes made next are
        // built from these common classes, so the order matters.
        GetScriptingManager().GetCommonClasses().Init();
        SetScriptSerializationClasses(
            MakeScriptSerializationClasses(GetScriptingManager().GetCommonClasses(), nullptr));
        InstallScriptFieldSerialization();
        m_Persistent.emplace();
        ResetGUIDefaultsForTests();
    }

    void TearDown() override
    {
        // The table is emptied and rebuilt without the resolver while the persistent manager still
        // exists, because the resolver calls into that manager. Resetting the manager first would
        // leave entries and a function that point at something gone.
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        resources.SetResolver(nullptr);
        InitializeBuiltinResources();
        ResetGUIDefaultsForTests();
        m_Persistent.reset();
        SetMonoBehaviourServices(m_Services);
        m_Scripting.reset();
        if (!g_ResourcePath.empty())
        {
            // The file goes last, after the persistent manager that loaded from it.
            DeleteFileOrDirectory(g_ResourcePath.c_str());
        }
    }

    // Writes the default resources and points the built-in resource table at the written file.
    void UseBuiltResources()
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildDefaultResources(bytes));
        g_ResourcePath = testing::TempDir() + "vorla-builtin-skin-resources";
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is complete on disk before anything is loaded from it.
        std::ofstream(g_ResourcePath, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.Clear();
        // The resolver is in place before the table is filled again, so the new entries lead to
        // the written file.
        resources.SetResolver(&ResolveBuiltResource);
        InitializeBuiltinResources();
    }

    MonoBehaviourServices m_Services;
    BuiltObject m_Scripting;
    std::optional<TestSetup::PersistentManager> m_Persistent;
};

TEST_F(BuiltinSkin, LoadsAsTheDefaultSkinWithItsTwentyNamedStyles)
{
    UseBuiltResources();
    // The script asset comes first, so that the skin is bound to its class when its fields are read.
    ASSERT_NE(DereferenceInstanceID(GetBuiltinResourceManager().GetResourceInstanceID(MonoScript::kClassID, "GUISkin")),
              nullptr);

    using GetDefaultSkin = ScriptingObjectPtr(int32_t);
    // The call is found by its managed name, the way script code reaches it, so this also checks
    // that it was registered. The lookup yields an untyped address, and the signature in the cast
    // has to match the real function.
    auto* getDefaultSkin = reinterpret_cast<GetDefaultSkin*>(
        Managed::ResolveInternalCall("VorlaEngine.GUIUtility::Internal_GetDefaultSkin"));
    ASSERT_NE(getDefaultSkin, nullptr);
    auto* skin = reinterpret_cast<VorlaEngine::GUISkin*>(getDefaultSkin(0));
    ASSERT_NE(skin, nullptr);
    auto* behaviour = dynamic_cast<MonoBehaviour*>(GetDefaultGUISkin(0));
    ASSERT_NE(behaviour, nullptr);
    // The script object returned by the internal call and the native behaviour must be two sides
    // of one skin, not two loaded copies.
    EXPECT_EQ(behaviour->GetInstance(), reinterpret_cast<ScriptingObjectPtr>(skin));
    EXPECT_EQ(std::string(behaviour->GetName()), kBuiltinSkinName);

    for (int i = 0; i < VorlaEngine::GUISkin::kBuiltinStyleCount; ++i)
    {
        SCOPED_TRACE(VorlaEngine::kGUISkinBuiltinStyleNames[i]);
        VorlaEngine::GUIStyle* style = skin->GetBuiltinStyle(i);
        ASSERT_NE(style, nullptr);
        // A managed style only points at its native record, and the name and backgrounds are read
        // from that record.
        auto* value = static_cast<GUIStyleValue*>(style->m_Ptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::string(value->name.c_str()), VorlaEngine::kGUISkinBuiltinStyleNames[i]);
    }

    // Backgrounds lead to the skin's textures in the same file; the settings keep their defaults.
    const auto backgroundName = [&](int styleIndex, int state)
    {
        auto* value = static_cast<GUIStyleValue*>(skin->GetBuiltinStyle(styleIndex)->m_Ptr);
        auto* texture = dynamic_cast<Texture2D*>(DereferenceInstanceID(value->states[state].background.instanceID));
        return texture != nullptr ? std::string(texture->GetName()) : std::string("<none>");
    };
    // The first number picks the style and the second its state. Styles 1, 2 and 3 are the button,
    // the toggle and the label; state 0 is the normal look, 1 the hover and 4 the switched-on one.
    EXPECT_EQ(backgroundName(1, 0), "GameSkin/button.png");
    EXPECT_EQ(backgroundName(1, 1), "GameSkin/button hover.png");
    EXPECT_EQ(backgroundName(2, 4), "GameSkin/toggle on.png");
    EXPECT_EQ(backgroundName(3, 0), "<none>") << "labels have no background";
    const auto* thumb = static_cast<GUIStyleValue*>(skin->m_horizontalSliderThumb->m_Ptr);
    EXPECT_EQ(thumb->fixedWidth, 10.0F);
    EXPECT_FALSE(thumb->stretchWidth);
    ASSERT_NE(skin->m_Settings, nullptr);
    EXPECT_EQ(skin->m_Settings->m_CursorFlashSpeed, -1.0F);
    EXPECT_TRUE(skin->m_Settings->m_DoubleClickSelectsWord);

    // The styles' records go now: this process never collects the script objects.
    for (int i = 0; i < VorlaEngine::GUISkin::kBuiltinStyleCount; ++i)
    {
        // Frees the native record behind each style. This has to stay the last step, since
        // pointers taken earlier, such as the slider thumb's, lead into these records.
        VorlaEngine::GUIStyle::Finalize(reinterpret_cast<Managed::Object*>(skin->GetBuiltinStyle(i)));
    }
}
} // namespace
