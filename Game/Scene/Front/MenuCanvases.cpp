/*
 * Builds the contents of the menu canvases in code: the main menu, the world map with its sky, the
 * level screen with a panel for each stage, the links of the achievements and credits screens, and
 * the in-level controls. BuildMenuCanvases runs the builders in a fixed order; they read
 * `settings` and pass what they create to one another through `made`. A click is stored on its
 * button as a list of calls, each a target object, a method name and an optional argument, so the
 * named methods must exist on their targets. Components that need their fields from the start are
 * added while their object is inactive, and the object is turned on once the fields are set. The
 * transition in g_Transition has to be set before the builders run, since they wire it into the
 * buttons.
 */
#include "Game/Scene/Front/MenuCanvases.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Camera/WorldMapClouds.h"
#include "Game/Scene/Camera/WorldMapLighting.h"
#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/LevelScreenSP.h"
#include "Game/Scene/Front/MenuAction.h"
#include "Game/Scene/Front/MouseOverText.h"
#include "Game/Scene/Front/OverworldScreenSP.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/PreviousMenu.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Front/RestartLevel.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Events/PersistentCall.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Events::PersistentListenerMode;
using VorlaEngine::UI::Button;
using VorlaEngine::UI::Image;
using VorlaEngine::UI::Text;

namespace
{
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kButtonColor(0.2f, 0.27f, 0.4f, 0.95f);
constexpr VorlaEngine::TextAnchor kCentre = VorlaEngine::TextAnchor::MiddleCenter;

// A rect of `size` centred `offset` from its parent's centre.
RectTransform* Centred(const char* name, GameObject* parent, Vector2 offset, Vector2 size)
{
    // Both anchors sit at the parent's centre, so the two offsets are the corners measured from
    // there. An offset of (0, 60) with a size of (360, 80) gives corners (-180, 20) and (180,
    // 100).
    const Vector2 centre(0.5f, 0.5f);
    return NewRect(name, parent, centre, centre, Vector2(offset.x - size.x / 2.0f, offset.y - size.y / 2.0f),
                   Vector2(offset.x + size.x / 2.0f, offset.y + size.y / 2.0f));
}

// A flat square face with an edge two texels wide. It is drawn small and stretched by the image
// that shows it: on a 140 x 130 level button the edge comes out about 17 pixels wide.
VorlaEngine::Sprite* SolidSprite(const char* name, const Color& color, const Color& edge)
{
    constexpr int32_t kSize = 16;
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, kSize, kSize);
    texture->set_name(Managed::NewString(name));
    for (int32_t y = 0; y < kSize; ++y)
    {
        for (int32_t x = 0; x < kSize; ++x)
        {
            const bool border = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
            texture->SetPixel(x, y, border ? edge : color);
        }
    }
    // SetPixel changes only the texture's copy in memory; Apply sends the finished pixels to the
    // one that is drawn.
    texture->Apply();
    return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, float(kSize), float(kSize)),
                                       Vector2(0.5f, 0.5f), 1.0f, 0, VorlaEngine::SpriteMeshType::FullRect);
}

// A locked level's face: the plain face with a padlock in its lower right corner, beside the level's
// number.
VorlaEngine::Sprite* LockedSprite(const char* name, const Color& color, const Color& edge, const Color& lock)
{
    // Finer than the plain face, because the padlock needs the detail. The edge is five texels of
    // 48 here against two of 16, so the two faces look much alike in size when stretched over the
    // same button.
    constexpr int32_t kSize = 48;
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, kSize, kSize);
    texture->set_name(Managed::NewString(name));
    // The lock's body and its shackle, a ring's upper half, in texels from the lower left.
    constexpr int32_t kBodyLeft = 30;
    // Columns 30 to 43 have their middle at 36.5, which is kShackleX; move the body and the
    // shackle has to move with it.
    constexpr int32_t kBodyRight = 43;
    constexpr int32_t kBodyBottom = 5;
    constexpr int32_t kBodyTop = 15;
    constexpr float kShackleX = 36.5f;
    constexpr float kShackleY = 15.0f;
    for (int32_t y = 0; y < kSize; ++y)
    {
        for (int32_t x = 0; x < kSize; ++x)
        {
            const bool border = x < 5 || y < 5 || x >= kSize - 5 || y >= kSize - 5;
            const bool body = x >= kBodyLeft && x <= kBodyRight && y >= kBodyBottom && y <= kBodyTop;
            const float dx = float(x) - kShackleX;
            const float dy = float(y) - kShackleY;
            const float r = std::sqrt(dx * dx + dy * dy);
            // The ring is centred on the body's top row, and `dy >= 0` keeps its upper half. Radii
            // from 3.5 to 5.5 make a bow about two texels thick that reaches row 20 and stays
            // within the body's width.
            const bool shackle = dy >= 0.0f && r >= 3.5f && r <= 5.5f;
            // The lock is tested first because it touches the edge: column 43 belongs to both the
            // body and the border.
            texture->SetPixel(x, y, body || shackle ? lock : (border ? edge : color));
        }
    }
    texture->Apply();
    return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, float(kSize), float(kSize)),
                                       Vector2(0.5f, 0.5f), 1.0f, 0, VorlaEngine::SpriteMeshType::FullRect);
}

