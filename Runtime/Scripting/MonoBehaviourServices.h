#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class MonoBehaviour;
class Object;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapTransfer;
class TypeTreeTransfer;
class SwappedReadTransfer;
class SafeReadTransfer;
struct ListNode;
struct ObjectGUIState;

namespace Vorla
{
class Component;
} // namespace Vorla

// What script behaviours ask of the modules above and beside them (GUI, rendering, cameras, audio,
// physics, coroutines, script-field serialization). Each module installs its part at start-up; a
// part left null stands for a player without that module, and the behaviour skips those calls.

// The immediate-mode GUI: the manager's behaviour list and the global GUI state.
class ScriptGUIServices
{
public:
    virtual ~ScriptGUIServices() = default;

    // Appends the node to the GUI manager's behaviour list.
    virtual void AddGUIBehaviour(ListNode& node) = 0;
    virtual ObjectGUIState* CreateObjectState() = 0;
    virtual void DestroyObjectState(ObjectGUIState* state) = 0;
    // The clip stack's Begin and End on the current event; End reports unbalanced clips.
    virtual void BeginClipStack() = 0;
    virtual void EndClipStack() = 0;
    // Drops the clip stack after an exception.
    virtual void ClearClipStack() = 0;
    // Bracket one OnGUI call in the GUI state with the behaviour's own state.
    virtual void BeginOnGUI(ObjectGUIState* state) = 0;
    virtual void EndOnGUI() = 0;
    virtual int32_t GetCurrentEventType() const = 0;
};

// The render manager's render-object list.
class ScriptRenderServices
{
public:
    virtual ~ScriptRenderServices() = default;
    virtual void AddRenderObject(ListNode& node) = 0;
};

// The camera calls the callback with (object, source render texture, destination render texture).
using ImageFilterCallback = void (*)(Object* object, Object* source, Object* destination);

struct ImageFilter
{
    Object* object = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool opaque = false;
};

class ScriptCameraServices
{
public:
    virtual ~ScriptCameraServices() = default;
    virtual void AddImageFilter(Vorla::Component& camera, const ImageFilter& filter) = 0;
    virtual void RemoveImageFilter(Vorla::Component& camera, const ImageFilter& filter) = 0;
};

// The audio module's custom filters of behaviours with OnAudioFilterRead. Filters and sound units
// are the module's own records.
class ScriptAudioServices
{
public:
    virtual ~ScriptAudioServices() = default;
    virtual void* GetFilterDSP(void* filter) = 0;
    virtual void* CreateCustomFilter(MonoBehaviour& behaviour) = 0;
    // Null is allowed.
    virtual void ReleaseCustomFilter(void* filter) = 0;
    virtual void* GetExistingFilterDSP(void* filter) = 0;
    virtual void SetBypass(void* dsp, bool bypass) = 0;
};

// A physics module's managed collision object for the native collision data of a message.
class ScriptPhysicsServices
{
public:
    virtual ~ScriptPhysicsServices() = default;
    virtual ScriptingObjectPtr ConvertCollision(void* nativeCollision) = 0;
};

// Coroutines live in their own module; without it an enumerator result starts nothing.
class ScriptCoroutineServices
{
public:
    virtual ~ScriptCoroutineServices() = default;
    virtual void StopAllCoroutines(MonoBehaviour& behaviour) = 0;
    // Calls the parameterless method; one returning an enumerator starts a coroutine.
    virtual void InvokeMethodOrCoroutine(MonoBehaviour& behaviour, ScriptingMethodPtr method) = 0;
    // A message method's result: an enumerator starts a coroutine.
    virtual void TryStartCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr result, ScriptingMethodPtr method) = 0;
};

// The serialization of the script instance's fields, after the behaviour's own fields. Without it
// the script's fields keep their constructor values.
class ScriptFieldTransferServices
{
public:
    virtual ~ScriptFieldTransferServices() = default;
    virtual void Transfer(MonoBehaviour& behaviour, BinaryWriteTransfer& transfer) = 0;
    virtual void Transfer(MonoBehaviour& behaviour, BinaryReadTransfer& transfer) = 0;
    virtual void Transfer(MonoBehaviour& behaviour, RemapTransfer& transfer) = 0;
    virtual void Transfer(MonoBehaviour& behaviour, TypeTreeTransfer& transfer) = 0;
    virtual void Transfer(MonoBehaviour& behaviour, SwappedReadTransfer& transfer) = 0;
    virtual void Transfer(MonoBehaviour& behaviour, SafeReadTransfer& transfer) = 0;
};

struct MonoBehaviourServices
{
    ScriptGUIServices* gui = nullptr;
    ScriptRenderServices* render = nullptr;
    ScriptCameraServices* camera = nullptr;
    ScriptAudioServices* audio = nullptr;
    ScriptPhysicsServices* physics = nullptr;
    ScriptPhysicsServices* physics2D = nullptr;
    ScriptCoroutineServices* coroutines = nullptr;
    ScriptFieldTransferServices* fields = nullptr;
};

// Replaces every part at once; main thread, outside any behaviour call.
void SetMonoBehaviourServices(const MonoBehaviourServices& services);

// Serializes script instances' fields through the script-field transfer, keeping the other parts.
// Engine start-up calls it once the script serialization classes are set.
void InstallScriptFieldSerialization();

// Serves the internal calls that start, stop and release coroutines from script code.
void InstallScriptBehaviourCallServices();
const MonoBehaviourServices& GetMonoBehaviourServices();
