// The binary, byte-swapped and type-tree-checked reads of the Light record from arbitrary bytes,
// then the consistency repairs, the load step and one camera's light culling of it.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes. After the repairs every setting
// is finite and inside its bounds, the culling's records are finite, and a record the checked read
// refuses leaves the light's stored fields as they were.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> WrittenLight(Light& light)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    light.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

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

bool Within(float value, float low, float high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// A camera at the origin looking along +z, field of view 60, near 0.3, far 1000.
const SceneCullingParameters& View()
{
    static const SceneCullingParameters parameters = []
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
        Matrix4x4f view;
        view.SetIdentity();
        view.Get(2, 2) = -1.0f;
        Matrix4x4f worldToClip = projection;
        worldToClip *= view;
        Plane planes[6];
        ExtractProjectionPlanes(worldToClip, planes);
        SceneCullingParameters p;
        SetCullingPlanes(p, planes, 6);
        p.worldToClipMatrix = worldToClip;
        p.viewDirection = Vector3f(0.0f, 0.0f, 1.0f);
        p.nearPlaneDistance = 0.3f;
        p.farPlaneDistance = 1000.0f;
        p.shadowDistance = 150.0f;
        return p;
    }();
    return parameters;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Light>("Light", kMemBaseObject);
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
    Light* light = NewFuzzRecordObject<Light>(kMemBaseObject);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*light, stream);
            break;
        case 1:
            ReadFuzzSwapped(*light, 0, stream);
            break;
        default:
        {
            const std::vector<uint8_t> before = WrittenLight(*light);
            bool corrupt = false;
            {
                FuzzCheckedRead read(FuzzRecordTree<Light>(), FuzzCheckedReadFlags(mode), stream);
                light->Transfer_SafeRead(read.Transfer());
                corrupt = read.Transfer().IsCorrupt();
            }
            Require(!corrupt || WrittenLight(*light) == before);
            break;
        }
    }
    light->CheckConsistency();
    light->AfterLoad(0);

    Require(light->GetType() >= Light::kTypeSpot && light->GetType() <= Light::kTypeArea);
    const int32_t lightmapping = light->GetLightmapping();
    Require(lightmapping == 1 || lightmapping == 2 || lightmapping == 4);
    Require(Within(light->GetRange(), 0.0f, INFINITY));
    Require(std::isfinite(light->GetIntensity()));
    Require(Within(light->GetSpotAngle(), 1.0f, 179.0f));
    Require(Within(light->GetCookieSize(), 0.0f, INFINITY));
    Require(Within(light->GetShadows().m_Bias, 0.0f, 10.0f));
    Require(Within(light->GetShadows().m_NormalBias, 0.0f, 3.0f));
    Require(std::isfinite(light->GetShadows().m_Strength) && std::isfinite(light->GetBounceIntensity()));
    const ColorRGBAf& color = light->GetColor();
    Require(std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) && std::isfinite(color.a));
    Require(std::isfinite(light->GetCotanHalfSpotAngle()) && std::isfinite(light->GetInvCosHalfSpotAngle()));

    // One cull of the light alone, in a manager of its own.
    {
        LightManager manager;
        manager.AddLight(*light);
        CullResults results;
        manager.FindActiveLights(results, View());
        for (const ActiveLight& active : results.activeLights.lights)
        {
            Require(active.light == light);
            Require(std::isfinite(active.visibilityFade) && active.visibilityFade >= 0.0f &&
                    active.visibilityFade <= 1.0f);
            const Rectf& rect = active.screenRect;
            Require(std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                    std::isfinite(rect.height));
            Require(active.type == kLightDirectional || Finite(active.boundingSphere.center));
        }
        manager.RemoveLight(*light);
    }

    // A record may name a live game object; the light leaves it again as a destroyed component does.
    if (Vorla::GameObject* owner = light->GetGameObjectPtr())
    {
        const int32_t index = owner->IndexOfComponent(light);
        if (index >= 0)
        {
            owner->RemoveComponentEntry(size_t(index));
        }
    }
    DeleteObjectNow(light);
    return 0;
}
