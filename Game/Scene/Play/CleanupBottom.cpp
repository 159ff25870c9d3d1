/*
 * Builds the trigger strips around the play area and disposes of what enters them.
 * OnTriggerEnter2D sends plain objects straight to Kill and those with particle systems through
 * ParticleEmbargo, which calls Kill once the particles are gone. Kill is static and keeps no
 * state, so CleanupTop uses it too and both zones remove things by the same rules. Start must run
 * before anything can be caught, as it sizes the strips and creates the upper zone.
 */
#include "Game/Scene/Play/CleanupBottom.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Bomb2.h"
#include "Game/Scene/Play/CleanupTop.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;

void CleanupBottom::Construct(CleanupBottom* self)
{
    self->Depth = 256.0f;
    self->BottomOffset = 256.0f;
    self->SideOffset = 512.0f;
    self->strDD = Managed::NewString(SceneNames::kCleanupIgnoredTag);
}

void CleanupBottom::Start()
{
    // Collider offsets are relative to this object. At the world origin they can be written
    // directly in play area coordinates, from 0 to w and 0 to h.
    get_transform()->set_position(VorlaEngine::Vector3(0.0f, 0.0f, 0.0f));
    const float w = CamMobile::Width;
    const float h = CamMobile::Height;
    const float d = Depth;
    // With w 1000, h 768 and the default distances, the floor strip is 1000 + 512 + 1024 = 2536
    // wide, from x -768 to 1768, with its upper edge at y -256. The side strips share its outer
    // ends and reach down to 384 - 800 = -416, so they overlap it and leave no gap at the corners.
    const Vector2 sizes[] = {{w + 2.0f * d + 2.0f * SideOffset, d}, {d, kSideHeight}, {d, kSideHeight}};
    const Vector2 offsets[] = {{w * 0.5f, -BottomOffset - d * 0.5f},
                               {-SideOffset - d * 0.5f, h * 0.5f},
                               {w + SideOffset + d * 0.5f, h * 0.5f}};
    Managed::ArrayOf<VorlaEngine::BoxCollider2D*>* strips = GetComponents<VorlaEngine::BoxCollider2D>();
    for (int32_t i = 0; i < 3; ++i)
    {
        // Colliders already on the object are reused and only the missing ones added: with one
        // present, two are created.
        VorlaEngine::BoxCollider2D* strip = strips != nullptr && i < strips->Length()
                                                ? (*strips)[i]
                                                : get_gameObject()->AddComponent<VorlaEngine::BoxCollider2D>();
        strip->set_isTrigger(true);
        strip->set_size(sizes[i]);
        strip->set_offset(offsets[i]);
    }
    auto* top =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(top, Managed::NewString(SceneNames::kCleanupTopName));
    // Only the parent is set here; CleanupTop places itself and adds its own trigger in its Start.
    top->get_transform()->set_parent(get_transform());
    top->AddComponent<CleanupTop>();
}

void CleanupBottom::Kill(VorlaEngine::GameObject* go)
{
    if (!Object::op_Implicit(go))
    {
        return;
    }
    // The collider that touched the strip may sit on any part of a critter, so the search widens
    // from the object itself to its parents and then its children.
    Critter2* critter = go->GetComponent<Critter2>();
    if (!Object::op_Implicit(critter))
    {
        critter = go->GetComponentInParent<Critter2>();
    }
    if (!Object::op_Implicit(critter))
    {
        critter = go->GetComponentInChildren<Critter2>();
    }
    if (Object::op_Implicit(critter))
    {
        critter->Kill(Game::DeathType::Fell);
    }
    // A time bomb belongs to its pool: destroyed, it would leave the pool short and its fuse in the
    // count, so the shared tick would never pause.
    Bomb2* bomb = go->GetComponent<Bomb2>();
    if (!Object::op_Implicit(bomb))
    {
        bomb = go->GetComponentInParent<Bomb2>();
    }
    if (Object::op_Implicit(bomb))
    {
        // The same bomb can arrive more than once, through two strips or two colliders. One that
        // is already inactive is not put out again, and in either case it is not destroyed.
        if (bomb->get_gameObject()->get_activeInHierarchy())
        {
            bomb->PutOut();
        }
        return;
    }
    Object::Destroy(go);
}

void CleanupBottom::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (!Object::op_Implicit(collider))
    {
        return;
    }
    VorlaEngine::GameObject* go = collider->get_gameObject();
    // Objects with this tag pass through the strips untouched, whatever they carry.
    if (Managed::StringEquals(go->get_tag(), strDD))
    {
        return;
    }
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* emitters =
        go->GetComponentsInChildren<VorlaEngine::ParticleSystem>();
    // Having a particle system is enough to take this path, even with no particle alive. Such an
    // object goes at least one frame later than a plain one.
    if (emitters != nullptr && emitters->Length() > 0)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(ParticleEmbargo(emitters, go).ToObject()));
        return;
    }
    Kill(go);
}

// Holds back the whole of Kill, so a critter that trails particles also dies only when the wait is
// over.
Managed::Coroutine CleanupBottom::ParticleEmbargo(Managed::ArrayOf<VorlaEngine::ParticleSystem*>* emitters,
                                                  VorlaEngine::GameObject* go)
{
    // Emission has to stop first: an emitter that kept producing particles would keep the wait
    // below from ever ending.
    for (int32_t i = 0; i < emitters->Length(); ++i)
    {
        if (Object::op_Implicit((*emitters)[i]))
        {
            (*emitters)[i]->set_enableEmission(false);
        }
    }
    for (;;)
    {
        bool live = false;
        for (int32_t i = 0; i < emitters->Length(); ++i)
        {
            VorlaEngine::ParticleSystem* system = (*emitters)[i];
            // A system destroyed during the wait counts as finished, so its stale entry cannot
            // stall the loop.
            live = live || (Object::op_Implicit(system) && system->get_particleCount() > 0);
        }
        if (!live)
        {
            break;
        }
        co_yield nullptr;
    }
    co_yield nullptr;
    // The object may have been destroyed while this waited, for instance by a second wait started
    // from another strip. Then nothing is left to do.
    if (Object::op_Implicit(go))
    {
        Kill(go);
    }
}

namespace
{
using C = CleanupBottom;

Managed::Class* const s_CleanupBottom = Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "CleanupBottom")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&C::Depth>("Depth")
                                            .Field<&C::BottomOffset>("BottomOffset")
                                            .Field<&C::SideOffset>("SideOffset")
                                            .Field<&C::strDD>("strDD", Managed::kFieldPrivate)
                                            .Method<&C::Start>("Start", Managed::kMethodPrivate)
                                            .Method<&C::Update>("Update", Managed::kMethodPrivate)
                                            .Method<&C::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                            .Method<&C::Kill>("Kill")
                                            .Constructor<&C::Construct>()
                                            .Register();
} // namespace
} // namespace Game::Scene
