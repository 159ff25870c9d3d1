#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Managers/ManagerTable.h"

#include <vector>

class Object;

// What loading the project managers from a serialized file asks of the persistent manager: the
// file's managers as (class id, instance id) pairs, and each manager's object by its id.
class GlobalManagerFileSource
{
public:
    virtual ~GlobalManagerFileSource() = default;

    // Appends one pair for every stored object of the file whose class derives from
    // GlobalGameManager, in any order; nothing for a file that cannot be opened.
    virtual void ListGlobalManagers(const char* path, std::vector<ListedManager>& out) = 0;
    // The object of a listed id: the loaded one, else read from its file; none when it cannot be.
    virtual Object* LoadObject(InstanceID id) = 0;
};

// The persistent manager's file table lists the file under its lock; objects are reached through
// the object model's dereference, which reads them through the persistent manager's hooks.
class PersistentManagerFileSource : public GlobalManagerFileSource
{
public:
    void ListGlobalManagers(const char* path, std::vector<ListedManager>& out) override;
    Object* LoadObject(InstanceID id) override;
};

// None restores the persistent manager's source.
void SetGlobalManagerFileSource(GlobalManagerFileSource* source);
GlobalManagerFileSource& GetGlobalManagerFileSource();

// The file's project managers, sorted by class id as the look-ups need.
std::vector<ListedManager> ListGlobalManagersInFile(const char* path);

// The start-up loaders over a file path ("mainData"): the file's managers are listed and sorted,
// then loaded as the list-taking forms do.
EngineString PreloadGlobalManagers(const char* path);
EngineString PlayerLoadGlobalManagers(const char* path);
