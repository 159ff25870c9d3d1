// Coroutines of script behaviours: when each yield resumes, waits on other coroutines, operations
// and web requests, the start refusals and the stop rules.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Platform/Managed/Binding/tests/CoroutineTestSupport.h"
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Web/WWW.h"
#include "Runtime/Web/WebStream.h"
#include "tools/databuilder/WebStreamBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using CoroutineTest::Log;
using CoroutineTest::Where;
using Vorla::GameObject;

namespace
{
using Managed::ClassBuilder;
using ScriptingTest::LogCapture;
using Strings = std::vector<std::string>;

class Runner : public ScriptingTest::MonoBehaviour
{
public:
    // Static because the test starts the coroutine by name and has no instance in hand to
    // configure. It is read when the first step runs, so setting it after the start has no effect
    // on that coroutine.
    static inline std::function<Managed::Object*()> s_Make;

    Managed::Coroutine YieldOnce()
    {
        co_yield s_Make();
        Log().push_back("resumed " + Where());
    }

    // Reaches its end without a yield, so it is over before the start call returns and there is
    // nothing to schedule or to list.
    Managed::Coroutine Immediate()
    {
        Log().push_back("ran");
        co_return;
    }

    // Never ends by itself. It logs once per resumption, so the number of "tick" lines equals the
    // coroutines still alive times the frames in which they resumed.
    Managed::Coroutine Ticker()
    {
        for (;;)
        {
            co_yield nullptr;
            Log().push_back("tick " + Where());
        }
    }

    // Two waits of a frame each: started in frame 0, it logs "first" in frame 1 and "second" in
    // frame 2. Its last step is also the one that wakes a coroutine waiting on it.
    Managed::Coroutine Twice()
    {
        co_yield nullptr;
        Log().push_back("first " + Where());
        co_yield nullptr;
        Log().push_back("second " + Where());
    }

    Managed::Coroutine WaitFor(Managed::Object* other)
    {
        co_yield other;
        Log().push_back("waited " + Where());
    }

    // The yield before the raise moves the exception out of the start call and into a resumption,
    // where no script caller is left to receive it.
    Managed::Coroutine Throws()
    {
        co_yield nullptr;
        Managed::RaiseInvalidOperation("step failed");
    }

    // Only the frame keeps the text between the steps.
    Managed::Coroutine Keeper()
    {
        Managed::String* text = Managed::NewString("kept across a collection");
        co_yield nullptr;
        Log().push_back(ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(text)).c_str());
    }

    void Plain() { Log().push_back("plain"); }
};

// The strings are the names by which StartCoroutineByName, StopCoroutineByName and FindMethod
// reach the methods. A method added to the class also needs an entry here before a test can start
// it by name.
Managed::Class* const s_Runner = ClassBuilder<Runner>("Assembly-CSharp.dll", "Game", "Runner")
                                     .Parent<ScriptingTest::MonoBehaviour>()
                                     .Method<&Runner::YieldOnce>("YieldOnce")
                                     .Method<&Runner::Immediate>("Immediate")
                                     .Method<&Runner::Ticker>("Ticker")
                                     .Method<&Runner::Twice>("Twice")
                                     .Method<&Runner::WaitFor>("WaitFor")
                                     .Method<&Runner::Throws>("Throws")
                                     .Method<&Runner::Keeper>("Keeper")
                                     .Method<&Runner::Plain>("Plain")
                                     .Register();

// Start written as a coroutine, as game scripts do.
class Opener : public ScriptingTest::MonoBehaviour
{
public:
    // Nothing in the tests calls this. The engine finds it by its name in the start-up pass and
    // has to treat the returned enumerator as a coroutine, or the part after the yield would not
    // run.
    Managed::Coroutine Start()
    {
        Log().push_back("start " + Where());
        co_yield nullptr;
        Log().push_back("opened " + Where());
    }
};

Managed::Class* const s_Opener = ClassBuilder<Opener>("Assembly-CSharp.dll", "Game", "Opener")
                                     .Parent<ScriptingTest::MonoBehaviour>()
                                     .Method<&Opener::Start>("Start")
                                     .Register();

