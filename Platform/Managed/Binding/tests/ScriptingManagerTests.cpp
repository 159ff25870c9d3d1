/*
 * Exercises the lookup of the script side's common classes, the mapping between class ids and
 * managed classes, and delayed script calls. The first two tests use the one shared manager: the
 * mapping test edits the registry behind it and rebuilds before asking again. The delayed-call
 * tests run script methods that reach the engine, which hands its calls to a fake scheduler. That
 * scheduler holds them until a test fires them, so no test waits for time to pass. A fired call
 * carries just an instance id, and the fixture's lookup turns the id back into the managed object.
 */
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Scripting/DelayedInvoke.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ScriptingTest;

namespace
{
// Both pointer types name the same class record, so the cast changes the type alone and the tests
// can compare classes by address.
ScriptingClassPtr Class(Managed::Class* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(klass);
}

// Matches a substring, not a whole line. With no lines the answer is false, so the checks for
// absent names mean something only because a report line is also required to exist.
bool AnyLineContains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}
} // namespace

TEST(CommonScriptingClasses, FindsPresentMembersAndReportsMissingRequiredOnes)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    EXPECT_EQ(common.monoBehaviour, Class(MonoBehaviourClass()));
    EXPECT_EQ(common.engineObject, Class(EngineObjectClass()));
    EXPECT_NE(common.systemString, nullptr);
    EXPECT_NE(common.extractStackTrace, nullptr);
    EXPECT_NE(common.floatSingleArray, nullptr);
    EXPECT_EQ(common.engineImage, GetScriptingClassImage(Class(EngineObjectClass())));
    // The test classes register no Vector2, so this field stays null and its name has to turn up
    // in the report below.
    EXPECT_EQ(common.vector2, nullptr);

    // The many missing members of the test's script side are reported in one line.
    const std::vector<std::string>& lines = GetCommonClassesInitLines();
    int reportLines = 0;
    for (const std::string& line : lines)
    {
        // Searching backwards from position 0 can match at the very start only, so a line that
        // merely contains the words further in is not counted.
        reportLines += line.rfind("Unable to find ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(reportLines, 1);
    EXPECT_TRUE(AnyLineContains(lines, "types and "));
    EXPECT_TRUE(AnyLineContains(lines, "methods of the script side; they stay null: "));
    // The trailing comma and space show that the list goes on after Vector2, so the report did not
    // stop at the first missing type.
    EXPECT_TRUE(AnyLineContains(lines, "[VorlaEngine.dll]VorlaEngine.Vector2, "));
    EXPECT_TRUE(AnyLineContains(lines, "[VorlaEngine.dll]VorlaEngine.Rendering.SphericalHarmonicsL2"));
    EXPECT_TRUE(AnyLineContains(lines, "InvokeTextureRebuilt_Internal in [VorlaEngine.dll]VorlaEngine.Font"));
    // Optional members stay quiet; found members are not reported.
    EXPECT_FALSE(AnyLineContains(lines, "RaycastHit"));
    EXPECT_FALSE(AnyLineContains(lines, "ADBannerView"));
    EXPECT_FALSE(AnyLineContains(lines, "MonoBehaviour"));
    EXPECT_FALSE(AnyLineContains(lines, "ExtractStackTrace"));
}

TEST(ScriptingManager, MapsClassIDsToNearestManagedClass)
{
    TestClassRegistry& registry = GetTestClassRegistry();
    // Each entry reads id, then name and base id. AudioReverbZone (9) leads to AudioSource (5),
    // Behaviour (2), Component (1) and Object (0), which is its own base.
    registry.classes = {
        {0, {"Object", 0}},    {1, {"Component", 0}},   {2, {"Behaviour", 1}},       {3, {"MonoBehaviour", 2}},
        {4, {"Transform", 1}}, {5, {"AudioSource", 2}}, {9, {"AudioReverbZone", 5}}, {7, {"Counter", 3}},
    };
    ScriptingManager& manager = GetScriptingManager();
    // Has to follow the filling of the registry, since the class tables are built from the entries
    // present at this moment.
    manager.RebuildClassIDToScriptingClass();

    struct Case
    {
        int32_t id;
        Managed::Class* klass;
        // Need not equal id: several ids can share one managed class, but the class leads back to
        // a single id.
        int32_t pairID; // ScriptingClassToClassID of klass
    };

    // Ids without a managed class of their own take the nearest base that has one. Transform (4)
    // has none and gets Component, whose own id is 1; AudioReverbZone (9) gets AudioSource, whose
    // own id is 5. Id 8 is not in the registry and gets null.
    const Case cases[] = {
        {0, EngineObjectClass(), 0},
        {3, MonoBehaviourClass(), 3},
        {4, reinterpret_cast<Managed::Class*>(GetScriptingClassByAssembly("", "VorlaEngine", "Component")), 1},
        {5, AudioSourceClass(), 5},
        {9, AudioSourceClass(), 5},
        // A script class is no engine class of its own.
        {7, MonoBehaviourClass(), 3},
        {8, nullptr, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(manager.ClassIDToScriptingClass(c.id), Class(c.klass));
        // The row with a null class has no way back to test, so its pairID is not read.
        if (c.klass != nullptr)
        {
            EXPECT_EQ(manager.ScriptingClassToClassID(Class(c.klass)), c.pairID);
        }
    }
    // Registry entry 7 bears the name Counter, yet asking for the class itself gives -1 and not 7
    // or its base's 3.
    EXPECT_EQ(manager.ScriptingClassToClassID(Class(CounterClass())), -1);
    // Id 10 lies above the largest registered id, 9, whereas id 8 above was a gap inside the
    // range.
    EXPECT_EQ(manager.ClassIDToScriptingClass(10), nullptr);

    // Answers just given, also those asked through the class's System.Type, are not kept past a
    // rebuild that moves the class to another id.
    ScriptingObjectPtr audioType = GetScriptingSystemType(Class(AudioSourceClass()));
    // Returns the id and checks the class handed back through the reference. As klass starts out
    // null, an expected null also holds when the call leaves it untouched.
    auto idOfType = [](ScriptingObjectPtr type, ScriptingClassPtr expectedClass)
    {
        ScriptingClassPtr klass = nullptr;
        const int32_t classID = GetClassIDOfSystemType(type, klass);
        EXPECT_EQ(klass, expectedClass);
        return classID;
    };
    EXPECT_EQ(idOfType(audioType, Class(AudioSourceClass())), 5);
    // A manager made over another table answers from it; ending it brings back the answers of the
    // one before.
    {
        // Declared before the manager that reads it, so it is destroyed after that manager.
        TestClassRegistry otherRegistry;
        otherRegistry.classes = {
            {0, {"Object", 0}}, {1, {"Component", 0}}, {2, {"Behaviour", 1}}, {8, {"AudioSource", 2}}};
        ScriptingManager other(otherRegistry);
        other.RebuildClassIDToScriptingClass();
        // AudioSource is 8 here and 5 in the shared registry, so an answer remembered from the
        // other manager would show at once.
        EXPECT_EQ(idOfType(audioType, Class(AudioSourceClass())), 8);
    }
    EXPECT_EQ(idOfType(audioType, Class(AudioSourceClass())), 5);
    // AudioReverbZone goes too, because its base id 5 would otherwise point at an entry that no
    // longer exists. AudioSource then returns under id 6.
    registry.classes.erase(5);
    registry.classes.erase(9);
    registry.classes[6] = {"AudioSource", 2};
    manager.RebuildClassIDToScriptingClass();
    EXPECT_EQ(manager.ScriptingClassToClassID(Class(AudioSourceClass())), 6);
    EXPECT_EQ(idOfType(audioType, Class(AudioSourceClass())), 6);
    registry.classes.erase(6);
    manager.RebuildClassIDToScriptingClass();
    EXPECT_EQ(manager.ScriptingClassToClassID(Class(AudioSourceClass())), -1);
    // The type still leads to its class; only the id is gone.
    EXPECT_EQ(idOfType(audioType, Class(AudioSourceClass())), -1);

    // Id 4 is Transform, which has no managed class, so the wrapper is made from Component.
    ScriptingObjectPtr wrapper = NewScriptingWrapperForClassID(4);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetScriptingObjectClass(wrapper), GetScriptingClassByAssembly("", "VorlaEngine", "Component"));
    // An object that is no System.Type describes no class, asked twice.
    EXPECT_EQ(idOfType(wrapper, nullptr), -1);
    // The second question guards against a remembered failure being answered differently from the
    // first one.
    EXPECT_EQ(idOfType(wrapper, nullptr), -1);
    EXPECT_EQ(idOfType(nullptr, nullptr), -1);
    EXPECT_EQ(manager.CreateScriptingObject(nullptr), nullptr);
}

namespace
{
// Pending delayed calls, fired by the test instead of by time.
class FakeScheduler : public DelayedCallScheduler
{
public:
    // Holds userData until cleanup is called on it, which has to happen once per call: on
    // cancelling, or when the scheduler is destroyed.
    struct Call
    {
        int32_t instanceID;
        DelayedInvokeCallback callback;
        void* userData;
        DelayedInvokeCleanup cleanup;
        int32_t mode;
        float delay;
        float repeatRate;
    };

    // Releases the user data of calls that were neither cancelled nor otherwise removed; firing
    // does not release it.
    ~FakeScheduler() override
    {
        for (Call& call : calls)
        {
            call.cleanup(call.userData);
        }
    }

    void Schedule(int32_t instanceID, DelayedInvokeCallback callback, void* userData, DelayedInvokeCleanup cleanup,
                  int32_t mode, float delay, float repeatRate) override
    {
        calls.push_back({instanceID, callback, userData, cleanup, mode, delay, repeatRate});
    }

    void Cancel(int32_t instanceID, DelayedInvokeCallback callback, DelayedInvokeMatch match,
                const void* matchData) override
    {
        std::erase_if(calls,
                      [&](Call& call)
                      {
                          // The callback is compared before match runs, so match sees only user
                          // data that was scheduled with the same callback and has the layout it
                          // expects.
                          bool remove = call.instanceID == instanceID && call.callback == callback &&
                                        match(call.userData, matchData);
                          if (remove)
                          {
                              // Must run before the entry is erased, as the entry holds the
                              // scheduler's only pointer to the user data. Once erased, the
                              // destructor cannot clean it up again.
                              call.cleanup(call.userData);
                          }
                          return remove;
                      });
    }

    // Leaves the calls in place, so a test can fire them twice. The callbacks must not schedule or
    // cancel calls, since that can change the vector during the walk.
    void FireAll()
    {
        for (Call& call : calls)
        {
            call.callback(call.instanceID, call.userData);
        }
    }

    std::vector<Call> calls;
};

std::map<int32_t, ScriptingGCHandle> g_Behaviours;

// Gives null for an unknown id, which is how a fired call learns that its behaviour is gone.
ScriptingObjectPtr LookUpBehaviour(int32_t instanceID)
{
    auto it = g_Behaviours.find(instanceID);
    return it == g_Behaviours.end() ? nullptr : GetScriptingGCHandleTarget(it->second);
}

class DelayedInvokeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetDelayedCallScheduler(&m_Scheduler);
        SetBehaviourInstanceLookup(&LookUpBehaviour);
        m_Counter = NewScriptingObject(Class(CounterClass()));
        // Must be the same number as the map key below: a scheduled call stores the id, and the
        // lookup finds the counter by it.
        SetScriptingObjectInstanceID(m_Counter, 500);
        g_Behaviours[500] = NewScriptingGCHandle(m_Counter);
    }

    void TearDown() override
    {
        for (auto& [id, handle] : g_Behaviours)
        {
            FreeScriptingGCHandle(handle);
        }
        g_Behaviours.clear();
        // The scheduler is a member of the fixture and dies with it, so the engine must not keep
        // pointing at it after the test.
        SetDelayedCallScheduler(nullptr);
        SetBehaviourInstanceLookup(nullptr);
    }

    // Calls a managed method the way a script does; answers the exception it raised.
    ScriptingExceptionPtr CallScript(ScriptingClassPtr klass, const char* method, ScriptingObjectPtr target,
                                     std::vector<void*> args)
    {
        // The method is picked by name and number of arguments. Object arguments are passed as the
        // pointer itself, numbers as the address of a variable that has to outlive the call.
        ScriptingExceptionPtr exception = nullptr;
        InvokeScriptingMethod(FindScriptingMethod(klass, method, static_cast<int32_t>(args.size())), target,
                              args.data(), static_cast<int32_t>(args.size()), &exception, 0);
        return exception;
    }

    ScriptingExceptionPtr InvokeRepeating(const char* name, float rate)
    {
        float delay = 1.0F;
        // The method is static, so the target is null and the counter travels as the first
        // argument.
        return CallScript(GetScriptingClassByAssembly("", "Game", "Raiser"), "InvokeRepeating", nullptr,
                          {m_Counter, NewScriptingString(name), &delay, &rate});
    }

    FakeScheduler m_Scheduler;
    ScriptingObjectPtr m_Counter = nullptr;
};
} // namespace

