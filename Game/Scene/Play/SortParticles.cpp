/*
 * Moves the renderer of the object's own particle system to a named sorting layer as the component
 * awakes. The sorting order within that layer is left as it was, and child systems are not
 * touched.
 */
#include "Game/Scene/Play/SortParticles.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Renderer.h"

namespace Game::Scene
{
using VorlaEngine::Object;

void SortParticles::Construct(SortParticles* self)
{
    // The default layer, used unless another name is stored before Awake reads the field.
    self->LayerName = Managed::NewString(SceneNames::kSortParticlesDefaultLayer);
}

void SortParticles::Awake()
{
    auto* system = GetComponent<VorlaEngine::ParticleSystem>();
    // Without a particle system there is nothing to sort, and the renderer lookup below needs a
    // valid one to start from.
    if (!Object::op_Implicit(system))
    {
        return;
    }
    auto* renderer = system->GetComponent<VorlaEngine::Renderer>();
    if (Object::op_Implicit(renderer))
    {
        renderer->set_sortingLayerName(LayerName);
    }
}

namespace
{
using S = SortParticles;

Managed::Class* const s_SortParticles = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SortParticles")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Field<&S::LayerName>("LayerName")
                                            .Constructor<&S::Construct>()
                                            .Method<&S::Awake>("Awake", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game::Scene
