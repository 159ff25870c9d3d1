/*
 * Connects the script-side compute buffer to its native counterpart and manages the life of the
 * handle in m_Ptr. Construction clears the handle and asks native code to create the buffer;
 * Release, Dispose and the finalizer all end in the same private-to-scripts Dispose(bool), which
 * destroys it and clears the handle. Uploads derive the element size from the array before calling
 * native code. The enum and the class are registered at the end.
 */
#include "ScriptAPI/Engine/ComputeBuffer.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Encoding.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"

namespace VorlaEngine
{
namespace
{
// The creation, copy and destroy calls are static, so their signatures spell the buffer out as a
// parameter. InternalSetData is an instance call: its text lists two parameters, while its
// function type has three, with the buffer first.
constinit Managed::InternalCallSite s_InitBuffer("VorlaEngine.ComputeBuffer::InitBuffer(VorlaEngine.ComputeBuffer,"
                                                 "System.Int32,System.Int32,VorlaEngine.ComputeBufferType)");
constinit Managed::InternalCallSite
    s_InternalSetData("VorlaEngine.ComputeBuffer::InternalSetData(System.Array,System.Int32)");
constinit Managed::InternalCallSite s_CopyCount(
    "VorlaEngine.ComputeBuffer::CopyCount(VorlaEngine.ComputeBuffer,VorlaEngine.ComputeBuffer,System.Int32)");
constinit Managed::InternalCallSite
    s_DestroyBuffer("VorlaEngine.ComputeBuffer::DestroyBuffer(VorlaEngine.ComputeBuffer)");

// What Marshal.SizeOf answers for an array's element type: the size of a value, or of a reference.
int32_t ElementSizeOf(Managed::Array* data)
{
    // An array of 32-bit integers gives 4. The class is read from the array itself, so data must
    // not be null; SetData tests it first.
    return Managed::GetElementSize(Managed::GetObjectClass(data));
}
} // namespace

void ComputeBuffer::Construct(ComputeBuffer* self, int32_t count, int32_t stride, ComputeBufferType type)
{
    // Cleared before the native call, so that a refused creation leaves a null handle and not an
    // undefined one.
    self->m_Ptr = nullptr;
    InitBuffer(self, count, stride, type);
}

void ComputeBuffer::InitBuffer(ComputeBuffer* buf, int32_t count, int32_t stride, ComputeBufferType type)
{
    s_InitBuffer.Get<void(ComputeBuffer*, int32_t, int32_t, ComputeBufferType)>()(buf, count, stride, type);
}

void ComputeBuffer::SetData(Managed::Array* data)
{
    if (data == nullptr)
    {
        Managed::RaiseNullReference();
    }
    InternalSetData(data, ElementSizeOf(data));
}

void ComputeBuffer::InternalSetData(Managed::Array* data, int32_t elemSize)
{
    s_InternalSetData.Get<void(ComputeBuffer*, Managed::Array*, int32_t)>()(this, data, elemSize);
}

void ComputeBuffer::CopyCount(ComputeBuffer* src, ComputeBuffer* dst, int32_t dstOffset)
{
    s_CopyCount.Get<void(ComputeBuffer*, ComputeBuffer*, int32_t)>()(src, dst, dstOffset);
}

// Equivalent to Dispose() in full, including the finalizer being suppressed.
void ComputeBuffer::Release()
{
    Dispose();
}

void ComputeBuffer::Dispose()
{
    // Suppression comes second on purpose of order: if destroying the buffer raises, the finalizer
    // remains due and can try again.
    Dispose(true);
    Managed::SuppressFinalize(reinterpret_cast<Managed::Object*>(this));
}

// The flag is ignored, so an explicit release and a finalizer run do the same work.
void ComputeBuffer::Dispose(bool /*disposing*/)
{
    // Native code receives the object and finds the handle in it, so the field may be cleared only
    // afterwards. A second Dispose repeats this call with a null handle.
    DestroyBuffer(this);
    m_Ptr = nullptr;
}

void ComputeBuffer::DestroyBuffer(ComputeBuffer* buf)
{
    s_DestroyBuffer.Get<void(ComputeBuffer*)>()(buf);
}

void ComputeBuffer::Finalize(Managed::Object* self)
{
    // The base finalizer does nothing, so catching here is the same as raising it again after it.
    try
    {
        // Passes false by convention for a finalizer run. Managed exceptions end here; a C++
        // exception of another type would still leave the function.
        reinterpret_cast<ComputeBuffer*>(self)->Dispose(false);
    }
    catch (const Managed::ManagedException&)
    {
    }
}

namespace
{
using Detail::EnumMember;
using CB = ComputeBuffer;

// The values are not consecutive (Counter is 4, DrawIndirect 256), so each name is paired with its
// value instead of relying on position.
EnumMember<ComputeBufferType> s_TypeMembers[] = {
    {"Default", ComputeBufferType::Default},
    {"Raw", ComputeBufferType::Raw},
    {"Append", ComputeBufferType::Append},
    {"Counter", ComputeBufferType::Counter},
    {"DrawIndirect", ComputeBufferType::DrawIndirect},
};

Managed::Class* const s_ComputeBufferType = Detail::RegisterEnum("VorlaEngine", "ComputeBufferType", s_TypeMembers);

// The parameterless Dispose is public and virtual because it fulfils the disposable interface; the
// overload taking a flag and the native helpers other than CopyCount are private to scripts.
Managed::Class* const s_ComputeBuffer =
    Managed::ClassBuilder<CB>(kEngineImage, "VorlaEngine", "ComputeBuffer")
        .Flags(Managed::kClassSealed)
        .Implements<Managed::DisposableInterface>()
        .Field<&CB::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
        .Constructor<&CB::Construct>()
        .Method<&CB::SetData>("SetData")
        .Method<&CB::Release>("Release")
        .Method<static_cast<void (CB::*)()>(&CB::Dispose)>("Dispose", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Method<static_cast<void (CB::*)(bool)>(&CB::Dispose)>("Dispose", Managed::kMethodPrivate)
        .Method<&CB::InitBuffer>("InitBuffer", Managed::kMethodPrivate)
        .Method<&CB::InternalSetData>("InternalSetData", Managed::kMethodPrivate)
        .Method<&CB::CopyCount>("CopyCount")
        .Method<&CB::DestroyBuffer>("DestroyBuffer", Managed::kMethodPrivate)
        .Finalizer(&CB::Finalize)
        .Register();
} // namespace
} // namespace VorlaEngine
