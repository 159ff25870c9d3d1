#pragma once

#include "Runtime/Modules/IAudio.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"

struct EngineLifecycleHooks;

// The engine's audio interface over the audio manager, and the script behaviours' audio services.
class AudioModule final : public IAudio
{
public:
    void SetPause(bool pause) override;
    void SetPausedByPlayerLoop(bool paused) override;
    void FixedUpdate() override;
    void Update() override;

    // Each walks every live video texture.
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    void NotifyVideoTexturesFirst() override;
    void NotifyVideoTexturesSecond() override;

    // A new run-time clip that reads the download (a `WWW`); null when the download cannot be
    // played.
    AudioClip* CreateClipFromDownload(void* download, bool stream, bool keepCompressed, int audioType) override;
    bool IsStreamableURL(const char* url) override;

    // Script filters (`AudioCustomFilter`), passed as opaque pointers.
    void* GetOrCreateFilterDSP(void* customFilter) override;
    void* CreateCustomFilter(MonoBehaviour& behaviour) override;
    void DestroyCustomFilter(void* customFilter) override;
    // Without creating the unit.
    void* GetFilterDSP(void* customFilter) override;
    // A script unit's filter also takes the component's enabled state for its mixing thread.
    int SetDSPBypass(void* dsp, bool bypass) override;
    void ApplySettings(int mode) override;

    // The script behaviours' face of the same operations: there the plain getter creates.
    class ScriptServices final : public ScriptAudioServices
    {
    public:
        explicit ScriptServices(AudioModule& module)
            : m_Module(module)
        {
        }

        void* GetFilterDSP(void* filter) override { return m_Module.GetOrCreateFilterDSP(filter); }

        void* CreateCustomFilter(MonoBehaviour& behaviour) override { return m_Module.CreateCustomFilter(behaviour); }

        void ReleaseCustomFilter(void* filter) override { m_Module.DestroyCustomFilter(filter); }

        void* GetExistingFilterDSP(void* filter) override { return m_Module.GetFilterDSP(filter); }

        void SetBypass(void* dsp, bool bypass) override { m_Module.SetDSPBypass(dsp, bypass); }

    private:
        AudioModule& m_Module;
    };

    ScriptAudioServices& GetScriptServices() { return m_ScriptServices; }

private:
    ScriptServices m_ScriptServices{*this};
};

// The module's life-cycle hooks: creation at engine initialisation, removal at shutdown.
void RegisterAudioModuleHooks(EngineLifecycleHooks& hooks);
void RegisterAudioClasses();
