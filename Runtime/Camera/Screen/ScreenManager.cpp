/*
 * Keeps the engine's picture of the screen in one global manager and supplies neutral base
 * behaviour for the operations that a platform subclass can override. Resolution changes take two
 * steps: a request is only stored, and a later apply call fills its unset fields from the current
 * state and hands it to the immediate setter. Orientation works through a mask of allowed
 * rotations plus one requested value, both seeded from the player settings at initialization. A
 * platform factory has to be installed before initialization, because it is consulted only there.
 */
#include "Runtime/Camera/Screen/ScreenManager.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Textures/SparseTexture.h"

#include <cassert>
#include <cmath>
#include <memory>

namespace
{
ScreenManagerFactory g_ScreenManagerFactory = nullptr;
LowerResBlitTextureFactory g_LowerResBlitTextureFactory = nullptr;
// Hidden, not saved, not editable, never unloaded.
constexpr HideFlags kMadeBlitTextureHideFlags = 61;
std::unique_ptr<ScreenManager> g_ScreenManager;

// Converting a negative or NaN float to unsigned is undefined: such sizes become 0, and sizes past
// the int32 range stop at its top.
int32_t RoundedScreenSide(float value)
{
    const float rounded = value + 0.5f;
    // Negating the comparison also catches NaN, for which every ordered comparison is false. A
    // width of -0.3 becomes 0.2 here, passes, and truncates to 0.
    if (!(rounded >= 0.0f))
    {
        return 0;
    }
    // 2147483520 is the largest float below 2^31, so the conversions that follow stay inside the
    // int32 range.
    if (rounded >= 2147483520.0f)
    {
        return 2147483520;
    }
    return int32_t(uint32_t(rounded));
}
} // namespace

ScreenManager::ScreenManager() = default;

ScreenManager::~ScreenManager() = default;

// Overwrites all four pending fields, so a second request made before the apply replaces the first
// entirely, and its -1 values erase what the first had set.
void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullScreen == -1 &&
        m_RequestedRefreshRate == -1)
    {
        return false;
    }
    // With a 320x200 windowed screen, a request of (1280, -1, -1, 60) becomes 1280x200, windowed,
    // at 60.
    const int32_t width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int32_t height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    // Only the value 1 means full screen; a set value other than 1 gives a window.
    const bool fullScreen = m_RequestedFullScreen != -1 ? m_RequestedFullScreen == 1 : GetFullscreen();
    const int32_t refreshRate =
        m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullScreen, refreshRate);
    // The request is consumed whatever the immediate setter returned, so the same request is not
    // retried on the next call.
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;
    m_RequestedFullScreen = -1;
    m_RequestedRefreshRate = -1;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

std::vector<Resolution> ScreenManager::GetResolutions() const
{
    return {};
}

Resolution ScreenManager::GetResolution() const
{
    return GetCurrentResolution();
}

Resolution ScreenManager::GetCurrentResolution() const
{
    // The base knows no refresh rate and reports 0, which is also what an unset rate in a pending
    // request then resolves to.
    return Resolution{GetWidth(), GetHeight(), 0};
}

bool ScreenManager::GetShowCursor() const
{
    return true;
}

void ScreenManager::SetShowCursor(bool) {}

int32_t ScreenManager::GetCursorLockState() const
{
    return 0;
}

void ScreenManager::SetCursorLockState(int32_t) {}

bool ScreenManager::GetFlagA() const
{
    return true;
}

void ScreenManager::SetFlagA(bool) {}

int32_t ScreenManager::GetSleepTimeout() const
{
    return -1;
}

void ScreenManager::SetSleepTimeout(int32_t) {}

bool ScreenManager::GetFlagB() const
{
    return true;
}

void ScreenManager::SetFlagB(bool) {}

bool ScreenManager::GetCursorInsideWindow() const
{
    return m_CursorInsideWindow;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // The flag is stored first, so an override of the cursor setter that asks for it sees the new
    // value.
    SetShowCursor(GetShowCursor());
}

int32_t ScreenManager::GetWidth() const
{
    return m_Width;
}

int32_t ScreenManager::GetHeight() const
{
    return m_Height;
}

float ScreenManager::GetDPI() const
{
    return 0.0f;
}

bool ScreenManager::GetFullscreen() const
{
    return m_FullScreen;
}

bool ScreenManager::IsStereoscopic() const
{
    return false;
}

bool ScreenManager::GetFlagC() const
{
    return false;
}

void ScreenManager::RequestOrientation(int32_t orientation)
{
    m_RequestedOrientation = orientation;
}

int32_t ScreenManager::GetScreenOrientation() const
{
    return m_CurrentOrientation;
}

void ScreenManager::SetScreenOrientation(int32_t orientation)
{
    m_CurrentOrientation = orientation;
}

