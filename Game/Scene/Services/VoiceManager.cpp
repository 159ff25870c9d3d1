#include "Game/Scene/Services/VoiceManager.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/AudioMixer.h"

namespace Game::Scene
{
VoiceManager* VoiceManager::Instance = nullptr;

void VoiceManager::Construct(VoiceManager* self)
{
    self->VoiceVolume = 1.0f;
}

void VoiceManager::Awake()
{
    Instance = this;
}

namespace
{
using M = VoiceManager;

const GameStaticsReset s_Reset([] { M::Instance = nullptr; });

Managed::Class* const s_VoiceManager = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "VoiceManager")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .StaticField<M*>("Instance", &M::Instance)
                                           .Field<&M::AudioMixerGroup>("AudioMixerGroup")
                                           .Field<&M::VoiceVolume>("VoiceVolume")
                                           .Constructor<&M::Construct>()
                                           .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
                                           .Register();
} // namespace
} // namespace Game::Scene
