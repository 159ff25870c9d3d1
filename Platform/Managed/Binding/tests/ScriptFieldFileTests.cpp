// Script behaviours with their script fields written to a serialized file and read back through
// the persistent manager, from the current class's layout and from an older class's.
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileDump.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Managed::ClassBuilder;
using ScriptingTest::ToScripting;

// The asset a loadout refers to.
class Preset : public ScriptingTest::MonoBehaviour
{
public:
    // A plain number that a test sets before writing and compares after loading. A value such as
    // 23 shows that the fields came from the file and were not left at what a new instance holds.
    int32_t m_Power;
};

// Derives from Managed::Object and not from an engine object, and its class is registered as
// serializable. Its fields are therefore written inline under m_Slot in the owner's data, not as a
// reference to another object in the file.
struct Slot : Managed::Object
{
    int32_t m_Ammo;
    Managed::String* m_Label;
};

// The current loadout. Its fields cover the kinds of value the round trip follows: bool, int,
// float, string, array, list, nested serializable object and a reference to another behaviour.
class LoadoutB : public ScriptingTest::MonoBehaviour
{
public:
    bool m_Active;
    int32_t m_Count;
    float m_Speed;
    Managed::String* m_Title;
    Managed::ArrayOf<int32_t>* m_Levels;
    Managed::List<Managed::String*>* m_Tags;
    Slot* m_Slot;
    Preset* m_Preset;
    // LoadoutA has no field of this name, so a file written by that class holds no value for it
    // and what the constructor put here survives the read.
    int32_t m_Added;

    // Registered below as the managed constructor. It runs when the instance is built, before the
    // stored fields are read, so 42 remains only if the file has no m_Added; a stored 5 replaces
    // it.
    void Construct() { m_Added = 42; }
};

// An older version of the loadout: the count was a short, the speed an int, the title an int, and
// a field that is gone now.
class LoadoutA : public ScriptingTest::MonoBehaviour
{
public:
    bool m_Active;
    // Same name as in LoadoutB but half the width, so a stored -5 has to be widened to int32_t
    // with its sign kept.
    int16_t m_Count;
    int32_t m_Speed;
    // LoadoutB has a string under this name, so the stored type and the wanted type have nothing
    // in common but the name.
    int32_t m_Title;
    // No field of LoadoutB matches this name, so the stored 9 has no target when the file is read.
    int32_t m_Removed;
};

constexpr const char* kGame = "Assembly-CSharp.dll";

// Registration runs during static initialization, before a test body starts. The returned pointer
// is what the tests hand to CreateMonoScriptForClass and compare with GetClass(). Each Field call
// ties a member to the name under which it is stored.
Managed::Class* const s_Preset = ClassBuilder<Preset>(kGame, "Game", "Preset")
                                     .Parent<ScriptingTest::MonoBehaviour>()
                                     .Field<&Preset::m_Power>("m_Power")
                                     .Register();
// There is no Parent call, since Slot is no behaviour. Serializable() is what lets its fields be
// stored inside the object that holds it.
Managed::Class* const s_Slot = ClassBuilder<Slot>(kGame, "Game", "Slot")
                                   .Serializable()
                                   .Field<&Slot::m_Ammo>("m_Ammo")
                                   .Field<&Slot::m_Label>("m_Label")
                                   .Register();
// Statics of one source file are initialized in order, so Preset and Slot are already registered
// when this class, which has fields of both types, is built. The order of the Field calls is also
// the order of the script fields in the stored tree.
Managed::Class* const s_LoadoutB = ClassBuilder<LoadoutB>(kGame, "Game", "LoadoutB")
                                       .Parent<ScriptingTest::MonoBehaviour>()
                                       .Field<&LoadoutB::m_Active>("m_Active")
                                       .Field<&LoadoutB::m_Count>("m_Count")
                                       .Field<&LoadoutB::m_Speed>("m_Speed")
                                       .Field<&LoadoutB::m_Title>("m_Title")
                                       .Field<&LoadoutB::m_Levels>("m_Levels")
                                       .Field<&LoadoutB::m_Tags>("m_Tags")
                                       .Field<&LoadoutB::m_Slot>("m_Slot")
                                       .Field<&LoadoutB::m_Preset>("m_Preset")
                                       .Field<&LoadoutB::m_Added>("m_Added")
                                       .Constructor<&LoadoutB::Construct>()
                                       .Register();
