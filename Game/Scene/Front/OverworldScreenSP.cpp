/*
 * Drives the single-player world map: which stage buttons can be pressed, which stage is current,
 * the zoom towards a button, the level buttons and their hover names. The classes share no direct
 * links; they meet in the live Campaign, whose Stage, LevelsPerStage and LevelList turn a button's
 * place within a stage into a level of the whole campaign. Work that must wait for a campaign, a
 * camera transition or the next frame runs in coroutines.
 */
#include "Game/Scene/Front/OverworldScreenSP.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/MouseOverText.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// Turns an instance that fails the engine's object test into nullptr, so callers need only a plain
// null check. Callers ask again after a wait instead of keeping an old pointer.
Game::Campaign* LiveCampaign()
{
    return Object::op_Implicit(Game::Campaign::Instance) ? Game::Campaign::Instance : nullptr;
}
} // namespace

void OverworldScreenSP::Start()
{
    // Looked up once; Update does nothing while no canvas is found.
    Canvas = GetComponentInParent<VorlaEngine::Canvas>();
}

void OverworldScreenSP::Update()
{
    if (!Object::op_Implicit(Canvas))
    {
        return;
    }
    const bool shown = Canvas->get_enabled();
    Game::Campaign* campaign = LiveCampaign();
    ProgressManager* progress = Object::op_Implicit(ProgressManager::Instance) ? ProgressManager::Instance : nullptr;
    // True only in the frame where the canvas goes from hidden to shown, so the buttons are set
    // once per opening and not every frame.
    if (shown && !bOldCanvasStatus && ButtonsSP != nullptr && campaign != nullptr)
    {
        Managed::ArrayOf<int32_t>* scores = progress != nullptr ? progress->iBestScore : nullptr;
        // With no progress store or no scores this is 0, which shuts every stage button from index
        // 1 on.
        const int32_t stored = scores != nullptr ? scores->Length() : 0;
        // Starts at 1 because the first stage has no stage before it; its button is left as it is.
        for (int32_t i = 1; i < ButtonsSP->Length(); ++i)
        {
            VorlaEngine::UI::Button* button = (*ButtonsSP)[i];
            if (!Object::op_Implicit(button))
            {
                continue;
            }
            // A stage whose previous stage's last level the store has no entry for stays shut.
            const int32_t last = i * campaign->LevelsPerStage - 1;
            // With 10 levels per stage, button 2 looks at index 19, the last level of the second
            // stage, and opens only if that score is not zero. The range tests come first, so the
            // scores are never read outside the array.
            button->set_interactable(last >= 0 && last < stored && (*scores)[last] != 0);
        }
    }
    // Stored after the test above, which needs the previous frame's value.
    bOldCanvasStatus = shown;
}

void WorldMapChangeScene::Construct(WorldMapChangeScene* self)
{
    self->TotalStages = CamTransition::kStageCount;
}

void WorldMapChangeScene::Increment(int32_t i)
{
    Game::Campaign* campaign = LiveCampaign();
    if (campaign == nullptr)
    {
        return;
    }
    // Stepping past either end wraps round. With 5 stages, 4 + 1 gives 5 and becomes 0, and 0 - 1
    // becomes 4. The overshoot is not carried over: 3 + 4 also becomes 0, not 2.
    int32_t stage = campaign->Stage + i;
    if (stage >= TotalStages)
    {
        stage = 0;
    }
    else if (stage < 0)
    {
        stage = TotalStages - 1;
    }
    campaign->Stage = stage;
    VorlaEngine::Debug::Log(Managed::NewString("WorldMapChangeScene: moved " + std::to_string(i)));
}

// Makes stage i current and shows its map image. Unlike Increment it does not wrap, so i has to be
// a valid stage index already. The images are still switched when there is no live campaign.
void WorldMapChangeScene::Set(int32_t i)
{
    if (Game::Campaign* campaign = LiveCampaign())
    {
        campaign->Stage = i;
    }
    CamTransition* transition = CamTransition::Instance;
    Managed::ArrayOf<VorlaEngine::UI::Image*>* images =
        Object::op_Implicit(transition) ? transition->WorldMapImages : nullptr;
    // Leaves at most the image at index i enabled; a null array skips the loop, and empty slots
    // are passed over.
    for (int32_t k = 0; images != nullptr && k < images->Length(); ++k)
    {
        if (Object::op_Implicit((*images)[k]))
        {
            (*images)[k]->set_enabled(k == i);
        }
    }
}

