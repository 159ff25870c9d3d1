// The internal calls of the script-side ComputeBuffer class. The script object keeps its native
// buffer in its first field ("m_Ptr"); 0 means released, or refused at creation.
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <cstdint>

namespace
{
ComputeBuffer* BufferOf(ScriptingObjectPtr self)
{
    return self != nullptr ? static_cast<ComputeBuffer*>(*FirstFieldOf(self)) : nullptr;
}

void DeleteBuffer(void* buffer)
{
    delete static_cast<ComputeBuffer*>(buffer);
}

void ComputeBuffer_InitBuffer(ScriptingObjectPtr self, int32_t count, int32_t stride, int32_t type)
{
    if (self == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    *FirstFieldOf(self) = ComputeBuffer::CreateChecked(count, stride, uint32_t(type));
}

// The byte count is the element size times the array length, cut to the array's own storage so
// that a wrong element size can never read past it.
void ComputeBuffer_InternalSetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t elemSize)
{
    ComputeBuffer* buffer = BufferOf(self);
    if (buffer == nullptr)
    {
        RaiseNullReferenceException("GetRef");
    }
    const int32_t length = GetScriptingArrayLength(data);
    if (length <= 0 || elemSize <= 0 || buffer->GetBufferID() == 0)
    {
        return;
    }
    const int32_t storedSize = GetScriptingArrayElementSize(GetScriptingObjectClass(data));
    const uint64_t wanted = uint64_t(elemSize) * uint64_t(length);
    const uint64_t stored = uint64_t(storedSize > 0 ? storedSize : 0) * uint64_t(length);
    const uint64_t bytes = wanted < stored ? wanted : stored;
    buffer->SetData(GetScriptingArrayElementPtr(data, 0, 1), size_t(bytes));
}

void ComputeBuffer_CopyCount(ScriptingObjectPtr source, ScriptingObjectPtr destination, int32_t destinationOffset)
{
    ComputeBuffer::CopyCount(BufferOf(source), BufferOf(destination), uint32_t(destinationOffset));
}

// The finalizer calls this on the collector's thread: there the field is cleared at once and the
// device release waits for the main thread's next drain.
void ComputeBuffer_DestroyBuffer(ScriptingObjectPtr self)
{
    ComputeBuffer* buffer = BufferOf(self);
    if (buffer == nullptr)
    {
        return;
    }
    *FirstFieldOf(self) = nullptr;
    if (!CurrentThreadIsMainThread())
    {
        QueueMainThreadRelease(&DeleteBuffer, buffer);
        return;
    }
    delete buffer;
}

const InternalCallRegistration s_InitBuffer("VorlaEngine.ComputeBuffer::InitBuffer", &ComputeBuffer_InitBuffer);
const InternalCallRegistration s_InternalSetData("VorlaEngine.ComputeBuffer::InternalSetData",
                                                 &ComputeBuffer_InternalSetData);
const InternalCallRegistration s_CopyCount("VorlaEngine.ComputeBuffer::CopyCount", &ComputeBuffer_CopyCount);
const InternalCallRegistration s_DestroyBuffer("VorlaEngine.ComputeBuffer::DestroyBuffer",
                                               &ComputeBuffer_DestroyBuffer);
} // namespace
