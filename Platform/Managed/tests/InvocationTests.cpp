/*
 * Exercises calls from native code into managed methods, with methods found by name on the shared
 * test classes and results read back out of their boxes. A failed call is expected to give a null
 * result plus an object in the exception slot, so most tests look at both. One test runs a worker
 * thread that reports to the main thread through a struct on the main thread's stack. The last
 * test covers the table of native functions registered by name, and its steps build on the
 * registrations made just before them.
 */
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/tests/TestClasses.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

using namespace Managed;
using namespace ManagedTest;

namespace
{
// Looks only at the methods the class itself lists, not at its parents', and gives the first
// match, so overloads cannot be told apart here. A misspelt name gives null, which Invoke then
// reports as an argumentNull exception.
const Method* MethodNamed(Class* klass, const char* name)
{
    for (const Method* method : klass->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// The cast is unchecked: T has to match the boxed value's type exactly, and the caller has to rule
// out a null box first.
template <class T>
T Unboxed(Object* boxed)
{
    return *static_cast<T*>(Unbox(boxed));
}

// NewObject runs no constructor, so everything but the position is left as allocated. The x of 2
// feeds the Weigh results below.
Animal* NewAnimal()
{
    Animal* animal = reinterpret_cast<Animal*>(NewObject(AnimalClass()));
    animal->m_Position = {2.0f, 0.0f, 0.0f};
    return animal;
}
} // namespace

TEST(ManagedInvoke, CallsStaticAndInstanceMethodsAndBoxesResults)
{
    // Starts as a non-null marker, so the null check after the call proves that a successful
    // Invoke clears the slot.
    Object* exception = reinterpret_cast<Object*>(1);
    int32_t a = 2;
    int32_t b = 40;
    // Value type arguments go in as the addresses of the values, not as objects.
    void* sum[] = {&a, &b};
    Object* result = Invoke(MethodNamed(AnimalClass(), "Add"), nullptr, sum, 2, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetObjectClass(result), GetCorlib().int32);
    EXPECT_EQ(Unboxed<int32_t>(result), 42);

    Animal* animal = NewAnimal();
    float factor = 3.0f;
    Vector3 offset{1.0f, 0.0f, 0.0f};
    void* weigh[] = {&factor, &offset};
    // The numbers fit the factor times the summed x parts: 3 * (2 + 1) = 9.
    result = Invoke(MethodNamed(AnimalClass(), "Weigh"), animal, weigh, 2, &exception);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Unboxed<float>(result), 9.0f);

    // Converted arguments are objects: boxed values are unboxed, null becomes a zero value.
    void* boxedArgs[] = {Box(GetCorlib().single, &factor), nullptr};
    // The null offset counts as a zero vector, so the result drops to 3 * (2 + 0) = 6.
    result = Invoke(MethodNamed(AnimalClass(), "Weigh"), animal, boxedArgs, 2, &exception, kInvokeConvertArguments);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Unboxed<float>(result), 6.0f);

