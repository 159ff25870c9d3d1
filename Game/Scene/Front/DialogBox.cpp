/*
 * Shows a modal text box over the game and puts everything back when it closes. `Show` switches
 * off input on the other enabled canvases, hides the level's signs and pauses a running level,
 * keeping what it changed in `OtherCanvases` and `PausedLevel`; `Close` reads both to undo it.
 * While the box is open, `Update` closes it on Escape or, if it holds no button, on a full tap. A
 * second `Show` on an open box changes only the text and its layout, which keeps the stored state
 * valid.
 */
#include "Game/Scene/Front/DialogBox.h"

#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Text.h"

#include <string>

namespace Game::Scene
{
using VorlaEngine::Object;

int32_t DialogBox::OpenDialogBoxes = 0;
DialogBox* DialogBox::DefaultDialogBox = nullptr;
// The frame in which Escape last closed a box. Frame counts are not negative, so -1 matches none
// before the first such close.
int32_t DialogBox::iEscapeCloseFrame = -1;

namespace
{
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kLargeTextSize = 64;

// Callers go on to use `PauseIngame::Instance` without a test of their own, so both parts of this
// condition matter.
bool LevelIsCurrent()
{
    return LevelLoader::LevelCurrent != nullptr && Object::op_Implicit(PauseIngame::Instance);
}

// The level's info signs make way while a box is open: its text would otherwise sit on a sign.
void ShowSigns(bool shown)
{
    LevelLoader* loader = LevelLoader::Instance;
    if (!LevelIsCurrent() || !Object::op_Implicit(loader) || !Object::op_Implicit(loader->LevelContainer))
    {
        return;
    }
    Managed::ArrayOf<InfoDialog*>* signs = loader->LevelContainer->GetComponentsInChildren<InfoDialog>();
    for (int32_t i = 0; signs != nullptr && i < signs->Length(); ++i)
    {
        InfoDialog* sign = (*signs)[i];
        // Only the renderer is switched; the sign's object stays active and its other components
        // keep running.
        auto* renderer = Object::op_Implicit(sign) ? sign->GetComponent<VorlaEngine::SpriteRenderer>() : nullptr;
        if (Object::op_Implicit(renderer))
        {
            renderer->set_enabled(shown);
        }
    }
}
} // namespace

// `Show` and `Close` use the list without a null check, so it must exist from construction on.
void DialogBox::Construct(DialogBox* self)
{
    self->OtherCanvases = Managed::NewList<VorlaEngine::Canvas*>();
}

void DialogBox::Awake()
{
    // If several boxes are marked as default, the one that wakes last is kept.
    if (IsDefault)
    {
        DefaultDialogBox = this;
    }
}

void DialogBox::Start()
{
    Canvas = GetComponent<VorlaEngine::Canvas>();
    // Level names from shared or downloaded levels are shown as they are, markup and all.
    if (Object::op_Implicit(Text))
    {
        Text->set_supportRichText(false);
    }
    // Precaching turns the canvas on directly rather than through `Show`, so no other canvas loses
    // input and no level is paused. `lateClose` turns it off again.
    if (Precache && Object::op_Implicit(Canvas))
    {
        Canvas->set_enabled(true);
        if (Object::op_Implicit(Text))
        {
            Text->set_text(Managed::NewString(SceneNames::kDialogSampleText));
        }
    }
    AudioSource = GetComponent<VorlaEngine::AudioSource>();
    if (Precache)
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(lateClose().ToObject()));
    }
}

Managed::Coroutine DialogBox::lateClose()
{
    // Waits for twice the last frame's duration: at 0.02 seconds a frame, the canvas goes off
    // after about 0.04 seconds.
    co_yield VorlaEngine::WaitForSeconds::New(VorlaEngine::Time::get_deltaTime() * 2.0f);
    if (Object::op_Implicit(Canvas))
    {
        Canvas->set_enabled(false);
    }
}

// The canvas may be enabled on an inactive object, which does not count as open; nor does a box
// whose canvas has not been fetched yet.
bool DialogBox::IsOpen()
{
    return Object::op_Implicit(Canvas) && Canvas->get_enabled() && get_gameObject()->get_activeInHierarchy();
}

void DialogBox::Update()
{
    if (!IsOpen())
    {
        // Forgets a press that was not released before the box closed, so it cannot complete a tap
        // in the next opening.
        bTapDown = false;
        return;
    }
    // Tested before the button check, so Escape also closes boxes that have buttons.
    if (VorlaEngine::Input::GetKeyDownInt(kEscapeKey))
    {
        iEscapeCloseFrame = VorlaEngine::Time::get_frameCount();
        Close();
        DeleteInfoDialog();
        return;
    }
    // A box with a button in it leaves closing to that button, so a tap beside it does nothing.
    if (Object::op_Implicit(GetComponentInChildren<VorlaEngine::UI::Button>()))
    {
        return;
    }
    // A touch is also the mouse's first button.
    if (VorlaEngine::Input::GetMouseButtonDown(0) && VorlaEngine::Time::get_frameCount() > iOpenFrame)
    {
        bTapDown = true;
    }
    else if (bTapDown && VorlaEngine::Input::GetMouseButtonUp(0))
    {
        bTapDown = false;
        Close();
        DeleteInfoDialog();
    }
}

