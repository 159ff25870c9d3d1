#include "Classes/UI/SplashScreenNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

SplashScreenFlags MakeSplashScreenFlags(int supportedMask, const SplashScreenDevice& device, const char* storyboardName)
{
    SplashScreenFlags flags;
    flags.portrait = (supportedMask & 2) != 0;
    flags.portraitUpsideDown = (supportedMask & 4) != 0;
    flags.landscapeRight = (supportedMask & 8) != 0;
    flags.landscapeLeft = (supportedMask & 16) != 0;
    flags.isOrientable = !device.phone || device.boundsWidth == 736.0f || device.boundsHeight == 736.0f;
    flags.usesLaunchStoryboard = device.systemMajor >= 8 && storyboardName != nullptr &&
                                 std::strcmp(storyboardName, "LaunchScreen") == 0 && device.phone;
    flags.landscapeLaunchStoryboard = flags.usesLaunchStoryboard && !flags.portrait && !flags.portraitUpsideDown;

    if (!flags.isOrientable && (flags.portrait || flags.portraitUpsideDown))
    {
        flags.landscapeRight = false;
        flags.landscapeLeft = false;
    }
    if (flags.usesLaunchStoryboard && flags.landscapeRight)
    {
        flags.landscapeLeft = false;
    }
    return flags;
}

int SplashScreenSupportedOrientations(const SplashScreenFlags& flags)
{
    return (flags.portrait ? 2 : 0) | (flags.portraitUpsideDown ? 4 : 0) | (flags.landscapeRight ? 8 : 0) |
           (flags.landscapeLeft ? 16 : 0);
}

int SplashScreenFixedOrientation(const SplashScreenFlags& flags)
{
    return flags.landscapeLaunchStoryboard ? 3 : 1;
}

namespace
{
// The parts are the fixed texts above, never outside text.
std::string SplashFormatName(const char* format, const char* a, const char* b, const char* c, const char* d)
{
    char name[128];
    std::snprintf(name, sizeof(name), format, a, b, c, d);
    return name;
}
} // namespace

std::string SplashScreenImageName(const SplashScreenFlags& flags, const SplashScreenDevice& device, int orientation)
{
    const bool anyPortrait = flags.portrait || flags.portraitUpsideDown;
    const bool anyLandscape = flags.landscapeRight || flags.landscapeLeft;
    std::string orientationPart;
    if (flags.isOrientable)
    {
        if ((orientation == 1 || orientation == 2) && anyPortrait)
        {
            orientationPart = "-Portrait";
        }
        else if ((orientation == 3 || orientation == 4) && anyLandscape)
        {
            orientationPart = "-Landscape";
        }
        else
        {
            orientationPart = anyPortrait ? "-Portrait" : "-Landscape";
        }
    }

    std::string systemPart = device.systemMajor >= 7 ? "-700" : "";
    if (!device.phone)
    {
        const float scale = std::min(device.scale, 2.0f);
        return SplashFormatName("LaunchImage%s%s%s~ipad", systemPart.c_str(), orientationPart.c_str(),
                                scale <= 1.0f ? "" : "@2x", "");
    }

    const float scale = std::min(device.scale, 3.0f);
    std::string scalePart = scale <= 1.0f ? "" : scale <= 2.0f ? "@2x" : "@3x";
    std::string sizePart;
    const auto either = [&](float points)
    {
        return device.boundsWidth == points || device.boundsHeight == points;
    };
    if (either(568.0f))
    {
        sizePart = "-568h";
    }
    else if (either(667.0f))
    {
        sizePart = "-667h";
        systemPart = "-800";
        if (device.scale > 2.0f)
        {
            scalePart = "@2x";
        }
    }
    else if (either(736.0f))
    {
        sizePart = "-736h";
        systemPart = "-800";
    }
    return SplashFormatName("LaunchImage%s%s%s%s", systemPart.c_str(), orientationPart.c_str(), sizePart.c_str(),
                            scalePart.c_str());
}

bool SplashScreenShowsActivityIndicator(int style)
{
    return style >= 0;
}
