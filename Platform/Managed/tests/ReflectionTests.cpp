// The class library's reflection over the runtime's records, as the engine's event code uses it.
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/SystemReflection.h"
#include "Platform/Managed/tests/TestClasses.h"

#include <gtest/gtest.h>

using namespace Managed;
using namespace ManagedTest;

namespace
{
// A null reference prints as "<null>", so a call that returned nothing shows up as a readable
// mismatch instead of a null dereference. The cast is unchecked: the caller must pass a string
// object or null.
std::string TextOf(Object* string)
{
    return string ? ToUtf8(reinterpret_cast<String*>(string)) : "<null>";
}
} // namespace

TEST(ManagedReflection, TypeNamesLookUpAndQueries)
{
    // GetSystemType is expected to hand out one object per class. That is why the base type of Dog
    // can be compared with this pointer directly further down.
    Object* animal = GetSystemType(AnimalClass());
    EXPECT_EQ(TextOf(CallLibrary(GetCorlib().type, "get_AssemblyQualifiedName", 0, animal, {})),
              "Game.Animal, Assembly-Game");
    EXPECT_EQ(TextOf(CallLibrary(GetCorlib().type, "get_Name", 0, animal, {})), "Animal");
    EXPECT_EQ(CallLibrary(GetCorlib().type, "get_BaseType", 0, GetSystemType(DogClass()), {}), animal);

    struct Case
    {
        const char* name;
        Class* expected;
    };

    // The text after the first comma names the assembly, and further parts such as the version
    // don't stop a match. Without an assembly, "Game.Dog" is still found. With the wrong assembly,
    // "Game.Animal, Other-Assembly" gives null even though the type exists elsewhere. Generic
    // names in brackets give null too.
    const Case cases[] = {
        {"Game.Animal, Assembly-Game", AnimalClass()},
        {"Game.Dog, Assembly-Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", DogClass()},
        {"Game.Dog", DogClass()},
        {"System.Int32, mscorlib", GetCorlib().int32},
        {"Game.Animal, Other-Assembly", nullptr},
        {"Game.Animal, ", nullptr},
        {"Game.Missing", nullptr},
        {"", nullptr},
        {"System.Collections.Generic.List`1[[System.Int32]]", nullptr},
        {".", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindClassByQualifiedName(c.name), c.expected);
    }
    // Value arguments reach a managed call by address, so the flag needs a variable of its own.
    // With it true, a type that isn't found raises instead of coming back as null.
    bool raise = true;
    EXPECT_THROW(CallLibrary(GetCorlib().type, "GetType", 2, nullptr, {NewString("Game.Missing"), &raise}),
                 ManagedException);

    bool assignable = false;
    // The target is the base and the argument the derived type: Animal is assignable from Dog.
    // Swapping them would ask the opposite question.
    Object* result = CallLibrary(GetCorlib().type, "IsAssignableFrom", 1, animal, {GetSystemType(DogClass())});
    // A bool result comes back boxed. Unbox gives a pointer to the value inside the box, which is
    // read as the exact type the method returns.
    assignable = *static_cast<bool*>(Unbox(result));
    EXPECT_TRUE(assignable);
    result = CallLibrary(GetCorlib().type, "get_IsPrimitive", 0, GetSystemType(GetCorlib().single), {});
    EXPECT_TRUE(*static_cast<bool*>(Unbox(result)));
}

