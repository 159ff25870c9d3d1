#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

struct ScriptingClass;

// What the component queries ask of the scripting bridge. The defaults stand for a process
// without scripts: no script has a class.
class ComponentQueryScriptingHooks
{
public:
    virtual ~ComponentQueryScriptingHooks() = default;

    // The class of a script asset (MonoScript), or none.
    virtual ScriptingClass* GetScriptAssetClass(const Object& script);
    // The class of a script behaviour's script object, or none.
    virtual ScriptingClass* GetBehaviourClass(const Vorla::Component& behaviour);
    virtual bool IsScriptingSubclassOf(ScriptingClass* klass, ScriptingClass* base);
    // Namespace and name of a script behaviour's script, for display strings.
    virtual EngineString GetScriptClassFullName(const Vorla::Component& behaviour);
};

void SetComponentQueryScriptingHooks(ComponentQueryScriptingHooks* hooks);
ComponentQueryScriptingHooks& GetComponentQueryScriptingHooks();

using ComponentList = dynamic_array<Vorla::Component*>;

// For class 114 (MonoBehaviour) the first script behaviour with a script object whose class is the
// script's class or derives from it; for other classes the first component deriving from classID.
Vorla::Component* FindComponentOfClassOrScript(const Vorla::GameObject& gameObject, int32_t classID,
                                               const Object* script);

namespace Vorla
{
// The first component of exactly classID on the game object or on its parents' game objects.
Component* FindComponentInParents(const GameObject& gameObject, int32_t classID);
} // namespace Vorla

// Depth first, a child's whole subtree before the next child. Without includeInactive only game
// objects active in the hierarchy add components; their children are still visited.
void CollectComponentsInChildren(Vorla::GameObject& gameObject, bool includeInactive, int32_t classID,
                                 ComponentList& out);
void CollectAllComponentsInChildren(const Vorla::GameObject& gameObject, int32_t classID, ComponentList& out);
void CollectComponentsOfExactClassInChildren(const Vorla::GameObject& gameObject, int32_t classID, ComponentList& out);

// Names from the root down to the game object (or the component's game object), joined with '/';
// empty for other objects and for none.
EngineString GetSceneHierarchyPath(const Object* object);
// "Scene hierarchy path \"<path>\"", or empty when the path is.
EngineString FormatSceneHierarchyPath(const Object* object);
// "null" for none, else "<name> (<type>)" with "VorlaEngine.<class>" or a script's full class name;
// what the script side's VorlaEngine.Object::ToString answers.
EngineString GetObjectDisplayString(const Object* object);
// The object when it derives from MonoBehaviour (114), else none.
Object* AsMonoBehaviour(Object* object);
