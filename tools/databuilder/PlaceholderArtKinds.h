#pragma once

#include "tools/databuilder/PlaceholderDrawings.h"

#include <cstdint>
#include <string_view>

// Which drawing the placeholder art gives a table name, and the critter sheet's layout that both the
// choice and the cutting of sheets into cells follow.
namespace PlaceholderDrawings
{
enum class Art : uint8_t
{
    Flat,
    Solid,
    Block,
    Crate,
    ColouredBlock,
    OpenColouredBlock,
    Critter,
    CritterBurning,
    CritterZapped,
    CritterSingle,
    CritterHead,
    Target,
    Spikes,
    Spring,
    BubbleMaker,
    Saw,
    OilDrum,
    LiveWire,
    Fan,
    Button,
    ToggleButton,
    ButtonHousing, // the scene's button without its cap
    ButtonCap,     // its cap alone, filling the box; variant 1 the one-touch cap
    Lamp,
    GlassPane,
    LightSource,
    InfoSign,
    Elevator,
    DoorPanel,
    ElevatorWindow,
    Rope,
    EndButton,
    Bomb,
    Flame,
    Zapper,
    Beam,
    Glow,
    Boss,
    BossDrill,
    BossFlamethrower,
    BossShield,
    BossWreck,
    PowerupIcons,
    Ammo,
    WaterPipe,
    StopSign,
    Backdrop,
    Prop,
    Logo,
    MenuStrip,
    SafeFrame,
    Grain,
    PadGlyph,
    KeyCap,
    Mouse,
    Banner,
    Medal,
    Lock,
    Arrow,
    AimArrow, // points right from the middle of its square, about which it turns
    Cross,
    Share,
    Highlight,
    Check,
    Star,
    Ring,
    ButtonFrame,
    Panel,
    Shadow,
    Bar,
    Speaker,
    Splat,
    Drop,
    NormalWaves,
    WaterTile,
    Splash,
    Spark,
    Bubble,
    Leaf,
    Streaks,
    Shards,
    Bone,
    Gear,
    Eyeball,
    Bolt,
    Burst,
    FireStrip,
    ElectricStrip,
    Spectrum,
    FillScale,
    Housing,
    Emblem,
    Reticle,
    Dot,               // a filled disc with a dark rim, seen on any background
    AchievementBanner, // the pop-up of an earned achievement: its medal and the words over a banner
};

// What a name is drawn as: `variant` picks a skin, style, direction or frame set, `colour` tints.
struct Choice
{
    Art art = Art::Flat;
    int32_t variant = 0;
    ColorRGBA32 colour = Rgb(0xFFFFFF);
};

// The drawing of a name: by its sheet id, its level style and suffix, its exact name, then the
// families its prefix or words name; Art::Flat when none fits.
Choice ArtChoiceOf(std::string_view name);

// FNV-1a: stable across runs and platforms, so a name keeps its colour.
inline uint32_t ArtNameHash(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
    {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

struct CritterRow
{
    CritterPose pose;
    int32_t frames;
};

// The critter sheet's rows, 64 texels apart from y = 1, in the order the critter's animation table
// names them: walk, dead, airborne, held, dazed, still, dazed again, exploded, charred, two more
// walks and the popped eye.
inline constexpr CritterRow kCritterRows[] = {
    {CritterPose::Walk, 8},    {CritterPose::Dead, 1},  {CritterPose::Airborne, 4}, {CritterPose::Held, 1},
    {CritterPose::Dazed, 8},   {CritterPose::Still, 1}, {CritterPose::Dazed, 4},    {CritterPose::Exploded, 1},
    {CritterPose::Charred, 1}, {CritterPose::Walk, 8},  {CritterPose::Walk, 8},     {CritterPose::EyePopped, 1},
};
inline constexpr int32_t kCritterCellWidth = 64;
inline constexpr int32_t kCritterCellHeight = 63;
inline constexpr int32_t kCritterRowStep = 64;
inline constexpr int32_t kCritterFirstRow = 1;
} // namespace PlaceholderDrawings
