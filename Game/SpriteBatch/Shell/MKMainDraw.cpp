// The shell's own drawing: the fade into a level loaded by the storage handler, the menu
// background, the loading screen with its tip and running critter, the logos and the grain; and
// the tip table the loading screen picks from.
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteFont.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/PlayerOptionsInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/HudTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/MKMainSupport.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <string>
#include <vector>

namespace Game
{
namespace
{
using VorlaEngine::Color;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// BuildTips passes this to Formatstring as the wrap width. The loading screen's tip is the only
// text wrapped to it.
constexpr float kTipWrapWidth = 640.0f;
constexpr float kTipGap = 32.0f;
// Offsets of the critter's starting point from the loading message's position. Draw mirrors that
// point across the screen for the end of the run.
constexpr float kCritterLeadX = 224.0f;
constexpr float kCritterRise = 16.0f;
// Index into texDebug of the running critter's sheet. Draw compares it with the array's length
// first, so a shorter set gives a null picture and no read past the end.
constexpr int32_t kLoadingCritterSlot = 30;

// The tips' wording; the key names are spliced in where the tip names a binding.
constexpr const char* kTipHold = "Hold ";
constexpr const char* kTipPreview = "Press ";
constexpr const char* kTipRestart = "Press ";
constexpr const char* kTipEndLevel = "Press ";
constexpr const char* kTipPrecision = "Hold ";
constexpr const char* kTipKeyClosing = " to change how the game plays at any moment.";
// The "Word" constants repeat a word of their tip's wording and go to AddDYK as its prompts, to be
// coloured by AddRichColor in Draw. When a tip is reworded, its word must be changed with it, full
// stop included.
constexpr const char* kTipHoldWord = "moment.";
constexpr const char* kTipSharedWord = "moment.";
constexpr const char* kTipService = "Your achievements are shared with your friends online.";
constexpr const char* kTipServiceWord = "online.";
constexpr const char* kTipPrecisionClosing = " to aim with fine precision.";
constexpr const char* kTipFree1 = "Critters follow each other: save one and you may save them all.";
constexpr const char* kTipFree2 = "Every level can be won in more than one way.";
constexpr const char* kTipWordsStart = "Levels you build in the editor can be shared.";
constexpr const char* kTipWordsStartWord = "editor";
constexpr const char* kTipWordsEndWord = "shared.";
constexpr const char* kTipFree3 = "The campaign grows harder as you go.";
// The words the free tips colour, as the other tips colour their keys.
constexpr const char* kTipFreeWord = "one";
constexpr const char* kTipFree3Word = "go.";
// The mouse and the keys that move the target.
constexpr const char* kTipMoveTarget = "Slide the mouse or press ";
constexpr const char* kTipMoveTargetAnd = " and ";
constexpr const char* kTipMoveTargetClosing = " to move the target.";
constexpr const char* kTipMoveTargetWord = "target.";

// Turns a key code into the name spliced into a tip. Three runs of codes are worked out by
// arithmetic, the odd keys come from a table, and any other code falls through to its plain
// number, so the result is never empty.
std::string KeyName(VorlaEngine::KeyCode key)
{
    const int32_t code = static_cast<int32_t>(key);
    if (code >= 97 && code <= 122)
    {
        // Code 97 gives "A" and 102 gives "F", so letters show as capitals although their codes
        // are those of the small letters.
        return std::string(1, char('A' + (code - 97)));
    }
    if (code >= 48 && code <= 57)
    {
        // The digits of the main row: 51 gives "Alpha3".
        return "Alpha" + std::to_string(code - 48);
    }
    if (code >= 282 && code <= 296)
    {
        // Subtracting 281 and not 282 makes the count start at one: 282 is "F1" and 296 is "F15".
        return "F" + std::to_string(code - 281);
    }

    struct Named
    {
        int32_t code;
        const char* name;
    };

    static constexpr Named kNamed[] = {
        {8, "Backspace"},    {9, "Tab"},         {13, "Return"},        {27, "Escape"},       {32, "Space"},
        {127, "Delete"},     {273, "UpArrow"},   {274, "DownArrow"},    {275, "RightArrow"},  {276, "LeftArrow"},
        {303, "RightShift"}, {304, "LeftShift"}, {305, "RightControl"}, {306, "LeftControl"}, {307, "RightAlt"},
        {308, "LeftAlt"},    {323, "Mouse0"},    {324, "Mouse1"},       {325, "Mouse2"},
    };
    for (const Named& named : kNamed)
    {
        if (named.code == code)
        {
            return named.name;
        }
    }
    // A code in none of the ranges and not in the table is shown as digits, so 256 reads "256".
    return std::to_string(code);
}

Managed::String* Str(const std::string& text)
{
    return Managed::NewString(text);
}

// Copies the text out of the managed string, so that the callers can append to it and cut it. A
// null string reads as empty, which lets Formatstring and SetupLevelNameTransition work without
// null tests of their own.
std::u16string View(Managed::String* text)
{
    return text != nullptr ? std::u16string(Managed::StringView(text)) : std::u16string();
}

Managed::ArrayOf<Managed::String*>* NewStringArray(int32_t length)
{
    return ShellSupport::NewValueArray<Managed::String*>(Managed::GetCorlib().string, length);
}

// Draws one text with its backing beneath it. The backing is passed separately because the tip's
// text has been through AddRichColor, while its outline or shadow is drawn from the plain wording.
// Callers without coloured words pass the same string twice.
void DrawLoadingText(Game::SpriteBatch* batch, SpriteFont* font, Managed::String* backing, Managed::String* text,
                     Vector2 at, Color color, Vector2 shadow)
{
    // Outline and shadow exclude each other. With outlines on and no HUD yet, the backing is left
    // out, but the text itself is still drawn.
    if (MKMain::DrawOutlines)
    {
        if (MKMain::MKHUD != nullptr)
        {
            MKMain::MKHUD->DrawOutline(font, backing, at, MKHUD::cWhite, 1.0f);
        }
    }
    else
    {
        batch->Drawstring(font, backing, Vector2(at.x + shadow.x, at.y + shadow.y), MKHUD::ColorDropShadow);
    }
    batch->Drawstring(font, text, at, color);
}

// Switches off the three level lists but not the main menu itself, which PaceFade turns back on
// separately when a level fails to load. A missing menu or list is skipped.
void SetListsInactive(Game::MKMainMenu* menu)
{
    if (menu == nullptr)
    {
        return;
    }
    for (MenuSystem* list : {menu->SPCampaignMenu, menu->menuCustomLevels, menu->menuSpecialLevels})
    {
        if (list != nullptr)
        {
            list->set_Active(false);
        }
    }
}
} // namespace

// Wraps a text by measuring the growing line after each word. The break goes in after the word
// that takes the line past the width, so a line may end up wider than it: with 640, a line
// measuring 600 goes on, and if the next word makes it 690 the break follows that word.
Managed::String* MKMain::Formatstring(Managed::String* text, SpriteFont* font, float width)
{
    const std::u16string separator(1, HudTexts::kWordSeparator);
    // The added separator closes the last word, so that it is measured like the others. It stays
    // in the returned text.
    const std::u16string source = View(text) + separator;
    std::u16string result;
    std::u16string line;
    for (const char16_t c : source)
    {
        line += c;
        if (c != separator[0])
        {
            continue;
        }
        // Without a usable font every line measures 0, so the text comes back with no breaks
        // instead of failing.
        const float lineWidth =
            font != nullptr && font->Font != nullptr ? font->Measurestring(Managed::NewString(line)).x : 0.0f;
        if (lineWidth > width)
        {
            result += line;
            // The break follows the separator and does not replace it, so a word and the separator
            // after it stay together in the wrapped text.
            result += HudTexts::kLineBreak;
            line.clear();
        }
    }
    result += line;
    return Managed::NewString(result);
}

// Prepares the screen that announces the next level: starts the transition to it, wraps its name
// into quoted lines, and works out where the caption and each line go. The two arrays it fills run
// in parallel, with the line and its position at the same index.
void MKMain::SetupLevelNameTransition(Managed::String* name, SpriteFont* font, float width)
{
    ShowLevelNameTransition = true;
    // Only one transition may run at a time. If one is under way, or there is no instance, just
    // the texts and positions are prepared.
    if (!Transition::IsTransitioning && Transition::Instance != nullptr)
    {
        Transition::Instance->Run(Transition::Instance->TransitionWaitForLevelLoad(
            Managed::NewString(TransitionNames::kCampaignFolder), name, true, Game::GameState::Ingame));
    }
    auto measure = [&](const std::u16string& text)
    {
        return font != nullptr && font->Font != nullptr ? font->Measurestring(Managed::NewString(text))
                                                        : VorlaEngine::Vector2(0.0f, 0.0f);
    };
    const char16_t separator = HudTexts::kWordSeparator;
    // Since the source always ends in a separator, the loop below closes its last line at the
    // final character. At least one line therefore exists, even for a null name, and the calls to
    // front and back are valid.
    const std::u16string source = View(name) + separator;
    std::vector<std::u16string> lines;
    std::u16string line;
    for (size_t i = 0; i < source.size(); ++i)
    {
        line += source[i];
        // A line is closed at a separator, either when it has passed the width or when the text
        // ends. Words are never split.
        if (source[i] == separator && (measure(line).x > width || i + 1 == source.size()))
        {
            lines.push_back(line);
            line.clear();
        }
    }
    const std::u16string quote = View(Managed::NewString(TransitionNames::kQuotation));
    lines.front().pop_back();
    lines.front() = quote + lines.front();
    lines.back() += quote;

    const int32_t count = int32_t(lines.size());
    strLevelNameTransition = NewStringArray(count);
    vecLevelNameTransition =
        ShellSupport::NewValueArray<VorlaEngine::Vector2>(Managed::ClassOf<VorlaEngine::Vector2>(), count);
    // The lines are measured again here because the quotation marks were added after wrapping, and
    // the centring must count them.
    std::vector<VorlaEngine::Vector2> sizes;
    float total = 0.0f;
    for (const std::u16string& text : lines)
    {
        sizes.push_back(measure(text));
        total += sizes.back().y;
    }
    const VorlaEngine::Vector2 caption = Font36 != nullptr && Font36->Font != nullptr && strComingUpNext != nullptr
                                             ? Font36->Measurestring(strComingUpNext)
                                             : VorlaEngine::Vector2(0.0f, 0.0f);
    const VorlaEngine::Vector2 centre = SCREENAREA.center();
    // The block is the caption, a gap of 32, the lines, and 16 between neighbouring lines. With a
    // caption 40 high and two lines of 50 it is 40 + 32 + 100 + 16 = 188. Around a centre at 360
    // the caption starts at 266, the lines at 338 and 404, and the block ends at 454.
    const float height = caption.y + 32.0f + total + 16.0f * float(count - 1);
    vecComingUpNext = VorlaEngine::Vector2(centre.x - caption.x / 2.0f, centre.y - height / 2.0f);
    float y = vecComingUpNext.y + caption.y + 32.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        (*strLevelNameTransition)[i] = Managed::NewString(lines[size_t(i)]);
        (*vecLevelNameTransition)[i] = VorlaEngine::Vector2(centre.x - sizes[size_t(i)].x / 2.0f, y);
        y += sizes[size_t(i)].y + 16.0f;
    }
}

