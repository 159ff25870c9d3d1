/*
 * Builds a small lit scene in memory, with its geometry, lights and colours set from the constants
 * of LitSampleContent. Assets are made first, then the game objects that refer to them, then the
 * settings on their components, and at the end the object and asset lists are turned into the
 * stored scene. What is made goes on one of the content's two lists at once, so a failure can
 * simply return false and leave the destruction to LitSampleContent's destructor.
 * ParseLitSamplePath supplies the rendering path that the camera is given.
 */
#include "tools/databuilder/LitSampleScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/SampleSceneParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The settings' local ID in the stored scene. It must differ from every ID that StoreSceneObjects
// gives out.
constexpr int64_t kRenderSettingsLocalID = 190;

// Used by both the camera and the reflection probe.
constexpr uint32_t kClearSolidColor = 2;
constexpr uint32_t kCullNothing = 0;

// Returns null when the mesh could not be made; the caller tests all its meshes together.
Mesh* MakeMesh(void (*build)(Mesh&), const char* name, LitSampleContent& content)
{
    Mesh* mesh = MakeNamedMesh(name, content.assets);
    if (mesh != nullptr)
    {
        build(*mesh);
        // Set again after the build, so that this name stands whatever the builder did with it.
        mesh->SetName(name);
    }
    return mesh;
}

constexpr int32_t kWrapClamp = 1;
constexpr int kSpotCookieSide = 64;
constexpr int32_t kFlareLayoutOneImage = 2;

// A square RGBA texture clamped at its edges, whose texel at (u, v), its centre's offset from the
// middle in units of the side, is `texel(u, v)`.
template <class TexelFunction>
Texture2D* MakeTexture(int side, const char* name, TexelFunction texel, LitSampleContent& content)
{
    auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    // Listed before InitTexture, so that a texture whose initialization fails is still destroyed
    // with the content.
    content.assets.push_back(texture);
    if (!texture->InitTexture(side, side, int32_t(TextureFormat::RGBA32), 0, 1, 0))
    {
        return nullptr;
    }
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            // The callable writes the pixel itself. Offsets are taken at texel centres and are
            // symmetric: with a side of 64, x = 0 gives -0.4921875 and x = 63 gives +0.4921875,
            // and no texel falls exactly on the middle.
            texel(texture, x, y, (float(x) + 0.5f) / float(side) - 0.5f, (float(y) + 0.5f) / float(side) - 0.5f);
        }
    }
    texture->SetWrapMode(kWrapClamp);
    texture->SetName(name);
    return texture;
}
} // namespace

LitSampleContent::~LitSampleContent()
{
    // Objects go before assets because their components refer to the meshes, materials and
    // textures. Walking each list backwards destroys later entries first, so the materials go
    // before the shaders they were made from.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        DestroyObjectChecked(*it, false);
    }
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
    {
        DeleteObjectNow(*it);
    }
}

// The match is exact and case-sensitive. On false, path keeps its old value; name must not be
// null, as strcmp reads it.
bool ParseLitSamplePath(const char* name, LitSamplePath& path)
{
    static const struct
    {
        const char* name;
        LitSamplePath path;
    } kPaths[] = {{"vertex", LitSamplePath::kVertexLit},
                  {"forward", LitSamplePath::kForward},
                  {"prepass", LitSamplePath::kPrePass}};

    for (const auto& entry : kPaths)
    {
        if (std::strcmp(name, entry.name) == 0)
        {
            path = entry.path;
            return true;
        }
    }
    return false;
}

