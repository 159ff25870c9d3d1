// What script code asks of engine objects: scriptable-object creation, object search, destruction,
// messages to game objects and component look-up, over a loaded scripting manager in its manager
// slot. The script component module is stood in for by a small binding double.
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptObjectRequests.h"
#include "Runtime/Scripting/ScriptableObjectCreation.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace
{
using Managed::ClassBuilder;
using ScriptingTest::ToScripting;
using Vorla::Component;
using Vorla::GameObject;

// Has no fields, since these tests look at an object's class, identity and native side and not at
// its data.
class Preset : public ScriptingTest::ScriptableObject
{
};

// A game script whose message counts its calls and may destroy a game object on the way.
class Greeter : public ScriptingTest::MonoBehaviour
{
public:
    // Static, so that a test can count the calls over all Greeter scripts it has made, whichever
    // game object they sit on.
    static inline int s_Calls = 0;
    // Instance id of the game object that the next call destroys, or 0 for none.
    static inline InstanceID s_Victim = 0;

    void Hello()
    {
        ++s_Calls;
        if (s_Victim != 0)
        {
            DestroyObjectChecked(FindLoadedObject(s_Victim), false);
            // Reset after use, so that the other scripts reached by the same broadcast do not
            // attempt the destruction again.
            s_Victim = 0;
        }
    }
};

// A behaviour that can be switched on and off; the engine's concrete behaviours are not built here.
class SwitchBehaviour final : public Behaviour
{
public:
    explicit SwitchBehaviour(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    // Both update-list hooks do nothing, so switching the behaviour changes its enabled state
    // without needing an update loop around it.
    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}
};

// The ScriptableObject parent is what the creation functions require; Greeter, with its
// MonoBehaviour parent, is the class they refuse.
Managed::Class* const s_Preset =
    ClassBuilder<Preset>("Assembly-CSharp.dll", "Game", "Preset").Parent<ScriptingTest::ScriptableObject>().Register();
// Hello is registered under its name because messages find their method by string.
Managed::Class* const s_Greeter = ClassBuilder<Greeter>("Assembly-CSharp.dll", "Game", "Greeter")
                                      .Parent<ScriptingTest::MonoBehaviour>()
                                      .Method<&Greeter::Hello>("Hello")
                                      .Register();

// Class of the script object attached to a behaviour, or null while none is attached. The
// functions of the double read that null as a behaviour that has no script yet.
ScriptingClassPtr ClassOf(Object& behaviour)
{
    ScriptingObjectPtr instance = behaviour.GetCachedScriptingObject();
    return instance ? GetScriptingObjectClass(instance) : nullptr;
}

// The binding double: a behaviour's script object is its whole script state.
namespace BindingDouble
{
// The kind is worked out from the class on each call and not stored. A class that does not descend
// from ScriptableObject counts as a MonoBehaviour, which is enough for Preset and Greeter.
int32_t ScriptType(Object& behaviour)
{
    ScriptingClassPtr klass = ClassOf(behaviour);
    if (klass == nullptr)
    {
        return kScriptTypeNotInitialized;
    }
    return IsScriptingSubclassOf(klass, ToScripting(ScriptingTest::ScriptableObjectClass()))
               ? kScriptTypeScriptableObject
               : kScriptTypeMonoBehaviour;
}

// An adopted object already exists on the script side, as after `new Preset()`. It must be
// connected itself, so that the references script code holds lead to the native object; only
// without one is a new object made.
void SetScriptFromClass(Object& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr adopted)
{
    ConnectScriptingWrapper(adopted ? adopted : NewScriptingObject(klass), behaviour);
}

// If the id leads to no script, or to a script without a class, nothing is connected and
// ScriptType goes on reporting the behaviour as not initialized.
void SetScript(Object& behaviour, InstanceID script, ScriptingObjectPtr adopted)
{
    auto* asset = dynamic_cast<MonoScript*>(DereferenceInstanceID(script));
    if (asset != nullptr && asset->GetClass() != nullptr)
    {
        SetScriptFromClass(behaviour, asset->GetClass(), adopted);
    }
}

// Looks through the class and its bases for an instance method. Null means either that there is no
// script or that it has no such method, and callers need not tell the two apart.
ScriptingMethodPtr FindMethod(Object& behaviour, const char* name)
{
    ScriptingClassPtr klass = ClassOf(behaviour);
    return klass ? FindScriptingMethodInClassChain(klass, name, kSearchInstanceOnly) : nullptr;
}

// A null argument means a call without parameters, which is what Hello takes, and not a call with
// one null parameter: the count passed is then 0.
void Invoke(Object& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    void* args[1] = {argument};
    ScriptingExceptionPtr exception = nullptr;
    InvokeScriptingMethod(method, behaviour.GetCachedScriptingObject(), args, argument ? 1 : 0, &exception, 0);
}

// The dot is added only if there is a namespace: "Game" and "Greeter" give "Game.Greeter", while a
// class outside a namespace gives its bare name. Without a script the result is empty.
EngineString FullClassName(Object& behaviour)
{
    ScriptingClassPtr klass = ClassOf(behaviour);
    if (klass == nullptr)
    {
        return EngineString();
    }
    EngineString namespaze(GetScriptingClassNamespace(klass));
    return namespaze.empty() ? EngineString(GetScriptingClassName(klass))
                             : namespaze + "." + GetScriptingClassName(klass);
}
} // namespace BindingDouble

// Each test gets a newly loaded MonoManager, a delayed call manager and the binding double.
// Objects a test makes are handed to Keep, so that TearDown can destroy those that are still
// there.
class ScriptObjectRequestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Function table through which engine code reaches scripts. It is filled with the double
        // before a test makes its first behaviour.
        ScriptBehaviourSeam seam;
        seam.getScriptType = &BindingDouble::ScriptType;
        seam.setScriptFromClass = &BindingDouble::SetScriptFromClass;
        seam.setScript = &BindingDouble::SetScript;
        seam.findMethod = &BindingDouble::FindMethod;
        seam.invokeMethodOrCoroutine = &BindingDouble::Invoke;
        seam.getScriptFullClassName = &BindingDouble::FullClassName;
        SetScriptBehaviourSeam(seam);

        // Becomes the current scripting manager, mapping the engine's own classes.
        m_Manager = static_cast<MonoManager*>(CreateObjectByClassID(MonoManager::kClassID, 0, kMemDefault));
        ASSERT_NE(m_Manager, nullptr);
        // The empty name occupies index 1, so the game assembly sits at index 2. One test checks
        // that the gap stays, and the binary transfer test counts the bytes of exactly these three
        // names.
        m_Manager->GetAssemblyNames() = {EngineString("VorlaEngine.dll"), EngineString(),
                                         EngineString("Assembly-CSharp.dll")};
        {
            // What AfterLoad logs is captured and dropped. The inner scope ends the capture before
            // the rest of the set-up, so later messages are not swallowed.
            ScriptingTest::LogCapture quiet;
            m_Manager->AfterLoad(kAfterLoadCreatedFromCode);
        }
        // Placed in the slot after loading, so that code which fetches the manager from there
        // finds one whose classes are already mapped.
        SetManagerBySlot(kMonoManagerSlot, m_Manager);

        m_Delayed =
            static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
        SetDelayedCallManager(m_Delayed);
        // Statics outlive a test, so counts and victims left by an earlier one are cleared here.
        Greeter::s_Calls = 0;
        Greeter::s_Victim = 0;
    }

    void TearDown() override
    {
        // Runs before the objects are destroyed, because clearing also carries out the
        // destructions still scheduled. Some of the recorded ids may lead to nothing afterwards.
        m_Delayed->ClearAll();
        for (InstanceID id : m_Made)
        {
            if (Object* object = FindLoadedObject(id))
            {
                // A test may have marked the object as stored in a file. Without the bit it is
                // destroyed like one made from code.
                object->SetPersistentBit(false);
                DestroyObjectChecked(object, true);
            }
        }
        // The global pointer is cleared before the object behind it is deleted, so that it does
        // not point at a dead manager. The slot below is handled in the same order.
        SetDelayedCallManager(nullptr);
        DeleteObjectNow(m_Delayed);
        SetManagerBySlot(kMonoManagerSlot, nullptr);
        DeleteObjectNow(m_Manager);
        // The manager took the log hook with it; the test environment's manager uses it too.
        InstallLogStackTraceHook();
        // Comes last, once the objects that could call through the table have been destroyed.
        SetScriptBehaviourSeam({});
    }

    // Records the object for TearDown and returns it as T. The object must not be null, and since
    // the cast is unchecked, T must be a type it really has.
    template <class T = Object>
    T& Keep(Object* object)
    {
        EXPECT_NE(object, nullptr);
        m_Made.push_back(object->GetInstanceID());
        return *static_cast<T*>(object);
    }

    // Builds a game object with a transform, an audio source, a MonoBehaviour and a
    // SwitchBehaviour. Without withScript the MonoBehaviour stays bare, with no script object, so
    // messages find no method on it.
    GameObject& MakeGameObject(const char* name, bool withScript)
    {
        // The component names form an open-ended list, and the typed null pointer marks its end.
        GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", "AudioSource", "MonoBehaviour",
                                                                static_cast<const char*>(nullptr));
        Keep(&gameObject);
        // This class is local to the tests, so it is produced directly and not by component name.
        // It therefore has to be given an instance id here, before it is attached.
        auto* switchable = static_cast<SwitchBehaviour*>(ProduceObject<SwitchBehaviour>(kMemDefault, 0));
        Object::AssignNewInstanceID(*switchable);
        gameObject.AttachComponent(*switchable);
        if (withScript)
        {
            BindingDouble::SetScriptFromClass(*Script(gameObject), ToScripting(s_Greeter), nullptr);
        }
        return gameObject;
    }

    // Returns the MonoBehaviour component whether or not a script has been set on it;
    // MakeGameObject uses it to set one.
    static Component* Script(GameObject& gameObject) { return gameObject.FindComponentDerivedFrom(114); }

    static Component& Audio(GameObject& gameObject) { return *gameObject.FindComponentDerivedFrom(82); }

    // Searches by C++ type. It throws if there is none, which ends the test with a message and
    // lets callers use the reference unchecked.
    static Behaviour& Switch(GameObject& gameObject)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (auto* found = dynamic_cast<SwitchBehaviour*>(gameObject.GetComponentAtIndex(i)))
            {
                return *found;
            }
        }
        throw std::logic_error("no switch behaviour");
    }

    static void SetParent(GameObject& child, GameObject& parent)
    {
        static_cast<Transform*>(child.GetTransform())->SetParent(static_cast<Transform*>(parent.GetTransform()));
    }

    // Creating the script also enters it in the current manager's list. The transfer tests depend
    // on that, as they register nothing themselves.
    MonoScript& MakeScript(Managed::Class* klass)
    {
        return Keep<MonoScript>(CreateMonoScriptForClass(ToScripting(klass)));
    }

    // With a null output list the search returns only the number of matches. Compared before and
    // after a refused creation, it shows whether an object was left behind.
    static size_t BehaviourCount() { return FindObjectIDsOfClass(114, nullptr, false); }

    MonoManager* m_Manager = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    // Ids and not pointers, since a test may destroy an object itself; the id of a dead object
    // simply finds nothing in TearDown.
    std::vector<InstanceID> m_Made;
};

