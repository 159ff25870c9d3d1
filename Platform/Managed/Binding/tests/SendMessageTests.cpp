// Calls of script methods by name with one argument: the argument adaptation, parameter-count
// errors, the SendMessage family over a hierarchy and the native request queue.
#include "Platform/Managed/Binding/tests/CoroutineTestSupport.h"
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/SendMessage.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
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

std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Most methods append one line to the shared Log(), so a test learns from a single list which
// method ran, with what value and in what order. Overloads are avoided: each name maps to one
// signature, and the parameter type alone decides how an argument is adapted.
class Receiver : public ScriptingTest::MonoBehaviour
{
public:
    void TakeFloat(float value) { Log().push_back(Printed("float %g", value)); }

    void TakeDouble(double value) { Log().push_back(Printed("double %g", value)); }

    void TakeInt(int32_t value) { Log().push_back("int " + std::to_string(value)); }

    void TakeString(Managed::String* text)
    {
        Log().push_back("string " +
                        std::string(ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(text)).c_str()));
    }

    void TakeObject(Managed::Object*) { Log().push_back("object"); }

    void TakeBehaviour(ScriptingTest::MonoBehaviour*) { Log().push_back("behaviour"); }

    void TakeTwo(int32_t, int32_t) { Log().push_back("two"); }

    void TakeNothing() { Log().push_back("nothing"); }

    // A receiver that queues a request while the queue is delivered.
    void Enqueue() { GetSendMessageQueue().Add({"Root", "TakeNothing", {}}); }

    // Yields once per step and logs only after the last one, so a start value of 2 passes two
    // yields and then writes its line. A value of zero or less skips the loop and logs without
    // yielding. Where() is read at the end and tells when the coroutine finished, not when it
    // started.
    Managed::Coroutine CountDown(int32_t steps)
    {
        for (int32_t i = steps; i > 0; --i)
        {
            co_yield nullptr;
        }
        Log().push_back("counted " + Where());
    }
};

// The strings are the names the tests look methods up by, while the parameter types are taken from
// the C++ declarations. Parent replaces the Object parent that a reference class starts with,
// which makes a Receiver acceptable where a MonoBehaviour is wanted.
Managed::Class* const s_Receiver = ClassBuilder<Receiver>("Assembly-CSharp.dll", "Game", "Receiver")
                                       .Parent<ScriptingTest::MonoBehaviour>()
                                       .Method<&Receiver::TakeFloat>("TakeFloat")
                                       .Method<&Receiver::TakeDouble>("TakeDouble")
                                       .Method<&Receiver::TakeInt>("TakeInt")
                                       .Method<&Receiver::TakeString>("TakeString")
                                       .Method<&Receiver::TakeObject>("TakeObject")
                                       .Method<&Receiver::TakeBehaviour>("TakeBehaviour")
                                       .Method<&Receiver::TakeTwo>("TakeTwo")
                                       .Method<&Receiver::TakeNothing>("TakeNothing")
                                       .Method<&Receiver::Enqueue>("Enqueue")
                                       .Method<&Receiver::CountDown>("CountDown")
                                       .Register();

// The class given to Box has to match the C++ type behind the address: int32 with int32_t here,
// single with float and doubleClass with double below.
Managed::Object* BoxInt(int32_t value)
{
    return Managed::Box(Managed::GetCorlib().int32, &value);
}

Managed::Object* BoxFloat(float value)
{
    return Managed::Box(Managed::GetCorlib().single, &value);
}

Managed::Object* BoxDouble(double value)
{
    return Managed::Box(Managed::GetCorlib().doubleClass, &value);
}

// Managed::Object* and ScriptingObjectPtr are two pointer types for the same object, so only the
// type changes and no conversion takes place.
ScriptingObjectPtr S(Managed::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

class SendMessageTest : public CoroutineTest::CoroutineFixture
{
public:
    // The default name matters to the queue test, because Enqueue addresses its request to "Root".
    MonoBehaviour& MakeReceiver(const char* name = "Root") { return AddScript(MakeGameObject(name), s_Receiver); }

    // A null argument means a call without one, which the parameter-count test relies on. The
    // result takes the same route through CreateCoroutineObject whether or not the method is a
    // coroutine.
    void Call(MonoBehaviour& behaviour, const char* method, ScriptingObjectPtr argument)
    {
        Handed(CreateCoroutineObject(behaviour.InvokeMethodOrCoroutine(behaviour.FindMethod(method), argument)));
    }
};
} // namespace

