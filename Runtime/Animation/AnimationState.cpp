#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <cstddef>
#include <cstring>

AnimationState::~AnimationState()
{
    if (m_ScriptObject.handle == 0)
    {
        return;
    }
    if (ScriptingObjectPtr object = GetScriptingGCHandleTarget(m_ScriptObject.handle))
    {
        void* none = nullptr;
        std::memcpy(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize, &none, sizeof(none));
    }
    FreeScriptingGCHandle(m_ScriptObject.handle);
    m_ScriptObject.handle = 0;
}

ScriptingObjectPtr AnimationState::GetOrCreateScriptObject()
{
    static_assert(offsetof(AnimationState, m_ScriptObject) == 0, "the handle is the state's first field");
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().animationState;
    if (klass == nullptr)
    {
        return nullptr;
    }
    return GetOrCreateHandleWrapper(&m_ScriptObject, klass);
}
