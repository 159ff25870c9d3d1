/*
 * Picks the sky material for a camera and draws it around that camera, either as six cube faces
 * with one pass each or as a finely split sphere. RenderSkybox sets the matrices and the sun's
 * shader values first, then hands over to the face or sphere path, which builds its vertex buffer
 * on first use. Both buffers live in one global record tied to the current device. The camera code
 * reaches all this through two service pointers, installed and removed by init callbacks.
 */
#include "Runtime/Lighting/SkyboxDrawing.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/SkyboxCubeVertices.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ReflectionProbeCapture.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstdint>

namespace
{
// A sphere vertex: the unit direction as position, white, and the direction again as a
// three-component texture coordinate (28 bytes).
struct SphereVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector3f uv;
};

static_assert(sizeof(SphereVertex) == 28, "the sphere draws with stride 28");

// Shared with the cube; SphereVertex must keep the channels of this mask, in the order the layout
// builder places them.
constexpr uint32_t kSphereChannelMask = kSkyboxCubeChannelMask;

// The buffers belong to the device that made them; one made later starts afresh, since the old
// device freed its buffers when it went.
struct SkyboxBuffers
{
    GfxDevice* device = nullptr;
    // A new device can get the address of the old one, so the pointer alone would not show that
    // the buffers are gone.
    uint32_t deviceGeneration = 0;
    VertexBuffer* cube = nullptr;
    VertexBuffer* sphere = nullptr;
    int32_t sphereVertexCount = 0;
};

SkyboxBuffers g_Buffers;

// Stale pointers are dropped without being deleted. The caller gets the global record itself and
// fills in the buffer it lacks.
SkyboxBuffers& BuffersFor(GfxDevice& device)
{
    if (g_Buffers.device != &device || g_Buffers.deviceGeneration != GetGfxDeviceGeneration())
    {
        g_Buffers = SkyboxBuffers{&device, GetGfxDeviceGeneration(), nullptr, nullptr, 0};
    }
    return g_Buffers;
}

// Describes SphereVertex to the device: the default formats, but with the texture coordinate
// widened to three components to match `uv`. Null when there is no format manager.
VertexFormat* SphereVertexFormat()
{
    VertexFormatManager* manager = GetVertexFormatManager();
    if (manager == nullptr)
    {
        return nullptr;
    }
    VertexChannelFormats formats = DefaultChannelFormats;
    formats[kShaderChannelTexCoord0].dimension = 3;
    ChannelInfo channels[kShaderChannelCount] = {};
    BuildChannelLayoutForMask(kSphereChannelMask, &formats, channels);
    return manager->GetVertexFormat(channels);
}

// Normalising pushes the midpoint back out to the unit sphere. The edges split here start at 90
// degrees and only get shorter, so the sum never cancels to zero.
Vector3f Midpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

