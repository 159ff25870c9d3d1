/*
 * Multiplies the object's local scale by the camera's size multiplier on waking. LevelObject2
 * looks for this component when it places a modern record and then leaves the local scale alone,
 * since writing the record's scale would wipe out this result.
 */
#include "Game/Scene/Play/InstantScale.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
void InstantScale::Awake()
{
    VorlaEngine::Transform* transform = get_transform();
    transform->set_localScale(transform->get_localScale() * CamMobile::get_SizeMultiplier());
}

namespace
{
using I = InstantScale;

Managed::Class* const s_InstantScale = Managed::ClassBuilder<I>(kGameImage, "Game.Scene", "InstantScale")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Method<&I::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&I::Start>("Start", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
