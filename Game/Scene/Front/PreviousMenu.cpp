/*
 * Handles the small controls around the menus: going back on Escape, the aim prediction switch and
 * the sensitivity slider. Going back comes in two forms, one that swaps canvases itself and one
 * that presses an existing button, and both hold still during a camera transition or while their
 * raycaster is off. The prediction switch and the slider write their new value to Options2 and
 * save it at once. The slider also reads Options2 back each frame, so the option is the value that
 * counts.
 */
#include "Game/Scene/Front/PreviousMenu.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/Prediction.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Slider.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kPredictionKey = 97;

bool KeyWentDown(int32_t key)
{
    return VorlaEngine::Input::GetKeyDownInt(key);
}

// With no live PauseIngame the game counts as running.
bool Paused()
{
    return Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
}

void PlayClick()
{
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::InternString(FrontNames::kClickSound), 1.0f);
    }
}

// Accepts a null array and passes over entries that are missing or destroyed.
void EnableAll(Managed::ArrayOf<VorlaEngine::UI::Image*>* images, bool enabled)
{
    for (int32_t k = 0; images != nullptr && k < images->Length(); ++k)
    {
        if (Object::op_Implicit((*images)[k]))
        {
            (*images)[k]->set_enabled(enabled);
        }
    }
}

void ShowNotice(const char* text)
{
    if (Object::op_Implicit(PauseIngame::Instance))
    {
        PauseIngame::Instance->ShowNoticeText(Managed::NewString(text));
    }
}
} // namespace

void PreviousMenu::Start()
{
    if (!Object::op_Implicit(myCanvas))
    {
        myCanvas = GetComponent<VorlaEngine::Canvas>();
    }
    // The raycaster is optional: without one, Update skips that test and still listens for Escape.
    raycaster = GetComponent<VorlaEngine::UI::GraphicRaycaster>();
}

void PreviousMenu::OnReceiveBlockingUpdate(BlockInfo info)
{
    checkTransform = get_transform();
    // The answer is kept until the next blocking update arrives, and Update reads it each frame.
    IsBlocked = IsBlockedBy(checkTransform, info);
}

void PreviousMenu::Update()
{
    if (!Object::op_Implicit(myCanvas) || !myCanvas->get_enabled())
    {
        return;
    }
    // A canvas can stay visible with its raycaster off, taking no clicks; Escape is then ignored
    // as well.
    if (Object::op_Implicit(raycaster) && !raycaster->get_enabled())
    {
        return;
    }
    if (IsBlocked || !Object::op_Implicit(PreviousCanvas) || CamTransition::IsTransitioning)
    {
        return;
    }
    if (KeyWentDown(kEscapeKey))
    {
        GoBack();
    }
}

// PreviousCanvas must be set: Update checks it before calling, and other callers have to see to it
// themselves. The current canvas is handed to CamTransition, the previous one is enabled, and then
// the target's routines are started, if there are any.
void PreviousMenu::GoBack()
{
    if (Object::op_Implicit(CamTransition::Instance))
    {
        CamTransition::Instance->Fling(myCanvas);
    }
    PreviousCanvas->set_enabled(true);
    if (!Object::op_Implicit(TargetBehaviour) || TargetRoutines == nullptr)
    {
        return;
    }
    for (int32_t k = 0; k < TargetRoutines->Length(); ++k)
    {
        // Empty slots in the array are skipped and the routines after them still start.
        if ((*TargetRoutines)[k] != nullptr)
        {
            TargetBehaviour->StartCoroutine((*TargetRoutines)[k]);
        }
    }
}

// Shared by all instances; -1 matches no frame number.
int32_t BackOnEscape::iBackFrame = -1;

void BackOnEscape::Update()
{
    auto* canvas = GetComponent<VorlaEngine::Canvas>();
    // The button must be active along with all its parents, so Escape cannot press a button the
    // player does not see.
    if (!Object::op_Implicit(canvas) || !canvas->get_enabled() || !Object::op_Implicit(Back) ||
        !Back->get_gameObject()->get_activeInHierarchy() || CamTransition::IsTransitioning)
    {
        return;
    }
    auto* raycaster = GetComponent<VorlaEngine::UI::GraphicRaycaster>();
    if (Object::op_Implicit(raycaster) && !raycaster->get_enabled())
    {
        return;
    }
    const int32_t frame = VorlaEngine::Time::get_frameCount();
    // The click may open another screen whose own BackOnEscape updates later in the same frame and
    // sees the same key press. The shared frame number keeps one Escape to one step back, and it
    // is stored before Invoke so that it already holds while the handlers run.
    if (frame != iBackFrame && KeyWentDown(kEscapeKey))
    {
        iBackFrame = frame;
        Back->get_onClick()->Invoke();
    }
}

void ToggleAimPrediction::Start()
{
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(start().ToObject()));
}

// Prediction may appear later than this control, so the first drawing waits, one frame at a time,
// until its state can be read.
Managed::Coroutine ToggleAimPrediction::start()
{
    while (!Object::op_Implicit(Prediction::Instance))
    {
        co_yield nullptr;
    }
    ShowPictures(Prediction::Instance->IsOn);
}