class FakeOperation final : public CoroutineAsyncOperation
{
public:
    bool IsDone() const override { return done; }

    bool HasCoroutineCallback() const override { return callback != nullptr; }

    // Keeps one callback only. The coroutine code is expected to ask HasCoroutineCallback first,
    // since a second call here would overwrite the first waiter.
    void SetCoroutineCallback(Callback call, Callback clean, void* data) override
    {
        callback = call;
        cleanup = clean;
        userData = data;
    }

    // Forgets the pointers without running the cleanup, so whoever cancels a wait has to give back
    // the reference it took.
    void ClearCoroutineCallback() override { callback = cleanup = nullptr; }

    // Only counts, and nothing is deleted at zero, because the tests keep the object on the stack
    // or in static storage. The count starts at 1 for the test's own reference; a waiting
    // coroutine brings it to 2.
    void Retain() override { ++refs; }

    void Release() override { --refs; }

    // Copies and clears the callback before calling it, so the resumed coroutine already finds the
    // operation without a waiter. The cleanup comes after the call because both receive the same
    // user data. With no waiter it just marks the operation done.
    void Complete()
    {
        done = true;
        Callback call = callback;
        Callback clean = cleanup;
        ClearCoroutineCallback();
        if (call != nullptr)
        {
            call(userData);
            clean(userData);
        }
    }

    bool done = false;
    int refs = 1;
    Callback callback = nullptr;
    Callback cleanup = nullptr;
    void* userData = nullptr;
};

// Waits the way a transfer does: a checker on the behaviour, every frame from the next one.
class FakeRequest final : public CoroutineWebRequest
{
public:
    // One pending wait, allocated by CallWhenDone and deleted by Free. It holds a reference to the
    // request for as long as the delayed call exists.
    struct Wait
    {
        FakeRequest* request;
        DoneCallback callback;
        void* userData;
        Cleanup cleanup;
    };

    bool IsDoneForScripts() const override { return done; }

    void Retain() override { ++refs; }

    void Release() override { --refs; }

    // The reference taken here is given back in Free, which the delayed-call manager runs when the
    // call is dropped. That covers both a finished wait and a cancelled one.
    void CallWhenDone(DoneCallback callback, Object* behaviour, void* userData, Cleanup cleanup) override
    {
        Retain();
        GetDelayedCallManager().Schedule(&Check, behaviour != nullptr ? behaviour->GetInstanceID() : 0,
                                         new Wait{this, callback, userData, cleanup}, &Free,
                                         kRunDynamicFrameRate | kWaitForNextFrame, 0.0F, -1.0F);
    }

    void CancelCallWhenDone(Object* behaviour, void* userData) override
    {
        // The caller knows its own user data but not the Wait wrapped around it, so the match
        // looks inside the Wait. Other waits on the same behaviour stay scheduled.
        GetDelayedCallManager().Cancel(behaviour->GetInstanceID(), &Check, &CarriesUserData, userData);
    }

    // Returning early leaves the call scheduled, and it checks again in the next frame. Once the
    // request is done it resumes the coroutine first and cancels itself last, because cancelling
    // leads to Free, which deletes the Wait that the callback is read from.
    static void Check(Object* behaviour, void* data)
    {
        auto* wait = static_cast<Wait*>(data);
        if (!wait->request->done)
        {
            return;
        }
        wait->callback(behaviour, wait->userData);
        GetDelayedCallManager().Cancel(behaviour->GetInstanceID(), &Check, &IsWait, wait);
    }

    // Matches by the address of the Wait, so a poll that has finished removes itself and no other
    // poll of the same behaviour.
    static int IsWait(void* data, void* wanted) { return data == wanted ? 1 : 0; }

    static int CarriesUserData(void* data, void* userData) { return static_cast<Wait*>(data)->userData == userData; }

