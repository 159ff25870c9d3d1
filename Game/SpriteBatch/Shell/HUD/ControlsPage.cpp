/*
 * Builds the list of inputs with what each does in play and draws it as a two-column page. Rows
 * turns the player's bindings into captions by way of Bound and KeyCaption. Draw measures those
 * rows first, places the whole block about the centre of the screen area, then draws title, rows
 * and closing line downwards with one running y.
 */
#include "Game/SpriteBatch/Shell/HUD/ControlsPage.h"

#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Input/KeyCodes.h"

#include <algorithm>
#include <cstdint>

namespace Game
{
namespace
{
constexpr const char* kTitle = "Controls";
constexpr const char* kBack = "Press any key to go back";
constexpr float kTitleGap = 24.0f;
constexpr float kColumnGap = 24.0f;
constexpr float kRowGap = 10.0f;

// The field is a pointer to member, so one helper serves every binding; without options it is
// never dereferenced and the fallback code is returned.
int32_t Bound(const PlayerOptionsInfo* options, VorlaEngine::KeyCode PlayerOptionsInfo::*field, int32_t fallback)
{
    return options != nullptr ? int32_t(options->*field) : fallback;
}
} // namespace

// A key the engine has no name for is shown as its number, so the caption is never blank: an
// unnamed code 400 reads "400".
std::string ControlsPage::KeyCaption(int32_t key)
{
    const EngineString name = KeyToString(key);
    return name.empty() ? std::to_string(key) : std::string(name.c_str());
}

std::vector<ControlsPage::Row> ControlsPage::Rows(const PlayerOptionsInfo* options)
{
    using O = PlayerOptionsInfo;
    // The second argument is the default key code, used when there are no options.
    const auto key = [&](VorlaEngine::KeyCode O::*field, int32_t fallback)
    {
        return KeyCaption(Bound(options, field, fallback));
    };
    return {
        {"mouse or " + key(&O::KeyLeft, 97) + " / " + key(&O::KeyRight, 100), "move the target left / right"},
        {"left button", "pull back on a critter, let go to flick"},
        {key(&O::KeyPrecision, 32) + " (held)", "aim finely while pulling"},
        {key(&O::KeyHold, 115) + " or right button", "hold the critter under the target"},
        {key(&O::KeyPreview, 113), "show or hide the flight preview"},
        {key(&O::KeyGhost, 101), "show or hide the last flight"},
        {key(&O::KeyRestartLevel, 114) + " (held)", "restart the level"},
        {key(&O::KeyEndLevel, 102) + " (held)", "end the level once a critter is saved"},
        {"click on a sign", "read its message"},
        {"escape", "pause the game"},
    };
}

void ControlsPage::Draw()
{
    Game::SpriteBatch* batch = MKMain::SpriteBatch;
    SpriteFont* font = MKMain::Font24;
    SpriteFont* titleFont = MKMain::Font36;
    if (batch == nullptr || font == nullptr || font->Font == nullptr || titleFont == nullptr ||
        titleFont->Font == nullptr)
    {
        return;
    }
    const std::vector<Row> rows = Rows(MKMain::PlayerOptions);
    const VorlaEngine::Vector2 centre = MKMain::SCREENAREA.center();
    // The row height is measured in the body font, not the title's, and includes the gap below the
    // row.
    const float line = font->Measurestring(Managed::NewString(kTitle)).y + kRowGap;
    Managed::String* title = Managed::NewString(kTitle);
    const VorlaEngine::Vector2 titleSize = titleFont->Measurestring(title);
    Managed::String* back = Managed::NewString(kBack);
    // The extra one is the closing line, which takes a row of its own: ten rows count as eleven
    // lines.
    const float height = titleSize.y + kTitleGap + line * float(rows.size() + 1);
    float y = centre.y - height / 2.0f;
    batch->Drawstring(titleFont, title, VorlaEngine::Vector2(centre.x - titleSize.x / 2.0f, y), MKHUD::cWhite);
    y += titleSize.y + kTitleGap;
    // The inputs end at a column and the actions start after it; the two columns are centred together.
    float inputsWidth = 0.0f;
    float actionsWidth = 0.0f;
    for (const Row& row : rows)
    {
        inputsWidth = std::max(inputsWidth, font->Measurestring(Managed::NewString(row.input)).x);
        actionsWidth = std::max(actionsWidth, font->Measurestring(Managed::NewString(row.action)).x);
    }
    // With inputs 300 wide, actions 476 and a centre at 640, the block is 800 wide and starts at
    // 240, so the inputs end at 540 and the actions start at 564.
    const float column = centre.x - (inputsWidth + kColumnGap + actionsWidth) / 2.0f + inputsWidth;
    for (const Row& row : rows)
    {
        Managed::String* input = Managed::NewString(row.input);
        // Each input is shifted left by its own width, which makes it end at the column.
        const float inputWidth = font->Measurestring(input).x;
        batch->Drawstring(font, input, VorlaEngine::Vector2(column - inputWidth, y), MKHUD::cWhite);
        batch->Drawstring(font, Managed::NewString(row.action), VorlaEngine::Vector2(column + kColumnGap, y),
                          MKHUD::cGray);
        y += line;
    }
    // After the loop y already stands on the line reserved for this text.
    const float backWidth = font->Measurestring(back).x;
    batch->Drawstring(font, back, VorlaEngine::Vector2(centre.x - backWidth / 2.0f, y), MKHUD::cWhite);
}
} // namespace Game
