#pragma once

#include <string>
#include <vector>

// What vorla-build-data is asked to write.
enum class BuildDataMode
{
    kDataFolder, // the sample scene's data folder, or the game's with --game
    kGISample,
    kLitSample,
    kTerrainSample,
    kNetSample,
    kNavSample,
    kParticleSystems,
    kLegacyParticles,
    kLightProbes,
    kAssetBundle,
    kWebStream,
    kVideoClip,
};

struct BuildDataOptions
{
    BuildDataMode mode = BuildDataMode::kDataFolder;
    const char* modeSwitch = nullptr; // the switch that chose the mode, nullptr for the data folder
    bool game = false;
    const char* levels = nullptr; // nullptr: the source tree's Data/Levels
    bool verbose = false;
    bool raw = false;
    bool typeTrees = true;
    const char* litPath = nullptr; // the --path switch's word (prepass, forward or vertex), nullptr when not given
    std::vector<const char*> operands;
};

// Reads the command line into `options`, the operands checked against the mode. False when the run is
// over before it starts: `exitStatus` is then 0 after --help printed the usage, 2 after a usage error.
bool ParseBuildDataCommandLine(int argc, const char* const* argv, BuildDataOptions& options, int& exitStatus);
