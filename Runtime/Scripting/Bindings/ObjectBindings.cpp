// Internal calls of VorlaEngine.Object, Behaviour, Debug, MonoBehaviour, Coroutine, ScriptableObject
// and Gradient.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Transform/ComponentQueries.h"

namespace
{

// Resolves against the base class, so objects of derived classes are accepted too. The result is a
// reference, so callers have no null case to handle; calls that accept a dead object use
// ResolveOrNull instead.
Object& ObjectSelf(ScriptingObjectPtr self)
{
    return ResolveSelf(self, Object::kClassID);
}

// Passes the length along with the characters, so the string's extent comes from its size and not
// from a search for a terminating zero.
ScriptingStringPtr NewString(const EngineString& text)
{
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(text.size()));
}

// Object.

ScriptingObjectPtr Object_CloneSingle(ScriptingObjectPtr data)
{
    return ScriptObjectOf(CloneObject(ObjectSelf(data)));
}

// Position and rotation arrive by address and are both required: they are dereferenced without a
// test. The script receives the script object of the new copy, not of the source.
ScriptingObjectPtr Object_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* position,
                                            const Quaternionf* rotation)
{
    return ScriptObjectOf(InstantiateObjectAt(ObjectSelf(data), *position, *rotation));
}

// By instance id, so a script object whose native object is gone is handled too.
void Object_Destroy(ScriptingObjectPtr object, float t)
{
    // The entry is looked up on each call, so a table installed later takes effect without
    // registering anything again.
    auto destroy = GetPendingScriptServices().destroyObjectDelayed;
    if (destroy == nullptr)
    {
        ReportMissingScriptService("Object.Destroy");
        return;
    }
    // The service gets the address of this local, so the id has to be read before the service
    // returns; a delayed destruction must keep its own copy.
    const InstanceID id = GetScriptingObjectInstanceID(object);
    destroy(&id, t);
}

// The unnamed bool from the script is ignored: neither path below receives it. An installed
// service takes over completely, and the checked destruction runs only while that entry is null.
void Object_DestroyImmediate(ScriptingObjectPtr object, bool)
{
    // The resolve may give null, and that null is handed on to whichever destruction path is taken
    // instead of being filtered out here.
    Object* native = ResolveOrNull(object, Object::kClassID);
    if (auto destroy = GetPendingScriptServices().destroyObjectImmediate)
    {
        destroy(native);
        return;
    }
    DestroyObjectChecked(native, false);
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, 1);
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return NewScriptingString(ObjectSelf(self).GetName());
}

// Self is resolved before the string is converted, so a bad self is dealt with first and the name
// is never touched.
void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    Object& object = ObjectSelf(self);
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer is valid for the duration of SetName only.
    object.SetName(ScriptingStringArg(value).ToEngineString().c_str());
}

// A null or dead target is dropped before the service look-up, so it produces neither an exception
// nor the missing-service message.
void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    Object* object = ResolveOrNull(target, Object::kClassID);
    if (object == nullptr)
    {
        return;
    }
    auto mark = GetPendingScriptServices().markDontDestroyOnLoad;
    if (mark == nullptr)
    {
        ReportMissingScriptService("Object.DontDestroyOnLoad");
        return;
    }
    mark(*object);
}

void Object_set_hideFlags(ScriptingObjectPtr self, int32_t value)
{
    ObjectSelf(self).SetHideFlags(static_cast<HideFlags>(value));
}

// Resolves without insisting on a live object: a null result still goes to the display-string
// function, so a script can print an object whose native side is gone.
ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    return NewString(GetObjectDisplayString(ResolveOrNull(self, Object::kClassID)));
}

// Behaviour.

bool Behaviour_get_enabled(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Behaviour>(self).GetEnabled();
}

void Behaviour_set_enabled(ScriptingObjectPtr self, bool value)
{
    ResolveSelfAs<Behaviour>(self).SetEnabled(value);
}

// Answers from manager membership and not from the enabled flag. A behaviour that is enabled but
// has not been added to its manager therefore reports false here while get_enabled reports true.
bool Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Behaviour>(self).IsAddedToManager();
}

// Debug.

