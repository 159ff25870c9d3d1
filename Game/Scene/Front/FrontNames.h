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
} // namespace Game::Scene::FrontNames
