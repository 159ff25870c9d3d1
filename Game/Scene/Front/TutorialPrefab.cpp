/*
 * Builds the lesson canvas in code, under a prefab that already carries a `TutorialMobile`, and
 * stores the parts in that component's fields. `WireTutorialPrefab` drives it: canvas first, then
 * the panels, then the extras that particular panels need, and the layer last. The lessons reach
 * panels by list index and some parts by child index or name, so the order of creation is part of
 * the contract. Parts wait either as inactive objects or as disabled components until a lesson
 * switches them on.
 */
#include "Game/Scene/Front/TutorialPrefab.h"

#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/ScenePrefabs.h"
#include "Game/Scene/Front/TutorialMobile.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <string>
#include <utility>
#include <vector>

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

// What the player reads on each panel. The first list serves the drag, flick and exit chain
// (entries 0 to 3) and the later lessons of the hand-choice chain (4 to 7); the second the hold,
// drag and high-flick chain.
const char* const kFirstPanels[] = {
    "Touch a critter and drag it left and right",
    "Now throw it: tap the critter, tap it again, pull back and let go",
    "Grab the critter with one thumb, aim with the other, then let go to flick it",
    "Well done! Next: two thumbs at once",
    "Hold the critter with your [HAND] and drag it sideways",
    "Great! Now grab, aim and let go",
    "Grab with your [HAND], aim with the thumb on the [SIDE] side, then let go",
    "Walk the critter into the exit",
};
const char* const kSecondPanels[] = {
    "Touch and hold an object",
    "Keep holding it and drag it sideways",
    "Touch with a second finger and pull far back for a strong aim",
    "Let go to flick the critter high into the air",
};
// The second level's critters stay hidden until its sign has been read.
const char* const kSignHint = "Tap the sign and read it: your critters come out once you close it";
// Entry i belongs to step i of `spartan1_3` (grab, aim, let go), which refuses to run with fewer
// than three texts.
const char* const kThumbTexts[] = {"Grab the critter", "Aim with the other thumb", "Let go to flick!"};

const Color kBoxColour(0.06f, 0.07f, 0.1f, 0.85f);
const Color kTextColour(1.0f, 1.0f, 1.0f, 1.0f);
// The device picture lies over the floor the critters walk on: they show through it.
const Color kDeviceColour(0.18f, 0.19f, 0.23f, 0.6f);
const Color kDeviceScreenColour(0.45f, 0.55f, 0.65f, 0.35f);
// The hand for the screen's left half, then the right half's.
const Color kHandColours[] = {Color(1.0f, 0.62f, 0.2f, 1.0f), Color(0.3f, 0.82f, 1.0f, 1.0f)};
const Color kMarkColour(1.0f, 0.85f, 0.2f, 1.0f);

// Uses one point for both anchors, so the rect does not stretch with its parent: `size` is its
// real size and `at` its offset from that point. With a middle pivot, the instruction box (110
// high, 80 below the top) spans 25 to 135 units below the screen's top.
RectTransform* Centred(const char* name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 at)
{
    RectTransform* rect = NewRect(name, parent, anchor, anchor);
    rect->set_sizeDelta(size);
    rect->set_anchoredPosition(at);
    return rect;
}

// A full-screen panel (its anchored position is the slide's) with its instruction box at the top:
// the box is the panel's first child.
RectTransform* NewPanel(const std::string& name, GameObject* parent, const char* text, VorlaEngine::Font* font)
{
    RectTransform* panel = NewStretched(name.c_str(), parent);
    RectTransform* box =
        Centred("Box", panel->get_gameObject(), Vector2(0.5f, 1.0f), Vector2(1040.0f, 110.0f), Vector2(0.0f, -80.0f));
    AddImage(box, kBoxColour);
    // Stretched over the box less a margin of 24 at the sides and 8 above and below, which leaves
    // 992 by 94 units for the text.
    RectTransform* label = NewRect("Text", box->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                   Vector2(24.0f, 8.0f), Vector2(-24.0f, -8.0f));
    AddLabel(label, font, 36, TextAnchor::MiddleCenter, kTextColour, text);
    // The panels fill the same canvas with their boxes in the same place, so they must start
    // hidden or they would cover one another.
    panel->get_gameObject()->SetActive(false);
    return panel;
}

// The image and the button share one object, which gives the raycaster something to hit. The click
// does nothing until the caller attaches a message to the returned button.
VorlaEngine::UI::Button* NewButton(const char* name, GameObject* parent, Vector2 at, const char* text,
                                   VorlaEngine::Font* font)
{
    RectTransform* rect = Centred(name, parent, Vector2(0.5f, 0.5f), Vector2(260.0f, 90.0f), at);
    AddImage(rect, Color(0.2f, 0.45f, 0.3f, 0.95f));
    RectTransform* label = NewStretched("Text", rect->get_gameObject());
    AddLabel(label, font, 34, TextAnchor::MiddleCenter, kTextColour, text);
    return rect->get_gameObject()->AddComponent<VorlaEngine::UI::Button>();
}

