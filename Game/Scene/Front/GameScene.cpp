#include "Game/Scene/Front/GameScene.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamShake2.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/Camera/PostProcessDraw.h"
#include "Game/Scene/Camera/PostProcessFinalize.h"
#include "Game/Scene/Camera/RenderToMask.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/FSFX_FogScreen.h"
#include "Game/Scene/Front/AchievementManager2.h"
#include "Game/Scene/Front/AchievementsCanvas.h"
#include "Game/Scene/Front/CanvasParts.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/FrontCanvases.h"
#include "Game/Scene/Front/FrontNames.h"
#include "Game/Scene/Front/InGameLog.h"
#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/LatestNews.h"
#include "Game/Scene/Front/Logo.h"
#include "Game/Scene/Front/MenuBeatLevel.h"
#include "Game/Scene/Front/MenuCanvases.h"
#include "Game/Scene/Front/MenuTransition.h"
#include "Game/Scene/Front/NextLevel.h"
#include "Game/Scene/Front/OpenSaveFileBox.h"
#include "Game/Scene/Front/OpenWebpage.h"
#include "Game/Scene/Front/OptionsNavigation.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/QuitLevel.h"
#include "Game/Scene/Front/RestartLevel.h"
#include "Game/Scene/Front/ScenePrefabs.h"
#include "Game/Scene/Front/SceneSounds.h"
#include "Game/Scene/Front/SocialManager.h"
#include "Game/Scene/Front/TestLaunch.h"
#include "Game/Scene/Front/TutorialPrefab.h"
#include "Game/Scene/Loading/LevelEmulation.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/PrefabDescriptions.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/HB_DefaultAttack.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Services/MusicManager.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/Scene/Services/SceneMusicAndVoices.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"
#include "ScriptAPI/UI/GraphicRaycaster.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"

#include <string>
#include <utility>
#include <vector>

namespace Game::Scene
{
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
GameObject* NewObject(const std::string& name, GameObject* parent = nullptr)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    if (parent != nullptr)
    {
        object->get_transform()->SetParent(parent->get_transform(), false);
    }
    return object;
}

// A rect object under `parent`, stretched over it.
GameObject* NewRectObject(const std::string& name, GameObject* parent)
{
    GameObject* object = NewObject(name);
    object->AddComponent<VorlaEngine::RectTransform>();
    object->get_transform()->SetParent(parent->get_transform(), false);
    auto* rect = static_cast<VorlaEngine::RectTransform*>(object->get_transform());
    rect->set_anchorMin(Vector2(0.0f, 0.0f));
    rect->set_anchorMax(Vector2(1.0f, 1.0f));
    rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
    rect->set_sizeDelta(Vector2(0.0f, 0.0f));
    return object;
}

// A square button of `size` pixels in the top-right corner, `offset` buttons from it.
GameObject* NewCornerButton(const std::string& name, GameObject* parent, int32_t offset)
{
    GameObject* object = NewRectObject(name, parent);
    auto* rect = static_cast<VorlaEngine::RectTransform*>(object->get_transform());
    constexpr float kSize = 64.0f;
    rect->set_anchorMin(Vector2(1.0f, 1.0f));
    rect->set_anchorMax(Vector2(1.0f, 1.0f));
    rect->set_sizeDelta(Vector2(kSize, kSize));
    rect->set_anchoredPosition(Vector2(-(kSize * 0.75f) - float(offset) * kSize * 1.25f, -kSize * 0.75f));
    return object;
}

VorlaEngine::Canvas* NewCanvas(const char* name, bool enabled)
{
    GameObject* object = NewObject(name);
    object->AddComponent<VorlaEngine::RectTransform>();
    auto* canvas = object->AddComponent<VorlaEngine::Canvas>();
    canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceOverlay);
    canvas->set_enabled(enabled);
    AddScreenScaler(object);
    return canvas;
}

VorlaEngine::UI::Image* AddPanel(VorlaEngine::Canvas* canvas, const Color& color)
{
    GameObject* panel = NewRectObject("Panel", canvas->get_gameObject());
    auto* image = panel->AddComponent<VorlaEngine::UI::Image>();
    if (image != nullptr)
    {
        image->set_color(color);
    }
    return image;
}

VorlaEngine::UI::Text* AddText(VorlaEngine::Canvas* canvas, const char* text, VorlaEngine::Font* font)
{
    GameObject* label = NewRectObject("Text", canvas->get_gameObject());
    auto* caption = label->AddComponent<VorlaEngine::UI::Text>();
    if (caption == nullptr)
    {
        return nullptr;
    }
    if (font != nullptr)
    {
        caption->set_font(font);
    }
    caption->set_fontSize(32);
    caption->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
    caption->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
    caption->set_text(Managed::NewString(text));
    return caption;
}

// A text object of `size` points under `parent`, stretched over it.
VorlaEngine::UI::Text* AddLabel(GameObject* parent, const char* name, const char* text, VorlaEngine::Font* font,
                                int32_t size)
{
    GameObject* label = NewRectObject(name, parent);
    auto* caption = label->AddComponent<VorlaEngine::UI::Text>();
    if (caption == nullptr)
    {
        return nullptr;
    }
    if (font != nullptr)
    {
        caption->set_font(font);
    }
    caption->set_fontSize(size);
    caption->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
    caption->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
    caption->set_text(Managed::NewString(text));
    return caption;
}

// A button of `width` x `height` pixels centred at `offset` from its parent's centre.
GameObject* NewButton(const char* name, GameObject* parent, Vector2 offset, const char* caption,
                      VorlaEngine::Font* font)
{
    GameObject* object = NewRectObject(name, parent);
    auto* rect = static_cast<VorlaEngine::RectTransform*>(object->get_transform());
    rect->set_anchorMin(Vector2(0.5f, 0.5f));
    rect->set_anchorMax(Vector2(0.5f, 0.5f));
    rect->set_sizeDelta(Vector2(240.0f, 72.0f));
    rect->set_anchoredPosition(offset);
    if (auto* image = object->AddComponent<VorlaEngine::UI::Image>())
    {
        image->set_color(Color(0.25f, 0.3f, 0.4f, 0.95f));
    }
    object->AddComponent<VorlaEngine::UI::Button>();
    AddLabel(object, "Text", caption, font, 28);
    return object;
}