// The class name is as long as LoadoutB and differs only in its last letter. The older-class test
// depends on that, because it changes the name inside finished file bytes without moving anything.
Managed::Class* const s_LoadoutA = ClassBuilder<LoadoutA>(kGame, "Game", "LoadoutA")
                                       .Parent<ScriptingTest::MonoBehaviour>()
                                       .Field<&LoadoutA::m_Active>("m_Active")
                                       .Field<&LoadoutA::m_Count>("m_Count")
                                       .Field<&LoadoutA::m_Speed>("m_Speed")
                                       .Field<&LoadoutA::m_Title>("m_Title")
                                       .Field<&LoadoutA::m_Removed>("m_Removed")
                                       .Register();

// ScriptingStringPtr and Managed::String* are two types for the same object, so a cast is enough
// to put a string made through the engine's API into a managed field.
Managed::String* Text(const char* text)
{
    return reinterpret_cast<Managed::String*>(NewScriptingString(text));
}

// Null becomes "<null>", so a comparison can tell a missing string from an empty one and a failure
// prints something readable.
std::string FromText(Managed::String* text)
{
    // The std::string is built within the return expression, so the characters behind c_str() are
    // copied before the temporary engine string goes away.
    return text != nullptr ? ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(text)).c_str()
                           : "<null>";
}

// Views a behaviour's managed instance as its C++ type. The cast is unchecked: T must be the type
// registered for the behaviour's script, and the instance must exist.
template <class T>
T& InstanceOf(MonoBehaviour& behaviour)
{
    return *reinterpret_cast<T*>(behaviour.GetInstance());
}

// Callback for GenerateTypeTree, which knows the object only as void*. The object's own transfer
// function then fills in the tree.
void DescribeObject(void* object, TypeTreeTransfer& transfer)
{
    static_cast<Object*>(object)->Transfer_TypeTree(transfer);
}

// Gives each test its own persistent manager with script field serialization installed. The
// fixture cleans up services and files only; the tests themselves delete the objects they make or
// load.
class ScriptFieldFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the field serialization is installed, so that TearDown can put the
        // services back as they were.
        m_Services = GetMonoBehaviourServices();
        // The set is built from the common classes of the current scripting manager, so a manager
        // has to be loaded before this fixture runs.
        SetScriptSerializationClasses(
            MakeScriptSerializationClasses(GetScriptingManager().GetCommonClasses(), nullptr));
        InstallScriptFieldSerialization();
        m_Persistent.emplace();
    }

    void TearDown() override
    {
        // The persistent manager is destroyed before the files are removed, so it does not outlive
        // the files it read from.
        m_Persistent.reset();
        SetMonoBehaviourServices(m_Services);
        for (const std::string& path : m_Paths)
        {
            DeleteFileOrDirectory(path.c_str());
        }
    }

    // Makes a behaviour that belongs to no game object. SetScript builds the managed instance, so
    // the caller can set fields through InstanceOf right away. The caller deletes the behaviour
    // with DeleteObjectNow.
    MonoBehaviour& MakeBehaviour(MonoScript& script)
    {
        auto* behaviour =
            static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
        behaviour->SetScript(script.GetInstanceID());
        // EXPECT and not ASSERT: the fatal macros return without a value and do not compile in a
        // function that returns a reference.
        EXPECT_NE(behaviour->GetInstance(), nullptr);
        return *behaviour;
    }

    // The path is recorded when it is handed out, not when it is written, so TearDown covers it
    // even if the test stops early. It is returned by value because a later push_back may move the
    // strings held in the vector.
    std::string TempPath(const char* name)
    {
        m_Paths.push_back(testing::TempDir() + name);
        return m_Paths.back();
    }

    // Turns a path and an object's number within that file into the instance id used at run time.
    // The same pair leads to the same id, which is how a test loads an object and later finds it
    // again with FindLoadedObject.
    static InstanceID IDOf(const std::string& path, int64_t localID)
    {
        return GetPersistentManager().GetInstanceIDForPathAndLocalID(path.c_str(), localID);
    }

    // Loads the script asset first, so that the behaviour is bound to it before its fields are read.
    static MonoBehaviour* LoadBehaviour(const std::string& path, int64_t scriptLocalID, int64_t localID)
    {
        EXPECT_NE(GetPersistentManager().LoadObject(IDOf(path, scriptLocalID)), nullptr);
        // The cast gives null both for a failed load and for an object that is no behaviour, so
        // callers have a single pointer to check.
        return dynamic_cast<MonoBehaviour*>(GetPersistentManager().LoadObject(IDOf(path, localID)));
    }

    MonoBehaviourServices m_Services;
    // Optional so that SetUp and TearDown decide when the manager is constructed and destroyed,
    // relative to the other steps there.
    std::optional<TestSetup::PersistentManager> m_Persistent;
    std::vector<std::string> m_Paths;
};

