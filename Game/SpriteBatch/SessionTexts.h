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
// The custom level the restart key reloads, and the session's debug lines.
inline constexpr const char* kRestartCustomLevel = "Custom Level";
inline constexpr const char* kDebugHandOver = "Level handed over directly";
inline constexpr const char* kDebugRestartButton = "Level restarted from the failure buttons";
inline constexpr const char* kDebugInsufficient = "Not enough critters saved for the next level";
// The preview key's notices.
inline constexpr const char* kPreviewOn = "Trajectory preview on";
inline constexpr const char* kPreviewOff = "Trajectory preview off";
// The score line's note once an aiming aid was used.
inline constexpr const char* kToolUsePenalty = "-1 (aiming aid)";
} // namespace Game::SessionTexts
