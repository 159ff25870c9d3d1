// Script behaviours over real managed classes: life cycle, updates, messages, the GUI pass and the
// stored record.
#include "Platform/Managed/Binding/tests/MonoBehaviourTestSupport.h"
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptableObjectCreation.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Vorla::GameObject;

namespace
{
using Managed::ClassBuilder;
using ScriptComponentTest::CallLog;
using ScriptingTest::LogCapture;
using ScriptingTest::ToScripting;

// Appends one entry to the shared call log. The tests compare the whole log, so both the order and
// the number of entries count.
void Note(const char* what)
{
    CallLog().push_back(what);
}

// Has neither a parameter type nor the flag that keeps disabled behaviours out, so it is the plain
// case: no argument, and delivered whether or not the behaviour is enabled.
MessageIdentifier g_OnPing("OnPing", MessageIdentifier::kSendToScripts);
MessageIdentifier g_OnScore("OnScore", MessageIdentifier::kSendToScripts, kMessageParamInt);
// Differs from g_OnPing by kDontSendToDisabled, which makes a disabled behaviour miss it.
MessageIdentifier g_OnGuarded("OnGuarded", MessageIdentifier::kSendToScripts | MessageIdentifier::kDontSendToDisabled);
// The argument is a managed object whose class is checked against the parameter of the script's
// OnHit before the call.
MessageIdentifier g_OnHit("OnHit", MessageIdentifier::kSendToScripts, kMessageParamScriptObject);

// Managed base class for scripts that live without a game object. Settings derives from it, and
// Helper leaves it out to be refused.
class ScriptableObject : public ScriptingTest::EngineObject
{
};

// Notes every call it gets.
class Probe : public ScriptingTest::MonoBehaviour
{
public:
    void Awake() { Note("Awake"); }

    void OnEnable() { Note("OnEnable"); }

    void Start() { Note("Start"); }

    void FixedUpdate() { Note("FixedUpdate"); }

    void Update() { Note("Update"); }

    void LateUpdate() { Note("LateUpdate"); }

    void OnDisable() { Note("OnDisable"); }

    void OnDestroy() { Note("OnDestroy"); }

    void OnPing() { Note("OnPing"); }

    // Writes the number into the entry, so a score of 7 gives "OnScore 7" and shows that the
    // argument arrived, not just the call.
    void OnScore(int32_t score) { CallLog().push_back("OnScore " + std::to_string(score)); }

    void OnGuarded() { Note("OnGuarded"); }

    // The Counter parameter is what delivery checks the argument's class against. A Probe instance
    // sent here is reported and never reaches the method.
    void OnHit(ScriptingTest::Counter*) { Note("OnHit"); }
};

// Its OnRenderObject puts the behaviour in the render list, and its Start shows that rendering
// runs a pending Start first. The query test also uses it as a class that is not Panel.
class Drawer : public ScriptingTest::MonoBehaviour
{
public:
    void Start() { Note("Start"); }

    void OnRenderObject() { Note("OnRenderObject"); }
};

// Awake raises before it notes anything, so an entry in the log can come only from Update. That
// tells whether the behaviour was still updated after the failure.
class FailingAwake : public ScriptingTest::MonoBehaviour
{
public:
    void Awake() { Managed::RaiseInvalidOperation("awake failed"); }

    void Update() { Note("Update"); }
};

// Destroys its own behaviour from OnDestroy.
class SelfDestroyer : public ScriptingTest::MonoBehaviour
{
public:
    void OnDestroy()
    {
        // Noted before the nested destruction, so a second run of OnDestroy would show as a second
        // entry.
        Note("OnDestroy");
        // m_CachedPtr leads from the managed instance to its native behaviour. That behaviour is
        // already being destroyed here, so this request is reported and refused while the outer
        // destruction goes on.
        DestroyObjectChecked(static_cast<Object*>(m_CachedPtr), false);
    }
};

// Destroys its own behaviour from Awake.
class AwakeDestroysItself : public ScriptingTest::MonoBehaviour
{
public:
    void Awake()
    {
        Note("Awake");
        // Must stay the last statement: the native behaviour is gone once this returns, while the
        // code that called Awake is still running.
        DestroyObjectChecked(static_cast<Object*>(m_CachedPtr), false);
    }
};

// Destroys the game object holding it from Awake.
class AwakeDestroysHolder : public ScriptingTest::MonoBehaviour
{
public:
    void Awake()
    {
        Note("Awake");
        // The leading :: is needed. Inside this class the plain name MonoBehaviour means the
        // managed base class, not the native component that m_CachedPtr refers to.
        DestroyObjectChecked(static_cast<::MonoBehaviour*>(m_CachedPtr)->GetGameObjectPtr(), false);
    }
};

// The constructor fails but the instance is kept, so Update is there to show that the behaviour
// still takes part in frames.
class FailingConstructor : public ScriptingTest::MonoBehaviour
{
public:
    void Construct() { Managed::RaiseInvalidOperation("constructor failed"); }

    void Update() { Note("Update"); }
};

// Derives from neither script base class.
class Helper : public Managed::ScriptObject
{
};

// Has the four hooks that a script without a game object gets. There is no Start or update here,
// as nothing of the kind is expected for it.
class Settings : public ScriptableObject
{
public:
    void Awake() { Note("Awake"); }

    void OnEnable() { Note("OnEnable"); }

    void OnDisable() { Note("OnDisable"); }

    void OnDestroy() { Note("OnDestroy"); }
};

class Panel : public ScriptingTest::MonoBehaviour
{
public:
    // Static, so a test can switch the failure on without reaching into the managed instance. It
    // outlives the test, which is why TearDown sets it back.
    static inline bool s_Throws = false;

    void OnGUI()
    {
        // Comes before the throw, so a failing pass still shows that OnGUI was entered.
        Note("OnGUI");
        if (s_Throws)
        {
            Managed::RaiseInvalidOperation("gui failed");
        }
    }
};

// Managed side of the GUI pass. DoGUI calls BeginGUI before the script's OnGUI, then EndGUI after
// a normal return or EndGUIFromException after an exception, never both in one pass.
struct GUIUtility
{
    // The answer of EndGUIFromException. True means the GUI layer has dealt with the exception, so
    // it is not logged; false makes it appear in the console.
    static inline bool s_Handles = false;