// A modal dialog on a canvas of its own, off: a dark panel with the message text.
DialogBox* NewDialogBox(const char* name, VorlaEngine::Font* font, const char* text, bool isDefault)
{
    VorlaEngine::Canvas* canvas = NewCanvas(name, false);
    GameObject* object = canvas->get_gameObject();
    AddPanel(canvas, Color(0.05f, 0.05f, 0.08f, 0.85f));
    VorlaEngine::UI::Text* message = AddLabel(object, "Message", text, font, 32);
    if (message != nullptr)
    {
        message->get_rectTransform()->set_sizeDelta(Vector2(-160.0f, -160.0f));
    }
    // The default box closes on a tap anywhere; its last line says so.
    if (isDefault)
    {
        if (VorlaEngine::UI::Text* hint = AddLabel(object, "Close Hint", FrontNames::kDialogCloseHint, font, 28))
        {
            VorlaEngine::RectTransform* rect = hint->get_rectTransform();
            rect->set_anchorMin(Vector2(0.0f, 0.0f));
            rect->set_anchorMax(Vector2(1.0f, 0.0f));
            rect->set_sizeDelta(Vector2(0.0f, 48.0f));
            rect->set_anchoredPosition(Vector2(0.0f, 72.0f));
            hint->set_color(Color(0.8f, 0.85f, 0.95f, 1.0f));
        }
    }
    object->AddComponent<VorlaEngine::AudioSource>();
    // Awake reads the default flag: the box is made on an inactive object and woken once set.
    object->SetActive(false);
    auto* box = object->AddComponent<DialogBox>();
    if (box != nullptr)
    {
        box->Text = message;
        box->IsDefault = isDefault;
    }
    object->SetActive(true);
    return box;
}

VorlaEngine::Texture2D* NewTexture(int32_t width, int32_t height, const char* name)
{
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, width, height);
    texture->set_name(Managed::NewString(name));
    return texture;
}

// The pause button's picture: two dark upright bars on the button's pale square.
VorlaEngine::Sprite* PauseSignSprite()
{
    constexpr int32_t kSize = 16;
    VorlaEngine::Texture2D* texture = NewTexture(kSize, kSize, "Pause Sign");
    for (int32_t y = 0; y < kSize; ++y)
    {
        for (int32_t x = 0; x < kSize; ++x)
        {
            const bool bar = y >= 3 && y <= 12 && ((x >= 4 && x <= 6) || (x >= 9 && x <= 11));
            texture->SetPixel(x, y, bar ? Color(0.2f, 0.2f, 0.25f, 1.0f) : Color(0.9f, 0.9f, 0.9f, 0.8f));
        }
    }
    texture->Apply();
    return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, float(kSize), float(kSize)),
                                       Vector2(0.5f, 0.5f), 1.0f, 0, VorlaEngine::SpriteMeshType::FullRect);
}

// The background's placeholder art: a sky darkening toward the ground, its pivot at the top left
// and 1280 x 720 world units large.
VorlaEngine::Sprite* BackgroundSprite()
{
    constexpr int32_t kWidth = 64;
    constexpr int32_t kHeight = 36;
    VorlaEngine::Texture2D* texture = NewTexture(kWidth, kHeight, "Background");
    for (int32_t y = 0; y < kHeight; ++y)
    {
        const float t = float(y) / float(kHeight - 1);
        for (int32_t x = 0; x < kWidth; ++x)
        {
            texture->SetPixel(x, y, Color(0.18f + 0.3f * t, 0.22f + 0.4f * t, 0.3f + 0.5f * t, 1.0f));
        }
    }
    texture->Apply();
    return VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0.0f, 0.0f, float(kWidth), float(kHeight)),
                                       Vector2(0.0f, 1.0f), float(kWidth) / 1280.0f, 0,
                                       VorlaEngine::SpriteMeshType::FullRect);
}

// A mask camera: it renders the layers of `layers` over black into a texture published under
// `maskName` for the full-screen passes.
void FinishMaskCamera(GameObject* prefab, const char* maskName, int32_t layers)
{
    if (prefab == nullptr)
    {
        return;
    }
    if (auto* camera = prefab->GetComponent<VorlaEngine::Camera>())
    {
        // It sees what the game camera sees, which is orthographic.
        if (auto* view = dynamic_cast<::Camera*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(camera))))
        {
            view->SetOrthographic(true);
        }
        camera->set_cullingMask(layers);
        camera->set_clearFlags(VorlaEngine::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
        camera->set_depth(-10.0f);
    }
    if (auto* mask = prefab->GetComponent<RenderToMask>())
    {
        mask->MaskName = Managed::NewString(maskName);
    }
}

VorlaEngine::Material* SpriteMaterial()
{
    VorlaEngine::Shader* shader = Game::MakeGameShader("Game/Sprite");
    if (shader == nullptr)
    {
        return nullptr;
    }
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, shader);
    material->set_name(Managed::NewString("Scene Sprite"));
    return material;
}

// The campaign's levels as the game folder stores them: one text resource per name of the list.
Managed::ArrayOf<VorlaEngine::TextAsset*>* CampaignLevelsFromResources(VorlaEngine::TextAsset* names,
                                                                       const char* prefix)
{
    std::vector<VorlaEngine::TextAsset*> found;
    const std::string text = names != nullptr ? Managed::ToUtf8(names->get_text()) : std::string();
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        {
            line.pop_back();
        }
        if (line.empty())
        {
            continue;
        }
        auto* asset =
            VorlaEngine::Resources::Load<VorlaEngine::TextAsset>(Managed::NewString(std::string(prefix) + line));
        if (asset != nullptr)
        {
            found.push_back(asset);
        }
    }
    auto* set = reinterpret_cast<Managed::ArrayOf<VorlaEngine::TextAsset*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::TextAsset>(), int32_t(found.size())));
    for (size_t i = 0; i < found.size(); ++i)
    {
        (*set)[int32_t(i)] = found[i];
    }
    return set;
}