// A stage's map, `size` design pixels at one texel per five: land of the stage's ground inside a
// wavy coast, a lake, the sea around, and a dashed path through `stops` (design pixels from the map's
// centre), where the stage buttons stand.
VorlaEngine::Sprite* MapSprite(const char* name, Vector2 size, const Color& ground, const std::vector<Vector2>& stops)
{
    constexpr float kTexel = 5.0f;
    // A map of 960 x 460 design pixels becomes 192 x 92 texels. The division is cut to whole
    // texels, so sizes that are multiples of five keep the picture's scale exact.
    const int32_t width = int32_t(size.x / kTexel);
    const int32_t height = int32_t(size.y / kTexel);
    const Color sea(0.18f, 0.42f, 0.72f, 1.0f);
    const Color shore(0.85f, 0.8f, 0.55f, 1.0f);
    const Color path(0.97f, 0.93f, 0.75f, 1.0f);
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, width, height);
    texture->set_name(Managed::NewString(name));
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            // `u` and `v` are the texel's centre as fractions of the map, from the lower left.
            const float u = (float(x) + 0.5f) / float(width);
            const float v = (float(y) + 0.5f) / float(height);
            const float cu = (u - 0.5f) / 0.47f;
            const float cv = (v - 0.5f) / 0.43f;
            // A squared distance from the middle of an ellipse, 1 on its outline, with a ripple of
            // at most 0.07 either way. At the map's left and right ends the ellipse term alone is
            // about 1.12, so even the deepest ripple leaves sea along the border.
            const float coast = cu * cu + cv * cv + 0.07f * std::sin(17.0f * u) * std::cos(13.0f * v);
            const float lu = (u - 0.27f) / 0.07f;
            const float lv = (v - 0.72f) / 0.1f;
            // The same measure for a small ellipse 27% across and 72% up the map: below 1 is
            // water, and from 1 to 1.4 is its beach.
            const float lake = lu * lu + lv * lv;
            // Water is decided first, then the beach, which is the coast's band from 0.9 to 1 and
            // the ring around the lake; what remains is land.
            Color c = coast > 1.0f || lake < 1.0f ? sea : (coast > 0.9f || lake < 1.4f ? shore : ground);
            // The exact comparison of floats works because `c` was copied from `ground` unchanged.
            // It picks out the land, so the sea and the beaches keep their flat colours.
            if (c.r == ground.r && c.g == ground.g && c.b == ground.b)
            {
                // A little relief: lighter towards the top.
                const float lift = 0.9f + 0.2f * v;
                // The factor runs from 0.9 at the bottom to 1.1 at the top: a green of 0.62 goes
                // from about 0.56 to 0.68. The cap at 1 matters only for channels above about
                // 0.91.
                c = Color(std::min(1.0f, ground.r * lift), std::min(1.0f, ground.g * lift),
                          std::min(1.0f, ground.b * lift), 1.0f);
            }
            // The path: dashes within a texel and a half of each leg between two stops.
            const Vector2 at((u - 0.5f) * size.x, (v - 0.5f) * size.y);
            // Each pass handles the leg from stop k-1 to stop k. With no stop or just one the loop
            // does not run and the map has no path.
            for (size_t k = 1; k < stops.size(); ++k)
            {
                const Vector2 a = stops[k - 1];
                const Vector2 b = stops[k];
                const float lx = b.x - a.x;
                const float ly = b.y - a.y;
                const float length2 = lx * lx + ly * ly;
                // How far along the leg the texel's nearest point lies: 0 at `a`, 1 at `b`. Two
                // stops on the same spot give a length of zero, and the test keeps that out of the
                // division.
                const float t = length2 > 0.0f ? ((at.x - a.x) * lx + (at.y - a.y) * ly) / length2 : 0.0f;
                // Texels beyond either end are left to the neighbouring legs.
                if (t < 0.0f || t > 1.0f)
                {
                    continue;
                }
                const float px = a.x + lx * t - at.x;
                const float py = a.y + ly * t - at.y;
                const float along = t * std::sqrt(length2);
                // The first test keeps texels within 7.5 design pixels of the line. The second
                // paints 24 pixels of every 40, counted from the leg's start: 100 along leaves 20
                // and is painted, 110 leaves 30 and falls in a gap. The path is painted last, so
                // it also covers water and beach.
                if (px * px + py * py <= (1.5f * kTexel) * (1.5f * kTexel) && std::fmod(along, 40.0f) < 24.0f)
                {
                    c = path;
                }
            }
            texture->SetPixel(x, y, c);
        }
    }
    texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    texture->Apply();
    return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, float(width), float(height)),
                                       Vector2(0.5f, 0.5f), 1.0f, 0, VorlaEngine::SpriteMeshType::FullRect);
}

// A sprite of `width` x `height` world units, its pivot at the centre: a vertical gradient, or a
// soft round cloud.
VorlaEngine::Sprite* PaintedSprite(const char* name, int32_t width, int32_t height, float worldWidth, bool cloud)
{
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, width, height);
    texture->set_name(Managed::NewString(name));
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            // Here the coordinates run from -1 to 1 with 0 in the middle, so the round cloud fills
            // the texture's width and height whatever its proportions.
            const float u = (float(x) + 0.5f) / float(width) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(height) * 2.0f - 1.0f;
            if (cloud)
            {
                const float d = u * u + v * v;
                // `d` is the squared distance, so the opacity stays nearly flat in the middle and
                // drops towards the rim: 0.85 at the centre, about 0.8 halfway out and 0 at the
                // rim. The corners are clear.
                texture->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, d < 1.0f ? 0.85f * (1.0f - d * d) : 0.0f));
            }
            else
            {
                // 0 on the bottom row and 1 on the top row, so the sky is darker above only if
                // these colours are swapped: it goes from a deeper blue below to a pale one above.
                // The height must be more than 1 for the division.
                const float t = float(y) / float(height - 1);
                texture->SetPixel(x, y, Color(0.55f + 0.35f * t, 0.7f + 0.25f * t, 0.9f + 0.1f * t, 1.0f));
            }
        }
    }
    // Stretched over the screen, a repeating texture would blend each edge with the opposite one.
    texture->set_wrapMode(VorlaEngine::TextureWrapMode::Clamp);
    texture->Apply();
    // The texels per world unit follow from the wanted width, and the height comes along in
    // proportion: the 32 x 16 cloud at 220 units wide is 110 high, and the 32 x 32 sky at 1280 is
    // a square of 1280.
    return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, float(width), float(height)),
                                       Vector2(0.5f, 0.5f), float(width) / worldWidth, 0,
                                       VorlaEngine::SpriteMeshType::FullRect);
}

