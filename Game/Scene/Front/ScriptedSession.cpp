/*
 * Starts a campaign level by its number and describes the state of the scene as one line of text.
 * StartCampaignLevel is the only function here that changes the loader and the campaign, and it
 * has to be called again while it answers Pending. SummaryLine joins the name of the topmost
 * canvas to LevelLine, and both only read the shared singletons. Names taken from levels and scene
 * objects pass through Printable first, so the result stays on one line.
 */
#include "Game/Scene/Front/ScriptedSession.h"

#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/CreateLevels.h"
#include "Game/Scene/Front/CustomLevels.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/MenuBeatLevel.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/Text.h"

#include <string_view>

namespace Game::Scene::ScriptedSession
{
namespace
{
// Level names come from level files: a quote or a control character would break the line.
std::string Printable(std::string_view name)
{
    // Works byte by byte and keeps the length: a double quote becomes an apostrophe, and bytes
    // below 0x20 and 0x7F become spaces. Without the cast, the bytes of a multi-byte UTF-8
    // character could be negative where char is signed, would compare below 0x20 and be blanked.
    std::string kept;
    for (const char c : name)
    {
        kept += c == '"' ? '\'' : (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    }
    return kept;
}

// The level-end panel's result texts and buttons that show, by their object names in a fixed order:
// " [TextPerfect ButtonNext ButtonQuit]", empty without a panel.
std::string LevelEndParts(MenuBeatLevel& panel)
{
    std::string shown;
    const auto add = [&shown](VorlaEngine::GameObject* object, bool on)
    {
        // An object under an inactive parent counts as hidden, hence the hierarchy test. The
        // existence test has to come first, because the object is dereferenced right after it.
        if (on && VorlaEngine::Object::op_Implicit(object) && object->get_activeInHierarchy())
        {
            shown += (shown.empty() ? "" : " ") + Printable(Managed::ToUtf8(object->get_name()));
        }
    };
    // A text can be switched off while its object stays active, so its own enabled flag is passed
    // along. The buttons below have no such flag to read and pass true.
    for (VorlaEngine::UI::Text* text : {panel.TextPerfect, panel.TextFinishedGame, panel.TextBeaten, panel.TextFail})
    {
        if (VorlaEngine::Object::op_Implicit(text))
        {
            add(text->get_gameObject(), text->get_enabled());
        }
    }
    add(panel.ButtonNext, true);
    add(panel.ButtonRetry, true);
    if (QuitLevel* quit = panel.GetComponent<QuitLevel>(); VorlaEngine::Object::op_Implicit(quit))
    {
        add(quit->ButtonNormal, true);
        add(quit->ButtonEndGame, true);
    }
    // A panel that shows none of these parts gives " []", which still tells it apart from the
    // other canvases.
    return " [" + shown + "]";
}

// The enabled front-end canvas drawn last: the highest sorting order, later ones in drawing order
// winning ties. Dialog boxes are made after the loader's canvases, so an open one is drawn over them.
std::string TopCanvasName()
{
    const LevelLoader* loader = LevelLoader::Instance;
    if (!VorlaEngine::Object::op_Implicit(loader))
    {
        return "none";
    }
    // The menus the loader does not know, found by name; the level-end panel shows over the level
    // once it is won or failed.
    const auto named = [](const char* name) -> VorlaEngine::Canvas*
    {
        VorlaEngine::GameObject* object = VorlaEngine::GameObject::Find(Managed::NewString(name));
        return VorlaEngine::Object::op_Implicit(object) ? object->GetComponent<VorlaEngine::Canvas>() : nullptr;
    };
    VorlaEngine::Canvas* const levelEnd = VorlaEngine::Object::op_Implicit(MenuBeatLevel::Instance)
                                              ? MenuBeatLevel::Instance->GetComponent<VorlaEngine::Canvas>()
                                              : nullptr;
    const auto canvasOf = [](VorlaEngine::Component* owner) -> VorlaEngine::Canvas*
    {
        return VorlaEngine::Object::op_Implicit(owner) ? owner->GetComponent<VorlaEngine::Canvas>() : nullptr;
    };
    VorlaEngine::Canvas* const options =
        VorlaEngine::Object::op_Implicit(Options2::Instance) ? Options2::Instance->Canvas : nullptr;
    LevelEditor2* editor = LevelEditor2::Instance;
    // The order of this list decides ties, so moving an entry can change the reported name.
    // Entries may be null, since several menus are looked up and may not exist; the loop skips
    // those.
    VorlaEngine::Canvas* const canvases[] = {loader->MainMenuCanvas,
                                             named(FrontNames::kWorldMapCanvas),
                                             loader->CampaignCanvas,
                                             canvasOf(CreateLevels::Instance),
                                             canvasOf(CustomLevels::Instance),
                                             VorlaEngine::Object::op_Implicit(editor) ? editor->Canvas : nullptr,
                                             named(FrontNames::kAchievementsCanvas),
                                             options,
                                             loader->UI_Ingame,
                                             loader->UI_Paused,
                                             levelEnd,
                                             loader->ReloadCanvas,
                                             named(FrontNames::kCreditsCanvas),
                                             loader->LoadScreenCanvas};
    VorlaEngine::Canvas* top = nullptr;
    for (VorlaEngine::Canvas* canvas : canvases)
    {
        if (!VorlaEngine::Object::op_Implicit(canvas) || !canvas->get_isActiveAndEnabled())
        {
            continue;
        }
        // With >= a later canvas replaces an earlier one of equal order: for orders 0, 5, 5 the
        // third is kept. With > it would be the second.
        if (top == nullptr || canvas->get_sortingOrder() >= top->get_sortingOrder())
        {
            top = canvas;
        }
    }
    // Boxes are compared after the whole canvas list, so an open box also wins over a canvas of
    // the same sorting order.
    Managed::ArrayOf<DialogBox*>* boxes = VorlaEngine::Object::FindObjectsOfType<DialogBox>();
    for (int32_t i = 0; boxes != nullptr && i < boxes->Length(); ++i)
    {
        DialogBox* box = (*boxes)[i];
        if (!VorlaEngine::Object::op_Implicit(box) || !box->IsOpen())
        {
            continue;
        }
        if (top == nullptr || box->Canvas->get_sortingOrder() >= top->get_sortingOrder())
        {
            top = box->Canvas;
        }
    }
    if (top == nullptr)
    {
        return "none";
    }
    const std::string name = Printable(Managed::ToUtf8(top->get_gameObject()->get_name()));
    // top is not null here, so being equal to levelEnd means the panel's Instance existed when
    // levelEnd was read, and it can be dereferenced.
    return top == levelEnd ? name + LevelEndParts(*MenuBeatLevel::Instance) : name;
}
} // namespace

// Pending and the refusals return before anything is changed, so a repeated call starts from the
// same state. Only a refusal writes `message`. A number below 1 is refused even before the loader
// exists, while the upper bound has to wait for the campaign.
StartResult StartCampaignLevel(int32_t number, std::string& message)
{
    if (number < 1)
    {
        message = "the level number counts from 1";
        return StartResult::Refused;
    }
    LevelLoader* loader = LevelLoader::Instance;
    Game::Campaign* campaign = Game::Campaign::Instance;
    // A load already under way also answers Pending, so a second start is not laid over the first.
    if (!VorlaEngine::Object::op_Implicit(loader) || !VorlaEngine::Object::op_Implicit(campaign) ||
        LevelLoader::bLoadingLevel)
    {
        return StartResult::Pending;
    }
    const int32_t count = campaign->get_NumLevels();
    // The test of LevelsPerStage also protects the division and the remainder below from a zero
    // divisor.
    if (number > count || campaign->LevelsPerStage <= 0)
    {
        message = "the campaign has " + std::to_string(count) + " levels";
        return StartResult::Refused;
    }
    // With 20 levels per stage, number 45 gives stage 44 / 20 = 2 and level 44 % 20 = 4 within it,
    // both counted from 0. LoadSPLevel receives only the level within the stage, so the stage is
    // set before that call.
    campaign->Stage = (number - 1) / campaign->LevelsPerStage;
    loader->SetPrevCanvas(loader->CampaignCanvas);
    // The chooser shows the load screen with the level's name while the level is built.
    if (VorlaEngine::Object::op_Implicit(loader->LoadScreenCanvas))
    {
        loader->LoadScreenCanvas->set_enabled(true);
    }
    // The list covers the whole campaign, so it is indexed by number - 1 and not by the index
    // within the stage.
    LevelLoader::SetLoadingScreenText((*campaign->LevelList)[number - 1], true);
    campaign->LoadSPLevel((number - 1) % campaign->LevelsPerStage);
    return StartResult::Started;
}

std::string LevelLine(int64_t frames)
{
    const Game::Level* level = LevelLoader::LevelCurrent;
    const std::string name = level != nullptr && level->Name != nullptr ? Managed::ToUtf8(level->Name) : "";
    // The stored index counts from 0, so index 2 is reported as 3. A level with a negative index
    // is reported as 0 but keeps its name.
    const int32_t number =
        level != nullptr && LevelLoader::iCampaignLevelIndex >= 0 ? LevelLoader::iCampaignLevelIndex + 1 : 0;
    const char* result = "playing";
    // LevelWon is read only once LevelDone is set, and both are ignored without a current level,
    // so an empty scene reads as "playing".
    if (level != nullptr && Rules2::LevelDone)
    {
        result = Rules2::LevelWon ? "won" : "failed";
    }
    return "level " + std::to_string(number) + " \"" + Printable(name) + "\", result " + result + ", frames " +
           std::to_string(frames);
}

// With no loader and no level, frame 0 gives: scene: canvas none, level 0 "", result playing,
// frames 0.
std::string SummaryLine(int64_t frames)
{
    return "scene: canvas " + TopCanvasName() + ", " + LevelLine(frames);
}
} // namespace Game::Scene::ScriptedSession
