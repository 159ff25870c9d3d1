#include "Game/Scene/Front/FrontCanvases.h"

#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/OpenSaveFileBox.h"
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
#include "ScriptAPI/UI/Mask.h"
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
    AddImage(panel, Color(0.16f, 0.26f, 0.46f, 0.95f));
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

namespace
{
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
    RectTransform* barRect = NewRect("Scrollbar", area->get_gameObject(), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f),
                                     Vector2(-20.0f, 0.0f), Vector2(0.0f, 0.0f));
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
    WindowList drives = NewWindowList("Drives", root, Vector2(0.0f, 0.15f), Vector2(0.25f, 0.83f));
    WindowList files = NewWindowList("Files", root, Vector2(0.25f, 0.15f), Vector2(1.0f, 0.83f));
    box->DirectoryScrollRect = drives.scroll;
    box->DirectoryVertLayout = drives.column;
    box->FilesScrollRect = files.scroll;
    box->FilesVertLayout = files.column;
    VorlaEngine::UI::InputField* nameField =
        WindowField("NameField", root, Vector2(16.0f, -kHeight + 16.0f), Vector2(-300.0f, -kHeight + 56.0f), font);
    auto* inputs = reinterpret_cast<Managed::ArrayOf<VorlaEngine::UI::InputField*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::UI::InputField>(), 2));
    (*inputs)[0] = pathField;
    (*inputs)[1] = nameField;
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
} // namespace Game::Scene
