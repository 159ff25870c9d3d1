#pragma once

// The texts of the front end's small widgets: what the player sees and the objects' names.
namespace Game::Scene::FrontNames
{
// The one entry an empty combo box shows.
inline constexpr const char* kComboBoxPlaceholder = "(none)";
// The name of a combo box's row is this prefix and the row's text.
inline constexpr const char* kComboBoxRowPrefix = "ComboItem_";
inline constexpr const char* kComboBoxBadIndex = "ComboBox: index %d is outside the %d entries; the choice stays";
inline constexpr const char* kComboBoxMissingPart = "ComboBox: the object lacks the part %s; the list is not built";
// The main menu's news strip and its message text.
inline constexpr const char* kNewsPanel = "News Panel";
inline constexpr const char* kNewsText = "News Text";
// The rate dialog's controls and their captions.
inline constexpr const char* kRateButton = "Rate Button";
inline constexpr const char* kRateCaption = "Rate";
inline constexpr const char* kLaterButton = "Later Button";
inline constexpr const char* kLaterCaption = "Later";
// The input axes the panels read: the wheel and the pointer's movement.
inline constexpr const char* kMouseWheelAxis = "Mouse ScrollWheel";
inline constexpr const char* kPointerAxisX = "Mouse X";
inline constexpr const char* kPointerAxisY = "Mouse Y";
// The message a blocking overlay broadcasts.
inline constexpr const char* kBlockingMessage = "OnReceiveBlockingUpdate";
// The interface click the keyboard shortcuts play, and the notices of the in-level switches.
inline constexpr const char* kClickSound = "UI_Click";
inline constexpr const char* kPredictionOnNotice = "Aim prediction on";
inline constexpr const char* kPredictionOffNotice = "Aim prediction off";
inline constexpr const char* kInvertOnNotice = "Inverted flicking on";
inline constexpr const char* kInvertOffNotice = "Inverted flicking off";
// The menus' titles and captions, and the names of the front-end canvases a session reports.
inline constexpr const char* kGameTitle = "Vorla";
inline constexpr const char* kFrameRateText = "Frame rate: 60 per second";
inline constexpr const char* kWorldMapTitle = "Choose a stage";
inline constexpr const char* kLevelScreenTitle = "Choose a level";
inline constexpr const char* kSensitivityCaption = "Flick sensitivity";
inline constexpr const char* kWorldMapCanvas = "WorldMapCanvas";
inline constexpr const char* kAchievementsCanvas = "AchievementsCanvas";
inline constexpr const char* kCreditsCanvas = "CreditsCanvas";
// What the custom-level browser's entry template says while no custom level is stored (its copies
// show their levels' names instead).
inline constexpr const char* kNoCustomLevelsText = "No custom levels yet";
// The pause menu's buttons and their captions.
inline constexpr const char* kResumeButton = "Resume";
inline constexpr const char* kResumeCaption = "Resume";
inline constexpr const char* kRestartButton = "Restart";
inline constexpr const char* kRestartCaption = "Restart";
inline constexpr const char* kQuitLevelButton = "Quit Level";
inline constexpr const char* kQuitLevelCaption = "Quit to levels";
// The level-end panel's retry button, its saved count ("Critters saved: 2 of 3") and what a
// perfect result needs.
inline constexpr const char* kRetryButton = "ButtonRetry";
inline constexpr const char* kRetryCaption = "Retry";
inline constexpr const char* kSavedCountText = "Critters saved: ";
inline constexpr const char* kSavedCountOf = " of ";
inline constexpr const char* kPerfectHintText = "Perfect: save every critter with the Aim help off";
// What a tap on a locked level button says.
inline constexpr const char* kLockedLevelText = "Locked: win the level before it to open it";
// The line under a dialog box's message that says how it closes.
inline constexpr const char* kDialogCloseHint = "Tap to close";
// A menu transition's card is named this and its number.
inline constexpr const char* kPostcardName = "Postcard ";
} // namespace Game::Scene::FrontNames
