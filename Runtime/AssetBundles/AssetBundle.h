#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/SharedString.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class LoadAssetBundleOperation;
class WebStream;

// One asset of a bundle: the object stored under a path and the run of the preload table that must
// be loaded before it. A size of 0 or less is no run.
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// The index object of a loaded bundle: asset paths to stored objects and their preload runs, the
// main asset, the bundles this one depends on and whether it carries scenes. Destroying it lets go
// of the web stream it was extracted from. Every preload run lies inside the preload table: a read
// whose runs reach outside it reports, empties those runs and marks the bundle as damaged, which the
// extraction refuses.
class AssetBundle final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 142;
    static constexpr int32_t kSerializedVersion = 3;

    using Container = std::multimap<EngineString, AssetInfo>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    explicit AssetBundle(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // The unused-asset collection does not follow a bundle's references.
    bool ClassQueryA() const override { return true; }

    void AfterLoad(int32_t) override {}

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Name resolution: lower-cased, "\" read as "/"; a name without "/" matches the last path
    // component of a key (without extension when the name has none), the first key in order winning.
    Range GetPathRange(const EngineString& name) const;
    Range GetAllRange() const;

    Object* LoadAsset(const EngineString& name, ScriptingClassPtr type);
    void LoadAssetWithSubAssets(const EngineString& name, ScriptingClassPtr type, std::vector<Object*>& out);
    // The caller owns the one reference of the result; it is done at once when nothing needs reading.
    LoadAssetBundleOperation* LoadAssetAsync(const EngineString& name);
    void CollectLoadPreloadIDs(const EngineString& name, bool all, dynamic_array<InstanceID>& ids);
    void LoadPreloadRun(const AssetInfo& info, bool scriptsOnly);
    // Appends the runs of every entry whose asset is the id; true when one matched.
    bool FindPreloadOfAsset(InstanceID id, dynamic_array<InstanceID>& out) const;
    // For a scene bundle, each key's last component without extension, in container order.
    void GetSceneNames(std::vector<EngineString>& names) const;

    // The source stream takes one reference; the previous one is released.
    void SetSourceStream(WebStream* stream);

    WebStream* GetSourceStream() const { return m_SourceStream; }

    // A preload run of the stored data reached outside the preload table.
    bool HasDamagedRuns() const { return m_DamagedRuns; }

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    SharedString m_AssetBundleName;
    std::vector<SharedString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

protected:
    ~AssetBundle() override;

private:
    // After a read: every run must lie inside the table; the ones that do not are emptied.
    void CheckPreloadRuns();
    void AppendRun(const AssetInfo& info, dynamic_array<InstanceID>& ids) const;

    WebStream* m_SourceStream = nullptr;
    bool m_DamagedRuns = false;
};

// True when the run lies inside a table of `tableSize` references (no run counts as inside).
bool IsPreloadRunInside(int32_t preloadIndex, int32_t preloadSize, size_t tableSize);
