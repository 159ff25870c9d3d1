// Batch queries over the scene's raycast: the queued rays run in order into the caller's buffers,
// the description's pre-filter shader standing in for a query filter callback.
#include "Platform/Physics/PhysScene.h"

#include <algorithm>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
// Lets a plain shader function serve where the scene's raycast expects a callback object. It keeps
// a reference to the description, so it must not outlive it; execute builds one on the stack from
// the query's own copy.
class ShaderFilter final : public QueryFilterCallback
{
public:
    explicit ShaderFilter(const BatchQueryDesc& desc)
        : m_Desc(desc)
    {
    }

    QueryHitType::Enum preFilter(const FilterData& filterData, const Shape* shape, const RigidActor*,
                                 HitFlags& queryFlags) override
    {
        // The hit flags go through by reference, so the shader can change them for the shape at
        // hand. The actor is not passed on.
        return m_Desc.preFilterShader(filterData, shape->getQueryFilterData(), m_Desc.filterShaderData,
                                      m_Desc.filterShaderDataSize, queryFlags);
    }

    QueryHitType::Enum postFilter(const FilterData&, const RaycastHit&) override { return QueryHitType::eBLOCK; }

private:
    const BatchQueryDesc& m_Desc;
};

// Holds a ray's arguments by value, so the caller's own may go out of scope before execute. What
// userData points to is not copied.
struct QueuedRay
{
    Vector3f origin;
    Vector3f unitDir;
    float distance;
    uint16_t maxTouchHits;
    HitFlags hitFlags;
    QueryFilterData filterData;
    void* userData;
};

// raycast queues and execute runs the queue, then empties it. A ray's place in the queue is also
// its slot in the caller's result buffer, and both caller buffers must stay valid until execute
// has returned.
class BatchQueryImpl final : public BatchQuery, public KitObject
{
public:
    BatchQueryImpl(SceneImpl& scene, const BatchQueryDesc& desc)
        : m_Scene(scene)
        , m_Desc(desc)
    {
        m_Rays.reserve(desc.maxRaycastsQueries);
    }

    void execute() override
    {
        ShaderFilter filter(m_Desc);
        uint32_t touchesUsed = 0;
        KitVector<RaycastHit> scratch;
        for (uint32_t i = 0; i < m_Rays.size(); ++i)
        {
            const QueuedRay& ray = m_Rays[i];
            // Rays share one touch buffer, filled from the front. With 10 slots, 7 used and a ray
            // asking for 5, the room is 3. No more than the room is kept, so the subtraction
            // cannot go below zero.
            const uint32_t room = std::min<uint32_t>(ray.maxTouchHits, m_Desc.maxRaycastsTouches - touchesUsed);
            RaycastHit* touches = room > 0 ? m_Desc.userRaycastTouchBuffer + touchesUsed : nullptr;
            // One slot beyond the room tells a cut-off query from one that just fitted.
            scratch.resize(size_t(room) + 1);
            // A ray that asks for no touches gets no buffer. One that asks when the shared buffer
            // is full still gets the single extra slot, so its overflow is noticed.
            RaycastBuffer hits(ray.maxTouchHits > 0 ? scratch.data() : nullptr, ray.maxTouchHits > 0 ? room + 1 : 0);
            QueryFilterData filterData = ray.filterData;
            QueryFilterCallback* filterCall = nullptr;
            if (m_Desc.preFilterShader != nullptr)
            {
                filterData.flags |= QueryFlag::ePREFILTER;
                filterCall = &filter;
            }
            m_Scene.raycast(ray.origin, ray.unitDir, ray.distance, hits, ray.hitFlags, filterData, filterCall);
            // With room for 3 and 4 touches found, 3 are copied and the status becomes overflow;
            // with exactly 3 found it is success.
            const uint32_t kept = std::min(hits.nbTouches, room);
            std::copy(scratch.begin(), scratch.begin() + kept, touches);
            RaycastQueryResult& result = m_Desc.userRaycastResultBuffer[i];
            result.hasBlock = hits.hasBlock;
            result.block = hits.hasBlock ? hits.block : RaycastHit();
            result.nbTouches = kept;
            result.touches = kept > 0 ? touches : nullptr;
            result.userData = ray.userData;
            result.queryStatus = hits.nbTouches > room ? BatchQueryStatus::eOVERFLOW : BatchQueryStatus::eSUCCESS;
            touchesUsed += kept;
        }
        // The next batch starts again at result slot 0 and overwrites these results.
        m_Rays.clear();
    }

    void raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, uint16_t maxTouchHits,
                 HitFlags hitFlags, const QueryFilterData& filterData, void* userData) override
    {
        // A ray beyond the limit is reported and dropped before the result buffer is touched,
        // which keeps the write below inside it.
        if (m_Rays.size() >= m_Desc.maxRaycastsQueries)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION,
                             "BatchQuery::raycast: the description has room for %u queries.",
                             m_Desc.maxRaycastsQueries);
            return;
        }
        // Clears what an earlier batch left in the slot, so before execute it holds a default
        // result with this ray's userData.
        m_Desc.userRaycastResultBuffer[m_Rays.size()] = RaycastQueryResult();
        m_Desc.userRaycastResultBuffer[m_Rays.size()].userData = userData;
        m_Rays.push_back(QueuedRay{origin, unitDir, distance, maxTouchHits, hitFlags, filterData, userData});
    }

    BatchQueryPreFilterShader getPreFilterShader() const override { return m_Desc.preFilterShader; }

    void release() override { delete this; }

private:
    // Held by reference, so the scene has to outlive the query.
    SceneImpl& m_Scene;
    BatchQueryDesc m_Desc;
    KitVector<QueuedRay> m_Rays;
};
} // namespace

BatchQuery* SceneImpl::createBatchQuery(const BatchQueryDesc& desc)
{
    if (!desc.isValid())
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Scene::createBatchQuery: the description needs a result buffer and, for touches, a touch "
                         "buffer.");
        return nullptr;
    }
    // The caller ends the query through release, which deletes it.
    return new BatchQueryImpl(*this, desc);
}
} // namespace Detail
} // namespace VorlaPhys
