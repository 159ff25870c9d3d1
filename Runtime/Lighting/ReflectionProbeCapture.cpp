/*
 * Draws reflection cubes: it captures a probe's faces through the manager's camera, blurs them
 * into a chain of levels, and blends or copies one cube into another. Callers go through
 * GetReflectionProbeCapture, which gives the drawing object once the start-up callback has
 * installed it and otherwise a plain one that merely records calls. Convolution and blending work
 * alike: a material is selected, its per-draw properties are set, and DrawCubeFace draws a quad
 * for each face and level. Faces must be captured before the first level is blurred, and that
 * level before the rest, as each step reads what the last one wrote. The three materials are
 * shared globals, remade on demand.
 */
#include "Runtime/Lighting/ReflectionProbeCapture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
IReflectionProbeCapture g_DefaultCapture;
ReflectionProbeCapture g_DrawingCapture;
// Not owned. Null means the recording default, so there is a capture object to call even before
// start-up and after shutdown.
IReflectionProbeCapture* g_Capture = nullptr;

// Counts the ProbeCaptureScope objects alive now; above zero means a capture is under way, and
// nested ones add up.
int32_t g_CaptureCount = 0;

constexpr int32_t kCaptureEveryFace = 63;
constexpr int32_t kCubePointFilter = 0;
constexpr int32_t kCubeTrilinearFilter = 2;
constexpr HideFlags kCubeMaterialHideFlags = HideFlags(61);
constexpr float kCaptureMinCardScale = 0.01f;
// Render flags of the card's single view: set the render target, draw as an explicit render.
constexpr uint32_t kCardRenderFlags = 2;

constexpr const char* kCopyShaderName = "Hidden/CubeCopy";
constexpr const char* kBlurShaderName = "Hidden/CubeBlur";
constexpr const char* kBlendShaderName = "Hidden/CubeBlend";

// Corners A to D of each face's full-screen quad, as sampling directions.
constexpr float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

struct CubePropertyNames
{
    FastPropertyName mainTex;
    FastPropertyName texel;
    FastPropertyName level;
    FastPropertyName scale;
    FastPropertyName radius;
    FastPropertyName texA;
    FastPropertyName texB;
    FastPropertyName value;
};

// Paired by index with the name arrays in LookUpPropertyNames and PropertyNames; a new property
// must take the same place in all three.
constexpr const char* kPropertyTexts[8] = {"_MainTex", "_Texel", "_Level", "_Scale",
                                           "_Radius",  "_TexA",  "_TexB",  "_value"};

CubePropertyNames g_Names;

void LookUpPropertyNames()
{
    FastPropertyName* names[8] = {&g_Names.mainTex, &g_Names.texel, &g_Names.level, &g_Names.scale,
                                  &g_Names.radius,  &g_Names.texA,  &g_Names.texB,  &g_Names.value};
    for (int i = 0; i < 8; ++i)
    {
        names[i]->Init(kPropertyTexts[i]);
    }
}

// Looked up once at start-up; again only when the interned names were freed and handed out anew since
// (tests clean the shader globals between suites), which would leave the kept ids naming other things.
const CubePropertyNames& PropertyNames()
{
    const FastPropertyName* names[8] = {&g_Names.mainTex, &g_Names.texel, &g_Names.level, &g_Names.scale,
                                        &g_Names.radius,  &g_Names.texA,  &g_Names.texB,  &g_Names.value};
    for (int i = 0; i < 8; ++i)
    {
        // The index is tested first, since a name that was never looked up has no text to compare.
        if (names[i]->index == FastPropertyName::kNotInitialized ||
            std::strcmp(names[i]->GetName(), kPropertyTexts[i]) != 0)
        {
            // One stale name is enough to look all eight up again, hence the break.
            LookUpPropertyNames();
            break;
        }
    }
    return g_Names;
}

