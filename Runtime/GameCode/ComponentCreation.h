#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

struct ScriptingClass;

namespace Vorla
{
class Component;
class GameObject;
} // namespace Vorla

// One component accepted into an addition plan.
struct PlannedComponent
{
    int32_t classID;
    ScriptingClass* scriptClass;
};

using PlannedComponentList = dynamic_array<PlannedComponent>;

// Every run-time addition of a component goes through here: the addition is planned first (refused
// with a message when a rule is broken, required components planned ahead of the one that needs
// them), and only a plan that holds as a whole creates anything. Main thread only. A null error
// text makes refusals silent.
bool PlanComponentAddition(Vorla::GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                           PlannedComponentList& creation, PlannedComponentList& pending, EngineString* error);

// The component asked for, or none; `error` collects the plan's and each creation's messages.
Vorla::Component* AddComponentWithRequirements(Vorla::GameObject& gameObject, int32_t classID,
                                               ScriptingClass* scriptClass, EngineString& error);

// Creates and attaches one component without any planning.
Vorla::Component* CreateComponentOnGameObject(Vorla::GameObject& gameObject, int32_t classID,
                                              ScriptingClass* scriptClass, EngineString* error);

bool CheckRequiredClassConcrete(Vorla::GameObject& gameObject, int32_t classID, EngineString* error);

// An engine component class, optionally written with the "VorlaEngine." prefix.
Vorla::Component* AddComponentByName(Vorla::GameObject& gameObject, const char* name, EngineString* error);

// Names end with a null; each failure is reported and the next name is still tried.
void AddComponentsByName(Vorla::GameObject& gameObject, const char* firstName, ...);

// True when the component's script class is the class or derives from it.
bool IsComponentOfScriptClass(Vorla::Component& component, ScriptingClass* scriptClass);

// The name the script side gives a game object created without one.
constexpr const char* kDefaultGameObjectName = "New Game Object";

// A new active game object with the named components.
Vorla::GameObject& CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...);
// The same with hide flags, activated only when asked.
Vorla::GameObject& NewGameObjectWithComponents(const char* name, bool activate, HideFlags hideFlags,
                                               const char* firstComponent, ...);