// The palette coloured objects index, as the sprite-batch generation's is seeded.
Managed::ArrayOf<Color>* DefaultPalette()
{
    const Color colors[] = {{0.9f, 0.2f, 0.2f, 1.0f},   {0.2f, 0.5f, 0.9f, 1.0f}, {0.2f, 0.8f, 0.3f, 1.0f},
                            {0.95f, 0.85f, 0.2f, 1.0f}, {0.7f, 0.3f, 0.8f, 1.0f}, {0.95f, 0.55f, 0.15f, 1.0f}};
    auto* array = reinterpret_cast<Managed::ArrayOf<Color>*>(
        Managed::NewArray(Managed::ClassOf<Color>(), int32_t(std::size(colors))));
    for (size_t i = 0; i < std::size(colors); ++i)
    {
        (*array)[int32_t(i)] = colors[i];
    }
    return array;
}

VorlaEngine::Camera* NewMainCamera()
{
    Vorla::GameObject& native = NewGameObjectWithComponents("Main Camera", false, 0, "Transform", "Camera", nullptr);
    native.SetTag(uint16_t(TagManager::kMainCameraTag));
    if (auto* view = dynamic_cast<::Camera*>(native.FindComponentOfExactClass(::Camera::kClassID)))
    {
        view->SetOrthographic(true);
    }
    auto* object = reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(&native));
    object->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
    native.Activate();
    auto* camera = object->GetComponent<VorlaEngine::Camera>();
    camera->set_backgroundColor(Color(0.05f, 0.05f, 0.08f, 1.0f));
    // A lamp's light is drawn only into the light mask, a fire's heat only into the heat mask.
    camera->set_cullingMask(~((1 << PrefabLayers::kLampLight) | (1 << PrefabLayers::kHeat)));
    return camera;
}

// The game camera's second child carries the camera that draws a level's own canvases (the
// lesson's) over the level, after the game camera; the first child is an empty place holder.
void AddOverlayCamera(GameObject* cameraObject)
{
    NewObject("Camera Anchor")->get_transform()->SetParent(cameraObject->get_transform(), false);
    Vorla::GameObject& native = NewGameObjectWithComponents("Overlay Camera", false, 0, "Transform", "Camera", nullptr);
    if (auto* view = dynamic_cast<::Camera*>(native.FindComponentOfExactClass(::Camera::kClassID)))
    {
        view->SetOrthographic(true);
    }
    auto* object = reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(&native));
    object->get_transform()->SetParent(cameraObject->get_transform(), false);
    native.Activate();
    auto* camera = object->GetComponent<VorlaEngine::Camera>();
    camera->set_clearFlags(VorlaEngine::CameraClearFlags::Depth);
    camera->set_depth(10.0f);
    camera->set_cullingMask(1 << kOverlayCanvasLayer);
}

// Between the game camera and the cameras drawn over it (the overlay at 10, the transitions from 10),
// so a transition or a lesson still shows over the copied level.
constexpr float kFinishingCameraDepth = 5.0f;

// The play-time chain under the game camera: in play the game camera draws into the capture texture
// and this camera, which sees nothing itself, copies it to the screen; outside play the chain is
// bypassed and the game camera draws to the screen.
void AddFinishingCamera(GameObject* cameraObject, CamMobile* mobile)
{
    Vorla::GameObject& native =
        NewGameObjectWithComponents("Finishing Camera", false, 0, "Transform", "Camera", nullptr);
    if (auto* view = dynamic_cast<::Camera*>(native.FindComponentOfExactClass(::Camera::kClassID)))
    {
        view->SetOrthographic(true);
    }
    auto* object = reinterpret_cast<GameObject*>(GetOrCreateScriptingWrapper(&native));
    object->get_transform()->SetParent(cameraObject->get_transform(), false);
    auto* camera = object->GetComponent<VorlaEngine::Camera>();
    camera->set_clearFlags(VorlaEngine::CameraClearFlags::Depth);
    camera->set_depth(kFinishingCameraDepth);
    camera->set_cullingMask(0);
    if (auto* draw = object->AddComponent<PostProcessDraw>())
    {
        draw->CamMobile = mobile;
    }
    if (auto* finalize = object->AddComponent<PostProcessFinalize>())
    {
        finalize->Camera = camera;
    }
    native.Activate();
}
} // namespace

