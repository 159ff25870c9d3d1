/*
 * Builds the game's scenes in code, without a scene file. BuildSpriteBatchScene makes the drawing
 * layer: shaders, materials, a generated sprite sheet, the quad template, the camera and the shell
 * object. BuildBootstrapScene builds on that result and adds the transition cover, the systems
 * object and the news feed. Both follow one order: create an object inactive, add its scripts,
 * fill in their fields and only then activate it, so that each Awake finds its settings.
 * FindStoredGameFont runs separately and fills the font settings that the bootstrap scene takes.
 */
#include "Game/SpriteBatch/Shell/SpriteBatchScene.h"

#include "Game/SpriteBatch/Content/AssetStreamer.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Content/InputManager.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Content/StorageHandler.h"
#include "Game/SpriteBatch/Drawing/ClearSprites.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Drawing/GameExecutionOrder.h"
#include "Game/SpriteBatch/Drawing/GameShaders.h"
#include "Game/SpriteBatch/Drawing/MainCamera.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch2.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/Tutorial.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/FXMisc.h"
#include "Game/SpriteBatch/Shell/Menus/GUIWrapper.h"
#include "Game/SpriteBatch/Shell/SteamMgr.h"
#include "Game/SpriteBatch/Shell/Transition.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstring>
#include <vector>

namespace Game
{
namespace
{
// Adds the script class T to a native object and returns its managed instance, not the native
// component, so callers can set the script's fields directly. If the component can't be added, the
// engine's error is logged and null comes back, which callers have to test before they touch a
// field.
template <class T>
T* AddScript(Vorla::GameObject& object)
{
    EngineString error;
    auto* klass = reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<T>());
    // The script asset carries the class's execution order into the update lists.
    EnsureGameScript(klass);
    Vorla::Component* component = AddComponentWithRequirements(object, ::MonoBehaviour::kClassID, klass, error);
    if (component == nullptr)
    {
        ErrorString(error.c_str());
        return nullptr;
    }
    return reinterpret_cast<T*>(static_cast<::MonoBehaviour*>(component)->GetInstance());
}

// NewObject is followed by an explicit Construct call here and in the other helpers; the name can
// only be set once the object has been constructed.
VorlaEngine::Texture2D* NewTexture(int32_t width, int32_t height, const char* name)
{
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, width, height);
    texture->set_name(Managed::NewString(name));
    return texture;
}

VorlaEngine::Material* NewMaterial(VorlaEngine::Shader* shader, const char* name)
{
    // A name that MakeGameShader does not know arrives here as null and gives a null material, so
    // the configuration field it is assigned to stays empty.
    if (shader == nullptr)
    {
        return nullptr;
    }
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, shader);
    material->set_name(Managed::NewString(name));
    return material;
}

VorlaEngine::Sprite* NewSprite(VorlaEngine::Texture2D* texture, const VorlaEngine::Rect& rect, const char* name)
{
    VorlaEngine::Sprite* sprite = VorlaEngine::Sprite::Create(texture, rect, VorlaEngine::Vector2(0.0f, 1.0f), 1.0f, 1,
                                                              VorlaEngine::SpriteMeshType::FullRect);
    // A failed creation is passed on as null, and the caller then stores that null in its list.
    if (sprite != nullptr)
    {
        sprite->set_name(Managed::NewString(name));
    }
    return sprite;
}
} // namespace

VorlaEngine::Shader* MakeGameShader(const char* shaderName)
{
    const char* text = FindGameShaderText(shaderName);
    if (text == nullptr)
    {
        return nullptr;
    }
    // The shader is made as a native object and gets its source through SetScript; callers receive
    // the managed wrapper, which is what Material::Construct takes.
    auto* shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
    shader->SetScript(EngineString(text));
    return reinterpret_cast<VorlaEngine::Shader*>(GetOrCreateScriptingWrapper(shader));
}

VorlaEngine::Texture2D* MakeSolidTexture(int32_t width, int32_t height, float r, float g, float b, float a)
{
    VorlaEngine::Texture2D* texture = NewTexture(width, height, "Solid");
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            texture->SetPixel(x, y, VorlaEngine::Color(r, g, b, a));
        }
    }
    // Apply comes once, after the whole texture is written, because SetPixel alone changes only
    // the pixel data and not what is drawn.
    texture->Apply();
    return texture;
}

VorlaEngine::Texture2D* MakeHalvesTexture(int32_t width, int32_t height, const float left[4], const float right[4])
{
    VorlaEngine::Texture2D* texture = NewTexture(width, height, "Halves");
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            // Integer division gives the middle column of an odd width to the right half: with
            // width 5, columns 0 and 1 are left and columns 2 to 4 are right.
            const float* c = x < width / 2 ? left : right;
            texture->SetPixel(x, y, VorlaEngine::Color(c[0], c[1], c[2], c[3]));
        }
    }
    texture->Apply();
    return texture;
}

