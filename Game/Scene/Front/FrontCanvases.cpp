/*
 * Builds front-end screens, windows and panels in code: rectangles, images and labels, the
 * component that runs them, and the events that join the two. Several builders keep the root
 * object off until the component's fields are set, so its wake-up finds them, and hide the
 * finished screen with the canvas's enabled flag. Clicks are wired either by delegates bound to a
 * live object or by stored calls that name target, method and constant; the row and palette
 * templates use stored calls. Methods are found by name, so the strings here must match the names
 * the target classes register.
 */
#include "Game/Scene/Front/FrontCanvases.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/BlockUI.h"
#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/CreateLevels.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/CustomLevels.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/MenuAction.h"
#include "Game/Scene/Front/OpenSaveFileBox.h"
#include "Game/Scene/Front/OptionsNavigation.h"
#include "Game/Scene/Front/PreviousMenu.h"
#include "Game/Scene/Front/RestartLevelEditor.h"
#include "Game/Scene/Front/SocialManager.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Play/LinkIndicator.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/TwitterAPI.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/ColorBlock.h"
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Layout/GridLayoutGroup.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/Layout/LayoutElement.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::UI::Image;
using VorlaEngine::UI::Text;

namespace
{
// Makes a click of `button` call the parameterless method `name` of `target`.
void AddClickCall(VorlaEngine::UI::Button* button, Managed::Object* target, Managed::Class* klass,
                  std::string_view name)
{
    using Action = VorlaEngine::Events::VorlaAction<>;
    // The lookup goes by name, and the guard below turns a missing button, target or method into
    // no listener at all, with nothing reported. Callers can therefore pass the result of
    // NewCaptionButton unchecked, even when that is null.
    const Managed::Method* method = MethodNamed(klass, name);
    if (button == nullptr || target == nullptr || method == nullptr)
    {
        return;
    }
    auto* call = reinterpret_cast<Action*>(VorlaEngine::Events::NewAction(Managed::ClassOf<Action>(), target, method));
    button->get_onClick()->AddListener(call);
}

// A button of `size` pixels, its centre at `offset` from its parent's bottom centre, with its caption.
VorlaEngine::UI::Button* NewCaptionButton(const char* name, GameObject* parent, Vector2 offset, Vector2 size,
                                          const char* caption, VorlaEngine::Font* font)
{
    // Both anchors sit on the parent's bottom centre, so the size is in fixed pixels whatever the
    // parent's size. An offset of (150, 140) with a size of (240, 72) gives corners (30, 104) and
    // (270, 176).
    const Vector2 bottom(0.5f, 0.0f);
    const Vector2 half(size.x / 2.0f, size.y / 2.0f);
    RectTransform* rect = NewRect(name, parent, bottom, bottom, Vector2(offset.x - half.x, offset.y - half.y),
                                  Vector2(offset.x + half.x, offset.y + half.y));
    Image* face = AddImage(rect, Color(0.25f, 0.3f, 0.4f, 0.95f));
    auto* button = rect->get_gameObject()->AddComponent<VorlaEngine::UI::Button>();
    if (button != nullptr)
    {
        button->set_targetGraphic(face);
    }
    AddLabel(NewStretched("Text", rect->get_gameObject()), font, 28, VorlaEngine::TextAnchor::MiddleCenter,
             Color(1.0f, 1.0f, 1.0f, 1.0f), caption);
    return button;
}

// Pointer events reach the graphics of a canvas only through its raycaster. The check comes first
// so that a canvas set up twice, or given one elsewhere, keeps a single raycaster. The canvas must
// not be null.
void EnsureRaycaster(VorlaEngine::Canvas* canvas)
{
    GameObject* object = canvas->get_gameObject();
    if (object->GetComponent<VorlaEngine::UI::GraphicRaycaster>() == nullptr)
    {
        object->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    }
}

// A stored listener of `event`: `method` on `target`, called as `mode` says. Returns its argument
// cache for the constant.
VorlaEngine::Events::ArgumentCache* AddStoredCall(VorlaEngine::Events::VorlaEventBase* event,
                                                  VorlaEngine::Object* target, const char* method,
                                                  VorlaEngine::Events::PersistentListenerMode mode)
{
    using VorlaEngine::Events::PersistentCall;
    // NewObject is followed at once by Construct, and only then are the fields filled. The call
    // goes straight into the event's own list and keeps the method as a name, so a misspelt name
    // is not noticed here.
    auto* call = reinterpret_cast<PersistentCall*>(Managed::NewObject(Managed::ClassOf<PersistentCall>()));
    PersistentCall::Construct(call);
    call->m_Target = target;
    call->m_MethodName = Managed::NewString(method);
    call->m_Mode = mode;
    event->m_PersistentCalls->m_Calls->Add(call);
    // The list was changed directly, so the event has to be told that its calls are out of date;
    // otherwise an event whose calls were already gathered could miss the new one. Callers that
    // need a constant write it into the returned cache afterwards.
    event->DirtyPersistentCalls();
    return call->m_Arguments;
}

void AddVoidCall(VorlaEngine::Events::VorlaEventBase* event, VorlaEngine::Object* target, const char* method)
{
    AddStoredCall(event, target, method, VorlaEngine::Events::PersistentListenerMode::Void);
}

void AddBoolCall(VorlaEngine::Events::VorlaEventBase* event, VorlaEngine::Object* target, const char* method,
                 bool value)
{
    // The constant is fixed at wiring time and passed whenever the event fires. This also serves
    // property setters and engine methods by name: `set_enabled` on a canvas or `SetActive` on a
    // game object.
    AddStoredCall(event, target, method, VorlaEngine::Events::PersistentListenerMode::Bool)->m_BoolArgument = value;
}

// A listener with an object constant of `argument`'s class.
void AddObjectCall(VorlaEngine::Events::VorlaEventBase* event, VorlaEngine::Object* target, const char* method,
                   VorlaEngine::Object* argument, Managed::Class* argumentClass)
{
    // The constant is kept as a plain object plus the full name of its class, which lets the event
    // find the method taking that type. Pass the class of the method's parameter: SetLoadLevelName
    // is wired with a Text and the Text class, LoadLevel with a RectTransform.
    VorlaEngine::Events::ArgumentCache* cache =
        AddStoredCall(event, target, method, VorlaEngine::Events::PersistentListenerMode::Object);
    cache->m_ObjectArgument = argument;
    cache->m_ObjectArgumentAssemblyTypeName = Managed::NewString(Managed::GetAssemblyQualifiedName(argumentClass));
}

// The event of one pointer trigger kind on the object, made with the object's trigger when needed.
VorlaEngine::Events::VorlaEventBase* TriggerOf(GameObject* object, VorlaEngine::EventSystems::EventTriggerType kind)
{
    using VorlaEngine::EventSystems::EventTrigger;
    // The trigger and its list are made on first use and shared by later calls on the same object,
    // but a new entry is added on each call. The toolbar handle ends with one trigger holding two
    // entries, for PointerDown and PointerUp.
    auto* trigger = object->GetComponent<EventTrigger>();
    if (trigger == nullptr)
    {
        trigger = object->AddComponent<EventTrigger>();
    }
    if (trigger->delegates == nullptr)
    {
        trigger->delegates = Managed::NewList<EventTrigger::Entry*>();
    }
    auto* entry = reinterpret_cast<EventTrigger::Entry*>(Managed::NewObject(Managed::ClassOf<EventTrigger::Entry>()));
    EventTrigger::Entry::Construct(entry);
    entry->eventID = kind;
    trigger->delegates->Add(entry);
    return entry->callback;
}

// A button of `size` whose image has `color`, with a caption when given.
VorlaEngine::UI::Button* AddButton(RectTransform* rect, VorlaEngine::Font* font, const Color& color,
                                   const char* caption)
{
    Image* image = AddImage(rect, color);
    auto* button = rect->get_gameObject()->AddComponent<VorlaEngine::UI::Button>();
    if (button != nullptr)
    {
        button->set_targetGraphic(image);
    }
    // With a null caption no child is made, which leaves child 0 free. The palette template relies
    // on that: its icon becomes the first child.
    if (caption != nullptr)
    {
        AddLabel(NewStretched("Text", rect->get_gameObject()), font, 22, VorlaEngine::TextAnchor::MiddleCenter,
                 Color(1.0f, 1.0f, 1.0f, 1.0f), caption);
    }
    return button;
}

// A small picture of a setting: a disc of `color` on a clear square.
VorlaEngine::Sprite* DiscSprite(const char* name, const Color& color)
{
    constexpr int32_t kSize = 16;
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, kSize, kSize);
    texture->set_name(Managed::NewString(name));
    // The centre lies between pixels, at (16 - 1) / 2 = 7.5, and the same number is the radius.
    // Pixel (1, 7) gives 42.25 + 0.25 = 42.5, within 56.25, and is coloured; (0, 7) gives 56.5 and
    // the corner (0, 0) gives 112.5, so both stay clear. The disc is thus 14 pixels across.
    const float centre = (kSize - 1) * 0.5f;
    for (int32_t y = 0; y < kSize; ++y)
    {
        for (int32_t x = 0; x < kSize; ++x)
        {
            const float dx = float(x) - centre;
            const float dy = float(y) - centre;
            const bool inside = dx * dx + dy * dy <= centre * centre;
            texture->SetPixel(x, y, inside ? color : Color(0.0f, 0.0f, 0.0f, 0.0f));
        }
    }
    texture->Apply();
    return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, float(kSize), float(kSize)),
                                       Vector2(0.5f, 0.5f), 100.0f, 0, VorlaEngine::SpriteMeshType::FullRect);
}

// A picture in a toggle button's corner whose cycler shows one disc a setting.
void AddSettingPictures(VorlaEngine::UI::Button* button, const char* name, std::initializer_list<Color> colors)
{
    RectTransform* rect = NewRect("Picture", button->get_gameObject(), Vector2(0.62f, 0.1f), Vector2(0.92f, 0.4f));
    Image* image = AddImage(rect, Color(1.0f, 1.0f, 1.0f, 1.0f));
    auto* pictures = rect->get_gameObject()->AddComponent<IncrementButtonImage>();
    if (image == nullptr || pictures == nullptr)
    {
        return;
    }
    image->set_preserveAspect(true);
    std::vector<VorlaEngine::Sprite*> sprites;
    for (const Color& color : colors)
    {
        // One sprite a colour, in the order given: the position in the list is the setting's
        // number, so reordering the colours changes which setting a picture stands for.
        sprites.push_back(DiscSprite(name, color));
    }
    pictures->SourceImage = image;
    pictures->Sprites = NewArrayOf(sprites);
    pictures->Set(0);
}

