// Script wrappers, the thread attach table, text assets and the script method cache over real
// managed classes.
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Coroutine.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptSerializeHelpers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>

namespace
{
using Managed::ClassBuilder;
using ScriptingTest::ToScripting;

// Has no members because the tests use only its place in the class chain. Its registered parent is
// ScriptableObject, so it must report engine class ID 114 and the scriptable object script type.
class SavedSettings : public ScriptingTest::ScriptableObject
{
};

// Registered without a parent, so no engine class lies above it. The nearest engine class ID is
// then -1, and its cache is marked as not derived.
class Plain : public Managed::ScriptObject
{
};

// A behaviour whose methods break the cache's rules in the ways the tests name.
class Rules : public ScriptingTest::MonoBehaviour
{
public:
    // The one coroutine here that is allowed: the cache files it under kMethodCoroutineStart,
    // leaves kMethodStart null and prints no report.
    Managed::Coroutine Start() { co_return; }

    // Refused because of its return type: the slot stays null and the console says OnEnable can
    // not be a coroutine.
    Managed::Coroutine OnEnable() { co_return; }

    // One parameter where the cache demands exactly two, so the method is dropped with a report.
    void OnRenderImage(Managed::Object*) {}

    // The well-formed method of the class. Its slot must be filled, which shows that the refused
    // methods beside it do not spoil the whole cache.
    void Update() {}
};

// Message methods, one class per way of declaring them.
class Rigidbody : public ScriptingTest::Component
{
};

// Component stands above Collider in the class chain, so any collider sent with the message fits
// this parameter and the method is taken.
class TouchByComponent : public ScriptingTest::MonoBehaviour
{
public:
    void OnTriggerEnter(ScriptingTest::Component*) {}
};

// Rigidbody is a Component but not a Collider. Sharing a base class is not enough: the parameter
// must be Collider itself or one of its bases.
class TouchByRigidbody : public ScriptingTest::MonoBehaviour
{
public:
    void OnTriggerEnter(Rigidbody*) {}
};

// This message carries no value, so even a single parameter makes the method unusable.
class ParentChangedWithArgument : public ScriptingTest::MonoBehaviour
{
public:
    void OnTransformParentChanged(int32_t) {}
};

// Breaks the count rule, which is checked apart from the parameter's type: a message with a value
// may be taken with 0 or 1 parameters, not 2.
class BreakWithTwo : public ScriptingTest::MonoBehaviour
{
public:
    void OnJointBreak(float, float) {}
};

// The count is right but the type is not. AnyArguments declares the same message with a float and
// is accepted, so an integer is not converted.
class BreakWithInt : public ScriptingTest::MonoBehaviour
{
public:
    void OnJointBreak(int32_t) {}
};

// Declares each message in a way the cache takes without a word, except for the static Update,
// which it passes over silently. Tests that expect an empty console build this class, so a method
// added here must not cause a report.
class AnyArguments : public ScriptingTest::MonoBehaviour
{
public:
    void OnJointBreak(float) {}

    void OnCollisionEnter(Managed::Object*) {}

    void OnAudioFilterRead(Managed::ArrayOf<float>*, Managed::Object*) {}

    // Static on purpose: the name matches a fixed method, yet the Update slot must stay null.
    static void Update() {}
};

class Hider : public AnyArguments
{
public:
    void LateUpdate() {}