    // The caller's cleanup needs the user data stored in the Wait, so the Wait is deleted last.
    static void Free(void* data)
    {
        auto* wait = static_cast<Wait*>(data);
        wait->request->Release();
        if (wait->cleanup != nullptr)
        {
            wait->cleanup(wait->userData);
        }
        delete wait;
    }

    bool done = false;
    int refs = 1;
};

class ScriptCoroutineTest : public CoroutineTest::CoroutineFixture
{
public:
    MonoBehaviour& MakeRunner(const char* name = "Holder", bool active = true)
    {
        return AddScript(MakeGameObject(name, active), s_Runner);
    }

    // Passes the result through Handed, so that the record stays valid until tear-down even after
    // the coroutine has ended. Tests can therefore yield or stop a coroutine object that is
    // already finished.
    ScriptingObjectPtr Start(MonoBehaviour& behaviour, const char* method, ScriptingObjectPtr argument)
    {
        return Handed(behaviour.StartCoroutineByName(method, argument));
    }

    ScriptingObjectPtr StartFrom(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator)
    {
        return Handed(behaviour.StartCoroutineFromEnumerator(enumerator));
    }

    // Calls the method directly to get its enumerator object without handing it to the behaviour.
    // Tests need that object to start from it and later to stop by it.
    static ScriptingObjectPtr Enumerator(MonoBehaviour& behaviour, const char* method)
    {
        ScriptingExceptionPtr exception = nullptr;
        return InvokeScriptingMethod(behaviour.FindMethod(method), behaviour.GetInstance(), nullptr, 0, &exception, 0);
    }

    // Counts by prefix because the lines end in the pass they were logged in: "tick" matches both
    // "tick 1 update" and "tick 2 update".
    static size_t Count(const std::string& prefix)
    {
        size_t count = 0;
        for (const std::string& line : Log())
        {
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
};
} // namespace

TEST_F(ScriptCoroutineTest, EachYieldResumesAtItsPass)
{
    struct Case
    {
        const char* what;
        std::function<Managed::Object*()> make;
        const char* resumed;
    };

    // Static so that the lambda in the table can name it without a capture.
    static FakeOperation doneOperation;
    doneOperation.done = true;
    // The start happens in frame 0 before any pass. The fixed and end-of-frame waits therefore
    // still resume in frame 0, while a null yield waits for frame 1. Frames begin at times 0, 0.1,
    // 0.2 and 0.3, so a wait of 0.25 seconds is first over in frame 3. NaN behaves like no delay
    // rather than waiting forever.
    const Case cases[] = {
        {"null", [] { return nullptr; }, "resumed 1 update"},
        {"zero seconds", [] { return CoroutineTest::NewWaitForSeconds(0.0F); }, "resumed 1 update"},
        {"a quarter second at 0.1 s frames", [] { return CoroutineTest::NewWaitForSeconds(0.25F); },
         "resumed 3 update"},
        {"NaN seconds", [] { return CoroutineTest::NewWaitForSeconds(std::nanf("")); }, "resumed 1 update"},
        {"fixed update", [] { return CoroutineTest::NewWaitForFixedUpdate(); }, "resumed 0 fixed"},
        {"end of frame", [] { return CoroutineTest::NewWaitForEndOfFrame(); }, "resumed 0 end"},
        {"any other object", [] { return Managed::NewString("x"); }, "resumed 1 update"},
        {"a finished operation", [] { return CoroutineTest::NewAsyncOperationObject(&doneOperation); },
         "resumed 1 update"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Log().clear();
        // Puts the clock back to frame 0, so the expected frame numbers hold for each case and not
        // just for the first.
        RestartClock();
        Runner::s_Make = c.make;
        MonoBehaviour& behaviour = MakeRunner();
        EXPECT_NE(Start(behaviour, "YieldOnce", nullptr), nullptr);
        RunFrames(5);
        EXPECT_EQ(Log(), Strings{c.resumed});
        EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());
        EXPECT_EQ(m_Delayed->GetPendingCount(), 0U);
    }
    // A finished operation must not keep a reference from being yielded.
    EXPECT_EQ(doneOperation.refs, 1);
}

TEST_F(ScriptCoroutineTest, CoroutineEndingInItsFirstStepGivesNull)
{
    MonoBehaviour& behaviour = MakeRunner();
    // A null result tells the script that there is no coroutine left to wait for or to stop. Both
    // ways of starting follow this rule.
    EXPECT_EQ(Start(behaviour, "Immediate", nullptr), nullptr);
    EXPECT_EQ(StartFrom(behaviour, Enumerator(behaviour, "Immediate")), nullptr);
    EXPECT_EQ(Log(), (Strings{"ran", "ran"}));
    EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());
    // A method that returns no enumerator just runs.
    EXPECT_EQ(Start(behaviour, "Plain", nullptr), nullptr);
    EXPECT_EQ(Log().back(), "plain");
}

