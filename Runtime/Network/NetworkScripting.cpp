// The script part of the network views: a script observed by a view packs and reads its own state.
// Apart from the network module so that it does not need the scripting bridge; it installs itself
// through a start-up callback.
#include "Runtime/Network/NetworkScripting.h"

#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <cstddef>

namespace
{
// VorlaEngine.NetworkMessageInfo as the scripts lay it out: the engine's record, field for field.
struct ScriptNetworkMessageInfo
{
    double timeStamp;
    int32_t sender;
    NetworkViewID viewID;
};

static_assert(sizeof(ScriptNetworkMessageInfo) == 24 && offsetof(ScriptNetworkMessageInfo, viewID) == 12,
              "the script-side message info is 24 bytes with the view id at 12");

ScriptingClassPtr BitStreamClass()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().bitStream : nullptr;
}

// Clears the stream's packer when the call ends, also when it ends in an exception.
class PackerScope
{
public:
    PackerScope(ScriptingObjectPtr stream, StatePacker& packer)
        : m_Stream(stream)
    {
        *FirstFieldOf(m_Stream) = &packer;
    }

    ~PackerScope() { *FirstFieldOf(m_Stream) = nullptr; }

    PackerScope(const PackerScope&) = delete;
    PackerScope& operator=(const PackerScope&) = delete;

private:
    ScriptingObjectPtr m_Stream;
};
} // namespace

bool SerializeScriptNetworkState(NetworkView&, Vorla::Component& script, StatePacker& packer,
                                 const NetworkMessageInfo& info)
{
    if (!script.IsDerivedFrom(MonoBehaviour::kClassID))
    {
        return false;
    }
    auto& behaviour = static_cast<MonoBehaviour&>(script);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingMethodPtr method = instance != nullptr ? behaviour.GetMethod(kMethodSerializeNetView) : nullptr;
    ScriptingClassPtr streamClass = BitStreamClass();
    if (method == nullptr || streamClass == nullptr)
    {
        return false;
    }
    ScriptingObjectPtr stream = NewScriptingObject(streamClass);
    if (stream == nullptr)
    {
        return false;
    }

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    invocation.AddObject(stream);
    ScriptNetworkMessageInfo scriptInfo{info.timeStamp, info.sender, info.viewID};
    if (GetScriptingMethodParamCount(method) == 2)
    {
        invocation.AddStruct(&scriptInfo);
    }
    ScriptingExceptionPtr exception = nullptr;
    {
        PackerScope scope(stream, packer);
        invocation.Invoke(&exception);
    }
    if (exception != nullptr)
    {
        LogScriptingException(exception, behaviour.GetInstanceID(), nullptr);
    }
    return true;
}

StatePacker* GetBitStreamPacker(ScriptingObjectPtr stream)
{
    if (stream == nullptr || GetScriptingObjectClass(stream) != BitStreamClass())
    {
        return nullptr;
    }
    return static_cast<StatePacker*>(*FirstFieldOf(stream));
}

namespace
{
void InstallNetworkScripting()
{
    NetworkView::SetScriptSerializer(&SerializeScriptNetworkState);
}

void RemoveNetworkScripting()
{
    if (NetworkView::GetScriptSerializer() == &SerializeScriptNetworkState)
    {
        NetworkView::SetScriptSerializer(nullptr);
    }
}

const RegisterInitCallbacksOnLoad g_NetworkScriptingCallbacks(&InstallNetworkScripting, &RemoveNetworkScripting, 1);
} // namespace
