#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Game
{
// The screen mode the options store: the size of the chosen resolution (an aspect ratio, then a
// resolution within its list, as `PlayerOptionsInfo::Resolution` holds them) and full screen or a
// window. The player opens its window in it at start-up, so a stored choice takes effect on the next
// run.
struct ScreenMode
{
    static constexpr int32_t kAspectRatios = 3;
    static constexpr int32_t kResolutionsPerAspect = 6;
    // Width and height of each choice, in the options page's order; the default choice (1, 3) is the
    // design size.
    static constexpr int32_t kSizes[kAspectRatios][kResolutionsPerAspect][2] = {
        {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1600, 1200}},
        {{854, 480}, {1024, 576}, {1152, 648}, {1280, 720}, {1600, 900}, {1920, 1080}},
        {{768, 480}, {1280, 800}, {1440, 900}, {1680, 1050}, {1920, 1200}, {2560, 1600}}};

    int32_t width = 1280;
    int32_t height = 720;
    bool fullScreen = false;

    // The mode of a choice; false, `mode` untouched, when the choice is in no list.
    static bool OfChoice(int32_t aspect, int32_t resolution, bool fullScreen, ScreenMode& mode);

    // The mode an options file's text stores; an element it lacks keeps the record's default. False
    // with the reason in `error`, `mode` untouched, when the text is no options document, a value is
    // not of its type or the choice is in no list.
    static bool ReadStored(std::string_view document, ScreenMode& mode, std::string& error);
};
} // namespace Game
