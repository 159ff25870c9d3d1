/*
 * Writes a tone to a WAV file for each clip, builds a native clip over it and returns its script
 * wrapper. Array goes through Make, so its clips are recorded by id and path as well. The
 * destructor deletes the clips still loaded before it removes their files.
 */
#include "Game/Scene/tests/SceneClips.h"

#include "Platform/Managed/Objects.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/AudioClip.h"

#include <cstdio>

namespace SceneTesting
{
SceneClips::~SceneClips()
{
    // The harness may have unloaded them with the test's objects already.
    for (const InstanceID id : m_Native)
    {
        if (Object* clip = FindLoadedObject(id))
        {
            DeleteObjectNow(clip);
        }
    }
    for (const std::string& path : m_Paths)
    {
        std::remove(path.c_str());
    }
}

VorlaEngine::AudioClip* SceneClips::Make(const std::string& name, float seconds)
{
    const int32_t rate = 22050;
    // Numbered by the clips made so far, so two clips of the same name still get separate files.
    const std::string file = "scene-clip-" + std::to_string(m_Native.size()) + ".wav";
    const std::string path = SoundTestFiles::WriteFile(
        file.c_str(), SoundTestFiles::WavBytes(SoundTestFiles::Tone(int32_t(seconds * float(rate))), rate));
    m_Paths.push_back(path);
    auto* clip = static_cast<::AudioClip*>(CreateObjectByClassID(::AudioClip::kClassID, 0, kMemBaseObject));
    // The object is created empty, so its resource, channels, frequency and length are filled in
    // before AfterLoad runs. By default that is 2 seconds at 22050, or 44100 samples.
    clip->m_Resource = SoundTestFiles::Resource(path);
    clip->m_Channels = 1;
    clip->m_Frequency = rate;
    clip->m_Length = seconds;
    clip->AfterLoad(kAfterLoadFromFile);
    clip->SetName(name.c_str());
    m_Native.push_back(clip->GetInstanceID());
    return reinterpret_cast<VorlaEngine::AudioClip*>(GetOrCreateScriptingWrapper(clip));
}

Managed::ArrayOf<VorlaEngine::AudioClip*>* SceneClips::Array(std::initializer_list<const char*> names)
{
    auto* clips = reinterpret_cast<Managed::ArrayOf<VorlaEngine::AudioClip*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::AudioClip>(), int32_t(names.size())));
    int32_t i = 0;
    for (const char* name : names)
    {
        (*clips)[i++] = Make(name);
    }
    return clips;
}
} // namespace SceneTesting