void Debug_Log(int32_t level, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    // Level 0 selects 0x4400 and level 1 selects 0x4200. Every other value, negative ones
    // included, ends up at 0x4100, so an unknown level is still logged.
    const int32_t mode = level == 0 ? 0x4400 : (level == 1 ? 0x4200 : 0x4100);
    // Held in a named local because the report below reads its characters through a bare pointer.
    const EngineString text = ScriptingStringArg(message).ToEngineString();
    // The script's log names no file: the script side has no source file to point at.
    ReportMessage(text.c_str(), 0, "", __LINE__, mode, GetScriptingObjectInstanceID(context));
}

// As in Debug_Log, the context object is reduced to its instance id, so the logging code is not
// given the script object itself.
void Debug_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    LogScriptingException(exception, GetScriptingObjectInstanceID(context), "");
}

// MonoBehaviour: the coroutine calls. The behaviour check runs after self resolution.

bool IsScriptBehaviour(const Object& object)
{
    // Both conditions must hold. An instance id of 0 ends the test at once, before the object's
    // class is looked at.
    return object.GetInstanceID() != 0 && ClassDerivesFrom(object.ClassIDOfInstance(), kMonoBehaviourClassID);
}

// Resolves self and then insists on a script behaviour; the return relies on the raise leaving the
// function. The message is passed as an argument to "%s", so a percent sign in it would be printed
// and not interpreted.
Object& CheckedBehaviour(ScriptingObjectPtr self, const char* message)
{
    Object& object = ObjectSelf(self);
    if (!IsScriptBehaviour(object))
    {
        RaiseArgumentException("%s", message);
    }
    return object;
}

constexpr const char* kStartOnlyOnBehaviour = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopOnlyOnBehaviour = "Coroutines can only be stopped on a MonoBehaviour";

// The checks run in a fixed order: self, the routine, the kind of behaviour, and last the service.
// With several things wrong at once, the first in this order decides what the script sees; a null
// routine on an object that is no behaviour gives the null error, not the argument error.
ScriptingObjectPtr MonoBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // The result is dropped on purpose: the call is there to have self checked before the routine.
    // CheckedBehaviour resolves self again later.
    ObjectSelf(self);
    RaiseIfNull(routine);
    Object& behaviour = CheckedBehaviour(self, kStartOnlyOnBehaviour);
    // Without the service the script gets the logged error and a null result, not an exception.
    auto start = GetPendingScriptServices().startCoroutineFromEnumerator;
    if (start == nullptr)
    {
        ReportMissingScriptService("MonoBehaviour.StartCoroutine");
        return nullptr;
    }
    return start(behaviour, routine);
}

// The same order of checks as for the enumerator form, with the method name in the routine's
// place. The extra value is optional and goes to the service untested, so null is allowed there.
ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                ScriptingObjectPtr value)
{
    ObjectSelf(self);
    RaiseIfNull(methodName);
    Object& behaviour = CheckedBehaviour(self, kStartOnlyOnBehaviour);
    auto start = GetPendingScriptServices().startCoroutineByName;
    if (start == nullptr)
    {
        ReportMissingScriptService("MonoBehaviour.StartCoroutine");
        return nullptr;
    }
    // Its own copy: the coroutine may outlive the managed string's characters.
    const EngineString name = ScriptingStringArg(methodName).ToEngineString();
    // The copy lives in this function's frame, so the characters are valid only while the service
    // runs. A service that needs the name afterwards must store it.
    return start(behaviour, name.c_str(), value);
}

void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    Object& object = ObjectSelf(self);
    // No message for other objects, but nothing is asked of an object that is no script behaviour.
    if (!IsScriptBehaviour(object))
    {
        return;
    }
    // Looked up only after the behaviour test, so a call on some other kind of object stays silent
    // even when the service is missing.
    auto stop = GetPendingScriptServices().stopCoroutineByName;
    if (stop == nullptr)
    {
        ReportMissingScriptService("MonoBehaviour.StopCoroutine");
        return;
    }
    stop(object, ScriptingStringArg(methodName).ToEngineString().c_str());
}

// Counterpart of MonoBehaviour_StartCoroutine_Auto: the same checks in the same order, but with
// the stop message. The enumerator itself identifies the coroutine to the service.
void MonoBehaviour_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ObjectSelf(self);
    RaiseIfNull(routine);
    Object& behaviour = CheckedBehaviour(self, kStopOnlyOnBehaviour);
    auto stop = GetPendingScriptServices().stopCoroutineByEnumerator;
    if (stop == nullptr)
    {
        ReportMissingScriptService("MonoBehaviour.StopCoroutine");
        return;
    }
    stop(behaviour, routine);
}

