#pragma once

#include <cstdarg>

// The flat functions through which the application shell drives the engine: plain arguments, no
// engine types. Start-up failures print their text as "   %s\n" and end the process with status 1;
// a quit requested by script code ends it with status 0 after the frame that asked. Main thread.

// How the process ends; tests install their own to observe it. None restores std::exit.
using ProcessExitHook = void (*)(int status);
void SetProcessExitHook(ProcessExitHook hook);
void ExitProcess(int status);

// The data folder is the bundle's "Data" folder, the managed folder its "Managed" folder.
void VorlaStartEngineNoGraphics(const char* bundlePath);
void VorlaStartEngineGraphics();
void VorlaLoadFirstScene();
// One frame; afterwards, when script code asked to quit, the engine shuts down and the process ends.
void VorlaRunFrame();
void VorlaShutdown();

void VorlaSetFocus(bool focus);
void VorlaSetPaused(bool paused);
bool VorlaIsPaused();
// "OnApplicationPause" with true / false to every active game object.
void VorlaNotifyPausing();
void VorlaNotifyResuming();

// The shell's full-screen movie: the path (a URL, an absolute path, or a file of the data folder's raw
// files), the background colour, the control mode and the scaling mode, each 0 to 3.
using VorlaPlayMovieCallback = void (*)(const char* path, float red, float green, float blue, float alpha,
                                        unsigned controlMode, unsigned scalingMode);
using VorlaMovieCallback = void (*)();
void VorlaRegisterMovieCallbacks(VorlaPlayMovieCallback playMovie, VorlaMovieCallback willResign);
// Starts the registered movie; nothing without one.
void VorlaPlayFullScreenMovie(const char* path, float red, float green, float blue, float alpha, unsigned controlMode,
                              unsigned scalingMode);
void VorlaRunWillResignCallback();

// Mark a platform event pending; the next frame consumes it.
void VorlaADBannerClicked();
void VorlaADBannerLoaded();
void VorlaADInterstitialLoaded();
void VorlaMarkDisplayListChanged();
// The platform answered the pending request.
void VorlaMarkRequestAnswered();

// Game-controller input forwarded to the input manager; values out of its range are ignored there.
void VorlaSetJoystickAxis(int joystick, int axis, float value);
void VorlaSetJoystickButton(int keyCode, bool down);
// The key code of a key name, 0 when no key has it.
int VorlaKeyCodeForName(const char* name);

// Routes console text to the shell's console; the hook answers true when it took the line.
void VorlaSetLogCallback(bool (*callback)(int level, const char* format, va_list args));

// The application's target frame rate for the display link: 0 or less gives 30, above 60 gives 60.
int VorlaTargetFrameRate();

// Whether the player setting "targetIOSGraphics" allows a rendering interface (2 OpenGL ES 2, 3
// OpenGL ES 3, 4 Metal): the automatic setting -1 allows every one, any other setting those not above it.
bool VorlaIsRenderingAPIAllowed(int api);
