#pragma once

#include "ScriptAPI/Engine/Object.h"

// VorlaEngine.ScriptableObject: the base of script-defined assets that live without a game object.
// Its native object is a script behaviour without a game object.
namespace VorlaEngine
{
class ScriptableObject : public Object
{
public:
    // Runs for `new` as for CreateInstance: an object made by new gets its native object here, with
    // the engine's warning that CreateInstance is the way to make one.
    static void Construct(ScriptableObject* self);

    // Internal calls. Null (and the engine's report) when the class cannot be instantiated.
    static void Internal_CreateScriptableObject(ScriptableObject* self);
    static ScriptableObject* CreateInstance(Managed::String* className);
    static ScriptableObject* CreateInstanceFromType(Managed::TypeObject* type);

    static ScriptableObject* CreateInstance(Managed::TypeObject* type) { return CreateInstanceFromType(type); }

    template <class T>
    static T* CreateInstance()
    {
        return static_cast<T*>(CreateInstanceFromType(TypeOf(Managed::ClassOf<T>())));
    }
};
} // namespace VorlaEngine
