#pragma once

#include <cstdint>
#include <map>

class TypeTree;

// The type trees of engine classes by class id, which legacy curve binding reads to find fields
// by name; an entry is null until its tree is made. The cache lives from start-up to shut-down and
// owns the trees it holds.
class TypeTreeCache
{
public:
    using Map = std::map<int32_t, TypeTree*>;

    TypeTreeCache() = default;
    ~TypeTreeCache();
    TypeTreeCache(const TypeTreeCache&) = delete;
    TypeTreeCache& operator=(const TypeTreeCache&) = delete;

    // The class's entry, inserted null when absent.
    TypeTree*& FindOrInsert(int32_t classID) { return m_Trees[classID]; }

    Map::iterator Find(int32_t classID) { return m_Trees.find(classID); }

    Map::iterator End() { return m_Trees.end(); }

private:
    Map m_Trees;
};

// Null before start-up and after shut-down.
TypeTreeCache* GetTypeTreeCache();
