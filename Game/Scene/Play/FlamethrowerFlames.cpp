/*
 * Burns explosive objects that stay inside a flame's trigger. The work is done in OnTriggerStay2D,
 * which finds the LevelObject2 behind the collider, filters it, lowers its HP by the elapsed time
 * and tints its sprite to match. No state carries over between calls, since testObj is looked up
 * anew for each contact.
 */
#include "Game/Scene/Play/FlamethrowerFlames.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>

namespace Game::Scene
{
using VorlaEngine::Object;

void FlamethrowerFlames::OnTriggerStay2D(VorlaEngine::Collider2D* other)
{
    if (LevelLoader::LevelCurrent == nullptr || !Object::op_Implicit(other))
    {
        return;
    }
    // The object may sit below the collider in the hierarchy, so the children are searched first
    // and the collider's own object after that.
    testObj = other->GetComponentInChildren<LevelObject2>();
    if (!Object::op_Implicit(testObj))
    {
        testObj = other->GetComponent<LevelObject2>();
    }
    // The layer is read from the object found, which need not be the one that holds the collider.
    if (!Object::op_Implicit(testObj) || !testObj->IsExplosive ||
        testObj->get_gameObject()->get_layer() != kExplosiveLayer || testObj->HP <= 0.0f ||
        Object::op_Implicit(testObj->GetComponent<HateBot2>()))
    {
        return;
    }
    // The floor at zero keeps the tint weights below from going negative, and the HP test above
    // then ignores the object.
    testObj->HP = std::max(testObj->HP - BurnHPPerSecond * VorlaEngine::Time::get_deltaTime(), 0.0f);
    if (Object::op_Implicit(testObj->Renderer))
    {
        const VorlaEngine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
        const VorlaEngine::Color red(1.0f, 0.0f, 0.0f, 1.0f);
        // White fades to red with lost HP: 0.5 gives (1, 0.5, 0.5).
        testObj->Renderer->set_color(white * testObj->HP + red * (1.0f - testObj->HP));
    }
}

namespace
{
using F = FlamethrowerFlames;

Managed::Class* const s_FlamethrowerFlames =
    Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "FlamethrowerFlames")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&F::BurnHPPerSecond>("BurnHPPerSecond")
        .Field<&F::testObj>("testObj", Managed::kFieldPrivate)
        .Method<&F::Start>("Start", Managed::kMethodPrivate)
        .Method<&F::Update>("Update", Managed::kMethodPrivate)
        .Method<&F::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
