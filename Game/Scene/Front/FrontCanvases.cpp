#include "Game/Scene/Front/FrontCanvases.h"

#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/SocialManager.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Game/Scene/Services/TwitterAPI.h"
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

namespace
{
// Makes a click of `button` call the parameterless method `name` of `target`.
void AddClickCall(VorlaEngine::UI::Button* button, Managed::Object* target, Managed::Class* klass,
                  std::string_view name)
{
    using Action = VorlaEngine::Events::VorlaAction<>;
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

void EnsureRaycaster(VorlaEngine::Canvas* canvas)
{
    GameObject* object = canvas->get_gameObject();
    if (object->GetComponent<VorlaEngine::UI::GraphicRaycaster>() == nullptr)
    {
        object->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    }
}
} // namespace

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
    VorlaEngine::Canvas* canvas = NewOverlayCanvas(FrontNames::kCreditsCanvas);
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
    panel->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, -kWidth, kWidth);
    AddImage(panel, Color(0.08f, 0.12f, 0.22f, 0.92f));
    const Vector2 margin(18.0f, 10.0f);
    RectTransform* textRect = NewRect(FrontNames::kNewsText, panel->get_gameObject(), Vector2(0.0f, 0.0f),
                                      Vector2(1.0f, 1.0f), margin, Vector2(-margin.x, -margin.y));
    Text* text = AddLabel(textRect, font, 22, VorlaEngine::TextAnchor::MiddleLeft, Color(1.0f, 1.0f, 1.0f, 1.0f));
    if (text != nullptr)
    {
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
    VorlaEngine::UI::Button* rate = NewCaptionButton(FrontNames::kRateButton, dialog, Vector2(150.0f, 140.0f), size,
                                                     FrontNames::kRateCaption, font);
    AddClickCall(rate, manager->AsObject(), Managed::ClassOf<SocialManager>(), "RateGame");
    AddClickCall(rate, box->AsObject(), Managed::ClassOf<DialogBox>(), "Close");
    VorlaEngine::UI::Button* later = NewCaptionButton(FrontNames::kLaterButton, dialog, Vector2(-150.0f, 140.0f), size,
                                                      FrontNames::kLaterCaption, font);
    AddClickCall(later, box->AsObject(), Managed::ClassOf<DialogBox>(), "Close");
}
} // namespace Game::Scene
