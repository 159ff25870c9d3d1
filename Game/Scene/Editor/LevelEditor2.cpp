/*
 * Brings the level editor up and down, lays out its editing area, cycles the background style and
 * registers the class with the managed runtime. Awake and Start run first and begin a coroutine
 * that fits the area once the canvas is on. A session then runs from TurnOn, which needs
 * LevelCurrent set, to Quit, which saves before dropping the level and Container. The style
 * travels from iStyleIndex through LevelStyles into LevelCurrent, and the EnvironmentSwitch
 * objects under Container read it from there, so the level must be written before they are
 * refreshed.
 */
#include "Game/Scene/Editor/LevelEditor2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/EnvironmentSwitch.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Layout/GridLayoutGroup.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

LevelEditor2* LevelEditor2::Instance = nullptr;
// While this is set, EnvironmentSwitch takes its style from here and ignores the loader's level.
Game::Level* LevelEditor2::LevelCurrent = nullptr;
int32_t (*LevelEditor2::SortLayerDepth)(VorlaEngine::SpriteRenderer*) = nullptr;
// Null until it is set from outside this file; Quit tests it before calling, so the editor can
// close without it.
void (*LevelEditor2::ActivateCreateMenu)(CreateLevels*) = nullptr;
void (*LevelEditor2::ClampDragPanel)(DragPanel*) = nullptr;

void LevelEditor2::Construct(LevelEditor2* self)
{
    self->Links = Managed::NewList<GameObject*>();
    self->PrefabList = Managed::NewList<GameObject*>();
    self->transparencies = Managed::NewList<VorlaEngine::SpriteRenderer*>();
    self->colors = Managed::NewList<VorlaEngine::Color>();
    self->vecDragCurrent = Vector3(0.0f, 0.0f, 0.0f);
    self->vecDragStart = Vector3(0.0f, 0.0f, 0.0f);
    self->vecDragObjectStart = Vector3(0.0f, 0.0f, 0.0f);
    // The position in this array is the style index, and it has to agree with
    // EnvironmentSwitch::VersionIndex and the switch in TurnOn: Swamp sits at position 2 here and
    // is given 2 in both. Autumn, Snowy and Storm must also stay at the positions equal to their
    // enum values, because TurnOn casts those directly.
    constexpr Game::LevelStyle kCycle[] = {Game::LevelStyle::Tropics, Game::LevelStyle::Desert,
                                           Game::LevelStyle::Swamp,   Game::LevelStyle::Autumn,
                                           Game::LevelStyle::Snowy,   Game::LevelStyle::Storm};
    // The length comes from kCycle, so the wrap in ChangeBackground(bool) follows when a style is
    // added.
    self->LevelStyles = reinterpret_cast<Managed::ArrayOf<Game::LevelStyle>*>(
        Managed::NewArray(Managed::ClassOf<Game::LevelStyle>(), int32_t(std::size(kCycle))));
    for (int32_t i = 0; i < int32_t(std::size(kCycle)); ++i)
    {
        (*self->LevelStyles)[i] = kCycle[i];
    }
}

void LevelEditor2::Awake()
{
    // Loading asks for the running editor before the editor's first frame.
    Instance = this;
    // A camera height of 960 gives (960 - 720) * 0.5 = 120. At 720 or less nothing is written.
    // setupRects treats a value above 0 as the signal to letterbox, so this must be settled before
    // Start begins that coroutine.
    if (CamMobile::Height > 720.0f)
    {
        fHalfBeyond720p = (CamMobile::Height - 720.0f) * 0.5f;
    }
}

void LevelEditor2::Start()
{
    Instance = this;
    // An editor whose canvas lives on another object keeps the canvas it was given.
    if (auto* own = GetComponent<VorlaEngine::Canvas>())
    {
        Canvas = own;
    }
    // setupRects gives up without a canvas area, so an editor with no RectTransform of its own
    // depends on the value the field already holds.
    if (auto* rect = GetComponent<RectTransform>())
    {
        rectCanvasArea = rect;
    }
    // The canvas may still be missing or disabled at this point, so the layout is left to a
    // coroutine that can wait for it.
    StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(setupRects().ToObject()));
}