// The materials by instance id: a test or an unload of every object may destroy them, and then
// they are made again on the next use.
InstanceID g_BlendMaterial = 0;
InstanceID g_BlurMaterial = 0;
InstanceID g_CopyMaterial = 0;

// A material whose shader has gone (unloaded with every object) is deleted and made again.
Material* MaterialFor(InstanceID& id)
{
    // The id survives the material's destruction where a pointer would dangle: a destroyed
    // material simply resolves to null here.
    auto* material = id != 0 ? dynamic_cast<Material*>(InstanceIDToObject(id, false)) : nullptr;
    if (material != nullptr && !material->HasShaderLoaded())
    {
        DeleteObjectNow(material);
        material = nullptr;
    }
    if (material == nullptr)
    {
        // The id is taken by reference, so this clears the global itself and the next use makes a
        // new material.
        id = 0;
    }
    return material;
}

Shader* FindCubeShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(name) : nullptr;
    if (shader == nullptr)
    {
        // Once per process: an every-frame probe would otherwise repeat it every frame.
        static bool s_Reported = false;
        // The flag is shared by all three shader names, so only the first failure is reported;
        // that is why the message lists every name.
        if (!s_Reported)
        {
            s_Reported = true;
            ErrorString("Reflection probes: a built-in cube shader (Hidden/CubeCopy, Hidden/CubeBlur or "
                        "Hidden/CubeBlend) is missing; realtime probes are not convolved or copied");
        }
    }
    return shader;
}

InstanceID MakeMaterial(Shader& shader)
{
    Material* material = Material::CreateWithShader(&shader, kCubeMaterialHideFlags);
    // A failed creation becomes id 0, which MaterialFor reads as no material.
    return material != nullptr ? material->GetInstanceID() : 0;
}

// The blur and copy materials are made together, from both shaders or not at all.
bool EnsureConvolutionMaterials(Material*& blur, Material*& copy)
{
    // Both output pointers are written even when the function fails, and one of them may then be
    // valid, so callers must go by the result.
    blur = MaterialFor(g_BlurMaterial);
    copy = MaterialFor(g_CopyMaterial);
    if (blur != nullptr && copy != nullptr)
    {
        return true;
    }
    // Both shaders are looked up before either material is made, even if just one is missing.
    Shader* copyShader = FindCubeShader(kCopyShaderName);
    Shader* blurShader = FindCubeShader(kBlurShaderName);
    if (copyShader == nullptr || blurShader == nullptr)
    {
        return false;
    }
    if (blur == nullptr)
    {
        // Reading the new material back through MaterialFor applies the same checks as for an old
        // one and resets the id if creation failed.
        g_BlurMaterial = MakeMaterial(*blurShader);
        blur = MaterialFor(g_BlurMaterial);
    }
    if (copy == nullptr)
    {
        g_CopyMaterial = MakeMaterial(*copyShader);
        copy = MaterialFor(g_CopyMaterial);
    }
    return blur != nullptr && copy != nullptr;
}

Material* EnsureBlendMaterial()
{
    if (Material* blend = MaterialFor(g_BlendMaterial))
    {
        return blend;
    }
    Shader* shader = FindCubeShader(kBlendShaderName);
    if (shader == nullptr)
    {
        return nullptr;
    }
    g_BlendMaterial = MakeMaterial(*shader);
    return MaterialFor(g_BlendMaterial);
}

void InstallDrawingCapture()
{
    LookUpPropertyNames();
    SetReflectionProbeCapture(&g_DrawingCapture);
}

void RemoveDrawingCapture()
{
    // A capture object that someone else has installed in the meantime stays in place; the
    // materials are released either way.
    if (g_Capture == &g_DrawingCapture)
    {
        SetReflectionProbeCapture(nullptr);
    }
    ReleaseCubeMaterials();
}

// Registered during static initialization; the names and materials wait for the callbacks, because
// the engine is not up yet at this point.
const RegisterInitCallbacksOnLoad g_CaptureRegistration(&InstallDrawingCapture, &RemoveDrawingCapture, 1);

