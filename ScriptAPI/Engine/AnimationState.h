#pragma once

#include "ScriptAPI/Engine/TrackedReference.h"

// VorlaEngine.AnimationState: a legacy animation state as the sender of the events it fires. Its
// address (m_Ptr) is the native state's, cleared when the state goes; it has no members of its own.
namespace VorlaEngine
{
class AnimationState : public TrackedReference
{
};
} // namespace VorlaEngine