TEST_F(ScriptCoroutineTest, StartWrittenAsACoroutineRunsOverFrames)
{
    MonoBehaviour& behaviour = AddScript(MakeGameObject(), s_Opener);
    RunFrames(3);
    EXPECT_EQ(Log(), (Strings{"start 0 startup", "opened 1 update"}));
    EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());
}

TEST_F(ScriptCoroutineTest, WaitingOnAnotherCoroutine)
{
    MonoBehaviour& behaviour = MakeRunner();
    // Handing the object of a running coroutine to "WaitFor" makes that coroutine the thing waited
    // on. The start returns non-null because the waiter is still suspended after its first step.
    ScriptingObjectPtr twice = Start(behaviour, "Twice", nullptr);
    ASSERT_NE(twice, nullptr);
    EXPECT_NE(Start(behaviour, "WaitFor", twice), nullptr);
    {
        LogCapture capture;
        // A second waiter is refused and never resumed: nothing holds it, so it ends.
        EXPECT_EQ(Start(behaviour, "WaitFor", twice), nullptr);
        EXPECT_TRUE(capture.ConsoleContains("Another coroutine is already waiting for this coroutine!\nCurrently only "
                                            "one coroutine can wait for another coroutine!"));
    }
    // Frame 0 resumes nothing, as the start was made in it. Frames 1 and 2 run the two steps, and
    // the fourth frame would reveal a waiter resumed twice.
    RunFrames(4);
    // The waiter runs in the step that ends the other.
    EXPECT_EQ(Log(), (Strings{"first 1 update", "second 2 update", "waited 2 update"}));

    // The finished record lives on for its managed object: waiting on it continues at once.
    Log().clear();
    // Null here means the waiter ended during the start: it yields a coroutine that is over, goes
    // straight on and logs outside any pass.
    EXPECT_EQ(Start(behaviour, "WaitFor", twice), nullptr);
    EXPECT_EQ(Log(), Strings{"waited between"});
    EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());
}