// Adds a tip together with its two prompts. The arrays are linked by position: tip i owns prompts
// 2i and 2i + 1, so the third tip, at index 2, uses entries 4 and 5. Managed arrays have a fixed
// length, so each call copies the old entries into a new array one longer. A null array counts as
// empty.
void MKMain::AddDYK(Managed::String* text, Managed::String* prompt, Managed::String* prompt2)
{
    const int32_t count = strDYKMsgs != nullptr ? strDYKMsgs->Length() : 0;
    auto* grown = NewStringArray(count + 1);
    for (int32_t i = 0; i < count; ++i)
    {
        (*grown)[i] = (*strDYKMsgs)[i];
    }
    (*grown)[count] = text;
    strDYKMsgs = grown;
    AddDYKPrompt(prompt, prompt2);
}

// A tip without words of its own still needs its pair of prompts, or the pairs of the tips after
// it would no longer line up. The two markers fill that place.
void MKMain::AddDYK(Managed::String* text)
{
    AddDYK(text, Str(HudTexts::kStartMarker), Str(HudTexts::kEndMarker));
}

// Appends one pair to the prompts. AddDYK calls it once for each tip; a call on its own would
// shift the pairing of the tips added later.
void MKMain::AddDYKPrompt(Managed::String* prompt, Managed::String* prompt2)
{
    const int32_t count = strDYKPrompts != nullptr ? strDYKPrompts->Length() : 0;
    auto* grown = NewStringArray(count + 2);
    for (int32_t i = 0; i < count; ++i)
    {
        (*grown)[i] = (*strDYKPrompts)[i];
    }
    (*grown)[count] = prompt;
    (*grown)[count + 1] = prompt2;
    strDYKPrompts = grown;
}