    // Hides the accepted version in AnyArguments with a second parameter of the wrong type. The
    // search stops at this most derived method and does not fall back to the base one, so the slot
    // ends up null.
    void OnAudioFilterRead(Managed::ArrayOf<float>*, float) {}
};

// Hides LateUpdate once more but inherits the bad OnAudioFilterRead, so one cache shows both
// outcomes: a method taken from the class itself and one refused because of its parent.
class HidingChild : public Hider
{
public:
    void LateUpdate() {}
};

// These namespace-scope initialisers register the classes before the tests run. The tests then
// hand the pointers to ToScripting to get the handles that the scripting calls take.
Managed::Class* const s_Rigidbody = ClassBuilder<Rigidbody>("VorlaEngine.dll", "VorlaEngine", "Rigidbody")
                                        .Parent<ScriptingTest::Component>()
                                        .Register();
Managed::Class* const s_TouchByComponent =
    ClassBuilder<TouchByComponent>("Assembly-CSharp.dll", "Game", "TouchByComponent")
        .Parent<ScriptingTest::MonoBehaviour>()
        .Method<&TouchByComponent::OnTriggerEnter>("OnTriggerEnter")
        .Register();
Managed::Class* const s_TouchByRigidbody =
    ClassBuilder<TouchByRigidbody>("Assembly-CSharp.dll", "Game", "TouchByRigidbody")
        .Parent<ScriptingTest::MonoBehaviour>()
        .Method<&TouchByRigidbody::OnTriggerEnter>("OnTriggerEnter")
        .Register();
Managed::Class* const s_ParentChangedWithArgument =
    ClassBuilder<ParentChangedWithArgument>("Assembly-CSharp.dll", "Game", "ParentChangedWithArgument")
        .Parent<ScriptingTest::MonoBehaviour>()
        .Method<&ParentChangedWithArgument::OnTransformParentChanged>("OnTransformParentChanged")
        .Register();
Managed::Class* const s_BreakWithTwo = ClassBuilder<BreakWithTwo>("Assembly-CSharp.dll", "Game", "BreakWithTwo")
                                           .Parent<ScriptingTest::MonoBehaviour>()
                                           .Method<&BreakWithTwo::OnJointBreak>("OnJointBreak")
                                           .Register();
Managed::Class* const s_BreakWithInt = ClassBuilder<BreakWithInt>("Assembly-CSharp.dll", "Game", "BreakWithInt")
                                           .Parent<ScriptingTest::MonoBehaviour>()
                                           .Method<&BreakWithInt::OnJointBreak>("OnJointBreak")
                                           .Register();
// The string given to Method is the name under which the cache finds the method, so it has to
// match the message or fixed method name exactly.
Managed::Class* const s_AnyArguments = ClassBuilder<AnyArguments>("Assembly-CSharp.dll", "Game", "AnyArguments")
                                           .Parent<ScriptingTest::MonoBehaviour>()
                                           .Method<&AnyArguments::OnJointBreak>("OnJointBreak")
                                           .Method<&AnyArguments::OnCollisionEnter>("OnCollisionEnter")
                                           .Method<&AnyArguments::OnAudioFilterRead>("OnAudioFilterRead")
                                           .Method<&AnyArguments::Update>("Update")
                                           .Register();
// Initialisers in one source file run from top to bottom, so AnyArguments is registered before
// Hider names it as parent, and Hider before HidingChild. Keep that order when adding classes.
Managed::Class* const s_Hider = ClassBuilder<Hider>("Assembly-CSharp.dll", "Game", "Hider")
                                    .Parent<AnyArguments>()
                                    .Method<&Hider::LateUpdate>("LateUpdate")
                                    .Method<&Hider::OnAudioFilterRead>("OnAudioFilterRead")
                                    .Register();
Managed::Class* const s_HidingChild = ClassBuilder<HidingChild>("Assembly-CSharp.dll", "Game", "HidingChild")
                                          .Parent<Hider>()
                                          .Method<&HidingChild::LateUpdate>("LateUpdate")
                                          .Register();

// A native record's script object: its first field holds the record's address.
class StateHandle : public Managed::ScriptObject
{
public:
    void* m_Record;
};

Managed::Class* const s_StateHandle = ClassBuilder<StateHandle>("VorlaEngine.dll", "VorlaEngine", "StateHandle")
                                          .Field<&StateHandle::m_Record>("m_Record", Managed::kFieldPrivate)
                                          .Register();

Managed::Class* const s_SavedSettings = ClassBuilder<SavedSettings>("Assembly-CSharp.dll", "Game", "SavedSettings")
                                            .Parent<ScriptingTest::ScriptableObject>()
                                            .Register();
Managed::Class* const s_Plain = ClassBuilder<Plain>("Assembly-CSharp.dll", "Game", "Plain").Register();
Managed::Class* const s_Rules = ClassBuilder<Rules>("Assembly-CSharp.dll", "Game", "Rules")
                                    .Parent<ScriptingTest::MonoBehaviour>()
                                    .Method<&Rules::Start>("Start")
                                    .Method<&Rules::OnEnable>("OnEnable")
                                    .Method<&Rules::OnRenderImage>("OnRenderImage")
                                    .Method<&Rules::Update>("Update")
                                    .Register();

// The stored tree and bytes of an engine object, as the serialized-file writer makes them.
struct StoredObject
{
    // Describes the layout of the bytes below. Node 0 is the root, which carries the object's type
    // name and version.
    TypeTree tree;
    std::vector<uint8_t> bytes;
};

// Makes the tree and the bytes from the same object with the same zero flags. The two must agree,
// because the safe read finds its way through the bytes by the tree alone.
StoredObject Store(Object& object)
{
    StoredObject stored;
    GenerateTypeTree(stored.tree, 0, &object, 0,
                     [](void* o, TypeTreeTransfer& t) { static_cast<Object*>(o)->Transfer_TypeTree(t); });
    stored.bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { object.Transfer_BinaryWrite(t); });
    return stored;
}

// A stored layout of our own making: named string and integer fields under a root of the given
// type and version.
struct OldLayout
{
    // Holds either a string or an integer. An initialiser with just a name and a text leaves
    // isInteger false, so the string is what gets written.
    struct Field
    {
        const char* name;
        EngineString text;
        bool isInteger = false;
        int32_t integer = 0;
    };

    // Reaches only the type tree. The byte stream has no version in it, so two layouts with
    // different versions and equal fields give the same bytes.
    int32_t version = 1;
    // The order here is the order in the stream. The tree pass and the byte pass both walk this
    // list, which keeps them in step.
    std::vector<Field> fields;

    // Runs once to describe the fields and once to write them. Only the tree pass declares the
    // version; everything after that must stay common to both passes, or the tree would no longer
    // describe the bytes.
    template <class T>
    void Transfer(T& transfer)
    {
        if constexpr (std::is_same_v<T, TypeTreeTransfer>)
        {
            transfer.DeclareVersion(version);
        }
        for (Field& field : fields)
        {
            if (field.isInteger)
            {
                ScriptSerialize::TransferValue(transfer, field.integer, field.name);
            }
            else
            {
                ScriptSerialize::TransferString(transfer, field.text, field.name);
            }
        }
    }

    // The class name becomes the type of the root node. It is a parameter so that a test can store
    // good fields under a foreign type, as the TextAsset test does with "Shader".
    StoredObject Store(const char* className)
    {
        StoredObject stored;
        GenerateTypeTree(*this, className, stored.tree, 0);
        stored.bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { Transfer(t); });
        return stored;
    }
};

