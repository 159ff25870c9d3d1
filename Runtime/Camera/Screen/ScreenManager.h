#pragma once

#include <cstdint>
#include <vector>

class LowerResBlitTexture;

// A screen mode as scripts see it (VorlaEngine.Resolution: three int32, 12 bytes).
struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

static_assert(sizeof(Resolution) == 12, "the script-side record is three int32");

// Orientation values: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right,
// 5 autorotation (only ever requested).
enum ScreenOrientation : int32_t
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Autorotation mask bits.
enum AutorotationBit : int32_t
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

// The engine's view of the screen: size, full-screen state, resolution requests, cursor state,
// orientation and autorotation. One global instance, made by the platform (its subclass overrides
// what needs the device). Main thread.
class ScreenManager
{
public:
    ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;
    virtual ~ScreenManager();

    // The virtual operations keep this order: the platform class overrides them by slot.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate);
    // Applies a pending request, filling unset values from the current state; false when none.
    virtual bool ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate);
    virtual std::vector<Resolution> GetResolutions() const;
    virtual Resolution GetResolution() const;
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const;
    virtual void SetShowCursor(bool show);
    // 0 not locked, 1 locked.
    virtual int32_t GetCursorLockState() const;
    virtual void SetCursorLockState(int32_t state);
    virtual bool GetFlagA() const;
    virtual void SetFlagA(bool value);
    // -1: never sleep.
    virtual int32_t GetSleepTimeout() const;
    virtual void SetSleepTimeout(int32_t timeout);
    virtual bool GetFlagB() const;
    virtual void SetFlagB(bool value);
    virtual bool GetCursorInsideWindow() const;
    // Stores the flag, then re-applies cursor visibility.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    virtual float GetDPI() const;
    virtual bool GetFullscreen() const;
    virtual bool IsStereoscopic() const;
    virtual bool GetFlagC() const;
    virtual void RequestOrientation(int32_t orientation);
    virtual int32_t GetScreenOrientation() const;
    virtual void SetScreenOrientation(int32_t orientation);
    // Rounds by adding 0.5; a negative or NaN size counts as 0.
    virtual void SetWidthAndHeight(float width, float height);
    // Sets or clears the bit, then lets the platform rotate to the device orientation.
    virtual void SetAutorotation(int32_t bit, bool enabled);

    // Non-virtual.
    void SetIsFocused(bool focused);

    bool GetIsFocused() const { return m_Focused; }

    void SetAutorotationFromPlayerSettings();
    // The enabled orientations and the default orientation's request (4: automatic rotation), from
    // the player settings when they are loaded.
    void ApplyStartupOrientationFromPlayerSettings();
    // The player settings' default orientation 0..3; other values request nothing.
    void RequestDefaultOrientation(int32_t defaultOrientation);
    // Made on first use (through the installed factory when there is one), hidden and unsaved; kept.
    LowerResBlitTexture* GetLowerResBlitTexture();

    int32_t GetAutorotationMask() const { return m_AutorotationMask; }

    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }

    // The pending request's fields, -1 when unset.
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }

    int32_t GetRequestedHeight() const { return m_RequestedHeight; }

    int32_t GetRequestedFullScreen() const { return m_RequestedFullScreen; }

    int32_t GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

protected:
    // The platform's view-controller rotation request; the base asks nothing.
    virtual void AttemptRotationToDeviceOrientation() {}

    bool m_FullScreen = false;
    int32_t m_RequestedOrientation = 0;

private:
    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullScreen = -1;
    int32_t m_RequestedRefreshRate = -1;
    bool m_Focused = true;
    bool m_CursorInsideWindow = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_AutorotationMask = 0;
    int32_t m_CurrentOrientation = kPortrait;
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
};

// The platform's screen manager; the base class while none is installed.
using ScreenManagerFactory = ScreenManager* (*)();
void SetScreenManagerFactory(ScreenManagerFactory factory);

// The texture module's maker of the hidden, unsaved blit texture.
using LowerResBlitTextureFactory = LowerResBlitTexture* (*)();
void SetLowerResBlitTextureFactory(LowerResBlitTextureFactory factory);

void InitializeScreenManager();
void CleanupScreenManager();
// Null before InitializeScreenManager and after CleanupScreenManager.
ScreenManager* GetScreenManagerPtr();
ScreenManager& GetScreenManager();
