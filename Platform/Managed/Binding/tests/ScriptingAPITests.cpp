/*
 * Checks the native scripting API from the outside: string conversion, internal call registration,
 * start-up refusal, arrays, class and method lookup, object fields, handles and exceptions. Values
 * usually go in through one layer and come back through another, such as an API setter followed by
 * a read through the native Counter struct, so both views of the same memory have to agree. The
 * runtime and the test classes must be up before these tests run. Exception checks go through
 * RaiseThrough, which invokes a static managed method and returns what it threw, or null.
 */
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMethodSearch.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

using namespace ScriptingTest;

namespace
{
// Reinterprets the runtime's class pointer as an API handle without any lookup, so comparing it
// with a lookup result checks that both refer to the same class object.
ScriptingClassPtr Class(Managed::Class* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(klass);
}

// Invokes a static method of Game.Raiser and hands back the exception it raised.
Managed::ExceptionObject* RaiseThrough(const char* methodName, ScriptingObjectPtr argument = nullptr)
{
    ScriptingClassPtr raiser = GetScriptingClassByAssembly("Assembly-CSharp.dll", "Game", "Raiser");
    // A count of -1 accepts any number of parameters, so callers give just the name.
    ScriptingMethodPtr method = FindScriptingMethod(raiser, methodName, -1);
    // ASSERT_NE returns without a value and so cannot be used in a function that returns a
    // pointer.
    EXPECT_NE(method, nullptr);
    // There is one slot, so a method raised through here may take at most one parameter. The count
    // passed to the call comes from the method itself.
    void* args[] = {argument};
    ScriptingExceptionPtr exception = nullptr;
    InvokeScriptingMethod(method, nullptr, args, GetScriptingMethodParamCount(method), &exception, 0);
    return reinterpret_cast<Managed::ExceptionObject*>(exception);
}

// The bodies are empty because the tests compare addresses and do not call them. Two functions are
// needed to tell which registration won.
void FirstCall() {}

void SecondCall() {}
} // namespace

TEST(ScriptingStrings, ConvertsNullEmptyAndLoneSurrogates)
{
    // A null string converts to empty text, while the argument wrapper still reports it as null,
    // so callers that must tell null from empty need the wrapper.
    EXPECT_EQ(ScriptingStringToEngineString(nullptr), "");
    EXPECT_TRUE(ScriptingStringArg(nullptr).IsNull());

    // A lone high surrogate between two letters: the letters survive, the surrogate takes its
    // three-byte form.
    const char16_t units[] = {u'a', 0xD800, u'b', 0xD83D, 0xDE00};
    // The last two units form a valid pair and become one four-byte sequence, so five units give 1
    // + 3 + 1 + 4 = 9 bytes.
    ScriptingStringPtr lone = reinterpret_cast<ScriptingStringPtr>(Managed::NewStringUtf16(units, 5));
    // The literal is split before the b because a hex escape swallows every hex digit that follows
    // it, and b is one.
    EXPECT_EQ(ScriptingStringToEngineString(lone), "a\xED\xA0\x80"
                                                   "b\xF0\x9F\x98\x80");

    // The length counts UTF-8 bytes: one for h, two for the accented letter and two for the l's
    // make 5, so the cut falls before the o.
    ScriptingStringPtr cut = NewScriptingStringWithLength("h\xC3\xA9llo world", 5);
    EXPECT_EQ(ScriptingStringArg(cut).ToEngineString(), "h\xC3\xA9ll");
    // The length field counts UTF-16 units, so the same five bytes are stored as 4.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(cut) + kScriptingStringLengthOffset), 4);
}

TEST(ScriptingInternalCalls, LastRegistrationWinsAndResolvesWithOrWithoutParameters)
{
    RegisterInternalCall("Game.Test::Twice", reinterpret_cast<const void*>(&FirstCall));
    RegisterInternalCall("Game.Test::Twice", reinterpret_cast<const void*>(&SecondCall));
    EXPECT_EQ(Managed::ResolveInternalCall("Game.Test::Twice"), &SecondCall);
    // The registered name has no parameter list, so a lookup that carries one must also match on
    // the part before the parenthesis.
    EXPECT_EQ(Managed::ResolveInternalCall("Game.Test::Twice(int,single)"), &SecondCall);

    // A name registered with its parameter list is found under that full text.
    RegisterInternalCall("Game.Test::Exact(int)", reinterpret_cast<const void*>(&FirstCall));
    EXPECT_EQ(Managed::ResolveInternalCall("Game.Test::Exact(int)"), &FirstCall);
    EXPECT_EQ(Managed::ResolveInternalCall("Game.Test::Missing(int)"), nullptr);

    // The table that start-up handed over holds the behaviour's delayed calls.
    bool found = false;
    // Walks the linked registrations to the end; the order of entries does not matter to the
    // result.
    for (const InternalCallRegistration* entry = GetFirstInternalCallRegistration(); entry; entry = entry->GetNext())
    {
        found = found || strcmp(entry->GetName(), "VorlaEngine.MonoBehaviour::Invoke") == 0;
    }
    EXPECT_TRUE(found);
    EXPECT_NE(Managed::ResolveInternalCall("VorlaEngine.MonoBehaviour::CancelInvoke(string)"), nullptr);
}

