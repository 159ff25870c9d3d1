/*
 * Runs the scene's achievements and shows them in two places, a scrolling list and a pop-up. Start
 * collects the achievements and clones one list row for each; Update then tests one achievement a
 * frame and starts its condition routine when the filters let it through. A completed achievement
 * comes back through NotifyOfAchievement, which queues it for a pop-up coroutine that shows one
 * entry at a time and starts the next itself. UpdateProgress refreshes the rows, but only once no
 * level is loaded. The coroutines coordinate through two flags, bPoppingUp and
 * bUpdateProgressQueued, and the queue list.
 */
#include "Game/Scene/Front/AchievementManager2.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/Achievement2.h"
#include "Game/Scene/Front/AchievementNames.h"
#include "Game/Scene/Front/SocialManager.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Game::Scene
{
// Set by Start, so it is null until a manager has started, and the last one to start replaces any
// earlier one.
AchievementManager2* AchievementManager2::Instance = nullptr;

namespace
{
namespace N = AchievementNames;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using Edge = VorlaEngine::RectTransform::Edge;

// Seconds the pop-up waits, active but below the screen edge, before it slides in.
constexpr float kPopupDelay = 1.0f;
// Where a new row is placed first, before it moves to the template's place.
constexpr float kFirstRowInset = 256.0f;

// The cast only changes the static type: StartCoroutine receives the same managed object that
// drives the coroutine.
VorlaEngine::Enumerator* AsEnumerator(Managed::Coroutine routine)
{
    return reinterpret_cast<VorlaEngine::Enumerator*>(routine.ToObject());
}

// Compares contents, not references, and reads null as empty: null and "" are the same text, null
// and "a" are not.
bool SameText(Managed::String* a, Managed::String* b)
{
    const std::string left = a != nullptr ? Managed::ToUtf8(a) : std::string();
    const std::string right = b != nullptr ? Managed::ToUtf8(b) : std::string();
    return left == right;
}

// Matches by reference from the front and gives -1 when absent. The list itself must not be null;
// Construct creates the one used here.
int32_t IndexIn(Managed::List<Achievement2*>* list, const Achievement2* achievement)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i] == achievement)
        {
            return i;
        }
    }
    return -1;
}

bool IsEmpty(const Managed::String* text)
{
    return text == nullptr || text->m_Length == 0;
}

float Height(RectTransform* rect)
{
    return rect->get_rect().height();
}

float Width(RectTransform* rect)
{
    return rect->get_rect().width();
}

// A null value shows as empty text. The text is also switched on, so of a row's large and small
// variants the one not passed here keeps the state it has in the template.
void SetText(VorlaEngine::UI::Text* text, Managed::String* value)
{
    if (Object::op_Implicit(text))
    {
        text->set_text(value != nullptr ? value : Managed::NewString(""));
        text->set_enabled(true);
    }
}

void SetEnabled(VorlaEngine::Behaviour* behaviour, bool enabled)
{
    if (Object::op_Implicit(behaviour))
    {
        behaviour->set_enabled(enabled);
    }
}
} // namespace

// The queue list is created here and never replaced in this code, which is why the pop-up code
// uses it without a null test. The times are in seconds.
void AchievementManager2::Construct(AchievementManager2* self)
{
    self->LoadSaveAchievements = true;
    self->PopupLingerTime = 3.5f;
    self->PopupMoveTime = 0.5f;
    self->PopupEdgeBuffer = 0.05f;
    self->ListAchievementsToProcess = Managed::NewList<Achievement2*>();
}

bool AchievementManager2::IsLevelEditor() const
{
    return LevelLoader::LevelCurrent != nullptr && LevelLoader::LevelCurrent->IsFromLevelEditor;
}

// A current level without rules doesn't count as play. A true result also guarantees that
// LevelCurrent is set, which Filtered relies on.
bool AchievementManager2::IsIngame() const
{
    return LevelLoader::LevelCurrent != nullptr && LevelLoader::LevelCurrent->Rules != nullptr;
}

// Looks at the campaign index alone, so it says nothing about whether a level is loaded.
bool AchievementManager2::IsCampaign() const
{
    return LevelLoader::iCampaignLevelIndex >= 0;
}

