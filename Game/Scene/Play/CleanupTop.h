#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Collider2D;
}

namespace Game::Scene
{
// The zone above the level: a bubble carrying something up goes with its load, and a body that
// floats up without gravity goes; anything thrown up with gravity may cross and fall back.
class CleanupTop : public VorlaEngine::MonoBehaviour
{
public:
    // Centred this far above the play area's top, this tall, three play areas wide.
    static constexpr float kAbove = 256.0f;
    static constexpr float kHeight = 128.0f;

    Managed::String* strDD;

    static void Construct(CleanupTop* self);

    void Start();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* collider);
};
} // namespace Game::Scene
