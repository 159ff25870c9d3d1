/*
 * Checks the key-name table in both directions, from code to name and from name to code. Fixed
 * pairs cover the range ends, a list of gaps covers codes without a name, and a full sweep proves
 * that names are unique and map back to their codes. The last test also frees and rebuilds the
 * table.
 */
#include "Runtime/Input/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(KeyCodes, NamesAndCodesOfTheTable)
{
    struct Case
    {
        int32_t code;
        const char* name;
    };

    const Case cases[] = {
        {8, "backspace"},
        {13, "return"},
        {32, "space"},
        {33, "!"},
        {64, "@"},
        {91, "["},
        {96, "`"},
        {97, "a"},
        {122, "z"},
        {127, "delete"},
        {160, "world 0"},
        {255, "world 95"},
        {256, "[0]"},
        {265, "[9]"},
        {266, "[.]"},
        {271, "enter"},
        {272, "equals"},
        {275, "right"},
        {281, "page down"},
        {282, "f1"},
        {296, "f15"},
        {300, "numlock"},
        {311, "left super"},
        {313, "alt gr"},
        {322, "undo"},
        {323, "mouse 0"},
        {329, "mouse 6"},
        {330, "joystick button 0"},
        {349, "joystick button 19"},
        {350, "joystick 1 button 0"},
        {569, "joystick 11 button 19"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyToString(c.code), c.name);
        EXPECT_EQ(StringToKey(c.name), c.code);
    }
    // Joystick numbers start at 1 and buttons at 0, with 20 codes per joystick: 350 + 10 * 20 + 19
    // = 569.
    EXPECT_EQ(JoystickButtonKey(11, 19), 569);
}

TEST(KeyCodes, UnnamedCodesAndUnknownNames)
{
    const int32_t unnamed[] = {0, 7, 10, 11, 14, 18, 20, 26, 28, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299, 570, -1};
    for (int32_t code : unnamed)
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(KeyToString(code), "");
    }
    // Look-up needs an exact match: case, a trailing space or a number just past the range each
    // give 0, the "no key" code.
    const char* unknown[] = {"Space", "", "A", "joystick 12 button 0", "mouse 7", "space "};
    for (const char* name : unknown)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(StringToKey(name), 0);
    }
}

TEST(KeyCodes, EveryNameIsUniqueAndTheTableCanBeRebuilt)
{
    std::set<std::string> names;
    int named = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const EngineString name = KeyToString(code);
        if (!name.empty())
        {
            ++named;
            // The insert reports false if an earlier code already had this name.
            EXPECT_TRUE(names.insert(std::string(name)).second) << name;
            EXPECT_EQ(StringToKey(name), code);
        }
    }
    // 7 + 31 + 32 + 1 + 96 + 17 + 9 + 15 + 23 + 7 + 240
    EXPECT_EQ(named, 478);

    FreeKeyNameTable();
    EXPECT_EQ(StringToKey("space"), 32); // a look-up after clean-up builds the table again
    // The look-up above has already rebuilt the table, so this also covers building over an
    // existing one.
    BuildKeyNameTable();
    EXPECT_EQ(KeyToString(569), "joystick 11 button 19");
}