// Rebuilds the tip table from the current key bindings, picks one tip at random, wraps it and
// places it under its title. The fonts, the title text and the safe area must be set beforehand,
// as the layout is measured here and not in Draw.
void MKMain::BuildTips()
{
    // Both arrays start again from length zero, so a second call replaces the tips and does not
    // add to them, and the pairs begin in step.
    strDYKMsgs = NewStringArray(0);
    strDYKPrompts = NewStringArray(0);
    PlayerOptionsInfo* options = PlayerOptions;
    const auto key = [options](VorlaEngine::KeyCode PlayerOptionsInfo::*field)
    {
        // With no options record the key's name is left empty; the tip is still added, so the
        // table keeps its pairs.
        return options != nullptr ? KeyName(options->*field) : std::string();
    };
    // Narrowing to char works only while the separator is a plain one-byte character.
    const std::string separator(1, char(HudTexts::kWordSeparator));

    const std::string hold = key(&PlayerOptionsInfo::KeyHold);
    AddDYK(Str(kTipHold + hold + kTipKeyClosing), Str(hold), Str(kTipHoldWord));
    const std::string left = key(&PlayerOptionsInfo::KeyLeft);
    AddDYK(Str(kTipMoveTarget + left + kTipMoveTargetAnd + key(&PlayerOptionsInfo::KeyRight) + kTipMoveTargetClosing),
           Str(left), Str(kTipMoveTargetWord));
    // This tip may be absent, which moves the later tips down by one. No code here may rely on a
    // fixed tip number; the pick below uses the actual length.
    if (SteamMgr::get_IsRunning())
    {
        AddDYK(Str(kTipService), Str(kTipServiceWord), Str(kTipServiceWord));
    }
    const std::string preview = key(&PlayerOptionsInfo::KeyPreview);
    AddDYK(Str(kTipPreview + preview + kTipKeyClosing), Str(preview + separator), Str(kTipSharedWord));
    const std::string restart = key(&PlayerOptionsInfo::KeyRestartLevel);
    AddDYK(Str(kTipRestart + restart + kTipKeyClosing), Str(restart + separator), Str(kTipSharedWord));
    const std::string endLevel = key(&PlayerOptionsInfo::KeyEndLevel);
    AddDYK(Str(kTipEndLevel + endLevel + kTipKeyClosing), Str(endLevel + separator), Str(kTipSharedWord));
    AddDYK(Str(kTipFree1), Str(kTipFreeWord), Str(kTipFreeWord));
    AddDYK(Str(kTipFree2), Str(kTipFreeWord), Str(kTipFreeWord));
    AddDYK(Str(kTipWordsStart), Str(kTipWordsStartWord), Str(kTipWordsEndWord));
    AddDYK(Str(kTipFree3), Str(kTipFree3Word), Str(kTipFree3Word));
    const std::string precision = key(&PlayerOptionsInfo::KeyPrecision);
    AddDYK(Str(kTipPrecision + precision + kTipPrecisionClosing), Str(precision), Str(precision));

    // The pick must come after the last AddDYK, since it depends on the final length. Only the
    // chosen tip is wrapped, and its array entry is replaced, so Draw finds the wrapped text at
    // the same index.
    iCurrentDYK = VorlaEngine::Random::Range(0, strDYKMsgs->Length());
    (*strDYKMsgs)[iCurrentDYK] = Formatstring((*strDYKMsgs)[iCurrentDYK], Font30, kTipWrapWidth);

    const Vector2 c = TITLESAFEAREA.center();
    const bool measurable36 = Font36 != nullptr && Font36->Font != nullptr;
    const bool measurable30 = Font30 != nullptr && Font30->Font != nullptr;
    // A font that cannot measure gives a height of zero, and the layout then collapses towards the
    // centre without failing.
    const float h = measurable36 ? Font36->Measurestring(strDYK).y : 0.0f;
    const Vector2 tip = measurable30 ? Font30->Measurestring((*strDYKMsgs)[iCurrentDYK]) : Vector2(0.0f, 0.0f);
    // Title, gap and tip are centred as one block. With a title 40 high and a tip 60 high the
    // total is 132; around a centre at 360 the title starts at 294 and the tip at 366, which is
    // 294 + 40 + 32. The title shares the tip's left edge and is not centred on its own.
    const float total = h + kTipGap + tip.y;
    vecDYK1 = Vector2(c.x - tip.x / 2.0f, c.y + total / 2.0f - tip.y);
    vecDYK0 = Vector2(vecDYK1.x, c.y - total / 2.0f);
}