void OnClickVoid(Button* button, VorlaEngine::Object* target, const char* method)
{
    // The mode tells the event which argument the call carries. Each of these four helpers has to
    // pair its mode with the field it fills; Void carries none.
    OnClick(button, target, method, PersistentListenerMode::Void);
}

void OnClickInt(Button* button, VorlaEngine::Object* target, const char* method, int32_t value)
{
    OnClick(button, target, method, PersistentListenerMode::Int)->m_IntArgument = value;
}

void OnClickBool(Button* button, VorlaEngine::Object* target, const char* method, bool value)
{
    OnClick(button, target, method, PersistentListenerMode::Bool)->m_BoolArgument = value;
}

void OnClickObject(Button* button, VorlaEngine::Object* target, const char* method, VorlaEngine::Object* value,
                   const char* typeName)
{
    VorlaEngine::Events::ArgumentCache* arguments = OnClick(button, target, method, PersistentListenerMode::Object);
    arguments->m_ObjectArgument = value;
    // An object argument also needs the name of its type, which has to agree with the parameter of
    // `method`. The callers pass canvases, with "VorlaEngine.Canvas".
    arguments->m_ObjectArgumentAssemblyTypeName = Managed::NewString(typeName);
}

// The scene's transitions, which start only after the scene is built.
CamTransition* g_Transition = nullptr;

void OnClickFling(Button* button, VorlaEngine::Canvas* canvas)
{
    // Without a transition no call is added, and the button keeps only its other calls. The check
    // happens while the menu is built, not at the click.
    if (g_Transition != nullptr)
    {
        OnClickObject(button, g_Transition, "Fling", canvas, "VorlaEngine.Canvas");
    }
}

// Leaves `from` for `to`: `from` is flung out while `to` shows at once beneath it.
void OnClickGoTo(Button* button, VorlaEngine::Canvas* from, VorlaEngine::Canvas* to)
{
    OnClickFling(button, from);
    OnClickBool(button, to, "set_enabled", true);
}

// A button with a background and a centred caption; the caption is the button's first text.
Button* NewMenuButton(const char* name, GameObject* parent, Vector2 offset, Vector2 size, const char* caption,
                      VorlaEngine::Font* font, int32_t fontSize = 34)
{
    // The label is a child stretched over the whole button, so its centred caption follows the
    // button's size.
    RectTransform* rect = Centred(name, parent, offset, size);
    Image* background = AddImage(rect, kButtonColor);
    GameObject* object = rect->get_gameObject();
    auto* button = object->AddComponent<Button>();
    button->set_targetGraphic(background);
    AddLabel(NewStretched("Text", object), font, fontSize, kCentre, kWhite, caption);
    return button;
}

// The menu's own look: the label bounces while the pointer rests on it, and the button sounds.
void AddMenuFeel(Button* button)
{
    GameObject* object = button->get_gameObject();
    // A strip 18 wide along the button's left side and as tall as the button: both anchors are on
    // the left edge, and the offsets open it to the right.
    RectTransform* travel = NewRect("BounceArea", object, Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(0.0f, 0.0f),
                                    Vector2(18.0f, 0.0f));
    // Off while the components are added, so that BounceButton and ButtonNoises start with their
    // fields filled in. The object is turned on again at the end.
    object->SetActive(false);
    if (auto* bounce = object->AddComponent<BounceButton>())
    {
        bounce->BounceArea = travel;
    }
    auto* source = object->AddComponent<VorlaEngine::AudioSource>();
    // Otherwise the source would play by itself when the object is turned on below.
    source->set_playOnAwake(false);
    if (auto* noises = object->AddComponent<ButtonNoises>())
    {
        noises->ClickSource = source;
        // These buttons send their own canvas away when clicked, so the sound has to play detached
        // from them.
        noises->SeverSource = true;
    }
    object->SetActive(true);
}

PreviousMenu* AddPreviousMenu(VorlaEngine::Canvas* canvas, VorlaEngine::Canvas* previous)
{
    // Sits on the canvas's own object, and the caller can hand the result to AddBackButton, so
    // Escape and the Back button share one way back.
    auto* back = canvas->get_gameObject()->AddComponent<PreviousMenu>();
    back->myCanvas = canvas;
    back->PreviousCanvas = previous;
    return back;
}

void AddBackButton(VorlaEngine::Canvas* canvas, PreviousMenu* back, VorlaEngine::Font* font)
{
    // In the 1280 x 720 layout this is the upper left corner: the button spans -620 to -460 across
    // and 268 to 332 up, 20 from the side and 28 from the top.
    Button* button = NewMenuButton("Back", canvas->get_gameObject(), Vector2(-540.0f, 300.0f), Vector2(160.0f, 64.0f),
                                   "Back", font, 30);
    OnClickVoid(button, back, "GoBack");
}

void ReadyCanvas(VorlaEngine::Canvas* canvas)
{
    // A canvas needs a raycaster for its buttons to get clicks. One that is already there is kept,
    // so readying a canvas twice does not add a second.
    if (canvas->GetComponent<VorlaEngine::UI::GraphicRaycaster>() == nullptr)
    {
        canvas->get_gameObject()->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    }
}