Managed::Coroutine LevelEditor2::setupRects()
{
    using Edge = RectTransform::Edge;
    // There is no time limit: as long as the canvas is missing or disabled, the coroutine checks
    // again on each resume.
    while (!Object::op_Implicit(Canvas) || !Canvas->get_enabled())
    {
        co_yield nullptr;
    }
    // One more yield after the canvas is seen enabled, so its size is not read in the same step.
    co_yield nullptr;
    if (!Object::op_Implicit(rectCanvasArea) || !Object::op_Implicit(rtPermissible))
    {
        co_return;
    }
    const VorlaEngine::Rect area = rectCanvasArea->get_rect();
    const float w = area.width();
    const float h = area.height();
    if (fHalfBeyond720p > 0.0f)
    {
        // The band gets the full width and a height of width / 1.7777; what remains is split
        // evenly above and below. A canvas 1280 wide and 960 high gives a band of about 720 and
        // two bars of about 120.
        const float band = w / 1.7777f;
        const float bar = (h - band) / 2.0f;
        rtPermissible->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, w);
        // The inset equals the top bar's height, so the editing area begins exactly where that bar
        // ends.
        rtPermissible->SetInsetAndSizeFromParentEdge(Edge::Top, bar, band);
        if (Object::op_Implicit(LetterboxTop))
        {
            LetterboxTop->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, bar);
        }
        if (Object::op_Implicit(LetterboxBottom))
        {
            LetterboxBottom->SetInsetAndSizeFromParentEdge(Edge::Bottom, 0.0f, bar);
        }
        // Returning here keeps the bars visible; the code below is for the layout without them and
        // would hide both.
        co_return;
    }
    rtPermissible->SetInsetAndSizeFromParentEdge(Edge::Left, 0.0f, w);
    rtPermissible->SetInsetAndSizeFromParentEdge(Edge::Top, 0.0f, h);
    for (RectTransform* bar : {LetterboxTop, LetterboxBottom})
    {
        if (Object::op_Implicit(bar))
        {
            // Switches off the bar's whole object, and nothing in this coroutine switches it on
            // again.
            bar->get_gameObject()->SetActive(false);
        }
    }
}