// The two sets get opposite states, so one call brings both in line.
void ToggleAimPrediction::ShowPictures(bool on)
{
    EnableAll(ImageOff, !on);
    EnableAll(ImageOn, on);
}

void ToggleAimPrediction::Update()
{
    // The key counts only with a level loaded, not loading and not paused. The click sound belongs
    // to this path, as Toggle itself plays none.
    if (LevelLoader::LevelCurrent == nullptr || !KeyWentDown(kPredictionKey) || Paused() || LevelLoader::bLoadingLevel)
    {
        return;
    }
    PlayClick();
    Toggle();
}

void ToggleAimPrediction::Toggle()
{
    Target2* target = Target2::Instance;
    if (!Object::op_Implicit(target))
    {
        return;
    }
    // The target's own Prediction is preferred, and the shared instance serves when it has none.
    // With neither, nothing is changed or saved.
    Prediction* prediction = target->GetComponent<Prediction>();
    if (!Object::op_Implicit(prediction))
    {
        prediction = Prediction::Instance;
    }
    if (!Object::op_Implicit(prediction))
    {
        return;
    }
    prediction->ToggleAimPrediction();
    // Read after the toggle, so the notice, the pictures and the saved option all show the new
    // state.
    const bool on = prediction->IsOn;
    ShowNotice(on ? FrontNames::kPredictionOnNotice : FrontNames::kPredictionOffNotice);
    ShowPictures(on);
    if (Options2* options = Options2::Instance; Object::op_Implicit(options))
    {
        options->ShowTrajectory = on;
        options->SaveUponLevelCompletion();
        options->bUpdatedElsewhere = true;
    }
}

void SensitivityBar::Update()
{
    if (Object::op_Implicit(Options2::Instance) && Object::op_Implicit(Bar))
    {
        // Copying every frame makes a change made elsewhere show up here without any message.
        Bar->set_value(Options2::Instance->Sensitivity);
    }
}

void SensitivityBar::Change()
{
    Options2* options = Options2::Instance;
    if (!Object::op_Implicit(options) || !Object::op_Implicit(Bar))
    {
        return;
    }
    // The option is written first; otherwise the next Update would pull the slider back to the old
    // value. The slider held by the options is then set to match, and the result is saved.
    options->Sensitivity = Bar->get_value();
    if (Object::op_Implicit(options->SensitivityBar))
    {
        options->SensitivityBar->set_value(options->Sensitivity);
    }
    options->SaveUponLevelCompletion();
}

namespace
{
using M = PreviousMenu;
// IBlockable is declared here and OnReceiveBlockingUpdate is registered as virtual, so it can be
// called through that interface.
Managed::Class* const s_PreviousMenu =
    Managed::ClassBuilder<M>(kGameImage, "Game.Scene", "PreviousMenu")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Implements<IBlockable>()
        .Field<&M::PreviousCanvas>("PreviousCanvas")
        .Field<&M::myCanvas>("myCanvas")
        .Field<&M::TargetBehaviour>("TargetBehaviour")
        .Field<&M::TargetRoutines>("TargetRoutines")
        .Field<&M::raycaster>("raycaster")
        .Field<&M::IsBlocked>("IsBlocked")
        .Field<&M::checkTransform>("checkTransform")
        .Method<&M::Start>("Start", Managed::kMethodPrivate)
        .Method<&M::Update>("Update", Managed::kMethodPrivate)
        .Method<&M::OnReceiveBlockingUpdate>("OnReceiveBlockingUpdate", Managed::kMethodVirtual)
        .Method<&M::GoBack>("GoBack")
        .Register();

using T = ToggleAimPrediction;
// "Start" and "start" are two separate entries that differ only in case: the engine's entry point
// and the coroutine it launches.
Managed::Class* const s_ToggleAimPrediction = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "ToggleAimPrediction")
                                                  .Parent<VorlaEngine::MonoBehaviour>()
                                                  .Field<&T::ImageOn>("ImageOn")
                                                  .Field<&T::ImageOff>("ImageOff")
                                                  .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                                  .Method<&T::Update>("Update", Managed::kMethodPrivate)
                                                  .Method<&T::Toggle>("Toggle")
                                                  .Method<&T::start>("start", Managed::kMethodPrivate)
                                                  .Register();

// Back to -1, so a frame number kept from before the reset cannot swallow an Escape.
const GameStaticsReset s_BackReset([] { BackOnEscape::iBackFrame = -1; });

Managed::Class* const s_BackOnEscape =
    Managed::ClassBuilder<BackOnEscape>(kGameImage, "Game.Scene", "BackOnEscape")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&BackOnEscape::Back>("Back")
        .StaticField<int32_t>("iBackFrame", &BackOnEscape::iBackFrame, Managed::kFieldPrivate)
        .Method<&BackOnEscape::Update>("Update", Managed::kMethodPrivate)
        .Register();

using S = SensitivityBar;
Managed::Class* const s_SensitivityBar = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SensitivityBar")
                                             .Parent<VorlaEngine::MonoBehaviour>()
                                             .Field<&S::Bar>("Bar")
                                             .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                             .Method<&S::Update>("Update", Managed::kMethodPrivate)
                                             .Method<&S::Change>("Change")
                                             .Register();
} // namespace
} // namespace Game::Scene
