/*
 * Drives ScriptingInvocation frames against a managed Counter object, and checks how exceptions
 * and log messages pick up managed stack traces. A test builds a frame for a method, aims it at
 * the fixture's counter, adds arguments in order, then invokes it and unboxes the result. Failures
 * are read from the frame's exception field and from a LogCapture, which has to exist before the
 * call whose output it checks. The trace tests steer StackTraceUtility through static flags that
 * outlive a single test, so the fixture clears them before each one.
 */
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"

#include <gtest/gtest.h>

using namespace ScriptingTest;

namespace
{
// Each test runs on a fresh fixture, so counts such as m_Count start anew with a new Counter
// object.
class ScriptingInvocationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Counter = NewScriptingObject(reinterpret_cast<ScriptingClassPtr>(CounterClass()));
        SetScriptingObjectInstanceID(m_Counter, 77);
        // These flags are static, and a failed ASSERT leaves a test before its own reset line.
        // Clearing them here keeps such a failure from spreading to later tests.
        StackTraceUtility::s_ExtractThrows = false;
        StackTraceUtility::s_PostprocessThrows = false;
        StackTraceUtility::s_ExtractStringThrows = false;
    }

    // Frames stay where they were built, so the tests build them and this aims them at the counter.
    void Aim(ScriptingInvocation& invocation)
    {
        invocation.object = m_Counter;
        // The same ID that SetUp stores in the counter; change the two together.
        invocation.objectInstanceIDContextForException = 77;
    }

    // A view of the same memory as m_Counter, not a copy, so changes made by managed methods are
    // visible through it.
    Counter& Native() { return *reinterpret_cast<Counter*>(m_Counter); }

    ScriptingObjectPtr m_Counter = nullptr;
};

// Reads the value that directly follows the object header. T must be the method's exact return
// type, and the box must not be null, so this does not suit a call that may throw.
template <class T>
T Unboxed(ScriptingObjectPtr boxed)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(boxed) + kScriptingObjectHeaderSize);
}
} // namespace

