/*
 * Translates between key codes and their names through a pair of maps held in one process-wide
 * table. The code-to-name map is filled first, from a list of special names and several counted
 * ranges, and the reverse map is then derived from it. Both look-ups build the table on demand, so
 * callers need no set-up step.
 */
#include "Runtime/Input/KeyCodes.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace
{
struct NamedKey
{
    int32_t code;
    const char* name;
};

// The named codes from 8 to 329 whose names are not a single character or a counted series.
constexpr NamedKey kSpecialKeys[] = {
    {8, "backspace"},      {9, "tab"},           {12, "clear"},        {13, "return"},      {19, "pause"},
    {27, "escape"},        {32, "space"},        {127, "delete"},      {266, "[.]"},        {267, "[/]"},
    {268, "[*]"},          {269, "[-]"},         {270, "[+]"},         {271, "enter"},      {272, "equals"},
    {273, "up"},           {274, "down"},        {275, "right"},       {276, "left"},       {277, "insert"},
    {278, "home"},         {279, "end"},         {280, "page up"},     {281, "page down"},  {300, "numlock"},
    {301, "caps lock"},    {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"}, {305, "right ctrl"},
    {306, "left ctrl"},    {307, "right alt"},   {308, "left alt"},    {309, "right cmd"},  {310, "left cmd"},
    {311, "left super"},   {312, "right super"}, {313, "alt gr"},      {314, "compose"},    {315, "help"},
    {316, "print screen"}, {317, "sys req"},     {318, "break"},       {319, "menu"},       {320, "power"},
    {321, "euro"},         {322, "undo"},
};

using CodeToName =
    std::map<int32_t, EngineString, std::less<>, stl_allocator<std::pair<const int32_t, EngineString>, kMemInput>>;
using NameToCode =
    std::map<EngineString, int32_t, std::less<>, stl_allocator<std::pair<const EngineString, int32_t>, kMemInput>>;

// The two maps live and die together, so neither can exist without the other.
struct KeyNameTable
{
    CodeToName codeToName;
    NameToCode nameToCode;
};

// Null means not built. The pointer is constant-initialised, so even a look-up made during another
// file's static initialisation finds a valid null here.
std::unique_ptr<KeyNameTable> g_KeyNames;

// emplace keeps an existing entry, so if two ranges ever overlapped, the first name entered for a
// code would stay.
void Enter(CodeToName& names, int32_t code, const char* name)
{
    names.emplace(code, EngineString(name));
}
} // namespace

void BuildKeyNameTable()
{
    if (g_KeyNames != nullptr)
    {
        return;
    }
    auto table = std::make_unique<KeyNameTable>();
    CodeToName& names = table->codeToName;
    for (const NamedKey& key : kSpecialKeys)
    {
        Enter(names, key.code, key.name);
    }
    for (int32_t code = 33; code <= 64; ++code)
    {
        // Code 37 is left without a name, so KeyToString gives an empty string for it.
        if (code != 37)
        {
            const char single[2] = {static_cast<char>(code), 0};
            Enter(names, code, single);
        }
    }
    // Codes 65 to 90 are passed over: letters are named through 97 to 122, so "a" gives 97 and "A"
    // gives 0.
    for (int32_t code = 91; code <= 122; ++code)
    {
        const char single[2] = {static_cast<char>(code), 0};
        Enter(names, code, single);
    }
    char buffer[100];
    for (int32_t code = 160; code <= 255; ++code)
    {
        std::snprintf(buffer, sizeof(buffer), "world %d", code - 160);
        Enter(names, code, buffer);
    }
    for (int32_t digit = 0; digit <= 9; ++digit)
    {
        // The brackets keep these names apart from the plain digits: "[1]" is code 257, while "1"
        // is 49.
        std::snprintf(buffer, sizeof(buffer), "[%d]", digit);
        Enter(names, 256 + digit, buffer);
    }
    for (int32_t f = 1; f <= 15; ++f)
    {
        std::snprintf(buffer, sizeof(buffer), "f%d", f);
        // "f1" is 282 and "f15" is 296, following on from "page down" at 281.
        Enter(names, 281 + f, buffer);
    }
    for (int32_t button = 0; button < kMouseButtonCount; ++button)
    {
        std::snprintf(buffer, sizeof(buffer), "mouse %d", button);
        Enter(names, kMouseButton0 + button, buffer);
    }
    // Joystick 0 stands for any joystick and takes codes 330 to 349. Joystick 2 button 3 is 330 +
    // 20 * 2 + 3 = 373, and joystick 11 button 19 is 569, the last code.
    for (int32_t joystick = 0; joystick <= kJoystickCount; ++joystick)
    {
        for (int32_t button = 0; button < kJoystickButtonCount; ++button)
        {
            if (joystick == 0)
            {
                std::snprintf(buffer, sizeof(buffer), "joystick button %d", button);
            }
            else
            {
                std::snprintf(buffer, sizeof(buffer), "joystick %d button %d", joystick, button);
            }
            Enter(names, JoystickButtonKey(joystick, button), buffer);
        }
    }
    table->nameToCode.clear();
    // Codes come in ascending order and emplace keeps the first, so a name shared by two codes
    // would map to the lower one.
    for (const auto& [code, name] : names)
    {
        table->nameToCode.emplace(name, code);
    }
    // Published only when complete, so an exception during the build leaves the pointer null and
    // the next call starts again.
    g_KeyNames = std::move(table);
}

void FreeKeyNameTable()
{
    g_KeyNames.reset();
}

EngineString KeyToString(int32_t key)
{
    BuildKeyNameTable();
    auto found = g_KeyNames->codeToName.find(key);
    // Returns a copy, which stays valid after FreeKeyNameTable.
    return found != g_KeyNames->codeToName.end() ? found->second : EngineString();
}

int32_t StringToKey(std::string_view name)
{
    BuildKeyNameTable();
    // std::less<> lets the map compare keys with the string_view directly, without building an
    // EngineString for each look-up.
    auto found = g_KeyNames->nameToCode.find(name);
    return found != g_KeyNames->nameToCode.end() ? found->second : 0;
}