    static void BeginGUI(int32_t, int32_t, int32_t) { Note("BeginGUI"); }

    static void EndGUI(int32_t) { Note("EndGUI"); }

    static bool EndGUIFromException(Managed::Object*)
    {
        Note("EndGUIFromException");
        return s_Handles;
    }
};

// Stands before s_Settings, which names ScriptableObject as its parent. Initialisers of one source
// file run from top to bottom, so the base is registered first.
Managed::Class* const s_ScriptableObject =
    ClassBuilder<ScriptableObject>("VorlaEngine.dll", "VorlaEngine", "ScriptableObject")
        .Parent<ScriptingTest::EngineObject>()
        .Register();
// The strings are the names that engine code looks methods up by. "OnPing" must match the name in
// g_OnPing, or the message finds no method.
Managed::Class* const s_Probe = ClassBuilder<Probe>("Assembly-CSharp.dll", "Game", "Probe")
                                    .Parent<ScriptingTest::MonoBehaviour>()
                                    .Method<&Probe::Awake>("Awake")
                                    .Method<&Probe::OnEnable>("OnEnable")
                                    .Method<&Probe::Start>("Start")
                                    .Method<&Probe::FixedUpdate>("FixedUpdate")
                                    .Method<&Probe::Update>("Update")
                                    .Method<&Probe::LateUpdate>("LateUpdate")
                                    .Method<&Probe::OnDisable>("OnDisable")
                                    .Method<&Probe::OnDestroy>("OnDestroy")
                                    .Method<&Probe::OnPing>("OnPing")
                                    .Method<&Probe::OnScore>("OnScore")
                                    .Method<&Probe::OnGuarded>("OnGuarded")
                                    .Method<&Probe::OnHit>("OnHit")
                                    .Register();
Managed::Class* const s_Drawer = ClassBuilder<Drawer>("Assembly-CSharp.dll", "Game", "Drawer")
                                     .Parent<ScriptingTest::MonoBehaviour>()
                                     .Method<&Drawer::Start>("Start")
                                     .Method<&Drawer::OnRenderObject>("OnRenderObject")
                                     .Register();
Managed::Class* const s_FailingAwake = ClassBuilder<FailingAwake>("Assembly-CSharp.dll", "Game", "FailingAwake")
                                           .Parent<ScriptingTest::MonoBehaviour>()
                                           .Method<&FailingAwake::Awake>("Awake")
                                           .Method<&FailingAwake::Update>("Update")
                                           .Register();
Managed::Class* const s_SelfDestroyer = ClassBuilder<SelfDestroyer>("Assembly-CSharp.dll", "Game", "SelfDestroyer")
                                            .Parent<ScriptingTest::MonoBehaviour>()
                                            .Method<&SelfDestroyer::OnDestroy>("OnDestroy")
                                            .Register();
Managed::Class* const s_AwakeDestroysItself =
    ClassBuilder<AwakeDestroysItself>("Assembly-CSharp.dll", "Game", "AwakeDestroysItself")
        .Parent<ScriptingTest::MonoBehaviour>()
        .Method<&AwakeDestroysItself::Awake>("Awake")
        .Register();
Managed::Class* const s_AwakeDestroysHolder =
    ClassBuilder<AwakeDestroysHolder>("Assembly-CSharp.dll", "Game", "AwakeDestroysHolder")
        .Parent<ScriptingTest::MonoBehaviour>()
        .Method<&AwakeDestroysHolder::Awake>("Awake")
        .Register();
// Construct is registered as the constructor and not as a named method, so it runs when the
// instance is made, before Awake could.
Managed::Class* const s_FailingConstructor =
    ClassBuilder<FailingConstructor>("Assembly-CSharp.dll", "Game", "FailingConstructor")
        .Parent<ScriptingTest::MonoBehaviour>()
        .Constructor<&FailingConstructor::Construct>()
        .Method<&FailingConstructor::Update>("Update")
        .Register();
// Registered without a parent, which is what makes a behaviour bound to it end up as
// kScriptTypeNotDerived.
Managed::Class* const s_Helper = ClassBuilder<Helper>("Assembly-CSharp.dll", "Game", "Helper").Register();
Managed::Class* const s_Settings = ClassBuilder<Settings>("Assembly-CSharp.dll", "Game", "Settings")
                                       .Parent<ScriptableObject>()
                                       .Method<&Settings::Awake>("Awake")
                                       .Method<&Settings::OnEnable>("OnEnable")
                                       .Method<&Settings::OnDisable>("OnDisable")
                                       .Method<&Settings::OnDestroy>("OnDestroy")
                                       .Register();
Managed::Class* const s_Panel = ClassBuilder<Panel>("Assembly-CSharp.dll", "Game", "Panel")
                                    .Parent<ScriptingTest::MonoBehaviour>()
                                    .Method<&Panel::OnGUI>("OnGUI")
                                    .Register();
// Registered in the engine's assembly and namespace, unlike the game scripts above, because the
// behaviour code looks for its GUI helpers there.
Managed::Class* const s_GUIUtility = ClassBuilder<GUIUtility>("VorlaEngine.dll", "VorlaEngine", "GUIUtility")
                                         .Method<&GUIUtility::BeginGUI>("BeginGUI")
                                         .Method<&GUIUtility::EndGUI>("EndGUI")
                                         .Method<&GUIUtility::EndGUIFromException>("EndGUIFromException")
                                         .Register();

// The GUI module as a script behaviour sees it.
class RecordingGUI final : public ScriptGUIServices
{
public:
    void AddGUIBehaviour(ListNode& node) override
    {
        // Unlinking first lets a node that is already in the list move to the end instead of being
        // linked in twice.
        node.Unlink();
        node.InsertBefore(behaviours);
    }

