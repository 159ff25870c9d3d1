/*
 * Writes small serialized files, loads them through a PathNamePersistentManager and checks the
 * objects, ids, wake order and console reports that result. The test classes describe their fields
 * in one Transfer template that serves writing, reading, remapping and type trees, and they log
 * their wakes in g_Woken. On disk, references are encoded by Ref; after a load they hold the
 * instance ids that IDOf gives for a path and local id. Loading has two stages: objects are first
 * read and queued as completed, then integration makes them findable by id and wakes them.
 * LoadObject does both, while list and whole-file loads stop after the first.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectInternals.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/IDRemapper.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/SerializedReference.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int32_t kAssetClass = 291;
constexpr int32_t kBehaviourClass = 292; // a script behaviour
constexpr int32_t kScriptClass = 293;    // a script asset
// Written into one file as an object's class, to meet a class that cannot be produced on loading.
constexpr int32_t kAbstractGameManager = 9;

struct Wake
{
    InstanceID id;
    int32_t mode;

    // Lets a whole log be compared at once, so that ids, modes and order are checked together.
    bool operator==(const Wake&) const = default;
};

// After-load steps in the order they ran; the main thread only.
std::vector<Wake> g_Woken;
// Makes every asset dereference its reference from inside its read.
bool g_DereferenceWhileReading = false;
// When set, the running asset class has a field that older files lack.
bool g_AssetHasExtraField = false;

// A stored asset: a value and one plain reference.
class TestAsset : public EditorExtension
{
public:
    explicit TestAsset(MemLabelIdentifier label)
        : EditorExtension(label)
    {
    }

    // Taken from a field instead of a constant, so that one C++ type can be written to a file
    // under different class numbers.
    int32_t ClassIDOfInstance() const override { return storedClassID; }

    // Differs from the member's initial 0, so a test can tell a field left at its reset value from
    // one that was never reset.
    void Reset() override { extra = -5; }

    void AfterRead() override { ++afterReads; }

    void AfterLoad(int32_t mode) override { g_Woken.push_back(Wake{GetInstanceID(), mode}); }

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(reference, "reference");
        // The flag changes the layout of the class. To get a file older than the class, a test
        // writes the file first and sets the flag afterwards.
        if (g_AssetHasExtraField)
        {
            transfer.Transfer(extra, "extra");
        }
        // Only reads come in here; writing, remapping and building a type tree leave
        // `dereferenced` alone. The reference has been read just above, so its id is already
        // known.
        if constexpr (kIsReadingTransfer<T>)
        {
            if (g_DereferenceWhileReading)
            {
                dereferenced = DereferenceInstanceID(reference.GetInstanceID());
            }
        }
    }

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override { Transfer(transfer); }

    void Transfer_Remap(RemapTransfer& transfer) override { Transfer(transfer); }

    void Transfer_SafeRead(SafeReadTransfer& transfer) override { transfer.TransferRoot(*this, "TestAsset"); }

    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        // Opens a root node so that the fields Transfer reports become its children; EndField has
        // to close it after the last of them.
        transfer.BeginField(CommonName::Base(), "TestAsset", this, 0);
        Transfer(transfer);
        transfer.EndField();
    }

    int32_t value = 0;
    int32_t extra = 0;
    PPtr<Object> reference;
    int afterReads = 0;
    Object* dereferenced = nullptr;
    int32_t storedClassID = kAssetClass;
};

// Differs from TestAsset only in the class it reports. The constructor sets that, so an object the
// factory makes during a load already has the script class.
class TestScript : public TestAsset
{
public:
    explicit TestScript(MemLabelIdentifier label)
        : TestAsset(label)
    {
        storedClassID = kScriptClass;
    }
};

// A script behaviour: its script field's object comes from the manager's find-or-produce, as
// script fields are read; its plain field is only an id.
class TestBehaviour : public EditorExtension
{
public:
    explicit TestBehaviour(MemLabelIdentifier label)
        : EditorExtension(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kBehaviourClass; }

    void AfterLoad(int32_t mode) override { g_Woken.push_back(Wake{GetInstanceID(), mode}); }

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(plainField, "plainField");
        transfer.Transfer(scriptField, "scriptField");
        if constexpr (kIsReadingTransfer<T>)
        {
            InstanceID id = scriptField.GetInstanceID();
            // The object returned may still have unread fields, or be in the middle of its own
            // read when two behaviours refer to each other. Only the pointer is kept here; nothing
            // in the target may be used yet. Id 0 is a null reference and is not looked up.
            scriptTarget = id != 0 ? GetPersistentManager().FindOrProduceObject(id) : nullptr;
        }
    }

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) override { Transfer(transfer); }

    void Transfer_Remap(RemapTransfer& transfer) override { Transfer(transfer); }

    void Transfer_SafeRead(SafeReadTransfer& transfer) override { transfer.TransferRoot(*this, "TestBehaviour"); }

    void Transfer_TypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginField(CommonName::Base(), "TestBehaviour", this, 0);
        Transfer(transfer);
        transfer.EndField();
    }

    PPtr<Object> plainField;
    PPtr<Object> scriptField;
    Object* scriptTarget = nullptr;
};

void RegisterTestClasses()
{
    RegisterObjectClass(kAssetClass, 18, "TestAsset", sizeof(TestAsset), &ProduceObject<TestAsset>, false);
    RegisterObjectClass(kBehaviourClass, 114, "TestBehaviour", sizeof(TestBehaviour), &ProduceObject<TestBehaviour>,
                        false);
    RegisterObjectClass(kScriptClass, 115, "TestScript", sizeof(TestScript), &ProduceObject<TestScript>, false);
}

// Registered with the engine's classes, so that the derivation table knows them.
const bool g_TestClassesHooked = []
{
    // One hook, filed under the asset class, registers all three test classes.
    RegisterClassHooks(kAssetClass, &RegisterTestClasses, nullptr, nullptr, nullptr);
    return true;
}();

// While writing, an object's reference field holds fileID x 100000 + pathID; each written object
// carries its own encoded reference as its instance id.
constexpr InstanceID Ref(int32_t fileID, int64_t pathID)
{
    // Ref(0, 50) is 50 and Ref(1, 1) is 100001. A path id must stay below 100000, or it would
    // spill into the file number when decoded.
    return fileID * 100000 + static_cast<InstanceID>(pathID);
}

// Source objects come straight from ProduceObject and are never registered, so they need the
// matching deletion call and not DeleteObjectNow.
struct UnregisteredDeleter
{
    void operator()(Object* object) const { DeleteUnregisteredObject(object); }
};

// Shared so that lists of stored objects can be written as initialiser lists.
using SourcePtr = std::shared_ptr<Object>;

// The reference is an encoded Ref, not the id of a living object. Another class number stores the
// asset as if it were of that class.
SourcePtr Asset(int32_t value, InstanceID reference = 0, int32_t classID = kAssetClass)
{
    auto* asset = static_cast<TestAsset*>(ProduceObject<TestAsset>(kMemBaseObject, 0));
    asset->value = value;
    asset->reference.SetInstanceID(reference);
    asset->storedClassID = classID;
    return SourcePtr(asset, UnregisteredDeleter());
}

// Both arguments are encoded Refs. The second fills an ordinary field; the script asset a
// behaviour is bound to is given separately, in Stored::scriptLocalID.
SourcePtr Behaviour(InstanceID plain, InstanceID script)
{
    auto* behaviour = static_cast<TestBehaviour*>(ProduceObject<TestBehaviour>(kMemBaseObject, 0));
    behaviour->plainField.SetInstanceID(plain);
    behaviour->scriptField.SetInstanceID(script);
    return SourcePtr(behaviour, UnregisteredDeleter());
}

struct Stored
{
    int64_t localID;
    SourcePtr object;
    int64_t scriptLocalID = 0; // the script asset in the same file; 0 for none
};

// File numbers in a Ref count from 1 for the externals, in the order of the list, because 0 means
// the file being written.
std::vector<uint8_t> WriteBytes(const std::vector<Stored>& objects, const std::vector<std::string>& externals = {})
{
    SerializedFileWriter writer;
    std::vector<FileIdentifier> files;
    for (const std::string& external : externals)
    {
        FileIdentifier identifier;
        identifier.pathName = external.c_str();
        writer.AddExternal(identifier);
        files.push_back(identifier);
    }
    // The writer translates references itself: objects of the file are known by their instance
    // ids, which here are their encoded in-file references, and references into other files are
    // decoded by the resolver.
    writer.SetExternalResolver(
        [files](int32_t id, FileIdentifier& file, int64_t& pathID)
        {
            // Undoes Ref: 100001 splits into file 1 and path id 1, and file 1 is files[0].
            int32_t fileID = id / 100000;
            // File 0 is refused because the resolver answers only for other files, and a number
            // past the end of the list has no file to name.
            if (fileID < 1 || static_cast<size_t>(fileID) > files.size())
            {
                return false;
            }
            file = files[fileID - 1];
            pathID = id % 100000;
            return true;
        });
    for (const Stored& stored : objects)
    {
        // The object's id becomes its own encoded reference, so Ref(0, 2) held by one object names
        // the object stored under local id 2.
        ObjectInternals::SetInstanceID(*stored.object, Ref(0, stored.localID));
        // Stays -1 for an object without a script. Otherwise the object records an index into the
        // file's script types, whose entry here points at file 0, the same file.
        int16_t scriptIndex = -1;
        if (stored.scriptLocalID != 0)
        {
            scriptIndex = writer.AddScriptType(SerializedScriptType{0, stored.scriptLocalID});
        }
        writer.AddObject(stored.localID, *stored.object, scriptIndex);
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    return bytes;
}

// Gives null both for a null object and for one of another type, so a single check after a load
// covers a failed load and a wrong class.
template <class T>
T* As(Object* object)
{
    return dynamic_cast<T*>(object);
}

struct BinderCall
{
    InstanceID behaviour;
    InstanceID script;
    // Kept beside the id to show that the script object itself was at hand when the binder ran.
    Object* scriptObject;

    bool operator==(const BinderCall&) const = default;
};

std::vector<BinderCall> g_BinderCalls;

void RecordBinding(Object& behaviour, InstanceID scriptID, Object* script)
{
    g_BinderCalls.push_back(BinderCall{behaviour.GetInstanceID(), scriptID, script});
}

class PersistentLoadTest : public testing::Test
{
protected:
    // Files are read through the asynchronous reader, which engine start-up makes.
    static void SetUpTestSuite() { AsyncReadManager::Create(); }

    // Runs after the last test's m_Manager has been destroyed, so no fixture's manager outlives
    // the reader.
    static void TearDownTestSuite() { AsyncReadManager::Destroy(); }

    void SetUp() override
    {
        g_Woken.clear();
        g_BinderCalls.clear();
        g_DereferenceWhileReading = false;
        g_AssetHasExtraField = false;
    }

    void TearDown() override
    {
        // Loaded objects live in the process-wide id map, not in m_Manager, and would still be
        // found by the next test. They are gathered into a list first, so that deleting does not
        // disturb the search.
        for (int32_t classID : {kAssetClass, kBehaviourClass, kScriptClass})
        {
            std::vector<Object*> objects;
            FindObjectsOfClass(classID, &objects, false);
            for (Object* object : objects)
            {
                DeleteObjectNow(object);
            }
        }
        // The binder is a global, so it must not stay set for tests that expect none.
        SetBehaviourScriptBinder(nullptr);
        g_AssetHasExtraField = false;
    }

    static std::string TempPath(const std::string& name) { return testing::TempDir() + "load_" + name; }

    std::string WriteFile(const std::string& name, const std::vector<Stored>& objects,
                          const std::vector<std::string>& externals = {})
    {
        std::string path = TempPath(name);
        std::vector<uint8_t> bytes = WriteBytes(objects, externals);
        EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
        return path;
    }

    // The file need not exist: the failure test asks for ids in a missing file. Asking again for
    // the same path and local id gives the same id, even after the file was unloaded.
    InstanceID IDOf(const std::string& path, int64_t localID)
    {
        return m_Manager.GetInstanceIDForPathAndLocalID(path.c_str(), localID);
    }

    PathNamePersistentManager m_Manager;
};

// For files whose objects have no script; scriptLocalID keeps its default of 0.
std::vector<Stored> Objects(const std::vector<std::pair<int64_t, SourcePtr>>& list)
{
    std::vector<Stored> stored;
    for (const auto& [localID, object] : list)
    {
        stored.push_back(Stored{localID, object});
    }
    return stored;
}

TEST_F(PersistentLoadTest, WrittenFileLoadsOnDemandAndUnloadsWithoutLeftovers)
{
    std::string path = WriteFile("assets", Objects({{1, Asset(7, Ref(0, 2))}, {2, Asset(8)}}));
    InstanceID a = IDOf(path, 1);
    InstanceID b = IDOf(path, 2);

    // Loading by id also integrates: the object is findable and has been woken once by the time
    // the call returns.
    auto* first = As<TestAsset>(m_Manager.LoadObject(a));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FindLoadedObject(a), first);
    EXPECT_EQ(first->value, 7);
    // The file stored local id 2; the read has translated it into the instance id for this path.
    EXPECT_EQ(first->reference.GetInstanceID(), b);
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(first->afterReads, 1);
    EXPECT_EQ(g_Woken, (std::vector<Wake>{{a, kAfterLoadFromFile}}));
    EXPECT_EQ(FindLoadedObject(b), nullptr) << "a plain reference is only an id until dereferenced";

    // Following the reference loads its target from the file on demand.
    auto* second = As<TestAsset>(DereferenceInstanceID(b));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, 8);

    std::set<InstanceID> loaded;
    m_Manager.ListLoadedIDsOfFile(path.c_str(), loaded);
    EXPECT_EQ(loaded, (std::set<InstanceID>{a, b}));
    // Unloading, unlike the DeleteObjectNow of the sweep test below, leaves the file free to be
    // closed as unused. The ids were copied into a set beforehand, so the loop does not walk
    // anything that unloading changes.
    for (InstanceID id : loaded)
    {
        UnloadObjectByInstanceID(id);
    }
    std::string console = CaptureReports([&] { m_Manager.UnloadUnusedStreams(); });
    EXPECT_EQ(console, "Unloading 1 Unused Serialized files (Serialized files now loaded: 0)\n");
    EXPECT_FALSE(m_Manager.IsFileOpen(path.c_str()));
    EXPECT_EQ(FindLoadedObject(a), nullptr);
    EXPECT_EQ(FindLoadedObject(b), nullptr);
    EXPECT_EQ(m_Manager.GetQueuedObjectCount(), 0u);
}

TEST_F(PersistentLoadTest, RereadRestoresStoredFieldsAndOlderLayoutsReadByTree)
{
    std::string path = WriteFile("reread", Objects({{1, Asset(7)}}));
    InstanceID id = IDOf(path, 1);

    // The running class gained a field since the file was written: the type-tree-checked read
    // fills what the file has and leaves the new field at its reset value.
    g_AssetHasExtraField = true;
    auto* asset = As<TestAsset>(m_Manager.LoadObject(id));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->value, 7);
    EXPECT_EQ(asset->extra, -5);

    // Both fields are spoiled so that the reread has to bring them back in two ways: 7 from the
    // file, and -5 from a new reset, as the file has no such field.
    asset->value = 99;
    asset->extra = 3;
    EXPECT_TRUE(m_Manager.RereadObjectFromFile(*asset));
    EXPECT_EQ(asset->value, 7);
    EXPECT_EQ(asset->extra, -5);
    // The reread runs the after-read step a second time and, as the next check shows, wakes the
    // object again.
    EXPECT_EQ(asset->afterReads, 2);
    EXPECT_EQ(g_Woken, (std::vector<Wake>{{id, kAfterLoadFromFile}, {id, kAfterLoadFromFile}}));
}

TEST_F(PersistentLoadTest, PreallocatedLoadComputesIDsAndMakesSceneObjects)
{
    std::string path =
        WriteFile("level", Objects({{1, Asset(1, Ref(0, 50))}, {7, Asset(7, Ref(0, 1))}, {50, Asset(50)}}));
    m_Manager.Lock();
    // Fixes the starting point from which the new ids are computed, so the test can expect exact
    // numbers. The remapper is touched only between Lock and Unlock.
    m_Manager.GetIDRemapper().SetHighestInstanceID(10000);
    m_Manager.Unlock();

    struct Counter
    {
        int reads = 0;
    } counter;

    float value = 0.0f;
    LoadProgress progress;
    progress.progress = &value;
    progress.weight = 0.9f;
    progress.totalCount = 3.0f;
    progress.userData = &counter;
    progress.objectRead = [](Object*, void* userData)
    {
        static_cast<Counter*>(userData)->reads++;
    };

    const int64_t locals[] = {1, 7, 50};
    InstanceID ids[3] = {};
    // A result of 0 means success; the failure test gets 1 for a missing file.
    EXPECT_EQ(m_Manager.LoadFileCompletely(path.c_str(), locals, ids, 3, true, &progress), 0);
    // Each id is 10000 + 2 x local id + 2: local 1 gives 10004, 7 gives 10016 and 50 gives 10102.
    // Gaps between local ids remain as gaps between instance ids.
    EXPECT_EQ(std::vector<InstanceID>(ids, ids + 3), (std::vector<InstanceID>{10004, 10016, 10102}));
    m_Manager.Lock();
    // The highest id moves up to the last one handed out, so that later ids start above this
    // file's range.
    EXPECT_EQ(m_Manager.GetIDRemapper().GetHighestInstanceID(), 10102);
    m_Manager.Unlock();
    // Three reads out of a total of three bring the progress to its full weight of 0.9.
    EXPECT_FLOAT_EQ(value, 0.9f);
    EXPECT_EQ(counter.reads, 3);

    // Read and completed, but not findable by id until integrated.
    EXPECT_EQ(FindLoadedObject(10004), nullptr);
    EXPECT_NE(m_Manager.FindCompletedObject(10004), nullptr);
    // Registers the completed objects in the id map and wakes them; only now can FindLoadedObject
    // see them.
    m_Manager.IntegrateAllLoadedObjects();

    auto* first = As<TestAsset>(FindLoadedObject(10004));
    auto* seventh = As<TestAsset>(FindLoadedObject(10016));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(seventh, nullptr);
    EXPECT_FALSE(first->IsPersistent());
    // Object 1 refers to object 50, which stands later in the file, and still gets its computed
    // id. Object 7 refers back to object 1 in the same way.
    EXPECT_EQ(first->reference.GetInstanceID(), 10102);
    EXPECT_EQ(seventh->reference.GetInstanceID(), 10004);
    EXPECT_EQ(g_Woken.size(), 3u);

    // The ids no longer lead back to the file.
    int32_t fileIndex = -1;
    int64_t localID = 0;
    EXPECT_FALSE(m_Manager.InstanceIDToFileAndLocalID(10004, fileIndex, localID));
}

TEST_F(PersistentLoadTest, ScriptFieldTargetIsReadAfterTheBehaviourAndWokenBeforeIt)
{
    std::vector<Stored> objects;
    // Three different links: the plain field names asset 3, the script field names asset 2, and
    // the object is bound to script asset 4.
    objects.push_back(Stored{1, Behaviour(Ref(0, 3), Ref(0, 2)), 4});
    objects.push_back(Stored{2, Asset(2)});
    objects.push_back(Stored{3, Asset(3)});
    objects.push_back(Stored{4, Asset(4, 0, kScriptClass)});
    // Its script, asset 6, is not loaded beforehand, unlike asset 4, so this behaviour covers the
    // case where binding has to bring the script in.
    objects.push_back(Stored{5, Behaviour(0, 0), 6});
    objects.push_back(Stored{6, Asset(6, 0, kScriptClass)});
    std::string path = WriteFile("behaviours", objects);
    SetBehaviourScriptBinder(&RecordBinding);

    Object* script = m_Manager.LoadObject(IDOf(path, 4));
    ASSERT_NE(script, nullptr);
    // Forgets the wake of the script itself, so that the log below holds only what loading the
    // behaviour causes.
    g_Woken.clear();

    InstanceID behaviourID = IDOf(path, 1);
    auto* behaviour = As<TestBehaviour>(m_Manager.LoadObject(behaviourID));
    ASSERT_NE(behaviour, nullptr);
    Object* target = FindLoadedObject(IDOf(path, 2));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(behaviour->scriptTarget, target);
    // The target is only produced while the behaviour is being read and gets its own fields later,
    // yet it wakes first. A behaviour can thus rely on its script field's object in its after-load
    // step.
    EXPECT_EQ(g_Woken,
              (std::vector<Wake>{{target->GetInstanceID(), kAfterLoadFromFile}, {behaviourID, kAfterLoadFromFile}}));
    EXPECT_EQ(behaviour->plainField.GetInstanceID(), IDOf(path, 3));
    // An unfollowed plain reference does not load its target.
    EXPECT_EQ(FindLoadedObject(IDOf(path, 3)), nullptr);

    // Bound to its loaded script before its fields were read; a script not loaded yet is read first,
    // so a behaviour loaded on its own is bound to it too.
    InstanceID laterID = IDOf(path, 5);
    ASSERT_NE(m_Manager.LoadObject(laterID), nullptr);
    Object* laterScript = FindLoadedObject(IDOf(path, 6));
    ASSERT_NE(laterScript, nullptr);
    // The stored script pointers must equal the loaded script objects, so an id alone, with the
    // object still absent, would fail the check.
    EXPECT_EQ(g_BinderCalls, (std::vector<BinderCall>{{behaviourID, script->GetInstanceID(), script},
                                                      {laterID, IDOf(path, 6), laterScript}}));
}

TEST_F(PersistentLoadTest, PlaceholdersFromAnotherFileResolveAgainstTheirOwnFile)
{
    std::string shared = WriteFile("shared", Objects({{1, Asset(1, Ref(0, 2))}, {2, Asset(2)}}));
    // The scene names its external as "shared.assets", and this maps that name to the real
    // temporary file. It must be set before the load follows the reference. From here on, ids are
    // asked for under the mapped name.
    m_Manager.SetPathRemap("shared.assets", shared.c_str());
    // Ref(1, 1) is local id 1 in the first external, while the Ref(0, 2) inside the shared file
    // means that file itself.
    std::string scene = WriteFile("scene", Objects({{1, Behaviour(0, Ref(1, 1))}}), {"shared.assets"});

    // No id lists and a count of -1 load everything in the file.
    EXPECT_EQ(m_Manager.LoadFileCompletely(scene.c_str(), nullptr, nullptr, -1, false, nullptr), 0);
    m_Manager.IntegrateAllLoadedObjects();
    auto* behaviour = As<TestBehaviour>(FindLoadedObject(IDOf(scene, 1)));
    ASSERT_NE(behaviour, nullptr);
    auto* target = As<TestAsset>(behaviour->scriptTarget);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target, FindLoadedObject(IDOf("shared.assets", 1)));
    // Local id 2 is looked up in the shared file that holds the target, not in the scene whose
    // load brought it in.
    EXPECT_EQ(target->reference.GetInstanceID(), IDOf("shared.assets", 2));
    EXPECT_TRUE(target->IsPersistent());
}

TEST_F(PersistentLoadTest, ReferenceCycleBetweenTwoBehavioursResolves)
{
    std::string path = WriteFile("cycle", Objects({{1, Behaviour(0, Ref(0, 2))}, {2, Behaviour(0, Ref(0, 1))}}));
    // Reading object 1 produces object 2, and reading object 2 asks for object 1 again. It must be
    // handed the unfinished object, since starting another read would never end.
    auto* a = As<TestBehaviour>(m_Manager.LoadObject(IDOf(path, 1)));
    ASSERT_NE(a, nullptr);
    auto* b = As<TestBehaviour>(FindLoadedObject(IDOf(path, 2)));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->scriptTarget, b);
    EXPECT_EQ(b->scriptTarget, a) << "resolved while the first was still being read";
    EXPECT_EQ(m_Manager.GetQueuedObjectCount(), 0u);
}

TEST_F(PersistentLoadTest, DereferencingInsideAReadIsRefusedAsRecursive)
{
    std::string path = WriteFile("recursive", Objects({{1, Asset(1, Ref(0, 2))}, {2, Asset(2)}}));
    g_DereferenceWhileReading = true;
    TestAsset* asset = nullptr;
    std::string console = CaptureReports([&] { asset = As<TestAsset>(m_Manager.LoadObject(IDOf(path, 1))); });
    // Reset before the checks, because an ASSERT that fails leaves the test at once.
    g_DereferenceWhileReading = false;

    ASSERT_NE(asset, nullptr);
    // The refused dereference gives null and a report, but the outer load still finishes and
    // returns its object.
    EXPECT_EQ(asset->dereferenced, nullptr);
    EXPECT_NE(console.find("Recursive Serialization is not supported. You can't dereference a PPtr while loading. ("),
              std::string::npos);
    EXPECT_NE(console.find("See stacktrace.)"), std::string::npos);
    EXPECT_EQ(FindLoadedObject(IDOf(path, 2)), nullptr);
}

TEST_F(PersistentLoadTest, FailuresReportAndReadNothing)
{
    std::string unproducible = WriteFile("unproducible", Objects({{1, Asset(1, 0, kAbstractGameManager)}}));
    std::string stream = WriteFile("stream", Objects({{1, Asset(1)}}));
    // This first registration must succeed, so that the repeated one in the table is refused for
    // being a duplicate.
    ASSERT_TRUE(m_Manager.LoadExternalStream("archive:/CAB-once/CAB-once", stream.c_str(), 0, 0, -1));
    std::string missing = TempPath("does_not_exist");
    // Id 0 gives a run-time id with no file behind it. The next object has an id that does lead to
    // a path, but that file does not exist, so the two rereads fail for different reasons.
    Object* runtime = CreateObjectByClassID(kAssetClass, 0, kMemBaseObject);
    Object* fileless = CreateObjectByClassID(kAssetClass, IDOf(missing, 1), kMemBaseObject);

    struct Case
    {
        const char* what;
        std::function<bool()> refused;
        const char* message; // null: no report
    };

    // The actions are stored as functions so that they run inside CaptureReports, one at a time. A
    // null message is a check of its own: the call must fail without printing anything.
    const Case cases[] = {
        {"class without factory", [&] { return m_Manager.LoadObject(IDOf(unproducible, 1)) == nullptr; },
         "Could not produce class with ID 9"},
        {"reread of a run-time object", [&] { return !m_Manager.RereadObjectFromFile(*runtime); },
         "Trying to reload asset from disk that is not stored on disk"},
        {"reread without its file", [&] { return !m_Manager.RereadObjectFromFile(*fileless); },
         "Trying to reload asset but can't find object on disk"},
        {"stream loaded twice",
         [&] { return !m_Manager.LoadExternalStream("archive:/CAB-once/CAB-once", stream.c_str(), 0, 0, -1); },
         "Tryng to load a stream which is already loaded."},
        {"stream without a real file",
         [&] { return !m_Manager.LoadExternalStream("archive:/CAB-none/CAB-none", missing.c_str(), 0, 0, -1); },
         nullptr},
        {"whole load of a missing file",
         [&] { return m_Manager.LoadFileCompletely(missing.c_str(), nullptr, nullptr, -1, false, nullptr) == 1; },
         nullptr},
        {"missing object", [&] { return m_Manager.LoadObject(IDOf(stream, 77)) == nullptr; }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool refused = false;
        std::string console = CaptureReports([&] { refused = c.refused(); });
        EXPECT_TRUE(refused);
        if (c.message != nullptr)
        {
            EXPECT_NE(console.find(c.message), std::string::npos) << console;
        }
        else
        {
            EXPECT_EQ(console, "");
        }
        // A failed load must not leave a half-made object waiting for integration.
        EXPECT_EQ(m_Manager.GetQueuedObjectCount(), 0u);
    }
    // Refusing the duplicate did not disturb the stream that was already there.
    EXPECT_TRUE(m_Manager.IsStreamLoaded("archive:/CAB-once/CAB-once"));
    DeleteObjectNow(runtime);
    DeleteObjectNow(fileless);
}

TEST_F(PersistentLoadTest, UnusedFileSweepKeepsStreamsAndFilesWithDestroyedObjects)
{
    std::string plain = WriteFile("plain", Objects({{1, Asset(1)}}));
    std::string destroyed = WriteFile("destroyed", Objects({{1, Asset(1)}, {2, Asset(2)}}));

    // A serialized file 64 bytes into a larger file, as inside an archive.
    std::vector<uint8_t> archive(64, 0xEE);
    std::vector<uint8_t> inner = WriteBytes(Objects({{1, Asset(41)}}));
    archive.insert(archive.end(), inner.begin(), inner.end());
    std::string archivePath = TempPath("archive");
    ASSERT_TRUE(WriteBytesToFile(archive.data(), archive.size(), archivePath.c_str()));
    const char* streamName = "archive:/CAB-sweep/CAB-sweep";
    // The offset of 64 skips the filler, and the size passed is that of the whole outer file, not
    // of the inner one. Reading 41 below shows that the inner file was found at its offset.
    ASSERT_TRUE(m_Manager.LoadExternalStream(streamName, archivePath.c_str(), 0, 64, int32_t(archive.size())));
    EXPECT_TRUE(m_Manager.IsStreamLoaded(streamName));

    InstanceID streamed = IDOf(streamName, 1);
    auto* fromStream = As<TestAsset>(m_Manager.LoadObject(streamed));
    ASSERT_NE(fromStream, nullptr);
    EXPECT_EQ(fromStream->value, 41);
    ASSERT_NE(m_Manager.LoadObject(IDOf(plain, 1)), nullptr);
    // Destroyed directly instead of unloaded, which is what keeps this file open in the sweep; its
    // second object was never loaded.
    DeleteObjectNow(m_Manager.LoadObject(IDOf(destroyed, 1)));

    std::string console = CaptureReports([&] { m_Manager.UnloadUnusedStreams(); });
    // Three files are open before the sweep. The plain one is closed, while the stream and the
    // file with the destroyed object make up the remaining 2.
    EXPECT_EQ(console, "Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n");
    EXPECT_FALSE(m_Manager.IsFileOpen(plain.c_str()));
    EXPECT_TRUE(m_Manager.IsFileOpen(destroyed.c_str()));
    EXPECT_TRUE(m_Manager.IsFileOpen(streamName));
    EXPECT_NE(FindLoadedObject(IDOf(plain, 1)), nullptr) << "closing a file destroys none of its objects";

    m_Manager.UnloadStream(streamName, true);
    EXPECT_FALSE(m_Manager.IsFileOpen(streamName));
    EXPECT_FALSE(m_Manager.IsStreamLoaded(streamName));
    // Unloading the stream closes its file but leaves the object read from it alive at the same
    // address.
    EXPECT_EQ(FindLoadedObject(streamed), fromStream);
    EXPECT_EQ(IDOf(streamName, 1), streamed) << "the id mappings stay";
}

// Collects into a set, so the checks do not depend on the order in which queued ids are pushed.
class RecordingSink : public QueuedIDSink
{
public:
    void Push(InstanceID id) override { ids.insert(id); }

    std::set<InstanceID> ids;
};

TEST_F(PersistentLoadTest, ListLoadsHandOverThroughAQueueAndOneByOne)
{
    std::string path = WriteFile("list", Objects({{1, Asset(1)}, {2, Asset(2)}, {3, Asset(3)}, {4, Asset(4)}}));
    // Covers the ids a list load has to pass over: the fourth object is loaded beforehand, and the
    // last entry is null.
    InstanceID ids[] = {IDOf(path, 1), IDOf(path, 2), IDOf(path, 3), IDOf(path, 4), 0};
    ASSERT_NE(m_Manager.LoadObject(ids[3]), nullptr);
    g_Woken.clear();

    std::vector<Object*> read;
    float value = 0.0f;
    LoadProgress progress;
    progress.progress = &value;
    progress.weight = 0.9f;
    progress.totalCount = 5.0f;
    progress.userData = &read;
    progress.objectRead = [](Object* object, void* userData)
    {
        static_cast<std::vector<Object*>*>(userData)->push_back(object);
    };
    m_Manager.LoadObjects(ids, 5, &progress);
    EXPECT_EQ(read.size(), 3u) << "the loaded one and the null id are skipped";
    // The total is 5 although only three objects are read, so skipped entries count as progress
    // too; otherwise the value would stop at 0.9 x 3 / 5 = 0.54.
    EXPECT_FLOAT_EQ(value, 0.9f);
    // List loading stops after the read: the objects wait as completed and none has been woken.
    EXPECT_EQ(m_Manager.GetQueuedObjectCount(), 3u);
    EXPECT_TRUE(g_Woken.empty());

    LoadedObjectQueue queue(kMemTempAlloc);
    // Takes only the first id; the other two stay queued for the sink and for the single hand-over
    // below.
    m_Manager.ExtractObjectsIntoQueue(ids, 1, queue);
    // Registering comes before waking, so that an after-load step can already find the objects by
    // id.
    queue.RegisterAll();
    queue.AfterLoadAll();
    EXPECT_EQ(g_Woken, (std::vector<Wake>{{ids[0], kAfterLoadFromFile}}));

    RecordingSink sink;
    // Reports the waiting ids without removing them, as each can still be taken afterwards.
    m_Manager.PushQueuedIDs(sink);
    EXPECT_EQ(sink.ids, (std::set<InstanceID>{ids[1], ids[2]}));
    for (InstanceID id : sink.ids)
    {
        // The caller locks and TakeCompletedObject unlocks, so each take needs a new lock in front
        // of it.
        m_Manager.LockIntegration();
        EXPECT_NE(m_Manager.TakeCompletedObject(id), nullptr);
    }
    // Released also when there is nothing to take, so the main mutex may follow.
    m_Manager.LockIntegration();
    EXPECT_EQ(m_Manager.TakeCompletedObject(ids[1]), nullptr);
    // Would trip the lock-order assertion if the empty take had left the integration mutex held.
    m_Manager.Lock();
    m_Manager.Unlock();

    for (InstanceID id : {ids[0], ids[1], ids[2], ids[3]})
    {
        EXPECT_NE(FindLoadedObject(id), nullptr);
    }
    // One wake came through the queue and two from the single takes. The wake of the object loaded
    // beforehand was cleared from the log.
    EXPECT_EQ(g_Woken.size(), 3u);
    EXPECT_EQ(m_Manager.GetQueuedObjectCount(), 0u);
}

// Shared by the test and the loader thread, so it has to live until WaitForExit has returned. The
// two flags are atomic because the main thread polls them during the load; `result` is plain and
// is read only after the thread has ended.
struct LoaderState
{
    PersistentManager* manager = nullptr;
    std::string path;
    LoadProgress progress;
    std::atomic<bool> reading{false};
    std::atomic<bool> finished{false};
    int result = -1;
};

void* RunWholeFileLoad(void* userData)
{
    auto* state = static_cast<LoaderState*>(userData);
    state->result =
        state->manager->LoadFileCompletely(state->path.c_str(), nullptr, nullptr, -1, false, &state->progress);
    // Set on failure as well as success. If no object is ever read, this flag is what ends the
    // waiting loop in the test.
    state->finished.store(true, std::memory_order_release);
    return nullptr;
}

TEST_F(PersistentLoadTest, WholeFileLoadOnAThreadAndMainThreadLoadObjectBothComplete)
{
    constexpr int kCount = 40;
    std::vector<Stored> objects;
    for (int i = 1; i <= kCount; ++i)
    {
        // Builds a chain in which each asset refers to the next and the last one, 40, refers to
        // nothing.
        objects.push_back(Stored{i, Asset(i, i < kCount ? Ref(0, i + 1) : 0)});
    }
    std::string path = WriteFile("threaded", objects);
    InstanceID last = IDOf(path, kCount);

    LoaderState state;
    state.manager = &m_Manager;
    state.path = path;
    state.progress.userData = &state;
    // Called from within the load, so it only sets an atomic flag and leaves checks to the main
    // thread.
    state.progress.objectRead = [](Object*, void* userData)
    {
        static_cast<LoaderState*>(userData)->reading.store(true, std::memory_order_release);
    };
    Thread loader;
    ASSERT_TRUE(loader.Run(&RunWholeFileLoad, &state));
    // Ask once the load is under way: the call waits for the file load or takes the finished object.
    while (!state.reading.load(std::memory_order_acquire) && !state.finished.load(std::memory_order_acquire))
    {
        std::this_thread::yield();
    }
    // Asks for the last object in the file, which is likely to be unread at this point, so that
    // the two loads really meet.
    auto* fromMain = As<TestAsset>(m_Manager.LoadObject(last));
    loader.WaitForExit();

    EXPECT_EQ(state.result, 0);
    ASSERT_NE(fromMain, nullptr);
    EXPECT_EQ(fromMain->value, kCount);
    EXPECT_EQ(FindLoadedObject(last), fromMain);
    // Done on the main thread after the loader has ended, because waking writes to g_Woken, which
    // has no lock.
    m_Manager.IntegrateAllLoadedObjects();
    std::set<InstanceID> woken;
    for (const Wake& wake : g_Woken)
    {
        woken.insert(wake.id);
    }
    EXPECT_EQ(g_Woken.size(), size_t(kCount)) << "every object woken once";
    // 40 entries with 40 distinct ids mean that none was woken twice and none was left out.
    EXPECT_EQ(woken.size(), size_t(kCount));
    for (int i = 1; i <= kCount; ++i)
    {
        auto* asset = As<TestAsset>(FindLoadedObject(IDOf(path, i)));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->value, i);
        // Both threads wanted the last object, but it was read only once.
        EXPECT_EQ(asset->afterReads, 1);
    }
}

#ifndef NDEBUG
// A thread that needs both mutexes has to take the main one first. Asserts exist only in builds
// without NDEBUG, hence the surrounding condition.
TEST(PersistentManagerLockOrder, MainMutexUnderTheIntegrationMutexAsserts)
{
    // This style runs the test again in a fresh process instead of just forking this one, where
    // earlier tests may have left threads running. The manager is created inside the dying
    // statement, so its held lock ends with that process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            PathNamePersistentManager manager;
            manager.LockIntegration();
            manager.Lock();
        },
        "lock order");
}
#endif
} // namespace