// Reads by the stored tree and not by the object's present layout, which is what lets an object
// load data written by an older one. Fields the tree lacks keep the value the object already had.
void SafeReadInto(Object& object, const StoredObject& stored)
{
    TransferTest::SafeRead(stored.tree, stored.bytes, 0, [&](SafeReadTransfer& t) { object.Transfer_SafeRead(t); });
}

bool ConsoleHas(const ScriptingTest::LogCapture& capture, const std::string& text)
{
    return capture.ConsoleContains(text);
}
} // namespace

// Holder threads fill every slot and park while one more thread tries to attach. They are then
// released, and a last attach shows that the slots came back.
TEST(ThreadAttachTable, FifthThreadIsRefusedAndNestingIsCounted)
{
    // Guards attached and release, the two values that the waits below test. nestedOK is changed
    // outside the lock and is therefore atomic.
    std::mutex mutex;
    std::condition_variable changed;
    int attached = 0;
    bool release = false;
    std::vector<std::thread> holders;
    std::atomic<int> nestedOK{0};
    for (int i = 0; i < kScriptingThreadAttachSlots; ++i)
    {
        holders.emplace_back(
            [&]
            {
                void* first = AttachCurrentThreadToScripting(GetScriptingDomain());
                void* nested = AttachCurrentThreadToScripting(GetScriptingDomain());
                // The second attach on a thread must return the same pointer and only raise a
                // count. The detach here undoes that inner attach, so the thread still holds its
                // slot while it waits below.
                if (first != nullptr && first == nested && DetachCurrentThreadFromScripting())
                {
                    ++nestedOK;
                }
                std::unique_lock lock(mutex);
                // Counted whether or not the checks above passed. Otherwise a failed attach would
                // leave the main thread waiting forever.
                ++attached;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
                lock.unlock();
                // Undoes the outer attach and frees the slot. It has to come after the wait, since
                // the extra thread must find the table full.
                DetachCurrentThreadFromScripting();
            });
    }
    {
        std::unique_lock lock(mutex);
        // The extra thread may start only once every holder is attached; started sooner, it could
        // find a free slot and the refusal would not show.
        changed.wait(lock, [&] { return attached == kScriptingThreadAttachSlots; });
    }
    // Both start with the opposite of the expected result, so the checks can pass only if the
    // extra thread really wrote to them.
    void* fifth = reinterpret_cast<void*>(1);
    bool fifthDetached = true;
    {
        ScriptingTest::LogCapture capture;
        std::thread(
            [&]
            {
                fifth = AttachCurrentThreadToScripting(GetScriptingDomain());
                // A refused thread holds no attachment, so its detach has nothing to undo and must
                // return false.
                fifthDetached = DetachCurrentThreadFromScripting();
            })
            .join();
        EXPECT_TRUE(ConsoleHas(capture, "all thread slots are taken"));
    }
    // EXPECT rather than ASSERT matters while the holders are parked: an ASSERT would leave the
    // function with joinable threads, and destroying those ends the process.
    EXPECT_EQ(fifth, nullptr);
    EXPECT_FALSE(fifthDetached);
    {
        // Changing the flag under the mutex keeps a holder from testing it as false and then
        // missing the notification.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    for (std::thread& t : holders)
    {
        // Joining makes sure that each final detach is done before the slots are tried again
        // below.
        t.join();
    }
    EXPECT_EQ(nestedOK.load(), kScriptingThreadAttachSlots);
    // Every slot is free again.
    std::thread(
        [&]
        {
            fifth = AttachCurrentThreadToScripting(GetScriptingDomain());
            DetachCurrentThreadFromScripting();
        })
        .join();
    EXPECT_NE(fifth, nullptr);
}

TEST(ScriptWrappers, NearestEngineClassID)
{
    // SavedSettings has no engine ID of its own; the answer comes from the nearest ancestor that
    // has one. The lines below go from 114 through 8 to 0 as the class sits higher in the chain,
    // and give -1 when the chain holds no engine class.
    EXPECT_EQ(FindNearestEngineClassID(ToScripting(s_SavedSettings)), 114);
    EXPECT_EQ(FindNearestEngineClassID(ToScripting(ScriptingTest::CounterClass())), 114);
    EXPECT_EQ(FindNearestEngineClassID(ToScripting(ScriptingTest::BehaviourClass())), 8);
    EXPECT_EQ(FindNearestEngineClassID(ToScripting(ScriptingTest::EngineObjectClass())), 0);
    EXPECT_EQ(FindNearestEngineClassID(ToScripting(s_Plain)), -1);
}

TEST(ScriptWrappers, OneWrapperPerObjectAcrossThreadsAndClearedOnDelete)
{
    // The wrapper's class is the nearest mapped class up the asset's chain: map the root class
    // here, so the test does not depend on another test having filled the registry.
    TestClassRegistry& registry = GetTestClassRegistry();
    // A copy, not a reference, because the next line replaces the registry's contents.
    const std::map<int32_t, TestClassRegistry::Entry> savedClasses = registry.classes;
    registry.classes = {{0, {"Object", 0}}};
    // The manager keeps its own map from class ID to script class, built from the registry.
    // Without a rebuild it would go on using the old entries.
    GetScriptingManager().RebuildClassIDToScriptingClass();
    // Puts the registry back on every way out, including the early return of a failed ASSERT. It
    // holds references, so savedClasses must be declared before it and thus outlive it.
    struct RestoreRegistry
    {
        TestClassRegistry& registry;
        const std::map<int32_t, TestClassRegistry::Entry>& saved;
        ~RestoreRegistry()
        {
            // The entries go back first, because the rebuild reads them.
            registry.classes = saved;
            GetScriptingManager().RebuildClassIDToScriptingClass();
        }
    } restore{registry, savedClasses};

    Object* asset = CreateObjectByClassID(TextAsset::kClassID, 0, kMemTextAsset);
    ASSERT_NE(asset, nullptr);
    ScriptingObjectPtr seen[4] = {};
    std::vector<std::thread> threads;
    for (ScriptingObjectPtr& slot : seen)
    {
        // Each thread gets a reference to its own array element, so the threads race only on the
        // wrapper of the shared asset and not on the results.
        threads.emplace_back(
            [&slot, asset]
            {
                // A thread has to be attached to the scripting domain before it touches managed
                // objects, and it detaches again before it ends.
                AttachCurrentThreadToScripting(GetScriptingDomain());
                slot = GetOrCreateScriptingWrapper(asset);
                DetachCurrentThreadFromScripting();
            });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    // The threads are done, so this call should find the wrapper they made. Every recorded pointer
    // must equal it; a lost race would show up as a second wrapper.
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(asset);
    ASSERT_NE(wrapper, nullptr);
    for (ScriptingObjectPtr s : seen)
    {
        EXPECT_EQ(s, wrapper);
    }
    EXPECT_EQ(GetScriptingObjectCachedPtr(wrapper), asset);
    EXPECT_EQ(GetScriptingObjectInstanceID(wrapper), asset->GetInstanceID());
    // Looking up by instance ID leads to the same wrapper as looking up by object. ID 0 and a null
    // object both give null rather than an error.
    EXPECT_EQ(InstanceIDToScriptingWrapper(asset->GetInstanceID()), wrapper);
    EXPECT_EQ(InstanceIDToScriptingWrapper(0), nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(nullptr), nullptr);

    DeleteObjectNow(asset);
    // Deleting the native object clears the wrapper's pointer to it. Script code that still holds
    // the wrapper then sees null and not a stale address.
    EXPECT_EQ(GetScriptingObjectCachedPtr(wrapper), nullptr);
}

TEST(ScriptWrappers, ScriptComponentWithoutScriptHasNoWrapper)
{
    Object* behaviour = CreateObjectByClassID(114, 0, kMemBaseObject);
    ASSERT_NE(behaviour, nullptr);
    // A script component takes its wrapper's class from its script. None was assigned here, so
    // there is no class to create and the result is null.
    EXPECT_EQ(GetOrCreateScriptingWrapper(behaviour), nullptr);
    DeleteObjectNow(behaviour);
}

TEST(ScriptWrappers, HandleWrapperIsMadeOnceAndPointsAtItsRecord)
{
    ScriptingHandleRecord record;
    // A null record is answered with null, and no wrapper is made.
    EXPECT_EQ(GetOrCreateHandleWrapper(nullptr, ToScripting(s_StateHandle)), nullptr);
    ScriptingObjectPtr wrapper = GetOrCreateHandleWrapper(&record, ToScripting(s_StateHandle));
    ASSERT_NE(wrapper, nullptr);
    // The call stores a handle in the record, where 0 stands for none. The repeated call below
    // finds the wrapper through the record and returns the same one.
    EXPECT_NE(record.handle, 0u);
    EXPECT_EQ(reinterpret_cast<StateHandle*>(wrapper)->m_Record, &record);
    EXPECT_EQ(GetOrCreateHandleWrapper(&record, ToScripting(s_StateHandle)), wrapper);
    // The test gives back the handle itself, while the record that holds its number is still in
    // scope.
    FreeScriptingGCHandle(record.handle);
}

TEST(ScriptWrappers, MethodLookupByClassNameAndThroughTheClassChain)
{
    ScriptingClassPtr counter = ToScripting(ScriptingTest::CounterClass());
    ScriptingMethodPtr invoke = FindScriptingMethodByClassName("Assembly-CSharp.dll", "", "Counter", "Invoke");
    ASSERT_NE(invoke, nullptr);
    // Counter inherits Invoke, so the lookup by class name succeeds and the method reports
    // MonoBehaviour as its class. Do not take the class asked for as the declaring one.
    EXPECT_EQ(GetScriptingMethodClass(invoke), ToScripting(ScriptingTest::MonoBehaviourClass()));
    EXPECT_EQ(FindScriptingMethodByClassName("Assembly-CSharp.dll", "", "Missing", "Invoke"), nullptr);

    EXPECT_EQ(FindScriptingMethodInClassChain(counter, "Invoke", kSearchInstanceOnly), invoke);
    // Declared-only limits the search to Counter itself, which has no Invoke of its own.
    EXPECT_EQ(FindScriptingMethodInClassChain(counter, "Invoke", kSearchInstanceOnly | kSearchDeclaredOnly), nullptr);
    // A static method is not an instance method anywhere in the chain.
    EXPECT_EQ(FindScriptingMethodInClassChain(counter, "Overloaded", kSearchInstanceOnly), nullptr);
    EXPECT_NE(FindScriptingMethodInClassChain(counter, "Overloaded", kSearchStaticOnly), nullptr);
    EXPECT_EQ(FindScriptingMethodInClassChain(nullptr, "Invoke", 0), nullptr);
}

TEST(TextAsset, BinaryRoundTripKeepsEveryByte)
{
    auto* source = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemTextAsset));
    auto* target = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemTextAsset));
    ASSERT_TRUE(source && target);
    // The length is given explicitly because the text holds a zero byte: built from the bare
    // literal, the view would end after "a". The last two bytes are not valid UTF-8, so any
    // conversion on the way would show.
    const EngineString text(std::string_view("a\0b\xff\xfe", 5));
    source->SetName("level");
    source->SetScript(text);
    source->SetPathName(EngineString("Assets/level.txt"));

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().InitWrite(blocks);
    source->Transfer_BinaryWrite(write);
    // Must come before the length is taken, since the writer may still hold bytes that have not
    // reached the blocks.
    write.GetCachedWriter().CompleteWriting();
    const size_t length = blocks.GetStreamLength();
    // "level" (4 + 5 + 3 padding), the text (4 + 5 + 3), the path (4 + 16).
    EXPECT_EQ(length, 12u + 12u + 20u);

    // Reads straight from the writer's blocks, so the writer has to stay alive until reading has
    // ended.
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(length), 256);
    BinaryReadTransfer read(0, kMemTextAsset);
    read.GetCachedReader().InitRead(cacher, 0, length);
    target->Transfer_BinaryRead(read);
    read.GetCachedReader().End();
    EXPECT_EQ(target->GetScript(), text);
    EXPECT_EQ(target->GetPathName(), "Assets/level.txt");
    EXPECT_STREQ(target->GetName(), "level");
    // Compares addresses, not contents: text assets have no script class, and both return a
    // reference to one shared empty string.
    EXPECT_EQ(&target->GetScriptClassName(), &source->GetScriptClassName());
    EXPECT_TRUE(target->GetScriptClassName().empty());
    DeleteObjectNow(source);
    DeleteObjectNow(target);
}