void BuildMainMenu(const MenuCanvasSettings& settings, MenuCanvasObjects& made)
{
    VorlaEngine::Canvas* menu = settings.mainMenu;
    GameObject* root = menu->get_gameObject();
    VorlaEngine::Font* font = settings.font;
    ReadyCanvas(menu);
    // Behind everything the menu already holds (the news line and strip, the upload button).
    RectTransform* background = NewStretched("Background", root);
    background->SetAsFirstSibling();
    AddImage(background, Color(0.1f, 0.13f, 0.2f, 1.0f));
    RectTransform* title = Centred("Title", root, Vector2(0.0f, 220.0f), Vector2(900.0f, 140.0f));
    AddLabel(title, font, 84, kCentre, Color(1.0f, 0.85f, 0.35f, 1.0f), FrontNames::kGameTitle);

    // Ten quick taps on the title show the frame-rate line; nothing else is hidden behind them.
    RectTransform* rate = NewRect("FrameRate", root, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), Vector2(16.0f, 8.0f),
                                  Vector2(400.0f, 48.0f));
    AddLabel(rate, font, 28, VorlaEngine::TextAnchor::MiddleLeft, kWhite, FrontNames::kFrameRateText);
    // Off from the start; the tap counter below switches it through HiddenObjs.
    rate->get_gameObject()->SetActive(false);
    auto* tap = title->get_gameObject()->AddComponent<Button>();
    made.debugger = title->get_gameObject()->AddComponent<Debugger>();
    made.debugger->HiddenObjs = NewArrayOf<GameObject>({rate->get_gameObject()});
    OnClickVoid(tap, made.debugger, "Click");

    // The four buttons stand 100 apart and are 80 tall, which leaves gaps of 20. The lowest ends
    // at -280, inside the layout's lower limit of -360.
    const Vector2 size(360.0f, 80.0f);
    made.play = NewMenuButton("Play", root, Vector2(0.0f, 60.0f), size, "Play", font);
    OnClickGoTo(made.play, menu, settings.worldMap);
    made.achievementsButton = NewMenuButton("Achievements", root, Vector2(0.0f, -40.0f), size, "Achievements", font);
    OnClickGoTo(made.achievementsButton, menu, settings.achievements);
    made.creditsButton = NewMenuButton("Credits", root, Vector2(0.0f, -140.0f), size, "Credits", font);
    // The credits canvas is optional. Without it the button is still built and reported in `made`,
    // but its click does nothing. With it, the credits are started through Begin and not by
    // turning their canvas on as the other screens are.
    if (settings.credits != nullptr)
    {
        OnClickFling(made.creditsButton, menu);
        OnClickVoid(made.creditsButton, settings.credits->GetComponent<Credits>(), "Begin");
    }
    made.quit = NewMenuButton("Quit", root, Vector2(0.0f, -240.0f), size, "Quit", font);
    // The quit action lives on the button itself, and the click calls its Init.
    auto* end = made.quit->get_gameObject()->AddComponent<EndGame>();
    OnClickVoid(made.quit, end, "Init");
    for (Button* button : {made.play, made.achievementsButton, made.creditsButton, made.quit})
    {
        AddMenuFeel(button);
    }
}

// The sky and the clouds are drawn by the main camera behind the map; the clouds' holder is on only
// while the map is shown, and the sky lives in it.
void BuildSky(VorlaEngine::Canvas* map, VorlaEngine::Material* material, bool fixedTime)
{
    GameObject* holder = NewRect("Sky", nullptr, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f))->get_gameObject();
    GameObject* sky = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(sky, Managed::NewString("Sky Picture"));
    sky->get_transform()->SetParent(holder->get_transform(), false);
    // The middle of the 1280 x 720 layout in world units, pushed back in depth so it lies behind
    // the map.
    sky->get_transform()->set_position(Vector3(640.0f, 360.0f, 50.0f));
    auto* picture = sky->AddComponent<VorlaEngine::SpriteRenderer>();
    picture->set_sprite(PaintedSprite("World Map Sky", 32, 32, 1280.0f, false));
    // The map keeps its 1280 x 720 layout and the view grows along the window's longer side, so on a
    // window of another shape the sky is stretched to the whole view, never shrunk.
    const float aspect = VorlaEngine::Screen::get_height() > 0
                             ? float(VorlaEngine::Screen::get_width()) / float(VorlaEngine::Screen::get_height())
                             : 1280.0f / 720.0f;
    // Twice the view's growth: the view grows on both sides of the map, and the map may stand off its middle.
    const float wider = std::max(1.0f, 2.0f * 720.0f * aspect / 1280.0f - 1.0f);
    // On a 2560 x 1080 window the view is about 1707 units wide, 1.33 times the layout, so `wider`
    // is about 1.67 and `taller` stays 1. On a 4:3 window it is the other way round: the view is
    // 960 high, and `taller` is about 1.67.
    const float taller = std::max(1.0f, 2.0f * 1280.0f / aspect / 720.0f - 1.0f);
    // The sky sprite is a square of 1280 units, so its height is also scaled by 720/1280 to fit
    // the layout before it is stretched.
    sky->get_transform()->set_localScale(Vector3(wider, taller * 720.0f / 1280.0f, 1.0f));
    // Far below the default order, so the sky is drawn before the clouds, whose template keeps the
    // default.
    picture->set_sortingOrder(-100);
    picture->set_material(material);
    // The tints of the painted blue sky; unset they are clear, and the sky would not show at all.
    if (auto* lighting = sky->AddComponent<WorldMapLighting>())
    {
        lighting->DayColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        lighting->SunsetColor = Color(1.0f, 0.62f, 0.45f, 1.0f);
        lighting->NightColor = Color(0.22f, 0.26f, 0.45f, 1.0f);
        lighting->SunriseColor = Color(1.0f, 0.78f, 0.72f, 1.0f);
        lighting->EnabledTesting = fixedTime;
    }

    GameObject* templates = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(templates, Managed::NewString("Cloud Templates"));
    // Only the parent is off. The cloud under it is not drawn, yet it stays active itself, so a
    // copy placed under an active parent shows without being turned on.
    templates->SetActive(false);
    GameObject* cloud = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(cloud, Managed::NewString("Cloud"));
    cloud->get_transform()->SetParent(templates->get_transform(), false);
    auto* puff = cloud->AddComponent<VorlaEngine::SpriteRenderer>();
    puff->set_sprite(PaintedSprite("Cloud", 32, 16, 220.0f, true));
    puff->set_material(material);

    GameObject* drift = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(drift, Managed::NewString("Clouds"));
    // Off until every field below is set. This object is not under `holder`, so WorldMapClouds
    // goes on running while the holder is off.
    drift->SetActive(false);
    auto* clouds = drift->AddComponent<WorldMapClouds>();
    clouds->Prefabs = NewArrayOf<GameObject>({cloud});
    clouds->SpeedRange = Vector2(12.0f, 30.0f);
    clouds->SizeRange = Vector2(0.7f, 1.2f);
    clouds->SpawnHeightRange = Vector2(0.55f, 0.95f);
    clouds->Density = 6;
    clouds->ParentCanvas = map;
    clouds->child = holder;
    drift->SetActive(true);
}

