/*
 * Builds and owns the materials a terrain is drawn with: one for the first pass, more for further
 * alphamaps, and one for the basemap. Shaders are looked up first, then UpdateMaterials brings the
 * materials in line with the terrain data and the optional template. It fills the pass materials
 * before the basemap material, since the latter depends on which properties the passes expose.
 * Existing materials are kept between updates, so a change of shaders has to go through Cleanup
 * first. A stored hash of the template decides whether its properties are copied again.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>

namespace
{
// clang-format off
// Kept whole, so it reads as the one line it is.
constexpr const char* kShadersNotFound = "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";
// clang-format on
constexpr HideFlags kMaterialHideFlags = 61;
// Indices into m_Shaders. The order differs from the caller's name array, which holds first pass,
// add pass, basemap at 0, 1 and 2.
constexpr int kBasemapShader = 0;
constexpr int kFirstPassShader = 1;
constexpr int kAddPassShader = 2;

// Interned on first use and again after the name table is rebuilt.
struct SplatPropertyNames
{
    CachedPropertyName control{"_Control"};
    CachedPropertyName specColor{"_SpecColor"};
    CachedPropertyName shininess{"_Shininess"};
    CachedPropertyName smoothness{"_Smoothness"};
    CachedPropertyName specularTex{"_SpecularTex"};
    CachedPropertyName metallicTex{"_MetallicTex"};
    CachedPropertyName splat[4] = {CachedPropertyName("_Splat0"), CachedPropertyName("_Splat1"),
                                   CachedPropertyName("_Splat2"), CachedPropertyName("_Splat3")};
    CachedPropertyName normal[4] = {CachedPropertyName("_Normal0"), CachedPropertyName("_Normal1"),
                                    CachedPropertyName("_Normal2"), CachedPropertyName("_Normal3")};
    CachedPropertyName specular[4] = {CachedPropertyName("_Specular0"), CachedPropertyName("_Specular1"),
                                      CachedPropertyName("_Specular2"), CachedPropertyName("_Specular3")};
    CachedPropertyName metallic[4] = {CachedPropertyName("_Metallic0"), CachedPropertyName("_Metallic1"),
                                      CachedPropertyName("_Metallic2"), CachedPropertyName("_Metallic3")};
    // Per-layer smoothness, kept apart from the single _Smoothness name above.
    CachedPropertyName smoothnessOf[4] = {CachedPropertyName("_Smoothness0"), CachedPropertyName("_Smoothness1"),
                                          CachedPropertyName("_Smoothness2"), CachedPropertyName("_Smoothness3")};
    CachedPropertyName mainTex{"_MainTex"};
};

const SplatPropertyNames g_Names;

const SplatPropertyNames& Names()
{
    return g_Names;
}

// Registered on first use; asked each time, since the registry answers a known name with its index.
int NormalMapKeyword()
{
    return ShaderKeyword::Create("_TERRAIN_NORMAL_MAP");
}

// Turns an instance ID into a typed pointer, or null when the ID is 0, finds no object, or finds
// one of another class. The class check is what makes the static_cast valid, so classID must be
// the ID of T itself or of a class derived from it.
template <class T>
T* Resolve(int32_t id, int32_t classID)
{
    if (id == 0)
    {
        return nullptr;
    }
    Object* object = DereferenceInstanceID(id);
    return object != nullptr && object->IsDerivedFrom(classID) ? static_cast<T*>(object) : nullptr;
}

Texture2D* ResolveSplatTexture(const TerrainTexturePPtr& reference)
{
    return Resolve<Texture2D>(reference.GetInstanceID(), Texture2D::kClassID);
}

// A texture without a pixel store counts as having no alpha, so the caller falls back to the
// layer's own smoothness.
bool HasAlpha(const Texture2D& texture)
{
    const SharedTextureData* store = texture.GetPixelStore();
    return store != nullptr && HasAlphaTextureFormat(TextureFormat(store->GetFormat()));
}

Material* NewMaterial(Shader* shader)
{
    return Material::CreateWithShader(shader, kMaterialHideFlags);
}

// The property check limits the write to names the material has, so callers can pass the full set
// of splat names whatever the shader is.
void ClearTexture(Material& material, FastPropertyName name)
{
    if (material.HasProperty(name))
    {
        material.SetTexture(name, nullptr);
    }
}
} // namespace

// The shaderNames pointer is stored as it is, so the array must outlive this object. When not null
// it needs three entries, because FindShaders reads indices 0 to 2.
SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Material> materialTemplate,
                               const char* const* shaderNames, ColorRGBA32 legacySpecular, float legacyShininess)
    : m_TerrainData(terrainData)
    , m_MaterialTemplate(materialTemplate)
    , m_ShaderNames(shaderNames)
    , m_LegacySpecular(legacySpecular)
    , m_LegacyShininess(legacyShininess)
{
    FindShaders();
    UpdateMaterials();
}

SplatMaterials::~SplatMaterials()
{
    Cleanup();
}

// Only a different reference triggers a rebuild here. Edits inside the same terrain data reach the
// materials through a call to UpdateMaterials.
void SplatMaterials::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
    {
        return;
    }
    m_TerrainData = terrainData;
    UpdateMaterials();
}

void SplatMaterials::SetMaterialTemplate(PPtr<Material> materialTemplate, const char* const* shaderNames)
{
    // The name arrays are compared by address, not by content, so another array with equal strings
    // still causes a full rebuild.
    if (materialTemplate == m_MaterialTemplate && shaderNames == m_ShaderNames)
    {
        return;
    }
    m_MaterialTemplate = materialTemplate;
    m_ShaderNames = shaderNames;
    // Must come before UpdateMaterials: that creates a material only where the slot is null, so
    // surviving materials would stay on the old shaders. It also resets the template hash, which
    // forces the new template's properties to be copied.
    Cleanup();
    FindShaders();
    UpdateMaterials();
}

// Only stores the values. They reach the materials at the next UpdateMaterials, and only while no
// template resolves.
void SplatMaterials::SetLegacySpecular(ColorRGBA32 specular, float shininess)
{
    m_LegacySpecular = specular;
    m_LegacyShininess = shininess;
}

// Fills all three shader slots in order of preference: the template's shader or the first name,
// then the dependencies that shader declares, then the remaining names, and finally Diffuse for
// any slot still empty.
void SplatMaterials::FindShaders()
{
    Material* materialTemplate = Resolve<Material>(m_MaterialTemplate.GetInstanceID(), Material::kClassID);
    ScriptMapper* mapper = GetScriptMapper();
    const auto find = [&](const char* name) -> Shader*
    {
        return mapper != nullptr && name != nullptr ? mapper->FindShaderByName(name) : nullptr;
    };

    Shader* firstPass = materialTemplate != nullptr ? materialTemplate->GetShader()
                                                    : find(m_ShaderNames != nullptr ? m_ShaderNames[0] : nullptr);
    Shader* addPass = nullptr;
    Shader* basemap = nullptr;
    if (firstPass != nullptr)
    {
        addPass = firstPass->FindDependencyShader("AddPassShader");
        basemap = firstPass->FindDependencyShader("BaseMapShader");
    }
    // The names are a second choice here, even with a template, so a template shader that declares
    // no add pass is paired with the named one.
    if (addPass == nullptr && m_ShaderNames != nullptr)
    {
        addPass = find(m_ShaderNames[1]);
    }
    if (basemap == nullptr && m_ShaderNames != nullptr)
    {
        basemap = find(m_ShaderNames[2]);
    }
    m_Shaders[kBasemapShader] = basemap;
    m_Shaders[kFirstPassShader] = firstPass;
    m_Shaders[kAddPassShader] = addPass;

    bool fellBack = false;
    // Iterates by reference so that the fallback is written into m_Shaders itself. The lookup can
    // still give null, which is why later code checks for a missing basemap shader and for
    // materials that weren't created.
    for (Shader*& shader : m_Shaders)
    {
        if (shader == nullptr)
        {
            shader = find("Diffuse");
            fellBack = true;
        }
    }
    if (fellBack)
    {
        // One report however many had to fall back.
        ErrorString(kShadersNotFound);
    }
}

void SplatMaterials::UpdateMaterials()
{
    Material* materialTemplate = Resolve<Material>(m_MaterialTemplate.GetInstanceID(), Material::kClassID);
    // No template hashes to 0, while Cleanup leaves -1, so the first update after a cleanup counts
    // as a change even without a template.
    const int32_t hash = materialTemplate != nullptr ? int32_t(materialTemplate->ComputeHash()) : 0;
    const bool changed = hash != m_TemplateHash;
    Material* changedTemplate = changed ? materialTemplate : nullptr;
    // Kept separately because changedTemplate is null both when there is no template and when it
    // is unchanged. Only the first case may apply the legacy specular values.
    const bool noTemplate = materialTemplate == nullptr;
    TerrainData* data = Resolve<TerrainData>(m_TerrainData.GetInstanceID(), TerrainData::kClassID);

    UpdatePassMaterials(data, changedTemplate, noTemplate);
    UpdateBasemapMaterial(data, changedTemplate, noTemplate);
    if (data != nullptr)
    {
        SplatDatabase& splats = data->GetSplatDatabase();
        // Asked after the passes are updated, since the answer comes from the materials that now
        // exist. Checking layer 0 stands for all four layers.
        splats.SetMaterialRequiresSmoothness(AnyPassHas(Names().smoothnessOf[0].Get().index));
        splats.SetMaterialRequiresMetallic(AnyPassHas(Names().metallic[0].Get().index));
    }
    if (changed)
    {
        m_TemplateHash = hash;
    }
}

// Takes a property index rather than a name and skips empty pass slots.
bool SplatMaterials::AnyPassHas(int32_t property) const
{
    for (Material* material : m_Materials)
    {
        if (material != nullptr && material->HasProperty(FastPropertyName::FromIndex(property)))
        {
            return true;
        }
    }
    return false;
}

void SplatMaterials::UpdatePassMaterials(TerrainData* data, Material* changedTemplate, bool noTemplate)
{
    const SplatPropertyNames& names = Names();
    const int32_t alphamapCount = data != nullptr ? int32_t(data->GetSplatDatabase().m_AlphaTextures.size()) : 0;
    // At least one pass is kept even with no alphamaps or no terrain data, and at most kMaxPasses.
    // A count of 0 gives 1 pass, a count of 2 gives 2.
    const int32_t needed = data != nullptr ? std::clamp(alphamapCount, 1, kMaxPasses) : 1;
    for (int32_t p = 0; p < kMaxPasses; ++p)
    {
        Material*& material = m_Materials[p];
        if (p >= needed)
        {
            DeleteObjectNow(material);
            material = nullptr;
            continue;
        }
        if (material == nullptr)
        {
            Shader* shader = m_Shaders[p == 0 ? kFirstPassShader : kAddPassShader];
            material = NewMaterial(shader);
            if (material == nullptr)
            {
                continue;
            }
            // The passes draw in order.
            material->SetCustomRenderQueue(material->GetEffectiveRenderQueue() + p);
        }
        // The copy comes before the terrain's values are set, so those override whatever the
        // template holds under the same names.
        if (changedTemplate != nullptr)
        {
            Material::CopyPropertiesFromMaterial(*material, *changedTemplate);
            material->SetShaderKeywordsFromString(changedTemplate->GetShaderKeywordsString().c_str());
        }
        // Without terrain data the remaining material is stripped of its textures, so it no longer
        // refers to those of the previous terrain.
        if (data == nullptr)
        {
            ClearTexture(*material, names.mainTex.Get());
            ClearTexture(*material, names.control.Get());
            for (int j = 0; j < 4; ++j)
            {
                ClearTexture(*material, names.splat[j].Get());
                ClearTexture(*material, names.normal[j].Get());
            }
        }
        else
        {
            SplatDatabase& splats = data->GetSplatDatabase();
            if (material->HasProperty(names.mainTex.Get()))
            {
                material->SetTexture(names.mainTex.Get(), splats.GetBasemap());
            }
            // Layers are assigned only for shaders that declare four splats per pass, matching the
            // fixed groups of four below.
            if (material->GetTag("SplatCount", true, "") == "4")
            {
                const Vector3f size = data->GetHeightmap().GetSize();
                if (material->HasProperty(names.control.Get()))
                {
                    // The null case arises when there are no alphamaps and pass 0 exists only
                    // because of the minimum of one.
                    material->SetTexture(names.control.Get(), p < alphamapCount ? splats.GetAlphaTexture(p) : nullptr);
                }
                ShaderKeywordMask keywords = material->GetShaderKeywords();
                // Switched off first, then on again if any of the four layers has a normal map.
                // One such layer enables it for the whole pass, and removing the last one turns it
                // off.
                keywords.Disable(NormalMapKeyword());
                for (int j = 0; j < 4; ++j)
                {
                    // Layers are numbered across passes: pass 1, slot 2 is layer 6. With five
                    // layers, pass 1 uses slot 0 for layer 4 and clears slots 1 to 3.
                    const size_t s = size_t(p) * 4 + size_t(j);
                    if (s < splats.m_Splats.size())
                    {
                        const SplatPrototype& splat = splats.m_Splats[s];
                        Texture2D* texture = ResolveSplatTexture(splat.texture);
                        if (material->HasProperty(names.splat[j].Get()))
                        {
                            // The number of tiles that fit across the terrain. Width 500 with tile
                            // size 10 gives 50, and a tile offset of 5 then becomes 50 * 5 / 500 =
                            // 0.5, half a tile. The terrain's z pairs with the tile's y.
                            const Vector2f scale(size.x / splat.tileSize.x, size.z / splat.tileSize.y);
                            material->SetTexture(names.splat[j].Get(), texture);
                            material->SetTextureScale(names.splat[j].Get(), scale);
                            material->SetTextureOffset(
                                names.splat[j].Get(),
                                Vector2f(scale.x * splat.tileOffset.x / size.x, scale.y * splat.tileOffset.y / size.z));
                        }
                        if (material->HasProperty(names.normal[j].Get()))
                        {
                            Texture2D* normalMap = ResolveSplatTexture(splat.normalMap);
                            material->SetTexture(names.normal[j].Get(), normalMap);
                            if (normalMap != nullptr)
                            {
                                keywords.Enable(NormalMapKeyword());
                            }
                        }
                        if (material->HasProperty(names.specular[j].Get()))
                        {
                            // One vector carries both values: x, y and z are the specular colour,
                            // w is the metallic value used below.
                            material->SetColor(names.specular[j].Get(),
                                               ColorRGBAf(splat.specularMetallic.x, splat.specularMetallic.y,
                                                          splat.specularMetallic.z, 0.0f));
                        }
                        if (material->HasProperty(names.metallic[j].Get()))
                        {
                            material->SetFloat(names.metallic[j].Get(), splat.specularMetallic.w);
                        }
                        if (material->HasProperty(names.smoothnessOf[j].Get()))
                        {
                            // A texture with an alpha channel gets 1.0 in place of the layer's
                            // smoothness; a missing texture or one without alpha uses the layer's
                            // value.
                            material->SetFloat(names.smoothnessOf[j].Get(),
                                               texture != nullptr && HasAlpha(*texture) ? 1.0f : splat.smoothness);
                        }
                    }
                    else
                    {
                        // Materials are reused, so a slot may still hold a layer that has since
                        // been removed, or values copied from the template.
                        ClearTexture(*material, names.splat[j].Get());
                        ClearTexture(*material, names.normal[j].Get());
                        if (material->HasProperty(names.specular[j].Get()))
                        {
                            material->SetColor(names.specular[j].Get(), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
                        }
                        if (material->HasProperty(names.metallic[j].Get()))
                        {
                            material->SetFloat(names.metallic[j].Get(), 0.0f);
                        }
                    }
                }
                // Written back once after the loop, because the changes above were made to a local
                // copy of the mask.
                material->SetShaderKeywords(keywords);
            }
        }
        if (noTemplate)
        {
            ApplyLegacySpecular(*material);
        }
    }
}

// Expects the pass materials to be up to date. Without terrain data or a basemap shader there is
// no basemap material at all, unlike the passes, where one is kept.
void SplatMaterials::UpdateBasemapMaterial(TerrainData* data, Material* changedTemplate, bool noTemplate)
{
    if (m_Shaders[kBasemapShader] == nullptr || data == nullptr)
    {
        DeleteObjectNow(m_BasemapMaterial);
        m_BasemapMaterial = nullptr;
        return;
    }
    if (m_BasemapMaterial == nullptr)
    {
        m_BasemapMaterial = NewMaterial(m_Shaders[kBasemapShader]);
        if (m_BasemapMaterial == nullptr)
        {
            return;
        }
    }
    const SplatPropertyNames& names = Names();
    // The second basemap texture goes to the metallic slot if any pass has a metallic property,
    // otherwise to the specular slot.
    const FastPropertyName second =
        AnyPassHas(names.metallic[0].Get().index) ? names.metallicTex.Get() : names.specularTex.Get();
    if (changedTemplate != nullptr)
    {
        Material::CopyPropertiesFromMaterial(*m_BasemapMaterial, *changedTemplate);
        VorlaPropertySheet::TexEnvMap& slots = m_BasemapMaterial->GetWritableSavedProperties().m_TexEnvs;
        // After the copy, the saved properties may lack these two slots. try_emplace adds an empty
        // entry only where none exists and leaves copied ones alone.
        slots.try_emplace(names.mainTex.Get());
        slots.try_emplace(second);
        m_BasemapMaterial->SetShaderKeywordsFromString(changedTemplate->GetShaderKeywordsString().c_str());
    }
    SplatDatabase& splats = data->GetSplatDatabase();
    m_BasemapMaterial->SetTexture(names.mainTex.Get(), splats.GetBasemap());
    m_BasemapMaterial->SetTexture(second, splats.GetMetallicBasemap());
    if (noTemplate)
    {
        ApplyLegacySpecular(*m_BasemapMaterial);
    }
}

void SplatMaterials::ApplyLegacySpecular(Material& material) const
{
    const SplatPropertyNames& names = Names();
    if (material.HasProperty(names.specColor.Get()))
    {
        // Bytes are scaled to the 0 to 1 range, so 255 becomes 1.0 and 51 becomes 0.2.
        material.SetColor(names.specColor.Get(), ColorRGBAf(m_LegacySpecular.r / 255.0f, m_LegacySpecular.g / 255.0f,
                                                            m_LegacySpecular.b / 255.0f, m_LegacySpecular.a / 255.0f));
    }
    if (material.HasProperty(names.shininess.Get()))
    {
        material.SetFloat(names.shininess.Get(), m_LegacyShininess);
    }
}

// Appends in pass order without clearing the vector, stopping at the first empty slot. The
// pointers remain owned by this object, and a later update or cleanup can delete them, so callers
// should not hold on to them.
void SplatMaterials::GetSplatMaterials(std::vector<Material*>& materials) const
{
    for (Material* material : m_Materials)
    {
        if (material == nullptr)
        {
            break;
        }
        materials.push_back(material);
    }
}

// Leaves every slot null, so it can be followed by UpdateMaterials, which creates the materials
// anew. The shaders in m_Shaders are left as they are.
void SplatMaterials::Cleanup()
{
    for (Material*& material : m_Materials)
    {
        DeleteObjectNow(material);
        material = nullptr;
    }
    DeleteObjectNow(m_BasemapMaterial);
    m_BasemapMaterial = nullptr;
    m_TemplateHash = -1;
}
