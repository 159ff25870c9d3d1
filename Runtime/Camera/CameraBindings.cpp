// The internal calls of VorlaEngine.Screen, VorlaEngine.Cursor and the matrix calls of
// VorlaEngine.GL over the screen manager, the matrix stacks and the current device.
#include "Runtime/Camera/MatrixStack.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <cstring>

namespace
{
// Before the screen manager exists (and after it is gone) the getters answer zeros and the setters
// do nothing, so early script code cannot reach a null manager.
template <class Result, class Call>
Result WithScreen(Call call, Result fallback = Result())
{
    // The manager is looked up on every call and not kept, so a binding follows the manager's
    // creation and removal during the program's life.
    ScreenManager* screen = GetScreenManagerPtr();
    // A caller that passes no fallback gets a value-initialised result: 0 for the sizes, 0.0f for
    // the dpi, false for the full-screen flag and an empty vector for the resolution list.
    return screen != nullptr ? call(*screen) : fallback;
}

// The form for calls without a result. A request made while there is no manager is dropped, not
// queued, so a script that sets something too early has to set it again.
template <class Call>
void WithScreenDo(Call call)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        call(*screen);
    }
}

ScriptingArrayPtr Screen_get_resolutions()
{
    // Result cannot be deduced from the lambda, so it is named at each call. The list is returned
    // by value and this local copy stays alive until the memcpy below has read it.
    const std::vector<Resolution> resolutions =
        WithScreen<std::vector<Resolution>>([](ScreenManager& screen) { return screen.GetResolutions(); });
    ScriptingClassPtr resolutionClass = GetScriptingManager().GetCommonClasses().resolution;
    // A class library without the record type cannot hold the answer.
    if (resolutionClass == nullptr)
    {
        return nullptr;
    }
    // The element size given here is the native record's size, the same one used for the element
    // address and the copy below; all three have to agree.
    ScriptingArrayPtr array =
        NewScriptingArray(resolutionClass, int32_t(sizeof(Resolution)), int32_t(resolutions.size()));
    // An empty list has no element 0 to take the address of, so the copy is skipped and the script
    // receives an array of length zero, not null.
    if (!resolutions.empty())
    {
        // One block copy fills the array, so Resolution must stay trivially copyable and keep the
        // field order and sizes of the managed record. A field added on one side only would shift
        // the entries after the first.
        std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(Resolution)), resolutions.data(),
                    resolutions.size() * sizeof(Resolution));
    }
    return array;
}

Resolution Screen_get_currentResolution()
{
    return WithScreen<Resolution>([](ScreenManager& screen) { return screen.GetCurrentResolution(); });
}

void Screen_SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t preferredRefreshRate)
{
    // The lambda captures the parameters by reference, which holds because WithScreenDo runs it
    // before returning. The bool goes on as the integer 1 or 0.
    WithScreenDo([&](ScreenManager& screen)
                 { screen.RequestResolution(width, height, fullScreen ? 1 : 0, preferredRefreshRate); });
}

int32_t Screen_get_width()
{
    return WithScreen<int32_t>([](ScreenManager& screen) { return screen.GetWidth(); });
}

int32_t Screen_get_height()
{
    return WithScreen<int32_t>([](ScreenManager& screen) { return screen.GetHeight(); });
}

float Screen_get_dpi()
{
    return WithScreen<float>([](ScreenManager& screen) { return screen.GetDPI(); });
}

bool Screen_get_fullScreen()
{
    return WithScreen<bool>([](ScreenManager& screen) { return screen.GetFullscreen(); });
}

void Screen_set_autorotateToPortrait(bool enabled)
{
    // The four autorotation setters differ only in the constant that picks the orientation; each
    // changes its own orientation's permission through the same manager call.
    WithScreenDo([&](ScreenManager& screen) { screen.SetAutorotation(kAutorotateToPortrait, enabled); });
}