TEST(TextAsset, StoredLengthPastTheEndIsRefused)
{
    auto* target = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemTextAsset));
    target->SetScript(EngineString("kept"));
    // An empty name, then a text length far past the object's 12 bytes.
    std::vector<uint8_t> stream = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'x', 'y', 0, 0};
    // Points into the stream vector, which must not be resized or destroyed while the reader uses
    // it.
    std::vector<uint8_t*> blockList = {stream.data()};
    MemoryCacherReadBlocks cacher(blockList.data(), static_cast<int32_t>(stream.size()), 256);
    BinaryReadTransfer read(0, kMemTextAsset);
    read.GetCachedReader().InitRead(cacher, 0, stream.size());
    {
        ScriptingTest::LogCapture capture;
        // The name takes the first 4 bytes, with length 0. The next 4 read as 0x7FFFFFFF, or
        // 2147483647, while only 4 bytes remain, so the read has to stop before it allocates or
        // copies that much.
        target->Transfer_BinaryRead(read);
        EXPECT_TRUE(ConsoleHas(capture, "runs past the end"));
    }
    read.GetCachedReader().End();
    // The refused read leaves the old text in place instead of emptying or partly filling it.
    EXPECT_EQ(target->GetScript(), "kept");
    DeleteObjectNow(target);
}