// Here the routine is the script-side Coroutine object, not an enumerator, and the service wants
// the native record kept in its first field.
void MonoBehaviour_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ObjectSelf(self);
    // A null routine is turned into a null record, so the next line covers two cases with one
    // raise: no Coroutine was passed, or its record was already released and the field cleared by
    // Coroutine_ReleaseCoroutine.
    void* record = routine != nullptr ? *FirstFieldOf(routine) : nullptr;
    RaiseIfNull(record);
    Object& behaviour = CheckedBehaviour(self, kStopOnlyOnBehaviour);
    auto stop = GetPendingScriptServices().stopCoroutine;
    if (stop == nullptr)
    {
        ReportMissingScriptService("MonoBehaviour.StopCoroutine");
        return;
    }
    stop(behaviour, record);
}

// Coroutine: runs from the finaliser, so a null script object or record is no error. The record
// belongs to the main thread's scheduler: a release from the collector's thread is queued for the
// main thread. The field is cleared first, so a second call finds no record to give back again.
void ReleaseCoroutineRecord(void* record)
{
    // The entry is looked up when the release actually runs, which for a queued release may be
    // well after the call that queued it. If the entry is null by then, nothing is released and
    // nothing is reported.
    if (auto release = GetPendingScriptServices().releaseCoroutine)
    {
        release(record);
    }
}

void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    if (self == nullptr)
    {
        return;
    }
    // The address of the field is kept, not just its value, because the field has to be cleared
    // further down.
    void** field = FirstFieldOf(self);
    void* record = *field;
    if (record == nullptr)
    {
        return;
    }
    // Tested before the field is cleared. Without a service the record stays in the script object,
    // so the only reference to it is not lost and a later call can still release it.
    if (GetPendingScriptServices().releaseCoroutine == nullptr)
    {
        ReportMissingScriptService("Coroutine.ReleaseCoroutine");
        return;
    }
    *field = nullptr;
    if (CurrentThreadIsMainThread())
    {
        ReleaseCoroutineRecord(record);
    }
    else
    {
        // Only the function and the record are queued, not the script object, which may already
        // have been collected when the main thread gets to the queue.
        QueueMainThreadRelease(&ReleaseCoroutineRecord, record);
    }
}

// ScriptableObject.

void ScriptableObject_CreateScriptableObject(ScriptingObjectPtr self)
{
    // The script object already exists at this point; the service is asked to create the native
    // object that goes with it. Without the service the call logs the error and leaves the script
    // object as it was.
    auto create = GetPendingScriptServices().createNativeForScriptableObject;
    if (create == nullptr)
    {
        ReportMissingScriptService("ScriptableObject.Internal_CreateScriptableObject");
        return;
    }
    create(self);
}

// Returns null after the logged error when the service is missing. The class name reaches the
// service by reference to a temporary, so it is valid only during that call.
ScriptingObjectPtr ScriptableObject_CreateInstance(ScriptingStringPtr className)
{
    auto create = GetPendingScriptServices().createScriptableObjectByName;
    if (create == nullptr)
    {
        ReportMissingScriptService("ScriptableObject.CreateInstance");
        return nullptr;
    }
    return create(ScriptingStringArg(className).ToEngineString());
}

// Reports a missing service under the same name as the by-name form, so the log line alone does
// not tell which of the two entries is null.
ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    auto create = GetPendingScriptServices().createScriptableObjectFromType;
    if (create == nullptr)
    {
        ReportMissingScriptService("ScriptableObject.CreateInstance");
        return nullptr;
    }
    return create(type);
}

// Gradient: the script object keeps its native gradient's address in its first field.

void Gradient_Init(ScriptingObjectPtr self)
{
    // Checked first because the next line writes into the object. The field is expected to hold no
    // gradient yet: its old value is replaced without being looked at. Gradient_Cleanup frees what
    // is stored here.
    RaiseIfNull(self);
    *FirstFieldOf(self) = new Gradient();
}