// A phone seen from above with a hand at each side; the hands are returned left first.
GameObject* NewDevice(const char* name, GameObject* parent, Vector2 size, std::vector<Image*>& hands)
{
    // Half the height plus 24 keeps the lower edge 24 units above the screen's bottom for either
    // size: the centre is at 99 for a height of 150 and at 139 for 230.
    RectTransform* device = Centred(name, parent, Vector2(0.5f, 0.0f), size, Vector2(0.0f, size.y * 0.5f + 24.0f));
    AddImage(device, kDeviceColour);
    RectTransform* screen = NewRect("Screen", device->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                    Vector2(28.0f, 12.0f), Vector2(-28.0f, -12.0f));
    AddImage(screen, kDeviceScreenColour);
    const float hand = size.y * 0.45f;
    // Each hand is centred on a side edge of the device, so half of it sticks out. `side` also
    // indexes `kHandColours`, and the push order makes entry 0 the left hand; both have to stay in
    // step.
    for (int32_t side = 0; side < 2; ++side)
    {
        const float x = side == 0 ? 0.0f : 1.0f;
        RectTransform* rect = Centred(side == 0 ? "HandL" : "HandR", device->get_gameObject(), Vector2(x, 0.3f),
                                      Vector2(hand, hand), Vector2(0.0f, 0.0f));
        hands.push_back(AddImage(rect, kHandColours[side]));
    }
    device->get_gameObject()->SetActive(false);
    return device->get_gameObject();
}

// The hand choice of panel 0, the picture panel's next button and its two pictures (small, large),
// as the hand-choice chain reads them; held back (inactive or off) in levels that run other chains.
void AddHandChoiceParts(TutorialMobile& tutorial, RectTransform* choice, RectTransform* pictures,
                        VorlaEngine::Font* font)
{
    GameObject* hands = NewStretched("Hands", choice->get_gameObject())->get_gameObject();
    OnClickString(NewButton("LeftHand", hands, Vector2(-180.0f, 0.0f), "Left hand", font), &tutorial, "QueueMessage",
                  SceneNames::kTutorialMirroredHand);
    OnClickString(NewButton("RightHand", hands, Vector2(180.0f, 0.0f), "Right hand", font), &tutorial, "QueueMessage",
                  SceneNames::kTutorialDefaultHand);
    hands->SetActive(false);
    GameObject* next = NewStretched("Next", pictures->get_gameObject())->get_gameObject();
    OnClickString(NewButton("NextButton", next, Vector2(0.0f, -220.0f), "Next", font), &tutorial, "QueueMessage",
                  SceneNames::kTutorialNextMessage);
    next->SetActive(false);
    for (Vector2 size : {Vector2(220.0f, 130.0f), Vector2(300.0f, 210.0f)})
    {
        // Only the image is switched off; the object stays active, so showing a picture takes no
        // more than enabling its image. The small one is created first and keeps the lower child
        // index.
        RectTransform* picture =
            Centred("Picture", pictures->get_gameObject(), Vector2(0.5f, 0.5f), size, Vector2(0.0f, 0.0f));
        AddImage(picture, kDeviceColour)->set_enabled(false);
    }
}

void AddMarks(RectTransform* panel)
{
    // The marks stand in a row at x = -90, 0 and 90, and follow the box as children 1 to 3 of the
    // panel.
    for (int32_t i = 0; i < 3; ++i)
    {
        RectTransform* mark = Centred("Mark", panel->get_gameObject(), Vector2(0.5f, 1.0f), Vector2(56.0f, 56.0f),
                                      Vector2(-90.0f + 90.0f * float(i), -240.0f));
        AddImage(mark, kMarkColour)->set_enabled(false);
    }
}

// A child does not take over its parent's layer, so the whole tree is walked. Inactive children
// are counted too, which matters because the panels are hidden by then.
void SetLayerBelow(VorlaEngine::Transform* transform, int32_t layer)
{
    transform->get_gameObject()->set_layer(layer);
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        SetLayerBelow(transform->GetChild(i), layer);
    }
}

Managed::ArrayOf<Managed::String*>* Strings(std::initializer_list<const char*> texts)
{
    std::vector<Managed::String*> strings;
    for (const char* text : texts)
    {
        strings.push_back(Managed::NewString(text));
    }
    return NewArrayOf(strings);
}
} // namespace