// Opens a session on LevelCurrent. The order matters: Container must exist before Grab parents the
// background to it, the palette is filled before the default button is chosen, and iStyleIndex is
// worked out before ChangeBackground writes it back into the level.
void LevelEditor2::TurnOn()
{
    // Quit clears Container, so the next session gets a fresh one. A second TurnOn without a Quit
    // keeps the existing container and its objects.
    if (!Object::op_Implicit(Container))
    {
        Container = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(Container, Managed::NewString(EditorNames::kContainer));
    }
    SetTooltips(false, Managed::NewString(""));
    // The palette is filled once per editor, and the flag stops later sessions from filling it
    // again. Without an ObjectPanel the flag stays false, so the next TurnOn tries again.
    if (!bPreppedButtons && Object::op_Implicit(ObjectPanel))
    {
        // The cast is unchecked, so ObjectPanel has to be a UI object whose transform is a
        // RectTransform.
        auto* palette = static_cast<RectTransform*>(ObjectPanel->get_transform());
        VorlaEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(palette);
        PrepObjects();
        VorlaEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(palette);
        SetPaletteCellSize();
        // Hidden only after SetPaletteCellSize has read the panel's width.
        ObjectPanel->SetActive(false);
        bPreppedButtons = true;
    }
    ButtonClick(DefaultButton);
    // A missing level surfaces as a managed null reference error instead of a native read through
    // a null pointer in the switch below.
    if (LevelCurrent == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // Turns the stored style back into its position in LevelStyles, so the style button continues
    // from the level's own style.
    switch (LevelCurrent->LevelStyle)
    {
        case Game::LevelStyle::Swamp:
            iStyleIndex = 2;
            break;
        case Game::LevelStyle::Desert:
            iStyleIndex = 1;
            break;
        case Game::LevelStyle::Tropics:
            iStyleIndex = 0;
            break;
        case Game::LevelStyle::Autumn:
        case Game::LevelStyle::Snowy:
        case Game::LevelStyle::Storm:
            // These three styles have enum values equal to their positions in LevelStyles, so no
            // table is needed.
            iStyleIndex = int32_t(LevelCurrent->LevelStyle);
            break;
        default:
            // Any other value leaves the index as it was, and the ChangeBackground call at the end
            // then replaces the level's style with the one at that index.
            break;
    }
    auto* prefabs = Object::FindObjectOfType<LevelPrefabs>();
    // The background needs both the prefab holder and the camera; if either is gone the session
    // stops here with Container already made.
    if (!Object::op_Implicit(prefabs) || !Object::op_Implicit(CamMobile::Instance))
    {
        Managed::RaiseNullReference();
    }
    // Viewport x 0 and y 1 is the top left corner of the view, and the third value is the distance
    // in front of the camera at which the world point is taken.
    const Vector3 corner = CamMobile::Instance->Camera->ViewportToWorldPoint(Vector3(0.0f, 1.0f, 100.0f));
    auto* background = static_cast<GameObject*>(Object::CastTo(
        Object::Instantiate(prefabs->Background, corner, prefabs->Background->get_transform()->get_rotation()),
        Managed::ClassOf<GameObject>()));
    if (background != nullptr)
    {
        VorlaEngine::Transform* transform = background->get_transform();
        const Vector3 at = transform->get_position();
        // Keeps the corner's x and y but drops the depth that came from the camera distance.
        transform->set_position(Vector3(at.x, at.y, 0.0f));
        // The background must be under Container before ChangeBackground runs, since only switches
        // found there are given the new style.
        Grab(background);
    }
    ChangeBackground();
}

void LevelEditor2::Quit()
{
    // While a toolbar drag is unresolved the request is dropped, not queued: nothing is saved or
    // closed, and Quit has to be called again.
    if (bResolveDrag)
    {
        return;
    }
    // Saving comes first because it works from LevelCurrent and the placed objects, and both are
    // let go below.
    Save(false);
    if (Object::op_Implicit(Container))
    {
        Object::Destroy(Container);
    }
    // Cleared by hand so the next TurnOn builds a new container and does not hold on to the
    // destroyed one.
    Container = nullptr;
    LevelCurrent = nullptr;
    if (auto* canvas = GetComponent<VorlaEngine::Canvas>())
    {
        canvas->set_enabled(false);
    }
    // Needs both the menu to return to and the hook that shows it; with either missing the editor
    // still closes, but no menu is raised from here.
    if (CreateMenu != nullptr && ActivateCreateMenu != nullptr)
    {
        ActivateCreateMenu(CreateMenu);
    }
}

void LevelEditor2::Grab(GameObject* go)
{
    // Parenting comes before sorting so that the new object is among the children being sorted.
    // Container must be alive, which TurnOn sees to at the start of a session.
    go->get_transform()->set_parent(Container->get_transform());
    LevelLoader::SortObjects(Container->get_transform());
}

void LevelEditor2::SetStyleUnderContainer()
{
    if (!Object::op_Implicit(Container))
    {
        return;
    }
    // The argument true includes inactive objects. The push is needed because a switch without an
    // editor image disables itself in Start and would not notice a new style on its own.
    Managed::ArrayOf<EnvironmentSwitch*>* switches = Container->GetComponentsInChildren<EnvironmentSwitch>(true);
    for (int32_t i = 0; switches != nullptr && i < switches->Length(); ++i)
    {
        (*switches)[i]->SetStyle();
    }
}

void LevelEditor2::ChangeBackground()
{
    if (LevelCurrent != nullptr)
    {
        // The level is written before the switches are refreshed, because each of them reads its
        // style from LevelCurrent; the other way round they would show the previous style. The
        // index must lie inside LevelStyles, which TurnOn and the wrap in ChangeBackground(bool)
        // maintain.
        LevelCurrent->LevelStyle = (*LevelStyles)[iStyleIndex];
    }
    SetStyleUnderContainer();
}

void LevelEditor2::ChangeBackground(bool)
{
    if (bResolveDrag)
    {
        return;
    }
    // Steps to the next style and wraps at the end: with six styles, 2 (Swamp) becomes 3 (Autumn),
    // and 5 (Storm) becomes 0 (Tropics).
    iStyleIndex = iStyleIndex + 1 >= LevelStyles->Length() ? 0 : iStyleIndex + 1;
    ChangeBackground();
    // The toolbar picture is outside the Container refresh, so it is updated separately, and only
    // after the level holds the new style.
    EnviroSwitchActiveImage();
}

void LevelEditor2::EnviroSwitchActiveImage()
{
    if (Object::op_Implicit(lastButtonClicked) && Object::op_Implicit(ActiveImage))
    {
        // GetStyle reads the level's style itself, so this works on a prefab's switch whose Awake
        // has not run. When the chosen prefab has no switch, the toolbar picture is left alone.
        ActiveImage->set_sprite(lastButtonClicked->GetStyle());
    }
}

void LevelEditor2::SetPaletteCellSize()
{
    if (!Object::op_Implicit(ObjectPanel))
    {
        return;
    }
    auto* grid = ObjectPanel->GetComponent<VorlaEngine::UI::GridLayoutGroup>();
    if (grid == nullptr)
    {
        return;
    }
    const float w = static_cast<RectTransform*>(ObjectPanel->get_transform())->get_rect().width();
    // Square cells of an eighth of the panel's width: a panel 960 wide gives cells of 120, eight
    // to a row if the grid adds no padding or spacing. The size is worked out once per call and
    // does not follow a later change of width.
    grid->set_cellSize(Vector2(w / 8.0f, w / 8.0f));
}

namespace
{
using E = LevelEditor2;
using VorlaEngine::UI::Button;

// Clears the two statics that point at objects of a running game, so none of them is carried past
// a reset. The function pointer hooks are not touched here and keep their values.
const GameStaticsReset s_Reset(
    []
    {
        E::Instance = nullptr;
        E::LevelCurrent = nullptr;
    });

// Runs during static initialisation and ties each managed name to its C++ member. The casts pick
// one overload where several share a name, as with Snap16 and SetTooltips. deleteObject is
// registered as "delete", a word C++ reserves, and TrashCanPop and trashCanPop are two separate
// entries that differ only in case. Members flagged private here are public in the C++ class,
// which is what allows this list to name them.
Managed::Class* const s_LevelEditor2 =
    Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "LevelEditor2")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Constructor<&E::Construct>()
        .StaticField<E*>("Instance", &E::Instance)
        .Field<&E::ToolbarPanel>("ToolbarPanel")
        .Field<&E::ToolbarDragPanel>("ToolbarDragPanel")
        .Field<&E::ObjectPanel>("ObjectPanel")
        .Field<&E::ObjectText>("ObjectText")
        .Field<&E::EditPanel>("EditPanel")
        .Field<&E::isEditing>("isEditing")
        .Field<&E::EditColor>("EditColor")
        .Field<&E::EditRotation>("EditRotation")
        .Field<&E::EditLink>("EditLink")
        .Field<&E::EditToggle>("EditToggle")
        .Field<&E::EditCritter>("EditCritter")
        .Field<&E::EditText>("EditText")
        .Field<&E::EditHateBot>("EditHateBot")
        .Field<&E::TextEntryCanvas>("TextEntryCanvas")
        .Field<&E::ActiveImage>("ActiveImage")
        .Field<&E::Trash>("Trash")
        .Field<&E::TrashEnabled>("TrashEnabled")
        .Field<&E::TrashDisabled>("TrashDisabled")
        .Field<&E::Tooltips>("Tooltips")
        .Field<&E::ActiveObject>("ActiveObject")
        .Field<&E::SelectedObject>("SelectedObject")
        .Field<&E::DefaultButton>("DefaultButton")
        .Field<&E::LinkTemplate>("LinkTemplate")
        .Field<&E::LinkIndicatorTemplate>("LinkIndicatorTemplate")
        .Field<&E::Links>("Links")
        .Field<&E::LetterboxTop>("LetterboxTop")
        .Field<&E::LetterboxBottom>("LetterboxBottom")
        .Field<&E::rtPermissible>("rtPermissible")
        .Field<&E::fHalfBeyond720p>("fHalfBeyond720p")
        .Field<&E::mousePos>("mousePos", Managed::kFieldPrivate)
        .Field<&E::oldMousePos>("oldMousePos", Managed::kFieldPrivate)
        .Field<&E::deltaMousePos>("deltaMousePos", Managed::kFieldPrivate)
        .Field<&E::rectCanvasArea>("rectCanvasArea", Managed::kFieldPrivate)
        .Field<&E::PrefabList>("PrefabList")
        .Field<&E::Canvas>("Canvas")
        .StaticField<Game::Level*>("LevelCurrent", &E::LevelCurrent)
        .Field<&E::Container>("Container")
        .Field<&E::bPreppedButtons>("bPreppedButtons", Managed::kFieldPrivate)
        .Field<&E::vecDragCurrent>("vecDragCurrent", Managed::kFieldPrivate)
        .Field<&E::vecDragStart>("vecDragStart", Managed::kFieldPrivate)
        .Field<&E::vecDragObjectStart>("vecDragObjectStart", Managed::kFieldPrivate)
        .Field<&E::loLastDialog>("loLastDialog", Managed::kFieldPrivate)
        .Field<&E::isDraggingToolbar>("isDraggingToolbar")
        .Field<&E::LevelStyles>("LevelStyles", Managed::kFieldPrivate)
        .Field<&E::iStyleIndex>("iStyleIndex", Managed::kFieldPrivate)
        .Field<&E::iCurrentPrefab>("iCurrentPrefab", Managed::kFieldPrivate)
        .Field<&E::lastButtonClicked>("lastButtonClicked", Managed::kFieldPrivate)
        .Field<&E::isCreatingNewObject>("isCreatingNewObject", Managed::kFieldPrivate)
        .Field<&E::bTrashCanPop>("bTrashCanPop", Managed::kFieldPrivate)
        .Field<&E::isDeleting>("isDeleting", Managed::kFieldPrivate)
        .Field<&E::deleteInProcess>("deleteInProcess", Managed::kFieldPrivate)
        .Field<&E::bResolveDrag>("bResolveDrag", Managed::kFieldPrivate)
        .Field<&E::bResolveButtonPress>("bResolveButtonPress", Managed::kFieldPrivate)
        .Field<&E::isLinking>("isLinking", Managed::kFieldPrivate)
        .Field<&E::transparencies>("transparencies", Managed::kFieldPrivate)
        .Field<&E::colors>("colors", Managed::kFieldPrivate)
        .Field<&E::linkIndicators>("linkIndicators", Managed::kFieldPrivate)
        .Method<&E::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&E::Start>("Start", Managed::kMethodPrivate)
        .Method<&E::setupRects>("setupRects", Managed::kMethodPrivate)
        .Method<&E::TurnOn>("TurnOn")
        .Method<&E::Quit>("Quit")
        .Method<static_cast<void (E::*)()>(&E::ChangeBackground)>("ChangeBackground")
        .Method<static_cast<void (E::*)(bool)>(&E::ChangeBackground)>("ChangeBackground")
        .Method<&E::Update>("Update", Managed::kMethodPrivate)
        .Method<&E::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
        .Method<static_cast<Vector3 (*)(Vector3)>(&E::Snap16)>("Snap16")
        .Method<static_cast<void (*)(GameObject*, Vector3)>(&E::Snap16)>("Snap16")
        .Method<static_cast<void (*)(GameObject*)>(&E::Snap16)>("Snap16")
        .Method<&E::DragToolbar>("DragToolbar")
        .Method<&E::ResolveDrag>("ResolveDrag")
        .Method<&E::ResolveButtonPress>("ResolveButtonPress")
        .Method<&E::ButtonClick>("ButtonClick")
        .Method<&E::ObjectTextSet>("ObjectTextSet")
        .Method<&E::ObjectTextClear>("ObjectTextClear")
        .Method<&E::StartDragObject>("StartDragObject")
        .Method<&E::ConfirmDragObject>("ConfirmDragObject")
        .Method<&E::AssignUniqueID>("AssignUniqueID")
        .Method<&E::DisableForEditor>("DisableForEditor")
        .Method<&E::StartDelete>("StartDelete")
        .Method<&E::CancelDelete>("CancelDelete")
        .Method<&E::ConfirmDelete>("ConfirmDelete")
        .Method<&E::TrashCanPop>("TrashCanPop")
        .Method<static_cast<void (E::*)(bool, Managed::String*)>(&E::SetTooltips)>("SetTooltips")
        .Method<static_cast<void (E::*)(bool)>(&E::SetTooltips)>("SetTooltips")
        .Method<static_cast<void (E::*)(Managed::String*)>(&E::SetTooltips)>("SetTooltips")
        .Method<&E::trashCanPop>("trashCanPop", Managed::kMethodPrivate)
        .Method<&E::cancelDelete>("cancelDelete", Managed::kMethodPrivate)
        .Method<&E::deleteObject>("delete", Managed::kMethodPrivate)
        .Method<&E::Warn>("Warn", Managed::kMethodPrivate)
        .Method<&E::clearTooltip>("clearTooltip", Managed::kMethodPrivate)
        .Method<&E::notifyOfSave>("notifyOfSave", Managed::kMethodPrivate)
        .Method<&E::MoveEditPanel>("MoveEditPanel", Managed::kMethodPrivate)
        .Method<&E::BoundsToRectTransform>("BoundsToRectTransform")
        .Method<&E::EditObject>("EditObject")
        .Method<&E::StartEditText>("StartEditText")
        .Method<&E::DoneEditText>("DoneEditText")
        .Method<&E::CreateLinkIndicator>("CreateLinkIndicator")
        .Method<&E::UpdateLinkMode>("UpdateLinkMode")
        .Method<&E::changeLinkIndicatorSize>("changeLinkIndicatorSize", Managed::kMethodPrivate)
        .Method<&E::NewLevel>("NewLevel")
        .Method<&E::LoadLevel>("LoadLevel")
        .Method<&E::Save>("Save")
        .Method<&E::Play>("Play")
        .Register();
} // namespace
} // namespace Game::Scene
