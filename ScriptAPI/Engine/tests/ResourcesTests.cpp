// Script-side Resources over a resource index made at run time, text assets and the typed copy of
// object arrays.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Managers/ResourceManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Resources;

// Loads prefabs, components and text assets by path through the script-side Resources class. The
// fixture puts a resource manager of its own into the global slot, fills it with two paths and
// restores the old one afterwards. A separate test writes the index and its target to two files
// and loads through them, so that the reference between files is resolved too. This empty script
// class gives the prefab a component that can be asked for by type.
class ResourceCrate : public VorlaEngine::MonoBehaviour
{
};

// Registered during static initialisation, so the class exists before a fixture adds it to a game
// object.
Managed::Class* const s_ResourceCrate = Managed::ClassBuilder<ResourceCrate>("Assembly-CSharp.dll", "", "ResourceCrate")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Register();

class ScriptResources : public testing::Test
{
protected:
    void SetUp() override
    {
        // The behaviour call services are installed first, ahead of the script component that is
        // added below.
        InstallScriptBehaviourCallServices();
        // Resources finds its index through the manager slot, so the current manager is remembered
        // and replaced for the length of one test.
        m_Saved = GetManagerBySlot(kResourceManagerSlot);
        m_Resources = static_cast<ResourceManager*>(CreateManagerFromCode(kResourceManagerSlot));
        SetManagerBySlot(kResourceManagerSlot, m_Resources);
        m_Prefab = &NewGameObjectWithComponents("Crate", true, 0, "Transform", nullptr);
        EngineString error;
        // The native class is MonoBehaviour for any script component; the script class passed
        // beside it says which one to create.
        m_Crate = AddComponentWithRequirements(*m_Prefab, ::MonoBehaviour::kClassID,
                                               reinterpret_cast<ScriptingClassPtr>(s_ResourceCrate), error);
        ASSERT_NE(m_Crate, nullptr) << error.c_str();
        m_Text = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemDefault));
        // The explicit length of 16 (9 + 1 + 6) keeps the bytes after the embedded zero. Without
        // it the string would end at the zero and the truncation test would prove nothing.
        m_Text->SetScript(EngineString("level one\0hidden", 16));
        // Paths are entered in lower case; the tests ask for them in mixed case.
        m_Resources->AddPath("prefabs/crate", m_Prefab->GetInstanceID());
        m_Resources->AddPath("levels/one", m_Text->GetInstanceID());
    }

    void TearDown() override
    {
        // The slot is restored before the manager is deleted, so it never points at a deleted
        // object. The crate component needs no deletion of its own, as it goes with its game
        // object.
        SetManagerBySlot(kResourceManagerSlot, m_Saved);
        DestroyGameObject(*m_Prefab);
        DeleteObjectNow(m_Text);
        DeleteObjectNow(m_Resources);
    }

    static Managed::TypeObject* TypeOfClass(Managed::Class* klass) { return VorlaEngine::Object::TypeOf(klass); }

    GameManager* m_Saved = nullptr;
    ResourceManager* m_Resources = nullptr;
    Vorla::GameObject* m_Prefab = nullptr;
    Vorla::Component* m_Crate = nullptr;
    TextAsset* m_Text = nullptr;
};

TEST_F(ScriptResources, PathsIgnoreCaseAndAComponentTypeGivesThePrefabsComponent)
{
    auto* prefab = Resources::Load(Managed::NewString("Prefabs/CRATE"));
    // Pointers can be compared because a native object keeps one wrapper, which
    // GetOrCreateScriptingWrapper returns again.
    EXPECT_EQ(prefab, reinterpret_cast<VorlaEngine::Object*>(GetOrCreateScriptingWrapper(m_Prefab)));
    // Asking for a component type at a prefab's path gives the component on that prefab, not the
    // game object stored under the path.
    EXPECT_EQ(Resources::Load(Managed::NewString("prefabs/crate"), TypeOfClass(s_ResourceCrate)),
              reinterpret_cast<VorlaEngine::Object*>(GetOrCreateScriptingWrapper(m_Crate)));
    EXPECT_EQ(Resources::Load<VorlaEngine::GameObject>(Managed::NewString("Prefabs/Crate")),
              reinterpret_cast<VorlaEngine::GameObject*>(prefab));
    // A path that exists but holds another type gives null, just like a path that is missing. A
    // null type, in contrast, raises.
    EXPECT_EQ(Resources::Load<VorlaEngine::TextAsset>(Managed::NewString("prefabs/crate")), nullptr);
    EXPECT_EQ(Resources::Load(Managed::NewString("prefabs/missing")), nullptr);
    EXPECT_EQ(RaisedBy([] { Resources::Load(Managed::NewString("prefabs/crate"), nullptr); }),
              "System.NullReferenceException: (null)");
}