void WireTutorialPrefab(GameObject* prefab, VorlaEngine::Font* font)
{
    auto* tutorial = prefab->GetComponent<TutorialMobile>();
    // The component must be on the prefab before this call; without it no canvas is built and
    // nothing is logged.
    if (tutorial == nullptr)
    {
        return;
    }
    RectTransform* root = NewStretched("Tutorial Canvas", prefab);
    GameObject* canvasObject = root->get_gameObject();
    auto* canvas = canvasObject->AddComponent<VorlaEngine::Canvas>();
    canvasObject->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceCamera);
    // The component is disabled, not its object, so the panels keep their own active state and
    // `StartTutorialRoutine` has one switch to turn.
    canvas->set_enabled(false);
    // Laid out in design units like the other canvases, so a panel's text fits every screen.
    AddScreenScaler(canvasObject);
    tutorial->Canvas = canvas;

    std::vector<RectTransform*> first;
    for (size_t i = 0; i < std::size(kFirstPanels); ++i)
    {
        first.push_back(NewPanel("Tutorial1 " + std::to_string(i), canvasObject, kFirstPanels[i], font));
    }
    std::vector<RectTransform*> second;
    for (size_t i = 0; i < std::size(kSecondPanels); ++i)
    {
        second.push_back(NewPanel("Tutorial2 " + std::to_string(i), canvasObject, kSecondPanels[i], font));
    }
    // Must run before the loop below, which relies on the hint coming last. Panel 0 then holds
    // box, hands, hint; panel 1 holds box, next button, two pictures, hint.
    AddHandChoiceParts(*tutorial, first[0], first[1], font);
    // The first two panels' moving hints: a pointer, the panel's last child, that each panel's animator moves.
    const std::pair<RectTransform*, const char*> animated[] = {{first[0], kTutorialDragControllerName},
                                                               {first[1], kTutorialLiftControllerName}};
    for (const auto& [panel, controller] : animated)
    {
        // `spartan1_2` finds the pointer by this name, so both places have to use the same
        // constant.
        RectTransform* hint = Centred(SceneNames::kTutorialHintName, panel->get_gameObject(), Vector2(0.5f, 0.5f),
                                      Vector2(48.0f, 48.0f), Vector2(0.0f, 180.0f));
        AddImage(hint, kMarkColour);
        SetSceneController(panel->get_gameObject()->AddComponent<VorlaEngine::Animator>(), controller);
    }
    AddMarks(first[6]);

    // The two-thumb panel: the device pictures, the thumb texts above them and the pointer's area.
    GameObject* thumbs = first[2]->get_gameObject();
    // `NewDevice` appends to the list it is given, so each device needs its own; a shared one
    // would mix four hands.
    std::vector<Image*> small;
    std::vector<Image*> large;
    tutorial->SpartanSmallDevice = NewDevice("SmallDevice", thumbs, Vector2(260.0f, 150.0f), small);
    tutorial->SpartanLargeDevice = NewDevice("LargeDevice", thumbs, Vector2(340.0f, 230.0f), large);
    tutorial->SpartanHandsLR = NewArrayOf(small);
    tutorial->SpartanHandsLRLarge = NewArrayOf(large);
    tutorial->SpartanCurrentHands = tutorial->SpartanHandsLR;
    std::vector<Text*> texts;
    // Spans 140 to 200 units below the top, just clear of the instruction box, which ends at 135.
    RectTransform* shade =
        Centred("ThumbTexts", thumbs, Vector2(0.5f, 1.0f), Vector2(900.0f, 60.0f), Vector2(0.0f, -170.0f));
    AddImage(shade, kBoxColour);
    for (const char* text : kThumbTexts)
    {
        Text* label = AddLabel(NewStretched("ThumbText", shade->get_gameObject()), font, 38, TextAnchor::MiddleCenter,
                               kTextColour, text);
        // The three labels fill the same strip, so at most one may be enabled at a time;
        // `ShowOnlyText` keeps to that.
        label->set_enabled(false);
        texts.push_back(label);
    }
    tutorial->SpartanThumbTexts = NewArrayOf(texts);
    // `spartan1_3` takes the pointer's parent as the rect to place it in, so the pointer has to
    // stay a direct child of an area that fills the panel.
    RectTransform* area = NewStretched("PointerArea", thumbs);
    RectTransform* pointer =
        Centred("Pointer", area->get_gameObject(), Vector2(0.5f, 0.5f), Vector2(44.0f, 44.0f), Vector2(0.0f, 0.0f));
    // With the pivot at the bottom middle the pointer stands on its position instead of being
    // centred on it, so it does not cover the critter it marks.
    pointer->set_pivot(Vector2(0.5f, 0.0f));
    tutorial->SpartanPointerImage = AddImage(pointer, kTextColour);

    tutorial->SignHintRect = NewPanel("SignHint", canvasObject, kSignHint, font);
    tutorial->Tutorial1Rects = NewArrayOf(first);
    tutorial->Tutorial2Rects = NewArrayOf(second);
    // The two tables run in parallel: entry i of the routines is started for entry i of the
    // levels, so both must grow together.
    tutorial->TutorialLevels = Strings({SceneNames::kTutorialFirstLevel, SceneNames::kTutorialSecondLevel});
    tutorial->TutorialRoutines = Strings({"spartan1_0", "spartan2_1"});
    // Comes last because it reaches only what exists by now; a part added afterwards would keep
    // its own layer.
    SetLayerBelow(root, kOverlayCanvasLayer);
}
} // namespace Game::Scene