// A list screen: an overlay canvas, off, over a dark background, whose scroll view moves a content
// column (named `contentName`) with an offset block of `offsetHeight` at its top. The limiter on the
// canvas hides the bar at the right edge and stops scrolling while the column fits.
struct ScrollScreen
{
    // Its game object is still off when the struct is returned; the screen's builder turns it on
    // once its own component is wired.
    VorlaEngine::Canvas* canvas = nullptr;
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    // The header block at the top of the column: it scrolls with the list and holds the screen's
    // title or commands, and later its Back button.
    RectTransform* offset = nullptr;
    DisableScrolling* limiter = nullptr;
};

// A scroll bar `width` wide along the right edge of `parent`, its handle filling it, scrolling from
// the bottom up.
VorlaEngine::UI::Scrollbar* NewVerticalScrollbar(GameObject* parent, float width, Color track, Color handleColour)
{
    // Both anchors lie on the parent's right edge over its full height, and the left offset is
    // negative, so a width of 24 covers the last 24 pixels inside the parent.
    RectTransform* barRect = NewRect("Scrollbar", parent, Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                     Vector2(-width, 0.0f), Vector2(0.0f, 0.0f));
    AddImage(barRect, track);
    RectTransform* handle = NewStretched("Handle", barRect->get_gameObject());
    Image* handleImage = AddImage(handle, handleColour);
    auto* bar = barRect->get_gameObject()->AddComponent<VorlaEngine::UI::Scrollbar>();
    if (bar != nullptr)
    {
        bar->set_handleRect(handle);
        bar->set_targetGraphic(handleImage);
        // Bottom to top makes value 1 the top of the list, which matches how a scroll rectangle
        // counts its vertical position. The other direction would move the handle against the
        // content.
        bar->set_direction(VorlaEngine::UI::Scrollbar::Direction::BottomToTop);
    }
    return bar;
}

// Returns with the root object off, so that the caller can add and wire its own component before
// anything wakes. When that is done, the caller has to switch the canvas off and the object on.
ScrollScreen NewScrollScreen(const char* name, const char* contentName, float offsetHeight)
{
    ScrollScreen screen;
    screen.canvas = NewOverlayCanvas(name);
    GameObject* root = screen.canvas->get_gameObject();
    root->SetActive(false);
    AddImage(NewStretched("Background", root), Color(0.1f, 0.12f, 0.16f, 1.0f));
    screen.view = NewStretched("Scroll View", root);
    // Anchored along the view's top edge and 720 pixels high to begin with; the pivot at the top
    // keeps the upper edge in place when the height is changed to fit the entries.
    screen.content = NewRect(contentName, screen.view->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                             Vector2(0.0f, -720.0f), Vector2(0.0f, 0.0f));
    screen.content->set_pivot(Vector2(0.5f, 1.0f));
    if (auto* scroll = screen.view->get_gameObject()->AddComponent<VorlaEngine::UI::ScrollRect>())
    {
        scroll->set_content(screen.content);
        scroll->set_horizontal(false);
        scroll->set_vertical(true);
    }
    // This block is part of the content, so entries must start below it: with a height of 120 the
    // first row's top lies at -120 in the column.
    screen.offset = NewRect("Offset", screen.content->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                            Vector2(0.0f, -offsetHeight), Vector2(0.0f, 0.0f));

    auto* bar = NewVerticalScrollbar(root, 24.0f, Color(0.2f, 0.23f, 0.3f, 1.0f), Color(0.5f, 0.55f, 0.65f, 1.0f));
    if (bar != nullptr)
    {
        if (auto* scroll = screen.view->get_gameObject()->GetComponent<VorlaEngine::UI::ScrollRect>())
        {
            scroll->set_verticalScrollbar(bar);
        }
    }
    screen.limiter = root->AddComponent<DisableScrolling>();
    if (DisableScrolling* limiter = screen.limiter)
    {
        // Here the limiter's `ScrollRect` is the rectangle of the moving column, not a scroll
        // component, and `ScrollArea` is the fixed view around it. Swapping them would turn round
        // the test of whether the column fits.
        limiter->ScrollArea = screen.view;
        limiter->ScrollRect = screen.content;
        limiter->ScrollBar = bar;
        limiter->Canvas = screen.canvas;
    }
    return screen;
}
} // namespace

// Adds the listener only when a live button object with a Button component, a target and the named
// method are present, and otherwise returns false without changing anything. The class is checked
// before the lookup. Calling it twice adds two listeners, so one click then calls the method
// twice.
bool AddClickListener(VorlaEngine::GameObject* button, Managed::Object* target, Managed::Class* klass, const char* name)
{
    auto* ui = VorlaEngine::Object::op_Implicit(button) ? button->GetComponent<VorlaEngine::UI::Button>() : nullptr;
    const Managed::Method* method = klass != nullptr ? MethodNamed(klass, name) : nullptr;
    if (ui == nullptr || target == nullptr || method == nullptr)
    {
        return false;
    }
    using Action = VorlaEngine::Events::VorlaAction<>;
    ui->get_onClick()->AddListener(
        reinterpret_cast<Action*>(VorlaEngine::Events::NewAction(Managed::ClassOf<Action>(), target, method)));
    return true;
}

