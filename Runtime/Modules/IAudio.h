#pragma once

class AudioClip;
class MonoBehaviour;

// The audio module's interface as the player loop, the level loader and script behaviours use it.
// Filters and sound units are the module's own records, passed through as opaque pointers.
class IAudio
{
public:
    virtual ~IAudio() = default;

    virtual void SetPause(bool pause) = 0;
    // True for any player-loop state other than running.
    virtual void SetPausedByPlayerLoop(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual void NotifyVideoTexturesFirst() = 0;
    virtual void NotifyVideoTexturesSecond() = 0;
    // Null when the download does not make a clip.
    virtual AudioClip* CreateClipFromDownload(void* download, bool stream, bool keepCompressed, int audioType) = 0;
    virtual bool IsStreamableURL(const char* url) = 0;
    virtual void* GetOrCreateFilterDSP(void* customFilter) = 0;
    virtual void* CreateCustomFilter(MonoBehaviour& behaviour) = 0;
    // Null is allowed.
    virtual void DestroyCustomFilter(void* customFilter) = 0;
    // Never creates a unit.
    virtual void* GetFilterDSP(void* customFilter) = 0;
    // The kit's result of setting the unit's bypass.
    virtual int SetDSPBypass(void* dsp, bool bypass) = 0;
    virtual void ApplySettings(int mode) = 0;
};