namespace
{
// The level-end panel with its result texts, Next and Quit (the end-game button in Quit's place after
// the campaign's last level), and the restart overlay with its response pictures; both off.
void BuildLevelEndCanvases(GameSceneObjects& scene, VorlaEngine::Font* font)
{
    VorlaEngine::Canvas* end = NewCanvas("LevelEndCanvas", false);
    GameObject* endObject = end->get_gameObject();
    // Its buttons take touches.
    endObject->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    AddPanel(end, Color(0.05f, 0.08f, 0.12f, 0.8f));
    scene.levelEnd = endObject->AddComponent<MenuBeatLevel>();
    if (MenuBeatLevel* panel = scene.levelEnd)
    {
        panel->TextPerfect = AddLabel(endObject, "TextPerfect", "Perfect!", font, 64);
        panel->TextFinishedGame = AddLabel(endObject, "TextFinishedGame", "You finished the game!", font, 64);
        panel->TextBeaten = AddLabel(endObject, "TextBeaten", "Level beaten", font, 64);
        panel->TextFail = AddLabel(endObject, "TextFail", "Level failed", font, 64);
        panel->TextScore = AddLabel(endObject, "TextScore", "", font, 36);
        panel->TextPerfectHint = AddLabel(endObject, "TextPerfectHint", "", font, 28);
        // The result above the count and the hint, all above the buttons and clear of the room's middle.
        const std::pair<VorlaEngine::UI::Text*, float> rows[] = {
            {panel->TextPerfect, 150.0f}, {panel->TextFinishedGame, 150.0f}, {panel->TextBeaten, 150.0f},
            {panel->TextFail, 150.0f},    {panel->TextScore, 50.0f},         {panel->TextPerfectHint, -10.0f}};
        for (const auto& [text, y] : rows)
        {
            if (text != nullptr)
            {
                VorlaEngine::RectTransform* rect = text->get_rectTransform();
                rect->set_anchorMin(Vector2(0.0f, 0.5f));
                rect->set_anchorMax(Vector2(1.0f, 0.5f));
                rect->set_sizeDelta(Vector2(0.0f, 80.0f));
                rect->set_anchoredPosition(Vector2(0.0f, y));
            }
        }
        for (VorlaEngine::UI::Text* text : {panel->TextScore, panel->TextPerfectHint})
        {
            if (text != nullptr)
            {
                text->set_enabled(false);
            }
        }
        const float spacing = MenuBeatLevel::kButtonSpacing;
        panel->ButtonNext = NewButton("ButtonNext", endObject, Vector2(spacing, -160.0f), "Next", font);
        panel->ButtonRetry =
            NewButton(FrontNames::kRetryButton, endObject, Vector2(spacing, -160.0f), FrontNames::kRetryCaption, font);
        panel->ButtonRetry->SetActive(false);
    }
    scene.quit = endObject->AddComponent<QuitLevel>();
    if (QuitLevel* quit = scene.quit)
    {
        quit->ButtonNormal = NewButton("ButtonQuit", endObject, Vector2(-150.0f, -160.0f), "Quit", font);
        quit->ButtonEndGame = NewButton("ButtonEndGame", endObject, Vector2(-150.0f, -160.0f), "The End", font);
        quit->ButtonEndGame->SetActive(false);
    }
    // Each button leaves the panel: it goes, and the button's action runs.
    NextLevel* next = endObject->AddComponent<NextLevel>();
    const auto leave = [&](GameObject* button, Managed::Object* action, Managed::Class* klass, const char* name)
    {
        if (scene.levelEnd != nullptr && action != nullptr)
        {
            AddClickListener(button, scene.levelEnd->AsObject(), Managed::ClassOf<MenuBeatLevel>(), "Hide");
            AddClickListener(button, action, klass, name);
        }
    };
    if (scene.levelEnd != nullptr && next != nullptr)
    {
        leave(scene.levelEnd->ButtonNext, next->AsObject(), Managed::ClassOf<NextLevel>(), "Init");
    }
    if (QuitLevel* quit = scene.quit)
    {
        leave(quit->ButtonNormal, quit->AsObject(), Managed::ClassOf<QuitLevel>(), "Init");
        leave(quit->ButtonEndGame, quit->AsObject(), Managed::ClassOf<QuitLevel>(), "HandleLastLevel");
    }

    VorlaEngine::Canvas* overlay = NewCanvas("RestartCanvas", false);
    AddPanel(overlay, Color(0.0f, 0.0f, 0.0f, 1.0f));
    GameObject* overlayObject = overlay->get_gameObject();
    scene.restart = overlayObject->AddComponent<RestartLevel>();
    if (RestartLevel* restart = scene.restart)
    {
        restart->RestartCanvas = overlay;
        const char* const responses[] = {"Again!", "One more time", "Here we go"};
        auto* pictures = reinterpret_cast<Managed::ArrayOf<GameObject*>*>(
            Managed::NewArray(Managed::ClassOf<GameObject>(), int32_t(std::size(responses))));
        for (int32_t i = 0; i < int32_t(std::size(responses)); ++i)
        {
            VorlaEngine::UI::Text* line = AddLabel(overlayObject, "Response", responses[i], font, 64);
            (*pictures)[i] = line->get_gameObject();
            (*pictures)[i]->SetActive(false);
        }
        restart->PossibleResponses = pictures;
        if (scene.levelEnd != nullptr)
        {
            leave(scene.levelEnd->ButtonRetry, restart->AsObject(), Managed::ClassOf<RestartLevel>(), "Init");
        }
    }
}

// The main menu's news line and upload button, and the logo canvas over the menu, whose fade ends
// after 1.2 s unless a key or a touch comes first.
void BuildMenuExtras(GameSceneObjects& scene, VorlaEngine::Font* font)
{
    GameObject* menu = scene.mainMenu->get_gameObject();
    auto* raycaster = menu->GetComponent<VorlaEngine::UI::GraphicRaycaster>();
    if (raycaster == nullptr)
    {
        raycaster = menu->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
    }

    GameObject* newsObject = NewRectObject("LatestNews", menu);
    auto* newsRect = static_cast<VorlaEngine::RectTransform*>(newsObject->get_transform());
    newsRect->set_anchorMin(Vector2(0.5f, 0.0f));
    newsRect->set_anchorMax(Vector2(0.5f, 0.0f));
    newsRect->set_sizeDelta(Vector2(900.0f, 48.0f));
    newsRect->set_anchoredPosition(Vector2(0.0f, 60.0f));
    VorlaEngine::UI::Text* newsText = AddLabel(newsObject, "Text", "", font, 28);
    if (newsText != nullptr)
    {
        newsText->set_supportRichText(false);
    }
    newsObject->AddComponent<OpenWebpage>();
    scene.newsLine = newsObject->AddComponent<LatestNews>();
    if (scene.newsLine != nullptr)
    {
        scene.newsLine->Text = newsText;
    }

    // In the top left corner, clear of the menu's column of buttons and of the news line.
    GameObject* upload = NewButton("UploadButton", menu, Vector2(-500.0f, 300.0f), "Upload critter", font);
    if (auto* uploader = upload->AddComponent<UploadCustomCritter>())
    {
        for (const Managed::Method* method : Managed::ClassOf<UploadCustomCritter>()->methods)
        {
            if (method->name == "Init")
            {
                using Action = VorlaEngine::Events::VorlaAction<>;
                auto* click = reinterpret_cast<Action*>(
                    VorlaEngine::Events::NewAction(Managed::ClassOf<Action>(), uploader->AsObject(), method));
                upload->GetComponent<VorlaEngine::UI::Button>()->get_onClick()->AddListener(click);
                break;
            }
        }
    }

    VorlaEngine::Canvas* logoCanvas = NewCanvas("LogoCanvas", true);
    VorlaEngine::UI::Image* cover = AddPanel(logoCanvas, Color(0.05f, 0.05f, 0.08f, 1.0f));
    VorlaEngine::UI::Text* logoText = AddLabel(logoCanvas->get_gameObject(), "LogoText", "VORLA", font, 96);
    GameObject* logoObject = logoCanvas->get_gameObject();
    logoObject->SetActive(false);
    scene.logo = logoObject->AddComponent<Logo>();
    if (scene.logo != nullptr)
    {
        scene.logo->MainMenuRC = raycaster;
        if (auto* fade = logoObject->AddComponent<LogoFade>())
        {
            fade->Target = scene.logo;
            fade->Image = cover;
            fade->Label = logoText;
        }
    }
    logoObject->SetActive(true);
}
} // namespace