// Accepts a null script object, where Gradient_Init raises. A null field is harmless as well,
// because deleting a null pointer does nothing.
void Gradient_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
    {
        return;
    }
    void** field = FirstFieldOf(self);
    // The field is untyped, so the cast has to name the same type that Gradient_Init allocated;
    // otherwise the wrong destructor would run.
    delete static_cast<Gradient*>(*field);
    // Cleared so that a second cleanup cannot free it again.
    *field = nullptr;
}

// The objects below tie script-side names to the functions above while static initialisation runs.
// A renamed script method needs its string changed here, since the compiler cannot check the two
// against each other.
InternalCallRegistration s_CloneSingle("VorlaEngine.Object::Internal_CloneSingle", &Object_CloneSingle);
InternalCallRegistration s_InstantiateSingle("VorlaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                                             &Object_InstantiateSingle);
InternalCallRegistration s_Destroy("VorlaEngine.Object::Destroy", &Object_Destroy);
InternalCallRegistration s_DestroyImmediate("VorlaEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
InternalCallRegistration s_FindObjectsOfType("VorlaEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType);
InternalCallRegistration s_GetName("VorlaEngine.Object::get_name", &Object_get_name);
InternalCallRegistration s_SetName("VorlaEngine.Object::set_name", &Object_set_name);
InternalCallRegistration s_DontDestroyOnLoad("VorlaEngine.Object::DontDestroyOnLoad", &Object_DontDestroyOnLoad);
InternalCallRegistration s_SetHideFlags("VorlaEngine.Object::set_hideFlags", &Object_set_hideFlags);
InternalCallRegistration s_ToString("VorlaEngine.Object::ToString", &Object_ToString);

InternalCallRegistration s_GetEnabled("VorlaEngine.Behaviour::get_enabled", &Behaviour_get_enabled);
InternalCallRegistration s_SetEnabled("VorlaEngine.Behaviour::set_enabled", &Behaviour_set_enabled);
InternalCallRegistration s_IsActiveAndEnabled("VorlaEngine.Behaviour::get_isActiveAndEnabled",
                                              &Behaviour_get_isActiveAndEnabled);

InternalCallRegistration s_Log("VorlaEngine.Debug::Internal_Log", &Debug_Log);
InternalCallRegistration s_LogException("VorlaEngine.Debug::Internal_LogException", &Debug_LogException);

// Coroutines start in two ways, from an enumerator (StartCoroutine_Auto) or by method name
// (StartCoroutine), and stop in three: by name, by enumerator, or by the Coroutine object.
InternalCallRegistration s_StartCoroutineAuto("VorlaEngine.MonoBehaviour::StartCoroutine_Auto",
                                              &MonoBehaviour_StartCoroutine_Auto);
InternalCallRegistration s_StartCoroutine("VorlaEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_StartCoroutine);
InternalCallRegistration s_StopCoroutine("VorlaEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_StopCoroutine);
InternalCallRegistration s_StopViaEnumerator("VorlaEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto",
                                             &MonoBehaviour_StopCoroutineViaEnumerator_Auto);
InternalCallRegistration s_StopCoroutineAuto("VorlaEngine.MonoBehaviour::StopCoroutine_Auto",
                                             &MonoBehaviour_StopCoroutine_Auto);

// This one can arrive on the collector's thread, which is why its function checks the thread
// before releasing.
InternalCallRegistration s_ReleaseCoroutine("VorlaEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine);

// This call completes a script object that already exists, whereas the two CreateInstance calls
// return one to the script.
InternalCallRegistration s_CreateScriptableObject("VorlaEngine.ScriptableObject::Internal_CreateScriptableObject",
                                                  &ScriptableObject_CreateScriptableObject);
InternalCallRegistration s_CreateInstance("VorlaEngine.ScriptableObject::CreateInstance",
                                          &ScriptableObject_CreateInstance);
InternalCallRegistration s_CreateInstanceFromType("VorlaEngine.ScriptableObject::CreateInstanceFromType",
                                                  &ScriptableObject_CreateInstanceFromType);

// Init and Cleanup belong together: the first allocates the native gradient, the second is the
// only place here that frees it.
InternalCallRegistration s_GradientInit("VorlaEngine.Gradient::Init", &Gradient_Init);
InternalCallRegistration s_GradientCleanup("VorlaEngine.Gradient::Cleanup", &Gradient_Cleanup);
} // namespace
