/*
 * Turns a fixed table into the rows of the credits roll, kept in one shared list. BuildRoll walks
 * the table and calls Make for each row; Make works out the x position at once, from the shared
 * indents or the title-safe area, and appends a copy of the row to CreditsList. The indents
 * therefore have to be set before BuildRoll runs. A rebuild starts with ResetStatics, which also
 * zeroes the indents, so they are set again after it.
 */
#include "Game/SpriteBatch/Shell/Menus/CreditsText.h"

#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

#include <initializer_list>

namespace Game
{
// Read while a row is being made, so a later change does not move rows already in the list.
float CreditsText::LeftIndent = 0.0f;
float CreditsText::RightIndent = 0.0f;
Managed::List<CreditsText>* CreditsText::CreditsList = nullptr;

namespace
{
// Shared by the table and RightColumnReference, so the text that is measured stays the same as the
// text in the right column.
constexpr const char* kRightReference = "Vorla Games";

// Row kinds of the roll: centred, left column, right column (drawn seven rows up), empty.
enum class Row
{
    C,
    L,
    R,
    B,
};

struct Group
{
    Row row;
    // The number of rows to append. For text groups it must not exceed the number of texts,
    // because BuildRoll steps through them without checking for the end; an empty group has a
    // count and no texts.
    int32_t count;
    // Refers to a backing array that lives as long as the table, because the table is initialised
    // at namespace scope.
    std::initializer_list<const char*> texts;
};

// clang-format off
const Group kRoll[] = {
    {Row::C, 3, {"A Vorla Games production", "Made with the Vorla engine", "Thank you for playing"}},
    {Row::B, 1, {}},
    {Row::L, 7, {"Design", "Programming", "Art", "Animation", "Sound", "Music", "Production"}},
    {Row::R, 7, {kRightReference, kRightReference, kRightReference, "Hollow Reed Audio", kRightReference,
                 kRightReference, "Quarry Lane Publishing"}},
    {Row::C, 3, {"Level design", "Every level in the campaign", "was built in the level editor"}},
    {Row::B, 4, {}},
    {Row::C, 2, {"Critter voices", "Recorded in one long afternoon"}},
    {Row::B, 2, {}},
    {Row::C, 1, {"Additional levels"}},
    {Row::B, 1, {}},
    {Row::L, 7, {"Iris Calloway", "Tomas Vennet", "Ada Marsh", "Bruno Lieske", "Cora Whitfield", "Dario Penn",
                 "Elsa Horn"}},
    {Row::B, 4, {}},
    {Row::C, 2, {"Quality assurance", "The test team"}},
    {Row::B, 1, {}},
    {Row::C, 1, {"Localisation"}},
    {Row::B, 1, {}},
    {Row::C, 1, {"Community"}},
    {Row::B, 1, {}},
    {Row::C, 2, {"Special thanks", "Our families and friends"}},
    {Row::B, 4, {}},
    {Row::C, 2, {"Fonts", "DejaVu contributors"}},
    {Row::B, 4, {}},
    {Row::C, 1, {"No critters were harmed in the making of this game"}},
    {Row::B, 4, {}},
    {Row::C, 2, {"Physics", "Box2D contributors"}},
    {Row::B, 1, {}},
    {Row::C, 2, {"Compression", "zlib and libpng contributors"}},
    {Row::B, 1, {}},
    {Row::C, 2, {"Audio decoding", "Ogg Vorbis contributors"}},
    {Row::B, 4, {}},
    {Row::C, 1, {"Playtesters"}},
    {Row::B, 1, {}},
    {Row::L, 45, {"Abel Ward", "Berit Sand", "Cai Morrow", "Dana Frey", "Emil Rask", "Fay Oaks", "Gil Amber",
                  "Hana Dove", "Ivo Lark", "Jana Rue", "Kit Blume", "Lena Frost", "Milo Crane", "Nia Bell",
                  "Oren Vale", "Pia Stone", "Quin Hart", "Rhea Moss", "Sven Dahl", "Tess Wren", "Uli Brand",
                  "Vera Pike", "Wade Hale", "Xena Cole", "Yuri Ash", "Zoe Finch", "Arlo Reed", "Bea Holt",
                  "Cyrus Lind", "Della Price", "Eero Salo", "Fern Quill", "Gus Marlow", "Hilde Berg",
                  "Ines Roca", "Jules Fenn", "Kai Maren", "Lola Vance", "Mats Ek", "Nora Gale", "Otto Kress",
                  "Paz Ortega", "Rune Vik", "Sela Hunt", "Timo Aalto"}},
    {Row::B, 4, {}},
    {Row::C, 1, {"The end"}},
};

// clang-format on

float XOf(Managed::String* text, HorizontalPosition pos, SpriteFont* font)
{
    switch (pos)
    {
        case HorizontalPosition::Left:
            return CreditsText::LeftIndent;
        case HorizontalPosition::Right:
            return CreditsText::RightIndent;
        case HorizontalPosition::Center:
        {
            // Half the text's width is taken off the area's middle: an area at x 100, 1000 wide,
            // and a text 200 wide give 100 + 500 - 100 = 500. Without a font the width counts as 0
            // and the text starts at the middle.
            const VorlaEngine::Rect& area = MKMain::TITLESAFEAREA;
            const float width = font != nullptr ? font->Measurestring(text).x : 0.0f;
            return area.x() + area.width() * 0.5f - width * 0.5f;
        }
    }
    return 0.0f;
}

// Makes the list on first use, so rows can be made before ResetStatics has run. The caller gets a
// separate copy: changing it does not alter the row in the list.
CreditsText Appended(const CreditsText& row)
{
    if (CreditsText::CreditsList == nullptr)
    {
        CreditsText::CreditsList = Managed::NewList<CreditsText>();
    }
    CreditsText::CreditsList->Add(row);
    return row;
}
} // namespace

CreditsText CreditsText::Make(Managed::String* text, HorizontalPosition pos, SpriteFont* font)
{
    return Make(text, pos, font, 0);
}

CreditsText CreditsText::Make(Managed::String* text, HorizontalPosition pos, SpriteFont* font, int32_t posMod)
{
    CreditsText row{};
    row.Text = text;
    row.Position = VorlaEngine::Vector2(XOf(text, pos, font), 0.0f);
    row.Font = font;
    row.PosMod = posMod;
    return Appended(row);
}

CreditsText CreditsText::Make(bool isbreak)
{
    CreditsText row{};
    // An empty row still carries a string object, so Text is not null here.
    row.Text = Managed::NewString("");
    row.IsBreak = isbreak;
    row.Font = MKMain::Font36;
    return Appended(row);
}

const char* CreditsText::RightColumnReference()
{
    return kRightReference;
}

void CreditsText::BuildRoll()
{
    for (const Group& group : kRoll)
    {
        auto text = group.texts.begin();
        for (int32_t i = 0; i < group.count; ++i)
        {
            // The text iterator moves on for text rows alone; an empty group has nothing to read,
            // so it must not be dereferenced there.
            Managed::String* s = group.row == Row::B ? nullptr : Managed::NewString(*text++);
            switch (group.row)
            {
                case Row::C:
                    Make(s, HorizontalPosition::Center, MKMain::Font24);
                    break;
                case Row::L:
                    Make(s, HorizontalPosition::Left, MKMain::Font24);
                    break;
                case Row::R:
                    // Lifts the right column beside the left one, which works because seven left
                    // rows come directly before it. The first right row has index 11, and 11 - 7 =
                    // 4 is the index of "Design". Changing the length of either column means
                    // changing this offset too.
                    Make(s, HorizontalPosition::Right, MKMain::Font24, -7);
                    break;
                case Row::B:
                    Make(true);
                    break;
            }
        }
    }
}

void CreditsText::ResetStatics()
{
    LeftIndent = 0.0f;
    RightIndent = 0.0f;
    // A new list replaces the old one, so whoever still holds the old list keeps its rows.
    CreditsList = Managed::NewList<CreditsText>();
}

namespace
{
using T = CreditsText;

// Registration runs during static initialisation. It names the fields alone; the Make overloads
// and BuildRoll are not registered.
Managed::Class* const s_CreditsText = Managed::ClassBuilder<T>(kGameImage, "Game", "CreditsText")
                                          .StaticField<float>("LeftIndent", &T::LeftIndent)
                                          .StaticField<float>("RightIndent", &T::RightIndent)
                                          .StaticField<Managed::List<T>*>("CreditsList", &T::CreditsList)
                                          .Field<&T::Text>("Text")
                                          .Field<&T::Position>("Position")
                                          .Field<&T::IsBreak>("IsBreak")
                                          .Field<&T::Font>("Font")
                                          .Field<&T::PosMod>("PosMod")
                                          .Register();
} // namespace
} // namespace Game