TEST_F(ScriptResources, TextStopsAtTheFirstZeroByte)
{
    auto* text = Resources::Load<VorlaEngine::TextAsset>(Managed::NewString("Levels/One"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(text->get_text()), "level one");
    EXPECT_EQ(Text(text->ToString()), "level one");
    // Allocated directly, this text asset has no native object behind it, so reading its text
    // raises.
    auto* orphan =
        reinterpret_cast<VorlaEngine::TextAsset*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::TextAsset>()));
    EXPECT_EQ(RaisedBy([&] { orphan->get_text(); }), "System.NullReferenceException: ");
}

TEST_F(ScriptResources, ConvertingObjectArraysChecksEveryElement)
{
    // A null array converts to null rather than to an empty array.
    EXPECT_EQ(Resources::ConvertObjects<VorlaEngine::GameObject>(nullptr), nullptr);
    // Only element 0 is filled. The null in element 1 must pass the conversion, and the result
    // keeps the length of 2.
    auto* raw = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Object*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Object>(), 2));
    (*raw)[0] = Resources::Load(Managed::NewString("prefabs/crate"));
    Managed::ArrayOf<VorlaEngine::GameObject*>* typed = Resources::ConvertObjects<VorlaEngine::GameObject>(raw);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(Managed::GetArrayLength(typed), 2);
    (*raw)[1] = Resources::Load(Managed::NewString("levels/one"));
    // With a text asset in element 1 the whole conversion raises, although element 0 would still
    // fit.
    EXPECT_EQ(RaisedBy([&] { Resources::ConvertObjects<VorlaEngine::GameObject>(raw); }),
              "System.InvalidCastException: Specified cast is not valid.");
}

// A resource index stored in one file naming an object of another, as a built data folder's
// "mainData" names its script resources.
TEST(ScriptResourcesFromFiles, AnObjectOfAnotherFileIsFoundAfterTheIndexsFileWasClosed)
{
    TestSetup::PersistentManager persistent;
    const std::string folder = testing::TempDir();
    // Writes one serialized file to the temporary folder and remaps its short name to the real
    // path, so that other files can refer to it by that name alone.
    auto write = [&](SerializedFileWriter& writer, const char* name)
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        const std::string path = folder + "/resources-test-" + name;
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
        GetPersistentManager().SetPathRemap(name, path.c_str());
    };
    {
        auto* text = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemDefault));
        text->SetScript(EngineString("stored level"));
        SerializedFileWriter texts;
        // Local ID 1 is what the index entry below uses to name this text within its file.
        texts.AddObject(1, *text);
        write(texts, "texts.assets");
        auto* index = static_cast<ResourceManager*>(CreateObjectByClassID(ResourceManager::kClassID, 0, kMemDefault));
        SerializedFileWriter managers;
        FileIdentifier textsFile;
        textsFile.pathName = "texts.assets";
        // AddExternal returns the number by which this file refers to texts.assets. The entry
        // pairs that number with local ID 1, and is added before the index is handed to its
        // writer.
        index->AddPath("levels/stored", managers.AddExternal(textsFile), 1);
        managers.AddObject(1, *index);
        write(managers, "managers");
        // The originals are deleted so that what is loaded later has to come from the files.
        DeleteObjectNow(text);
        DeleteObjectNow(index);
    }

    // The index is read back by file name and local ID, and the cast confirms that it is a
    // resource manager.
    auto* read = dynamic_cast<ResourceManager*>(
        DereferenceInstanceID(GetPersistentManager().GetInstanceIDForPathAndLocalID("managers", 1)));
    ASSERT_NE(read, nullptr);
    GameManager* saved = GetManagerBySlot(kResourceManagerSlot);
    SetManagerBySlot(kResourceManagerSlot, read);
    // Start-up closes every file nothing holds open, the index's own among them.
    GetPersistentManager().UnloadUnusedStreams();
    // The text is first asked for here, after the index's file was closed, so the stored reference
    // has to open texts.assets by itself.
    auto* found = Resources::Load<VorlaEngine::TextAsset>(Managed::NewString("Levels/Stored"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Text(found->get_text()), "stored level");
    EXPECT_EQ(Resources::Load<VorlaEngine::TextAsset>(Managed::NewString("levels/missing")), nullptr);
    // The slot is restored first, because the index it points to is among the objects deleted
    // below.
    SetManagerBySlot(kResourceManagerSlot, saved);
    std::set<InstanceID> loaded;
    for (const char* name : {"managers", "texts.assets"})
    {
        // IDs from both files are gathered before anything is deleted, so no deletion can disturb
        // the listing.
        GetPersistentManager().ListLoadedIDsOfFile(name, loaded);
    }
    for (InstanceID id : loaded)
    {
        DeleteObjectNow(FindLoadedObject(id));
    }
}
} // namespace
} // namespace EngineAPITest