// Opens the file apart from the persistent manager, so that a test can look at the stored type
// trees themselves. Returns null if the file is empty, cannot be read or is not accepted as a
// serialized file.
SerializedFilePtr OpenFile(const std::string& path)
{
    std::vector<uint8_t> bytes(GetFileLength(path.c_str()));
    // The empty case is tested first, since an empty vector has no storage for the read to fill.
    if (bytes.empty() || !ReadFromFile(path.c_str(), bytes.data(), 0, bytes.size()))
    {
        return nullptr;
    }
    SerializedFilePtr file(new SerializedFile());
    if (!file->InitWithReader(std::make_unique<MemoryCacherRead>(bytes, 256, "written"), nullptr, 0))
    {
        return nullptr;
    }
    return file;
}

// Lists the direct children of a node in tree order, for example "m_Count:int". Nodes further
// down, such as the fields inside m_Slot or the elements of a vector, are not visited.
std::vector<std::string> ChildFields(TypeNodeCursor node)
{
    std::vector<std::string> fields;
    for (TypeNodeCursor child = node.FirstChild(); child; child = child.NextSibling())
    {
        fields.push_back(std::string(child.FieldName()) + ":" + child.TypeName());
    }
    return fields;
}
} // namespace

// Round trip: two behaviours are filled in, written with their scripts and deleted, then loaded
// from the file and compared. The expected values are the same in both passes, whichever reader
// does the work.
TEST_F(ScriptFieldFileTest, CurrentClassReadsBackEveryFieldWithOrWithoutStoredTrees)
{
    // Without trees the file is read with the binary read; with them the stored tree is the one the
    // class generates, and script types are always read with the checked read, which finds every field.
    for (bool withTrees : {true, false})
    {
        SCOPED_TRACE(withTrees ? "with type trees" : "without type trees");
        MonoScript* loadoutScript = CreateMonoScriptForClass(ToScripting(s_LoadoutB));
        MonoScript* presetScript = CreateMonoScriptForClass(ToScripting(s_Preset));
        MonoBehaviour& preset = MakeBehaviour(*presetScript);
        InstanceOf<Preset>(preset).m_Power = 11;
        MonoBehaviour& loadout = MakeBehaviour(*loadoutScript);
        auto& source = InstanceOf<LoadoutB>(loadout);
        source.m_Active = true;
        source.m_Count = -3;
        source.m_Speed = 2.5F;
        source.m_Title = Text("scout");
        source.m_Levels =
            reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 3));
        // Fills in 10, 20 and 30, so a wrong order or a repeated element shows in the comparison
        // after loading.
        for (int32_t i = 0; i < 3; ++i)
        {
            (*source.m_Levels)[i] = 10 * (i + 1);
        }
        source.m_Tags = Managed::NewList<Managed::String*>();
        source.m_Tags->Add(Text("red"));
        source.m_Tags->Add(Text("fast"));
        source.m_Slot = reinterpret_cast<Slot*>(NewScriptingObject(ToScripting(s_Slot)));
        source.m_Slot->m_Ammo = 6;
        source.m_Slot->m_Label = Text("pistol");
        // The managed field holds the other behaviour's script instance. The file stores it as a
        // reference to the behaviour that owns the instance, which the dump below shows as file 0,
        // path 3.
        source.m_Preset = reinterpret_cast<Preset*>(preset.GetInstance());
        // Different from the constructor's 42, so reading 5 proves that the value came from the
        // file.
        source.m_Added = 5;

        SerializedFileWriter writer(withTrees);
        // The first argument is the object's local id in the file. The scripts take 1 and 2 and
        // the behaviours 3 and 4; the loads, the tree look-up and the dump below use these
        // numbers.
        ASSERT_TRUE(writer.AddObject(1, *loadoutScript));
        ASSERT_TRUE(writer.AddObject(2, *presetScript));
        // A script type names the script by file and local id: {0, 2} is object 2 of this same
        // file, the Preset script. The loadout uses {0, 1} in the same way.
        ASSERT_TRUE(writer.AddObject(3, preset, writer.AddScriptType(SerializedScriptType{0, 2})));
        ASSERT_TRUE(writer.AddObject(4, loadout, writer.AddScriptType(SerializedScriptType{0, 1})));
        // Each pass has its own file name. The persistent manager derives instance ids from path
        // and local id, so a shared name would bring back the ids of the pass before.
        const std::string path = TempPath(withTrees ? "script_fields_trees" : "script_fields_plain");
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        // Everything written is deleted before loading, so the values read below cannot come from
        // objects still in memory. The behaviours go before the scripts they are bound to.
        DeleteObjectNow(&loadout);
        DeleteObjectNow(&preset);
        DeleteObjectNow(loadoutScript);
        DeleteObjectNow(presetScript);

        // The referenced behaviour is loaded first, as a scene load reads the file in local-id order.
        ASSERT_NE(LoadBehaviour(path, 2, 3), nullptr);
        MonoBehaviour* loaded = LoadBehaviour(path, 1, 4);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->GetInstance(), nullptr);
        auto& read = InstanceOf<LoadoutB>(*loaded);
        EXPECT_TRUE(read.m_Active);
        EXPECT_EQ(read.m_Count, -3);
        EXPECT_FLOAT_EQ(read.m_Speed, 2.5F);
        EXPECT_EQ(FromText(read.m_Title), "scout");
        ASSERT_NE(read.m_Levels, nullptr);
        EXPECT_EQ(std::vector<int32_t>(read.m_Levels->Elements(), read.m_Levels->Elements() + read.m_Levels->Length()),
                  (std::vector<int32_t>{10, 20, 30}));
        ASSERT_NE(read.m_Tags, nullptr);
        ASSERT_EQ(read.m_Tags->Count(), 2);
        EXPECT_EQ(FromText((*read.m_Tags)[0]), "red");
        EXPECT_EQ(FromText((*read.m_Tags)[1]), "fast");
        ASSERT_NE(read.m_Slot, nullptr);
        EXPECT_EQ(read.m_Slot->m_Ammo, 6);
        EXPECT_EQ(FromText(read.m_Slot->m_Label), "pistol");
        EXPECT_EQ(read.m_Added, 5);
        // The reference leads to the other behaviour of the file, loaded with its own fields.
        auto* target = dynamic_cast<MonoBehaviour*>(FindLoadedObject(IDOf(path, 3)));
        ASSERT_NE(target, nullptr);
        // Compared by identity: the field must hold the very instance of the loaded behaviour, not
        // another object with equal contents.
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(read.m_Preset), target->GetInstance());
        EXPECT_EQ(InstanceOf<Preset>(*target).m_Power, 11);

        if (withTrees)
        {
            // The stored tree holds the script fields after the behaviour's own and equals the tree the
            // loaded behaviour generates for the reader's layout comparison.
            SerializedFilePtr file = OpenFile(path);
            ASSERT_NE(file, nullptr);
            const TypeTree* stored = file->GetTypeTreeOfObject(4);
            ASSERT_NE(stored, nullptr);
            // The first four entries are the behaviour's own, the rest follow LoadoutB's
            // registration order. A bool is stored as UInt8, an array and a list both as vector,
            // and a reference to a script class has a $ before the class name.
            EXPECT_EQ(ChildFields(stored->Root()),
                      (std::vector<std::string>{
                          "m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Script:PPtr<MonoScript>",
                          "m_Name:string", "m_Active:UInt8", "m_Count:int", "m_Speed:float", "m_Title:string",
                          "m_Levels:vector", "m_Tags:vector", "m_Slot:Slot", "m_Preset:PPtr<$Preset>", "m_Added:int"}));
            TypeTree generated;
            // Generated from the loaded behaviour and not from an empty one, because its bound
            // class supplies the script fields.
            GenerateTypeTree(generated, kSerializeForComparison, loaded, 0, DescribeObject);
            EXPECT_TRUE(TypeTreesEqual(stored->Root(), generated.Root()));

            // The dumper walks the stored tree, so it shows the script fields with their values.
            std::string dump;
            DumpSerializedFile(*file, dump);
            // The searches below start at this heading, so a match cannot come from an object
            // dumped earlier, such as the Preset with local id 3.
            const size_t object = dump.find("object 4:");
            ASSERT_NE(object, std::string::npos) << dump;
            for (const char* line : {"int m_Count = -3", "float m_Speed = 2.5", "string m_Title = \"scout\"",
                                     "string data = \"fast\"", "int m_Ammo = 6", "string m_Label = \"pistol\"",
                                     "PPtr<$Preset> m_Preset = file 0, path 3", "int m_Added = 5"})
            {
                EXPECT_NE(dump.find(line, object), std::string::npos) << line;
            }
        }

        // All four loaded objects leave memory before the next pass. The scripts were loaded
        // inside LoadBehaviour, which returns only the behaviour, so they are found again by id.
        DeleteObjectNow(loaded);
        DeleteObjectNow(target);
        DeleteObjectNow(FindLoadedObject(IDOf(path, 1)));
        DeleteObjectNow(FindLoadedObject(IDOf(path, 2)));
    }
}

