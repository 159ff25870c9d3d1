#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"

#include <cstdint>
#include <exception>

struct ScriptingObject;

// What the object model asks of the persistent manager. The defaults stand for a process that has
// no serialized files: nothing can be read and no id belongs to a file.
class PersistentManagerHooks
{
public:
    virtual ~PersistentManagerHooks() = default;

    // Produces, registers and loads the object of a positive id; none when it cannot.
    virtual Object* ReadObjectByInstanceID(InstanceID id);
    // The loaded object, else one the loading thread finished, else one read without its
    // after-load step. Safe from the loading thread.
    virtual Object* FindOrReadObject(InstanceID id);
    // An object the loading thread finished and that still waits to be integrated.
    virtual Object* FindThreadLoadedObject(InstanceID id);
    virtual bool CanProduceObject(InstanceID id);
    virtual void InstanceIDToFileReference(InstanceID id, int32_t& fileID, int64_t& pathID);
    virtual void FileReferenceToInstanceID(int32_t fileID, int64_t pathID, InstanceID& id);
    // Forgets the id's file link and clears the loaded object's persistent bit; mode 1 also
    // removes the object from its file's side.
    virtual void DetachObjectFromFile(InstanceID id, int32_t mode);
};

// Raised by the default scripting hooks where the script runtime would throw its null-reference
// exception into script code.
class ScriptingNullReferenceError : public std::exception
{
public:
    const char* what() const noexcept override { return "NullReferenceException"; }
};

// What the object model asks of the scripting bridge. The defaults hand out no collector handles.
class ScriptingBridgeHooks
{
public:
    virtual ~ScriptingBridgeHooks() = default;

    // A collector handle that keeps the wrapper alive (kind 1: strong); 0 for none.
    virtual uint32_t NewScriptingGCHandle(ScriptingObject* wrapper, int32_t kind);
    virtual void FreeScriptingGCHandle(uint32_t handle);
    [[noreturn]] virtual void RaiseNullExceptionForObject(ScriptingObject* wrapper);
};

// Installed by the subsystems at start-up; none restores the default. The hooks are read from
// any thread, so they are set before other threads start.
void SetPersistentManagerHooks(PersistentManagerHooks* hooks);
PersistentManagerHooks& GetPersistentManagerHooks();
void SetScriptingBridgeHooks(ScriptingBridgeHooks* hooks);
ScriptingBridgeHooks& GetScriptingBridgeHooks();