// Moves the fade on by one frame and, once the screen is covered and storage is ready, loads the
// level. It returns true only on the frame in which that load was tried, and Draw then draws
// nothing, because the state has just changed.
bool MKMain::PaceFade()
{
    if (!bTransitioning || GameState == GameState::Ingame || GameState == GameState::Preview)
    {
        return false;
    }
    // Half the screen's diagonal divided by 256 is the largest scale. For 1280 by 720 that is
    // about 734 / 256, or 2.87.
    const float r =
        std::sqrt(SCREENAREA.width() * SCREENAREA.width() / 4.0f + SCREENAREA.height() * SCREENAREA.height() / 4.0f) /
        256.0f;
    const float step = VorlaEngine::Time::get_deltaTime() * GT;
    if (TransitionStage == TransitionType::FadeOut)
    {
        // Scale and timer both at zero mark a fade that has not begun. The divider is twice the
        // full scale, so the scale runs from r to zero in half a unit of scaled time.
        if (fTransitionScale == 0.0f && fTransitionTimer == 0.0f)
        {
            fTransitionScale = r;
            fTransitionDivider = 2.0f * r;
        }
        if (fTransitionScale != 0.0f && fTransitionTimer >= 0.0f)
        {
            fTransitionTimer += step;
            fTransitionScale -= fTransitionDivider * step;
        }
        if (fTransitionScale > 0.0f)
        {
            return false;
        }
        // The scale is held at zero while storage is not ready. The timer is above zero by then,
        // so the set-up branch cannot restart the fade, and each later frame comes back here to
        // ask again.
        fTransitionScale = 0.0f;
        if (!StorageHandler::get_ReadyToRetrieveLevel())
        {
            return false;
        }
        // The state changes before the level is fetched. If the fetch brings nothing, the branch
        // below puts the state back to the main menu.
        set_GameState(GameState::Ingame);
        SetListsInactive(MKMainMenu);
        MKIngame::SwitchToNextLevel = false;
        MKIngame::LevelCurrent = Level::New();
        StorageHandler::RetrieveLevelSP(MKIngame::LevelCurrent);
        StorageHandler::ScheduleSavePlayerProgress();
        Level* level = MKIngame::LevelCurrent;
        // A level without a name counts as a failed load. RetrieveLevelSP fills the record made
        // just above, so an untouched name is how a failure shows here.
        if (level == nullptr || level->Name == nullptr || level->Name->m_Length == 0)
        {
            SetListsInactive(MKMainMenu);
            set_GameState(GameState::MainMenu);
            if (MKMainMenu != nullptr && MKMainMenu->MainMenu != nullptr)
            {
                MKMainMenu->MainMenu->set_Active(true);
            }
        }
        else
        {
            MKIngame::Activate();
        }
        // The fade-in's set-up branch needs the timer at zero, so the value left here decides what
        // the next call does.
        fTransitionTimer = 1.0f;
        fTransitionScale = 0.0f;
        TransitionStage = TransitionType::FadeIn;
        return true;
    }
    if (fTransitionScaleGoal == 0.0f && fTransitionTimer == 0.0f)
    {
        fTransitionScaleGoal = r;
        fTransitionScale = 0.0f;
        fTransitionDivider = 2.0f * r;
    }
    if (fTransitionScaleGoal != 0.0f && fTransitionTimer >= 0.0f)
    {
        fTransitionTimer += step;
        fTransitionScale += fTransitionDivider * step;
    }
    // All the fade's fields go back to their starting values, so the next fade-out finds scale and
    // timer at zero and sets itself up afresh.
    if (fTransitionScale >= fTransitionScaleGoal)
    {
        bTransitioning = false;
        TransitionStage = TransitionType::FadeOut;
        fTransitionScale = 0.0f;
        fTransitionScaleGoal = 0.0f;
        fTransitionTimer = 0.0f;
    }
    return false;
}