void Emit(std::vector<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// Splits a triangle lying within `threshold` of the horizon at the two edges that climb most.
void SplitNearHorizon(std::vector<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Height differences along the edges; the smallest marks the edge that stays whole. With
    // heights a = 0, b = 0.5 and c = 0.1 they are 0.5, 0.4 and 0.1, so edge ca stays and b is the
    // apex. A tie for the smallest also leaves b as the apex.
    const float ab = std::fabs(b.y - a.y);
    const float bc = std::fabs(c.y - b.y);
    const float ca = std::fabs(a.y - c.y);
    // The apex faces the flattest edge; (P, Q, R) keeps the winding.
    Vector3f p = b;
    Vector3f q = c;
    Vector3f r = a;
    if (ab < bc && ab < ca)
    {
        p = c;
        q = a;
        r = b;
    }
    else if (bc < ab && bc < ca)
    {
        p = a;
        q = b;
        r = c;
    }
    const Vector3f x = Midpoint(p, q);
    const Vector3f y = Midpoint(p, r);
    Emit(out, p, x, y);
    // Cutting off the apex leaves the quad x, q, r, y. It is divided along its shorter diagonal,
    // which avoids needlessly thin triangles; one triangle becomes three in all.
    if (SqrMagnitude(y - q) > SqrMagnitude(x - r))
    {
        Emit(out, x, q, r);
        Emit(out, y, x, r);
    }
    else
    {
        Emit(out, y, x, q);
        Emit(out, y, q, r);
    }
}

// Draws `count` vertices from `first` of a buffer laid out as `format`, feeding the channels the
// pass needs but the buffer lacks from the device's default streams.
void DrawSkyboxVertices(GfxDevice& device, VertexBuffer* buffer, uint32_t stride, int32_t totalVertices, int32_t first,
                        int32_t count, VertexFormat& format, const ShaderChannelBindings& bindings)
{
    MeshDrawBuffers buffers;
    buffers.streams[0] = VertexStreamSource{buffer, stride};
    buffers.streamCount = 1;
    // The count is that of the whole buffer, not of this draw, because a draw can start part-way:
    // cube face 5 reads vertices 30 to 35.
    AddDefaultVertexStreams(buffers, totalVertices, bindings.sourceMask, format.GetAvailableChannels());
    VertexDeclaration* declaration = format.GetVertexDeclaration(bindings.sourceMask, nullptr);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = first;
    range.vertexCount = count;
    device.DrawBuffers(nullptr, buffers.streams, buffers.streamCount, &range, 1, declaration, bindings);
}

// The bound is tested before the array is indexed. A negative pass is not caught, so callers must
// pass 0 or more.
bool IsNormalPass(const Prismark::SubShader& subShader, int32_t pass)
{
    return pass < subShader.GetPassCount() && subShader.passes[size_t(pass)]->type == Prismark::kPassNormal;
}

void DrawSkyboxFace(GfxDevice& device, Material& material, Shader& shader, int32_t face)
{
    SkyboxBuffers& buffers = BuffersFor(device);
    // Made on the first draw and kept for later ones. If creation fails the pointer stays null, so
    // nothing is drawn now and the next draw tries again.
    if (buffers.cube == nullptr)
    {
        buffers.cube = device.CreateVertexBuffer();
        if (buffers.cube == nullptr)
        {
            return;
        }
        device.UpdateVertexBuffer(buffers.cube, 0, 0, sizeof(SkyboxCubeVertices), SkyboxCubeVertices, 0);
    }
    Prismark::RuntimeShader* runtime = shader.GetRuntimeShader();
    const int32_t subShaderIndex = shader.GetUsedSubShaderIndex();
    if (runtime == nullptr || subShaderIndex < 0 || !IsNormalPass(runtime->GetSubShader(subShaderIndex), face))
    {
        return;
    }
    VertexFormat* format = SkyboxCubeVertexFormat.Get();
    const ShaderChannelBindings* bindings =
        material.SetPassWithShader(face, &shader, GetGlobalKeywordState(), subShaderIndex);
    if (format == nullptr || bindings == nullptr)
    {
        return;
    }
    // The face number picks both the pass and the vertices: face 2 uses pass 2 and the six
    // vertices from 12 to 17.
    DrawSkyboxVertices(device, buffers.cube, sizeof(SkyboxCubeVertex), kSkyboxCubeVertexCount, face * 6, 6, *format,
                       *bindings);
}

void DrawSkyboxSphere(GfxDevice& device, Material& material, Shader& shader)
{
    SkyboxBuffers& buffers = BuffersFor(device);
    if (buffers.sphere == nullptr)
    {
        buffers.sphere = device.CreateVertexBuffer();
        if (buffers.sphere == nullptr)
        {
            return;
        }
        std::vector<SphereVertex> vertices;
        for (const Vector3f& direction : BuildSkyboxSphere())
        {
            vertices.push_back(SphereVertex{direction, ColorRGBA32(255, 255, 255, 255), direction});
        }
        device.UpdateVertexBuffer(buffers.sphere, 0, 0, vertices.size() * sizeof(SphereVertex), vertices.data(), 0);
        // Kept because the CPU copy is dropped after the upload, while later draws still need the
        // count.
        buffers.sphereVertexCount = int32_t(vertices.size());
    }
    Prismark::RuntimeShader* runtime = shader.GetRuntimeShader();
    const int32_t subShaderIndex = shader.GetUsedSubShaderIndex();
    VertexFormat* format = SphereVertexFormat();
    if (runtime == nullptr || subShaderIndex < 0 || format == nullptr)
    {
        return;
    }
    const Prismark::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
    for (int32_t pass = 0; pass < subShader.GetPassCount(); ++pass)
    {
        const int32_t lightMode = subShader.passes[size_t(pass)]->lightMode;
        // Sky shaders draw once per pass that suits a plain forward view. Passes for other light
        // modes, and those that are not normal passes, are skipped.
        if ((lightMode != Prismark::kLightModeAlways && lightMode != Prismark::kLightModeVertex &&
             lightMode != Prismark::kLightModeForwardBase) ||
            !IsNormalPass(subShader, pass))
        {
            continue;
        }
        const ShaderChannelBindings* bindings =
            material.SetPassWithShader(pass, &shader, GetGlobalKeywordState(), subShaderIndex);
        if (bindings != nullptr)
        {
            DrawSkyboxVertices(device, buffers.sphere, sizeof(SphereVertex), buffers.sphereVertexCount, 0,
                               buffers.sphereVertexCount, *format, *bindings);
        }
    }
}

} // namespace

