/*
 * Shows the campaign's stages as panels side by side on one wide strip and moves that strip to
 * bring a stage into view. Awake starts setup, which waits for the canvas, measures one panel into
 * fWidth, lays the panels out and raises bSetupComplete. Stage k then sits at a strip offset of -k
 * * fWidth, which the step, jump and swipe paths all aim for through PlaceStrip. The current stage
 * is kept in Campaign::Instance, not in this class. Start separately passes the panels' progress
 * lists to ProgressManager, and the end of the code registers the class and its members with the
 * managed runtime.
 */
#include "Game/Scene/Front/LevelScreenSP.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Services/ProgressButton.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/ScrollRect.h"

#include <cmath>
#include <string>

namespace Game::Scene
{
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using Edge = VorlaEngine::RectTransform::Edge;

LevelScreenSP* LevelScreenSP::Instance = nullptr;

namespace
{
// Without a campaign the stage reads as 0 and the setter below drops its value, so the screen
// still works but forgets its stage.
int32_t CurrentStage()
{
    return Object::op_Implicit(Game::Campaign::Instance) ? Game::Campaign::Instance->Stage : 0;
}

void SetCurrentStage(int32_t stage)
{
    if (Object::op_Implicit(Game::Campaign::Instance))
    {
        Game::Campaign::Instance->Stage = stage;
    }
}

Managed::Object* EndOfFrame()
{
    return Managed::NewObject(Managed::ClassOf<VorlaEngine::WaitForEndOfFrame>());
}

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}
} // namespace

void LevelScreenSP::Construct(LevelScreenSP* self)
{
    self->TransitionScreenWidthTime = 0.3f;
    self->SwipeThreshold = 0.25f;
    // Room for the four corners that GetWorldCorners writes in EndDrag; the one array is reused
    // for each swipe.
    self->test = reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), 4));
}

void LevelScreenSP::Awake()
{
    Instance = this;
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(setup().ToObject()));
}

void LevelScreenSP::Start()
{
    ProgressManager* progress = ProgressManager::Instance;
    if (!Object::op_Implicit(progress) || StagePanels == nullptr)
    {
        return;
    }
    // A panel without a list leaves a null entry, so list k stays stage k's.
    auto* lists = reinterpret_cast<Managed::ArrayOf<ProgressButtonList*>*>(
        Managed::NewArray(Managed::ClassOf<ProgressButtonList>(), StagePanels->Length()));
    for (int32_t k = 0; k < StagePanels->Length(); ++k)
    {
        VorlaEngine::RectTransform* panel = (*StagePanels)[k];
        ProgressButtonList* list =
            Object::op_Implicit(panel) ? panel->GetComponentInChildren<ProgressButtonList>() : nullptr;
        (*lists)[k] = Object::op_Implicit(list) ? list : nullptr;
    }
    // The lists are assigned before ManualUpdate is called, so that update already works with the
    // new ones.
    progress->ButtonLists = lists;
    progress->ManualUpdate();
}

void LevelScreenSP::Update()
{
    if (!Object::op_Implicit(Canvas) || !Object::op_Implicit(ScrollComponent))
    {
        return;
    }
    const bool shown = Canvas->get_enabled();
    // Acts just on a change, so the velocity is not zeroed on every frame. Clearing it at the
    // switch keeps a swipe from before the screen was hidden from carrying on when it is shown
    // again.
    if (shown != ScrollComponent->get_enabled())
    {
        ScrollComponent->set_enabled(shown);
        ScrollComponent->set_velocity(Vector2(0.0f, 0.0f));
    }
}

// At least 1 even without panels, so the strip keeps a width and the wrap in Increment lands on
// stage 0, not on -1.
int32_t LevelScreenSP::PanelCount() const
{
    return StagePanels != nullptr && StagePanels->Length() > 0 ? StagePanels->Length() : 1;
}

// A negative x moves the strip to the left and brings later panels into view. The width is read
// back and passed on unchanged.
void LevelScreenSP::PlaceStrip(float x)
{
    if (Object::op_Implicit(ScrollPanel))
    {
        ScrollPanel->SetInsetAndSizeFromParentEdge(Edge::Left, x, ScrollPanel->get_rect().width());
    }
}

void LevelScreenSP::SetNavigationInteractable(bool interactable)
{
    for (int32_t k = 0; NavigationButtons != nullptr && k < NavigationButtons->Length(); ++k)
    {
        if (Object::op_Implicit((*NavigationButtons)[k]))
        {
            (*NavigationButtons)[k]->set_interactable(interactable);
        }
    }
}

