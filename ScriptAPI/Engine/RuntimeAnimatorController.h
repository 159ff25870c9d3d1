#pragma once

#include "ScriptAPI/Engine/Object.h"

// VorlaEngine.RuntimeAnimatorController: an animator's controller asset as scripts hold it. Scripts
// only pass it around; it has no members of its own.
namespace VorlaEngine
{
class RuntimeAnimatorController : public Object
{
};
} // namespace VorlaEngine
