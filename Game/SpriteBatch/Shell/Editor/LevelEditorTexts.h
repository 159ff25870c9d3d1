#pragma once

#include <cstdint>

// The level editor's fixed texts: the typed-text character sets and replacement, the palette
// captions, tooltips, help lines, list captions, prompts and notices, and the content names of its
// textures.
namespace Game::LevelEditorTexts
{
// Typed texts keep only these characters; the extra set holds no path separator, so a level name
// never names a folder.
inline constexpr const char16_t* kAllowedBase = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
inline constexpr const char16_t* kAllowedExtra = u" -_!?.,'()&+=#";
// Stands in, one for one, for every character a filter pass rejects.
inline constexpr char16_t kReplacement = u'_';

inline constexpr const char* kFirstTime =
    "Welcome to the level editor! Press [ES] at any time to see the controls, and save your level from there.";
inline constexpr const char* kTooMany = "This level is full: remove an object before placing another.";

// One caption per palette slot; the four solid blocks share the first.
inline constexpr int32_t kPaletteCaptionCount = 26;
inline constexpr const char* kPaletteCaptions[kPaletteCaptionCount] = {
    "Solid Block", "Solid Block",  "Solid Block",   "Solid Block",  "Breakable Block", "Critter",  "Target",
    "Spikes",      "Spring",       "Bubble Maker",  "Buzzsaw",      "Small Buzzsaw",   "Oil Drum", "Live Wire",
    "Fan",         "Button",       "Toggle Button", "Button Light", "Info Point",      "Elevator", "Colored Block",
    "Bomb",        "Fire Starter", "Zapper",        "Boss Bot",     "Stop Sign",
};

inline constexpr const char* kTooltips[5] = {
    "[ML] Move", "[MR] Delete", "[KR] Rotate", "[KC] Toggle or colour", "[KZ] Link to a button",
};

// The help box's lines, counted from 0: line 10 is an empty spacer and line 11 is drawn beside
// line 8, on its row.
inline constexpr const char* kHelpLines[12] = {
    "Level Editor Controls",
    "[ML] Place, move or drag an object",
    "[MR] Delete the object under the cursor",
    "[KR] Rotate the object under the cursor",
    "[KC] Change the colour or the setting of an object",
    "[KZ] Link an object to a button",
    "[KQ] Open or close the object palette",
    "[PU] [PD] Change the level style",
    "[F5]",
    "[ES] Show this help",
    "",
    "Save and test play",
};

inline constexpr const char* kNextObjects = "More objects";
inline constexpr const char* kBack = "Back";
inline constexpr const char* kLoad = "Load";
inline constexpr const char* kDelete = "Delete";
inline constexpr const char* kShare = "Share";
inline constexpr const char* kDeleteConfirm = "Delete this level? It cannot be brought back.";
inline constexpr const char* kLevelNamePrompt = "Name your new level:";
inline constexpr const char* kInfoTextPrompt = "Type the text of this info point:";
// The shared-levels caption: count, separator, maximum, suffix.
// The hover lines of the editing view: the hints, the prefixes and the state words they complete.
inline constexpr const char* kHintColour = "[KC] Change the colour";
inline constexpr const char* kHintRotate = "[KR] Rotate";
inline constexpr const char* kHintToggle = "[KZ] Switch";
inline constexpr const char* kHintEditText = "[KZ] Edit the text";
inline constexpr const char* kHintLink = "Release [KQ] to link to this button";
inline constexpr const char* kStatePrefix = "State: ";
inline constexpr const char* kOn = "on";
inline constexpr const char* kOff = "off";
inline constexpr const char* kLightOn = "lit";
inline constexpr const char* kLightOff = "dark";
inline constexpr const char* kAmountPrefix = "[KC] Flow: ";
inline constexpr const char* kCritterStates[3] = {"awake, stays", "awake", "asleep"};
inline constexpr const char* kFacingPrefix = "[KR] Facing: ";
inline constexpr const char* kFacings[2] = {"left", "right"};
inline constexpr const char* kPlayerOwned[2] = {"player one", "player two"};
// A boss robot's line: the prefix and the name of its type, by the type's value.
inline constexpr const char* kBossPrefix = "[KZ] Boss: ";
inline constexpr int32_t kBossTypeCount = 6;
inline constexpr const char* kBossTypes[kBossTypeCount] = {"Timebombs", "Drill",        "Buzzsaw",
                                                           "Zapper",    "Flamethrower", "Rampaging"};

// The level list's button tooltips (delete, share, withdraw), the text their height is measured by,
// and the notice of a service operation that never ended.
inline constexpr const char* kButtonTooltips[3] = {"Delete this level", "Share this level",
                                                   "Withdraw this level from the workshop"};
inline constexpr const char* kTooltipReference = "Ag";
inline constexpr const char* kServiceFailed = "The workshop did not finish with the level; it may not have changed.";
inline constexpr const char* kSharedSeparator = " of ";
inline constexpr const char* kSharedSuffix = " levels shared";

// The editor's textures, in the order LoadContent reads them.
inline constexpr int32_t kTextureCount = 10;
inline constexpr const char* kTextureNames[kTextureCount] = {
    "EditorLinkSelect",  "EditorArrow",        "EditorWhite",  "EditorP1",     "EditorP2",
    "EditorCritterLeft", "EditorCritterRight", "EditorIconMP", "EditorIconSP", "EditorTitleSafe720p",
};
} // namespace Game::LevelEditorTexts
