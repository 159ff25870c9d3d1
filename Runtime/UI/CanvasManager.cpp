/*
 * Keeps the root canvases in a list and, per canvas, the renderers waiting for sync, and ties both
 * to the player loop. InitializeCanvasManager creates the single instance and fills the hook
 * slots, through which the early pass fits the roots and the pre-render pass realigns camera
 * canvases. Renderers queue themselves with AddDirtyRenderer, and SyncDirtyRenderers empties one
 * canvas's set. The containers hold raw pointers they don't own, so a canvas or renderer has to be
 * taken out before it is destroyed.
 */
#include "Runtime/UI/CanvasManager.h"

#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <memory>

namespace
{
std::unique_ptr<CanvasManager> g_CanvasManager;

// Early in the frame: screen-space root canvases follow the screen or their camera's view.
void UpdateCanvasRectTransformsHook()
{
    if (g_CanvasManager != nullptr)
    {
        g_CanvasManager->UpdateCanvasRectTransforms();
    }
}

// Right before rendering: camera canvases sit in front of their camera again.
void AlignCameraCanvasesHook()
{
    if (g_CanvasManager != nullptr)
    {
        g_CanvasManager->AlignCameraCanvases();
    }
}
} // namespace

void InitializeCanvasManager()
{
    // A repeated call keeps the existing manager with its lists and just sets the hooks again.
    if (g_CanvasManager == nullptr)
    {
        g_CanvasManager = std::make_unique<CanvasManager>();
    }
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.canvasEarlyPass = &UpdateCanvasRectTransformsHook;
    hooks.canvasPreRenderPass = &AlignCameraCanvasesHook;
    UI::InstallCanvasDrawingHooks(hooks);
}

void CleanupCanvasManager()
{
    // The slots go with the manager, so that a frame after shutdown or a second start-up never
    // reaches a freed manager or finds the hooks twice.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.canvasEarlyPass = nullptr;
    hooks.canvasPreRenderPass = nullptr;
    hooks.canvasWillRender = nullptr;
    UI::RemoveCanvasDrawingHooks(hooks);
    g_CanvasManager.reset();
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    // A copy: fitting sends messages that may move canvases in or out of the list.
    const std::vector<UI::Canvas*> roots = m_RootCanvases;
    for (UI::Canvas* canvas : roots)
    {
        // A canvas handled earlier in the pass may have caused this one to be removed or
        // destroyed. The search compares addresses without following them, so it has to come
        // before the call.
        if (std::find(m_RootCanvases.begin(), m_RootCanvases.end(), canvas) != m_RootCanvases.end())
        {
            canvas->UpdateCanvasRectTransform(false);
        }
    }
}

void CanvasManager::AlignCameraCanvases()
{
    const std::vector<UI::Canvas*> roots = m_RootCanvases;
    for (UI::Canvas* canvas : roots)
    {
        // Membership is tested first because the render mode is read through the pointer, which
        // may be stale if the canvas has left the list.
        if (std::find(m_RootCanvases.begin(), m_RootCanvases.end(), canvas) == m_RootCanvases.end() ||
            canvas->GetEffectiveRenderMode() != UI::kRenderModeScreenSpaceCamera)
        {
            continue;
        }
        const uint32_t bits = canvas->AlignWithCamera();
        Vorla::GameObject* gameObject = canvas->GetGameObjectPtr();
        auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
        // Zero bits mean the alignment changed nothing, so no transform message goes out.
        if (bits != 0 && transform != nullptr)
        {
            transform->NotifyTransformChanged(bits);
        }
    }
}

CanvasManager* GetCanvasManager()
{
    return g_CanvasManager.get();
}

void CanvasManager::AddRootCanvas(UI::Canvas& canvas)
{
    if (std::find(m_RootCanvases.begin(), m_RootCanvases.end(), &canvas) != m_RootCanvases.end())
    {
        return;
    }
    // Camera and world canvases are appended as they come; SortRootCanvases puts camera canvases
    // in order by plane distance.
    if (canvas.GetEffectiveRenderMode() != UI::kRenderModeScreenSpaceOverlay)
    {
        m_RootCanvases.push_back(&canvas);
        return;
    }
    // The first root with a higher sorting order marks the place, so equal orders keep their
    // arrival order: with 0, 2, 5 in the list, another 2 goes between 2 and 5.
    const auto later =
        std::find_if(m_RootCanvases.begin(), m_RootCanvases.end(),
                     [&](UI::Canvas* other) { return other->GetSortingOrder() > canvas.GetSortingOrder(); });
    m_RootCanvases.insert(later, &canvas);
}