TEST(ManagedReflection, GetMethodMatchesExactTypesAndBindingFlags)
{
    Object* dog = GetSystemType(DogClass());
    const int32_t publicInstance = kBindingInstance | kBindingPublic;
    // Inherited public methods are found from the derived type; parameter types must match exactly.
    const Method* greet = FindMethodBySignature(DogClass(), "Greet", publicInstance, {GetCorlib().string});
    // An ASSERT, because the next line dereferences the method.
    ASSERT_NE(greet, nullptr);
    // The lookup starts at Dog but returns the record of the class that declares the method.
    EXPECT_EQ(greet->klass, AnimalClass());
    // A string could be passed where an object is expected, but the lookup compares parameter
    // types for identity, so asking with object finds nothing.
    EXPECT_EQ(FindMethodBySignature(DogClass(), "Greet", publicInstance, {GetCorlib().object}), nullptr);
    // Add is static. The instance flag alone hides it, and swapping in the static flag finds it
    // through Dog, although Animal declares it.
    EXPECT_EQ(FindMethodBySignature(DogClass(), "Add", publicInstance, {GetCorlib().int32, GetCorlib().int32}),
              nullptr);
    EXPECT_NE(FindMethodBySignature(DogClass(), "Add", kBindingStatic | kBindingPublic,
                                    {GetCorlib().int32, GetCorlib().int32}),
              nullptr);
    // With the declared-only flag the search stops at Dog itself, which doesn't declare Greet.
    EXPECT_EQ(FindMethodBySignature(DogClass(), "Greet", publicInstance | kBindingDeclaredOnly, {GetCorlib().string}),
              nullptr);

    // The flags are an enum value and so are passed by address; this local gives them storage of
    // the enum's own type.
    BindingFlags flags = BindingFlags(publicInstance);
    Object* info = CallLibrary(GetCorlib().type, "GetMethod", 5, dog,
                               {NewString("Greet"), &flags, nullptr, TypeArray({GetCorlib().string}), nullptr});
    // One info object per method: identity comparison holds.
    EXPECT_EQ(info, GetMethodInfo(greet));
    EXPECT_EQ(GetMethodFromInfo(info), greet);

    // Invoke through the info with an argument array; a wrong argument type is refused.
    Object* animal = NewObject(AnimalClass());
    auto* args = reinterpret_cast<ArrayOf<Object*>*>(NewArray(GetCorlib().object, 1));
    (*args)[0] = NewString("four");
    Object* length = InvokeWithArgumentArray(greet, animal, args);
    // Greet returns the length of its string, so "four" gives 4. That proves the argument arrived,
    // not just that the call returned.
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(length)), 4);
    (*args)[0] = animal;
    EXPECT_THROW(InvokeWithArgumentArray(greet, animal, args), ManagedException);
}

TEST(ManagedReflection, CreateDelegateChecksTheSignatureAndExposesTargetAndMethod)
{
    // The closed type Action of string sets the signature that CreateDelegate checks below: one
    // string parameter.
    Class* action = GetGenericInstance(FindClass(GetCorlibImage(), "System", "Action`1"), {GetCorlib().string});
    ASSERT_NE(action, nullptr);
    const Method* rename =
        FindMethodBySignature(AnimalClass(), "Rename", kBindingInstance | kBindingPublic, {GetCorlib().string});
    // GetLegs takes no parameter and returns an int, so it can't fit that delegate type. It serves
    // as the mismatching method.
    const Method* getLegs = FindMethodBySignature(AnimalClass(), "GetLegs", kBindingInstance | kBindingPublic, {});
    Object* animal = NewObject(AnimalClass());
    // CreateDelegate is static, hence the null target of the call. The object the delegate will be
    // bound to is the second argument.
    Object* made = CallLibrary(GetCorlib().delegate, "CreateDelegate", 3, nullptr,
                               {GetSystemType(action), animal, GetMethodInfo(rename)});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CallLibrary(GetCorlib().delegate, "get_Target", 0, made, {}), animal);
    EXPECT_EQ(CallLibrary(GetCorlib().delegate, "get_Method", 0, made, {}), GetMethodInfo(rename));
    EXPECT_THROW(CallLibrary(GetCorlib().delegate, "CreateDelegate", 3, nullptr,
                             {GetSystemType(action), animal, GetMethodInfo(getLegs)}),
                 ManagedException);
    // Rename is an instance method, so creating its delegate without a target object is refused at
    // creation rather than at the first call.
    EXPECT_THROW(CallLibrary(GetCorlib().delegate, "CreateDelegate", 3, nullptr,
                             {GetSystemType(action), nullptr, GetMethodInfo(rename)}),
                 ManagedException);

    // Combining the delegate with itself gives an invocation list of two entries, so the invoke
    // below runs Rename twice with the same argument.
    Object* twice = CallLibrary(GetCorlib().delegate, "Combine", 2, nullptr, {made, made});
    String* name = NewString("Rex");
    void* callArgs[] = {name};
    InvokeDelegate(reinterpret_cast<Delegate*>(twice), callArgs, 1);
    // Compares pointers: Rename stores the reference it was given, so the very same string object
    // must be in the field.
    EXPECT_EQ(reinterpret_cast<Animal*>(animal)->m_Name, name);
    // Taking the single entry out of the delegate leaves no entries, and that result is null
    // rather than an empty delegate.
    EXPECT_EQ(CallLibrary(GetCorlib().delegate, "Remove", 2, nullptr, {made, made}), nullptr);
}

