/*
 * Checks the input manager from creation through defaults and reset to serialization. The managers
 * come from the class registry, and the round-trip tests write one into a flat field list, then
 * feed that list to a reader that fills a second one. Axes are addressed by row, since several
 * default axes share a name, so the order of the default list matters to nearly all the index
 * checks. The last tests cover what reading leaves alone, what it turns into "no key", and which
 * reader upgrades old data.
 */
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Input/tests/InputTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> AxisNames(const InputManager& input)
{
    std::vector<std::string> names;
    for (const InputAxis& axis : input.GetAxes())
    {
        names.emplace_back(axis.m_Name);
    }
    return names;
}

// Compares the stored settings and leaves out value, which is run-time state and may differ
// between equal axes. Floats are compared exactly, so a field that lost precision on the way
// through text would count as different.
bool SameSettings(const InputAxis& a, const InputAxis& b)
{
    return a.m_Name == b.m_Name && a.descriptiveName == b.descriptiveName &&
           a.descriptiveNegativeName == b.descriptiveNegativeName && a.positiveButton == b.positiveButton &&
           a.negativeButton == b.negativeButton && a.altPositiveButton == b.altPositiveButton &&
           a.altNegativeButton == b.altNegativeButton && a.joyNum == b.joyNum && a.type == b.type && a.axis == b.axis &&
           a.gravity == b.gravity && a.dead == b.dead && a.sensitivity == b.sensitivity && a.snap == b.snap &&
           a.invert == b.invert;
}

// Names repeat on purpose: "Horizontal" is both row 0 (keys) and row 9 (joystick), and "Submit" is
// rows 15 and 16. A look-up by name alone could not tell them apart.
const std::vector<std::string> kDefaultNames = {
    "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
    "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Submit",  "Submit",  "Cancel",
};
} // namespace

TEST(InputManager, IsTheRegisteredClassWithItsInitialState)
{
    EXPECT_FALSE(IsPlaceholderClass(InputManager::kClassID));
    ManagerPtr input = MakeInputManager();
    ASSERT_NE(input, nullptr);
    EXPECT_STREQ(input->GetName(), "InputManager");
    EXPECT_TRUE(input->IsDerivedFrom(GlobalGameManager::kClassID));
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());
    EXPECT_FALSE(input->ShouldQuit());
    EXPECT_FALSE(input->GetAnyKeyDown());
    EXPECT_EQ(input->GetMousePosition(), Vector2f());
    EXPECT_EQ(input->GetJoystickPosition(11, 19), 0.0f);
    EXPECT_EQ(input->GetCompositionString(), "");
    EXPECT_EQ(input->GetCompositionMode(), 0);
}

TEST(InputManager, DefaultAxes)
{
    ManagerPtr input = MakeInputManager();
    const InputManager::AxisList& axes = input->GetAxes();
    // Fatal on a mismatch, because the checks below index rows up to 17 and would read past the
    // end of a shorter list.
    ASSERT_EQ(axes.size(), 18u);
    EXPECT_EQ(AxisNames(*input), kDefaultNames);

    const InputAxis& horizontal = axes[0];
    EXPECT_EQ(horizontal.type, InputAxis::kKeyOrMouseButton);
    EXPECT_EQ(horizontal.positiveButton, 275);
    EXPECT_EQ(horizontal.negativeButton, 276);
    EXPECT_EQ(horizontal.altPositiveButton, 100);
    EXPECT_EQ(horizontal.altNegativeButton, 97);
    EXPECT_EQ(horizontal.gravity, 3.0f);
    EXPECT_EQ(horizontal.sensitivity, 3.0f);
    EXPECT_TRUE(horizontal.snap);

    struct KeyRow
    {
        size_t row;
        int32_t positive;
        int32_t altPositive;
    };

    // Codes are those of the key-name table: row 5 has 32, "space", and row 11 has 330, "joystick
    // button 0". An altPositive of 0 means no second key.
    const KeyRow keyRows[] = {{1, 273, 119}, {2, 306, 323}, {3, 308, 324}, {4, 310, 325}, {5, 32, 0},
                              {11, 330, 0},  {14, 333, 0},  {15, 13, 330}, {16, 271, 32}, {17, 27, 331}};
    for (const KeyRow& k : keyRows)
    {
        SCOPED_TRACE(k.row);
        EXPECT_EQ(axes[k.row].positiveButton, k.positive);
        EXPECT_EQ(axes[k.row].altPositiveButton, k.altPositive);
        // Row 1 is a two-way axis with a negative key, checked separately after the loop. The
        // listed rows from 2 on act as single buttons, so they have no negative key and use the
        // high gravity and sensitivity without snap.
        if (k.row >= 2)
        {
            EXPECT_EQ(axes[k.row].negativeButton, 0);
            EXPECT_EQ(axes[k.row].gravity, 1000.0f);
            EXPECT_EQ(axes[k.row].sensitivity, 1000.0f);
            EXPECT_FALSE(axes[k.row].snap);
        }
    }
    EXPECT_EQ(axes[1].negativeButton, 274);
    EXPECT_EQ(axes[1].altNegativeButton, 115);

    for (size_t row = 6; row <= 8; ++row)
    {
        EXPECT_EQ(axes[row].type, InputAxis::kMouseMovement);
        // Rows 6, 7 and 8 are "Mouse X", "Mouse Y" and "Mouse ScrollWheel", reading mouse axes 0,
        // 1 and 2.
        EXPECT_EQ(axes[row].axis, int32_t(row - 6));
        EXPECT_EQ(axes[row].dead, 0.0f);
        EXPECT_EQ(axes[row].sensitivity, 0.1f);
    }
    EXPECT_EQ(axes[9].type, InputAxis::kJoystickAxis);
    EXPECT_EQ(axes[9].dead, 0.19f);
    EXPECT_FALSE(axes[9].invert);
    EXPECT_EQ(axes[10].axis, 1);
    // Of the joystick pair only the vertical axis is inverted; row 9 above is not.
    EXPECT_TRUE(axes[10].invert);
    for (const InputAxis& axis : axes)
    {
        EXPECT_EQ(axis.joyNum, 0);
        EXPECT_EQ(axis.descriptiveName, "");
        EXPECT_EQ(axis.descriptiveNegativeName, "");
    }
}