    // The caller gets the address of a plain int as an opaque, non-null handle. Nothing in this
    // class reads through it, so it must be passed around and never dereferenced as an
    // ObjectGUIState.
    ObjectGUIState* CreateObjectState() override { return reinterpret_cast<ObjectGUIState*>(&objectState); }

    // Empty because the state handed out is a member of this object and there is nothing to free.
    void DestroyObjectState(ObjectGUIState*) override {}

    void BeginClipStack() override { Note("BeginClipStack"); }

    void EndClipStack() override { Note("EndClipStack"); }

    void ClearClipStack() override { Note("ClearClipStack"); }

    void BeginOnGUI(ObjectGUIState*) override { Note("BeginOnGUI"); }

    void EndOnGUI() override { Note("EndOnGUI"); }

    // DoGUI reads this to decide its result: in the tests 12 makes it answer true and 0 makes it
    // answer false after a normal pass.
    int32_t GetCurrentEventType() const override { return eventType; }

    // Head of a list of nodes owned by the behaviours. SetUp turns it into a sentinel, which has
    // to happen before a behaviour is added with these services in place.
    ListNode behaviours;
    int objectState = 0;
    int32_t eventType = 0;
};

class RecordingRender final : public ScriptRenderServices
{
public:
    // Makes the head a valid empty list, so it can be inserted into and asked IsEmptySentinel from
    // the start.
    RecordingRender() { objects.MakeSentinel(); }

    // Inserting before the sentinel appends at the end, so objects.next is the behaviour added
    // first.
    void AddRenderObject(ListNode& node) override { node.InsertBefore(objects); }

    ListNode objects;
};

bool LogContains(const LogCapture& capture, const std::string& text)
{
    return capture.ConsoleContains(text);
}

// Counts lines that contain the text, not occurrences: a line holding it twice adds 1. The tests
// use it to tell "reported once" from "reported again".
size_t CountInLog(const LogCapture& capture, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : capture.ConsoleLines())
    {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Shared set-up for script behaviours. It owns the delayed-call manager and the probe's script
// asset, and remembers the objects made through its helpers by ID so they can be destroyed after
// the test.
class ScriptBehaviourTest : public testing::Test
{
public:
    void SetUp() override
    {
        // The log is a static that lives as long as the process, so entries of an earlier test
        // would otherwise be compared in this one.
        CallLog().clear();
        m_Delayed =
            static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
        // Installed before any behaviour is made, because a behaviour that wakes up enabled
        // schedules its Start with this manager.
        SetDelayedCallManager(m_Delayed);
        // Gives the probe class a script asset with an instance ID, which loading from a stored
        // record and adding by script name both depend on.
        m_ProbeScript = CreateMonoScriptForClass(ToScripting(s_Probe));
        m_GUI.behaviours.MakeSentinel();
    }

    void TearDown() override
    {
        // Objects go first: destroying them runs OnDisable and cancels work while the delayed-call
        // manager is still installed, and releases the probe script before it is deleted.
        DestroyMadeObjects();
        // m_GUI dies with the fixture, so the global services must not keep a pointer to it.
        SetMonoBehaviourServices(MonoBehaviourServices{});
        DeleteObjectNow(m_ProbeScript);
        // The global pointer is cleared before the manager is deleted, so it never refers to freed
        // memory.
        SetDelayedCallManager(nullptr);
        DeleteObjectNow(m_Delayed);
        Panel::s_Throws = false;
        GUIUtility::s_Handles = false;
    }

    // Destroys what the helpers recorded and forgets it, so it can be called several times in a
    // test and again from TearDown. Destruction may run script hooks that write to the call log,
    // so compare the log before calling this.
    void DestroyMadeObjects()
    {
        LogCapture quiet;
        for (InstanceID id : m_Made)
        {
            // A test may have destroyed the object itself. Keeping IDs and not pointers turns that
            // into a failed lookup instead of a dangling access.
            if (Object* object = FindLoadedObject(id))
            {
                DestroyObjectChecked(object, true);
            }
        }
        m_Made.clear();
    }

    GameObject& MakeGameObject(bool active = true)
    {
        // The closing nullptr ends the list of component names, so the object starts with just a
        // Transform.
        GameObject& gameObject = NewGameObjectWithComponents("Holder", active, 0, "Transform", nullptr);
        m_Made.push_back(gameObject.GetInstanceID());
        return gameObject;
    }

    // Adds a script the way game code does, so hooks may already have run when it returns. Use it
    // only where adding must succeed; tests that expect null call AddComponentWithRequirements
    // themselves. A null class is accepted and gives a behaviour without a script.
    MonoBehaviour& AddScript(GameObject& gameObject, Managed::Class* klass)
    {
        EngineString error;
        Vorla::Component* added =
            AddComponentWithRequirements(gameObject, MonoBehaviour::kClassID, ToScripting(klass), error);
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void.
        EXPECT_NE(added, nullptr) << error.c_str();
        return *static_cast<MonoBehaviour*>(added);
    }

    MonoBehaviour& MakeScriptableObject(Managed::Class* klass)
    {
        auto* behaviour =
            static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
        // The class is bound before the object is reset, so the Awake and OnEnable that belong to
        // creation have an instance to be called on.
        behaviour->SetScriptFromClass(ToScripting(klass));
        ResetCreatedObject(*behaviour);
        m_Made.push_back(behaviour->GetInstanceID());
        return *behaviour;
    }

    // The stored record of a behaviour with the probe script, read back into a new behaviour on the
    // game object and woken as a scene load does.
    MonoBehaviour& LoadStoredProbe(GameObject& gameObject, bool enabled, InstanceID scriptID)
    {
        // This behaviour exists only to produce the bytes. It is never attached or woken, so it
        // leaves nothing in the call log.
        auto* source = static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
        source->SetEnabled(enabled);
        // With ID 0 the script is left unset, and the record then has no script reference. The
        // missing-script test relies on this.
        if (scriptID != 0)
        {
            source->SetScript(scriptID);
        }
        source->SetName("stored");
        BlockMemoryCacheWriter blocks(kMemTempAlloc);
        BinaryWriteTransfer write(0);
        write.GetCachedWriter().InitWrite(blocks);
        source->Transfer_BinaryWrite(write);
        // Finishes the stream; the length read further down and the blocks handed to the reader
        // depend on it.
        write.GetCachedWriter().CompleteWriting();
        // Deleted before the load, so whatever the new behaviour knows must have come from the
        // record.
        DeleteObjectNow(source);

        auto* loaded = static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
        const size_t length = blocks.GetStreamLength();
        MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(length), 256);
        BinaryReadTransfer read(0, kMemBaseObject);
        read.GetCachedReader().InitRead(cacher, 0, length);
        loaded->Transfer_BinaryRead(read);
        read.GetCachedReader().End();
        // Attached without waking it. The game object has to be known before AfterLoad, since its
        // active state decides whether Awake runs at all.
        gameObject.AttachComponentQuietly(*loaded);
        // The waking step. On an active game object an enabled behaviour gets Awake and OnEnable
        // here, a disabled one just Awake. The result is not recorded in m_Made, as destroying the
        // game object takes it along.
        loaded->AfterLoad(kAfterLoadFromFile);
        return *loaded;
    }

    // Runs the pass that calls Start on behaviours which have not yet had an update. RunFrame does
    // not include it, so a test chooses which of the two brings Start about.
    void RunDelayedStartPass() { m_Delayed->Update(kRunStartupFrame); }

    // One frame in the engine's order: fixed, normal, then late updates. A behaviour whose Start
    // is still pending gets it before the first of these, so a new Probe logs Start, FixedUpdate,
    // Update, LateUpdate.
    static void RunFrame()
    {
        GetFixedBehaviourManager().Update();
        GetBehaviourManager().Update();
        GetLateBehaviourManager().Update();
    }

    // Owned by the fixture, although it is also installed globally between SetUp and TearDown.
    DelayedCallManager* m_Delayed = nullptr;
    MonoScript* m_ProbeScript = nullptr;
    RecordingGUI m_GUI;
    // IDs of game objects and free-standing behaviours. Components added to a game object are not
    // listed, since they go with their holder.
    std::vector<InstanceID> m_Made;
};

using Log = std::vector<std::string>;
} // namespace

