/*
 * Registers a small class tree with the managed runtime and gives tests the means to call into it.
 * The static Class pointers are filled by ClassBuilder chains while the program starts, and the
 * accessor functions hand them out afterwards. Animal's finalizer records each finalized object's
 * m_Legs in a set shared with the query methods under one mutex. CallLibrary and TypeArray spare
 * the tests the lookup and the array set-up that a runtime call needs.
 */
#include "Platform/Managed/tests/TestClasses.h"

#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <gtest/gtest.h>

#include <set>

namespace ManagedTest
{
Managed::String* Animal::s_Motto = nullptr;

namespace
{
// Guards g_Finalized in the finalizer and in both queries; take it around any new access.
Mutex g_FinalizedMutex;
// A multiset, so two animals finalized with the same m_Legs count twice. Nothing here clears it,
// so entries add up over the tests of one process and a test should choose a value that others
// don't use.
std::multiset<int32_t> g_Finalized;
} // namespace

bool Animal::WasFinalized(int32_t id)
{
    ScopedMutexLock lock(g_FinalizedMutex);
    return g_Finalized.count(id) != 0;
}

int Animal::FinalizedCount()
{
    ScopedMutexLock lock(g_FinalizedMutex);
    return static_cast<int>(g_Finalized.size());
}

void Animal::Fail(Managed::String* message)
{
    Managed::Raise(Managed::GetCorlib().invalidOperation, Managed::ToUtf8(message).c_str());
}

void Animal::FailDeeper(Managed::String* message)
{
    // Looks the method up by name in Animal's own records. The message is a reference and goes
    // into the argument array as it is, not by address.
    for (const Managed::Method* method : AnimalClass()->methods)
    {
        if (method->name == "Fail")
        {
            void* args[] = {message};
            Managed::CallMethod(method, this, args);
        }
    }
}

Managed::Coroutine Animal::CountToThree(Animal* self)
{
    for (int32_t i = 1; i <= 3; ++i)
    {
        // Set before the yield, so whoever resumes the coroutine sees m_Legs already matching the
        // value: 1 with 10, 2 with 20, 3 with 30.
        self->m_Legs = i;
        co_yield i * 10;
    }
}

namespace
{
using Managed::ClassBuilder;

// Initialisers in one file run from top to bottom, so the attributes, EngineObject and IGreeter
// are registered before Animal's chain names them. Keep new classes below the ones they refer to.
Managed::Class* const s_SerializeField =
    ClassBuilder<SerializeFieldAttribute>("VorlaEngine.dll", "VorlaEngine", "SerializeField").Register();

Managed::Class* const s_SerializePrivate =
    ClassBuilder<SerializePrivateVariablesAttribute>("VorlaEngine.dll", "VorlaEngine", "SerializePrivateVariables")
        .Register();

Managed::Class* const s_Vector3 = ClassBuilder<Vector3>("VorlaEngine.dll", "VorlaEngine", "Vector3")
                                      .Field<&Vector3::x>("x")
                                      .Field<&Vector3::y>("y")
                                      .Field<&Vector3::z>("z")
                                      .Register();

Managed::Class* const s_Mood = ClassBuilder<Mood>("Assembly-Game.dll", "Game", "Mood").Register();

Managed::Class* const s_Greeter = ClassBuilder<IGreeter>("Assembly-Game.dll", "Game", "IGreeter")
                                      .Interface()
                                      .AbstractMethod<int32_t(Managed::String*)>("Greet")
                                      .Register();

Managed::Class* const s_EngineObject = ClassBuilder<EngineObject>("VorlaEngine.dll", "VorlaEngine", "Object")
                                           .Field<&EngineObject::m_InstanceID>("m_InstanceID", Managed::kFieldPrivate)
                                           .Field<&EngineObject::m_CachedPtr>("m_CachedPtr", Managed::kFieldPrivate)
                                           .Register();

void FinalizeAnimal(Managed::Object* object)
{
    ScopedMutexLock lock(g_FinalizedMutex);
    // Reads m_Legs at finalization, so the value recorded is the last one the object held, not the
    // 4 its constructor set.
    g_Finalized.insert(reinterpret_cast<Animal*>(object)->m_Legs);
}

// An Attribute call applies to what was added just before it: the first one to the class, the
// second to m_Hidden. Moving such a line changes which member carries the attribute.
Managed::Class* const s_Animal =
    ClassBuilder<Animal>("Assembly-Game.dll", "Game", "Animal")
        .Parent<EngineObject>()
        .Implements<IGreeter>()
        .Serializable()
        .Attribute<SerializePrivateVariablesAttribute>()
        .Field<&Animal::m_Legs>("m_Legs")
        .Field<&Animal::m_Name>("m_Name")
        .Field<&Animal::m_Position>("m_Position")
        .Field<&Animal::m_Mood>("m_Mood")
        .Field<&Animal::m_Hidden>("m_Hidden", Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Attribute<SerializeFieldAttribute>()
        .StaticField("s_Motto", &Animal::s_Motto)
        .Field<&Animal::m_Scores>("m_Scores")
        .Field<&Animal::m_Tags>("m_Tags")
        .Constructor<&Animal::Ctor>()
        .VirtualMethod<&Animal::Speak>("Speak")
        .Method<&Animal::GetLegs>("GetLegs")
        .Method<&Animal::Weigh>("Weigh")
        .Method<&Animal::Rename>("Rename")
        .Method<&Animal::Fail>("Fail")
        .Method<&Animal::FailDeeper>("FailDeeper")
        .Method<&Animal::Greet>("Greet", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<&Animal::Add>("Add")
        .Method<&Animal::CountToThree>("CountToThree")
        .Finalizer(&FinalizeAnimal)
        .Register();

Managed::Class* const s_Dog = ClassBuilder<Dog>("Assembly-Game.dll", "Game", "Dog")
                                  .Parent<Animal>()
                                  .Field<&Dog::m_Tricks>("m_Tricks")
                                  .VirtualMethod<&Dog::Speak>("Speak")
                                  .Register();
} // namespace

Managed::Class* AnimalClass()
{
    // Null until this file's static initialisers have run, so don't call it while another file's
    // statics are being initialised. The same holds for the three accessors below.
    return s_Animal;
}

Managed::Class* DogClass()
{
    return s_Dog;
}

Managed::Class* EngineObjectClass()
{
    return s_EngineObject;
}

Managed::Class* GreeterClass()
{
    return s_Greeter;
}

Managed::Object* CallLibrary(Managed::Class* klass, const char* name, int32_t count, void* target,
                             std::vector<void*> args)
{
    for (const Managed::Method* method : klass->methods)
    {
        // The first method with this name and parameter count wins, and parameter types are not
        // compared. The search covers the class's own list and doesn't climb to its parents.
        if (method->name == name && method->GetParamCount() == count)
        {
            // The argument vector's size isn't checked against count; the caller must supply
            // exactly that many entries.
            return Managed::CallMethod(method, target, args.data());
        }
    }
    // Marks the test failed but lets it run on, so the caller gets null back.
    ADD_FAILURE() << "no " << name;
    return nullptr;
}

Managed::ArrayOf<Managed::TypeObject*>* TypeArray(std::initializer_list<Managed::Class*> classes)
{
    auto* types = reinterpret_cast<Managed::ArrayOf<Managed::TypeObject*>*>(
        Managed::NewArray(Managed::GetCorlib().type, static_cast<int32_t>(classes.size())));
    int32_t i = 0;
    for (Managed::Class* klass : classes)
    {
        (*types)[i++] = reinterpret_cast<Managed::TypeObject*>(Managed::GetSystemType(klass));
    }
    return types;
}
} // namespace ManagedTest