void WorldMapZoom::Construct(WorldMapZoom* self)
{
    self->ZoomTime = 2.0f;
    self->ZoomAmount = 1.2f;
}

void WorldMapZoom::ZoomAt(VorlaEngine::UI::Button* button)
{
    if (!Object::op_Implicit(button))
    {
        return;
    }
    auto* rect = static_cast<VorlaEngine::RectTransform*>(button->get_transform());
    const VorlaEngine::Rect area = rect->get_rect();
    const Vector2 pivot = rect->get_pivot();
    const Vector2 anchored = rect->get_anchoredPosition();
    // The target is the negated button position, shifted by the pivot times the rect's own x and
    // y. For a button at (200, -80) with pivot (0.5, 0.5) and rect x -50, y -20, it is (-200 - 25,
    // 80 - 10) = (-225, 70).
    const Vector2 offset(-anchored.x + pivot.x * area.x(), -anchored.y + pivot.y * area.y());
    // The offset is worked out before the routine starts, so moving the button later does not
    // change the target.
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(zoomAt(offset).ToObject()));
}

Managed::Coroutine WorldMapZoom::zoomAt(Vector2 offset)
{
    // The first image supplies the start position for all of them, so without it there is nothing
    // to move from.
    if (ImagesToMove == nullptr || ImagesToMove->Length() == 0 || !Object::op_Implicit((*ImagesToMove)[0]))
    {
        co_return;
    }
    // Read once, before the loop moves anything; reading it each frame would make the blend start
    // from an already moved position.
    const Vector2 start = (*ImagesToMove)[0]->get_rectTransform()->get_anchoredPosition();
    float t = 0.0f;
    while (t < ZoomTime)
    {
        // Capped at ZoomTime so that the last step runs with a ratio of exactly 1 and the loop
        // then ends.
        t = std::min(t + VorlaEngine::Time::get_deltaTime(), ZoomTime);
        const float k = ZoomTime > 0.0f ? Game::Helper::Damp(t / ZoomTime) : 1.0f;
        // Scale runs from 1 to ZoomAmount with the same eased factor as the position. With an
        // amount of 1.2, a factor of 0.5 gives 1.1.
        const float s = 1.0f + (ZoomAmount - 1.0f) * k;
        for (int32_t n = 0; n < ImagesToMove->Length(); ++n)
        {
            // Checked on every pass, since an image may be destroyed between two frames.
            if (VorlaEngine::UI::Image* image = (*ImagesToMove)[n]; Object::op_Implicit(image))
            {
                image->get_rectTransform()->set_anchoredPosition(
                    Vector2(start.x + (offset.x - start.x) * k, start.y + (offset.y - start.y) * k));
                image->get_transform()->set_localScale(Vector3(s, s, 0.0f));
            }
        }
        co_yield nullptr;
    }
    // Puts the images exactly on the target, whatever rounding the eased steps left. With a
    // ZoomTime of 0 the loop above never runs and this is the only move, with the scale untouched.
    for (int32_t n = 0; n < ImagesToMove->Length(); ++n)
    {
        if (VorlaEngine::UI::Image* image = (*ImagesToMove)[n]; Object::op_Implicit(image))
        {
            image->get_rectTransform()->set_anchoredPosition(offset);
        }
    }
}

