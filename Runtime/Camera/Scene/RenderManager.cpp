/*
 * Keeps the cameras in depth order and draws them each frame, off-screen ones before on-screen
 * ones, culling each non-stereo camera into fresh results first. The lists hold instance ids that
 * an installed lookup turns into cameras at each use, so an id that no longer resolves is met as
 * null. While a camera loop runs, additions and removals are only queued;
 * ApplyPendingCameraChanges replays them once the loop flag is down, so a list is not changed
 * while it is walked. The manager also holds the renderables by key and the linked nodes of
 * behaviours called back for OnRenderObject, and registers its frame steps with the player loop.
 */
#include "Runtime/Camera/Scene/RenderManager.h"

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Scene/RendererScene.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Modules/PlayerServices.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace
{
std::unique_ptr<RenderManager> g_RenderManager;
RenderManagerCameraLookup g_CameraLookup = nullptr;
RenderObjectInvoker g_RenderObjectInvoker = nullptr;
void (*g_ReflectionProbesUpdate)() = nullptr;

int32_t CullingFlagsOf(const RenderManagerCamera& camera)
{
    // Lighting is requested for every camera; occlusion culling is added only where the camera
    // asks for it.
    return camera.GetOcclusionCulling() ? (kCullFlagNeedsLighting | kCullFlagOcclusionCull) : kCullFlagNeedsLighting;
}

// The culling results live exactly around one camera, also when the camera's code throws.
void CullThenRender(RenderManagerCamera& camera)
{
    CullResults results;
    camera.Cull(results, CullingFlagsOf(camera));
    // A script may switch the camera off in its pre-cull callback.
    if (camera.IsCameraEnabled())
    {
        camera.Render(results, GetGlobalKeywordState(), kRenderManagerRenderFlags);
    }
}

// What render-target switching and the temporary buffers read: the current camera's pixels and the
// manager's window rectangle.
class RenderManagerTargetSource final : public RenderTargetCameraSource
{
public:
    bool GetCurrentCamera(int32_t& width, int32_t& height, int32_t pixelRect[4]) const override
    {
        // The camera is looked up afresh on each call. Without a manager or a current camera the
        // answer is false and the outputs are left untouched.
        const RenderManagerCamera* camera = g_RenderManager != nullptr ? g_RenderManager->GetCurrentCamera() : nullptr;
        return camera != nullptr && camera->GetRenderTargetPixels(width, height, pixelRect);
    }

    void GetWindowRect(int32_t rect[4]) const override
    {
        if (g_RenderManager == nullptr)
        {
            // Before the manager exists and after it is gone, the base class supplies the
            // rectangle.
            RenderTargetCameraSource::GetWindowRect(rect);
            return;
        }
        const Rectf& window = g_RenderManager->GetWindowRect();
        // lround takes the nearest integer, halves away from zero: 127.5 gives 128, where a plain
        // cast would give 127.
        rect[0] = int32_t(std::lround(window.x));
        rect[1] = int32_t(std::lround(window.y));
        rect[2] = int32_t(std::lround(window.width));
        rect[3] = int32_t(std::lround(window.height));
    }
};

RenderManagerTargetSource g_RenderManagerTargetSource;

// Raises the loop flag for one block and lowers it on every way out, exceptions included; a flag
// left up would queue camera changes for good. It writes false, not the earlier value, so scopes
// on the same flag must not nest.
class InsideRenderingScope
{
public:
    explicit InsideRenderingScope(bool& flag)
        : m_Flag(flag)
    {
        m_Flag = true;
    }

    ~InsideRenderingScope() { m_Flag = false; }

    InsideRenderingScope(const InsideRenderingScope&) = delete;
    InsideRenderingScope& operator=(const InsideRenderingScope&) = delete;

private:
    bool& m_Flag;
};
} // namespace

void SetRenderManagerCameraLookup(RenderManagerCameraLookup lookup)
{
    g_CameraLookup = lookup;
}

RenderManagerCameraLookup GetRenderManagerCameraLookup()
{
    return g_CameraLookup;
}

RenderManagerCamera* LookUpRenderManagerCamera(InstanceID id)
{
    // Id 0 means no camera and never reaches the lookup. With no lookup installed, every id
    // resolves to null.
    return id != 0 && g_CameraLookup != nullptr ? g_CameraLookup(id) : nullptr;
}

void SetRenderObjectInvoker(RenderObjectInvoker invoker)
{
    g_RenderObjectInvoker = invoker;
}