void CanvasManager::RemoveRootCanvas(UI::Canvas& canvas)
{
    const auto found = std::find(m_RootCanvases.begin(), m_RootCanvases.end(), &canvas);
    if (found != m_RootCanvases.end())
    {
        m_RootCanvases.erase(found);
    }
    // Done even if the canvas wasn't listed, since sync sets are kept for any canvas that
    // renderers belong to, root or not.
    DropSyncSet(canvas);
}

size_t CanvasManager::GetRenderOrder(const UI::Canvas& canvas) const
{
    const auto found = std::find(m_RootCanvases.begin(), m_RootCanvases.end(), &canvas);
    // A canvas that isn't a root gets the size of the list, one past the last valid position.
    return size_t(found - m_RootCanvases.begin());
}

bool CanvasManager::CompareRootCanvases(UI::Canvas* a, UI::Canvas* b)
{
    const int32_t mode = a->GetEffectiveRenderMode();
    if (mode != b->GetEffectiveRenderMode())
    {
        return false;
    }
    if (mode == UI::kRenderModeScreenSpaceCamera)
    {
        // Farther planes come first: a canvas at distance 100 sorts ahead of one at 10.
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    }
    if (mode == UI::kRenderModeScreenSpaceOverlay)
    {
        return a->GetSortingOrder() < b->GetSortingOrder();
    }
    return false;
}

void CanvasManager::SortRootCanvases()
{
    // A merge sort: the order is partial (different modes are unordered), which a merge sort
    // tolerates without leaving the range.
    std::stable_sort(m_RootCanvases.begin(), m_RootCanvases.end(), &CompareRootCanvases);
}

void CanvasManager::AddDirtyRenderer(UI::Canvas* canvas, UI::CanvasRenderer& renderer)
{
    // Without a canvas there is no set to join; the renderer keeps its dirty bits until a later
    // MarkDirty finds one.
    if (canvas != nullptr)
    {
        m_SyncSets[canvas].insert(&renderer);
    }
}

void CanvasManager::RemoveDirtyRenderer(UI::Canvas* canvas, UI::CanvasRenderer& renderer)
{
    if (canvas == nullptr)
    {
        return;
    }
    const auto found = m_SyncSets.find(canvas);
    if (found != m_SyncSets.end())
    {
        found->second.erase(&renderer);
    }
}

void CanvasManager::RemoveRendererEverywhere(UI::CanvasRenderer& renderer)
{
    // Searches every set rather than trusting the renderer's current canvas, so that no set keeps
    // a pointer to a renderer about to be freed.
    for (auto& entry : m_SyncSets)
    {
        entry.second.erase(&renderer);
    }
}

void CanvasManager::DropSyncSet(UI::Canvas& canvas)
{
    m_SyncSets.erase(&canvas);
}

bool CanvasManager::IsRendererDirty(UI::Canvas* canvas, UI::CanvasRenderer& renderer) const
{
    const auto found = m_SyncSets.find(canvas);
    return found != m_SyncSets.end() && found->second.count(&renderer) != 0;
}

void CanvasManager::SyncDirtyRenderers(UI::Canvas& canvas)
{
    const auto found = m_SyncSets.find(&canvas);
    if (found == m_SyncSets.end())
    {
        return;
    }
    // Taken out first: a sync never adds to the set it walks.
    std::set<UI::CanvasRenderer*> renderers;
    renderers.swap(found->second);
    m_SyncSets.erase(found);
    // A renderer that skips its sync, for instance because it is inactive, leaves the set too but
    // keeps its bits, which wait for a later MarkDirty to queue it again.
    for (UI::CanvasRenderer* renderer : renderers)
    {
        renderer->SyncToElements();
    }
}
