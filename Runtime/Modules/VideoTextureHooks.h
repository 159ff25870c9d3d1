#pragma once

// The walks over every live video texture that the audio module's per-frame, level-load, quit and
// notification hooks run. The texture classes install them when they load; until then (a program
// without textures) the hooks do nothing.
struct VideoTextureHooks
{
    void (*update)() = nullptr;
    void (*pause)() = nullptr;
    void (*stop)() = nullptr;
    void (*notifyFirst)() = nullptr;
    void (*notifySecond)() = nullptr;
};

inline VideoTextureHooks& GetVideoTextureHooks()
{
    static VideoTextureHooks hooks;
    return hooks;
}

inline void RunVideoTextureHook(void (*hook)())
{
    if (hook != nullptr)
    {
        hook();
    }
}