bool MakeLitSampleContent(LitSampleContent& content, LitSamplePath path)
{
    Shader* standard = MakeStoredShader("Standard.shader", "Standard", content.assets);
    Shader* probeShader = MakeStoredShader("Unlit-ReflectionProbe.shader", "Unlit/ReflectionProbe", content.assets);
    // Checked at once, since the materials below are made from references to both shaders.
    if (standard == nullptr || probeShader == nullptr)
    {
        return false;
    }
    Material* grey = MakeBareMaterial(*standard, "Lit Sample Grey", content.assets);
    Material* shiny = MakeBareMaterial(*probeShader, "Lit Sample Reflection", content.assets);
    Mesh* quad = MakeMesh(&BuildBuiltinQuadMesh, "Lit Sample Quad", content);
    Mesh* cube = MakeMesh(&BuildBuiltinCubeMesh, "Lit Sample Cube", content);
    Mesh* sphere = MakeMesh(&BuildBuiltinIcosphereMesh, "Lit Sample Sphere", content);
    if (grey == nullptr || shiny == nullptr || quad == nullptr || cube == nullptr || sphere == nullptr)
    {
        ErrorString("Data builder: the lit sample's assets could not be made");
        return false;
    }
    const float albedo = LitSampleContent::kAlbedo;
    // Into the stored properties: without a parsed shader the material has no sheet to set it in.
    grey->GetWritableSavedProperties().m_Colors[FastPropertyName("_Color")] = ColorRGBAf(albedo, albedo, albedo, 1.0f);

    // The spot's cookie is wholly lit inside its disc and dark outside; the flare's texture is a
    // glow fading smoothly to nothing at its edge.
    const float cookieRadius = LitSampleContent::kSpotCookieRadius;
    // Only alpha carries the disc; the colour is white throughout. The radius is in units of the
    // texture's side, like u and v.
    Texture2D* cookie = MakeTexture(
        kSpotCookieSide, "Lit Sample Spot Cookie",
        [cookieRadius](Texture2D* t, int x, int y, float u, float v)
        { t->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, u * u + v * v < cookieRadius * cookieRadius ? 1.0f : 0.0f)); },
        content);
    Texture2D* glow = MakeTexture(
        LitSampleContent::kFlareTextureSide, "Lit Sample Flare Glow",
        [](Texture2D* t, int x, int y, float u, float v)
        {
            // Falls linearly from 1 in the middle to 0 at distance 0.5, where the circle touches
            // the sides. In the corners the distance is about 0.707 and the value would be
            // negative, hence the clamp.
            const float f = std::clamp(1.0f - 2.0f * std::sqrt(u * u + v * v), 0.0f, 1.0f);
            // Smoothstep, flat at both ends, so neither the centre nor the rim shows a crease: f =
            // 0.75 gives about 0.84, and f = 0.5 stays 0.5.
            const float g = f * f * (3.0f - 2.0f * f);
            t->SetPixel(0, x, y, ColorRGBAf(g, g, g, g));
        },
        content);
    auto* flare = dynamic_cast<Flare*>(CreateObjectByClassID(Flare::kClassID, 0, kMemBaseObject));
    if (flare != nullptr)
    {
        content.assets.push_back(flare);
    }
    if (cookie == nullptr || glow == nullptr || flare == nullptr)
    {
        ErrorString("Data builder: the lit sample's textures could not be made");
        return false;
    }
    // Reset comes first, as it would undo the setters below.
    flare->Reset();
    flare->SetName("Lit Sample Flare");
    flare->SetTexture(glow->GetInstanceID());
    // One image over the whole texture.
    flare->SetTextureLayout(kFlareLayoutOneImage);
    flare->SetUseFog(false);
    // Relies on the flare having at least one element at this point.
    flare->GetElements()[0].m_Size = LitSampleContent::kFlareSize;

    Vorla::GameObject& cameraObject =
        CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", "FlareLayer", nullptr);
    // Each object is listed as soon as it exists, before its component is looked up, so a failed
    // lookup does not leak it. MakeMeshObject is given the list for the same purpose.
    content.objects.push_back(&cameraObject);
    cameraObject.SetTag(uint16_t(TagManager::kMainCameraTag));
    auto* camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    Vorla::GameObject* plane = MakeMeshObject("Plane", *quad, *grey, content.objects);
    Vorla::GameObject* box = MakeMeshObject("Box", *cube, *grey, content.objects);
    Vorla::GameObject* ball = MakeMeshObject("Reflecting Sphere", *sphere, *shiny, content.objects);
    Vorla::GameObject& lightObject = CreateGameObjectWithComponents("Point Light", "Transform", "Light", nullptr);
    content.objects.push_back(&lightObject);
    auto* light = dynamic_cast<Light*>(lightObject.FindComponentOfExactClass(Light::kClassID));
    Vorla::GameObject& spotObject = CreateGameObjectWithComponents("Spot Light", "Transform", "Light", nullptr);
    content.objects.push_back(&spotObject);
    auto* spot = dynamic_cast<Light*>(spotObject.FindComponentOfExactClass(Light::kClassID));
    Vorla::GameObject& sunObject = CreateGameObjectWithComponents("Directional Light", "Transform", "Light", nullptr);
    content.objects.push_back(&sunObject);
    auto* sun = dynamic_cast<Light*>(sunObject.FindComponentOfExactClass(Light::kClassID));
    Vorla::GameObject& probeObject =
        CreateGameObjectWithComponents("Reflection Probe", "Transform", "ReflectionProbe", nullptr);
    content.objects.push_back(&probeObject);
    auto* probe = dynamic_cast<ReflectionProbe*>(probeObject.FindComponentOfExactClass(ReflectionProbe::kClassID));
    auto* settings = dynamic_cast<RenderSettings*>(CreateObjectByClassID(RenderSettings::kClassID, 0, kMemBaseObject));
    if (settings != nullptr)
    {
        content.assets.push_back(settings);
    }
    // One check for all the pointers above; it has to stay ahead of the first use of any of them
    // below.
    if (camera == nullptr || plane == nullptr || box == nullptr || ball == nullptr || light == nullptr ||
        spot == nullptr || sun == nullptr || probe == nullptr || settings == nullptr)
    {
        ErrorString("Data builder: the lit sample's objects could not be made");
        return false;
    }

    TransformOf(cameraObject).SetLocalPosition(LitSampleContent::kCameraPosition);
    TransformOf(cameraObject).SetLocalEulerAngles(Vector3f(LitSampleContent::kCameraPitch, 0.0f, 0.0f));
    // The enumerator is passed on as a plain number, so LitSamplePath's values must be the ones
    // the camera uses for its rendering paths.
    camera->SetRenderingPath(int32_t(path));
    camera->SetClearFlags(kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));

    // The quad faces -z; turned about x it faces up.
    TransformOf(*plane).SetLocalEulerAngles(Vector3f(90.0f, 0.0f, 0.0f));
    // Scale acts along the quad's own axes, before the turn: x and y spread the floor, and z, its
    // normal, stays 1.
    TransformOf(*plane).SetLocalScale(Vector3f(10.0f, 10.0f, 1.0f));
    // The built-in cube is one unit across, so its scale is the full side, twice the half extent.
    const float boxSide = 2.0f * LitSampleContent::kBoxHalf;
    TransformOf(*box).SetLocalPosition(LitSampleContent::kBoxCentre);
    TransformOf(*box).SetLocalScale(Vector3f(boxSide, boxSide, boxSide));
    // The icosphere reaches just past radius 1.
    const float radius = LitSampleContent::kSphereRadius;
    TransformOf(*ball).SetLocalPosition(LitSampleContent::kSphereCentre);
    TransformOf(*ball).SetLocalScale(Vector3f(radius, radius, radius));

    TransformOf(lightObject).SetLocalPosition(LitSampleContent::kLightPosition);
    light->SetType(Light::kTypePoint);
    light->SetRange(LitSampleContent::kLightRange);
    light->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    light->SetIntensity(1.0f);

    TransformOf(spotObject).SetLocalPosition(LitSampleContent::kSpotPosition);
    TransformOf(spotObject).SetLocalEulerAngles(LitSampleContent::kSpotEuler);
    spot->SetType(Light::kTypeSpot);
    spot->SetRange(LitSampleContent::kSpotRange);
    spot->SetSpotAngle(LitSampleContent::kSpotAngle);
    spot->SetIntensity(LitSampleContent::kSpotIntensity);
    spot->SetCookie(cookie->GetInstanceID());
    // Only the shadow type is changed from the struct's defaults. The spot is the one light here
    // that is given shadow settings.
    ShadowSettings shadows;
    shadows.m_Type = ShadowSettings::kShadowHard;
    spot->SetShadows(shadows);

    // A directional light shines the same everywhere, so only its rotation is set.
    TransformOf(sunObject).SetLocalEulerAngles(LitSampleContent::kSunEuler);
    sun->SetType(Light::kTypeDirectional);
    sun->SetIntensity(LitSampleContent::kSunIntensity);
    // The camera object carries a FlareLayer, which is what draws this flare.
    sun->SetFlare(flare->GetInstanceID());

    // A realtime probe around the sphere, rendered whole every frame, seeing only its background.
    TransformOf(probeObject).SetLocalPosition(LitSampleContent::kSphereCentre);
    probe->SetType(ReflectionProbe::kTypeCube);
    probe->SetMode(ReflectionProbe::kModeRealtime);
    probe->SetRefreshMode(ReflectionProbe::kRefreshEveryFrame);
    probe->SetTimeSlicingMode(ReflectionProbe::kTimeSliceNone);
    probe->SetResolution(32);
    probe->SetHDR(false);
    probe->SetBoxSize(Vector3f(2.0f, 2.0f, 2.0f));
    // With a solid clear and nothing in the culling mask, every texel of the probe has the
    // background colour, so the colour the sphere reflects is known beforehand.
    probe->SetClearFlags(kClearSolidColor);
    probe->SetBackgroundColor(LitSampleContent::kProbeBackground);
    probe->SetCullingMask(kCullNothing);

    // No ambient: the plane is lit by the point light alone.
    settings->Reset();
    // All three ambient colours are black and the intensity is zero as well, so no ambient term is
    // left whichever of them a shader reads.
    settings->m_AmbientMode = RenderSettings::kAmbientFlat;
    settings->m_AmbientSkyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    settings->m_AmbientEquatorColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    settings->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    settings->m_AmbientIntensity = 0.0f;

    StoreSceneObjects(content.objects, content.scene);
    // The settings are on the asset list so that they get destroyed, yet they are stored as a
    // scene object; the shared-asset pass is therefore told which entry they are.
    content.scene.sceneObjects.push_back({kRenderSettingsLocalID, settings});
    StoreSharedAssets(content.assets, settings, content.scene);
    return true;
}
