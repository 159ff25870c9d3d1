#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"

#include <cstdint>
#include <vector>

class Object;

// The engine's own resource files, resolved against the data folder at start-up.
inline constexpr const char* kDefaultResourcesPath = "Library/vorla default resources";
inline constexpr const char* kExtraResourcesPath = "Resources/vorla_builtin_extra";

// Gives the instance id of (file path, local id); without one the persistent manager answers.
using ResourceInstanceIDResolver = InstanceID (*)(const char* path, int64_t localID);

// The assets the engine fetches by file name and class, with their fixed local ids in the default
// resource file. Names are case-sensitive.
class BuiltinResourceManager
{
public:
    struct Entry
    {
        const char* name;
        int32_t classID;
        int64_t localID;
        InstanceID instanceID;
    };

    // Resolves the class by name and the instance id through the resolver, else the persistent
    // manager (0 without either).
    InstanceID RegisterResource(int64_t localID, const char* name, const char* className);
    // Sorts the entries by name, then class id, for the look-ups.
    void SortEntries();

    // 0 when no entry has exactly this name and class.
    InstanceID GetResourceInstanceID(int32_t classID, const char* name) const;
    // -1 when no entry has exactly this name and class.
    int64_t GetResourceLocalID(int32_t classID, const char* name) const;
    // The object, loaded when needed; none with the error "The resource <name> could not be
    // loaded from the resource file!" when it is unknown, unreadable or of an unrelated class.
    Object* GetResource(int32_t classID, const char* name) const;

    const std::vector<Entry>& GetEntries() const { return m_Entries; }

    bool IsInitialized() const { return m_Initialized; }

    void SetResolver(ResourceInstanceIDResolver resolver) { m_Resolver = resolver; }

    void MarkInitialized(bool initialized) { m_Initialized = initialized; }

    void Clear();

private:
    const Entry* Find(int32_t classID, const char* name) const;

    std::vector<Entry> m_Entries;
    ResourceInstanceIDResolver m_Resolver = nullptr;
    bool m_Initialized = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// Registers every engine resource once, sorts the table and marks it initialised. Needs the class
// registry; the resolver, when set before, gives the instance ids.
void InitializeBuiltinResources();
