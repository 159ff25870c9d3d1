#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The player's command line: what each switch asks for, before any of it is acted on.
struct PlayerOptions
{
    long frames = -1; // -1: headless 600, windowed until the window is closed
    bool headless = false;
    int width = 640;
    int height = 480;
    // --size named the size: it wins over the game's stored screen mode, so scripted sessions keep theirs.
    bool sizeGiven = false;
    const char* capturePath = nullptr;
    const char* secondFingerKey = "left shift";
    long keyboardHeight = -1; // -1: the kit's own
    const char* inputScriptPath = nullptr;
    int32_t startLevel = 0; // 0: none
    bool untilResult = false;
    int32_t quality = -1; // -1: the stored choice
    int32_t giDebug = -1; // the GI debug view's texture type, -1: none
    bool scene = false;
    std::vector<std::string> sceneEffects;

    struct ThenLevel
    {
        int32_t level = 0;
        const char* scriptPath = nullptr;
    };

    std::vector<ThenLevel> thenLevels;
    long seed = 1;
    // --net-server's port, or 0; --net-connect's dotted IPv4 address and port, or empty and 0.
    long netServerPort = 0;
    std::string netConnectAddress;
    long netConnectPort = 0;
    const char* urlOpener = nullptr;
    const char* bundle = nullptr;
};

// Reads the command line into `options`. False when the run is over before it starts: `exitStatus` is
// then 0 after --help printed the usage, 2 after a usage error was reported.
bool ParsePlayerCommandLine(int argc, const char* const* argv, PlayerOptions& options, int& exitStatus);

// The player's usage text, as --help prints it.
std::string PlayerUsage();

// "ADDRESS:PORT" with a dotted IPv4 address (no name) and a port from 1 to 65535.
bool ParseIPv4AndPort(const char* text, std::string& address, long& port);

// A decimal number within [minimum, maximum], the whole text.
bool ParseCount(const char* text, long minimum, long maximum, long& value);
