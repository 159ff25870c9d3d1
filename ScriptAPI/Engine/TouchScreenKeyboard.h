#pragma once

#include "Platform/Managed/Corlib.h"

#include <cstdint>

// VorlaEngine.TouchScreenKeyboard: the device's on-screen keyboard. Each object owns one native
// keyboard from its construction until Destroy or its finalizer.
namespace VorlaEngine
{
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

// The options as native code receives them: booleans as 0 or 1.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType = 0;
    uint32_t autocorrection = 0;
    uint32_t multiline = 0;
    uint32_t secure = 0;
    uint32_t alert = 0;
};

struct TouchScreenKeyboard : Managed::Object
{
    // The native keyboard; zero before construction finished and after Destroy.
    void* keyboardWrapper;

    static void Construct(TouchScreenKeyboard* self, Managed::String* text, TouchScreenKeyboardType keyboardType,
                          bool autocorrection, bool multiline, bool secure, bool alert,
                          Managed::String* textPlaceholder);
    // Runs Destroy; called by the collector's finalizer thread, whose release the native side hands
    // to the main thread.
    static void Finalize(Managed::Object* self);

    // True for the mobile platform codes 8, 11, 21, 22, 23 and 26.
    static bool get_isSupported();
    static bool IsSupportedOn(int32_t platform);

    static TouchScreenKeyboard* Open(Managed::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                     bool multiline, bool secure, bool alert, Managed::String* textPlaceholder);
    static TouchScreenKeyboard* Open(Managed::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                     bool multiline, bool secure);
    static TouchScreenKeyboard* Open(Managed::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                     bool multiline);

    // Internal calls.
    void
    TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                                                  Managed::String* text, Managed::String* textPlaceholder);
    void Destroy();
    Managed::String* get_text();
    void set_text(Managed::String* value);
    static void set_hideInput(bool value);
    bool get_active();
    void set_active(bool value);
    bool get_done();
    bool get_wasCanceled();
    static bool get_visible();
};
} // namespace VorlaEngine
