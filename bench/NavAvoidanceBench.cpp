// The avoidance sampler's SampleVelocity at quality 4 (7 divisions, 3 rings, depth 3: at most 66
// candidates) for 1,000 seeded agents, each filled with 6 neighbour circles, 2 box obstacles (their
// facing edges as thick segments, their corners as circles) and 4 walls, against a plain loop
// written here that scores 66 fixed candidates per agent with the same penalty against the same
// circles, segments and walls. Before timing, both score a set of candidates and must agree, and
// one untimed pass checks that no call takes a block: the navigation hooks count every block, and
// after each call the engine's allocators hold as many blocks as before. Aim: the sampler within
// 1.2 times the plain loop.
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"
#include "Runtime/Navigation/Mesh/NavAllocation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
using namespace VorlaNav;

// Counts blocks asked for through the hooks and is never lowered on a free, so callers take the
// difference of two readings.
std::atomic<long> g_HeapBlocks{0};

// Blocks held by the engine's allocators (global new and delete and every label go through them).
long LiveEngineBlocks()
{
    MemoryManager& manager = GetMemoryManager();
    // A block taken and given back inside a call leaves this sum unchanged; only the hook counter
    // shows such blocks, and only those of the navigation code.
    long blocks = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        if (const BaseAllocator* allocator = manager.GetRegisteredAllocator(i))
        {
            blocks += allocator->GetNumberOfAllocations();
        }
    }
    return blocks;
}

constexpr int kAgents = 1000;
constexpr int kCandidates = 66;
constexpr float kRadius = 0.5f;
constexpr float kHeight = 2.0f;
constexpr float kHorizon = 2.0f;

// Fill hands the radius on as it is and PlainScore adds kRadius itself. Segment below works the
// other way: both use its radius unchanged.
struct Circle
{
    Vector3f position, velocity;
    float radius, weight; // radius without the own one
};

struct Segment
{
    Vector3f p0, p1, velocity;
    float radius, weight; // radius with the own one
};

struct Agent
{
    Vector3f position, velocity, desired;
    // Lies in [1, 3) as drawn in Setup; PlainScore divides by it, so it must not be zero.
    float speed;
    std::vector<Circle> circles;
    std::vector<Segment> segments;
    std::vector<AvoidanceWall> walls; // as the sampler stores them
    float candidates[kCandidates * 2];
};

void* CountingNavAlloc(size_t size)
{
    g_HeapBlocks.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failed allocation, so an empty request
    // takes one byte.
    return std::malloc(size != 0 ? size : 1);
}

void* CountingNavRealloc(void* p, size_t size)
{
    g_HeapBlocks.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(p, size != 0 ? size : 1);
}

void Fill(AvoidanceSampler& sampler, const Agent& a)
{
    sampler.Reset(a.position, kRadius, kHeight);
    for (const Circle& c : a.circles)
    {
        sampler.AddCircle(c.position, c.velocity, c.radius, c.weight);
    }
    for (const Segment& s : a.segments)
    {
        sampler.AddThickSegment(s.p0, s.p1, s.velocity, s.radius, s.weight);
    }
    for (const AvoidanceWall& w : a.walls)
    {
        sampler.AddWall({w.p[0], 0, w.p[1]}, {w.q[0], 0, w.q[1]});
    }
}

