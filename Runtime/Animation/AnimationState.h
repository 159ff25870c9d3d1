#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

// One clip's playback inside a legacy animation component. As yet only its bond with its script
// object: scripts meet a state as the sender of the animation events it fires.
class AnimationState
{
public:
    AnimationState() = default;
    // Clears the script object's native address, so script code holding it sees a gone state, and
    // lets the object go.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // The state's VorlaEngine.AnimationState object: the one the handle still holds, else a new one
    // that carries this state's address. Null when the script side has no such class.
    ScriptingObjectPtr GetOrCreateScriptObject();

    ScriptingGCHandle GetScriptHandle() const { return m_ScriptObject.handle; }

private:
    // First: the wrapper rule stores the record's address, which must be the state's.
    ScriptingHandleRecord m_ScriptObject;
};