// Each early return leaves a usable state: without achievements the array stays null and Update
// does nothing; without the list's template or panels the achievements are still tested, but
// Indicators stays null and updateProgress has no rows to fill.
void AchievementManager2::Start()
{
    Canvas = GetComponent<VorlaEngine::Canvas>();
    Instance = this;
    auto* first = GetComponentInChildren<Achievement2>();
    if (!Object::op_Implicit(first))
    {
        return;
    }
    // The container isn't a field: it is taken to be the parent of the first achievement found
    // below the manager.
    VorlaEngine::Transform* parent = first->get_transform()->get_parent();
    Managed::ArrayOf<Achievement2*>* found = parent->GetComponentsInChildren<Achievement2>();
    const int32_t count = found != nullptr ? found->Length() : 0;
    if (count == 0)
    {
        return;
    }
    Achievements =
        reinterpret_cast<Managed::ArrayOf<Achievement2*>*>(Managed::NewArray(Managed::ClassOf<Achievement2>(), count));
    // Filling from the direct children keeps the list in hierarchy order. A child without the
    // component leaves a null entry, so both Update and BuildRow test the entry before using it.
    const int32_t children = parent->get_childCount();
    for (int32_t i = 0; i < count && i < children; ++i)
    {
        (*Achievements)[i] = parent->GetChild(i)->GetComponent<Achievement2>();
    }
    if (!Object::op_Implicit(AchievementTemplate) || !Object::op_Implicit(ScrollPanel) ||
        !Object::op_Implicit(RefHeightPanel))
    {
        return;
    }
    auto* row = static_cast<RectTransform*>(AchievementTemplate->get_transform());
    // The panel must hold the header area and all rows: a reference height of 200 with 20 rows of
    // 50 gives 1200. ResetPos comes after this, since it reads the new height when it pins the
    // panel to the top.
    ScrollPanel->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                           Height(RefHeightPanel) + Height(row) * float(count));
    ResetPos();
    if (Object::op_Implicit(ScrollTitle))
    {
        ScrollTitle->SetParent(ScrollPanel);
    }
    RefHeightPanel->SetParent(ScrollPanel);
    // The template has to be in the panel before the loop below, because BuildRow takes the parent
    // and the size of every row from it.
    row->SetParent(ScrollPanel);

    Indicators = reinterpret_cast<Managed::ArrayOf<QZ::AchievementTemplate*>*>(
        Managed::NewArray(Managed::ClassOf<QZ::AchievementTemplate>(), count));
    for (int32_t i = 0; i < count; ++i)
    {
        BuildRow(i, row);
    }
    UpdateProgress();
    // Hidden only after the last clone has been taken, so the rows are copied from an active
    // template.
    AchievementTemplate->SetActive(false);
    SetEnabled(Canvas, false);
}