// The penalty of one candidate, written out plainly from the scoring rules.
float PlainScore(const Agent& a, float sx, float sz)
{
    // Default weights; Quality4 changes only the sampling pattern, so the sampler scores with the
    // same ones.
    const AvoidanceSettings settings;
    const float ox = a.position.x, oz = a.position.z, vx = a.velocity.x, vz = a.velocity.z;
    // No hit within the horizon counts as a hit at its end, which gives the smallest impact term,
    // weight / 1.1.
    float tmin = kHorizon;
    for (const Circle& c : a.circles)
    {
        const float k = c.weight;
        // The candidate is measured against a mix of both velocities, so each side does part of
        // the avoiding. With k = 0.5, vx = 1 and an obstacle moving at -1 the mix is 0, and sx = 1
        // gives ux = 1.
        const float ux = sx - ((1 - k) * vx + k * c.velocity.x), uz = sz - ((1 - k) * vz + k * c.velocity.z);
        const float uu = ux * ux + uz * uz;
        if (uu < 0.0001f)
        {
            continue;
        }
        const float px = c.position.x - ox, pz = c.position.z - oz, r = c.radius + kRadius;
        // Solves |p - u * t| = r for t. With p = (3, 0), u = (1, 0) and r = 1: b = 3, disc = 9 - 8
        // = 1, so the discs touch at t = 2 and part at t = 4.
        const float b = ux * px + uz * pz, disc = b * b - uu * (px * px + pz * pz - r * r);
        if (disc < 0)
        {
            continue;
        }
        float t = (b - std::sqrt(disc)) / uu;
        const float t2 = (b + std::sqrt(disc)) / uu;
        if (t < 0 && t2 > 0)
        {
            // Already overlapping: the time becomes small while most of the way through still lies
            // ahead. t = -0.5 and t2 = 1.5 give 0.67; t = -1.5 and t2 = 0.5 give 6, past the
            // horizon, so leaving by the short way costs nothing.
            t = -2 * t / t2;
        }
        if (t >= 0 && t < tmin)
        {
            tmin = t;
        }
    }
    for (const Segment& s : a.segments)
    {
        const float k = s.weight;
        const float ux = sx - ((1 - k) * vx + k * s.velocity.x), uz = sz - ((1 - k) * vz + k * s.velocity.z);
        const float dx = s.p1.x - s.p0.x, dz = s.p1.z - s.p0.z, len = std::sqrt(dx * dx + dz * dz);
        const float rx = ox - 0.5f * (s.p0.x + s.p1.x), rz = oz - 0.5f * (s.p0.z + s.p1.z);
        float entry = -FLT_MAX, exit = FLT_MAX;
        if (0.5f * len < 1e-6f)
        {
            // A box outline may repeat a point: that edge is a disc.
            const float uu = ux * ux + uz * uz;
            if (uu < 0.0001f)
            {
                continue;
            }
            const float b = -(ux * rx + uz * rz), disc = b * b - uu * (rx * rx + rz * rz - s.radius * s.radius);
            if (disc < 0)
            {
                continue;
            }
            entry = (b - std::sqrt(disc)) / uu;
            exit = (b + std::sqrt(disc)) / uu;
        }
        else
        {
            // Works in the edge's own frame: the shape is a rectangle of half length half and half
            // width s.radius, without rounded ends. Box corners have circles of their own.
            const float ex = dx / len, ez = dz / len, half = 0.5f * len;
            const float along = ux * ex + uz * ez, c = ex * rx + ez * rz;
            const float across = -ux * ez + uz * ex, c2 = -ez * rx + ex * rz;
            // Past this test there is motion along at least one axis, so entry and exit are finite
            // when the overlap rule divides them.
            if (std::fabs(along) <= 1e-6f && std::fabs(across) <= 1e-6f)
            {
                continue;
            }
            if (std::fabs(along) > 1e-6f)
            {
                // min and max sort the two crossings for either direction of travel. With c = -3,
                // half = 1 and along = 1 they are 2 and 4.
                entry = std::max(entry, std::min(-(c + half) / along, -(c - half) / along));
                exit = std::min(exit, std::max(-(c + half) / along, -(c - half) / along));
            }
            else if (std::fabs(c) > half)
            {
                continue;
            }
            if (std::fabs(across) > 1e-6f)
            {
                entry = std::max(entry, std::min(-(c2 + s.radius) / across, -(c2 - s.radius) / across));
                exit = std::min(exit, std::max(-(c2 + s.radius) / across, -(c2 - s.radius) / across));
            }
            else if (std::fabs(c2) > s.radius)
            {
                continue;
            }
            if (exit < entry)
            {
                continue;
            }
        }
        if (entry < 0 && exit > 0)
        {
            entry = -2 * entry / exit;
        }
        const float hx = ox + ux * entry - s.p0.x, hz = oz + uz * entry - s.p0.z;
        // Where along the edge the hit lies: 0 at p0, 1 at p1. The length guard covers the disc
        // case with equal points.
        const float q = len > 0 ? std::max((hx * dx + hz * dz) / (len * len), 0.0f) : 0.0f;
        const float g = q > 1 ? 2 : 2 * q;
        // A hit at the middle of the edge counts as twice as near as one at its ends: q = 0.5
        // gives a factor of 0.5, q = 0.25 gives 0.625, and q = 0 or beyond 1 gives 1.
        entry *= (1 - g) * (1 - g) * 0.5f + 0.5f;
        if (entry >= 0 && entry < tmin)
        {
            tmin = entry;
        }
    }
    for (const AvoidanceWall& w : a.walls)
    {
        const float wx = w.q[0] - w.p[0], wz = w.q[1] - w.p[1];
        if (w.touching)
        {
            // (wz, -wx) points to the wall's front side. A candidate that does not move that way,
            // standing still included, counts as an immediate hit, and no later wall can lower
            // tmin further.
            if (wz * sx - wx * sz <= 0)
            {
                tmin = 0;
                break;
            }
            continue;
        }
        const float den = wx * sz - wz * sx;
        float t = FLT_MAX;
        // Ray against wall: t is the time of the crossing and r the fraction along the wall. A
        // path nearly parallel to it keeps FLT_MAX, as do crossings behind the agent or past the
        // ends.
        if (std::fabs(den) >= 1e-6f)
        {
            const float px = ox - w.p[0], pz = oz - w.p[1];
            t = (wz * px - wx * pz) / den;
            const float r = (px * sz - pz * sx) / den;
            if (t < 0 || r < 0 || r > 1)
            {
                t = FLT_MAX;
            }
        }
        // Walls count at double their time, so only one reached within a second lowers a tmin of
        // 2. For a miss the division overflows to infinity and min keeps tmin.
        tmin = std::min(tmin, t / 0.5f);
    }
    const float ddx = a.desired.x - sx, ddz = a.desired.z - sz, dvx = vx - sx, dvz = vz - sz;
    // Velocity differences are taken relative to the agent's speed. The 0.1 keeps the last term
    // finite at tmin = 0, where it is 10 times its weight.
    return settings.desiredVelocityWeight * std::sqrt(ddx * ddx + ddz * ddz) / a.speed +
           settings.currentVelocityWeight * std::sqrt(dvx * dvx + dvz * dvz) / a.speed +
           settings.timeOfImpactWeight / (tmin / kHorizon + 0.1f);
}

