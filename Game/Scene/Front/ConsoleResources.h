#pragma once

// The resources the log console's panel loads, which the data builder writes: textures, plain
// colours, by resource path, and the skin of its scroll views.
namespace Game::Scene::ConsoleResources
{
inline constexpr const char* kLogIcon = "InGameLog/log_icon";
inline constexpr const char* kWarningIcon = "InGameLog/warning_icon";
inline constexpr const char* kErrorIcon = "InGameLog/error_icon";
inline constexpr const char* kBar = "InGameLog/bar";
inline constexpr const char* kActiveBar = "InGameLog/button_active";
inline constexpr const char* kBack = "InGameLog/back";
inline constexpr const char* kOddRow = "InGameLog/odd_row";
inline constexpr const char* kSelectedRow = "InGameLog/selected";
inline constexpr const char* kSkin = "InGameLog/InGameLogSkin";

struct Texture
{
    const char* path;
    unsigned char r, g, b, a;
};

// Each texture's colour.
inline constexpr Texture kTextures[] = {
    {kLogIcon, 230, 230, 230, 255}, {kWarningIcon, 250, 200, 40, 255}, {kErrorIcon, 230, 60, 50, 255},
    {kBar, 60, 64, 72, 255},        {kActiveBar, 40, 110, 170, 255},   {kBack, 20, 22, 26, 230},
    {kOddRow, 34, 36, 42, 230},     {kSelectedRow, 50, 90, 140, 255},
};
} // namespace Game::Scene::ConsoleResources