TEST_F(ScriptObjectRequestTest, MonoManagerIsTheSlotsManagerAndTheCurrentScriptingManager)
{
    // Pointer, reference and the view through the base class must all lead to the one manager made
    // in SetUp.
    EXPECT_EQ(GetMonoManagerPtr(), m_Manager);
    EXPECT_EQ(&GetMonoManager(), m_Manager);
    EXPECT_EQ(&GetScriptingManager(), static_cast<ScriptingManager*>(m_Manager));
    // An empty assembly name keeps its place in the image list.
    ScriptingImagePtr game = FindScriptingImageByAssemblyName("Assembly-CSharp.dll");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(m_Manager->GetAssemblyImage(1), nullptr);
    EXPECT_EQ(m_Manager->GetAssemblyImage(2), game);
    EXPECT_EQ(m_Manager->GetAssemblyIndex(game), 2u);
    EXPECT_EQ(GetEngineScriptingClass("MonoBehaviour", false), ToScripting(ScriptingTest::MonoBehaviourClass()));

    ScriptingTest::LogCapture capture;
    // With true the look-up of a missing class stays silent, with false it logs; both return null.
    // The silent call has to come first, because the capture keeps its lines and would otherwise
    // already hold the name.
    EXPECT_EQ(m_Manager->GetEngineClass("Nowhere", true), nullptr);
    EXPECT_FALSE(capture.ConsoleContains("Nowhere"));
    EXPECT_EQ(m_Manager->GetEngineClass("Nowhere", false), nullptr);
    EXPECT_TRUE(
        capture.ConsoleContains("Mono Class Nowhere couldn't be found! This might lead to random crashes later on!"));
}

