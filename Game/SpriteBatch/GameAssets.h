/*
 * Gives the streamer, the shell and the data builder one compile-time array to read, so that they
 * agree on names and order. The two enums classify an entry, GameAssetEntry is one row, and
 * StreamedTextures hands out the leading rows as a view without copying them. The style names and
 * suffixes spell out the same names that the last 36 rows write by hand, so the two must change
 * together. Everything is constant, so no setup call has to come first.
 */
#pragma once

#include <cstdint>
#include <span>

// The game's one table of asset names: what the streamer queues, what the shell collects and what the
// data builder writes into the two content bundles. Each entry says what kind of asset it is, which
// bundle holds it, the size of the generated placeholder texture and the debug id or style slot it
// fills (-1 until a screen claims it). Bundle entries are stored under the lower-cased name.
namespace Game
{
// The values count from 0 in the order written, so a new kind added at the end leaves the present
// numbers alone.
enum class GameAssetKind : uint8_t
{
    Texture,
    Clip,
    Text,
};

// An entry carries a single value of this, so it belongs to exactly one bundle.
enum class GameAssetBundle : uint8_t
{
    Initial,
    Main,
};

// An aggregate that the rows fill by position, so the order of the fields is part of every row.
// Swapping width and height would still compile, and would turn the 256 by 144 backgrounds into
// 144 by 256.
struct GameAssetEntry
{
    // Points at a string literal, which lives as long as the program, so entries can be copied
    // freely and nobody frees the name. It keeps its mixed case here; since a bundle stores
    // MenuStar as menustar, two names differing only in case would claim the same bundle entry.
    const char* name;
    GameAssetKind kind;
    GameAssetBundle bundle;
    // Sixteen bits reach 32767; a larger constant in a row's braces is a narrowing error at
    // compile time.
    int16_t width;
    int16_t height;
    // Signed, so that an unclaimed entry stays distinct from slot 0. Check for a negative value
    // before using it as an index.
    int32_t slot;
};

// The level styles' textures are the prefix, the style and one of the suffixes.
inline constexpr const char* kLevelStylePrefix = "Style";
// Each style owns six consecutive rows: the base, then the five variants. With styles and variants
// counted from 0, a variant's row is 62 + 6 * style + 1 + variant, because 62 rows come before the
// styles: StyleGlacierWall is 62 + 12 + 1 + 3 = 78. The order is not that of the LevelStyle enum
// in Level.h, where Forest is 7 and not 1, so a value of one must not index the other.
inline constexpr const char* kLevelStyleNames[] = {"Factory", "Forest", "Glacier", "Desert", "Station", "Castle"};
// Its row leads each style's block and is 256 by 144, where the variants are 128 by 128.
inline constexpr const char* kLevelStyleBaseSuffix = "Back";
// A further suffix means one more row inside each of the six style blocks, and a streamed count
// that is six higher.
inline constexpr const char* kLevelStyleVariantSuffixes[] = {"Tiles", "Props", "Floor", "Wall", "Sky"};

// The shell's textures streamed ahead of its bulk load, in the order they are queued: the menu and
// HUD group, the level-object group and the editor group, then each level style's base and variants.
inline constexpr int32_t kStreamedTextureCount = 98;
// The groups hold 32, 22, 8 and 36 rows, which add up to the 98 of kStreamedTextureCount, so the
// streamed part is now the whole table. A further streamed texture needs a row in its group and a
// count of 99; with the count left at 98, the last row, StyleCastleSky, would move to index 98 and
// silently drop out of the span. A row that is not to be streamed goes after the counted ones.
inline constexpr GameAssetEntry kGameAssets[] = {
    // Menus and HUD.
    {"MenuBackground", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuTitle", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuButton", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuButtonHover", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuPanel", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuArrowLeft", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuArrowRight", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuCheckbox", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuCheckboxOn", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuSlider", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuSliderKnob", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuLock", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuStar", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuStarEmpty", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuMedalGold", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuMedalSilver", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuMedalBronze", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuCursor", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuLoading", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"MenuLogo", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudPanel", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudCritter", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudClock", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudPause", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudPlay", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudFastForward", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudRestart", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudBubble", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudMessageBox", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudOkay", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudCancel", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    {"HudClose", GameAssetKind::Texture, GameAssetBundle::Main, 128, 64, -1},
    // Level objects.
    {"ObjCritter", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjCritterDead", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjElevator", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjBossBot", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjWaterBalloon", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjBomb", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjFan", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjZapper", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjSpikes", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjDoor", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjExit", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjSpawner", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjCrate", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjBarrel", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjPlatform", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjLadder", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjSwitch", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjBlood", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjExplosion", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjFire", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjRain", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"ObjGusher", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    // Level editor.
    {"EditorGrid", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"EditorSelect", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"EditorPalette", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"EditorToolbar", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"EditorEraser", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"EditorMove", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"EditorRotate", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    {"EditorSave", GameAssetKind::Texture, GameAssetBundle::Main, 64, 64, -1},
    // Level styles.
    {"StyleFactoryBack", GameAssetKind::Texture, GameAssetBundle::Main, 256, 144, -1},
    {"StyleFactoryTiles", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleFactoryProps", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleFactoryFloor", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleFactoryWall", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleFactorySky", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleForestBack", GameAssetKind::Texture, GameAssetBundle::Main, 256, 144, -1},
    {"StyleForestTiles", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleForestProps", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleForestFloor", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleForestWall", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleForestSky", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleGlacierBack", GameAssetKind::Texture, GameAssetBundle::Main, 256, 144, -1},
    {"StyleGlacierTiles", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleGlacierProps", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleGlacierFloor", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleGlacierWall", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleGlacierSky", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleDesertBack", GameAssetKind::Texture, GameAssetBundle::Main, 256, 144, -1},
    {"StyleDesertTiles", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleDesertProps", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleDesertFloor", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleDesertWall", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleDesertSky", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleStationBack", GameAssetKind::Texture, GameAssetBundle::Main, 256, 144, -1},
    {"StyleStationTiles", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleStationProps", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleStationFloor", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleStationWall", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleStationSky", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleCastleBack", GameAssetKind::Texture, GameAssetBundle::Main, 256, 144, -1},
    {"StyleCastleTiles", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleCastleProps", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleCastleFloor", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleCastleWall", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
    {"StyleCastleSky", GameAssetKind::Texture, GameAssetBundle::Main, 128, 128, -1},
};

// The streamed textures lead the table; later entries are loaded by name when needed.
inline constexpr std::span<const GameAssetEntry> StreamedTextures()
{
    // The span borrows the table, which has static storage, so it stays valid for the whole run
    // and owns nothing. The array decays to a pointer here and loses its length, which is why the
    // count is passed along.
    return std::span<const GameAssetEntry>(kGameAssets, kStreamedTextureCount);
}

// Stops the build when the table is shorter than the count: with one row removed, 97 >= 98 is
// false, and the span would otherwise reach past the end of the array. Surplus rows pass. Only the
// length is compared, so the order and kind of the leading rows remain the editor's duty.
static_assert(sizeof(kGameAssets) / sizeof(kGameAssets[0]) >= kStreamedTextureCount);
} // namespace Game