TEST_F(ScriptCoroutineTest, StopRules)
{
    struct Case
    {
        const char* what;
        std::function<void(MonoBehaviour&, ScriptingObjectPtr ticker)> act;
        size_t ticksAfter;     // of the two "Ticker" coroutines over two frames
        size_t othersFinished; // the "Twice" coroutine beside them
    };

    // Two tickers over two frames give 4 ticks when nothing is stopped, 2 when one record is
    // stopped and 0 when both are. Disabling the behaviour stops nothing, unlike deactivating its
    // game object. "Tick" shows that stopping by name compares the whole name and not a prefix.
    const Case cases[] = {
        {"deactivating the game object",
         [](MonoBehaviour& b, ScriptingObjectPtr) { b.GetGameObjectPtr()->SetActive(false); }, 0, 0},
        {"disabling the behaviour", [](MonoBehaviour& b, ScriptingObjectPtr) { b.SetEnabled(false); }, 4, 1},
        {"stop by name", [](MonoBehaviour& b, ScriptingObjectPtr) { b.StopCoroutineByName("Ticker"); }, 0, 1},
        {"stop by a name never started", [](MonoBehaviour& b, ScriptingObjectPtr) { b.StopCoroutineByName("Tick"); }, 4,
         1},
        {"stop one record", [](MonoBehaviour& b, ScriptingObjectPtr t) { b.StopCoroutine(GetCoroutineOfObject(t)); }, 2,
         1},
        {"stop all", [](MonoBehaviour& b, ScriptingObjectPtr) { b.StopAllCoroutines(); }, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonoBehaviour& behaviour = MakeRunner();
        ScriptingObjectPtr ticker = Start(behaviour, "Ticker", nullptr);
        ASSERT_NE(ticker, nullptr);
        Start(behaviour, "Ticker", nullptr);
        Start(behaviour, "Twice", nullptr);
        // Uses up the frame in which the coroutines were started and in which they cannot resume
        // yet. The two frames after the action are then exactly those in which "Twice" logs
        // "first" and "second".
        RunFrame();
        Log().clear();
        c.act(behaviour, ticker);
        RunFrames(2);
        EXPECT_EQ(Count("tick"), c.ticksAfter);
        EXPECT_EQ(Count("second"), c.othersFinished);
        // The untouched tickers would run on into the next case and add to its count, so they are
        // stopped before the pending calls are checked.
        behaviour.StopAllCoroutines();
        EXPECT_EQ(m_Delayed->GetPendingCount(), 0U);
    }
}

TEST_F(ScriptCoroutineTest, StopByEnumeratorStopsOnlyThatEnumerator)
{
    MonoBehaviour& behaviour = MakeRunner();
    ScriptingObjectPtr enumerator = Enumerator(behaviour, "Ticker");
    StartFrom(behaviour, enumerator);
    Start(behaviour, "Ticker", nullptr);
    // A null enumerator must match nothing, least of all the coroutine that was started by name
    // and has no enumerator given by the caller.
    behaviour.StopCoroutineByEnumerator(nullptr);
    behaviour.StopCoroutineByEnumerator(enumerator);
    RunFrames(3);
    // Three frames starting with the frame of the start give two resumptions for each living
    // ticker. The ticker started by name accounts for both; a count of 4 would mean that the stop
    // missed.
    EXPECT_EQ(Count("tick"), 2U);
}

TEST_F(ScriptCoroutineTest, RefusedStartsReportAndScheduleNothing)
{
    struct Case
    {
        const char* what;
        bool active;
        std::function<ScriptingObjectPtr(MonoBehaviour&)> start;
        const char* message;
    };

    // The expected texts differ by the way of starting: a start by name quotes the method, a start
    // from an enumerator has no name to quote.
    const Case cases[] = {
        {"by name, inactive", false, [](MonoBehaviour& b) { return b.StartCoroutineByName("Ticker", nullptr); },
         "Coroutine 'Ticker' couldn't be started because the the game object 'Sleeper' is inactive!"},
        {"from an enumerator, inactive", false,
         [](MonoBehaviour& b) { return b.StartCoroutineFromEnumerator(Enumerator(b, "Ticker")); },
         "Coroutine couldn't be started because the the game object 'Sleeper' is inactive!"},
        {"unknown method", true, [](MonoBehaviour& b) { return b.StartCoroutineByName("Missing", nullptr); },
         "Coroutine 'Missing' couldn't be started!"},
        {"not an enumerator", true,
         [](MonoBehaviour& b)
         { return b.StartCoroutineFromEnumerator(reinterpret_cast<ScriptingObjectPtr>(Managed::NewString("x"))); },
         "Coroutine couldn't be started!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MonoBehaviour& behaviour = MakeRunner("Sleeper", c.active);
        LogCapture capture;
        EXPECT_EQ(c.start(behaviour), nullptr);
        EXPECT_TRUE(capture.ConsoleContains(c.message));
        EXPECT_EQ(m_Delayed->GetPendingCount(), 0U);
        EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());
    }
    // Shows that no step of a refused coroutine ran and logged anything before the refusal.
    EXPECT_TRUE(Log().empty());
}

TEST_F(ScriptCoroutineTest, ExceptionInAStepEndsTheCoroutine)
{
    MonoBehaviour& behaviour = MakeRunner();
    // The start succeeds, since the first step only yields. The exception comes in frame 1, and
    // the remaining frames show that the coroutine is not resumed after it.
    ASSERT_NE(Start(behaviour, "Throws", nullptr), nullptr);
    LogCapture capture;
    RunFrames(3);
    EXPECT_TRUE(capture.ConsoleContains("step failed"));
    EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());
    EXPECT_EQ(m_Delayed->GetPendingCount(), 0U);
}

