#include "ScriptAPI/Engine/AsyncOperation.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
constinit Managed::InternalCallSite s_InternalDestroy("VorlaEngine.AsyncOperation::InternalDestroy()");
constinit Managed::InternalCallSite s_GetIsDone("VorlaEngine.AsyncOperation::get_isDone()");
constinit Managed::InternalCallSite s_SetPriority("VorlaEngine.AsyncOperation::set_priority(System.Int32)");

using Self = AsyncOperation;
} // namespace

void AsyncOperation::InternalDestroy()
{
    s_InternalDestroy.Get<void(Self*)>()(this);
}

bool AsyncOperation::get_isDone()
{
    return s_GetIsDone.Get<bool(Self*)>()(this);
}

void AsyncOperation::set_priority(int32_t value)
{
    s_SetPriority.Get<void(Self*, int32_t)>()(this, value);
}

void AsyncOperation::Finalize(Managed::Object* self)
{
    // The base finalizer does nothing, so catching here is the same as raising it again after it. A
    // handle that already let go of its operation has nothing to release.
    if (reinterpret_cast<Self*>(self)->m_Ptr == nullptr)
    {
        return;
    }
    try
    {
        reinterpret_cast<Self*>(self)->InternalDestroy();
    }
    catch (const Managed::ManagedException&)
    {
    }
}

namespace
{
Managed::Class* const s_AsyncOperation = Managed::ClassBuilder<Self>(kEngineImage, "VorlaEngine", "AsyncOperation")
                                             .Parent<YieldInstruction>()
                                             .Field<&Self::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
                                             .Finalizer(&Self::Finalize)
                                             .Constructor<&Self::Construct>()
                                             .Method<&Self::InternalDestroy>("InternalDestroy", Managed::kMethodPrivate)
                                             .Method<&Self::get_isDone>("get_isDone")
                                             .Method<&Self::set_priority>("set_priority")
                                             .Register();
} // namespace
} // namespace VorlaEngine