TEST(ManagedStringMethods, CutSearchAndReplaceByUnits)
{
    Class* string = GetCorlib().string;
    // Wraps the receiver text in a new managed string and finds the method by name and parameter
    // count. The count has to agree with the arguments given, since it selects the overload.
    auto call = [&](const char* name, int32_t count, const char* self, std::vector<void*> args)
    {
        return CallLibrary(string, name, count, NewString(self), std::move(args));
    };
    auto flag = [](Object* boxed)
    {
        return *static_cast<bool*>(Unbox(boxed));
    };
    auto number = [](Object* boxed)
    {
        return *static_cast<int32_t*>(Unbox(boxed));
    };
    // Locals, because int arguments are passed by address while strings are passed as the
    // reference itself.
    int32_t one = 1;
    int32_t two = 2;
    int32_t nine = 9;

    EXPECT_EQ(TextOf(call("Trim", 0, " \t a b \n", {})), "a b");
    EXPECT_EQ(TextOf(call("Trim", 0, " \n ", {})), "");
    EXPECT_TRUE(flag(call("StartsWith", 1, "at Foo", {NewString("at ")})));
    // A suffix longer than the text answers false; it doesn't raise.
    EXPECT_FALSE(flag(call("EndsWith", 1, "a", {NewString("ab")})));
    // The match begins at the space after "Foo", at index 3. A search without a match gives -1.
    EXPECT_EQ(number(call("IndexOf", 1, "Foo (at x)", {NewString(" (at ")})), 3);
    EXPECT_EQ(number(call("IndexOf", 1, "Foo", {NewString("bar")})), -1);
    EXPECT_TRUE(flag(call("Contains", 1, "a<b>", {NewString("<")})));
    EXPECT_EQ(TextOf(call("Replace", 2, "a in: b in: c", {NewString(" in: "), NewString(" (at ")})), "a (at b (at c");
    // The two numbers are start and count: from "abcdef", two units starting at index 1 ("bc") go,
    // leaving "adef".
    EXPECT_EQ(TextOf(call("Remove", 2, "abcdef", {&one, &two})), "adef");
    EXPECT_EQ(TextOf(call("Insert", 2, "ad", {&one, NewString("bc")})), "abcd");
    EXPECT_EQ(TextOf(call("Substring", 2, "abcdef", {&two, &two})), "cd");
    EXPECT_EQ(TextOf(call("Substring", 1, "abcdef", {&two})), "cdef");
    // Outside the text: refused, never read past it.
    EXPECT_THROW(call("Substring", 2, "abc", {&two, &two}), ManagedException);
    EXPECT_THROW(call("Remove", 1, "abc", {&nine}), ManagedException);
    EXPECT_THROW(call("Replace", 2, "abc", {NewString(""), NewString("x")}), ManagedException);

    auto* separators = reinterpret_cast<ArrayOf<char16_t>*>(NewArray(GetCorlib().charClass, 1));
    (*separators)[0] = u'\n';
    auto* lines = reinterpret_cast<ArrayOf<String*>*>(call("Split", 1, "a\n\nb", {separators}));
    // Two adjacent separators enclose an empty piece, which is kept: "a\n\nb" makes three entries.
    // It is an ASSERT because the entries are indexed next.
    ASSERT_EQ(lines->Length(), 3);
    EXPECT_EQ(TextOf((*lines)[0]), "a");
    EXPECT_EQ(TextOf((*lines)[1]), "");
    EXPECT_EQ(TextOf((*lines)[2]), "b");
}