// `position` is the box's centre measured from the parent's centre: (243, -220) with size (486,
// 48) spans x 0 to 486 and y -244 to -196. The box is returned with its object off, so that the
// caller can still add parts to the row area; the caller must activate it.
ComboBox* BuildComboBox(GameObject* parent, VorlaEngine::Font* font, Vector2 position, Vector2 size)
{
    const Vector2 centre(0.5f, 0.5f);
    const Vector2 half(size.x / 2.0f, size.y / 2.0f);
    RectTransform* home = NewRect("ComboBox", parent, centre, centre, Vector2(position.x - half.x, position.y - half.y),
                                  Vector2(position.x + half.x, position.y + half.y));
    // The parts exist before the box wakes, so it finds them at its first refresh.
    GameObject* boxObject = home->get_gameObject();
    boxObject->SetActive(false);

    RectTransform* graphics = NewStretched("Graphics", boxObject);

    // Dropdown is made before Face, so the face is drawn over it. The object names form paths that
    // are searched for later, such as Graphics/Face/Text in BuildOptionsCanvas, so renaming or
    // regrouping the parts means changing those searches too.
    RectTransform* dropdown = NewStretched("Dropdown", graphics->get_gameObject());
    AddImage(dropdown, Color(1.0f, 1.0f, 1.0f, 1.0f));
    RectTransform* column = NewRect("VertArea", dropdown->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    column->set_pivot(Vector2(0.5f, 1.0f));
    if (auto* layout = column->get_gameObject()->AddComponent<VorlaEngine::UI::VerticalLayoutGroup>())
    {
        layout->set_childForceExpandHeight(false);
        layout->set_childForceExpandWidth(true);
    }
    auto* scrollbar = NewVerticalScrollbar(dropdown->get_gameObject(), size.y, Color(0.8f, 0.8f, 0.8f, 1.0f),
                                           Color(0.45f, 0.45f, 0.45f, 1.0f));
    if (auto* scroll = dropdown->get_gameObject()->AddComponent<VorlaEngine::UI::ScrollRect>())
    {
        scroll->set_content(column);
        scroll->set_horizontal(false);
        scroll->set_vertical(true);
        scroll->set_verticalScrollbar(scrollbar);
    }
    dropdown->get_gameObject()->SetActive(false);

    RectTransform* face = NewStretched("Face", graphics->get_gameObject());
    Image* faceImage = AddImage(face, Color(0.92f, 0.92f, 0.92f, 1.0f));
    // The arrow is a square as wide as the box is high, and the text area stops at its left side:
    // in a box of 486 by 48 the text takes x 0 to 438 and the arrow 438 to 486.
    RectTransform* arrow = NewRect("Arrow", face->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                   Vector2(-size.y, 0.0f), Vector2(0.0f, 0.0f));
    AddImage(arrow, Color(0.3f, 0.3f, 0.35f, 1.0f));
    RectTransform* area = NewRect("Text", face->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                  Vector2(0.0f, 0.0f), Vector2(-size.y, 0.0f));
    // The rows are copies of the text area: their background is off on the face and on in the list.
    if (Image* rowBackground = AddImage(area, Color(1.0f, 1.0f, 1.0f, 1.0f)))
    {
        rowBackground->set_enabled(false);
    }
    if (auto* element = area->get_gameObject()->AddComponent<VorlaEngine::UI::LayoutElement>())
    {
        // The list's vertical layout group sizes rows by these values, so a copied row is as high
        // as the closed box. On the face itself no layout group applies and they have no effect.
        element->set_preferredHeight(size.y);
        element->set_minHeight(size.y);
    }
    RectTransform* labelRect = NewRect("Label", area->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                       Vector2(size.y * 0.25f, 0.0f), Vector2(0.0f, 0.0f));
    // The font size is 60 percent of the box's height, cut to a whole number: 48 gives 28.8 and so
    // 28. The left margin is a quarter of the height, here 12 pixels.
    AddLabel(labelRect, font, int32_t(size.y * 0.6f), VorlaEngine::TextAnchor::MiddleLeft,
             Color(0.0f, 0.0f, 0.0f, 1.0f));

    // The component is added on an object that is still off. Its Scrollbar is set in time for its
    // wake-up, which comes only when the caller activates the box.
    auto* box = boxObject->AddComponent<ComboBox>();
    if (box != nullptr)
    {
        box->Scrollbar = scrollbar;
        auto* button = face->get_gameObject()->AddComponent<VorlaEngine::UI::Button>();
        if (button != nullptr)
        {
            button->set_targetGraphic(faceImage);
            using Action = VorlaEngine::Events::VorlaAction<>;
            auto* click = reinterpret_cast<Action*>(VorlaEngine::Events::NewAction(
                Managed::ClassOf<Action>(), box->AsObject(), MethodNamed(Managed::ClassOf<ComboBox>(), "Click")));
            button->get_onClick()->AddListener(click);
        }
    }
    return box;
}

// The method is looked up on the target's own class at run time, so one helper serves unrelated
// components such as Options2 and OptionsNavigation. A null button or target, or a delegate that
// could not be made, adds nothing.
void AddClick(VorlaEngine::UI::Button* button, VorlaEngine::MonoBehaviour* target, const char* method)
{
    if (button == nullptr || target == nullptr)
    {
        return;
    }
    using Action = VorlaEngine::Events::VorlaAction<>;
    auto* click = reinterpret_cast<Action*>(
        VorlaEngine::Events::NewAction(Managed::ClassOf<Action>(), target->AsObject(),
                                       MethodNamed(Managed::GetObjectClass(target->AsObject()), method)));
    if (click != nullptr)
    {
        button->get_onClick()->AddListener(click);
    }
}

namespace
{
constexpr Color kOptionsText(1.0f, 1.0f, 1.0f, 1.0f);
constexpr Color kOptionsTrack(0.2f, 0.24f, 0.3f, 1.0f);
constexpr Color kOptionsFill(0.45f, 0.7f, 0.95f, 1.0f);
constexpr Color kOptionsKnob(0.95f, 0.95f, 0.95f, 1.0f);

// One row of the screen between the heights `bottom` and `top` (fractions of the screen): its caption
// on the left half, the returned area for the control on the right.
RectTransform* OptionsRow(GameObject* root, VorlaEngine::Font* font, const char* caption, float bottom, float top)
{
    // The caption ends at 46 percent of the width and the control starts at 50. The control is
    // inset 8 pixels above and below: a row from 0.75 to 0.84 is 64.8 pixels high at 720, which
    // leaves 48.8 for the control.
    AddLabel(NewRect("Caption", root, Vector2(0.08f, bottom), Vector2(0.46f, top)), font, 30,
             VorlaEngine::TextAnchor::MiddleRight, kOptionsText, caption);
    return NewRect("Control", root, Vector2(0.5f, bottom), Vector2(0.88f, top), Vector2(0.0f, 8.0f),
                   Vector2(0.0f, -8.0f));
}

VorlaEngine::UI::Slider* OptionsSlider(RectTransform* area, OptionsNavigation* navigation, float minimum, float maximum,
                                       bool whole)
{
    GameObject* object = area->get_gameObject();
    AddImage(NewRect("Background", object, Vector2(0.0f, 0.35f), Vector2(1.0f, 0.65f)), kOptionsTrack);
    // The slider shows its value by moving the anchors of fill and handle within their parents,
    // which is why both get an area of their own. The handle's anchors have no width between them,
    // and the 14 pixels on either side make it 28 wide.
    RectTransform* fillArea = NewRect("Fill Area", object, Vector2(0.0f, 0.35f), Vector2(1.0f, 0.65f));
    RectTransform* fill = NewStretched("Fill", fillArea->get_gameObject());
    AddImage(fill, kOptionsFill);
    RectTransform* handleArea = NewStretched("Handle Slide Area", object);
    RectTransform* handle = NewRect("Handle", handleArea->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f),
                                    Vector2(-14.0f, 0.0f), Vector2(14.0f, 0.0f));
    Image* knob = AddImage(handle, kOptionsKnob);
    auto* slider = object->AddComponent<VorlaEngine::UI::Slider>();
    if (slider == nullptr)
    {
        return nullptr;
    }
    slider->set_fillRect(fill);
    slider->set_handleRect(handle);
    slider->set_targetGraphic(knob);
    slider->set_minValue(minimum);
    slider->set_maxValue(maximum);
    slider->set_wholeNumbers(whole);
    using Action = VorlaEngine::Events::VorlaAction<float>;
    // The listener is added after the range is set. Setting a range can clamp the value, as a
    // minimum of 0.5 does to a value of 0, and the slider reports that as a move;
    // OptionsNavigation would otherwise receive it while the screen is still being built.
    if (auto* moved = reinterpret_cast<Action*>(
            VorlaEngine::Events::NewAction(Managed::ClassOf<Action>(), navigation->AsObject(),
                                           MethodNamed(Managed::ClassOf<OptionsNavigation>(), "SliderMoved"))))
    {
        slider->get_onValueChanged()->AddListener(moved);
    }
    return slider;
}

VorlaEngine::UI::Toggle* OptionsToggle(RectTransform* area, OptionsNavigation* navigation)
{
    GameObject* object = area->get_gameObject();
    RectTransform* box = NewRect("Background", object, Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(0.0f, 0.0f),
                                 Vector2(48.0f, 0.0f));
    Image* frame = AddImage(box, kOptionsTrack);
    RectTransform* mark = NewRect("Checkmark", box->get_gameObject(), Vector2(0.2f, 0.2f), Vector2(0.8f, 0.8f));
    Image* check = AddImage(mark, kOptionsFill);
    auto* toggle = object->AddComponent<VorlaEngine::UI::Toggle>();
    if (toggle == nullptr)
    {
        return nullptr;
    }
    toggle->set_targetGraphic(frame);
    toggle->graphic = check;
    using Action = VorlaEngine::Events::VorlaAction<bool>;
    if (auto* moved = reinterpret_cast<Action*>(
            VorlaEngine::Events::NewAction(Managed::ClassOf<Action>(), navigation->AsObject(),
                                           MethodNamed(Managed::ClassOf<OptionsNavigation>(), "ToggleMoved"))))
    {
        if (toggle->onValueChanged != nullptr)
        {
            toggle->onValueChanged->AddListener(moved);
        }
    }
    return toggle;
}

// The caption doubles as the object's name. Only the horizontal range varies, so the buttons share
// the band from 4 to 13 percent of the height; callers must keep their ranges apart, as 0.08 to
// 0.34, 0.37 to 0.63 and 0.66 to 0.92 do.
VorlaEngine::UI::Button* OptionsButton(GameObject* root, VorlaEngine::Font* font, const char* caption, float left,
                                       float right)
{
    RectTransform* rect = NewRect(caption, root, Vector2(left, 0.04f), Vector2(right, 0.13f));
    Image* face = AddImage(rect, Color(0.25f, 0.3f, 0.4f, 0.95f));
    AddLabel(NewStretched("Text", rect->get_gameObject()), font, 28, VorlaEngine::TextAnchor::MiddleCenter,
             kOptionsText, caption);
    auto* button = rect->get_gameObject()->AddComponent<VorlaEngine::UI::Button>();
    if (button != nullptr)
    {
        button->set_targetGraphic(face);
    }
    return button;
}
} // namespace

