#pragma once

#include "Game/SpriteBatch/Simulation/SessionTexts.h"

#include <cstdint>

// The front end's fixed texts: the main menu's captions, descriptions, hints, status lines and the
// level-of-the-week wording; the options screen's rows, choices and notices; the versus set-up
// captions; the achievements screen's captions. Equal roles share one entry.
namespace Game::MenuTexts
{
// Shared by every screen.
inline constexpr const char* kBack = "Back";
// Measured for row heights of menus whose rows are spaced by hand.
inline constexpr const char* kReferenceText = "Ag";

// The main menu's captions besides the class's fixed ones: the tails of the two that follow the
// desktop service's display name, and our own.
inline constexpr const char* kGreenlightTail = " Greenlight!";
inline constexpr const char* kWorkshopTail = " Workshop";
inline constexpr const char* kCredits = "Credits";
// The descriptions of the main menu's entries, in the order of the captions above without the level
// of the week, which has its own.
inline constexpr int32_t kBlurbCount = 11;
inline constexpr const char* kBlurbs[kBlurbCount - 1] = {
    "Guide the critters through the rooms of the campaign, stage by stage.",
    "Two players, one room, first to the goal.",
    "Build rooms of your own and share them.",
    "Screen, sound, pointer and keys.",
    "What changed in the latest version, and where to read more.",
    "Vote for the rooms you want to see in the game.",
    "Leave the game.",
    "See which achievements are won and how far the others are.",
    "Rooms shared by other players.",
    "The people who made the game.",
};
inline constexpr const char* kWeeklyDefault = "A new room every week, when one is available.";
inline constexpr const char* kWeeklyLead = "The room of the week of Sunday ";
inline constexpr const char* kWeeklyMiddle = ": \"";
inline constexpr const char* kWeeklyTail = "\".";
inline constexpr const char* kDaySeparator = " ";
inline constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

inline constexpr const char* kNextPage = "Next page >";
inline constexpr const char* kPreviousPage = "< Previous page";
inline constexpr const char* kLinkBlog = "News";
inline constexpr const char* kLinkTwitter = "Updates feed";
inline constexpr const char* kLinkFacebook = "Community page";
// Under a room that is open and not won yet.
inline constexpr const char* kNotBeaten = "Not beaten yet: bring a critter to the exit to beat this room.";
inline constexpr const char* kUnlockNeeded = "Save more critters to open this room.";
inline constexpr const char* kBeatSpecialLead = "Beat ";
inline constexpr const char* kBeatSpecialTail = " rooms of a stage to open its special room.";
inline constexpr const char* kBeatStage = "Beat the stage to open the next one.";
inline constexpr const char* kPerfect = "Every critter saved!";
inline constexpr const char* kSomeSaved = "Some critters saved.";
inline constexpr const char* kSpecialLocks[3] = {"Locked", "Beat the stage to open this room.", "Locked"};
inline constexpr const char* kStatusZero = "0";
inline constexpr const char* kStatusSlash = "/";
inline constexpr const char* kStatusTenSlash = "10/";
inline constexpr const char* kSomeSave1 = "Saved ";
inline constexpr const char* kSomeSave2 = " of ";
inline constexpr const char* kSomeSave3 = " critters";
inline constexpr const char* kPerfect1 = "All ";
inline constexpr const char* kPerfect2 = " saved";
inline constexpr const char* kNeed1 = "Needs ";
inline constexpr const char* kNeed2 = " more saved";

// The main list is centred on this caption's width.
inline constexpr const char* kMainReferenceCaption = "Level of the Week";
inline constexpr const char* kDeleteSubscribed = "Remove this workshop room from your rooms?";
// The campaign row of stage s, level l and file n reads "s-l  n".
inline constexpr const char* kStageSeparator = "-";
inline constexpr const char* kLevelSeparator = "  ";
inline constexpr const char* kNoCampaignLevels = "No campaign rooms found";
// In the custom-level list while it holds none.
inline constexpr const char* kNoCustomLevels = "No custom levels yet: make one in the Level Editor.";
// The special list's captions and the names of the levels they load, in row order: row i shows the
// best result the level end stores in the special scores' entry i, so the rows follow that order.
inline constexpr int32_t kSpecialCount = 6;
inline constexpr const char* kSpecialLevelNames[kSpecialCount] = {SessionTexts::kNamePigeons, SessionTexts::kNameSaws,
                                                                  SessionTexts::kNameMass,    SessionTexts::kNameLaser,
                                                                  SessionTexts::kNameArena,   SessionTexts::kNameBoss};
inline constexpr const char* const (&kSpecialCaptions)[kSpecialCount] = kSpecialLevelNames;

// The options page's rows, top to bottom, and the remap page's rows in the options' key order.
inline constexpr const char* kOptionRows[11] = {"Aspect ratio",  "Resolution",     "Display",      "Critter art",
                                                "Pointer speed", "Effects volume", "Music volume", "Voice volume",
                                                "Language",      "Flick aim",      "Keys"};
inline constexpr const char* kRemapRows[8] = {"Move left",    "Move right", "Hold",      "Precision",
                                              "Preview shot", "Ghost",      "End level", "Restart level"};
inline constexpr const char* kAspectRatios[3] = {"4:3", "16:9", "16:10"};
inline constexpr const char* kResolutions[3][6] = {
    {"640 x 480", "800 x 600", "1024 x 768", "1152 x 864", "1280 x 960", "1600 x 1200"},
    {"854 x 480", "1024 x 576", "1152 x 648", "1280 x 720", "1600 x 900", "1920 x 1080"},
    {"768 x 480", "1280 x 800", "1440 x 900", "1680 x 1050", "1920 x 1200", "2560 x 1600"}};
inline constexpr const char* kWindowed[2] = {"Full screen", "Windowed"};
inline constexpr const char* kCustomCritters[2] = {"Custom art", "Default art"};
inline constexpr const char* kProfanity[3] = {"Uncensored", "Mild", "Clean"};
inline constexpr const char* kFlick[2] = {"Drag", "Flick"};
inline constexpr const char* kRemapButton = "Remap";
// A key button's caption while it waits for the new key.
inline constexpr const char* kPressAKey = "Press a key";
inline constexpr const char* kDisplayChanged = "Display changes apply after a restart.";

// The versus set-up captions, group by group; the first of each group starts selected.
inline constexpr const char* kGameTypes[2] = {"First to the score", "Most in the time"};
inline constexpr const char* kScoreTypes[4] = {"5 points", "10 points", "15 points", "20 points"};
inline constexpr const char* kTimeTypes[3] = {"2 minutes", "5 minutes", "10 minutes"};
inline constexpr const char* kGameSpeeds[3] = {"Normal speed", "Fast", "Faster"};
inline constexpr const char* kChangeLevelView = "Switch list";
inline constexpr const char* kSetupRows[7] = {"How to play", "Game type", "Score limit",    "Game speed",
                                              "Level",       "Power-ups", "Start the match"};
inline constexpr const char* kScoreLimitRow = "Score limit";
inline constexpr const char* kTimeLimitRow = "Time limit";
inline constexpr const char* kPowerupRows[8] = {"Power-ups", "Fireball", "Laser",     "Gravity",
                                                "Bomb",      "Oil",      "Shockwave", "Water"};
inline constexpr const char* kPowerupFrequencies[4] = {"Off", "Rare", "Often", "Always"};
inline constexpr const char* kPowerupRarities[4] = {"Never", "Rare", "Common", "Very common"};
inline constexpr const char* kPlayerNames[2] = {"Player 1", "Player 2"};

// The achievements screen.
inline constexpr const char* kDecoyEntries[7] = {"", "", "", "", "", "", ""};
inline constexpr const char* kAchievementsLog = "MKAchievements: screen built";
} // namespace Game::MenuTexts
