/*
 * Builds the achievements screen in code: a scrolling list with its title, a row template, a Back
 * control, one object per achievement and a separate canvas for the pop-up.
 * BuildAchievementsScreen calls the other builders in turn and hands their parts to the
 * AchievementManager2 it puts on the screen's root. The root is switched off before those parts
 * are added and on again at the end, because components that wake read fields which must already
 * be set. kAchievementTable supplies each achievement's texts and rules, and the PrefabArtSource
 * supplies the sprite for its icon.
 */
#include "Game/Scene/Front/AchievementsCanvas.h"

#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/SceneShaders.h"
#include "Game/Scene/Front/Achievement2.h"
#include "Game/Scene/Front/AchievementManager2.h"
#include "Game/Scene/Front/AchievementTable.h"
#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/FrontCanvases.h"
#include "Game/Scene/Front/ScenePrefabs.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"

namespace Game::Scene
{
namespace
{

using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::RectTransform;
using VorlaEngine::TextAnchor;
using VorlaEngine::Vector2;
using VorlaEngine::UI::Image;
using VorlaEngine::UI::Text;

// Used for both the visible title and RefHeightPanel, so the strip the title covers and the space
// measured above the first row stay equal.
constexpr float kTitleHeight = 120.0f;
// The icon's side and the left edge of the texts derive from this height, so changing it resizes
// the icon and moves the texts as well.
constexpr float kRowHeight = 132.0f;
constexpr float kIconInset = 18.0f;
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kPale(0.78f, 0.8f, 0.86f, 1.0f);

// Left-aligned text filling `rect`, wrapping inside it.
Text* AddLine(RectTransform* rect, VorlaEngine::Font* font, int32_t size, const Color& color)
{
    // A null from AddLabel is passed on, so callers must test the result before they use it.
    Text* text = AddLabel(rect, font, size, TextAnchor::MiddleLeft, color);
    if (text != nullptr)
    {
        // Wrapping limits the width only. Lines that do not fit the height run past the rectangle
        // instead of being cut off.
        text->set_horizontalOverflow(VorlaEngine::HorizontalWrapMode::Wrap);
        text->set_verticalOverflow(VorlaEngine::VerticalWrapMode::Overflow);
    }
    return text;
}

// The material the rows' pictures share while their achievements are open: grey until colourised.
VorlaEngine::Material* GreyMaterial()
{
    // Without the shader there is no material to make; the null tells BuildRowTemplate to leave
    // the pictures with the material they already have.
    VorlaEngine::Shader* shader = MakeSceneShader(EffectNames::kUIGreyShader);
    if (shader == nullptr)
    {
        return nullptr;
    }
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, shader);
    return material;
}

// The row every achievement's row is copied from: the icon, the two text layouts (name over text in
// the upper part with the progress below, or name over text filling the row), the progress text and
// its slider.
GameObject* BuildRowTemplate(GameObject* parent, VorlaEngine::Font* font)
{
    // Anchored to the parent's top edge across its full width, with the lower offset at -132, so
    // the row is a strip 132 high hanging from the top.
    RectTransform* row = NewRect("AchievementTemplate", parent, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                 Vector2(0.0f, -kRowHeight), Vector2(0.0f, 0.0f));
    GameObject* rowObject = row->get_gameObject();
    // The picture stops 6 short of the row at the top and bottom, leaving a band 120 high in a row
    // of 132, so stacked rows show a gap.
    Image* back = AddImage(
        NewRect("Back", rowObject, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(0.0f, 6.0f), Vector2(0.0f, -6.0f)),
        Color(0.16f, 0.17f, 0.22f, 0.95f));
    // 132 - 2 * 18 gives a square of 96. Anchored at the row's left middle, it runs from 18 to 114
    // across and from -48 to 48 in height.
    const float iconSide = kRowHeight - 2.0f * kIconInset;
    Image* icon =
        AddImage(NewRect("Icon", rowObject, Vector2(0.0f, 0.5f), Vector2(0.0f, 0.5f),
                         Vector2(kIconInset, -iconSide / 2.0f), Vector2(kIconInset + iconSide, iconSide / 2.0f)),
                 kWhite);
    if (icon != nullptr)
    {
        icon->set_preserveAspect(true);
    }
    // 2 * 18 + 96 = 132, which puts the texts 18 to the right of the icon's edge at 114.
    const float left = 2.0f * kIconInset + iconSide;

    // This layout takes the upper 65% of the row, because the progress display occupies the lower
    // 35%. The large layout below takes the full height and overlaps both.
    RectTransform* small = NewRect("InfoSmall", rowObject, Vector2(0.0f, 0.35f), Vector2(0.72f, 1.0f),
                                   Vector2(left, 0.0f), Vector2(0.0f, -10.0f));
    Text* nameSmall =
        AddLine(NewRect("Name", small->get_gameObject(), Vector2(0.0f, 0.5f), Vector2(1.0f, 1.0f)), font, 34, kWhite);
    Text* infoSmall =
        AddLine(NewRect("Info", small->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 0.5f)), font, 24, kPale);
    RectTransform* large = NewRect("InfoLarge", rowObject, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                   Vector2(left, 10.0f), Vector2(-24.0f, -10.0f));
    Text* nameLarge =
        AddLine(NewRect("Name", large->get_gameObject(), Vector2(0.0f, 0.5f), Vector2(1.0f, 1.0f)), font, 34, kWhite);
    Text* infoLarge =
        AddLine(NewRect("Info", large->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 0.5f)), font, 24, kPale);
    // The two layouts lie over each other, so all four texts start disabled. A copied row shows
    // neither name nor description until one pair is enabled.
    for (Text* text : {nameSmall, infoSmall, nameLarge, infoLarge})
    {
        if (text != nullptr)
        {
            text->set_enabled(false);
        }
    }

    // The progress display: the slider along the bottom and the count at the right.
    RectTransform* progress = NewRect("Progress", rowObject, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.35f),
                                      Vector2(left, 14.0f), Vector2(-24.0f, 0.0f));
    // The slider and the count have the same Progress parent, so switching that one object off
    // hides both.
    RectTransform* sliderRect =
        NewRect("Slider", progress->get_gameObject(), Vector2(0.0f, 0.2f), Vector2(0.72f, 0.8f));
    AddImage(NewStretched("Background", sliderRect->get_gameObject()), Color(0.08f, 0.08f, 0.1f, 1.0f));
    RectTransform* fillArea = NewStretched("Fill Area", sliderRect->get_gameObject());
    RectTransform* fill = NewStretched("Fill", fillArea->get_gameObject());
    Image* fillImage = AddImage(fill, Color(0.95f, 0.72f, 0.2f, 1.0f));
    // Works as a display: the fill follows the value, but the player cannot drag it. With the
    // range 0 to 1 set here, 3 steps out of 4 would be the value 0.75.
    auto* slider = sliderRect->get_gameObject()->AddComponent<VorlaEngine::UI::Slider>();
    if (slider != nullptr)
    {
        slider->set_fillRect(fill);
        slider->set_interactable(false);
        slider->set_minValue(0.0f);
        slider->set_maxValue(1.0f);
        slider->set_value(0.0f);
    }
    Text* count = AddLabel(NewRect("Count", progress->get_gameObject(), Vector2(0.74f, 0.0f), Vector2(1.0f, 1.0f)),
                           font, 28, TextAnchor::MiddleRight, kWhite);
    // The progress strip is 0.35 * 132 - 14 = 32.2 high, little more than a line of size 28.
    // Overflow keeps the count visible if the line turns out taller.
    if (count != nullptr)
    {
        count->set_verticalOverflow(VorlaEngine::VerticalWrapMode::Overflow);
    }

    // The child names Name and Info occur in both layouts, so these fields, not the object names,
    // tell the parts apart.
    auto* indicator = rowObject->AddComponent<QZ::AchievementTemplate>();
    if (indicator != nullptr)
    {
        indicator->BaseRectTransform = row;
        indicator->Icon = icon;
        indicator->TextNameSmall = nameSmall;
        indicator->TextInfoSmall = infoSmall;
        indicator->TextNameLarge = nameLarge;
        indicator->TextInfoLarge = infoLarge;
        indicator->RectInfoSmall = small;
        indicator->RectInfoLarge = large;
        indicator->TextProgress = count;
        indicator->SliderProgress = slider;
        // The fill picture gets a slot only if it was created, so the array has no empty third
        // entry for the loop below to call into.
        auto* grey = reinterpret_cast<Managed::ArrayOf<Image*>*>(
            Managed::NewArray(Managed::ClassOf<Image>(), fillImage ? 3 : 2));
        (*grey)[0] = icon;
        (*grey)[1] = back;
        if (fillImage != nullptr)
        {
            (*grey)[2] = fillImage;
        }
        indicator->GrayscaleRenderers = grey;
        // One material instance goes to every picture in the array, so a property changed on that
        // instance shows on the icon, the back and the fill together.
        if (VorlaEngine::Material* material = GreyMaterial())
        {
            for (int32_t i = 0; i < grey->Length(); ++i)
            {
                (*grey)[i]->set_material(material);
            }
        }
    }
    return rowObject;
}