// Returns the navigation component, or null with the object left off when one of the two
// components cannot be added. The returned screen is awake but hidden: its object is on and its
// canvas off.
OptionsNavigation* BuildOptionsCanvas(VorlaEngine::Font* font, VorlaEngine::Canvas* mainMenu,
                                      VorlaEngine::Audio::AudioMixer* mixer)
{
    VorlaEngine::Canvas* canvas = NewOverlayCanvas("OptionsCanvas");
    GameObject* root = canvas->get_gameObject();
    // The screen wakes with its controls in place, so its start finds them.
    root->SetActive(false);
    AddImage(NewStretched("Background", root), Color(0.06f, 0.07f, 0.1f, 1.0f));
    AddLabel(NewRect("Title", root, Vector2(0.0f, 0.86f), Vector2(1.0f, 0.97f)), font, 44,
             VorlaEngine::TextAnchor::MiddleCenter, kOptionsText, "Options");

    // Both components are made before the controls, because the sliders and toggles bind their
    // listeners to the navigation object while they are built. The finished controls are then
    // stored in the fields of Options2, so that the screen can reach them.
    auto* navigation = root->AddComponent<OptionsNavigation>();
    auto* options = root->AddComponent<Options2>();
    if (navigation == nullptr || options == nullptr)
    {
        return nullptr;
    }
    navigation->MainMenu = mainMenu;
    navigation->OptionsCanvas = canvas;
    navigation->Screen = options;
    options->MasterAudio = mixer;
    options->SFXBar =
        OptionsSlider(OptionsRow(root, font, "Effects volume", 0.75f, 0.84f), navigation, 0.0f, 10.0f, true);
    options->MusicBar =
        OptionsSlider(OptionsRow(root, font, "Music volume", 0.65f, 0.74f), navigation, 0.0f, 10.0f, true);
    options->VoiceBar =
        OptionsSlider(OptionsRow(root, font, "Voice volume", 0.55f, 0.64f), navigation, 0.0f, 10.0f, true);
    options->SensitivityBar =
        OptionsSlider(OptionsRow(root, font, "Aim sensitivity", 0.45f, 0.54f), navigation, 0.5f, 3.0f, false);
    options->Invert = OptionsToggle(OptionsRow(root, font, "Invert aim", 0.35f, 0.44f), navigation);
    options->Swearing = OptionsToggle(OptionsRow(root, font, "Swearing", 0.25f, 0.34f), navigation);
    // The picture box opens its list below its face, so it is placed by pixels from the centre, as
    // every combo box, at the 1280 x 720 design size.
    AddLabel(NewRect("Caption", root, Vector2(0.08f, 0.15f), Vector2(0.46f, 0.24f)), font, 30,
             VorlaEngine::TextAnchor::MiddleRight, kOptionsText, "Critter picture");
    // Running from the centre to 486 pixels right of it, the box matches the control column of the
    // other rows, which ends at 0.88 of 1280, or 486.4 from the centre.
    options->cbCritterArt = BuildComboBox(root, font, Vector2(243.0f, -220.0f), Vector2(486.0f, 48.0f));
    if (options->cbCritterArt != nullptr)
    {
        // Each row and the face show a picture's preview in the row's third part, a square at its left.
        VorlaEngine::Transform* row =
            options->cbCritterArt->get_transform()->Find(Managed::NewString("Graphics/Face/Text"));
        if (row != nullptr)
        {
            // The children count by position: the label is child 0, the empty Frame takes place 1
            // and Preview becomes child 2. In a 48 pixel row the preview runs from 4 to 44 across
            // and is inset 4 above and below, so it is 40 by 40. The parts are added before the
            // box is activated, because the rows are copied from this area.
            NewRect("Frame", row->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
            NewRect("Preview", row->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(4.0f, 4.0f),
                    Vector2(44.0f, -4.0f))
                ->get_gameObject()
                ->AddComponent<VorlaEngine::UI::RawImage>();
        }
        options->cbCritterArt->get_gameObject()->SetActive(true);
    }
    AddClick(OptionsButton(root, font, "Test effects", 0.08f, 0.34f), options, "TestSFX");
    AddClick(OptionsButton(root, font, "Test voice", 0.37f, 0.63f), options, "TestVoice");
    VorlaEngine::UI::Button* back = OptionsButton(root, font, "Back", 0.66f, 0.92f);
    AddClick(back, navigation, "Back");
    // Escape is given the same button as the tap, so both ways out go through OptionsNavigation's
    // Back.
    if (auto* escape = root->AddComponent<BackOnEscape>())
    {
        escape->Back = back;
    }
    // The canvas goes off before the object goes on, so the components can wake without the screen
    // showing.
    canvas->set_enabled(false);
    root->SetActive(true);
    return navigation;
}

// Builds the credits with an empty panel and one line as a template. Nothing here turns the
// canvas's enabled flag off, as the options screen does, so that flag stays as NewOverlayCanvas
// leaves it.
Credits* BuildCreditsCanvas(VorlaEngine::Font* font)
{
    constexpr float kLineHeight = 64.0f;
    VorlaEngine::Canvas* canvas = NewOverlayCanvas(FrontNames::kCreditsCanvas);
    GameObject* root = canvas->get_gameObject();
    AddImage(NewStretched("Background", root), Color(0.04f, 0.04f, 0.06f, 1.0f));
    RectTransform* area = NewRect("ScrollArea", root, Vector2(0.1f, 0.0f), Vector2(0.9f, 1.0f));
    RectTransform* panel = NewRect("ScrollPanel", area->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    panel->set_pivot(Vector2(0.5f, 1.0f));
    // The template hangs on the scroll area and not on the panel, so the panel starts empty and
    // the template does not scroll with it. The line is 64 pixels high for a font size of 40.
    RectTransform* line = NewRect("TextTemplate", area->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                  Vector2(0.0f, -kLineHeight), Vector2(0.0f, 0.0f));
    Text* lineText = AddLabel(line, font, 40, VorlaEngine::TextAnchor::MiddleCenter, Color(1.0f, 1.0f, 1.0f, 1.0f), "");

    // Off while it is wired, so the credits wake with every field set.
    root->SetActive(false);
    auto* credits = root->AddComponent<Credits>();
    if (credits != nullptr)
    {
        credits->TextTemplate = lineText;
        credits->ScrollArea = area;
        credits->ScrollPanel = panel;
    }
    root->SetActive(true);
    return credits;
}

// The root is not switched off while this screen is built, so TextEntry can wake the moment it is
// added. It gets no fields from here, and is therefore added last, when the input field already
// stands below it; the canvas is then disabled to hide the dimmed screen.
TextEntry* BuildTextEntryCanvas(VorlaEngine::Font* font)
{
    VorlaEngine::Canvas* canvas = NewOverlayCanvas("TextEntryCanvas");
    GameObject* root = canvas->get_gameObject();
    AddImage(NewStretched("Dim", root), Color(0.0f, 0.0f, 0.0f, 0.6f));
    RectTransform* fieldRect = NewRect("InputField", root, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                       Vector2(-420.0f, -48.0f), Vector2(420.0f, 48.0f));
    Image* back = AddImage(fieldRect, Color(0.95f, 0.95f, 0.95f, 1.0f));
    const Vector2 inset(24.0f, 8.0f);
    RectTransform* placeholderRect = NewRect("Placeholder", fieldRect->get_gameObject(), Vector2(0.0f, 0.0f),
                                             Vector2(1.0f, 1.0f), inset, Vector2(-inset.x, -inset.y));
    Text* placeholder =
        AddLabel(placeholderRect, font, 44, VorlaEngine::TextAnchor::MiddleLeft, Color(0.5f, 0.5f, 0.5f, 1.0f));
    RectTransform* textRect = NewRect("Text", fieldRect->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                      inset, Vector2(-inset.x, -inset.y));
    Text* shown = AddLabel(textRect, font, 44, VorlaEngine::TextAnchor::MiddleLeft, Color(0.05f, 0.05f, 0.1f, 1.0f));
    if (shown != nullptr)
    {
        shown->set_horizontalOverflow(VorlaEngine::HorizontalWrapMode::Overflow);
    }
    if (auto* field = fieldRect->get_gameObject()->AddComponent<VorlaEngine::UI::InputField>())
    {
        field->set_targetGraphic(back);
        field->set_textComponent(shown);
        field->set_placeholder(placeholder);
    }
    auto* entry = root->AddComponent<TextEntry>();
    canvas->set_enabled(false);
    return entry;
}

// Builds a strip of 440 by 120 pixels, 8 percent of the canvas height above the bottom, that waits
// just outside the right edge. Returns null when the feed could not be added, with the strip left
// in the menu.
TwitterAPI* BuildNewsPanel(VorlaEngine::Canvas* menu, VorlaEngine::Font* font)
{
    constexpr float kWidth = 440.0f;
    constexpr float kHeight = 120.0f;
    EnsureRaycaster(menu);
    // The strip's right anchor is the canvas's right edge, so it slides in flush with it.
    const Vector2 anchor(1.0f, 0.08f);
    RectTransform* panel = NewRect(FrontNames::kNewsPanel, menu->get_gameObject(), anchor, anchor);
    panel->set_pivot(Vector2(0.5f, 0.0f));
    panel->set_sizeDelta(Vector2(kWidth, kHeight));
    // The inset of -440 with a width of 440 puts the strip's left edge on the canvas's right edge,
    // so none of it shows. The pivot is set earlier because the resulting position is computed
    // from it; changing it afterwards would shift the strip.
    panel->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, -kWidth, kWidth);
    AddImage(panel, Color(0.16f, 0.26f, 0.46f, 0.95f));
    const Vector2 margin(18.0f, 10.0f);
    RectTransform* textRect = NewRect(FrontNames::kNewsText, panel->get_gameObject(), Vector2(0.0f, 0.0f),
                                      Vector2(1.0f, 1.0f), margin, Vector2(-margin.x, -margin.y));
    Text* text = AddLabel(textRect, font, 22, VorlaEngine::TextAnchor::MiddleLeft, Color(1.0f, 1.0f, 1.0f, 1.0f));
    if (text != nullptr)
    {
        // With rich text off, tags inside a news line are shown as plain characters and cannot
        // change its size or colour.
        text->set_supportRichText(false);
        text->set_enabled(false);
    }
    // The feed's wake-up reads the panel, so the strip is off while the feed is set up.
    GameObject* object = panel->get_gameObject();
    object->SetActive(false);
    auto* feed = object->AddComponent<TwitterAPI>();
    if (feed != nullptr)
    {
        feed->Panel = panel;
        feed->Text = text;
    }
    object->SetActive(true);
    return feed;
}

// Adds two buttons to a box that is already built. A dialog with buttons of its own no longer
// closes on a tap elsewhere, so both buttons are wired to Close; without that, Escape would be the
// player's only way out. A null box or manager leaves the dialog unchanged.
void AddRateDialogControls(DialogBox* box, SocialManager* manager, VorlaEngine::Font* font)
{
    if (box == nullptr || manager == nullptr)
    {
        return;
    }
    GameObject* dialog = box->get_gameObject();
    if (auto* canvas = dialog->GetComponent<VorlaEngine::Canvas>())
    {
        EnsureRaycaster(canvas);
    }
    const Vector2 size(240.0f, 72.0f);
    // Offsets of 150 to the right and left with a width of 240 put the first button at x 30 to 270
    // and the second at -270 to -30, 60 pixels apart and 104 to 176 above the bottom edge.
    VorlaEngine::UI::Button* rate = NewCaptionButton(FrontNames::kRateButton, dialog, Vector2(150.0f, 140.0f), size,
                                                     FrontNames::kRateCaption, font);
    AddClickCall(rate, manager->AsObject(), Managed::ClassOf<SocialManager>(), "RateGame");
    AddClickCall(rate, box->AsObject(), Managed::ClassOf<DialogBox>(), "Close");
    VorlaEngine::UI::Button* later = NewCaptionButton(FrontNames::kLaterButton, dialog, Vector2(-150.0f, 140.0f), size,
                                                      FrontNames::kLaterCaption, font);
    AddClickCall(later, box->AsObject(), Managed::ClassOf<DialogBox>(), "Close");
}

namespace
{
// Takes an object with or without a Button and adds one if needed: the window's buttons already
// have theirs, while the message panel becomes clickable as a whole this way. Target and method
// are not checked here, so the name passed must exist in the class.
void OnClick(GameObject* buttonObject, Managed::Object* target, Managed::Class* klass, std::string_view method)
{
    auto* button = buttonObject->GetComponent<VorlaEngine::UI::Button>();
    if (button == nullptr)
    {
        button = buttonObject->AddComponent<VorlaEngine::UI::Button>();
    }
    using Action = VorlaEngine::Events::VorlaAction<>;
    auto* click = reinterpret_cast<Action*>(
        VorlaEngine::Events::NewAction(Managed::ClassOf<Action>(), target, MethodNamed(klass, method)));
    button->get_onClick()->AddListener(click);
}

// A captioned button at fixed pixels inside the window.
GameObject* WindowButton(const char* name, GameObject* parent, Vector2 anchor, Vector2 centre, Vector2 size,
                         VorlaEngine::Font* font, const char* caption)
{
    // `centre` is measured in pixels from the anchor point. Back, with centre (40, -70) and size
    // (60, 36) from the top left corner, covers x 10 to 70 and y -88 to -52, the same height band
    // as the path field beside it.
    RectTransform* rect = NewRect(name, parent, anchor, anchor, Vector2(centre.x - size.x / 2, centre.y - size.y / 2),
                                  Vector2(centre.x + size.x / 2, centre.y + size.y / 2));
    Image* back = AddImage(rect, Color(0.3f, 0.35f, 0.45f, 1.0f));
    AddLabel(NewStretched("Text", rect->get_gameObject()), font, 18, VorlaEngine::TextAnchor::MiddleCenter,
             Color(1.0f, 1.0f, 1.0f, 1.0f), caption);
    auto* button = rect->get_gameObject()->AddComponent<VorlaEngine::UI::Button>();
    if (button != nullptr)
    {
        button->set_targetGraphic(back);
    }
    return rect->get_gameObject();
}

// The field is anchored to the parent's top edge and stretched across it, so the y offsets are
// negative and count down from the top, while the x offsets are the margins at the left and right.
VorlaEngine::UI::InputField* WindowField(const char* name, GameObject* parent, Vector2 offsetMin, Vector2 offsetMax,
                                         VorlaEngine::Font* font)
{
    RectTransform* rect = NewRect(name, parent, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), offsetMin, offsetMax);
    Image* back = AddImage(rect, Color(0.95f, 0.95f, 0.95f, 1.0f));
    RectTransform* textRect = NewRect("Text", rect->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                      Vector2(8.0f, 2.0f), Vector2(-8.0f, -2.0f));
    Text* shown = AddLabel(textRect, font, 18, VorlaEngine::TextAnchor::MiddleLeft, Color(0.05f, 0.05f, 0.1f, 1.0f));
    auto* field = rect->get_gameObject()->AddComponent<VorlaEngine::UI::InputField>();
    if (field != nullptr)
    {
        field->set_targetGraphic(back);
        field->set_textComponent(shown);
    }
    return field;
}

// A list area: a masked scroll area with a vertical scrollbar at its right and a row column.
struct WindowList
{
    VorlaEngine::UI::ScrollRect* scroll = nullptr;
    VorlaEngine::UI::VerticalLayoutGroup* column = nullptr;
};

WindowList NewWindowList(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax)
{
    WindowList list;
    RectTransform* area = NewRect(name, parent, anchorMin, anchorMax, Vector2(4.0f, 4.0f), Vector2(-4.0f, -4.0f));
    AddImage(area, Color(1.0f, 1.0f, 1.0f, 1.0f));
    // The mask clips rows that scroll out of the area. It uses the image on the same object as its
    // shape, so the image is added first.
    area->get_gameObject()->AddComponent<VorlaEngine::UI::Mask>();
    RectTransform* column = NewRect("Rows", area->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                    Vector2(0.0f, 0.0f), Vector2(-20.0f, 0.0f));
    column->set_pivot(Vector2(0.5f, 1.0f));
    list.column = column->get_gameObject()->AddComponent<VorlaEngine::UI::VerticalLayoutGroup>();
    if (list.column != nullptr)
    {
        list.column->set_childForceExpandHeight(false);
        list.column->set_childForceExpandWidth(true);
    }
    auto* scrollbar = NewVerticalScrollbar(area->get_gameObject(), 20.0f, Color(0.8f, 0.8f, 0.8f, 1.0f),
                                           Color(0.45f, 0.45f, 0.45f, 1.0f));
    list.scroll = area->get_gameObject()->AddComponent<VorlaEngine::UI::ScrollRect>();
    if (list.scroll != nullptr)
    {
        list.scroll->set_content(column);
        list.scroll->set_horizontal(false);
        list.scroll->set_vertical(true);
        list.scroll->set_verticalScrollbar(scrollbar);
    }
    return list;
}
} // namespace

