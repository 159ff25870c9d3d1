#pragma once

#include <string>

// What the launch screen decides before it shows anything: which orientations it follows and the
// name of the launch image it loads from the bundle (type "png").

struct SplashScreenDevice
{
    bool phone = true;     // the phone idiom (or no idiom reported)
    float boundsWidth = 0; // the main screen's bounds in points
    float boundsHeight = 0;
    float scale = 1;     // the main screen's scale
    int systemMajor = 8; // the major system version
};

struct SplashScreenFlags
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool isOrientable = false;
    bool usesLaunchStoryboard = false;
    bool landscapeLaunchStoryboard = false;
};

// The flags from the supported-orientation mask (portrait 2, upside down 4, landscape right 8,
// landscape left 16), the device and the launch interface file's name (null when none), with the
// adjustments the launch view makes: a view that does not follow the device is locked to portrait
// when portrait is supported, and a launch interface file keeps only landscape right.
SplashScreenFlags MakeSplashScreenFlags(int supportedMask, const SplashScreenDevice& device,
                                        const char* storyboardName);
// The launch view controller's supported orientations from the adjusted flags.
int SplashScreenSupportedOrientations(const SplashScreenFlags& flags);
// The orientation the launch view is turned to when it does not follow the device.
int SplashScreenFixedOrientation(const SplashScreenFlags& flags);
// The launch image's name for an interface orientation, without the file type.
std::string SplashScreenImageName(const SplashScreenFlags& flags, const SplashScreenDevice& device, int orientation);
// An activity indicator is shown only for a style of 0 or more (-1: the setting is missing).
bool SplashScreenShowsActivityIndicator(int style);