// The holder of the achievements, one object per table entry in table order.
void BuildAchievements(GameObject* parent, PrefabArtSource& art)
{
    // The achievements sit under a holder of their own inside the screen, which keeps them apart
    // from the list's visual parts and lets them be collected from a single parent.
    auto* holder = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(holder, Managed::NewString("Achievements"));
    holder->get_transform()->SetParent(parent->get_transform(), false);
    for (const AchievementEntry& entry : kAchievementTable)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(entry.prefsName));
        object->get_transform()->SetParent(holder->get_transform(), false);
        // Off while its fields are set, so the load that waking starts reads them.
        object->SetActive(false);
        auto* achievement = object->AddComponent<Achievement2>();
        if (achievement != nullptr)
        {
            // The sprite is looked up through the art source by the entry's icon; the other fields
            // come straight from the table.
            achievement->Icon = art.SpriteOf(entry.icon);
            achievement->Name = Managed::NewString(entry.name);
            achievement->Description = Managed::NewString(entry.description);
            achievement->CampaignOnly = entry.campaignOnly;
            achievement->IngameOnly = entry.ingameOnly;
            achievement->DoubleCheck = entry.doubleCheck;
            // Decides how progress is read: as a set of separate flags or as a plain count.
            // MaxProgress is then the number of flags or the count to reach.
            achievement->Type = entry.flags ? AchievementTrackerType::BoolArray : AchievementTrackerType::Int;
            achievement->MaxProgress = entry.maxProgress;
            achievement->SpecificLevel = Managed::NewString(entry.specificLevel);
            achievement->PrefsName = Managed::NewString(entry.prefsName);
            // The routine is given by name as a string, so the compiler does not notice when a
            // routine is renamed and the table is not.
            achievement->CoroutineName = Managed::NewString(entry.routine);
        }
        // This sets only the object's own state. The screen's root is still off when this runs, so
        // the achievement wakes later, when BuildAchievementsScreen switches the root on.
        object->SetActive(true);
    }
}

