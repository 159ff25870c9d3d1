#pragma once

#include "Runtime/Core/Utilities/VersionNumber.h"

#include <cstdarg>
#include <string>
#include <vector>

// What this platform answers for the application's property list and device: there is no property
// list file here, so the keys hold the values a missing key means unless a configuration (the
// headless tests) sets them.
namespace VorlaKit
{
struct InfoDictionary
{
    // "UISupportedInterfaceOrientations": all four orientations.
    std::vector<std::string> supportedInterfaceOrientations = {
        "UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
        "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};
    // "UIStatusBarHidden"; missing means hidden.
    bool hasStatusBarHidden = false;
    bool statusBarHidden = true;
    // "UIStatusBarStyle"; empty when missing.
    std::string statusBarStyle;
    // "UILaunchStoryboardName"; empty when missing.
    std::string launchStoryboardName;
    // "Vorla_LoadingActivityIndicatorStyle"; missing means -1.
    bool hasActivityIndicatorStyle = false;
    int activityIndicatorStyle = -1;
    // "VorlaPlatform.CameraSource": empty (missing) lists no camera, "pattern" two test-pattern
    // cameras, and a path one of our clip files replayed as the back camera.
    std::string cameraSource;
};

InfoDictionary& GetMainInfoDictionary();
// Back to the answers of a missing property list.
void ResetMainInfoDictionary();

// Key lookups as the shell reads the property list; false when the key is missing.
bool InfoBool(const char* key, bool& value);
bool InfoInteger(const char* key, int& value);
bool InfoString(const char* key, std::string& value);
bool InfoStringArray(const char* key, std::vector<std::string>& value);

struct DeviceDescription
{
    // The phone OS level whose behaviour the shell follows here.
    std::string systemName = "Linux";
    std::string systemVersion = "8.2";
    bool phoneIdiom = true;
    int orientation = 1; // the device's physical orientation
    bool generatesOrientationNotifications = false;
};

DeviceDescription& GetCurrentDevice();
// The engine's numeric comparison of system versions.
using ::SystemVersionAtLeast;

// The platform's log: one line on standard error, a newline added when the text has none.
void PlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PlatformLogV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
} // namespace VorlaKit
