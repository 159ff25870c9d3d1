#pragma once

// A set of records keyed by their first 16 bytes, sorted when a read needs order, with a content
// hash kept until the next change. Keys order as two unsigned 64-bit words, the first 8 bytes first.
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Hash128.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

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
        NoteUnordered(m_Elements.size() - 1);
        MarkChanged();
    }

    // Moves the last record into the erased one's place. False when the key is absent. While the
    // array waits for a sort, the records that may stand out of order (appended, or moved into an
    // erased one's place) are searched one by one and the rest, still in order, by halves (every
    // record of the key goes), so a run of erases and adds costs no sort until order is needed.
    bool Erase(const Hash128& key)
    {
        if (!m_NeedsSort)
        {
            T* found = FindRecord(key);
            if (found == nullptr)
            {
                return false;
            }
            RemoveAt(size_t(found - m_Elements.begin()));
            MarkChanged();
            return true;
        }
        bool erased = false;
        if (!m_UnorderedKnown)
        {
            for (size_t i = 0; i < m_Elements.size();)
            {
                if (KeyOf(m_Elements[i]) == key)
                {
                    m_Elements[i] = m_Elements.back();
                    m_Elements.resize_uninitialized(m_Elements.size() - 1);
                    erased = true;
                }
                else
                {
                    ++i;
                }
            }
        }
        else
        {
            for (size_t i = 0; i < m_Unordered.size();)
            {
                if (KeyOf(m_Elements[m_Unordered[i]]) == key)
                {
                    RemoveAt(m_Unordered[i]);
                    erased = true;
                    i = 0;
                }
                else
                {
                    ++i;
                }
            }
            const size_t ordered = FindOrdered(key);
            if (ordered != m_Elements.size())
            {
                RemoveAt(ordered);
                erased = true;
            }
        }
        if (erased)
        {
            MarkChanged();
        }
        return erased;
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
            NoteUnordered(m_Elements.size() - 1);
        }
        MarkChanged();
    }

    // Empties the array and frees its memory.
    void Clear()
    {
        m_Elements.clear();
        m_Unordered.clear();
        m_UnorderedKnown = true;
        MarkChanged();
    }

    bool NeedsSort() const { return m_NeedsSort; }

    // Takes `hash` as the content hash, for an array just found to hold the same keys as one whose
    // hash it is (the hash depends on the keys alone).
    void AdoptHash(const Hash128& hash)
    {
        Sort();
        m_Hash = hash;
        m_HashStale = false;
    }

    bool IsHashStale() const { return m_HashStale; }

    // The records as stored, unsorted.
    const dynamic_array<T>& Elements() const { return m_Elements; }