// Places row i below the header and the i rows before it, turns that placement into anchors, then
// fills in the texts. The row is entered in Indicators only at the very end, so a row without an
// achievement or indicator stays null there and updateProgress passes over it.
void AchievementManager2::BuildRow(int32_t i, RectTransform* t)
{
    Achievement2* achievement = (*Achievements)[i];
    auto* clone = static_cast<VorlaEngine::GameObject*>(
        Object::Instantiate(AchievementTemplate, t->get_position(), t->get_rotation()));
    auto* rect = static_cast<RectTransform*>(clone->get_transform());
    auto* parent = static_cast<RectTransform*>(t->get_parent());
    rect->SetParent(parent);
    rect->set_localScale(t->get_localScale());
    rect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, Width(t));
    rect->SetInsetAndSizeFromParentEdge(Edge::Top, kFirstRowInset, Height(t));
    rect->set_position(t->get_position());
    // With a header of 200 and rows of 50, row 0 starts 200 below the panel's top and row 3 at 200
    // + 3 * 50 = 350.
    rect->SetInsetAndSizeFromParentEdge(Edge::Top, Height(RefHeightPanel) + float(i) * Height(t), Height(t));

    // The offsets become anchors, so the row stretches with the panel.
    const Vector2 size(Width(parent), Height(parent));
    const auto ratio = [&size](Vector2 offset)
    {
        // A parent with no width or height gives a ratio of 0 on that axis instead of a division
        // by zero.
        return Vector2(size.x != 0.0f ? offset.x / size.x : 0.0f, size.y != 0.0f ? offset.y / size.y : 0.0f);
    };
    const Vector2 minRatio = ratio(rect->get_offsetMin());
    const Vector2 maxRatio = ratio(rect->get_offsetMax());
    // An offset is moved into the anchor as a share of the parent: an offset of 100 in a panel 400
    // wide adds 0.25 to the anchor. Both results are computed before either anchor is written,
    // because writing them changes what the getters return.
    const Vector2 anchorMin(rect->get_anchorMin().x + minRatio.x, rect->get_anchorMin().y + minRatio.y);
    const Vector2 anchorMax(rect->get_anchorMax().x + maxRatio.x, rect->get_anchorMax().y + maxRatio.y);
    const auto anchor = [&]
    {
        rect->set_anchorMin(anchorMin);
        rect->set_anchorMax(anchorMax);
        rect->set_offsetMin(Vector2(0.0f, 0.0f));
        rect->set_offsetMax(Vector2(0.0f, 0.0f));
    };
    anchor();
    rect->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f,
                                        size.x * (parent->get_anchorMax().x - parent->get_anchorMin().x));
    // Placing the row against the left edge moves its horizontal anchors, so the anchors computed
    // above are put back and the offsets cleared again. They are captured values, not read anew,
    // so this second call gives the same placement as the first.
    anchor();

    if (!Object::op_Implicit(achievement))
    {
        return;
    }
    clone->set_name(achievement->Name != nullptr ? achievement->Name : Managed::NewString(""));
    auto* indicator = clone->GetComponent<QZ::AchievementTemplate>();
    if (!Object::op_Implicit(indicator))
    {
        return;
    }
    if (Object::op_Implicit(indicator->Icon))
    {
        indicator->Icon->set_sprite(achievement->Icon);
    }
    // A threshold of 0 or 1 is met in one step and needs no progress display, so the larger texts
    // are used and the progress text's parent object is switched off. From 2 upwards the small
    // texts leave it visible.
    const bool large = achievement->MaxProgress < 2;
    SetText(large ? indicator->TextNameLarge : indicator->TextNameSmall, achievement->Name);
    SetText(large ? indicator->TextInfoLarge : indicator->TextInfoSmall, achievement->Description);
    if (achievement->MaxProgress <= 1 && Object::op_Implicit(indicator->TextProgress))
    {
        indicator->TextProgress->get_transform()->get_parent()->get_gameObject()->SetActive(false);
    }
    indicator->Achievement = achievement;
    (*Indicators)[i] = indicator;
}

// True means skip this frame. The order matters: the tests for a level come before the last line,
// which reads the current level's name.
bool AchievementManager2::Filtered(Achievement2* a) const
{
    if (!a->Loaded)
    {
        return true;
    }
    // DoubleCheck keeps a completed achievement under test, so its routine can find that the
    // condition no longer holds.
    if (a->Achieved && !a->DoubleCheck)
    {
        return true;
    }
    // A level still being built would be judged half made: its blocks, critters and rules not all there.
    if (LevelLoader::bLoadingLevel)
    {
        return true;
    }
    if (IsLevelEditor())
    {
        return true;
    }
    if (a->IngameOnly && !IsIngame())
    {
        return true;
    }
    if (a->CampaignOnly && !IsCampaign())
    {
        return true;
    }
    if (!IsEmpty(a->SpecificLevel) && !IsIngame())
    {
        return true;
    }
    // An empty SpecificLevel accepts every level and ends the test before LevelCurrent is read. A
    // set one gets here only with IsIngame true, so LevelCurrent isn't null.
    return !IsEmpty(a->SpecificLevel) && !SameText(a->SpecificLevel, LevelLoader::LevelCurrent->Name);
}

// Handles one entry a frame and wraps around, which spreads the cost: with 20 achievements each
// one gets its turn every 20th frame. A condition is therefore sampled, not watched on every
// frame.
void AchievementManager2::Update()
{
    const int32_t count = Achievements != nullptr ? Achievements->Length() : 0;
    if (count == 0)
    {
        return;
    }
    fail = false;
    Achievement2* achievement = (*Achievements)[index];
    TestAchievement = achievement;
    fail = !Object::op_Implicit(achievement) || achievement->bRoutineMissing || Filtered(achievement);
    if (!fail)
    {
        // A routine the class lacks would fail to start on every pass for the whole run.
        if (!achievement->HasRoutine())
        {
            // Set before the message is written, and tested ahead of Filtered on later passes, so
            // the error appears once for each achievement.
            achievement->bRoutineMissing = true;
            char line[512];
            const std::string name = achievement->PrefsName != nullptr ? Managed::ToUtf8(achievement->PrefsName) : "";
            const std::string routine =
                achievement->CoroutineName != nullptr ? Managed::ToUtf8(achievement->CoroutineName) : "";
            std::snprintf(line, sizeof(line), N::kUnknownRoutine, name.c_str(), routine.c_str());
            VorlaEngine::Debug::LogError(Managed::NewString(line));
        }
        else
        {
            // Started on the achievement, not on the manager, because the name is looked up among
            // the achievement's own methods.
            achievement->StartCoroutine(achievement->CoroutineName);
        }
    }
    // Advances even when the entry was skipped; otherwise one filtered achievement would block all
    // those after it.
    index = (index + 1) % count;
}

