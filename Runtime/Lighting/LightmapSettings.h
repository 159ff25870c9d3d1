#pragma once

// A scene's baked lighting (scene manager slot 21): the lightmaps its static renderers index, its
// light-probe asset, the directional lightmaps mode, the global-illumination settings, the real-time
// scene mapping and the processor share of the real-time runtime. The lighting module answers the
// renderers' lightmap questions from the settings in slot 21 and gives the level loader the count
// and the append of an added scene's settings. Main thread only, apart from the reads.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Renderers/LightingSettings.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// One lightmap slot: the lightmap and the texture bound beside it.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static constexpr size_t kMinimumSerializedSize = 24;

    static const char* GetTypeString() { return "LightmapData"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

struct GISettings
{
    static constexpr int32_t kLayoutVersion = 2;

    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// The stored fields, apart so that a read found corrupt can put them all back.
struct LightmapSettingsFields
{
    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsWorkflow = 1;
    int32_t m_LightmapsMode = 1;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage = 25;
};

class LightmapSettings final : public LevelGameManager, public ILightmapSettings, private LightmapSettingsFields
{
public:
    static constexpr int32_t kClassID = 157;
    static constexpr int32_t kLayoutVersion = 5;
    // The most lightmaps appending may leave.
    static constexpr int32_t kMaxLightmaps = 254;

    // The lightmap and its companion as device texture ids; black for a reference that does not resolve.
    struct TextureIDPair
    {
        TextureID lightmap = 0;
        TextureID indirect = 0;
    };

    // A real-time lightmap atlas as device texture ids: its irradiance, directionality and normals.
    struct TextureIDTriple
    {
        TextureID lightmap = 0;
        TextureID directionality = 0;
        TextureID normal = 0;
    };

    explicit LightmapSettings(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The mode, the processor share and the settings back to their defaults; the lightmaps, the
    // probes and the mapping stay.
    void Reset() override;
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferT>
    void Transfer(TransferT& transfer);

    // Appends the offered lightmaps while the total stays within kMaxLightmaps; past it, reports
    // how many were taken and drops the rest. Rebuilds the texture ids when any was taken.
    void AppendLightmaps(std::span<const LightmapData> lightmaps);
    void RebuildLightmapTextureIDs();

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }

    void SetLightmaps(std::vector<LightmapData> lightmaps);

    const std::vector<TextureIDPair>& GetLightmapTextureIDs() const { return m_LightmapTextureIDs; }

    const GISettings& GetGISettings() const { return m_GISettings; }

    void SetGISettings(const GISettings& settings) { m_GISettings = settings; }

    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }

    // Builds the mapping's renderer lookup, as a read does.
    void SetEnlightenSceneMapping(EnlightenSceneMapping mapping)
    {
        m_EnlightenSceneMapping = std::move(mapping);
        m_EnlightenSceneMapping.BuildRendererLookup();
    }

    int32_t GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }

    void SetRuntimeCPUUsage(int32_t percent) { m_RuntimeCPUUsage = percent; }

    // The lightmap GI mode: 2 turns the real-time GI runtime off.
    int32_t GetLightmapsWorkflow() const { return m_LightmapsWorkflow; }

    void SetLightmapsWorkflow(int32_t workflow) { m_LightmapsWorkflow = workflow; }

    int32_t GetLightProbesID() const { return m_LightProbes.GetInstanceID(); }

    void SetLightProbes(int32_t probes) { m_LightProbes = PPtr<LightProbes>(probes); }

    // The probe asset when the reference resolves to one.
    LightProbes* GetLightProbes() const;
    // The asset resolves and holds a probe; it resolves and has cells to walk.
    bool HasLightProbes() const override;
    bool HasLightProbeTetrahedra() const;
    // The asset's blend at `position` into 27 coefficients, the real-time share weighed by the GI
    // settings' indirect output scale; the walk starts at and updates `tetrahedron`. Without an
    // asset with cells, `tetrahedron` becomes -1 and the coefficients zero.
    void GetInterpolatedLightProbe(const Vector3f& position, int32_t& tetrahedron, float* coefficients) const;
    // Probe `index` as rendering takes it; false (and zeros) without an asset or such a probe.
    bool GetLightProbeCoefficients(int32_t index, float* coefficients) const;
    bool InterpolateLightProbes(const Vector3f& position, int32_t& tetrahedron, float* coefficients) const override;
    bool GetProbeCoefficients(int32_t index, float* coefficients) const override;

    // The device id of the reference's texture, or the built-in black texture's when it does not
    // resolve.
    static TextureID GetTextureIDOrBlack(const PPtr<Texture2D>& reference);

    // What a renderer without a lightmap of its own binds: none.
    const TextureIDPair& GetDefaultLightmapTextureIDs() const { return m_DefaultLightmapTextureIDs; }

    // The real-time lightmaps' decode values: (5, 1/2.2, 0, 0) in gamma space, (5, 1, 0, 0) in linear.
    static Vector4f GetDynamicLightmapDecodeValues(ColorSpace colorSpace);

    // What the renderers and the render loops read: the directional keyword follows the stored
    // mode, while the mode the lightmaps are drawn with stays 0.
    int32_t GetStoredLightmapsMode() const { return m_LightmapsMode; }

    void SetLightmapsMode(int32_t mode) { m_LightmapsMode = mode; }

    int32_t GetDirectionalMode() const override { return m_LightmapsMode; }

    // Both 0 whatever the stored mode: the lightmaps are drawn single, while the directional
    // keyword follows the stored mode.
    int32_t GetLightmapsModeForRendering() const override { return 0; }

    int32_t GetCameraLightmapsFlag() const { return 0; }

    int32_t GetLightmapCount() const override { return int32_t(m_Lightmaps.size()); }

    // The GI runtime's atlases, one triple each in atlas order, replacing those held; a count below
    // 1 empties them. Not stored with the scene.
    void SetDynamicLightmapTextureIDs(const TextureIDTriple* triples, int32_t count);

    const std::vector<TextureIDTriple>& GetDynamicLightmapTextureIDs() const { return m_DynamicLightmapTextureIDs; }

    // What a renderer whose dynamic index is past the triples binds: none.
    const TextureIDTriple& GetDefaultDynamicLightmapTextureIDs() const { return m_DefaultDynamicLightmapTextureIDs; }

    int32_t GetDynamicLightmapCount() const override { return int32_t(m_DynamicLightmapTextureIDs.size()); }

    // The triple's live textures (null for an id no texture holds); the default set past the count.
    DynamicLightmapSet GetDynamicLightmap(int32_t index) const override;
    DynamicLightmapSet GetDefaultDynamicLightmap() const override;

    LightmapPair GetLightmap(int32_t index) const override;
    Vector4f GetFirstLightmapDecodeValues(ColorSpace colorSpace) const override;

protected:
    ~LightmapSettings() override = default;

private:
    template <class TransferT>
    void TransferFields(TransferT& transfer);

    std::vector<TextureIDPair> m_LightmapTextureIDs;
    const TextureIDPair m_DefaultLightmapTextureIDs;
    std::vector<TextureIDTriple> m_DynamicLightmapTextureIDs;
    const TextureIDTriple m_DefaultDynamicLightmapTextureIDs;
};

// The lightmap settings in manager slot 21, or none.
LightmapSettings* GetLightmapSettingsManager();
