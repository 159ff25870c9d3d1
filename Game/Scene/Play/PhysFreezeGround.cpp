/*
 * Looks up the PhysObject2 on its own game object once at wake-up and keeps it in Physobj, a
 * managed field registered beside the component's empty callbacks.
 */
#include "Game/Scene/Play/PhysFreezeGround.h"

#include "Game/Scene/Play/PhysObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Collision2D.h"

namespace Game::Scene
{
void PhysFreezeGround::Awake()
{
    // Physobj is null when the object carries no PhysObject2, so readers need to check it.
    Physobj = GetComponent<PhysObject2>();
}

namespace
{
using F = PhysFreezeGround;

Managed::Class* const s_PhysFreezeGround =
    Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "PhysFreezeGround")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&F::Physobj>("Physobj")
        .Method<&F::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&F::Update>("Update", Managed::kMethodPrivate)
        .Method<&F::OnCollisionEnter2D>("OnCollisionEnter2D", Managed::kMethodPrivate)
        .Method<&F::ReportCollisionInfo>("ReportCollisionInfo")
        .Register();
} // namespace
} // namespace Game::Scene
