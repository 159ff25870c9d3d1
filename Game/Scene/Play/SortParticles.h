#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// Puts this object's particle system's renderer on the sorting layer LayerName.
class SortParticles : public VorlaEngine::MonoBehaviour
{
public:
    Managed::String* LayerName;

    static void Construct(SortParticles* self);
    void Awake();
};
} // namespace Game::Scene
