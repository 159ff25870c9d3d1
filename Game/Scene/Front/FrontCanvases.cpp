#include "Game/Scene/Front/FrontCanvases.h"

#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/CreateLevels.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/CustomLevels.h"
#include "Game/Scene/Front/RestartLevelEditor.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Game/Scene/Play/LinkIndicator.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/SystemReflection.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Layout/GridLayoutGroup.h"
#include "ScriptAPI/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptAPI/UI/Layout/LayoutElement.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Text.h"

#include <string_view>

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
// A rect object under `parent` spanning the anchors' box grown by `offsetMin` and `offsetMax`.
RectTransform* NewRect(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                       Vector2 offsetMin = Vector2(0.0f, 0.0f), Vector2 offsetMax = Vector2(0.0f, 0.0f))
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    object->AddComponent<RectTransform>();
    auto* rect = static_cast<RectTransform*>(object->get_transform());
    if (parent != nullptr)
    {
        rect->SetParent(parent->get_transform(), false);
    }
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
    rect->set_offsetMin(offsetMin);
    rect->set_offsetMax(offsetMax);
    return rect;
}

RectTransform* NewStretched(const char* name, GameObject* parent)
{
    return NewRect(name, parent, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
}

Image* AddImage(RectTransform* rect, const Color& color)
{
    Image* image = rect->get_gameObject()->AddComponent<Image>();
    if (image != nullptr)
    {
        image->set_color(color);
    }
    return image;
}

Text* AddLabel(RectTransform* rect, VorlaEngine::Font* font, int32_t size, VorlaEngine::TextAnchor anchor,
               const Color& color, const char* text = "")
{
    Text* label = rect->get_gameObject()->AddComponent<Text>();
    if (label == nullptr)
    {
        return nullptr;
    }
    if (font != nullptr)
    {
        label->set_font(font);
    }
    label->set_fontSize(size);
    label->set_alignment(anchor);
    label->set_color(color);
    label->set_text(Managed::NewString(text));
    return label;
}

// Overlay canvases draw in the order they were made, later ones over earlier ones.
VorlaEngine::Canvas* NewOverlayCanvas(const char* name)
{
    RectTransform* rect = NewRect(name, nullptr, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    GameObject* object = rect->get_gameObject();
    auto* canvas = object->AddComponent<VorlaEngine::Canvas>();
    canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceOverlay);
    object->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    return canvas;
}

// A stored listener of `event`: `method` on `target`, called as `mode` says. Returns its argument
// cache for the constant.
VorlaEngine::Events::ArgumentCache* AddStoredCall(VorlaEngine::Events::VorlaEventBase* event,
                                                  VorlaEngine::Object* target, const char* method,
                                                  VorlaEngine::Events::PersistentListenerMode mode)
{
    using VorlaEngine::Events::PersistentCall;
    auto* call = reinterpret_cast<PersistentCall*>(Managed::NewObject(Managed::ClassOf<PersistentCall>()));
    PersistentCall::Construct(call);
    call->m_Target = target;
    call->m_MethodName = Managed::NewString(method);
    call->m_Mode = mode;
    event->m_PersistentCalls->m_Calls->Add(call);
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
    AddStoredCall(event, target, method, VorlaEngine::Events::PersistentListenerMode::Bool)->m_BoolArgument = value;
}

// A listener with an object constant of `argument`'s class.
void AddObjectCall(VorlaEngine::Events::VorlaEventBase* event, VorlaEngine::Object* target, const char* method,
                   VorlaEngine::Object* argument, Managed::Class* argumentClass)
{
    VorlaEngine::Events::ArgumentCache* cache =
        AddStoredCall(event, target, method, VorlaEngine::Events::PersistentListenerMode::Object);
    cache->m_ObjectArgument = argument;
    cache->m_ObjectArgumentAssemblyTypeName = Managed::NewString(Managed::GetAssemblyQualifiedName(argumentClass));
}

// The event of one pointer trigger kind on the object, made with the object's trigger when needed.
VorlaEngine::Events::VorlaEventBase* TriggerOf(GameObject* object, VorlaEngine::EventSystems::EventTriggerType kind)
{
    using VorlaEngine::EventSystems::EventTrigger;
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
    if (caption != nullptr)
    {
        AddLabel(NewStretched("Text", rect->get_gameObject()), font, 22, VorlaEngine::TextAnchor::MiddleCenter,
                 Color(1.0f, 1.0f, 1.0f, 1.0f), caption);
    }
    return button;
}

const Managed::Method* MethodNamed(Managed::Class* klass, std::string_view name)
{
    for (const Managed::Method* method : klass->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}
} // namespace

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

    RectTransform* dropdown = NewStretched("Dropdown", graphics->get_gameObject());
    AddImage(dropdown, Color(1.0f, 1.0f, 1.0f, 1.0f));
    RectTransform* column = NewRect("VertArea", dropdown->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    column->set_pivot(Vector2(0.5f, 1.0f));
    if (auto* layout = column->get_gameObject()->AddComponent<VorlaEngine::UI::VerticalLayoutGroup>())
    {
        layout->set_childForceExpandHeight(false);
        layout->set_childForceExpandWidth(true);
    }
    RectTransform* barRect = NewRect("Scrollbar", dropdown->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                     Vector2(-size.y, 0.0f), Vector2(0.0f, 0.0f));
    AddImage(barRect, Color(0.8f, 0.8f, 0.8f, 1.0f));
    RectTransform* handle = NewStretched("Handle", barRect->get_gameObject());
    Image* handleImage = AddImage(handle, Color(0.45f, 0.45f, 0.45f, 1.0f));
    auto* scrollbar = barRect->get_gameObject()->AddComponent<VorlaEngine::UI::Scrollbar>();
    if (scrollbar != nullptr)
    {
        scrollbar->set_handleRect(handle);
        scrollbar->set_targetGraphic(handleImage);
        scrollbar->set_direction(VorlaEngine::UI::Scrollbar::Direction::BottomToTop);
    }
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
        element->set_preferredHeight(size.y);
        element->set_minHeight(size.y);
    }
    RectTransform* labelRect = NewRect("Label", area->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                       Vector2(size.y * 0.25f, 0.0f), Vector2(0.0f, 0.0f));
    AddLabel(labelRect, font, int32_t(size.y * 0.6f), VorlaEngine::TextAnchor::MiddleLeft,
             Color(0.0f, 0.0f, 0.0f, 1.0f));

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

Credits* BuildCreditsCanvas(VorlaEngine::Font* font)
{
    constexpr float kLineHeight = 64.0f;
    VorlaEngine::Canvas* canvas = NewOverlayCanvas("CreditsCanvas");
    GameObject* root = canvas->get_gameObject();
    AddImage(NewStretched("Background", root), Color(0.04f, 0.04f, 0.06f, 1.0f));
    RectTransform* area = NewRect("ScrollArea", root, Vector2(0.1f, 0.0f), Vector2(0.9f, 1.0f));
    RectTransform* panel = NewRect("ScrollPanel", area->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    panel->set_pivot(Vector2(0.5f, 1.0f));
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
    NewRect("Icon", editToggle->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    AddImage(NewRect("Lamp", editToggle->get_gameObject(), Vector2(0.75f, 0.75f), Vector2(0.95f, 0.95f)),
             Color(0.0f, 0.0f, 0.0f, 1.0f));
    Button* editCritter = editButton("EditCritter", place->get_gameObject(), 0.0f, "Crit");
    AddImage(NewRect("Lamp", place->get_gameObject(), Vector2(0.8f, 0.8f), Vector2(0.95f, 0.95f)),
             Color(0.0f, 0.0f, 0.0f, 1.0f));
    Button* editHateBot = editButton("EditHateBot", place->get_gameObject(), 0.0f, "Boss");
    Button* editText = editButton("EditText", place->get_gameObject(), 0.0f, "Text");
    Button* editButtons[] = {editColor, editRotation, editLink, editToggle, editCritter, editText, editHateBot};
    edit->get_gameObject()->SetActive(false);

    RectTransform* trashRect = NewRect("Trash", root, Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(-144.0f, 16.0f),
                                       Vector2(-16.0f, 144.0f));
    Image* trash = AddImage(trashRect, Color(1.0f, 1.0f, 1.0f, 0.25f));
    trashRect->set_localScale(VorlaEngine::Vector3(0.75f, 0.75f, 0.75f));

    // Two tooltip lines, a shadow under the text, always set together.
    auto* tips = reinterpret_cast<Managed::ArrayOf<Text*>*>(Managed::NewArray(Managed::ClassOf<Text>(), 2));
    const Color tipColors[] = {Color(0.0f, 0.0f, 0.0f, 0.8f), white};
    for (int32_t i = 0; i < 2; ++i)
    {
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
    command(editToggle, EditorNames::kToggleCommand);
    command(editCritter, EditorNames::kToggleCommand);
    command(editHateBot, EditorNames::kToggleCommand);
    AddVoidCall(editText->get_onClick(), editor, "StartEditText");
    AddVoidCall(TriggerOf(trashRect->get_gameObject(), Trigger::PointerEnter), editor, "StartDelete");
    AddVoidCall(TriggerOf(trashRect->get_gameObject(), Trigger::PointerExit), editor, "CancelDelete");

    // The editor runs only while its canvas shows; the switch turns it on and off with the canvas.
    editor->set_enabled(false);
    if (auto* restart = root->AddComponent<RestartLevelEditor>())
    {
        restart->EditorCanvas = canvas;
    }
    canvas->set_enabled(false);
    root->SetActive(true);
    return editor;
}

CreateLevels* BuildCreateLevelsCanvas(VorlaEngine::Font* font, LevelEditor2* editor)
{
    using VorlaEngine::UI::Button;
    constexpr float kOffsetHeight = 120.0f;
    constexpr float kEntryHeight = 72.0f;
    const Color button(0.25f, 0.3f, 0.4f, 0.95f);
    VorlaEngine::Canvas* canvas = NewOverlayCanvas("CreateLevelsCanvas");
    GameObject* root = canvas->get_gameObject();
    root->SetActive(false);
    AddImage(NewStretched("Background", root), Color(0.1f, 0.12f, 0.16f, 1.0f));
    RectTransform* view = NewStretched("Scroll View", root);
    RectTransform* content = NewRect("Content", view->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                     Vector2(0.0f, -720.0f), Vector2(0.0f, 0.0f));
    content->set_pivot(Vector2(0.5f, 1.0f));
    if (auto* scroll = view->get_gameObject()->AddComponent<VorlaEngine::UI::ScrollRect>())
    {
        scroll->set_content(content);
        scroll->set_horizontal(false);
        scroll->set_vertical(true);
    }
    RectTransform* offset = NewRect("Offset", content->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                    Vector2(0.0f, -kOffsetHeight), Vector2(0.0f, 0.0f));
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

    auto* create = root->AddComponent<CreateLevels>();
    if (create == nullptr)
    {
        return nullptr;
    }
    create->Editor = editor;
    create->ScrollRect = content;
    create->LevelEntryTemplate = entry;
    create->OffsetRect = offset;
    auto* buttons = reinterpret_cast<Managed::ArrayOf<Button*>*>(Managed::NewArray(Managed::ClassOf<Button>(), 2));
    (*buttons)[0] = open;
    (*buttons)[1] = remove;
    create->EditAndDeleteButtons = buttons;
    create->SelectedButtonColor = Color(0.25f, 0.45f, 0.75f, 1.0f);
    create->UnselectedButtonColor = Color(0.8f, 0.8f, 0.82f, 1.0f);
    AddVoidCall(newLevel->get_onClick(), create, "StartCapturingText");
    AddVoidCall(open->get_onClick(), create, "LoadChosenLevel");
    AddVoidCall(remove->get_onClick(), create, "DeleteLevel");
    // The template's own parts as the constants: each entry calls with its own.
    AddObjectCall(entryButton->get_onClick(), create, "SetLoadLevelName", name, Managed::ClassOf<Text>());
    AddObjectCall(entryButton->get_onClick(), create, "SetActiveLevelButton", entryButton, Managed::ClassOf<Button>());
    entry->get_gameObject()->SetActive(false);
    if (editor != nullptr)
    {
        editor->CreateMenu = create;
    }
    canvas->set_enabled(false);
    root->SetActive(true);
    return create;
}

CustomLevels* BuildCustomLevelsCanvas(VorlaEngine::Font* font)
{
    using VorlaEngine::UI::Button;
    constexpr float kOffsetHeight = 120.0f;
    constexpr float kEntryHeight = 72.0f;
    VorlaEngine::Canvas* canvas = NewOverlayCanvas("CustomLevelsCanvas");
    GameObject* root = canvas->get_gameObject();
    root->SetActive(false);
    AddImage(NewStretched("Background", root), Color(0.1f, 0.12f, 0.16f, 1.0f));
    RectTransform* view = NewStretched("Scroll View", root);
    RectTransform* panel = NewRect("ScrollPanel", view->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                   Vector2(0.0f, -720.0f), Vector2(0.0f, 0.0f));
    panel->set_pivot(Vector2(0.5f, 1.0f));
    if (auto* scroll = view->get_gameObject()->AddComponent<VorlaEngine::UI::ScrollRect>())
    {
        scroll->set_content(panel);
        scroll->set_horizontal(false);
        scroll->set_vertical(true);
    }
    RectTransform* offset = NewRect("Offset", panel->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                    Vector2(0.0f, -kOffsetHeight), Vector2(0.0f, 0.0f));
    AddLabel(NewStretched("Title", offset->get_gameObject()), font, 48, VorlaEngine::TextAnchor::MiddleCenter,
             Color(1.0f, 1.0f, 1.0f, 1.0f), "Custom levels");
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
    Button* start = AddButton(entry, font, Color(0.8f, 0.8f, 0.82f, 1.0f), nullptr);
    if (auto* element = entry->get_gameObject()->AddComponent<VorlaEngine::UI::LayoutElement>())
    {
        element->set_preferredHeight(kEntryHeight);
        element->set_minHeight(kEntryHeight);
    }
    NewRect("Picture", entry->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(0.0f, 0.0f),
            Vector2(72.0f, 0.0f));
    Text* name = AddLabel(NewRect("Name", entry->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                  Vector2(96.0f, 0.0f), Vector2(-200.0f, 0.0f)),
                          font, 32, VorlaEngine::TextAnchor::MiddleLeft, Color(0.2f, 0.2f, 0.2f, 1.0f));
    NewRect("Date", entry->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(-200.0f, 0.0f),
            Vector2(-136.0f, 0.0f));
    RectTransform* mark = NewRect("Workshop", entry->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                  Vector2(-128.0f, 8.0f), Vector2(-72.0f, -8.0f));
    AddImage(mark, Color(0.3f, 0.55f, 0.85f, 1.0f));
    mark->get_gameObject()->SetActive(false);
    Button* remove = AddButton(NewRect("Delete", entry->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                       Vector2(-64.0f, 8.0f), Vector2(-8.0f, -8.0f)),
                               font, Color(0.7f, 0.25f, 0.25f, 1.0f), "X");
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
    AddVoidCall(remove->get_onClick(), browser, "DeleteWorkshopLevel");
    canvas->set_enabled(false);
    root->SetActive(true);
    return browser;
}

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
    const auto entry = [&](const char* caption, float y)
    {
        Button* b = AddButton(NewRect(caption, menu, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                                      Vector2(-160.0f, y - 36.0f), Vector2(160.0f, y + 36.0f)),
                              font, button, caption);
        AddBoolCall(b->get_onClick(), mainMenu, "set_enabled", false);
        return b;
    };
    if (createLevels != nullptr)
    {
        AddVoidCall(entry("Level editor", -120.0f)->get_onClick(), createLevels, "Activate");
    }
    if (customLevels != nullptr)
    {
        Button* b = entry("Custom levels", -220.0f);
        AddBoolCall(b->get_onClick(), customLevels->GetComponent<VorlaEngine::Canvas>(), "set_enabled", true);
        AddVoidCall(b->get_onClick(), customLevels, "Refresh");
    }
}
} // namespace Game::Scene