TEST_F(ScriptingInvocationTest, PassesEveryArgumentKind)
{
    ScriptingInvocation sum(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Sum");
    Aim(sum);
    sum.AddInt(40);
    sum.AddInt(2);
    EXPECT_EQ(Unboxed<int32_t>(sum.Invoke()), 42);

    ScriptingInvocation scale(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Scale");
    Aim(scale);
    // Both 1.5 and -3.0 are exact in binary, so the result can be compared with plain equality.
    scale.AddFloat(1.5F);
    scale.AddBoolean(true);
    EXPECT_EQ(Unboxed<float>(scale.Invoke()), -3.0F);

    ScriptingInvocation length(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Length");
    Aim(length);
    // Six UTF-8 bytes become five UTF-16 units, and the managed length counts the units.
    length.AddString("h\xC3\xA9llo");
    EXPECT_EQ(Unboxed<int32_t>(length.Invoke()), 5);

    ScriptingInvocation update(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Update");
    Aim(update);
    // Update returns nothing, so null is its normal result; the exception field is what tells
    // success from failure.
    EXPECT_EQ(update.Invoke(), nullptr);
    EXPECT_EQ(Native().m_Count, 1);
    EXPECT_EQ(update.exception, nullptr);
}

TEST_F(ScriptingInvocationTest, RefusesAnEleventhArgument)
{
    ScriptingInvocation ten(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Ten");
    Aim(ten);
    // The numbers 1 to 10 add up to 55, so the sum at the end shows that all ten arrived and that
    // the refused 1000 did not.
    for (int i = 1; i <= 10; ++i)
    {
        EXPECT_TRUE(ten.AddInt(i));
    }
    LogCapture capture;
    // The limit applies to every kind tried here, and a refusal leaves the list as it was, so the
    // frame can still be checked and invoked.
    EXPECT_FALSE(ten.AddInt(1000));
    EXPECT_FALSE(ten.AddFloat(1.0F));
    EXPECT_FALSE(ten.AddString("x"));
    EXPECT_EQ(ten.Arguments().GetCount(), 10);
    EXPECT_TRUE(capture.ConsoleContains("at most 10"));
    EXPECT_TRUE(ten.Check());
    EXPECT_EQ(Unboxed<int32_t>(ten.Invoke()), 55);
}

TEST_F(ScriptingInvocationTest, ThrowingCallReturnsNullAndLogsOnce)
{
    {
        // Each block has its own capture, so the second block's check for no entries does not see
        // the error logged by the first.
        LogCapture capture;
        ScriptingInvocation fail(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Fail");
        Aim(fail);
        ScriptingExceptionPtr exception = nullptr;
        // The exception is delivered twice, through the out parameter and in the frame's own
        // field, and both must be the same object.
        EXPECT_EQ(fail.Invoke(&exception), nullptr);
        EXPECT_NE(exception, nullptr);
        EXPECT_EQ(fail.exception, exception);
        // Guards the indexed reads below, and shows that the failure was logged once.
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].logType, kLogTypeException);
        EXPECT_EQ(capture.Entries()[0].message, "InvalidOperationException: counter failed");
        // The entry carries the exception's own trace, post-processed, not the logging code's.
        EXPECT_NE(capture.Entries()[0].stackTrace.find("processed: "), std::string::npos);
        EXPECT_NE(capture.Entries()[0].stackTrace.find("Counter:Fail"), std::string::npos);
        ASSERT_EQ(capture.ConsoleLines().size(), 1u);
        EXPECT_NE(capture.ConsoleLines()[0].find("currently not available on zintra"), std::string::npos);
    }
    {
        LogCapture capture;
        ScriptingInvocation quiet(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Fail");
        Aim(quiet);
        // Turns off the log entry alone; the exception is still stored in the frame.
        quiet.logException = false;
        EXPECT_EQ(quiet.Invoke(), nullptr);
        EXPECT_NE(quiet.exception, nullptr);
        EXPECT_TRUE(capture.Entries().empty());
    }
}

TEST_F(ScriptingInvocationTest, InvokeBooleanAnswersFalseOnException)
{
    ScriptingInvocation ready(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "IsReady");
    Aim(ready);
    EXPECT_TRUE(ready.InvokeBoolean());
    LogCapture capture;
    ScriptingInvocation failing(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "FailReady");
    Aim(failing);
    // False could also be a genuine answer, so a caller who needs the difference must look at the
    // exception field.
    EXPECT_FALSE(failing.InvokeBoolean());
    EXPECT_NE(failing.exception, nullptr);
}

TEST_F(ScriptingInvocationTest, CheckAndAdjustArgumentCount)
{
    ScriptingInvocation single(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Single");
    Aim(single);
    // Single takes one parameter. With 5 and 6 added the check fails and the checked call returns
    // null; adjusting drops the surplus from the end, leaving 5, which the method then returns.
    single.AddInt(5);
    single.AddInt(6);
    EXPECT_FALSE(single.Check());
    EXPECT_EQ(single.InvokeChecked(), nullptr);
    single.AdjustArgumentCount();
    EXPECT_EQ(single.Arguments().GetCount(), 1);
    EXPECT_TRUE(single.Check());
    EXPECT_EQ(Unboxed<int32_t>(single.InvokeChecked()), 5);
}

TEST_F(ScriptingInvocationTest, NamedFramesFindMethodsSilently)
{
    // The assembly name is not used to find the class, and Invoke is inherited from a base class,
    // so this lookup also covers inherited methods.
    ScriptingInvocation found("AnyName.dll", "", "Counter", "Invoke");
    EXPECT_NE(found.method, nullptr);
    // An unknown class or method still yields a frame, with a null method, so test that field
    // before invoking.
    ScriptingInvocation noClass("Assembly-CSharp.dll", "", "NoSuchClass", "Update");
    EXPECT_EQ(noClass.method, nullptr);
    ScriptingInvocation noMethod(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "NoSuchMethod");
    EXPECT_EQ(noMethod.method, nullptr);
}

TEST_F(ScriptingInvocationTest, LogMessagesGetTheManagedStackTrace)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        const char* trace;
    };

    // The file and line given to ReportMessage end up in the bracketed last line of the trace. The
    // second mode drops that line together with its line break, and the third leaves the trace
    // empty.
    const Case cases[] = {
        {"plain log", kReportLog, "processed: Game.Counter:Update ()\n[Game/Counter.cs line 12]"},
        {"without file and line", kReportLog | kReportStackTraceWithoutFileLine, "processed: Game.Counter:Update ()"},
        {"no stack trace", kReportLog | kReportNoStackTrace, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        ReportMessage("hello", 0, "Game/Counter.cs", 12, c.mode, 0);
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].stackTrace, c.trace);
    }

    LogCapture capture;
    Thread worker;
    worker.Run(
        [](void*) -> void*
        {
            // The thread attaches before it reports and detaches before it ends. Even while
            // attached, its message carries no managed trace.
            AttachScriptingThread();
            ReportMessage("from a worker", 0, "", 1, kReportLog, 0);
            DetachScriptingThread();
            return nullptr;
        },
        nullptr);
    // The entry is written on the worker, so the thread must finish before the capture is read and
    // before it goes out of scope.
    worker.WaitForExit();
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].stackTrace, "");
}

TEST_F(ScriptingInvocationTest, FailingTraceHelpersLeaveTheMessageAlone)
{
    {
        // A helper that throws costs the trace but not the message: the entry is still logged, and
        // the console says why the trace is empty.
        StackTraceUtility::s_ExtractThrows = true;
        LogCapture capture;
        ReportMessage("hello", 0, "", 1, kReportLog, 0);
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].stackTrace, "");
        EXPECT_TRUE(capture.ConsoleContains("Failed to extract zintra stacktrace from Log message\n"));
        StackTraceUtility::s_ExtractThrows = false;
    }
    {
        StackTraceUtility::s_PostprocessThrows = true;
        LogCapture capture;
        // Filled beforehand so that clearing the output on failure would be noticed as well as
        // overwriting it.
        EngineString out("untouched");
        PostprocessStackTrace("trace", out);
        EXPECT_EQ(out, "untouched");
        EXPECT_TRUE(capture.ConsoleContains("Failed to postprocess stacktrace\n"));
        StackTraceUtility::s_PostprocessThrows = false;
    }
}