TEST_F(ScriptCoroutineTest, WaitingOnAnOperation)
{
    FakeOperation operation;
    Runner::s_Make = [&operation]
    {
        return CoroutineTest::NewAsyncOperationObject(&operation);
    };
    MonoBehaviour& behaviour = MakeRunner();
    ASSERT_NE(Start(behaviour, "YieldOnce", nullptr), nullptr);
    EXPECT_TRUE(operation.HasCoroutineCallback());
    EXPECT_EQ(operation.refs, 2);
    {
        // The operation is yielded once only; the second coroutine goes on next frame.
        LogCapture capture;
        Start(behaviour, "YieldOnce", nullptr);
        EXPECT_TRUE(capture.ConsoleContains("This asynchronous operation is already being yielded from another "
                                            "coroutine. An asynchronous operation can only be yielded once."));
    }
    RunFrames(3);
    EXPECT_EQ(Log(), Strings{"resumed 1 update"});
    // Completing resumes the waiter directly from the operation's callback rather than in a later
    // pass, hence "between". The line before it belongs to the refused second coroutine.
    operation.Complete();
    EXPECT_EQ(Log(), (Strings{"resumed 1 update", "resumed between"}));
    EXPECT_EQ(operation.refs, 1);
    EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());

    // Stopped while waiting: the operation forgets the callback and its reference goes.
    FakeOperation pending;
    Runner::s_Make = [&pending]
    {
        return CoroutineTest::NewAsyncOperationObject(&pending);
    };
    Start(behaviour, "YieldOnce", nullptr);
    EXPECT_EQ(pending.refs, 2);
    behaviour.StopAllCoroutines();
    EXPECT_FALSE(pending.HasCoroutineCallback());
    EXPECT_EQ(pending.refs, 1);
    EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());
}

TEST_F(ScriptCoroutineTest, WaitingOnAWebRequest)
{
    FakeRequest request;
    Runner::s_Make = [&request]
    {
        return CoroutineTest::NewWebRequestObject(&request);
    };
    MonoBehaviour& behaviour = MakeRunner();
    ASSERT_NE(Start(behaviour, "YieldOnce", nullptr), nullptr);
    // Runs frames 0 to 2 while the request is unfinished. Frame 3 is the first in which the poll
    // finds it done, and the coroutine resumes in that same update pass.
    RunFrames(3);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(request.refs, 2);
    request.done = true;
    RunFrames(2);
    EXPECT_EQ(Log(), Strings{"resumed 3 update"});
    EXPECT_EQ(request.refs, 1);

    // Stopping cancels the poll.
    request.done = false;
    Start(behaviour, "YieldOnce", nullptr);
    behaviour.StopAllCoroutines();
    EXPECT_EQ(request.refs, 1);
    EXPECT_EQ(m_Delayed->GetPendingCount(), 0U);
}

