#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

namespace Vorla
{
class GameObject;
} // namespace Vorla

// Requests that script code makes of game objects: destruction, messages to their scripts and
// component look-up by type name. Main thread only.

// Destroys the object after `delay` seconds. Refused in edit mode; an id of no object does
// nothing. With no delay (0, below or NaN) behaviours are disabled at once: the object itself, or
// for a game object those of it and of its direct children.
void DestroyObjectDelayed(const InstanceID* instanceID, float delay);
// The checked immediate destruction; assets are never let through by this call.
void DestroyObjectImmediate(Object* object);
// Disables every behaviour of the game object, in component order.
void DisableBehavioursOfGameObject(Vorla::GameObject& gameObject);

// Calls the named method with the argument (may be null) on every script component of an active
// game object that has it; true when at least one was called.
bool SendScriptMessage(Vorla::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
bool SendScriptMessage(Vorla::GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr argument);
// The same on the game object and then, depth first, on its children's game objects. A child
// destroyed by an earlier call is skipped.
bool BroadcastScriptMessage(Vorla::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
bool BroadcastScriptMessage(Vorla::GameObject& gameObject, const EngineString& methodName, ScriptingObjectPtr argument);

// The script object of the game object's component named by an engine class name, a script class
// name or a full script class name ("Namespace.Class"); null when none.
ScriptingObjectPtr FindComponentByTypeName(Vorla::GameObject& gameObject, const EngineString& typeName);