void SetReflectionProbesUpdate(void (*update)())
{
    g_ReflectionProbesUpdate = update;
}

RenderManager::RenderManager()
    : m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_OnRenderObjects(std::make_unique<ListNode>())
{
    m_OnRenderObjects->MakeSentinel();
}

RenderManager::~RenderManager()
{
    // Behaviours still listed keep unlinkable nodes: detach them from the sentinel that goes.
    while (!m_OnRenderObjects->IsEmptySentinel())
    {
        m_OnRenderObjects->next->Unlink();
    }
}

void RenderManager::RemoveFromList(CameraList& list, InstanceID id)
{
    list.remove(id);
}

void RenderManager::InsertCameraByDepth(CameraList& list, InstanceID id, float depth)
{
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        const RenderManagerCamera* listed = LookUpRenderManagerCamera(*it);
        // The strict comparison keeps equal depths in the order they were added: a new camera of
        // depth 1 among 0, 1, 2 lands after the old 1 and before the 2. Ids that no longer resolve
        // are stepped over.
        if (listed != nullptr && listed->GetCameraDepth() > depth)
        {
            list.insert(it, id);
            return;
        }
    }
    list.push_back(id);
}

void RenderManager::AddCamera(RenderManagerCamera* camera)
{
    if (camera == nullptr)
    {
        return;
    }
    const InstanceID id = camera->GetCameraInstanceID();
    if (m_InsideRenderingLoop)
    {
        // The latest request wins: adding cancels a removal queued in the same loop, and the id is
        // queued only once. Depth and target texture are not read until the replay, so changes
        // made in the meantime count.
        RemoveFromList(m_CamerasToRemove, id);
        RemoveFromList(m_CamerasToAdd, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    RemoveFromList(m_CamerasToAdd, id);
    RemoveFromList(m_CamerasToRemove, id);
    // The camera may have changed depth, or gained or lost its target texture, since it was
    // listed. Leaving both lists first means adding it again re-sorts it and cannot list it twice.
    RemoveFromList(m_Cameras, id);
    RemoveFromList(m_OffScreenCameras, id);
    InsertCameraByDepth(camera->HasTargetTexture() ? m_OffScreenCameras : m_Cameras, id, camera->GetCameraDepth());
}

void RenderManager::AddCameraByID(InstanceID id)
{
    if (RenderManagerCamera* camera = LookUpRenderManagerCamera(id))
    {
        AddCamera(camera);
    }
}

void RenderManager::RemoveCamera(RenderManagerCamera* camera)
{
    RemoveCameraByID(camera != nullptr ? camera->GetCameraInstanceID() : 0);
}

void RenderManager::RemoveCameraByID(InstanceID id)
{
    // Both queues forget the id first, so a removal overrides an addition queued earlier in the
    // same loop.
    RemoveFromList(m_CamerasToAdd, id);
    RemoveFromList(m_CamerasToRemove, id);
    if (m_InsideRenderingLoop)
    {
        m_CamerasToRemove.push_back(id);
    }
    else
    {
        RemoveFromList(m_Cameras, id);
        RemoveFromList(m_OffScreenCameras, id);
    }
    if (id == m_CurrentCamera)
    {
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front();
    }
}

void RenderManager::ApplyPendingCameraChanges()
{
    // Removals first, so a camera removed and added again in one loop ends up listed and re-sorted.
    CameraList removals;
    // RemoveCameraByID edits m_CamerasToRemove itself, so the loop walks a local copy. The loop
    // flag must be down by now, or each call would merely queue its id again.
    removals.swap(m_CamerasToRemove);
    for (const InstanceID id : removals)
    {
        RemoveCameraByID(id);
    }
    CameraList additions;
    // Swapped out for the same reason, as AddCamera edits this queue. An id that no longer
    // resolves is dropped here.
    additions.swap(m_CamerasToAdd);
    for (const InstanceID id : additions)
    {
        AddCameraByID(id);
    }
}

RenderManagerCamera* RenderManager::GetCurrentCamera() const
{
    return LookUpRenderManagerCamera(m_CurrentCamera);
}

void RenderManager::RenderOffscreenCameras()
{
    // Cameras may change the current viewport as they draw; the saved one is put back after them
    // and the probe update, for the on-screen pass.
    int32_t savedViewport[4];
    std::copy(std::begin(m_CurrentViewport), std::end(m_CurrentViewport), savedViewport);
    {
        InsideRenderingScope inside(m_InsideRenderingLoop);
        for (const InstanceID id : m_OffScreenCameras)
        {
            RenderManagerCamera* camera = LookUpRenderManagerCamera(id);
            // Cleared for an id that does not resolve, so GetCurrentCamera does not still return
            // the camera before it.
            m_CurrentCamera = camera != nullptr ? id : 0;
            if (camera != nullptr && camera->IsCameraEnabled())
            {
                CullThenRender(*camera);
            }
            // Renderers removed while this camera held the scene locked leave now, not only at the
            // end of the next on-screen camera.
            if (RendererScene* scene = GetRendererScenePtr())
            {
                scene->ApplyPendingRemovals();
            }
        }
        // Runs while the loop flag is still up, so cameras added or removed by the update are
        // queued like those changed by a camera's own callbacks.
        if (g_ReflectionProbesUpdate != nullptr)
        {
            g_ReflectionProbesUpdate();
        }
        SetCurrentViewport(savedViewport);
    }
    // Must come after the scope has closed, because the replay goes through the same add and
    // remove calls that queue while the flag is up.
    ApplyPendingCameraChanges();
}

void RenderManager::RenderCameras()
{
    {
        InsideRenderingScope inside(m_InsideRenderingLoop);
        RendererScene* scene = GetRendererScenePtr();
        for (const InstanceID id : m_Cameras)
        {
            RenderManagerCamera* camera = LookUpRenderManagerCamera(id);
            // Display 0 is never tested. Skipping before BeginCameraRender keeps the begin and end
            // calls paired.
            if (camera != nullptr && camera->GetTargetDisplay() != 0 && !IsDisplayActive(camera->GetTargetDisplay()))
            {
                continue;
            }
            if (scene != nullptr)
            {
                scene->BeginCameraRender();
            }
            if (camera == nullptr)
            {
                m_CurrentCamera = 0;
            }
            else
            {
                m_CurrentCamera = id;
                CullAndRender(*camera);
            }
            if (scene != nullptr)
            {
                scene->EndCameraRender();
            }
        }
    }
    ApplyPendingCameraChanges();
}

void RenderManager::CullAndRender(RenderManagerCamera& camera)
{
    // RenderStereo takes over the whole camera, so no culling results are made here. A disabled
    // camera fails both tests and draws nothing.
    if (camera.IsCameraEnabled() && camera.GetStereoEnabled())
    {
        camera.RenderStereo(kRenderManagerRenderFlags);
        return;
    }
    if (camera.IsCameraEnabled())
    {
        CullThenRender(camera);
    }
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    // Only the on-screen list is visited, and a camera whose aspect is not implicit keeps it.
    for (const InstanceID id : m_Cameras)
    {
        RenderManagerCamera* camera = LookUpRenderManagerCamera(id);
        if (camera != nullptr && camera->IsImplicitAspect())
        {
            camera->ResetAspect();
        }
    }
}

void RenderManager::SetCurrentViewport(const int32_t viewport[4])
{
    std::copy(viewport, viewport + 4, m_CurrentViewport);
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int32_t key)
{
    // A multimap inserts an equal key after the entries already under it.
    m_Renderables.insert(std::make_pair(key, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        // Goes through all entries because the map is ordered by key, not by renderable; one added
        // under keys 1 and 3 loses both. erase returns the next entry, which keeps the walk valid.
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
    }
}

void RenderManager::AddOnRenderObject(ListNode& node)
{
    // A node that is already listed moves to the end instead of being linked twice. The list is
    // circular, so inserting before the sentinel appends.
    node.Unlink();
    node.InsertBefore(*m_OnRenderObjects);
}

size_t RenderManager::GetOnRenderObjectCount() const
{
    size_t count = 0;
    for (const ListNode* node = m_OnRenderObjects->next; node != m_OnRenderObjects.get(); node = node->next)
    {
        ++count;
    }
    return count;
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    // The splice below needs at least one node: in an empty list `next` is the sentinel itself,
    // which would then be treated as a behaviour's node.
    if (m_OnRenderObjects->IsEmptySentinel())
    {
        return;
    }

    // The whole list moves to a local head; each behaviour goes back to the end of the manager's
    // list before its call, so one that unlinks itself or another during a call leaves both lists
    // consistent and the order is kept.
    // The local head must never outlive the call with nodes on it, also when a call throws.
    struct PendingList
    {
        ListNode head;
        ListNode& target;

        ~PendingList()
        {
            // Finds nothing after a normal run. If B throws in a list of A, B, C, then A and B are
            // already back and C is appended here, so the order is still A, B, C.
            while (!head.IsEmptySentinel())
            {
                ListNode* node = head.next;
                node->Unlink();
                node->InsertBefore(target);
            }
        }
    } pending{ListNode(), *m_OnRenderObjects};

    // Takes over the whole chain by rewriting only its two ends, whatever its length. The
    // manager's pointers must be read before MakeSentinel resets them.
    pending.head.next = m_OnRenderObjects->next;
    pending.head.previous = m_OnRenderObjects->previous;
    pending.head.next->previous = &pending.head;
    pending.head.previous->next = &pending.head;
    m_OnRenderObjects->MakeSentinel();
    while (!pending.head.IsEmptySentinel())
    {
        // The front is fetched anew each time, since a call may unlink any node and a remembered
        // successor could be stale. Nodes added during a call join the manager's list and wait for
        // the next invocation.
        ListNode* node = pending.head.next;
        node->Unlink();
        node->InsertBefore(*m_OnRenderObjects);
        if (g_RenderObjectInvoker != nullptr)
        {
            g_RenderObjectInvoker(*node);
        }
    }
}

void InitializeRenderManager()
{
    // A repeated call keeps the existing manager and its lists.
    if (g_RenderManager == nullptr)
    {
        g_RenderManager = std::make_unique<RenderManager>();
        SetRenderTargetCameraSource(&g_RenderManagerTargetSource);
    }
}

void CleanupRenderManager()
{
    // The source is withdrawn before the manager goes, and only if it is still this one; another
    // source installed since then stays.
    if (&GetRenderTargetCameraSource() == &g_RenderManagerTargetSource)
    {
        SetRenderTargetCameraSource(nullptr);
    }
    g_RenderManager.reset();
}

RenderManager& GetRenderManager()
{
    // Valid only between initialisation and cleanup; callers that may run outside that span use
    // GetRenderManagerPtr and test for null.
    return *g_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return g_RenderManager.get();
}

namespace
{
const RegisterInitCallbacksOnLoad g_RenderManagerCallbacks(&InitializeRenderManager, &CleanupRenderManager, 1);

// The player loop's renderer and camera steps: became-invisible early in the frame, pending
// renderers after the late updates, the cameras, and the one-frame renderers cleared once the
// cameras have drawn them.
void InstallRenderManagerLoopServices()
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.updateRendererScene = &NotifyInvisibleRenderers;
    services.updateDeferredRenderers = &UpdatePendingRenderers;
    services.renderCameras = &RenderFrameCameras;
    services.clearRendererFrameList = &ClearFrameIntermediateRenderers;
}

// Clears a loop entry only while it still holds the function installed here, so a replacement set
// by other code survives the removal.
template <typename Entry>
void ClearIfOurs(Entry& entry, Entry ours)
{
    if (entry == ours)
    {
        entry = nullptr;
    }
}

void RemoveRenderManagerLoopServices()
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    ClearIfOurs(services.updateRendererScene, &NotifyInvisibleRenderers);
    ClearIfOurs(services.updateDeferredRenderers, &UpdatePendingRenderers);
    ClearIfOurs(services.renderCameras, &RenderFrameCameras);
    ClearIfOurs(services.clearRendererFrameList, &ClearFrameIntermediateRenderers);
}

const RegisterInitCallbacksOnLoad g_RenderManagerLoopServices(&InstallRenderManagerLoopServices,
                                                              &RemoveRenderManagerLoopServices, 1);
} // namespace

void RenderFrameCameras()
{
    if (g_RenderManager != nullptr)
    {
        // Off-screen cameras go first, so the textures they fill are ready for the on-screen ones.
        // Their queued changes are applied between the two passes, so an on-screen camera added by
        // an off-screen callback can draw in this same frame.
        g_RenderManager->RenderOffscreenCameras();
        g_RenderManager->RenderCameras();
    }
}

void NotifyInvisibleRenderers()
{
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->NotifyInvisible();
    }
}

void ClearFrameIntermediateRenderers()
{
    if (RendererScene* scene = GetRendererScenePtr())
    {
        scene->ClearIntermediateRenderers();
    }
}

void SetRenderManagerWindowRect(int x, int y, int width, int height)
{
    // A rectangle that arrives before the manager exists is dropped, and the manager then starts
    // with its default of 128 by 128.
    if (g_RenderManager != nullptr)
    {
        g_RenderManager->SetWindowRect(Rectf(float(x), float(y), float(width), float(height)));
    }
}
