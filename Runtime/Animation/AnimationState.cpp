/*
 * Ties a state's lifetime to its clip's list and its script object: the object is fetched or made
 * on demand through the handle record, and destruction unlinks the state, then cuts the object
 * loose.
 */
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <cassert>
#include <cstring>

AnimationState::AnimationState()
{
    // Copying is deleted, so this address holds for the state's whole life.
    m_ClipLink.owner = this;
}

AnimationState::~AnimationState()
{
    // A state destroyed without Cleanup still leaves its clip's list whole.
    AnimationClip::StateLink& link = m_ClipLink.link;
    link.prev->next = link.next;
    link.next->prev = link.prev;
    ReleaseScriptObject();
}

void AnimationState::ReleaseScriptObject()
{
    if (m_ScriptObject.handle == 0)
    {
        return;
    }
    // A nonzero handle may have no target left; the handle still has to be freed.
    if (ScriptingObjectPtr object = GetScriptingGCHandleTarget(m_ScriptObject.handle))
    {
        void* none = nullptr;
        // Must precede the free, as the object is reached through the handle.
        std::memcpy(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize, &none, sizeof(none));
    }
    FreeScriptingGCHandle(m_ScriptObject.handle);
    // Zero makes a repeated call return early instead of freeing twice.
    m_ScriptObject.handle = 0;
}

ScriptingObjectPtr AnimationState::GetOrCreateScriptObject()
{
    // The wrapper rule stores the record's address, which must be the state's.
    assert(static_cast<void*>(&m_ScriptObject) == static_cast<void*>(this));
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().animationState;
    if (klass == nullptr)
    {
        return nullptr;
    }
    return GetOrCreateHandleWrapper(&m_ScriptObject, klass);
}
