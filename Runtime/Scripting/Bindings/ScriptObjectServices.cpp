// The script-object module's side of the internal calls' service table.
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/ScriptObjectRequests.h"
#include "Runtime/Scripting/ScriptableObjectCreation.h"

void InstallScriptObjectServices()
{
    // Starts from a copy of the current table because installing replaces all of it. A fresh table
    // would reset the entries not assigned below, such as the coroutine functions and
    // markDontDestroyOnLoad, to null.
    PendingScriptServices services = GetPendingScriptServices();
    services.createNativeForScriptableObject = &CreateNativeForScriptableObject;
    services.createScriptableObjectByName = &CreateScriptableObjectByName;
    services.createScriptableObjectFromType = &CreateScriptableObjectFromType;
    services.destroyObjectDelayed = &DestroyObjectDelayed;
    services.destroyObjectImmediate = &DestroyObjectImmediate;
    // The cast names the exact signature, which picks the matching function should the name be
    // overloaded.
    services.sendScriptMessage =
        static_cast<bool (*)(Vorla::GameObject&, const char*, ScriptingObjectPtr)>(&SendScriptMessage);
    services.broadcastScriptMessage =
        static_cast<bool (*)(Vorla::GameObject&, const char*, ScriptingObjectPtr)>(&BroadcastScriptMessage);
    services.findComponentByTypeName = &FindComponentByTypeName;
    SetPendingScriptServices(services);
}
