// The player's switches, one row each: the parser and the usage text are made from this table.
#include "Classes/PlayerCommandLine.h"

#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/SwitchTable.h"
#include "Runtime/Lighting/GI/GIDebugVisualisation.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Reads "640x480" in two strtol passes: the first stops at the x with w = 640, the second starts
// behind it and has to reach the end of the text, so "640x480p" is refused. The outputs are
// written together at the end, so a refused text leaves the caller's size as it was.
bool ParseSize(const char* text, int& width, int& height)
{
    char* end = nullptr;
    errno = 0;
    const long w = std::strtol(text, &end, 10);
    // end == text means that no digit was read, as in "x480". errno is cleared once for both
    // numbers: an overflow in the first returns here, so the second check sees just its own.
    if (errno != 0 || end == text || (*end != 'x' && *end != 'X'))
    {
        return false;
    }
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (errno != 0 || end == rest || *end != '\0' || w < 1 || h < 1 || w > 16384 || h > 16384)
    {
        return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

// Sets `error` to `refusal` when `accepted` is false.
bool Check(bool accepted, std::string& error, const char* refusal)
{
    if (!accepted)
    {
        error = refusal;
    }
    return accepted;
}

// Goes through a local long because ParseCount stores its number even when it refuses it. The
// level is replaced only by an accepted one, so startLevel keeps 0, its "none", after a refusal.
bool ReadLevel(const char* text, int32_t& level)
{
    long value = 0;
    if (!ParseCount(text, 1, 100000, value))
    {
        return false;
    }
    level = int32_t(value);
    return true;
}

using Row = SwitchRow<PlayerOptions>;
using Values = const char* const*;

// Built on the first call and shared from then on. A handler answers false to refuse its switch,
// with the reason in the string, and may have changed the options by then, so they count only
// after a successful parse.
const std::vector<Row>& PlayerSwitches()
{
    static const std::vector<Row> rows = {
        {{"--headless", nullptr, nullptr, "draw offscreen even when a display exists", "Window and size"},
         [](PlayerOptions& o, Values, std::string&)
         {
             o.headless = true;
             return true;
         }},
        {{"--size", "WIDTHxHEIGHT", "640x480", "the window's or offscreen frame's size in pixels"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             o.sizeGiven = true;
             return Check(ParseSize(v[0], o.width, o.height), e, "--size needs WIDTHxHEIGHT, each 1 to 16384");
         }},
        {{"--frames", "N", "headless 600, windowed until closed", "run N frames, then quit"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             // Negative counts are refused, which keeps -1 free to mean that no count was given.
             return Check(ParseCount(v[0], 0, LONG_MAX, o.frames), e, "--frames needs a count of 0 or more");
         }},
        {{"--keyboard-height", "POINTS", "216", "the on-screen keyboard's height"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             return Check(ParseCount(v[0], 0, 16384, o.keyboardHeight), e,
                          "--keyboard-height needs a count of points, 0 to 16384");
         }},
        {{"--second-finger-key", "NAME", "left shift", "key that holds a second touch down (\"\" for none)"},
         [](PlayerOptions& o, Values v, std::string&)
         {
             // Keeps the pointer, as the path options do, so the argument text must outlive the
             // options.
             o.secondFingerKey = v[0];
             return true;
         }},
        {{"--url-opener", "PROGRAM", "xdg-open", "program a windowed run opens web links with"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             o.urlOpener = v[0];
             return Check(*v[0] != '\0', e, "--url-opener needs a program");
         }},
        {{"--scene", nullptr, nullptr, "play the scene-object generation (a game data folder)", "Game and level"},
         [](PlayerOptions& o, Values, std::string&)
         {
             o.scene = true;
             return true;
         }},
        {{"--start-level", "N", nullptr, "start campaign level N (a game data folder)"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             return Check(ReadLevel(v[0], o.startLevel), e, "--start-level needs a level number from 1");
         }},
        {{"--then-level", "N FILE", nullptr, "once the level is won, play level N with script FILE (repeatable)"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             PlayerOptions::ThenLevel then;
             then.scriptPath = v[1];
             // The entry is appended first so that ReadLevel can write straight into it; each use
             // of the switch adds one more at the end.
             o.thenLevels.push_back(then);
             return Check(ReadLevel(v[0], o.thenLevels.back().level), e,
                          "--then-level needs a level number from 1 and a script");
         }},
        {{"--input-script", "FILE", nullptr, "play the script's touches, keys and captures", "Scripted sessions"},
         [](PlayerOptions& o, Values v, std::string&)
         {
             o.inputScriptPath = v[0];
             return true;
         }},
        {{"--until-result", nullptr, nullptr, "end the run once the level is won or failed"},
         [](PlayerOptions& o, Values, std::string&)
         {
             o.untilResult = true;
             return true;
         }},
        {{"--capture-first-frame", "PATH", nullptr, "write the first frame shown to PATH (PNG)"},
         [](PlayerOptions& o, Values v, std::string&)
         {
             o.capturePath = v[0];
             return true;
         }},
        {{"--seed", "S", "1", "seed of the engine's random numbers"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             return Check(ParseCount(v[0], 0, 4294967295L, o.seed), e, "--seed needs a number from 0 to 4294967295");
         }},
        {{"--quality", "N", "the stored choice", "play quality level N of the data's list (0 the first)",
          "Quality and effects"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             long level = 0;
             // 0 is the first level of the list, so "not given" has to be -1, which this range
             // refuses.
             const bool read = ParseCount(v[0], 0, 1000, level);
             o.quality = int32_t(level);
             return Check(read, e, "--quality needs a quality level from 0");
         }},
        {{"--gi-debug", "TYPE", nullptr, "cycle the GI debug view over the scene's objects, texture type 0 to 7"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             long type = 0;
             // The range follows the constant, but the 7 in the help and refusal texts is written
             // out, so a new maximum means changing both texts too.
             const bool read = ParseCount(v[0], 0, kGIDebugMaxTextureType, type);
             o.giDebug = int32_t(type);
             return Check(read, e, "--gi-debug needs a GI texture type from 0 to 7");
         }},
        {{"--scene-effects", "NAME[,NAME...]", nullptr, "image effects on the scene's play camera (with --scene)"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             std::string why;
             const bool read = Game::Scene::ParseSceneEffectList(v[0], o.sceneEffects, why);
             // The reason comes from the list's parser and gets the switch's name in front. The
             // string is filled on success as well, so only the returned value tells whether the
             // list was accepted.
             e = "--scene-effects: " + why;
             return read;
         }},
        {{"--net-server", "PORT", nullptr, "start a network server on 127.0.0.1:PORT once the first scene is loaded",
          "Networking"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             // Port 0 is never accepted, so a nonzero port shows that the switch was already
             // taken.
             if (o.netServerPort != 0)
             {
                 e = "--net-server is given twice";
                 return false;
             }
             return Check(ParseCount(v[0], 1, 65535, o.netServerPort), e, "--net-server needs a port from 1 to 65535");
         }},
        {{"--net-connect", "ADDRESS:PORT", nullptr,
          "connect to a network server (dotted IPv4) once the first scene is loaded"},
         [](PlayerOptions& o, Values v, std::string& e)
         {
             if (o.netConnectPort != 0)
             {
                 e = "--net-connect is given twice";
                 return false;
             }
             return Check(ParseIPv4AndPort(v[0], o.netConnectAddress, o.netConnectPort), e,
                          "--net-connect needs a dotted IPv4 address and a port, as 127.0.0.1:25000");
         }},
        // Read by the engine itself (one hyphen, any case); listed here for the usage text.
        {{"-batchmode", nullptr, nullptr, "a session that is not interactive: no render thread", "Engine switches"}},
        {{"-automated", nullptr, nullptr, "the same, for automated runs"}},
        {{"-runUnitTests", nullptr, nullptr, "stored for scripts; changes nothing"}},
    };
    return rows;
}

const SwitchProgram kPlayer{
    "vorla-player",
    "BUNDLE",
    "Plays the data folder BUNDLE/Data, windowed when a display exists, else headless.",
    1,
    1,
    &IsEngineCommandLineSwitch,
    "Script lines: FRAME VERB ARGS... (down|move|up X Y, key|keyup NAME, text \"...\", capture PATH.png,\n"
    "summary, quit; # starts a comment), X and Y in design pixels of 1280 x 720."};
} // namespace

bool ParseIPv4AndPort(const char* text, std::string& address, long& port)
{
    const char* colon = std::strrchr(text, ':');
    if (colon == nullptr || !ParseCount(colon + 1, 1, 65535, port))
    {
        return false;
    }
    const std::string host(text, colon);
    int parts = 0;
    size_t at = 0;
    // The <= gives a host that ends in a dot one more, empty part: in "1.2.3." the last round
    // starts at 6, the host's size, and is refused.
    while (at <= host.size())
    {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string part = host.substr(at, dot - at);
        long value = 0;
        // Three characters are the most a number up to 255 needs. The sign test is there because
        // ParseCount alone would take "+1" and "-0".
        if (part.empty() || part.size() > 3 || !ParseCount(part.c_str(), 0, 255, value) || part[0] == '+' ||
            part[0] == '-')
        {
            return false;
        }
        ++parts;
        at = dot + 1;
    }
    if (parts != 4)
    {
        return false;
    }
    address = host;
    return true;
}

// Writes value before judging it, so a caller must not use it after a false answer: "12x" stores
// 12. strtol skips leading white space and takes a sign, so " +5" counts as 5.
bool ParseCount(const char* text, long minimum, long maximum, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    // The errno test is needed because a number too large comes back as LONG_MAX, which the range
    // of --frames would accept. end != text refuses the empty text.
    return errno == 0 && end != text && *end == '\0' && value >= minimum && value <= maximum;
}

bool ParsePlayerCommandLine(int argc, const char* const* argv, PlayerOptions& options, int& exitStatus)
{
    std::vector<const char*> operands;
    const SwitchParseResult result = ApplySwitches(kPlayer, PlayerSwitches(), argc, argv, options, operands);
    if (result != SwitchParseResult::kRun)
    {
        exitStatus = result == SwitchParseResult::kHelp ? 0 : 2;
        return false;
    }
    // front() on an empty vector is undefined, so this relies on kRun coming with at least one
    // operand.
    options.bundle = operands.front();
    // Checked after the whole line is read, as either switch may come first.
    if (options.netServerPort != 0 && options.netConnectPort != 0)
    {
        ReportSwitchError(kPlayer, "--net-server and --net-connect cannot be given together");
        exitStatus = 2;
        return false;
    }
    return true;
}

std::string PlayerUsage()
{
    return SwitchUsage(kPlayer, SwitchSpecs(PlayerSwitches()));
}
