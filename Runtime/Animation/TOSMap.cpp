/*
 * Implements lookup, insertion and refilling over one ordered map, with every insertion going
 * through InsertUnique.
 */
#include "Runtime/Animation/TOSMap.h"

bool TOSMap::InsertUnique(uint32_t key, const EngineString& path)
{
    return m_Entries.emplace(key, path).second;
}

const EngineString* TOSMap::Find(uint32_t key) const
{
    const auto found = m_Entries.find(key);
    // The pointer leads into the map's node, so later inserts leave it valid but Clear or Fill
    // ends it.
    return found != m_Entries.end() ? &found->second : nullptr;
}

void TOSMap::Transfer_TypeTreeEntry(TypeTreeTransfer& transfer)
{
    StoredEntry entry;
    transfer.Transfer(entry, CommonName::Data());
}

void TOSMap::Fill(const std::vector<StoredEntry>& entries)
{
    m_Entries.clear();
    for (const StoredEntry& entry : entries)
    {
        InsertUnique(entry.first, entry.second);
    }
}