void BuildWorldMap(const MenuCanvasSettings& settings, MenuCanvasObjects& made)
{
    VorlaEngine::Canvas* map = settings.worldMap;
    GameObject* root = map->get_gameObject();
    VorlaEngine::Font* font = settings.font;
    ReadyCanvas(map);
    BuildSky(map, settings.spriteMaterial, settings.fixedSkyTime);
    // The sky changes with the time of day: the title sits on a band of its own.
    AddImage(Centred("Title Band", root, Vector2(0.0f, 300.0f), Vector2(1280.0f, 96.0f)),
             Color(0.0f, 0.0f, 0.0f, 0.45f));
    RectTransform* title = Centred("Title", root, Vector2(0.0f, 300.0f), Vector2(700.0f, 80.0f));
    AddLabel(title, font, 56, kCentre, kWhite, FrontNames::kWorldMapTitle);

    const Color grounds[] = {{0.35f, 0.62f, 0.3f, 1.0f}, {0.78f, 0.66f, 0.4f, 1.0f}, {0.55f, 0.55f, 0.6f, 1.0f}};
    const Vector2 mapCentre(0.0f, -20.0f);
    const Vector2 mapSize(960.0f, 460.0f);
    // The stage buttons' places, from the lower left to the upper right of the map.
    std::vector<Vector2> stops;
    for (int32_t s = 0; s < made.stages; ++s)
    {
        // Spreads the stages evenly from 0 to 1; a single stage goes to the middle, which also
        // avoids dividing by zero.
        const float across = made.stages > 1 ? float(s) / float(made.stages - 1) : 0.5f;
        // Three stages stand at (-300, -40), (0, 10) and (300, 60); a single one stands at (0,
        // 10).
        stops.emplace_back(-300.0f + 600.0f * across, -40.0f + 100.0f * across);
    }
    std::vector<Vector2> onMap;
    for (const Vector2& stop : stops)
    {
        // The buttons are placed from the canvas's centre, but the map is painted from its own,
        // which lies 20 lower. A stop at (-300, -40) becomes (-300, -20) on the map, so the
        // painted path runs under the buttons.
        onMap.emplace_back(stop.x - mapCentre.x, stop.y - mapCentre.y);
    }
    std::vector<Image*> pictures;
    std::vector<Button*> buttons;
    for (int32_t s = 0; s < made.stages; ++s)
    {
        const std::string name = "Map " + std::to_string(s + 1);
        Image* picture = AddImage(Centred(name.c_str(), root, mapCentre, mapSize), kWhite);
        // The ground colours repeat after the third stage, so the fourth has the first one's
        // colour. Every map shows the whole path, not just the part up to its stage.
        picture->set_sprite(MapSprite(name.c_str(), mapSize, grounds[s % int32_t(std::size(grounds))], onMap));
        pictures.push_back(picture);
    }
    made.mapStage = root->AddComponent<WorldMapChangeScene>();
    made.mapStage->TotalStages = made.stages;
    made.zoom = root->AddComponent<WorldMapZoom>();
    made.zoom->ImagesToMove = NewArrayOf<Image>(pictures);
    // The transition gets an array of its own over the same pictures that the zoom moves.
    if (g_Transition != nullptr)
    {
        g_Transition->WorldMapImages = NewArrayOf<Image>(pictures);
    }
    for (size_t k = 0; k < pictures.size(); ++k)
    {
        // The maps all lie on the same spot, so only the first stage's picture is left on.
        pictures[k]->set_enabled(k == 0);
    }

    // Made after the maps, because later children are drawn on top. The button at index s stands
    // at the same stop the path was painted through.
    for (int32_t s = 0; s < made.stages; ++s)
    {
        const std::string label = "Stage " + std::to_string(s + 1);
        Button* button =
            NewMenuButton(label.c_str(), root, stops[size_t(s)], Vector2(220.0f, 90.0f), label.c_str(), font);
        // The calls run in the order they are added: the map and the level screen are told the
        // stage first, and only then do the canvases change. The stage counts from 0, while the
        // caption counts from 1.
        OnClickInt(button, made.mapStage, "Set", s);
        OnClickInt(button, made.levelScreen, "SetStage", s);
        OnClickGoTo(button, map, settings.levelScreen);
        AddMenuFeel(button);
        buttons.push_back(button);
    }
    made.overworld = root->AddComponent<OverworldScreenSP>();
    made.overworld->ButtonsSP = NewArrayOf<Button>(buttons);
    AddBackButton(map, AddPreviousMenu(map, settings.mainMenu), font);
}

