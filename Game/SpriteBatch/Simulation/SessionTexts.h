#pragma once

#include <cstdint>

// The fixed texts of the rule set, the play session and the placed kinds: counters, end-of-level
// texts, the names the special levels and the campaign's final level carry, the kinds' captions.
namespace Game::SessionTexts
{
// The counters' zero; it also pads timer digits.
inline constexpr const char* kZero = "0";
inline constexpr const char* kDoubleZero = "00";
inline constexpr const char* kLevelComplete = "Level Complete!";
inline constexpr const char* kAllSaved = "All Critters Saved!";
inline constexpr const char* kGameComplete = "Congratulations! You have finished the game!";
// The authored campaign's levels in play order: each level file's Name is its entry here, and the
// campaign's name list names the files in the same order.
inline constexpr int32_t kCampaignLevelCount = 12;
inline constexpr const char* kCampaignLevelNames[kCampaignLevelCount] = {
    "First Flicks", "Mind the Spikes", "Spring Step", "Colour Code", "Behind Glass",    "Hot Feet",
    "Short Fuse",   "Bubble Lift",     "Live Wires",  "Pipe Dreams", "Target Practice", "Robot Rumble",
};
// The Name of the campaign's last level, after which the credits run.
inline constexpr const char* kFinalLevelName = kCampaignLevelNames[kCampaignLevelCount - 1];
inline constexpr const char* kNamePigeons = "Flay the Pigeons";
inline constexpr const char* kNameSaws = "Saw Sprint";
inline constexpr const char* kNameMass = "Massacre";
inline constexpr const char* kNameLaser = "Laser Field";
inline constexpr const char* kNameBoss = "The Boss";
inline constexpr const char* kNameArena = "Rain Arena";

// The two-player match's texts.
inline constexpr const char* kColon = ":";
inline constexpr const char* kVictory = "Victory!";
inline constexpr const char* kDefeat = "Defeat";
inline constexpr const char* kTie = "It's a Tie!";
inline constexpr const char* kTieSecond = "Nobody wins.";
inline constexpr const char* kVictorySuffix = " Wins!";
inline constexpr const char* kGoalPrefix = "First to ";
inline constexpr const char* kGoalSuffix = " Critters";
// Entries 0 to 7 taunt the loser (after the loser's name); 8 to 15 close a tie.
inline constexpr const char* kTaunts[16] = {
    " was left in the dust.",
    " should practise more.",
    " flicked like a beginner.",
    " needs a bigger elevator.",
    " forgot which way was up.",
    " will want a rematch.",
    " saved nobody in time.",
    " blinked first.",
    "Perfectly balanced.",
    "Evenly matched, evenly mediocre.",
    "Neither of you gets the trophy.",
    "A draw. Try again.",
    "Same score, same shame.",
    "Great minds flick alike.",
    "Nobody blinked.",
    "Call it a stalemate.",
};
// The custom level the restart key reloads, and the session's debug lines (to the log: drawn on the
// HUD they would flash over play).
inline constexpr const char* kRestartCustomLevel = "Custom Level";
inline constexpr const char* kDebugHandOver = "Level handed over directly";
inline constexpr const char* kDebugRestartButton = "Level restarted from the failure buttons";
inline constexpr const char* kDebugInsufficient = "Not enough critters saved for the next level";
// The preview key's notices.
inline constexpr const char* kPreviewOn = "Trajectory preview on";
inline constexpr const char* kPreviewOff = "Trajectory preview off";
// The score line's note once an aiming aid was used.
inline constexpr const char* kToolUsePenalty = "-1 (aiming aid)";
// A special level's completion texts: a new best, the best equalled, short of the best.
inline constexpr const char* kSpecialRecord = "New Record!";
inline constexpr const char* kSpecialEqual = "You Matched Your Best!";
inline constexpr const char* kSpecialShort = "Not Quite Your Best.";
// The captions the special levels' score and timer texts are centred by, and the massacre's start.
inline constexpr const char* kScoreCaption = "Score: 000";
inline constexpr const char* kTimerCaption = "00:00";
inline constexpr const char* kCountdownCaption = "10:00";
inline constexpr const char* kCountdownSeconds = "10";
// The campaign levels that the achievements name; the fifth is the campaign's final level.
inline constexpr const char* kAchievementLevels[13] = {
    "Four Quick Ones", "High Five", "Fire Drill", "Lonely Ride", kFinalLevelName, "The Despair Room", "Stay Put",
    "Solo One",        "Solo Two",  "Solo Three", "Solo Four",   "Quiet Room",    "Keep It Tidy",
};
// What each achievement is called, by achievement number; its pop-up picture and its picture on the
// achievements screen carry the name.
inline constexpr int32_t kAchievementCount = 24;
inline constexpr const char* kAchievementNames[kAchievementCount] = {
    "Last One Standing",   "Hands On",       "Try, Try Again", "Slippery Customer",   "Drum Roll",
    "Seeing Red",          "Stayed Put",     "Six Feet Under", "Body Count",          "Critter Crisis",
    "Critter Catastrophe", "Chain Reaction", "Stage Star",     "Redecorator",         "In a Hurry",
    "Full Hand",           "Bonfire Night",  "Party of One",   "Solo Act I",          "Solo Act II",
    "Solo Act III",        "Solo Act IV",    "Flawless",       "Keep Your Head Down",
};
// The desktop game service's achievement prefix and statistic names.
inline constexpr const char* kAchievementPrefix = "ACH_";
inline constexpr const char* kStatRestarts = "STAT_RESTARTS";
inline constexpr const char* kStatTotalKills = "STAT_TOTAL_KILLS";
inline constexpr const char* kStatDespair = "STAT_DESPAIR";
inline constexpr const char* kStatKillTypes = "STAT_KILL_TYPES";

// The end-of-level and failure buttons.
inline constexpr const char* kButtonRestart = "Restart";
inline constexpr const char* kButtonQuit = "Quit";
inline constexpr const char* kButtonNext = "Next Level";
inline constexpr const char* kButtonMenu = "Main Menu";
// Shown where the next level is locked: the button leads back to the campaign list, and the text beside
// it says why.
inline constexpr const char* kButtonInsufficient = "Back to the List";
// The pointer-sensitivity notices.
inline constexpr const char* kSensitivityLow = "Pointer Sensitivity: Low";
inline constexpr const char* kSensitivityMedium = "Pointer Sensitivity: Medium";
inline constexpr const char* kSensitivityHigh = "Pointer Sensitivity: High";

// The session's end-of-level texts. Those with a desktop and a touch wording come in pairs.
inline constexpr const char* kEndLevel = "Press the end-level key to finish";
inline constexpr const char* kEverythingDied = "Everything Died!";
inline constexpr const char* kReadMessagePC = "Press F5 to read the message";
inline constexpr const char* kReadMessageTouch = "Tap the sign to read the message";
inline constexpr const char* kPauseBox = "Paused";
inline constexpr const char* kResetLevel = "Restarting...";
inline constexpr const char* kFailureRestartPC = "Restart the level";
inline constexpr const char* kFailureRestartTouch = "Tap to restart the level";
inline constexpr const char* kFailureQuitPC = "Quit to the menu";
inline constexpr const char* kFailureQuitTouch = "Tap to quit to the menu";
inline constexpr const char* kVictoryNextPC = "Go on to the next level";
inline constexpr const char* kVictoryNextTouch = "Tap for the next level";
inline constexpr const char* kVictoryMenuPC = "Back to the menu";
inline constexpr const char* kVictoryMenuTouch = "Tap for the menu";
inline constexpr const char* kVictoryInsPC = "Not enough critters saved to go on";
inline constexpr const char* kVictoryInsTouch = "Not enough critters saved: tap for the menu";
inline constexpr const char* kSpecialComplete = "Special Level Complete!";
inline constexpr const char* kSpecialRetry = "Try again";
inline constexpr const char* kSpecialQuit = "Quit to the menu";
// On a touch screen the texts that end a level as a tap carry one of two marks in front.
inline constexpr const char* kTouchPrefixQuit = "< ";
inline constexpr const char* kTouchPrefixGoOn = "> ";

// The captions of a water pipe's three amounts.
inline constexpr const char* kPipeAmounts[3] = {"Trickle", "Stream", "Flood"};
// Shown when the editor places one target or elevator more than the level's players take.
inline constexpr const char* kTargetLimit = "A level holds one target per player.";
inline constexpr const char* kElevatorLimit = "A level holds one elevator per player.";

// Between the two parts of a timed special-level record.
inline constexpr const char* kRecordSeparator = ":";
} // namespace Game::SessionTexts
