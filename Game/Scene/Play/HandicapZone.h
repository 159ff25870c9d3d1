#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Collider2D;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
class PhysObject2;

// An enlarged, invisible touch target on its own child object (layer 25) for a small or thin
// object: a press inside it picks the object as if the object itself had been pressed.
class HandicapZone : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr int32_t kLayer = 25;
    static constexpr float kSpace = 96.0f;

    PhysObject2* po2;
    // The sprite of a parent that is not a physics object.
    VorlaEngine::SpriteRenderer* Renderer;
    // How much larger than the object the zone is, in each dimension.
    float HandicapSpace;
    VorlaEngine::Collider2D* Collider;

    static void Construct(HandicapZone* self);

    // A zone child of `parent`: around its box for a physics object with one, otherwise around its
    // collider's world bounds (none: a zone of HandicapSpace x HandicapSpace); null for no parent.
    static HandicapZone* Create(VorlaEngine::Transform* parent);

    void Awake();
    // The zone takes touches exactly while its physics object can be grabbed.
    void Update();

    // The sprite the zone stands for: Renderer when set, otherwise the physics object's.
    VorlaEngine::SpriteRenderer* get_SpriteRenderer();
};
} // namespace Game::Scene