// The pop-up's own canvas and camera, both off until a pop-up runs: the panel at the lower right with
// the icon, the name and the text.
void BuildPopup(AchievementManager2& manager, VorlaEngine::Font* font)
{
    // The camera object gets no parent, so switching the achievements screen's root off does not
    // switch it off too.
    auto* cameraObject = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(cameraObject, Managed::NewString("CheevosCamera"));
    auto* camera = cameraObject->AddComponent<VorlaEngine::Camera>();
    if (camera != nullptr)
    {
        // Clearing only depth keeps the picture already drawn by cameras of lower depth, and the
        // empty culling mask means this camera draws no scene objects itself.
        camera->set_clearFlags(VorlaEngine::CameraClearFlags::Depth);
        camera->set_depth(50.0f);
        camera->set_cullingMask(0);
        camera->set_enabled(false);
    }
    VorlaEngine::Canvas* canvas = NewOverlayCanvas("CheevosCanvas");
    GameObject* root = canvas->get_gameObject();
    // Anchored to the lower right corner, the panel is 620 wide and 190 high. This is its resting
    // place, flush with both screen edges.
    RectTransform* popup =
        NewRect("Popup", root, Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(-620.0f, 0.0f), Vector2(0.0f, 190.0f));
    AddImage(popup, Color(0.1f, 0.11f, 0.16f, 1.0f));
    AddImage(NewRect("Edge", popup->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(0.0f, -6.0f),
                     Vector2(0.0f, 0.0f)),
             Color(0.95f, 0.72f, 0.2f, 1.0f));
    // The icon is a square of 108, from 20 to 128 across, and the texts start at 148, which leaves
    // 20 on either side of it.
    Image* icon = AddImage(NewRect("Icon", popup->get_gameObject(), Vector2(0.0f, 0.5f), Vector2(0.0f, 0.5f),
                                   Vector2(20.0f, -54.0f), Vector2(128.0f, 54.0f)),
                           kWhite);
    if (icon != nullptr)
    {
        icon->set_preserveAspect(true);
    }
    // The description has room for the longest text, four lines, above the screen's edge.
    Text* name = AddLine(NewRect("Name", popup->get_gameObject(), Vector2(0.0f, 0.64f), Vector2(1.0f, 1.0f),
                                 Vector2(148.0f, 0.0f), Vector2(-16.0f, -10.0f)),
                         font, 36, kWhite);
    // The lower 64% of 190 is 121.6; less the 10 kept free at the bottom, 111.6 remain, about 27.9
    // for each of four lines at size 22.
    Text* description = AddLine(NewRect("Description", popup->get_gameObject(), Vector2(0.0f, 0.0f),
                                        Vector2(1.0f, 0.64f), Vector2(148.0f, 10.0f), Vector2(-16.0f, 0.0f)),
                                font, 22, kPale);
    // The panel object and its canvas are switched off separately, so showing a pop-up requires
    // turning both on.
    popup->get_gameObject()->SetActive(false);
    canvas->set_enabled(false);
    manager.Popup = popup;
    manager.PopupIcon = icon;
    manager.PopupName = name;
    manager.PopupDescription = description;
    manager.CheevosCanvas = canvas;
    manager.CheevosCamera = camera;
}
} // namespace

