#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GameTesting
{
// A test's input, frame by frame: key downs and ups (engine key codes, the mouse buttons' codes
// included), pointer moves in design pixels, wheel steps and typed text. Apply hands one frame's
// events to the platform's input feed, as the shell's event pump does before a frame.
class ScriptedInput
{
public:
    // `character`: the key's text, 0 for none.
    ScriptedInput& KeyDown(int32_t frame, int32_t key, uint32_t character = 0);
    ScriptedInput& KeyUp(int32_t frame, int32_t key, uint32_t character = 0);
    // Down in `frame`, up in the next.
    ScriptedInput& Press(int32_t frame, int32_t key, uint32_t character = 0);
    // Design pixels (1280 wide, y down), turned into device pixels with y up for the current screen.
    ScriptedInput& PointerTo(int32_t frame, float x, float y);
    ScriptedInput& Wheel(int32_t frame, float stepsUp);
    // Appended to the on-screen keyboard's text while the keyboard is open.
    ScriptedInput& Type(int32_t frame, const std::string& text);

    void Apply(int32_t frame) const;

private:
    struct Event
    {
        enum class Kind
        {
            Key,
            Pointer,
            Wheel,
            Text,
        };

        Kind kind = Kind::Key;
        int32_t key = 0;
        bool down = false;
        uint32_t character = 0;
        float x = 0.0f;
        float y = 0.0f;
        std::string text;
    };

    static Event KeyEvent(int32_t key, bool down, uint32_t character);

    std::map<int32_t, std::vector<Event>> m_Frames;
};
} // namespace GameTesting
