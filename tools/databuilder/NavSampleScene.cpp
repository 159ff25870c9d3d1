/*
 * Builds the navigation sample live and records it for storing. MakeNavSampleContent first makes
 * the shared assets (shader, materials, cube mesh, script, clip and navigation mesh), then the
 * scene's objects, then joins them by instance id, and at the end fills the content's scene lists.
 * What it makes is entered in the content's lists along the way, so after a failure the destructor
 * can still take down what exists. The drawn ground and the navigation mesh come from the same
 * platform, gap and hole constants, through RectLessHole and SampleRecipe, and must stay in step.
 */
#include "tools/databuilder/NavSampleScene.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/NavMeshDataBuilder.h"
#include "tools/databuilder/SampleSceneParts.h"

#include <string>

// The sliding obstacle's curve file, compiled in.
extern const char* const kNavSampleSlideClipText;

// Named rather than file-local: the module's sources compile in batches, beside the other samples'.
namespace NavSampleParts
{
constexpr uint32_t kClearSolidColor = 2;
constexpr int32_t kRenderingPathForward = 1;
// The ground boxes are centred half of this below zero: at 0.5 the centre is at y = -0.25 and the
// top at 0, the height of the navigation mesh.
constexpr float kGroundThickness = 0.5f;

// The rectangle less the hole, as up to four rectangles: the strips beside the hole in x, then
// the pieces below and above it between them.
std::vector<NavSampleRect> RectLessHole(const NavSampleRect& rect, const NavSampleRect& hole)
{
    std::vector<NavSampleRect> pieces;
    auto add = [&pieces](float minX, float minZ, float maxX, float maxZ)
    {
        // Drops pieces without area, which arise where the hole touches the rectangle's border.
        if (maxX > minX && maxZ > minZ)
        {
            pieces.push_back({minX, minZ, maxX, maxZ});
        }
    };
    // The hole must lie inside the rectangle, as nothing is clipped here. A 10 x 10 square with a
    // hole from 4 to 6 both ways gives two strips of 4 x 10 and two pieces of 2 x 4, in all 96,
    // the square less the hole's 4.
    add(rect.minX, rect.minZ, hole.minX, rect.maxZ);
    add(hole.maxX, rect.minZ, rect.maxX, rect.maxZ);
    add(hole.minX, rect.minZ, hole.maxX, hole.minZ);
    add(hole.minX, hole.maxZ, hole.maxX, rect.maxZ);
    return pieces;
}

Material* MakeColouredMaterial(Shader& shader, const char* name, const ColorRGBAf& colour, std::vector<Object*>& assets)
{
    Material* material = MakeBareMaterial(shader, name, assets);
    if (material != nullptr)
    {
        // Into the stored properties: without a parsed shader the material has no sheet to set it in.
        material->GetWritableSavedProperties().m_Colors[FastPropertyName("_Color")] = colour;
    }
    return material;
}

// A box of the cube mesh centred at `centre` with sides `size`; null when a class is missing.
Vorla::GameObject* MakeBox(const char* name, Mesh& cube, Material& material, const Vector3f& centre,
                           const Vector3f& size, std::vector<Vorla::GameObject*>& objects)
{
    Vorla::GameObject* object = MakeMeshObject(name, cube, material, objects);
    if (object != nullptr)
    {
        TransformOf(*object).SetLocalPosition(centre);
        TransformOf(*object).SetLocalScale(size);
    }
    return object;
}

// The component of class T added by its name, or null when the object or the component is missing.
template <class T>
T* AddComponent(Vorla::GameObject* object, const char* name)
{
    // A null object passes through as a null component, so the caller can chain this onto MakeBox
    // and check all the results in one place later.
    return object != nullptr ? dynamic_cast<T*>(AddComponentByName(*object, name, nullptr)) : nullptr;
}

// Describes one row of tiles that spans both platforms, with the gap and the two holes cut out of
// it. The links stay empty, since the sample's link is a component in the scene, made by
// MakeNavSampleContent.
NavMeshDataRecipe SampleRecipe()
{
    NavMeshDataRecipe recipe;
    VorlaNav::NavWalkableLayout& layout = recipe.layout;
    layout.cellX = NavSampleContent::kFirstTileX;
    layout.cellY = NavSampleContent::kFirstTileZ;
    layout.tilesX = NavSampleContent::kTilesX;
    layout.tilesY = 1;
    layout.tileSize = NavSampleContent::kTileSize;
    layout.height = 0.0f;
    layout.squaresPerSide = NavSampleContent::kSquaresPerSide;
    // The walkable surface keeps an agent's radius from every edge, as a bake would erode it: the
    // gap and the holes are widened by the radius and a strip of that width goes round the ground,
    // so an agent standing at the mesh's border stays wholly on its platform.
    const float r = NavSampleContent::kAgentRadius;
    for (const NavSampleRect& hole :
         {NavSampleContent::kGap, NavSampleContent::kFirstHole, NavSampleContent::kSecondHole})
    {
        // A hole from 2 to 4 with a radius of 0.5 becomes 1.5 to 4.5. DescribeTile drops whole
        // squares by their centres, so the resulting border follows the square grid and not these
        // exact edges.
        layout.holes.push_back({hole.minX - r, hole.minZ - r, hole.maxX + r, hole.maxZ + r});
    }
    // The tile row's rectangle in world units, from which the four border strips are cut. The
    // strips overlap at the corners, which does no harm, as one matching box is enough to leave a
    // square out.
    const float minX = float(NavSampleContent::kFirstTileX) * NavSampleContent::kTileSize;
    const float minZ = float(NavSampleContent::kFirstTileZ) * NavSampleContent::kTileSize;
    const float maxX = minX + float(NavSampleContent::kTilesX) * NavSampleContent::kTileSize;
    const float maxZ = minZ + NavSampleContent::kTileSize;
    layout.holes.push_back({minX, minZ, minX + r, maxZ});
    layout.holes.push_back({maxX - r, minZ, maxX, maxZ});
    layout.holes.push_back({minX, minZ, maxX, minZ + r});
    layout.holes.push_back({minX, maxZ - r, maxX, maxZ});
    recipe.walkableRadius = NavSampleContent::kAgentRadius;
    recipe.walkableHeight = NavSampleContent::kAgentHeight;
    // This mesh is one flat sheet over the whole tile row and runs across the gap and the holes as
    // well; where an agent can walk is decided by the tiles' polygons.
    recipe.heightMesh = true;
    return recipe;
}
} // namespace NavSampleParts