// Sets the light values sky shaders read. Without a sun the direction stays (0, 0, -1) and the
// colour black, so values left from earlier drawing can't show. The previous values are not put
// back afterwards.
void SetupSkyboxSun(GfxDevice& device)
{
    Vector3f direction(0.0f, 0.0f, -1.0f);
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    const RenderSettings* settings = GetRenderSettings();
    if (const Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
    {
        const Vorla::GameObject* object = sun->GetGameObjectPtr();
        if (const Transform* transform = object != nullptr ? GetTransformOf(*object) : nullptr)
        {
            // The light shines along its forward axis, so the negated axis points from the scene
            // towards the sun.
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        }
        // A probe's capture would otherwise show the sun's disc in every reflection of the sky.
        if (GetProbeCaptureCount() == 0)
        {
            color = sun->GetFinalColor();
        }
    }
    // A w of 0 marks a direction rather than a position.
    SetBuiltinVectorByName("_WorldSpaceLightPos0", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    SetBuiltinVectorByName("_LightColor0", Vector4f(color.r, color.g, color.b, color.a));
    device.DisableLights(0);
    // Clears the ambient terms, which could otherwise carry over from the object drawn before.
    for (const char* name : {"vorla_SHAr", "vorla_SHAg", "vorla_SHAb", "vorla_SHBr", "vorla_SHBg", "vorla_SHBb"})
    {
        SetBuiltinVectorByName(name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    SetBuiltinVectorByName("vorla_SHC", Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
}

namespace
{

void InstallSkyboxServices()
{
    // The whole record is read, changed and written back, so services set by others stay in place.
    CameraRenderServices services = GetCameraRenderServices();
    services.findSkyboxMaterial = &FindSkyboxMaterial;
    services.drawSkybox = &RenderSkybox;
    SetCameraRenderServices(services);
}

void RemoveSkyboxServices()
{
    CameraRenderServices services = GetCameraRenderServices();
    // Clears the pointers only while they are still the ones installed here, so a replacement set
    // later survives.
    if (services.drawSkybox == &RenderSkybox)
    {
        services.findSkyboxMaterial = nullptr;
        services.drawSkybox = nullptr;
        SetCameraRenderServices(services);
    }
    // With no device left there is nothing to delete; the stale record is caught by BuffersFor if
    // a device is made later.
    if (HasGfxDevice())
    {
        ReleaseSkyboxBuffers();
    }
}

const RegisterInitCallbacksOnLoad g_SkyboxServicesRegistration(&InstallSkyboxServices, &RemoveSkyboxServices, 1);
} // namespace

// A camera's own skybox wins over the scene's, but only while it is enabled and its material
// resolves; otherwise the search falls through to the render settings. Null means there is no sky
// to draw.
Material* FindSkyboxMaterial(Camera& camera)
{
    if (Vorla::GameObject* object = camera.GetGameObjectPtr())
    {
        auto* skybox = dynamic_cast<Skybox*>(object->FindComponentOfExactClass(Skybox::kClassID));
        Material* custom = skybox != nullptr && skybox->GetEnabled() ? skybox->GetMaterial() : nullptr;
        if (custom != nullptr)
        {
            return custom;
        }
    }
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void RenderSkybox(Material& material, Camera& camera)
{
    GfxDevice& device = GetGfxDevice();
    DeviceMatrixScope savedMatrices(device);
    // A tiny near distance keeps the depth offset below negligible, and the large far distance
    // sizes the sky. With near 0.3 and far 1000 they become 0.003 and 10000.
    const float nearPlane = camera.GetNear() * 0.01f;
    const float farPlane = camera.GetFar() * 10.0f;

    Matrix4x4f world;
    // The unit shape is scaled up and centred on the camera, so moving the camera never brings it
    // closer to the sky.
    world.SetScale(Vector3f(farPlane, farPlane, farPlane));
    const Vector3f position = camera.GetPosition();
    world[12] = position.x;
    world[13] = position.y;
    world[14] = position.z;
    device.SetWorldMatrix(world);

    // Every vertex lands just inside the far end of the depth range, however far away it is.
    Matrix4x4f projection;
    if (camera.GetOrthographic())
    {
        // Identity keeps x and y unscaled, and the terms set below still divide by depth. An
        // orthographic camera thus sees the sky in perspective, about 90 degrees wide and high,
        // whatever its size.
        projection.SetIdentity();
    }
    else
    {
        camera.GetCullingProjectionWithNear(projection, nearPlane);
    }
    // At distance d ahead, depth after the divide is 0.999999 - 1.999999 * nearPlane / d. It is -1
    // at the near plane, and with nearPlane 0.003 and d = 10000 it is about 0.9999984, still below
    // 1, so the far plane does not clip the sky. These terms must be set after the camera's
    // projection is fetched, which would overwrite them.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * nearPlane;
    device.SetProjectionMatrix(projection);

    // Done before any pass is set, since both ways of drawing use these values.
    SetupSkyboxSun(device);
    if (IsSixSidedSkybox(material))
    {
        for (int32_t face = 0; face < 6; ++face)
        {
            DrawSkyboxFacePass(material, face);
        }
    }
    else
    {
        DrawSkyboxAllPasses(material);
    }
}

// Six passes alone are not enough: a lit shader may also have six, and it is drawn on the sphere
// instead.
bool IsSixSidedSkybox(Material& material)
{
    Shader* shader = material.GetShader();
    const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return material.GetPassCount() == 6 && runtime != nullptr && !runtime->lit;
}

// Sets neither the matrices nor the sun values, so the caller must have done both. A pass outside
// 0 to 5 draws nothing.
void DrawSkyboxFacePass(Material& material, int32_t pass)
{
    Shader* shader = material.GetShader();
    if (shader != nullptr && pass >= 0 && pass < 6)
    {
        DrawSkyboxFace(GetGfxDevice(), material, *shader, pass);
    }
}

// Like the face version, this relies on matrices and sun values that are already set.
void DrawSkyboxAllPasses(Material& material)
{
    if (Shader* shader = material.GetShader())
    {
        DrawSkyboxSphere(GetGfxDevice(), material, *shader);
    }
}

// Returns a plain triangle list, three unit directions per triangle with no shared vertices. It
// starts from an octahedron, splits it evenly, then refines the band around the horizon.
std::vector<Vector3f> BuildSkyboxSphere()
{
    const Vector3f up(0, 1, 0);
    const Vector3f down(0, -1, 0);
    const Vector3f px(1, 0, 0);
    const Vector3f nx(-1, 0, 0);
    const Vector3f pz(0, 0, 1);
    const Vector3f nz(0, 0, -1);
    // Each triangle is wound so that its right-hand normal points to the centre, where the camera
    // is. The splits below keep that winding.
    std::vector<Vector3f> triangles = {up,   nz, px, up,   px, pz, up,   pz, nx, up,   nx, nz,
                                       down, px, nz, down, pz, px, down, nx, pz, down, nz, nx};
    // Each round turns one triangle into four: 8, 32, 128, then 512 triangles.
    for (int pass = 0; pass < 3; ++pass)
    {
        // The output needs its own vector, because growing the one being read would invalidate the
        // references a, b and c.
        std::vector<Vector3f> split;
        split.reserve(triangles.size() * 4);
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const Vector3f& a = triangles[i];
            const Vector3f& b = triangles[i + 1];
            const Vector3f& c = triangles[i + 2];
            const Vector3f ab = Midpoint(a, b);
            const Vector3f ac = Midpoint(a, c);
            const Vector3f bc = Midpoint(b, c);
            Emit(split, a, ab, ac);
            Emit(split, ab, b, bc);
            Emit(split, bc, ac, ab);
            Emit(split, c, ac, bc);
        }
        triangles = std::move(split);
    }
    // The second band lies inside the first, so a triangle close to the horizon can be split
    // twice, giving up to nine. On the unit sphere a height of 0.5 is 30 degrees from the horizon,
    // and 0.25 about 14.5.
    for (const float threshold : {0.5f, 0.25f})
    {
        std::vector<Vector3f> split;
        split.reserve(triangles.size() * 4);
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const Vector3f& a = triangles[i];
            const Vector3f& b = triangles[i + 1];
            const Vector3f& c = triangles[i + 2];
            // One corner outside the band is enough to keep the triangle whole.
            if (std::fabs(a.y) > threshold || std::fabs(b.y) > threshold || std::fabs(c.y) > threshold)
            {
                Emit(split, a, b, c);
            }
            else
            {
                SplitNearHorizon(split, a, b, c);
            }
        }
        triangles = std::move(split);
    }
    return triangles;
}

void ReleaseSkyboxBuffers()
{
    // Deletes only through the device that made the buffers. HasGfxDevice comes before
    // GetGfxDevice so that no device is fetched when none exists.
    if (g_Buffers.device != nullptr && HasGfxDevice() && &GetGfxDevice() == g_Buffers.device &&
        g_Buffers.deviceGeneration == GetGfxDeviceGeneration())
    {
        if (g_Buffers.cube != nullptr)
        {
            g_Buffers.device->DeleteVertexBuffer(g_Buffers.cube);
        }
        if (g_Buffers.sphere != nullptr)
        {
            g_Buffers.device->DeleteVertexBuffer(g_Buffers.sphere);
        }
    }
    // Reset in every case, so the next draw builds new buffers instead of using deleted ones.
    g_Buffers = SkyboxBuffers{};
}
