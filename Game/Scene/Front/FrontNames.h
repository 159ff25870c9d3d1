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
} // namespace Game::Scene::FrontNames
