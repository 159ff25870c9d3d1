#pragma once

// SDL's entry points as the kit's SDL sources call them; included by those sources only, so SDL's
// headers and flags stay inside the kit.
#include <SDL.h>

#include <cstdint>
#include <string>

namespace VorlaKit
{
struct SdlLibrary
{
    decltype(&::SDL_SetHint) setHint;
    decltype(&::SDL_InitSubSystem) initSubSystem;
    decltype(&::SDL_QuitSubSystem) quitSubSystem;
    decltype(&::SDL_GetError) getError;
    decltype(&::SDL_GL_SetAttribute) glSetAttribute;
    decltype(&::SDL_CreateWindow) createWindow;
    decltype(&::SDL_DestroyWindow) destroyWindow;
    decltype(&::SDL_GL_CreateContext) glCreateContext;
    decltype(&::SDL_GL_DeleteContext) glDeleteContext;
    decltype(&::SDL_GL_MakeCurrent) glMakeCurrent;
    decltype(&::SDL_GL_SetSwapInterval) glSetSwapInterval;
    decltype(&::SDL_GL_GetDrawableSize) glGetDrawableSize;
    decltype(&::SDL_GL_SwapWindow) glSwapWindow;
    decltype(&::SDL_GL_GetProcAddress) glGetProcAddress;
    decltype(&::SDL_EnableScreenSaver) enableScreenSaver;
    decltype(&::SDL_DisableScreenSaver) disableScreenSaver;
    decltype(&::SDL_ShowCursor) showCursor;
    decltype(&::SDL_SetRelativeMouseMode) setRelativeMouseMode;
    decltype(&::SDL_PollEvent) pollEvent;
    decltype(&::SDL_PushEvent) pushEvent;
    decltype(&::SDL_StartTextInput) startTextInput;
    // The game controllers.
    decltype(&::SDL_PumpEvents) pumpEvents;
    decltype(&::SDL_PeepEvents) peepEvents;
    decltype(&::SDL_NumJoysticks) numJoysticks;
    decltype(&::SDL_IsGameController) isGameController;
    decltype(&::SDL_JoystickGetDeviceInstanceID) joystickGetDeviceInstanceID;
    decltype(&::SDL_GameControllerOpen) gameControllerOpen;
    decltype(&::SDL_GameControllerClose) gameControllerClose;
    decltype(&::SDL_GameControllerGetAttached) gameControllerGetAttached;
    decltype(&::SDL_GameControllerGetJoystick) gameControllerGetJoystick;
    decltype(&::SDL_JoystickInstanceID) joystickInstanceID;
    decltype(&::SDL_GameControllerHasAxis) gameControllerHasAxis;
    decltype(&::SDL_GameControllerGetAxis) gameControllerGetAxis;
    decltype(&::SDL_GameControllerGetButton) gameControllerGetButton;
    // Virtual controllers, for tests.
    decltype(&::SDL_JoystickAttachVirtualEx) joystickAttachVirtualEx;
    decltype(&::SDL_JoystickDetachVirtual) joystickDetachVirtual;
    decltype(&::SDL_JoystickOpen) joystickOpen;
    decltype(&::SDL_JoystickClose) joystickClose;
    decltype(&::SDL_JoystickSetVirtualAxis) joystickSetVirtualAxis;
    decltype(&::SDL_JoystickSetVirtualButton) joystickSetVirtualButton;
};

// Loaded on first use, once. Linking SDL would load it and the forty libraries behind it (sound
// servers, X11, Wayland, codecs) into every process, headless ones included, before main. Null, with
// the reason in `error`, when the library or one of its entry points is missing.
const SdlLibrary* LoadSdlLibrary(std::string& error);

// Only valid once LoadSdlLibrary answered the library.
const SdlLibrary& Sdl();

// The window's event pump hands the controllers' button presses it takes off SDL's queue here.
void NoteControllerButtonDown(SDL_JoystickID joystick, uint8_t button);
} // namespace VorlaKit
