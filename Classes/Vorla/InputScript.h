#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The player's scripted session: a text file of lines "FRAME VERB ARGS..." ('#' starts a comment).
// Pointer positions are design pixels of the 1280 x 720 screen area, origin top left; key names are
// the engine's. The whole file is checked before the first frame runs.
struct InputScriptCommand
{
    enum class Verb
    {
        Down,
        Move,
        Up,
        Key,
        KeyUp,
        Text,
        Capture,
        // The game's summary line, printed before the frame runs.
        Summary,
        Quit,
    };

    int64_t frame = 0;
    Verb verb = Verb::Quit;
    float x = 0.0f;
    float y = 0.0f;
    int32_t keyCode = 0;
    // Text: the UTF-8 bytes to type; Capture: the PNG path.
    std::string text;
    int32_t line = 0;
};

struct InputScript
{
    static constexpr float kDesignWidth = 1280.0f;
    static constexpr float kDesignHeight = 720.0f;
    static constexpr int64_t kMaxFrame = 100000000;

    // In frame order; commands of one frame keep their file order.
    std::vector<InputScriptCommand> commands;

    // Engine key code of a name, 0 for none.
    using KeyLookup = std::function<int32_t(std::string_view)>;

    // Fills `script` only when every line is well formed; otherwise `error` reads "line N: reason"
    // and `script` is left as it was.
    static bool Parse(std::string_view text, const KeyLookup& keys, InputScript& script, std::string& error);
};
