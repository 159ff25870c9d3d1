#include "Game/Scene/Services/VoiceManager.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"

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

void VoiceManager::Play(Game::VocalsType type, VorlaEngine::AudioSource* source, bool canInterrupt, bool oneShot,
                        float volumeMod)
{
    VoiceManager* manager = Instance;
    if (!VorlaEngine::Object::op_Implicit(manager))
    {
        return;
    }
    if (!VorlaEngine::Object::op_Implicit(source))
    {
        source = manager->GetComponent<VorlaEngine::AudioSource>();
    }
    if (VorlaEngine::Object::op_Implicit(source) && !oneShot && !canInterrupt && source->get_isPlaying())
    {
        return;
    }
    ++manager->CryCount;
    manager->LastCry = type;
    if (!VorlaEngine::Object::op_Implicit(source))
    {
        return;
    }
    source->set_volume(manager->VoiceVolume * volumeMod);
    if (!oneShot)
    {
        source->Stop();
        source->Play();
    }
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
                                           .Method<&M::Play>("Play")
                                           .Register();
} // namespace
} // namespace Game::Scene