// Runs short scenarios on one fixture and compares the complete call log of each, so an extra,
// missing or misplaced hook fails the case.
TEST_F(ScriptBehaviourTest, LifeCycleOrder)
{
    struct Case
    {
        const char* what;
        std::function<void(ScriptBehaviourTest&)> run;
        Log expected;
    };

    const Log frame = {"FixedUpdate", "Update", "LateUpdate"};
    // Takes the first list by value, so frame itself is never changed. Joining Awake, OnEnable,
    // Start with frame gives six entries.
    auto join = [](Log a, const Log& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"added to an active game object, then a frame: Start before the first update",
         [](ScriptBehaviourTest& t)
         {
             t.AddScript(t.MakeGameObject(), s_Probe);
             RunFrame();
         },
         join({"Awake", "OnEnable", "Start"}, frame)},
        {"without an update first, Start comes at the next delayed-call pass",
         [](ScriptBehaviourTest& t)
         {
             // Awake and OnEnable come straight from adding the script. Start waits, and here the
             // delayed pass delivers it without any frame.
             t.AddScript(t.MakeGameObject(), s_Probe);
             t.RunDelayedStartPass();
         },
         {"Awake", "OnEnable", "Start"}},
        {"scene load of an enabled behaviour",
         [](ScriptBehaviourTest& t) { t.LoadStoredProbe(t.MakeGameObject(), true, t.m_ProbeScript->GetInstanceID()); },
         {"Awake", "OnEnable"}},
        {"scene load of a disabled behaviour on an active game object: Awake only",
         [](ScriptBehaviourTest& t)
         {
             t.LoadStoredProbe(t.MakeGameObject(), false, t.m_ProbeScript->GetInstanceID());
             // The frame shows that a disabled behaviour is in no update list and gets no Start
             // either.
             RunFrame();
         },
         {"Awake"}},
        {"on an inactive game object nothing runs until activation",
         [](ScriptBehaviourTest& t)
         {
             GameObject& holder = t.MakeGameObject(false);
             t.AddScript(holder, s_Probe);
             RunFrame();
             // A marker in the log: anything listed before it ran while the game object was still
             // inactive. The frame just above must leave no entry.
             Note("activate");
             holder.SetActive(true);
         },
         {"activate", "Awake", "OnEnable"}},
        {"deactivation and activation again",
         [](ScriptBehaviourTest& t)
         {
             GameObject& holder = t.MakeGameObject();
             t.AddScript(holder, s_Probe);
             // Deactivated before the first frame, so Start is still pending. The frame that
             // follows adds nothing, and as none comes after the activation, the expected log has
             // no Start.
             holder.SetActive(false);
             RunFrame();
             holder.SetActive(true);
         },
         {"Awake", "OnEnable", "OnDisable", "OnEnable"}},
        {"enable, disable, enable: OnEnable twice, Awake and Start once",
         [](ScriptBehaviourTest& t)
         {
             MonoBehaviour& behaviour = t.AddScript(t.MakeGameObject(), s_Probe);
             RunFrame();
             behaviour.SetEnabled(false);
             // Adds nothing while the behaviour is disabled. The whole log is three entries from
             // adding and starting, three from the first frame, OnDisable, OnEnable, and three
             // from the last frame: eleven in all.
             RunFrame();
             behaviour.SetEnabled(true);
             RunFrame();
         },
         join(join(join({"Awake", "OnEnable", "Start"}, frame), {"OnDisable", "OnEnable"}), frame)},
        {"disabled before its scheduled Start: no Start until enabled again",
         [](ScriptBehaviourTest& t)
         {
             MonoBehaviour& behaviour = t.AddScript(t.MakeGameObject(), s_Probe);
             // Disabling withdraws the scheduled Start, so neither the delayed pass nor the frame
             // below may call it. Enabling schedules it anew, and the last pass runs it once.
             behaviour.SetEnabled(false);
             t.RunDelayedStartPass();
             RunFrame();
             behaviour.SetEnabled(true);
             t.RunDelayedStartPass();
         },
         {"Awake", "OnEnable", "OnDisable", "OnEnable", "Start"}},
        {"destroying the component",
         [](ScriptBehaviourTest& t) { DestroyObjectChecked(&t.AddScript(t.MakeGameObject(), s_Probe), false); },
         {"Awake", "OnEnable", "OnDisable", "OnDestroy"}},
        {"destroying the game object",
         [](ScriptBehaviourTest& t)
         {
             GameObject& holder = t.MakeGameObject();
             t.AddScript(holder, s_Probe);
             // Destroying the holder must give the same four hooks as destroying the component
             // alone, with OnDisable ahead of OnDestroy and no Start in between.
             DestroyObjectChecked(&holder, false);
         },
         {"Awake", "OnEnable", "OnDisable", "OnDestroy"}},
        {"scriptable object: Awake and OnEnable when created, OnDisable and OnDestroy when destroyed",
         [](ScriptBehaviourTest& t) { DestroyObjectChecked(&t.MakeScriptableObject(s_Settings), false); },
         {"Awake", "OnEnable", "OnDisable", "OnDestroy"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops the hooks written while the previous case's objects were destroyed.
        CallLog().clear();
        c.run(*this);
        EXPECT_EQ(CallLog(), c.expected);
        // Probes left over from this case would be updated by the next case's RunFrame and add
        // entries to its log.
        DestroyMadeObjects();
    }
}

// A throwing Awake counts as done and is not tried again, but it switches the behaviour off, so it
// is never put in an update list. The exception is logged once.
TEST_F(ScriptBehaviourTest, AwakeThatThrowsLeavesTheBehaviourDisabledAndWithoutUpdates)
{
    LogCapture capture;
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_FailingAwake);
    RunFrame();
    EXPECT_TRUE(behaviour.DidAwake());
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    // Empty because Awake raised before noting anything and Update was never called.
    EXPECT_EQ(CallLog(), Log{});
    EXPECT_EQ(CountInLog(capture, "awake failed"), 1u);
}