// The file has LoadoutA's layout but names LoadoutB, so fields are matched by name: -5 goes from
// short to int, 7 from int to float, m_Removed finds no target and m_Added no source.
TEST_F(ScriptFieldFileTest, OlderStoredTreeTakesTheCheckedReadWithItsConversions)
{
    // Written by the older class; then the script asset is renamed to the current class, as when
    // the script changed between builds.
    MonoScript* oldScript = CreateMonoScriptForClass(ToScripting(s_LoadoutA));
    MonoBehaviour& old = MakeBehaviour(*oldScript);
    auto& source = InstanceOf<LoadoutA>(old);
    source.m_Active = true;
    source.m_Count = -5;
    source.m_Speed = 7;
    source.m_Title = 99;
    source.m_Removed = 9;
    // The default writer stores type trees. The conversions need them to know the older layout,
    // and so does the comparison at the end.
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.AddObject(1, *oldScript));
    ASSERT_TRUE(writer.AddObject(2, old, writer.AddScriptType(SerializedScriptType{0, 1})));
    std::vector<uint8_t> bytes;
    // Written to memory first, so that the class name can be changed before the bytes become a
    // file.
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    DeleteObjectNow(&old);
    DeleteObjectNow(oldScript);

    const std::string before = "LoadoutA";
    // Counts the changed names. Zero would mean that the file still names the older class and that
    // the rest of the test checks nothing.
    size_t renamed = 0;
    // The search resumes at the match itself. It still moves on, because the changed bytes no
    // longer spell the name looked for. Index 7 is the last letter of "LoadoutA", and replacing
    // one byte by one keeps the offsets and sizes in the file valid.
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), before.begin(), before.end())) != bytes.end();)
    {
        *(at + 7) = 'B';
        ++renamed;
    }
    ASSERT_GT(renamed, 0u);
    const std::string path = TempPath("script_fields_older");
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));

    MonoBehaviour* loaded = LoadBehaviour(path, 1, 2);
    ASSERT_NE(loaded, nullptr);
    // Shows that the rename took effect: the behaviour is bound to the current class although the
    // older one wrote its data.
    ASSERT_EQ(loaded->GetClass(), ToScripting(s_LoadoutB));
    auto& read = InstanceOf<LoadoutB>(*loaded);
    EXPECT_TRUE(read.m_Active);
    EXPECT_EQ(read.m_Count, -5);      // stored as SInt16
    EXPECT_FLOAT_EQ(read.m_Speed, 7); // stored as int
    // A stored int is not turned into text, so nothing of 99 shows in the string field.
    EXPECT_EQ(FromText(read.m_Title), "");
    EXPECT_EQ(read.m_Added, 42); // not in the file: the constructor's value
    // The stored tree has no m_Levels, so the field stays null as construction left it; the read
    // does not put an empty array there.
    EXPECT_EQ(read.m_Levels, nullptr);

    // The conversions above come from the checked read; the stored tree is not the generated one.
    SerializedFilePtr file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    TypeTree generated;
    GenerateTypeTree(generated, kSerializeForComparison, loaded, 0, DescribeObject);
    EXPECT_FALSE(TypeTreesEqual(file->GetTypeTreeOfObject(2)->Root(), generated.Root()));

    DeleteObjectNow(loaded);
    DeleteObjectNow(FindLoadedObject(IDOf(path, 1)));
}

