#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>
#include <map>

// The two-way map between the instance ids of stored objects and their place in a file (file
// index, local id). Ids are positive and even, handed out in steps of 2. While a preallocated
// range is active, the ids of its file are computed from the local ids instead of being stored.
// The caller holds the persistent manager's main mutex for every operation.
class IDRemapper
{
public:
    struct FileAndLocal
    {
        int32_t fileIndex;
        int64_t localID;

        auto operator<=>(const FileAndLocal&) const = default;
    };

    // 0 for file index -1, and (after an error report) when the ids are used up.
    InstanceID GetOrAllocateInstanceID(int32_t fileIndex, int64_t localID);
    // False (and (-1, 0)) when the id has no place in a file.
    bool InstanceIDToFileAndLocalID(InstanceID id, int32_t& fileIndex, int64_t& localID) const;

    // Reserves first = highest + 2 to last = first + 2 x largestLocalID for the file and makes the
    // range active; the highest allocated id becomes last. Refused (nothing changes) for a negative
    // local id or when the range would pass INT32_MAX.
    bool PreallocateRange(int32_t fileIndex, int64_t largestLocalID, InstanceID& firstID);

    void ClearPreallocatedRange()
    {
        m_RangeFirst = 0;
        m_RangeLast = 0;
        m_RangeFileIndex = -1;
    }

    bool IsRangeActive() const { return m_RangeFileIndex != -1; }

    int32_t GetRangeFileIndex() const { return m_RangeFileIndex; }

    InstanceID GetRangeFirst() const { return m_RangeFirst; }

    InstanceID GetRangeLast() const { return m_RangeLast; }

    // Forgets the id's mapping in both directions.
    void Remove(InstanceID id);
    // Forgets every mapping of the file; the removed ids are appended to `removed` when given.
    void RemoveFile(int32_t fileIndex, dynamic_array<InstanceID>* removed = nullptr);
    // The stored ids of the file (not those of an active range), ascending by local id.
    void CollectIDsOfFile(int32_t fileIndex, dynamic_array<InstanceID>& out) const;

    InstanceID GetHighestInstanceID() const { return m_HighestID; }

    void SetHighestInstanceID(InstanceID id) { m_HighestID = id; }

    size_t GetMappedCount() const { return m_ToInstanceID.size(); }

private:
    bool InRange(int32_t fileIndex, int64_t localID) const;

    std::map<FileAndLocal, InstanceID> m_ToInstanceID;
    std::map<InstanceID, FileAndLocal> m_ToFileAndLocal;
    InstanceID m_HighestID = 0;
    InstanceID m_RangeFirst = 0;
    InstanceID m_RangeLast = 0;
    int32_t m_RangeFileIndex = -1;
};
