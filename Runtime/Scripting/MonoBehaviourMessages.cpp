// Engine messages, the change-interest mask and the GUI pass of script behaviours.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// The event type of an event that a GUI call used.
constexpr int32_t kEventTypeUsed = 12;

const char* NameOrEmpty(ScriptingClassPtr klass)
{
    return klass != nullptr ? GetScriptingClassName(klass) : "";
}

// The managed object a message hands over as the method's one argument. False when the method
// must not be called.
bool AddMessageArgument(ScriptingInvocation& invocation, int32_t kind, const MessageData& data, InstanceID context)
{
    const MonoBehaviourServices& services = GetMonoBehaviourServices();
    switch (kind)
    {
        case 0:
            return true;
        case kMessageParamInt:
            invocation.AddInt(data.GetInt());
            return true;
        case kMessageParamBool:
            invocation.AddBoolean(data.GetInt() != 0);
            return true;
        case kMessageParamFloat:
            invocation.AddFloat(data.GetFloat());
            return true;
        case kMessageParamScriptObject:
        {
            ScriptingObjectPtr object = data.scriptObject;
            ScriptingTypePtr paramType = GetScriptingMethodParamType(invocation.method, 0);
            ScriptingClassPtr expected = paramType != nullptr ? GetScriptingClassFromType(paramType) : nullptr;
            ScriptingClassPtr actual = object != nullptr ? GetScriptingObjectClass(object) : nullptr;
            // A mismatch is reported and the call dropped, so the method isn't run with an object
            // its parameter can't hold. A null object, or a parameter whose class can't be
            // determined, skips the test and is passed on.
            if (expected != nullptr && actual != nullptr && !IsScriptingSubclassOf(actual, expected))
            {
                ReportMessage(FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                           GetScriptingMethodName(invocation.method), NameOrEmpty(expected),
                                           NameOrEmpty(actual))
                                  .c_str(),
                              0, "", __LINE__, kReportError, context);
                return false;
            }
            invocation.AddObject(object);
            return true;
        }
        // Without the physics module the method is still called, with null for the collision.
        case kMessageParamCollision:
            invocation.AddObject(
                services.physics != nullptr ? services.physics->ConvertCollision(data.GetPointer<void>()) : nullptr);
            return true;
        case kMessageParamCollision2D:
            invocation.AddObject(services.physics2D != nullptr
                                     ? services.physics2D->ConvertCollision(data.GetPointer<void>())
                                     : nullptr);
            return true;
        // Any other kind is taken as an engine object: the message's pointer is read as Object and
        // passed as its managed wrapper. A kind that carries different data needs a case of its
        // own above.
        default:
            invocation.AddObject(GetOrCreateScriptingWrapper(data.GetPointer<Object>()));
            return true;
    }
}

// The method-table slot of a message by name; -1 when no such message is registered.
int32_t MessageSlot(const char* name)
{
    const int32_t id = GetMessageHandlerTable().GetMessageID(name);
    // Messages follow the kScriptMethodCount fixed slots, so id 5 is slot kScriptMethodCount + 5.
    // The test for a negative id matters: -1 would otherwise land on kScriptMethodCount - 1, a
    // fixed slot that looks valid.
    return id < 0 ? -1 : kScriptMethodCount + id;
}
} // namespace

bool MonoBehaviour::HandlesMessage(int32_t messageIndex) const
{
    return GetInstance() != nullptr && messageIndex >= 0 && GetMethod(kScriptMethodCount + messageIndex) != nullptr;
}

void MonoBehaviour::HandleMessage(int32_t messageIndex, MessageData& data)
{
    if (IsStateMachineAssetWithoutCallbacks() || GetInstance() == nullptr || messageIndex < 0)
    {
        return;
    }
    ScriptingMethodPtr method = GetMethod(kScriptMethodCount + messageIndex);
    if (method == nullptr)
    {
        return;
    }
    const MessageIdentifier* message = GetMessageHandlerTable().GetMessageByID(messageIndex);
    // A disabled behaviour misses only the messages registered with this option; the others still
    // reach it.
    if (!GetEnabled() && message != nullptr && (message->options & MessageIdentifier::kDontSendToDisabled) != 0)
    {
        return;
    }
    // Taken before the call, since the script may destroy the behaviour and the check afterwards
    // needs the id.
    const InstanceID id = GetInstanceID();
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = id;
    // The registered message's parameter type wins over the type in the data, which counts only
    // when the index has no registration.
    const int32_t kind = message != nullptr ? message->parameterClassID : data.typeID;
    if (!AddMessageArgument(invocation, kind, data, id))
    {
        return;
    }
    // A message method may leave out its parameter.
    invocation.AdjustArgumentCount();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // Compares addresses without reading through `this`, so the test also works when the script
    // has destroyed the behaviour. Only a behaviour that is still loaded may go on to start a
    // coroutine from the result.
    if (exception == nullptr && result != nullptr && FindLoadedObject(id) == this)
    {
        TryStartCoroutine(result, method);
    }
}

