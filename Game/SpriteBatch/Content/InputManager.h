#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <array>
#include <string>

namespace Game
{
struct MessageBox;
struct CommandButton;

// The game's small input chores no single screen owns: clicks on clickable HUD messages, the web
// links of the About box and the developer console.
class InputManager : public VorlaEngine::MonoBehaviour
{
public:
    // The settings of the console and the About links; tests and builds may change them.
    struct Settings
    {
        // The two letter keys (lower case) held together to unlock the console; an unset key never
        // unlocks it.
        char16_t ChordFirst = u'k';
        char16_t ChordSecond = u'l';
        std::u16string ConsolePrompt = u"Enter a console command:";
        // The engine's input axes the menu widgets read: the wheel and the pointer's movement.
        std::u16string MouseWheelAxis = u"Mouse ScrollWheel";
        std::u16string MouseXAxis = u"Mouse X";
        std::u16string MouseYAxis = u"Mouse Y";
        std::array<std::u16string, 3> LinkAddresses = {u"https://www.example.com/game", u"https://www.example.com/news",
                                                       u"https://www.example.com/support"};
    };

    static Settings& GetSettings();

    // Set by StoreInputStates; the level editor reads it.
    static bool RecentChange;
    // The console's input box, made on the first Update.
    static MessageBox* mboxCommand;
    // The console command waiting to run.
    static Managed::String* DebugCommand;
    static bool ShowWaterMask;

    // Click areas of the About box's links in design pixels.
    VorlaEngine::Rect AboutLink1;
    VorlaEngine::Rect AboutLink2;
    VorlaEngine::Rect AboutLink3;

    static void Construct(InputManager* self);

    void Start();
    void Update();

    // The engine's pointer in design pixels, truncated toward zero, into both MousePoint and
    // OldMousePoint.
    static void StoreMouseInputStates();
    // An aim with no direction points up the screen.
    static void CorrectVelocityInput(VorlaEngine::Vector2& velocity);
    // Notes that the screen's input state changed, so the level editor skips this frame's input.
    static void StoreInputStates();
    // Keypad Enter or the main keyboard's Return went down this frame: a desktop keyboard picks with
    // either.
    static bool EnterDown();
    // Nothing moves on this platform: the pointer stays with the player.
    static void CenterMouseOnButton(CommandButton* button);

    // Runs the command as the console would once it closes (lower-cased, every matching row).
    static void RunDebugCommand(Managed::String* command);

private:
    void PlaceAndFollowAboutLinks();
    static void UpdateMessageClicks();
    // False when the console ended this frame's Update.
    static bool UpdateConsole();
};
} // namespace Game
