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
// A special level's completion texts: a new best, the best equalled, short of the best.
inline constexpr const char* kSpecialRecord = "New Record!";
inline constexpr const char* kSpecialEqual = "You Matched Your Best!";
inline constexpr const char* kSpecialShort = "Not Quite Your Best.";
// The captions the special levels' score and timer texts are centred by, and the massacre's start.
inline constexpr const char* kScoreCaption = "Score: 000";
inline constexpr const char* kTimerCaption = "00:00";
inline constexpr const char* kCountdownCaption = "10:00";
inline constexpr const char* kCountdownSeconds = "10";
} // namespace Game::SessionTexts
