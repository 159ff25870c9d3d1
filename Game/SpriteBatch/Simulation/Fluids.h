#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;
} // namespace VorlaEngine

namespace Game
{
// The scene's holder of the fluid blob that water pipes instantiate.
class Fluids : public VorlaEngine::MonoBehaviour
{
public:
    // The one instance, set by Awake; none while no scene carries the holder.
    static Fluids* Instance;

    // Set in the scene.
    VorlaEngine::GameObject* MetaballPrefab;

    void Awake() { Instance = this; }

    void Update() {}
};
} // namespace Game
