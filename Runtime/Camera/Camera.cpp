/*
 * Keeps a camera's view, projection and combined matrices, works out the pixel area it draws to,
 * and converts points between world, screen and viewport space. Setters mostly store a value and
 * raise dirty flags; the matrix getters rebuild on demand, unless a matrix was set explicitly. A
 * new target or viewport changes the aspect, which in turn makes the projection stale. The camera
 * leaves and rejoins the render manager when its depth or target changes. Class set-up and
 * clean-up are registered by a static initialiser at the end.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Camera/Screen/QualitySettings.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Serialize/RenamedFieldTable.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr ColorRGBAf kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
constexpr Rectf kDefaultViewport(0.0f, 0.0f, 1.0f, 1.0f);

// Stays -1 until the class is set up; GetGammaColorSpaceKeyword checks it against the registry
// before handing it out.
int g_GammaKeyword = -1;

// The unchecked cast holds because InitializeClass registers this handler under the camera's own
// class id.
void OnCameraTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

Transform* CameraTransform(const Camera& camera)
{
    Vorla::GameObject* gameObject = camera.GetGameObjectPtr();
    return gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
}

// Gives -1 for a null target, for an object that is not a component and for a component without a
// game object, so such effects sort to the front.
int32_t ComponentIndexOf(Object* target)
{
    Vorla::Component* component = dynamic_cast<Vorla::Component*>(target);
    if (component == nullptr || component->GetGameObjectPtr() == nullptr)
    {
        return -1;
    }
    return component->GetGameObjectPtr()->IndexOfComponent(component);
}

// After the last entry whose behaviour sits at most at the new one's component position; at the
// front when there is none.
void InsertByComponentIndex(std::vector<CameraImageEffect>& list, const CameraImageEffect& effect)
{
    const int32_t index = ComponentIndexOf(effect.target);
    size_t position = list.size();
    // Scanning from the back with a strict comparison keeps equal indices in order of arrival. In
    // a list at 1, 3, 3 a new 3 goes last and a new 2 goes to position 1.
    while (position > 0 && ComponentIndexOf(list[position - 1].target) > index)
    {
        --position;
    }
    list.insert(list.begin() + std::ptrdiff_t(position), effect);
}

// Matches on target and callback only and drops each entry that has both; no match leaves the list
// unchanged.
void RemoveEffect(std::vector<CameraImageEffect>& list, const CameraImageEffect& effect)
{
    std::erase_if(list, [&](const CameraImageEffect& entry)
                  { return entry.target == effect.target && entry.callback == effect.callback; });
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

Rectf IntersectRects(const Rectf& a, const Rectf& b)
{
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.GetXMax(), b.GetXMax());
    const float y1 = std::min(a.GetYMax(), b.GetYMax());
    // Disjoint rects give a zero size, not a negative one: spans 0 to 100 and 150 to 200 give x0 =
    // 150, x1 = 100 and width 0.
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

float Dot4Row(const Matrix4x4f& m, int row, float x, float y, float z, float w)
{
    return m.Get(row, 0) * x + m.Get(row, 1) * y + m.Get(row, 2) * z + m.Get(row, 3) * w;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Render loop record.

// ---------------------------------------------------------------------------------------------
// Displays.

bool GetDisplayRenderingSize(uint32_t display, int32_t& width, int32_t& height)
{
    // The first test keeps large values from turning negative in the cast: 0xFFFFFFFF would become
    // -1 and pass the count check.
    if (display > uint32_t(INT32_MAX) || int(display) >= GetDisplayCount())
    {
        return false;
    }
    int w = 0;
    int h = 0;
    // Calls the overload that takes an int and pointers, not this function again. Locals receive
    // the result so that the caller's values stay untouched on failure.
    GetDisplayRenderingSize(int(display), &w, &h);
    if (w <= 0 || h <= 0)
    {
        return false;
    }
    width = w;
    height = h;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Class.

Camera::Camera(MemLabelIdentifier label)
    : Behaviour(label)
    , m_BackGroundColor(kDefaultBackground)
    , m_NormalizedViewPortRect(kDefaultViewport)
{
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_CullingProjectionMatrix.SetIdentity();
    // The render loop receives a camera still under construction: the matrices are set by now, but
    // the shadow cache and the renderer list are made after it.
    m_RenderLoop = CreateRenderLoop(*this);
    m_ShadowCache = ShadowMapCache::Create();
    m_IntermediateRenderers = std::make_unique<IntermediateRendererList>();
    RestoreBackBufferTargets();
}

Camera::~Camera()
{
    m_IntermediateRenderers.reset();
    m_RenderLoop.reset();
    // The cache came from ShadowMapCache::Create and is not released by a smart pointer reset like
    // the two members above, so it needs this explicit call.
    ShadowMapCache::Destroy(m_ShadowCache);
}

void Camera::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnCameraTransformChanged, kMessageParamInt);
    // Lets data saved under the old field name still load into the present one.
    RegisterRenamedField("Camera", "is ortho graphic", "orthographic");
    g_GammaKeyword = ShaderKeyword::Create("VORLA_COLORSPACE_GAMMA");
    InstallCameraServices();
}

void Camera::CleanupClass()
{
    RemoveCameraServices();
}

int Camera::GetSoftParticlesKeyword()
{
    return kKeywordSoftParticlesOn;
}

int Camera::GetHDRKeyword()
{
    return kKeywordHDROn;
}

int Camera::GetGammaColorSpaceKeyword()
{
    // The keyword registry may have been emptied and refilled since the class was set up (the
    // shader system's globals are cleaned up and made again): an index that no longer names this
    // keyword is looked up again rather than enabling whatever keyword holds it now.
    if (g_GammaKeyword < 0 || std::strcmp(ShaderKeyword::GetName(g_GammaKeyword), "VORLA_COLORSPACE_GAMMA") != 0)
    {
        g_GammaKeyword = ShaderKeyword::Create("VORLA_COLORSPACE_GAMMA");
    }
    return g_GammaKeyword;
}

// Without a graphics device the surfaces are null, yet the colour count is still 1: slot 0 remains
// the one in use.
void Camera::RestoreBackBufferTargets()
{
    std::fill(std::begin(m_TargetColorBuffers), std::end(m_TargetColorBuffers), nullptr);
    GfxDevice* device = GetUncheckedGfxDevice();
    m_TargetColorBuffers[0] = device != nullptr ? device->GetBackBufferColorSurface() : nullptr;
    m_TargetDepthBuffer = device != nullptr ? device->GetBackBufferDepthSurface() : nullptr;
    m_TargetColorCount = 1;
    m_TargetBuffersSource = nullptr;
}

void Camera::CleanupBeforeDelete()
{
    // Rendering ends before anything it may use is released. The temporaries are released through
    // the command buffer lists, so that has to happen before the lists are emptied.
    EndRender();
    ReleaseAllTemporaries(m_CommandBuffers, kCameraEventCount);
    RemoveAllCommandBuffers(m_CommandBuffers, kCameraEventCount);
    if (RenderTexture* target = GetTargetTexture())
    {
        target->Release();
    }
    Behaviour::CleanupBeforeDelete();
}

void Camera::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // The loaded data may hold another depth or target than the one the camera joined with, so it
    // joins again.
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        ReaddToRenderManager();
    }
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    // An aspect that follows the target is worked out again from the loaded viewport; one set by
    // hand is kept.
    if (m_ImplicitAspect)
    {
        ResetAspect();
    }
    CheckHDRSupport();
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    // Only a perspective projection needs a positive near distance; an orthographic camera may
    // keep zero or a negative one.
    if (!m_Orthographic && m_NearClip < 0.01f)
    {
        m_NearClip = 0.01f;
    }
    // Runs after the near clamp because it builds on the result. A perspective camera with near 0
    // and far 0.005 ends with near 0.01 and far 0.02.
    if (m_FarClip < m_NearClip + 0.01f)
    {
        m_FarClip = m_NearClip + 0.01f;
    }
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_NormalizedViewPortRect = kDefaultViewport;
    m_BackGroundColor = kDefaultBackground;
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kClearSkybox;
    m_TargetDisplay = 0;
    // The fields above are written directly and not through their setters, so these matrices have
    // to be marked stale by hand.
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// ---------------------------------------------------------------------------------------------
// Update lists.

void Camera::AddToUpdateLists()
{
    JoinRenderManager();
    if (m_ImplicitAspect)
    {
        ResetAspect();
    }
    // Velocity starts again from the present position, so that distance covered while the camera
    // was out of the lists does not count as speed.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Both sides are widened to 64 bits so that an unsigned display number and a signed count
    // compare correctly. A camera aimed at a display that does not exist is disabled.
    if (int64_t(m_TargetDisplay) >= int64_t(GetDisplayCount()))
    {
        SetEnabled(false);
    }
}

void Camera::RemoveFromUpdateLists()
{
    LeaveRenderManager();
}

// Changes only the manager membership. Unlike a pass through AddToUpdateLists, it keeps the
// velocity and does not check the display.
void Camera::ReaddToRenderManager()
{
    LeaveRenderManager();
    JoinRenderManager();
}

// Moving the camera leaves its projection valid, so only the view matrix and the combined matrix
// become stale.
void Camera::OnTransformChanged()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

Vector3f Camera::GetPosition() const
{
    Transform* transform = CameraTransform(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Matrices.

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    // Both flags are needed: a matrix set by the caller is returned as it is, even while the dirty
    // flag is up.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        // View space looks down negative z, hence the flip. It stands on the left of the product
        // and so applies after the transform: a point 5 units ahead ends at z = -5. Without a
        // transform only the flip remains.
        m_WorldToCameraMatrix.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        if (Transform* transform = CameraTransform(*this))
        {
            m_WorldToCameraMatrix *= transform->GetWorldToLocalMatrixNoScale();
        }
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        CalculateProjectionMatrix(m_ProjectionMatrix, m_NearClip, m_FarClip);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    if (m_DirtyWorldToClipMatrix)
    {
        // The product is projection times view, so a point goes through the view first. Going
        // through the getters brings both factors up to date before they are combined.
        m_WorldToClipMatrix = GetProjectionMatrix();
        m_WorldToClipMatrix *= GetWorldToCameraMatrix();
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

// Falls back to identity when the view matrix has no inverse, which can happen with one set by the
// caller.
Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(GetWorldToCameraMatrix(), inverse))
    {
        inverse.SetIdentity();
    }
    return inverse;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // A projection with an oblique near plane is used for drawing only; culling then keeps the
    // matrix it had.
    if (!HasObliqueNearPlane(matrix))
    {
        m_CullingProjectionMatrix = matrix;
        m_ImplicitCullingProjectionMatrix = false;
    }
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

// Raises the implicit flag together with the dirty flag, because the getter rebuilds only when
// both are set.
void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// Hands the drawing projection and the culling projection back to the camera's own settings,
// undoing SetProjectionMatrix.
void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitCullingProjectionMatrix = true;
    MarkProjectionDirty();
}

// Used by whatever changes an input of the projection. The view matrix does not depend on these
// inputs and stays cached.
void Camera::MarkProjectionDirty()
{
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    m_DirtyCullingProjectionMatrix = true;
}

namespace
{
// Whether the projection has any element off the diagonal of its upper-left 3x3 block.
bool HasOffDiagonal3x3(const Matrix4x4f& m)
{
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            if (row != column && m.Get(row, column) != 0.0f)
            {
                return true;
            }
        }
    }
    return false;
}

// In double: row 3 and row 2 nearly cancel for a far plane.
double PlaneNormalLength(const Matrix4x4f& m, double sign)
{
    // Row 3 plus row 2 is the near plane and row 3 minus row 2 the far plane, so sign selects
    // which normal is measured.
    const double x = double(m.Get(3, 0)) + sign * double(m.Get(2, 0));
    const double y = double(m.Get(3, 1)) + sign * double(m.Get(2, 1));
    const double z = double(m.Get(3, 2)) + sign * double(m.Get(2, 2));
    return std::sqrt(x * x + y * y + z * z);
}
} // namespace

float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    // The planes are read from the matrix only if the caller set it and its 3x3 block is diagonal.
    // Off-centre frustums have terms in column 2, so they report the stored clip distance as well.
    if (m_ImplicitProjectionMatrix || HasOffDiagonal3x3(m))
    {
        return m_NearClip;
    }
    // Plane offset divided by normal length. For near 1 and far 3 the z terms are -2 and -3 and
    // row 3 holds -1 and 0, so this gives 3 / |-1 - 2| = 1.
    return float(-(double(m.Get(3, 3)) + double(m.Get(2, 3))) / PlaneNormalLength(m, 1.0));
}

float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjectionMatrix || HasOffDiagonal3x3(m))
    {
        return m_FarClip;
    }
    // With the same numbers as for the near plane, 3 / |-1 + 2| = 3. The divisor shrinks as the
    // far plane moves away, which is why the work is done in double.
    return float((double(m.Get(3, 3)) - double(m.Get(2, 3))) / PlaneNormalLength(m, -1.0));
}

void Camera::GetCullingProjectionWithNear(Matrix4x4f& projection, float nearDistance)
{
    if (m_ImplicitCullingProjectionMatrix)
    {
        // The cached culling matrix is refreshed on the way, although the result itself is
        // computed for the requested near distance.
        if (m_DirtyCullingProjectionMatrix)
        {
            CalculateProjectionMatrix(m_CullingProjectionMatrix, m_NearClip, m_FarClip);
            m_DirtyCullingProjectionMatrix = false;
        }
        CalculateProjectionMatrix(projection, nearDistance, m_FarClip);
        return;
    }
    const Matrix4x4f& c = m_CullingProjectionMatrix;
    // An explicit matrix has no field of view to start from, so its frustum edges are recovered
    // from the elements and scaled to the new near plane. With m_NearClip 1, element (0,0) 1 and
    // element (0,2) 0, the width is 2 and the edges are -1 and 1; for nearDistance 2, k is 2 and
    // they become -2 and 2. m_NearClip and both diagonal elements must not be zero.
    const float k = nearDistance / m_NearClip;
    const float width = 2.0f * m_NearClip / c.Get(0, 0);
    const float height = 2.0f * m_NearClip / c.Get(1, 1);
    const float left = k * width * ((1.0f + c.Get(0, 2)) * 0.5f - 1.0f);
    const float right = k * width * (1.0f + c.Get(0, 2)) * 0.5f;
    const float bottom = k * height * ((1.0f + c.Get(1, 2)) * 0.5f - 1.0f);
    const float top = k * height * (1.0f + c.Get(1, 2)) * 0.5f;
    projection.SetFrustum(left, right, top, bottom, nearDistance, m_FarClip);
}

void Camera::CalculateProjectionMatrix(Matrix4x4f& projection, float nearDistance, float farDistance) const
{
    if (m_Orthographic)
    {
        // m_OrthographicSize is half the height, and the aspect stretches the width: size 5 with
        // aspect 2 covers -10 to 10 across and -5 to 5 upwards.
        projection.SetOrtho(-m_Aspect * m_OrthographicSize, m_Aspect * m_OrthographicSize, -m_OrthographicSize,
                            m_OrthographicSize, nearDistance, farDistance);
    }
    else
    {
        projection.SetPerspective(m_FieldOfView, m_Aspect, nearDistance, farDistance);
    }
}

void Camera::GetShadowCullDistance(float& shadowDistance, float& farDistance) const
{
    farDistance = m_FarClip;
    // Shadows never reach beyond the far plane, however large the quality setting is.
    shadowDistance = std::min(m_FarClip, GetShadowDistance());
}

// ---------------------------------------------------------------------------------------------
// Viewport, aspect and validity.

Rectf Camera::GetPixelRect(bool windowRelative) const
{
    Rectf target;
    int32_t width = 0;
    int32_t height = 0;
    RenderSurfaceRef color = m_TargetColorBuffers[0];
    // The first source that applies wins: the target texture, then a colour buffer that is not the
    // back buffer, then a secondary display with a usable size, and finally the window.
    if (RenderTexture* texture = GetTargetTexture())
    {
        target = Rectf(0.0f, 0.0f, float(texture->GetWidth()), float(texture->GetHeight()));
    }
    else if (color != nullptr && !color->backBuffer)
    {
        target = Rectf(0.0f, 0.0f, float(color->width), float(color->height));
    }
    else if (m_TargetDisplay != 0 && GetDisplayRenderingSize(m_TargetDisplay, width, height))
    {
        target = Rectf(0.0f, 0.0f, float(width), float(height));
    }
    else
    {
        target = GetCameraWindowRect();
        // Only the window rect can have an offset of its own; dropping it makes the result start
        // at the window's corner.
        if (windowRelative)
        {
            target.x = 0.0f;
            target.y = 0.0f;
        }
    }
    const Rectf& v = m_NormalizedViewPortRect;
    // The viewport is a fraction of the target and may stick out of it. On an 800 by 600 target, x
    // = 0.5 with width 1 spans 400 to 1200, and the intersection cuts it to 400 to 800.
    const Rectf scaled(target.x + v.x * target.width, target.y + v.y * target.height, v.width * target.width,
                       v.height * target.height);
    return IntersectRects(scaled, target);
}

PixelRect Camera::GetRoundedPixelRect() const
{
    return RoundRectToPixels(GetPixelRect(true));
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
    {
        ResetAspect();
    }
}

// Also ends a manual aspect: from here on the value follows viewport and target again. An area
// without height gives 1 and avoids a division by zero.
void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect(true);
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

// Clearing the implicit flag makes the value stick, so later viewport, target or load changes do
// not recompute it.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    m_ImplicitAspect = false;
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    // Not a number passes every comparison below, so each value that reaches the projection, the
    // culling planes or the pixel rect is checked first.
    if (!IsFinite(v.x) || !IsFinite(v.y) || !IsFinite(v.width) || !IsFinite(v.height) || !IsFinite(m_NearClip) ||
        !IsFinite(m_FarClip) || !IsFinite(m_FieldOfView) || !IsFinite(m_OrthographicSize))
    {
        return false;
    }
    if (v.width <= 0.00001f || v.height <= 0.00001f)
    {
        return false;
    }
    // Rejects a viewport that lies wholly outside the target; a partial overlap is accepted and
    // clipped in GetPixelRect.
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
    {
        return false;
    }
    if (m_FarClip <= m_NearClip)
    {
        return false;
    }
    if (m_Orthographic)
    {
        // The sign is ignored; only a size close to zero, which would flatten the projection, is
        // refused.
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    }
    // A perspective camera also needs a near distance above zero, a rule the orthographic branch
    // does not apply.
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

// A camera that draws into a texture is never stereo, whatever the screen's mode.
bool Camera::IsStereoEnabled() const
{
    if (GetTargetTexture() != nullptr)
    {
        return false;
    }
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

// ---------------------------------------------------------------------------------------------
// Setters.

void Camera::SetNear(float value)
{
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetFieldOfView(float value)
{
    m_FieldOfView = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // Takes the full route out of and into the update lists, so besides the new place in the
    // manager it resets the velocity and checks the display again.
    if (IsAddedToManager())
    {
        RemoveFromUpdateLists();
        AddToUpdateLists();
    }
}

void Camera::SetReplacementShader(int32_t shader, const char* tag)
{
    m_ReplacementShader.SetInstanceID(shader);
    // A null tag is stored as an empty string, since a string cannot be assigned from a null
    // pointer.
    m_ReplacementTag = tag != nullptr ? tag : "";
}

// The caller must supply 32 readable entries, as the whole block is copied.
void Camera::SetLayerCullDistances(const float distances[32])
{
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

// ---------------------------------------------------------------------------------------------
// Targets.

RenderTexture* Camera::GetTargetTexture() const
{
    // The texture is kept as an id and looked up on each call, so one that has been unloaded gives
    // null and not a stale pointer.
    return dynamic_cast<RenderTexture*>(FindLoadedObject(m_TargetTexture.GetInstanceID()));
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceRef color = nullptr;
    RenderSurfaceRef depth = nullptr;
    if (texture != nullptr)
    {
        color = texture->GetColorBuffer();
        depth = texture->GetDepthBuffer();
    }
    else if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        color = device->GetBackBufferColorSurface();
        depth = device->GetBackBufferDepthSurface();
    }
    SetTargetBuffers(texture, 1, &color, depth, nullptr);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int32_t count, const RenderSurfaceRef* colors,
                              RenderSurfaceRef depth, RenderTexture* source)
{
    // Keeps the copies below inside the fixed array of colour slots. The colors pointer must still
    // have that many entries.
    count = std::clamp(count, 0, int32_t(kMaxColorRenderTargets));
    // The same non-null texture counts as no change. Null says nothing about the buffers, so these
    // are compared one by one before returning early.
    if (texture == GetTargetTexture())
    {
        if (texture != nullptr)
        {
            return;
        }
        const bool sameColors = count == m_TargetColorCount && std::equal(colors, colors + count, m_TargetColorBuffers);
        if (sameColors && depth == m_TargetDepthBuffer)
        {
            return;
        }
    }
    m_TargetTexture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    // Empties the slots first: going from four colour buffers to one must leave null in the other
    // three.
    std::fill(std::begin(m_TargetColorBuffers), std::end(m_TargetColorBuffers), nullptr);
    std::copy(colors, colors + count, m_TargetColorBuffers);
    m_TargetColorCount = count;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersSource = source;
    // Has to follow the assignments, because the aspect is read from the pixel rect of the new
    // target.
    if (m_ImplicitAspect)
    {
        ResetAspect();
    }
    if (IsAddedToManager())
    {
        ReaddToRenderManager();
    }
}

RenderTexture* Camera::GetBuiltinTargetTexture(int32_t identifier) const
{
    if (identifier == kBuiltinCurrentTarget)
    {
        return m_CurrentTargetTexture;
    }
    // Identifiers other than the current target belong to the render loop, and without a loop the
    // answer is null.
    return m_RenderLoop != nullptr ? m_RenderLoop->GetBuiltinTarget(identifier) : nullptr;
}

void Camera::AddImageEffect(const CameraImageEffect& effect)
{
    ImageEffectChain& chain = m_RenderLoop->GetImageEffectChain();
    // The effect's own flag decides which of the two chains it joins; the position in that chain
    // follows the component order.
    InsertByComponentIndex(effect.opaque ? chain.opaqueEffects : chain.finalEffects, effect);
}

// Searches both chains and ignores the opaque flag, so the caller need not pass the value used
// when adding.
void Camera::RemoveImageEffect(const CameraImageEffect& effect)
{
    ImageEffectChain& chain = m_RenderLoop->GetImageEffectChain();
    RemoveEffect(chain.opaqueEffects, effect);
    RemoveEffect(chain.finalEffects, effect);
}

// ---------------------------------------------------------------------------------------------
// Conversions.

bool ProjectPointToScreen(const Vector3f& point, const Matrix4x4f& worldToClip, const Matrix4x4f& cameraToWorld,
                          const PixelRect& viewport, Vector3f& screen)
{
    const float cx = Dot4Row(worldToClip, 0, point.x, point.y, point.z, 1.0f);
    const float cy = Dot4Row(worldToClip, 1, point.x, point.y, point.z, 1.0f);
    const float cw = Dot4Row(worldToClip, 3, point.x, point.y, point.z, 1.0f);
    // Written as a negated comparison so that a w that is not a number fails too, along with
    // points on the camera's own plane.
    if (!(std::fabs(cw) > 1e-7f))
    {
        screen = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // Maps clip range -1 to 1 onto the viewport: at 0.5, with x = 100 and width 200, this is 100 +
    // 1.5 * 200 * 0.5 = 250.
    screen.x = float(viewport.x) + (cx / cw + 1.0f) * float(viewport.width) * 0.5f;
    screen.y = float(viewport.y) + (cy / cw + 1.0f) * float(viewport.height) * 0.5f;
    const Vector3f offset = point - cameraToWorld.GetPosition();
    // The z result is the distance along the view direction in world units, not a depth buffer
    // value. Axis 2 points backwards from the camera, hence the minus; points behind it come out
    // negative.
    screen.z = -Dot(offset, cameraToWorld.GetAxis(2));
    return true;
}

bool UnprojectScreenPoint(const Vector3f& screen, const Matrix4x4f& clipToWorld, const Matrix4x4f& cameraToWorld,
                          const PixelRect& viewport, Vector3f& world)
{
    world = Vector3f(0.0f, 0.0f, 0.0f);
    const float nx = (screen.x - float(viewport.x)) * 2.0f / float(viewport.width) - 1.0f;
    const float ny = (screen.y - float(viewport.y)) * 2.0f / float(viewport.height) - 1.0f;
    // The clip depth used here only has to give some point on the pixel's line of sight; the
    // requested distance is applied at the end.
    const float qw = Dot4Row(clipToWorld, 3, nx, ny, 0.95f, 1.0f);
    if (!(std::fabs(qw) > 1e-7f))
    {
        return false;
    }
    const Vector3f q(Dot4Row(clipToWorld, 0, nx, ny, 0.95f, 1.0f) / qw,
                     Dot4Row(clipToWorld, 1, nx, ny, 0.95f, 1.0f) / qw,
                     Dot4Row(clipToWorld, 2, nx, ny, 0.95f, 1.0f) / qw);
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxis(2);
    const Vector3f d = q - position;
    // The view distance of that point, needed to rescale it to screen.z. The check below avoids
    // dividing by a value close to zero and also stops one that is not a number.
    const float t = Dot(d, forward);
    if (!(std::fabs(t) >= 1e-6f))
    {
        return false;
    }
    // A bottom row of 0, 0, 0, 1 means there is no perspective divide, so lines of sight run
    // parallel.
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                              clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    // With t = 4 and screen.z = 10, the perspective case stretches the offset from the camera by
    // 2.5, while the orthographic case moves 6 units further along the view direction.
    world = orthographic ? q + forward * (screen.z - t) : position + d * (screen.z / t);
    return true;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point)
{
    Vector3f screen;
    // The success flag is not passed on; a point that cannot be projected gives the zero vector.
    ProjectPointToScreen(point, GetWorldToClipMatrix(), GetCameraToWorldMatrix(), GetRoundedPixelRect(), screen);
    return screen;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point)
{
    const Vector3f screen = WorldToScreenPoint(point);
    return ScreenToViewportPoint(screen);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf r = GetPixelRect(true);
    return Vector3f((point.x - r.x) / r.width, (point.y - r.y) / r.height, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point)
{
    const Rectf r = GetPixelRect(true);
    // Only x and y are scaled to pixels. The z value is a distance from the camera and passes
    // through unchanged.
    return ScreenToWorldPoint(Vector3f(r.x + point.x * r.width, r.y + point.y * r.height, point.z));
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point)
{
    Matrix4x4f clipToWorld;
    Vector3f world(0.0f, 0.0f, 0.0f);
    // A matrix without an inverse leaves the result at the zero vector, the same value a failed
    // unprojection gives.
    if (InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld))
    {
        UnprojectScreenPoint(point, clipToWorld, GetCameraToWorldMatrix(), GetRoundedPixelRect(), world);
    }
    return world;
}

Ray Camera::ScreenPointToRay(const Vector2f& point)
{
    Matrix4x4f clipToWorld;
    const bool invertible = InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const PixelRect viewport = GetRoundedPixelRect();
    // Returned on each failure below: it starts at the camera and runs along the world's z axis,
    // whichever way the camera faces.
    const Ray failed(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    Vector3f nearPoint;
    if (!invertible ||
        !UnprojectScreenPoint(Vector3f(point.x, point.y, m_NearClip), clipToWorld, cameraToWorld, viewport, nearPoint))
    {
        return failed;
    }
    if (m_Orthographic)
    {
        // Orthographic rays all share the view direction and differ only in where they start on
        // the near plane.
        return Ray(nearPoint, Normalize(-cameraToWorld.GetAxis(2)));
    }
    Vector3f farPoint;
    // A second point on the same line of sight, 1000 units beyond the near distance, gives the
    // direction; the gap keeps the subtraction well away from zero length.
    if (!UnprojectScreenPoint(Vector3f(point.x, point.y, m_NearClip + 1000.0f), clipToWorld, cameraToWorld, viewport,
                              farPoint))
    {
        return failed;
    }
    return Ray(nearPoint, Normalize(farPoint - nearPoint));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(GetProjectionMatrix(), inverse))
    {
        return Vector3f(0.0f, 0.0f, point.z);
    }
    const float a = 2.0f * point.x - 1.0f;
    const float b = 2.0f * point.y - 1.0f;
    const float d = 2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f;
    const float w = Dot4Row(inverse, 3, a, b, d, 1.0f);
    if (!(std::fabs(w) > 1e-7f))
    {
        return Vector3f(0.0f, 0.0f, point.z);
    }
    return Vector3f(Dot4Row(inverse, 0, a, b, d, 1.0f) / w, Dot4Row(inverse, 1, a, b, d, 1.0f) / w, point.z);
}

// Unprojects the two lower corners of the pixel rect at the far distance and measures the gap
// between them in world units.
float Camera::GetFarPlaneWidth()
{
    const Rectf r = GetPixelRect(true);
    const Vector3f left = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(right - left);
}

// ---------------------------------------------------------------------------------------------
// Copy.

void Camera::CopyFrom(const Camera& other)
{
    Transform* transform = CameraTransform(*this);
    Transform* otherTransform = CameraTransform(other);
    if (transform != nullptr && otherTransform != nullptr)
    {
        // Scale is copied in local terms, position and rotation in world terms, so the copy stands
        // in the same place even under another parent.
        transform->SetLocalScale(otherTransform->GetLocalScale());
        transform->SetPosition(otherTransform->GetPosition());
        transform->SetRotation(Normalize(otherTransform->GetRotation()));
    }
    if (GetGameObjectPtr() != nullptr && other.GetGameObjectPtr() != nullptr)
    {
        GetGameObjectPtr()->SetLayer(other.GetGameObjectPtr()->GetLayer());
    }
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // The cached matrices travel together with their dirty and implicit flags; a matrix copied
    // without its flags could be taken for current, or overwritten although it was set by hand.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    std::copy(std::begin(other.m_TargetColorBuffers), std::end(other.m_TargetColorBuffers), m_TargetColorBuffers);
    m_TargetColorCount = other.m_TargetColorCount;
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_TargetBuffersSource = other.m_TargetBuffersSource;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_TargetDisplay = other.m_TargetDisplay;
    m_RenderingPath = other.m_RenderingPath;
    std::copy(std::begin(other.m_LayerCullDistances), std::end(other.m_LayerCullDistances), m_LayerCullDistances);
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
}

// ---------------------------------------------------------------------------------------------
// Registration.

namespace
{
// The flag exists only so that its initialiser runs during static initialisation, which makes the
// class known without a call from elsewhere. The entry passes the factory, the object size and the
// class set-up and clean-up functions.
const bool g_CameraRegistered = []
{
    RegisterClassImplementation(Camera::kClassID,
                                ClassImplementation{&ProduceObject<Camera>, int32_t(sizeof(Camera)),
                                                    &Camera::InitializeClass, nullptr, &Camera::CleanupClass});
    return true;
}();
} // namespace
