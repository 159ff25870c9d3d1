// Script behaviours: switching on and off, coroutines started and given back, print, and the
// reflection helper that calls script methods by name.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/AsyncOperation.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Behaviour;
using VorlaEngine::Coroutine;
using VorlaEngine::Enumerator;
using VorlaEngine::MonoBehaviour;
using VorlaEngine::SetupCoroutine;

// Script code run by these tests appends to this one string, and the tests compare it whole, so
// order, repetition and missing steps all show. The fixture attaches a Mover to a fresh
// GameObject, and coroutines are started on that script instance through their enumerators.
// Handles to native coroutines and operations are then released explicitly or by a finalizer; off
// the main thread, a finalizer just queues the release, and a drain on the main thread performs
// it. SetUp clears the string for each fixture test.
std::string g_BehaviourLog;

class Mover : public MonoBehaviour
{
public:
    // The co_return alone makes this a coroutine; with no yield, it finishes within its first
    // step.
    Managed::Coroutine EndsAtOnce()
    {
        g_BehaviourLog += "ran;";
        co_return;
    }

    Managed::Coroutine WaitsAFrame()
    {
        g_BehaviourLog += "first;";
        // Yielding null gives up control until a later step, so "first;" is logged by the start
        // itself and "second;" needs another step.
        co_yield nullptr;
        g_BehaviourLog += "second;";
    }

    Managed::Coroutine WaitsFor(VorlaEngine::AsyncOperation* operation)
    {
        g_BehaviourLog += "yield;";
        // Yields the script handle, and the rest runs when the operation behind it completes.
        co_yield operation;
        g_BehaviourLog += "after;";
    }

    void Push(Managed::String* what) { g_BehaviourLog += "push " + Text(what) + ";"; }

    void Stop() { g_BehaviourLog += "stop;"; }

    // Static on purpose: the by-name helper has separate calls for instance and static methods,
    // and this one tells them apart.
    static void Reset(int32_t level) { g_BehaviourLog += "reset " + std::to_string(level) + ";"; }
};

// Push is registered as private to show that calls by name reach non-public methods. WaitsFor is
// not registered because the test calls it directly from C++.
Managed::Class* const s_Mover = Managed::ClassBuilder<Mover>("Assembly-CSharp.dll", "", "BehaviourTestMover")
                                    .Parent<MonoBehaviour>()
                                    .Method<&Mover::EndsAtOnce>("EndsAtOnce")
                                    .Method<&Mover::WaitsAFrame>("WaitsAFrame")
                                    .Method<&Mover::Push>("Push", Managed::kMethodPrivate)
                                    .Method<&Mover::Stop>("Stop")
                                    .Method<&Mover::Reset>("Reset")
                                    .Register();

Enumerator* AsEnumerator(const Managed::Coroutine& routine)
{
    return reinterpret_cast<Enumerator*>(routine.ToObject());
}

class ScriptBehaviours : public testing::Test
{
protected:
    void SetUp() override
    {
        g_BehaviourLog.clear();
        InstallScriptBehaviourCallServices();
        // Coroutines wait through the delayed-call queue.
        if (GetDelayedCallManagerPtr() == nullptr)
        {
            // Set only when the fixture had to create the queue itself. TearDown uses it to decide
            // whether to remove the queue, so one that was already there is left alone.
            m_Delayed =
                static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
            SetDelayedCallManager(m_Delayed);
        }
        m_GameObject = &NewGameObjectWithComponents("Mover", true, 0, "Transform", nullptr);
        EngineString error;
        auto* native = static_cast<::MonoBehaviour*>(AddComponentWithRequirements(
            *m_GameObject, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(s_Mover), error));
        ASSERT_NE(native, nullptr) << error.c_str();
        // The native component holds the managed instance; the tests call script methods on that
        // instance, not on the component.
        m_Mover = reinterpret_cast<Mover*>(native->GetInstance());
        ASSERT_NE(m_Mover, nullptr);
    }

