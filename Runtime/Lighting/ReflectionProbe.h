#pragma once

// The scene component that supplies a reflection cube map to the renderers inside its box. Its map
// is baked, custom, or rendered at run time by the reflection-probes manager, possibly over several
// frames. While enabled in an active game object it is listed in the manager. Main thread only.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class RenderTexture;
class Texture;
struct ProbeRenderJob;

class ReflectionProbe final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 215;
    static constexpr int32_t kLayoutVersion = 2;

    enum Type : int32_t
    {
        kTypeCube = 0,
        kTypeCard = 1,
    };

    enum Mode : int32_t
    {
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2,
    };

    enum RefreshMode : int32_t
    {
        kRefreshOnAwake = 0,
        kRefreshEveryFrame = 1,
        kRefreshViaScripting = 2,
    };

    enum TimeSlicingMode : int32_t
    {
        kTimeSliceAllFacesAtOnce = 0,
        kTimeSliceIndividualFaces = 1,
        kTimeSliceNone = 2,
    };

    explicit ReflectionProbe(MemLabelIdentifier label);

    static void InitializeClass() {}

    static void CleanupClass() {}

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Reset() override;
    // Asks for a render unless the probe refreshes only when asked, and turns HDR off where the
    // device cannot render into its HDR format.
    void AfterLoad(int32_t mode) override;
    // Clamps every setting into range; non-finite values take their defaults first.
    void CheckConsistency() override;

    void AddToUpdateLists() override { AddToManager(); }

    void RemoveFromUpdateLists() override { RemoveFromManager(); }

    void AddToManager();
    // Leaves the manager, which drops the probe's queued requests, and destroys the run-time map.
    void RemoveFromManager();

    // The instance id of the map the probe shows now; 0 for an unknown mode.
    int32_t GetTexture() const;
    Vector3f GetBoxCenter() const;
    Vector3f GetBoxExtents() const;

    AABB GetBox() const { return AABB(GetBoxCenter(), GetBoxExtents()); }

    // Queues one whole update for a realtime probe listed in the manager.
    void ScheduleRender();
    // Queues a render and returns its id (the frame it was asked in). While a time-sliced render is
    // pending, an unforced call returns the pending id and queues nothing. `targetTextureId` 0 renders
    // into the probe's own map.
    int32_t RenderProbe(int32_t timeSlicingMode, int32_t targetTextureId, bool force);
    // A render texture with this probe's size, format, dimension and colour space; not owned by the
    // probe unless it keeps it as its run-time map.
    RenderTexture* CreateRealtimeTexture() const;
    // Moves the job's finished cube into the target texture or the probe's own map.
    void FinishRender(ProbeRenderJob& job);
    void ReleaseRealtime();

    int32_t GetType() const { return m_Type; }

    void SetType(int32_t type) { m_Type = type; }

    int32_t GetMode() const { return m_Mode; }

    void SetMode(int32_t mode) { m_Mode = mode; }

    int32_t GetRefreshMode() const { return m_RefreshMode; }

    void SetRefreshMode(int32_t mode) { m_RefreshMode = mode; }

    int32_t GetTimeSlicingMode() const { return m_TimeSlicingMode; }

    void SetTimeSlicingMode(int32_t mode) { m_TimeSlicingMode = mode; }

    int32_t GetResolution() const { return m_Resolution; }

    void SetResolution(int32_t resolution) { m_Resolution = resolution; }

    int32_t GetImportance() const { return m_Importance; }

    void SetImportance(int32_t importance) { m_Importance = importance; }

    const Vector3f& GetBoxSize() const { return m_BoxSize; }

    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }

    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }

    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }

    float GetNearClip() const { return m_NearClip; }

    void SetNearClip(float value) { m_NearClip = value; }

    float GetFarClip() const { return m_FarClip; }

    void SetFarClip(float value) { m_FarClip = value; }

    float GetShadowDistance() const { return m_ShadowDistance; }

    void SetShadowDistance(float value) { m_ShadowDistance = value; }

    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }

    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }

    bool GetHDR() const { return m_HDR; }

    void SetHDR(bool hdr) { m_HDR = hdr; }

    bool GetBoxProjection() const { return m_BoxProjection; }

    void SetBoxProjection(bool value) { m_BoxProjection = value; }

    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }

    void SetBakedTexture(int32_t instanceID) { m_BakedTexture.SetInstanceID(instanceID); }

    void SetCustomBakedTexture(int32_t instanceID) { m_CustomBakedTexture.SetInstanceID(instanceID); }

    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }

    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }

    uint32_t GetClearFlags() const { return m_ClearFlags; }

    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }

    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }

    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }

    void SetUseOcclusionCulling(bool value) { m_UseOcclusionCulling = value; }

    bool IsRenderPending() const { return m_RenderPending; }

    void SetRenderPending(bool pending) { m_RenderPending = pending; }

    int32_t GetRenderID() const { return m_RenderId; }

    int64_t GetManagerIndex() const { return m_ManagerIndex; }

    void SetManagerIndex(int64_t index) { m_ManagerIndex = index; }

    ProbeRenderJob* GetRenderJob() const { return m_RenderJob; }

    void SetRenderJob(ProbeRenderJob* job) { m_RenderJob = job; }

    RenderTexture* GetRealtimeTexture() const { return m_RealtimeTexture; }

    bool IsRealtimeTextureValid() const { return m_RealtimeTextureValid; }

protected:
    ~ReflectionProbe() override;

private:
    struct StoredFields;

    StoredFields Save() const;
    void Restore(const StoredFields& saved);

    int32_t m_Type = kTypeCube;
    int32_t m_Mode = kModeBaked;
    int32_t m_RefreshMode = kRefreshOnAwake;
    int32_t m_TimeSlicingMode = kTimeSliceAllFacesAtOnce;
    int32_t m_Resolution = 128;
    int32_t m_UpdateFrequency = 0;
    int32_t m_Importance = 1;
    Vector3f m_BoxSize = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    BitField m_CullingMask;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor;
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomBakedTexture;
    float m_IntensityMultiplier = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_RenderDynamicObjects = false;
    bool m_UseOcclusionCulling = true;

    bool m_RenderPending = false;
    int32_t m_RenderId = -1;
    int64_t m_ManagerIndex = -1;
    // Owned: destroyed through the object model.
    RenderTexture* m_RealtimeTexture = nullptr;
    // Borrowed from the manager's pool while a render is under way.
    ProbeRenderJob* m_RenderJob = nullptr;
    int32_t m_TargetTexture = 0;
    bool m_RealtimeTextureValid = false;
};