TEST_F(ScriptObjectRequestTest, ScriptListDropsDeadEntriesAndKeepsOneEntryPerScript)
{
    MonoScript& a = MakeScript(s_Greeter);
    MonoScript& b = MakeScript(s_Greeter);
    // The list is ordered by instance id.
    MonoScript& first = a.GetInstanceID() < b.GetInstanceID() ? a : b;
    MonoScript& second = &first == &a ? b : a;
    const InstanceID firstID = first.GetInstanceID();
    // The script is in the list since its creation. Registering it again must not add an entry, so
    // the count stays at 2.
    m_Manager->RegisterScript(&second);
    EXPECT_EQ(m_Manager->GetScripts().size(), 2u);
    // Both scripts stand for the same class, so the one with the lower id, first in the list, is
    // returned.
    EXPECT_EQ(m_Manager->FindScriptByClass(ToScripting(s_Greeter)), &first);

    DeleteObjectNow(&first);
    // The look-up has to pass over the deleted script and go on to the second one. After it, the
    // dead id is no longer in the list.
    EXPECT_EQ(m_Manager->FindScriptByClassName("Greeter"), &second);
    EXPECT_EQ(m_Manager->GetScripts().count(firstID), 0u);
    EXPECT_EQ(m_Manager->FindScriptByClassName("Preset"), nullptr);
    EXPECT_EQ(m_Manager->FindScriptByClass(nullptr), nullptr);
}

