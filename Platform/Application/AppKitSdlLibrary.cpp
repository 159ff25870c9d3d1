/*
 * Opens the SDL2 shared library at run time and fills one table of function pointers that the
 * kit's SDL code calls through. LoadSdlLibrary runs the load once per process and gives later
 * callers the same outcome, success or failure. Sdl() hands out the table without any check, so a
 * successful LoadSdlLibrary has to come first.
 */
#include "Platform/Application/AppKitSdlLibrary.h"

#include "Runtime/Core/Utilities/SystemLibrary.h"

#include <mutex>

namespace VorlaKit
{
namespace
{
// Zero-initialised, so every pointer is null until LoadSdlOnce fills it in.
SdlLibrary gSdl{};
// Stays null unless the whole table was resolved; this, not gSdl's contents, tells whether SDL can
// be used.
const SdlLibrary* gLoadedSdl = nullptr;
// Written inside the one load and only read afterwards, so a later caller still learns why it
// failed.
std::string gSdlLoadError;
std::once_flag gSdlOnce;

// Either sets gLoadedSdl or leaves a reason in gSdlLoadError, never both.
void LoadSdlOnce()
{
    SystemLibrary library;
    std::string reason;
    if (!library.Open("libSDL2-2.0.so.0", reason))
    {
        gSdlLoadError = "SDL2 could not be loaded: " + reason;
        return;
    }
    // Each name must match the field it fills, as the field's type comes from that same SDL
    // function. A new entry point needs a field in SdlLibrary and a line here; without the line
    // its pointer stays null and the check below does not notice.
    library.Resolve("SDL_SetHint", gSdl.setHint);
    library.Resolve("SDL_InitSubSystem", gSdl.initSubSystem);
    library.Resolve("SDL_QuitSubSystem", gSdl.quitSubSystem);
    library.Resolve("SDL_GetError", gSdl.getError);
    library.Resolve("SDL_GL_SetAttribute", gSdl.glSetAttribute);
    library.Resolve("SDL_CreateWindow", gSdl.createWindow);
    library.Resolve("SDL_DestroyWindow", gSdl.destroyWindow);
    library.Resolve("SDL_GL_CreateContext", gSdl.glCreateContext);
    library.Resolve("SDL_GL_DeleteContext", gSdl.glDeleteContext);
    library.Resolve("SDL_GL_MakeCurrent", gSdl.glMakeCurrent);
    library.Resolve("SDL_GL_SetSwapInterval", gSdl.glSetSwapInterval);
    library.Resolve("SDL_GL_GetDrawableSize", gSdl.glGetDrawableSize);
    library.Resolve("SDL_GL_SwapWindow", gSdl.glSwapWindow);
    library.Resolve("SDL_GL_GetProcAddress", gSdl.glGetProcAddress);
    library.Resolve("SDL_EnableScreenSaver", gSdl.enableScreenSaver);
    library.Resolve("SDL_DisableScreenSaver", gSdl.disableScreenSaver);
    library.Resolve("SDL_ShowCursor", gSdl.showCursor);
    library.Resolve("SDL_SetRelativeMouseMode", gSdl.setRelativeMouseMode);
    library.Resolve("SDL_PollEvent", gSdl.pollEvent);
    library.Resolve("SDL_PushEvent", gSdl.pushEvent);
    library.Resolve("SDL_StartTextInput", gSdl.startTextInput);
    library.Resolve("SDL_PumpEvents", gSdl.pumpEvents);
    library.Resolve("SDL_PeepEvents", gSdl.peepEvents);
    library.Resolve("SDL_NumJoysticks", gSdl.numJoysticks);
    library.Resolve("SDL_IsGameController", gSdl.isGameController);
    library.Resolve("SDL_JoystickGetDeviceInstanceID", gSdl.joystickGetDeviceInstanceID);
    library.Resolve("SDL_GameControllerOpen", gSdl.gameControllerOpen);
    library.Resolve("SDL_GameControllerClose", gSdl.gameControllerClose);
    library.Resolve("SDL_GameControllerGetAttached", gSdl.gameControllerGetAttached);
    library.Resolve("SDL_GameControllerGetJoystick", gSdl.gameControllerGetJoystick);
    library.Resolve("SDL_JoystickInstanceID", gSdl.joystickInstanceID);
    library.Resolve("SDL_GameControllerHasAxis", gSdl.gameControllerHasAxis);
    library.Resolve("SDL_GameControllerGetAxis", gSdl.gameControllerGetAxis);
    library.Resolve("SDL_GameControllerGetButton", gSdl.gameControllerGetButton);
    library.Resolve("SDL_JoystickAttachVirtualEx", gSdl.joystickAttachVirtualEx);
    library.Resolve("SDL_JoystickDetachVirtual", gSdl.joystickDetachVirtual);
    library.Resolve("SDL_JoystickOpen", gSdl.joystickOpen);
    library.Resolve("SDL_JoystickClose", gSdl.joystickClose);
    library.Resolve("SDL_JoystickSetVirtualAxis", gSdl.joystickSetVirtualAxis);
    library.Resolve("SDL_JoystickSetVirtualButton", gSdl.joystickSetVirtualButton);
    // Missing names are looked at once, after all the lookups. Even one fails the load, so callers
    // need no null test per function.
    if (!library.Missing().empty())
    {
        gSdlLoadError = "SDL2 lacks " + library.Missing();
        return;
    }
    // Set last, when the table is complete.
    gLoadedSdl = &gSdl;
}
} // namespace

const SdlLibrary* LoadSdlLibrary(std::string& error)
{
    // Threads that arrive during the load wait here until it is done. A failed load also counts as
    // done and is not tried again.
    std::call_once(gSdlOnce, &LoadSdlOnce);
    // `error` is left as it was when the library is loaded.
    if (gLoadedSdl == nullptr)
    {
        error = gSdlLoadError;
    }
    return gLoadedSdl;
}

const SdlLibrary& Sdl()
{
    return gSdl;
}
} // namespace VorlaKit
