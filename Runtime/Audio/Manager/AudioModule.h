#pragma once

#include "Runtime/Modules/IAudio.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"

struct EngineLifecycleHooks;

// The engine's audio interface over the audio manager, and the script behaviours' audio services.
// Video textures and script filters answer nothing until their classes exist.
class AudioModule final : public IAudio, public ScriptAudioServices
{
public:
    void SetPause(bool pause) override;
    void SetPausedByPlayerLoop(bool paused) override;
    void FixedUpdate() override;
    void Update() override;

    void StopVideoTextures() override {}

    void UpdateVideoTextures() override {}

    void PauseVideoTextures() override {}

    void NotifyVideoTexturesFirst() override {}

    void NotifyVideoTexturesSecond() override {}

    // A new run-time clip that reads the download (a `WWW`); null when the download cannot be
    // played.
    AudioClip* CreateClipFromDownload(void* download, bool stream, bool keepCompressed, int audioType) override;
    bool IsStreamableURL(const char* url) override;

    void* GetOrCreateFilterDSP(void*) override { return nullptr; }

    void* CreateCustomFilter(MonoBehaviour&) override { return nullptr; }

    void DestroyCustomFilter(void*) override {}

    void* GetFilterDSP(void*) override { return nullptr; }

    int SetDSPBypass(void* dsp, bool bypass) override;
    void ApplySettings(int mode) override;

    // ScriptAudioServices
    void* GetExistingFilterDSP(void* filter) override { return GetFilterDSP(filter); }

    void ReleaseCustomFilter(void* filter) override { DestroyCustomFilter(filter); }

    void SetBypass(void* dsp, bool bypass) override { SetDSPBypass(dsp, bypass); }
};

// The module's life-cycle hooks: creation at engine initialisation, removal at shutdown.
void RegisterAudioModuleHooks(EngineLifecycleHooks& hooks);
void RegisterAudioClasses();