// Returns the window's root object, even when OpenSaveFileBox could not be added and the rest is
// skipped. The window is 900 by 600 pixels at the holder's centre. It is not hidden here, so
// whether it shows is up to the holder and the caller.
GameObject* BuildOpenSaveFileBox(GameObject* holder, VorlaEngine::Font* font, VorlaEngine::Sprite* fileSprite,
                                 VorlaEngine::Sprite* folderSprite)
{
    constexpr float kWidth = 900.0f;
    constexpr float kHeight = 600.0f;
    constexpr float kRowHeight = 30.0f;
    const Vector2 centre(0.5f, 0.5f);
    RectTransform* rootRect = NewRect("OpenSaveFileBox", holder, centre, centre, Vector2(-kWidth / 2, -kHeight / 2),
                                      Vector2(kWidth / 2, kHeight / 2));
    GameObject* root = rootRect->get_gameObject();
    AddImage(rootRect, Color(0.15f, 0.17f, 0.22f, 0.97f));
    auto* box = root->AddComponent<OpenSaveFileBox>();
    if (box == nullptr)
    {
        return root;
    }
    RectTransform* promptRect = NewRect("Prompt", root, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                        Vector2(16.0f, -44.0f), Vector2(-16.0f, -8.0f));
    box->DialogPromptText =
        AddLabel(promptRect, font, 22, VorlaEngine::TextAnchor::MiddleLeft, Color(1.0f, 1.0f, 1.0f, 1.0f));
    const Vector2 topLeft(0.0f, 1.0f);
    box->BackButton = WindowButton("Back", root, topLeft, Vector2(40.0f, -70.0f), Vector2(60.0f, 36.0f), font, "<")
                          ->GetComponent<VorlaEngine::UI::Button>();
    box->ForwardButton =
        WindowButton("Forward", root, topLeft, Vector2(106.0f, -70.0f), Vector2(60.0f, 36.0f), font, ">")
            ->GetComponent<VorlaEngine::UI::Button>();
    box->UpButton = WindowButton("Up", root, topLeft, Vector2(172.0f, -70.0f), Vector2(60.0f, 36.0f), font, "Up")
                        ->GetComponent<VorlaEngine::UI::Button>();
    VorlaEngine::UI::InputField* pathField =
        WindowField("PathField", root, Vector2(214.0f, -88.0f), Vector2(-16.0f, -52.0f), font);
    // The lists share one band split at a quarter of the width: drives left, files right. From
    // 0.15 to 0.83 of 600 pixels is 90 to 498, which leaves 102 above for the prompt and path rows
    // and 90 below for the name and the buttons.
    WindowList drives = NewWindowList("Drives", root, Vector2(0.0f, 0.15f), Vector2(0.25f, 0.83f));
    WindowList files = NewWindowList("Files", root, Vector2(0.25f, 0.15f), Vector2(1.0f, 0.83f));
    box->DirectoryScrollRect = drives.scroll;
    box->DirectoryVertLayout = drives.column;
    box->FilesScrollRect = files.scroll;
    box->FilesVertLayout = files.column;
    // Counted from the top of a 600 pixel window, the field runs from -584 to -544, that is 16 to
    // 56 pixels above the bottom edge, level with the two buttons there. It stops 300 pixels from
    // the right to leave room for them.
    VorlaEngine::UI::InputField* nameField =
        WindowField("NameField", root, Vector2(16.0f, -kHeight + 16.0f), Vector2(-300.0f, -kHeight + 56.0f), font);
    auto* inputs = reinterpret_cast<Managed::ArrayOf<VorlaEngine::UI::InputField*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::UI::InputField>(), 2));
    (*inputs)[0] = pathField;
    (*inputs)[1] = nameField;
    // The position in this array carries the meaning: 0 is the path field and 1 the name field.
    // Code that reads Inputs has to keep to this order.
    box->Inputs = inputs;
    const Vector2 bottomRight(1.0f, 0.0f);
    GameObject* action = WindowButton("ActionButton", root, bottomRight, Vector2(-214.0f, 36.0f),
                                      Vector2(120.0f, 40.0f), font, OpenSaveFileBox::kOpenCaption);
    box->ActionButton = action->GetComponent<VorlaEngine::UI::Button>();
    GameObject* cancel =
        WindowButton("CancelButton", root, bottomRight, Vector2(-80.0f, 36.0f), Vector2(120.0f, 40.0f), font, "Cancel");

    // The row template: the selection mark (child 0), the icon (child 1) and the text.
    RectTransform* rowRect = NewRect("FileTemplate", root, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                     Vector2(0.0f, -kRowHeight), Vector2(0.0f, 0.0f));
    GameObject* row = rowRect->get_gameObject();
    if (auto* element = row->AddComponent<VorlaEngine::UI::LayoutElement>())
    {
        element->set_preferredHeight(kRowHeight);
        element->set_minHeight(kRowHeight);
    }
    if (Image* mark = AddImage(NewStretched("Selected", row), Color(0.55f, 0.7f, 1.0f, 1.0f)))
    {
        mark->set_enabled(false);
    }
    AddImage(NewRect("Icon", row, Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(4.0f, 3.0f), Vector2(28.0f, -3.0f)),
             Color(1.0f, 1.0f, 1.0f, 1.0f));
    RectTransform* labelRect =
        NewRect("Label", row, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(34.0f, 0.0f), Vector2(0.0f, 0.0f));
    AddLabel(labelRect, font, 18, VorlaEngine::TextAnchor::MiddleLeft, Color(0.05f, 0.05f, 0.1f, 1.0f));
    row->AddComponent<OpenSaveObj>();
    row->SetActive(false);
    box->FileTemplate = row;
    box->FileSprite = fileSprite;
    box->DirSprite = folderSprite;

    // Made after the other parts, so it is drawn over the window and takes the click first. It
    // covers 600 by 160 pixels at the centre and starts hidden.
    RectTransform* messageRect =
        NewRect("MessageBox", root, centre, centre, Vector2(-300.0f, -80.0f), Vector2(300.0f, 80.0f));
    AddImage(messageRect, Color(0.35f, 0.1f, 0.1f, 0.97f));
    box->MessageBoxText = AddLabel(NewStretched("Text", messageRect->get_gameObject()), font, 20,
                                   VorlaEngine::TextAnchor::MiddleCenter, Color(1.0f, 1.0f, 1.0f, 1.0f));
    OnClick(messageRect->get_gameObject(), box->AsObject(), Managed::ClassOf<OpenSaveFileBox>(), "CloseMessageBox");
    messageRect->get_gameObject()->SetActive(false);

    Managed::Class* klass = Managed::ClassOf<OpenSaveFileBox>();
    OnClick(action, box->AsObject(), klass, "ActionDone");
    OnClick(cancel, box->AsObject(), klass, "ActionCancel");
    OnClick(box->UpButton->get_gameObject(), box->AsObject(), klass, "DirUp");
    OnClick(box->BackButton->get_gameObject(), box->AsObject(), klass, "Back");
    OnClick(box->ForwardButton->get_gameObject(), box->AsObject(), klass, "Forward");
    root->AddComponent<OpenSaveFileBoxSettings>();
    return root;
}

