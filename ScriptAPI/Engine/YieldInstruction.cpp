/*
 * Registers the objects a coroutine can yield and implements the few members that do work. A wait
 * in seconds crosses to native code as raw bits, and a coroutine handle passes itself to an
 * internal call that gives its record back, either on request or from the collector's finalizer.
 * The registrations at the end run during static initialisation, base class first.
 */
#include "ScriptAPI/Engine/YieldInstruction.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

#include <cstring>

namespace VorlaEngine
{
namespace
{
// Constant-initialised, so the call site is ready before the class registrations below or any
// other dynamic initialiser runs.
constinit Managed::InternalCallSite s_ReleaseCoroutine("VorlaEngine.Coroutine::ReleaseCoroutine()");
} // namespace

void WaitForSeconds::Construct(WaitForSeconds* self, float seconds)
{
    self->m_Seconds = seconds;
}

WaitForSeconds* WaitForSeconds::New(float seconds)
{
    auto* wait = reinterpret_cast<WaitForSeconds*>(Managed::NewObject(Managed::ClassOf<WaitForSeconds>()));
    Construct(wait, seconds);
    return wait;
}

WaitForSeconds::Marshalled WaitForSeconds::ToMarshalled() const
{
    Marshalled record{};
    // Copies the bits without a numeric conversion: 1.0f arrives as 0x3F800000, not as the integer
    // 1.
    std::memcpy(&record.seconds, &m_Seconds, sizeof(record.seconds));
    return record;
}

void WaitForSeconds::FromMarshalled(const Marshalled& record)
{
    std::memcpy(&m_Seconds, &record.seconds, sizeof(m_Seconds));
}

void Coroutine::ReleaseCoroutine()
{
    s_ReleaseCoroutine.Get<void(Coroutine*)>()(this);
}

void Coroutine::Finalize(Managed::Object* self)
{
    // The base finalizer does nothing, so catching here is the same as raising it again after it.
    try
    {
        // The handler covers managed exceptions; a C++ exception of another type would pass
        // through.
        reinterpret_cast<Coroutine*>(self)->ReleaseCoroutine();
    }
    catch (const Managed::ManagedException&)
    {
    }
}

namespace
{
Managed::Class* const s_YieldInstruction =
    Managed::ClassBuilder<YieldInstruction>(kEngineImage, "VorlaEngine", "YieldInstruction")
        .Constructor<&YieldInstruction::Construct>()
        .Register();

// Variables of one file are initialised from top to bottom, so the parent named here is already
// registered.
Managed::Class* const s_WaitForSeconds =
    Managed::ClassBuilder<WaitForSeconds>(kEngineImage, "VorlaEngine", "WaitForSeconds")
        .Parent<YieldInstruction>()
        .Field<&WaitForSeconds::m_Seconds>("m_Seconds", Managed::kFieldPrivate)
        .Constructor<&WaitForSeconds::Construct>()
        .Register();

Managed::Class* const s_WaitForFixedUpdate =
    Managed::ClassBuilder<WaitForFixedUpdate>(kEngineImage, "VorlaEngine", "WaitForFixedUpdate")
        .Parent<YieldInstruction>()
        .Constructor<&WaitForFixedUpdate::Construct>()
        .Register();

Managed::Class* const s_WaitForEndOfFrame =
    Managed::ClassBuilder<WaitForEndOfFrame>(kEngineImage, "VorlaEngine", "WaitForEndOfFrame")
        .Parent<YieldInstruction>()
        .Constructor<&WaitForEndOfFrame::Construct>()
        .Register();

// Finalizer and ReleaseCoroutine are registered separately: a caller of the method gets its
// exception, the finalizer swallows it.
Managed::Class* const s_Coroutine = Managed::ClassBuilder<Coroutine>(kEngineImage, "VorlaEngine", "Coroutine")
                                        .Parent<YieldInstruction>()
                                        .Field<&Coroutine::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
                                        .Finalizer(&Coroutine::Finalize)
                                        .Constructor<&Coroutine::Construct>()
                                        .Method<&Coroutine::ReleaseCoroutine>("ReleaseCoroutine")
                                        .Register();
} // namespace
} // namespace VorlaEngine
