/*
 * Checks the managed object model from native code: raw memory layout, class records and type
 * checks, allocation and constructors, strings and collections, and finally the collector's
 * warning handler. Some extra classes are registered by static initialisers before main runs,
 * while those for the type checks are added inside their own test. Many checks compare pointers,
 * because a class, its System.Type object or an interned string is expected to have a single
 * identity. Objects start without their constructor having run, so zero values reveal which
 * constructor ran, if any.
 */
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/SystemReflection.h"
#include "Platform/Managed/tests/TestClasses.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <gc/gc.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace Managed;
using namespace ManagedTest;

namespace
{
// Reads by byte offset from the start of the object, header included, so a layout check does not
// lean on the struct declarations it is meant to verify. Copying the bytes avoids alignment and
// aliasing trouble.
template <class T>
T ReadAt(const void* object, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof(T));
    return value;
}

// Searches the class's own fields only, not inherited ones. The tests dereference the result
// directly, so the name has to be a registered one.
Field* FieldNamed(Class* klass, const char* name)
{
    for (Field* field : klass->fields)
    {
        if (field->name == name)
        {
            return field;
        }
    }
    return nullptr;
}

// A dog whose constructor calls its parent's, and a breed of it that declares none.
class Puppy : public Dog
{
public:
    // Increments instead of assigning, so a constructor that ran twice on a zeroed object would
    // show up as 2 tricks.
    void Ctor()
    {
        Animal::Ctor();
        ++m_Tricks;
    }
};

class Beagle : public Puppy
{
};

// A dog that can only be made with a number of tricks: it has no parameterless constructor.
class Poodle : public Dog
{
public:
    // Sets both legs and tricks, so a poodle that still has 0 legs shows that neither this
    // constructor nor Animal's has run.
    void Ctor(int32_t tricks)
    {
        Animal::Ctor();
        m_Tricks = tricks;
    }
};

// A poodle of a kind that declares no constructor: it inherits none of its parent's.
class ToyPoodle : public Poodle
{
};

// An attribute whose constructors set its level; a kind of it that declares none.
struct LeveledAttribute : AttributeObject
{
    // Both constructors set this to 7, so 0 means that the attribute was made without running
    // either.
    int32_t m_Level;
    String* m_Text;

    void Ctor() { m_Level = 7; }

    void CtorWithText(String* text)
    {
        m_Level = 7;
        m_Text = text;
    }
};

struct PlainLeveledAttribute : LeveledAttribute
{
};

// Classes marked with those attributes, one per way of making the attribute.
template <int N>
struct Marked : Object
{
};

// Static initialisers in one source file run from top to bottom, so parents defined in this file
// are registered ahead of the classes that name them. Keep that order when adding classes.
Class* const s_Puppy =
    ClassBuilder<Puppy>("ConstructorTests.dll", "Game", "Puppy").Parent<Dog>().Constructor<&Puppy::Ctor>().Register();
// No constructor is registered, so making a Beagle has to climb to Puppy's instead of going on to
// Animal's.
Class* const s_Beagle = ClassBuilder<Beagle>("ConstructorTests.dll", "Game", "Beagle").Parent<Puppy>().Register();
Class* const s_Poodle = ClassBuilder<Poodle>("ConstructorTests.dll", "Game", "Poodle")
                            .Parent<Dog>()
                            .Constructor<&Poodle::Ctor>()
                            .Register();
Class* const s_ToyPoodle =
    ClassBuilder<ToyPoodle>("ConstructorTests.dll", "Game", "ToyPoodle").Parent<Poodle>().Register();
// The two constructors differ only in their parameter lists, and it is the arguments given to an
// attribute that select one.
Class* const s_Leveled = ClassBuilder<LeveledAttribute>("ConstructorTests.dll", "Game", "LeveledAttribute")
                             .Parent<AttributeObject>()
                             .Field<&LeveledAttribute::m_Level>("m_Level")
                             .Field<&LeveledAttribute::m_Text>("m_Text")
                             .Constructor<&LeveledAttribute::Ctor>()
                             .Constructor<&LeveledAttribute::CtorWithText>()
                             .Register();