// Builds the editor's screen in three steps: the visible parts, then the LevelEditor2 component
// with its fields, then the events that call it. Returns the editor disabled, with its canvas off
// and its object on, or null with the object still off when the component cannot be added.
LevelEditor2* BuildLevelEditorCanvas(VorlaEngine::Font* font)
{
    using Trigger = VorlaEngine::EventSystems::EventTriggerType;
    using VorlaEngine::UI::Button;
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const Color panel(0.12f, 0.14f, 0.18f, 0.9f);
    const Color button(0.25f, 0.3f, 0.4f, 0.95f);
    VorlaEngine::Canvas* canvas = NewOverlayCanvas("LevelEditorCanvas");
    GameObject* root = canvas->get_gameObject();
    // Off while it is wired, so the editor wakes with every field set.
    root->SetActive(false);

    RectTransform* permissible = NewStretched("Permissible", root);
    RectTransform* top = NewStretched("LetterboxTop", root);
    AddImage(top, Color(0.0f, 0.0f, 0.0f, 1.0f));
    RectTransform* bottom = NewStretched("LetterboxBottom", root);
    AddImage(bottom, Color(0.0f, 0.0f, 0.0f, 1.0f));

    // The toolbar: its handle, the chosen object's picture, the palette and style buttons.
    RectTransform* toolbar = NewRect("Toolbar", root, Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f), Vector2(16.0f, -112.0f),
                                     Vector2(856.0f, -16.0f));
    AddImage(toolbar, panel);
    RectTransform* handle = NewRect("Handle", toolbar->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f),
                                    Vector2(0.0f, 0.0f), Vector2(32.0f, 0.0f));
    AddImage(handle, Color(0.4f, 0.45f, 0.55f, 1.0f));
    RectTransform* active = NewRect("ActiveImage", toolbar->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f),
                                    Vector2(40.0f, 8.0f), Vector2(120.0f, -8.0f));
    Image* activeImage = AddImage(active, white);
    activeImage->set_preserveAspect(true);
    Button* objects = AddButton(NewRect("Objects", toolbar->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f),
                                        Vector2(136.0f, 16.0f), Vector2(296.0f, -16.0f)),
                                font, button, "Objects");
    Button* style = AddButton(NewRect("Style", toolbar->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f),
                                      Vector2(312.0f, 16.0f), Vector2(472.0f, -16.0f)),
                              font, button, "Style");
    // The level's commands: save with the notice, play-test, and back to the level list.
    Button* commands[3] = {};
    const char* const commandNames[] = {"Save", "Play", "Quit"};
    for (int32_t i = 0; i < 3; ++i)
    {
        // A step of 120 with a width of 104 leaves gaps of 16: 488 to 592, 608 to 712 and 728 to
        // 832, inside the toolbar's width of 840.
        const float left = 488.0f + float(i) * 120.0f;
        commands[i] = AddButton(NewRect(commandNames[i], toolbar->get_gameObject(), Vector2(0.0f, 0.0f),
                                        Vector2(0.0f, 1.0f), Vector2(left, 16.0f), Vector2(left + 104.0f, -16.0f)),
                                font, button, commandNames[i]);
    }

    // The palette: a grid whose first child is the button template, its picture on the first child.
    RectTransform* palette = NewRect("ObjectPanel", root, Vector2(0.1f, 0.1f), Vector2(0.9f, 0.85f),
                                     Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f));
    AddImage(palette, panel);
    palette->get_gameObject()->AddComponent<VorlaEngine::UI::GridLayoutGroup>();
    RectTransform* templateRect = NewRect("PaletteButton", palette->get_gameObject(), Vector2(0.0f, 1.0f),
                                          Vector2(0.0f, 1.0f), Vector2(0.0f, -96.0f), Vector2(96.0f, 0.0f));
    // No caption, because a label would become child 0 and push the icon made next to child 1,
    // where it would not be found as the picture.
    Button* paletteButton = AddButton(templateRect, font, Color(0.2f, 0.22f, 0.28f, 1.0f), nullptr);
    RectTransform* icon = NewStretched("Icon", templateRect->get_gameObject());
    AddImage(icon, white)->set_preserveAspect(true);

    RectTransform* hoverRect = NewRect("ObjectText", root, Vector2(0.5f, 0.0f), Vector2(0.5f, 0.0f),
                                       Vector2(-300.0f, 24.0f), Vector2(300.0f, 72.0f));
    Text* hover = AddLabel(hoverRect, font, 32, VorlaEngine::TextAnchor::MiddleCenter, white);
    hover->set_enabled(false);

    // The edit panel: colour, rotation and link, then the toggle's place, where one of the toggle,
    // critter, boss and info-text buttons shows, with its lamp as the place's third child; the plain
    // toggle carries its own lamp as its third child.
    RectTransform* edit = NewRect("EditPanel", root, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(-148.0f, -40.0f),
                                  Vector2(148.0f, 40.0f));
    AddImage(edit, panel);
    // Buttons of 64 pixels at 8, 80 and 152 leave gaps of 8, and the toggle's place follows at 224
    // to 288 in a panel 296 wide. Inside that place the left is 0, so the alternative buttons lie
    // on the same spot.
    const auto editButton = [&](const char* name, GameObject* parent, float left, const char* caption)
    {
        return AddButton(NewRect(name, parent, Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(left, 8.0f),
                                 Vector2(left + 64.0f, -8.0f)),
                         font, button, caption);
    };
    Button* editColor = editButton("EditColor", edit->get_gameObject(), 8.0f, "Col");
    Button* editRotation = editButton("EditRotation", edit->get_gameObject(), 80.0f, "Rot");
    Button* editLink = editButton("EditLink", edit->get_gameObject(), 152.0f, "Link");
    RectTransform* place = NewRect("TogglePlace", edit->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f),
                                   Vector2(224.0f, 0.0f), Vector2(288.0f, 0.0f));
    Button* editToggle = editButton("EditToggle", place->get_gameObject(), 0.0f, "On");
    // An empty part that holds place 1: the caption is child 0, and the lamp made next becomes
    // child 2, where it is expected.
    NewRect("Icon", editToggle->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    AddImage(NewRect("Lamp", editToggle->get_gameObject(), Vector2(0.75f, 0.75f), Vector2(0.95f, 0.95f)),
             Color(0.0f, 0.0f, 0.0f, 1.0f));
    // The critter's and the boss's buttons each sit in a holder of their own, where the edits find
    // the picture of their setting: off, on or permanent; the boss's six types.
    Button* editCritter = editButton(
        "EditCritter", NewStretched("CritterPlace", place->get_gameObject())->get_gameObject(), 0.0f, "Crit");
    AddSettingPictures(
        editCritter, "CritterSetting",
        {Color(0.45f, 0.45f, 0.5f, 1.0f), Color(0.3f, 0.85f, 0.35f, 1.0f), Color(0.95f, 0.75f, 0.2f, 1.0f)});
    // The order matters here: the place already has EditToggle and CritterPlace, so the lamp
    // becomes its third child. Making the boss or text button before it would push it further
    // back.
    AddImage(NewRect("Lamp", place->get_gameObject(), Vector2(0.8f, 0.8f), Vector2(0.95f, 0.95f)),
             Color(0.0f, 0.0f, 0.0f, 1.0f));
    Button* editHateBot = editButton(
        "EditHateBot", NewStretched("HateBotPlace", place->get_gameObject())->get_gameObject(), 0.0f, "Boss");
    AddSettingPictures(editHateBot, "BossType",
                       {Color(0.85f, 0.25f, 0.2f, 1.0f), Color(0.95f, 0.55f, 0.15f, 1.0f),
                        Color(0.9f, 0.85f, 0.2f, 1.0f), Color(0.3f, 0.8f, 0.4f, 1.0f), Color(0.3f, 0.55f, 0.95f, 1.0f),
                        Color(0.7f, 0.4f, 0.9f, 1.0f)});
    Button* editText = editButton("EditText", place->get_gameObject(), 0.0f, "Text");
    // The order is tied to the field assignments below, which pick by index: 4 is the critter, 5
    // the text and 6 the boss, although the boss button is made before the text button.
    Button* editButtons[] = {editColor, editRotation, editLink, editToggle, editCritter, editText, editHateBot};
    edit->get_gameObject()->SetActive(false);

    RectTransform* trashRect = NewRect("Trash", root, Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(-144.0f, 16.0f),
                                       Vector2(-16.0f, 144.0f));
    Image* trash = AddImage(trashRect, Color(1.0f, 1.0f, 1.0f, 0.25f));
    // The rectangle is 128 pixels square and the scale brings it to 96. The image's alpha of 0.25
    // equals that of TrashDisabled, so the first look is that of the disabled state.
    trashRect->set_localScale(VorlaEngine::Vector3(0.75f, 0.75f, 0.75f));

    // Two tooltip lines, a shadow under the text, always set together.
    auto* tips = reinterpret_cast<Managed::ArrayOf<Text*>*>(Managed::NewArray(Managed::ClassOf<Text>(), 2));
    // Index 0 is the shadow, made first so that the text at index 1 is drawn over it.
    const Color tipColors[] = {Color(0.0f, 0.0f, 0.0f, 0.8f), white};
    for (int32_t i = 0; i < 2; ++i)
    {
        // The shadow lies 3 pixels to the right and 3 down: its rectangle runs from (-477, -183)
        // to (483, -131), the text's from (-480, -180) to (480, -128).
        const float shift = i == 0 ? 3.0f : 0.0f;
        RectTransform* tipRect =
            NewRect(i == 0 ? "TooltipShadow" : "Tooltip", root, Vector2(0.5f, 1.0f), Vector2(0.5f, 1.0f),
                    Vector2(-480.0f + shift, -180.0f - shift), Vector2(480.0f + shift, -128.0f - shift));
        (*tips)[i] = AddLabel(tipRect, font, 32, VorlaEngine::TextAnchor::MiddleCenter, tipColors[i]);
        (*tips)[i]->set_enabled(false);
    }

    // The link line and the link-target marker, copied by link mode; their holder keeps them out of
    // the scene.
    GameObject* templates =
        NewRect("Link Templates", nullptr, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f))->get_gameObject();
    // Only the holder is off; the templates below it stay active in themselves. A copy made
    // outside the holder is therefore active at once and needs no activation.
    templates->SetActive(false);
    auto* linkTemplate = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(linkTemplate, Managed::NewString("LinkTemplate"));
    linkTemplate->get_transform()->SetParent(templates->get_transform(), false);
    if (auto* line = linkTemplate->AddComponent<VorlaEngine::LineRenderer>())
    {
        line->SetVertexCount(2);
        line->SetWidth(4.0f, 4.0f);
    }
    linkTemplate->AddComponent<LinkIndicator>();
    auto* markerTemplate = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(markerTemplate, Managed::NewString("LinkIndicatorTemplate"));
    markerTemplate->get_transform()->SetParent(templates->get_transform(), false);
    markerTemplate->AddComponent<VorlaEngine::SpriteRenderer>();

    auto* editor = root->AddComponent<LevelEditor2>();
    if (editor == nullptr)
    {
        return nullptr;
    }
    editor->LinkTemplate = linkTemplate;
    editor->LinkIndicatorTemplate = markerTemplate;
    editor->Canvas = canvas;
    editor->ToolbarPanel = toolbar->get_gameObject();
    // The toolbar is dragged by its handle through the editor and by the rest of it through its own
    // drag; either way it stays on the canvas, and a moved drag tells the editor.
    if (auto* drag = toolbar->get_gameObject()->AddComponent<DragPanel>())
    {
        drag->TargetBehaviour = editor;
        drag->TargetRoutine = Managed::NewString("ResolveDrag");
        editor->ToolbarDragPanel = drag;
    }
    editor->ObjectPanel = palette->get_gameObject();
    editor->ObjectText = hover;
    editor->EditPanel = edit;
    editor->EditColor = editButtons[0];
    editor->EditRotation = editButtons[1];
    editor->EditLink = editButtons[2];
    editor->EditToggle = editButtons[3];
    editor->EditCritter = editButtons[4];
    editor->EditText = editButtons[5];
    editor->EditHateBot = editButtons[6];
    editor->ActiveImage = activeImage;
    editor->Trash = trash;
    editor->TrashEnabled = white;
    editor->TrashDisabled = Color(1.0f, 1.0f, 1.0f, 0.25f);
    editor->Tooltips = tips;
    editor->DefaultButton = paletteButton;
    editor->LetterboxTop = top;
    editor->LetterboxBottom = bottom;
    editor->rtPermissible = permissible;

    AddBoolCall(TriggerOf(handle->get_gameObject(), Trigger::PointerDown), editor, "DragToolbar", true);
    AddBoolCall(TriggerOf(handle->get_gameObject(), Trigger::PointerUp), editor, "DragToolbar", false);
    AddVoidCall(TriggerOf(active->get_gameObject(), Trigger::PointerDown), editor, "StartDragObject");
    // The pointer also leaves the picture when no press came before it, so ConfirmDragObject has
    // to expect an exit without a StartDragObject.
    AddVoidCall(TriggerOf(active->get_gameObject(), Trigger::PointerExit), editor, "ConfirmDragObject");
    AddBoolCall(objects->get_onClick(), palette->get_gameObject(), "SetActive", true);
    AddBoolCall(style->get_onClick(), editor, "ChangeBackground", true);
    AddBoolCall(commands[0]->get_onClick(), editor, "Save", true);
    AddVoidCall(commands[1]->get_onClick(), editor, "Play");
    AddVoidCall(commands[2]->get_onClick(), editor, "Quit");
    // The template's own button as the constant: each palette copy calls with itself.
    AddObjectCall(paletteButton->get_onClick(), editor, "ButtonClick", paletteButton, Managed::ClassOf<Button>());
    AddObjectCall(TriggerOf(templateRect->get_gameObject(), Trigger::PointerEnter), editor, "ObjectTextSet",
                  paletteButton, Managed::ClassOf<Button>());
    AddVoidCall(TriggerOf(templateRect->get_gameObject(), Trigger::PointerExit), editor, "ObjectTextClear");
    const auto command = [&](Button* b, const char* text)
    {
        AddStoredCall(b->get_onClick(), editor, "EditObject", VorlaEngine::Events::PersistentListenerMode::String)
            ->m_StringArgument = Managed::NewString(text);
    };
    command(editColor, EditorNames::kColorCommand);
    command(editRotation, EditorNames::kRotateCommand);
    command(editLink, EditorNames::kLinkCommand);
    // Toggle, critter and boss send the same command; the string does not say which button was
    // pressed, so EditObject has to tell that from the editor's own state.
    command(editToggle, EditorNames::kToggleCommand);
    command(editCritter, EditorNames::kToggleCommand);
    command(editHateBot, EditorNames::kToggleCommand);
    AddVoidCall(editText->get_onClick(), editor, "StartEditText");
    // A press on the panel's buttons is theirs: it neither picks on the level nor closes the panel
    // before the button's release.
    for (Button* b : editButtons)
    {
        AddVoidCall(TriggerOf(b->get_gameObject(), Trigger::PointerDown), editor, "ResolveButtonPress");
    }
    AddVoidCall(TriggerOf(trashRect->get_gameObject(), Trigger::PointerEnter), editor, "StartDelete");
    AddVoidCall(TriggerOf(trashRect->get_gameObject(), Trigger::PointerExit), editor, "CancelDelete");

    // The editor runs only while its canvas shows; the switch turns it on and off with the canvas.
    editor->set_enabled(false);
    if (auto* restart = root->AddComponent<RestartLevelEditor>())
    {
        restart->EditorCanvas = canvas;
    }
    // In this order the editor's object wakes behind a hidden canvas. The component was disabled
    // first, so waking sets it up but its start and updates wait until it is enabled.
    canvas->set_enabled(false);
    root->SetActive(true);
    return editor;
}

