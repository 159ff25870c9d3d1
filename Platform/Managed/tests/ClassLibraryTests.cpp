/*
 * Exercises the managed runtime's class library from C++, much of it the way script code reaches
 * it: a class is looked up by namespace and name, a method record is picked with MethodNamed, and
 * Invoke runs it with an array of argument pointers. Value-type arguments go in as pointers to the
 * value and reference arguments as the object itself; value results come back boxed and are read
 * through Unbox. A raised exception does not propagate out of Invoke but lands in the caller's
 * exception slot, so the tests read the slot after the call and reset it where a stale value would
 * mislead. Recorder classes registered here let delegates, callbacks and pool items report back
 * through static or global state, which the tests clear before use. The date-time and
 * search-pattern tests call the C++ functions directly.
 */
#include "Platform/Managed/CharOperations.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/DateTime.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/FileOperations.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/ThreadPool.h"
#include "Platform/Managed/tests/TestClasses.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace Managed;
using namespace ManagedTest;

namespace
{
// Returns the first record of that name in the class's own method list, so among overloads the
// earliest one in the list wins unless count narrows the search. The default of -1 accepts any
// number of parameters. Members kept on a base class are not searched for, which is why the
// ArrayList and Hashtable test passes the parent class. An absent name gives null.
const Method* MethodNamed(Class* klass, const char* name, int32_t count = -1)
{
    for (const Method* method : klass->methods)
    {
        if (method->name == name && (count < 0 || method->GetParamCount() == count))
        {
            return method;
        }
    }
    return nullptr;
}

// The leg count doubles as an identity in these tests: GetLegs returns it, so a delegate's result
// tells which animal was its target.
Animal* NewAnimalWithLegs(int32_t legs)
{
    Animal* animal = reinterpret_cast<Animal*>(NewObject(AnimalClass()));
    animal->m_Legs = legs;
    return animal;
}
} // namespace

TEST(ManagedDelegates, MulticastCallsInOrderAndRemovesTheLastMatch)
{
    // Closes the open generic Func`1 over int32, which makes the delegate type's return type
    // int32; the check on Invoke's return class below relies on this.
    Class* func = GetGenericInstance(FindClass(GetCorlibImage(), "System", "Func`1"), {GetCorlib().int32});
    ASSERT_NE(func, nullptr);
    const Method* getLegs = MethodNamed(AnimalClass(), "GetLegs");
    Animal* two = NewAnimalWithLegs(2);
    Animal* six = NewAnimalWithLegs(6);
    Delegate* first = NewDelegate(func, two->AsObject(), getLegs);
    Delegate* second = NewDelegate(func, six->AsObject(), getLegs);
    ASSERT_NE(first, nullptr);
    // GetLegs reads an instance, so binding it without a target is refused with a null delegate
    // rather than an exception. The static Record method further down is bound with a null target
    // and succeeds.
    EXPECT_EQ(NewDelegate(func, nullptr, getLegs), nullptr);

    Delegate* both = CombineDelegates(first, second);
    const Method* invoke = MethodNamed(func, "Invoke");
    ASSERT_NE(invoke, nullptr);
    EXPECT_EQ(invoke->GetReturnClass(), GetCorlib().int32);
    Object* exception = nullptr;
    Object* result = Invoke(invoke, both, nullptr, 0, &exception);
    ASSERT_NE(result, nullptr);
    // A multicast call hands back the result of its last target: the calls give 2 and then 6, so 6
    // arrives.
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(result)), 6);

    Delegate* three = CombineDelegates(both, first);
    // The list is now 2, 6, 2. Taking out the last match leaves 2, 6, whose final result is 6;
    // taking out the first match would leave 6, 2 and give 2, so the value checked below tells the
    // two apart.
    Delegate* removed = RemoveDelegate(three, first);
    result = Invoke(invoke, removed, nullptr, 0, &exception);
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(result)), 6);
    // Removing the last remaining entry yields null, not an empty delegate, so callers have to
    // expect null after a removal.
    EXPECT_EQ(RemoveDelegate(RemoveDelegate(both, second), first), nullptr);
    // When nothing matches, the source delegate itself comes back, compared here by pointer.
    EXPECT_EQ(RemoveDelegate(first, second), first);

    // A throwing target ends the multicast call; the exception reaches the invoker's slot.
    Class* action = GetGenericInstance(FindClass(GetCorlibImage(), "System", "Action`1"), {GetCorlib().string});
    // Fail raises an exception whose message is its string argument, so the text passed in can be
    // recognised in the slot afterwards.
    Delegate* fail = NewDelegate(action, two->AsObject(), MethodNamed(AnimalClass(), "Fail"));
    void* args[] = {NewString("from a delegate")};
    EXPECT_EQ(Invoke(MethodNamed(action, "Invoke"), fail, args, 1, &exception), nullptr);
    EXPECT_EQ(GetExceptionMessage(exception), "from a delegate");
}

namespace
{
// The handles an AsyncCallback was told of, in order.
struct AsyncCallbackRecorder
{
    static void Record(Object* asyncResult) { heard.push_back(asyncResult); }

    // Shared by all uses of the recorder in the process. The test clears it before starting, so
    // that the exact comparison sees just its own handle, and again at the end, so that no raw
    // object pointers stay behind.
    static inline std::vector<Object*> heard;
};

Class* AsyncCallbackRecorderClass()
{
    // The function-local static registers the class on the first call and hands out the same
    // pointer afterwards, so repeated calls do not register it twice.
    static Class* klass = ClassBuilder<AsyncCallbackRecorder>("ManagedTests.dll", "ManagedTest", "AsyncRecorder")
                              .Method<&AsyncCallbackRecorder::Record>("Record")
                              .StaticClass()
                              .Register();
    return klass;
}

// Looks the method up in the target's runtime class, so the target must not be null. A missing
// method is recorded as a test failure and gives null without touching the exception slot; the
// slot is not cleared here either, so callers that expect an exception reset it first.
Object* CallByName(Object* target, const char* name, void* const* args, int32_t count, Object** exception)
{
    const Method* method = MethodNamed(GetObjectClass(target), name, count);
    EXPECT_NE(method, nullptr) << name;
    return method != nullptr ? Invoke(method, target, args, count, exception) : nullptr;
}
} // namespace