TEST_F(ScriptObjectRequestTest, BinaryTransferOfScriptsAndAssemblyNames)
{
    MonoScript& script = MakeScript(s_Preset);
    const std::set<int32_t> scripts = m_Manager->GetScripts();

    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().InitWrite(blocks);
    m_Manager->Transfer_BinaryWrite(write);
    // The writer is completed before the length is taken, so that bytes it still holds are
    // counted.
    write.GetCachedWriter().CompleteWriting();
    // The sum is 68: a count of 4 and one reference of 12 for the scripts, then a count of 4 and
    // 20, 4 and 24 for the names. Each name is a length of 4 plus its characters, padded to a
    // multiple of four, so 19 becomes 20 and 23 becomes 24.
    const size_t length = blocks.GetStreamLength();
    // One reference of 4 + 8 bytes; the names "VorlaEngine.dll" (4 + 15 + 1), "" (4) and
    // "Assembly-CSharp.dll" (4 + 19 + 1).
    EXPECT_EQ(length, 4u + 12u + 4u + 20u + 4u + 24u);

    // Both lists are emptied, so that what is compared below can only come from the read.
    m_Manager->GetScripts().clear();
    m_Manager->GetAssemblyNames().clear();
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(length), 256);
    BinaryReadTransfer read(0, kMemDefault);
    read.GetCachedReader().InitRead(cacher, 0, length);
    m_Manager->Transfer_BinaryRead(read);
    read.GetCachedReader().End();
    EXPECT_EQ(m_Manager->GetScripts(), scripts);
    EXPECT_EQ(m_Manager->GetScripts().count(script.GetInstanceID()), 1u);
    ASSERT_EQ(m_Manager->GetAssemblyNames().size(), 3u);
    EXPECT_EQ(m_Manager->GetAssemblyNames()[2], "Assembly-CSharp.dll");

    // Empty lists read as empty.
    std::vector<uint8_t> empty(8, 0);
    std::vector<uint8_t*> emptyBlocks = {empty.data()};
    MemoryCacherReadBlocks emptyCacher(emptyBlocks.data(), static_cast<int32_t>(empty.size()), 256);
    BinaryReadTransfer emptyRead(0, kMemDefault);
    emptyRead.GetCachedReader().InitRead(emptyCacher, 0, empty.size());
    // The eight zero bytes are two counts of 0, one for each list. The manager still holds the
    // lists from the read before, so this also shows that a read replaces the contents and does
    // not add to them.
    m_Manager->Transfer_BinaryRead(emptyRead);
    emptyRead.GetCachedReader().End();
    EXPECT_TRUE(m_Manager->GetScripts().empty());
    EXPECT_TRUE(m_Manager->GetAssemblyNames().empty());
}