    void TearDown() override
    {
        // Destroying the object comes first, then releases that are still queued are performed
        // while the delayed-call queue exists. The queue is taken out of its global place before
        // it is deleted.
        DestroyGameObject(*m_GameObject);
        DrainMainThreadReleases();
        if (m_Delayed != nullptr)
        {
            SetDelayedCallManager(nullptr);
            DeleteObjectNow(m_Delayed);
        }
    }

    Managed::Object* Self() const { return reinterpret_cast<Managed::Object*>(m_Mover); }

    DelayedCallManager* m_Delayed = nullptr;
    Vorla::GameObject* m_GameObject = nullptr;
    Mover* m_Mover = nullptr;
};

TEST_F(ScriptBehaviours, EnabledLeavesTheFlagAndActiveAndEnabledFollowsTheGameObject)
{
    EXPECT_TRUE(m_Mover->get_enabled());
    EXPECT_TRUE(m_Mover->get_isActiveAndEnabled());
    m_Mover->set_enabled(false);
    EXPECT_FALSE(m_Mover->get_enabled());
    EXPECT_FALSE(m_Mover->get_isActiveAndEnabled());
    m_Mover->set_enabled(true);
    // Deactivating the GameObject leaves the behaviour's own flag at true; just the combined
    // answer changes.
    m_GameObject->Deactivate(Vorla::kPlainDeactivation);
    EXPECT_TRUE(m_Mover->get_enabled());
    EXPECT_FALSE(m_Mover->get_isActiveAndEnabled());
}

TEST_F(ScriptBehaviours, ACoroutineThatEndsInItsFirstStepGivesNoHandleYetRan)
{
    // StartCoroutine runs the first step before it returns. A routine that is over by then leaves
    // nothing to wait for or stop, hence the null handle although the log shows it ran.
    EXPECT_EQ(m_Mover->StartCoroutine(AsEnumerator(m_Mover->EndsAtOnce())), nullptr);
    EXPECT_EQ(g_BehaviourLog, "ran;");

    Coroutine* handle = m_Mover->StartCoroutine(AsEnumerator(m_Mover->WaitsAFrame()));
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(Managed::IsInstanceOf(handle, Managed::ClassOf<Coroutine>()));
    EXPECT_NE(handle->m_Ptr, nullptr);
    // "second;" is absent because no later step has been run.
    EXPECT_EQ(g_BehaviourLog, "ran;first;");
    m_Mover->StopCoroutine(handle);
    // Giving the record back clears the handle, so a second release has nothing to give.
    handle->ReleaseCoroutine();
    EXPECT_EQ(handle->m_Ptr, nullptr);
    handle->ReleaseCoroutine();
}

TEST_F(ScriptBehaviours, AHandleGivenBackOffTheMainThreadIsReleasedOnIt)
{
    Coroutine* handle = m_Mover->StartCoroutine(AsEnumerator(m_Mover->WaitsAFrame()));
    ASSERT_NE(handle, nullptr);
    // Compares with the count taken here rather than with zero, since earlier work may have left
    // releases in the queue.
    const size_t queued = GetQueuedMainThreadReleaseCount();
    // Joining at once lets the finalizer finish before the checks, so the test does not race with
    // it. The handle is already cleared by then, while its record waits in the queue.
    std::thread([handle] { Coroutine::Finalize(handle); }).join();
    EXPECT_EQ(handle->m_Ptr, nullptr);
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), queued + 1);
    EXPECT_GE(DrainMainThreadReleases(), 1u);
}

