/*
 * Checks the reporting pipeline from the outside: which text, level and log type a report delivers
 * to the console hook, the managed callback and the standard output. Recording hooks append what
 * they receive to globals, which the tests then compare with expected values. The fixture empties
 * those globals and installs the console hook before a test, then removes the hooks afterwards,
 * because an installed hook outlives the test that set it. The last test stands outside the
 * fixture: it reports from several threads, so it counts lines atomically instead of recording
 * them.
 */
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct ConsoleLine
{
    int level;
    std::string text;
};

std::vector<ConsoleLine> g_Lines;
// Returned by RecordingHook. False keeps lines off the standard output; true lets a test capture
// what is written there.
bool g_HookAnswer = false;

// Formats the line at once, since `args` is valid only during the call. vsnprintf cuts the text at
// 2047 characters, so a longer expected line would not compare equal. The push takes no lock, so
// reports must come from one thread at a time.
bool RecordingHook(int level, const char* format, va_list args)
{
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Lines.push_back({level, buffer});
    return g_HookAnswer;
}

struct ManagedCall
{
    std::string message;
    std::string stackTrace;
    int logType;
};

std::vector<ManagedCall> g_ManagedCalls;

void RecordingManagedCallback(const char* message, const char* stackTrace, int32_t logType)
{
    g_ManagedCalls.push_back({message, stackTrace, logType});
}

// Records first and then reports again, so the number of records tells whether the nested report
// came back through the callback.
void ReportingManagedCallback(const char* message, const char* stackTrace, int32_t logType)
{
    RecordingManagedCallback(message, stackTrace, logType);
    ErrorString("raised inside the callback");
}

// Captures every console line through the hook; the standard output is kept quiet.
class ReportingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Lines.clear();
        g_ManagedCalls.clear();
        g_HookAnswer = false;
        SetConsoleHook(RecordingHook);
    }

    // Clears all three hooks even if the test set only one, so a test that stops early at an
    // ASSERT leaves nothing installed for the next.
    void TearDown() override
    {
        SetConsoleHook(nullptr);
        SetManagedLogCallback(nullptr, false);
        SetPreFormatHook(nullptr);
    }
};
} // namespace

// A report names its file and line only when it has a file name: engine code passes none, and a bare
// line number would send a reader looking for a file called "".
TEST_F(ReportingTest, ConsoleFormWithAndWithoutErrorNumberAndFile)
{
    struct Case
    {
        int32_t errorNumber;
        const char* file;
        const char* text;
    };

    const Case cases[] = {
        {0, "", "abc\n\n"},
        {5, "", "abc\n(Error: 5)\n\n"},
        {0, "x", "abc\n \n(Filename: x Line: 7)\n\n"},
        {5, "x", "abc\n \n(Error: 5 Filename: x Line: 7)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "error " << c.errorNumber << ", file \"" << c.file << "\"");
        g_Lines.clear();
        ReportMessage("abc", c.errorNumber, c.file, 7, kReportError, 0);
        ASSERT_EQ(g_Lines.size(), 1u);
        EXPECT_EQ(g_Lines[0].text, c.text);
        // Two spaces after the colon would mean that an empty name had been printed.
        EXPECT_EQ(g_Lines[0].text.find("Filename:  "), std::string::npos);
    }
}

TEST_F(ReportingTest, ModesMapToLogTypeAndConsoleLevel)
{
    struct Case
    {
        int32_t mode;
        int logType;
        int level;
    };

    // Type and level follow separate priorities, so mixed bits can disagree. 0x202 is assert plus
    // warning: the type test meets assert first and gives 1, while the level test meets the
    // warning bits first and gives 2. 0x804 has error type through 0x800, yet its 0x4 bit gives
    // level 3. 0x1000 has warning type but level 0, as the mask 0x280 does not include it.
    const Case cases[] = {
        {0x1, 0, 0},      {0x200, 2, 2},   {0x4, 3, 3},     {0x804, 0, 3}, {0x8011, 0, 0}, {0x4100, 0, 0},
        {0x4200, 2, 2},   {0x4400, 3, 3},  {0x20104, 4, 3}, {0x2, 1, 1},   {0x1000, 2, 0}, {0x80, 2, 2},
        {0x100000, 0, 0}, {0x2000, 0, 0},  {0x40, 0, 0},    {0x10, 0, 0},  {0x800, 0, 0},  {0x0, 3, 0},
        {0x40000, 3, 0},  {0x20000, 4, 0}, {0x3, 0, 1},     {0x202, 1, 2},
    };
    SetManagedLogCallback(RecordingManagedCallback, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        g_Lines.clear();
        g_ManagedCalls.clear();
        ReportMessage("m", 0, "", 0, c.mode, 0);
        EXPECT_EQ(GetLogTypeFromMode(c.mode), c.logType);
        EXPECT_EQ(GetConsoleLevelFromMode(c.mode), c.level);
        ASSERT_EQ(g_ManagedCalls.size(), 1u);
        EXPECT_EQ(g_ManagedCalls[0].logType, c.logType);
        ASSERT_EQ(g_Lines.size(), 1u);
        EXPECT_EQ(g_Lines[0].level, c.level);
    }
}

TEST_F(ReportingTest, HookAnsweringFalseKeepsTheManagedCallback)
{
    SetManagedLogCallback(RecordingManagedCallback, false);
    testing::internal::CaptureStdout();
    ReportMessage("quiet", 0, "", 0, kReportLog, 0);
    g_HookAnswer = true;
    ReportMessage("loud", 0, "", 0, kReportLog, 0);
    // LogToConsole reaches the hook and the output but not the managed callback, hence three lines
    // against two managed calls below.
    LogToConsole("%d apples\n", 3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "loud\n\n3 apples\n");
    ASSERT_EQ(g_ManagedCalls.size(), 2u);
    EXPECT_EQ(g_ManagedCalls[0].message, "quiet");
    ASSERT_EQ(g_Lines.size(), 3u);
    EXPECT_EQ(g_Lines[2].level, 5);
}