// Takes the level number from the button's label where it can, makes it zero-based, and finds the
// image if the scene did not set one.
void ProgressButton::Start()
{
    if (Object::op_Implicit(NumberText))
    {
        const std::string text = NumberText->get_text() != nullptr ? Managed::ToUtf8(NumberText->get_text()) : "";
        // from_chars does not skip leading blanks, so they are passed over here. A label of blanks
        // alone gives an empty range, which fails to parse.
        size_t from = text.find_first_not_of(" \t");
        from = from == std::string::npos ? text.size() : from;
        int16_t parsed = 0;
        // Leading digits are enough: "7b" gives 7. A number too large for int16_t, such as 40000,
        // reports an error and is treated like a label without a number.
        const auto [end, error] = std::from_chars(text.data() + from, text.data() + text.size(), parsed);
        // A label that is no number keeps the scene's index.
        if (error == std::errc() && end != text.data() + from)
        {
            iNumber = parsed;
        }
    }
    // Labels count from 1 and levels from 0, so "12" becomes 11. The step also applies to an index
    // kept from the scene, which therefore has to count from 1 as well.
    iNumber -= 1;
    // An image already set is kept; otherwise the search covers only the button's first child and
    // what lies under it.
    if (!Object::op_Implicit(Image) && Object::op_Implicit(Button) && Button->get_transform()->get_childCount() > 0)
    {
        Image = Button->get_transform()->GetChild(0)->GetComponentInChildren<VorlaEngine::UI::Image>();
    }
}

void ProgressButton::LoadSPLevel()
{
    Game::Campaign* campaign = LiveCampaign();
    if (campaign == nullptr)
    {
        return;
    }
    // Index in the whole campaign: with 10 levels per stage, stage 2 and the button labelled 4
    // (iNumber 3), this is 3 + 20 = 23.
    const int32_t n = iNumber + campaign->LevelsPerStage * campaign->Stage;
    if (campaign->LevelList != nullptr && n >= 0 && n < campaign->LevelList->Length())
    {
        LevelLoader::SetLoadingScreenText((*campaign->LevelList)[n], true);
    }
    // The routine gets the index within the stage, not n, which serves only to pick the loading
    // screen's text.
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(loadSPLevel(iNumber).ToObject()));
}

Managed::Coroutine ProgressButton::loadSPLevel(int32_t i)
{
    // Waits one frame before the first look at the flag, so a transition that starts later in this
    // frame is still waited for.
    co_yield nullptr;
    while (CamTransition::IsTransitioning)
    {
        co_yield nullptr;
    }
    // A campaign index outside the list ends in the loader's failure path.
    if (Game::Campaign* campaign = LiveCampaign())
    {
        // The campaign was fetched anew after the wait, as the one LoadSPLevel saw may be gone by
        // now.
        campaign->LoadSPLevel(i);
    }
}

void MouseOverSP::Start()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(populate().ToObject()));
}

// Builds the quoted level names of one stage and gives them to the MouseOverText on the same
// object. It polls once a frame until a campaign is live, so Start may run before the campaign
// exists.
Managed::Coroutine MouseOverSP::populate()
{
    while (LiveCampaign() == nullptr)
    {
        co_yield nullptr;
    }
    Game::Campaign* campaign = LiveCampaign();
    // Clamped because it becomes an array length; a negative count gives an empty array.
    const int32_t perStage = std::max(campaign->LevelsPerStage, 0);
    auto* texts = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), perStage));
    const int32_t listed = campaign->LevelList != nullptr ? campaign->LevelList->Length() : 0;
    for (int32_t k = 0; k < perStage; ++k)
    {
        // Levels past the campaign's end have no name to show.
        const int32_t level = perStage * stage + k;
        // With 10 levels per stage, stage 1 and k 3 read level 13. A level outside the list or
        // with a null name gets an empty string, so every slot still holds a string and the
        // indices stay in step with the levels.
        const std::string name =
            level >= 0 && level < listed && (*campaign->LevelList)[level] != nullptr
                ? SceneNames::kQuoteOpen + Managed::ToUtf8((*campaign->LevelList)[level]) + SceneNames::kQuoteClose
                : std::string();
        (*texts)[k] = Managed::NewString(name);
    }
    if (auto* hover = GetComponent<MouseOverText>(); Object::op_Implicit(hover))
    {
        // Set before CreateDependencies, so that call runs with the new names in place.
        hover->Phrases = texts;
        hover->CreateDependencies();
    }
}

