#pragma once

// A set of records keyed by their first 16 bytes, sorted when a read needs order, with a content
// hash kept until the next change. Keys order as two unsigned 64-bit words, the first 8 bytes first.
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Hash128.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

template <class T>
class HashedSortedArray
{
    static_assert(sizeof(T) >= sizeof(Hash128), "a record begins with its 16-byte key");
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

public:
    HashedSortedArray()
        : m_Elements(kMemGI)
    {
    }

    static Hash128 KeyOf(const T& record)
    {
        Hash128 key;
        std::memcpy(key.hashData.bytes, &record, sizeof(Hash128));
        return key;
    }

    // Appends; a record whose key is already present is dropped at the next sort.
    void Add(const T& record)
    {
        m_Elements.push_back(record);
        MarkChanged();
    }

    // Moves the last record into the erased one's place. False when the key is absent.
    bool Erase(const Hash128& key)
    {
        T* found = FindRecord(key);
        if (found == nullptr)
        {
            return false;
        }
        *found = m_Elements.back();
        m_Elements.resize_uninitialized(m_Elements.size() - 1);
        MarkChanged();
        return true;
    }

    const T* Find(const Hash128& key) { return FindRecord(key); }

    bool Contains(const Hash128& key) { return FindRecord(key) != nullptr; }

    // The records in key order, one per key.
    const dynamic_array<T>& Sorted()
    {
        Sort();
        return m_Elements;
    }

    const T* begin() { return Sorted().begin(); }

    const T* end() { return Sorted().end(); }

    size_t size()
    {
        Sort();
        return m_Elements.size();
    }

    bool empty() const { return m_Elements.empty(); }

    // SpookyHash over each key in order, the running pair as seeds; (0, 0) when empty.
    const Hash128& GetHash()
    {
        if (m_HashStale)
        {
            Sort();
            Hash128 hash;
            for (const T& record : m_Elements)
            {
                SpookyHashInto(&record, sizeof(Hash128), hash);
            }
            m_Hash = hash;
            m_HashStale = false;
        }
        return m_Hash;
    }

    // Appends every record of the range as they are (commit of one set into another).
    void Append(const T* first, const T* last)
    {
        for (; first != last; ++first)
        {
            m_Elements.push_back(*first);
        }
        MarkChanged();
    }

    // Empties the array and frees its memory.
    void Clear()
    {
        m_Elements.clear();
        MarkChanged();
    }

    bool NeedsSort() const { return m_NeedsSort; }

    bool IsHashStale() const { return m_HashStale; }

    // The records as stored, unsorted.
    const dynamic_array<T>& Elements() const { return m_Elements; }

private:
    static bool KeyLess(const T& a, const T& b) { return KeyOf(a) < KeyOf(b); }

    void MarkChanged()
    {
        m_NeedsSort = true;
        m_HashStale = true;
    }

    void Sort()
    {
        if (!m_NeedsSort)
        {
            return;
        }
        std::stable_sort(m_Elements.begin(), m_Elements.end(), KeyLess);
        T* last = std::unique(m_Elements.begin(), m_Elements.end(),
                              [](const T& a, const T& b) { return KeyOf(a) == KeyOf(b); });
        m_Elements.resize_uninitialized(size_t(last - m_Elements.begin()));
        m_NeedsSort = false;
    }

    T* FindRecord(const Hash128& key)
    {
        Sort();
        T* found = std::lower_bound(m_Elements.begin(), m_Elements.end(), key,
                                    [](const T& record, const Hash128& k) { return KeyOf(record) < k; });
        return found != m_Elements.end() && KeyOf(*found) == key ? found : nullptr;
    }

    dynamic_array<T> m_Elements;
    bool m_NeedsSort = false;
    Hash128 m_Hash;
    bool m_HashStale = false;
};

// What a diff found: the wanted records whose key was not added, and the added records whose key
// is no longer wanted, each in key order.
template <class Added, class Wanted>
struct DiffResult
{
    DiffResult()
        : additions(kMemGI)
        , removals(kMemGI)
    {
    }

    dynamic_array<Wanted> additions;
    dynamic_array<Added> removals;
};

// Fills `result` (emptied first) and answers additions plus removals; equal content hashes answer 0
// without walking either array.
template <class Added, class Wanted>
size_t DiffSortedArrays(HashedSortedArray<Added>& added, HashedSortedArray<Wanted>& wanted,
                        DiffResult<Added, Wanted>& result)
{
    result.additions.clear();
    result.removals.clear();
    if (added.GetHash() == wanted.GetHash())
    {
        return 0;
    }
    const dynamic_array<Added>& have = added.Sorted();
    const dynamic_array<Wanted>& want = wanted.Sorted();
    size_t a = 0;
    size_t w = 0;
    while (a < have.size() && w < want.size())
    {
        const Hash128 haveKey = HashedSortedArray<Added>::KeyOf(have[a]);
        const Hash128 wantKey = HashedSortedArray<Wanted>::KeyOf(want[w]);
        if (haveKey == wantKey)
        {
            ++a;
            ++w;
        }
        else if (wantKey < haveKey)
        {
            result.additions.push_back(want[w++]);
        }
        else
        {
            result.removals.push_back(have[a++]);
        }
    }
    for (; w < want.size(); ++w)
    {
        result.additions.push_back(want[w]);
    }
    for (; a < have.size(); ++a)
    {
        result.removals.push_back(have[a]);
    }
    return result.additions.size() + result.removals.size();
}