namespace
{
// The sources that play a clip of their own get it from the game folder's effects; a folder without
// one leaves its source as it was.
void GiveSourcesTheirClips(LevelPrefabs& prefabs, AchievementManager2* achievements)
{
    const auto clip = [](const char* name) -> VorlaEngine::AudioClip*
    {
        auto* found = VorlaEngine::Resources::Load<VorlaEngine::AudioClip>(
            Managed::NewString(std::string(kSceneSoundFolder) + name));
        return VorlaEngine::Object::op_Implicit(found) ? found : nullptr;
    };
    const auto give = [&](VorlaEngine::AudioSource* source, const char* name)
    {
        VorlaEngine::AudioClip* found = clip(name);
        if (source != nullptr && found != nullptr)
        {
            source->set_clip(found);
        }
    };
    const auto own = [](GameObject* object)
    {
        return object != nullptr ? object->GetComponent<VorlaEngine::AudioSource>() : nullptr;
    };
    give(own(prefabs.Spring), kSpringSound);
    give(own(prefabs.ButtonPressure), kButtonSound);
    give(own(prefabs.ButtonOneTouch), kButtonSound);
    if (achievements != nullptr)
    {
        give(achievements->AudioSource, kAchievementSound);
    }
    if (HateBot2* boss = prefabs.HateBot != nullptr ? prefabs.HateBot->GetComponent<HateBot2>() : nullptr)
    {
        give(boss->SFXHit, kBossHitSound);
        give(boss->SFXDying, kBossDyingSound);
        Managed::ArrayOf<HB_DefaultAttack*>* attacks = prefabs.HateBot->GetComponents<HB_DefaultAttack>();
        for (int32_t i = 0; attacks != nullptr && i < attacks->Length(); ++i)
        {
            if (VorlaEngine::AudioClip* phrase = clip(kBossPhraseSound); phrase != nullptr && (*attacks)[i] != nullptr)
            {
                (*attacks)[i]->AudioPhrase = phrase;
            }
        }
    }
}
} // namespace

// The sprite-batch generation's default gravity, in level units per second squared.
const Vector2 kAuthoredGravity(0.0f, -900.0f);
// Level units per unit of the 2D physics library.
constexpr float kWorldUnitScale = 64.0f;

GameObject* BuildLaunchScene()
{
    GameObject* launch = NewObject(SceneNames::kLaunchSceneObject);
    launch->AddComponent<TestLaunch>();
    return launch;
}

bool IsFrontEndSceneLoaded()
{
    return VorlaEngine::Object::op_Implicit(GameObject::Find(Managed::NewString(SceneNames::kFrontEndSceneMarker)));
}