TEST(ManagedDelegates, BeginInvokeRunsAtOnceAndEndInvokeHandsOverTheOutcomeOnce)
{
    Class* func = GetGenericInstance(FindClass(GetCorlibImage(), "System", "Func`1"), {GetCorlib().int32});
    Class* asyncCallback = FindClass(GetCorlibImage(), "System", "AsyncCallback");
    Class* asyncResultInterface = FindClass(GetCorlibImage(), "System", "IAsyncResult");
    ASSERT_NE(asyncCallback, nullptr);
    ASSERT_NE(asyncResultInterface, nullptr);
    Animal* four = NewAnimalWithLegs(4);
    Delegate* legs = NewDelegate(func, four->AsObject(), MethodNamed(AnimalClass(), "GetLegs"));
    Delegate* callback = NewDelegate(asyncCallback, nullptr, MethodNamed(AsyncCallbackRecorderClass(), "Record"));
    ASSERT_NE(callback, nullptr);
    Object* state = NewString("state");
    AsyncCallbackRecorder::heard.clear();

    Object* exception = nullptr;
    // BeginInvoke takes the delegate's own parameters followed by the callback and the state
    // object. Func`1 has no parameters, so two arguments are enough here, while the Action`1 call
    // below needs three.
    void* beginArgs[] = {callback, state};
    Object* handle = CallByName(legs, "BeginInvoke", beginArgs, 2, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(IsInstanceOf(handle, asyncResultInterface));
    // The callback heard of the finished invocation before BeginInvoke returned.
    EXPECT_EQ(AsyncCallbackRecorder::heard, std::vector<Object*>{handle});
    // The state must come back as the very same object, since the comparison is by pointer and not
    // by text.
    EXPECT_EQ(CallByName(handle, "get_AsyncState", nullptr, 0, &exception), state);
    // The handle already counts as completed although EndInvoke has not been called, because the
    // target ran inside BeginInvoke.
    EXPECT_TRUE(*static_cast<bool*>(Unbox(CallByName(handle, "get_IsCompleted", nullptr, 0, &exception))));

    void* endArgs[] = {handle};
    Object* result = CallByName(legs, "EndInvoke", endArgs, 1, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(result)), 4);

    // One row for each way EndInvoke turns a call down, with the exception class it must raise.
    // The handle in the first two rows has already been used up by the successful EndInvoke above,
    // so the table has to come after that call.
    struct Refusal
    {
        const char* what;
        Delegate* delegate;
        Object* handle;
        Class* exceptionClass;
    };

    // Same type, target and method as legs but a separate delegate object.
    Delegate* other = NewDelegate(func, four->AsObject(), MethodNamed(AnimalClass(), "GetLegs"));
    const Refusal refusals[] = {
        {"a second EndInvoke", legs, handle, GetCorlib().invalidOperation},
        {"another delegate's handle", other, handle, GetCorlib().invalidOperation},
        {"no handle", legs, nullptr, GetCorlib().argumentNull},
        {"an object that is no handle", legs, state, GetCorlib().argument},
    };
    for (const Refusal& refusal : refusals)
    {
        void* args[] = {refusal.handle};
        // Reset for each row, so that the class checked below belongs to this call and not to the
        // row before.
        exception = nullptr;
        EXPECT_EQ(CallByName(refusal.delegate, "EndInvoke", args, 1, &exception), nullptr) << refusal.what;
        ASSERT_NE(exception, nullptr) << refusal.what;
        EXPECT_EQ(GetObjectClass(exception), refusal.exceptionClass) << refusal.what;
    }

    // A throwing target: BeginInvoke itself succeeds, EndInvoke raises what the target threw.
    Class* action = GetGenericInstance(FindClass(GetCorlibImage(), "System", "Action`1"), {GetCorlib().string});
    Delegate* fail = NewDelegate(action, four->AsObject(), MethodNamed(AnimalClass(), "Fail"));
    // The string for Fail, then no callback and no state; both of these may be null.
    void* failArgs[] = {NewString("thrown later"), nullptr, nullptr};
    exception = nullptr;
    Object* failed = CallByName(fail, "BeginInvoke", failArgs, 3, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(failed, nullptr);
    void* failEnd[] = {failed};
    CallByName(fail, "EndInvoke", failEnd, 1, &exception);
    EXPECT_EQ(GetExceptionMessage(exception), "thrown later");
    AsyncCallbackRecorder::heard.clear();
}

// Checks that a coroutine is lazy, that it yields its values one step at a time, and that it can
// be driven both by the C++ enumerator helpers and by the interface's method records.
TEST(ManagedCoroutines, YieldsThreeValuesThenFinishes)
{
    Animal* animal = NewAnimalWithLegs(0);
    void* args[] = {animal};
    Object* exception = nullptr;
    // CountToThree is invoked without a target and gets the animal as an ordinary argument. The
    // animal's leg count then serves as a visible trace of how far the body has run: 0 before the
    // first step and 3 at the end.
    Object* enumerator = Invoke(MethodNamed(AnimalClass(), "CountToThree"), nullptr, args, 1, &exception);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_TRUE(IsInstanceOf(enumerator, GetCorlib().enumerator));
    EXPECT_EQ(MethodNamed(AnimalClass(), "CountToThree")->GetReturnClass(), GetCorlib().enumerator);
    // Nothing runs before the first step.
    EXPECT_EQ(animal->m_Legs, 0);
    std::vector<int32_t> seen;
    // The current value is read only after MoveNext has returned true; the false return that ends
    // the loop brings no value with it.
    while (EnumeratorMoveNext(enumerator))
    {
        seen.push_back(*static_cast<int32_t*>(Unbox(EnumeratorCurrent(enumerator))));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(animal->m_Legs, 3);
    // Through the interface's own method records as well.
    Object* again = Invoke(MethodNamed(AnimalClass(), "CountToThree"), nullptr, args, 1, &exception);
    Object* stepped = Invoke(MethodNamed(GetCorlib().enumerator, "MoveNext"), again, nullptr, 0, &exception);
    ASSERT_NE(stepped, nullptr) << GetExceptionMessage(exception) << GetClassFullName(GetObjectClass(exception));
    EXPECT_TRUE(*static_cast<bool*>(Unbox(stepped)));
    // Coroutines cannot be rewound: Reset raises the not-supported exception and returns nothing.
    Object* reset = Invoke(MethodNamed(GetCorlib().enumerator, "Reset"), again, nullptr, 0, &exception);
    EXPECT_EQ(reset, nullptr);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().notSupported);
}

TEST(ManagedClassLibrary, QueuesHandOutTheirItemsInArrivalOrder)
{
    Queue<float>* queue = NewQueue<float>();
    ASSERT_NE(queue, nullptr);
    for (float value : {0.25f, 0.5f, 0.75f})
    {
        queue->Enqueue(value);
    }
    EXPECT_EQ(queue->Count(), 3);
    EXPECT_EQ(queue->Dequeue(), 0.25f);

    // Through the method records, as scripts call them.
    Class* queueClass = GetObjectClass(queue);
    Object* exception = nullptr;
    float more = 1.0f;
    // The element type is float, so the argument is the address of a float and not a boxed object.
    void* enqueue[] = {&more};
    Invoke(MethodNamed(queueClass, "Enqueue"), queue, enqueue, 1, &exception);
    EXPECT_EQ(exception, nullptr);
    Object* peeked = Invoke(MethodNamed(queueClass, "Peek"), queue, nullptr, 0, &exception);
    EXPECT_EQ(*static_cast<float*>(Unbox(peeked)), 0.5f);
    std::vector<float> seen;
    // Draining relies on Dequeue raising on an empty queue, so the exception slot is the loop's
    // only exit and must be null on entry. After 0.25 was taken out and 1.0 added, three passes
    // collect 0.5, 0.75 and 1.0, and the fourth raises. The exception is tested before Unbox
    // because a failed call has no result to unbox.
    while (true)
    {
        Object* next = Invoke(MethodNamed(queueClass, "Dequeue"), queue, nullptr, 0, &exception);
        if (exception != nullptr)
        {
            break;
        }
        seen.push_back(*static_cast<float*>(Unbox(next)));
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().invalidOperation);
    EXPECT_EQ(queue->Count(), 0);
}

TEST(ManagedClassLibrary, ListDictionaryAndStringBuilderThroughTheirMethodRecords)
{
    Class* listClass = GetGenericInstance(GetCorlib().list, {GetCorlib().string});
    Object* list = NewObject(listClass);
    Object* exception = nullptr;
    // The same argument array is used for both calls: a list keeps duplicates, so the count
    // becomes 2.
    void* add[] = {NewString("a")};
    Invoke(MethodNamed(listClass, "Add"), list, add, 1, &exception);
    Invoke(MethodNamed(listClass, "Add"), list, add, 1, &exception);
    Object* count = Invoke(MethodNamed(listClass, "get_Count"), list, nullptr, 0, &exception);
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(count)), 2);
    // With two entries the valid indices are 0 and 1.
    int32_t index = 5;
    void* outOfRange[] = {&index};
    EXPECT_EQ(Invoke(MethodNamed(listClass, "get_Item"), list, outOfRange, 1, &exception), nullptr);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().argumentOutOfRange);

    Class* dictionaryClass = GetGenericInstance(GetCorlib().dictionary, {GetCorlib().int32, GetCorlib().single});
    Object* dictionary = NewObject(dictionaryClass);
    int32_t key = 7;
    float value = 1.5f;
    void* pair[] = {&key, &value};
    Invoke(MethodNamed(dictionaryClass, "Add"), dictionary, pair, 2, &exception);
    EXPECT_EQ(exception, nullptr);
    // Add refuses a key that is already present instead of overwriting its value.
    Invoke(MethodNamed(dictionaryClass, "Add"), dictionary, pair, 2, &exception);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().argument);
    float found = 0.0f;
    // The second argument is an out parameter: the callee writes the value through this pointer,
    // so found changes from 0 to 1.5 without any unboxing.
    void* tryGet[] = {&key, &found};
    Object* hit = Invoke(MethodNamed(dictionaryClass, "TryGetValue"), dictionary, tryGet, 2, &exception);
    EXPECT_TRUE(*static_cast<bool*>(Unbox(hit)));
    EXPECT_EQ(found, 1.5f);
    // The indexer raises for an absent key, in contrast to TryGetValue, which reports the outcome
    // in its return value.
    int32_t absent = 8;
    void* missing[] = {&absent};
    EXPECT_EQ(Invoke(MethodNamed(dictionaryClass, "get_Item"), dictionary, missing, 1, &exception), nullptr);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().keyNotFound);

    Object* builder = NewObject(GetCorlib().stringBuilder);
    void* text[] = {NewString("x=")};
    char16_t c = u'!';
    void* character[] = {&c};
    int32_t number = -12;
    void* integer[] = {&number};
    Invoke(MethodNamed(GetCorlib().stringBuilder, "Append"), builder, text, 1, &exception);
    // The Append overloads share a name and a parameter count, so MethodNamed can only reach the
    // first of them, the one taking a string. The others are picked by position: index 3 takes an
    // int32 and index 2 a char. Registering StringBuilder's methods in another order would make
    // these calls pass an argument of the wrong type.
    Invoke(GetCorlib().stringBuilder->methods[3], builder, integer, 1, &exception);
    Invoke(GetCorlib().stringBuilder->methods[2], builder, character, 1, &exception);
    Object* built = Invoke(MethodNamed(GetCorlib().stringBuilder, "ToString"), builder, nullptr, 0, &exception);
    EXPECT_EQ(ToUtf8(reinterpret_cast<String*>(built)), "x=-12!") << GetExceptionMessage(exception);

    double two = 2.0;
    void* sqrt[] = {&two};
    Object* root = Invoke(MethodNamed(GetCorlib().math, "Sqrt"), nullptr, sqrt, 1, &exception);
    EXPECT_DOUBLE_EQ(*static_cast<double*>(Unbox(root)), std::sqrt(2.0));
    // The magnitude of INT32_MIN is 2147483648, one more than an int32 can hold, so the call has
    // to raise instead of returning a value. The overload is again chosen by position, so index 1
    // of the Math class must stay the one for int32.
    int32_t minimum = INT32_MIN;
    void* abs[] = {&minimum};
    EXPECT_EQ(Invoke(GetCorlib().math->methods[1], nullptr, abs, 1, &exception), nullptr);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().argumentOutOfRange);
}

