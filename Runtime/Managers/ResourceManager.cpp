/*
 * Finds assets by path and loads the objects an asset depends on. Both tables are vectors read by
 * binary search, so they must stay sorted: adding a path inserts at its place, while setting the
 * dependencies or transferring data sorts afterwards. Loading is left to the caller's callbacks;
 * the code here walks the dependency graph and decides the order.
 */
#include "Runtime/Managers/ResourceManager.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <set>

namespace
{
const bool g_ResourceManagerProvided = []
{
    RegisterClassImplementation(ResourceManager::kClassID,
                                ClassImplementation{&ProduceObject<ResourceManager>, int32_t(sizeof(ResourceManager)),
                                                    nullptr, nullptr, nullptr});
    return true;
}();

std::string_view View(const EngineString& text)
{
    return std::string_view(text.data(), text.size());
}

// Compares the path only, byte by byte, so one path may have several entries and the reference
// plays no part in the order.
bool KeyLess(const ResourcePathEntry& a, const ResourcePathEntry& b)
{
    return View(a.first) < View(b.first);
}

// One pass over the graph: only scripts, or everything.
void Visit(int64_t id, bool scriptsOnly, const ResourceManager::DependencyLoader& loader, std::set<int64_t>& visited,
           const std::function<const ResourceManagerDependency*(int64_t)>& find)
{
    if (visited.count(id) != 0)
    {
        return;
    }
    const ResourceManagerDependency* entry = find(id);
    // An object without an entry is a leaf: the caller's loop has already offered it for loading,
    // and there is nothing below it to follow.
    if (entry == nullptr)
    {
        return;
    }
    // Marked before descending, so a cycle such as 1 -> 2 -> 1 ends at the second visit to 1.
    visited.insert(id);
    for (const ObjectReference& dependency : entry->dependencies)
    {
        if (!scriptsOnly ||
            (loader.classOf && loader.classOf(dependency.pathID) == ResourceManager::kMonoScriptClassID))
        {
            if (loader.load)
            {
                loader.load(dependency.pathID);
            }
        }
        // Descends even when the dependency was not loaded, so the script pass also reaches
        // scripts that lie behind other objects.
        Visit(dependency.pathID, scriptsOnly, loader, visited, find);
    }
}
} // namespace

ResourceManager::ResourceManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
{
}

std::span<const ResourcePathEntry> ResourceManager::GetPathRange(std::string_view path) const
{
    const EngineString lowered = EngineString(path.data(), path.size()).ToLower();
    const ResourcePathEntry key{lowered, {}};
    auto range = std::equal_range(m_Container.begin(), m_Container.end(), key, &KeyLess);
    return std::span<const ResourcePathEntry>(m_Container.data() + (range.first - m_Container.begin()),
                                              size_t(range.second - range.first));
}

void ResourceManager::AddPath(std::string_view path, int64_t id)
{
    AddPath(path, 0, id);
}

void ResourceManager::AddPath(std::string_view path, int32_t fileID, int64_t pathID)
{
    ResourcePathEntry entry{EngineString(path.data(), path.size()), {}};
    entry.second.fileID = fileID;
    entry.second.pathID = pathID;
    // The upper bound puts a repeated path behind its equals; the container must already be sorted
    // here.
    auto at = std::upper_bound(m_Container.begin(), m_Container.end(), entry, &KeyLess);
    m_Container.insert(at, std::move(entry));
}

void ResourceManager::SetDependentAssets(std::vector<ResourceManagerDependency> assets)
{
    m_DependentAssets = std::move(assets);
    SortDependentAssets();
}

void ResourceManager::SortContainer()
{
    std::stable_sort(m_Container.begin(), m_Container.end(), &KeyLess);
}

void ResourceManager::SortDependentAssets()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManagerDependency& a, const ResourceManagerDependency& b)
                     { return a.object.pathID < b.object.pathID; });
}

// Matches on pathID alone and returns null if no entry has it. The pointer goes into the vector
// and is valid only until that changes.
const ResourceManagerDependency* ResourceManager::FindDependency(int64_t id) const
{
    auto found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), id,
                         [](const ResourceManagerDependency& entry, int64_t key) { return entry.object.pathID < key; });
    return found != m_DependentAssets.end() && found->object.pathID == id ? &*found : nullptr;
}

// With 10 -> 20 -> 30, where only 30 is a script, the first pass loads 30 and the second loads 20,
// then 30 again.
void ResourceManager::PreloadDependencies(int64_t id, const DependencyLoader& loader) const
{
    const auto find = [this](int64_t key)
    {
        return FindDependency(key);
    };
    std::set<int64_t> visited;
    Visit(id, true, loader, visited, find);
    // Without this the second pass would stop at the root, which the first has already marked.
    visited.clear();
    Visit(id, false, loader, visited, find);
}

ResourceManager* GetResourceManager()
{
    return dynamic_cast<ResourceManager*>(GetManagerBySlot(kResourceManagerSlot));
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(ResourceManager, "ResourceManager")