TEST(TextAsset, TypeTreeReadRoundTripsAndKeepsFieldsTheFileLacks)
{
    auto* source = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemTextAsset));
    auto* target = static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemTextAsset));
    // Holds a zero byte and a 0xC3 that is not followed by a continuation byte, so the text is not
    // valid UTF-8 and must pass through as plain bytes.
    const EngineString text(std::string_view("x\0\xc3(\xff", 5));
    source->SetName("shader");
    source->SetScript(text);
    source->SetPathName(EngineString("Assets/a.shader"));

    const StoredObject stored = Store(*source);
    // One line for each node, indented by depth: name, type, size and flags. A size of -1 marks
    // data of variable length, as in each string and in the root that contains them.
    EXPECT_EQ(TransferTest::DumpTree(stored.tree), "Base TextAsset -1 0x8000\n"
                                                   " m_Name string -1 0x8000\n"
                                                   "  Array Array -1 0x4001 array\n"
                                                   "   size int 4 0x1\n"
                                                   "   data char 1 0x1\n"
                                                   " m_Script string -1 0x4008001\n"
                                                   "  Array Array -1 0x4004001 array\n"
                                                   "   size int 4 0x4000001\n"
                                                   "   data char 1 0x4000001\n"
                                                   " m_PathName string -1 0x8001\n"
                                                   "  Array Array -1 0x4001 array\n"
                                                   "   size int 4 0x1\n"
                                                   "   data char 1 0x1\n");
    SafeReadInto(*target, stored);
    EXPECT_STREQ(target->GetName(), "shader");
    EXPECT_EQ(target->GetScript(), text);
    EXPECT_EQ(target->GetPathName(), "Assets/a.shader");

    // An older layout without the path: the path keeps the value it had.
    OldLayout old{1, {{"m_Name", EngineString("old")}, {"m_Script", EngineString("body")}}};
    SafeReadInto(*target, old.Store("TextAsset"));
    EXPECT_STREQ(target->GetName(), "old");
    EXPECT_EQ(target->GetScript(), "body");
    EXPECT_EQ(target->GetPathName(), "Assets/a.shader");

    // A root of another type is not read at all.
    SafeReadInto(*target, old.Store("Shader"));
    EXPECT_STREQ(target->GetName(), "old");
    DeleteObjectNow(source);
    DeleteObjectNow(target);
}