// ArrayList and Hashtable hold objects through the generic members they inherit; the table finds a
// boxed value or a string by what it holds, any other object by identity.
TEST(ManagedClassLibrary, TheNonGenericListAndTableHoldObjectsAndCompareBoxedKeysByValue)
{
    Class* arrayList = FindClass(GetCorlibImage(), "System.Collections", "ArrayList");
    Class* hashtable = FindClass(GetCorlibImage(), "System.Collections", "Hashtable");
    Class* iList = FindClass(GetCorlibImage(), "System.Collections", "IList");
    Class* iDictionary = FindClass(GetCorlibImage(), "System.Collections", "IDictionary");
    ASSERT_NE(arrayList, nullptr);
    ASSERT_NE(hashtable, nullptr);
    ASSERT_NE(iList, nullptr);
    ASSERT_NE(iDictionary, nullptr);
    EXPECT_TRUE(iList->IsInterface());
    EXPECT_TRUE(IsSubclassOf(arrayList, iList));
    EXPECT_TRUE(IsSubclassOf(hashtable, iDictionary));
    EXPECT_FALSE(IsSubclassOf(arrayList, iDictionary));
    EXPECT_EQ(GetClassFullName(arrayList), "System.Collections.ArrayList");

    // Add, get_Count and get_Item are listed on the generic parent, so the lookups go there while
    // the object itself is an ArrayList.
    Class* listBase = arrayList->parent;
    Object* list = NewObject(arrayList);
    Object* exception = nullptr;
    int32_t three = 3;
    // The element type is object, so the integer must be boxed first and the box is passed as the
    // argument; the address of a plain int, as used for typed collections, would be taken for an
    // object pointer.
    void* items[][1] = {{NewString("a")}, {Box(GetCorlib().int32, &three)}};
    for (void** item : items)
    {
        Invoke(MethodNamed(listBase, "Add"), list, item, 1, &exception);
    }
    EXPECT_EQ(exception, nullptr);
    Object* count = Invoke(MethodNamed(listBase, "get_Count"), list, nullptr, 0, &exception);
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(count)), 2);
    int32_t second = 1;
    void* at[] = {&second};
    Object* item = Invoke(MethodNamed(listBase, "get_Item"), list, at, 1, &exception);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetObjectClass(item), GetCorlib().int32);

    Class* tableBase = hashtable->parent;
    Object* table = NewObject(hashtable);
    Object* keyObject = NewObject(GetCorlib().object);

    struct Entry
    {
        Object* key;
        Object* value;
    };

    // The three keys cover the three kinds of comparison: a boxed value, a string and a plain
    // object.
    const Entry entries[] = {{Box(GetCorlib().int32, &three), NewString("three")},
                             {NewString("name"), NewString("text")},
                             {keyObject, NewString("object")}};
    for (const Entry& entry : entries)
    {
        void* pair[] = {entry.key, entry.value};
        Invoke(MethodNamed(tableBase, "Add"), table, pair, 2, &exception);
        EXPECT_EQ(exception, nullptr) << GetExceptionMessage(exception);
    }
    float threeAsFloat = 3.0f;

    struct Lookup
    {
        const char* what;
        Object* key;
        const char* found; // null when absent
    };

    // Fresh boxes and strings show that a lookup does not depend on pointer identity for these
    // kinds. The float 3.0 must miss although the numbers are equal, because the type of the boxed
    // value takes part in the comparison.
    const Lookup lookups[] = {
        {"another box of the same int", Box(GetCorlib().int32, &three), "three"},
        {"a float of the same number", Box(GetCorlib().single, &threeAsFloat), nullptr},
        {"another string of the same text", NewString("name"), "text"},
        {"the same object", keyObject, "object"},
        {"another plain object", NewObject(GetCorlib().object), nullptr},
    };
    for (const Lookup& lookup : lookups)
    {
        SCOPED_TRACE(lookup.what);
        void* key[] = {lookup.key};
        Object* contains = Invoke(MethodNamed(tableBase, "ContainsKey"), table, key, 1, &exception);
        ASSERT_NE(contains, nullptr);
        EXPECT_EQ(*static_cast<bool*>(Unbox(contains)), lookup.found != nullptr);
        // get_Item is asked only for keys that are present.
        if (lookup.found != nullptr)
        {
            Object* value = Invoke(MethodNamed(tableBase, "get_Item"), table, key, 1, &exception);
            EXPECT_EQ(ToUtf8(reinterpret_cast<String*>(value)), lookup.found);
        }
    }
    void* duplicate[] = {Box(GetCorlib().int32, &three), NewString("again")};
    Invoke(MethodNamed(tableBase, "Add"), table, duplicate, 2, &exception);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().argument) << "an equal boxed key is a duplicate";
}