// Waking happens inside the add call, so the component can be gone before the call returns. The
// caller must then get null and not a pointer to a destroyed object, with no error text, since the
// add itself was not refused.
TEST_F(ScriptBehaviourTest, AddingABehaviourWhoseAwakeDestroysItOrItsHolderAnswersNull)
{
    struct Case
    {
        const char* what;
        Managed::Class* klass;
        bool holderSurvives;
    };

    const Case cases[] = {
        {"Awake destroys the behaviour", s_AwakeDestroysItself, true},
        {"Awake destroys the game object", s_AwakeDestroysHolder, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CallLog().clear();
        LogCapture capture;
        GameObject& holder = MakeGameObject();
        // Taken now because the reference to the holder is no longer valid after the call in the
        // second case.
        const InstanceID holderID = holder.GetInstanceID();
        const size_t componentsBefore = holder.GetComponentCount();
        EngineString error;
        EXPECT_EQ(AddComponentWithRequirements(holder, MonoBehaviour::kClassID, ToScripting(c.klass), error), nullptr);
        EXPECT_TRUE(error.empty()) << error.c_str();
        EXPECT_EQ(CallLog(), Log{"Awake"});
        // gtest evaluates the streamed part only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(capture.ConsoleLines().empty()) << capture.ConsoleLines().front();
        Object* found = FindLoadedObject(holderID);
        // Stops the test on a mismatch. Past this point holder may be used only if the lookup
        // found it.
        ASSERT_EQ(found != nullptr, c.holderSurvives);
        if (found != nullptr)
        {
            // The destroyed behaviour must have been taken off the holder's component list too,
            // not just deleted.
            EXPECT_EQ(holder.GetComponentCount(), componentsBefore);
        }
    }
}

TEST_F(ScriptBehaviourTest, DestroyingItselfFromOnDestroyReportsOnceAndDoesNotRecurse)
{
    // The behaviour's being-destroyed flag refuses the inner destruction before it reaches the
    // destroy step again; the outer one finishes.
    LogCapture capture;
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_SelfDestroyer);
    const InstanceID id = behaviour.GetInstanceID();
    DestroyObjectChecked(&behaviour, false);
    EXPECT_EQ(CallLog(), Log{"OnDestroy"});
    EXPECT_EQ(CountInLog(capture, "Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                                  "OnDisable or OnDestroy."),
              1u);
    EXPECT_EQ(CountInLog(capture, "DestroyImmediate should not be called"), 0u);
    // The refused inner call did not stop the outer destruction, which has removed the object by
    // now.
    EXPECT_EQ(FindLoadedObject(id), nullptr);

    // A second destroy step on the same behaviour keeps its own report and calls nothing.
    MonoBehaviour& probe = AddScript(MakeGameObject(), s_Probe);
    // Called directly, this runs the script's destroy hooks but leaves the native object alive, so
    // the same step can be repeated on it. The clear that follows drops those hooks from the log.
    probe.WillDestroy();
    CallLog().clear();
    probe.WillDestroy();
    EXPECT_EQ(CallLog(), Log{});
    EXPECT_EQ(CountInLog(capture, "DestroyImmediate should not be called on the same game object when destroying a "
                                  "MonoBehaviour"),
              1u);
    // Destroying it alone is now refused by the flag; its game object's destruction removes it.
    DestroyObjectChecked(&probe, false);
    // The capture spans the whole test: one report came from SelfDestroyer above and the second
    // from this refused call.
    EXPECT_EQ(CountInLog(capture, "Destroying object multiple times."), 2u);
    EXPECT_EQ(CallLog(), Log{});
}

// One behaviour serves all the cases, so they also show that enabling and disabling does not
// disturb later delivery.
TEST_F(ScriptBehaviourTest, MessagesReachTheScriptThroughTheMethodCache)
{
    struct Case
    {
        const char* what;
        const MessageIdentifier& message;
        bool enabled;
        Log expected;
    };

    const Case cases[] = {
        {"no argument", g_OnPing, true, {"OnPing"}},
        {"integer argument", g_OnScore, true, {"OnScore 7"}},
        {"a disabled behaviour still gets ordinary messages", g_OnPing, false, {"OnPing"}},
        {"but not those marked for enabled behaviours only", g_OnGuarded, false, {}},
        {"which an enabled one gets", g_OnGuarded, true, {"OnGuarded"}},
    };
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_Probe);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        behaviour.SetEnabled(c.enabled);
        // Must follow SetEnabled: switching the state logs OnEnable or OnDisable, which are not
        // part of what the case expects.
        CallLog().clear();
        MessageData data;
        // The data has to match the identifier's parameter type. Messages without a parameter are
        // sent with the data as constructed.
        if (c.message.parameterClassID == kMessageParamInt)
        {
            data.SetInt(7);
        }
        SendMessageToObject(behaviour, c.message, data);
        EXPECT_EQ(CallLog(), c.expected);
    }
    EXPECT_TRUE(behaviour.HandlesMessage(g_OnPing.messageID));
}