TEST_F(DelayedInvokeTest, ScriptInvokeSchedulesAndFiresTheNamedMethod)
{
    float time = 2.5F;
    EXPECT_EQ(CallScript(Class(CounterClass()), "Invoke", m_Counter, {NewScriptingString("Tick"), &time}), nullptr);
    ASSERT_EQ(m_Scheduler.calls.size(), 1u);
    const FakeScheduler::Call& call = m_Scheduler.calls[0];
    EXPECT_EQ(call.instanceID, 500);
    EXPECT_EQ(call.mode, 3);
    EXPECT_EQ(call.delay, 2.5F);
    EXPECT_EQ(call.repeatRate, 0.0F);

    m_Scheduler.FireAll();
    EXPECT_EQ(reinterpret_cast<Counter*>(m_Counter)->m_Count, 10);

    // Once the behaviour has no managed instance the call does nothing.
    FreeScriptingGCHandle(g_Behaviours[500]);
    // Erased together with the freed handle; otherwise the lookup would use a dead handle and
    // TearDown would free it a second time.
    g_Behaviours.erase(500);
    m_Scheduler.FireAll();
    EXPECT_EQ(reinterpret_cast<Counter*>(m_Counter)->m_Count, 10);
}

TEST_F(DelayedInvokeTest, RepeatRateMustBeZeroOrAboveTheMinimum)
{
    struct Case
    {
        float rate;
        bool accepted;
    };

    // The limit itself is refused, as are smaller positive rates and negative ones. Zero passes,
    // being the rate that a plain Invoke schedules with.
    const Case cases[] = {{0.0F, true}, {0.5F, true}, {0.00001F, false}, {-1.0F, false}, {0.000001F, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // Accepted calls pile up over the cases, so each case compares with the count just before
        // it: one more if accepted, unchanged if refused.
        size_t before = m_Scheduler.calls.size();
        ScriptingExceptionPtr exception = InvokeRepeating("Tick", c.rate);
        EXPECT_EQ(exception == nullptr, c.accepted);
        EXPECT_EQ(m_Scheduler.calls.size(), before + (c.accepted ? 1 : 0));
        if (exception != nullptr)
        {
            auto* e = reinterpret_cast<Managed::ExceptionObject*>(exception);
            EXPECT_EQ(Managed::GetObjectClass(e)->name, "VorlaException");
            EXPECT_EQ(Managed::ToUtf8(e->m_Message), "Invoke repeat rate has to be larger than 0.00001F)");
        }
    }
}

TEST_F(DelayedInvokeTest, CancelRemovesOnlyCallsOfThatName)
{
    float time = 1.0F;
    CallScript(Class(CounterClass()), "Invoke", m_Counter, {NewScriptingString("Tick"), &time});
    CallScript(Class(CounterClass()), "Invoke", m_Counter, {NewScriptingString("Update"), &time});
    CallScript(Class(CounterClass()), "Invoke", m_Counter, {NewScriptingString("Tick"), &time});

    // A name that matches nothing raises no exception and leaves all three calls pending.
    EXPECT_EQ(CallScript(Class(CounterClass()), "CancelInvoke", m_Counter, {NewScriptingString("Never")}), nullptr);
    EXPECT_EQ(m_Scheduler.calls.size(), 3u);
    CallScript(Class(CounterClass()), "CancelInvoke", m_Counter, {NewScriptingString("Tick")});
    ASSERT_EQ(m_Scheduler.calls.size(), 1u);
    m_Scheduler.FireAll();
    // Update adds 1 and Tick adds 10, so a count of 1 proves that the surviving call is the Update
    // one.
    EXPECT_EQ(reinterpret_cast<Counter*>(m_Counter)->m_Count, 1);
}
