/*
 * Assigns a sorting layer and order to particle renderers once, when the component starts. Start
 * picks either the object's own particle system or those found through the hierarchy and runs the
 * same placing step on each, so systems added later keep their own settings.
 */
#include "Game/Scene/Play/SetParticleLayer.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"

namespace Game::Scene
{
void SetParticleLayer::Construct(SetParticleLayer* self)
{
    // Only a starting value: a name stored in the field before Start runs is the one applied.
    self->LayerName = Managed::NewString(SceneNames::kParticleSortingLayer);
}

void SetParticleLayer::Start()
{
    const auto place = [this](VorlaEngine::ParticleSystem* system)
    {
        // A missing system leads to a null renderer, so the single test below covers both cases
        // and the system is skipped.
        auto* renderer =
            VorlaEngine::Object::op_Implicit(system) ? system->GetComponent<VorlaEngine::Renderer>() : nullptr;
        if (!VorlaEngine::Object::op_Implicit(renderer))
        {
            return;
        }
        renderer->set_sortingLayerName(LayerName);
        // The + 1 is there because the integer range leaves out its upper bound: orders run from 0
        // to 9998. The draw is made per renderer, so systems under one parent can get different
        // orders.
        renderer->set_sortingOrder(RandomizeOrderInLayer ? VorlaEngine::Random::Range(0, kHighestRandomOrder + 1)
                                                         : OrderInLayer);
    };
    if (AllChildren)
    {
        Managed::ArrayOf<VorlaEngine::ParticleSystem*>* systems =
            GetComponentsInChildren<VorlaEngine::ParticleSystem>();
        for (int32_t i = 0; i < systems->Length(); ++i)
        {
            place((*systems)[i]);
        }
    }
    else
    {
        place(GetComponent<VorlaEngine::ParticleSystem>());
    }
}

namespace
{
using S = SetParticleLayer;

Managed::Class* const s_SetParticleLayer = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SetParticleLayer")
                                               .Parent<VorlaEngine::MonoBehaviour>()
                                               .Field<&S::LayerName>("LayerName")
                                               .Field<&S::OrderInLayer>("OrderInLayer")
                                               .Field<&S::RandomizeOrderInLayer>("RandomizeOrderInLayer")
                                               .Field<&S::AllChildren>("AllChildren")
                                               .Constructor<&S::Construct>()
                                               .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                               .Register();
} // namespace
} // namespace Game::Scene
