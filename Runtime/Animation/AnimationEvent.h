#pragma once

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstddef>
#include <cstdint>

class AnimationState;

namespace Vorla
{
class Component;
} // namespace Vorla

// A marker on a clip: when playback crosses `time`, the script method `functionName` of the
// animated game object is called, with no argument or with one taken from the event.
struct AnimationEvent
{
    float time = 0.0f; // seconds into the clip
    EngineString functionName;
    EngineString data; // the string argument, stringParameter on the script side
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;   // also the argument of enumeration parameters
    int32_t messageOptions = 0; // handed to the script side; the firing does not consult it

    // Set only while one receiver is being called, never stored.
    AnimationState* stateSender = nullptr;
    const AnimatorStateInfo* animatorStateInfo = nullptr;
    const AnimatorClipInfo* animatorClipInfo = nullptr;

    static constexpr size_t kMinimumSerializedSize = 36;

    static const char* GetTypeString() { return "AnimationEvent"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

// VorlaEngine.AnimationEventSource.
enum AnimationEventSource : int32_t
{
    kAnimationEventNoSource = 0,
    kAnimationEventLegacy = 1,
    kAnimationEventAnimator = 2,
};

// The fields of a VorlaEngine.AnimationEvent script object after its header, in its layout.
struct AnimationEventScriptRecord
{
    float m_Time;
    ScriptingStringPtr m_FunctionName;
    ScriptingStringPtr m_StringParameter;
    ScriptingObjectPtr m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source; // AnimationEventSource
    ScriptingObjectPtr m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
};

// Fills `record` (zeroed by the caller) from the event: new strings, the wrapper of the referenced
// object (loaded when needed, null when it does not exist), the state's script object and the
// animator's records as the run-time fields hold them.
void ConvertAnimationEventToScript(const AnimationEvent& event, AnimationEventScriptRecord& record);

// Calls the event's method on every script of the component's game object that has one, disabled
// scripts included, in component order. The legacy state passes itself and no animator records; the
// animator passes its state and clip records and no state. False, and nothing called, when the game
// object is not active in the hierarchy.
bool FireAnimationEvent(const AnimationEvent& event, Vorla::Component& component, AnimationState* stateSender,
                        const AnimatorStateInfo* animatorStateInfo, const AnimatorClipInfo* animatorClipInfo);