// Queues an achievement once: a second call while it is waiting or on show does nothing. On an
// iPhone signed in to Game Center it is never queued, so the game's own pop-up stays away.
void AchievementManager2::NotifyOfAchievement(Achievement2* achievement)
{
    const bool phone = VorlaEngine::Application::get_platform() == VorlaEngine::RuntimePlatform::IPhonePlayer;
    if (phone && Object::op_Implicit(SocialManager::Instance) && SocialManager::Instance->GameCenterSignedIn)
    {
        return;
    }
    if (IndexIn(ListAchievementsToProcess, achievement) >= 0)
    {
        return;
    }
    ListAchievementsToProcess->Add(achievement);
    // Started even when another pop-up is showing. That coroutine then ends at once, but the list
    // entry remains, and the running pop-up picks it up when it finishes.
    StartCoroutine(AsEnumerator(achievementPopUp(achievement)));
}

// Shows one achievement from start to finish over several frames, holding bPoppingUp throughout so
// that a second instance can't move the same panel. The Popup tests are repeated after the waits,
// since the object may have been destroyed in between.
Managed::Coroutine AchievementManager2::achievementPopUp(Achievement2* achievement)
{
    if (bPoppingUp)
    {
        co_return;
    }
    bPoppingUp = true;
    SetEnabled(CheevosCamera, false);
    SetEnabled(CheevosCanvas, true);
    co_yield nullptr;

    if (Object::op_Implicit(Popup))
    {
        fEdgeBuffer = 0.0f;
        Popup->SetInsetAndSizeFromParentEdge(Edge::Bottom, 0.0f, Height(Popup));
        Popup->SetInsetAndSizeFromParentEdge(Edge::Right, fEdgeBuffer, Width(Popup));
        // The last bottom placement wins: the panel ends one full height below the edge, which is
        // where the slide in starts. It stays inactive until icon and texts have been replaced.
        Popup->SetInsetAndSizeFromParentEdge(Edge::Bottom, -Height(Popup), Height(Popup));
        Popup->get_gameObject()->SetActive(false);
    }
    co_yield nullptr;

    if (Object::op_Implicit(achievement))
    {
        if (Object::op_Implicit(PopupIcon))
        {
            PopupIcon->set_sprite(achievement->Icon);
        }
        SetText(PopupName, achievement->Name);
        SetText(PopupDescription, achievement->Description);
    }
    if (Object::op_Implicit(Popup))
    {
        Popup->get_gameObject()->SetActive(true);
    }
    co_yield VorlaEngine::WaitForSeconds::New(kPopupDelay);
    // Overlay canvases of one sorting order draw in the order they came on: switched on again, the
    // pop-up draws over what came on meanwhile, the level-end panel of the win that earned it among them.
    SetEnabled(CheevosCanvas, false);
    SetEnabled(CheevosCanvas, true);

    if (Object::op_Implicit(AudioSource))
    {
        AudioSource->Play();
    }
    SetEnabled(CheevosCamera, true);
    // The slide in, then out: a frame time of twice the move time or more skips the placements.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        float t = 0.0f;
        // With a move time of 0.5 and a panel 100 high, t = 0.25 gives a share of 0.5 and a bottom
        // inset of -50 in the first pass. A frame that takes t to 0.6 is cut back to 0.5, so the
        // panel lands exactly on its target before the loop ends.
        while (t < 2.0f * PopupMoveTime)
        {
            if (t >= PopupMoveTime)
            {
                t = PopupMoveTime;
            }
            if (Object::op_Implicit(Popup))
            {
                const float h = Height(Popup);
                const float from = pass == 0 ? -h : fEdgeBuffer;
                const float to = pass == 0 ? fEdgeBuffer : -h;
                const float share = PopupMoveTime > 0.0f ? t / PopupMoveTime : 1.0f;
                Popup->SetInsetAndSizeFromParentEdge(Edge::Bottom, VorlaEngine::Mathf::Lerp(from, to, share), h);
            }
            if (t == PopupMoveTime)
            {
                break;
            }
            co_yield nullptr;
            t += VorlaEngine::Time::get_deltaTime();
        }
        if (pass == 0)
        {
            co_yield VorlaEngine::WaitForSeconds::New(PopupLingerTime);
        }
    }

    if (Object::op_Implicit(Popup))
    {
        Popup->get_gameObject()->SetActive(false);
    }
    // The finished entry has to go before the next is chosen, since entry 0 would otherwise be the
    // same one again. If B and C arrive while A is showing, the list is A, B, C; removing A leaves
    // B in front.
    if (const int32_t at = IndexIn(ListAchievementsToProcess, achievement); at >= 0)
    {
        ListAchievementsToProcess->RemoveAt(at);
    }
    // Flag, canvas and camera are settled before the next coroutine starts. With the flag still
    // set it would end at once, and switching the canvas off afterwards would hide the new pop-up.
    bPoppingUp = false;
    SetEnabled(CheevosCanvas, false);
    SetEnabled(CheevosCamera, false);
    if (ListAchievementsToProcess->Count() > 0)
    {
        StartCoroutine(AsEnumerator(achievementPopUp((*ListAchievementsToProcess)[0])));
    }
}