// SetScript has to give the behaviour its class and instance whether or not the script asset is in
// memory, and nothing may be logged in either case.
TEST_F(ScriptFieldFileTest, FreshBehaviourGivenAScriptFromAFileBuildsItsInstanceWithoutWarning)
{
    // The script loaded before, or loaded by the behaviour's own look-up.
    for (bool loadedFirst : {false, true})
    {
        SCOPED_TRACE(loadedFirst ? "script loaded first" : "script loaded by SetScript");
        MonoScript* script = CreateMonoScriptForClass(ToScripting(s_Preset));
        SerializedFileWriter writer;
        ASSERT_TRUE(writer.AddObject(1, *script));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        DeleteObjectNow(script);
        const std::string path = TempPath(loadedFirst ? "script_asset_loaded" : "script_asset_on_demand");
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));

        const InstanceID scriptID = IDOf(path, 1);
        if (loadedFirst)
        {
            ASSERT_NE(GetPersistentManager().LoadObject(scriptID), nullptr);
        }
        // Capturing starts after the optional load, so only what is logged from the creation of
        // the behaviour onwards counts.
        ScriptingTest::LogCapture capture;
        auto* behaviour =
            static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
        behaviour->SetScript(scriptID);
        EXPECT_NE(behaviour->GetInstance(), nullptr);
        EXPECT_EQ(behaviour->GetClass(), ToScripting(s_Preset));
        // Each captured entry becomes a failure of its own that carries the message, so the test
        // output shows what was logged.
        for (const ScriptingTest::CapturedLog& entry : capture.Entries())
        {
            ADD_FAILURE() << "reported: " << entry.message;
        }
        DeleteObjectNow(behaviour);
        DeleteObjectNow(FindLoadedObject(scriptID));
    }
}

