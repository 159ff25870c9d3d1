#pragma once

#include <cstdint>

// The fixed texts of the rule set and the play session: counters, end-of-level texts and the names
// the special levels and the campaign's final level carry.
namespace Game::SessionTexts
{
// The counters' zero; it also pads timer digits.
inline constexpr const char* kZero = "0";
inline constexpr const char* kDoubleZero = "00";
inline constexpr const char* kLevelComplete = "Level Complete!";
inline constexpr const char* kAllSaved = "All Critters Saved!";
inline constexpr const char* kGameComplete = "Congratulations! You have finished the game!";
// Equal to the Name of the campaign's last level.
inline constexpr const char* kFinalLevelName = "The Last Elevator";
// The authored campaign's levels in play order: each level file's Name is its entry here, and the
// campaign's name list names the files in the same order.
inline constexpr int32_t kCampaignLevelCount = 12;
inline constexpr const char* kCampaignLevelNames[kCampaignLevelCount] = {
    "First Flicks", "Mind the Spikes", "Spring Step", "Colour Code", "Behind Glass",    "Hot Feet",
    "Short Fuse",   "Bubble Lift",     "Live Wires",  "Pipe Dreams", "Target Practice", "Robot Rumble",
};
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
} // namespace Game::SessionTexts
