#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class BoxCollider2D;
class Collider2D;
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
class PhysObject2;

// The ground strip under a physics object: a thin trigger that counts what it touches and, after
// ConfirmGroundingTime seconds of contact (added up over short touches), marks its object grounded.
// The first physics step without contacts makes the object airborne again.
class PhysGround : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::BoxCollider2D* Collider;
    PhysObject2* Parent;
    Managed::List<VorlaEngine::Collider2D*>* CollidingWith;
    bool TrackColliders;
    Managed::ArrayOf<VorlaEngine::GameObject*>* Colliding;
    float ConfirmGroundingTime;
    float confirmTimer;
    Managed::String* strDropTop;

    static void Construct(PhysGround* self);
    void Awake();
    void FixedUpdate();
    void OnTriggerEnter2D(VorlaEngine::Collider2D* c);
    void OnTriggerStay2D(VorlaEngine::Collider2D* c);
    void OnTriggerExit2D(VorlaEngine::Collider2D* c);
    // Switches the strip off for ConfirmGroundingTime seconds and forgets its contacts.
    void RegisterFlick();
    void UpdateCollidingWidth();

private:
    void Contact(VorlaEngine::Collider2D* c);
    void LoseContact(VorlaEngine::Collider2D* c);
    Managed::Coroutine registerFlick();
};
} // namespace Game::Scene