// A real transfer of a container from the loopback server: the coroutine resumes once the stream is
// ready, which is before the download ends.
TEST_F(ScriptCoroutineTest, WaitingOnAContainerTransferResumesWhenItsStreamIsReady)
{
    LoopbackHttpServer server;
    VorlaWWWConnectionDelegate connections;
    // Installed for the whole process and pointing at a local, so it has to be taken out again
    // before the test returns.
    SetHttpConnectionProvider(&connections);
    const std::vector<WebStreamBuildEntry> entries = {{"mainData", std::vector<uint8_t>(100000, 7)},
                                                      {"sharedassets0.assets", std::vector<uint8_t>(500000, 9)}};
    WebStreamBuildOptions options;
    // Long runs of one byte would shrink to very little when compressed, and the container could
    // then end before the gate is reached.
    options.compressed = false;
    options.levelEnds = {100000, uint32_t(BuildWebStreamPayload(entries).size())};
    std::vector<uint8_t> container;
    ASSERT_TRUE(BuildWebStreamContainer(entries, options, container));
    LoopbackHttpServer::Route route;
    route.body.assign(container.begin(), container.end());
    route.chunkSize = 4096;
    // Holds back the rest of the body until OpenGate, so the download cannot finish while the test
    // checks that the coroutine has already resumed.
    route.gateAt = 3 * WebStream::kBlockSize;
    server.Serve("/content", route);

    WWW* www = CreateWWW(server.URL("/content").c_str(), nullptr, -1, {}, false, Hash128(), 0);
    Runner::s_Make = [www]
    {
        return CoroutineTest::NewWebRequestObject(www);
    };
    MonoBehaviour& behaviour = MakeRunner();
    ASSERT_NE(Start(behaviour, "YieldOnce", nullptr), nullptr);
    // Real network traffic has no fixed timing, so the loop runs until the first log line, with a
    // limit against hanging. The streams are updated before the frame so that the poll in that
    // frame sees their newest state.
    for (int frame = 0; frame < 2000 && Log().empty(); ++frame)
    {
        connections.Pump(5);
        UpdateAllWebStreams();
        RunFrames(1);
    }
    ASSERT_EQ(Log().size(), 1U);
    EXPECT_FALSE(www->IsDone());
    server.OpenGate("/content");
    // The coroutine is over by now, so pumping the connection is enough and no more frames are
    // run.
    for (int frame = 0; frame < 2000 && !www->IsDone(); ++frame)
    {
        connections.Pump(5);
    }
    EXPECT_EQ(www->GetError(), nullptr);
    www->WaitForWebStream();
    www->Release();
    SetHttpConnectionProvider(nullptr);
}

TEST_F(ScriptCoroutineTest, DestroyedBehaviourDropsItsPendingResumptions)
{
    MonoBehaviour& behaviour = MakeRunner();
    Start(behaviour, "Ticker", nullptr);
    Start(behaviour, "Twice", nullptr);
    // Neither coroutine logs before its first yield, so an empty log means that no resumption came
    // after the behaviour was destroyed.
    DestroyObjectChecked(&behaviour, false);
    RunFrames(3);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(m_Delayed->GetPendingCount(), 0U);
}

TEST_F(ScriptCoroutineTest, FrameSurvivesACollectionBetweenSteps)
{
    MonoBehaviour& behaviour = MakeRunner();
    // Nothing but the record keeps the enumerator.
    EXPECT_NE(Start(behaviour, "Keeper", nullptr), nullptr);
    CollectScriptingGarbage();
    // New strings are likely to take over memory freed by the first collection. Had the text been
    // collected by mistake, the coroutine would then log something else instead of reading stale
    // but intact bytes.
    for (int i = 0; i < 1000; ++i)
    {
        Managed::NewString("filler filler filler");
    }
    CollectScriptingGarbage();
    RunFrames(2);
    EXPECT_EQ(Log(), Strings{"kept across a collection"});
}

TEST_F(ScriptCoroutineTest, RecordReleasedFromScriptLeavesItsList)
{
    MonoBehaviour& behaviour = MakeRunner();
    // Builds the record by hand to get a state the other tests do not produce: script lets go of a
    // record that is still linked. The release has to report it and also unlink it, or the
    // behaviour's list would keep a node of a released record.
    auto* record = new NativeCoroutine;
    record->handedToScript = 1;
    record->listNode.InsertBefore(behaviour.GetCoroutineList());
    LogCapture capture;
    NativeCoroutine::ReleaseFromScript(record);
    EXPECT_TRUE(capture.ConsoleContains("coroutine->IsInList()"));
    EXPECT_TRUE(behaviour.GetCoroutineList().IsEmptySentinel());
}
