#include "Runtime/Platform/GameCenter/GameCenterCallbacks.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
ScriptingClassPtr PlatformClass()
{
    return GetScriptingManager().GetCommonClasses().gameCenterPlatform;
}

bool MayCallScripts(const char* method)
{
    if (!CurrentThreadIsMainThread())
    {
        LogToConsole("GameCenter: answer %s dropped: script code runs on the main thread only\n", method);
        return false;
    }
    return PlatformClass() != nullptr;
}

ScriptingArrayPtr NewRecordArray(ScriptingClassPtr recordClass, int32_t length)
{
    if (recordClass == nullptr || length < 0)
    {
        return nullptr;
    }
    return NewScriptingArray(recordClass, static_cast<int32_t>(GetScriptingValueSize(recordClass)), length);
}
} // namespace

void InvokeGameCenterCallback(const char* method)
{
    if (MayCallScripts(method))
    {
        ScriptingInvocation invocation(PlatformClass(), method);
        invocation.Invoke();
    }
}

void InvokeGameCenterCallback(const char* method, int32_t argument)
{
    if (MayCallScripts(method))
    {
        ScriptingInvocation invocation(PlatformClass(), method);
        invocation.AddInt(argument);
        invocation.Invoke();
    }
}

void InvokeGameCenterCallback(const char* method, ScriptingArrayPtr array)
{
    if (MayCallScripts(method))
    {
        ScriptingInvocation invocation(PlatformClass(), method);
        invocation.AddArray(array);
        invocation.Invoke();
    }
}

ScriptingArrayPtr NewGameCenterAchievementArray(int32_t length)
{
    return NewRecordArray(GetScriptingManager().GetCommonClasses().gcAchievementData, length);
}

ScriptingArrayPtr NewGameCenterScoreArray(int32_t length)
{
    return NewRecordArray(GetScriptingManager().GetCommonClasses().gcScoreData, length);
}
