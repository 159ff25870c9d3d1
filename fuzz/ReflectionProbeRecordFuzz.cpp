// The binary, byte-swapped and type-tree-checked reads of the ReflectionProbe record from arbitrary
// bytes, then the consistency repairs, the load step and one renderer's probe selection against it.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes. After the repairs every setting is
// finite and inside its clamp, the selection's weight and boxes are finite or the default's
// unbounded box, and a record the checked read refuses leaves the probe's stored fields as they were.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbesManager.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
void Require(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A slot is a probe's finite box or the default's unbounded one.
bool SlotIsSound(const ReflectionProbeData& slot)
{
    return Finite(slot.boxCenter) && !std::isnan(slot.boxExtents.x) && !std::isnan(slot.boxExtents.y) &&
           !std::isnan(slot.boxExtents.z) && Finite(slot.probePosition);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<ReflectionProbe>("ReflectionProbe", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    ReflectionProbe* probe = NewFuzzRecordObject<ReflectionProbe>(kMemBaseObject);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*probe, stream);
            break;
        case 1:
            ReadFuzzSwapped(*probe, 0, stream);
            break;
        default:
        {
            const std::vector<uint8_t> before = WrittenFuzzRecord(*probe);
            bool corrupt = false;
            {
                FuzzCheckedRead read(FuzzRecordTree<ReflectionProbe>(), FuzzCheckedReadFlags(mode), stream);
                probe->Transfer_SafeRead(read.Transfer());
                corrupt = read.Transfer().IsCorrupt();
            }
            Require(!corrupt || WrittenFuzzRecord(*probe) == before);
            break;
        }
    }
    probe->CheckConsistency();
    probe->AfterLoad(0);

    Require(probe->GetResolution() >= 2);
    Require(std::isfinite(probe->GetNearClip()) && probe->GetNearClip() >= 0.01f);
    Require(std::isfinite(probe->GetFarClip()) && probe->GetFarClip() >= probe->GetNearClip() + 0.00001f);
    Require(std::isfinite(probe->GetShadowDistance()) && probe->GetShadowDistance() >= 0.0f);
    Require(std::isfinite(probe->GetIntensityMultiplier()) && probe->GetIntensityMultiplier() >= 0.0f);
    Require(Finite(probe->GetBoxSize()) && Finite(probe->GetBoxOffset()));

    // One selection against the probe alone, in a manager of its own. A probe may come out with any
    // type or mode; only a cube probe is selected.
    {
        ReflectionProbesManager manager;
        manager.AddProbe(*probe);
        manager.RebuildProbeData();
        for (const AABB& renderer : {AABB(probe->GetBoxCenter(), Vector3f(0.5f, 0.5f, 0.5f)),
                                     AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f))})
        {
            for (int32_t usage = 1; usage <= 3; ++usage)
            {
                ReflectionProbeSetup out;
                manager.FindProbesForRenderer(renderer, nullptr, usage, out);
                Require(std::isfinite(out.blend));
                Require(SlotIsSound(out.probes[0]) && SlotIsSound(out.probes[1]));
            }
        }
        manager.RemoveProbe(*probe);
    }

    // A record may name a live game object; the probe leaves it again as a destroyed component does.
    if (Vorla::GameObject* owner = probe->GetGameObjectPtr())
    {
        const int32_t index = owner->IndexOfComponent(probe);
        if (index >= 0)
        {
            owner->RemoveComponentEntry(size_t(index));
        }
    }
    DeleteObjectNow(probe);
    return 0;
}
