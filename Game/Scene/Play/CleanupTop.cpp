/*
 * Removes what floats out above the play area and leaves alone what will fall back. Start places
 * the zone and gives it its trigger; OnTriggerEnter2D then treats bubbles first, together with
 * their passengers, and judges everything else by its rigidbody. Passengers and floating objects
 * go through CleanupBottom::Kill, so critters and bombs end here as they do at the lower edges.
 */
#include "Game/Scene/Play/CleanupTop.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Bubble2.h"
#include "Game/Scene/Play/CleanupBottom.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void CleanupTop::Construct(CleanupTop* self)
{
    // The same tag that CleanupBottom ignores, so an exempt object is exempt at every edge.
    self->strDD = Managed::NewString(SceneNames::kCleanupIgnoredTag);
}

void CleanupTop::Start()
{
    get_transform()->set_position(VorlaEngine::Vector3(CamMobile::Width * 0.5f, CamMobile::Height + kAbove, 1.0f));
    if (auto* box = get_gameObject()->AddComponent<VorlaEngine::BoxCollider2D>())
    {
        box->set_isTrigger(true);
        // Three widths centred on the middle of the play area reach one full width past each side,
        // which also catches things that drift out at a slant.
        box->set_size(VorlaEngine::Vector2(3.0f * CamMobile::Width, kHeight));
    }
}

void CleanupTop::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider))
    {
        return;
    }
    VorlaEngine::GameObject* go = collider->get_gameObject();
    if (Managed::StringEquals(go->get_tag(), strDD))
    {
        return;
    }
    if (Bubble2* bubble = go->GetComponent<Bubble2>(); Object::op_Implicit(bubble))
    {
        // The passenger is a separate object and needs its own removal. The bubble is destroyed
        // directly, not popped through Bubble2::Kill, which would set the passenger falling again.
        if (Object::op_Implicit(bubble->Carrying))
        {
            CleanupBottom::Kill(bubble->Carrying->get_gameObject());
        }
        Object::Destroy(bubble->get_gameObject());
        return;
    }
    VorlaEngine::Rigidbody2D* body = go->GetComponentInChildren<VorlaEngine::Rigidbody2D>();
    if (!Object::op_Implicit(body))
    {
        body = go->GetComponentInParent<VorlaEngine::Rigidbody2D>();
    }
    // Only a weightless body that is still rising is lost for good. One thrown up under gravity
    // comes down again, so it is spared, as is a weightless one moving down or sideways.
    if (Object::op_Implicit(body) && body->get_gravityScale() == 0.0f && body->get_velocity().y > 0.0f)
    {
        CleanupBottom::Kill(go);
    }
}

namespace
{
using C = CleanupTop;

Managed::Class* const s_CleanupTop = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CleanupTop")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&C::strDD>("strDD", Managed::kFieldPrivate)
                                         .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                         .Method<&C::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                         .Constructor<&C::Construct>()
                                         .Register();
} // namespace
} // namespace Game::Scene