TEST(InputManager, ResetRestoresExactlyTheDefaults)
{
    ManagerPtr input = MakeInputManager();
    ManagerPtr fresh = MakeInputManager();
    // Removes, edits and appends an axis. The count goes from 18 to 17 and back to 18, so the size
    // check after the reset proves little by itself and each row is compared with an untouched
    // manager.
    input->GetAxes().erase(input->GetAxes().begin());
    input->GetAxes()[0].sensitivity = 7.0f;
    input->GetAxes().emplace_back().m_Name = "Extra";
    input->SetCompositionString("composing");

    input->Reset();
    ASSERT_EQ(input->GetAxes().size(), 18u);
    for (size_t i = 0; i < 18; ++i)
    {
        EXPECT_TRUE(SameSettings(input->GetAxes()[i], fresh->GetAxes()[i])) << i;
    }
    EXPECT_EQ(input->GetCompositionString(), "");
}

TEST(InputManager, TransferWritesTheAxisFieldsInOrder)
{
    ManagerPtr input = MakeInputManager();
    // One axis keeps the expected list short: the list entry, the structure entry and 15 fields
    // make 17 rows.
    input->GetAxes().resize(1);
    FieldListWriter writer;
    input->Transfer(writer);

    struct Expected
    {
        const char* name;
        int32_t metaFlags;
        const char* text;
        bool aligned;
    };

    // Key codes are stored as names, so 275 appears as "right" and 276 as "left". A single
    // alignment follows the two bools, which is why only "invert" is marked.
    const Expected expected[] = {
        {"m_Axes", 2048, "1", false},
        {"data", 0, "InputAxis", false},
        {"m_Name", 0, "Horizontal", false},
        {"descriptiveName", 0, "", false},
        {"descriptiveNegativeName", 0, "", false},
        {"negativeButton", 2048, "left", false},
        {"positiveButton", 2048, "right", false},
        {"altNegativeButton", 2048, "a", false},
        {"altPositiveButton", 2048, "d", false},
        {"gravity", 0, "3", false},
        {"dead", 0, "0.00100000005", false},
        {"sensitivity", 2048, "3", false},
        {"snap", 0, "1", false},
        {"invert", 0, "0", true},
        {"type", 2048, "0", false},
        {"axis", 0, "0", false},
        {"joyNum", 0, "0", false},
    };
    // Must be fatal, since the loop indexes both lists by the same count.
    ASSERT_EQ(writer.fields.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(writer.fields[i].name, expected[i].name);
        EXPECT_EQ(writer.fields[i].metaFlags, expected[i].metaFlags);
        EXPECT_EQ(writer.fields[i].text, expected[i].text);
        EXPECT_EQ(writer.fields[i].alignedAfter, expected[i].aligned);
    }
    // The manager declares version 2 and its one axis declares 3; a second axis would add another
    // entry.
    EXPECT_EQ(writer.versions, (std::vector<int32_t>{2, 3}));
    // Writing changes nothing.
    EXPECT_EQ(input->GetAxes()[0].positiveButton, 275);
}