// May be called during a level: the rows are then filled with the values that hold after the level
// has gone, not those at the time of the call.
void AchievementManager2::UpdateProgress()
{
    StartCoroutine(AsEnumerator(updateProgress()));
}

Managed::Coroutine AchievementManager2::updateProgress()
{
    co_yield nullptr;
    co_yield nullptr;
    // While one refresh waits for the level to end, later ones leave here, so many calls during a
    // level result in one pass. The loop over the rows doesn't yield, so the flag is held across
    // frames only during that wait.
    if (bUpdateProgressQueued)
    {
        co_return;
    }
    bUpdateProgressQueued = true;
    while (LevelLoader::LevelCurrent != nullptr)
    {
        co_yield nullptr;
    }
    for (int32_t i = 0; Indicators != nullptr && i < Indicators->Length(); ++i)
    {
        QZ::AchievementTemplate* row = (*Indicators)[i];
        if (!Object::op_Implicit(row) || !Object::op_Implicit(row->Achievement))
        {
            continue;
        }
        Achievement2* a = row->Achievement;
        if (a->MaxProgress > 1)
        {
            if (Object::op_Implicit(row->TextProgress))
            {
                // The text never exceeds the goal: 12 of 10 reads as 10 of 10, and a negative
                // count as 0. The slider below receives the unclamped count.
                const int32_t shown = std::clamp(a->Progress, 0, a->MaxProgress);
                row->TextProgress->set_text(
                    Managed::NewString(std::to_string(shown) + N::kProgressSeparator + std::to_string(a->MaxProgress)));
            }
            if (Object::op_Implicit(row->SliderProgress))
            {
                row->SliderProgress->set_maxValue(float(a->MaxProgress));
                row->SliderProgress->set_value(float(a->Progress));
            }
        }
        if (a->Achieved && row->GrayscaleRenderers != nullptr)
        {
            for (int32_t k = 0; k < row->GrayscaleRenderers->Length(); ++k)
            {
                VorlaEngine::UI::Image* image = (*row->GrayscaleRenderers)[k];
                if (!Object::op_Implicit(image) || !Object::op_Implicit(image->get_material()))
                {
                    continue;
                }
                // The completed look is set on a copy, so other images that use the same material,
                // such as those in rows still open, keep theirs.
                VorlaEngine::Material* copy = Object::Instantiate(image->get_material());
                image->set_material(copy);
                copy->SetFloat(Managed::NewString(N::kCompletedProperty), 1.0f);
            }
        }
    }
    bUpdateProgressQueued = false;
}

// Scrolls the list back to its first row: the top inset becomes 0 and the height is passed back
// unchanged.
void AchievementManager2::ResetPos()
{
    if (Object::op_Implicit(ScrollPanel))
    {
        ScrollPanel->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, Height(ScrollPanel));
    }
}

