#pragma once

// Picks an agent's new velocity: other agents as moving circles, obstacle footprints as moving
// thick segments and circles, and walls are scored against candidates from a polar pattern around
// the desired velocity, refined level by level around the best. Everything is in the xz plane. One
// sampler a job slice, on its stack, reset for every agent; nothing here allocates.
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

namespace VorlaNav
{
struct AvoidanceSettings
{
    float velocityBias = 0.7f;
    float desiredVelocityWeight = 0.2f;
    float currentVelocityWeight = 0.1f;
    float timeOfImpactWeight = 2.0f;
    uint8_t divisions = 7;
    uint8_t rings = 3;
    uint8_t depth = 3;
};

constexpr int kMaxAvoidanceEntries = 104;
constexpr int kMaxAvoidanceDivisions = 7;
constexpr int kMaxAvoidanceRings = 3;
constexpr float kTouchingWallDistanceSq = 0.0025f; // 0.05

struct AvoidanceCircle
{
    float position[2];
    float velocity[2];
    float radius; // the other's and the own radius
    float weight; // the share of the avoidance this agent takes
};

struct AvoidanceWall
{
    float p[2];
    float q[2];
    float timeScale;
    uint8_t touching;
};

struct AvoidanceThickSegment
{
    float p0[2];
    float p1[2];
    float velocity[2];
    float midpoint[2];  // these three are filled when sampling starts
    float direction[2]; // unit, p0 to p1
    float halfLength;
    float radius;
    float weight;
};

class AvoidanceSampler
{
public:
    void Reset(const Vector3f& position, float radius, float height);
    void AddCircle(const Vector3f& position, const Vector3f& velocity, float radius, float weight);
    void AddWall(const Vector3f& p, const Vector3f& q);
    // A thick segment p0-p1 whose radius already includes the own one.
    void AddThickSegment(const Vector3f& p0, const Vector3f& p1, const Vector3f& velocity, float radius, float weight);
    void AddCapsuleObstacle(const Vector3f& centre, const Vector3f& extents, const Vector3f& upAxis,
                            const Vector3f& velocity);
    void AddBoxObstacle(const Vector3f& centre, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                        const Vector3f& zAxis, const Vector3f& velocity);
    // Answers the number of candidates scored.
    int SampleVelocity(const Vector3f& velocity, const Vector3f& desiredVelocity, Vector3f& outVelocity,
                       const AvoidanceSettings& settings, float radius, float height, float desiredSpeed,
                       float horizon);

    int CircleCount() const { return m_CircleCount; }

    int WallCount() const { return m_WallCount; }

    int SegmentCount() const { return m_SegmentCount; }

    const AvoidanceCircle& Circle(int i) const { return m_Circles[i]; }

    const AvoidanceWall& Wall(int i) const { return m_Walls[i]; }

    const AvoidanceThickSegment& Segment(int i) const { return m_Segments[i]; }

    // The penalty of candidate (sx, sz) against what is stored, with the settings, horizon and
    // speeds SampleVelocity last prepared.
    float ScoreCandidate(float sx, float sz, const float* velocity, const float* desired) const;

private:
    AvoidanceCircle m_Circles[kMaxAvoidanceEntries];
    AvoidanceWall m_Walls[kMaxAvoidanceEntries];
    AvoidanceThickSegment m_Segments[kMaxAvoidanceEntries];
    AvoidanceSettings m_Settings;
    Vector3f m_Position;
    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    float m_Horizon = 0.0f;
    float m_InverseHorizon = 0.0f;
    float m_InverseDesiredSpeed = 0.0f;
    int32_t m_CircleCount = 0;
    int32_t m_WallCount = 0;
    int32_t m_SegmentCount = 0;
};
} // namespace VorlaNav