// Paints the shell's layers from back to front: menu background, loading screen, logos, grain.
// Each layer has its own Begin and End pair. The current screen draws itself afterwards, from
// Dispatch.
void MKMain::Draw()
{
    // The fade is paced before the batch is tested, so it goes on even in a frame that cannot
    // draw.
    if (PaceFade())
    {
        return;
    }
    Game::SpriteBatch* batch = SpriteBatch;
    if (batch == nullptr)
    {
        return;
    }
    const bool editing =
        GameState == GameState::LevelEditor && MKLevelEditor::get_LevelEditorStatus() == LevelEditorStatus::Editing;
    // Play, preview, credits and an editor in use get no menu background. The editor in any status
    // but Editing still does.
    if (GameState != GameState::Ingame && GameState != GameState::Preview && GameState != GameState::Credits &&
        !editing)
    {
        BeginSpritebatch(SpriteSortMode::Deferred);
        batch->SetMaterial(MaterialType::Opaque, DrawPersistence::Once);
        batch->Draw(texMenuBackground, SCREENAREA, MKHUD::cWhite);
        if (texMenuBottom != nullptr && texMenuBottom->Length() > 0 && (*texMenuBottom)[0] != nullptr &&
            GameState != GameState::Setup && MenuBottomIndex >= 0 && MenuBottomIndex < texMenuBottom->Length())
        {
            batch->Draw((*texMenuBottom)[MenuBottomIndex], vecMenuBottom, MKHUD::cWhite);
        }
        batch->End();
    }

    if (GameState == GameState::Setup)
    {
        BeginSpritebatch();
        if (LoadState == LoadState::InitialLoad || LoadState == LoadState::BriefPause)
        {
            DrawLoadingText(batch, Font36, strLoading, strLoading, vecLoading, MKHUD::cMaroon, vec2);
            DrawLoadingText(batch, Font36, strDYK, strDYK, vecDYK0, MKHUD::cMaroon, vec2);
            // The tip is drawn only if both its text and its pair of prompts exist; for tip 3 the
            // prompts array must hold at least 8 entries.
            if (strDYKMsgs != nullptr && iCurrentDYK >= 0 && iCurrentDYK < strDYKMsgs->Length() &&
                strDYKPrompts != nullptr && 2 * iCurrentDYK + 1 < strDYKPrompts->Length())
            {
                Managed::String* tip = (*strDYKMsgs)[iCurrentDYK];
                Managed::String* rich = MKHUD::AddRichColor(tip, (*strDYKPrompts)[2 * iCurrentDYK],
                                                            (*strDYKPrompts)[2 * iCurrentDYK + 1], Color::red());
                DrawLoadingText(batch, Font30, tip, rich, vecDYK1, MKHUD::cBlack, vec2);
            }
        }
        batch->End();

        if (LoadState == LoadState::InitialLoad && msgLoading != nullptr && msgLoading->Visible)
        {
            BeginSpritebatch();
            // An x of zero means the path has not been worked out. It is computed on the first
            // frame the message shows and then kept, so moving the message later does not move the
            // path.
            if (vecCritterLoadOffsetL.x == 0.0f)
            {
                vecCritterLoadOffsetL =
                    Vector2(msgLoading->Position.x + kCritterLeadX, msgLoading->Position.y - kCritterRise);
                // The end point mirrors the start: with the message at x 100 the run goes from 324
                // to 956 on a screen 1280 wide, at one height.
                vecCritterLoadOffsetR = Vector2(SCREENAREA.width() - vecCritterLoadOffsetL.x, vecCritterLoadOffsetL.y);
            }
            // A plain blend between the ends: an amount of 0 is the left point, 1 the right and
            // 0.5 the middle.
            const Vector2 at(
                vecCritterLoadOffsetL.x + (vecCritterLoadOffsetR.x - vecCritterLoadOffsetL.x) * fCritterOffsetAmt,
                vecCritterLoadOffsetL.y + (vecCritterLoadOffsetR.y - vecCritterLoadOffsetL.y) * fCritterOffsetAmt);
            VorlaEngine::Texture2D* critter = texDebug != nullptr && texDebug->Length() > kLoadingCritterSlot
                                                  ? (*texDebug)[kLoadingCritterSlot]
                                                  : nullptr;
            batch->Draw(critter, at, LoadCritterRect, Color::white());
            batch->End();
        }
    }

    if (LogoStage <= 4)
    {
        // Progress through the current stage, from 0 towards 1. The test avoids a division by zero
        // while no threshold has been set.
        const float t = LogoTimerThreshold > 0.0f ? LogoTimer / LogoTimerThreshold : 0.0f;
        const auto logo = [&](VorlaEngine::Texture2D* texture, Color color)
        {
            batch->Draw(texture, vecCenterScreen, nullptr, color, 0.0f, vecLogo, 1.0f, SpriteEffects::None, 0.0f);
        };
        BeginSpritebatch();
        // The black sheet hides the shell during the first four stages. In stage 4 it is left out,
        // so the fading white uncovers what was drawn beneath.
        if (LogoStage != 4)
        {
            batch->Draw(texLogoWhite, SCREENAREA, Color::black());
        }
        // Stage 0 fades the bright logo in, 1 fades it out over the normal one, 2 holds, 3 covers
        // everything in white and 4 fades the white away. Each stage starts with the picture the
        // one before ended on, so there is no jump.
        switch (LogoStage)
        {
            case 0:
                logo(texLogoBright, MKHUD::cWhite * t);
                break;
            case 1:
                logo(texLogo, Color::white());
                logo(texLogoBright, MKHUD::cWhite * (1.0f - t));
                break;
            case 2:
                logo(texLogo, Color::white());
                break;
            case 3:
                logo(texLogo, Color::white());
                batch->Draw(texLogoWhite, SCREENAREA, Color::white() * t);
                break;
            default:
                batch->Draw(texLogoWhite, SCREENAREA, Color::white() * (1.0f - t));
                break;
        }
        batch->End();
    }

    DrawGrainOverlay();
}
} // namespace Game