private:
    static bool KeyLess(const T& a, const T& b) { return KeyOf(a) < KeyOf(b); }

    struct Misfit
    {
        T record;
        size_t index;
    };

    void MarkChanged()
    {
        m_NeedsSort = true;
        m_HashStale = true;
    }

    // Past this many positions out of order an erase scans the whole array instead.
    static constexpr size_t kUnorderedLimit = 64;

    // Position `at` may stand out of key order from now on.
    void NoteUnordered(size_t at)
    {
        if (!m_NeedsSort)
        {
            m_Unordered.clear();
            m_UnorderedKnown = true;
        }
        if (!m_UnorderedKnown || std::find(m_Unordered.begin(), m_Unordered.end(), at) != m_Unordered.end())
        {
            return;
        }
        if (m_Unordered.size() == kUnorderedLimit)
        {
            m_UnorderedKnown = false;
            return;
        }
        m_Unordered.push_back(at);
    }

    // Removes the record at `at`, the last record taking its place.
    void RemoveAt(size_t at)
    {
        const size_t last = m_Elements.size() - 1;
        const auto forget = [this](size_t position)
        {
            const auto found = std::find(m_Unordered.begin(), m_Unordered.end(), position);
            if (found != m_Unordered.end())
            {
                *found = m_Unordered.back();
                m_Unordered.pop_back();
            }
        };
        forget(last);
        if (at != last)
        {
            m_Elements[at] = m_Elements[last];
            if (!m_NeedsSort)
            {
                m_Unordered.clear();
                m_UnorderedKnown = true;
            }
            if (m_UnorderedKnown)
            {
                forget(at);
                m_Unordered.push_back(at);
            }
        }
        m_Elements.resize_uninitialized(last);
    }

    // The position of `key` among the positions known to be in order, else the array's size.
    size_t FindOrdered(const Hash128& key)
    {
        m_OrderedScratch.assign(m_Unordered.begin(), m_Unordered.end());
        std::sort(m_OrderedScratch.begin(), m_OrderedScratch.end());
        const size_t count = m_Elements.size();
        // The position of the rank-th ordered record: its rank plus the out-of-order positions before it.
        const auto positionOf = [this](size_t rank)
        {
            size_t position = rank;
            for (const size_t skipped : m_OrderedScratch)
            {
                if (skipped > position)
                {
                    break;
                }
                ++position;
            }
            return position;
        };
        size_t low = 0;
        size_t high = count - m_OrderedScratch.size();
        while (low < high)
        {
            const size_t middle = low + (high - low) / 2;
            if (KeyOf(m_Elements[positionOf(middle)]) < key)
            {
                low = middle + 1;
            }
            else
            {
                high = middle;
            }
        }
        if (low == count - m_OrderedScratch.size())
        {
            return count;
        }
        const size_t position = positionOf(low);
        return KeyOf(m_Elements[position]) == key ? position : count;
    }

    // After a change most records still stand in ascending order: those are kept in place, the
    // others (appended records, a last record moved into an erased one's place) are sorted apart
    // and merged in, so a sort costs one walk plus the sort of the few that moved. Of equal keys the
    // record nearer the front stays.
    void Sort()
    {
        if (!m_NeedsSort)
        {
            return;
        }
        const size_t count = m_Elements.size();
        m_KeptIndex.clear();
        m_Misfits.clear();
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const T record = m_Elements[i];
            const bool afterKept = kept == 0 || !KeyLess(record, m_Elements[kept - 1]);
            const bool beforeNext = i + 1 == count || !KeyLess(m_Elements[i + 1], record);
            if (afterKept && beforeNext)
            {
                m_Elements[kept++] = record;
                m_KeptIndex.push_back(i);
            }
            else
            {
                m_Misfits.push_back({record, i});
            }
        }
        if (!m_Misfits.empty())
        {
            std::sort(m_Misfits.begin(), m_Misfits.end(),
                      [](const Misfit& a, const Misfit& b)
                      { return KeyLess(a.record, b.record) || (!KeyLess(b.record, a.record) && a.index < b.index); });
            // From the back, so the kept records move only once; of equal keys the later one goes last.
            size_t from = kept;
            size_t misfit = m_Misfits.size();
            size_t to = count;
            while (misfit > 0)
            {
                const Misfit& next = m_Misfits[misfit - 1];
                const bool keptGoesLast =
                    from > 0 && (KeyLess(next.record, m_Elements[from - 1]) ||
                                 (!KeyLess(m_Elements[from - 1], next.record) && m_KeptIndex[from - 1] > next.index));
                m_Elements[--to] = keptGoesLast ? m_Elements[--from] : m_Misfits[--misfit].record;
            }
        }
        T* last = std::unique(m_Elements.begin(), m_Elements.end(),
                              [](const T& a, const T& b) { return KeyOf(a) == KeyOf(b); });
        m_Elements.resize_uninitialized(size_t(last - m_Elements.begin()));
        m_NeedsSort = false;
        m_Unordered.clear();
        m_UnorderedKnown = true;
    }

    T* FindRecord(const Hash128& key)
    {
        Sort();
        T* found = std::lower_bound(m_Elements.begin(), m_Elements.end(), key,
                                    [](const T& record, const Hash128& k) { return KeyOf(record) < k; });
        return found != m_Elements.end() && KeyOf(*found) == key ? found : nullptr;
    }

    dynamic_array<T> m_Elements;
    // Scratch of Sort, kept to spare its allocations.
    std::vector<size_t> m_KeptIndex;
    std::vector<Misfit> m_Misfits;
    // While a sort is pending: the positions that may stand out of key order (every other position
    // is in ascending order), unless more than kUnorderedLimit did, and the scratch of FindOrdered.
    std::vector<size_t> m_Unordered;
    bool m_UnorderedKnown = true;
    std::vector<size_t> m_OrderedScratch;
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

// True when both arrays hold the same keys. Where both content hashes are known that is one
// compare of them; otherwise a walk of both sorted arrays, which costs far less than hashing an
// array that changed (one rebuilt every frame would otherwise be hashed every frame). Arrays found
// equal share one hash from then on: the known one, or one computed once.
template <class A, class B>
bool HaveSameKeys(HashedSortedArray<A>& a, HashedSortedArray<B>& b)
{
    if (!a.IsHashStale() && !b.IsHashStale())
    {
        return a.GetHash() == b.GetHash();
    }
    const dynamic_array<A>& first = a.Sorted();
    const dynamic_array<B>& second = b.Sorted();
    if (first.size() != second.size())
    {
        return false;
    }
    for (size_t i = 0; i < first.size(); ++i)
    {
        if (!(HashedSortedArray<A>::KeyOf(first[i]) == HashedSortedArray<B>::KeyOf(second[i])))
        {
            return false;
        }
    }
    if (a.IsHashStale())
    {
        a.AdoptHash(b.GetHash());
    }
    else
    {
        b.AdoptHash(a.GetHash());
    }
    return true;
}

// Fills `result` (emptied first) and answers additions plus removals; arrays holding the same keys
// (HaveSameKeys: equal content hashes) answer 0 without a diff.
template <class Added, class Wanted>
size_t DiffSortedArrays(HashedSortedArray<Added>& added, HashedSortedArray<Wanted>& wanted,
                        DiffResult<Added, Wanted>& result)
{
    result.additions.clear();
    result.removals.clear();
    if (HaveSameKeys(added, wanted))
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