// Setting the id that the behaviour already refers to must still bind it. Returning early because
// the id is unchanged would leave the behaviour without class and instance.
TEST_F(ScriptFieldFileTest, BehaviourReadBeforeItsScriptBindsWhenTheSameScriptIsSet)
{
    MonoScript* script = CreateMonoScriptForClass(ToScripting(s_Preset));
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.AddObject(1, *script));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    DeleteObjectNow(script);
    const std::string path = TempPath("script_asset_after_behaviour");
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
    const InstanceID scriptID = IDOf(path, 1);

    // Read before its script: the reference stays, with no class and no instance.
    auto* behaviour = static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    // The id is given but no script object, which leaves the behaviour as a read does whose script
    // is not available yet.
    BindScriptOfLoadedBehaviour(*behaviour, scriptID, nullptr);
    ASSERT_EQ(behaviour->GetInstance(), nullptr);

    ScriptingTest::LogCapture capture;
    behaviour->SetScript(scriptID);
    EXPECT_EQ(behaviour->GetClass(), ToScripting(s_Preset));
    EXPECT_NE(behaviour->GetInstance(), nullptr);
    for (const ScriptingTest::CapturedLog& entry : capture.Entries())
    {
        ADD_FAILURE() << "reported: " << entry.message;
    }
    DeleteObjectNow(behaviour);
    DeleteObjectNow(FindLoadedObject(scriptID));
}