VorlaEngine::Texture2D* MakeCheckerTexture(int32_t width, int32_t height, int32_t cell)
{
    VorlaEngine::Texture2D* texture = NewTexture(width, height, "Checker");
    // A cell size of 0 would divide by zero below, so anything under 1 becomes single-pixel
    // squares.
    const int32_t step = cell > 0 ? cell : 1;
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            // The square's column and row are added and an even sum is white. With step 8, pixel
            // (7, 0) gives 0 + 0 and is white, (8, 0) gives 1 and is black, (8, 8) gives 2 and is
            // white again.
            const float v = ((x / step + y / step) % 2) == 0 ? 1.0f : 0.0f;
            texture->SetPixel(x, y, VorlaEngine::Color(v, v, v, 1.0f));
        }
    }
    texture->Apply();
    return texture;
}

// The order counts: materials and sprites come first because the configuration script refers to
// them, the objects are filled in while inactive, and activation comes last. A script that could
// not be added leaves its member of the result null, and its settings are skipped.
SpriteBatchSceneObjects BuildSpriteBatchScene(const SpriteBatchSceneSettings& settings)
{
    SpriteBatchSceneObjects scene;
    VorlaEngine::Shader* sprite = MakeGameShader("Game/Sprite");
    VorlaEngine::Shader* opaque = MakeGameShader("Game/Sprite Opaque");
    VorlaEngine::Shader* grayscale = MakeGameShader("Game/Sprite Grayscale");
    VorlaEngine::Shader* elevatorMasked = MakeGameShader(DrawingNames::kElevatorMaskedShader);
    // In MaterialType order; Decal and Bubble draw as plain sprites until their passes need more.
    VorlaEngine::Shader* const shaderOfType[kMaterialTypeCount] = {sprite, opaque, elevatorMasked,
                                                                   sprite, sprite, grayscale};
    // The array is indexed by material type, so its length and order have to match the shader
    // table above.
    auto* materials = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Material*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Material>(), kMaterialTypeCount));
    for (int32_t i = 0; i < kMaterialTypeCount; ++i)
    {
        // Each type gets a material of its own even where the shader is shared, as entries 0, 3
        // and 4 share the sprite shader. Changing one of them later leaves the others alone.
        auto* material =
            reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
        VorlaEngine::Material::Construct(material, shaderOfType[i]);
        (*materials)[i] = material;
    }

    // At 64 by 32 pixels with 8-pixel squares, the sheet is 8 squares wide and 4 high.
    scene.sheet = MakeCheckerTexture(64, 32, 8);
    scene.sheet->set_name(Managed::NewString("Sprite Sheet"));
    // Each sprite covers two squares of the sheet. The first has the white one on the left (sums 0
    // and 1), the second the black one (sums 3 and 4), so the two can be told apart when drawn.
    auto* master = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Sprite*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Sprite>(), 2));
    (*master)[0] = NewSprite(scene.sheet, VorlaEngine::Rect(0, 0, 16, 8), "Crate");
    (*master)[1] = NewSprite(scene.sheet, VorlaEngine::Rect(16, 8, 16, 8), "Barrel");

    // The quad is only a template: unlike the camera and the shell, it is not activated in this
    // function. MainCamera receives it through its wrapper as TexQuadPrefab.
    Vorla::GameObject& prefab =
        CreateGameObjectWithComponents("Full Screen Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    BuildBuiltinQuadMesh(*mesh);
    if (auto* filter = dynamic_cast<MeshFilter*>(prefab.FindComponentOfExactClass(MeshFilter::kClassID)))
    {
        // The filter refers to the mesh by instance ID, so the mesh needs to be a registered
        // engine object, which CreateObjectByClassID makes it.
        filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    }
    scene.quadPrefab = &prefab;

    // Created inactive; Activate is called near the end, once MainCamera has its counts and its
    // quad template.
    Vorla::GameObject& camera = NewGameObjectWithComponents("Main Camera", false, 0, "Transform", "Camera", nullptr);
    scene.camera = &camera;
    // The scene's camera is orthographic; MainCamera only sizes and places it.
    if (auto* view = dynamic_cast<::Camera*>(camera.FindComponentOfExactClass(::Camera::kClassID)))
    {
        view->SetOrthographic(true);
    }
    scene.mainCamera = AddScript<MainCamera>(camera);
    if (scene.mainCamera != nullptr)
    {
        // These have to be set before the camera is activated, because the Awake that runs then
        // could not see values assigned later.
        scene.mainCamera->TotalSprites = settings.totalSprites;
        scene.mainCamera->TexQuads = settings.texQuads;
        scene.mainCamera->TexQuadPrefab =
            reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&prefab));
    }

    Vorla::GameObject& shell = NewGameObjectWithComponents("Shell", false, 0, "Transform", nullptr);
    scene.shell = &shell;
    scene.clearSprites = AddScript<ClearSprites>(shell);
    // Without the shell, scene.main stays null, and the caller has to bring in MKMain some other
    // way.
    if (settings.addShell)
    {
        scene.main = AddScript<MKMain>(shell);
    }
    scene.configuration = AddScript<SpriteBatch2>(shell);
    if (scene.configuration != nullptr)
    {
        // From here on the managed arrays are held by the configuration script; until this point
        // only local variables refer to them.
        scene.configuration->AvailableMaterials = materials;
        scene.configuration->MasterSpriteList = master;
        // The play session's masks: decals keep to the solid blocks, buttons (over the inverted copy
        // of the same mask) keep off them.
        scene.configuration->DecalMaterial = NewMaterial(MakeGameShader(DrawingNames::kMaskedShader), "Decal");
        scene.configuration->DecalMaterialInvert =
            NewMaterial(MakeGameShader(DrawingNames::kMaskedShader), "Decal Inverted");
        scene.configuration->InvertMaterial = NewMaterial(MakeGameShader(DrawingNames::kInvertShader), "Invert");
        scene.configuration->HeatBlobMaterial = NewMaterial(MakeGameShader(DrawingNames::kHeatBlobShader), "Heat Blob");
        scene.configuration->ZapperMaterial =
            NewMaterial(MakeGameShader(DrawingNames::kZapperBeamShader), "Zapper Beam");
    }

    // Activation runs every Awake now; the Starts follow as the engine's delayed starts, so the pools
    // exist when the queues are built.
    camera.Activate();
    shell.Activate();
    // The batch is a static shared between scenes. It is looked at after the activation, so one
    // that exists by then, from an earlier scene or from an Awake, is kept.
    if (MKMain::SpriteBatch == nullptr)
    {
        MKMain::SpriteBatch = SpriteBatch::New();
    }
    return scene;
}