TEST_F(ScriptObjectRequestTest, TypeTreeReadOfScriptsAndAssemblyNames)
{
    MakeScript(s_Preset);
    MakeScript(s_Greeter);
    const std::set<int32_t> scripts = m_Manager->GetScripts();
    const std::vector<EngineString> names = m_Manager->GetAssemblyNames();

    TypeTree tree;
    GenerateTypeTree(tree, 0, m_Manager, 0,
                     [](void* o, TypeTreeTransfer& t) { static_cast<Object*>(o)->Transfer_TypeTree(t); });
    // Each line gives name, type, byte size and flags, indented by depth, with -1 where the size
    // is not fixed. The 12 bytes of a script reference are the 4 of m_FileID and the 8 of
    // m_PathID.
    EXPECT_EQ(TransferTest::DumpTree(tree), "Base MonoManager -1 0x8000\n"
                                            " m_Scripts set -1 0x0\n"
                                            "  Array Array -1 0x0 array\n"
                                            "   size int 4 0x0\n"
                                            "   data PPtr<MonoScript> 12 0x0\n"
                                            "    m_FileID int 4 0x1\n"
                                            "    m_PathID SInt64 8 0x1\n"
                                            " m_AssemblyNames vector -1 0x8000\n"
                                            "  Array Array -1 0x8000 array\n"
                                            "   size int 4 0x0\n"
                                            "   data string -1 0x8000\n"
                                            "    Array Array -1 0x4001 array\n"
                                            "     size int 4 0x1\n"
                                            "     data char 1 0x1\n");
    // The dump does not print the version, so it is checked on the root node.
    EXPECT_EQ(tree.GetNode(0).version, 2);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { m_Manager->Transfer_BinaryWrite(t); });

    m_Manager->GetScripts().clear();
    m_Manager->GetAssemblyNames().clear();
    // The tree was generated from the same manager, so stored and current layout agree. This
    // covers the checked read without conversions.
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { m_Manager->Transfer_SafeRead(t); });
    EXPECT_EQ(m_Manager->GetScripts(), scripts);
    EXPECT_EQ(m_Manager->GetAssemblyNames(), names);
}