TEST_F(ScriptingInvocationTest, ProjectFolderIsSetOnce)
{
    EngineString out;
    // Reusing one output string also shows that each call replaces its content; appending would
    // repeat the prefix.
    for (int i = 0; i < 3; ++i)
    {
        PostprocessStackTrace("trace", out);
    }
    EXPECT_EQ(out, "processed: trace");
    // SetUp does not reset this count, so it covers the whole process: one call in total, even if
    // earlier tests already processed a trace.
    EXPECT_EQ(StackTraceUtility::s_ProjectFolderCalls, 1);
}

TEST_F(ScriptingInvocationTest, ExtractsExceptionInfo)
{
    ScriptingInvocation fail(reinterpret_cast<ScriptingClassPtr>(CounterClass()), "Fail");
    Aim(fail);
    // Keeps this deliberate failure out of the log; the exception is needed here just as input for
    // the extraction.
    fail.logException = false;
    fail.Invoke();
    ASSERT_NE(fail.exception, nullptr);

    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(fail.exception, info);
    EXPECT_EQ(info.message, "InvalidOperationException: counter failed");
    EXPECT_NE(info.rawStackTrace.find("Counter:Fail"), EngineString::npos);
    // The processed trace is derived from the raw one, which is kept unchanged beside it.
    EXPECT_EQ(info.stackTrace, "processed: " + info.rawStackTrace);
    // Fixed values fill the fields that have no data: 0 for the number, a set text for the file
    // and -1 for the line.
    EXPECT_EQ(info.errorNumber, 0);
    EXPECT_EQ(info.file, "currently not available on zintra");
    EXPECT_EQ(info.line, -1);

    StackTraceUtility::s_ExtractStringThrows = true;
    LogCapture capture;
    ScriptingExceptionInfo kept;
    // Extraction that fails partway must leave the caller's message as it was.
    kept.message = "before";
    ExtractScriptingExceptionInfo(fail.exception, kept);
    // Cleared before the expectations, right after the one call that needs it.
    StackTraceUtility::s_ExtractStringThrows = false;
    EXPECT_EQ(kept.message, "before");
    // The class named is that of the second exception, thrown by the helper, and not the
    // InvalidOperationException being examined.
    EXPECT_TRUE(capture.ConsoleContains("Couldn't extract exception string from exception (another exception of class "
                                        "'ArgumentException' was thrown while processing the stack trace)"));
}
