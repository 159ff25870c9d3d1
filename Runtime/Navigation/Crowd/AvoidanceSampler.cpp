/*
 * Picks a velocity by scoring candidates around the desired one against obstacles in the xz plane.
 * Reset stores the agent, the Add calls fill three fixed arrays with circles, walls and thick
 * segments, and SampleVelocity then samples a ring pattern that narrows around the best candidate
 * level by level. ScoreCandidate finds the earliest impact for one candidate and adds it to the
 * deviation from the desired and current velocity; the lowest sum wins. Obstacles are widened by
 * the agent's radius as they are added, so the agent itself is treated as a point.
 */
#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"

#include "Runtime/Navigation/Carving/ObstacleFootprint.h"
#include "Runtime/Navigation/Mesh/NavGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace VorlaNav
{
namespace
{
// Compared with a squared speed, so relative speeds below 0.01 count as no motion.
constexpr float kMinRelativeSpeedSq = 0.0001f;
constexpr float kParallel = 1e-6f;

float Cross2(float ax, float az, float bx, float bz)
{
    return ax * bz - az * bx;
}

// Squared xz distance from (px, pz) to the segment a-b; a zero-length segment measures to a.
float SegmentDistanceSq(float px, float pz, const float* a, const float* b)
{
    const float ex = b[0] - a[0], ez = b[1] - a[1];
    const float dx = px - a[0], dz = pz - a[1];
    const float lengthSq = ex * ex + ez * ez;
    // The unclamped t is the projection onto the line; clamping it makes points beyond an end
    // measure to that end.
    float t = lengthSq > 0.0f ? (ex * dx + ez * dz) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ox = a[0] + t * ex - px, oz = a[1] + t * ez - pz;
    return ox * ox + oz * oz;
}

// Entry and exit times of a point moving with u from p (relative to the circle's centre) through a
// circle of radius R; false when it never enters or hardly moves.
bool CircleTimes(float ux, float uz, float px, float pz, float radius, float& entry, float& exit)
{
    const float uu = ux * ux + uz * uz;
    if (uu < kMinRelativeSpeedSq)
    {
        return false;
    }
    // Solves |u t - p| = R, a quadratic in t with b as half its linear coefficient. For u = (1,
    // 0), p = (5, 0) and R = 1, b is 5 and disc is 25 - 24 = 1, giving entry 4 and exit 6. Both
    // times are negative when the circle lies behind the motion.
    const float b = ux * px + uz * pz;
    const float disc = b * b - uu * (px * px + pz * pz - radius * radius);
    if (disc < 0.0f)
    {
        return false;
    }
    const float root = std::sqrt(disc);
    const float inverse = 1.0f / uu;
    entry = (b - root) * inverse;
    exit = (b + root) * inverse;
    return true;
}

// Narrows [entry, exit] to the times the coordinate c + rate t lies within +-half; a parallel
// motion keeps the interval when it runs inside the band and closes it when it runs outside.
bool NarrowToBand(float rate, float c, float half, float& entry, float& exit)
{
    if (std::fabs(rate) <= kParallel)
    {
        return std::fabs(c) <= half;
    }
    // With rate 2, c = -5 and half = 1 the point is inside the band from t = 2 to t = 3. A
    // negative rate yields the two times in reverse, hence the swap. The narrowed interval can end
    // up empty, which the caller detects as exit < entry.
    float t0 = -(c + half) / rate, t1 = -(c - half) / rate;
    if (t0 > t1)
    {
        std::swap(t0, t1);
    }
    entry = std::max(entry, t0);
    exit = std::min(exit, t1);
    return true;
}
} // namespace

// Has to come before the Add calls: they read position, radius and height, and the radius becomes
// part of the stored entries.
void AvoidanceSampler::Reset(const Vector3f& position, float radius, float height)
{
    m_CircleCount = 0;
    m_WallCount = 0;
    m_SegmentCount = 0;
    m_Position = position;
    m_Radius = radius;
    m_Height = height;
}

void AvoidanceSampler::AddCircle(const Vector3f& position, const Vector3f& velocity, float radius, float weight)
{
    // Entries beyond the capacity are dropped silently, so a caller with many obstacles should add
    // the important ones first.
    if (m_CircleCount >= kMaxAvoidanceEntries)
    {
        return;
    }
    AvoidanceCircle& c = m_Circles[m_CircleCount++];
    c.position[0] = position.x;
    c.position[1] = position.z;
    c.velocity[0] = velocity.x;
    c.velocity[1] = velocity.z;
    // Summing the radii lets a moving point stand for the agent. Callers pass the obstacle's
    // radius alone.
    c.radius = radius + m_Radius;
    c.weight = weight;
}

void AvoidanceSampler::AddWall(const Vector3f& p, const Vector3f& q)
{
    if (m_WallCount >= kMaxAvoidanceEntries)
    {
        return;
    }
    const float a[2] = {p.x, p.z}, b[2] = {q.x, q.z};
    const bool touching = SegmentDistanceSq(m_Position.x, m_Position.z, a, b) < kTouchingWallDistanceSq;
    // Walls are one-sided and the order of p and q sets the side: for p = (0, 0) and q = (1, 0) in
    // xz, an agent at z = 1 gives a cross product of -1 and is behind, one at z = -1 is in front.
    // A touching wall is kept from either side.
    if (!touching && Cross2(m_Position.x - p.x, m_Position.z - p.z, q.x - p.x, q.z - p.z) < 0.0f)
    {
        return; // the agent stands behind it
    }
    AvoidanceWall& w = m_Walls[m_WallCount++];
    w.p[0] = p.x;
    w.p[1] = p.z;
    w.q[0] = q.x;
    w.q[1] = q.z;
    // Impact times are divided by this, so a wall 2 seconds away counts as 4.
    w.timeScale = 0.5f;
    w.touching = touching ? 1 : 0;
}

// Unlike AddCircle this adds no agent radius: the caller must include it.
void AvoidanceSampler::AddThickSegment(const Vector3f& p0, const Vector3f& p1, const Vector3f& velocity, float radius,
                                       float weight)
{
    if (m_SegmentCount >= kMaxAvoidanceEntries)
    {
        return;
    }
    AvoidanceThickSegment& s = m_Segments[m_SegmentCount++];
    s.p0[0] = p0.x;
    s.p0[1] = p0.z;
    s.p1[0] = p1.x;
    s.p1[1] = p1.z;
    s.velocity[0] = velocity.x;
    s.velocity[1] = velocity.z;
    // Midpoint, direction and half length are filled in by SampleVelocity before any scoring.
    s.midpoint[0] = s.midpoint[1] = 0.0f;
    s.direction[0] = s.direction[1] = 0.0f;
    s.halfLength = 0.0f;
    s.radius = radius;
    s.weight = weight;
}

// Slices the capsule over the agent's height range. One point gives a circle; two give a circle at
// each end and the band between them, since a thick segment has no round ends of its own.
void AvoidanceSampler::AddCapsuleObstacle(const Vector3f& centre, const Vector3f& extents, const Vector3f& upAxis,
                                          const Vector3f& velocity)
{
    Vector2f points[2];
    float radius = 0.0f;
    const int count =
        SliceCapsuleFootprint(points, radius, centre, extents, upAxis, m_Position.y, m_Position.y + m_Height);
    for (int i = 0; i < count; ++i)
    {
        AddCircle(Vector3f(points[i].x, 0.0f, points[i].y), velocity, radius, 1.0f);
    }
    if (count == 2)
    {
        AddThickSegment(Vector3f(points[0].x, 0.0f, points[0].y), Vector3f(points[1].x, 0.0f, points[1].y), velocity,
                        radius + m_Radius, 1.0f);
    }
}

// Adds the edges of the box's footprint that face the agent as thick segments and their corners as
// circles, which together form the outline rounded by the agent's radius. Edges turned away are
// left out.
void AvoidanceSampler::AddBoxObstacle(const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis,
                                      const Vector3f& yAxis, const Vector3f& zAxis, const Vector3f& velocity)
{
    Vector3f corners[8];
    boxCorners(&centre.x, &extents.x, &xAxis.x, &yAxis.x, &zAxis.x, &corners[0].x);
    InlineBuffer<float, 13 * 4> moved;
    BoxFootprintOutline outline;
    const int n = BuildBoxFootprintSegments(moved, outline, corners, m_Position.y, m_Position.y + m_Height, m_Radius);
    if (n < 3)
    {
        return;
    }
    // Up to 13 outline points; a box slice never has more.
    bool faces[16] = {};
    const int edges = std::min(n, 16);
    for (int k = 0; k < edges; ++k)
    {
        const Vector2f& a = outline[size_t(k)];
        const Vector2f& b = outline[size_t((k + 1) % n)];
        const float* m = &moved[size_t(k) * 4];
        // An edge faces the agent if the agent is on its outer side or on it. The second test also
        // takes edges whose pushed-out side the agent is touching, even from within.
        faces[k] = Cross2(m_Position.x - a.x, m_Position.z - a.y, b.x - a.x, b.y - a.y) <= 0.0f ||
                   SegmentDistanceSq(m_Position.x, m_Position.z, m, m + 2) < kTouchingWallDistanceSq;
    }
    for (int k = 0; k < edges; ++k)
    {
        if (faces[k])
        {
            const Vector2f& a = outline[size_t(k)];
            const Vector2f& b = outline[size_t((k + 1) % n)];
            AddThickSegment(Vector3f(a.x, 0.0f, a.y), Vector3f(b.x, 0.0f, b.y), velocity, m_Radius, 1.0f);
        }
    }
    for (int k = 0; k < edges; ++k)
    {
        // Corner k joins edges k - 1 and k and is needed if either faces the agent. The index
        // wraps, so with 4 edges corner 0 looks at edges 3 and 0; therefore faces must be complete
        // before this pass.
        if (faces[k] || faces[(k + edges - 1) % edges])
        {
            const Vector2f& a = outline[size_t(k)];
            // The obstacle's own radius is 0 here; AddCircle supplies the agent's.
            AddCircle(Vector3f(a.x, 0.0f, a.y), velocity, 0.0f, 1.0f);
        }
    }
}

// Returns a penalty, lower being better. tmin starts at the horizon and can only shrink, so later
// impacts do not count. SampleVelocity must have set the settings, the inverses and the segments'
// derived fields first.
float AvoidanceSampler::ScoreCandidate(float sx, float sz, const float* velocity, const float* desired) const
{
    const float ownX = m_Position.x, ownZ = m_Position.z;
    float tmin = m_Horizon;

    for (int i = 0; i < m_CircleCount; ++i)
    {
        const AvoidanceCircle& c = m_Circles[i];
        const float k = c.weight;
        // The weight blends what the candidate is measured against: 1 takes the obstacle's
        // velocity, 0 the agent's current one. At 0.5, an agent at speed 1 meeting another at -1
        // is measured against 0.
        const float ux = sx - ((1.0f - k) * velocity[0] + k * c.velocity[0]);
        const float uz = sz - ((1.0f - k) * velocity[1] + k * c.velocity[1]);
        float entry = 0.0f, exit = 0.0f;
        if (!CircleTimes(ux, uz, c.position[0] - ownX, c.position[1] - ownZ, c.radius, entry, exit))
        {
            continue;
        }
        if (entry < 0.0f && exit > 0.0f)
        {
            // Already inside: the time becomes a ratio that grows as the way out gets shorter.
            // Entry -1 and exit 4 give 0.5, entry -1 and exit 1 give 2, so candidates leading out
            // quickly are punished less.
            entry = -2.0f * entry / exit;
        }
        // An entry still negative here belongs to an overlap already in the past.
        if (entry >= 0.0f && entry < tmin)
        {
            tmin = entry;
        }
    }

    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const AvoidanceThickSegment& s = m_Segments[i];
        const float k = s.weight;
        const float ux = sx - ((1.0f - k) * velocity[0] + k * s.velocity[0]);
        const float uz = sz - ((1.0f - k) * velocity[1] + k * s.velocity[1]);
        float entry = -FLT_MAX, exit = FLT_MAX;
        const float rx = ownX - s.midpoint[0], rz = ownZ - s.midpoint[1];
        if (s.halfLength < 1e-6f)
        {
            // Relative to the agent the disc's centre lies at midpoint - own.
            if (!CircleTimes(ux, uz, -rx, -rz, s.radius, entry, exit))
            {
                continue;
            }
        }
        else
        {
            const float ex = s.direction[0], ez = s.direction[1];
            // Splits the relative velocity into parts along and across the segment, so the thick
            // segment becomes an upright rectangle of halfLength by radius.
            const float along = ux * ex + uz * ez;
            const float across = ux * -ez + uz * ex;
            // Without relative motion neither band would bound the interval, which would stay at
            // its huge starting values.
            if (std::fabs(along) <= kParallel && std::fabs(across) <= kParallel)
            {
                continue;
            }
            if (!NarrowToBand(along, ex * rx + ez * rz, s.halfLength, entry, exit) ||
                !NarrowToBand(across, -ez * rx + ex * rz, s.radius, entry, exit) || exit < entry)
            {
                continue;
            }
        }
        if (entry < 0.0f && exit > 0.0f)
        {
            entry = -2.0f * entry / exit;
        }
        // A hit near the middle of the segment counts half as soon as one near its ends.
        const float dx = s.p1[0] - s.p0[0], dz = s.p1[1] - s.p0[1];
        const float lengthSq = dx * dx + dz * dz;
        float q = 0.0f;
        if (lengthSq > 0.0f)
        {
            // Where along p0 to p1 the agent is at the entry time; q is 0 at p0 and 1 at p1.
            const float hx = ownX + ux * entry - s.p0[0], hz = ownZ + uz * entry - s.p0[1];
            q = std::max((hx * dx + hz * dz) / lengthSq, 0.0f);
        }
        const float g = q > 1.0f ? 2.0f : std::min(2.0f * q, 2.0f);
        // The factor is 1 at q = 0, 0.625 at q = 0.25, 0.5 at q = 0.5 and 1 again from q = 1 on.
        entry *= (1.0f - g) * (1.0f - g) * 0.5f + 0.5f;
        if (entry >= 0.0f && entry < tmin)
        {
            tmin = entry;
        }
    }

    for (int i = 0; i < m_WallCount; ++i)
    {
        const AvoidanceWall& w = m_Walls[i];
        const float wx = w.q[0] - w.p[0], wz = w.q[1] - w.p[1];
        if (w.touching != 0)
        {
            // Only motion strictly away from the wall's back side passes. Running exactly along
            // the wall or standing still gives 0 and counts as an immediate impact.
            if (wz * sx - wx * sz <= 0.0f)
            {
                tmin = 0.0f;
                // No later wall can lower a time of 0.
                break;
            }
            continue;
        }
        const float den = wx * sz - wz * sx;
        float t = FLT_MAX;
        if (std::fabs(den) >= kParallel)
        {
            const float ox = ownX - w.p[0], oz = ownZ - w.p[1];
            // Intersects the agent's motion with the wall line: t is the time, r the place along p
            // to q. From the origin at velocity (0, 1), the wall from (-1, 2) to (1, 2) gives den
            // = 2, t = 2 and r = 0.5. Walls do not move, so the candidate is used as it is.
            t = (wz * ox - wx * oz) / den;
            const float r = (ox * sz - oz * sx) / den;
            if (t < 0.0f || r < 0.0f || r > 1.0f)
            {
                t = FLT_MAX;
            }
        }
        tmin = std::min(tmin, t / w.timeScale);
    }

    const float ddx = desired[0] - sx, ddz = desired[1] - sz;
    const float dvx = velocity[0] - sx, dvz = velocity[1] - sz;
    // Both deviations are in units of the desired speed. The 0.1 keeps the impact term finite: it
    // ranges from weight / 1.1 with no impact before the horizon to 10 times the weight at time 0.
    return m_Settings.desiredVelocityWeight * std::sqrt(ddx * ddx + ddz * ddz) * m_InverseDesiredSpeed +
           m_Settings.currentVelocityWeight * std::sqrt(dvx * dvx + dvz * dvz) * m_InverseDesiredSpeed +
           m_Settings.timeOfImpactWeight / (tmin * m_InverseHorizon + 0.1f);
}