    String* name = NewString("Rex");
    // A reference argument is the object pointer itself, not the address of a variable that holds
    // it.
    void* rename[] = {name};
    // Null is the normal result here, so only the exception slot tells success from failure.
    EXPECT_EQ(Invoke(MethodNamed(AnimalClass(), "Rename"), animal, rename, 1, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(animal->m_Name, name);
}

TEST(ManagedInvoke, RefusesBadCallsThroughTheExceptionSlot)
{
    Animal* animal = NewAnimal();
    int32_t value = 1;
    void* one[] = {&value};
    // The null second entry is acceptable when converting, as the test above shows, which leaves
    // the string in place of the float as the reason for refusal.
    void* wrongType[] = {NewString("not a float"), nullptr};

    struct Case
    {
        const char* what;
        const Method* method;
        void* target;
        void* const* args;
        int32_t count;
        uint32_t flags;
        Class* expected;
    };

    const Case cases[] = {
        {"too few arguments", MethodNamed(AnimalClass(), "Add"), nullptr, one, 1, 0, GetCorlib().argument},
        {"too many arguments", MethodNamed(AnimalClass(), "GetLegs"), animal, one, 1, 0, GetCorlib().argument},
        {"instance method without target", MethodNamed(AnimalClass(), "GetLegs"), nullptr, nullptr, 0, 0,
         GetCorlib().nullReference},
        {"no method", nullptr, nullptr, nullptr, 0, 0, GetCorlib().argumentNull},
        {"argument of the wrong type", MethodNamed(AnimalClass(), "Weigh"), animal, wrongType, 2,
         kInvokeConvertArguments, GetCorlib().argument},
        {"abstract method without implementation", MethodNamed(GreeterClass(), "Greet"), nullptr, one, 1, 0,
         GetCorlib().nullReference},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        // Reset for each row, so an exception left by the previous row cannot satisfy the check.
        Object* exception = nullptr;
        EXPECT_EQ(Invoke(entry.method, entry.target, entry.args, entry.count, &exception, entry.flags), nullptr);
        ASSERT_NE(exception, nullptr);
        // Compares the exact class: an exception of a derived class would not pass.
        EXPECT_EQ(GetObjectClass(exception), entry.expected);
    }
}

TEST(ManagedInvoke, ThrownExceptionComesBackWithMessageAndStackTrace)
{
    Animal* animal = NewAnimal();
    void* args[] = {NewString("boom")};
    Object* exception = nullptr;
    EXPECT_EQ(Invoke(MethodNamed(AnimalClass(), "Fail"), animal, args, 1, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().invalidOperation);
    EXPECT_EQ(GetExceptionMessage(exception), "boom");
    // One line per frame, each ending in a newline: namespace and class, a colon, the method, then
    // the parameter types.
    EXPECT_EQ(GetExceptionStackTrace(exception), "Game.Animal:Fail (System.String)\n");
    // Native code carries on: the shadow stack is unwound and the next call works.
    EXPECT_EQ(GetManagedStackTrace(), "");
    // The slot still holds the earlier exception, so this also checks that success overwrites it
    // with null.
    Object* next = Invoke(MethodNamed(AnimalClass(), "GetLegs"), animal, nullptr, 0, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(next, nullptr);
}

TEST(ManagedInvoke, NestedCallsShowInTheStackTraceInnermostFirst)
{
    Animal* animal = NewAnimal();
    void* args[] = {NewString("deep")};
    Object* exception = nullptr;
    EXPECT_EQ(Invoke(MethodNamed(AnimalClass(), "FailDeeper"), animal, args, 1, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(GetExceptionMessage(exception), "deep");
    // Only FailDeeper was invoked from native code; the Fail frame comes from the managed call
    // inside it, and the frame that threw is listed first.
    EXPECT_EQ(GetExceptionStackTrace(exception),
              "Game.Animal:Fail (System.String)\nGame.Animal:FailDeeper (System.String)\n");
    EXPECT_EQ(GetManagedStackTrace(), "");
}

TEST(ManagedInvoke, InterfaceMethodsDispatchOnTheTarget)
{
    Object* dog = NewObject(DogClass());
    void* args[] = {NewString("four")};
    Object* exception = nullptr;
    // The method passed in belongs to the interface and has no body, so Invoke has to find the
    // implementation through the dog's class.
    Object* result = Invoke(MethodNamed(GreeterClass(), "Greet"), dog, args, 1, &exception);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Unboxed<int32_t>(result), 4);
}

TEST(ManagedInvoke, ThreadsMustAttachBeforeRunningManagedCode)
{
    // Written by the worker and read only after WaitForExit, so it needs no lock. The results
    // start as non-null markers, so a null afterwards proves that the refused calls really
    // returned null.
    struct Probe
    {
        Object* unattachedResult = reinterpret_cast<Object*>(1);
        Object* unattachedException = nullptr;
        Object* unattachedAllocation = reinterpret_cast<Object*>(1);
        int32_t attachedLegs = 0;
    } probe;

    Thread worker;
    worker.Run(
        [](void* data) -> void*
        {
            Probe* p = static_cast<Probe*>(data);
            int32_t a = 1;
            int32_t b = 2;
            void* args[] = {&a, &b};
            const Method* add = MethodNamed(AnimalClass(), "Add");
            p->unattachedResult = Invoke(add, nullptr, args, 2, &p->unattachedException);
            p->unattachedAllocation = NewObject(AnimalClass());
            AttachCurrentThread();
            // Repeating the attach must not disturb the call that follows.
            AttachCurrentThread();
            Object* exception = nullptr;
            Object* result = Invoke(add, nullptr, args, 2, &exception);
            // The value is unboxed while the thread is still attached, and only the integer leaves
            // the thread. A -1 means that the call failed, while 0 would mean that this line was
            // never reached.
            p->attachedLegs = result ? *static_cast<int32_t*>(Unbox(result)) : -1;
            DetachCurrentThread();
            return nullptr;
        },
        &probe);
    worker.WaitForExit();
    EXPECT_EQ(probe.unattachedResult, nullptr);
    ASSERT_NE(probe.unattachedException, nullptr);
    EXPECT_EQ(GetObjectClass(probe.unattachedException), GetCorlib().invalidOperation);
    EXPECT_EQ(probe.unattachedAllocation, nullptr);
    EXPECT_EQ(probe.attachedLegs, 3);
    // Attachment belongs to each thread: the worker's detach must leave the main thread attached.
    EXPECT_TRUE(IsCurrentThreadAttached());
}

namespace
{
// Holds the number of the function that ran last, not a count, so one value tells which
// registration a call reached.
int g_Calls = 0;

void First()
{
    g_Calls = 1;
}

void Second()
{
    g_Calls = 2;
}

void Overload()
{
    g_Calls = 3;
}
} // namespace

TEST(ManagedInternalCalls, ResolveWithAndWithoutParameterListAndReplace)
{
    RegisterInternalCall("VorlaEngine.Transform::INTERNAL_CALL_Rotate", &First);
    EXPECT_EQ(ResolveInternalCall("VorlaEngine.Transform::INTERNAL_CALL_Rotate"), &First);
    // Nothing is registered under the full signature, so the lookup drops the parameter list and
    // falls back to the bare name.
    EXPECT_EQ(ResolveInternalCall("VorlaEngine.Transform::INTERNAL_CALL_Rotate(VorlaEngine.Transform,single)"), &First);
    // Registering a name again replaces its function, and the fallback follows the replacement.
    RegisterInternalCall("VorlaEngine.Transform::INTERNAL_CALL_Rotate", &Second);
    EXPECT_EQ(ResolveInternalCall("VorlaEngine.Transform::INTERNAL_CALL_Rotate(VorlaEngine.Transform)"), &Second);
    // A registration with the full signature wins over the bare name.
    RegisterInternalCall("VorlaEngine.Transform::INTERNAL_CALL_Rotate(int)", &Overload);
    EXPECT_EQ(ResolveInternalCall("VorlaEngine.Transform::INTERNAL_CALL_Rotate(int)"), &Overload);
    // Only the (int) signature has an entry of its own, so (single) still falls back to the bare
    // name and gives Second.
    EXPECT_EQ(ResolveInternalCall("VorlaEngine.Transform::INTERNAL_CALL_Rotate(single)"), &Second);
    EXPECT_EQ(ResolveInternalCall("VorlaEngine.Transform::Missing(int)"), nullptr);
    EXPECT_EQ(ResolveInternalCall(nullptr), nullptr);

    InternalCallSite site("VorlaEngine.Transform::INTERNAL_CALL_Rotate(VorlaEngine.Transform)");
    // Get returns the typed function and the last parentheses call it. The bare name now leads to
    // Second, hence 2.
    site.Get<void()>()();
    EXPECT_EQ(g_Calls, 2);
    // Building a site for an unknown name does not throw, which is why it stands outside the try
    // block; the failure comes from Get.
    InternalCallSite missing("VorlaEngine.Transform::Missing()");
    try
    {
        missing.Get<void()>();
        FAIL() << "an unregistered internal call resolved";
    }
    catch (const ManagedException& exception)
    {
        EXPECT_EQ(GetObjectClass(exception.GetObject()), GetCorlib().missingMethod);
        EXPECT_EQ(GetExceptionMessage(exception.GetObject()),
                  "Internal call not found: VorlaEngine.Transform::Missing()");
    }
}