TEST(MonoScript, TypeTreeReadRoundTripsAndConvertsOldAssemblyIdentifiers)
{
    auto* source = static_cast<MonoScript*>(CreateObjectByClassID(MonoScript::kClassID, 0, kMemTextAsset));
    source->Init(EngineString("text is not stored"), EngineString("Rules"), EngineString("Game"),
                 EngineString("Assembly-CSharp.dll"), false);
    source->SetName("Rules");
    const StoredObject stored = Store(*source);
    const std::string tree = TransferTest::DumpTree(stored.tree);
    // The source text was given to Init above, but it has no node in the tree. A script asset
    // stores its names and leaves its text out.
    EXPECT_EQ(tree.find("m_Script"), std::string::npos);
    EXPECT_NE(tree.find(" m_PropertiesHash Hash128 16 0x10\n  bytes[0] UInt8 1 0x10\n"), std::string::npos);
    EXPECT_NE(tree.find(" m_IsEditorScript bool 1 0x1\n"), std::string::npos);
    // The current layout is version 4, above the limit for the old identifiers, so the conversion
    // tested below does not touch it.
    EXPECT_EQ(stored.tree.GetNode(0).version, 4);

    struct Case
    {
        const char* what;
        StoredObject stored;
        const char* assembly;
        const char* namespaze;
    };

    // Laid out as version 1, with the assembly named by identifier and no namespace field. The
    // identifier is the third field, so the variants below change it through index 2; keep that
    // position if fields are added.
    OldLayout engine{1,
                     {{"m_Name", EngineString("Old")},
                      {"m_ClassName", EngineString("Rules")},
                      {"m_AssemblyIdentifier", EngineString("Vorla Engine Special")}}};
    OldLayout editor = engine;
    editor.fields[2].text = "Vorla Editor Special";
    OldLayout game = engine;
    game.fields[2].text = "Game";
    OldLayout newer = engine;
    newer.version = 2;
    Case cases[] = {
        {"current layout", stored, "Assembly-CSharp.dll", "Game"},
        {"engine identifier", engine.Store("MonoScript"), "VorlaEngine.dll", "VorlaEngine"},
        {"editor identifier", editor.Store("MonoScript"), "VorlaEditor.dll", "VorlaEditor"},
        {"game identifier", game.Store("MonoScript"), "Assembly - Game.dll", ""},
        // Only files of version 1 and older name the assembly by identifier.
        {"identifier in a newer file", newer.Store("MonoScript"), "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new object for each case. Fields missing from a layout keep their old value, so a
        // reused one would carry the assembly or namespace of the case before.
        auto* target = static_cast<MonoScript*>(CreateObjectByClassID(MonoScript::kClassID, 0, kMemTextAsset));
        SafeReadInto(*target, c.stored);
        EXPECT_EQ(target->GetScriptClassName(), "Rules");
        EXPECT_EQ(target->GetAssemblyName(), c.assembly);
        EXPECT_EQ(target->GetNamespace(), c.namespaze);
        DeleteObjectNow(target);
    }
    DeleteObjectNow(source);
}

TEST(MonoScriptCache, MessageMethodParameterRules)
{

    struct Case
    {
        Managed::Class* klass;
        const MessageIdentifier& message;
        const char* report; // null: the method is taken
    };

    // Covers the parameter's type, a message without a value, the count, and the types that are
    // accepted. The reports are compared as printed, line breaks included.
    const Case cases[] = {
        // A collider message taken by a base class of Collider.
        {s_TouchByComponent, kTriggerEnter, nullptr},
        {s_TouchByRigidbody, kTriggerEnter,
         "Script error: OnTriggerEnter\nThis message parameter has to be of type: Collider\nThe message will be "
         "ignored."},
        {s_ParentChangedWithArgument, kTransformParentChanged,
         "Script error: OnTransformParentChanged\nThe message may not have any parameters.\nThe message will be "
         "ignored."},
        {s_BreakWithTwo, kJointBreak,
         "Script error: OnJointBreak\nThe message must have 0 or 1 parameters.\nThe message will be ignored."},
        {s_BreakWithInt, kJointBreak,
         "Script error: OnJointBreak\nThis message parameter has to be of type: \nThe message will be ignored."},
        {s_AnyArguments, kJointBreak, nullptr},
        // System.Object takes any message parameter.
        {s_AnyArguments, kCollisionEnter, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.klass->name) + "." + c.message.messageName);
        // Must exist before the cache is built, because the reports are printed during the build.
        // A new capture for each case keeps one case's lines out of the next.
        ScriptingTest::LogCapture capture;
        MonoScriptCache* cache = BuildMonoScriptCache(ToScripting(c.klass), nullptr);
        cache->Retain();
        // A negative ID would make the index below fall among the fixed methods and test the wrong
        // slot.
        ASSERT_GE(c.message.messageID, 0);
        // The table holds the fixed methods first and the messages after them, so message ID 0
        // sits at index kScriptMethodCount.
        const ScriptingMethodPtr entry = cache->methods[kScriptMethodCount + c.message.messageID];
        if (c.report == nullptr)
        {
            EXPECT_NE(entry, nullptr);
            // No line at all may be printed, so the class's other methods have to be acceptable
            // too, not just the one under test.
            EXPECT_TRUE(capture.ConsoleLines().empty());
        }
        else
        {
            EXPECT_EQ(entry, nullptr);
            EXPECT_TRUE(ConsoleHas(capture, c.report));
        }
        cache->Release();
    }
}