// The active quality level's shadow distance for the scope of a capture.
class ShadowDistanceScope
{
public:
    // The current distance is saved in the initializer list, before the body overwrites it.
    explicit ShadowDistanceScope(float distance)
        : m_Saved(GetShadowDistance())
    {
        SetShadowDistance(distance);
    }

    ~ShadowDistanceScope() { SetShadowDistance(m_Saved); }

    // A copy would put the saved distance back a second time, perhaps after a later change.
    ShadowDistanceScope(const ShadowDistanceScope&) = delete;
    ShadowDistanceScope& operator=(const ShadowDistanceScope&) = delete;

private:
    float m_Saved;
};

// A frame for the draws of one convolution or blend when none is under way.
class DeviceFrameScope
{
public:
    explicit DeviceFrameScope(GfxDevice& device)
        : m_Device(device)
        , m_Began(!device.IsInsideFrame())
    {
        // A frame is opened only if none is running, and m_Began makes the destructor close just
        // that one, so a convolution inside the engine's own frame does not end it early.
        if (m_Began)
        {
            m_Device.BeginFrame();
        }
    }

    ~DeviceFrameScope()
    {
        if (m_Began)
        {
            m_Device.EndFrame();
        }
    }

    DeviceFrameScope(const DeviceFrameScope&) = delete;
    DeviceFrameScope& operator=(const DeviceFrameScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Began;
};

Transform* TransformOfComponent(const Vorla::Component& component)
{
    const Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
}

// The background as four bytes, always opaque.
ColorRGBAf QuantizedBackground(const ColorRGBAf& color)
{
    // Alpha is forced after the conversion: the default background, stored with alpha 0, reaches
    // the camera with alpha 1.
    ColorRGBA32 bytes = ColorRGBA32::FromColorRGBAf(color);
    bytes.a = 255;
    return ColorRGBAf(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
}

// What cube and card captures both set on the camera, in this order.
void SetCaptureView(Camera& camera, const ReflectionProbe& probe)
{
    // Projection and aspect are left to the callers, because cube and card captures differ there.
    camera.SetNear(probe.GetNearClip());
    camera.SetFar(probe.GetFarClip());
    camera.SetClearFlags(probe.GetClearFlags());
    camera.SetBackgroundColor(QuantizedBackground(probe.GetBackgroundColor()));
    camera.SetCullingMask(probe.GetCullingMask());
}

Camera* CaptureCamera()
{
    ReflectionProbesManager* manager = GetReflectionProbesManager();
    return manager != nullptr ? manager->GetProbeCamera() : nullptr;
}

void SetCubeTexture(MaterialPropertyBlock& block, FastPropertyName name, const RenderTexture& texture)
{
    block.ReplacePropertyTexture(name, Prismark::kTexDimCube, texture.GetTextureID());
}

// Zero means the level does not exist, which ends the level loops: width 128 gives 1 at level 7
// and 0 at level 8. The test also keeps the shift count in range, as shifting an int32_t by 32 or
// more is undefined.
int32_t MipWidth(int32_t width, uint32_t level)
{
    return level < 31 ? width >> level : 0;
}

// Draws the faces of `faceMask`, each a depth step nearer than the one before.
class FaceDrawer
{
public:
    // Keeps references to the device and the draw state, so both must outlive the drawer.
    FaceDrawer(GfxDevice& device, CubeFaceDrawState& state, int32_t faceMask)
        : m_Device(device)
        , m_State(state)
        , m_FaceMask(faceMask)
    {
    }

    void Draw(RenderTexture* target, int32_t level)
    {
        for (int32_t face = 0; face < 6; ++face)
        {
            if ((m_FaceMask & (1 << face)) != 0)
            {
                DrawCubeFace(m_Device, m_State, target, level, face, m_Depth);
                // The depth is kept between Draw calls and is not reset for a new level or target.
                m_Depth -= kCubeFaceDepthStep;
            }
        }
    }

private:
    GfxDevice& m_Device;
    CubeFaceDrawState& m_State;
    int32_t m_FaceMask;
    float m_Depth = kCubeFaceFirstDepth;
};
} // namespace

// The base class draws nothing. It notes the call with its arguments, so that callers can count
// what was asked for through CountCalls.
void IReflectionProbeCapture::RenderFaces(ReflectionProbe& probe, Camera&, ProbeRenderJob&, int32_t faceMask, bool)
{
    m_Calls.push_back(Call{Call::kRenderFaces, &probe, faceMask, 0, 0, false, 0.0f});
}

void IReflectionProbeCapture::Convolve(ProbeRenderJob&, int32_t firstLevel, int32_t lastLevel, bool finish)
{
    // No probe or face mask is passed in, so a null probe and all six faces are recorded.
    m_Calls.push_back(Call{Call::kConvolve, nullptr, 63, firstLevel, lastLevel, finish, 0.0f});
}

void IReflectionProbeCapture::BlendCubes(Texture&, Texture&, float blend, Texture&)
{
    m_Calls.push_back(Call{Call::kBlend, nullptr, 63, 0, 0, false, blend});
}

int32_t IReflectionProbeCapture::CountCalls(Call::Kind kind) const
{
    return int32_t(std::count_if(m_Calls.begin(), m_Calls.end(), [&](const Call& call) { return call.kind == kind; }));
}

// The camera argument is not used: CaptureProbeFaces fetches the manager's probe camera itself.
void ReflectionProbeCapture::RenderFaces(ReflectionProbe& probe, Camera&, ProbeRenderJob& job, int32_t faceMask,
                                         bool useOcclusionCulling)
{
    CaptureProbeFaces(probe, job, faceMask, useOcclusionCulling);
}

void ReflectionProbeCapture::Convolve(ProbeRenderJob& job, int32_t firstLevel, int32_t lastLevel, bool finish)
{
    ConvolveProbeJob(job, kCaptureEveryFace, firstLevel, lastLevel, finish);
}

// The free function takes the destination before the blend value, so the last two arguments change
// places. The leading :: is needed, or the name would find this member instead.
void ReflectionProbeCapture::BlendCubes(Texture& source0, Texture& source1, float blend, Texture& destination)
{
    ::BlendCubes(&source0, &source1, &destination, blend);
}

void ReleaseCubeMaterials()
{
    // MaterialFor may itself delete a material that has lost its shader and return null; in both
    // cases the id ends at 0, so a repeated call finds nothing to do.
    for (InstanceID* id : {&g_BlendMaterial, &g_BlurMaterial, &g_CopyMaterial})
    {
        if (Material* material = MaterialFor(*id))
        {
            DeleteObjectNow(material);
        }
        *id = 0;
    }
}

IReflectionProbeCapture& GetReflectionProbeCapture()
{
    return g_Capture != nullptr ? *g_Capture : g_DefaultCapture;
}

// The object is borrowed and must stay alive until it is replaced; null goes back to the recording
// default.
void SetReflectionProbeCapture(IReflectionProbeCapture* capture)
{
    g_Capture = capture;
}

// Gives the drawing object whichever one is installed.
ReflectionProbeCapture& GetDrawingReflectionProbeCapture()
{
    return g_DrawingCapture;
}

int32_t GetProbeCaptureCount()
{
    return g_CaptureCount;
}

// Entering and leaving are tied to the object's lifetime, so the count also comes back down on an
// early return.
ProbeCaptureScope::ProbeCaptureScope()
{
    ++g_CaptureCount;
}

ProbeCaptureScope::~ProbeCaptureScope()
{
    --g_CaptureCount;
}

void CubeFaceDrawState::SelectMaterial(Material& next)
{
    // Setting a pass is skipped while the same material is drawn again. A null pass state is
    // remembered too, and DrawCubeFace then draws nothing.
    if (material == &next)
    {
        return;
    }
    material = &next;
    pass = 0;
    passState = next.SetPass(pass, GetGlobalKeywordState());
}

// An index outside the table is clamped, so 7 gives face 5 and -1 gives face 0. Returning a
// reference to the array keeps its 4 by 3 shape for the caller.
const float (&GetCubeFaceCorners(int32_t face))[4][3]
{
    return kFaceCorners[std::clamp(face, 0, 5)];
}

void DrawCubeFace(GfxDevice& device, CubeFaceDrawState& state, RenderTexture* target, int32_t mipLevel, int32_t face,
                  float depth)
{
    // Must come first, since the clear and the quad below go to whichever target is active.
    RenderTexture::SetActive(target, mipLevel, face, 0);
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (caps.gles.clearAtBind != 0 || caps.gles.useDiscardAtBind != 0)
    {
        const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        // Some GLES drivers want a clear when a target is bound. The quad then covers the whole
        // face, so the red stays visible only if nothing is drawn.
        device.Clear(kClearColor, red, 1.0f, 0);
    }
    LoadFullScreenOrthoMatrix(0, device, -1.0f, 100.0f);
    device.ApplyShaderProperties(GetPropertyValues(state.properties));
    if (state.passState == nullptr)
    {
        return; // the pass could not be set; SetPass has reported
    }
    const float(&corners)[4][3] = GetCubeFaceCorners(face);
    // Screen corners (0, 0), (0, 1), (1, 1), (1, 0) take corners A, D, C and B.
    constexpr float kScreen[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    // Swaps the second and fourth corners to match the screen order. For face 0, the vertex at (0,
    // 1) takes corner 3, the direction (1, -1, 1).
    constexpr int kCorner[4] = {0, 3, 2, 1};
    device.ImmediateBegin(kPrimitiveQuads, state.passState);
    for (int i = 0; i < 4; ++i)
    {
        const float* direction = corners[kCorner[i]];
        // The texture coordinate goes before its vertex, which picks up the current one when it is
        // emitted.
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(kScreen[i][0], kScreen[i][1], depth);
    }
    device.ImmediateEnd();
}

// A card is a single view, so the face mask has no meaning for it and is dropped. Any other type
// draws nothing.
void CaptureProbeFaces(ReflectionProbe& probe, ProbeRenderJob& job, int32_t faceMask, bool useOcclusionCulling)
{
    if (probe.GetType() == ReflectionProbe::kTypeCube)
    {
        CaptureCubeFaces(probe, job.faceTexture, faceMask, useOcclusionCulling);
    }
    else if (probe.GetType() == ReflectionProbe::kTypeCard)
    {
        CaptureCard(probe, job.faceTexture, useOcclusionCulling);
    }
}

void CaptureCubeFaces(ReflectionProbe& probe, RenderTexture* texture, int32_t faceMask, bool useOcclusionCulling)
{
    if (texture == nullptr)
    {
        return;
    }
    if (texture->IsCreated())
    {
        // The old contents may be thrown away only when all six faces are about to be redrawn;
        // with a mask of 4, the five other faces may hold results of earlier requests.
        texture->DiscardContents(faceMask == kCaptureEveryFace, true);
    }
    Camera* camera = CaptureCamera();
    if (camera == nullptr)
    {
        return;
    }
    Transform* cameraTransform = TransformOfComponent(*camera);
    if (cameraTransform != nullptr)
    {
        // Cube faces follow the world axes, so the probe's own rotation is ignored and just its
        // position is used below.
        cameraTransform->SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    // The camera is shared with card captures, which turn the orthographic projection on.
    camera->SetOrthographic(false);

    const ProbeCaptureScope capturing;
    if (cameraTransform != nullptr)
    {
        const Transform* probeTransform = TransformOfComponent(probe);
        cameraTransform->SetPosition(probeTransform != nullptr ? probeTransform->GetPosition()
                                                               : Vector3f(0.0f, 0.0f, 0.0f));
    }
    // Like the capture scope above, this lasts until the function returns, so the quality setting
    // is put back after the render.
    const ShadowDistanceScope shadows(probe.GetShadowDistance());
    SetCaptureView(*camera, probe);
    // Cube faces are square; a card capture may have left another aspect on the camera.
    camera->SetAspect(1.0f);
    camera->SetOcclusionCulling(useOcclusionCulling);
    camera->RenderToCubemap(texture, uint32_t(faceMask));
}

void CaptureCard(ReflectionProbe& probe, RenderTexture* texture, bool useOcclusionCulling)
{
    Camera* camera = CaptureCamera();
    if (camera == nullptr || texture == nullptr)
    {
        return;
    }
    // Without a transform the card stands at the origin, unrotated and with a scale of 1.
    Matrix4x4f placement;
    placement.SetIdentity();
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (const Transform* probeTransform = TransformOfComponent(probe))
    {
        // The scale is left out of the matrix, so that it does not stretch the axes used for
        // placing the camera, and is read separately to size the view.
        placement = probeTransform->GetLocalToWorldMatrixNoScale();
        scale = probeTransform->GetLossyScale();
    }
    const Vector3f y = placement.GetAxis(1);
    const Vector3f z = placement.GetAxis(2);
    if (Transform* cameraTransform = TransformOfComponent(*camera))
    {
        Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
        LookRotationToQuaternion(-z, -y, rotation);
        // The camera stands one near distance in front of the card and looks back along -z, which
        // puts its near plane on the card: with near 0.3, an unrotated card at the origin has its
        // camera at z = 0.3.
        cameraTransform->SetPositionAndRotation(placement.GetPosition() + z * probe.GetNearClip(), rotation);
    }
    const ShadowDistanceScope shadows(probe.GetShadowDistance());
    SetCaptureView(*camera, probe);
    // A flat or mirrored scale is raised to 0.01, so the aspect below does not divide by zero: a
    // scale of (2, 0) gives 2 / 0.01 = 200.
    const float width = std::max(scale.x, kCaptureMinCardScale);
    const float height = std::max(scale.y, kCaptureMinCardScale);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(height);
    camera->SetAspect(width / height);
    camera->SetOcclusionCulling(useOcclusionCulling);
    camera->SetTargetTexture(texture);
    camera->StandaloneRender(kCardRenderFlags, nullptr, "");
}

void ConvolveProbeJob(ProbeRenderJob& job, int32_t faceMask, int32_t firstLevel, int32_t lastLevel, bool finish)
{
    // Without mipmaps there are no lower levels to blur, so the captured faces stay as they are.
    if (job.faceTexture != nullptr && job.faceTexture->HasMipMap())
    {
        ConvolveCube(job.faceTexture, job.workTexture, faceMask, firstLevel, lastLevel, finish);
    }
}

// Blurs level 1 alone. As it does not finish, ConvolveCube copies that level back into the face
// texture, ready for ConvolveAndFinish.
void ConvolveFirstLevel(ProbeRenderJob& job)
{
    ConvolveProbeJob(job, kCaptureEveryFace, 1, 1, false);
}

void ConvolveAndFinish(ProbeRenderJob& job)
{
    // Starts where ConvolveFirstLevel stopped. The last level of -1 turns into the largest
    // uint32_t in ConvolveCube and so means down to the smallest one.
    ConvolveProbeJob(job, kCaptureEveryFace, 2, -1, true);
}

// Picks the level of the blurred chain that a final level samples, roughly log2(v) - 1 with
// straight lines between powers of two. For width 128 and last level 7, level 4 gives t of about
// 0.432 and v of about 110.6; k stops at 6, and the result is 5 + 46.6 / 64, about 5.73.
float RemapSampleLevel(int32_t width, int32_t level, int32_t lastLevel)
{
    // The smallest level takes a fixed answer, and a last level of 0 must not reach the division
    // below.
    if (MipWidth(width, uint32_t(level)) < 2 || lastLevel <= 0)
    {
        return 7.0f;
    }
    const float t = std::pow(float(level) / float(lastLevel), 1.5f);
    const float v = t * 2.0f * float(width);
    int32_t k = 8;
    while (k > 0 && std::ldexp(1.0f, k) > v)
    {
        --k;
    }
    const float power = std::ldexp(1.0f, k);
    return float(k - 1) + (v - power) / power;
}

// Returns -1 when a texture or material is lacking and nothing was drawn, 1 when this call
// completed the chain, and 0 when it drew without completing it. src carries the result; dst is
// working space, and its contents must survive between the steps of one convolution.
int32_t ConvolveCube(RenderTexture* src, RenderTexture* dst, int32_t faceMask, int32_t firstLevel, int32_t lastLevel,
                     bool finish)
{
    if (src == nullptr || dst == nullptr)
    {
        return -1;
    }
    Material* blur = nullptr;
    Material* copy = nullptr;
    if (!EnsureConvolutionMaterials(blur, copy))
    {
        return -1;
    }
    const CubePropertyNames& names = PropertyNames();
    const uint32_t first = uint32_t(firstLevel);
    const uint32_t last = uint32_t(lastLevel);
    const int32_t width = src->GetDataWidth();

    // While the chain is being built, both cubes are read with point filtering; src gets its
    // trilinear filter back once the work is finished.
    src->SetFilterMode(kCubePointFilter);
    dst->SetFilterMode(kCubePointFilter);
    GfxDevice& device = GetGfxDevice();
    bool finished = false;
    {
        // These scopes end at the closing brace in reverse order, so the frame is closed before
        // the matrices are put back.
        const DeviceMatrixScope matrices(device);
        const DeviceFrameScope frame(device);
        CubeFaceDrawState state(device);
        FaceDrawer faces(device, state, faceMask);

        // Each level blurred from the one above it, odd levels into dst, even ones back into src.
        bool lastWasSmallest = false;
        // For width 128 the sizes run 64, 32, down to 1 at level 7, while texel starts at 1 / 64
        // and doubles each time.
        int32_t size = width / 2;
        float texel = size > 0 ? 1.0f / float(size) : 0.0f;
        for (uint32_t level = 1; size > 0; ++level, size /= 2, texel *= 2.0f)
        {
            if (level > last)
            {
                continue;
            }
            if (level >= first)
            {
                // Alternating the cubes means a level is read from one and drawn into the other:
                // level 3 reads level 2 from src and goes into dst, then level 4 reads it there
                // and goes into src.
                const bool odd = (level & 1) != 0;
                state.SelectMaterial(*blur);
                state.properties.ReplacePropertyFloat(names.texel, texel);
                state.properties.ReplacePropertyFloat(names.scale, 1.0f);
                state.properties.ReplacePropertyFloat(names.radius, 3.0f);
                state.properties.ReplacePropertyFloat(names.level, float(level - 1));
                SetCubeTexture(state.properties, names.mainTex, odd ? *src : *dst);
                faces.Draw(odd ? dst : src, int32_t(level));
            }
            // Levels before `first` count here too, but those past `last` do not, so this is true
            // only if the range reaches the one-texel level.
            lastWasSmallest = size == 1;
        }

        if (finish && lastWasSmallest)
        {
            // dst gets the levels it lacks, so it holds the whole blurred chain.
            int32_t lastMip = 0;
            for (uint32_t level = 0; MipWidth(width, level) > 0; ++level)
            {
                lastMip = int32_t(level);
                // The odd levels from `first` on are already in dst. With width 8 and first 2, dst
                // holds level 3 and receives 0, 1 and 2.
                if (level < first || (level & 1) == 0)
                {
                    state.SelectMaterial(*copy);
                    SetCubeTexture(state.properties, names.mainTex, *src);
                    state.properties.ReplacePropertyFloat(names.level, float(level));
                    faces.Draw(dst, int32_t(level));
                }
            }
            // The remapped levels are fractional, such as 5.73, so dst must now blend between
            // neighbouring levels.
            dst->SetFilterMode(kCubeTrilinearFilter);
            // Rougher levels sample further down the blurred chain.
            for (int32_t level = 1; level <= lastMip; ++level)
            {
                state.SelectMaterial(*copy);
                SetCubeTexture(state.properties, names.mainTex, *dst);
                state.properties.ReplacePropertyFloat(names.level, RemapSampleLevel(width, level, lastMip));
                // Level 0 of src is not redrawn and keeps the sharp capture. This pass needs dst
                // complete, since one level may sample several levels further down.
                faces.Draw(src, level);
            }
            // Bit 32 is the last face, so a convolution split by faces reports completion only
            // with the call that includes it.
            finished = (faceMask & 32) != 0;
        }
        else if (src != dst)
        {
            bool copiedSmallest = false;
            int32_t copySize = width / 2;
            // Only odd levels were drawn into dst, so they are copied back to leave src whole for
            // the next step. Two levels at a time quarter the size: width 8 gives 4 at level 1 and
            // 1 at level 3.
            for (uint32_t level = 1; copySize > 0; level += 2, copySize /= 4)
            {
                if (level < first || level > last)
                {
                    continue;
                }
                state.SelectMaterial(*copy);
                SetCubeTexture(state.properties, names.mainTex, *dst);
                state.properties.ReplacePropertyFloat(names.level, float(level));
                faces.Draw(src, int32_t(level));
                copiedSmallest = copySize == 1;
            }
            finished = copiedSmallest && (faceMask & 32) != 0;
        }

        // Releases the last level drawn as the active target before src is handed back for
        // sampling.
        RenderTexture::SetActive(nullptr);
        if (finished)
        {
            src->SetFilterMode(kCubeTrilinearFilter);
        }
        state.properties.Clear();
    }
    return finished ? 1 : 0;
}

// Returns false, with nothing drawn, if the material is missing or the destination is not a cube
// render texture. The sources are not checked here.
bool BlendCubes(Texture* texA, Texture* texB, Texture* destination, float value)
{
    Material* blend = EnsureBlendMaterial();
    if (blend == nullptr)
    {
        return false;
    }
    // Only a cube render texture can be drawn into face by face.
    auto* target = dynamic_cast<RenderTexture*>(destination);
    if (target == nullptr || target->GetDimension() != Prismark::kTexDimCube)
    {
        ErrorString("Reflection probes: a cube can only be blended into a cube render texture");
        return false;
    }
    const CubePropertyNames& names = PropertyNames();
    // The material's own values are set before SelectMaterial sets its pass; the level alone
    // changes between draws, through the property block.
    blend->SetTexture(names.texA, texA);
    blend->SetTexture(names.texB, texB);
    blend->SetFloat(names.value, std::clamp(value, 0.0f, 1.0f));

    GfxDevice& device = GetGfxDevice();
    {
        const DeviceMatrixScope matrices(device);
        const DeviceFrameScope frame(device);
        CubeFaceDrawState state(device);
        state.SelectMaterial(*blend);
        // The destination's own levels only: one without mipmaps has level 0 alone.
        const int32_t width = target->GetDataWidth();
        // With mipmaps, 32 is merely an upper bound, and MipWidth ends the loop: a target 128 wide
        // gets levels 0 to 7.
        const uint32_t levels = target->HasMipMap() ? 32u : 1u;
        for (uint32_t level = 0; level < levels && MipWidth(width, level) > 0; ++level)
        {
            // Each target level is drawn with its own number as the source level, which carries an
            // already blurred chain across level by level.
            state.properties.ReplacePropertyFloat(names.level, float(level));
            for (int32_t face = 0; face < 6; ++face)
            {
                DrawCubeFace(device, state, target, int32_t(level), face, kCubeFaceFirstDepth);
            }
        }
        RenderTexture::SetActive(nullptr);
    }
    return true;
}