namespace
{
// Appends each batch to the vector passed as user data. It can be called more than once in a
// search, so it adds to the end and does not replace what is there.
void Collect(Object** objects, int32_t count, void* userData)
{
    auto* reported = static_cast<std::vector<Object*>*>(userData);
    reported->insert(reported->end(), objects, objects + count);
}
} // namespace

// Builds a small graph in which the animal is listed twice and the dog is reachable both through a
// nested list and as a root of its own. The string has to be passed over because it is not of the
// filter class.
TEST(ManagedLiveness, ReportsReachedObjectsOfTheFilterClassOnce)
{
    List<Object*>* root = NewList<Object*>();
    Animal* animal = NewAnimalWithLegs(1);
    Object* dog = NewObject(DogClass());
    Object* text = NewString("not an engine object");
    root->Add(animal->AsObject());
    root->Add(text);
    root->Add(animal->AsObject());
    List<Object*>* nested = NewList<Object*>();
    nested->Add(dog);
    root->Add(reinterpret_cast<Object*>(nested));

    std::vector<Object*> reported;
    LivenessState* state = BeginLiveness(EngineObjectClass(), 1, &Collect, &reported);
    LivenessFromRoot(reinterpret_cast<Object*>(root), state);
    // The dog was already found through the nested list. Passing it again with the same state must
    // not report it twice, so the state remembers visited objects from one root to the next.
    LivenessFromRoot(dog, state);
    EndLiveness(state);
    // Both sides are sorted by address, since the order of reporting is not part of what is
    // checked. A duplicate would still show up as an extra element.
    std::sort(reported.begin(), reported.end());
    std::vector<Object*> expected = {animal->AsObject(), dog};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported, expected);

    Animal::s_Motto = NewString("statics are roots");
    std::vector<Object*> fromStatics;
    state = BeginLiveness(GetCorlib().string, 16, &Collect, &fromStatics);
    LivenessFromStatics(state);
    EndLiveness(state);
    // Only membership is checked, because other static fields may hold strings that are reported
    // too.
    EXPECT_NE(std::find(fromStatics.begin(), fromStatics.end(), Animal::s_Motto), fromStatics.end());
    // Clears the static again so the string is not kept reachable for later tests.
    Animal::s_Motto = nullptr;
}