// The argument's class is known only at run time, so it is checked on delivery. A mismatch
// produces a console message and no call.
TEST_F(ScriptBehaviourTest, ObjectArgumentOfTheWrongClassIsReportedAndNotDelivered)
{
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_Probe);
    CallLog().clear();
    LogCapture capture;
    MessageData data;
    data.typeID = kMessageParamScriptObject;
    // The behaviour's own instance is a Probe, a valid managed object but not the Counter that
    // OnHit takes.
    data.scriptObject = behaviour.GetInstance();
    SendMessageToObject(behaviour, g_OnHit, data);
    EXPECT_EQ(CallLog(), Log{});
    EXPECT_TRUE(LogContains(capture, "OnHit couldn't be called because the expected parameter Counter doesn't match "
                                     "Probe."));

    // The same message with just the object exchanged, which shows that the class alone caused the
    // refusal.
    data.scriptObject = NewScriptingObject(ToScripting(ScriptingTest::CounterClass()));
    SendMessageToObject(behaviour, g_OnHit, data);
    EXPECT_EQ(CallLog(), Log{"OnHit"});
}

// Checks the order of the native and managed GUI calls around OnGUI. A normal pass closes with
// EndGUI, EndOnGUI, EndClipStack. After an exception it is EndGUIFromException, ClearClipStack,
// EndOnGUI, so the clip stack is cleared instead of popped. An exception that was not handled
// makes the result false even for event type 12, which otherwise gives true.
TEST_F(ScriptBehaviourTest, GUIPassAndItsExceptions)
{
    struct Case
    {
        const char* what;
        bool throws;
        bool handled;
        int32_t eventType;
        bool result;
        Log expected;
        size_t exceptionLogs;
    };

    const Case cases[] = {
        {"event used",
         false,
         false,
         12,
         true,
         {"BeginClipStack", "BeginOnGUI", "BeginGUI", "OnGUI", "EndGUI", "EndOnGUI", "EndClipStack"},
         0},
        {"event not used",
         false,
         false,
         0,
         false,
         {"BeginClipStack", "BeginOnGUI", "BeginGUI", "OnGUI", "EndGUI", "EndOnGUI", "EndClipStack"},
         0},
        {"exception the GUI layer handles is not logged",
         true,
         true,
         12,
         true,
         {"BeginClipStack", "BeginOnGUI", "BeginGUI", "OnGUI", "EndGUIFromException", "ClearClipStack", "EndOnGUI"},
         0},
        {"exception it does not handle is logged",
         true,
         false,
         12,
         false,
         {"BeginClipStack", "BeginOnGUI", "BeginGUI", "OnGUI", "EndGUIFromException", "ClearClipStack", "EndOnGUI"},
         1},
    };
    MonoBehaviourServices services;
    services.gui = &m_GUI;
    // Installed before the script is added, because the behaviour enters the GUI list while it is
    // being enabled.
    SetMonoBehaviourServices(services);
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_Panel);
    // The node after the sentinel is the first entry, and its owner leads back to the behaviour.
    EXPECT_EQ(m_GUI.behaviours.next->owner, &behaviour);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Panel::s_Throws = c.throws;
        GUIUtility::s_Handles = c.handled;
        m_GUI.eventType = c.eventType;
        CallLog().clear();
        // A new capture for each case, so the count of logged exceptions does not include those of
        // earlier cases.
        LogCapture capture;
        EXPECT_EQ(behaviour.DoGUI(1, 0), c.result);
        EXPECT_EQ(CallLog(), c.expected);
        EXPECT_EQ(CountInLog(capture, "gui failed"), c.exceptionLogs);
    }
}

// A behaviour without a script stays usable as a component: it has no instance and an empty class
// name, takes part in frames without effect, and warns once when it is set up.
TEST_F(ScriptBehaviourTest, MissingScriptWarnsAndLeavesAnEmptyBehaviour)
{
    LogCapture capture;
    GameObject& holder = MakeGameObject();
    MonoBehaviour& behaviour = LoadStoredProbe(holder, true, 0);
    RunFrame();
    EXPECT_EQ(behaviour.GetInstance(), nullptr);
    EXPECT_TRUE(behaviour.GetScriptClassName().empty());
    EXPECT_EQ(CountInLog(capture, "The referenced script on this Behaviour is missing!"), 1u);

    MonoBehaviour& added = AddScript(holder, nullptr);
    EXPECT_EQ(added.GetInstance(), nullptr);
    // Two in total: one from the loaded behaviour and one from this added one, as the capture
    // covers both.
    EXPECT_EQ(CountInLog(capture, "The referenced script on this Behaviour is missing!"), 2u);
    EXPECT_EQ(CallLog(), Log{});
}