Class* const s_PlainLeveled =
    ClassBuilder<PlainLeveledAttribute>("ConstructorTests.dll", "Game", "PlainLeveledAttribute")
        .Parent<LeveledAttribute>()
        .Register();
// The number in Marked only makes distinct C++ types, so that each can have its own class record
// and its own attribute.
Class* const s_MarkedPlain = ClassBuilder<Marked<0>>("ConstructorTests.dll", "Game", "MarkedPlain")
                                 .Attribute<PlainLeveledAttribute>()
                                 .Register();
Class* const s_MarkedOwnText = ClassBuilder<Marked<1>>("ConstructorTests.dll", "Game", "MarkedOwnText")
                                   .Attribute<LeveledAttribute>("own")
                                   .Register();
// The attribute class declares no constructor taking a string; only its base does. This sets up
// the case in which nothing matches the argument.
Class* const s_MarkedInheritedText = ClassBuilder<Marked<2>>("ConstructorTests.dll", "Game", "MarkedInheritedText")
                                         .Attribute<PlainLeveledAttribute>("inherited")
                                         .Register();

// Type.GetConstructor(Type[]) of the class.
Object* GetConstructorOf(Class* klass, std::initializer_list<Class*> parameters)
{
    // Calls the library's own method on the class's System.Type object. An empty list asks for the
    // parameterless constructor, and a null result means that there is none.
    return CallLibrary(GetCorlib().type, "GetConstructor", 1, GetSystemType(klass), {TypeArray(parameters)});
}
} // namespace

TEST(ManagedLayout, RawOffsetsOfStringsArraysBoxesAndEngineObjects)
{
    // The text is 6 bytes of UTF-8 but 5 UTF-16 units, and the length counts units. After the 16
    // byte header come the length at 16 and the characters from 20, so the second one is at 20 + 2
    // = 22.
    String* text = NewString("h\xC3\xA9llo");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ReadAt<int32_t>(text, 16), 5);
    EXPECT_EQ(ReadAt<char16_t>(text, 20), u'h');
    EXPECT_EQ(ReadAt<char16_t>(text, 22), u'\u00E9');
    EXPECT_EQ(GetObjectClass(text), GetCorlib().string);

    // An array keeps its length at 24 and its elements from 32. Element 2 of a two byte type is
    // therefore at 32 + 2 * 2 = 36, the address that GetArrayElementAddress has to return.
    Array* numbers = NewArray(GetCorlib().int16, 3);
    ASSERT_NE(numbers, nullptr);
    ArrayAt<int16_t>(numbers, 2) = 77;
    EXPECT_EQ(ReadAt<int32_t>(numbers, 24), 3);
    EXPECT_EQ(ReadAt<int16_t>(numbers, 32 + 2 * 2), 77);
    EXPECT_EQ(GetElementSize(GetObjectClass(numbers)), 2);
    EXPECT_EQ(GetArrayElementAddress(numbers, 2, 2), reinterpret_cast<char*>(numbers) + 36);

    double pi = 3.25;
    // A boxed value starts right after the 16 byte header.
    Object* boxed = Box(GetCorlib().doubleClass, &pi);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(ReadAt<double>(boxed, 16), 3.25);

    // The ID takes bytes 16 to 19, and the pointer has to be aligned to 8, so it sits at 24 after
    // 4 bytes of padding. Values are written through the struct and read back raw, then the field
    // records must give the same offsets.
    EngineObject* object = reinterpret_cast<EngineObject*>(NewObject(EngineObjectClass()));
    ASSERT_NE(object, nullptr);
    object->m_InstanceID = -1234;
    object->m_CachedPtr = object;
    EXPECT_EQ(ReadAt<int32_t>(object, 16), -1234);
    EXPECT_EQ(ReadAt<void*>(object, 24), object);
    EXPECT_EQ(FieldNamed(EngineObjectClass(), "m_InstanceID")->offset, 16);
    EXPECT_EQ(FieldNamed(EngineObjectClass(), "m_CachedPtr")->offset, 24);
    EXPECT_EQ(GetObjectClass(object->AsObject()), EngineObjectClass());
}

