#include "Game/Scene/Front/FrontCanvases.h"

#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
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

namespace FrontWidgets
{
RectTransform* NewRect(const char* name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin,
                       Vector2 offsetMax)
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
               const Color& color, const char* text)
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

VorlaEngine::Canvas* NewOverlayCanvas(const char* name)
{
    RectTransform* rect = NewRect(name, nullptr, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    GameObject* object = rect->get_gameObject();
    auto* canvas = object->AddComponent<VorlaEngine::Canvas>();
    canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceOverlay);
    object->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    return canvas;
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
} // namespace FrontWidgets

using namespace FrontWidgets;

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
} // namespace Game::Scene
