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

VorlaEngine::AudioSource* SoundManager::CreateLooped(Managed::String* sound, float volumeMod, float pitchMod)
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
    return source;
}

VorlaEngine::AudioSource* SoundManager::PlayLooped(Managed::String* sound, float volumeMod, float pitchMod)
{
    VorlaEngine::AudioSource* source = CreateLooped(sound, volumeMod, pitchMod);
    if (source != nullptr)
    {
        source->Play();
    }
    return source;
}

void SoundManager::PlayExisting(VorlaEngine::AudioSource* source, float volumeMod)
{
    if (!VorlaEngine::Object::op_Implicit(source))
    {
        return;
    }
    const float volume = VorlaEngine::Object::op_Implicit(Instance) ? Instance->SoundVolume : 1.0f;
    source->set_volume(volume * volumeMod);
    source->Stop();
    source->Play();
}

void SoundManager::PlayOnce(Managed::String* sound, float volumeMod)
{
    ++OnceCount;
    if (sound == nullptr)
    {
        return;
    }
    VorlaEngine::Transform* own = get_transform();
    VorlaEngine::AudioSource* source = nullptr;
    if (VorlaEngine::Transform* child = own->Find(sound); VorlaEngine::Object::op_Implicit(child))
    {
        source = child->get_gameObject()->GetComponent<VorlaEngine::AudioSource>();
    }
    if (!VorlaEngine::Object::op_Implicit(source))
    {
        auto* holder =
            reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
        VorlaEngine::GameObject::Construct(holder, sound);
        holder->get_transform()->set_parent(own);
        source = holder->AddComponent<VorlaEngine::AudioSource>();
        if (source == nullptr)
        {
            return;
        }
        source->set_playOnAwake(false);
        source->set_outputAudioMixerGroup(AudioMixerGroup);
    }
    source->set_volume(SoundVolume * volumeMod);
    source->Play();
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
                                           .Method<&S::CreateLooped>("CreateLooped")
                                           .Method<&S::PlayLooped>("PlayLooped")
                                           .Method<&S::PlayExisting>("PlayExisting")
                                           .Method<&S::PlayOnce>("PlayOnce")
                                           .Constructor<&S::Construct>()
                                           .Register();
} // namespace
} // namespace Game::Scene
