#include "Game/Scene/Services/SoundManager.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene
{
SoundManager* SoundManager::Instance = nullptr;

void SoundManager::Construct(SoundManager* self)
{
    self->SoundVolume = 1.0f;
}

void SoundManager::Awake()
{
    Instance = this;
}

VorlaEngine::AudioSource* SoundManager::PlayLooped(Managed::String* sound, float volumeMod, float pitchMod)
{
    if (sound == nullptr)
    {
        return nullptr;
    }
    auto* holder =
        reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
    VorlaEngine::GameObject::Construct(holder, sound);
    holder->get_transform()->set_parent(get_transform());
    auto* source = holder->AddComponent<VorlaEngine::AudioSource>();
    if (source == nullptr)
    {
        return nullptr;
    }
    source->set_loop(true);
    source->set_volume(SoundVolume * volumeMod);
    source->set_pitch(pitchMod);
    source->Play();
    return source;
}

namespace
{
using S = SoundManager;

const GameStaticsReset s_Reset([] { S::Instance = nullptr; });

Managed::Class* const s_SoundManager = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SoundManager")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .StaticField<S*>("Instance", &S::Instance)
                                           .Field<&S::SoundVolume>("SoundVolume")
                                           .Field<&S::AudioMixerGroup>("AudioMixerGroup")
                                           .Method<&S::Awake>("Awake", Managed::kMethodPrivate)
                                           .Method<&S::PlayLooped>("PlayLooped")
                                           .Constructor<&S::Construct>()
                                           .Register();
} // namespace
} // namespace Game::Scene
