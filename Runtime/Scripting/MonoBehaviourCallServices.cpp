// The script behaviour's side of the internal calls' service table: coroutines started, stopped
// and released from script code.
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"

namespace
{
// The bindings hand over an object they resolved as class 114; the C++ type is checked anyway,
// since stand-in classes can answer a behaviour's class id.
MonoBehaviour* AsBehaviour(Object& object)
{
    return dynamic_cast<MonoBehaviour*>(&object);
}

ScriptingObjectPtr StartFromEnumerator(Object& object, ScriptingObjectPtr routine)
{
    MonoBehaviour* behaviour = AsBehaviour(object);
    return behaviour != nullptr ? behaviour->StartCoroutineFromEnumerator(routine) : nullptr;
}

ScriptingObjectPtr StartByName(Object& object, const char* methodName, ScriptingObjectPtr value)
{
    MonoBehaviour* behaviour = AsBehaviour(object);
    return behaviour != nullptr ? behaviour->StartCoroutineByName(methodName, value) : nullptr;
}

void StopByName(Object& object, const char* methodName)
{
    if (MonoBehaviour* behaviour = AsBehaviour(object))
    {
        behaviour->StopCoroutineByName(methodName);
    }
}

void StopByEnumerator(Object& object, ScriptingObjectPtr routine)
{
    if (MonoBehaviour* behaviour = AsBehaviour(object))
    {
        behaviour->StopCoroutineByEnumerator(routine);
    }
}

void StopRecord(Object& object, void* record)
{
    if (MonoBehaviour* behaviour = AsBehaviour(object); behaviour != nullptr && record != nullptr)
    {
        behaviour->StopCoroutine(static_cast<NativeCoroutine*>(record));
    }
}

void ReleaseRecord(void* record)
{
    if (record != nullptr)
    {
        NativeCoroutine::ReleaseFromScript(static_cast<NativeCoroutine*>(record));
    }
}
} // namespace

void InstallScriptBehaviourCallServices()
{
    PendingScriptServices services = GetPendingScriptServices();
    services.startCoroutineFromEnumerator = &StartFromEnumerator;
    services.startCoroutineByName = &StartByName;
    services.stopCoroutineByName = &StopByName;
    services.stopCoroutineByEnumerator = &StopByEnumerator;
    services.stopCoroutine = &StopRecord;
    services.releaseCoroutine = &ReleaseRecord;
    SetPendingScriptServices(services);
}