TEST(ManagedLayout, ValueTypeFieldsCountTheHeaderOfTheirBoxedForm)
{
    Class* vector = FindClass(FindImage("VorlaEngine.dll"), "VorlaEngine", "Vector3");
    ASSERT_NE(vector, nullptr);
    EXPECT_TRUE(vector->valueType);
    // A boxed Vector3 is the 16 byte header plus three floats, 28 bytes in all, while valueSize
    // counts only the 12 bytes of data. Field offsets include the header: y is at 16 + 4 = 20, so
    // code that works on an unboxed value has to subtract 16.
    EXPECT_EQ(vector->instanceSize, 16 + 12);
    EXPECT_EQ(vector->valueSize, 12);
    EXPECT_EQ(FieldNamed(vector, "y")->offset, 20);
    EXPECT_EQ(vector->byvalType.kind, kTypeValueType);
}

TEST(ManagedReflection, ClassRecordsDescribeRegisteredScriptClasses)
{
    Class* animal = AnimalClass();
    EXPECT_EQ(animal->name, "Animal");
    EXPECT_EQ(animal->namespaze, "Game");
    EXPECT_EQ(animal->image->name, "Assembly-Game.dll");
    EXPECT_EQ(animal->parent, EngineObjectClass());
    EXPECT_EQ(EngineObjectClass()->parent, GetCorlib().object);
    EXPECT_EQ(GetCorlib().object->parent, nullptr);
    EXPECT_TRUE(IsSubclassOf(DogClass(), GreeterClass()));
    EXPECT_TRUE(IsSubclassOf(DogClass(), GetCorlib().object));
    EXPECT_FALSE(IsSubclassOf(animal, DogClass()));
    EXPECT_TRUE(GreeterClass()->IsInterface());
    EXPECT_NE(animal->flags & kClassSerializable, 0u);
    EXPECT_EQ(animal->byvalType.kind, kTypeClass);
    EXPECT_EQ(animal->instanceSize, static_cast<int32_t>(sizeof(Animal)));

    // Stops the test on a wrong count, because the checks below index the fields by position and
    // would read past the end.
    ASSERT_EQ(animal->fields.size(), 8u);
    EXPECT_EQ(animal->fields[0]->name, "m_Legs");
    // The first field of Animal follows the inherited part, whose last field is a pointer at 24:
    // 24 + 8 = 32.
    EXPECT_EQ(animal->fields[0]->offset, 32);
    EXPECT_EQ(animal->fields[0]->flags & kFieldAccessMask, kFieldPublic);
    EXPECT_EQ(animal->fields[1]->GetClass(), GetCorlib().string);
    EXPECT_EQ(animal->fields[2]->GetClass()->name, "Vector3");
    Class* mood = animal->fields[3]->GetClass();
    EXPECT_TRUE(mood->isEnum);
    // For an enum, elementClass holds the underlying integer type; for an array, as with the
    // scores below, it holds the type of the elements.
    EXPECT_EQ(mood->elementClass, GetCorlib().int32);
    EXPECT_EQ(mood->valueSize, 4);
    // Compares the whole flag word, so any extra flag would fail, unlike the masked check on the
    // first field.
    EXPECT_EQ(animal->fields[4]->flags, kFieldPrivate | kFieldNotSerialized);
    ASSERT_EQ(animal->fields[4]->attributes.size(), 1u);
    EXPECT_EQ(animal->fields[4]->attributes[0]->name, "SerializeField");
    EXPECT_TRUE(animal->fields[5]->IsStatic());
    Class* scores = animal->fields[6]->GetClass();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->byvalType.kind, kTypeSzArray);
    EXPECT_EQ(scores->elementClass, GetCorlib().int32);
    Class* tags = animal->fields[7]->GetClass();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->byvalType.kind, kTypeGenericInst);
    // A constructed generic type points back to its open definition through genericClass and keeps
    // its type arguments separately.
    EXPECT_EQ(tags->genericClass, GetCorlib().list);
    ASSERT_EQ(tags->genericArguments.size(), 1u);
    EXPECT_EQ(tags->genericArguments[0], GetCorlib().string);
    ASSERT_EQ(animal->attributes.size(), 1u);
    EXPECT_EQ(animal->attributes[0]->name, "SerializePrivateVariables");

    // For primitives, valueSize is the size of the data itself; for string and object it is 8, the
    // size of the reference stored in a field or array element.
    struct Case
    {
        Class* klass;
        TypeKind kind;
        int32_t valueSize;
    };

    const CorlibClasses& c = GetCorlib();
    const Case cases[] = {
        {c.boolean, kTypeBoolean, 1}, {c.charClass, kTypeChar, 2}, {c.sbyte, kTypeI1, 1},  {c.byte, kTypeU1, 1},
        {c.int16, kTypeI2, 2},        {c.uint16, kTypeU2, 2},      {c.int32, kTypeI4, 4},  {c.uint32, kTypeU4, 4},
        {c.int64, kTypeI8, 8},        {c.uint64, kTypeU8, 8},      {c.single, kTypeR4, 4}, {c.doubleClass, kTypeR8, 8},
        {c.string, kTypeString, 8},   {c.object, kTypeObject, 8},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.klass->name);
        EXPECT_EQ(entry.klass->byvalType.kind, entry.kind);
        EXPECT_EQ(entry.klass->valueSize, entry.valueSize);
    }
    // An array class made without a rank gets the single dimension kind, while an explicit rank of
    // 2 gives the general array kind.
    EXPECT_EQ(GetArrayClass(c.int32)->byvalType.kind, kTypeSzArray);
    EXPECT_EQ(GetArrayClass(c.int32)->elementClass, c.int32);
    EXPECT_EQ(GetArrayClass(c.int32, 2)->byvalType.kind, kTypeArray);
}