// One stage's panel: its title, its level buttons in rows of four and the hover line under them.
RectTransform* BuildStagePanel(const MenuCanvasSettings& settings, RectTransform* strip, int32_t stage,
                               const std::vector<VorlaEngine::Sprite*>& looks)
{
    VorlaEngine::Font* font = settings.font;
    const std::string name = "Stage Panel " + std::to_string(stage + 1);
    RectTransform* panel = NewStretched(name.c_str(), strip->get_gameObject());
    GameObject* object = panel->get_gameObject();
    const std::string heading = "Stage " + std::to_string(stage + 1);
    AddLabel(NewRect("Heading", object, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2(0.0f, -70.0f)), font, 44,
             kCentre, kWhite, heading.c_str());

    const int32_t first = stage * settings.levelsPerStage;
    // The last stage may be short: with 10 levels in stages of 4, the third stage starts at 8 and
    // gets 2 buttons. With no levels at all the panel has none.
    const int32_t count = std::min(settings.levelsPerStage, settings.levelCount - first);
    std::vector<ProgressButton*> levelButtons;
    std::vector<Button*> hovered;
    // Where a tap on a locked level says so, above the hover line.
    Text* notice = AddLabel(NewRect("Locked Line", object, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f),
                                    Vector2(0.0f, 64.0f), Vector2(0.0f, 112.0f)),
                            font, 30, kCentre, Color(1.0f, 0.8f, 0.5f, 1.0f));
    // Hidden until a locked level is tapped. The one line is shared by all of the panel's level
    // buttons.
    notice->set_enabled(false);
    for (int32_t k = 0; k < count; ++k)
    {
        // Columns stand at -270, -90, 90 and 270, and each row is 160 below the one before. The
        // sixth button, k = 5, is the second in the second row, at (-90, -90).
        const Vector2 at(-270.0f + 180.0f * float(k % 4), 70.0f - 160.0f * float(k / 4));
        RectTransform* rect = Centred("Level Button", object, at, Vector2(140.0f, 130.0f));
        GameObject* buttonObject = rect->get_gameObject();
        RectTransform* stateRect = NewStretched("State", buttonObject);
        Image* state = AddImage(stateRect, kWhite);
        state->set_sprite(looks[0]);
        // The number starts again at 1 on every stage; it is not the level's place in the whole
        // game.
        const std::string number = std::to_string(k + 1);
        Text* numberText = AddLabel(NewStretched("Number", buttonObject), font, 56, kCentre, kWhite, number.c_str());
        auto* button = buttonObject->AddComponent<Button>();
        button->set_targetGraphic(state);
        // Off until ProgressButton and LockedLevelNotice have their button, pictures and texts.
        buttonObject->SetActive(false);
        auto* level = buttonObject->AddComponent<ProgressButton>();
        level->Button = button;
        // The indices follow the order of `looks` in BuildLevelScreen: unbeaten, locked, beaten,
        // perfect. A change there has to be matched here.
        level->SpriteUnbeaten = looks[0];
        level->SpriteLocked = looks[1];
        level->SpriteBeaten = looks[2];
        level->SpritePerfect = looks[3];
        level->NumberText = numberText;
        level->Image = state;
        auto* locked = buttonObject->AddComponent<LockedLevelNotice>();
        locked->Button = button;
        locked->Line = notice;
        buttonObject->SetActive(true);
        // Order matters for these calls. The loader is told which canvas to come back to, the load
        // screen goes on, the level screen is flung out, and LoadSPLevel comes last so that all of
        // this is in place when loading begins.
        if (settings.loader != nullptr)
        {
            OnClickObject(button, settings.loader, "SetPrevCanvas", settings.levelScreen, "VorlaEngine.Canvas");
        }
        OnClickBool(button, settings.loadScreen, "set_enabled", true);
        OnClickFling(button, settings.levelScreen);
        OnClickVoid(button, level, "LoadSPLevel");
        levelButtons.push_back(level);
        hovered.push_back(button);
    }
    // The list keeps the order the buttons were made in, which is the order of the stage's levels.
    object->AddComponent<ProgressButtonList>()->Buttons = NewArrayOf<ProgressButton>(levelButtons);

    RectTransform* line = NewRect("Hover Line", object, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(0.0f, 8.0f),
                                  Vector2(0.0f, 60.0f));
    GameObject* lineObject = line->get_gameObject();
    AddLabel(line, font, 34, kCentre, Color(1.0f, 0.9f, 0.6f, 1.0f));
    // Off until both hover components are in place with their buttons and stage, as with the level
    // buttons above.
    lineObject->SetActive(false);
    auto* hover = lineObject->AddComponent<MouseOverText>();
    hover->Buttons = NewArrayOf<Button>(hovered);
    lineObject->AddComponent<MouseOverSP>()->stage = stage;
    lineObject->SetActive(true);
    return panel;
}