void Screen_set_autorotateToPortraitUpsideDown(bool enabled)
{
    WithScreenDo([&](ScreenManager& screen) { screen.SetAutorotation(kAutorotateToPortraitUpsideDown, enabled); });
}

void Screen_set_autorotateToLandscapeLeft(bool enabled)
{
    WithScreenDo([&](ScreenManager& screen) { screen.SetAutorotation(kAutorotateToLandscapeLeft, enabled); });
}

void Screen_set_autorotateToLandscapeRight(bool enabled)
{
    WithScreenDo([&](ScreenManager& screen) { screen.SetAutorotation(kAutorotateToLandscapeRight, enabled); });
}

void Screen_set_orientation(int32_t orientation)
{
    // The script's integer goes on unchanged and without a range test here, as the cursor lock
    // state does further down.
    WithScreenDo([&](ScreenManager& screen) { screen.RequestOrientation(orientation); });
}

void Cursor_set_visible(bool visible)
{
    WithScreenDo([&](ScreenManager& screen) { screen.SetShowCursor(visible); });
}

void Cursor_set_lockState(int32_t state)
{
    WithScreenDo([&](ScreenManager& screen) { screen.SetCursorLockState(state); });
}

void GL_PushMatrix()
{
    // Unlike the calls above, the two matrix calls do not go through the screen manager, so they
    // run whether or not it exists. A script has to pair each push with a pop.
    PushDeviceMatrices();
}

void GL_PopMatrix()
{
    PopDeviceMatrices();
}

// These objects are built during static initialisation and tie a managed name to a native
// function. The text has to match the managed declaration exactly, and a changed parameter list
// must be changed on both sides.
InternalCallRegistration s_ScreenResolutions("VorlaEngine.Screen::get_resolutions", &Screen_get_resolutions);
InternalCallRegistration s_ScreenCurrentResolution("VorlaEngine.Screen::get_currentResolution",
                                                   &Screen_get_currentResolution);
InternalCallRegistration s_ScreenSetResolution("VorlaEngine.Screen::SetResolution", &Screen_SetResolution);
InternalCallRegistration s_ScreenWidth("VorlaEngine.Screen::get_width", &Screen_get_width);
InternalCallRegistration s_ScreenHeight("VorlaEngine.Screen::get_height", &Screen_get_height);
InternalCallRegistration s_ScreenDpi("VorlaEngine.Screen::get_dpi", &Screen_get_dpi);
InternalCallRegistration s_ScreenFullScreen("VorlaEngine.Screen::get_fullScreen", &Screen_get_fullScreen);
InternalCallRegistration s_ScreenPortrait("VorlaEngine.Screen::set_autorotateToPortrait",
                                          &Screen_set_autorotateToPortrait);
InternalCallRegistration s_ScreenPortraitUpsideDown("VorlaEngine.Screen::set_autorotateToPortraitUpsideDown",
                                                    &Screen_set_autorotateToPortraitUpsideDown);
InternalCallRegistration s_ScreenLandscapeLeft("VorlaEngine.Screen::set_autorotateToLandscapeLeft",
                                               &Screen_set_autorotateToLandscapeLeft);
InternalCallRegistration s_ScreenLandscapeRight("VorlaEngine.Screen::set_autorotateToLandscapeRight",
                                                &Screen_set_autorotateToLandscapeRight);
InternalCallRegistration s_ScreenOrientation("VorlaEngine.Screen::set_orientation", &Screen_set_orientation);
InternalCallRegistration s_CursorVisible("VorlaEngine.Cursor::set_visible", &Cursor_set_visible);
InternalCallRegistration s_CursorLockState("VorlaEngine.Cursor::set_lockState", &Cursor_set_lockState);
InternalCallRegistration s_GLPushMatrix("VorlaEngine.GL::PushMatrix", &GL_PushMatrix);
InternalCallRegistration s_GLPopMatrix("VorlaEngine.GL::PopMatrix", &GL_PopMatrix);
} // namespace