TEST_F(ReportingTest, ReportFromInsideTheCallbackIsDropped)
{
    SetManagedLogCallback(ReportingManagedCallback, false);
    ReportMessage("outer", 0, "", 0, kReportLog, 0);
    ASSERT_EQ(g_ManagedCalls.size(), 1u);
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_EQ(g_Lines[0].text.rfind("outer", 0), 0u);

    // The flag is cleared again afterwards.
    ReportMessage("next", 0, "", 0, kReportLog, 0);
    EXPECT_EQ(g_ManagedCalls.size(), 2u);
}

TEST_F(ReportingTest, ManagedCallbackRunsOffTheMainThreadOnlyWhenThreaded)
{
    SetConsoleHook(nullptr); // the hook's vector is not thread-safe
    testing::internal::CaptureStdout();
    for (bool anyThread : {false, true})
    {
        g_ManagedCalls.clear();
        SetManagedLogCallback(RecordingManagedCallback, anyThread);
        Thread thread;
        thread.Run(
            [](void*) -> void*
            {
                ReportMessage("from a worker", 0, "", 0, kReportLog, 0);
                return nullptr;
            },
            nullptr, 0, -1);
        thread.WaitForExit();
        // Reading the vector needs no lock here, because the worker that may have pushed to it has
        // already exited.
        EXPECT_EQ(g_ManagedCalls.size(), anyThread ? 1u : 0u);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("from a worker\n\n"), std::string::npos);
}

namespace
{
void TracingPreFormatHook(const char* message, EngineString& stackTrace, EngineString& consoleTrace, int32_t,
                          EngineString& file, int32_t& line, int32_t)
{
    stackTrace = "trace";
    consoleTrace = EngineString("at ") + message + "\n";
    file = "Script.cs";
    line = 12;
    ErrorString("reported from the hook"); // must not recurse
}
} // namespace

TEST_F(ReportingTest, PreFormatHookAddsTracesAndMovesFileAndLine)
{
    SetManagedLogCallback(RecordingManagedCallback, false);
    SetPreFormatHook(TracingPreFormatHook);
    ReportMessage("boom", 0, "", 3, kReportError, 0);
    // The hook runs before the outer report is dispatched, so its own report is not dropped. It
    // comes out first, and without traces or file name, because the hook is not entered a second
    // time. The outer report follows, with the console trace between the message and the file
    // part.
    ASSERT_EQ(g_Lines.size(), 2u);
    EXPECT_EQ(g_Lines[0].text, "reported from the hook\n\n");
    EXPECT_EQ(g_Lines[1].text, "boom\nat boom\n \n(Filename: Script.cs Line: 12)\n\n");
    ASSERT_EQ(g_ManagedCalls.size(), 2u);
    EXPECT_EQ(g_ManagedCalls[1].stackTrace, "trace");
}

TEST_F(ReportingTest, ReportOnceKeysOnInstanceModeAndText)
{
    RunInitCallbacks(); // creates the once-set
    ClearReportMessageOnce();
    ReportMessageOnce("once", kReportWarning, 10);
    ReportMessageOnce("once", kReportWarning, 10);
    ReportMessageOnce("once", kReportWarning, 11);
    ReportMessageOnce("once", kReportError, 10);
    // The second call repeats the first and is dropped; another instance id or another mode makes
    // a new key, which leaves three lines from four calls.
    EXPECT_EQ(g_Lines.size(), 3u);
    ClearReportMessageOnce();
    ReportMessageOnce("once", kReportWarning, 10);
    EXPECT_EQ(g_Lines.size(), 4u);
    EXPECT_EQ(g_Lines[0].text, "once\n\n");
}

TEST_F(ReportingTest, LogLinesSplitsAndCutsLines)
{
    // Leading breaks and the "\r\n" pair produce no empty lines, and the empty text produces no
    // line at all.
    LogLinesToConsole("\n\nab\r\ncd");
    LogLinesToConsole("abcde", 2);
    LogLinesToConsole("");
    std::vector<std::string> texts;
    for (const ConsoleLine& line : g_Lines)
    {
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"ab\n", "cd\n", "ab\n", "cd\n", "e\n"}));
}

namespace
{
// Atomic because the hook may run on several workers at once.
std::atomic<int> g_CountedLines{0};

bool CountingHook(int, const char*, va_list)
{
    g_CountedLines.fetch_add(1);
    return false;
}
} // namespace

TEST(ReportMessageOnce, ManyThreadsReportTheSameMessageOnce)
{
    RunInitCallbacks();
    ClearReportMessageOnce();
    g_CountedLines = 0;
    // Installed before the threads start and removed after they have exited, so no worker sees the
    // hook change.
    SetConsoleHook(CountingHook);
    Thread threads[4];
    for (Thread& thread : threads)
    {
        thread.Run(
            [](void*) -> void*
            {
                for (int i = 0; i < 50; ++i)
                {
                    ReportMessageOnce("shared warning", kReportWarning, 1);
                }
                return nullptr;
            },
            nullptr, 0, -1);
    }
    for (Thread& thread : threads)
    {
        thread.WaitForExit();
    }
    SetConsoleHook(nullptr);
    // Four threads make 200 calls with one key. If the lookup and the insertion were separate
    // unlocked steps, two threads could both print.
    EXPECT_EQ(g_CountedLines.load(), 1);
}