namespace
{
// The cover of the level switches: a quad template on its own layer, left inactive (the behaviour
// draws a copy), and the behaviour on the main camera's object, whose camera places the quad.
void AddTransition(const SpriteBatchSceneObjects& scene)
{
    Vorla::GameObject& cover =
        CreateGameObjectWithComponents("Transition Cover", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // The cover gets a quad mesh of its own rather than sharing the one of the full screen quad.
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    BuildBuiltinQuadMesh(*mesh);
    if (auto* filter = dynamic_cast<MeshFilter*>(cover.FindComponentOfExactClass(MeshFilter::kClassID)))
    {
        filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    }
    cover.SetLayer(kTransitionLayer);
    // The behaviour needs the camera's object. Without a camera, or if the script can't be added,
    // the cover stays behind unused and no transition is set up.
    Transition* transition = scene.camera != nullptr ? AddScript<Transition>(*scene.camera) : nullptr;
    if (transition == nullptr)
    {
        return;
    }
    transition->TransitionObj = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&cover));
    auto* material =
        reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
    VorlaEngine::Material::Construct(material, MakeGameShader(DrawingNames::kSpriteShader));
    transition->MatNextUp = material;
    // Layer 30 gives the mask 1 << 30 = 1073741824, which still fits a signed 32-bit value. It has
    // to follow the layer set on the cover above, or the cover is not seen through this mask.
    transition->Mask.set_value(int32_t(1u << kTransitionLayer));
    transition->TransitionLength = 1.0f;
}
} // namespace

bool FindStoredGameFont(BootstrapSceneSettings& settings)
{
    std::vector<Object*> meshes;
    FindObjectsOfClass(TextRenderingPrivate::TextMesh::kClassID, &meshes, true);
    for (Object* object : meshes)
    {
        auto* mesh = static_cast<TextRenderingPrivate::TextMesh*>(object);
        Vorla::GameObject* carrier = mesh->GetGameObjectPtr();
        // Other text meshes in the scene are passed over. The first one on an object of the
        // expected name decides the result, and no later one is tried.
        if (carrier == nullptr || std::strcmp(carrier->GetName(), kGameFontObject) != 0)
        {
            continue;
        }
        // The text mesh answers the engine's default font for a reference that did not load.
        TextRenderingPrivate::Font* font = mesh->GetFont();
        // The material comes from the first slot of the renderer beside the text mesh. A missing
        // renderer, an empty slot list or a reference that does not resolve all end up as null.
        auto* renderer = dynamic_cast<::MeshRenderer*>(carrier->FindComponentOfExactClass(::MeshRenderer::kClassID));
        auto* material = renderer != nullptr && renderer->GetMaterialCount() > 0
                             ? dynamic_cast<::Material*>(DereferenceInstanceID(renderer->GetMaterial(0)))
                             : nullptr;
        // Comparing the font's name is what tells the stored font from the engine's default one.
        // All checks come before the first assignment, so the settings get both values or neither.
        if (font == nullptr || std::strcmp(font->GetName(), kGameFontName) != 0 || material == nullptr)
        {
            return false;
        }
        settings.defaultFont = reinterpret_cast<VorlaEngine::Font*>(GetOrCreateScriptingWrapper(font));
        settings.fontMaterial = reinterpret_cast<VorlaEngine::Material*>(GetOrCreateScriptingWrapper(material));
        return true;
    }
    return false;
}

