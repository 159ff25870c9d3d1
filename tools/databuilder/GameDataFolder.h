#pragma once

#include "tools/databuilder/DataBuilder.h"

#include <filesystem>
#include <string>

class GameManager;

// The game's data folder: the engine's data files with the authored levels as script resources and
// the first scene that stores the game's font, the two content bundles with the levels in the main
// one (where each lands: GameLevelBuilder.h), and the bootstrap marker. Every level source is read
// and checked before anything is written, so a bad one leaves the folder as it was; false with
// `error` naming the file and the fault.
bool BuildGameDataFolder(const std::string& folder, const std::filesystem::path& levelsFolder, DataBuildReport* report,
                         std::string& error);

// The game's project settings over a new project's: its mouse axes count device pixels
// (Game::ApplyGameMouseAxes).
void ApplyGameProjectSettings(GameManager& manager);