// `editor` may be null: the list is still built, and only the link back from the editor is left
// out. Returns null, with the object off, when CreateLevels cannot be added.
CreateLevels* BuildCreateLevelsCanvas(VorlaEngine::Font* font, LevelEditor2* editor)
{
    using VorlaEngine::UI::Button;
    constexpr float kOffsetHeight = 120.0f;
    constexpr float kEntryHeight = 72.0f;
    const Color button(0.25f, 0.3f, 0.4f, 0.95f);
    const ScrollScreen screen = NewScrollScreen("CreateLevelsCanvas", "Content", kOffsetHeight);
    VorlaEngine::Canvas* canvas = screen.canvas;
    GameObject* root = canvas->get_gameObject();
    RectTransform* content = screen.content;
    RectTransform* offset = screen.offset;
    // The caption serves as the name too. At 220 wide, lefts of 40, 280 and 520 leave gaps of 20,
    // and the insets of 24 give a height of 72 in the 120 pixel header.
    const auto command = [&](const char* name, float left)
    {
        return AddButton(NewRect(name, offset->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f),
                                 Vector2(left, 24.0f), Vector2(left + 220.0f, -24.0f)),
                         font, button, name);
    };
    Button* newLevel = command("New level", 40.0f);
    Button* open = command("Open", 280.0f);
    Button* remove = command("Delete", 520.0f);

    // An entry: its button, an icon place, and the name holder whose first child is the name text.
    RectTransform* entry =
        NewRect("LevelEntryTemplate", content->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                Vector2(40.0f, -kOffsetHeight - kEntryHeight), Vector2(-40.0f, -kOffsetHeight));
    Button* entryButton =
        AddButton(NewStretched("Button", entry->get_gameObject()), font, Color(0.8f, 0.8f, 0.82f, 1.0f), nullptr);
    NewRect("Icon", entry->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(-64.0f, 0.0f),
            Vector2(0.0f, 0.0f));
    RectTransform* nameHolder = NewStretched("Name", entry->get_gameObject());
    Text* name = AddLabel(NewRect("Text", nameHolder->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                  Vector2(24.0f, 0.0f), Vector2(0.0f, 0.0f)),
                          font, 32, VorlaEngine::TextAnchor::MiddleLeft, Color(0.2f, 0.2f, 0.2f, 1.0f));
    // The workshop mark, shown for published levels while the desktop game service runs; it opens
    // the level's workshop page.
    RectTransform* markRect = NewRect("Workshop", nameHolder->get_gameObject(), Vector2(1.0f, 0.0f),
                                      Vector2(1.0f, 1.0f), Vector2(-128.0f, 8.0f), Vector2(-72.0f, -8.0f));
    // A second button within the entry: it is drawn above the entry's own and takes the press in
    // its place, so opening the page does not also choose the level.
    Button* mark = AddButton(markRect, font, Color(0.3f, 0.55f, 0.85f, 1.0f), nullptr);
    markRect->get_gameObject()->SetActive(false);

    auto* create = root->AddComponent<CreateLevels>();
    if (create == nullptr)
    {
        return nullptr;
    }
    create->Editor = editor;
    create->DisableScrolling = screen.limiter;
    create->ScrollRect = content;
    create->LevelEntryTemplate = entry;
    create->OffsetRect = offset;
    auto* buttons = reinterpret_cast<Managed::ArrayOf<Button*>*>(Managed::NewArray(Managed::ClassOf<Button>(), 2));
    (*buttons)[0] = open;
    (*buttons)[1] = remove;
    create->EditAndDeleteButtons = buttons;
    // Light enough for the entry's dark name text.
    create->SelectedButtonColor = Color(0.55f, 0.72f, 0.95f, 1.0f);
    create->UnselectedButtonColor = Color(0.8f, 0.8f, 0.82f, 1.0f);
    AddVoidCall(newLevel->get_onClick(), create, "StartCapturingText");
    AddVoidCall(open->get_onClick(), create, "LoadChosenLevel");
    AddVoidCall(remove->get_onClick(), create, "DeleteLevel");
    // The template's own parts as the constants: each entry calls with its own.
    AddObjectCall(entryButton->get_onClick(), create, "SetLoadLevelName", name, Managed::ClassOf<Text>());
    // A second call on the same click, run after the first: the level's name is passed before its
    // button is marked.
    AddObjectCall(entryButton->get_onClick(), create, "SetActiveLevelButton", entryButton, Managed::ClassOf<Button>());
    AddObjectCall(mark->get_onClick(), create, "OpenWorkshopLink", name, Managed::ClassOf<Text>());
    entry->get_gameObject()->SetActive(false);
    if (editor != nullptr)
    {
        editor->CreateMenu = create;
    }
    canvas->set_enabled(false);
    root->SetActive(true);
    return create;
}