struct Setup
{
    std::vector<Agent> agents;
    int mismatches = 0;

    Setup()
    {
        std::mt19937 rng(20261229);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        agents.resize(kAgents);
        AvoidanceSampler scratch;
        for (Agent& a : agents)
        {
            a.position = {50.0f + 50.0f * unit(rng), 0.0f, 50.0f + 50.0f * unit(rng)};
            const float heading = 3.14159f * unit(rng);
            a.speed = 2.0f + unit(rng);
            a.desired = {a.speed * std::cos(heading), 0, a.speed * std::sin(heading)};
            a.velocity = {a.desired.x * 0.8f + 0.3f * unit(rng), 0, a.desired.z * 0.8f + 0.3f * unit(rng)};
            for (int i = 0; i < 6; ++i)
            {
                a.circles.push_back({{a.position.x + 3.0f * unit(rng), 0, a.position.z + 3.0f * unit(rng)},
                                     {unit(rng), 0, unit(rng)},
                                     0.4f + 0.2f * unit(rng),
                                     0.5f});
            }
            // The boxes become segments and circles through the sampler's own footprint step.
            scratch.Reset(a.position, kRadius, kHeight);
            for (int i = 0; i < 2; ++i)
            {
                const float angle = 3.14159f * unit(rng);
                const Vector3f x(std::cos(angle), 0, std::sin(angle)), z(-std::sin(angle), 0, std::cos(angle));
                scratch.AddBoxObstacle({a.position.x + 4.0f * unit(rng), 1.0f, a.position.z + 4.0f * unit(rng)},
                                       {0.8f, 1.5f, 0.5f}, x, {0, 1, 0}, z, {0.5f * unit(rng), 0, 0.5f * unit(rng)});
            }
            for (int i = 0; i < scratch.SegmentCount(); ++i)
            {
                const AvoidanceThickSegment& s = scratch.Segment(i);
                a.segments.push_back({{s.p0[0], 0, s.p0[1]},
                                      {s.p1[0], 0, s.p1[1]},
                                      {s.velocity[0], 0, s.velocity[1]},
                                      s.radius,
                                      s.weight});
            }
            for (int i = 0; i < scratch.CircleCount(); ++i)
            {
                const AvoidanceCircle& c = scratch.Circle(i);
                // The sampler's stored radius includes the agent's 0.5; it comes off here since
                // Circle holds the bare one. Corners follow the six neighbours in the same list.
                a.circles.push_back({{c.position[0], 0, c.position[1]},
                                     {c.velocity[0], 0, c.velocity[1]},
                                     c.radius - kRadius,
                                     c.weight});
            }
            // Four walls facing the agent, one of them close enough to touch now and then.
            scratch.Reset(a.position, kRadius, kHeight);
            for (int i = 0; i < 4; ++i)
            {
                const float angle = 3.14159f * unit(rng),
                            d = i == 0 ? 0.04f + 0.05f * (unit(rng) + 1) : 2.0f + unit(rng);
                const float nx = std::cos(angle), nz = std::sin(angle);
                const Vector3f mid(a.position.x + d * nx, 0, a.position.z + d * nz);
                // Wound so the agent stands on its front side.
                scratch.AddWall({mid.x - 1.5f * nz, 0, mid.z + 1.5f * nx}, {mid.x + 1.5f * nz, 0, mid.z - 1.5f * nx});
            }
            if (scratch.WallCount() != 4)
            {
                ++mismatches; // every wall faces the agent
            }
            for (int i = 0; i < scratch.WallCount(); ++i)
            {
                a.walls.push_back(scratch.Wall(i));
            }
            for (int k = 0; k < kCandidates; ++k)
            {
                // Three rings at 1/3, 2/3 and all of the speed, taken in turn while the angle goes
                // once round: k = 4 lies on the 2/3 ring at about 0.38 radians.
                const float r = a.speed * float(1 + k % 3) / 3.0f, t = 6.2831853f * float(k) / kCandidates;
                a.candidates[k * 2] = r * std::cos(t);
                a.candidates[k * 2 + 1] = r * std::sin(t);
            }
        }
        for (const Agent& a : agents)
        {
            Fill(scratch, a);
            Vector3f out;
            // ScoreCandidate takes no speed, horizon or weights, so this call must run first to
            // set them; its result is not used.
            scratch.SampleVelocity(a.velocity, a.desired, out, Quality4(), kRadius, kHeight, a.speed, kHorizon);
            const float v[2] = {a.velocity.x, a.velocity.z}, d[2] = {a.desired.x, a.desired.z};
            // Steps of 5 check 14 candidates per agent and, 5 not being a multiple of 3, reach all
            // three rings.
            for (int k = 0; k < kCandidates; k += 5)
            {
                const float sx = a.candidates[k * 2], sz = a.candidates[k * 2 + 1];
                const float ours = scratch.ScoreCandidate(sx, sz, v, d), plain = PlainScore(a, sx, sz);
                // Written as a negated <= so that a NaN score counts as a mismatch. The tolerance
                // is relative above 1 and absolute below.
                if (!(std::fabs(ours - plain) <= 1e-4f * std::max(1.0f, std::fabs(plain))))
                {
                    ++mismatches;
                }
            }
        }
    }

