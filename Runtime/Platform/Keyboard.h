#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <string>

// The on-screen keyboard as the engine reaches it: eight functions over the shell's one keyboard
// controller, which fills their table at start-up. Unfilled, each answers as with no controller:
// nothing opens, the text is empty, the flags are false. Main thread only.
struct OnScreenKeyboardFunctions
{
    // The keyboard type is the script's, 0 to 7; a null text opens an empty input.
    void (*open)(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                 const char* placeholder) = nullptr;
    void (*close)() = nullptr;
    void (*setText)(const char* text) = nullptr;
    void (*getText)(std::string& text) = nullptr;
    bool (*active)() = nullptr;
    bool (*done)() = nullptr;
    bool (*canceled)() = nullptr;
    void (*setInputHidden)(bool hidden) = nullptr;
};

// An empty table empties every entry.
void SetOnScreenKeyboardFunctions(const OnScreenKeyboardFunctions& functions);

void OpenOnScreenKeyboard(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                          const char* text, const char* placeholder);
void CloseOnScreenKeyboard();
void SetOnScreenKeyboardText(const char* text);
EngineString GetOnScreenKeyboardText();
bool OnScreenKeyboardActive();
bool OnScreenKeyboardDone();
bool OnScreenKeyboardCanceled();
void SetOnScreenKeyboardInputHidden(bool hidden);

// The arguments record of the script side's constructor: 32-bit values, booleans 0 or 1.
struct TouchScreenKeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

// One script keyboard's options as it opened; every record drives the one controller. The script
// object keeps the record's address in `m_Ptr`, 0 when it has none.
class NativeTouchScreenKeyboard
{
public:
    // Opens the keyboard with these options and the text.
    NativeTouchScreenKeyboard(const TouchScreenKeyboardArguments& arguments, const char* text, const char* placeholder);
    ~NativeTouchScreenKeyboard();
    NativeTouchScreenKeyboard(const NativeTouchScreenKeyboard&) = delete;
    NativeTouchScreenKeyboard& operator=(const NativeTouchScreenKeyboard&) = delete;

    EngineString GetText() const { return GetOnScreenKeyboardText(); }

    void SetText(const char* text) const { SetOnScreenKeyboardText(text); }

    bool IsActive() const { return OnScreenKeyboardActive(); }

    // False closes; true opens a new, empty request with the stored options.
    void SetActive(bool active) const;

    bool IsDone() const { return OnScreenKeyboardDone(); }

    bool WasCanceled() const { return OnScreenKeyboardCanceled(); }

    static void SetInputHidden(bool hidden) { SetOnScreenKeyboardInputHidden(hidden); }

    // The scene loader's close before a level loads.
    static void Close() { CloseOnScreenKeyboard(); }

    // The number of records alive, for leak checks.
    static int32_t GetLiveCount();

    int32_t keyboardType;
    EngineString placeholder;
    bool autocorrection;
    bool multiline;
    bool secure;
    bool alert;
};
