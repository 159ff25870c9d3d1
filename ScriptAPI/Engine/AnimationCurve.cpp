/*
 * Registers the script types for curves and their keys, and forwards the curve's work to native
 * code. Each native operation has a call site named by its full managed signature; Get is given
 * the matching C++ function type, with the curve itself as the first argument. Both constructors
 * end in Init and the finalizer ends in Cleanup, so these two calls bracket the life of the native
 * curve. The class objects at the end are built while the program's statics are initialized.
 */
#include "ScriptAPI/Engine/AnimationCurve.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "ScriptAPI/Engine/EngineImage.h"

#include <cstddef>

namespace VorlaEngine
{
// The native curve's keys are handed to scripts as copied bytes.
static_assert(sizeof(Keyframe) == sizeof(::Keyframe) && offsetof(Keyframe, m_Value) == offsetof(::Keyframe, value) &&
              offsetof(Keyframe, m_InTangent) == offsetof(::Keyframe, inSlope) &&
              offsetof(Keyframe, m_OutTangent) == offsetof(::Keyframe, outSlope));

namespace
{
using KeyArray = Managed::ArrayOf<Keyframe>;

// Nothing here ties the signature text to the function type later given to Get, so change the two
// together. Being constinit, the sites are ready before any dynamic initializer runs.
constinit Managed::InternalCallSite s_Init("VorlaEngine.AnimationCurve::Init(VorlaEngine.Keyframe[])");
constinit Managed::InternalCallSite s_Cleanup("VorlaEngine.AnimationCurve::Cleanup()");
constinit Managed::InternalCallSite s_Evaluate("VorlaEngine.AnimationCurve::Evaluate(System.Single)");
constinit Managed::InternalCallSite s_GetKeys("VorlaEngine.AnimationCurve::GetKeys()");
constinit Managed::InternalCallSite s_GetKey("VorlaEngine.AnimationCurve::GetKey_Internal(System.Int32)");
constinit Managed::InternalCallSite s_GetLength("VorlaEngine.AnimationCurve::get_length()");

// The finalizer must not let an exception into the collector's frames.
void FinalizeCurve(Managed::Object* object)
{
    try
    {
        // The cast holds because this function is registered as the finalizer of AnimationCurve
        // alone.
        reinterpret_cast<AnimationCurve*>(object)->Finalize();
    }
    catch (const Managed::ManagedException&)
    {
    }
}
} // namespace

void Keyframe::Construct(Keyframe* self, float time, float value)
{
    self->m_Time = time;
    self->m_Value = value;
    // The tangents are the native key's slopes (inSlope, outSlope), so 0 makes the curve level
    // where it meets this key.
    self->m_InTangent = 0.0f;
    self->m_OutTangent = 0.0f;
}

void AnimationCurve::Construct(AnimationCurve* self, KeyArray* keys)
{
    self->Init(keys);
}

void AnimationCurve::Construct(AnimationCurve* self)
{
    // Shares Init with the other constructor, so null has to remain a valid argument there,
    // meaning no keys.
    self->Init(nullptr);
}

float AnimationCurve::Evaluate(float time)
{
    return s_Evaluate.Get<float(AnimationCurve*, float)>()(this, time);
}

int32_t AnimationCurve::get_length()
{
    return s_GetLength.Get<int32_t(AnimationCurve*)>()(this);
}

void AnimationCurve::Finalize()
{
    // The base finalizer does nothing, so an exception of Cleanup leaving here is raised after it.
    Cleanup();
}

// Neither constructor writes m_Ptr; that is left to the native side, which receives the whole
// object.
void AnimationCurve::Init(KeyArray* keys)
{
    s_Init.Get<void(AnimationCurve*, KeyArray*)>()(this, keys);
}

void AnimationCurve::Cleanup()
{
    s_Cleanup.Get<void(AnimationCurve*)>()(this);
}

// The key comes back by value, so changing the returned copy does not change the curve.
Keyframe AnimationCurve::GetKey_Internal(int32_t index)
{
    return s_GetKey.Get<Keyframe(AnimationCurve*, int32_t)>()(this, index);
}

KeyArray* AnimationCurve::GetKeys()
{
    return s_GetKeys.Get<KeyArray*(AnimationCurve*)>()(this);
}

namespace
{
using AC = AnimationCurve;
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

Managed::Class* const s_Keyframe = Managed::ClassBuilder<Keyframe>(kEngineImage, "VorlaEngine", "Keyframe")
                                       .Field<&Keyframe::m_Time>("m_Time", Managed::kFieldPrivate)
                                       .Field<&Keyframe::m_Value>("m_Value", Managed::kFieldPrivate)
                                       .Field<&Keyframe::m_InTangent>("m_InTangent", Managed::kFieldPrivate)
                                       .Field<&Keyframe::m_OutTangent>("m_OutTangent", Managed::kFieldPrivate)
                                       .Constructor<&Keyframe::Construct>()
                                       .Method<&Keyframe::get_time>("get_time")
                                       .Register();

// The casts pick one of the two Construct overloads, whose bare name would be ambiguous. Finalize
// appears twice: as a virtual method under its own name, and through FinalizeCurve, which adds the
// catch around it.
Managed::Class* const s_AnimationCurve =
    Managed::ClassBuilder<AC>(kEngineImage, "VorlaEngine", "AnimationCurve")
        .Flags(Managed::kClassSealed)
        .Field<&AC::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
        .Constructor<static_cast<void (*)(AC*, KeyArray*)>(&AC::Construct)>()
        .Constructor<static_cast<void (*)(AC*)>(&AC::Construct)>()
        .Method<&AC::Evaluate>("Evaluate")
        .Method<&AC::get_keys>("get_keys")
        .Method<&AC::get_Item>("get_Item")
        .Method<&AC::get_length>("get_length")
        .Method<&AC::Finalize>("Finalize", Managed::kMethodFamily | Managed::kMethodVirtual)
        .Method<&AC::Init>("Init", kPrivate)
        .Method<&AC::Cleanup>("Cleanup", kPrivate)
        .Method<&AC::GetKey_Internal>("GetKey_Internal", kPrivate)
        .Method<&AC::GetKeys>("GetKeys", kPrivate)
        .Finalizer(&FinalizeCurve)
        .Register();
} // namespace
} // namespace VorlaEngine