void BuildLevelScreen(const MenuCanvasSettings& settings, MenuCanvasObjects& made)
{
    VorlaEngine::Canvas* screen = settings.levelScreen;
    GameObject* root = screen->get_gameObject();
    VorlaEngine::Font* font = settings.font;
    ReadyCanvas(screen);
    AddImage(NewStretched("Background", root), Color(0.09f, 0.11f, 0.16f, 1.0f));
    AddLabel(Centred("Title", root, Vector2(0.0f, 300.0f), Vector2(700.0f, 80.0f)), font, 52, kCentre, kWhite,
             FrontNames::kLevelScreenTitle);

    RectTransform* view = Centred("Stage View", root, Vector2(0.0f, -20.0f), Vector2(960.0f, 520.0f));
    GameObject* viewObject = view->get_gameObject();
    AddImage(view, Color(0.14f, 0.17f, 0.25f, 1.0f));
    // Clips the panels to the view. The mask takes its shape from the image on the same object, so
    // that image has to stay.
    viewObject->AddComponent<VorlaEngine::UI::Mask>();
    auto* scroll = viewObject->AddComponent<VorlaEngine::UI::ScrollRect>();
    RectTransform* strip = NewStretched("Scroll Panel", viewObject);
    scroll->set_content(strip);
    scroll->set_horizontal(true);
    // Stages lie side by side, so the strip is dragged sideways only.
    scroll->set_vertical(false);
    scroll->set_movementType(VorlaEngine::UI::ScrollRect::MovementType::Elastic);

    // Painted once and shared by the level buttons of every stage. BuildStagePanel picks them by
    // index, so the order is fixed.
    const std::vector<VorlaEngine::Sprite*> looks = {
        SolidSprite("Level Unbeaten", Color(0.25f, 0.45f, 0.85f, 1.0f), Color(0.8f, 0.9f, 1.0f, 1.0f)),
        LockedSprite("Level Locked", Color(0.3f, 0.3f, 0.33f, 1.0f), Color(0.45f, 0.45f, 0.5f, 1.0f),
                     Color(0.95f, 0.8f, 0.3f, 1.0f)),
        SolidSprite("Level Beaten", Color(0.25f, 0.65f, 0.35f, 1.0f), Color(0.8f, 1.0f, 0.8f, 1.0f)),
        SolidSprite("Level Perfect", Color(0.85f, 0.65f, 0.15f, 1.0f), Color(1.0f, 0.95f, 0.6f, 1.0f))};
    std::vector<RectTransform*> panels;
    for (int32_t s = 0; s < made.stages; ++s)
    {
        panels.push_back(BuildStagePanel(settings, strip, s, looks));
    }

    // LevelScreenSP holds the two arrow buttons, and the arrows need LevelScreenSP as their click
    // target. So it is added first with the view off, the arrows are made and handed over, and
    // only then is the view turned on.
    viewObject->SetActive(false);
    made.levelScreen = viewObject->AddComponent<LevelScreenSP>();
    made.levelScreen->Canvas = screen;
    made.levelScreen->StagePanels = NewArrayOf<RectTransform>(panels);
    made.levelScreen->ScrollPanel = strip;
    made.levelScreen->ScrollComponent = scroll;
    Button* previous =
        NewMenuButton("Previous Stage", root, Vector2(-560.0f, -20.0f), Vector2(90.0f, 140.0f), "<", font, 64);
    Button* next = NewMenuButton("Next Stage", root, Vector2(560.0f, -20.0f), Vector2(90.0f, 140.0f), ">", font, 64);
    // The arrows share one method and differ only in the step, -1 or 1. They stand outside the
    // view, whose half width is 480: each arrow begins at 515.
    OnClickInt(previous, made.levelScreen, "Increment", -1);
    OnClickInt(next, made.levelScreen, "Increment", 1);
    made.levelScreen->NavigationButtons = NewArrayOf<Button>({previous, next});
    viewObject->SetActive(true);
    AddBackButton(screen, AddPreviousMenu(screen, settings.worldMap), font);
}

// The achievements screen brings its own title and back control; Escape leads back to the main menu.
void LinkAchievements(const MenuCanvasSettings& settings)
{
    ReadyCanvas(settings.achievements);
    AddPreviousMenu(settings.achievements, settings.mainMenu);
    // The screen's own Back flings it out; the main menu shows beneath it, as Escape leaves it.
    VorlaEngine::Transform* back = settings.achievements->get_transform()->Find(Managed::NewString("Back"));
    // A screen with no child named Back, or one without a button on it, simply gets no extra call.
    if (Button* button = back != nullptr ? back->GetComponent<Button>() : nullptr)
    {
        OnClickBool(button, settings.mainMenu, "set_enabled", true);
    }
}

// A slider of the pause menu from `low` to `high`, its handle on a fill.
VorlaEngine::UI::Slider* NewSlider(GameObject* parent, Vector2 offset, float low, float high)
{
    RectTransform* rect = Centred("Sensitivity", parent, offset, Vector2(420.0f, 36.0f));
    GameObject* object = rect->get_gameObject();
    AddImage(rect, Color(0.2f, 0.2f, 0.25f, 0.9f));
    // The fill and the handle each sit in an area of their own, stretched over the slider, within
    // which the slider moves them as its value changes.
    RectTransform* fillArea = NewStretched("Fill Area", object);
    RectTransform* fill = NewStretched("Fill", fillArea->get_gameObject());
    AddImage(fill, Color(0.4f, 0.7f, 1.0f, 1.0f));
    RectTransform* handleArea = NewStretched("Handle Slide Area", object);
    // 28 wide and 6 taller than the bar on each side, so the knob stands 48 high on a bar of 36.
    RectTransform* handle = NewRect("Handle", handleArea->get_gameObject(), Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f),
                                    Vector2(-14.0f, -6.0f), Vector2(14.0f, 6.0f));
    Image* knob = AddImage(handle, kWhite);
    auto* slider = object->AddComponent<VorlaEngine::UI::Slider>();
    slider->set_fillRect(fill);
    slider->set_handleRect(handle);
    slider->set_targetGraphic(knob);
    slider->set_minValue(low);
    slider->set_maxValue(high);
    return slider;
}

// The pause icon pauses and resumes by a tap; the pause menu resumes, restarts the level or leaves it
// for the screen it was entered from. Restart and quit resume first: a load keeps a paused game paused.
void AddPauseControls(const MenuCanvasSettings& settings)
{
    PauseIngame* pause = settings.pause;
    // The caller checks the pause menu but not this component; without it no pause controls are
    // made.
    if (pause == nullptr)
    {
        return;
    }
    if (auto* canvas = pause->GetComponent<VorlaEngine::Canvas>())
    {
        ReadyCanvas(canvas);
    }
    if (VorlaEngine::Object::op_Implicit(pause->PauseButton))
    {
        // The sign's existing image becomes the button's graphic, so no new picture is added.
        auto* icon = pause->PauseButton->GetComponent<Image>();
        auto* button = pause->PauseButton->AddComponent<Button>();
        if (button != nullptr)
        {
            button->set_targetGraphic(icon);
            OnClickVoid(button, pause, "Click");
        }
    }
    const Vector2 size(360.0f, 72.0f);
    GameObject* menu = settings.pauseMenu;
    Button* resume = NewMenuButton(FrontNames::kResumeButton, menu, Vector2(0.0f, 120.0f), size,
                                   FrontNames::kResumeCaption, settings.font);
    // Click is a toggle, the same call the pause icon makes. The menu is for a paused game, so
    // here it resumes.
    OnClickVoid(resume, pause, "Click");
    // Restart and quit are optional. Each keeps its own place, so a missing Restart leaves a gap
    // instead of moving Quit up.
    if (settings.restart != nullptr)
    {
        Button* restart = NewMenuButton(FrontNames::kRestartButton, menu, Vector2(0.0f, 30.0f), size,
                                        FrontNames::kRestartCaption, settings.font);
        OnClickVoid(restart, pause, "Click");
        OnClickVoid(restart, settings.restart, "Init");
    }
    if (settings.quit != nullptr)
    {
        Button* quit = NewMenuButton(FrontNames::kQuitLevelButton, menu, Vector2(0.0f, -60.0f), size,
                                     FrontNames::kQuitLevelCaption, settings.font);
        OnClickVoid(quit, pause, "Click");
        // Unlike Restart, Quit also switches the pause control off after resuming and before the
        // level is left.
        OnClickBool(quit, pause, "SetEnabled", false);
        OnClickVoid(quit, settings.quit, "Init");
    }
}

