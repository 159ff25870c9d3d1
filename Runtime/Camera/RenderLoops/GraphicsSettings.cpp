/*
 * Holds the project's shader choices as a manager and feeds them to shader warm-up and to the
 * materials of custom render paths. A static initialiser registers the class; its start hook then
 * gives ShaderVariantCollection a callback that lists the preloaded collections, and its clean-up
 * hook takes the callback away. The callback looks the manager up each time it runs, so it needs
 * no stored pointer. PrepareCustomRenderPathMaterial stands apart from the manager and works on
 * the setting and material slot its caller passes.
 */
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"

#include <cassert>

namespace
{
constexpr HideFlags kCustomRenderPathMaterialHideFlags = 61;

// Gives the ids in list order, unset entries included, and an empty list while the manager does
// not exist.
std::vector<int32_t> PreloadedCollectionIDs()
{
    std::vector<int32_t> ids;
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        for (const PPtr<ShaderVariantCollection>& entry : settings->GetPreloadedShaders())
        {
            ids.push_back(entry.GetInstanceID());
        }
    }
    return ids;
}

void InitializeGraphicsSettingsClass()
{
    // Graphics start-up warms the collections this manager lists.
    ShaderVariantCollection::SetPreloadedCollectionsSource(&PreloadedCollectionIDs);
}

void CleanupGraphicsSettingsClass()
{
    ShaderVariantCollection::SetPreloadedCollectionsSource(nullptr);
}

// The variable exists for its initialiser, which registers the class as the program's statics are
// set up; without it the class table would not know how to produce this manager.
const bool g_GraphicsSettingsProvided = []
{
    RegisterClassImplementation(GraphicsSettings::kClassID,
                                ClassImplementation{&ProduceObject<GraphicsSettings>, int32_t(sizeof(GraphicsSettings)),
                                                    &InitializeGraphicsSettingsClass, nullptr,
                                                    &CleanupGraphicsSettingsClass});
    return true;
}();
} // namespace

GraphicsSettings::GraphicsSettings(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

void GraphicsSettings::ResetWithContext()
{
    GlobalGameManager::ResetWithContext();
    m_Deferred.mode = 1;
    m_LegacyDeferred.mode = 1;
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    for (const PPtr<ShaderVariantCollection>& entry : m_PreloadedShaders)
    {
        // Entries that are unset, fail to resolve or turn out to be another class are skipped
        // silently, so one bad reference does not stop the rest.
        Object* object = entry.GetInstanceID() != 0 ? DereferenceInstanceID(entry.GetInstanceID()) : nullptr;
        if (auto* collection = dynamic_cast<ShaderVariantCollection*>(object))
        {
            collection->WarmUp();
        }
    }
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return dynamic_cast<GraphicsSettings*>(GetManagerBySlot(kGraphicsSettingsSlot));
}

GraphicsSettings& GetGraphicsSettings()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // The manager must exist here, and the assert is compiled out under NDEBUG. Code that may run
    // earlier should use GetGraphicsSettingsPtr and test for null.
    assert(settings != nullptr);
    return *settings;
}

void PrepareCustomRenderPathMaterial(const BuiltinShaderSettings& setting, Material*& slot, int32_t minimumPassCount)
{
    const int32_t shaderID = setting.shader.GetInstanceID();
    auto* shader = shaderID != 0 ? dynamic_cast<Shader*>(DereferenceInstanceID(shaderID)) : nullptr;
    if (shader == nullptr)
    {
        return;
    }
    const Prismark::RuntimeShader* runtime = shader->GetRuntimeShader();
    // The index is checked against both ends before GetSubShader uses it. A shader with no active
    // subshader is reported with the same error as one with too few passes.
    const bool hasSubShader =
        runtime != nullptr && runtime->usedSubShader >= 0 && runtime->usedSubShader < runtime->GetSubShaderCount();
    if (!hasSubShader || runtime->GetSubShader(runtime->usedSubShader).GetPassCount() < minimumPassCount)
    {
        ErrorStringObject(
            FormatString("This custom render path shader needs to have at least %i passes.", minimumPassCount).c_str(),
            shader->GetInstanceID());
        return;
    }
    if (slot == nullptr)
    {
        slot = Material::CreateWithShader(shader, kCustomRenderPathMaterialHideFlags);
    }
    else if (slot->GetShaderPPtr() != shader->GetInstanceID())
    {
        slot->SetShader(shader);
    }
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(GraphicsSettings, "GraphicsSettings")