TEST(MonoScriptCache, FixedMethodsComeFromTheMostDerivedInstanceMethod)
{
    ScriptingTest::LogCapture capture;
    MonoScriptCache* any = BuildMonoScriptCache(ToScripting(s_AnyArguments), nullptr);
    any->Retain();
    // Static methods never count; System.Object takes any expected parameter type.
    EXPECT_EQ(any->methods[kMethodUpdate], nullptr);
    EXPECT_NE(any->methods[kMethodAudioFilterRead], nullptr);
    any->Release();

    MonoScriptCache* child = BuildMonoScriptCache(ToScripting(s_HidingChild), nullptr);
    child->Retain();
    ASSERT_NE(child->methods[kMethodLateUpdate], nullptr);
    // Hider also declares LateUpdate; the class of the method found shows that the child's version
    // was taken.
    EXPECT_EQ(GetScriptingMethodClass(child->methods[kMethodLateUpdate]), ToScripting(s_HidingChild));
    // The hiding OnAudioFilterRead declares a float where an Int32 is expected.
    EXPECT_EQ(child->methods[kMethodAudioFilterRead], nullptr);
    // Checked in two parts because the name of the first parameter's type, which is printed
    // between them, is left open here.
    EXPECT_TRUE(ConsoleHas(capture, "Script error(HidingChild): OnAudioFilterRead.\nThe function parameters have "
                                    "to be of type: "));
    EXPECT_TRUE(ConsoleHas(capture, " and Int32.\nThe function will be ignored."));
    child->Release();
}

TEST(MonoScriptCache, KeyIsHashOfAssemblyNamespaceAndName)
{
    const EngineString key = MakeScriptCacheKeyText(ToScripting(s_Rules));
    // Image name, namespace and class name joined by colons, so the key here ends in
    // ":Game:Rules". Classes of the same name in different namespaces or assemblies keep separate
    // caches.
    EXPECT_EQ(key, EngineString(GetScriptingClassImageName(ToScripting(s_Rules))) + ":Game:Rules");
    EXPECT_EQ(HashScriptCacheKey(key), MurmurHash2A(key.data(), key.size(), 0xD00DD00Du));
    // With no class there is still a key, a fixed text, so all missing classes lead to the same
    // cache.
    EXPECT_EQ(MakeScriptCacheKeyText(nullptr), "ClassNotFound");
}

TEST(MonoScriptCache, FixedMethodRulesAndReports)
{
    ScriptingTest::LogCapture capture;
    MonoScriptCache* cache = BuildMonoScriptCache(ToScripting(s_Rules), nullptr);
    cache->Retain();
    EXPECT_EQ(cache->scriptType, kScriptTypeMonoBehaviour);
    // One slot for each fixed method and one for each known message, present even when the class
    // has no such method. Such slots are null, so callers test the entry and not the size.
    ASSERT_EQ(cache->methods.size(), size_t(kScriptMethodCount + GetMessageHandlerTable().GetMessageCount()));
    EXPECT_NE(cache->methods[kMethodUpdate], nullptr);
    EXPECT_EQ(cache->methods[kMethodStart], nullptr);
    EXPECT_NE(cache->methods[kMethodCoroutineStart], nullptr);
    EXPECT_EQ(cache->methods[kMethodOnEnable], nullptr);
    EXPECT_EQ(cache->methods[kMethodRenderImage], nullptr);
    EXPECT_TRUE(ConsoleHas(capture, "Script error (Rules): OnEnable() can not be a coroutine."));
    EXPECT_TRUE(ConsoleHas(capture, "Script error (Rules): OnRenderImage.\nThe function must have exactly 2 "
                                    "parameters.\nThe function will be ignored."));
    EXPECT_FALSE(ConsoleHas(capture, "Start()"));
    cache->Release();
    // The test held the only reference, so its release also took the cache out of the registry.
    EXPECT_EQ(FindScriptCache(MakeScriptCacheKeyText(ToScripting(s_Rules))), nullptr);
}

TEST(MonoScriptCache, SharedCachesAndTheirReferenceCounts)
{
    const size_t before = GetRegisteredScriptCacheCount();
    MonoScriptCache* first = BuildMonoScriptCache(ToScripting(ScriptingTest::CounterClass()), nullptr);
    first->Retain();
    MonoScriptCache* second = BuildMonoScriptCache(ToScripting(ScriptingTest::CounterClass()), nullptr);
    second->Retain();
    EXPECT_EQ(first, second);
    // Two Retain calls give 3, so one count is held apart from the callers. The first release
    // leaves 2 and the cache stays registered; the second leaves 1, and the cache goes without
    // waiting for 0.
    EXPECT_EQ(first->refCount.load(), 3);
    first->Release();
    EXPECT_EQ(GetRegisteredScriptCacheCount(), before + 1);
    second->Release();
    EXPECT_EQ(GetRegisteredScriptCacheCount(), before);

    MonoScriptCache* missingA = BuildMonoScriptCache(nullptr, nullptr);
    missingA->Retain();
    MonoScriptCache* missingB = BuildMonoScriptCache(nullptr, nullptr);
    missingB->Retain();
    // Building without a class gives one shared cache, not a new one for each call.
    EXPECT_EQ(missingA, missingB);
    EXPECT_EQ(missingA->scriptType, kScriptTypeScriptMissing);
    // A missing script has no method table at all, unlike a class without methods, so its type
    // must be checked before a slot is indexed.
    EXPECT_TRUE(missingA->methods.empty());
    missingA->Release();
    missingB->Release();

    MonoScriptCache* plain = BuildMonoScriptCache(ToScripting(s_Plain), nullptr);
    EXPECT_EQ(plain->scriptType, kScriptTypeNotDerived);
    // Building alone does not let go of a cache. The Retain and Release pair makes the test its
    // last user, so that the count at the end can return to its starting value.
    plain->Retain();
    plain->Release();
    MonoScriptCache* settings = BuildMonoScriptCache(ToScripting(s_SavedSettings), nullptr);
    EXPECT_EQ(settings->scriptType, kScriptTypeScriptableObject);
    settings->Retain();
    settings->Release();
    EXPECT_EQ(GetRegisteredScriptCacheCount(), before);
}