namespace
{
using O = OverworldScreenSP;
// These statics register the classes with the managed runtime during static initialisation. The
// quoted names are what it knows the members by, so renaming a C++ member does not change them.
Managed::Class* const s_OverworldScreenSP = Managed::ClassBuilder<O>(kGameImage, "Game.Scene", "OverworldScreenSP")
                                                .Parent<VorlaEngine::MonoBehaviour>()
                                                .Field<&O::Canvas>("Canvas")
                                                .Field<&O::bOldCanvasStatus>("bOldCanvasStatus")
                                                .Field<&O::ButtonsSP>("ButtonsSP")
                                                .Method<&O::Start>("Start", Managed::kMethodPrivate)
                                                .Method<&O::Update>("Update", Managed::kMethodPrivate)
                                                .Register();

using W = WorldMapChangeScene;
// Construct is registered as the constructor here, which is how TotalStages gets its starting
// value.
Managed::Class* const s_WorldMapChangeScene = Managed::ClassBuilder<W>(kGameImage, "Game.Scene", "WorldMapChangeScene")
                                                  .Parent<VorlaEngine::MonoBehaviour>()
                                                  .Field<&W::TotalStages>("TotalStages")
                                                  .Constructor<&W::Construct>()
                                                  .Method<&W::Start>("Start", Managed::kMethodPrivate)
                                                  .Method<&W::Update>("Update", Managed::kMethodPrivate)
                                                  .Method<&W::Increment>("Increment")
                                                  .Method<&W::Set>("Set")
                                                  .Register();

using Z = WorldMapZoom;
Managed::Class* const s_WorldMapZoom = Managed::ClassBuilder<Z>(kGameImage, "Game.Scene", "WorldMapZoom")
                                           .Parent<VorlaEngine::MonoBehaviour>()
                                           .Field<&Z::ZoomTime>("ZoomTime")
                                           .Field<&Z::ZoomAmount>("ZoomAmount")
                                           .Field<&Z::ImagesToMove>("ImagesToMove")
                                           .Constructor<&Z::Construct>()
                                           .Method<&Z::Start>("Start", Managed::kMethodPrivate)
                                           .Method<&Z::Update>("Update", Managed::kMethodPrivate)
                                           .Method<&Z::CalcSunriseSunset>("CalcSunriseSunset")
                                           .Method<&Z::ZoomAt>("ZoomAt")
                                           .Method<&Z::zoomAt>("zoomAt", Managed::kMethodPrivate)
                                           .Register();

using P = ProgressButton;
Managed::Class* const s_ProgressButton = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "ProgressButton")
                                             .Parent<VorlaEngine::MonoBehaviour>()
                                             .Field<&P::Button>("Button")
                                             .Field<&P::SpriteUnbeaten>("SpriteUnbeaten")
                                             .Field<&P::SpriteLocked>("SpriteLocked")
                                             .Field<&P::SpriteBeaten>("SpriteBeaten")
                                             .Field<&P::SpritePerfect>("SpritePerfect")
                                             .Field<&P::NumberText>("NumberText")
                                             .Field<&P::iNumber>("iNumber")
                                             .Field<&P::Image>("Image")
                                             .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                             .Method<&P::Update>("Update", Managed::kMethodPrivate)
                                             .Method<&P::SetButtonStatus>("SetButtonStatus")
                                             .Method<&P::LoadSPLevel>("LoadSPLevel")
                                             .Method<&P::loadSPLevel>("loadSPLevel", Managed::kMethodPrivate)
                                             .Register();

// Registers only the Buttons field; this class has no methods for the runtime to call.
Managed::Class* const s_ProgressButtonList =
    Managed::ClassBuilder<ProgressButtonList>(kGameImage, "Game.Scene", "ProgressButtonList")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&ProgressButtonList::Buttons>("Buttons")
        .Register();

Managed::Class* const s_MouseOverSP = Managed::ClassBuilder<MouseOverSP>(kGameImage, "Game.Scene", "MouseOverSP")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .Field<&MouseOverSP::stage>("stage")
                                          .Method<&MouseOverSP::Start>("Start", Managed::kMethodPrivate)
                                          .Method<&MouseOverSP::populate>("populate", Managed::kMethodPrivate)
                                          .Register();
} // namespace
} // namespace Game::Scene
