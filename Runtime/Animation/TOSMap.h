#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Serialize/StoredContainer.h"
#include "Runtime/Serialize/StoredPair.h"

#include <cstddef>
#include <cstdint>
#include <map>

// The path table beside an animation constant: a path hash (CRC-32 of the path text) to the path,
// ordered by the hash as an unsigned value. Stored as a "map" of ("first" "unsigned int",
// "second" "string") pairs in key order; a read clears the table and inserts every stored pair,
// so a repeated key keeps its first path.
class TOSMap
{
public:
    // One stored pair takes at least its key and its string's length.
    using StoredEntry = StoredPair<uint32_t, EngineString, 8>;

    static const char* GetTypeString() { return StoredMapTypeName(); }

    // Keeps the existing entry when the key is present; true when the entry was added.
    bool InsertUnique(uint32_t key, const EngineString& path);
    // Null when the key is absent.
    const EngineString* Find(uint32_t key) const;

    void Clear() { m_Entries.clear(); }

    size_t Size() const { return m_Entries.size(); }

    const std::map<uint32_t, EngineString>& Entries() const { return m_Entries; }

    template <class TransferT>
    void Transfer(TransferT& transfer);

    void Transfer_BinaryWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) { Transfer(transfer); }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) { Transfer(transfer); }

    // The "data" entry below the map's "Array": one pair.
    static void Transfer_TypeTreeEntry(TypeTreeTransfer& transfer);

private:
    void Fill(const std::vector<StoredEntry>& entries);

    std::map<uint32_t, EngineString> m_Entries;
};

template <class TransferT>
void TOSMap::Transfer(TransferT& transfer)
{
    StoredContainer<StoredEntry, StoredMapTypeName> stored;
    if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
    {
        stored.entries.reserve(m_Entries.size());
        for (const auto& [key, path] : m_Entries)
        {
            stored.entries.push_back(StoredEntry{key, path});
        }
        stored.Transfer(transfer);
    }
    else if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        transfer.BeginArrayField(CommonName::Array(), CommonName::Array(), nullptr, 0);
        Transfer_TypeTreeEntry(transfer);
        transfer.EndArrayField();
    }
    else if constexpr (kIsReadingTransfer<TransferT>)
    {
        stored.Transfer(transfer);
        Fill(stored.entries);
    }
}
