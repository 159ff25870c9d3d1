#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <string_view>

// The options of an on-screen keyboard as the script side's arguments record lays them out: 32-bit
// values, booleans 0 or 1.
struct KeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

// A native on-screen keyboard. Headless here: it keeps its text and options but is never shown,
// so the user never finishes or cancels it. Main thread only.
class Keyboard
{
public:
    Keyboard(const KeyboardArguments& arguments, std::string_view text, std::string_view placeholder);

    const KeyboardArguments& GetArguments() const { return m_Arguments; }

    const EngineString& GetText() const { return m_Text; }

    void SetText(std::string_view text) { m_Text.assign(text.data(), text.size()); }

    const EngineString& GetPlaceholder() const { return m_Placeholder; }

    bool IsActive() const { return false; }

    void SetActive(bool) {}

    bool IsDone() const { return false; }

    bool WasCanceled() const { return false; }

    // The number of native keyboards alive, for leak checks.
    static int32_t GetLiveCount();

    ~Keyboard();

private:
    KeyboardArguments m_Arguments;
    EngineString m_Text;
    EngineString m_Placeholder;
};

// Whether the text field that accompanies the keyboard is hidden, and whether any keyboard is shown.
void SetKeyboardInputHidden(bool hidden);
bool IsKeyboardInputHidden();
bool IsKeyboardVisible();