namespace
{
// An enumerator written as a plain class, as the class library's own iterators are.
struct Countdown : Object
{
    int32_t m_Left;

    // Tests the old value and then decrements, so get_Current sees the reduced number. Starting at
    // 2, the first step returns true and leaves 1, the second returns true and leaves 0, and the
    // third returns false; the values seen are therefore 1 and 0, never 2.
    bool MoveNext() { return m_Left-- > 0; }

    Object* GetCurrent() { return Box(GetCorlib().int32, &m_Left); }
};

Class* CountdownClass()
{
    // Implements<Coroutine> is what makes instances pass the enumerator interface check in the
    // test below, although Countdown does not derive from Coroutine in C++.
    static Class* const klass = ClassBuilder<Countdown>("Assembly-Game.dll", "Game", "Countdown")
                                    .Implements<Coroutine>()
                                    .Method<&Countdown::MoveNext>("MoveNext")
                                    .Method<&Countdown::GetCurrent>("get_Current")
                                    .Register();
    return klass;
}
} // namespace

TEST(ManagedCoroutines, EnumeratorOperationsDispatchToAnyImplementation)
{
    Countdown* countdown = reinterpret_cast<Countdown*>(NewObject(CountdownClass()));
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(IsInstanceOf(countdown, GetCorlib().enumerator));
    // Set by hand, since no constructor is registered that would take a starting value.
    countdown->m_Left = 2;
    std::vector<int32_t> seen;
    while (EnumeratorMoveNext(countdown))
    {
        seen.push_back(*static_cast<int32_t*>(Unbox(EnumeratorCurrent(countdown))));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 0}));
}

TEST(ManagedClassLibrary, Int16ParseRefusesWhatIsNoNumberOrOutOfRange)
{
    struct Case
    {
        const char* text;
        int16_t value;
        const char* error; // the exception's class name, or null
    };

    // Surrounding blanks, a sign and leading zeros are accepted. The text "99999999999x" must
    // count as badly formed and not as too large, so the parser cannot report an overflow before
    // it has looked at the remaining characters. The 23-digit row would also overflow a 64-bit
    // accumulator, so the running value has to be bounded while digits are read.
    const Case cases[] = {
        {"24", 24, nullptr},
        {" -32768 ", -32768, nullptr},
        {"+32767", 32767, nullptr},
        {"007", 7, nullptr},
        {"32768", 0, "OverflowException"},
        {"-32769", 0, "OverflowException"},
        {"99999999999999999999999", 0, "OverflowException"},
        {"ab", 0, "FormatException"},
        {"", 0, "FormatException"},
        {"-", 0, "FormatException"},
        {"1 2", 0, "FormatException"},
        {"99999999999x", 0, "FormatException"},
    };
    const Method* parse = MethodNamed(GetCorlib().int16, "Parse");
    ASSERT_NE(parse, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Object* exception = nullptr;
        void* arguments[] = {NewString(c.text)};
        Object* result = Invoke(parse, nullptr, arguments, 1, &exception);
        if (c.error == nullptr)
        {
            ASSERT_EQ(exception, nullptr);
            EXPECT_EQ(*static_cast<int16_t*>(Unbox(result)), c.value);
        }
        else
        {
            ASSERT_NE(exception, nullptr);
            EXPECT_EQ(std::string(GetObjectClass(exception)->name), c.error);
        }
    }
    // A null string raises the argument-null exception, unlike the empty string in the table,
    // which is a format error.
    Object* exception = nullptr;
    void* none[] = {nullptr};
    Invoke(parse, nullptr, none, 1, &exception);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().argumentNull);
}

TEST(ManagedClassLibrary, PathCombineAndInvariantLowerCase)
{
    Class* path = FindClass(GetCorlibImage(), "System.IO", "Path");
    ASSERT_NE(path, nullptr);
    const Method* combine = MethodNamed(path, "Combine");

    struct Case
    {
        const char* first;
        const char* second;
        const char* joined;
    };

    // A separator is inserted only if the first part does not end in one, an empty part
    // contributes nothing, and a second part that is itself absolute replaces the first.
    for (const Case& c : {Case{"/data/Raw", "a.bundle", "/data/Raw/a.bundle"}, Case{"/data/", "a", "/data/a"},
                          Case{"", "a", "a"}, Case{"/data", "", "/data"}, Case{"/data", "/etc/x", "/etc/x"}})
    {
        SCOPED_TRACE(std::string(c.first) + " + " + c.second);
        Object* exception = nullptr;
        void* arguments[] = {NewString(c.first), NewString(c.second)};
        Object* result = Invoke(combine, nullptr, arguments, 2, &exception);
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(ToUtf8(reinterpret_cast<String*>(result)), c.joined);
    }
    Object* exception = nullptr;
    void* withNull[] = {NewString("a"), nullptr};
    Invoke(combine, nullptr, withNull, 2, &exception);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().argumentNull);

    exception = nullptr;
    // The bytes C3 89 are U+00C9, which becomes U+00E9, or C3 A9. C3 97 is U+00D7, the
    // multiplication sign, which lies among the Latin-1 capitals; adding 0x20 to the whole block
    // would wrongly turn it into U+00F7, the division sign.
    Object* lower = Invoke(MethodNamed(GetCorlib().string, "ToLower"), NewString("MenuBACK \xC3\x89\xC3\x97"), nullptr,
                           0, &exception);
    EXPECT_EQ(ToUtf8(reinterpret_cast<String*>(lower)), "menuback \xC3\xA9\xC3\x97") << "the multiplication sign stays";
}