// The in-level switches: each corner button gets its on and off pictures and its behaviour.
void BuildInLevelControls(const MenuCanvasSettings& settings, MenuCanvasObjects& made)
{
    // Returns null for a missing corner or one without a button, and then leaves `on` and `off` as
    // they were. The callers therefore use the two pictures only inside their own test of the
    // result.
    const auto pictures = [&](GameObject* corner, const char* caption, Image*& on, Image*& off) -> Button*
    {
        Button* button = corner != nullptr ? corner->GetComponentInChildren<Button>() : nullptr;
        if (button == nullptr)
        {
            return nullptr;
        }
        GameObject* object = button->get_gameObject();
        // See-through, as the pause sign beside them: the room's corner shows under them.
        on = AddImage(NewStretched("On", object), Color(0.3f, 0.85f, 0.95f, 0.45f));
        off = AddImage(NewStretched("Off", object), Color(0.45f, 0.45f, 0.5f, 0.4f));
        button->set_targetGraphic(on);
        AddLabel(NewStretched("Caption", object), settings.font, 22, kCentre, kWhite, caption);
        return button;
    };
    Image* on = nullptr;
    Image* off = nullptr;
    if (Button* trajectory = pictures(settings.trajectoryButton, "Aim", on, off))
    {
        auto* toggle = trajectory->get_gameObject()->AddComponent<ToggleAimPrediction>();
        // The toggle takes arrays, so each single picture is wrapped in an array of one.
        toggle->ImageOn = NewArrayOf<Image>({on});
        toggle->ImageOff = NewArrayOf<Image>({off});
        OnClickVoid(trajectory, toggle, "Toggle");
    }
    if (Button* invert = pictures(settings.invertButton, "Inv", on, off))
    {
        auto* flip = invert->get_gameObject()->AddComponent<InvertButton>();
        flip->InvertOn = NewArrayOf<Image>({on});
        flip->InvertOff = NewArrayOf<Image>({off});
        OnClickVoid(invert, flip, "Click");
    }
    if (settings.pauseMenu != nullptr)
    {
        AddPauseControls(settings);
        AddLabel(Centred("Sensitivity Label", settings.pauseMenu, Vector2(0.0f, -170.0f), Vector2(420.0f, 40.0f)),
                 settings.font, 28, kCentre, kWhite, FrontNames::kSensitivityCaption);
        made.sensitivity = NewSlider(settings.pauseMenu, Vector2(0.0f, -220.0f), 0.5f, 3.0f);
        auto* bar = made.sensitivity->get_gameObject()->AddComponent<SensitivityBar>();
        bar->Bar = made.sensitivity;
        using namespace VorlaEngine::Events;
        // The slider reports changes through its own event, not a button's click, so the call is
        // put together by hand here. It is a Void call: Change gets no value, and the bar has its
        // slider in Bar.
        auto* call = reinterpret_cast<PersistentCall*>(Managed::NewObject(Managed::ClassOf<PersistentCall>()));
        PersistentCall::Construct(call);
        call->m_Target = bar;
        call->m_MethodName = Managed::NewString("Change");
        call->m_Mode = PersistentListenerMode::Void;
        call->m_CallState = VorlaEventCallState::RuntimeOnly;
        VorlaEventBase* changed = made.sensitivity->get_onValueChanged();
        changed->m_PersistentCalls->m_Calls->Add(call);
        // The call was added straight to the list behind the event's back, so the event has to be
        // told that its calls have changed.
        changed->DirtyPersistentCalls();
    }
}
} // namespace

// Rounds up, so a part-filled stage counts: 10 levels in stages of 4 make 3 stages, and 8 make 2.
// The result is at least 1, even with no levels, so the menus have a stage to show.
int32_t StageCount(int32_t levelCount, int32_t levelsPerStage)
{
    if (levelsPerStage <= 0 || levelCount <= 0)
    {
        return 1;
    }
    return (levelCount + levelsPerStage - 1) / levelsPerStage;
}

MenuCanvasObjects BuildMenuCanvases(const MenuCanvasSettings& settings)
{
    MenuCanvasObjects made;
    g_Transition = settings.transition;
    made.stages = StageCount(settings.levelCount, settings.levelsPerStage);
    // These five canvases are needed by the builders and are used there without a check. If one is
    // missing nothing is built, the in-level controls included, and only `stages` is filled in.
    // The other settings, such as the credits, loader and pause, are tested where they are used.
    if (settings.mainMenu == nullptr || settings.worldMap == nullptr || settings.levelScreen == nullptr ||
        settings.achievements == nullptr || settings.loadScreen == nullptr)
    {
        return made;
    }
    // The level screen first: the world map's stage buttons call it.
    BuildLevelScreen(settings, made);
    BuildWorldMap(settings, made);
    BuildMainMenu(settings, made);
    LinkAchievements(settings);
    if (settings.credits != nullptr)
    {
        // Escape or Back on the credits, at any point of their roll.
        AddBackButton(settings.credits, AddPreviousMenu(settings.credits, settings.mainMenu), settings.font);
    }
    BuildInLevelControls(settings, made);
    // Needed only while the buttons are wired: the calls already made hold the transition as their
    // own target and go on working.
    g_Transition = nullptr;
    return made;
}
} // namespace Game::Scene
