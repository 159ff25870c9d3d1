// The sprite, line and trail renderers' records from arbitrary bytes through the binary, byte-swapped
// and type-tree-checked reads, then the after-load step, the world bounds and one draw each on the
// recording device.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 or 3 the checked read against the class's
// own tree; bits 2-3: 0 or 3 the sprite renderer, 1 the line renderer, 2 the trail renderer), then
// the record's bytes, each 16-byte stream block in its own allocation so that a read past any block
// shows. Every drawn chunk must keep its indices below its vertex count.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"

#include <cstdlib>
#include <memory>

namespace
{
struct KindFuzzInfo
{
    int32_t classID;
    const char* className;
};

constexpr KindFuzzInfo kKindFuzzInfos[3] = {
    {SpriteRenderer::kClassID, "SpriteRenderer"},
    {LineRenderer::kClassID, "LineRenderer"},
    {TrailRenderer::kClassID, "TrailRenderer"},
};

Sprite* g_KindFuzzSprite = nullptr;
std::unique_ptr<ScopedCurrentTestDevice> g_KindFuzzDevice;

template <class T>
T& ReadKindFuzzObject(uint8_t kind, int index, FuzzRecordStream& stream)
{
    T* object = NewFuzzRecordObject<T>(kMemDefault);
    object->Reset();
    object->ResetWithContext();
    ReadFuzzRecord(*object, kind, FuzzRecordTree<T>(), kKindFuzzInfos[index].className, stream);
    object->AfterLoad(kAfterLoadFromFile);
    return *object;
}

void CheckKindFuzzChunks(TestGfxDevice& device)
{
    for (const TestDynamicChunk& chunk : device.GetDrawnChunks())
    {
        for (uint16_t index : chunk.indices)
        {
            if (index >= chunk.vertexCount)
            {
                std::abort();
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<SpriteRenderer>(kKindFuzzInfos[0].className, kMemDefault);
    GenerateFuzzRecordTree<LineRenderer>(kKindFuzzInfos[1].className, kMemDefault);
    GenerateFuzzRecordTree<TrailRenderer>(kKindFuzzInfos[2].className, kMemDefault);
    g_KindFuzzDevice = std::make_unique<ScopedCurrentTestDevice>();
    // One quad for every sprite renderer to draw.
    g_KindFuzzSprite = static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemDefault));
    SpriteRenderData& data = g_KindFuzzSprite->GetRenderDataForEdit();
    data.vertices.clear();
    data.indices.clear();
    for (int i = 0; i < 4; ++i)
    {
        data.vertices.push_back(SpriteVertex{Vector3f(float(i & 1), float(i >> 1), 0.0f), Vector2f(0.0f, 0.0f)});
    }
    for (uint16_t index : {0, 1, 2, 2, 1, 3})
    {
        data.indices.push_back(index);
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
    FuzzRecordStream stream(data + 1, size - 1);
    const uint8_t kind = mode & 3;
    const int index = ((mode >> 2) & 3) == 3 ? 0 : (mode >> 2) & 3;
    TestGfxDevice& device = g_KindFuzzDevice->Get();
    // The device keeps what it drew until told; each input checks only its own draws.
    device.ClearCallLog();
    device.ClearDrawnChunks();
    Renderer* renderer = index == 0   ? static_cast<Renderer*>(&ReadKindFuzzObject<SpriteRenderer>(kind, 0, stream))
                         : index == 1 ? static_cast<Renderer*>(&ReadKindFuzzObject<LineRenderer>(kind, 1, stream))
                                      : static_cast<Renderer*>(&ReadKindFuzzObject<TrailRenderer>(kind, 2, stream));
    volatile float boundsSink = renderer->GetWorldAABB().m_Extent.x;
    (void)boundsSink;
    ShaderChannelBindings channels;
    channels.Bind(kShaderChannelVertex, 0);
    if (index == 0)
    {
        auto* sprite = static_cast<SpriteRenderer*>(renderer);
        sprite->SetSprite(g_KindFuzzSprite->GetInstanceID());
        sprite->Render(0, channels);
        BatchRenderObject entries[2];
        for (BatchRenderObject& entry : entries)
        {
            entry.worldMatrix.SetIdentity();
            entry.renderer = renderer;
        }
        sprite->RenderBatch(entries, 2, true, channels);
    }
    else if (index == 2)
    {
        auto* trail = static_cast<TrailRenderer*>(renderer);
        trail->UpdateSceneRegistration();
        trail->Render(0, channels);
    }
    else
    {
        renderer->Render(0, channels);
    }
    CheckKindFuzzChunks(device);
    DeleteObjectNow(renderer);
    return 0;
}
