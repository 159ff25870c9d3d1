#pragma once

#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/DisplayQueries.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GfxDevice;
class Texture;
struct CullingParameters;
class IntermediateRendererList;
class RenderTexture;
class ShadowMapCache;
class Shader;

// A culling request: bit 0 of the flags culls a disabled camera too, bit 1 uses occlusion
// culling, bit 2 culls shadow casters. The two caller values go into the cull results untouched.
struct CameraCullingParameters
{
    enum Flags : uint32_t
    {
        kCullDisabledCamera = 1,
        kUseOcclusion = 2,
        kCullShadowCasters = 4,
    };

    Camera* camera = nullptr;
    uint32_t cullingFlags = 0;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = -1;
    void* function = nullptr;
    void* argument = nullptr;
};

// Render flags of `Camera::Render`, `Camera::DoRender`, `Camera::SetupRender` and the stand-alone render.
enum CameraRenderFlags : uint32_t
{
    kRenderFlagExplicit = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagStandaloneKeepDeviceState = 8,
    kRenderFlagImageFilterDestination = 16,
    kRenderFlagNoScriptCallbacks = 32,
    kRenderFlagKeepIntermediateRenderers = 64,
};

// A camera render's device state: viewport, active render texture, current camera and the three
// device matrices.
struct CameraDeviceState
{
    int32_t viewport[4] = {};
    RenderTexture* activeTexture = nullptr;
    InstanceID currentCamera = 0;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

void SaveDeviceState(CameraDeviceState& state);
void RestoreDeviceState(CameraDeviceState& state, ShaderKeywordState& keywords);

// Clears the rounded, flipped target rectangle of the current camera through the scissor.
void ClearRectangle(uint32_t clearFlags, const ColorRGBAf& color, const Rectf& rect);

// The view of cubemap face `face` (0 to 5) from `position`.
Matrix4x4f GetCubemapFaceViewMatrix(int32_t face, const Vector3f& position);

// The native core of `VorlaEngine.GL::ClearWithSkybox`.
void ClearWithSkybox(bool clearDepth, Camera* camera);

// A view of the scene: where it looks from (its game object's transform), how it projects, which part
// of which target it covers, what it clears, which layers it sees and in which order it renders. The
// four matrices are kept and rebuilt lazily behind dirty flags; an implicit matrix follows the fields,
// an explicit one changes only through its setter.
class Camera : public Behaviour, public RenderManagerCamera
{
public:
    static constexpr int32_t kClassID = 20;

    enum ClearFlags : uint32_t
    {
        kClearSkybox = 1,
        kClearSolidColor = 2,
        kClearDepthOnly = 3,
        kClearNothing = 4,
    };

    // GetBuiltinTargetTexture's identifier of the camera's current target.
    static constexpr int32_t kBuiltinCurrentTarget = 2;
    // Command-buffer events.
    static constexpr int32_t kCameraEventCount = 21;

    explicit Camera(MemLabelIdentifier label);

    // Class hooks: the transform-change handler, the old field name and the global keywords.
    static void InitializeClass();
    static void CleanupClass();

    static int GetSoftParticlesKeyword();
    static int GetHDRKeyword();
    static int GetGammaColorSpaceKeyword();

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // Written directly (cubemap and stereo renders); clears the implicit flag.
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void ResetProjectionMatrix();
    float GetProjectionNear();
    float GetProjectionFar();
    void GetCullingProjectionWithNear(Matrix4x4f& projection, float nearDistance);
    void CalculateProjectionMatrix(Matrix4x4f& projection, float nearDistance, float farDistance) const;
    // (min(far, the quality level's shadow distance), far).
    void GetShadowCullDistance(float& shadowDistance, float& farDistance) const;

    // Viewport and aspect.
    Rectf GetPixelRect(bool windowRelative = true) const;
    PixelRect GetRoundedPixelRect() const;
    void SetNormalizedViewportRect(const Rectf& rect);

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }

    void ResetAspect() override;
    void SetAspect(float aspect);

    float GetAspect() const { return m_Aspect; }

