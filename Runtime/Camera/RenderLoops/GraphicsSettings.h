#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstdint>
#include <vector>

class Material;

VORLA_PPTR_TYPE_STRING(ShaderVariantCollection, "ShaderVariantCollection")

// The shader one of the deferred paths draws its lights with. The mode is stored for the tools and
// never read at run time.
struct BuiltinShaderSettings
{
    PPtr<Shader> shader;
    int32_t mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mode, "m_Mode");
        transfer.Transfer(shader, "m_Shader");
    }
};

// The project's shaders of the two deferred paths, the shaders every build keeps and the variant
// collections warmed up at start (manager slot 6).
class GraphicsSettings final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 30;

    explicit GraphicsSettings(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Both modes back to 1; the shader references stay.
    void ResetWithContext() override;

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const BuiltinShaderSettings& GetDeferredShaderSettings() const { return m_Deferred; }

    const BuiltinShaderSettings& GetLegacyDeferredShaderSettings() const { return m_LegacyDeferred; }

    BuiltinShaderSettings& GetDeferredShaderSettingsForEditing() { return m_Deferred; }

    BuiltinShaderSettings& GetLegacyDeferredShaderSettingsForEditing() { return m_LegacyDeferred; }

    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }

    std::vector<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() { return m_PreloadedShaders; }

    // Warms up every preloaded collection that resolves (loading it when needed), in list order.
    void WarmUpPreloadedShaders();

protected:
    ~GraphicsSettings() override = default;

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_LegacyDeferred;
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
};

// Null while the manager does not exist.
GraphicsSettings* GetGraphicsSettingsPtr();
GraphicsSettings& GetGraphicsSettings();

// Keeps `slot` (a material the calling path owns) drawing with the setting's shader: made on first
// use, given the new shader when the setting changed. Without a shader the slot is left alone; a
// shader whose active subshader has fewer than `minimumPassCount` passes is refused with an error
// naming it, and the slot keeps its previous material.
void PrepareCustomRenderPathMaterial(const BuiltinShaderSettings& setting, Material*& slot, int32_t minimumPassCount);

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    transfer.DeclareVersion(3);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
}
