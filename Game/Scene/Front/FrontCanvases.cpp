#include "Game/Scene/Front/FrontCanvases.h"

#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/OptionsNavigation.h"
#include "Game/Scene/Front/TextEntry.h"
#include "Game/Scene/Services/Options2.h"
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
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"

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
    options->cbCritterArt = BuildComboBox(root, font, Vector2(243.0f, -220.0f), Vector2(486.0f, 48.0f));
    if (options->cbCritterArt != nullptr)
    {
        options->cbCritterArt->get_gameObject()->SetActive(true);
    }
    AddClick(OptionsButton(root, font, "Test effects", 0.08f, 0.34f), options, "TestSFX");
    AddClick(OptionsButton(root, font, "Test voice", 0.37f, 0.63f), options, "TestVoice");
    AddClick(OptionsButton(root, font, "Back", 0.66f, 0.92f), navigation, "Back");
    canvas->set_enabled(false);
    root->SetActive(true);
    return navigation;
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
