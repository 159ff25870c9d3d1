/*
 * Delivers one animation event to the scripts of a game object by calling the method the event
 * names. FireAnimationEvent walks the object's components and hands each MonoBehaviour that has
 * such a method to CallReceiver. That converts the event to its script-side record, picks an
 * argument from the method's single parameter, if it has one, and invokes the method. Script code
 * runs in the middle of the walk and can destroy objects, so instance IDs are taken before a call
 * and looked up after it, before the pointers are used again.
 */
#include "Runtime/Animation/AnimationEvent.h"

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstring>

namespace
{
ScriptingStringPtr NewString(const EngineString& text)
{
    // The length is passed along, so the text needs no search for a terminating zero; an empty
    // string goes through as length 0.
    return NewScriptingStringWithLength(text.data(), static_cast<int32_t>(text.size()));
}

// Scripts may only schedule destruction while they answer an event; the earlier setting returns.
class DisallowImmediateDestroyScope
{
public:
    // The old setting must be read before the body overwrites it. With nested scopes starting from
    // false, the outer one saves false and the inner one saves true, so leaving the inner scope
    // keeps the ban and leaving the outer one lifts it.
    DisallowImmediateDestroyScope()
        : m_Previous(IsImmediateDestroyDisallowed())
    {
        SetDisallowImmediateDestroy(true);
    }

    ~DisallowImmediateDestroyScope() { SetDisallowImmediateDestroy(m_Previous); }

    // A copy would restore the saved setting a second time, at the wrong moment.
    DisallowImmediateDestroyScope(const DisallowImmediateDestroyScope&) = delete;
    DisallowImmediateDestroyScope& operator=(const DisallowImmediateDestroyScope&) = delete;

private:
    bool m_Previous;
};

// Adds the receiver's argument for its one parameter, or answers false for a parameter the event
// cannot fill. The checks run in this order: float, int, string, event, engine object, enumeration.
bool AddEventArgument(ScriptingInvocation& invocation, ScriptingClassPtr parameter,
                      const AnimationEventScriptRecord& record, int64_t& enumSlot)
{
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    // Tested first because a null parameter class would compare equal to a common class that is
    // itself null.
    if (parameter == nullptr)
    {
        return false;
    }
    // These are exact class matches with no numeric conversion: a double or 64-bit integer
    // parameter passes all the checks and ends in the final false.
    if (parameter == common.floatSingle)
    {
        return invocation.AddFloat(record.m_FloatParameter);
    }
    if (parameter == common.int_32)
    {
        return invocation.AddInt(record.m_IntParameter);
    }
    if (parameter == common.systemString)
    {
        return invocation.AddObject(record.m_StringParameter);
    }
    if (parameter == common.animationEvent)
    {
        ScriptingObjectPtr object = NewScriptingObject(parameter);
        if (object == nullptr)
        {
            return false;
        }
        // The record is copied as one block right behind the object header, so the script class
        // must lay out its fields as the record does. An instance with less room gets no copy,
        // which keeps the write inside the object.
        const int32_t room = GetScriptingClassInstanceSize(parameter) - kScriptingObjectHeaderSize;
        if (room >= static_cast<int32_t>(sizeof(record)))
        {
            std::memcpy(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize, &record, sizeof(record));
        }
        return invocation.AddObject(object);
    }
    if (common.engineObject != nullptr && IsScriptingSubclassOf(parameter, common.engineObject))
    {
        ScriptingObjectPtr target = record.m_ObjectReferenceParameter;
        // A wrapper of another class than the parameter's would reach the method as a wrong type.
        const bool fits = target == nullptr || IsScriptingSubclassOf(GetScriptingObjectClass(target), parameter);
        // A mismatch still counts as a filled argument: the method is called with null instead of
        // being reported as uncallable.
        return invocation.AddObject(fits ? target : nullptr);
    }
    if (IsScriptingClassEnum(parameter))
    {
        // Sign-extended to 64 bits, so an enumeration of any width reads its value from the start.
        enumSlot = record.m_IntParameter;
        // The slot belongs to the caller, so its address stays valid until the invocation has run.
        // On a little-endian machine the value 3 is stored as 03 followed by seven zero bytes, and
        // a one-byte and an eight-byte enumeration both read 3.
        return invocation.AddStruct(&enumSlot);
    }
    return false;
}

// clang-format off
constexpr char kUncallableReceiver[] = "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.";

// clang-format on

void ReportUncallableReceiver(MonoBehaviour& behaviour, ScriptingMethodPtr method)
{
    const EngineString className = behaviour.GetScriptClassName();
    const EngineString message = FormatString(kUncallableReceiver, GetScriptingMethodName(method), className.c_str());
    ErrorStringObject(message.c_str(), behaviour.GetInstanceID());
}

// One receiver; the event's run-time fields are set for the call.
void CallReceiver(MonoBehaviour& behaviour, ScriptingMethodPtr method, const AnimationEvent& event)
{
    AnimationEventScriptRecord record{};
    ConvertAnimationEventToScript(event, record);

    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    int64_t enumSlot = 0;
    // A method without parameters is invoked with no argument. The parameter's type is asked for
    // only when the count is exactly 1, so index 0 exists.
    const int32_t parameters = GetScriptingMethodParamCount(method);
    if (parameters > 1 ||
        (parameters == 1 &&
         !AddEventArgument(invocation, GetScriptingClassFromType(GetScriptingMethodParamType(method, 0)), record,
                           enumSlot)))
    {
        ReportUncallableReceiver(behaviour, method);
        return;
    }

    // Taken before the call, since the behaviour may be gone afterwards; the check below compares
    // addresses and does not read through the reference until the ID still leads to the same
    // object.
    const InstanceID id = behaviour.GetInstanceID();
    ScriptingObjectPtr result = nullptr;
    {
        // The inner block ends the ban right after the invocation, so the coroutine starts under
        // the earlier setting.
        DisallowImmediateDestroyScope scope;
        result = invocation.Invoke();
    }
    if (result != nullptr && FindLoadedObject(id) == &behaviour)
    {
        behaviour.TryStartCoroutineWithResult(method, result);
    }
}
} // namespace

