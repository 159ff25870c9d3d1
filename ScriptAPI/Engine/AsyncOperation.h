#pragma once

#include "ScriptAPI/Engine/YieldInstruction.h"

#include <cstdint>

// VorlaEngine.AsyncOperation: the script handle of a native asynchronous operation (a scene load, a
// resource request). Script code polls it or yields it from a coroutine. The handle owns one
// reference to the operation until InternalDestroy or its finalizer.
namespace VorlaEngine
{
struct AsyncOperation : YieldInstruction
{
    // The native operation; set by native code, cleared when the handle lets go of it.
    void* m_Ptr;

    struct Marshalled
    {
        void* ptr;
    };

    static void Construct(AsyncOperation*) {}

    // Internal calls; each raises System.NullReferenceException "GetRef" without a native operation.
    void InternalDestroy();
    bool get_isDone();
    // A negative value is reported and 0 used.
    void set_priority(int32_t value);

    // InternalDestroy from the collector's thread; the native side hands the release to the main
    // thread. An exception from it reaches no script frame.
    static void Finalize(Managed::Object* self);

    Marshalled ToMarshalled() const { return {m_Ptr}; }

    void FromMarshalled(const Marshalled& record) { m_Ptr = record.ptr; }
};
} // namespace VorlaEngine