TEST_F(ScriptObjectRequestTest, CreateByNameChecksTheScriptBeforeMakingAnything)
{
    MakeScript(s_Preset);
    MakeScript(s_Greeter);

    struct Case
    {
        const char* name;
        const char* error; // null: created
    };

    // One case for each outcome: created, refused because the script has the wrong base class, and
    // refused because no script has the name.
    const Case cases[] = {
        {"Preset", nullptr},
        {"Greeter", "Instance of Greeter couldn't be created. The the script class needs to derive from "
                    "ScriptableObject."},
        {"Nothing", "Instance of Nothing couldn't be created because there is no script with that name."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The number of behaviours must not change if creation is refused, which shows that the
        // script is checked before a native object is made.
        const size_t before = BehaviourCount();
        ScriptingTest::LogCapture capture;
        ScriptingObjectPtr created = CreateScriptableObjectByName(EngineString(c.name));
        if (c.error != nullptr)
        {
            EXPECT_EQ(created, nullptr);
            EXPECT_TRUE(capture.ConsoleContains(c.error));
            EXPECT_EQ(BehaviourCount(), before);
            continue;
        }
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(GetScriptingObjectClass(created), ToScripting(s_Preset));
        // The native object is reached through the script object and handed to Keep, since the
        // creation function returns only the script side.
        auto& behaviour = Keep<Component>(static_cast<Object*>(GetScriptingObjectCachedPtr(created)));
        EXPECT_EQ(behaviour.GetClassID(), 114);
        // A scriptable object has the same native class as a script component but belongs to no
        // game object.
        EXPECT_EQ(behaviour.GetGameObjectPtr(), nullptr);
        EXPECT_EQ(GetScriptingObjectInstanceID(created), behaviour.GetInstanceID());
        EXPECT_TRUE(capture.ConsoleLines().empty());
    }
}

TEST_F(ScriptObjectRequestTest, CreateFromTypeAndFromScriptSideConstructor)
{
    EXPECT_EQ(CreateScriptableObjectFromType(nullptr), nullptr);
    ScriptingObjectPtr fromType = CreateScriptableObjectFromType(GetScriptingSystemType(ToScripting(s_Preset)));
    ASSERT_NE(fromType, nullptr);
    Keep(static_cast<Object*>(GetScriptingObjectCachedPtr(fromType)));
    EXPECT_EQ(GetScriptingObjectClass(fromType), ToScripting(s_Preset));
    // Preset is no engine class itself, so the search goes up to its engine parent, whose native
    // class has this id.
    EXPECT_EQ(FindNearestEngineClassID(ToScripting(s_Preset)), 114);

    // Script code ran `new Preset()`: the very object gets a native side, with one warning.
    ScriptingObjectPtr made = NewScriptingObject(ToScripting(s_Preset));
    ScriptingTest::LogCapture capture;
    // The second call meets an object that already has its native side. It must not warn again,
    // which is why the count below is 1 for two calls.
    CreateNativeForScriptableObject(made);
    CreateNativeForScriptableObject(made);
    const std::string warning =
        "Game.Preset must be instantiated using the ScriptableObject.CreateInstance method instead of new Preset.";
    EXPECT_EQ(std::count_if(capture.ConsoleLines().begin(), capture.ConsoleLines().end(),
                            [&](const std::string& line) { return line.find(warning) != std::string::npos; }),
              1);
    auto* native = static_cast<Object*>(GetScriptingObjectCachedPtr(made));
    ASSERT_NE(native, nullptr);
    Keep(native);
    EXPECT_EQ(native->GetClassID(), 114);
    // The link has to hold in both directions: the native object refers to the very object script
    // code made, not to a new wrapper, and both carry the same instance id.
    EXPECT_EQ(native->GetCachedScriptingObject(), made);
    EXPECT_EQ(GetScriptingObjectInstanceID(made), native->GetInstanceID());
}

TEST_F(ScriptObjectRequestTest, FindAllObjectsOfTypeByMode)
{
    // Three objects of one class that differ only in the persistent bit and the hide flags, so a
    // difference in the results comes from those alone.
    auto& asset = Keep(CreateObjectByClassID(49, 0, kMemDefault));
    auto& stored = Keep(CreateObjectByClassID(49, 0, kMemDefault));
    stored.SetPersistentBit(true);
    auto& hidden = Keep(CreateObjectByClassID(49, 0, kMemDefault));
    hidden.SetHideFlags(4);
    GameObject& active = MakeGameObject("active", true);
    GameObject& inactive = MakeGameObject("inactive", true);
    inactive.SetActive(false);
    ScriptingObjectPtr preset = CreateScriptableObjectFromType(GetScriptingSystemType(ToScripting(s_Preset)));
    auto& scriptable = Keep(static_cast<Object*>(GetScriptingObjectCachedPtr(preset)));

    struct Expected
    {
        const char* what;
        InstanceID id;
        // Indexed by search mode, 0 to 2: whether a search in that mode should return the object.
        bool inMode[3];
    };

    // Mode 0 leaves out only the hidden asset. Mode 1 also leaves out the asset stored in a file
    // and the inactive game object with its components. Mode 2 returns every object in this table.
    const Expected objects[] = {
        {"asset made from code", asset.GetInstanceID(), {true, true, true}},
        {"asset stored in a file", stored.GetInstanceID(), {true, false, true}},
        {"hidden asset", hidden.GetInstanceID(), {false, false, true}},
        {"active game object", active.GetInstanceID(), {true, true, true}},
        {"its script", Script(active)->GetInstanceID(), {true, true, true}},
        {"inactive game object", inactive.GetInstanceID(), {true, false, true}},
        {"its transform", inactive.GetTransform()->GetInstanceID(), {true, false, true}},
        {"its script", Script(inactive)->GetInstanceID(), {true, false, true}},
        {"scriptable object", scriptable.GetInstanceID(), {true, true, true}},
    };
    ScriptingObjectPtr objectType = GetScriptingSystemType(ToScripting(ScriptingTest::EngineObjectClass()));
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE(mode);
        ScriptingArrayPtr found = FindAllObjectsOfType(objectType, mode);
        ASSERT_NE(found, nullptr);
        std::vector<InstanceID> ids;
        for (int32_t i = 0; i < GetScriptingArrayLength(found); ++i)
        {
            ids.push_back(GetScriptingObjectInstanceID(GetScriptingArrayElement(found, i)));
        }
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        for (const Expected& object : objects)
        {
            SCOPED_TRACE(object.what);
            // Counting instead of merely finding also reveals duplicates. Other loaded objects may
            // be in the result too; they are ignored, because only the ids in the table are looked
            // up.
            EXPECT_EQ(std::count(ids.begin(), ids.end(), object.id), object.inMode[mode] ? 1 : 0);
        }
    }

    // A script type finds only objects of that script class.
    ScriptingArrayPtr presets = FindAllObjectsOfType(GetScriptingSystemType(ToScripting(s_Preset)), 1);
    ASSERT_EQ(GetScriptingArrayLength(presets), 1);
    EXPECT_EQ(GetScriptingArrayElement(presets, 0), preset);
    // The result is an array of the type asked for, so a search for Preset gives a Preset array
    // and not one of the engine's base object type.
    EXPECT_EQ(GetScriptingArrayClass(ToScripting(s_Preset), 1), GetScriptingObjectClass(presets));
}