    // Blocks taken per call in one pass over the agents, or -1 when a call left one behind.
    double BlocksPerCall() const
    {
        // free pairs with the malloc in the counting hooks. These blocks bypass the engine's
        // allocators, so both counts are needed.
        setNavAllocationHooks(CountingNavAlloc, std::free, CountingNavAlloc, std::free, CountingNavRealloc);
        const long before = g_HeapBlocks.load();
        bool leftBehind = false;
        for (const Agent& a : agents)
        {
            const long live = LiveEngineBlocks();
            AvoidanceSampler sampler;
            Fill(sampler, a);
            Vector3f out;
            sampler.SampleVelocity(a.velocity, a.desired, out, Quality4(), kRadius, kHeight, a.speed, kHorizon);
            benchmark::DoNotOptimize(out);
            // Compared while the sampler still lives, so a block it holds on to counts as left
            // behind, even if its destructor would free it.
            leftBehind = leftBehind || LiveEngineBlocks() != live;
        }
        setNavAllocationHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
        return leftBehind ? -1.0 : double(g_HeapBlocks.load() - before) / kAgents;
    }

    static AvoidanceSettings Quality4()
    {
        AvoidanceSettings s;
        s.divisions = 7;
        s.rings = 3;
        s.depth = 3;
        return s;
    }
};

Setup& Shared()
{
    // Built on first use, ahead of the timed loops, and shared so both benchmarks see the same
    // agents.
    static Setup setup;
    return setup;
}

void BM_SamplerQuality4(benchmark::State& state)
{
    Setup& setup = Shared();
    if (setup.mismatches != 0)
    {
        state.SkipWithError("the sampler and the plain loop score differently");
        return;
    }
    const double blocksPerCall = setup.BlocksPerCall();
    const AvoidanceSettings settings = Setup::Quality4();
    long scored = 0;
    for (auto _ : state)
    {
        for (const Agent& a : setup.agents)
        {
            AvoidanceSampler sampler;
            // Construction and filling are timed too; the plain loop reads the agent's lists
            // directly.
            Fill(sampler, a);
            Vector3f out;
            scored += sampler.SampleVelocity(a.velocity, a.desired, out, settings, kRadius, kHeight, a.speed, kHorizon);
            benchmark::DoNotOptimize(out);
        }
    }
    const double calls = double(state.iterations()) * kAgents;
    state.counters["candidates_per_call"] = double(scored) / calls;
    state.counters["heap_blocks_per_call"] = blocksPerCall;
    state.SetItemsProcessed(state.iterations() * kAgents);
}

void BM_PlainLoop66(benchmark::State& state)
{
    Setup& setup = Shared();
    for (auto _ : state)
    {
        for (const Agent& a : setup.agents)
        {
            float best = FLT_MAX, bx = 0, bz = 0;
            for (int k = 0; k < kCandidates; ++k)
            {
                const float p = PlainScore(a, a.candidates[k * 2], a.candidates[k * 2 + 1]);
                if (p < best)
                {
                    best = p;
                    bx = a.candidates[k * 2];
                    bz = a.candidates[k * 2 + 1];
                }
            }
            benchmark::DoNotOptimize(bx);
            benchmark::DoNotOptimize(bz);
        }
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}

BENCHMARK(BM_SamplerQuality4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop66)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