// A bit is set when the script class has a method of its message group: OnCollisionEnter and
// OnAnimatorMove together give 2 | 64 = 66. OnCollisionStay has a bit of its own, while the three
// 2D collision messages share 256. No instance gives 0.
uint32_t MonoBehaviour::GetChangeInterestMask() const
{
    if (GetInstance() == nullptr)
    {
        return 0;
    }
    auto has = [this](const char* name)
    {
        const int32_t slot = MessageSlot(name);
        // A message that isn't registered has slot -1 and sets no bit.
        return slot >= 0 && GetMethod(slot) != nullptr;
    };
    uint32_t mask = 0;
    if (has("OnCollisionStay"))
    {
        mask |= 1u;
    }
    if (has("OnCollisionEnter") || has("OnCollisionExit"))
    {
        mask |= 2u;
    }
    if (has("OnWillRenderObject"))
    {
        mask |= 16u;
    }
    if (has("OnAnimatorMove"))
    {
        mask |= 64u;
    }
    if (has("OnAnimatorIK"))
    {
        mask |= 128u;
    }
    if (has("OnCollisionEnter2D") || has("OnCollisionExit2D") || has("OnCollisionStay2D"))
    {
        mask |= 256u;
    }
    return mask;
}

bool MonoBehaviour::DoGUI(int32_t layoutType, int32_t skinMode)
{
    ScriptGUIServices* gui = GetMonoBehaviourServices().gui;
    ScriptingMethodPtr onGUI = GetMethod(kMethodGUI);
    if (GetInstance() == nullptr || onGUI == nullptr || gui == nullptr)
    {
        return false;
    }
    const InstanceID id = GetInstanceID();
    // Script code may run in here and destroy the behaviour, so a false result ends the pass
    // before any GUI state is opened.
    if (!EnsureStarted())
    {
        return false;
    }
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    // The native clip stack and the OnGUI state open before the managed begin call; the normal
    // path closes them in reverse order, managed end first.
    gui->BeginClipStack();
    if (m_ObjectGUIState == nullptr)
    {
        m_ObjectGUIState = gui->CreateObjectState();
    }
    gui->BeginOnGUI(m_ObjectGUIState);

    // Arguments skinMode, instanceID, useGUILayout.
    ScriptingInvocation begin(common.beginGUI);
    begin.AddInt(skinMode);
    begin.AddInt(id);
    begin.AddInt(layoutType);
    begin.objectInstanceIDContextForException = id;
    if (begin.method != nullptr)
    {
        begin.Invoke();
    }

    // From here on the behaviour may be gone: nothing below reads through `this`.
    ScriptingInvocationNoArgs call(onGUI);
    call.object = GetInstance();
    call.objectInstanceIDContextForException = id;
    // Logging waits: EndGUIFromException must see the exception first, and one that it handles is
    // not logged here.
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception != nullptr)
    {
        // GUIUtility.EndGUIFromException answers whether the GUI layer handled the exception.
        ScriptingInvocation end("VorlaEngine.dll", "VorlaEngine", "GUIUtility", "EndGUIFromException");
        end.AddObject(exception);
        end.objectInstanceIDContextForException = id;
        // When the managed method is not found, the exception counts as unhandled and is logged
        // below.
        const bool handled = end.method != nullptr && end.InvokeBoolean();
        // An OnGUI cut short by an exception may leave clips it had pushed, so this path clears
        // the stack instead of using the normal end.
        gui->ClearClipStack();
        gui->EndOnGUI();
        if (!handled)
        {
            LogScriptingException(exception, id, "");
            return false;
        }
    }
    else
    {
        ScriptingInvocation end(common.endGUI);
        end.AddInt(layoutType);
        end.objectInstanceIDContextForException = id;
        if (end.method != nullptr)
        {
            end.Invoke();
        }
        gui->EndOnGUI();
        gui->EndClipStack();
    }
    // Also reached after a handled exception; an unhandled one has returned false above, whatever
    // the event's type.
    return gui->GetCurrentEventType() == kEventTypeUsed;
}
