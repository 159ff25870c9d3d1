#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/AnimatorStateInfo.h"

#include <cstdint>

// VorlaEngine.AnimationEvent: what a receiver of an animation event is handed. The engine fills the
// fields when it fires an event, in this layout; scripts may also make and fill their own.
namespace VorlaEngine
{
class AnimationState;
class Object;

// VorlaEngine.AnimationEventSource: what fired the event.
enum class AnimationEventSource : int32_t
{
    NoSource = 0,
    Legacy = 1,
    Animator = 2,
};

class AnimationEvent : public Managed::ScriptObject
{
public:
    float m_Time;
    Managed::String* m_FunctionName;
    Managed::String* m_StringParameter;
    Object* m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions; // SendMessageOptions
    AnimationEventSource m_Source;
    AnimationState* m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;

    // Empty strings, not null, and no source.
    static void Construct(AnimationEvent* self);

    Managed::String* get_data() const { return m_StringParameter; }

    void set_data(Managed::String* value) { m_StringParameter = value; }

    Managed::String* get_stringParameter() const { return m_StringParameter; }

    void set_stringParameter(Managed::String* value) { m_StringParameter = value; }

    float get_floatParameter() const { return m_FloatParameter; }

    void set_floatParameter(float value) { m_FloatParameter = value; }

    int32_t get_intParameter() const { return m_IntParameter; }

    void set_intParameter(int32_t value) { m_IntParameter = value; }

    Object* get_objectReferenceParameter() const { return m_ObjectReferenceParameter; }

    void set_objectReferenceParameter(Object* value) { m_ObjectReferenceParameter = value; }

    Managed::String* get_functionName() const { return m_FunctionName; }

    void set_functionName(Managed::String* value) { m_FunctionName = value; }

    float get_time() const { return m_Time; }

    void set_time(float value) { m_Time = value; }

    int32_t get_messageOptions() const { return m_MessageOptions; }

    void set_messageOptions(int32_t value) { m_MessageOptions = value; }

    bool get_isFiredByLegacy() const { return m_Source == AnimationEventSource::Legacy; }

    bool get_isFiredByAnimator() const { return m_Source == AnimationEventSource::Animator; }

    // Each logs an error when another source fired the event, and returns the field all the same.
    AnimationState* get_animationState() const;
    AnimatorStateInfo get_animatorStateInfo() const;
    AnimatorClipInfo get_animatorClipInfo() const;
};
} // namespace VorlaEngine
