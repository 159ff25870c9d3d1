#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
// A reference to another object, set on the prefab or by AddReference.
class ObjRef : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::GameObject* Reference;

    void AddReference(VorlaEngine::GameObject* go) { Reference = go; }
};
} // namespace Game::Scene