// Each row expects exactly one line. It is either the receiver's own, or "InvokeMember <name>"
// where the argument does not fit the parameter, such as a string for an int; that text then
// stands in place of the receiver's line.
TEST_F(SendMessageTest, ArgumentIsAdaptedToTheParameter)
{
    struct Case
    {
        const char* method;
        // A function rather than an object, so the managed object is made just before its own call
        // and none has to stay alive in the table while earlier rows run.
        std::function<Managed::Object*()> argument;
        const char* received;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Conversion to int drops the fraction towards zero (2.7 gives 2, -2.7 gives -2), turns NaN
    // into 0 and clamps to the int32 range, so 1e20 gives 2147483647. A plain C++ cast leaves the
    // NaN and out-of-range cases undefined, which is why they are pinned here. TakeNothing shows
    // that a surplus argument is dropped without an error.
    const Case cases[] = {
        {"TakeFloat", [] { return BoxInt(3); }, "float 3"},
        {"TakeFloat", [] { return BoxDouble(0.5); }, "float 0.5"},
        {"TakeInt", [] { return BoxInt(7); }, "int 7"},
        {"TakeInt", [] { return BoxFloat(2.7F); }, "int 2"},
        {"TakeInt", [] { return BoxDouble(-2.7); }, "int -2"},
        {"TakeInt", [nan] { return BoxFloat(nan); }, "int 0"},
        {"TakeInt", [] { return BoxFloat(1e20F); }, "int 2147483647"},
        {"TakeInt", [] { return BoxDouble(-1e20); }, "int -2147483648"},
        {"TakeDouble", [] { return BoxFloat(1.5F); }, "double 1.5"},
        {"TakeDouble", [] { return BoxInt(4); }, "double 4"},
        {"TakeString", [] { return Managed::NewString("hi"); }, "string hi"},
        {"TakeString", [] { return BoxInt(3); }, "InvokeMember TakeString"},
        {"TakeInt", [] { return Managed::NewString("3"); }, "InvokeMember TakeInt"},
        {"TakeObject", [] { return BoxInt(3); }, "object"},
        {"TakeBehaviour", [] { return Managed::NewString("x"); }, "InvokeMember TakeBehaviour"},
        {"TakeNothing", [] { return BoxInt(3); }, "nothing"},
    };
    MonoBehaviour& behaviour = MakeReceiver();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.received);
        // One receiver and one log serve all rows, so without this the comparison would also see
        // the lines of earlier rows.
        Log().clear();
        Call(behaviour, c.method, S(c.argument()));
        EXPECT_EQ(Log(), Strings{c.received});
    }
    // A script object of a derived class reaches a parameter of its base class.
    Log().clear();
    Call(behaviour, "TakeBehaviour", behaviour.GetInstance());
    EXPECT_EQ(Log(), Strings{"behaviour"});
}

TEST_F(SendMessageTest, ParameterCountMismatchIsReportedAndNothingIsCalled)
{
    struct Case
    {
        const char* method;
        bool withArgument;
        // The second line of the report; the first is the same for all rows apart from the method
        // name.
        const char* second;
    };

    const Case cases[] = {
        {"TakeTwo", true, "Calling function TakeTwo with 1 parameter but the function requires 2."},
        {"TakeTwo", false, "Calling function TakeTwo with no parameters but the function requires 2."},
        {"TakeInt", false, "Calling function TakeInt with no parameters but the function requires 1."},
    };
    MonoBehaviour& behaviour = MakeReceiver();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.second);
        // A new capture for each row, so a report from an earlier row cannot satisfy this one's
        // check.
        LogCapture capture;
        Call(behaviour, c.method, c.withArgument ? S(BoxInt(1)) : nullptr);
        EXPECT_TRUE(capture.ConsoleContains(std::string("Failed to call function ") + c.method +
                                            " of class Receiver\n" + c.second));
    }
    // The log is not cleared between the rows, so this one check covers them all: a method called
    // in spite of the mismatch would have left its line.
    EXPECT_TRUE(Log().empty());
}

TEST_F(SendMessageTest, CoroutinesStartedByNameWithAnArgument)
{
    MonoBehaviour& behaviour = MakeReceiver();
    // The float 2.0 is adapted to the int32 parameter here too, so starting a coroutine by name
    // follows the same argument rules as a plain call.
    ASSERT_NE(Handed(behaviour.StartCoroutineByName("CountDown", S(BoxFloat(2.0F)))), nullptr);
    Handed(behaviour.StartCoroutineByName("CountDown", S(BoxInt(3))));
    // A message to the game object starts one as well.
    SendMessageToGameObject(*behaviour.GetGameObjectPtr(), "CountDown", S(BoxInt(1)), kSendMessageRequireReceiver);
    // The coroutines run side by side and finish by length, not by start order: they start with 2,
    // 3 and 1 steps and log as 1, 2, 3. The longest ends in update 3, so the fourth frame also
    // shows that none logs twice.
    RunFrames(4);
    EXPECT_EQ(Log(), (Strings{"counted 1 update", "counted 2 update", "counted 3 update"}));
}