// The returned manager is already active and has its scene pointers set. Its Achievements and
// Indicators arrays are not filled here.
AchievementManager2* BuildAchievementsScreen(VorlaEngine::Font* font, PrefabArtSource& art)
{
    VorlaEngine::Canvas* canvas = NewOverlayCanvas("AchievementsCanvas");
    GameObject* root = canvas->get_gameObject();
    // Off while it is wired, so the manager starts with every field set.
    root->SetActive(false);
    AddImage(NewStretched("Background", root), Color(0.05f, 0.06f, 0.09f, 1.0f));

    // The view begins at 16% of the width, leaving a strip at the left for the Back control.
    RectTransform* view = NewRect("ScrollView", root, Vector2(0.16f, 0.04f), Vector2(0.92f, 0.96f));
    AddImage(view, Color(0.0f, 0.0f, 0.0f, 0.25f));
    // The mask takes its shape from the picture on the same object, so the view needs the image
    // added above. Rows scrolled beyond that shape are hidden.
    view->get_gameObject()->AddComponent<VorlaEngine::UI::Mask>();
    RectTransform* panel = NewRect("ScrollPanel", view->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
    // With the pivot on the top edge, giving the panel more height extends it downward and leaves
    // its top in place.
    panel->set_pivot(Vector2(0.5f, 1.0f));
    if (auto* scroll = view->get_gameObject()->AddComponent<VorlaEngine::UI::ScrollRect>())
    {
        scroll->set_content(panel);
        scroll->set_horizontal(false);
        scroll->set_vertical(true);
    }
    RectTransform* title = NewRect("ScrollTitle", view->get_gameObject(), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                   Vector2(0.0f, -kTitleHeight), Vector2(0.0f, 0.0f));
    AddLabel(title, font, 56, TextAnchor::MiddleCenter, kWhite, "Achievements");
    // Has no picture or text of its own: it covers the same strip as the title and serves only as
    // a measure of height.
    RectTransform* reference = NewRect("RefHeightPanel", view->get_gameObject(), Vector2(0.0f, 1.0f),
                                       Vector2(1.0f, 1.0f), Vector2(0.0f, -kTitleHeight), Vector2(0.0f, 0.0f));
    GameObject* row = BuildRowTemplate(view->get_gameObject(), font);

    RectTransform* back = NewRect("Back", root, Vector2(0.0f, 1.0f), Vector2(0.0f, 1.0f), Vector2(24.0f, -112.0f),
                                  Vector2(184.0f, -24.0f));
    Image* backImage = AddImage(back, Color(0.25f, 0.27f, 0.34f, 1.0f));
    AddLabel(NewStretched("Label", back->get_gameObject()), font, 36, TextAnchor::MiddleCenter, kWhite, "Back");

    root->AddComponent<VorlaEngine::AudioSource>();
    auto* manager = root->AddComponent<AchievementManager2>();
    if (manager == nullptr)
    {
        // Without a manager the screen is still switched on, but Back has no click handler and
        // neither the pop-up nor the achievements are built. The null tells the caller so.
        root->SetActive(true);
        return nullptr;
    }
    manager->AudioSource = root->GetComponent<VorlaEngine::AudioSource>();
    if (manager->AudioSource != nullptr)
    {
        // Must be set while the root is still off, since the source would otherwise be allowed to
        // start playing when it wakes.
        manager->AudioSource->set_playOnAwake(false);
    }
    manager->ScrollPanel = panel;
    manager->AchievementTemplate = row;
    manager->ScrollTitle = title;
    manager->RefHeightPanel = reference;
    if (auto* button = back->get_gameObject()->AddComponent<VorlaEngine::UI::Button>())
    {
        button->set_targetGraphic(backImage);
        using Action = VorlaEngine::Events::VorlaAction<>;
        // The handler is found by the method's name at run time, so renaming IGiveUp requires
        // changing this string as well. The manager is the object it is called on.
        auto* click = reinterpret_cast<Action*>(
            VorlaEngine::Events::NewAction(Managed::ClassOf<Action>(), manager->AsObject(),
                                           MethodNamed(Managed::ClassOf<AchievementManager2>(), "IGiveUp")));
        button->get_onClick()->AddListener(click);
    }
    BuildPopup(*manager, font);
    // The achievements must hang under the root before it is switched on, so that the manager
    // finds them there when it starts.
    BuildAchievements(root, art);
    // The manager and the achievements wake from here on, so anything they read at the start has
    // to be set above this line.
    root->SetActive(true);
    return manager;
}
} // namespace Game::Scene