// Hands over the canvas that Start fetched and switched off; without a CamTransition instance
// nothing happens.
void AchievementManager2::IGiveUp()
{
    if (Object::op_Implicit(CamTransition::Instance))
    {
        CamTransition::Instance->Fling(Canvas);
    }
}

namespace
{
using M = AchievementManager2;
using T = QZ::AchievementTemplate;

// Instance is the only static this class keeps here, so it is all the reset has to clear.
const GameStaticsReset s_Reset([] { M::Instance = nullptr; });

// This and the manager's registration are initialisers of namespace-scope constants, so they run
// during static initialisation without a call from any function here, in the order written.
Managed::Class* const s_Template = Managed::ClassBuilder<T>(kGameImage, "QZ", "AchievementTemplate")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Field<&T::Achievement>("Achievement")
                                       .Field<&T::BaseRectTransform>("BaseRectTransform")
                                       .Field<&T::Icon>("Icon")
                                       .Field<&T::TextNameSmall>("TextNameSmall")
                                       .Field<&T::TextInfoSmall>("TextInfoSmall")
                                       .Field<&T::TextNameLarge>("TextNameLarge")
                                       .Field<&T::TextInfoLarge>("TextInfoLarge")
                                       .Field<&T::RectInfoSmall>("RectInfoSmall")
                                       .Field<&T::RectInfoLarge>("RectInfoLarge")
                                       .Field<&T::TextProgress>("TextProgress")
                                       .Field<&T::SliderProgress>("SliderProgress")
                                       .Field<&T::GrayscaleRenderers>("GrayscaleRenderers")
                                       .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                       .Register();

// Names in quotes are what the managed side sees, so renaming a C++ member leaves them as they
// are. Construct is registered as the constructor, which is how a new manager gets its default
// times and its queue list.
Managed::Class* const s_Manager = Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "AchievementManager2")
                                      .Parent<VorlaEngine::MonoBehaviour>()
                                      .StaticField<M*>("Instance", &M::Instance)
                                      .Field<&M::LoadSaveAchievements>("LoadSaveAchievements")
                                      .Field<&M::MenuObject>("MenuObject")
                                      .Field<&M::PopupLingerTime>("PopupLingerTime")
                                      .Field<&M::PopupMoveTime>("PopupMoveTime")
                                      .Field<&M::PopupEdgeBuffer>("PopupEdgeBuffer")
                                      .Field<&M::fEdgeBuffer>("fEdgeBuffer")
                                      .Field<&M::ListAchievementsToProcess>("ListAchievementsToProcess")
                                      .Field<&M::Achievements>("Achievements")
                                      .Field<&M::AudioSource>("AudioSource")
                                      .Field<&M::ScrollPanel>("ScrollPanel")
                                      .Field<&M::AchievementTemplate>("AchievementTemplate")
                                      .Field<&M::Indicators>("Indicators")
                                      .Field<&M::ScrollTitle>("ScrollTitle")
                                      .Field<&M::RefHeightPanel>("RefHeightPanel")
                                      .Field<&M::Popup>("Popup")
                                      .Field<&M::PopupIcon>("PopupIcon")
                                      .Field<&M::PopupName>("PopupName")
                                      .Field<&M::PopupDescription>("PopupDescription")
                                      .Field<&M::CheevosCanvas>("CheevosCanvas")
                                      .Field<&M::CheevosCamera>("CheevosCamera")
                                      .Field<&M::bUpdateProgressQueued>("bUpdateProgressQueued")
                                      .Field<&M::index>("index")
                                      .Field<&M::fail>("fail")
                                      .Field<&M::TestAchievement>("TestAchievement")
                                      .Field<&M::Canvas>("Canvas")
                                      .Field<&M::bPoppingUp>("bPoppingUp")
                                      .Constructor<&M::Construct>()
                                      .Method<&M::Start>("Start", Managed::kMethodPrivate)
                                      .Method<&M::Update>("Update", Managed::kMethodPrivate)
                                      .Method<&M::NotifyOfAchievement>("NotifyOfAchievement")
                                      .Method<&M::achievementPopUp>("achievementPopUp", Managed::kMethodPrivate)
                                      .Method<&M::updateProgress>("updateProgress", Managed::kMethodPrivate)
                                      .Method<&M::UpdateProgress>("UpdateProgress")
                                      .Method<&M::ResetPos>("ResetPos")
                                      .Method<&M::IGiveUp>("IGiveUp")
                                      .Register();
} // namespace
} // namespace Game::Scene
