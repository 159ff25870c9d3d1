#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.ComputeBuffer: a handle to a native GPU buffer of count elements of stride bytes,
// which it keeps in m_Ptr (0 once released or when the engine refused the creation).
// System.IDisposable; the finalizer releases a buffer that was never released.
namespace VorlaEngine
{
// The types whose buffers keep a hidden counter (Append, Counter) are the ones CopyCount reads.
enum class ComputeBufferType : int32_t
{
    Default = 0,
    Raw = 1,
    Append = 2,
    Counter = 4,
    DrawIndirect = 256,
};

class ComputeBuffer : public Managed::ScriptObject
{
public:
    // Registered as System.IntPtr; native code reads it at byte 16.
    void* m_Ptr;

    static void Construct(ComputeBuffer* self, int32_t count, int32_t stride, ComputeBufferType type);
    // The element size is the size the runtime records for the array's element class; a null
    // array raises System.NullReferenceException.
    void SetData(Managed::Array* data);
    void Release();
    void Dispose();
    void Dispose(bool disposing);

    // Internal calls.
    static void InitBuffer(ComputeBuffer* buf, int32_t count, int32_t stride, ComputeBufferType type);
    void InternalSetData(Managed::Array* data, int32_t elemSize);
    static void CopyCount(ComputeBuffer* src, ComputeBuffer* dst, int32_t dstOffset);
    static void DestroyBuffer(ComputeBuffer* buf);

    static void Finalize(Managed::Object* self);
};
} // namespace VorlaEngine