void ScreenManager::SetWidthAndHeight(float width, float height)
{
    m_Width = RoundedScreenSide(width);
    m_Height = RoundedScreenSide(height);
}

void ScreenManager::SetAutorotation(int32_t bit, bool enabled)
{
    if (enabled)
    {
        m_AutorotationMask |= bit;
    }
    else
    {
        m_AutorotationMask &= ~bit;
    }
    // Runs even when the mask did not change. With mask 9, disabling bit 8 leaves 1.
    AttemptRotationToDeviceOrientation();
}

void ScreenManager::SetIsFocused(bool focused)
{
    m_Focused = focused;
    if (!focused)
    {
        // Losing focus releases the cursor lock; gaining it again does not restore the lock.
        SetCursorLockState(0);
    }
}

void ScreenManager::SetAutorotationFromPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
    {
        return;
    }
    // The settings' flags 0..3 are portrait, upside down, landscape right, landscape left.
    SetAutorotation(kAutorotateToPortrait, settings->GetAutorotationAllowed(0));
    SetAutorotation(kAutorotateToPortraitUpsideDown, settings->GetAutorotationAllowed(1));
    // Flag numbers and mask bits do not run in parallel: flag 2 sets bit 8 and flag 3 sets bit 4,
    // so a shift by the flag number would swap the two landscapes.
    SetAutorotation(kAutorotateToLandscapeRight, settings->GetAutorotationAllowed(2));
    SetAutorotation(kAutorotateToLandscapeLeft, settings->GetAutorotationAllowed(3));
}

void ScreenManager::ApplyStartupOrientationFromPlayerSettings()
{
    // Start-up orientation from the player settings: their default 4 asks for autorotation.
    if (const PlayerSettings* settings = GetPlayerSettings())
    {
        // The mask is filled before the request, so a platform handling the request can already
        // read which orientations are allowed.
        SetAutorotationFromPlayerSettings();
        if (settings->defaultScreenOrientation == 4)
        {
            RequestOrientation(kAutoRotation);
        }
        else
        {
            RequestDefaultOrientation(settings->defaultScreenOrientation);
        }
    }
}

void ScreenManager::RequestDefaultOrientation(int32_t defaultOrientation)
{
    // The table is needed because the landscapes are reversed between the two numberings: default
    // 2 requests 4, and default 3 requests 3.
    static constexpr int32_t kRequested[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    if (defaultOrientation >= 0 && defaultOrientation < 4)
    {
        RequestOrientation(kRequested[defaultOrientation]);
    }
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTexture != nullptr)
    {
        return m_LowerResBlitTexture;
    }
    if (g_LowerResBlitTextureFactory != nullptr)
    {
        // The factory's texture is returned as it comes, without the set-up steps below, so the
        // factory has to do them. A null result is not remembered, and the next call asks again.
        m_LowerResBlitTexture = g_LowerResBlitTextureFactory();
        return m_LowerResBlitTexture;
    }
    // Made from code on first use: hidden, not saved, and kept for the manager's lifetime.
    Object* made = ProduceObject<LowerResBlitTexture>(kMemTexture, 0);
    if (made == nullptr)
    {
        return nullptr;
    }
    // Code-made objects get their instance ID before they are reset and taken through the
    // after-load step. The member is set last, once the texture is fully prepared.
    Object::AssignNewInstanceID(*made);
    made->Reset();
    made->AfterLoad(kAfterLoadCreatedFromCode);
    made->SetHideFlags(kMadeBlitTextureHideFlags);
    m_LowerResBlitTexture = static_cast<LowerResBlitTexture*>(made);
    return m_LowerResBlitTexture;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    g_ScreenManagerFactory = factory;
}

void SetLowerResBlitTextureFactory(LowerResBlitTextureFactory factory)
{
    g_LowerResBlitTextureFactory = factory;
}

void InitializeScreenManager()
{
    // The manager is owned from here on and destroyed with delete, so a factory must return a
    // non-null object made with new. A second initialization replaces the earlier manager.
    g_ScreenManager.reset(g_ScreenManagerFactory != nullptr ? g_ScreenManagerFactory() : new ScreenManager());
    // Called after construction, not from the constructor, so that the virtual calls inside reach
    // the platform's overrides. Without player settings it changes nothing.
    g_ScreenManager->ApplyStartupOrientationFromPlayerSettings();
}

void CleanupScreenManager()
{
    g_ScreenManager.reset();
}

ScreenManager* GetScreenManagerPtr()
{
    return g_ScreenManager.get();
}

ScreenManager& GetScreenManager()
{
    // The check exists only in builds with assertions; callers that may run outside the manager's
    // lifetime use the pointer getter.
    assert(g_ScreenManager != nullptr);
    return *g_ScreenManager;
}