// Hand-made records, completed as they are added, so the hierarchy can hold what builders never make:
// a class listed among interfaces and a class with no root.
namespace
{
// Parents and interfaces are passed as finished records, so they have to be made before the
// classes that refer to them.
Class* MakeTypeCheckClass(const char* name, Class* parent, std::initializer_list<Class*> interfaces,
                          bool isInterface = false)
{
    Class* klass = new Class;
    klass->namespaze = "TypeChecks";
    klass->name = name;
    klass->image = GetOrCreateImage("TypeCheckTests.dll");
    klass->parent = parent;
    klass->interfaces = interfaces;
    if (isInterface)
    {
        klass->flags |= kClassInterface | kClassAbstract;
    }
    klass->byvalType = {kTypeClass, klass};
    // Comes last because adding completes the record, so the parent, interfaces and flags have to
    // be in place by then.
    Detail::AddClass(klass);
    return klass;
}
} // namespace

TEST(ManagedReflection, SubclassChecksFollowParentsAndEveryInterfacePath)
{
    Class* object = GetCorlib().object;
    // IB is made first because IA lists it. Leaf names no interface itself and reaches IB only by
    // way of Mid and then IA.
    Class* ib = MakeTypeCheckClass("IB", object, {}, true);
    Class* ia = MakeTypeCheckClass("IA", object, {ib}, true);
    Class* base = MakeTypeCheckClass("Base", object, {});
    Class* mid = MakeTypeCheckClass("Mid", base, {ia});
    Class* leaf = MakeTypeCheckClass("Leaf", mid, {});
    Class* sibling = MakeTypeCheckClass("Sibling", base, {});
    Class* listed = MakeTypeCheckClass("Listed", object, {});
    // Lists an ordinary class where interfaces belong; the subclass check is still expected to
    // accept it.
    Class* quirk = MakeTypeCheckClass("Quirk", object, {listed});
    // Has no parent at all, yet it must count as a subclass of object and still reach IB through
    // IA.
    Class* loose = MakeTypeCheckClass("Loose", nullptr, {ia});

    struct Case
    {
        Class* klass;
        Class* other;
        bool expected;
    };

    // Covers direct and indirect parents, siblings, reversed pairs and null on either side. The
    // base and IA pair is false because an interface added by Mid must not leak up to Mid's
    // parent.
    const Case cases[] = {
        {leaf, leaf, true},     {leaf, mid, true},      {leaf, base, true},    {leaf, object, true},
        {leaf, ia, true},       {leaf, ib, true},       {base, ia, false},     {mid, leaf, false},
        {sibling, mid, false},  {leaf, sibling, false}, {ia, ib, true},        {ia, object, true},
        {ib, ia, false},        {object, base, false},  {quirk, listed, true}, {listed, quirk, false},
        {loose, object, true},  {loose, ib, true},      {loose, base, false},  {nullptr, base, false},
        {base, nullptr, false},
    };
    // The second round answers from what the first worked out.
    for (int round = 0; round < 2; ++round)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.klass ? c.klass->name : "null") + " -> " + (c.other ? c.other->name : "null"));
            EXPECT_EQ(IsSubclassOf(c.klass, c.other), c.expected);
        }
    }
}