TEST_F(ScriptBehaviours, NullRoutinesAndNamesRaiseBeforeAnythingStarts)
{
    const std::string expected = "System.NullReferenceException: (null)";
    // The casts choose the overload; a bare null would fit both the enumerator and the name
    // version.
    EXPECT_EQ(RaisedBy([&] { m_Mover->StartCoroutine(static_cast<Enumerator*>(nullptr)); }), expected);
    EXPECT_EQ(RaisedBy([&] { m_Mover->StartCoroutine(static_cast<Managed::String*>(nullptr)); }), expected);
    EXPECT_EQ(RaisedBy([&] { m_Mover->StopCoroutine(static_cast<Coroutine*>(nullptr)); }), expected);
}

TEST_F(ScriptBehaviours, PrintLogsWhatDebugLogLogs)
{
    // Null is a valid thing to print and still produces a line. The result is compared with
    // Debug::Log's output, so the test does not depend on the exact text.
    const std::string printed = CaptureReports([] { MonoBehaviour::print(nullptr); });
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(printed, CaptureReports([] { VorlaEngine::Debug::Log(nullptr); }));
}

TEST_F(ScriptBehaviours, SetupCoroutineCallsMethodsByNameWithOneOptionalArgument)
{
    SetupCoroutine::InvokeMember(Self(), Managed::NewString("Push"), Managed::NewString("crate"));
    // A null argument means a call without parameters, which is why Stop, which takes none, can be
    // invoked this way.
    SetupCoroutine::InvokeMember(Self(), Managed::NewString("Stop"), nullptr);
    const int32_t level = 3;
    // The argument travels as an object, so the integer is boxed first and unboxed for Reset's
    // parameter.
    SetupCoroutine::InvokeStatic(static_cast<Managed::TypeObject*>(Managed::GetSystemType(s_Mover)),
                                 Managed::NewString("Reset"), Managed::Box(Managed::ClassOf<int32_t>(), &level));
    EXPECT_EQ(g_BehaviourLog, "push crate;stop;reset 3;");

    // Reset exists but is static, so the instance call does not find it. The message uses the
    // registered class name, not the C++ name Mover.
    EXPECT_EQ(RaisedBy([&] { SetupCoroutine::InvokeMember(Self(), Managed::NewString("Reset"), nullptr); }),
              "System.MissingMethodException: Method 'BehaviourTestMover.Reset' not found.");
    EXPECT_EQ(RaisedBy([] { SetupCoroutine::InvokeMember(nullptr, Managed::NewString("Stop"), nullptr); }),
              "System.NullReferenceException: Object reference not set to an instance of an object");
}

// A native operation the test completes by hand; it counts its own destruction.
class ManualOperation final : public ::AsyncOperation
{
public:
    // The counter belongs to the test and must outlive the operation, because the destructor
    // writes to it.
    explicit ManualOperation(int* destroyed)
        : m_Destroyed(destroyed)
    {
    }

    bool IsDone() const override { return done; }

    float GetProgress() const override { return done ? 1.0F : 0.0F; }

    int GetPriority() const override { return priority; }

    void SetPriority(int value) override { priority = value; }

    bool done = false;
    int priority = 1;

private:
    // Private, so a test can neither put the operation on the stack nor delete it through this
    // type; it has to be created with new and released through its handle.
    ~ManualOperation() override { ++*m_Destroyed; }

    int* m_Destroyed;
};

VorlaEngine::AsyncOperation* NewHandle(::AsyncOperation* operation)
{
    auto* handle = reinterpret_cast<VorlaEngine::AsyncOperation*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::AsyncOperation>()));
    // Converted to CoroutineAsyncOperation before it is stored, so m_Ptr holds the address of that
    // part of the object. A null operation stays null.
    handle->m_Ptr = static_cast<CoroutineAsyncOperation*>(operation);
    return handle;
}

TEST(ScriptAsyncOperation, AHandleWithoutOperationRaisesGetRef)
{
    VorlaEngine::AsyncOperation* handle = NewHandle(nullptr);
    const std::string expected = "System.NullReferenceException: GetRef";
    EXPECT_EQ(RaisedBy([&] { handle->get_isDone(); }), expected);
    EXPECT_EQ(RaisedBy([&] { handle->set_priority(2); }), expected);
    // Even an explicit destroy needs an operation and raises without one. The finalizer below must
    // accept the same empty handle without raising.
    EXPECT_EQ(RaisedBy([&] { handle->InternalDestroy(); }), expected);
    VorlaEngine::AsyncOperation::Finalize(handle);
}