TEST_F(ScriptObjectRequestTest, FindAllObjectsOfTypeRefusesBadTypes)
{
    ScriptingTest::LogCapture capture;
    EXPECT_EQ(FindAllObjectsOfType(nullptr, 1), nullptr);
    EXPECT_TRUE(capture.ConsoleContains("FindAllObjectsOfType: Invalid Type"));
    // String is a valid type from the core library but no engine object, so it gets past the null
    // check and has to fail on its base class.
    ScriptingClassPtr text = GetScriptingClassFromName(GetScriptingCorlibImage(), "System", "String");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(FindAllObjectsOfType(GetScriptingSystemType(text), 1), nullptr);
    EXPECT_TRUE(capture.ConsoleContains(
        "FindAllObjectsOfType: The type has to be derived from VorlaEngine.Object. Type is String."));
}

TEST_F(ScriptObjectRequestTest, DestroyWithoutDelayDisablesBehavioursOfTheObjectAndItsChildrenAtOnce)
{
    struct Case
    {
        const char* what;
        float delay;
        bool disabledAtOnce;
    };

    // NaN makes every ordered comparison false, so a check written as delay <= 0 would treat it as
    // a real delay. The table requires it to count as no delay, like 0 and -1.
    const Case cases[] = {
        {"no delay", 0.0F, true},
        {"negative delay", -1.0F, true},
        {"NaN delay", std::nanf(""), true},
        {"later", 5.0F, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A chain of three levels, so the test can show how far the immediate disabling reaches.
        GameObject& parent = MakeGameObject("parent", false);
        GameObject& child = MakeGameObject("child", false);
        GameObject& grandchild = MakeGameObject("grandchild", false);
        SetParent(child, parent);
        SetParent(grandchild, child);
        const InstanceID parentID = parent.GetInstanceID();
        // Taken anew in each pass, because the calls scheduled by earlier passes are still
        // pending.
        const size_t pending = m_Delayed->GetPendingCount();

        DestroyObjectDelayed(&parentID, c.delay);
        EXPECT_EQ(Switch(parent).GetEnabled(), !c.disabledAtOnce);
        EXPECT_EQ(Switch(child).GetEnabled(), !c.disabledAtOnce);
        EXPECT_TRUE(Switch(grandchild).GetEnabled()); // one level only
        // Even without a delay the destruction is only scheduled, which is why the objects can
        // still be asked for their state here. The whole hierarchy takes one call.
        EXPECT_EQ(m_Delayed->GetPendingCount(), pending + 1);
    }

    // A lone behaviour is disabled itself; ids of no object do nothing.
    GameObject& holder = MakeGameObject("holder", false);
    const InstanceID switchID = Switch(holder).GetInstanceID();
    DestroyObjectDelayed(&switchID, 0.0F);
    EXPECT_FALSE(Switch(holder).GetEnabled());
    // Counted after the switch behaviour was scheduled, so the two calls that follow, with id 0
    // and with a null pointer, must add nothing.
    const size_t pending = m_Delayed->GetPendingCount();
    const InstanceID none = 0;
    DestroyObjectDelayed(&none, 0.0F);
    DestroyObjectDelayed(nullptr, 0.0F);
    EXPECT_EQ(m_Delayed->GetPendingCount(), pending);

    // The scheduled destruction runs (here at tear-down of the calls).
    m_Delayed->ClearAll();
    // Only the scheduled behaviour is destroyed; the game object it was attached to stays.
    EXPECT_EQ(FindLoadedObject(switchID), nullptr);
    EXPECT_NE(FindLoadedObject(holder.GetInstanceID()), nullptr);
}

TEST_F(ScriptObjectRequestTest, DestroyImmediateKeepsTheEngineChecks)
{
    GameObject& gameObject = MakeGameObject("holder", false);
    Component* transform = gameObject.GetTransform();
    ScriptingTest::LogCapture capture;
    // Destroying the transform alone is refused: it stays on its game object and a message is
    // logged.
    DestroyObjectImmediate(transform);
    EXPECT_EQ(gameObject.GetTransform(), transform);
    EXPECT_FALSE(capture.ConsoleLines().empty());

    // The id is taken beforehand, since the component cannot be asked for it once it is destroyed.
    const InstanceID audioID = Audio(gameObject).GetInstanceID();
    DestroyObjectImmediate(&Audio(gameObject));
    EXPECT_EQ(FindLoadedObject(audioID), nullptr);
    DestroyObjectImmediate(nullptr);
}

TEST_F(ScriptObjectRequestTest, MessagesReachScriptsOfActiveGameObjectsAndSkipDestroyedChildren)
{
    GameObject& parent = MakeGameObject("parent", true);
    GameObject& child = MakeGameObject("child", true);
    GameObject& other = MakeGameObject("other", true);
    SetParent(child, parent);
    SetParent(other, parent);

    // Sent to the parent alone, so only one of the three scripts runs. The return value tells
    // whether a script took the message, which is why an unknown name gives false.
    EXPECT_TRUE(SendScriptMessage(parent, "Hello", nullptr));
    EXPECT_EQ(Greeter::s_Calls, 1);
    EXPECT_FALSE(SendScriptMessage(parent, EngineString("Unknown"), nullptr));

    // The parent's call destroys the first child before the broadcast reaches it.
    Greeter::s_Calls = 0;
    Greeter::s_Victim = child.GetInstanceID();
    EXPECT_TRUE(BroadcastScriptMessage(parent, "Hello", nullptr));
    // One call on the parent and one on the other child. The first child was destroyed during the
    // parent's call and is passed over.
    EXPECT_EQ(Greeter::s_Calls, 2);

    other.SetActive(false);
    Greeter::s_Calls = 0;
    EXPECT_FALSE(SendScriptMessage(other, "Hello", nullptr));
    EXPECT_TRUE(BroadcastScriptMessage(parent, EngineString("Hello"), nullptr));
    // Only the parent is left to answer: the first child was destroyed by the earlier broadcast
    // and the other one is inactive.
    EXPECT_EQ(Greeter::s_Calls, 1);
}

TEST_F(ScriptObjectRequestTest, FindComponentByTypeName)
{
    MakeScript(s_Greeter);
    GameObject& gameObject = MakeGameObject("holder", true);
    // The expected answer for a script is its own script object, so the cases compare identity and
    // not merely type.
    ScriptingObjectPtr script = Script(gameObject)->GetCachedScriptingObject();
    ASSERT_NE(script, nullptr);

    struct Case
    {
        const char* name;
        ScriptingObjectPtr expected;
    };

    // Engine components are found by their bare type name, a script with or without its namespace.
    // The last three names match nothing the game object carries and must give null.
    const Case cases[] = {
        {"AudioSource", GetOrCreateScriptingWrapper(&Audio(gameObject))},
        {"Transform", GetOrCreateScriptingWrapper(gameObject.GetTransform())},
        {"Greeter", script},
        {"Game.Greeter", script},
        {"Preset", nullptr},
        {"Light", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindComponentByTypeName(gameObject, EngineString(c.name)), c.expected);
    }
}
} // namespace