TEST(ScriptingRootDomain, KeepsCNumericLocaleAndRefusesUnknownFramework)
{
    // Passing null queries the locale without changing it.
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    // printf takes its decimal separator from LC_NUMERIC, so a locale with a comma would print
    // 1,25 here.
    snprintf(text, sizeof(text), "%.2f", 1.25);
    EXPECT_STREQ(text, "1.25");
    EXPECT_TRUE(IsScriptingRuntimeRunning());

    LogCapture capture;
    // The runtime is already running at this point. The console text ties the refusal to the
    // framework version rather than to some other failure.
    EXPECT_FALSE(StartScriptingRuntime(kScriptingRootDomainName, "v4.0.30319"));
    EXPECT_TRUE(capture.ConsoleContains("framework version"));
}

TEST(ScriptingArrays, LengthAndElementAddressing)
{
    EXPECT_EQ(GetScriptingArrayLength(nullptr), 0);
    ScriptingClassPtr int32Class = GetScriptingClassFromName(GetScriptingCorlibImage(), "System", "Int32");
    // The arguments after the class are the element size in bytes and then the element count.
    ScriptingArrayPtr array = NewScriptingArray(int32Class, 4, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(GetScriptingArrayLength(array), 3);
    *static_cast<int32_t*>(GetScriptingArrayElementPtr(array, 2, 4)) = 42;
    // Elements start 32 bytes into the array, so index 2 with 4-byte elements lies at 32 + 2 * 4 =
    // 40. A change to the array header moves this number.
    EXPECT_EQ(reinterpret_cast<char*>(GetScriptingArrayElementPtr(array, 2, 4)) - reinterpret_cast<char*>(array), 40);
    EXPECT_EQ(Managed::ArrayAt<int32_t>(reinterpret_cast<Managed::Array*>(array), 2), 42);
    EXPECT_EQ(GetScriptingArrayElementSize(GetScriptingObjectClass(array)), 4);

    ScriptingClassPtr stringClass = GetScriptingClassFromName(GetScriptingCorlibImage(), "System", "String");
    // Strings are stored as references, hence an element size of 8, the width of a pointer,
    // whatever the text length.
    ScriptingArrayPtr strings = NewScriptingArray(stringClass, 8, 2);
    SetScriptingArrayElement(strings, 1, NewScriptingString("two"));
    EXPECT_EQ(ScriptingStringToEngineString(GetScriptingArrayElement(strings, 1)), "two");
    // A slot that was not written reads as null.
    EXPECT_EQ(GetScriptingArrayElement(strings, 0), nullptr);
}

TEST(ScriptingClasses, LookupByAssemblyIgnoresTheAssemblyName)
{
    ScriptingClassPtr counter = GetScriptingClassByAssembly("NoSuch.dll", "", "Counter");
    EXPECT_EQ(counter, Class(CounterClass()));
    EXPECT_STREQ(GetScriptingClassImageName(counter), "Assembly-CSharp.dll");
    // String is found in the core library although another assembly is named.
    EXPECT_EQ(GetScriptingClassByAssembly("VorlaEngine.dll", "System", "String"),
              GetScriptingClassFromName(GetScriptingCorlibImage(), "System", "String"));
    // An unknown class gives null rather than an exception.
    EXPECT_EQ(GetScriptingClassByAssembly("VorlaEngine.dll", "VorlaEngine", "NoSuchClass"), nullptr);

    EXPECT_TRUE(IsScriptingSubclassOf(counter, Class(EngineObjectClass())));
    // A class counts as a subclass of itself, so a caller wanting a strict descendant must compare
    // the two first.
    EXPECT_TRUE(IsScriptingSubclassOf(counter, counter));
    EXPECT_FALSE(IsScriptingSubclassOf(Class(EngineObjectClass()), counter));
    EXPECT_EQ(GetScriptingClassParent(counter), Class(MonoBehaviourClass()));

    ScriptingClassPtr single = GetScriptingClassFromName(GetScriptingCorlibImage(), "System", "Single");
    EXPECT_EQ(GetScriptingValueSize(single), 4u);
    // For a reference type the value size is that of the reference, 8 bytes, and the object's own
    // size comes from the instance size below.
    EXPECT_EQ(GetScriptingValueSize(counter), 8u);
    EXPECT_EQ(GetScriptingClassInstanceSize(counter), static_cast<int32_t>(sizeof(Counter)));
    // Goes from Single to its one-dimensional array and back again through the element class.
    ScriptingTypePtr arrayType = GetScriptingClassType(GetScriptingArrayClass(single, 1));
    EXPECT_EQ(GetScriptingTypeKind(arrayType), kScriptingTypeSzArray);
    EXPECT_EQ(GetScriptingElementClass(arrayType), single);
}

TEST(ScriptingMethods, SearchHonoursCountsAndFlags)
{
    ScriptingClassPtr counter = Class(CounterClass());

    struct Case
    {
        const char* name;
        int32_t count;
        int32_t flags;
        bool found;
    };

    // A count of -1 matches any number of parameters. In the second Update row the extra bit 4
    // beside the instance flag leaves the match intact.
    const Case cases[] = {
        {"Invoke", -1, 0, true},                        // declared by a base class
        {"Invoke", -1, kSearchDeclaredOnly, false},     // ...but not by the class itself
        {"Single", 0, 0, false},                        // no parameterless overload
        {"Single", 1, 0, true},                         //
        {"Sum", -1, kSearchParameterlessOnly, false},   //
        {"Overloaded", -1, kSearchInstanceOnly, false}, // static
        {"Overloaded", -1, kSearchStaticOnly, true},    //
        {"Update", 0, kSearchStaticOnly, false},        // instance
        {"Update", 0, kSearchInstanceOnly | 4, true},   //
        {"NoSuchMethod", -1, 0, false},                 //
    };
    for (const Case& c : cases)
    {
        // Adds the row to any failure message, since all rows share one expectation.
        SCOPED_TRACE(testing::Message() << c.name << " count " << c.count << " flags " << c.flags);
        EXPECT_EQ(FindScriptingMethodEx(counter, c.name, c.count, c.flags) != nullptr, c.found);
    }
    ScriptingMethodPtr sum = FindScriptingMethod(counter, "Sum", 2);
    EXPECT_EQ(GetScriptingMethodParamCount(sum), 2);
    // Sum has parameters 0 and 1, so index 2 is just past the end and yields null.
    EXPECT_EQ(GetScriptingMethodParamType(sum, 2), nullptr);
    EXPECT_TRUE(IsScriptingMethodInstance(sum));
    EXPECT_EQ(GetScriptingMethodClass(sum), counter);
}

TEST(ScriptingObjects, EngineObjectLayoutAndHandles)
{
    EXPECT_EQ(GetScriptingObjectInstanceID(nullptr), 0);
    EXPECT_EQ(GetScriptingObjectCachedPtr(nullptr), nullptr);

    ScriptingObjectPtr object = NewScriptingObject(Class(CounterClass()));
    ASSERT_NE(object, nullptr);
    int native = 0;
    // Written through the API and then read through the struct, so a field offset that differs
    // between the two shows up here.
    SetScriptingObjectInstanceID(object, 1234);
    SetScriptingObjectCachedPtr(object, &native);
    auto* counter = reinterpret_cast<Counter*>(object);
    EXPECT_EQ(counter->m_InstanceID, 1234);
    EXPECT_EQ(counter->m_CachedPtr, &native);
    EXPECT_EQ(GetScriptingObjectInstanceID(object), 1234);

    ScriptingGCHandle handle = NewScriptingGCHandle(object);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(GetScriptingGCHandleTarget(handle), object);
    FreeScriptingGCHandle(handle);
    // Zero stands for no handle: a null object gets it, and a real object must not, as checked
    // above.
    EXPECT_EQ(NewScriptingGCHandle(nullptr), 0u);
    EXPECT_EQ(NewScriptingObject(nullptr), nullptr);
}

TEST(ScriptingExceptions, RaisedFromNativeCodeReachTheCaller)
{
    Managed::ExceptionObject* longOne = RaiseThrough("RaiseLong");
    // The lines that follow dereference the exception, so a missing one has to end the test here.
    ASSERT_NE(longOne, nullptr);
    EXPECT_EQ(Managed::GetObjectClass(longOne), Managed::GetCorlib().argument);
    // Cut at the 5120-byte buffer, terminator included.
    EXPECT_EQ(Managed::ToUtf8(longOne->m_Message).size(), kScriptingExceptionMessageBufferSize - 1);

    Managed::ExceptionObject* vorla = RaiseThrough("RaiseVorla");
    ASSERT_NE(vorla, nullptr);
    EXPECT_EQ(Managed::GetObjectClass(vorla)->name, "VorlaException");
    EXPECT_EQ(Managed::ToUtf8(vorla->m_Message), "bad 7");

    // The argument defaults to null, which makes the method raise; the last line passes a string
    // and expects no exception.
    Managed::ExceptionObject* null = RaiseThrough("RaiseNullIfNull");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(Managed::GetObjectClass(null), Managed::GetCorlib().nullReference);
    EXPECT_EQ(Managed::ToUtf8(null->m_Message), "(null)");
    EXPECT_EQ(RaiseThrough("RaiseNullIfNull", NewScriptingString("here")), nullptr);
}
