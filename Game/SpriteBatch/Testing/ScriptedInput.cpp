/*
 * Collects input events under frame numbers and plays one frame's worth into the platform's input
 * feed. The builder calls return the script itself so they chain, and they append to the list of
 * their frame, so events within a frame are fed in the order they were added even if the frames
 * were written out of order. Apply is const and consumes nothing, so applying a frame twice feeds
 * its events twice.
 */
#include "Game/SpriteBatch/Testing/ScriptedInput.h"

#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Platform/Keyboard.h"

namespace GameTesting
{
ScriptedInput::Event ScriptedInput::KeyEvent(int32_t key, bool down, uint32_t character)
{
    Event event;
    event.kind = Event::Kind::Key;
    event.key = key;
    event.down = down;
    event.character = character;
    return event;
}

ScriptedInput& ScriptedInput::KeyDown(int32_t frame, int32_t key, uint32_t character)
{
    m_Frames[frame].push_back(KeyEvent(key, true, character));
    return *this;
}

ScriptedInput& ScriptedInput::KeyUp(int32_t frame, int32_t key, uint32_t character)
{
    m_Frames[frame].push_back(KeyEvent(key, false, character));
    return *this;
}

ScriptedInput& ScriptedInput::Press(int32_t frame, int32_t key, uint32_t character)
{
    // Press(5, key) fills frames 5 and 6, so the key stays down unless frame 6 is applied too.
    return KeyDown(frame, key, character).KeyUp(frame + 1, key, character);
}

ScriptedInput& ScriptedInput::PointerTo(int32_t frame, float x, float y)
{
    Event event;
    event.kind = Event::Kind::Pointer;
    event.x = x;
    event.y = y;
    m_Frames[frame].push_back(event);
    return *this;
}

ScriptedInput& ScriptedInput::Wheel(int32_t frame, float stepsUp)
{
    Event event;
    event.kind = Event::Kind::Wheel;
    event.y = stepsUp;
    m_Frames[frame].push_back(event);
    return *this;
}

ScriptedInput& ScriptedInput::Type(int32_t frame, const std::string& text)
{
    Event event;
    event.kind = Event::Kind::Text;
    event.text = text;
    m_Frames[frame].push_back(event);
    return *this;
}

void ScriptedInput::Apply(int32_t frame) const
{
    const auto found = m_Frames.find(frame);
    // A frame without events feeds nothing; find, unlike operator[], adds no empty list for it.
    if (found == m_Frames.end())
    {
        return;
    }
    const ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen != nullptr ? float(screen->GetWidth()) : 1280.0f;
    const float height = screen != nullptr ? float(screen->GetHeight()) : 720.0f;
    // The width alone sets the scale for both axes. On a 1920 x 1080 screen it is 1.5, and the
    // design point (100, 40) becomes (150, 1080 - 60 = 1020).
    const float scale = width / 1280.0f;
    for (const Event& event : found->second)
    {
        switch (event.kind)
        {
            case Event::Kind::Key:
                // Mouse buttons share the key code space but go to their own feed as an index from
                // 0; `character` is not passed on for them.
                if (event.key >= kMouseButton0 && event.key < kMouseButton0 + kMouseButtonCount)
                {
                    FeedMouseButton(event.key - kMouseButton0, event.down, 1);
                }
                else
                {
                    FeedKey(event.key, event.down, event.character);
                }
                break;
            case Event::Kind::Pointer:
                FeedPointer(Vector2f(event.x * scale, height - event.y * scale));
                break;
            case Event::Kind::Wheel:
                FeedWheel(Vector2f(0.0f, event.y));
                break;
            case Event::Kind::Text:
                // Text scripted for a frame in which the keyboard is closed is dropped, not kept
                // for later.
                if (OnScreenKeyboardActive())
                {
                    const EngineString current = GetOnScreenKeyboardText();
                    SetOnScreenKeyboardText((std::string(current.c_str()) + event.text).c_str());
                }
                break;
        }
    }
}
} // namespace GameTesting
