#pragma once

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
inline constexpr const char* kNamePigeons = "Flay the Pigeons";
inline constexpr const char* kNameSaws = "Saw Sprint";
inline constexpr const char* kNameMass = "Massacre";
inline constexpr const char* kNameLaser = "Laser Field";
inline constexpr const char* kNameBoss = "The Boss";
inline constexpr const char* kNameArena = "Rain Arena";
// A special level's completion texts: a new best, the best equalled, short of the best.
inline constexpr const char* kSpecialRecord = "New Record!";
inline constexpr const char* kSpecialEqual = "You Matched Your Best!";
inline constexpr const char* kSpecialShort = "Not Quite Your Best.";
inline constexpr const char* kColon = ":";
// The captions the special levels' score and timer texts are centred by, and the massacre's start.
inline constexpr const char* kScoreCaption = "Score: 000";
inline constexpr const char* kTimerCaption = "00:00";
inline constexpr const char* kCountdownCaption = "10:00";
inline constexpr const char* kCountdownSeconds = "10";
} // namespace Game::SessionTexts
