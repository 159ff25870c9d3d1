/*
 * Carries one path request at a time from acceptance to pickup. Request stores the inputs and
 * hands out an id, Update begins the search and spends a budget on it per call, and the call that
 * sees it succeed ends it and moves the polygons into m_Result, where TakeResult collects them.
 * Two members hold the state: m_RequestId is 0 while the slot is free, and m_Status is 0 until the
 * search has begun. Callers name their request by id, so one that was dropped or replaced no
 * longer matches.
 */
#include "Runtime/Navigation/Crowd/PathRequestSlot.h"

#include "Runtime/Navigation/Mesh/NavAllocation.h"
#include "Runtime/Navigation/Mesh/NavPathSearch.h"
#include "Runtime/Navigation/Mesh/dtNavMesh.h"

#include <algorithm>
#include <cstring>

namespace VorlaNav
{
PathRequestSlot::~PathRequestSlot()
{
    destroyNavMeshQuery(m_Query);
    navFree(m_Result);
}

bool PathRequestSlot::Init(int capacityStep, int nodeCount, const dtNavMesh& mesh)
{
    destroyNavMeshQuery(m_Query);
    navFree(m_Result);
    // Nulled before the early return below, or the destructor would free both a second time.
    m_Query = nullptr;
    m_Result = nullptr;
    m_ResultCapacity = 0;
    m_ResultCount = 0;
    m_CapacityStep = 0;
    // The id counter is not reset, so requests after a new Init carry on from the earlier ids.
    Cancel();
    if (capacityStep <= 0)
    {
        return false;
    }
    m_Query = createNavMeshQuery(mesh, nodeCount);
    m_Result = static_cast<NavRef*>(navAlloc(sizeof(NavRef) * size_t(capacityStep)));
    if (m_Query == nullptr || m_Result == nullptr)
    {
        destroyNavMeshQuery(m_Query);
        navFree(m_Result);
        m_Query = nullptr;
        m_Result = nullptr;
        return false;
    }
    m_ResultCapacity = capacityStep;
    m_CapacityStep = capacityStep;
    return true;
}

int32_t PathRequestSlot::Request(NavRef startRef, NavRef endRef, const Vector3f& startPosition,
                                 const Vector3f& endPosition, const dtQueryFilter& filter, bool record)
{
    // A finished result nobody has taken yet also keeps the slot occupied.
    if (m_RequestId != 0)
    {
        return 0;
    }
    m_RequestId = m_NextId;
    // Unsigned so the counter wraps instead of overflowing; read back it runs on through the
    // negative ids and skips 0.
    m_NextId = int32_t(uint32_t(m_NextId) + 1u);
    if (m_NextId == 0)
    {
        m_NextId = 1;
    }
    m_StartRef = startRef;
    m_EndRef = endRef;
    m_StartPosition = startPosition;
    m_EndPosition = endPosition;
    m_Filter = filter;
    m_Recording = record;
    m_Status = 0;
    m_ResultCount = 0;
    m_FetchWait = 0;
    m_StaleBeforeBegin = false;
    m_Record.reset();
    return m_RequestId;
}

bool PathRequestSlot::Finished() const
{
    return (m_Status & (StatusSucceeded | StatusFailed)) != 0;
}

void PathRequestSlot::Update(int budget, int* outIterations)
{
    if (outIterations != nullptr)
    {
        *outIterations = 0;
    }
    if (m_RequestId == 0 || m_Query == nullptr)
    {
        return;
    }
    if (Finished())
    {
        // Failed searches wait here too. The calls after the finishing one read 0, 1 and 2, so the
        // third frees the slot; from then on GetStatus answers StatusFailed for the id.
        if (m_FetchWait++ >= 2)
        {
            m_RequestId = 0;
            m_Status = 0;
        }
        return;
    }
    if (m_Status == 0)
    {
        m_Status = beginPathSearch(*m_Query, m_StartRef, m_EndRef, &m_StartPosition.x, &m_EndPosition.x, m_Filter);
        // Taken once, as the search begins, so a search spread over several updates reports the
        // revision it started from and not the one it ended on.
        m_MeshStamp = m_StaleBeforeBegin ? 0 : m_Query->mesh->offMeshRevision;
    }
    if ((m_Status & StatusRunning) != 0)
    {
        int used = 0;
        m_Status = stepPathSearch(*m_Query, std::max(budget, 0), &used);
        if (outIterations != nullptr)
        {
            *outIterations = used;
        }
    }
    if (!Finished())
    {
        return;
    }
    // The result count is still the 0 that Request set, so a failed search offers no polygons.
    if (!statusSucceeded(m_Status))
    {
        return;
    }
    // Before the search is ended, while every node still names the node it was reached from. A
    // search that failed may not have touched the pool, which can still hold an earlier search.
    if (m_Recording)
    {
        RecordSearch();
    }
    int length = 0;
    m_Status = endPathSearch(*m_Query, &length);
    if (!statusSucceeded(m_Status))
    {
        return;
    }
    if (length > m_ResultCapacity)
    {
        // Rounds up to whole steps: with a step of 64, a length of 130 gives 193 / 64 = 3 steps,
        // or 192. The 64-bit sum cannot overflow before the range check.
        const int64_t grown = (int64_t(length) + m_CapacityStep - 1) / m_CapacityStep * m_CapacityStep;
        if (grown <= INT32_MAX)
        {
            void* buffer = navRealloc(m_Result, sizeof(NavRef) * size_t(grown));
            // Pointer and capacity change only together; if growing fails, the old buffer stays
            // and the call below is given its smaller capacity.
            if (buffer != nullptr)
            {
                m_Result = static_cast<NavRef*>(buffer);
                m_ResultCapacity = int32_t(grown);
            }
        }
    }
    int taken = 0;
    m_Status = takePathSearchResult(*m_Query, m_Result, &taken, m_ResultCapacity);
    m_ResultCount = statusSucceeded(m_Status) ? taken : 0;
}

bool PathRequestSlot::ReserveResult(int capacity)
{
    if (capacity <= m_ResultCapacity)
    {
        return true;
    }
    // Without a successful Init there is neither a buffer to grow nor a step to divide by.
    if (m_Result == nullptr || m_CapacityStep <= 0)
    {
        return false;
    }
    const int64_t grown = (int64_t(capacity) + m_CapacityStep - 1) / m_CapacityStep * m_CapacityStep;
    void* buffer = grown <= INT32_MAX ? navRealloc(m_Result, sizeof(NavRef) * size_t(grown)) : nullptr;
    if (buffer == nullptr)
    {
        return false;
    }
    m_Result = static_cast<NavRef*>(buffer);
    m_ResultCapacity = int32_t(grown);
    return true;
}

NavStatus PathRequestSlot::GetStatus(int32_t id) const
{
    // The test for 0 matters because a free slot holds id 0, which would otherwise match.
    return id != 0 && id == m_RequestId ? m_Status : StatusFailed;
}

int PathRequestSlot::GetResultCount(int32_t id) const
{
    return id != 0 && id == m_RequestId ? m_ResultCount : 0;
}

NavStatus PathRequestSlot::TakeResult(int32_t id, NavRef* outPolygons, int* outCount, Vector3f* outEndPosition,
                                      int32_t* outMeshStamp, std::unique_ptr<PathDebugRecord>* outRecord,
                                      int maxPolygons)
{
    if (id == 0 || id != m_RequestId || !Finished())
    {
        return StatusFailed;
    }
    // Frees the slot first; the values copied out below stay in their members until a later
    // request overwrites them.
    m_RequestId = 0;
    m_Status = 0;
    // A result of 10 with room for 4 hands over 4, and the other 6 can't be fetched afterwards, as
    // the id is already released.
    const int count = outPolygons != nullptr ? std::clamp(m_ResultCount, 0, std::max(maxPolygons, 0)) : 0;
    if (count > 0)
    {
        memcpy(outPolygons, m_Result, sizeof(NavRef) * size_t(count));
    }
    if (outCount != nullptr)
    {
        *outCount = count;
    }
    if (outEndPosition != nullptr)
    {
        *outEndPosition = m_EndPosition;
    }
    if (outMeshStamp != nullptr)
    {
        *outMeshStamp = m_MeshStamp;
    }
    if (outRecord != nullptr && m_Record != nullptr)
    {
        *outRecord = std::move(m_Record);
    }
    // Says only that the request was taken. A failed search also ends here, with a count of 0, so
    // its outcome has to be read through GetStatus beforehand.
    return StatusSucceeded;
}

void PathRequestSlot::MarkStale(int32_t id)
{
    if (id == 0 || id != m_RequestId)
    {
        return;
    }
    // Update writes the stamp when the search begins and would overwrite a 0 set now, hence the
    // flag. A running search has its stamp already and can be zeroed directly; a finished one
    // keeps its stamp.
    if (m_Status == 0)
    {
        m_StaleBeforeBegin = true;
    }
    else if ((m_Status & StatusRunning) != 0)
    {
        m_MeshStamp = 0;
    }
}

void PathRequestSlot::Cancel()
{
    m_RequestId = 0;
    m_Status = 0;
}

void PathRequestSlot::RecordSearch()
{
    auto record = std::make_unique<PathDebugRecord>();
    record->agentSlot = m_Record != nullptr ? m_Record->agentSlot : 0;
    record->startRef = m_StartRef;
    record->endRef = m_EndRef;
    record->startPosition = m_StartPosition;
    record->endPosition = m_EndPosition;
    const SearchNodePool* pool = m_Query->mainPool;
    if (pool != nullptr)
    {
        // Pool index -> place in the record, so parents can be named by their place.
        std::vector<int32_t> placeOf(size_t(pool->nodeCount), -1);
        std::vector<const SearchNode*> order;
        order.reserve(size_t(pool->nodeCount));
        for (int32_t b = 0; b < pool->bucketCount; ++b)
        {
            for (uint16_t i = pool->firstInBucket[b]; i != kNoNodeIndex; i = pool->next[i])
            {
                if (i < pool->nodeCount)
                {
                    placeOf[i] = int32_t(order.size());
                    order.push_back(&pool->nodes[i]);
                }
            }
        }
        // A second pass, because a parent may sit in a later bucket than its child and has its
        // place only once all buckets are walked.
        for (const SearchNode* node : order)
        {
            record->nodePositions.emplace_back(node->position[0], node->position[1], node->position[2]);
            const SearchNode* parent = nodeParent(*pool, node);
            record->parentIndices.push_back(parent != nullptr ? placeOf[nodeIndexOf(*pool, parent)] : -1);
        }
        record->nodeCount = int32_t(order.size());
    }
    m_Record = std::move(record);
}
} // namespace VorlaNav