NavSampleContent::NavSampleContent()
{
    // Nothing plays while the scene is made and stored: its agents stay out of the crowd, quietly.
    SetNavigationEditMode(true);
}

NavSampleContent::~NavSampleContent()
{
    // Game objects go before the assets they use, and each list is emptied from its end, so what
    // was made later goes first. Edit mode ends last, when the agents are gone.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        DestroyObjectChecked(*it, false);
    }
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
    {
        DeleteObjectNow(*it);
    }
    SetNavigationEditMode(false);
}

// Returns false as soon as a stage fails, leaving the content partly filled; it is then fit only
// for destruction. Each stage checks its pointers together before the code uses them, so a new
// object belongs both in the matching check and in one of the content's lists.
bool MakeNavSampleContent(NavSampleContent& content)
{
    namespace Parts = NavSampleParts;
    Shader* standard = MakeStoredShader("Standard.shader", "Standard", content.assets);
    if (standard == nullptr)
    {
        return false;
    }
    Material* grey =
        Parts::MakeColouredMaterial(*standard, "Nav Sample Ground", ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), content.assets);
    Material* blue = Parts::MakeColouredMaterial(*standard, "Nav Sample Obstacle", ColorRGBAf(0.1f, 0.2f, 0.9f, 1.0f),
                                                 content.assets);
    Material* red =
        Parts::MakeColouredMaterial(*standard, "Nav Sample Agent", ColorRGBAf(0.9f, 0.1f, 0.1f, 1.0f), content.assets);
    Mesh* cube = MakeNamedMesh("Nav Sample Cube", content.assets);
    auto* script = dynamic_cast<MonoScript*>(CreateObjectByClassID(MonoScript::kClassID, 0, kMemTextAsset));
    auto* clip = dynamic_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
    NavMeshData* navMesh = BuildNavMeshData(Parts::SampleRecipe(), "Nav Sample NavMesh");
    // Entered one by one before the common check below, so that when one of the three is missing
    // the others are still deleted with the content.
    for (Object* asset : {static_cast<Object*>(script), static_cast<Object*>(clip), static_cast<Object*>(navMesh)})
    {
        if (asset != nullptr)
        {
            content.assets.push_back(asset);
        }
    }
    if (grey == nullptr || blue == nullptr || red == nullptr || cube == nullptr || script == nullptr ||
        clip == nullptr || navMesh == nullptr)
    {
        ErrorString("Data builder: the navigation sample's assets could not be made");
        return false;
    }
    BuildBuiltinCubeMesh(*cube);
    cube->SetName("Nav Sample Cube");
    std::string clipError;
    // The clip's curves come from text compiled into the program, so a mistake in that text shows
    // up here, at run time, with the parser's message.
    if (!BuildAnimationClip(kNavSampleSlideClipText, *clip, &clipError))
    {
        ErrorString(("Data builder: NavSampleSlide.clip: " + clipError).c_str());
        return false;
    }
    clip->SetName("NavSampleSlide");
    script->Init(EngineString(), EngineString("NavSampleTapTarget"), EngineString(), EngineString("VorlaSamples.dll"),
                 false);
    script->SetName("NavSampleTapTarget");
    // Classified now, so that the behaviour is made with its script's class.
    script->Rebuild();

    // The component names are a variable argument list that ends at the null pointer; leaving it
    // out would read past the arguments.
    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
    content.objects.push_back(&cameraObject);
    cameraObject.SetTag(uint16_t(TagManager::kMainCameraTag));
    auto* camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    // The script is set before the behaviour joins its game object, which would otherwise report it
    // missing.
    auto* behaviour = dynamic_cast<MonoBehaviour*>(CreateObjectByClassID(MonoBehaviour::kClassID, 0, kMemBaseObject));
    // A missing behaviour is not reported here but by the check after the settings are made,
    // together with the camera, the light and the settings.
    if (behaviour != nullptr)
    {
        behaviour->SetScript(script->GetInstanceID());
        cameraObject.AttachComponent(*behaviour);
    }
    Vorla::GameObject& sunObject = CreateGameObjectWithComponents("Directional Light", "Transform", "Light", nullptr);
    content.objects.push_back(&sunObject);
    auto* sun = dynamic_cast<Light*>(sunObject.FindComponentOfExactClass(Light::kClassID));
    auto* settings =
        dynamic_cast<NavMeshSettings*>(CreateObjectByClassID(NavMeshSettings::kClassID, 0, kMemBaseObject));
    if (settings != nullptr)
    {
        // The settings are no component of a game object, so they go into the asset list to be
        // deleted with it, although they are stored among the scene's objects further down.
        content.assets.push_back(settings);
    }
    if (camera == nullptr || behaviour == nullptr || sun == nullptr || settings == nullptr)
    {
        ErrorString("Data builder: the navigation sample's objects could not be made");
        return false;
    }
    TransformOf(cameraObject).SetLocalPosition(NavSampleContent::kCameraPosition);
    // A pitch of 90 degrees turns the camera straight down onto the ground.
    TransformOf(cameraObject).SetLocalEulerAngles(Vector3f(90.0f, 0.0f, 0.0f));
    camera->SetFieldOfView(NavSampleContent::kCameraFieldOfView);
    camera->SetRenderingPath(Parts::kRenderingPathForward);
    camera->SetClearFlags(Parts::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    TransformOf(sunObject).SetLocalEulerAngles(NavSampleContent::kSunEuler);
    sun->SetType(Light::kTypeDirectional);
    sun->SetIntensity(1.0f);
    // The scene finds its navigation mesh through this id; the settings do not hold a pointer to
    // it.
    settings->SetNavMeshDataID(navMesh->GetInstanceID());

    // The ground's top lies on the mesh's plane.
    bool made = true;
    // Each platform is paired with its own hole. Once a box fails, `made` stays false and
    // short-circuits the remaining MakeBox calls, and the failure is reported after the links are
    // made.
    for (const auto& [platform, hole] : {std::pair{NavSampleContent::kFirstPlatform, NavSampleContent::kFirstHole},
                                         std::pair{NavSampleContent::kSecondPlatform, NavSampleContent::kSecondHole}})
    {
        for (const NavSampleRect& piece : Parts::RectLessHole(platform, hole))
        {
            // Centre and size come from the same piece: one from x = 6 to 10 gets its centre at 8
            // and a width of 4.
            made = made &&
                   Parts::MakeBox("Ground", *cube, *grey,
                                  Vector3f((piece.minX + piece.maxX) * 0.5f, -0.5f * Parts::kGroundThickness,
                                           (piece.minZ + piece.maxZ) * 0.5f),
                                  Vector3f(piece.maxX - piece.minX, Parts::kGroundThickness, piece.maxZ - piece.minZ),
                                  content.objects) != nullptr;
        }
    }
    // Either box may be null here; AddComponent hands that on as a null component, which the check
    // after the links catches.
    Vorla::GameObject* plain = Parts::MakeBox("Obstacle", *cube, *blue, NavSampleContent::kPlainObstacle,
                                              NavSampleContent::kPlainObstacleSize, content.objects);
    Vorla::GameObject* sliding = Parts::MakeBox("Sliding Obstacle", *cube, *blue, NavSampleContent::kSlidingObstacle,
                                                NavSampleContent::kSlidingObstacleSize, content.objects);
    auto* plainObstacle = Parts::AddComponent<NavMeshObstacle>(plain, "NavMeshObstacle");
    auto* slidingObstacle = Parts::AddComponent<NavMeshObstacle>(sliding, "NavMeshObstacle");
    auto* animation = Parts::AddComponent<Animation>(sliding, "Animation");
    bool agentsMade = true;
    for (int i = 0; i < NavSampleContent::kAgentCount; ++i)
    {
        const float side = NavSampleContent::kAgentSide;
        Vorla::GameObject* box = Parts::MakeBox("Agent", *cube, *red, NavSampleContent::kAgentStarts[i],
                                                Vector3f(side, side, side), content.objects);
        auto* agent = Parts::AddComponent<NavMeshAgent>(box, "NavMeshAgent");
        // The loop runs on after a failure and only remembers it, so the setters need their own
        // null test.
        agentsMade = agentsMade && agent != nullptr;
        if (agent != nullptr)
        {
            agent->SetRadius(NavSampleContent::kAgentRadius);
            agent->SetHeight(NavSampleContent::kAgentHeight);
            agent->SetBaseOffset(NavSampleContent::kAgentBaseOffset);
        }
    }
    // The link's component sits on its start, naming that Transform and the end's.
    Vorla::GameObject& linkStart = CreateGameObjectWithComponents("Link Start", "Transform", "OffMeshLink", nullptr);
    content.objects.push_back(&linkStart);
    // The far end needs nothing but a place, so it is a bare Transform that the link component on
    // the start object refers to.
    Vorla::GameObject& linkEnd = CreateGameObjectWithComponents("Link End", "Transform", nullptr);
    content.objects.push_back(&linkEnd);
    auto* link = dynamic_cast<OffMeshLink*>(linkStart.FindComponentOfExactClass(OffMeshLink::kClassID));
    // From here on the obstacles, the animation and the link are used without further tests.
    if (!made || !agentsMade || plainObstacle == nullptr || slidingObstacle == nullptr || animation == nullptr ||
        link == nullptr)
    {
        ErrorString("Data builder: the navigation sample's objects could not be made");
        return false;
    }
    // Both obstacles are boxes as large as their drawn boxes: unit boxes scaled by their Transforms.
    for (NavMeshObstacle* obstacle : {plainObstacle, slidingObstacle})
    {
        obstacle->SetShape(NavMeshObstacle::kShapeBox);
        obstacle->SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        obstacle->SetExtents(Vector3f(0.5f, 0.5f, 0.5f));
    }
    // Only the sliding obstacle is told to carve, and only while it stands still; the plain one
    // keeps its class's defaults for both settings.
    slidingObstacle->SetCarve(true);
    slidingObstacle->SetCarveOnlyStationary(true);
    // The same clip is set as the default and as the single entry of the clip list. It is played
    // from the start and moves the object that also carries the carving obstacle.
    animation->SetClip(PPtr<AnimationClip>(clip->GetInstanceID()));
    animation->SetClips({PPtr<AnimationClip>(clip->GetInstanceID())});
    animation->SetPlayAutomatically(true);
    TransformOf(linkStart).SetLocalPosition(NavSampleContent::kLinkStart);
    TransformOf(linkEnd).SetLocalPosition(NavSampleContent::kLinkEnd);
    // The link refers to the Transforms and not to their game objects, so these must be the
    // Transforms' own instance ids.
    link->SetStart(PPtr<Transform>(linkStart.GetTransform()->GetInstanceID()));
    link->SetEnd(PPtr<Transform>(linkEnd.GetTransform()->GetInstanceID()));
    link->SetBiDirectional(true);

    // Comes after the last object is added: the settings' id below is counted from the size of
    // this list, ten ids to an object, so with 3 objects it would be the first id plus 30.
    StoreSceneObjects(content.objects, content.scene);
    // After the game objects' ten ids each.
    content.scene.sceneObjects.push_back({kSampleFirstSceneLocalID + 10 * int64_t(content.objects.size()), settings});
    // The settings are named here because they are in the asset list too, yet already have their
    // place among the scene's objects.
    StoreSharedAssets(content.assets, settings, content.scene);
    // The behaviour names its script asset in the shared assets.
    int64_t scriptLocalID = 0;
    // The script's local id exists only once the shared assets are stored, so the behaviour's
    // record is completed afterwards. The search goes by pointer, and the id stays 0 if the script
    // is not in the list.
    for (const StoredObject& stored : content.scene.sharedAssets)
    {
        if (stored.object == script)
        {
            scriptLocalID = stored.localID;
        }
    }
    // The behaviour was attached to the camera object, and its record is found among the stored
    // scene objects by its pointer; the other records keep their script id as it was.
    for (StoredObject& stored : content.scene.sceneObjects)
    {
        if (stored.object == behaviour)
        {
            stored.scriptLocalID = scriptLocalID;
        }
    }
    return true;
}
