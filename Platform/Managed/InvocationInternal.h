#pragma once

#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/RuntimeInternal.h"

// The invoke's common path, inline so that the runtime and its scripting binding each call the
// method's invoker directly; not for users of the runtime.
namespace Managed::Internal
{
// Everything the fast path does not take: refusals, virtual dispatch and argument conversion.
// `*slot` is already cleared.
Object* InvokeSlow(const Method* method, void* target, void* const* args, int32_t count, Object** slot, uint32_t flags);
// The exception to hand back for whatever escaped a managed method; called from a handler.
Object* CaughtException();

// Managed::Invoke with a non-null exception slot. The common call, which takes no further checks,
// is a method with its own body called on an attached thread with the right argument count, an
// instance when one is needed, and nothing to convert.
inline Object* InvokeInline(const Method* method, void* target, void* const* args, int32_t count, Object** slot,
                            uint32_t flags)
{
    *slot = nullptr;
    ThreadState& thread = CurrentThread();
    if (!thread.attached || !method || !method->invoker || count != method->GetParamCount() || (count > 0 && !args) ||
        (!target && !method->IsStatic()) || ((flags & kInvokeConvertArguments) != 0 && count > 0)) [[unlikely]]
    {
        return InvokeSlow(method, target, args, count, slot, flags);
    }
    FrameRecord frame;
    const FrameRecord* caller = PushFrame(thread, frame, method);
    try
    {
        Object* result = method->invoker(method, target, args);
        PopFrame(thread, caller);
        return result;
    }
    catch (...)
    {
        PopFrame(thread, caller);
        *slot = CaughtException();
    }
    return nullptr;
}
} // namespace Managed::Internal