// The holder is inactive and the behaviour disabled, so no hook runs. The script is bound and its
// instance made all the same, which shows that binding does not wait for Awake.
TEST_F(ScriptBehaviourTest, StoredRecordKeepsItsFieldsAndRebindsTheScript)
{
    GameObject& holder = MakeGameObject(false);
    MonoBehaviour& loaded = LoadStoredProbe(holder, false, m_ProbeScript->GetInstanceID());
    EXPECT_FALSE(loaded.GetEnabled());
    EXPECT_EQ(loaded.GetScriptID(), m_ProbeScript->GetInstanceID());
    EXPECT_EQ(loaded.GetClass(), ToScripting(s_Probe));
    EXPECT_EQ(loaded.GetScriptFullClassName(), "Game.Probe");
    ASSERT_NE(loaded.GetInstance(), nullptr);
    // The link has to work both ways: the behaviour holds the instance, and the instance's cached
    // pointer leads back to this very behaviour.
    EXPECT_EQ(GetScriptingObjectCachedPtr(loaded.GetInstance()), &loaded);

    TypeTree tree;
    TypeTreeTransfer describe(tree, 0, &loaded, sizeof(MonoBehaviour));
    loaded.Transfer_TypeTree(describe);
    TypeNodeCursor root = tree.Root();
    EXPECT_STREQ(root.TypeName(), "MonoBehaviour");
    std::vector<std::string> fields;
    // The cursor converts to false past the last child, which ends the loop.
    for (TypeNodeCursor child = root.FirstChild(); child; child = child.NextSibling())
    {
        fields.push_back(std::string(child.FieldName()) + ":" + child.TypeName());
    }
    // Order is compared as well as names and types, because the fields are read back in the order
    // they were written. Probe declares no fields of its own.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                                "m_Script:PPtr<MonoScript>", "m_Name:string"}));
}

// Binding is a step of its own that needs no record, game object or waking. The instance exists as
// soon as the script is known.
TEST_F(ScriptBehaviourTest, LoadingBindsTheScriptBeforeTheFieldsAreRead)
{
    auto* bound = static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    BindScriptOfLoadedBehaviour(*bound, m_ProbeScript->GetInstanceID(), m_ProbeScript);
    EXPECT_EQ(bound->GetScriptID(), m_ProbeScript->GetInstanceID());
    EXPECT_EQ(bound->GetClass(), ToScripting(s_Probe));
    ASSERT_NE(bound->GetInstance(), nullptr);
    EXPECT_EQ(GetScriptingObjectCachedPtr(bound->GetInstance()), bound);

    // The script is not loaded yet: the reference is kept and no instance is made.
    auto* early = static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    // Any ID will do, as the null script says that nothing is loaded for it. The ID must survive
    // so that the reference is not lost.
    BindScriptOfLoadedBehaviour(*early, 123456, nullptr);
    EXPECT_EQ(early->GetScriptID(), 123456);
    EXPECT_EQ(early->GetInstance(), nullptr);
    // Neither behaviour was attached to a game object or recorded in m_Made, so the test deletes
    // them itself.
    DeleteObjectNow(bound);
    DeleteObjectNow(early);
}

// Changing the script of a living behaviour replaces its managed instance but not its state: it
// stays awake, enabled and in the update lists.
TEST_F(ScriptBehaviourTest, RebindingToAnotherScriptKeepsListMembership)
{
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_Probe);
    ScriptingObjectPtr first = behaviour.GetInstance();
    MonoScript* other = CreateMonoScriptForClass(ToScripting(s_FailingAwake));
    behaviour.SetScript(other->GetInstanceID());
    EXPECT_NE(behaviour.GetInstance(), first);
    // The replaced instance is cut off from the native behaviour, so script code still holding it
    // can no longer reach the component.
    EXPECT_EQ(GetScriptingObjectCachedPtr(first), nullptr);
    EXPECT_TRUE(behaviour.IsAddedToManager());
    CallLog().clear();
    RunFrame();
    // Shows that Awake is not run for the new instance: FailingAwake's would have thrown and
    // disabled the behaviour, and Update would be missing. The new class has no fixed or late
    // update to log.
    EXPECT_EQ(CallLog(), Log{"Update"});
    // The behaviour goes before the script asset it is bound to.
    DestroyObjectChecked(&behaviour, false);
    DeleteObjectNow(other);
}

// Unlike a throwing Awake, a throwing constructor does not disable the behaviour. The error is
// logged once, the object is kept, and the frame still calls Update.
TEST_F(ScriptBehaviourTest, ConstructorExceptionIsLoggedAndTheInstanceStays)
{
    LogCapture capture;
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_FailingConstructor);
    EXPECT_EQ(CountInLog(capture, "constructor failed"), 1u);
    ASSERT_NE(behaviour.GetInstance(), nullptr);
    RunFrame();
    EXPECT_EQ(CallLog(), Log{"Update"});
}

TEST_F(ScriptBehaviourTest, ClassOfTheWrongKindIsRefusedWithoutInstance)
{
    MonoScript* helperScript = CreateMonoScriptForClass(ToScripting(s_Helper));
    auto* behaviour = static_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    {
        // The block limits the capture to the refused binding, so the deletions below are outside
        // it.
        LogCapture capture;
        behaviour->SetScriptFromClass(ToScripting(s_Helper));
        EXPECT_TRUE(LogContains(capture, "Instance of Helper couldn't be created. The the script class needs to derive "
                                         "from ScriptableObject."));
        EXPECT_TRUE(LogContains(capture, "The class named 'Game.Helper' is not derived from MonoBehaviour or "
                                         "ScriptableObject!"));
    }
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    // The behaviour remembers why it has no instance: the class is known but derives from neither
    // script base.
    EXPECT_EQ(behaviour->GetScriptType(), kScriptTypeNotDerived);
    DeleteObjectNow(behaviour);
    DeleteObjectNow(helperScript);
}

