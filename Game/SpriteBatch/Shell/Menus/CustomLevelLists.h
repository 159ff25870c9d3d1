#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <string>
#include <vector>

// The fixed texts of the custom-level lists, and the rule that turns stored file names into rows.
namespace Game::CustomLevelLists
{
// The level list's first row, which starts a new level.
inline constexpr const char* kNewLevelEntry = "Create a new level";
// Listed when storage gives no list at all.
inline constexpr const char* kFallbackLevelFiles[] = {"My First Level.lvl", "My Second Level.lvl"};
// The texts measured for the rows' heights: the editor list's, and the menus'.
inline constexpr const char* kEditorSampleText = "Level Name";
inline constexpr const char* kMenuSampleText = "Custom Level";

// The level names of stored file names: the level-file extension taken off, names no longer than it
// skipped, in ordinal order.
std::vector<std::u16string> LevelNames(Managed::ArrayOf<Managed::String*>* files);
} // namespace Game::CustomLevelLists