TEST(InputManager, ReadingReplacesTheAxesAndTurnsKeyNamesBackIntoCodes)
{
    ManagerPtr source = MakeInputManager();
    source->GetAxes().resize(2);
    InputAxis& second = source->GetAxes()[1];
    second.m_Name = "Custom";
    second.descriptiveName = "Walk";
    second.positiveButton = 569;
    second.negativeButton = 37; // no name: stored as "" and read back as no key
    // Code 65 has no name either, as the table names 97 "a" but not "A", so it too is read back as
    // 0.
    second.altPositiveButton = 65;
    second.joyNum = 4;
    second.type = InputAxis::kJoystickAxis;
    second.axis = 7;
    second.invert = true;
    FieldListWriter writer;
    source->Transfer(writer);

    ManagerPtr target = MakeInputManager();
    // The target starts with 18 axes and shrinks to 2, so its second axis survives as an object.
    // This value shows whether reading overwrites it or replaces it with a new one.
    target->GetAxes()[1].value = 0.5f;
    CheckedFieldListReader reader;
    reader.fields = writer.fields;
    target->Transfer(reader);
    // Equality shows that every stored field was consumed, so writing and reading walk the same
    // members.
    EXPECT_EQ(reader.next, writer.fields.size());
    ASSERT_EQ(target->GetAxes().size(), 2u);
    EXPECT_TRUE(SameSettings(target->GetAxes()[0], source->GetAxes()[0]));
    const InputAxis& read = target->GetAxes()[1];
    EXPECT_EQ(read.m_Name, "Custom");
    EXPECT_EQ(read.descriptiveName, "Walk");
    EXPECT_EQ(read.positiveButton, 569);
    EXPECT_EQ(read.negativeButton, 0);
    EXPECT_EQ(read.altPositiveButton, 0);
    EXPECT_EQ(read.altNegativeButton, 115); // kept from "Vertical"
    EXPECT_EQ(read.joyNum, 4);
    EXPECT_EQ(read.axis, 7);
    EXPECT_TRUE(read.invert);
    EXPECT_EQ(read.value, 0.5f); // run-time state is not stored

    // A stored name that is not in the table gives no key.
    reader.fields[6].text = "Right"; // the first axis's "positiveButton"
    // Rewinds the reader for a second pass; left at the end it would report that no stored field
    // is left. Index 6 counts the list entry, the structure entry and four fields before
    // "positiveButton".
    reader.next = 0;
    target->Transfer(reader);
    EXPECT_EQ(target->GetAxes()[0].positiveButton, 0);
}

TEST(InputManager, OnlyTheCheckedReadOfVersionOneDataAddsSubmitAndCancel)
{
    ManagerPtr source = MakeInputManager();
    source->GetAxes().resize(2);
    FieldListWriter writer;
    source->Transfer(writer);

    struct Case
    {
        const char* what;
        int32_t storedVersion;
        std::vector<std::string> names;
    };

    // Data at version 1 or below gains three axes after the two stored ones, so "Cancel" lands in
    // row 4. Version 2 is current and gets just what was stored.
    const Case cases[] = {
        {"version 1", 1, {"Horizontal", "Vertical", "Submit", "Submit", "Cancel"}},
        {"version 0", 0, {"Horizontal", "Vertical", "Submit", "Submit", "Cancel"}},
        {"current version", 2, {"Horizontal", "Vertical"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManagerPtr target = MakeInputManager();
        CheckedFieldListReader reader;
        // A new reader for each case starts at field 0 with its own copy of the list, so the cases
        // do not affect each other.
        reader.fields = writer.fields;
        reader.storedVersion = c.storedVersion;
        target->Transfer(reader);
        EXPECT_EQ(AxisNames(*target), c.names);
        if (c.storedVersion <= 1)
        {
            EXPECT_EQ(target->GetAxes()[4].positiveButton, 27);
            EXPECT_EQ(target->GetAxes()[4].altPositiveButton, 331);
        }
    }

    // The plain read does not add them, even for version 1 data.
    ManagerPtr plain = MakeInputManager();
    PlainFieldListReader reader;
    reader.fields = writer.fields;
    plain->Transfer(reader);
    EXPECT_EQ(AxisNames(*plain), (std::vector<std::string>{"Horizontal", "Vertical"}));
}