// Script-side creation reaches the behaviour through the wrapper layer's seam, which the script
// component fills: without it the new behaviour would have no class and the call no object.
TEST_F(ScriptBehaviourTest, ScriptableObjectMadeFromItsTypeIsBoundThroughTheSeam)
{
    ScriptingObjectPtr created = CreateScriptableObjectFromType(GetScriptingSystemType(ToScripting(s_Settings)));
    ASSERT_NE(created, nullptr);
    // Goes from the managed object just returned to the native behaviour made for it.
    auto* behaviour = static_cast<MonoBehaviour*>(GetScriptingObjectCachedPtr(created));
    ASSERT_NE(behaviour, nullptr);
    // The object was made by the script-side call and not by a fixture helper, so it has to be
    // recorded here for TearDown to destroy it.
    m_Made.push_back(behaviour->GetInstanceID());
    EXPECT_EQ(GetScriptingObjectClass(created), ToScripting(s_Settings));
    EXPECT_EQ(behaviour->GetClass(), ToScripting(s_Settings));
    // Both hooks have already run when the creation call returns.
    EXPECT_EQ(CallLog(), (Log{"Awake", "OnEnable"}));
    // ASSERT, because the next line calls through this pointer.
    ASSERT_NE(GetScriptBehaviourSeam().getScriptFullClassName, nullptr);
    EXPECT_STREQ(GetScriptBehaviourSeam().getScriptFullClassName(*behaviour).c_str(), "Game.Settings");
}

// Being in the render list depends on the enabled state, not on updates. The first render may come
// before any frame, so it has to run the pending Start itself.
TEST_F(ScriptBehaviourTest, RenderObjectListFollowsTheEnabledStateAndStartComesFirst)
{
    RecordingRender render;
    MonoBehaviourServices services;
    services.render = &render;
    SetMonoBehaviourServices(services);
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_Drawer);
    ASSERT_FALSE(render.objects.IsEmptySentinel());
    EXPECT_EQ(render.objects.next->owner, &behaviour);
    // No RunFrame and no delayed pass came before this, so the Start in the log can only come from
    // RenderObject.
    static_cast<MonoBehaviour*>(render.objects.next->owner)->RenderObject();
    EXPECT_EQ(CallLog(), (Log{"Start", "OnRenderObject"}));
    behaviour.SetEnabled(false);
    EXPECT_TRUE(render.objects.IsEmptySentinel());
    // Enabled again so that the destruction below starts from a linked node. The list head is a
    // local variable, so the behaviour must have left it before the test ends.
    behaviour.SetEnabled(true);
    DestroyObjectChecked(&behaviour, false);
    EXPECT_TRUE(render.objects.IsEmptySentinel());
}

// The name is looked up among the script assets. "Probe" is found because SetUp made an asset for
// that class, and its hooks run as with any other add.
TEST_F(ScriptBehaviourTest, ComponentsAreAddedByScriptNameThroughTheScriptAssets)
{
    GameObject& holder = MakeGameObject();
    EngineString error;
    Vorla::Component* added = AddComponentByName(holder, "Probe", &error);
    ASSERT_NE(added, nullptr) << error.c_str();
    EXPECT_EQ(static_cast<MonoBehaviour*>(added)->GetClass(), ToScripting(s_Probe));
    EXPECT_EQ(CallLog(), (Log{"Awake", "OnEnable"}));

    // Without this asset the name would not be found at all. With it the lookup succeeds, and the
    // refusal is about the base class.
    MonoScript* settingsScript = CreateMonoScriptForClass(ToScripting(s_Settings));
    EXPECT_EQ(AddComponentByName(holder, "Settings", &error), nullptr);
    EXPECT_NE(std::string(error.c_str()).find("The script needs to derive from MonoBehaviour!"), std::string::npos);
    DeleteObjectNow(settingsScript);
}

// A component's query by script class keeps its answer per receiver and type; a behaviour bound to
// another script changes what the query finds, before or after the kept component, and each asking
// twice must see it at once.
TEST_F(ScriptBehaviourTest, KeptQueryByScriptClassFollowsRebinding)
{
    static constinit Managed::InternalCallSite s_FastPath(
        "VorlaEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
    GameObject& holder = MakeGameObject();
    // The order of adding matters: first stands ahead of second on the game object, and a query
    // answers with the earliest match. The third behaviour is the receiver and is never rebound,
    // so the kept answer's key stays the same throughout.
    MonoBehaviour& first = AddScript(holder, s_Drawer);
    MonoBehaviour& second = AddScript(holder, s_Panel);
    ScriptingObjectPtr receiver = AddScript(holder, s_Drawer).GetInstance();
    ScriptingObjectPtr panel = GetScriptingSystemType(ToScripting(s_Panel));
    auto ask = [&]
    {
        // The call receives the address of the second slot and stores its answer in the one before
        // it. That slot starts as the receiver, so a call that wrote nothing could not pass for
        // the null answer of the last step.
        ScriptingObjectPtr slots[2] = {receiver, nullptr};
        s_FastPath.Get<void(ScriptingObjectPtr, ScriptingObjectPtr, void*)>()(receiver, panel, &slots[1]);
        return slots[0];
    };
    MonoScript* panelScript = CreateMonoScriptForClass(ToScripting(s_Panel));
    MonoScript* probeScript = CreateMonoScriptForClass(ToScripting(s_Probe));
    // Each step rebinds and names what the query must find from then on.
    const std::function<ScriptingObjectPtr()> steps[] = {
        [&] { return second.GetInstance(); },
        [&]
        {
            // The match now stands before the kept one, so an answer that was merely checked for
            // still being a Panel would be wrong.
            first.SetScript(panelScript->GetInstanceID());
            return first.GetInstance();
        },
        [&]
        {
            // The kept component itself stops matching, and the query has to move on to second
            // again.
            first.SetScript(probeScript->GetInstanceID());
            return second.GetInstance();
        },
        [&]
        {
            // No Panel is left, so the kept answer must turn into null.
            second.SetScript(probeScript->GetInstanceID());
            return ScriptingObjectPtr(nullptr);
        },
    };
    for (size_t step = 0; step < std::size(steps); ++step)
    {
        SCOPED_TRACE(step);
        // The rebinding happens inside this call. It returns the instance read after the change,
        // since SetScript makes a new one. The steps build on each other and must run in order.
        const ScriptingObjectPtr expected = steps[step]();
        EXPECT_EQ(ask(), expected);
        // The first question has to notice the change. The second has to get the same from the
        // answer kept by the first.
        EXPECT_EQ(ask(), expected);
    }
    // Called here and not left to TearDown, so the behaviours are gone before the script assets
    // they are bound to are deleted.
    DestroyMadeObjects();
    DeleteObjectNow(panelScript);
    DeleteObjectNow(probeScript);
}