Managed::Coroutine LevelScreenSP::setup()
{
    // The panels are measured after the canvas has first been shown, so setup may wait for as long
    // as another screen is open.
    while (!Object::op_Implicit(Canvas) || !Canvas->get_enabled())
    {
        co_yield nullptr;
    }
    // Two frame ends give a canvas that has just been enabled time to settle its layout before the
    // width is read.
    co_yield EndOfFrame();
    co_yield EndOfFrame();
    // Leaving here keeps bSetupComplete false, so EndDrag ignores swipes and setStage goes on
    // waiting.
    if (!Object::op_Implicit(ScrollPanel))
    {
        co_return;
    }
    // Must be read before the next resize, after which the rect spans all panels. With a width of
    // 1280 and three panels the strip becomes 3840 wide, and the panels start at 0, 1280 and 2560.
    fWidth = ScrollPanel->get_rect().width();
    const int32_t panels = PanelCount();
    ScrollPanel->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, fWidth * float(panels));
    for (int32_t k = 0; StagePanels != nullptr && k < StagePanels->Length(); ++k)
    {
        VorlaEngine::RectTransform* panel = (*StagePanels)[k];
        // A missing panel leaves a gap but does not shift those after it, since the offset comes
        // from k.
        if (!Object::op_Implicit(panel))
        {
            continue;
        }
        panel->SetParent(ScrollPanel, true);
        panel->SetInsetAndSizeFromParentEdge(Edge::Left, fWidth * float(k), fWidth);
    }
    bSetupComplete = true;
}

void LevelScreenSP::Increment(int32_t i)
{
    const int32_t panels = PanelCount();
    int32_t next = CurrentStage() + i;
    // Stepping off either end wraps around: with four panels, 3 + 1 gives 0 and 0 - 1 gives 3.
    // Larger steps are not carried over, so 3 + 2 also gives 0.
    if (next >= panels)
    {
        next = 0;
    }
    if (next < 0)
    {
        next = panels - 1;
    }
    // Read before the new stage is stored, because the slide needs both ends. The campaign already
    // holds the new stage while the strip is still moving.
    const int32_t last = CurrentStage();
    SetCurrentStage(next);
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(increment(last, next).ToObject()));
}

Managed::Coroutine LevelScreenSP::increment(int32_t lastStage, int32_t curStage)
{
    // Keeps the navigation buttons from starting a second slide, which would fight this one over
    // the strip's position. They come back at the end.
    SetNavigationInteractable(false);
    Log("LevelScreenSP: slide at " + std::to_string(VorlaEngine::Time::get_time()));
    const float start = -fWidth * float(lastStage);
    const float end = -fWidth * float(curStage);
    const float span = TransitionScreenWidthTime;
    float t = 0.0f;
    while (t <= span)
    {
        // A span of 0 would divide by zero, so the fraction is then 1 and the single pass goes
        // straight to the end.
        PlaceStrip(VorlaEngine::Mathf::Lerp(start, end, span > 0.0f ? t / span : 1.0f));
        co_yield nullptr;
        t += VorlaEngine::Time::get_deltaTime();
    }
    // The last step in the loop usually falls short of the full span, so the exact end position is
    // set once more.
    PlaceStrip(end);
    SetNavigationInteractable(true);
}

// Stores the stage at once and places the strip when setup allows, so it can be called before the
// screen has been shown. The index is not wrapped as in Increment and has to name an existing
// panel.
void LevelScreenSP::SetStage(int32_t i)
{
    SetCurrentStage(i);
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(setStage(i).ToObject()));
}

Managed::Coroutine LevelScreenSP::setStage(int32_t i)
{
    while (!bSetupComplete)
    {
        co_yield nullptr;
    }
    Log("LevelScreenSP: stage " + std::to_string(i) + " at " + std::to_string(VorlaEngine::Time::get_time()));
    // Jumps without a slide; stage 2 at a width of 1280 puts the strip at -2560.
    PlaceStrip(-float(i) * fWidth);
}

void LevelScreenSP::OnBeginDrag(VorlaEngine::EventSystems::PointerEventData*)
{
    BeginDrag();
}

void LevelScreenSP::OnEndDrag(VorlaEngine::EventSystems::PointerEventData*)
{
    EndDrag();
}