void DialogBox::Show(Managed::String* text)
{
    // A box kept on an inactive object (the rate prompt's) comes on with it.
    VorlaEngine::GameObject* object = get_gameObject();
    // This has to precede the `IsOpen` test below, which is false for an inactive object.
    if (!object->get_activeInHierarchy())
    {
        object->SetActive(true);
    }
    // `Show` can be called before `Start` has fetched the canvas.
    if (!Object::op_Implicit(Canvas))
    {
        Canvas = GetComponent<VorlaEngine::Canvas>();
    }
    // Skipped when the box is already open. Running it again would find the level paused by the
    // box itself and clear `PausedLevel`, and `Close` would then leave the level paused.
    if (!IsOpen())
    {
        iOpenFrame = VorlaEngine::Time::get_frameCount();
        bTapDown = false;
        OtherCanvases->Clear();
        Managed::ArrayOf<VorlaEngine::Canvas*>* canvases = Object::FindObjectsOfType<VorlaEngine::Canvas>();
        for (int32_t i = 0; canvases != nullptr && i < canvases->Length(); ++i)
        {
            VorlaEngine::Canvas* canvas = (*canvases)[i];
            // The box's own canvas is left out so that its buttons still receive input.
            if (!Object::op_Implicit(canvas) || canvas == Canvas || !canvas->get_enabled())
            {
                continue;
            }
            OtherCanvases->Add(canvas);
            if (auto* raycaster = canvas->GetComponent<VorlaEngine::UI::GraphicRaycaster>())
            {
                raycaster->set_enabled(false);
            }
        }
        if (Object::op_Implicit(Canvas))
        {
            Canvas->set_enabled(true);
        }
        ShowSigns(false);
        // Only a running level is held; one the player paused stays as the player left it.
        PausedLevel = LevelIsCurrent() && !PauseIngame::Instance->IsPaused;
        if (PausedLevel)
        {
            PauseIngame::Instance->ManualPause();
        }
    }
    // A null or empty text keeps the one already shown.
    if (text != nullptr && text->m_Length > 0 && Object::op_Implicit(Text))
    {
        Text->set_text(text);
    }
    if (Object::op_Implicit(Text))
    {
        Text->set_alignment(VorlaEngine::TextAnchor::MiddleLeft);
        if (BestFit)
        {
            Text->set_fontSize(kLargeTextSize);
            // Logs half the width and half the height: an area of 400 by 100 gives 200 and 50.
            const VorlaEngine::Rect area = Text->get_rectTransform()->get_rect();
            VorlaEngine::Debug::Log(Managed::NewString(std::string(SceneNames::kDialogExtentsLog) +
                                                       std::to_string(area.width() * 0.5f) + ", " +
                                                       std::to_string(area.height() * 0.5f)));
        }
    }
}

void DialogBox::Close()
{
    for (int32_t i = 0; i < OtherCanvases->Count(); ++i)
    {
        VorlaEngine::Canvas* canvas = (*OtherCanvases)[i];
        // A canvas can be destroyed while the box is open, so each is tested before use.
        if (!Object::op_Implicit(canvas))
        {
            continue;
        }
        if (auto* raycaster = canvas->GetComponent<VorlaEngine::UI::GraphicRaycaster>())
        {
            raycaster->set_enabled(true);
        }
    }
    OtherCanvases->Clear();
    if (Object::op_Implicit(Canvas))
    {
        Canvas->set_enabled(false);
    }
    ShowSigns(true);
    // `ManualPause` serves both to pause and to resume, so the state is checked first. If the
    // level was resumed while the box was open, another call would pause it again.
    if (PausedLevel && LevelIsCurrent() && PauseIngame::Instance->IsPaused)
    {
        PauseIngame::Instance->ManualPause();
    }
    PausedLevel = false;
}

// Separate from `Close`, which does not clear this reference; `Update` calls the two together, and
// other callers have to do the same if they want both.
void DialogBox::DeleteInfoDialog()
{
    Input2::LastInfoDialog = nullptr;
}

namespace
{
using D = DialogBox;

// Restores the starting values when the game's statics are reset, including the -1 that matches no
// frame.
const GameStaticsReset s_Reset(
    []
    {
        D::DefaultDialogBox = nullptr;
        D::OpenDialogBoxes = 0;
        D::iEscapeCloseFrame = -1;
    });

// Runs during static initialization and binds the listed members to the managed class. `IsOpen` is
// not among them, so it serves C++ callers.
Managed::Class* const s_DialogBox =
    Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "DialogBox")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Constructor<&D::Construct>()
        .StaticField<int32_t>("OpenDialogBoxes", &D::OpenDialogBoxes)
        .Field<&D::Canvas>("Canvas")
        .Field<&D::Text>("Text")
        .Field<&D::BestFit>("BestFit")
        .Field<&D::OtherCanvases>("OtherCanvases")
        .Field<&D::AudioSource>("AudioSource")
        .Field<&D::Precache>("Precache")
        .Field<&D::IsDefault>("IsDefault")
        .StaticField<D*>("DefaultDialogBox", &D::DefaultDialogBox)
        .StaticField<int32_t>("iEscapeCloseFrame", &D::iEscapeCloseFrame, Managed::kFieldPrivate)
        .Field<&D::PausedLevel>("PausedLevel", Managed::kFieldPrivate)
        .Field<&D::iOpenFrame>("iOpenFrame", Managed::kFieldPrivate)
        .Field<&D::bTapDown>("bTapDown", Managed::kFieldPrivate)
        .Method<&D::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&D::Start>("Start", Managed::kMethodPrivate)
        .Method<&D::Update>("Update", Managed::kMethodPrivate)
        .Method<&D::lateClose>("lateClose", Managed::kMethodPrivate)
        .Method<&D::Show>("Show")
        .Method<&D::Close>("Close")
        .Method<&D::DeleteInfoDialog>("DeleteInfoDialog")
        .Register();
} // namespace
} // namespace Game::Scene
