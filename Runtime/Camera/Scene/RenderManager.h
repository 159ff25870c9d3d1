#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Camera/Screen/DisplayQueries.h"
#include "Runtime/Core/Math/Rect.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>

struct CullResults;
struct ListNode;
struct ShaderKeywordState;

// What the render manager needs of a camera. The camera component implements it; the manager
// reaches a listed camera through the look-up below, so a camera destroyed while listed is seen as
// missing, never as a dangling pointer.
class RenderManagerCamera
{
public:
    virtual ~RenderManagerCamera() = default;

    virtual InstanceID GetCameraInstanceID() const = 0;
    virtual bool IsCameraEnabled() const = 0;
    virtual float GetCameraDepth() const = 0;
    // Whether `m_TargetTexture` is set.
    virtual bool HasTargetTexture() const = 0;
    // The camera's `m_TargetDisplay` and `m_OcclusionCulling`.
    virtual int32_t GetTargetDisplay() const = 0;
    virtual bool GetOcclusionCulling() const = 0;
    // No target texture and a stereoscopic display.
    virtual bool GetStereoEnabled() const = 0;
    virtual bool IsImplicitAspect() const = 0;
    virtual void ResetAspect() = 0;
    virtual void Cull(CullResults& results, int32_t cullingFlags) = 0;
    virtual void Render(CullResults& results, const ShaderKeywordState& keywords, int32_t renderFlags) = 0;
    virtual void RenderStereo(int32_t renderFlags) = 0;

    // The camera's pixel size and on-screen pixel rectangle (x, y, w, h) for the temporary render
    // buffers and render-target switching; false when it has none to give.
    virtual bool GetRenderTargetPixels(int32_t& width, int32_t& height, int32_t pixelRect[4]) const
    {
        (void)width;
        (void)height;
        (void)pixelRect;
        return false;
    }
};

// The camera of a listed instance id, or none when no camera of that id exists. The camera module
// installs it; without one every listed camera is missing.
using RenderManagerCameraLookup = RenderManagerCamera* (*)(InstanceID id);
void SetRenderManagerCameraLookup(RenderManagerCameraLookup lookup);
RenderManagerCameraLookup GetRenderManagerCameraLookup();
RenderManagerCamera* LookUpRenderManagerCamera(InstanceID id);

// An object the render loops draw at a render-queue position (its key in the manager).
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void Render(const CullResults& results, const ShaderKeywordState& keywords) = 0;
};

// Culling flags the drawing loops pass: 4 always, 2 added for occlusion culling.
enum RenderManagerCullingFlags : int32_t
{
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
};

// The render flag value both drawing loops pass to a camera's render.
constexpr int32_t kRenderManagerRenderFlags = 2;

// Knows which cameras exist and draws them once per frame in depth order, off-screen cameras first.
// Camera list changes made while a list is being drawn are queued and applied when the loop ends.
// Also keeps the window rectangle, the pixel viewport of the camera being drawn, the renderables
// drawn between render queues and the behaviours that receive OnRenderObject. Main thread only.
class RenderManager
{
public:
    using CameraList = std::list<InstanceID>;
    using RenderableMap = std::multimap<int32_t, Renderable*>;

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    void AddCamera(RenderManagerCamera* camera);
    void RemoveCamera(RenderManagerCamera* camera);
    // Removes and adds by instance id, for cameras the look-up no longer finds.
    void AddCameraByID(InstanceID id);
    void RemoveCameraByID(InstanceID id);
    void ApplyPendingCameraChanges();

    void RenderOffscreenCameras();
    void RenderCameras();

    const CameraList& GetOnscreenCameras() const { return m_Cameras; }

    const CameraList& GetOffscreenCameras() const { return m_OffScreenCameras; }

    const CameraList& GetCamerasToAdd() const { return m_CamerasToAdd; }

    const CameraList& GetCamerasToRemove() const { return m_CamerasToRemove; }

    InstanceID GetCurrentCameraID() const { return m_CurrentCamera; }

    void SetCurrentCameraID(InstanceID id) { m_CurrentCamera = id; }

    // The current camera through the look-up; none when 0 or missing.
    RenderManagerCamera* GetCurrentCamera() const;

    bool IsInsideRenderingLoop() const { return m_InsideRenderingLoop; }

    // Resets the implicit aspect of every existing on-screen camera.
    void SetWindowRect(const Rectf& rect);

    const Rectf& GetWindowRect() const { return m_WindowRect; }

    const int32_t* GetCurrentViewport() const { return m_CurrentViewport; }

    void SetCurrentViewport(const int32_t viewport[4]);

    void AddCameraRenderable(Renderable* renderable, int32_t key);
    // Erases every entry of the renderable, under any key.
    void RemoveCameraRenderable(Renderable* renderable);

    const RenderableMap& GetRenderables() const { return m_Renderables; }

    // Appends a behaviour's node to the OnRenderObject list (unlinking it from any list first).
    void AddOnRenderObject(ListNode& node);
    // Calls each listed behaviour's OnRenderObject once, in list order; behaviours that leave the
    // list during a call (their own or another's) are not called.
    void InvokeOnRenderObjectCallbacks();

    size_t GetOnRenderObjectCount() const;

private:
    void InsertCameraByDepth(CameraList& list, InstanceID id, float depth);
    static void RemoveFromList(CameraList& list, InstanceID id);
    void CullAndRender(RenderManagerCamera& camera);

    InstanceID m_CurrentCamera = 0;
    CameraList m_Cameras;
    CameraList m_OffScreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRenderingLoop = false;
    Rectf m_WindowRect;
    int32_t m_CurrentViewport[4] = {0, 0, 128, 128};
    RenderableMap m_Renderables;
    std::unique_ptr<ListNode> m_OnRenderObjects;
};

// The behaviour call behind InvokeOnRenderObjectCallbacks, given the behaviour's list node; the
// scripting side installs it.
using RenderObjectInvoker = void (*)(ListNode& node);
void SetRenderObjectInvoker(RenderObjectInvoker invoker);

// The reflection probes' per-frame update (`ReflectionProbes::Update`) after the off-screen cameras;
// nothing until the lighting module installs it.
void SetReflectionProbesUpdate(void (*update)());

// Start-up callbacks; none outside them.
void InitializeRenderManager();
void CleanupRenderManager();
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();

// The player loop's steps and the shell's window-rectangle entry; each does nothing without the
// render manager or the renderer scene.
void RenderFrameCameras();
void NotifyInvisibleRenderers();
void ClearFrameIntermediateRenderers();
void SetRenderManagerWindowRect(int x, int y, int width, int height);
