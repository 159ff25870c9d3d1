#pragma once

#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/UI/CanvasBatchBuilder.h"

#include <cstdint>
#include <string_view>
#include <vector>

class Camera;
class Transform;
struct PlayerLoopHooks;

namespace UI
{
class RectTransform;

enum CanvasRenderMode : int32_t
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeScreenSpaceCamera = 1,
    kRenderModeWorldSpace = 2,
};

// The stored form of the canvas's camera reference ("PPtr<Camera>"), apart from the camera class
// so that the record needs nothing of the camera's headers.
struct CanvasCameraReference
{
};

// The top of a UI tree: its parent and nested canvases, the draw list of every canvas renderer
// below it, their batches and bounds, its render mode with camera and plane distance, its sorting
// and its scale factor. Setters of the scale, mode and camera act on the root canvas.
class Canvas final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 223;

    // The stored record, read into a copy first so that a record cut short changes nothing.
    struct Fields
    {
        int32_t renderMode = kRenderModeWorldSpace;
        PPtr<CanvasCameraReference> camera;
        float planeDistance = 100.0f;
        bool pixelPerfect = false;
        bool receivesEvents = true;
        bool overrideSorting = false;
        bool overridePixelPerfect = false;
        int32_t sortingLayerID = 0;
        int16_t sortingOrder = 0;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit Canvas(MemLabelIdentifier label);

    // Message handlers and the canvas manager; the clean-up hook destroys the manager.
    static void InitializeClass();
    static void CleanupClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CleanupBeforeDelete() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    const Fields& GetFields() const { return m_Fields; }

    // Queries
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }

    Canvas& GetRootCanvas();

    const std::vector<Canvas*>& GetChildren() const { return m_Children; }

    int32_t GetRenderMode() const { return m_Fields.renderMode; }

    // The root's render mode, a camera canvas without a camera counting as an overlay canvas.
    int32_t GetEffectiveRenderMode();
    bool GetEffectivePixelPerfect();
    Camera* GetCamera();
    Matrix4x4f GetCanvasSpaceMatrix();
    Matrix4x4f GetRootLocalToWorld();
    float GetCanvasAlpha();
    AABB GetBounds();
    EngineString GetSortingLayerName() const;

    float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }

    float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }

    float GetPlaneDistance() const { return m_Fields.planeDistance; }

    int32_t GetSortingLayerID() const { return m_Fields.sortingLayerID; }

    int16_t GetSortingOrder() const { return m_Fields.sortingOrder; }

    int16_t GetSortingLayerPosition() const { return m_SortingLayerPosition; }

    bool GetOverrideSorting() const { return m_Fields.overrideSorting; }

    bool GetPixelPerfect() const { return m_Fields.pixelPerfect; }

    bool GetOverridePixelPerfect() const { return m_Fields.overridePixelPerfect; }

    bool GetReceivesEvents() const { return m_Fields.receivesEvents; }

    float GetNestedOrder() const { return m_NestedOrder; }

    // Setters
    void SetRenderMode(int32_t mode);
    void SetCamera(InstanceID camera);
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);

    void SetPlaneDistance(float value) { m_Fields.planeDistance = value; }

    void SetPixelPerfect(bool value) { m_Fields.pixelPerfect = value; }

    void SetOverridePixelPerfect(bool value) { m_Fields.overridePixelPerfect = value; }

    void SetReceivesEvents(bool value) { m_Fields.receivesEvents = value; }

    void SetOverrideSorting(bool value);
    void SetSortingLayerID(int32_t id);
    void SetSortingLayerName(std::string_view name);
    void SetSortingOrder(int16_t order);

    // Batches: gathers, syncs and rebuilds what is dirty; true when at least one batch exists.
    bool PrepareBatches();
    void GatherDrawElements();
    void AddNestedPlaceholder(Canvas& nested);
    bool CompareChildOrder(const Canvas& a, const Canvas& b);
    void AssignAbsoluteDepths();
    void UpdateParentCanvas();

    CanvasDrawList& GetDrawList() { return m_DrawList; }

    CanvasBatchMeshMap& GetBatchMeshes() { return m_BatchMeshes; }

    size_t GetBatchCount() const;

    void MarkRegather() { m_DrawList.regather = true; }

    void MarkElementsChanged() { m_DrawList.elementsChanged = true; }

    // Fits a screen-space root canvas to the screen or its camera, then its children.
    void UpdateCanvasRectTransform(bool alignWithCamera);
    // The transform change bits it made (0x1 position, 0x2 rotation).
    uint32_t AlignWithCamera();

    void OnTransformChanged(uint32_t mask);
    void OnCanvasHierarchyChanged();

    // Drawing. World and camera canvases become one-frame renderers (of `camera`, or of the scene
    // when none); `counter` numbers the batches in submission order.
    void SubmitBatches(Camera* camera, int32_t& counter);
    void SubmitBatch(CanvasBatchMesh& record, int32_t index, const Matrix4x4f& rootMatrix, int32_t layer,
                     Camera* camera, int32_t counter);
    // Layer position and sorting order of the first canvas up the chain that overrides sorting (or
    // the root), ordered as unsigned: ((layer << 16) ^ 0x80000000) | (order + 32768).
    uint32_t GetSortingValue();
    void DrawOverlay();
    void DrawOverlayBatch(CanvasBatchMesh& record, int32_t index);
    Matrix4x4f GetOverlayProjection();

protected:
    ~Canvas() override;

private:
    bool IsEnabledAndActive() const;
    void AssignDepthsFrom(int32_t& counter);
    void MarkBoundsDirtyUpwards();
    void LeaveCurrentPlace();
    void JoinPlace(Canvas* parent);
    void RemoveChild(Canvas& child);
    void RefreshSortingLayerPosition();
    void SendDimensionsChange();
    void RecomputeCanvasSpaceMatrix();
    void UpdateParentCanvasIfAdded();

    Fields m_Fields;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    Canvas* m_ParentCanvas = nullptr;
    std::vector<Canvas*> m_Children;
    float m_NestedOrder = 0.0f;
    CanvasDrawList m_DrawList;
    CanvasBatchMeshMap m_BatchMeshes;
    MinMaxAABB m_Bounds;
    bool m_BoundsDirty = true;
    int16_t m_SortingLayerPosition = 0;
    // True while the canvas leaves its lists: nested canvases searching their parent pass over it.
    bool m_Leaving = false;
};

// The product of the enabled canvas groups' alphas from `transform` up to, not including, `stop`
// (the top when none), times `factor`; a group that ignores parent groups ends the walk there
// without the factor.
float ComputeGroupAlpha(Transform* transform, Transform* stop, float factor);

// The overlay pass: the window's viewport, "vorla_GUIZTestMode" 8, every overlay root canvas in
// root-list order.
void DrawOverlayCanvases();
// The will-render pass: the script method VorlaEngine.Canvas.SendWillRenderCanvases ("VorlaEngine.dll"),
// where scripts rebuild their layouts and graphics; nothing without scripts.
void SendWillRenderCanvases();
// The world, camera and overlay passes into their player-loop slots, and the stand-alone camera
// render's entry into the global callbacks; Remove takes them out again.
void InstallCanvasDrawingHooks(PlayerLoopHooks& hooks);
void RemoveCanvasDrawingHooks(PlayerLoopHooks& hooks);
} // namespace UI
