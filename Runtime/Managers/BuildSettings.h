#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Serialize/StoredPair.h"

#include <cstdint>
#include <string_view>
#include <vector>

// A Hash128 field: its 16 bytes in memory order under "bytes[0]" to "bytes[15]".
struct SerializedHash128
{
    Hash128 hash{};

    static const char* GetTypeString() { return "Hash128"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        hash.Transfer(transfer);
    }
};

using ClassHashEntry = StoredPair<int32_t, SerializedHash128>;

using ScriptHashEntry = StoredPair<SerializedHash128, SerializedHash128>;

// The build's scene list with the file of each scene, its capabilities, the content's engine
// version and the layout hashes of classes and scripts at build time.
class BuildSettings final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 141;

    explicit BuildSettings(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Derives the scene file names (at least one scene) and the packed version.
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetLevelCount() const { return int32_t(m_LevelFileNames.size()); }

    // "mainData" for scene 0, "level%d" with index - 1 after it; empty out of range.
    EngineString GetLevelPathName(int32_t index) const;
    // The scene path without folder and extension; empty out of range.
    EngineString GetLevelName(int32_t index) const;
    // First scene whose name matches ignoring ASCII case; -1 when none does.
    int32_t GetLevelIndex(std::string_view name) const;

    // The zero hash when nothing is stored for the key.
    Hash128 GetClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& script) const;

    uint32_t GetPackedVersion() const { return m_PackedVersion; }

    bool GetUsesOnMouseEvents() const { return m_UsesOnMouseEvents; }

    bool GetEnableDynamicBatching() const { return m_EnableDynamicBatching; }

    bool GetHasShadows() const { return m_HasShadows; }

    bool GetHasSoftShadows() const { return m_HasSoftShadows; }

    bool GetHasLocalLightShadows() const { return m_HasLocalLightShadows; }

    bool GetIsDebugBuild() const { return m_IsDebugBuild; }

    std::vector<EngineString> levels;
    std::vector<EngineString> preloadedPlugins;
    EngineString version;
    // Both kept in ascending key order after every read.
    std::vector<ClassHashEntry> runtimeClassHashes;
    std::vector<ScriptHashEntry> scriptHashes;

protected:
    ~BuildSettings() override = default;

private:
    void SortHashTables();

    std::vector<EngineString> m_LevelFileNames;
    EngineString m_AuthToken;
    uint32_t m_PackedVersion = 0;
    bool m_HasShadows = true;
    bool m_HasSoftShadows = true;
    bool m_HasLocalLightShadows = true;
    bool m_EnableDynamicBatching = true;
    bool m_IsDebugBuild = true;
    bool m_UsesOnMouseEvents = true;
    bool m_HasClusterRendering = false;
};

BuildSettings* GetBuildSettings();
// The same manager through the table's second accessor.
BuildSettings* GetBuildSettingsPtr();

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    transfer.DeclareVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(m_HasShadows, "hasShadows");
    transfer.Transfer(m_HasSoftShadows, "hasSoftShadows");
    transfer.Transfer(m_HasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
    transfer.Transfer(m_UsesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(m_HasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    TransferMapField(transfer, runtimeClassHashes, "runtimeClassHashes");
    TransferMapField(transfer, scriptHashes, "scriptHashes");
    // Look-ups are binary searches; a file with keys out of order must not break them.
    SortHashTables();
}