TEST(ScriptAsyncOperation, ANegativePriorityIsReportedAndStoredAsZero)
{
    int destroyed = 0;
    auto* operation = new ManualOperation(&destroyed);
    VorlaEngine::AsyncOperation* handle = NewHandle(operation);
    EXPECT_FALSE(handle->get_isDone());
    handle->set_priority(7);
    EXPECT_EQ(operation->priority, 7);
    // -5 is reported once and stored as 0, so the earlier 7 does not survive: the call is
    // corrected, not ignored.
    const std::string reports = CaptureReports([&] { handle->set_priority(-5); });
    EXPECT_EQ(CountOccurrences(reports, "Priority can't be set to negative value"), 1u);
    EXPECT_EQ(operation->priority, 0);
    operation->done = true;
    EXPECT_TRUE(handle->get_isDone());

    // On the main thread the release happens within the call, so the counter is already 1 on the
    // next line.
    handle->InternalDestroy();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(handle->m_Ptr, nullptr);
    // The finalizer after an explicit release finds nothing to release.
    VorlaEngine::AsyncOperation::Finalize(handle);
    EXPECT_EQ(destroyed, 1);
}

TEST(ScriptAsyncOperation, TheFinalizerOffTheMainThreadReleasesOnIt)
{
    int destroyed = 0;
    VorlaEngine::AsyncOperation* handle = NewHandle(new ManualOperation(&destroyed));
    std::thread([handle] { VorlaEngine::AsyncOperation::Finalize(handle); }).join();
    // The thread has been joined, yet nothing is destroyed: the finalizer only cleared the handle
    // and queued the release, which the drain below performs.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(handle->m_Ptr, nullptr);
    DrainMainThreadReleases();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ScriptBehaviours, AYieldedOperationStepsItsCoroutineOnCompletionAndOnlyOnce)
{
    int destroyed = 0;
    auto* operation = new ManualOperation(&destroyed);
    VorlaEngine::AsyncOperation* handle = NewHandle(operation);
    Coroutine* first = m_Mover->StartCoroutine(AsEnumerator(m_Mover->WaitsFor(handle)));
    ASSERT_NE(first, nullptr);
    // The operation now holds the waiting coroutine's callback. It has room for one, which is why
    // the second yield below is refused.
    EXPECT_TRUE(operation->HasCoroutineCallback());
    Coroutine* second = nullptr;

    const std::string reports =
        CaptureReports([&] { second = m_Mover->StartCoroutine(AsEnumerator(m_Mover->WaitsFor(handle))); });
    // The second coroutine still starts and gets a handle, although its yield is reported and it
    // is not attached to the operation.
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(CountOccurrences(reports, "This asynchronous operation is already being yielded from another coroutine. "
                                        "An asynchronous operation can only be yielded once."),
              1u);
    EXPECT_EQ(g_BehaviourLog, "yield;yield;");

    // The flag is set before the callback is invoked by hand, since no loading loop runs here to
    // notice the completion.
    operation->done = true;
    operation->InvokeCompletionCallback();
    // A single "after;" shows that just the first coroutine was stepped. The callback is cleared
    // with that step, so a further completion would have nothing to run.
    EXPECT_EQ(g_BehaviourLog, "yield;yield;after;");
    EXPECT_FALSE(operation->HasCoroutineCallback());
    handle->InternalDestroy();
    EXPECT_EQ(destroyed, 1);
    // Both handles own a record, including that of the coroutine that never resumed, so both are
    // given back.
    first->ReleaseCoroutine();
    second->ReleaseCoroutine();
}
} // namespace
} // namespace EngineAPITest
