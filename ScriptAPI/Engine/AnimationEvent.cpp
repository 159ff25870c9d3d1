/*
 * Sets up animation events, checks the getters that depend on who fired them, and registers the
 * event class with its source enum. The getters for the animation state, animator state and clip
 * compare m_Source with the source they need; a mismatch is logged, and the stored field is
 * returned either way. The constructor gives every field a neutral value, so these getters yield
 * null or zeroed data on a fresh event. The plain accessors are defined in the class and only
 * registered here.
 */
#include "ScriptAPI/Engine/AnimationEvent.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AnimationState.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Object.h"

namespace VorlaEngine
{
namespace
{
void LogWrongSource(const char* message)
{
    Debug::LogError(Managed::NewString(message));
}
} // namespace

void AnimationEvent::Construct(AnimationEvent* self)
{
    // The class library's one empty string, as String.Empty gives it.
    Managed::String* empty = Managed::InternString("");
    self->m_Time = 0.0f;
    // Both fields share one string object, which works because managed strings are immutable:
    // setting one field replaces its pointer and leaves the other alone.
    self->m_FunctionName = empty;
    self->m_StringParameter = empty;
    self->m_ObjectReferenceParameter = nullptr;
    self->m_FloatParameter = 0.0f;
    self->m_IntParameter = 0;
    self->m_MessageOptions = 0;
    // No setter for m_Source is registered, so an event that a script makes starts with both
    // isFiredBy getters false, and the three checked getters log an error on it.
    self->m_Source = AnimationEventSource::NoSource;
    self->m_StateSender = nullptr;
    // The empty braces zero every member, so hashes, times and the clip weight start at 0 instead
    // of being undefined.
    self->m_AnimatorStateInfo = AnimatorStateInfo{};
    self->m_AnimatorClipInfo = AnimatorClipInfo{};
}

// An event with source Animator (2) fails the test against Legacy (1), logs the error and still
// returns m_StateSender. That is null unless something has set it, so callers must be ready for
// null.
AnimationState* AnimationEvent::get_animationState() const
{
    if (m_Source != AnimationEventSource::Legacy)
    {
        LogWrongSource("AnimationEvent.animationState: this event was not fired by a legacy Animation component, "
                       "so it has no animation state.");
    }
    return m_StateSender;
}

AnimatorStateInfo AnimationEvent::get_animatorStateInfo() const
{
    if (m_Source != AnimationEventSource::Animator)
    {
        LogWrongSource("AnimationEvent.animatorStateInfo: this event was not fired by an Animator, so it has no "
                       "animator state.");
    }
    return m_AnimatorStateInfo;
}

// Checks the source separately from get_animatorStateInfo, so a script that reads both on a legacy
// event logs two errors.
AnimatorClipInfo AnimationEvent::get_animatorClipInfo() const
{
    if (m_Source != AnimationEventSource::Animator)
    {
        LogWrongSource("AnimationEvent.animatorClipInfo: this event was not fired by an Animator, so it has no "
                       "animator clip.");
    }
    return m_AnimatorClipInfo;
}

namespace
{
using E = AnimationEvent;
// Despite the name, this is the private flag, so the event's fields are registered as private.
constexpr uint32_t kInternal = Managed::kFieldPrivate;

// The numbers come from the C++ enum. They must stay fixed, because the engine writes m_Source
// directly when it fires an event.
Detail::EnumMember<AnimationEventSource> s_SourceMembers[] = {
    {"NoSource", AnimationEventSource::NoSource},
    {"Legacy", AnimationEventSource::Legacy},
    {"Animator", AnimationEventSource::Animator},
};

Managed::Class* const s_AnimationEventSource =
    Detail::RegisterEnum("VorlaEngine", "AnimationEventSource", s_SourceMembers);

// The data and stringParameter accessors work on the same field, m_StringParameter, so after
// set_data and then set_stringParameter both getters return the second value.
Managed::Class* const s_AnimationEvent =
    Managed::ClassBuilder<E>(kEngineImage, "VorlaEngine", "AnimationEvent")
        .Flags(Managed::kClassSealed)
        .Field<&E::m_Time>("m_Time", kInternal)
        .Field<&E::m_FunctionName>("m_FunctionName", kInternal)
        .Field<&E::m_StringParameter>("m_StringParameter", kInternal)
        .Field<&E::m_ObjectReferenceParameter>("m_ObjectReferenceParameter", kInternal)
        .Field<&E::m_FloatParameter>("m_FloatParameter", kInternal)
        .Field<&E::m_IntParameter>("m_IntParameter", kInternal)
        .Field<&E::m_MessageOptions>("m_MessageOptions", kInternal)
        .Field<&E::m_Source>("m_Source", kInternal)
        .Field<&E::m_StateSender>("m_StateSender", kInternal)
        .Field<&E::m_AnimatorStateInfo>("m_AnimatorStateInfo", kInternal)
        .Field<&E::m_AnimatorClipInfo>("m_AnimatorClipInfo", kInternal)
        .Constructor<&E::Construct>()
        .Method<&E::get_data>("get_data")
        .Method<&E::set_data>("set_data")
        .Method<&E::get_stringParameter>("get_stringParameter")
        .Method<&E::set_stringParameter>("set_stringParameter")
        .Method<&E::get_floatParameter>("get_floatParameter")
        .Method<&E::set_floatParameter>("set_floatParameter")
        .Method<&E::get_intParameter>("get_intParameter")
        .Method<&E::set_intParameter>("set_intParameter")
        .Method<&E::get_objectReferenceParameter>("get_objectReferenceParameter")
        .Method<&E::set_objectReferenceParameter>("set_objectReferenceParameter")
        .Method<&E::get_functionName>("get_functionName")
        .Method<&E::set_functionName>("set_functionName")
        .Method<&E::get_time>("get_time")
        .Method<&E::set_time>("set_time")
        .Method<&E::get_messageOptions>("get_messageOptions")
        .Method<&E::set_messageOptions>("set_messageOptions")
        .Method<&E::get_isFiredByLegacy>("get_isFiredByLegacy")
        .Method<&E::get_isFiredByAnimator>("get_isFiredByAnimator")
        .Method<&E::get_animationState>("get_animationState")
        .Method<&E::get_animatorStateInfo>("get_animatorStateInfo")
        .Method<&E::get_animatorClipInfo>("get_animatorClipInfo")
        .Register();
} // namespace
} // namespace VorlaEngine