    bool IsImplicitAspect() const override { return m_ImplicitAspect; }

    bool IsValidToRender() const;

    bool IsRendering() const { return m_IsRendering; }

    bool IsCulling() const { return m_IsCulling; }

    bool IsStereoEnabled() const;

    // Setters.
    void SetNear(float value);
    void SetFar(float value);
    void SetFieldOfView(float value);
    void SetOrthographicSize(float value);
    void SetOrthographic(bool value);

    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }

    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }

    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }

    void SetEventMask(uint32_t mask) { m_EventMask = mask; }

    void SetDepth(float depth);

    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }

    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }

    void SetHDR(bool hdr) { m_HDR = hdr; }

    void SetOcclusionCulling(bool enabled) { m_OcclusionCulling = enabled; }

    void SetDepthTextureMode(int32_t mode) { m_DepthTextureMode = mode; }

    void SetStereoSeparation(float value) { m_StereoSeparation = value; }

    void SetStereoConvergence(float value) { m_StereoConvergence = value; }

    void SetReplacementShader(int32_t shader, const char* tag);
    void SetLayerCullDistances(const float distances[32]);

    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }

    float GetNear() const { return m_NearClip; }

    float GetFar() const { return m_FarClip; }

    float GetFieldOfView() const { return m_FieldOfView; }

    float GetOrthographicSize() const { return m_OrthographicSize; }

    bool GetOrthographic() const { return m_Orthographic; }

    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }

    uint32_t GetClearFlags() const { return m_ClearFlags; }

    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }

    uint32_t GetEventMask() const { return m_EventMask; }

    float GetDepth() const { return m_Depth; }

    // The stored `m_RenderingPath`; GetRenderingPath answers the path a render uses.
    int32_t GetRenderingPathSetting() const { return m_RenderingPath; }

    bool GetHDR() const { return m_HDR; }

    bool GetOcclusionCulling() const override { return m_OcclusionCulling; }

    int32_t GetDepthTextureMode() const { return m_DepthTextureMode; }

    float GetStereoSeparation() const { return m_StereoSeparation; }

    float GetStereoConvergence() const { return m_StereoConvergence; }

    int32_t GetReplacementShader() const { return m_ReplacementShader.GetInstanceID(); }

    const char* GetReplacementTag() const { return m_ReplacementTag.c_str(); }

    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }

    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }

    const Vector3f& GetVelocity() const { return m_Velocity; }

    const Vector3f& GetLastPosition() const { return m_LastPosition; }

    // Targets.
    RenderTexture* GetTargetTexture() const;

    int32_t GetTargetTextureID() const { return m_TargetTexture.GetInstanceID(); }

    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderTexture* texture, int32_t count, const RenderSurfaceRef* colors, RenderSurfaceRef depth,
                          RenderTexture* source);

    int32_t GetTargetColorCount() const { return m_TargetColorCount; }

    RenderSurfaceRef GetTargetColorBuffer(int32_t index) const { return m_TargetColorBuffers[index]; }

    RenderSurfaceRef GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }

    RenderTexture* GetTargetBuffersSource() const { return m_TargetBuffersSource; }

    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }

    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }

    RenderTexture* GetBuiltinTargetTexture(int32_t identifier) const;

    // The temporary depth and depth-normals textures while a render needs them.
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }

    void SetDepthTexture(RenderTexture* texture) { m_DepthTexture = texture; }

    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }

    void SetDepthNormalsTexture(RenderTexture* texture) { m_DepthNormalsTexture = texture; }

    // The HDR decision of the current render.
    bool GetUsesHDRThisRender() const { return m_UsesHDRThisRender; }

    void SetUsesHDRThisRender(bool hdr) { m_UsesHDRThisRender = hdr; }

    // Image filters, forwarded to the render loop's lists.
    void AddImageEffect(const CameraImageEffect& effect);
    void RemoveImageEffect(const CameraImageEffect& effect);

    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }

    IntermediateRendererList& GetIntermediateRenderers() { return *m_IntermediateRenderers; }

    // Shadow maps borrowed during one render, by light instance id.
    ShadowMapCache& GetShadowCache() { return *m_ShadowCache; }

    // One list of counted command-buffer references per camera event.
    CameraEventList& GetCommandBuffers(int32_t event) { return m_CommandBuffers[event]; }

    CameraEventList* GetCommandBufferLists() { return m_CommandBuffers; }

    // Coordinate conversions; screen points are pixels from the window's lower-left corner, the third
    // component the distance in front of the camera.
    Vector3f WorldToScreenPoint(const Vector3f& point);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point);
    Vector3f ScreenToWorldPoint(const Vector3f& point);
    Ray ScreenPointToRay(const Vector2f& point);
    Vector3f ViewportToCameraPoint(const Vector3f& point);
    float GetFarPlaneWidth();

    void CopyFrom(const Camera& other);

    // The transform moved: the view and the world-to-clip matrices follow.
    void OnTransformChanged();

    // What the render manager asks of a listed camera. Culling and rendering come with the camera's
    // render loops; until then a listed camera draws nothing.
    InstanceID GetCameraInstanceID() const override { return GetInstanceID(); }

    bool IsCameraEnabled() const override { return GetEnabled(); }

    float GetCameraDepth() const override { return m_Depth; }

    bool HasTargetTexture() const override { return GetTargetTexture() != nullptr; }

    int32_t GetTargetDisplay() const override { return int32_t(m_TargetDisplay); }

    bool GetStereoEnabled() const override { return IsStereoEnabled(); }

    // The render manager's entries: culling with its flags, rendering and the stereo render.
    void Cull(CullResults& results, int32_t cullingFlags) override;
    void Render(CullResults& results, const ShaderKeywordState& keywords, int32_t renderFlags) override;
    void RenderStereo(int32_t renderFlags) override;

    // Rendering path and HDR.
    int32_t GetRenderingPath();
    bool GetUsesHDR();
    // Warnings only, with the camera as context.
    void CheckHDRSupport();

    // Culling.
    void Cull(CameraCullingParameters& parameters, CullResults& results);
    void CullDefault(CullResults& results);
    void CullWithReplacement(Shader* replacement, const char* tag, CullResults& results);
    void PrepareCullingParameters(const CameraCullingParameters& parameters, int32_t renderingPath,
                                  CullResults& results);
    void CalculateCullingParameters(CullingParameters& parameters);
    void FillCullingParameters(CullingParameters& parameters, const Plane* planes, int32_t count);
    void CalculateFarPlaneCulling(Plane planes[6], const Matrix4x4f& worldToClip, float& baseDistance, bool force,
                                  float farDistance);
    void PrepareLODCulling(CullResults& results, bool skipTerrain);

    // Rendering.
    void SetupRender(ShaderKeywordState& keywords, uint32_t renderFlags);
    void SetupRenderCurrent(ShaderKeywordState& keywords);
    // Whether the render goes through an intermediate texture, whether it draws straight into the
    // back buffer, and the rectangle of the current target it covers.
    bool NeedsIntermediateTarget();
    bool RendersDirectlyToBackBuffer(bool needsIntermediate);
    Rectf GetTargetRect() const;
    void SetCameraShaderProps();
    // Without a custom function the render loop's `DoRenderLoop` draws.
    void DoRender(CullResults& results, CameraRenderFunction customRender, uint32_t renderFlags);
    void RenderDepthTextures(CullResults& results);
    void RenderDepthTexture(CullResults& results);
    void RenderDepthNormalsTexture(CullResults& results);
    void Clear(bool colorOnly);
    void RenderSkybox();
    void StandaloneRender(uint32_t renderFlags, Shader* replacement, const char* tag);
    bool RenderToCubemap(Texture* texture, uint32_t faceMask, CullResultsCallerFunction callerFunction = nullptr,
                         void* callerArgument = nullptr);
    // Lens flares with the render manager's per-camera script callbacks, and the GUI layer.
    void RenderFlaresAndCallbacks();
    void RenderGUILayer();
    void EndRender();
    void ReleaseTemporaryTextures();
    // The clear flags of the clear mode; only bit 0 of them with `colorOnly`.
    uint32_t GetClearFlagsForDevice(bool colorOnly) const;
    // The background colour as cleared: sRGB to linear in linear colour space.
    ColorRGBAf GetClearColor() const;

    // The rounded pixel size and on-screen pixel rect, for the temporary buffers and target switching.
    bool GetRenderTargetPixels(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override;

    // The camera's world position (its transform's, or the origin while it has none).
    Vector3f GetPosition() const;

protected:
    ~Camera() override;

private:
    void MarkProjectionDirty();
    // The render manager's lists; the camera is listed while it is added to its update lists.
    void JoinRenderManager();
    void LeaveRenderManager();
    void ReaddToRenderManager();
    void RestoreBackBufferTargets();

    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_CullingProjectionMatrix;
    RenderLoopPtr m_RenderLoop;
    std::unique_ptr<ShadowMapCache> m_ShadowCache;
    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceRef m_TargetColorBuffers[kMaxColorRenderTargets] = {};
    int32_t m_TargetColorCount = 1;
    RenderSurfaceRef m_TargetDepthBuffer = nullptr;
    RenderTexture* m_TargetBuffersSource = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    uint32_t m_TargetDisplay = 0;
    PPtr<Shader> m_ReplacementShader;
    EngineString m_ReplacementTag;
    std::unique_ptr<IntermediateRendererList> m_IntermediateRenderers;
    uint32_t m_ClearFlags = kClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    BitField m_CullingMask{0xFFFFFFFFu};
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize = 5.0f;
    float m_FieldOfView = 60.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int32_t m_RenderingPath = -1;
    float m_LayerCullDistances[32] = {};
    float m_Aspect = 1.0f;
    int32_t m_DepthTextureMode = 0;
    bool m_DirtyWorldToCameraMatrix = true;
    bool m_DirtyProjectionMatrix = true;
    bool m_DirtyWorldToClipMatrix = true;
    bool m_DirtyCullingProjectionMatrix = true;
    bool m_ImplicitWorldToCameraMatrix = true;
    bool m_ImplicitProjectionMatrix = true;
    bool m_ImplicitCullingProjectionMatrix = true;
    bool m_ImplicitAspect = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    bool m_UsesHDRThisRender = false;
    bool m_IsRendering = false;
    bool m_IsCulling = false;
    bool m_ScreenSpaceShadowsThisRender = false;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10.0f;
    CameraEventList m_CommandBuffers[kCameraEventCount];
};