// Letters and case beyond Latin-1, through System.Char's method records as script code calls them.
TEST(ManagedClassLibrary, CharLetterAndCaseTestsFollowUnicode)
{
    struct Case
    {
        char16_t unit;
        bool letter;
        bool upper;
        bool lower;
        char16_t toUpper;
        char16_t toLower;
    };

    // Upper and lower are not opposites: a title-case digraph and a letter without case are
    // letters for which both tests are false. The digraph still converts in both directions, so
    // conversion cannot be made to depend on those tests. Characters with no single-unit
    // counterpart come back unchanged.
    const Case cases[] = {
        {u'a', true, false, true, u'A', u'a'},
        {u'\u00E9', true, false, true, u'\u00C9', u'\u00E9'},  // é
        {u'\u0416', true, true, false, u'\u0416', u'\u0436'},  // Cyrillic Zhe
        {u'\u00DF', true, false, true, u'\u00DF', u'\u00DF'},  // sharp s: its upper form is two letters
        {u'\u01C5', true, false, false, u'\u01C4', u'\u01C6'}, // a title-case digraph
        {u'\u4E2D', true, false, false, u'\u4E2D', u'\u4E2D'}, // a letter without case
        {char16_t(0xD83D), false, false, false, char16_t(0xD83D), char16_t(0xD83D)}, // a lone high surrogate
        {char16_t(0xDC00), false, false, false, char16_t(0xDC00), char16_t(0xDC00)}, // a lone low surrogate
        {u'7', false, false, false, u'7', u'7'},
        {u'\u0663', false, false, false, u'\u0663', u'\u0663'}, // Arabic-Indic three
        {u'\'', false, false, false, u'\'', u'\''},
    };
    Class* charClass = GetCorlib().charClass;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "unit " << std::hex << int(c.unit));
        EXPECT_EQ(CharIsLetter(c.unit), c.letter);
        EXPECT_EQ(CharIsUpper(c.unit), c.upper);
        EXPECT_EQ(CharIsLower(c.unit), c.lower);
        EXPECT_EQ(CharToUpper(c.unit), c.toUpper);
        EXPECT_EQ(CharToLower(c.unit), c.toLower);
        // The argument array holds pointers to non-const data, so the unit is copied out of the
        // const row first.
        char16_t unit = c.unit;
        void* arguments[] = {&unit};
        Object* exception = nullptr;
        Object* letter = Invoke(MethodNamed(charClass, "IsLetter"), nullptr, arguments, 1, &exception);
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(*static_cast<bool*>(Unbox(letter)), c.letter);
        Object* upper = Invoke(MethodNamed(charClass, "ToUpper"), nullptr, arguments, 1, &exception);
        EXPECT_EQ(*static_cast<char16_t*>(Unbox(upper)), c.toUpper);
    }
}

