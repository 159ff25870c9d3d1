#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class BoxCollider2D;
class Collider2D;
class Rigidbody2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// A physics object of the scene generation, as far as the touch controller needs it: its body and
// colliders, whether it rests on the ground, and the selection calls. SelectionEnd and Flick are
// virtual on the script side: a subclass's own method runs in place of the base's.
class PhysObject2 : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Rigidbody2D* Rigidbody;
    VorlaEngine::Collider2D* Collider;
    VorlaEngine::BoxCollider2D* BoxCollider;
    bool IsGrounded;

    // Makes `po` the aiming target's selected object.
    void SelectionStart(PhysObject2* po);
    // Dispatch to the script side's override, or the base body (nothing yet).
    void SelectionEnd();
    void Flick();
    void LateSelectionEnd();

    void BaseSelectionEnd() {}

    void BaseFlick() {}
};
} // namespace Game::Scene