// Expects a freshly initialised record: the state sender and the two info structures are written
// only when the event carries them. A state sender takes precedence over clip info in choosing the
// source, yet clip info present beside it is still copied.
void ConvertAnimationEventToScript(const AnimationEvent& event, AnimationEventScriptRecord& record)
{
    record.m_Time = event.time;
    record.m_FunctionName = NewString(event.functionName);
    record.m_StringParameter = NewString(event.data);
    record.m_ObjectReferenceParameter = InstanceIDToScriptingWrapper(event.objectReferenceParameter.GetInstanceID());
    record.m_FloatParameter = event.floatParameter;
    record.m_IntParameter = event.intParameter;
    record.m_MessageOptions = event.messageOptions;
    if (event.stateSender != nullptr)
    {
        record.m_Source = kAnimationEventLegacy;
        record.m_StateSender = event.stateSender->GetOrCreateScriptObject();
    }
    else if (event.animatorClipInfo != nullptr)
    {
        record.m_Source = kAnimationEventAnimator;
    }
    else
    {
        record.m_Source = kAnimationEventNoSource;
    }
    if (event.animatorStateInfo != nullptr)
    {
        record.m_AnimatorStateInfo = *event.animatorStateInfo;
    }
    if (event.animatorClipInfo != nullptr)
    {
        const InstanceID clip = event.animatorClipInfo->m_ClipInstanceID;
        // A clip that is no longer loaded is passed on as ID 0, while its weight is kept.
        record.m_AnimatorClipInfo.m_ClipInstanceID = clip != 0 && FindLoadedObject(clip) != nullptr ? clip : 0;
        record.m_AnimatorClipInfo.m_Weight = event.animatorClipInfo->m_Weight;
    }
}

// False means the game object is missing or inactive and nothing was tried. True means the walk
// took place, even if no component had the method or the walk ended early.
bool FireAnimationEvent(const AnimationEvent& event, Vorla::Component& component, AnimationState* stateSender,
                        const AnimatorStateInfo* animatorStateInfo, const AnimatorClipInfo* animatorClipInfo)
{
    Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
    {
        return false;
    }
    // A receiver may destroy the clip that holds the event, so the walk fires a copy; the copy's
    // run-time fields are set only for each call.
    AnimationEvent fired = event;
    fired.stateSender = nullptr;
    fired.animatorStateInfo = nullptr;
    fired.animatorClipInfo = nullptr;
    const InstanceID gameObjectID = gameObject->GetInstanceID();
    // The count is read again each time: a receiver may add components.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vorla::Component* candidate = gameObject->GetComponentAtIndex(i);
        // The class ID check is what makes the static_cast below valid.
        if (candidate == nullptr || candidate->GetClassID() != kMonoBehaviourClassID)
        {
            continue;
        }
        auto& behaviour = static_cast<MonoBehaviour&>(*candidate);
        ScriptingMethodPtr method = behaviour.FindMethod(fired.functionName.c_str());
        // A behaviour without the method is passed over with no message.
        if (method == nullptr)
        {
            continue;
        }
        fired.stateSender = stateSender;
        fired.animatorStateInfo = animatorStateInfo;
        fired.animatorClipInfo = animatorClipInfo;
        CallReceiver(behaviour, method, fired);
        fired.stateSender = nullptr;
        fired.animatorStateInfo = nullptr;
        fired.animatorClipInfo = nullptr;
        // Must come before the loop condition, which reads the game object again; if the receiver
        // destroyed it, the remaining components are not visited.
        if (FindLoadedObject(gameObjectID) != gameObject)
        {
            break;
        }
    }
    return true;
}
