/*
 * Pulls a path taut through a corridor: straightenPath walks the portals between consecutive
 * entries and keeps a funnel made of an apex, a left side and a right side. When one side crosses
 * the other, the crossed side's point becomes a corner, the funnel collapses onto it, and the walk
 * resumes after the portal that point came from. Corners go out through CornerWriter, which merges
 * repeated positions and keeps writes within the caller's limit. Exits after the argument check
 * report the count through Finish, so corners found before a failure stay readable.
 */
#include "Runtime/Navigation/Mesh/NavStraightPath.h"

#include "Runtime/Navigation/Mesh/NavGeometry.h"
#include "Runtime/Navigation/Mesh/dtNavMeshQuery.h"

namespace VorlaNav
{
namespace
{
// Positions closer than this (squared, 3D) are one corner.
constexpr float kSamePointSq = 1.0f / (1 << 28);

// Twice the signed area of triangle a, b, c in xz; the sign tells on which side of the line from a
// to b point c lies. With (x, z) values a (0, 0), b (0, 1), c (1, 1) it gives 1 * 1 - 0 * 1 = 1:
// positive is towards the funnel's right, negative towards its left.
float Area2(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

bool SamePoint(const float* a, const float* b)
{
    // The limit is 2^-28, the square of 2^-14, so points less than about 0.00006 units apart
    // merge.
    return distanceSq3D(a, b) < kSamePointSq;
}

class CornerWriter
{
public:
    CornerWriter(float* points, uint8_t* flags, NavRef* refs, int max)
        : m_Points(points)
        , m_Flags(flags)
        , m_Refs(refs)
        , m_Max(max)
    {
    }

    // True when a corner was newly written.
    bool Append(const float* position, uint8_t flag, NavRef ref)
    {
        if (count > 0 && SamePoint(&m_Points[(count - 1) * 3], position))
        {
            // The corner stays but takes the newer flag and reference, so an end that falls on the
            // last turn still comes out as kCornerEnd.
            Set(count - 1, flag, ref);
            return false;
        }
        if (count >= m_Max)
        {
            return false;
        }
        copyPoint(&m_Points[count * 3], position);
        Set(count, flag, ref);
        ++count;
        return true;
    }

    // Tells that no room is left, not that a corner was dropped: a path that exactly fills the
    // buffer also gets DetailOutputFull.
    bool Full() const { return count >= m_Max; }

    int count = 0;

private:
    void Set(int index, uint8_t flag, NavRef ref)
    {
        if (m_Flags != nullptr)
        {
            m_Flags[index] = flag;
        }
        if (m_Refs != nullptr)
        {
            m_Refs[index] = ref;
        }
    }

    float* m_Points;
    uint8_t* m_Flags;
    NavRef* m_Refs;
    int m_Max;
};

// Reference 0 is set only for the end position, which has no entry after it, so a funnel side that
// holds 0 is the end itself.
uint8_t CornerFlag(NavRef ref, bool offMesh)
{
    return ref == 0 ? kCornerEnd : offMesh ? kCornerOffMesh : 0;
}

NavStatus Finish(const CornerWriter& writer, int* outCount, NavStatus status)
{
    if (outCount != nullptr)
    {
        *outCount = writer.count;
    }
    return status;
}
} // namespace

NavStatus straightenPath(const dtNavMeshQuery& query, const float* startPosition, const float* endPosition,
                         const NavRef* corridor, int corridorCount, float* outPoints, uint8_t* outFlags,
                         NavRef* outRefs, int* outCount, int maxPoints)
{
    if (outCount != nullptr)
    {
        *outCount = 0;
    }
    if (corridor == nullptr || corridorCount < 1 || corridor[0] == 0 || outPoints == nullptr || maxPoints < 1)
    {
        return StatusFailed | DetailBadArgument;
    }
    CornerWriter writer(outPoints, outFlags, outRefs, maxPoints);
    writer.Append(startPosition, kCornerStart, corridor[0]);

    if (corridorCount >= 2)
    {
        float apex[3], left[3], right[3];
        copyPoint(apex, startPosition);
        copyPoint(left, startPosition);
        copyPoint(right, startPosition);
        // Each index is the step at which that side was last moved; a restart returns to it.
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        NavRef leftRef = corridor[0], rightRef = corridor[0];
        bool leftOffMesh = false, rightOffMesh = false;

        for (int i = 0; i < corridorCount; ++i)
        {
            float portalLeft[3], portalRight[3];
            NavRef nextRef = 0;
            if (i == corridorCount - 1)
            {
                // The end acts as a portal of zero width, so the same side tests decide whether a
                // last turn is needed before it.
                copyPoint(portalLeft, endPosition);
                copyPoint(portalRight, endPosition);
            }
            else
            {
                nextRef = corridor[i + 1];
                if (statusFailed(portalBetween(query, corridor[i], nextRef, portalLeft, portalRight)))
                {
                    float p[3];
                    if (statusFailed(nearestPointOnOutline(query, corridor[i], endPosition, p)))
                    {
                        return Finish(writer, outCount, StatusFailed | DetailBadArgument);
                    }
                    writer.Append(p, 0, corridor[i]);
                    return Finish(writer, outCount,
                                  StatusSucceeded | DetailGoalNotReached | (writer.Full() ? DetailOutputFull : 0));
                }
            }
            if (i == 0)
            {
                float t = 0.0f;
                // A start within 0.001 units of the first portal (squared, 1e-6) would give a
                // funnel with no usable direction, so that portal is skipped and both sides stay
                // on the apex.
                if (pointSegmentDistanceSq2D(apex, portalLeft, portalRight, t) < 1.0000001e-6f)
                {
                    if (refIsConnection(nextRef))
                    {
                        writer.Append(portalLeft, kCornerOffMesh, corridor[1]);
                    }
                    continue;
                }
            }
            const bool nextOffMesh = refIsConnection(nextRef);

            if (Area2(apex, right, portalRight) <= 0.0f)
            {
                // A side still on the apex has no direction and accepts the new point; otherwise
                // the right side may tighten only while it stays to the right of the left side.
                if (SamePoint(apex, right) || Area2(apex, left, portalRight) > 0.0f)
                {
                    copyPoint(right, portalRight);
                    rightRef = nextRef;
                    rightOffMesh = nextOffMesh;
                    rightIndex = i;
                }
                else
                {
                    // The right side has crossed the left one, so the path must bend at the left
                    // point.
                    copyPoint(apex, left);
                    apexIndex = leftIndex;
                    const uint8_t flag = CornerFlag(leftRef, leftOffMesh);
                    if (writer.Append(apex, flag, leftRef) && (flag == kCornerEnd || writer.Full()))
                    {
                        return Finish(writer, outCount, StatusSucceeded | (writer.Full() ? DetailOutputFull : 0));
                    }
                    copyPoint(left, apex);
                    copyPoint(right, apex);
                    leftIndex = rightIndex = apexIndex;
                    // The loop's own increment follows, so the walk resumes at apexIndex + 1;
                    // portals after the new apex are looked at again from there.
                    i = apexIndex;
                    continue;
                }
            }

            // Mirror of the right side, with the signs turned round: a crossing here makes the
            // right point the corner.
            if (Area2(apex, left, portalLeft) >= 0.0f)
            {
                if (SamePoint(apex, left) || Area2(apex, right, portalLeft) < 0.0f)
                {
                    copyPoint(left, portalLeft);
                    leftRef = nextRef;
                    leftOffMesh = nextOffMesh;
                    leftIndex = i;
                }
                else
                {
                    copyPoint(apex, right);
                    apexIndex = rightIndex;
                    const uint8_t flag = CornerFlag(rightRef, rightOffMesh);
                    if (writer.Append(apex, flag, rightRef) && (flag == kCornerEnd || writer.Full()))
                    {
                        return Finish(writer, outCount, StatusSucceeded | (writer.Full() ? DetailOutputFull : 0));
                    }
                    copyPoint(left, apex);
                    copyPoint(right, apex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    writer.Append(endPosition, kCornerEnd, 0);
    return Finish(writer, outCount, StatusSucceeded | (writer.Full() ? DetailOutputFull : 0));
}
} // namespace VorlaNav