TEST(MonoScriptCache, ScriptTypeTexts)
{
    EXPECT_EQ(GetScriptTypeErrorMessage(-4, "Foo"),
              "The class named 'Foo' is abstract. The script class can't be abstract!");
    // An empty class name is printed as 'Unknown'. The text for -7 below leaves the name out even
    // when one is given.
    EXPECT_EQ(GetScriptTypeErrorMessage(-2, ""),
              "The class named 'Unknown' is not derived from MonoBehaviour or ScriptableObject!");
    EXPECT_EQ(GetScriptTypeErrorMessage(-7, "Foo"), "The referenced script on this Behaviour is missing!");
    // Types that are not errors have no message, so an empty text means there is nothing to
    // report.
    EXPECT_TRUE(GetScriptTypeErrorMessage(0, "Foo").empty());
    EXPECT_TRUE(IsValidScriptType(2));
    EXPECT_FALSE(IsValidScriptType(-1));
}

TEST(MonoScript, InitRebuildAndBinaryRoundTrip)
{
    auto* script = static_cast<MonoScript*>(CreateObjectByClassID(MonoScript::kClassID, 0, kMemTextAsset));
    auto* copy = static_cast<MonoScript*>(CreateObjectByClassID(MonoScript::kClassID, 0, kMemTextAsset));
    ASSERT_TRUE(script && copy);
    script->Init(EngineString(), EngineString("Rules"), EngineString("Game"), EngineString("Assembly-CSharp.dll"),
                 false);
    // Init only stores the names. After this call the class and script type are resolved and the
    // script is listed with the manager under its instance ID.
    script->AfterLoad(4);
    EXPECT_EQ(script->GetClass(), ToScripting(s_Rules));
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviour);
    EXPECT_EQ(script->GetScriptFullClassName(), "Game.Rules");
    EXPECT_EQ(GetScriptingManager().GetScripts().count(script->GetInstanceID()), 1u);

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().InitWrite(blocks);
    script->Transfer_BinaryWrite(write);
    write.GetCachedWriter().CompleteWriting();
    const size_t length = blocks.GetStreamLength();
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(length), 256);
    BinaryReadTransfer read(0, kMemTextAsset);
    read.GetCachedReader().InitRead(cacher, 0, length);
    copy->Transfer_BinaryRead(read);
    read.GetCachedReader().End();
    // The stream brings back only the stored names; this step has to follow the read before the
    // copy can give its class.
    copy->AfterRead();
    EXPECT_EQ(copy->GetScriptClassName(), "Rules");
    EXPECT_EQ(copy->GetNamespace(), "Game");
    EXPECT_EQ(copy->GetAssemblyName(), "Assembly-CSharp.dll");
    // Both assets share one cache.
    EXPECT_EQ(copy->GetClass(), script->GetClass());

    DeleteObjectNow(script);
    DeleteObjectNow(copy);
    // Both assets used the cache, so it leaves the registry only now that the second one is
    // deleted.
    EXPECT_EQ(FindScriptCache(MakeScriptCacheKeyText(ToScripting(s_Rules))), nullptr);
}

TEST(MonoScript, OldAssemblyIdentifiers)
{
    struct Case
    {
        const char* identifier;
        const char* assembly;
        const char* namespaze;
    };

    // The two special identifiers set both the assembly and the namespace. Any other is put
    // between "Assembly - " and ".dll" and leaves the namespace as it was, which is why the third
    // row expects "kept".
    const Case cases[] = {
        {"Vorla Engine Special", "VorlaEngine.dll", "VorlaEngine"},
        {"Vorla Editor Special", "VorlaEditor.dll", "VorlaEditor"},
        {"Game", "Assembly - Game.dll", "kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        EngineString assembly;
        // Filled beforehand so that a namespace left alone can be told from one set to empty.
        EngineString namespaze("kept");
        MapOldScriptAssemblyIdentifier(EngineString(c.identifier), assembly, namespaze);
        EXPECT_EQ(assembly, c.assembly);
        EXPECT_EQ(namespaze, c.namespaze);
    }
}

TEST(MonoManager, AssembliesAreFoundByNameAmongCompiledInImages)
{
    ScriptingImagePtr engine = FindScriptingImageByAssemblyName("VorlaEngine.dll");
    ASSERT_NE(engine, nullptr);
    // The image found by name must be the very one that the engine's classes report, not a second
    // entry for the same assembly.
    EXPECT_EQ(engine, GetScriptingClassImage(ToScripting(ScriptingTest::EngineObjectClass())));
    EXPECT_EQ(FindScriptingImageByAssemblyName("Missing.dll"), nullptr);
    EXPECT_EQ(FindScriptingImageByAssemblyName(nullptr), nullptr);
}

TEST(MonoScript, CreatedForAClass)
{
    MonoScript* script = CreateMonoScriptForClass(ToScripting(s_SavedSettings));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptFullClassName(), "Game.SavedSettings");
    EXPECT_EQ(script->GetAssemblyName(), "Assembly-CSharp.dll");
    // Known at once, without the AfterLoad call that a script set up through Init goes through
    // above.
    EXPECT_EQ(script->GetScriptType(), kScriptTypeScriptableObject);
    DeleteObjectNow(script);
}