// Returns how many candidates were scored, 0 if it leaves early. outVelocity must not be the same
// object as velocity or desiredVelocity, because it is zeroed before they are read.
int AvoidanceSampler::SampleVelocity(const Vector3f& velocity, const Vector3f& desiredVelocity, Vector3f& outVelocity,
                                     const AvoidanceSettings& settings, float radius, float height, float desiredSpeed,
                                     float horizon)
{
    // Written as !(x >= limit) so that a NaN horizon leaves here too; the desired speed is tested
    // the same way below.
    if (!(horizon >= 1e-5f) || (m_CircleCount == 0 && m_WallCount == 0 && m_SegmentCount == 0))
    {
        outVelocity = desiredVelocity;
        return 0;
    }
    outVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (!(desiredSpeed >= 1e-5f))
    {
        return 0;
    }
    m_Radius = radius;
    m_Height = height;
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        AvoidanceThickSegment& s = m_Segments[i];
        const float dx = s.p1[0] - s.p0[0], dz = s.p1[1] - s.p0[1];
        const float length = std::sqrt(dx * dx + dz * dz);
        s.midpoint[0] = 0.5f * (s.p0[0] + s.p1[0]);
        s.midpoint[1] = 0.5f * (s.p0[1] + s.p1[1]);
        if (length < 1e-6f)
        {
            s.direction[0] = s.direction[1] = 0.0f;
            s.halfLength = 0.0f;
        }
        else
        {
            s.direction[0] = dx / length;
            s.direction[1] = dz / length;
            s.halfLength = 0.5f * length;
        }
    }
    m_Settings = settings;
    m_Horizon = horizon;
    m_InverseHorizon = 1.0f / horizon;
    m_InverseDesiredSpeed = 1.0f / desiredSpeed;

    // The clamps keep the points within the pattern array, sized for the maximum of both plus the
    // centre.
    const int divisions = std::clamp(int(settings.divisions), 1, kMaxAvoidanceDivisions);
    const int rings = std::clamp(int(settings.rings), 1, kMaxAvoidanceRings);
    const float a0 = std::atan2(desiredVelocity.z, desiredVelocity.x);
    const float step = 2.0f * std::numbers::pi_v<float> / float(divisions);
    float pattern[(1 + kMaxAvoidanceDivisions * kMaxAvoidanceRings) * 2];
    int points = 1;
    pattern[0] = pattern[1] = 0.0f;
    for (int i = 0; i < rings; ++i)
    {
        // Rings run from the outside in, and every second one is turned by half a step to fill the
        // gaps. Two rings have radii 1 and 0.5, the first starting in the desired direction.
        const float f = float(rings - i) / float(rings);
        float a = a0 + ((i & 1) != 0 ? step * 0.5f : 0.0f);
        for (int k = 0; k < divisions; ++k, a += step)
        {
            pattern[points * 2] = f * std::cos(a);
            pattern[points * 2 + 1] = f * std::sin(a);
            ++points;
        }
    }

    const float bias = settings.velocityBias;
    // A larger bias moves the centre toward the desired velocity and shrinks the circle. For bias
    // 0.4 and desired velocity (2, 0) at speed 2, the centre is (0.8, -0.08) and the radius 1.2.
    // The 0.04 terms push it slightly sideways, so a head-on approach is not sampled
    // symmetrically.
    float cx = bias * desiredVelocity.x + 0.04f * desiredVelocity.z;
    float cz = bias * desiredVelocity.z - 0.04f * desiredVelocity.x;
    float cr = (1.0f - bias) * desiredSpeed;
    const float v[2] = {velocity.x, velocity.z};
    const float d[2] = {desiredVelocity.x, desiredVelocity.z};
    // The small slack keeps candidates at exactly the desired speed from being lost to rounding.
    const float limit = (desiredSpeed + 0.001f) * (desiredSpeed + 0.001f);
    int scored = 0;
    for (int level = 0; level < int(settings.depth); ++level)
    {
        float bestPenalty = FLT_MAX;
        float bestX = 0.0f, bestZ = 0.0f;
        for (int k = 0; k < points; ++k)
        {
            float sx = 0.0f, sz = 0.0f;
            // The very first candidate is the desired velocity itself instead of the biased
            // centre, and it skips the speed limit.
            if (level == 0 && k == 0)
            {
                sx = d[0];
                sz = d[1];
            }
            else
            {
                sx = cx + cr * pattern[k * 2];
                sz = cz + cr * pattern[k * 2 + 1];
                if (sx * sx + sz * sz > limit)
                {
                    continue;
                }
            }
            const float penalty = ScoreCandidate(sx, sz, v, d);
            ++scored;
            // A tie keeps the earlier candidate, so on the first level the desired velocity wins
            // ties.
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                bestX = sx;
                bestZ = sz;
            }
        }
        // The next level searches around this level's best at half the radius: 1.2, then 0.6, then
        // 0.3.
        cx = bestX;
        cz = bestZ;
        cr *= 0.5f;
    }
    outVelocity = Vector3f(cx, 0.0f, cz);
    return scored;
}
} // namespace VorlaNav