GameSceneObjects BuildGameScene(const GameSceneSettings& settings)
{
    GameSceneObjects scene;

    // Level bodies move in design pixels, walking at 64 per second and falling and flying at hundreds;
    // the 2D physics library takes them 64 to its unit, so they stay under its per-step limits. Set
    // before the scene makes any body; the game folder stores no scale.
    SetPhysics2DWorldScale(kWorldUnitScale);
    scene.camera = NewMainCamera();
    GameObject* cameraObject = scene.camera->get_gameObject();
    // Levels are authored in design pixels: the 2D gravity is set in those units before the mobile
    // camera wakes and scales it to the screen. The game folder's stored gravity is left as it is.
    VorlaEngine::Physics2D::set_gravity(kAuthoredGravity);
    scene.mobile = cameraObject->AddComponent<CamMobile>();
    AddOverlayCamera(cameraObject);
    AddFinishingCamera(cameraObject, scene.mobile);
    if (scene.mobile != nullptr)
    {
        scene.mobile->ReferenceWidth = 1280.0f;
    }
    // Explosions shake the game camera.
    cameraObject->AddComponent<CamShake2>();
    // The full-screen passes of play over their shaders; a fire switches the heat ripple on.
    if (auto* fog = cameraObject->AddComponent<FSFX_FogScreen>())
    {
        UseScenePassShader(*fog, EffectNames::kFogScreenShader);
    }
    if (auto* heat = cameraObject->AddComponent<FSFX_HeatDistortion>())
    {
        UseScenePassShader(*heat, EffectNames::kHeatDistortionShader);
        heat->set_enabled(false);
    }

    GameObject* events = NewObject("EventSystem");
    events->AddComponent<VorlaEngine::EventSystems::EventSystem>();
    events->AddComponent<VorlaEngine::EventSystems::TouchInputModule>();
    scene.transition = NewObject("Camera Transitions")->AddComponent<CamTransition>();

    // Drawing order: later canvases over earlier ones, the load screen over all.
    scene.mainMenu = NewCanvas("MainMenuCanvas", true);
    scene.news = BuildNewsPanel(scene.mainMenu, settings.font);
    scene.worldMap = NewCanvas(FrontNames::kWorldMapCanvas, false);
    BuildMenuExtras(scene, settings.font);
    scene.campaignCanvas = NewCanvas("CampaignCanvas", false);
    scene.ingame = NewCanvas("UI_Ingame", false);
    GameObject* pauseButton = NewCornerButton("Pause Button", scene.ingame->get_gameObject(), 0);
    if (auto* image = pauseButton->AddComponent<VorlaEngine::UI::Image>())
    {
        image->set_sprite(PauseSignSprite());
    }
    GameObject* trajectoryButton = NewCornerButton("Trajectory Button", scene.ingame->get_gameObject(), 1);
    GameObject* invertButton = NewCornerButton("Invert Button", scene.ingame->get_gameObject(), 2);
    auto* trajectory = NewRectObject("Trajectory", trajectoryButton)->AddComponent<VorlaEngine::UI::Button>();
    auto* invert = NewRectObject("Invert", invertButton)->AddComponent<VorlaEngine::UI::Button>();
    // The pause screen: a cover whose image is on while paused, and the menu's objects.
    GameObject* ingameObject = scene.ingame->get_gameObject();
    scene.pauseCover = NewRectObject("Pause Cover", ingameObject);
    // Under the pause button, which the pause screen shows at full strength.
    scene.pauseCover->get_transform()->SetAsFirstSibling();
    if (auto* cover = scene.pauseCover->AddComponent<VorlaEngine::UI::Image>())
    {
        cover->set_color(Color(0.0f, 0.0f, 0.0f, 0.6f));
        cover->set_enabled(false);
    }
    scene.pauseMenu = NewRectObject("Pause Menu", ingameObject);
    // The title above the menu's buttons, clear of the room's middle.
    if (VorlaEngine::UI::Text* title = AddLabel(scene.pauseMenu, "Paused", "Paused", settings.font, 64))
    {
        VorlaEngine::RectTransform* rect = title->get_rectTransform();
        rect->set_anchorMin(Vector2(0.0f, 0.5f));
        rect->set_anchorMax(Vector2(1.0f, 0.5f));
        rect->set_sizeDelta(Vector2(0.0f, 90.0f));
        rect->set_anchoredPosition(Vector2(0.0f, 230.0f));
    }
    scene.pauseMenu->SetActive(false);
    scene.notice = AddLabel(ingameObject, "Notice", "", settings.font, 32);
    if (scene.notice != nullptr)
    {
        auto* rect = scene.notice->get_rectTransform();
        rect->set_anchorMin(Vector2(0.0f, 1.0f));
        rect->set_anchorMax(Vector2(0.0f, 1.0f));
        rect->set_sizeDelta(Vector2(640.0f, 48.0f));
        rect->set_anchoredPosition(Vector2(320.0f, -140.0f));
        scene.notice->set_alignment(VorlaEngine::TextAnchor::MiddleLeft);
        scene.notice->set_enabled(false);
    }
    scene.paused = NewCanvas("UI_Paused", false);
    scene.reload = NewCanvas("ReloadCanvas", false);
    scene.credits = BuildCreditsCanvas(settings.font);
    if (scene.credits != nullptr)
    {
        scene.credits->MainMenuCanvas = scene.mainMenu;
    }
    scene.editor = BuildLevelEditorCanvas(settings.font);
    scene.createLevels = BuildCreateLevelsCanvas(settings.font, scene.editor);
    scene.customLevels = BuildCustomLevelsCanvas(settings.font);
    AddCustomLevelEntries(scene.mainMenu, settings.font, scene.createLevels, scene.customLevels);
    scene.textEntry = BuildTextEntryCanvas(settings.font);
    scene.loadScreen = NewCanvas("LoadScreenCanvas", false);
    AddPanel(scene.loadScreen, Color(0.08f, 0.08f, 0.1f, 1.0f));
    scene.loadScreenText = AddText(scene.loadScreen, "", settings.font);

    GameObject* systems = NewObject("Game Systems");
    scene.pause = ingameObject->AddComponent<PauseIngame>();
    if (scene.pause != nullptr)
    {
        scene.pause->PauseButton = pauseButton;
        scene.pause->OuterTrajectoryButton = trajectoryButton;
        scene.pause->OuterInvertButton = invertButton;
        scene.pause->TrajectoryButton = trajectory;
        scene.pause->InvertButton = invert;
        scene.pause->ObscureObj = scene.pauseCover;
        scene.pause->NoticeText = scene.notice;
        auto* menu =
            reinterpret_cast<Managed::ArrayOf<GameObject*>*>(Managed::NewArray(Managed::ClassOf<GameObject>(), 1));
        (*menu)[0] = scene.pauseMenu;
        scene.pause->PauseMenuObjs = menu;
    }
    BuildLevelEndCanvases(scene, settings.font);
    scene.dialog = NewDialogBox("Dialog Box", settings.font, "", true);
    // The social manager with its rate dialog, hidden until the prompt is due.
    GameObject* social = NewObject("Social Manager");
    DialogBox* rateBox = NewDialogBox("Rate Dialog", settings.font, ServiceNames::kRateDialogText, false);
    GameObject* rate = rateBox->get_gameObject();
    rate->get_transform()->SetParent(social->get_transform(), false);
    rate->SetActive(false);
    scene.social = social->AddComponent<SocialManager>();
    scene.rateDialog = rateBox;
    AddRateDialogControls(rateBox, scene.social, settings.font);
    // The sounds, voices and music feed the groups of the scene's mixer, which a game folder stores.
    const auto group = [](const char* name)
    {
        return VorlaEngine::Resources::Load<VorlaEngine::Audio::AudioMixerGroup>(
            Managed::NewString(std::string(kSceneMixerFolder) + name));
    };
    scene.sound = NewObject("Sounds")->AddComponent<SoundManager>();
    if (scene.sound != nullptr)
    {
        scene.sound->AudioMixerGroup = group(kSceneMixerEffects);
        // The effects a game folder holds; a name without its clip plays nothing, with one line.
        std::vector<VorlaEngine::AudioClip*> clips;
        for (const SceneSound& sound : kSceneSounds)
        {
            auto* clip = VorlaEngine::Resources::Load<VorlaEngine::AudioClip>(
                Managed::NewString(std::string(kSceneSoundFolder) + sound.name));
            if (VorlaEngine::Object::op_Implicit(clip))
            {
                clips.push_back(clip);
            }
        }
        scene.sound->AllSounds = NewArrayOf<VorlaEngine::AudioClip>(clips);
    }
    const auto clip = [](const char* folder, const std::string& name)
    {
        auto* found =
            VorlaEngine::Resources::Load<VorlaEngine::AudioClip>(Managed::NewString(std::string(folder) + name));
        return VorlaEngine::Object::op_Implicit(found) ? found : nullptr;
    };
    // A list of the clips found; a game folder without them leaves it empty, and nothing is said.
    const auto clips = [&](const char* folder, const std::vector<std::string>& names)
    {
        std::vector<VorlaEngine::AudioClip*> found;
        for (const std::string& name : names)
        {
            if (VorlaEngine::AudioClip* c = clip(folder, name))
            {
                found.push_back(c);
            }
        }
        return NewArrayOf<VorlaEngine::AudioClip>(found);
    };
    if (auto* voices = NewObject("Voices")->AddComponent<VoiceManager>())
    {
        voices->AudioMixerGroup = group(kSceneMixerVoices);
        Managed::ArrayOf<VorlaEngine::AudioClip*>** lists[] = {
            &voices->AboutToDie,    &voices->AboutToDieR,  &voices->Grabbed,      &voices->IdleHappy,
            &voices->IdleMorbid,    &voices->Impact,       &voices->Falling,      &voices->OnFire,
            &voices->UngrabbedSexy, &voices->UngrabbedSad, &voices->UngrabbedSadR};
        static_assert(std::size(lists) == std::size(kSceneVoiceLists));
        for (size_t i = 0; i < std::size(lists); ++i)
        {
            std::vector<std::string> names;
            for (int32_t line = 1; line <= kSceneVoiceLines; ++line)
            {
                names.push_back(kSceneVoiceLists[i] + std::to_string(line));
            }
            *lists[i] = clips(kSceneVoiceFolder, names);
        }
        voices->UpdateSwearingSettings(nullptr);
    }
    if (auto* music = NewObject("Music")->AddComponent<MusicManager>())
    {
        music->AudioMixerGroup = group(kSceneMixerMusic);
        music->MenuMusic = clip(kSceneMusicFolder, kMenuTrack);
        music->BossMusic = clip(kSceneMusicFolder, kBossTrack);
        music->CreditsMusic = clip(kSceneMusicFolder, kCreditsTrack);
        music->LevelMusic = clips(kSceneMusicFolder, {std::begin(kLevelTracks), std::end(kLevelTracks)});
        // The level screens damp the playlist.
        std::vector<VorlaEngine::Canvas*> menus;
        for (VorlaEngine::Canvas* canvas : {scene.worldMap, scene.campaignCanvas})
        {
            if (canvas != nullptr)
            {
                menus.push_back(canvas);
            }
        }
        music->LevelMenuCanvases = NewArrayOf<VorlaEngine::Canvas>(menus);
        if (auto* source = music->get_gameObject()->AddComponent<VorlaEngine::AudioSource>())
        {
            source->set_playOnAwake(false);
            source->set_spatialBlend(0.0f);
            source->set_outputAudioMixerGroup(music->AudioMixerGroup);
            music->AudioSource = source;
        }
    }

    GameObject* holder = NewObject("Prefabs");
    holder->SetActive(false);
    scene.prefabHolder = holder;
    VorlaEngine::Material* spriteMaterial = SpriteMaterial();
    scene.prefabs = systems->AddComponent<LevelPrefabs>();
    if (LevelPrefabs* p = scene.prefabs)
    {
        PrefabArtSource art(spriteMaterial);
        scene.prefabError = BuildScenePrefabs(holder, *p, kPrefabDescriptions, art);
        if (!scene.prefabError.empty())
        {
            VorlaEngine::Debug::LogError(Managed::NewString("GameScene: " + scene.prefabError));
        }
        if (auto* background =
                p->Background != nullptr ? p->Background->GetComponent<VorlaEngine::SpriteRenderer>() : nullptr)
        {
            background->set_sprite(BackgroundSprite());
        }
        if (p->OpenSaveFileBox != nullptr)
        {
            VorlaEngine::Object::DestroyImmediate(p->OpenSaveFileBox);
        }
        p->OpenSaveFileBox = BuildOpenSaveFileBox(holder, settings.font, nullptr, nullptr);
        if (p->TutorialSP != nullptr)
        {
            WireTutorialPrefab(p->TutorialSP, settings.font);
        }
        FinishMaskCamera(p->MaskHeat, CameraNames::kHeatMaskName, 1 << PrefabLayers::kHeat);
        FinishMaskCamera(p->MaskLightFog, CameraNames::kLightFogMaskName, 1 << PrefabLayers::kLampLight);
        scene.achievements = BuildAchievementsScreen(settings.font, art);
        if (scene.achievements != nullptr)
        {
            scene.achievementsCanvas = scene.achievements->GetComponent<VorlaEngine::Canvas>();
        }
        GiveSourcesTheirClips(*p, scene.achievements);
    }

    scene.campaign = systems->AddComponent<Game::Campaign>();
    if (scene.campaign != nullptr)
    {
        scene.campaign->CampaignList = VorlaEngine::Resources::Load<VorlaEngine::TextAsset>(Managed::NewString(
            std::string(Game::StorageNames::kCampaignListFolder) + Game::StorageNames::kCampaignNamesName));
        if (settings.campaignFromResources)
        {
            scene.campaign->CampaignLevels =
                CampaignLevelsFromResources(scene.campaign->CampaignList, Game::StorageNames::kCampaignPrefix);
            // The phone's own files where the campaign has them; the other levels play from the
            // desktop files through the older layout.
            scene.campaign->CampaignLevelsMobile =
                CampaignLevelsFromResources(scene.campaign->CampaignList, Game::StorageNames::kCampaignMobilePrefix);
        }
    }

    // The single-player progress, one entry a campaign level; it sets the level buttons' looks each
    // time the level screen shows.
    if (auto* progress = systems->AddComponent<ProgressManager>())
    {
        progress->Canvas = scene.campaignCanvas;
    }

    GameObject* palette = NewObject("Level Emulation");
    palette->SetActive(false);
    scene.emulation = palette->AddComponent<LevelEmulation>();
    if (scene.emulation != nullptr)
    {
        scene.emulation->Colors = DefaultPalette();
    }
    palette->SetActive(true);

    scene.input = NewObject("Input")->AddComponent<Input2>();
    // The options screen, opened from the main menu; its Options2 is the one play reads.
    scene.options = BuildOptionsCanvas(settings.font, scene.mainMenu,
                                       VorlaEngine::Resources::Load<VorlaEngine::Audio::AudioMixer>(
                                           Managed::NewString(std::string(kSceneMixerFolder) + kSceneMixerName)));
    if (scene.options != nullptr && scene.mainMenu != nullptr)
    {
        // The menu's button takes touches; it stands top right, out of the menu's column.
        GameObject* menu = scene.mainMenu->get_gameObject();
        if (menu->GetComponent<VorlaEngine::UI::GraphicRaycaster>() == nullptr)
        {
            menu->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
        }
        GameObject* open = NewButton("Options Button", menu, Vector2(500.0f, 300.0f), "Options", settings.font);
        AddClick(open->GetComponent<VorlaEngine::UI::Button>(), scene.options, "Open");
        // The menu's photo is taken when the button is pressed (not at every start, which would cost each
        // session a read-back) and flung over the options screen.
        // It wakes on an inactive holder so that its wake sees ManuallySnap set.
        GameObject* holder = NewObject("Menu Transition", menu);
        holder->SetActive(false);
        if (auto* transition = holder->AddComponent<MenuTransition>())
        {
            transition->ManuallySnap = true;
            transition->ShrinkTime = 0.2f;
            transition->PauseTime = 0.1f;
            transition->FlingTime = 0.3f;
            holder->SetActive(true);
            transition->canvas = scene.mainMenu;
            scene.options->Transition = transition;
            // The card stands 10 units past the game camera's near plane; the options screen, drawn by
            // that camera at its plane distance (100) behind the card, lies under the flung card.
            if (scene.camera != nullptr && scene.options->OptionsCanvas != nullptr)
            {
                VorlaEngine::Canvas* options = scene.options->OptionsCanvas;
                options->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceCamera);
                options->set_worldCamera(scene.camera);
            }
        }
        holder->SetActive(true);
    }
    // The picture box offers the critter's own picture first, and the choice goes to the critter.
    Options2* screen = scene.options != nullptr ? scene.options->Screen : nullptr;
    if (screen != nullptr && scene.prefabs != nullptr && scene.prefabs->Critters != nullptr &&
        scene.prefabs->Critters->Length() > 0 && (*scene.prefabs->Critters)[0] != nullptr)
    {
        GameObject* critter = (*scene.prefabs->Critters)[0];
        screen->CritterPrefab = critter;
        auto* sprite = critter->GetComponent<VorlaEngine::SpriteRenderer>();
        if (sprite != nullptr && sprite->get_sprite() != nullptr)
        {
            screen->CritterArtDefault = sprite->get_sprite()->get_texture();
        }
    }
    if (scene.input != nullptr)
    {
        scene.input->DefaultInfoDialogBox = scene.dialog;
        // The layers of grabbable objects: the default one and the critters'.
        scene.input->PhysObjectMask.set_value(1 | (1 << PrefabLayers::kCritters));
    }

    // The log console lives for the whole run.
    scene.console = NewObject("InGameLog")->AddComponent<InGameLog>();

    scene.loader = NewObject("Level Loader")->AddComponent<LevelLoader>();
    if (LevelLoader* loader = scene.loader)
    {
        loader->UI_Ingame = scene.ingame;
        loader->UI_Paused = scene.paused;
        loader->MainMenuCanvas = scene.mainMenu;
        loader->CampaignCanvas = scene.campaignCanvas;
        loader->LoadScreenCanvas = scene.loadScreen;
        loader->ReloadCanvas = scene.reload;
        loader->LoadScreenText = scene.loadScreenText;
    }
    AddCustomLevelStart(scene.customLevels, scene.loader, scene.transition, scene.loadScreen);

    MenuCanvasSettings menus;
    menus.font = settings.font;
    menus.transition = scene.transition;
    menus.loader = scene.loader;
    menus.spriteMaterial = spriteMaterial;
    menus.fixedSkyTime = settings.fixedSkyTime;
    menus.mainMenu = scene.mainMenu;
    menus.worldMap = scene.worldMap;
    menus.levelScreen = scene.campaignCanvas;
    menus.achievements = scene.achievementsCanvas;
    menus.credits = scene.credits != nullptr ? scene.credits->Canvas : nullptr;
    menus.loadScreen = scene.loadScreen;
    menus.trajectoryButton = trajectoryButton;
    menus.invertButton = invertButton;
    menus.pauseMenu = scene.pauseMenu;
    menus.pause = scene.pause;
    menus.restart = scene.restart;
    menus.quit = scene.quit;
    if (scene.campaign != nullptr)
    {
        // The campaign reads its list when it starts; the menus are counted from the same list now.
        menus.levelCount = Game::Campaign::ListedLevelCount(scene.campaign->CampaignList);
        menus.levelsPerStage = scene.campaign->LevelsPerStage;
    }
    const MenuCanvasObjects made = BuildMenuCanvases(menus);
    scene.levelScreen = made.levelScreen;
    scene.overworld = made.overworld;
    scene.debugger = made.debugger;
    return scene;
}
} // namespace Game::Scene