void LevelScreenSP::EndDrag()
{
    // Before setup is complete fWidth is not measured, so neither the threshold nor a target
    // position would mean anything.
    if (!Object::op_Implicit(ScrollComponent) || !bSetupComplete)
    {
        return;
    }
    const float v = ScrollComponent->get_velocity().x;
    // A speed, in strip units per second: at a width of 1280 and the default 0.25 it is 320.
    const float threshold = fWidth * SwipeThreshold;
    const int32_t stage = CurrentStage();
    // The last panel bounds a swipe; past it the strip would show a panel that does not exist.
    const int32_t lastStage = PanelCount() - 1;
    // Stays -1 when no stage is chosen. At stage 1 of three, a velocity of -500 against a
    // threshold of 320 picks stage 2, +500 picks 0 and -100 stays on 1. A fast swipe outwards on
    // the first or last stage leaves -1, and no slide starts.
    int32_t target = -1;
    if (v < -threshold && stage < lastStage)
    {
        target = stage + 1;
    }
    else if (v > threshold && stage > 0)
    {
        target = stage - 1;
    }
    else if (std::fabs(v) <= threshold)
    {
        target = stage;
    }
    if (target < 0 || StagePanels == nullptr || target >= StagePanels->Length() ||
        !Object::op_Implicit((*StagePanels)[target]))
    {
        return;
    }
    (*StagePanels)[target]->GetWorldCorners(test);
    // The mean of the four corners is the panel's centre, which tells how far the drag has left it
    // from the middle of the view.
    const float avgX = ((*test)[0].x + (*test)[1].x + (*test)[2].x + (*test)[3].x) * 0.25f;
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(repositionAfterDrag(avgX, target).ToObject()));
}

Managed::Coroutine LevelScreenSP::repositionAfterDrag(float avgX, int32_t newStage)
{
    SetNavigationInteractable(false);
    const float end = -fWidth * float(newStage);
    const float W = CamMobile::Width;
    // Converts the centre's distance from mid-view into strip units. With W 1280, fWidth 640 and
    // avgX 960 it is 320 / 1280 * 640 = 160, so for stage 1 the slide runs from -480 to -640,
    // starting where the drag let go. A W of 0 gives no offset.
    const float offset = W > 0.0f ? (avgX - W / 2.0f) / W * fWidth : 0.0f;
    const float start = end + offset;
    // Half the time of a button slide, 0.15 s with the default, as the drag has already covered
    // part of the way.
    const float span = TransitionScreenWidthTime * 0.5f;
    float t = 0.0f;
    while (t <= span)
    {
        PlaceStrip(VorlaEngine::Mathf::Lerp(start, end, span > 0.0f ? t / span : 1.0f));
        co_yield nullptr;
        t += VorlaEngine::Time::get_deltaTime();
    }
    PlaceStrip(end);
    SetNavigationInteractable(true);
    // Stored after the slide, whereas Increment stores its stage before; until then CurrentStage
    // still gives the old one.
    SetCurrentStage(newStage);
    if (Object::op_Implicit(ScrollComponent))
    {
        // Clears what is left of the swipe's speed, which would otherwise let the scroll component
        // drift away from the final position.
        ScrollComponent->set_velocity(Vector2(0.0f, 0.0f));
    }
}

namespace
{
using L = LevelScreenSP;

// Clears the static pointer when the game's statics are reset, so it does not keep naming a screen
// from before the reset.
const GameStaticsReset s_Reset([] { L::Instance = nullptr; });

// Runs during static initialisation. The quoted names are the ones the managed side sees, so
// renaming a C++ member leaves them as they are, while a new field or method stays unknown there
// until it is added to this chain.
Managed::Class* const s_LevelScreenSP =
    Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "LevelScreenSP")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Implements<VorlaEngine::EventSystems::IBeginDragHandler>()
        .Implements<VorlaEngine::EventSystems::IEndDragHandler>()
        .StaticField<L*>("Instance", &L::Instance)
        .Field<&L::Canvas>("Canvas")
        .Field<&L::StagePanels>("StagePanels")
        .Field<&L::ScrollPanel>("ScrollPanel")
        .Field<&L::ScrollComponent>("ScrollComponent")
        .Field<&L::NavigationButtons>("NavigationButtons")
        .Field<&L::TransitionScreenWidthTime>("TransitionScreenWidthTime")
        .Field<&L::SwipeThreshold>("SwipeThreshold")
        .Field<&L::bSetupComplete>("bSetupComplete")
        .Field<&L::fWidth>("fWidth")
        .Field<&L::test>("test")
        .Constructor<&L::Construct>()
        .Method<&L::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&L::Start>("Start", Managed::kMethodPrivate)
        .Method<&L::Update>("Update", Managed::kMethodPrivate)
        .Method<&L::Increment>("Increment")
        .Method<&L::SetStage>("SetStage")
        .Method<&L::BeginDrag>("BeginDrag")
        .Method<&L::EndDrag>("EndDrag")
        .Method<&L::OnBeginDrag>("OnBeginDrag", Managed::kMethodVirtual)
        .Method<&L::OnEndDrag>("OnEndDrag", Managed::kMethodVirtual)
        .Method<&L::setup>("setup", Managed::kMethodPrivate)
        .Method<&L::increment>("increment", Managed::kMethodPrivate)
        .Method<&L::setStage>("setStage", Managed::kMethodPrivate)
        .Method<&L::repositionAfterDrag>("repositionAfterDrag", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
