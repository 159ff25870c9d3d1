/*
 * Keeps a strip of tree pictures in step with the main camera's angle. The constructor lays out
 * one rectangle per prototype, then makes a plain and a mipmapped texture and the hidden camera;
 * if a step fails it undoes the rest and leaves the object unsupported. UpdateImposters compares
 * the current angle with the last one drawn and decides whether to draw and into which texture.
 * Render clears the strip, lets RenderPrototype fill each rectangle, then restores the camera and
 * target that were current. While the view turns the plain texture is used; after enough still
 * updates the mipmapped one takes over.
 */
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ForwardLighting.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr HideFlags kImposterHideFlags = 61;
// A tenth of a degree, in radians.
constexpr float kStillAngle = 0.0017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// Alpha is 0, so texels that no mesh touches keep zero alpha in the strip.
const ColorRGBAf kBackground(0.2f, 0.2f, 0.2f, 0.0f);

// Null for id 0, for an object that cannot be found and for one of another class. The class check
// is what makes the static_cast valid.
template <class T>
T* ResolveImposterObject(int32_t id, int32_t classID)
{
    if (id == 0)
    {
        return nullptr;
    }
    Object* object = DereferenceInstanceID(id);
    return object != nullptr && object->IsDerivedFrom(classID) ? static_cast<T*>(object) : nullptr;
}

// Into (-pi, pi].
float WrapAngle(float angle)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    // fmod leaves a value between -2 pi and 2 pi, so one correction by a full turn is enough. A
    // yaw going from 6.2830 to 0.0005 differs by -6.2825, which becomes about 0.0007: a tiny turn,
    // not almost a full one.
    angle = std::fmod(angle, 2.0f * kPi);
    if (angle > kPi)
    {
        angle -= 2.0f * kPi;
    }
    else if (angle <= -kPi)
    {
        angle += 2.0f * kPi;
    }
    return angle;
}

// Picture width of a prototype before the strip is scaled to the texture: wide trees are capped at
// a square.
float PictureWidth(float aspect)
{
    return float(ImposterRenderTexture::kTextureHeight) * std::min(aspect, 1.0f);
}

// Returns null when the object cannot be created, which the constructor treats as failure. Reset
// comes before the setters so that it cannot undo them, and AfterLoad comes last so that it sees
// the final settings.
RenderTexture* NewImposterTexture(int32_t width, bool mipmaps)
{
    auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    texture->Reset();
    texture->SetHideFlags(kImposterHideFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(width);
    texture->SetHeight(ImposterRenderTexture::kTextureHeight);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(1);
    texture->SetMipMap(mipmaps);
    texture->SetMipMapBias(-1.0f);
    texture->SetSRGB(false);
    texture->AfterLoad(kAfterLoadCreatedFromCode);
    return texture;
}
} // namespace

ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& trees)
    : m_Trees(trees)
    , m_LastPitch(std::numeric_limits<float>::infinity())
    , m_LastYaw(std::numeric_limits<float>::infinity())
{
    m_CameraMatrix.SetIdentity();
    if (!GetGraphicsCaps().hasRenderToTexture)
    {
        return;
    }

    const std::vector<TreeDatabase::Prototype>& prototypes = m_Trees.m_Prototypes;
    float sum = 0.0f;
    for (const TreeDatabase::Prototype& prototype : prototypes)
    {
        // The extra 1 gives each picture a texel of slack before scaling. It also makes the shares
        // computed below add up to slightly less than the whole strip.
        sum += PictureWidth(prototype.aspect) + 1.0f;
    }
    const float rounded = sum + 0.5f;
    // A NaN or negative sum fails the first comparison and gives 0, and the upper bound keeps the
    // conversion within 32 bits.
    const uint32_t c = rounded >= 1.0f && rounded < 4294967040.0f ? uint32_t(rounded) : 0;
    uint32_t width = 0;
    if (c > 0)
    {
        // Finds the power of two nearest to c; a tie goes to the larger. Three prototypes of
        // aspect 0.5 give 3 * 129 = 387: 512 is 125 away and 256 is 131 away, so 512 wins. A
        // single square one gives 257 and gets 256. d has 64 bits because a 32-bit one would shift
        // to zero for c above 2^31 and the loop would not end.
        uint64_t d = 1;
        while (d < c)
        {
            d <<= 1;
        }
        width = uint32_t(c - d / 2 < d - c ? d / 2 : d);
        width = std::min<uint32_t>(width, kMaxTextureWidth);
    }
    // A database without prototypes has nothing to picture: no texture of width 0, no camera.
    if (width == 0)
    {
        return;
    }
    m_TextureWidth = int32_t(width);

    const float texel = 1.0f / float(width);
    float running = 0.0f;
    m_Areas.reserve(prototypes.size());
    for (const TreeDatabase::Prototype& prototype : prototypes)
    {
        const float share = PictureWidth(prototype.aspect) / sum;
        // Each picture is inset by one texel on both sides so that filtering at its border does
        // not pick up the neighbour. With the 387 and 512 above, a share is 0.3307: the first
        // picture starts at 0.0020 and is 0.3268 wide, and the second starts at 0.3327.
        m_Areas.emplace_back(running + texel, 0.0f, share - 2.0f * texel, 1.0f);
        running += share;
    }

    m_PlainTexture = NewImposterTexture(m_TextureWidth, false);
    m_MipmappedTexture = NewImposterTexture(m_TextureWidth, true);
    Vorla::GameObject& object =
        NewGameObjectWithComponents("Imposter Camera", true, kImposterHideFlags, "Camera", nullptr);
    m_CameraObject = &object;
    m_Camera = dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
    if (m_PlainTexture == nullptr || m_MipmappedTexture == nullptr || m_Camera == nullptr)
    {
        Destroy();
        m_Areas.clear();
        m_TextureWidth = 0;
        return;
    }
    m_Camera->SetHideFlags(kImposterHideFlags);
    m_Camera->SetTargetTexture(m_MipmappedTexture);
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    m_Camera->SetBackgroundColor(kBackground);
    m_Camera->SetOrthographic(true);
    // With an empty culling mask and the camera disabled, no scene object gets into the strip;
    // RenderPrototype draws the meshes explicitly.
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
    m_Supported = true;
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    Destroy();
}

