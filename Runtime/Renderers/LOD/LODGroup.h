#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class Renderer;

VORLA_PPTR_TYPE_STRING(Renderer, "Renderer")

enum LODFadeMode : int32_t
{
    kLODFadeNone = 0,
    kLODFadePercentage = 1,
    kLODFadeCrossFade = 2,
};

// One renderer of a level, as stored.
struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

// One level of detail: the screen height below which it gives way to the next, its fade and its
// renderers. A level made by growing the array is all zero with no renderers.
struct LOD
{
    float screenRelativeHeight = 0.0f;
    int32_t fadeMode = kLODFadeNone;
    float fadeTransitionWidth = 0.0f; // 0..1, cross-fade only
    dynamic_array<LODRenderer> renderers;

    LOD() = default;

    static const char* GetTypeString() { return "LOD"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeMode, "fadeMode");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        transfer.Transfer(renderers, "renderers");
    }
};

// Lists one object's renderers at up to eight levels of detail, most detailed first, and keeps an
// entry in the global level-of-detail manager while its game object is active. Linked renderers
// carry the group's entry index and the mask of the levels that list them in their scene nodes.
// Main thread only.
class LODGroup : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 205;
    // The transform change bit that marks a scale change.
    static constexpr int32_t kScaleChangedBit = 8;

    explicit LODGroup(MemLabelIdentifier label);

    // Class hook: "OnTransformChanged".
    static void InitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // A group deleted while registered (without a deactivation first) leaves the manager, so no
    // entry keeps pointing at it.
    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetWithContext() override;
    void HandleDeactivation(int32_t operation) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    // No bounds check: the caller stays below the count.
    const LOD& GetLOD(int32_t index) const { return m_LODs[size_t(index)]; }

    int32_t GetLODCount() const { return int32_t(m_LODs.size()); }

    // For building a group in code; changes reach the manager at the next registration.
    std::vector<LOD>& GetLODs() { return m_LODs; }

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }

    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }

    float GetSize() const { return m_Size; }

    void SetSize(float size) { m_Size = size; }

    bool GetEnabled() const { return m_Enabled; }

    // A registered group registers again, so that it gets or gives up its own entry.
    void SetEnabled(bool enabled);

    int32_t GetLODGroupIndex() const { return m_LODGroupIndex; }

    const dynamic_array<Renderer*>& GetRegisteredRenderers() const { return m_RegisteredRenderers; }

    // The largest absolute component of the transform's lossy scale (1 without a transform).
    float GetWorldSpaceScale() const;

    float GetWorldSpaceSize() const { return GetWorldSpaceScale() * m_Size; }

    Vector3f GetWorldReferencePoint() const;

    void RegisterWithManager();
    void UnregisterFromManager();
    // Unregisters and registers again when registered.
    void SyncWithManager();

    void RegisterRenderers();
    void ClearRenderers();
    // The last registered renderer takes its place; a renderer not listed is ignored.
    void RemoveRenderer(Renderer& renderer);

    // The group's entry index and the mask of the levels that list the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, int32_t& index, int32_t& mask) const;
    // Stores the index and rewrites the scene nodes of the registered renderers (masks unchanged).
    void SetLODGroupIndex(int32_t index);

    void OnTransformChanged(int32_t changeMask);

    // The renderers' boxes in the group's local space; empty (min +inf, max -inf) without any.
    MinMaxAABB CalculateLocalBounds() const;

protected:
    ~LODGroup() override;

private:
    Vector3f m_LocalReferencePoint;
    float m_Size = 1.0f;
    std::vector<LOD> m_LODs;
    int32_t m_LODGroupIndex = -1;
    bool m_Enabled = true;
    dynamic_array<Renderer*> m_RegisteredRenderers;
};
