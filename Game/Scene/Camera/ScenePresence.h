#pragma once

#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/Object.h"

namespace Game::Scene
{
// The scene's objects are assumed present: a missing or destroyed one raises the null-reference
// error that ends the behaviour's message or coroutine.
template <class T>
T* Present(T* object)
{
    if (!VorlaEngine::Object::op_Implicit(object))
    {
        Managed::RaiseNullReference();
    }
    return object;
}
} // namespace Game::Scene
