// The particle system's record with its sixteen modules read from arbitrary bytes through the
// binary, byte-swapped and type-tree-checked reads (against its own tree or one bent by the input),
// then its after-load step and every query that walks the curves, gradients and references; the
// play target plays the records that these reads let through.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 with swapped byte
// order; bit 2: the tree is bent by patches that follow; bits 3-7 are not read), then with bit 2 a
// patch count and 6 bytes a patch (FuzzTreePatch.h), then the record's bytes. After any read every
// value the repairs clamp must lie in its range, every curve's optimized flag must be what a rebuild
// gives, every gradient must hold 2 to 8 keys of each kind, and a record the checked read refuses
// leaves the system as it was.
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "fuzz/FuzzRecordStream.h"
#include "fuzz/FuzzTreePatch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> WrittenSystem(ParticleSystem& system)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    system.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

// Every fresh system writes the same bytes (LLVMFuzzerInitialize checks two).
std::vector<uint8_t> g_FreshSystemBytes;

// Aborts naming the line of the check that failed.
#define Require(holds) RequireAt((holds), __LINE__)

void RequireAt(bool holds, int line)
{
    if (!holds)
    {
        std::fprintf(stderr, "particle record check at line %d failed\n", line);
        std::abort();
    }
}

bool InRange(float value, float low, float high)
{
    return value >= low && value <= high;
}

void CheckCurve(const MinMaxCurve& curve)
{
    // What a rebuild of the quick curves gives, built beside the curve rather than on a copy of it.
    QuickCurve quick;
    const bool maxBuilt = quick.Build(curve.GetMaxCurve(), curve.GetScalar());
    const bool minBuilt =
        quick.Build(curve.UsesMinCurve() ? curve.GetMinCurve() : curve.GetMaxCurve(), curve.GetScalar());
    Require((maxBuilt && minBuilt) == curve.IsOptimized());
    volatile float sink = 0.0f;
    for (float t : {0.0f, 0.3f, 1.0f, 2.0f})
    {
        sink = sink + curve.Evaluate(t, 0.5f);
    }
    const MinMaxCurveRange range = curve.GetRange();
    float low = 0.0f;
    float high = 0.0f;
    curve.GetIntegratedRange(low, high);
    curve.GetDoubleIntegratedRange(low, high);
    sink = sink + range.low + low + high;
    PolyCurve maxForm;
    PolyCurve minForm;
    curve.BuildPolyCurves(maxForm, minForm);
    Require(maxForm.segmentCount >= 1 && maxForm.segmentCount <= PolyCurve::kMaxSegments);
    Require(minForm.segmentCount >= 1 && minForm.segmentCount <= PolyCurve::kMaxSegments);
}

void CheckGradient(const Gradient& gradient)
{
    Require(gradient.m_NumColorKeys >= 2 && gradient.m_NumColorKeys <= Gradient::kMaxKeys);
    Require(gradient.m_NumAlphaKeys >= 2 && gradient.m_NumAlphaKeys <= Gradient::kMaxKeys);
}

void CheckGradient(const MinMaxGradient& gradient)
{
    CheckGradient(gradient.maxGradient);
    CheckGradient(gradient.minGradient);
    MinMaxGradientTables tables;
    gradient.PrepareFastEvaluation(tables);
    volatile uint32_t sink = gradient.EvaluatePacked(0.5f, 128) ^ gradient.EvaluatePacked(tables, 0.25f, 7);
    (void)sink;
}

