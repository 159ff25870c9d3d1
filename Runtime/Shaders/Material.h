#pragma once

// The material asset: one shader with a set of property values and keywords. It keeps the saved
// values (serialized, surviving a change of shader) and a property sheet built from the shader's
// declared properties, which is what drawing reads. The sheet is built lazily and rebuilt when
// the shader changes, after load and on reset; single property changes write both copies.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VorlaPropertySheet.h"

#include <cstdint>
#include <string>

class Texture;
struct Matrix4x4f;
struct ShaderChannelBindings;

namespace Prismark
{
class PropertySheet;
} // namespace Prismark

class Material : public NamedObject
{
public:
    static constexpr int32_t kClassID = 21;
    static constexpr int32_t kProceduralMaterialClassID = 185;
    static constexpr int32_t kDefaultLightmapFlags = 5;

    explicit Material(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    void Reset() override;
    void CleanupBeforeDelete() override;
    int64_t GetExtraMemorySize() const override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Creation and copying.
    static Material* NewMaterial(int32_t mode, MemLabelIdentifier label);
    static Material* CreateWithShader(Shader* shader, HideFlags hideFlags);
    static Material* CreateWithMaterial(Material* source, HideFlags hideFlags);
    // The per-renderer copy: the material itself when it already belongs to the renderer.
    static Material* GetInstantiatedMaterial(Material* material, Object* renderer, int32_t quiet);
    static void CopyPropertiesFromMaterial(Material& destination, Material& source);
    static Material* GetDefaultMaterial();
    static Material* GetDefaultStandardMaterial();

    // How a procedural material (class 185) clones itself; set by its module. Until then it is
    // copied as a plain material.
    using ProceduralCloneHook = Material* (*)(Material& source);
    static void SetProceduralCloneHook(ProceduralCloneHook hook);

    // Shader, queue and tags.
    void SetShader(Shader* shader);
    // The resolved shader, or the error shader.
    Shader* GetShader() const;

    int32_t GetShaderPPtr() const { return m_Shader.GetInstanceID(); }

    // False once the material's own shader is gone (unloaded or destroyed) and it would draw with the
    // error shader: a material kept across such an unload is made again from the shader found now.
    bool HasShaderLoaded() const { return ResolveShader() != nullptr; }

    int32_t GetEffectiveRenderQueue() const;

    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }

    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }

    int32_t GetPassCount() const;
    std::string GetTag(const char* tagName, bool usedSubShaderOnly, const char* defaultValue) const;

    // Property access.
    void SetFloat(FastPropertyName name, float value);
    float GetFloat(FastPropertyName name);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(FastPropertyName name, int component, float value);
    ColorRGBAf GetColor(FastPropertyName name);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& matrix);
    void SetTexture(FastPropertyName name, Texture* texture);
    Texture* GetTexture(FastPropertyName name);
    void SetTextureOffset(FastPropertyName name, const Vector2f& offset);
    void SetTextureScale(FastPropertyName name, const Vector2f& scale);
    // Component 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value);
    Vector2f GetTextureScale(FastPropertyName name);
    void SetComputeBuffer(FastPropertyName name, uint64_t bufferHandle);
    bool HasProperty(FastPropertyName name);

    // Keywords.
    void SetShaderKeywords(const ShaderKeywordMask& keywords);
    void SetShaderKeywordsFromString(const char* text);
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);

    const ShaderKeywordMask& GetShaderKeywords() const { return m_ShaderKeywordSet; }

    const EngineString& GetShaderKeywordsString() const { return m_ShaderKeywords; }

    // Drawing. The keyword state is merged with the material's keywords for the call and restored
    // on every exit. None for a pass that draws nothing itself.
    const ShaderChannelBindings* SetPass(int32_t passIndex, ShaderKeywordState& keywordState,
                                         int32_t subShaderIndex = 0);
    const ShaderChannelBindings* SetPassWithShader(int32_t passIndex, Shader* shader, ShaderKeywordState& keywordState,
                                                   int32_t subShaderIndex = 0);
    // None without touching the device when the subshader has no shadow-caster pass.
    const ShaderChannelBindings* SetShadowCasterPass(int32_t subShaderIndex, ShaderKeywordState& keywordState);
    const ShaderChannelBindings* SetShadowCasterPassWithShader(Shader* shader, ShaderKeywordState& keywordState,
                                                               int32_t subShaderIndex);

    // Standard CRC-32 over the saved content only.
    uint32_t ComputeHash() const;

    // The sheet and its hashes.
    void RebuildPropertySheet();
    void UpdateStateHashes();
    void UpdateHashesOnPropertyChange(FastPropertyName name);
    // Releases the sheet; the next use rebuilds it.
    void ClearPropertySheet();

    // The built sheet, or none.
    const Prismark::PropertySheet* GetPropertySheet() const { return m_Properties; }

    // Builds the sheet when missing; none while the shader has no runtime shader.
    const Prismark::PropertySheet* GetOrBuildProperties();

    const VorlaPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    // The stored float of the name, whatever the shader declares; false when none is stored.
    bool GetSavedFloat(FastPropertyName name, float& value) const;

    VorlaPropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }

    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }

    uint32_t GetStateKeyHash() const { return m_StateKeyHash; }

    bool IsStateDirty() const { return m_StateDirty; }

    void SetStateDirty() { m_StateDirty = true; }

    int32_t GetOwnerRenderer() const { return m_OwnerRenderer; }

    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }

    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }

protected:
    ~Material() override;

private:
    void ReleaseSheet();
    void BuildIfMissing();
    // The resolved shader without the error-shader substitution.
    Shader* ResolveShader() const;
    void KeywordsChanged();

    PPtr<Shader> m_Shader;
    Prismark::PropertySheet* m_Properties = nullptr;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    VorlaPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;
    ShaderKeywordMask m_ShaderKeywordSet;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKeyHash = 0;
    uint32_t m_LightmapFlags = kDefaultLightmapFlags;
    bool m_StateDirty = false;
};

VORLA_PPTR_TYPE_STRING(Material, "Material")

// True unless that pass of the active subshader of the material's shader (the error shader when it
// has none) needs soft vegetation and the quality level has it off (Prismark::IsSoftVegetationAllowed). A pass out of
// range passes.
bool PassRequirementsMet(int32_t passIndex, const Material& material);
