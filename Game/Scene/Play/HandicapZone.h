#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class PhysObject2;

// A touch-friendly area on the handicap layer that stands for a physics object: a press inside it
// picks the object as if it had been pressed.
class HandicapZone : public VorlaEngine::MonoBehaviour
{
public:
    PhysObject2* po2;
    // The renderer the zone competes with; null to take the physics object's.
    VorlaEngine::SpriteRenderer* Renderer;
    VorlaEngine::SpriteRenderer* SpriteRenderer;

    // The zone around `around`; none is made yet, so touch picks the object itself.
    static HandicapZone* Create(VorlaEngine::Transform* around);
};
} // namespace Game::Scene