// Projects a world point through the world-to-clip matrix into the integer viewport; false (and
// (0, 0, 0)) when it cannot be projected. The third component is the distance in front of the camera.
bool ProjectPointToScreen(const Vector3f& point, const Matrix4x4f& worldToClip, const Matrix4x4f& cameraToWorld,
                          const PixelRect& viewport, Vector3f& screen);
// The inverse, with the inverse world-to-clip matrix; false (and (0, 0, 0)) when it fails.
bool UnprojectScreenPoint(const Vector3f& screen, const Matrix4x4f& clipToWorld, const Matrix4x4f& cameraToWorld,
                          const PixelRect& viewport, Vector3f& world);

// Installs (and removes) the camera's answers to the render manager's look-up, mesh drawing's
// current view and the grab passes' current camera; the class hooks run them.
void InstallCameraServices();
void RemoveCameraServices();

// The render manager's window rectangle.
Rectf GetCameraWindowRect();
// The cameras of the render manager's on-screen lists (in depth order) and off-screen lists.
void GetRenderManagerCameras(std::vector<Camera*>& onscreen, std::vector<Camera*>& offscreen);

// A display's rendering size, false for a display that does not exist (see DisplayQueries.h).
bool GetDisplayRenderingSize(uint32_t display, int32_t& width, int32_t& height);

// "Hidden/Camera-DepthNormalTexture" when the device supports it; none otherwise.
Shader* GetDepthNormalsShader();
