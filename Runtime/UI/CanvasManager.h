#pragma once

#include <map>
#include <set>
#include <vector>

namespace UI
{
class Canvas;
class CanvasRenderer;
} // namespace UI

// The one global object of the canvas system: the root canvases in drawing order and, per canvas,
// the renderers waiting for sync (ordered by address).
class CanvasManager
{
public:
    CanvasManager() = default;
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    void AddRootCanvas(UI::Canvas& canvas);
    // Also drops the canvas's sync set.
    void RemoveRootCanvas(UI::Canvas& canvas);
    size_t GetRenderOrder(const UI::Canvas& canvas) const;
    void SortRootCanvases();
    static bool CompareRootCanvases(UI::Canvas* a, UI::Canvas* b);

    const std::vector<UI::Canvas*>& GetRootCanvases() const { return m_RootCanvases; }

    void AddDirtyRenderer(UI::Canvas* canvas, UI::CanvasRenderer& renderer);
    void RemoveDirtyRenderer(UI::Canvas* canvas, UI::CanvasRenderer& renderer);
    // Out of every set: for a renderer that goes away.
    void RemoveRendererEverywhere(UI::CanvasRenderer& renderer);
    void DropSyncSet(UI::Canvas& canvas);
    void SyncDirtyRenderers(UI::Canvas& canvas);
    bool IsRendererDirty(UI::Canvas* canvas, UI::CanvasRenderer& renderer) const;

    // Frame passes: every root canvas fitted without camera alignment; every camera canvas aligned
    // with its camera.
    void UpdateCanvasRectTransforms();
    void AlignCameraCanvases();
    // "vorla_GUIZTestMode" 4, the draw counter from 0, then every world (or camera) root canvas
    // submitted as one-frame renderers (of its camera for camera canvases, of the scene otherwise).
    void SubmitWorldCanvases();
    void SubmitCameraCanvases();

private:
    std::vector<UI::Canvas*> m_RootCanvases;
    std::map<UI::Canvas*, std::set<UI::CanvasRenderer*>> m_SyncSets;
};

// Creation installs the frame passes into the player loop's canvas slots; clean-up clears those
// slots again.
void InitializeCanvasManager();
void CleanupCanvasManager();
// Null before the canvas class's initialise hook and after its clean-up.
CanvasManager* GetCanvasManager();

namespace UI
{
void RegisterCanvasClasses();
} // namespace UI
