#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>
#include <string>

namespace VorlaEngine
{
class Canvas;
class GameObject;
class RectTransform;
class Sprite;
class SpriteRenderer;
class Transform;

namespace UI
{
class Button;
class Image;
class Text;
} // namespace UI
} // namespace VorlaEngine

namespace Game
{
struct Level;
enum class LevelStyle : int32_t;
} // namespace Game

namespace Game::Scene
{
class CreateLevels;
class DragPanel;
class EnvironmentSwitch;
class InfoDialog;

// The scene generation's level editor: one behaviour on the editor's canvas that edits
// `LevelCurrent` by placing live level objects under `Container`, with a movable toolbar, an object
// palette, an edit panel, a trash can and tooltip texts. Placed objects are editor objects: their own
// behaviours are off while they sit here.
class LevelEditor2 : public VorlaEngine::MonoBehaviour
{
public:
    static LevelEditor2* Instance;
    // The custom level screen the editor returns to.
    CreateLevels* CreateMenu;
    // The toolbar, which shows the chosen palette object and the command buttons.
    VorlaEngine::GameObject* ToolbarPanel;
    // The toolbar's own drag, which keeps it inside the canvas; it clamps the editor's drag too.
    DragPanel* ToolbarDragPanel;
    // A grid layout whose first child is the palette button template.
    VorlaEngine::GameObject* ObjectPanel;
    // The name of the palette object under the pointer.
    VorlaEngine::UI::Text* ObjectText;
    VorlaEngine::RectTransform* EditPanel;
    bool isEditing;
    VorlaEngine::UI::Button* EditColor;
    VorlaEngine::UI::Button* EditRotation;
    VorlaEngine::UI::Button* EditLink;
    VorlaEngine::UI::Button* EditToggle;
    VorlaEngine::UI::Button* EditCritter;
    VorlaEngine::UI::Button* EditText;
    VorlaEngine::UI::Button* EditHateBot;
    VorlaEngine::Canvas* TextEntryCanvas;
    // The toolbar picture of the chosen palette object.
    VorlaEngine::UI::Image* ActiveImage;
    VorlaEngine::UI::Image* Trash;
    VorlaEngine::Color TrashEnabled;
    VorlaEngine::Color TrashDisabled;
    // Always set together: the same text and visibility on each.
    Managed::ArrayOf<VorlaEngine::UI::Text*>* Tooltips;
    // The object being dragged or just created.
    VorlaEngine::GameObject* ActiveObject;
    // The object the edit panel belongs to.
    VorlaEngine::GameObject* SelectedObject;
    VorlaEngine::UI::Button* DefaultButton;
    VorlaEngine::GameObject* LinkTemplate;
    VorlaEngine::GameObject* LinkIndicatorTemplate;
    Managed::List<VorlaEngine::GameObject*>* Links;
    VorlaEngine::RectTransform* LetterboxTop;
    VorlaEngine::RectTransform* LetterboxBottom;
    // The editing area in which the pointer is tracked.
    VorlaEngine::RectTransform* rtPermissible;
    // Half of what the camera's height in world units exceeds 720 by; 0 when it does not.
    float fHalfBeyond720p;
    // Screen pixels.
    VorlaEngine::Vector2 mousePos;
    VorlaEngine::Vector2 oldMousePos;
    VorlaEngine::Vector2 deltaMousePos;
    VorlaEngine::RectTransform* rectCanvasArea;
    // The palette's prefabs in palette order: button i stands for prefab i.
    Managed::List<VorlaEngine::GameObject*>* PrefabList;
    VorlaEngine::Canvas* Canvas;
    static Game::Level* LevelCurrent;
    // The parent of every placed object.
    VorlaEngine::GameObject* Container;
    bool bPreppedButtons;
    // The pointer's world place now and at the pick, and the picked object's place at the pick.
    VorlaEngine::Vector3 vecDragCurrent;
    VorlaEngine::Vector3 vecDragStart;
    VorlaEngine::Vector3 vecDragObjectStart;
    InfoDialog* loLastDialog;
    bool isDraggingToolbar;
    // The background styles in the order the style button cycles them.
    Managed::ArrayOf<Game::LevelStyle>* LevelStyles;
    int32_t iStyleIndex;
    int32_t iCurrentPrefab;
    // The chosen prefab's style switch, if it has one.
    EnvironmentSwitch* lastButtonClicked;
    bool isCreatingNewObject;
    bool bTrashCanPop;
    bool isDeleting;
    bool deleteInProcess;
    // A toolbar drag must end before buttons act.
    bool bResolveDrag;
    // A button press must end before the pointer acts on the level.
    bool bResolveButtonPress;
    bool isLinking;
    Managed::List<VorlaEngine::SpriteRenderer*>* transparencies;
    Managed::List<VorlaEngine::Color>* colors;
    Managed::ArrayOf<VorlaEngine::GameObject*>* linkIndicators;

    // The position of a renderer's sorting layer in the play input's ordered list (0 when absent),
    // filled by the front end, which this room may not include; unset, every layer counts as 0.
    static int32_t (*SortLayerDepth)(VorlaEngine::SpriteRenderer* sr);

    static void Construct(LevelEditor2* self);

    // Start-up, switching on and off, the background style.
    void Awake();
    void Start();
    Managed::Coroutine setupRects();
    // Readies the editor for LevelCurrent, which the caller has set.
    void TurnOn();
    void Quit();
    void ChangeBackground();
    // The style button: the style always advances, whatever `increment` says.
    void ChangeBackground(bool increment);

