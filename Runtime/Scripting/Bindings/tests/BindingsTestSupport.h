#pragma once

// Script-side stand-ins of the engine's managed classes and a game's scripts, and helpers that call
// internal calls by their script-side name through the managed runtime.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class Object;

namespace Vorla
{
class GameObject;
} // namespace Vorla

namespace BindingsTest
{
class EngineObject : public Managed::ScriptObject
{
public:
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

class Component : public EngineObject
{
};

class Behaviour : public Component
{
};

class MonoBehaviour : public Behaviour
{
};

class Transform : public Component
{
};

class GameObject : public EngineObject
{
};

class Collider : public Component
{
};

class BoxCollider : public Collider
{
};

class SphereCollider : public Collider
{
};

class IDamageable : public Managed::ScriptObject
{
};

// Game scripts: Boss derives from Enemy, which implements IDamageable.
class Enemy : public MonoBehaviour
{
};

class Boss : public Enemy
{
};

class Pickup : public MonoBehaviour
{
};

// A script-side object that keeps a native record's address in its first field.
class NativeRecordHolder : public Managed::ScriptObject
{
public:
    void* m_Ptr;
};

Managed::Class* ClassOfName(const char* namespaze, const char* name);
ScriptingObjectPtr SystemTypeOf(const char* namespaze, const char* name);

// The internal call registered under "VorlaEngine.<name>", as the runtime resolves it.
template <class Function>
Function* Icall(const char* name)
{
    // Appended rather than concatenated: GCC 12 misreads the inlined concatenation as an overrun.
    std::string full("VorlaEngine.");
    full += name;
    auto* function = reinterpret_cast<Function*>(Managed::ResolveInternalCall(full.c_str()));
    EXPECT_NE(function, nullptr) << full;
    return function;
}

// "<exception class>: <message>" of the managed exception the action raised; empty when none.
std::string RaisedBy(const std::function<void()>& action);

// A game object with a transform, active, with its script object made.
Vorla::GameObject& NewGameObject(const char* name);
void AddChild(Vorla::GameObject& parent, Vorla::GameObject& child);
// A script behaviour (class 114) of the script class on the game object, bound to a new instance.
Object& AddScript(Vorla::GameObject& gameObject, Managed::Class* scriptClass);
Object& AddEngineComponent(Vorla::GameObject& gameObject, const char* className);
ScriptingObjectPtr Wrap(Object* object);
// Destroys every game object made since the last call.
void DestroyMadeObjects();

class BindingsTest : public testing::Test
{
protected:
    void TearDown() override { DestroyMadeObjects(); }
};
} // namespace BindingsTest