// Used by the destructor and by a constructor that could not create everything, so some pointers
// may still be null. The camera's object goes first, before the textures it may have as its
// target. Clearing the pointers lets the destructor run this again after a failed construction.
void ImposterRenderTexture::Destroy()
{
    if (m_CameraObject != nullptr)
    {
        DestroyObjectChecked(m_CameraObject, true);
    }
    m_CameraObject = nullptr;
    m_Camera = nullptr;
    DeleteObjectNow(m_PlainTexture);
    DeleteObjectNow(m_MipmappedTexture);
    m_PlainTexture = nullptr;
    m_MipmappedTexture = nullptr;
    m_Supported = false;
}

RenderTexture* ImposterRenderTexture::GetTexture() const
{
    return m_MipmappedInUse ? m_MipmappedTexture : m_PlainTexture;
}

void ImposterRenderTexture::SwitchTo(bool mipmapped)
{
    // The flag has to change first, because GetTexture reads it to choose the new target. Nothing
    // is copied between the textures, so callers render straight after switching.
    m_MipmappedInUse = mipmapped;
    m_Camera->SetTargetTexture(GetTexture());
}

bool ImposterRenderTexture::UpdateImposters(const Camera& mainCamera)
{
    if (!m_Supported)
    {
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
    }

    bool forcedSwitch = false;
    // The count stays at the limit after the switch; the second condition keeps the switch from
    // repeating while the mipmapped texture is in use.
    if (m_StillUpdates >= kStillUpdatesBeforeMipmaps && !m_MipmappedInUse)
    {
        SwitchTo(true);
        forcedSwitch = true;
    }

    Vector3f euler(0.0f, 0.0f, 0.0f);
    if (Vorla::GameObject* object = mainCamera.GetGameObjectPtr())
    {
        if (Transform* transform = GetTransformOf(*object))
        {
            euler = QuaternionToEuler(transform->GetRotation());
        }
    }
    const float pitch = euler.x;
    const float yaw = euler.y;

    // The mipmapped texture still shows an older angle, so it is drawn even though the view has
    // not moved.
    if (forcedSwitch)
    {
        Render(pitch, yaw);
        return true;
    }
    // Without a created texture there is no picture to reuse, so the angles are not compared. The
    // texture in use stays the same, hence false.
    if (!GetTexture()->IsCreated())
    {
        Render(pitch, yaw);
        return false;
    }
    // Both angles are infinite until the first Render. The comparison is with the last angle
    // drawn, not the last one seen, so a slow drift adds up until it passes the threshold and
    // causes a redraw.
    if (std::isfinite(m_LastPitch) && std::isfinite(m_LastYaw) &&
        std::fabs(WrapAngle(pitch - m_LastPitch)) < kStillAngle && std::fabs(WrapAngle(yaw - m_LastYaw)) < kStillAngle)
    {
        ++m_StillUpdates;
        return false;
    }
    m_StillUpdates = 0;
    if (m_MipmappedInUse)
    {
        SwitchTo(false);
        Render(pitch, yaw);
        return true;
    }
    Render(pitch, yaw);
    return false;
}

