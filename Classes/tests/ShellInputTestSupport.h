/*
 * Lets one input test run against two ways of producing events. A test calls the methods of
 * EventSource with window points and engine key codes, then Pump, and reads the results.
 * ScriptedSource plays each event into the application within the call, while SdlSource turns it
 * into an SDL event that waits in the pump's queue until Pump. Tests therefore have to pump before
 * they check anything, even though the scripted source would not need it.
 */
#pragma once

#include "Platform/Application/AppKitApplication.h"
#include "Platform/Application/AppKitHeadless.h"
#include "Platform/Application/AppKitWindowed.h"
#include "Runtime/Input/InputEvent.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The events the shell's input tests saw posted for the GUI.
std::vector<InputEvent>& ShellPostedEvents();

// Where the test's events come from: the headless backend's script, or SDL events pushed and pumped
// through the window's event code. Keys are the engine's codes.
class EventSource
{
public:
    // The fixture owns its source through a pointer to this base, so deleting it relies on the
    // virtual destructor.
    virtual ~EventSource() = default;
    virtual const char* Name() const = 0;
    virtual void MouseButton(int32_t button, bool down, double x, double y, int32_t clicks) = 0;
    virtual void MouseMove(double x, double y) = 0;
    virtual void Finger(int64_t device, int64_t finger, int32_t phase, double x, double y) = 0;
    virtual void Key(int32_t key, bool down) = 0;
    // Committed text, as typed.
    virtual void Text(const std::string& text) = 0;

    // Delivers what was queued.
    virtual void Pump(VorlaKit::Application&) {}
};

class ScriptedSource final : public EventSource
{
public:
    explicit ScriptedSource(VorlaKit::Application& application)
        : m_Application(application)
    {
    }

    const char* Name() const override { return "scripted"; }

    void MouseButton(int32_t button, bool down, double x, double y, int32_t clicks) override
    {
        VorlaKit::ScriptedEvent event;
        event.kind = VorlaKit::ScriptedEvent::Kind::MouseButton;
        event.button = button;
        event.down = down;
        event.point = {x, y};
        event.clicks = clicks;
        VorlaKit::PlayScriptedEvent(m_Application, event);
    }

    void MouseMove(double x, double y) override
    {
        VorlaKit::ScriptedEvent event;
        event.kind = VorlaKit::ScriptedEvent::Kind::MouseMove;
        event.point = {x, y};
        VorlaKit::PlayScriptedEvent(m_Application, event);
    }

    void Finger(int64_t device, int64_t finger, int32_t phase, double x, double y) override
    {
        VorlaKit::ScriptedEvent event;
        event.kind = VorlaKit::ScriptedEvent::Kind::Finger;
        event.device = device;
        event.finger = finger;
        event.changedPhase = phase;
        event.point = {x, y};
        VorlaKit::PlayScriptedEvent(m_Application, event);
    }

    void Key(int32_t key, bool down) override
    {
        VorlaKit::ScriptedEvent event;
        event.kind = VorlaKit::ScriptedEvent::Kind::Key;
        event.keyCode = key;
        event.down = down;
        // The character is worked out from the key code here; typed text goes separately through
        // Text.
        event.character = VorlaKit::KeyCharacter(key);
        VorlaKit::PlayScriptedEvent(m_Application, event);
    }

    void Text(const std::string& text) override
    {
        VorlaKit::ScriptedEvent event;
        event.kind = VorlaKit::ScriptedEvent::Kind::Text;
        event.text = text;
        VorlaKit::PlayScriptedEvent(m_Application, event);
    }

private:
    // Only a reference, so the application has to outlive the source.
    VorlaKit::Application& m_Application;
};

class SdlSource final : public EventSource
{
public:
    explicit SdlSource(std::unique_ptr<VorlaKit::SdlEventPump> pump)
        : m_Pump(std::move(pump))
    {
        // Has to agree with the 320 and 480 that Finger divides by, or finger positions would land
        // in the wrong place.
        m_Pump->SetWindowSize({320, 480});
    }

    const char* Name() const override { return "SDL"; }

    void MouseButton(int32_t button, bool down, double x, double y, int32_t clicks) override
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        // SDL numbers left, middle and right as 1, 2 and 3, while the engine's 1 is the right
        // button, so adding one would not do. Any number but 0 and 1 is sent as the middle button.
        event.button.button = button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // SDL mouse positions are whole numbers, so a fraction of a point is cut off here but not
        // in the scripted source.
        event.button.x = int(x);
        event.button.y = int(y);
        event.button.clicks = Uint8(clicks);
        Push(event);
    }

    void MouseMove(double x, double y) override
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = int(x);
        event.motion.y = int(y);
        Push(event);
    }

    void Finger(int64_t device, int64_t finger, int32_t phase, double x, double y) override
    {
        SDL_Event event{};
        // SDL knows three finger events; a phase that is neither began nor moved is sent as the
        // finger going up.
        event.type = phase == VorlaKit::kTouchBegan   ? SDL_FINGERDOWN
                     : phase == VorlaKit::kTouchMoved ? SDL_FINGERMOTION
                                                      : SDL_FINGERUP;
        event.tfinger.touchId = SDL_TouchID(device);
        event.tfinger.fingerId = SDL_FingerID(finger);
        // SDL gives finger positions as fractions of the window: x = 100 becomes 100 / 320 =
        // 0.3125.
        event.tfinger.x = float(x / 320.0);
        event.tfinger.y = float(y / 480.0);
        Push(event);
    }

    void Key(int32_t key, bool down) override
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        // Keys whose engine code differs from SDL's are translated one by one. The rest pass
        // through, since letters, space, Escape (27) and Delete (127) have the same number in
        // both. A new special key needs a line here before a test can send it.
        event.key.keysym.sym = key == 304   ? SDLK_LSHIFT
                               : key == 306 ? SDLK_LCTRL
                               : key == 271 ? SDLK_KP_ENTER
                               : key == 286 ? SDLK_F5
                               : key == 281 ? SDLK_PAGEDOWN
                               : key == 310 ? SDLK_LGUI
                               : key == 309 ? SDLK_RGUI
                                            : SDL_Keycode(key);
        Push(event);
    }

    void Text(const std::string& text) override
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // std::string::copy writes no terminator. The event starts zeroed and the last byte is
        // left out of the copy, so the text stays terminated; longer text is cut.
        text.copy(event.text.text, sizeof(event.text.text) - 1);
        Push(event);
    }

    void Pump(VorlaKit::Application& application) override { m_Pump->Pump(application); }

private:
    // A refused event fails the test, but ASSERT_TRUE only returns from this helper, so the
    // calling test goes on.
    void Push(const SDL_Event& event) { ASSERT_TRUE(m_Pump->Push(&event)); }

    std::unique_ptr<VorlaKit::SdlEventPump> m_Pump;
};
