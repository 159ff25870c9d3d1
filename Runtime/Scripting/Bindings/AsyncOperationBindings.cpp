// The internal calls of VorlaEngine.AsyncOperation: the script object keeps the native operation's
// address, and one reference to it, in its first field.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"

namespace
{
AsyncOperation* OperationOfScriptObject(ScriptingObjectPtr self)
{
    auto* operation = self != nullptr ? static_cast<AsyncOperation*>(*FirstFieldOf(self)) : nullptr;
    if (operation == nullptr)
    {
        RaiseNullReferenceException("%s", "GetRef");
    }
    return operation;
}

void ReleaseOperationLater(void* operation)
{
    static_cast<AsyncOperation*>(operation)->Release();
}

// Also the finalizer's call: the field is cleared before the release, so a later call finds no
// operation and cannot release it twice; off the main thread the release waits for the main thread.
void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation* operation = OperationOfScriptObject(self);
    *FirstFieldOf(self) = nullptr;
    if (CurrentThreadIsMainThread())
    {
        operation->Release();
    }
    else
    {
        QueueMainThreadRelease(&ReleaseOperationLater, operation);
    }
}

bool AsyncOperation_get_isDone(ScriptingObjectPtr self)
{
    return OperationOfScriptObject(self)->IsDone();
}

void AsyncOperation_set_priority(ScriptingObjectPtr self, int32_t value)
{
    AsyncOperation* operation = OperationOfScriptObject(self);
    if (value < 0)
    {
        ErrorString("Priority can't be set to negative value");
        value = 0;
    }
    operation->SetPriority(value);
}

InternalCallRegistration s_InternalDestroy("VorlaEngine.AsyncOperation::InternalDestroy",
                                           &AsyncOperation_InternalDestroy);
InternalCallRegistration s_IsDone("VorlaEngine.AsyncOperation::get_isDone", &AsyncOperation_get_isDone);
InternalCallRegistration s_SetPriority("VorlaEngine.AsyncOperation::set_priority", &AsyncOperation_set_priority);
} // namespace
