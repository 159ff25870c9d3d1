#pragma once

#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace Game::Scene
{
// Puts the particle renderers of its object (or of its whole hierarchy) on a sorting layer, at a
// fixed or a random order.
class SetParticleLayer : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kHighestRandomOrder = 9998;

    Managed::String* LayerName;
    int32_t OrderInLayer;
    bool RandomizeOrderInLayer;
    bool AllChildren;

    static void Construct(SetParticleLayer* self);
    void Start();
};
} // namespace Game::Scene
