/*
 * On waking, switches two sprite renderers by the state the level loader reports: one goes off
 * during play, the boss's logo goes on in the level editor.
 */
#include "Game/Scene/Play/HateBotPosFixer.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"

namespace Game::Scene
{
void HateBotPosFixer::Awake()
{
    if (LevelLoader::CheckState(this) == ObjectState::Ingame && VorlaEngine::Object::op_Implicit(Renderer))
    {
        Renderer->set_enabled(false);
    }
    HateBot2* boss = GetComponent<HateBot2>();
    // The boss may be missing from this object, and then nothing is switched on. The null test
    // stands first because the later ones read through the pointer.
    if (boss != nullptr && LevelLoader::CheckState(boss) == ObjectState::LevelEditor &&
        VorlaEngine::Object::op_Implicit(boss->HateLogoRenderer))
    {
        boss->HateLogoRenderer->set_enabled(true);
    }
}

namespace
{
Managed::Class* const s_HateBotPosFixer =
    Managed::ClassBuilder<HateBotPosFixer>(kGameImage, "Game.Scene", "HateBotPosFixer")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&HateBotPosFixer::Renderer>("Renderer")
        .Method<&HateBotPosFixer::Awake>("Awake", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