TEST_F(SendMessageTest, MessagesTravelUpAndDownTheHierarchy)
{
    MonoBehaviour& root = MakeReceiver("Root");
    MonoBehaviour& child = MakeReceiver("Child");
    GameObject& bare = MakeGameObject("Bare");
    // Builds the chain Root > Child > Bare, where Bare carries no script.
    GetTransformOf(*child.GetGameObjectPtr())->SetParent(GetTransformOf(*root.GetGameObjectPtr()));
    GetTransformOf(bare)->SetParent(GetTransformOf(*child.GetGameObjectPtr()));

    // Upwards from Bare passes Child and Root, giving "int 1" twice although Bare itself has no
    // receiver. The broadcast from Root reaches Root and Child, giving "int 2" twice, and the
    // direct message reaches Child alone.
    SendMessageUpwards(bare, "TakeInt", S(BoxInt(1)), kSendMessageRequireReceiver);
    BroadcastMessage(*root.GetGameObjectPtr(), "TakeInt", S(BoxInt(2)), kSendMessageRequireReceiver);
    SendMessageToGameObject(*child.GetGameObjectPtr(), "TakeInt", S(BoxInt(3)), kSendMessageRequireReceiver);
    EXPECT_EQ(Log(), (Strings{"int 1", "int 1", "int 2", "int 2", "int 3"}));

    LogCapture capture;
    // The silent variant has to come first: the capture keeps collecting, so the check for no
    // console lines would fail once the second call has reported.
    SendMessageToGameObject(bare, "TakeInt", nullptr, kSendMessageDontRequireReceiver);
    EXPECT_TRUE(capture.ConsoleLines().empty());
    SendMessageToGameObject(bare, "TakeInt", nullptr, kSendMessageRequireReceiver);
    EXPECT_TRUE(capture.ConsoleContains("SendMessage TakeInt has no receiver!"));
}

TEST_F(SendMessageTest, QueueDeliversByPathAndReportsOnTheConsole)
{
    MonoBehaviour& root = MakeReceiver("Root");
    MonoBehaviour& child = MakeReceiver("Child");
    GetTransformOf(*child.GetGameObjectPtr())->SetParent(GetTransformOf(*root.GetGameObjectPtr()));

    SendMessageQueue& queue = GetSendMessageQueue();
    // Enqueue fetches the queue by itself, so its request arrives in the queue under delivery only
    // if both calls return the same object.
    EXPECT_EQ(&queue, &GetSendMessageQueue());
    queue.Add({"/Root/Child", "TakeInt", SendMessageVariant::Integer(5)});
    // A leading slash anchors the path at the top of the hierarchy. Child sits below Root, so
    // "/Child" finds nothing while "/Root/Child" does.
    queue.Add({"/Child", "TakeInt", SendMessageVariant::Integer(6)});
    queue.Add({"Root", "TakeFloat", SendMessageVariant::Float(1.5F)});
    queue.Add({"Root", "TakeString", SendMessageVariant::String("queued")});
    queue.Add({"Root", "Missing", {}});
    queue.Add({"", "TakeNothing", {}});
    // Adds a request for TakeNothing while the queue is being delivered. The closing "nothing" in
    // the log shows that it is handled within the same DeliverSendMessageQueue call, after the
    // requests queued before it.
    queue.Add({"Root", "Enqueue", {}});
    LogCapture capture;
    DeliverSendMessageQueue(queue);
    EXPECT_EQ(Log(), (Strings{"int 5", "float 1.5", "string queued", "nothing"}));
    EXPECT_TRUE(capture.ConsoleContains("SendMessage: object /Child not found!\n"));
    EXPECT_TRUE(capture.ConsoleContains("SendMessage: object  not found!\n"));
    EXPECT_TRUE(capture.ConsoleContains("SendMessage: object Root does not have receiver for function Missing!\n"));
    EXPECT_TRUE(queue.requests.empty());
}

TEST_F(SendMessageTest, ArgumentConversionStopsPastTenLevels)
{
    SendMessageVariant nested = SendMessageVariant::String("");
    // Wraps the value from the inside out into 11 nested arrays, so the outermost one holds the
    // integer 10 and the innermost the integer 0. The new array is built from the moved value
    // before the assignment replaces it.
    for (int i = 0; i < 11; ++i)
    {
        nested = SendMessageVariant::Array({SendMessageVariant::Integer(i), std::move(nested)});
    }
    ScriptingObjectPtr level = ConvertSendMessageArgument(nested);
    // Element 1 leads one level deeper. Depths 1 to 10 must be real two-element arrays; the step
    // after the tenth reads the place of the eleventh array, which has been converted to null.
    // ASSERT is used because the next calls need a valid array.
    for (int depth = 1; depth <= 10; ++depth)
    {
        SCOPED_TRACE(depth);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(GetScriptingArrayLength(level), 2);
        level = GetScriptingArrayElement(level, 1);
    }
    EXPECT_EQ(level, nullptr);

    // The counter is back at zero afterwards.
    ScriptingObjectPtr boxed = ConvertSendMessageArgument(SendMessageVariant::Integer(3));
    ASSERT_NE(boxed, nullptr);
    // The payload of a boxed value follows the object header, so the int32 is read at that offset.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(boxed) + kScriptingObjectHeaderSize), 3);
    EXPECT_EQ(ConvertSendMessageArgument(SendMessageVariant{}), nullptr);
}
