#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Scriptable objects are script behaviours that belong to no game object. Each way of creating one
// makes a new behaviour, binds it to its script and resets it as created from code; the result is
// the behaviour's script object.

// Null for a type without a class. The behaviour is made and returned even when its binding
// reported that the class is unusable.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType);

// Through the script asset registered under the class name; every check runs before anything is
// made, and a failed one is reported and gives null.
ScriptingObjectPtr CreateScriptableObjectByName(const EngineString& className);

// For a script object that script code made with `new`: warns that CreateInstance should have been
// used, then gives it a native behaviour with this very object as its script object. Nothing
// happens for an object that has a native side already.
void CreateNativeForScriptableObject(ScriptingObjectPtr object);