SpriteBatchSceneObjects BuildBootstrapScene(const BootstrapSceneSettings& settings)
{
    // The settings are const, so a copy is changed. The caller's own addShell value has no effect
    // here.
    SpriteBatchSceneSettings spriteBatch = settings.spriteBatch;
    spriteBatch.addShell = false;
    SpriteBatchSceneObjects scene = BuildSpriteBatchScene(spriteBatch);
    // AddScript does this for each class it adds. These three are not added in this function, so
    // their script assets have to be prepared by hand before something else adds them.
    for (Managed::Class* klass :
         {Managed::ClassOf<MKMain>(), Managed::ClassOf<MKHUD>(), Managed::ClassOf<InputManager>()})
    {
        EnsureGameScript(reinterpret_cast<ScriptingClassPtr>(klass));
    }
    // Needs the camera from the scene built above, since the transition behaviour goes onto that
    // object.
    AddTransition(scene);
    // Stays inactive while the scripts below are added and configured; their Awakes wait for the
    // Activate call further down.
    Vorla::GameObject& systems = NewGameObjectWithComponents("Game Systems", false, 0, "Transform", nullptr);
    if (AssetStreamer* streamer = AddScript<AssetStreamer>(systems))
    {
        streamer->UseStreamingAssets = settings.streamContent;
    }
    DynamicTexter* texter = AddScript<DynamicTexter>(systems);
    if (texter != nullptr)
    {
        texter->TextPool = settings.textPool;
    }
    // The font, its material and the measuring style are set together or not at all. Without a
    // font the texter still has its pool size but none of these.
    if (texter != nullptr && settings.defaultFont != nullptr)
    {
        texter->DefaultFont = settings.defaultFont;
        VorlaEngine::Material* material = settings.fontMaterial;
        // A stored material is used as it is; only a font that comes without one gets a new
        // material over the game's font shader.
        if (material == nullptr)
        {
            material =
                reinterpret_cast<VorlaEngine::Material*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Material>()));
            VorlaEngine::Material::Construct(material, MakeGameShader(DrawingNames::kFontShader));
        }
        texter->FontMaterial = material;
        auto* style =
            reinterpret_cast<VorlaEngine::GUIStyle*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GUIStyle>()));
        VorlaEngine::GUIStyle::Construct(style);
        texter->TestStyle = style;
    }
    if (Campaign* campaign = AddScript<Campaign>(systems))
    {
        // The data builder stores the campaign's names beside its level list; without them the
        // campaign starts empty.
        campaign->CampaignList = VorlaEngine::Resources::Load<VorlaEngine::TextAsset>(
            Managed::NewString(std::string(StorageNames::kCampaignListFolder) + StorageNames::kCampaignNamesName));
    }
    // The main menu's special-level alerts; their prefab comes from the content bundle.
    AddScript<FXMisc>(systems);
    AddScript<GUIWrapper>(systems);
    AddScript<Tutorial>(systems);
    // The desktop game service; on a platform without it the manager stays off.
    AddScript<SteamMgr>(systems);
    if (settings.addXNAGame)
    {
        // XNAGame goes in last, after the systems it shares the object with.
        AddScript<XNAGame>(systems);
    }
    // From here the scripts are live, so any field they read in Awake has to be assigned above
    // this line.
    systems.Activate();
    // The title screen's news item; the feed sends nothing until its settings are configured.
    if (GetSceneLinks().AddNewsFeed != nullptr)
    {
        // The feed is reached through a link that may be null, in which case no object is made at
        // all. This object is created already active, so no Activate call follows.
        Vorla::GameObject& news = NewGameObjectWithComponents("News Feed", true, 0, "Transform", nullptr);
        GetSceneLinks().AddNewsFeed(reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&news)),
                                    settings.defaultFont, settings.fontMaterial);
    }
    // The result is the drawing layer's only. The systems, cover and news objects are not listed
    // in it, so a caller that tears the scene down has to find those by itself.
    return scene;
}
} // namespace Game