// Builds the list with its template entry left active and showing the text for an empty list.
// Returns null, with the object off, when CustomLevels cannot be added.
CustomLevels* BuildCustomLevelsCanvas(VorlaEngine::Font* font)
{
    using VorlaEngine::UI::Button;
    constexpr float kOffsetHeight = 120.0f;
    constexpr float kEntryHeight = 72.0f;
    const ScrollScreen screen = NewScrollScreen("CustomLevelsCanvas", "ScrollPanel", kOffsetHeight);
    VorlaEngine::Canvas* canvas = screen.canvas;
    GameObject* root = canvas->get_gameObject();
    RectTransform* panel = screen.content;
    RectTransform* offset = screen.offset;
    AddLabel(NewStretched("Title", offset->get_gameObject()), font, 48, VorlaEngine::TextAnchor::MiddleCenter,
             Color(1.0f, 1.0f, 1.0f, 1.0f), "Custom levels");
    // Starts with no height, both edges 120 pixels below the column's top, directly under the
    // header; with the pivot at the top it grows downwards as rows are added.
    RectTransform* levels = NewRect("LevelsPanel", panel->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                    Vector2(40.0f, -kOffsetHeight), Vector2(-40.0f, -kOffsetHeight));
    levels->set_pivot(Vector2(0.5f, 1.0f));
    if (auto* layout = levels->get_gameObject()->AddComponent<VorlaEngine::UI::VerticalLayoutGroup>())
    {
        layout->set_childForceExpandHeight(false);
        layout->set_childForceExpandWidth(true);
    }

    // An entry: its button on the root, the picture place, the name, the date place, the workshop
    // mark and the workshop copy's delete button.
    RectTransform* entry = NewRect("Template", levels->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                   Vector2(0.0f, -kEntryHeight), Vector2(0.0f, 0.0f));
    // The button sits on the entry's own rectangle, so the entry passed to LoadLevel and the
    // button's object are the same. AddCustomLevelStart relies on this when it asks the template
    // for its Button.
    Button* start = AddButton(entry, font, Color(0.8f, 0.8f, 0.82f, 1.0f), nullptr);
    if (auto* element = entry->get_gameObject()->AddComponent<VorlaEngine::UI::LayoutElement>())
    {
        element->set_preferredHeight(kEntryHeight);
        element->set_minHeight(kEntryHeight);
    }
    NewRect("Picture", entry->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(0.0f, 0.0f),
            Vector2(72.0f, 0.0f));
    // Counted from the right edge, the row is divided in pixels: delete at 64 to 8, the workshop
    // mark at 128 to 72, the date at 200 to 136. The name's rectangle stops at 200 and so stays
    // clear of them.
    Text* name = AddLabel(NewRect("Name", entry->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                  Vector2(96.0f, 0.0f), Vector2(-200.0f, 0.0f)),
                          font, 32, VorlaEngine::TextAnchor::MiddleLeft, Color(0.2f, 0.2f, 0.2f, 1.0f),
                          FrontNames::kNoCustomLevelsText);
    // The template stays shown while the list is empty: it starts nothing (each copy's button is
    // made interactable when the list is built).
    if (start != nullptr)
    {
        start->set_interactable(false);
        // The switched-off row stays light, so its dark text reads.
        VorlaEngine::UI::ColorBlock colours = start->get_colors();
        // The block is held here as a local value; the new colour reaches the button only through
        // set_colors. The tint multiplies the image colour, so 0.9 over 0.8 shows as 0.72.
        colours.set_disabledColor(Color(0.9f, 0.9f, 0.9f, 1.0f));
        start->set_colors(colours);
    }
    NewRect("Date", entry->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(-200.0f, 0.0f),
            Vector2(-136.0f, 0.0f));
    RectTransform* mark = NewRect("Workshop", entry->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                  Vector2(-128.0f, 8.0f), Vector2(-72.0f, -8.0f));
    // The workshop mark opens the level's workshop page while the desktop game service runs.
    Button* markButton = AddButton(mark, font, Color(0.3f, 0.55f, 0.85f, 1.0f), nullptr);
    mark->get_gameObject()->SetActive(false);
    Button* remove = AddButton(NewRect("Delete", entry->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                       Vector2(-64.0f, 8.0f), Vector2(-8.0f, -8.0f)),
                               font, Color(0.7f, 0.25f, 0.25f, 1.0f), "X");
    // The mark and this button start off and are copied that way, so they appear only in rows
    // where they are switched on.
    remove->get_gameObject()->SetActive(false);

    auto* browser = root->AddComponent<CustomLevels>();
    if (browser == nullptr)
    {
        return nullptr;
    }
    browser->Template = entry;
    browser->OffsetRect = offset;
    browser->ScrollPanel = panel;
    browser->LevelsPanel = levels;
    // The template's own parts as the constants: each entry calls with its own.
    AddObjectCall(start->get_onClick(), browser, "LoadLevel", entry, Managed::ClassOf<RectTransform>());
    AddObjectCall(remove->get_onClick(), browser, "SetDeleteLevelName", name, Managed::ClassOf<Text>());
    // Runs after SetDeleteLevelName on the same click. DeleteWorkshopLevel is called without an
    // argument, so the name has to be stored first; the order of these two calls must stay.
    AddVoidCall(remove->get_onClick(), browser, "DeleteWorkshopLevel");
    AddObjectCall(markButton->get_onClick(), browser, "OpenWorkshopLink", name, Managed::ClassOf<Text>());
    canvas->set_enabled(false);
    root->SetActive(true);
    return browser;
}

// Extends the template's click with what starting a level needs around it. Stored calls run in the
// order they were added, so LoadLevel, wired when the screen was built, comes first, then
// SetPrevCanvas, the load screen and Fling. It has to run before rows are copied, since a copy
// takes the calls the template has at that moment.
void AddCustomLevelStart(CustomLevels* browser, LevelLoader* loader, CamTransition* transition,
                         VorlaEngine::Canvas* loadScreen)
{
    if (browser == nullptr || !VorlaEngine::Object::op_Implicit(browser->Template))
    {
        return;
    }
    auto* start = browser->Template->GetComponent<VorlaEngine::UI::Button>();
    auto* canvas = browser->GetComponent<VorlaEngine::Canvas>();
    if (start == nullptr || canvas == nullptr)
    {
        return;
    }
    if (loader != nullptr)
    {
        AddObjectCall(start->get_onClick(), loader, "SetPrevCanvas", canvas, Managed::ClassOf<VorlaEngine::Canvas>());
    }
    if (loadScreen != nullptr)
    {
        AddBoolCall(start->get_onClick(), loadScreen, "set_enabled", true);
    }
    if (transition != nullptr)
    {
        AddObjectCall(start->get_onClick(), transition, "Fling", canvas, Managed::ClassOf<VorlaEngine::Canvas>());
    }
}

// Adds the way in and the way out for either screen. A null screen gets neither, and the other is
// wired as usual; `mainMenu` must not be null. Call it once, after the screens are built, as a
// second call would add a second set of buttons.
void AddCustomLevelEntries(VorlaEngine::Canvas* mainMenu, VorlaEngine::Font* font, CreateLevels* createLevels,
                           CustomLevels* customLevels)
{
    using VorlaEngine::UI::Button;
    const Color button(0.25f, 0.3f, 0.4f, 0.95f);
    GameObject* menu = mainMenu->get_gameObject();
    // The pointer reaches the entries through the canvas's raycaster.
    if (menu->GetComponent<VorlaEngine::UI::GraphicRaycaster>() == nullptr)
    {
        menu->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    }
    // `y` is the button's centre from the middle of the menu: -20 spans -56 to 16 and -120 spans
    // -156 to -84, so the two entries lie 28 pixels apart.
    const auto entry = [&](const char* caption, float y)
    {
        // At the left of the menu's column of buttons, above the news line.
        Button* b = AddButton(NewRect(caption, menu, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                      Vector2(-620.0f, y - 36.0f), Vector2(-300.0f, y + 36.0f)),
                              font, button, caption);
        // Hiding the menu is the first call; the caller adds the calls that open the screen after
        // it, so they run second on the same click.
        AddBoolCall(b->get_onClick(), mainMenu, "set_enabled", false);
        return b;
    };
    // Each screen's Back, at the right of its header row, and Escape, lead back to the main menu.
    const auto back = [&](VorlaEngine::MonoBehaviour* screen, RectTransform* header)
    {
        // The canvas sits on the screen's own object. Without a canvas or a live header neither
        // Back nor Escape is set up.
        auto* canvas = screen->GetComponent<VorlaEngine::Canvas>();
        if (canvas == nullptr || !VorlaEngine::Object::op_Implicit(header))
        {
            return;
        }
        Button* b = AddButton(NewRect("Back", header->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                      Vector2(-220.0f, 24.0f), Vector2(-40.0f, -24.0f)),
                              font, button, "Back");
        // Back does the reverse of opening: this screen's canvas off, the menu's on. Only the
        // canvases change; the objects stay on, so the screen's components keep their state.
        AddBoolCall(b->get_onClick(), canvas, "set_enabled", false);
        AddBoolCall(b->get_onClick(), mainMenu, "set_enabled", true);
        if (auto* escape = screen->get_gameObject()->AddComponent<BackOnEscape>())
        {
            escape->Back = b;
        }
    };
    if (createLevels != nullptr)
    {
        AddVoidCall(entry("Level editor", -20.0f)->get_onClick(), createLevels, "Activate");
        back(createLevels, createLevels->OffsetRect);
    }
    if (customLevels != nullptr)
    {
        Button* b = entry("Custom levels", -120.0f);
        AddBoolCall(b->get_onClick(), customLevels->GetComponent<VorlaEngine::Canvas>(), "set_enabled", true);
        // The list is refreshed on each opening, after the canvas is on, so that it is not left as
        // it was at the last visit.
        AddVoidCall(b->get_onClick(), customLevels, "Refresh");
        back(customLevels, customLevels->OffsetRect);
    }
}
} // namespace Game::Scene
