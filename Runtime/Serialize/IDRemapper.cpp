/*
 * Maps pairs of file index and local id to instance ids and back. Pairs inside the one
 * preallocated range are computed by arithmetic and stored nowhere; other pairs live in two maps
 * that mirror each other and must change together. Both ways of handing out ids advance
 * m_HighestID in steps of 2, which keeps their ids apart.
 */
#include "Runtime/Serialize/IDRemapper.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <limits>

bool IDRemapper::InRange(int32_t fileIndex, int64_t localID) const
{
    // A local id past the range's end would compute an id that later allocations hand out again.
    return m_RangeFileIndex != -1 && fileIndex == m_RangeFileIndex && localID >= 0 &&
           localID <= (static_cast<int64_t>(m_RangeLast) - m_RangeFirst) / 2;
}

InstanceID IDRemapper::GetOrAllocateInstanceID(int32_t fileIndex, int64_t localID)
{
    if (fileIndex == -1)
    {
        return 0;
    }
    if (InRange(fileIndex, localID))
    {
        // With m_HighestID at 10 and a largest local id of 5, the range runs from 12 to 22. Local
        // id 3 gives 18, and (18 - 12) / 2 leads back to 3; the next id allocated outside the
        // range is 24.
        return static_cast<InstanceID>(m_RangeFirst + 2 * localID);
    }
    FileAndLocal key{fileIndex, localID};
    auto found = m_ToInstanceID.find(key);
    if (found != m_ToInstanceID.end())
    {
        return found->second;
    }
    // Tested before the addition, since signed overflow is undefined. The 0 returned here is the
    // same answer as for file index -1.
    if (m_HighestID > std::numeric_limits<InstanceID>::max() - 2)
    {
        ErrorString("No instance id left for objects stored in files");
        return 0;
    }
    InstanceID id = m_HighestID + 2;
    m_HighestID = id;
    m_ToInstanceID.emplace(key, id);
    m_ToFileAndLocal[id] = key;
    return id;
}

bool IDRemapper::InstanceIDToFileAndLocalID(InstanceID id, int32_t& fileIndex, int64_t& localID) const
{
    if (m_RangeFileIndex != -1 && id >= m_RangeFirst && id <= m_RangeLast)
    {
        fileIndex = m_RangeFileIndex;
        localID = (static_cast<int64_t>(id) - m_RangeFirst) / 2;
        return true;
    }
    auto found = m_ToFileAndLocal.find(id);
    if (found == m_ToFileAndLocal.end())
    {
        fileIndex = -1;
        localID = 0;
        return false;
    }
    fileIndex = found->second.fileIndex;
    localID = found->second.localID;
    return true;
}

bool IDRemapper::PreallocateRange(int32_t fileIndex, int64_t largestLocalID, InstanceID& firstID)
{
    constexpr int64_t kMaxID = std::numeric_limits<InstanceID>::max();
    // Kept in 64 bits so it can pass kMaxID without wrapping. The separate test against kMaxID is
    // needed: at kMaxID + 1, the division -1 / 2 gives 0 and a largest local id of 0 would be
    // accepted.
    int64_t first = static_cast<int64_t>(m_HighestID) + 2;
    // Divide rather than multiply so a huge local id cannot overflow the check itself.
    if (fileIndex < 0 || largestLocalID < 0 || first > kMaxID || largestLocalID > (kMaxID - first) / 2)
    {
        ErrorString("Instance ids for the objects of this file would pass the largest id; the range is refused");
        return false;
    }
    // Nothing is changed until the checks have passed, so a refusal keeps the earlier range and
    // leaves firstID untouched. Success replaces the earlier range, as only one is held.
    m_RangeFirst = static_cast<InstanceID>(first);
    m_RangeLast = static_cast<InstanceID>(first + 2 * largestLocalID);
    m_RangeFileIndex = fileIndex;
    m_HighestID = m_RangeLast;
    firstID = m_RangeFirst;
    return true;
}

void IDRemapper::Remove(InstanceID id)
{
    auto found = m_ToFileAndLocal.find(id);
    if (found == m_ToFileAndLocal.end())
    {
        return;
    }
    // The key is read through `found`, so this erase has to come before the one that destroys that
    // entry.
    m_ToInstanceID.erase(found->second);
    m_ToFileAndLocal.erase(found);
}

void IDRemapper::RemoveFile(int32_t fileIndex, dynamic_array<InstanceID>* removed)
{
    // The two bounds enclose the file's entries only if keys sort by file index first and local id
    // second.
    auto first = m_ToInstanceID.lower_bound(FileAndLocal{fileIndex, std::numeric_limits<int64_t>::min()});
    auto last = m_ToInstanceID.upper_bound(FileAndLocal{fileIndex, std::numeric_limits<int64_t>::max()});
    for (auto i = first; i != last; ++i)
    {
        if (i->first.fileIndex != fileIndex)
        {
            ErrorString("i->first.serializedFileIndex != serializedFileIndex");
        }
        m_ToFileAndLocal.erase(i->second);
        if (removed != nullptr)
        {
            removed->push_back(i->second);
        }
    }
    // Erased after the loop because the loop's iterators point into this map.
    m_ToInstanceID.erase(first, last);
}

void IDRemapper::CollectIDsOfFile(int32_t fileIndex, dynamic_array<InstanceID>& out) const
{
    auto first = m_ToInstanceID.lower_bound(FileAndLocal{fileIndex, std::numeric_limits<int64_t>::min()});
    // Ids are appended to what `out` already holds. Those of the preallocated range are not
    // listed, as they have no map entry.
    for (auto i = first; i != m_ToInstanceID.end() && i->first.fileIndex == fileIndex; ++i)
    {
        out.push_back(i->second);
    }
}
