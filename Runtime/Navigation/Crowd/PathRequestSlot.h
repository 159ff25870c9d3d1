#pragma once

// The crowd's one full path search at a time: a request is accepted, advanced by a budget of
// iterations per update on the slot's own query, and its result waits two updates for the agent to
// take it. Optionally the finished search's node pool is recorded for inspection.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Mesh/NavMeshTypes.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

#include <memory>
#include <vector>

namespace VorlaNav
{
struct dtNavMesh;

struct PathDebugRecord
{
    int32_t agentSlot = 0;
    NavRef startRef = 0;
    NavRef endRef = 0;
    Vector3f startPosition;
    Vector3f endPosition;
    std::vector<int32_t> parentIndices; // into nodePositions, -1 for a node without a parent
    std::vector<Vector3f> nodePositions;
    int32_t nodeCount = 0;
};

class PathRequestSlot
{
public:
    PathRequestSlot() = default;
    ~PathRequestSlot();

    PathRequestSlot(const PathRequestSlot&) = delete;
    PathRequestSlot& operator=(const PathRequestSlot&) = delete;

    // Replaces the query and the buffer; false, with neither, when one cannot be made.
    bool Init(int capacityStep, int nodeCount, const dtNavMesh& mesh);
    // Room for a result of `capacity` polygons ahead of need, in whole capacity steps. False, keeping
    // the buffer, when it cannot grow.
    bool ReserveResult(int capacity);
    // The request's id, or 0 while another is held.
    int32_t Request(NavRef startRef, NavRef endRef, const Vector3f& startPosition, const Vector3f& endPosition,
                    const dtQueryFilter& filter, bool record);
    void Update(int budget, int* outIterations);
    NavStatus GetStatus(int32_t id) const;
    int GetResultCount(int32_t id) const;
    // Fails, keeping the request, when id is not held or its search has not finished.
    NavStatus TakeResult(int32_t id, NavRef* outPolygons, int* outCount, Vector3f* outEndPosition,
                         int32_t* outMeshStamp, std::unique_ptr<PathDebugRecord>* outRecord, int maxPolygons);
    // The held search hands out stamp 0 once finished, also when it has not begun yet.
    void MarkStale(int32_t id);
    void Cancel();

    int32_t HeldId() const { return m_RequestId; }

    int ResultCapacity() const { return m_ResultCapacity; }

    const PathDebugRecord* Record() const { return m_Record.get(); }

    // Ids continue from here (0 counts as 1); for a restored crowd and for tests.
    void SetNextId(int32_t id) { m_NextId = id != 0 ? id : 1; }

    // Node pool and filter of the last search, for tests and the debugging front end.
    const dtNavMeshQuery* Query() const { return m_Query; }

private:
    bool Finished() const;
    void RecordSearch();

    int32_t m_RequestId = 0;
    Vector3f m_StartPosition;
    Vector3f m_EndPosition;
    NavRef m_StartRef = 0;
    NavRef m_EndRef = 0;
    NavRef* m_Result = nullptr;
    int32_t m_ResultCount = 0;
    int32_t m_ResultCapacity = 0;
    NavStatus m_Status = 0;
    int32_t m_FetchWait = 0;
    int32_t m_MeshStamp = 0;
    dtQueryFilter m_Filter;
    bool m_Recording = false;
    std::unique_ptr<PathDebugRecord> m_Record;
    int32_t m_NextId = 1;
    int32_t m_CapacityStep = 0;
    dtNavMeshQuery* m_Query = nullptr;
    // A request marked stale before its search began: the begun search must not take a fresh stamp.
    bool m_StaleBeforeBegin = false;
};
} // namespace VorlaNav