TEST(ManagedReflection, LookupPrefersTheCoreLibraryAndFindsAnyImage)
{
    EXPECT_EQ(FindClassInAnyImage("System", "String"), GetCorlib().string);
    EXPECT_EQ(FindClassInAnyImage("Game", "Dog"), DogClass());
    // FindClass looks only in the image it is given, so the dog is missing here although the
    // search over all images finds it.
    EXPECT_EQ(FindClass(GetCorlibImage(), "Game", "Dog"), nullptr);
    EXPECT_EQ(FindClassInAnyImage("Game", "Cat"), nullptr);
}

TEST(ManagedReflection, VirtualMethodsResolveForTheObjectsClass)
{
    Object* dog = NewObject(DogClass());
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(GetObjectClass(dog), DogClass());
    // Taken by position in registration order; the name check that follows guards against a
    // reordering of Animal's methods.
    const Method* speak = AnimalClass()->methods[1];
    ASSERT_EQ(speak->name, "Speak");
    const Method* resolved = GetVirtualMethod(dog, speak);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->klass, DogClass());
    // The C++ vtable of a registered class dispatches as well.
    EXPECT_EQ(reinterpret_cast<Animal*>(dog)->Speak(), 2);

    // Dog gets its Greet from Animal, so the interface method must resolve to a method whose class
    // is Animal, not Dog.
    const Method* greet = GreeterClass()->methods[0];
    const Method* implementation = GetVirtualMethod(dog, greet);
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(implementation->klass, AnimalClass());
    EXPECT_EQ(implementation->name, "Greet");
}