// Only the behaviour is requested. Its script has to be loaded on the way and before the fields,
// since the script's class decides which fields there are to read.
TEST_F(ScriptFieldFileTest, BehaviourLoadedAloneReadsItsScriptFirstAndGetsItsInstanceAndFields)
{
    MonoScript* script = CreateMonoScriptForClass(ToScripting(s_Preset));
    MonoBehaviour& preset = MakeBehaviour(*script);
    InstanceOf<Preset>(preset).m_Power = 23;
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.AddObject(1, *script));
    ASSERT_TRUE(writer.AddObject(2, preset, writer.AddScriptType(SerializedScriptType{0, 1})));
    const std::string path = TempPath("behaviour_loaded_alone");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    DeleteObjectNow(&preset);
    DeleteObjectNow(script);

    // As a built-in resource is dereferenced: nothing of its file is loaded yet.
    ScriptingTest::LogCapture capture;
    auto* loaded = dynamic_cast<MonoBehaviour*>(GetPersistentManager().LoadObject(IDOf(path, 2)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetClass(), ToScripting(s_Preset));
    ASSERT_NE(loaded->GetInstance(), nullptr);
    EXPECT_EQ(InstanceOf<Preset>(*loaded).m_Power, 23);
    // The test did not ask for the script itself, so finding it in memory shows that loading the
    // behaviour brought it in.
    EXPECT_NE(FindLoadedObject(IDOf(path, 1)), nullptr);
    for (const ScriptingTest::CapturedLog& entry : capture.Entries())
    {
        ADD_FAILURE() << "reported: " << entry.message;
    }
    DeleteObjectNow(loaded);
    DeleteObjectNow(FindLoadedObject(IDOf(path, 1)));
}

// Differs from the test above in the state of the script: it has been read but not finished when
// the behaviour needs its class. The stored 17 can reach m_Power only if the class is known by
// then.
TEST_F(ScriptFieldFileTest, BehaviourReadAfterItsScriptInOneLoadGetsItsInstanceAndFields)
{
    MonoScript* script = CreateMonoScriptForClass(ToScripting(s_Preset));
    MonoBehaviour& preset = MakeBehaviour(*script);
    InstanceOf<Preset>(preset).m_Power = 17;
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.AddObject(1, *script));
    ASSERT_TRUE(writer.AddObject(2, preset, writer.AddScriptType(SerializedScriptType{0, 1})));
    const std::string path = TempPath("script_and_behaviour");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    DeleteObjectNow(&preset);
    DeleteObjectNow(script);

    // As a scene loads: the script is read first (local-id order) and waits for its after-load
    // step while the behaviour is read.
    ScriptingTest::LogCapture capture;
    // ReadObject and not LoadObject, because LoadObject would also run the after-load step and the
    // case would be lost.
    ASSERT_NE(GetPersistentManager().ReadObject(IDOf(path, 1)), nullptr);
    auto* loaded = dynamic_cast<MonoBehaviour*>(GetPersistentManager().LoadObject(IDOf(path, 2)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetClass(), ToScripting(s_Preset));
    ASSERT_NE(loaded->GetInstance(), nullptr);
    EXPECT_EQ(InstanceOf<Preset>(*loaded).m_Power, 17);
    for (const ScriptingTest::CapturedLog& entry : capture.Entries())
    {
        ADD_FAILURE() << "reported: " << entry.message;
    }
    DeleteObjectNow(loaded);
    DeleteObjectNow(FindLoadedObject(IDOf(path, 1)));
}
