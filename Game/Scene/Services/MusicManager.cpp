#include "Game/Scene/Services/MusicManager.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/AudioMixer.h"

namespace Game::Scene
{
MusicManager* MusicManager::Instance = nullptr;

void MusicManager::Construct(MusicManager* self)
{
    self->MusicVolume = 1.0f;
}

void MusicManager::Awake()
{
    Instance = this;
}

namespace
{
using M = MusicManager;

const GameStaticsReset s_Reset([] { M::Instance = nullptr; });

Managed::Class* const s_MusicManager = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "MusicManager")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .StaticField<M*>("Instance", &M::Instance)
                                           .Field<&M::AudioMixerGroup>("AudioMixerGroup")
                                           .Field<&M::MusicVolume>("MusicVolume")
                                           .Constructor<&M::Construct>()
                                           .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