TEST(ManagedObjects, AllocationWithoutConstructorThenConstructorRun)
{
    Animal* animal = reinterpret_cast<Animal*>(NewObject(AnimalClass()));
    ASSERT_NE(animal, nullptr);
    // A fresh object is zeroed; the 4 legs appear only once RunConstructor has run.
    EXPECT_EQ(animal->m_Legs, 0);
    Object* exception = nullptr;
    RunConstructor(animal->AsObject(), &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(animal->m_Legs, 4);

    // Allocation answers null, without an exception slot, for a null class, an interface, the
    // string class and a negative array length.
    EXPECT_EQ(NewObject(nullptr), nullptr);
    EXPECT_EQ(NewObject(GreeterClass()), nullptr);
    EXPECT_EQ(NewObject(GetCorlib().string), nullptr);
    EXPECT_EQ(NewArray(GetCorlib().int32, -1), nullptr);
}

TEST(ManagedObjects, AClassWithoutAConstructorRunsItsNearestAncestorsOnce)
{
    // Legs tell whether Animal's constructor ran, and tricks count the runs of Puppy's. For
    // Beagle, 4 and 1 mean that Puppy's ran exactly once and called Animal's in turn. For Poodle,
    // 0 and 0 mean that a constructor with parameters stops the climb: Animal's does not run
    // instead, and no exception is raised.
    struct Case
    {
        const char* what;
        Class* klass;
        int32_t legs;
        int32_t tricks;
    };

    const Case cases[] = {
        {"no constructor: the parent's", DogClass(), 4, 0},
        {"its own, which calls the parent's", s_Puppy, 4, 1},
        {"no constructor: the nearest ancestor's, not the root's", s_Beagle, 4, 1},
        {"only one with parameters: none", s_Poodle, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cast holds because each row's class is Dog or derives from it.
        Dog* dog = reinterpret_cast<Dog*>(NewObject(c.klass));
        ASSERT_NE(dog, nullptr);
        Object* exception = nullptr;
        RunConstructor(dog->AsObject(), &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(dog->m_Legs, c.legs);
        EXPECT_EQ(dog->m_Tricks, c.tricks);
    }
}

TEST(ManagedReflection, GetConstructorGivesWhatNewRunsAndAttributesAreMadeAlike)
{
    // A class that declares no constructor still gets a parameterless one of its own, unless the
    // nearest ancestor that declares any has only constructors with parameters. That is why
    // ToyPoodle finds none while Beagle does.
    struct Case
    {
        const char* what;
        Class* klass;
        // Null: GetConstructor(Type.EmptyTypes) finds none.
        Class* declaring;
        int32_t legs;
        int32_t tricks;
    };

    const Case cases[] = {
        {"its own, which calls the parent's", s_Puppy, s_Puppy, 4, 1},
        {"no constructor: a default one running the parent's", DogClass(), DogClass(), 4, 0},
        {"no constructor: the nearest ancestor's runs once", s_Beagle, s_Beagle, 4, 1},
        {"only one with parameters: none", s_Poodle, nullptr, 0, 0},
        {"none, and the nearest declaring ancestor has only one with parameters: none", s_ToyPoodle, nullptr, 0, 0},
    };
    Array* noArguments = NewArray(GetCorlib().object, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Object* info = GetConstructorOf(c.klass, {});
        if (!c.declaring)
        {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(IsInstanceOf(info, ClassOf<ConstructorInfoObject>()));
        // Asking again must give the same object, so constructor infos can be compared by pointer.
        EXPECT_EQ(GetConstructorOf(c.klass, {}), info);
        // The declaring type is the class that was asked for, even when the constructor that
        // actually runs belongs to an ancestor: Beagle reports Beagle, not Puppy.
        EXPECT_EQ(CallLibrary(ClassOf<MethodBaseObject>(), "get_DeclaringType", 0, info, {}),
                  GetSystemType(c.declaring));
        // Invoking a constructor info allocates the object and runs the constructor in one step,
        // so the result should match NewObject followed by RunConstructor.
        Object* made = CallLibrary(ClassOf<ConstructorInfoObject>(), "Invoke", 1, info, {noArguments});
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(GetObjectClass(made), c.klass);
        const Dog* dog = reinterpret_cast<const Dog*>(made);
        EXPECT_EQ(dog->m_Legs, c.legs);
        EXPECT_EQ(dog->m_Tricks, c.tricks);
    }
    // Constructors with parameters are the class's own only.
    EXPECT_NE(GetConstructorOf(s_Poodle, {GetCorlib().int32}), nullptr);
    // Poodle's constructor is not inherited, so its signature finds nothing on ToyPoodle.
    EXPECT_EQ(GetConstructorOf(s_ToyPoodle, {GetCorlib().int32}), nullptr);
    EXPECT_EQ(GetConstructorOf(DogClass(), {GetCorlib().int32}), nullptr);
    // The attribute base class gives none even for an empty parameter list, unlike Dog, which gets
    // a default one.
    EXPECT_EQ(GetConstructorOf(GetCorlib().attribute, {}), nullptr);

    struct AttributeCase
    {
        const char* what;
        Class* marked;
        Class* attribute;
        int32_t level;
        const char* text;
    };

    // In the last row the attribute is still made, but its level of 0 and null text show that no
    // constructor ran: a text never falls back to the parameterless constructor.
    const AttributeCase attributeCases[] = {
        {"no constructor of its own: the base's parameterless one runs", s_MarkedPlain, s_PlainLeveled, 7, nullptr},
        {"a text: its own one-string constructor", s_MarkedOwnText, s_Leveled, 7, "own"},
        {"a text and only an inherited one-string constructor: none runs", s_MarkedInheritedText, s_PlainLeveled, 0,
         nullptr},
    };
    for (const AttributeCase& c : attributeCases)
    {
        SCOPED_TRACE(c.what);
        // Asks for the base attribute class, which must also find attributes of a derived class;
        // the exact class is then checked separately.
        Array* attributes = GetCustomAttributesOfType(GetSystemType(c.marked), GetSystemType(s_Leveled), false);
        ASSERT_EQ(GetArrayLength(attributes), 1);
        const auto* attribute = ArrayAt<const LeveledAttribute*>(attributes, 0);
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(GetObjectClass(attribute), c.attribute);
        EXPECT_EQ(attribute->m_Level, c.level);
        // Null is spelled out on both sides, so a missing text cannot be mistaken for an empty
        // one.
        EXPECT_EQ(attribute->m_Text ? ToUtf8(attribute->m_Text) : std::string("<null>"), c.text ? c.text : "<null>");
    }
}

TEST(ManagedStrings, Utf8ConversionIsLenient)
{
    struct Case
    {
        const char* what;
        std::u16string units;
        std::string utf8;
    };

    // A lone surrogate is written as three bytes, ED A0 80, which strict UTF-8 forbids, and must
    // survive the way back. The literal is split before the b because a hex escape would otherwise
    // swallow that letter as another digit.
    const Case cases[] = {
        {"ascii", u"abc", "abc"},
        {"two and three bytes", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone surrogate keeps its neighbours", std::u16string(u"a") + char16_t(0xD800) + u"b",
         "a\xED\xA0\x80"
         "b"},
        {"empty", u"", ""},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        // The length counts UTF-16 units, not characters, so the surrogate pair passes 2.
        String* string = NewStringUtf16(entry.units.data(), static_cast<int32_t>(entry.units.size()));
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(ToUtf8(string), entry.utf8);
        String* back = NewString(entry.utf8);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::u16string(back->m_Chars, static_cast<size_t>(back->m_Length)), entry.units);
    }
    EXPECT_EQ(ToUtf8(nullptr), "");
    // Malformed bytes become replacement characters instead of being dropped or read past.
    String* bad = NewString(std::string_view("a\xC3", 2));
    // The input ends in a lead byte that promises one more. It must become a single U+FFFD, giving
    // two units in all.
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(std::u16string(bad->m_Chars, 2), u"a\uFFFD");
    // Compares pointers: interning equal text twice has to give the same object.
    EXPECT_EQ(InternString("motto"), InternString("motto"));
}

TEST(ManagedObjects, SystemTypeRoundTripsAndBoxingRefusesReferenceClasses)
{
    Object* type = GetSystemType(DogClass());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(GetSystemType(DogClass()), type);
    EXPECT_EQ(GetClassFromSystemType(type), DogClass());
    EXPECT_EQ(GetObjectClass(type), GetCorlib().type);
    EXPECT_EQ(GetSystemType(nullptr), nullptr);
    EXPECT_EQ(GetClassFromSystemType(nullptr), nullptr);
    int32_t value = 5;
    // Only value types can be boxed; a reference class gives null.
    EXPECT_EQ(Box(DogClass(), &value), nullptr);
}

TEST(ManagedCollections, ListKeepsItsItemsArrayAsSecondFieldAndTheCountAfterIt)
{
    List<int32_t>* list = NewList<int32_t>();
    ASSERT_NE(list, nullptr);
    Class* klass = GetObjectClass(list);
    EXPECT_EQ(klass->genericClass, GetCorlib().list);
    EXPECT_EQ(klass->name, "List`1");
    EXPECT_EQ(klass->image, GetCorlibImage());
    EXPECT_EQ(klass->byvalType.kind, kTypeGenericInst);
    ASSERT_GE(klass->fields.size(), 3u);
    // The position is part of the contract being tested, so the field is taken by index and its
    // name is checked afterwards.
    Field* items = klass->fields[1];
    EXPECT_EQ(items->name, "_items");
    EXPECT_EQ(items->GetClass()->elementClass, GetCorlib().int32);
    for (int32_t i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(list->Add(i * i));
    }
    // Read after the last Add, since growing the list may replace the array. The count sits 8
    // bytes further on, right behind this pointer, and the array's own length is the capacity,
    // which may exceed 5.
    Array* array = ReadAt<Array*>(list, static_cast<size_t>(items->offset));
    EXPECT_EQ(ReadAt<int32_t>(list, static_cast<size_t>(items->offset) + 8), 5);
    EXPECT_GE(GetArrayLength(array), 5);
    EXPECT_EQ(ArrayAt<int32_t>(array, 4), 16);
    // The items were 0, 1, 4, 9 and 16; removing the first moves the others down, so 1 comes to
    // the front.
    list->RemoveAt(0);
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ((*list)[0], 1);
    EXPECT_EQ(ClassOf<List<int32_t>>(), klass);
    // Each element type has a class of its own, while the same element type gives the same record
    // again.
    EXPECT_NE(ClassOf<List<String*>>(), klass);
}

TEST(ManagedCollections, DictionaryHashesStringsByContent)
{
    auto* dictionary = NewDictionary<String*, int32_t>();
    ASSERT_NE(dictionary, nullptr);
    for (int32_t i = 0; i < 40; ++i)
    {
        // Each key, here and in the lookups below, is a newly made string, so a match has to come
        // from the characters and not from the pointer.
        ASSERT_TRUE(dictionary->Add(NewString("key" + std::to_string(i)), i));
    }
    // Add refuses a key that is already present as well as a null key, and the count stays at 40
    // after both.
    EXPECT_FALSE(dictionary->Add(NewString("key3"), 99));
    EXPECT_FALSE(dictionary->Add(nullptr, 1));
    EXPECT_EQ(dictionary->Count(), 40);
    ASSERT_NE(dictionary->Find(NewString("key17")), nullptr);
    EXPECT_EQ(*dictionary->Find(NewString("key17")), 17);
    EXPECT_TRUE(dictionary->Remove(NewString("key17")));
    EXPECT_EQ(dictionary->Find(NewString("key17")), nullptr);
    // Set replaces the value of an existing key where Add would refuse, so it does not change the
    // count.
    EXPECT_TRUE(dictionary->Set(NewString("key3"), 33));
    EXPECT_EQ(*dictionary->Find(NewString("key3")), 33);
    EXPECT_TRUE(dictionary->Add(NewString("again"), 7));
    // One key was removed and one added since the last count: 40 - 1 + 1 = 40.
    EXPECT_EQ(dictionary->Count(), 40);
}

namespace
{
// Global because the hook is a plain function pointer and has no way to carry its own data.
std::string g_ConsoleText;

bool KeepConsoleText(int, const char* format, va_list args)
{
    char line[512];
    // Text beyond 511 characters is cut, and the buffer is terminated either way.
    std::vsnprintf(line, sizeof(line), format, args);
    g_ConsoleText += line;
    return false;
}
} // namespace

TEST(CollectorWarnings, TheLargeBlockHintStaysOffTheConsoleAndOtherWarningsReachIt)
{
    g_ConsoleText.clear();
    SetConsoleHook(&KeepConsoleText);
    // Fetches the handler that is currently installed and calls it directly, so the test needs
    // neither a huge allocation nor an exhausted heap.
    GC_warn_proc warn = GC_get_warn_proc();
    warn(const_cast<char*>("GC Warning: Repeated allocation of very large block (appr. size %ld):\n"
                           "\tMay lead to memory leak and poor performance\n"),
         69632);
    EXPECT_EQ(g_ConsoleText, "");
    warn(const_cast<char*>("GC Warning: Out of Memory! Heap size: %lu MiB. Returning NULL!\n"), 512);
    // Unhooked before the test ends, so the output of later tests is not collected here.
    SetConsoleHook(nullptr);
    // The number in the text shows that the handler passed its argument on to the format: 512
    // stands where %lu was.
    EXPECT_NE(g_ConsoleText.find("Out of Memory! Heap size: 512 MiB"), std::string::npos) << g_ConsoleText;
}
