#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class Material;
class Shader;
class TerrainData;

// The materials a terrain is drawn with: up to eight splat passes of four layers each near the
// camera, and one base-map material far from it, kept in step with the terrain asset's layers, its
// base maps and the terrain's legacy specular settings. It owns the materials it makes.
class SplatMaterials
{
public:
    static constexpr int kMaxPasses = 8;

    // The three names are the first-pass, add-pass and base-map shader names; borrowed.
    SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Material> materialTemplate, const char* const* shaderNames,
                   ColorRGBA32 legacySpecular, float legacyShininess);
    ~SplatMaterials();

    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void SetTerrainData(PPtr<TerrainData> terrainData);
    void SetMaterialTemplate(PPtr<Material> materialTemplate, const char* const* shaderNames);
    void SetLegacySpecular(ColorRGBA32 specular, float shininess);

    void UpdateMaterials();
    // Appends the pass materials in order.
    void GetSplatMaterials(std::vector<Material*>& materials) const;

    Material* GetBasemapMaterial() const { return m_BasemapMaterial; }

    void Cleanup();

    // Base map, first pass, add pass.
    Shader* GetShader(int index) const { return m_Shaders[index]; }

private:
    void FindShaders();
    void UpdatePassMaterials(TerrainData* data, Material* changedTemplate, bool noTemplate);
    void UpdateBasemapMaterial(TerrainData* data, Material* changedTemplate, bool noTemplate);
    void ApplyLegacySpecular(Material& material) const;
    bool AnyPassHas(int32_t property) const;

    PPtr<TerrainData> m_TerrainData;
    PPtr<Material> m_MaterialTemplate;
    int32_t m_TemplateHash = -1;
    const char* const* m_ShaderNames;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    Shader* m_Shaders[3] = {};
    Material* m_Materials[kMaxPasses] = {};
    Material* m_BasemapMaterial = nullptr;
};
