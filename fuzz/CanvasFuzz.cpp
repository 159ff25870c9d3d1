// The Canvas, CanvasGroup and CanvasRenderer records from arbitrary bytes through the binary,
// byte-swapped and type-tree-checked reads, and the canvas batch build over arbitrary element lists.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 with swapped
// byte order; bits 2-3: 0 a Canvas record, 1 a CanvasGroup record, 2 a CanvasRenderer record, 3 a
// batch build), then the record's bytes, each 16-byte stream block in its own allocation. For a batch
// build the bytes are elements of 12 bytes: flags (bit 0 a nested-canvas placeholder, bit 1 material
// 1 else 2, bit 2 a texture id, bit 3 a count of 4096 or more vertices, cut to what the input's
// vertex budget has left), a vertex count byte, two bytes of alpha, then two floats that place every
// vertex (NaN and huge values included).
#include "FuzzRecordStream.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatchBuilder.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kElementBytes = 12;
constexpr int32_t kVertexBudget = 2048;

void CheckMeshes(const UI::CanvasBatchMeshMap& meshes)
{
    for (const auto& entry : meshes)
    {
        const Mesh* mesh = entry.second.mesh;
        if (mesh == nullptr)
        {
            continue;
        }
        if (mesh->GetVertexCount() > 65535)
        {
            std::abort();
        }
        const uint16_t* indices = mesh->GetIndexData();
        for (uint32_t i = 0; i < mesh->GetIndexCount(); ++i)
        {
            if (indices[i] >= mesh->GetVertexCount())
            {
                std::abort();
            }
        }
    }
}

void FuzzBatches(const uint8_t* data, size_t size)
{
    const size_t count = size / kElementBytes;
    std::vector<CanvasBatchElement> elements(count);
    std::vector<std::unique_ptr<UIVertex[]>> arrays;
    int32_t budget = kVertexBudget;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* in = data + i * kElementBytes;
        CanvasBatchElement& e = elements[i];
        const uint8_t flags = in[0];
        e.nestedCanvas = flags & 1;
        e.materialID = (flags & 2) != 0 ? 1 : 2;
        e.textureID = (flags & 4) != 0 ? int32_t(in[1]) : 0;
        // The harness's cap, not the builder's: an input builds at most kVertexBudget vertices in
        // all. Filling a batch costs about a microsecond a vertex here, so an input near the
        // builder's 65535-vertex mesh limit would take a tenth of a second, and one of 8,192 kept
        // the target below 500 inputs a second; the split at that limit is the builder tests' to
        // check.
        int32_t vertices = (flags & 8) != 0 ? 4096 + int32_t(in[1]) * 16 : int32_t(in[1]);
        vertices = std::min(vertices, budget);
        budget -= vertices;
        if (e.nestedCanvas != 0)
        {
            vertices = 0;
        }
        uint16_t alpha;
        std::memcpy(&alpha, in + 2, 2);
        e.alpha = float(alpha) / 1000.0f;
        float x;
        float y;
        std::memcpy(&x, in + 4, 4);
        std::memcpy(&y, in + 8, 4);
        if (vertices > 0)
        {
            arrays.emplace_back(new UIVertex[size_t(vertices)]);
            for (int32_t v = 0; v < vertices; ++v)
            {
                UIVertex& vertex = arrays.back()[size_t(v)];
                std::memset(&vertex, 0, sizeof(vertex));
                vertex.position = Vector3f(x + float(v & 1), y + float((v >> 1) & 1), 0.0f);
                vertex.color = ColorRGBA32(in[1], in[2], in[3], 255);
                e.localBounds.Encapsulate(vertex.position);
            }
            e.vertices = arrays.back().get();
            e.vertexCount = vertices;
        }
        else
        {
            e.localBounds = MinMaxAABB(Vector3f(x, y, 0.0f), Vector3f(x + 1.0f, y + 1.0f, 0.0f));
        }
        e.orderKey = int32_t(i);
        e.rect = UI::ComputeElementRect(e.localBounds, e.matrix);
    }
    UI::CanvasBatchMeshMap meshes;
    UI::BuildCanvasBatches(elements.data(), elements.size(), meshes, count != 0 ? elements[0].alpha : 1.0f);
    CheckMeshes(meshes);
    UI::ReleaseBatchMeshes(meshes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    // Without recording: the call log would grow over the whole run.
    auto* device = new TestGfxDevice();
    device->SetCallLogging(false);
    SetGfxDevice(device);
    GenerateFuzzRecordTree<UI::Canvas>("Canvas", kMemBaseObject);
    GenerateFuzzRecordTree<UI::CanvasGroup>("CanvasGroup", kMemBaseObject);
    GenerateFuzzRecordTree<UI::CanvasRenderer>("CanvasRenderer", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    const int target = (mode >> 2) & 3;
    if (target == 3)
    {
        FuzzBatches(data + 1, size - 1);
        return 0;
    }
    FuzzRecordStream stream(data + 1, size - 1);
    // A record's game object reference names whatever the bytes say: the consistency check would
    // attach the component to that game object, and its deletion here, which is not the engine's
    // destruction, would leave the game object holding a freed component for a later input.
    if (target == 0)
    {
        auto* canvas = NewFuzzRecordObject<UI::Canvas>(kMemBaseObject);
        ReadFuzzRecordEitherOrder(*canvas, mode, FuzzRecordTree<UI::Canvas>(), "Canvas", stream);
        canvas->SetGameObjectInternal(nullptr);
        if (canvas->GetRenderMode() < 0 || canvas->GetRenderMode() > 2)
        {
            std::abort();
        }
        canvas->CheckConsistency();
        canvas->GetEffectiveRenderMode();
        canvas->PrepareBatches();
        canvas->GetBounds();
        DeleteObjectNow(canvas);
    }
    else if (target == 1)
    {
        auto* group = NewFuzzRecordObject<UI::CanvasGroup>(kMemBaseObject);
        ReadFuzzRecordEitherOrder(*group, mode, FuzzRecordTree<UI::CanvasGroup>(), "CanvasGroup", stream);
        group->SetGameObjectInternal(nullptr);
        group->CheckConsistency();
        if (!(group->GetAlpha() >= 0.0f && group->GetAlpha() <= 1.0f))
        {
            std::abort();
        }
        DeleteObjectNow(group);
    }
    else
    {
        auto* renderer = NewFuzzRecordObject<UI::CanvasRenderer>(kMemBaseObject);
        ReadFuzzRecordEitherOrder(*renderer, mode, FuzzRecordTree<UI::CanvasRenderer>(), "CanvasRenderer", stream);
        renderer->SetGameObjectInternal(nullptr);
        renderer->CheckConsistency();
        renderer->SyncToElements();
        DeleteObjectNow(renderer);
    }
    return 0;
}