TEST(ManagedClassLibrary, FilesAndFoldersByTheirStaticClasses)
{
    // mkdtemp replaces the trailing X characters in place, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vorla-files-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const auto call = [](const char* klass, const char* name, std::vector<void*> arguments, Object** exception)
    {
        *exception = nullptr;
        Class* owner = FindClass(GetCorlibImage(), "System.IO", klass);
        // The argument count selects the overload. Together with clearing the exception slot at
        // the start, this lets every check below look at the outcome of its own call alone.
        const Method* method = MethodNamed(owner, name, int32_t(arguments.size()));
        return Invoke(method, nullptr, arguments.data(), int32_t(arguments.size()), exception);
    };
    const auto text = [](const std::string& value)
    {
        return NewString(value);
    };
    Object* exception = nullptr;
    const std::string levels = root + "/custom/SP";
    call("Directory", "CreateDirectory", {text(levels)}, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_TRUE(*static_cast<bool*>(Unbox(call("Directory", "Exists", {text(levels)}, &exception))));
    call("Directory", "CreateDirectory", {text(levels)}, &exception);
    EXPECT_EQ(exception, nullptr) << "an existing folder is no error";
    for (const char* name : {"b.lvl", "a.lvl", "a.png", "notes.lvl.bak"})
    {
        // Each file contains its own name, so after the Replace below its content shows which file
        // it came from.
        std::ofstream(levels + "/" + name) << name;
    }
    // A folder whose name fits the pattern must not be listed by GetFiles. Of the four files,
    // a.png and notes.lvl.bak do not match, which leaves two; b.lvl was created first, yet a.lvl
    // is expected first because the result is sorted.
    std::filesystem::create_directory(levels + "/folder.lvl");
    auto* files =
        reinterpret_cast<ArrayOf<String*>*>(call("Directory", "GetFiles", {text(levels), text("*.lvl")}, &exception));
    ASSERT_EQ(exception, nullptr);
    ASSERT_EQ(files->Length(), 2);
    EXPECT_EQ(ToUtf8((*files)[0]), levels + "/a.lvl");
    EXPECT_EQ(ToUtf8((*files)[1]), levels + "/b.lvl");
    call("Directory", "GetFiles", {text(root + "/missing"), text("*")}, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(std::string(GetObjectClass(exception)->name), "DirectoryNotFoundException");

    const std::string a = levels + "/a.lvl";
    const std::string b = levels + "/b.lvl";
    EXPECT_TRUE(*static_cast<bool*>(Unbox(call("File", "Exists", {text(a)}, &exception))));
    EXPECT_FALSE(*static_cast<bool*>(Unbox(call("File", "Exists", {text(levels)}, &exception)))) << "a folder";
    // A null path is answered with false and raises nothing.
    EXPECT_FALSE(*static_cast<bool*>(Unbox(call("File", "Exists", {nullptr}, &exception))));
    call("File", "Move", {text(a), text(b)}, &exception);
    ASSERT_NE(exception, nullptr) << "a move never overwrites";
    // In contrast to Move, Replace accepts an existing destination. The source file is gone
    // afterwards, and b.lvl holds the text "a.lvl".
    call("File", "Replace", {text(a), text(b), nullptr}, &exception);
    ASSERT_EQ(exception, nullptr);
    std::string replaced;
    std::getline(std::ifstream(b), replaced);
    EXPECT_EQ(replaced, "a.lvl");
    EXPECT_FALSE(std::filesystem::exists(a));
    call("File", "Delete", {text(b)}, &exception);
    EXPECT_EQ(exception, nullptr);
    call("File", "Delete", {text(b)}, &exception);
    EXPECT_EQ(exception, nullptr) << "deleting a missing file is no error";
    // An empty path is an invalid argument, whereas a well-formed path to a missing file is
    // silently accepted.
    call("File", "Delete", {text("")}, &exception);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().argument);
    std::filesystem::remove_all(root);

    EXPECT_TRUE(MatchesSearchPattern(u"level one.lvl", u"*.lvl"));
    EXPECT_TRUE(MatchesSearchPattern(u"a1b", u"a?b"));
    EXPECT_FALSE(MatchesSearchPattern(u"a.lvlx", u"*.lvl"));
    // A star may match nothing or several characters, so the matcher has to try more than one
    // split of the text. The question mark in the next check stands for exactly one character, so
    // "ab" is too short for "a?b".
    EXPECT_TRUE(MatchesSearchPattern(u"aaa", u"*a*a*"));
    EXPECT_FALSE(MatchesSearchPattern(u"ab", u"a?b"));
}

TEST(ManagedClassLibrary, FolderListingsDrivesAndParents)
{
    char pattern[] = "/tmp/vorla-folders-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const auto call = [](const char* name, std::vector<void*> arguments, Object** exception)
    {
        *exception = nullptr;
        Class* owner = FindClass(GetCorlibImage(), "System.IO", "Directory");
        const Method* method = MethodNamed(owner, name, int32_t(arguments.size()));
        return Invoke(method, nullptr, arguments.data(), int32_t(arguments.size()), exception);
    };
    const auto strings = [](Object* array)
    {
        std::vector<std::string> texts;
        auto* items = reinterpret_cast<ArrayOf<String*>*>(array);
        // A null array, as a failed call returns, gives an empty list instead of a crash, so the
        // comparison simply fails.
        for (int32_t i = 0; items != nullptr && i < items->Length(); ++i)
        {
            texts.push_back(ToUtf8((*items)[i]));
        }
        return texts;
    };
    for (const char* folder : {"b", "a", "c.d"})
    {
        std::filesystem::create_directories(root + "/" + folder);
    }
    // A plain file beside the folders, which GetDirectories must leave out.
    std::ofstream(root + "/file") << "x";
    Object* exception = nullptr;
    EXPECT_EQ(strings(call("GetLogicalDrives", {}, &exception)), std::vector<std::string>{"/"});
    EXPECT_EQ(strings(call("GetDirectories", {NewString(root)}, &exception)),
              (std::vector<std::string>{root + "/a", root + "/b", root + "/c.d"}));
    EXPECT_EQ(exception, nullptr);
    call("GetDirectories", {NewString(root + "/missing")}, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(std::string(GetObjectClass(exception)->name), "DirectoryNotFoundException");

    const auto parent = [&](const std::string& path)
    {
        Object* error = nullptr;
        Object* info = call("GetParent", {NewString(path)}, &error);
        // A non-fatal check, since the fatal ASSERT macros can only be used in functions returning
        // void and this lambda returns a string.
        EXPECT_EQ(error, nullptr) << path;
        if (info == nullptr)
        {
            // The root folder has no parent, and GetParent reports this with null and no
            // exception. The marker text keeps that case apart from any real path.
            return std::string("<null>");
        }
        const Method* name = MethodNamed(GetObjectClass(info), "get_FullName", 0);
        return ToUtf8(reinterpret_cast<String*>(Invoke(name, info, nullptr, 0, &error)));
    };
    EXPECT_EQ(parent(root + "/a"), root);
    EXPECT_EQ(parent(root + "/a/"), root) << "a trailing separator names the same folder";
    EXPECT_EQ(parent("/tmp"), "/");
    EXPECT_EQ(parent("/"), "<null>");

    Class* environment = FindClass(GetCorlibImage(), "System", "Environment");
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(ToUtf8(reinterpret_cast<String*>(
                  Invoke(MethodNamed(environment, "get_NewLine", 0), nullptr, nullptr, 0, &exception))),
              "\n");

    // The superuser is not held back by permission bits, so the refusal can only be observed when
    // running as another user.
    if (geteuid() != 0)
    {
        std::filesystem::permissions(root + "/a", std::filesystem::perms::none);
        call("GetDirectories", {NewString(root + "/a")}, &exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(std::string(GetObjectClass(exception)->name), "UnauthorizedAccessException");
        // The permissions are given back before the cleanup, which has to open the folder in order
        // to remove it.
        std::filesystem::permissions(root + "/a", std::filesystem::perms::owner_all);
    }
    std::filesystem::remove_all(root);
}

namespace
{
// Both globals are written on the pool's worker without a lock. The test therefore reads them only
// after WaitForThreadPoolIdle has returned.
std::vector<int32_t> g_PoolOrder;
std::thread::id g_PoolThread;

struct PoolRecorder : Object
{
    void Record(Object* state)
    {
        g_PoolThread = std::this_thread::get_id();
        // The item is recorded before item two raises, so the failing item appears in the order as
        // well. An absent state is recorded as -1.
        g_PoolOrder.push_back(state != nullptr ? *static_cast<int32_t*>(Unbox(state)) : -1);
        if (state != nullptr && *static_cast<int32_t*>(Unbox(state)) == 2)
        {
            Raise(GetCorlib().invalidOperation, "item two fails");
        }
    }
};

// Registered during the program's static initialization, unlike the recorder and countdown classes
// above, which are registered on first use.
Class* const s_PoolRecorder = ClassBuilder<PoolRecorder>("ManagedTests.dll", "ManagedTest", "PoolRecorder")
                                  .Method<&PoolRecorder::Record>("Record")
                                  .Register();
} // namespace

TEST(ManagedClassLibrary, ThreadPoolRunsItemsInOrderOnAnAttachedWorker)
{
    g_PoolOrder.clear();
    Class* waitCallback = FindClass(GetCorlibImage(), "System.Threading", "WaitCallback");
    Class* pool = FindClass(GetCorlibImage(), "System.Threading", "ThreadPool");
    ASSERT_NE(waitCallback, nullptr);
    ASSERT_NE(pool, nullptr);
    Object* recorder = NewObject(s_PoolRecorder);
    Delegate* callback = NewDelegate(waitCallback, recorder, MethodNamed(s_PoolRecorder, "Record"));
    const std::string reports = CaptureReports(
        [&]
        {
            for (int32_t i = 1; i <= 4; ++i)
            {
                Object* exception = nullptr;
                void* arguments[] = {callback, Box(GetCorlib().int32, &i)};
                Object* queued = Invoke(MethodNamed(pool, "QueueUserWorkItem", 2), nullptr, arguments, 2, &exception);
                // Inside the lambda a failed ASSERT leaves only the lambda; the test itself goes
                // on with the checks after CaptureReports.
                ASSERT_EQ(exception, nullptr);
                EXPECT_TRUE(*static_cast<bool*>(Unbox(queued)));
            }
            // The state is kept alive by the pool alone.
            CollectGarbage();
            WaitForThreadPoolIdle();
        });
    EXPECT_EQ(g_PoolOrder, (std::vector<int32_t>{1, 2, 3, 4})) << "a failing item does not stop the next";
    EXPECT_NE(g_PoolThread, std::this_thread::get_id());
    // No caller is waiting for a queued item, so its exception has no slot to land in; it must
    // appear in the captured report text instead.
    EXPECT_NE(reports.find("item two fails"), std::string::npos) << reports;
    Object* exception = nullptr;
    void* none[] = {nullptr};
    // A missing callback is refused at once in the queuing call, not later on the worker. This
    // uses the overload without a state argument.
    Invoke(MethodNamed(pool, "QueueUserWorkItem", 1), nullptr, none, 1, &exception);
    EXPECT_EQ(GetObjectClass(exception), GetCorlib().argumentNull);
    ShutdownThreadPool();
}

TEST(DateTime, DaysOfTheWeekAndDayArithmeticFollowTheCalendar)
{
    struct Case
    {
        int32_t year, month, day;
        DayOfWeek weekday;
    };

    // Covers the first and last supported days, a leap day in a century year and dates in between.
    // The time is set to the last second of the day, so a conversion that rounded up would land on
    // the following weekday.
    for (const Case& c : {Case{1, 1, 1, DayOfWeek::Monday}, Case{1970, 1, 1, DayOfWeek::Thursday},
                          Case{2000, 2, 29, DayOfWeek::Tuesday}, Case{2024, 3, 3, DayOfWeek::Sunday},
                          Case{9999, 12, 31, DayOfWeek::Friday}})
    {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(DateTime::FromCivil(c.year, c.month, c.day, 23, 59, 59).get_DayOfWeek(), c.weekday);
    }
    const DateTime leap = DateTime::FromCivil(2024, 2, 28, 6, 0, 0).AddDays(1.0);
    EXPECT_EQ(leap.get_Month(), 2);
    EXPECT_EQ(leap.get_Day(), 29);
    // 2024 is a leap year, so three days back from 1 March passes the 29th and the 28th and
    // arrives at 27 February, with the hour unchanged.
    const DateTime back = DateTime::FromCivil(2024, 3, 1, 6, 0, 0).AddDays(-3.0);
    EXPECT_EQ(back.get_Day(), 27);
    EXPECT_EQ(back.get_Hour(), 6);
    // Fractions of a day count: half a day from midnight is 12 o'clock.
    EXPECT_EQ(DateTime::FromCivil(2024, 3, 1, 0, 0, 0).AddDays(0.5).get_Hour(), 12);

    const auto raises = [](DateTime moment, double days)
    {
        try
        {
            (void)moment.AddDays(days);
        }
        catch (const ManagedException&)
        {
            return true;
        }
        return false;
    };
    // One day before the first day and one day after the last must raise, not wrap around. NaN and
    // 1e300 are included because neither converts to a valid integer tick count. The last check
    // shows that reaching the final day itself is still allowed.
    EXPECT_TRUE(raises(DateTime::FromCivil(1, 1, 1, 0, 0, 0), -1.0));
    EXPECT_TRUE(raises(DateTime::FromCivil(9999, 12, 31, 0, 0, 0), 1.0));
    EXPECT_TRUE(raises(DateTime(), std::nan("")));
    EXPECT_TRUE(raises(DateTime(), 1e300));
    EXPECT_FALSE(raises(DateTime::FromCivil(9999, 12, 30, 0, 0, 0), 1.0));
}

TEST(DateTime, DayOfYearDaylightSavingAndASettableClock)
{
    struct Case
    {
        int32_t year, month, day, dayOfYear;
    };

    // 23 October 2014 is day 296: the nine months before it have 273 days, plus 23. In the leap
    // year 2024, 1 March is 31 + 29 + 1 = 61.
    for (const Case& c : {Case{2014, 1, 1, 1}, Case{2014, 10, 23, 296}, Case{2014, 12, 31, 365}, Case{2024, 3, 1, 61},
                          Case{2024, 12, 31, 366}, Case{1, 1, 1, 1}, Case{9999, 12, 31, 365}})
    {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(DateTime::FromCivil(c.year, c.month, c.day, 23, 59, 59).get_DayOfYear(), c.dayOfYear);
    }

    // A zone written as a rule, so the answer needs no zone database.
    const char* const previous = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    const std::string saved = previous != nullptr ? previous : "";
    // The rule sets a zone one hour ahead of UTC, with summer time from the last Sunday in March
    // to the last Sunday in October. July falls inside that span and December outside it. The C
    // library takes up the new value with the tzset call that follows.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    EXPECT_TRUE(DateTime::FromCivil(2014, 7, 1, 12, 0, 0).IsDaylightSavingTime());
    EXPECT_FALSE(DateTime::FromCivil(2014, 12, 1, 12, 0, 0).IsDaylightSavingTime());
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_FALSE(DateTime::FromCivil(2014, 7, 1, 12, 0, 0).IsDaylightSavingTime());
    // The variable is process-wide, so it is put back for later tests. Unset and empty are
    // different states, so a variable that was not there before is removed, not set to an empty
    // string.
    if (previous != nullptr)
    {
        setenv("TZ", saved.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();

    // The replaced clock also affects the whole process, so it is read once and reset with nullptr
    // before anything is checked. The last check then shows that the real clock is in use again.
    DateTime::SetClockSource([] { return DateTime::FromCivil(2014, 10, 23, 12, 30, 0); });
    const DateTime fixed = DateTime::get_Now();
    DateTime::SetClockSource(nullptr);
    EXPECT_EQ(fixed.get_Ticks(), DateTime::FromCivil(2014, 10, 23, 12, 30, 0).get_Ticks());
    EXPECT_GT(DateTime::get_Now().get_Year(), 2014);
}