void ImposterRenderTexture::GetBillboardParams(float& first, float& second) const
{
    float degrees = m_LastPitch * 360.0f / (2.0f * std::numbers::pi_v<float>);
    if (!std::isfinite(degrees))
    {
        degrees = 0.0f;
    }
    // Brings a pitch given as nearly a full turn back to a small negative angle: 350 degrees
    // becomes -10, and its steepness 10.
    if (degrees > 90.0f)
    {
        degrees -= 360.0f;
    }
    first = 1.0f - std::cos(degrees / kRadiansToDegrees);
    const float steepness = std::fabs(degrees);
    second = 0.0f;
    if (steepness >= 40.0f)
    {
        // A smooth step from 40 to 90 degrees. At 65 degrees t is 0.5 and the result 0.5; up to 40
        // degrees the result is 0 and the floor of 0.1 below applies.
        const float t = std::clamp((steepness - 40.0f) / 50.0f, 0.0f, 1.0f);
        second = 3.0f * t * t - 2.0f * t * t * t;
    }
    second = std::max(second, 0.1f);
}

void ImposterRenderTexture::Render(float pitch, float yaw)
{
    m_LastPitch = pitch;
    m_LastYaw = yaw;
    Transform* transform = GetTransformOf(*m_CameraObject);
    if (transform == nullptr)
    {
        return;
    }
    transform->SetRotation(EulerToQuaternion(Vector3f(pitch, yaw, 0.0f)));
    // Read after the rotation is set but before RenderPrototype moves the camera. Its translation
    // is therefore a leftover from the previous drawing, and only the rotation describes this
    // view.
    m_CameraMatrix = m_Camera->GetCameraToWorldMatrix();

    RenderManager& manager = GetRenderManager();
    const InstanceID previous = manager.GetCurrentCameraID();
    // Without a camera to prepare again the imposter texture would stay the active target.
    RenderTexture* previousTarget = RenderTexture::GetActive();
    ShaderKeywordState& keywords = GetGlobalKeywordState();
    // The whole strip is cleared once here. RenderPrototype then turns clearing off, so that one
    // picture does not wipe out another.
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    m_Camera->SetupRenderCurrent(keywords);
    m_Camera->Clear(false);
    // The lighting module's answer uploads the scene's render settings' ambient.
    GetForwardLightManager().SetupAmbient();
    // The areas date from construction while the database is borrowed and can change length, so
    // both bounds are needed.
    for (size_t i = 0; i < m_Areas.size() && i < m_Trees.m_Prototypes.size(); ++i)
    {
        RenderPrototype(i);
    }
    manager.SetCurrentCameraID(previous);
    RenderTexture::SetActive(previousTarget);
    if (auto* camera = dynamic_cast<Camera*>(FindLoadedObject(previous)))
    {
        camera->SetupRender(keywords, 0);
    }
}

void ImposterRenderTexture::RenderPrototype(size_t index)
{
    const TreeDatabase::Prototype& prototype = m_Trees.m_Prototypes[index];
    Mesh* mesh = ResolveImposterObject<Mesh>(prototype.mesh, Mesh::kClassID);
    // A prototype that is skipped leaves its rectangle with the background colour.
    if (mesh == nullptr || prototype.billboardMaterials.empty())
    {
        return;
    }
    Transform* transform = GetTransformOf(*m_CameraObject);
    const Quaternionf rotation = transform->GetRotation();
    // The middle of the tree's vertical extent: top 9 and height 10 give y = 4. The camera is then
    // moved backwards along its own view axis, by 32 units for height 10 and width 6. The
    // projection is orthographic, so this distance does not change the picture's size.
    const Vector3f centre(0.0f, prototype.top - prototype.height * 0.5f, 0.0f);
    const float back = -2.0f * (prototype.height + prototype.width);
    transform->SetPosition(centre + RotateVectorByQuaternion(rotation, Vector3f(0.0f, 0.0f, back)));

    const Vector4f& area = m_Areas[index];
    m_Camera->SetClearFlags(Camera::kClearNothing);
    m_Camera->SetNormalizedViewportRect(Rectf(area.x, area.y, area.z, area.w));
    m_Camera->SetAspect(std::min(prototype.aspect, 1.0f));
    // The size is half the visible height. A tree of height 10, width 20 and aspect 2 gets a
    // square view of 20 by 20 units and so fits in its capped picture.
    m_Camera->SetOrthographicSize(std::max(prototype.height, prototype.width) * 0.5f);
    ShaderKeywordState& keywords = GetGlobalKeywordState();
    m_Camera->SetupRender(keywords, kRenderFlagExplicit | kRenderFlagSetRenderTarget);

    const uint32_t submeshes = mesh->GetSubMeshCount();
    // Material i draws submesh i; surplus materials or submeshes are not drawn.
    for (size_t i = 0; i < prototype.billboardMaterials.size() && i < submeshes; ++i)
    {
        Material* material =
            ResolveImposterObject<Material>(prototype.billboardMaterials[i].GetInstanceID(), Material::kClassID);
        if (material == nullptr)
        {
            continue;
        }
        const int32_t passes = material->GetPassCount();
        for (int32_t pass = 0; pass < passes; ++pass)
        {
            if (const ShaderChannelBindings* bindings = material->SetPass(pass, keywords))
            {
                DrawMeshNow(*bindings, *mesh, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), int32_t(i));
            }
        }
    }
}
