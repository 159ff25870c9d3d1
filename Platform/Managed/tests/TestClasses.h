#pragma once

// Script classes the runtime tests register, shaped like the engine's and the game's.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Invocation.h"

#include <atomic>
#include <initializer_list>
#include <vector>

namespace Managed
{
struct TypeObject;
} // namespace Managed

namespace ManagedTest
{
struct Vector3
{
    float x, y, z;
};

enum class Mood : int32_t
{
    kCalm = 0,
    kAngry = 1,
};

struct SerializeFieldAttribute : Managed::Object
{
};

struct SerializePrivateVariablesAttribute : Managed::Object
{
};

class IGreeter : public Managed::ScriptObject
{
};

// Laid out like the engine's script-side object: instance id at 16, native pointer at 24.
class EngineObject : public Managed::ScriptObject
{
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

class Animal : public EngineObject
{
public:
    int32_t m_Legs;
    Managed::String* m_Name;
    Vector3 m_Position;
    Mood m_Mood;
    int32_t m_Hidden;
    Managed::ArrayOf<int32_t>* m_Scores;
    Managed::List<Managed::String*>* m_Tags;

    static Managed::String* s_Motto;

    // Finalized animals are recorded by their m_Legs value.
    static bool WasFinalized(int32_t id);
    static int FinalizedCount();

    virtual int32_t Speak() { return 1; }

    void Ctor() { m_Legs = 4; }

    int32_t GetLegs() const { return m_Legs; }

    float Weigh(float factor, Vector3 offset) { return factor * (m_Position.x + offset.x); }

    void Rename(Managed::String* name) { m_Name = name; }

    void Fail(Managed::String* message);
    // Calls Fail through the managed call path, one frame deeper.
    void FailDeeper(Managed::String* message);

    int32_t Greet(Managed::String* who) { return who ? who->m_Length : -1; }

    static int32_t Add(int32_t a, int32_t b) { return a + b; }

    static Managed::Coroutine CountToThree(Animal* self);
};

class Dog : public Animal
{
public:
    int32_t m_Tricks;

    int32_t Speak() override { return 2; }
};

Managed::Class* AnimalClass();
Managed::Class* DogClass();
Managed::Class* EngineObjectClass();
Managed::Class* GreeterClass();

// Calls a method of a class library class (System.Type, System.Delegate...) by name and parameter
// count through the runtime; a test failure when there is none.
Managed::Object* CallLibrary(Managed::Class* klass, const char* name, int32_t count, void* target,
                             std::vector<void*> args);
// A new System.Type[] of the classes, as Type.GetMethod and GetConstructor take it.
Managed::ArrayOf<Managed::TypeObject*>* TypeArray(std::initializer_list<Managed::Class*> classes);
} // namespace ManagedTest