void CheckRepairs(ParticleSystem& system)
{
    const ParticleSystemSettings& settings = system.GetSettings();
    Require(InRange(settings.lengthInSec, 0.1f, 100000.0f));
    Require(settings.startDelay >= 0.0f && settings.speed >= 0.0f);

    InitialModule& initial = system.GetInitialModule();
    Require(InRange(initial.startLifetime.GetScalar(), 0.05f, 100000.0f));
    Require(initial.startSize.GetScalar() >= 0.0f && initial.maxNumParticles >= 0);
    for (const MinMaxCurve* curve :
         {&initial.startLifetime, &initial.startSpeed, &initial.startSize, &initial.startRotation})
    {
        CheckCurve(*curve);
    }
    CheckGradient(initial.startColor);

    const ShapeModule& shape = system.GetShapeModule();
    Require(shape.type >= 0 && shape.type < kShapeTypeCount);
    Require(shape.radius >= 0.01f && InRange(shape.angle, 0.0f, 90.0f) && shape.length >= 0.0f);
    Require(shape.boxX >= 0.0f && shape.boxY >= 0.0f && shape.boxZ >= 0.0f && InRange(shape.arc, 0.0f, 360.0f));
    Require(shape.placementMode >= kPlaceOnVertices && shape.placementMode <= kPlaceOnTriangles);
    volatile bool meshSink = shape.GetResolvedMesh() != nullptr;
    (void)meshSink;

    EmissionModule& emission = system.GetEmissionModule();
    Require(emission.rate.GetScalar() >= 0.0f);
    CheckCurve(emission.rate);
    for (int i = 0; i < emission.GetBurstCount(); ++i)
    {
        Require(emission.burstTimes[i] >= 0.0f);
    }

    CheckCurve(system.GetSizeModule().curve);
    CheckCurve(system.GetRotationModule().curve);
    CheckGradient(system.GetColorModule().gradient);

    const UVModule& uv = system.GetUVModule();
    Require(uv.animationType >= 0 && uv.animationType <= 1 && uv.tilesX >= 1 && uv.tilesY >= 1);
    Require(uv.cycles >= 1.0f && uv.cycles == std::trunc(uv.cycles));
    Require(uv.rowIndex >= 0 && uv.rowIndex < uv.tilesY);
    Require(InRange(uv.frameOverTime.GetScalar(), 0.0f, 1.0f));
    CheckCurve(uv.frameOverTime);

    for (const MinMaxCurve* curve :
         {&system.GetVelocityModule().x, &system.GetVelocityModule().y, &system.GetVelocityModule().z,
          &system.GetForceModule().x, &system.GetForceModule().y, &system.GetForceModule().z})
    {
        CheckCurve(*curve);
    }
    const ClampVelocityModule& clamp = system.GetClampVelocityModule();
    Require(InRange(clamp.dampen, 0.0f, 1.0f));
    for (const MinMaxCurve* curve : {&clamp.x, &clamp.y, &clamp.z, &clamp.magnitude})
    {
        Require(curve->GetScalar() >= 0.0f);
        CheckCurve(*curve);
    }

    // A range whose ends are not finite keeps them: the clamp compares, it does not invent values.
    const Vector2f sizeRange = system.GetSizeBySpeedModule().range;
    Require(!(sizeRange.x > sizeRange.y - 0.001f));
    const Vector2f rotationRange = system.GetRotationBySpeedModule().range;
    Require(!(rotationRange.y < rotationRange.x + 0.001f));
    const Vector2f colorRange = system.GetColorBySpeedModule().range;
    Require(!(colorRange.x > colorRange.y - 0.001f));
    CheckCurve(system.GetSizeBySpeedModule().curve);
    CheckCurve(system.GetRotationBySpeedModule().curve);
    CheckGradient(system.GetColorBySpeedModule().gradient);

    const CollisionModule& collision = system.GetCollisionModule();
    Require(InRange(collision.dampen, 0.0f, 1.0f) && InRange(collision.bounce, 0.0f, 2.0f));
    Require(InRange(collision.energyLossOnCollision, 0.0f, 1.0f) && collision.particleRadius >= 0.01f);

    // References that name nothing resolve to nothing.
    ParticleSystem* all[3 * SubModule::kSlotsPerKind];
    const int count = system.GetSubModule().GetAllSubEmitters(all);
    for (int i = 0; i < count; ++i)
    {
        Require(all[i] != nullptr);
    }
    Require(system.GetSubModule().CountSubEmitters(3) == 0);

    Require(system.GetPlayback().supportsProcedural == system.SupportsProcedural());
    Require(system.GetPlayback().invalidateProcedural);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<ParticleSystem>("ParticleSystem", kMemBaseObject);
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem* fresh = NewFuzzRecordObject<ParticleSystem>(kMemBaseObject);
        const std::vector<uint8_t> bytes = WrittenSystem(*fresh);
        Require(k == 0 || bytes == g_FreshSystemBytes);
        g_FreshSystemBytes = bytes;
        DeleteObjectNow(fresh);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    size_t at = 1;
    TypeTree bent;
    const TypeTree* tree = &FuzzRecordTree<ParticleSystem>();
    if ((mode & 4) != 0)
    {
        bent = FuzzRecordTree<ParticleSystem>();
        ApplyFuzzTreePatches(bent, data, size, at);
        tree = &bent;
    }
    FuzzRecordStream stream(data + at, size - at);
    ParticleSystem* system = NewFuzzRecordObject<ParticleSystem>(kMemBaseObject);
    bool read = true;
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*system, stream);
            break;
        case 1:
            ReadFuzzSwapped(*system, 0, stream);
            break;
        default:
        {
            // The system's own checked-read entry, whose refusal must leave the record as it was: a
            // fresh system's, written once.
            const std::vector<uint8_t>& before = g_FreshSystemBytes;
            bool corrupt = false;
            {
                FuzzCheckedRead checked(*tree, FuzzCheckedReadFlags(mode), stream);
                system->Transfer_SafeRead(checked.Transfer());
                corrupt = checked.Transfer().IsCorrupt();
                read = checked.Started();
            }
            if (corrupt)
            {
                Require(WrittenSystem(*system) == before);
                read = false;
            }
            break;
        }
    }
    // A refused or unstarted checked read leaves the fresh system's defaults, which hold as well,
    // except the procedural flags that only a read sets.
    if (read)
    {
        CheckRepairs(*system);
    }
    system->AfterLoad(kAfterLoadFromFile);
    DeleteObjectNow(system);
    return 0;
}
