// Script log lines, stack traces of script methods and managed exceptions, and the clean-up of raw
// traces.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/StackTraceUtility.h"
#include "ScriptAPI/Engine/VorlaException.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::StackTraceUtility;

// Returns the first method with that name, so it cannot tell overloads apart. An unknown name
// gives null, which the callers here pass on unchecked.
const Managed::Method* MethodOf(Managed::Class* klass, const char* name)
{
    for (const Managed::Method* method : klass->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// Has no members because it only gives the class builder a native type to attach the static
// methods to.
struct Logger
{
};

// A script method that asks for its trace the way the bridge does, by the managed method.
Managed::String* Speak(float, int32_t)
{
    // The two parameters are unused. They exist so that the trace has a signature to print: float
    // appears as Single and int32_t as Int32.
    Managed::Class* utility = Managed::ClassOf<StackTraceUtility>();
    return reinterpret_cast<Managed::String*>(
        Managed::CallMethod(MethodOf(utility, "ExtractStackTrace"), nullptr, nullptr));
}

// A script method that writes a log line.
void Shout()
{
    VorlaEngine::Debug::Log(Managed::NewString("critter landed"));
}

// Registered during static initialization, so the class is there before the first test runs.
Managed::Class* const s_Logger = Managed::ClassBuilder<Logger>("Assembly-CSharp.dll", "Game", "Logger")
                                     .StaticClass()
                                     .Method<&Speak>("Speak")
                                     .Method<&Shout>("Shout")
                                     .Register();

// GoogleTest allows one stdout capture at a time, so calls must not be nested. An exception that
// left the action would skip the end of the capture, which is why raising calls are wrapped in
// RaisedBy inside it.
std::string Logged(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

TEST(Debug, NullMessagesLogThePlaceholderOrRaise)
{
    using VorlaEngine::Debug;
    EXPECT_NE(Logged([] { Debug::Log(nullptr); }).find("Null"), std::string::npos);
    EXPECT_NE(Logged([] { Debug::LogError(nullptr); }).find("Null"), std::string::npos);
    std::string raised;
    // Unlike Log and LogError, LogWarning raises on null. RaisedBy sits inside the capture, so
    // both the exception and the absence of output can be checked.
    const std::string output = Logged([&] { raised = RaisedBy([] { Debug::LogWarning(nullptr); }); });
    EXPECT_EQ(raised.rfind("System.NullReferenceException", 0), 0u) << raised;
    EXPECT_EQ(output, "");
    float value = 2.5f;
    // A boxed value is logged as its text.
    EXPECT_NE(Logged([&] { Debug::LogWarning(Managed::Box(Managed::GetCorlib().single, &value)); }).find("2.5"),
              std::string::npos);
}

TEST(Debug, ALogLineFromAScriptMethodCarriesItsFrame)
{
    InstallLogStackTraceHook();
    Managed::Object* exception = nullptr;
    // Goes through Invoke and not a direct C++ call, so that the managed method has a frame for
    // the hook to find.
    const std::string output =
        Logged([&] { Managed::Invoke(MethodOf(s_Logger, "Shout"), nullptr, nullptr, 0, &exception); });
    // Removed before the first fatal check, so a failure cannot leave the hook installed for later
    // tests.
    RemoveLogStackTraceHook();
    ASSERT_EQ(exception, nullptr);
    EXPECT_NE(output.find("critter landed"), std::string::npos) << output;
    EXPECT_NE(output.find("Game.Logger:Shout()"), std::string::npos) << output;
    // The frame has no source location, so no "(at" part may follow the signature.
    EXPECT_EQ(output.find("Game.Logger:Shout() (at"), std::string::npos) << output;
}

TEST(StackTraceUtility, ScriptFramesNameTheirMethodWithoutLocation)
{
    float volume = 1.0f;
    int32_t times = 2;
    // Arguments are passed as pointers to the values, in parameter order.
    void* args[] = {&volume, &times};
    Managed::Object* exception = nullptr;
    Managed::Object* trace = Managed::Invoke(MethodOf(s_Logger, "Speak"), nullptr, args, 2, &exception);
    ASSERT_EQ(exception, nullptr);
    // The whole text is compared, so the trace utility's own frames must not appear in it.
    EXPECT_EQ(Text(reinterpret_cast<Managed::String*>(trace)), "Game.Logger:Speak(Single, Int32)\n");
}

TEST(StackTraceUtility, ChainedExceptionsPutTheInnermostMessageFirst)
{
    auto* inner = static_cast<Managed::ExceptionObject*>(
        Managed::NewException(Managed::GetCorlib().invalidOperation, "inner problem"));
    auto* outer = static_cast<Managed::ExceptionObject*>(
        Managed::NewException(Managed::ClassOf<VorlaEngine::VorlaException>(), "outer problem"));
    // The inner exception and both traces are set by hand, because neither exception is ever
    // thrown here.
    outer->m_InnerException = inner;
    inner->m_StackTrace = Managed::NewString("Game.Deep:Fail()");
    outer->m_StackTrace = Managed::NewString("Game.Top:Run()");

    Managed::String* message = nullptr;
    Managed::String* stackTrace = nullptr;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, stackTrace);
    EXPECT_EQ(Text(message), "InvalidOperationException: inner problem");
    // The inner trace comes first, then the line naming the outer exception, then the outer trace.
    // Only the beginning is compared, so frames appended after it do not matter.
    EXPECT_EQ(Text(stackTrace).rfind("Game.Deep:Fail()\nRethrow as VorlaException: outer problem\nGame.Top:Run()\n", 0),
              0u)
        << Text(stackTrace);

    EXPECT_EQ(RaisedBy(
                  []
                  {
                      Managed::String* m = nullptr;
                      Managed::String* s = nullptr;
                      StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, m, s);
                  })
                  .rfind("System.ArgumentException: ", 0),
              0u);
    // A string is an object but not an exception. The check asks only that something is raised,
    // not which type.
    EXPECT_NE(RaisedBy([] { StackTraceUtility::ExtractStringFromException(Managed::NewString("text")); }), "");
}

TEST(StackTraceUtility, PostprocessingCleansRawTraces)
{
    struct Case
    {
        const char* what;
        const char* raw;
        const char* cleaned;
    };

    // In the third case the leading "  at " is dropped, " in: " becomes " (at ", the backslashes
    // turn into slashes and a closing bracket is added. In the run of system frames only the last
    // one, System.B:y(), survives, without its offset. The engine entry frame ends the trace, so
    // Game.C:D() after it is lost.
    const Case cases[] = {
        {"empty", "", ""},
        {"white space only", "   \t ", ""},
        {"frame prefix, location marker, backslashes", "  at Game.Critter:Jump() in: C:\\game\\Critter.cs:12\n",
         "Game.Critter:Jump() (at C:/game/Critter.cs:12)\n"},
        {"offset region", "Game.Critter:Jump() <0x0012> x\n", "Game.Critter:Jump() x\n"},
        {"logging frames dropped", "VorlaEngine.Debug:Internal_Log(Int32)\nGame.A:B()\n", "Game.A:B()\n"},
        {"runs of system frames collapse", "System.A:x()\nSystem.B:y() [0x12]\nGame.C:z()\n",
         "System.B:y()\nGame.C:z()\n"},
        {"stops at the engine entry", "Game.A:B()\nVorlaEngineInternal.Entry:Run()\nGame.C:D()\n", "Game.A:B()\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(StackTraceUtility::PostprocessStacktrace(Managed::NewString(c.raw), true)), c.cleaned);
    }
    EXPECT_EQ(Text(StackTraceUtility::PostprocessStacktrace(nullptr, true)), "");

    // The folder is static state. With it set, /home/dev/game/Assets/A.cs is shortened to
    // Assets/A.cs, and the raw line, which has no line end, gains one.
    StackTraceUtility::SetProjectFolder(Managed::NewString("/home/dev/game/"));
    EXPECT_EQ(Text(StackTraceUtility::PostprocessStacktrace(
                  Managed::NewString("Game.A:B() in: /home/dev/game/Assets/A.cs:3"), true)),
              "Game.A:B() (at Assets/A.cs:3)\n");
    // Puts the shared setting back, or later traces would still be shortened by this folder.
    StackTraceUtility::SetProjectFolder(nullptr);
    EXPECT_TRUE(StackTraceUtility::IsSystemStacktraceType(Managed::NewString("System.Math:Abs()")));
    EXPECT_NE(RaisedBy([] { StackTraceUtility::IsSystemStacktraceType(nullptr); }), "");
}
} // namespace
} // namespace EngineAPITest
