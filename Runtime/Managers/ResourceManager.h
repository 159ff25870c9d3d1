#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Managers/PlayerSettings.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

struct ResourcePathEntry
{
    EngineString first;
    ObjectReference second;

    static const char* GetTypeString() { return "pair"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Align();
        transfer.Transfer(second, "second");
    }
};

struct ResourceManagerDependency
{
    ObjectReference object;
    std::vector<ObjectReference> dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(object, "m_Object");
        transfer.Transfer(dependencies, "m_Dependencies");
    }
};

// Asset paths that scripts load at run time, with the objects each asset needs. References are
// held by their local id (pathID) until the reference transfers map them to instance ids.
class ResourceManager final : public GlobalGameManager
{
public:
    static constexpr int32_t kClassID = 147;
    static constexpr int32_t kMonoScriptClassID = 115;

    explicit ResourceManager(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    bool ClassQueryA() const override { return true; }

    VORLA_DECLARE_MANAGER_TRANSFERS

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Entries stored under the path with A to Z lowered, in insertion order; keys are compared as
    // stored, so only lower-case keys are found.
    std::span<const ResourcePathEntry> GetPathRange(std::string_view path) const;

    // How dependencies are loaded: `classOf` answers the stored class id of an object, `load`
    // loads it.
    struct DependencyLoader
    {
        std::function<int32_t(int64_t id)> classOf;
        std::function<void(int64_t id)> load;
    };

    // Loads everything the asset depends on, directly or through other listed assets: first the
    // scripts among them, then all. The asset itself is not loaded.
    void PreloadDependencies(int64_t id, const DependencyLoader& loader) const;

    // Insertion keeps equal keys in insertion order.
    void AddPath(std::string_view path, int64_t id);
    // The same for an object of another file: `fileID` indexes the external files of the file this
    // manager is stored in.
    void AddPath(std::string_view path, int32_t fileID, int64_t pathID);
    void SetDependentAssets(std::vector<ResourceManagerDependency> assets);

    const std::vector<ResourcePathEntry>& GetContainer() const { return m_Container; }

protected:
    ~ResourceManager() override = default;

private:
    void SortContainer();
    void SortDependentAssets();
    const ResourceManagerDependency* FindDependency(int64_t id) const;

    std::vector<ResourcePathEntry> m_Container;
    std::vector<ResourceManagerDependency> m_DependentAssets;
};

ResourceManager* GetResourceManager();

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    TransferMapField(transfer, m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // Look-ups search both; a stored file out of order must not break them.
    SortContainer();
    SortDependentAssets();
}
