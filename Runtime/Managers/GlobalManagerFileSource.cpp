/*
 * Lists the managers stored in a serialized file and fetches their objects through a replaceable
 * source. The path forms of the start-up loaders go through ListGlobalManagersInFile, which asks
 * the current source for pairs, sorts them by class id and hands them to the list forms. Objects
 * are fetched later, one id at a time, by LoadObject. The source set at that moment answers, so it
 * should stay the same between listing and loading.
 */
#include "Runtime/Managers/GlobalManagerFileSource.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

namespace
{
PersistentManagerFileSource g_PersistentSource;
// Not owned: a source set here must outlive its use. Null selects g_PersistentSource.
GlobalManagerFileSource* g_Source = nullptr;

// Unlocks on every path out of the listing.
class PersistentManagerLock
{
public:
    explicit PersistentManagerLock(PersistentManager& manager)
        : m_Manager(manager)
    {
        m_Manager.Lock();
    }

    ~PersistentManagerLock() { m_Manager.Unlock(); }

    PersistentManagerLock(const PersistentManagerLock&) = delete;
    PersistentManagerLock& operator=(const PersistentManagerLock&) = delete;

private:
    PersistentManager& m_Manager;
};
} // namespace

void PersistentManagerFileSource::ListGlobalManagers(const char* path, std::vector<ListedManager>& out)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
    {
        return;
    }
    // Held until return, so the object list and the instance ids looked up for it come from one
    // locked span.
    PersistentManagerLock lock(*manager);
    dynamic_array<int64_t> localIDs;
    dynamic_array<int32_t> classIDs;
    manager->ListObjectsInFile(path, localIDs, classIDs);
    // The two arrays run in parallel, entry i of both describing one object; the shorter one
    // bounds the loop.
    for (size_t i = 0; i < localIDs.size() && i < classIDs.size(); ++i)
    {
        if (ClassDerivesFrom(classIDs[i], GlobalGameManager::kClassID))
        {
            out.push_back(ListedManager{classIDs[i], manager->GetInstanceIDForPathAndLocalID(path, localIDs[i])});
        }
    }
}

Object* PersistentManagerFileSource::LoadObject(InstanceID id)
{
    return DereferenceInstanceID(id);
}

void SetGlobalManagerFileSource(GlobalManagerFileSource* source)
{
    g_Source = source;
}

GlobalManagerFileSource& GetGlobalManagerFileSource()
{
    return g_Source != nullptr ? *g_Source : g_PersistentSource;
}

std::vector<ListedManager> ListGlobalManagersInFile(const char* path)
{
    std::vector<ListedManager> listed;
    GetGlobalManagerFileSource().ListGlobalManagers(path, listed);
    // Stable, so that of two stored copies of a class the first in file order is the one found.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ListedManager& a, const ListedManager& b) { return a.classID < b.classID; });
    return listed;
}

EngineString PreloadGlobalManagers(const char* path)
{
    return PreloadGlobalManagers(ListGlobalManagersInFile(path));
}

EngineString PlayerLoadGlobalManagers(const char* path)
{
    return PlayerLoadGlobalManagers(ListGlobalManagersInFile(path));
}