    // Pointer input, picking and the grid drag.
    void Update();
    void LateUpdate();
    // x and y rounded to the nearest whole number (halves away from zero), then truncated toward
    // zero to a multiple of 16; z is 1. A coordinate that is not finite snaps to 0 with a warning.
    static VorlaEngine::Vector3 Snap16(VorlaEngine::Vector3 position);
    // Moves the object to the snapped place and keeps its level object's position with it.
    static void Snap16(VorlaEngine::GameObject* go, VorlaEngine::Vector3 position);
    static void Snap16(VorlaEngine::GameObject* go);
    void DragToolbar(bool isStarting);
    void ResolveDrag();
    void ResolveButtonPress();

    // The palette and new objects.
    void ButtonClick(VorlaEngine::UI::Button* b);
    void ObjectTextSet(VorlaEngine::UI::Button* b);
    void ObjectTextClear();
    void StartDragObject();
    void ConfirmDragObject();
    void AssignUniqueID(VorlaEngine::GameObject* go);
    // Switches off everything of a placed object that would move or run; colliders and renderers stay.
    static void DisableForEditor(VorlaEngine::GameObject* go);

    // The trash can and the tooltips.
    void StartDelete();
    void CancelDelete();
    void ConfirmDelete();
    void TrashCanPop(bool start);
    void SetTooltips(bool visible, Managed::String* str);
    void SetTooltips(bool visible);
    void SetTooltips(Managed::String* str);
    Managed::Coroutine trashCanPop(bool start);
    Managed::Coroutine cancelDelete();
    Managed::Coroutine deleteObject(VorlaEngine::GameObject* go);
    Managed::Coroutine Warn(Managed::String* str, float timer);
    Managed::Coroutine clearTooltip(float delay);
    Managed::Coroutine notifyOfSave();

    // The level files and the play-test. Own levels live in the persistent data folder's own-levels
    // folder, one file a level named by the level; every name passes the level-name rule first.
    void NewLevel(Managed::String* name);
    // Reads the named level's file into LevelCurrent and places its objects. An unreadable file, a
    // document the level reader refuses or a refused name raises, and nothing changes.
    void LoadLevel(Managed::String* name);
    // Writes LevelCurrent beside its file and renames it over the old one, so a failed write keeps the
    // old level; the failure is then shown and raised.
    void Save(bool notify);
    void Play();
    // The own level file of a name; false, with a log line, for a name the rule refuses.
    static bool OwnLevelPath(Managed::String* name, std::string& path);

    // The edit panel: opened beside the selected object with the edits it offers, and the edits.
    void MoveEditPanel();
    // A world-space box in `rt`'s space: its centre from rt's lower left corner, its size in screen
    // pixels.
    static VorlaEngine::Bounds BoundsToRectTransform(VorlaEngine::Bounds bounds, VorlaEngine::RectTransform* rt);
    // One of the toggle, rotate, colour and link commands on the selected object.
    void EditObject(Managed::String* command);
    void StartEditText();
    void DoneEditText();
    // The text entry overlay, which lives in the front end: shows it for this editor with the text and
    // DoneEditText as its completion, and reads the text it holds. Unset, the info text is not edited.
    static void (*ShowTextEntry)(LevelEditor2* editor, Managed::String* text);
    static Managed::String* (*TextEntryText)();
    // Shows the custom level screen again, which lives in the front end.
    static void (*ActivateCreateMenu)(CreateLevels* menu);
    // Keeps a drag panel inside its parent at once (its `ManualClamp`), which lives in the front end.
    static void (*ClampDragPanel)(DragPanel* panel);
    // The picture cycler under a toggle button's parent, which lives in the front end: one shows the
    // given picture, the other the next one.
    static void (*SetButtonPicture)(VorlaEngine::Transform* holder, int32_t picture);
    static void (*StepButtonPicture)(VorlaEngine::Transform* holder);

    // Link mode and the link lines: a line from each linked object to its button.
    void CreateLinkIndicator(int32_t activator, VorlaEngine::GameObject* button, VorlaEngine::GameObject* activeObject);
    // Hides the lines while the palette covers the level, shows them again after.
    void ShowLinksWithPalette();
    // Drops the lines whose object, button or link is gone, and redraws the others.
    void MaintainLinks();
    void UpdateLinkMode();
    Managed::Coroutine changeLinkIndicatorSize(VorlaEngine::Transform* t, VorlaEngine::Vector3 start,
                                               VorlaEngine::Vector3 end);

private:
    void Grab(VorlaEngine::GameObject* go);
    void EnviroSwitchActiveImage();
    void SaveMousePosValues();
    void SetStyleUnderContainer();
    void SetPaletteCellSize();
    // Keeps the toolbar inside the canvas after a move.
    void Pick();
    void ConfirmLink(int32_t id, VorlaEngine::GameObject* button);
    void EndLinking();
    void Drag();
    void PrepObjects();
    VorlaEngine::GameObject* SpriteToPrefab(VorlaEngine::Sprite* s);
    VorlaEngine::GameObject* CurrentPrefab() const;
    // LevelCurrent's object list rebuilt from the placed objects, moved into the stored layout.
    void CollectObjects();
    // The stored layout's vertical offset from the editor's: half of what the camera exceeds 720 by,
    // on the grid.
    float StoredOffset() const;
};
} // namespace Game::Scene
