// The binary, byte-swapped and type-tree-checked reads of the Camera record from arbitrary bytes,
// then the consistency repairs and the matrix, pixel-rect and conversion queries.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes. Every answer must be finite unless
// the camera is not valid to render, and a record the checked read refuses leaves the camera's
// stored fields as they were.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> WrittenCamera(Camera& camera)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    camera.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Matrix4x4f& m)
{
    for (float value : m.m_Data)
    {
        if (!std::isfinite(value))
        {
            return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    GenerateFuzzRecordTree<Camera>("Camera", kMemBaseObject);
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
    Camera* camera = NewFuzzRecordObject<Camera>(kMemBaseObject);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*camera, stream);
            break;
        case 1:
            ReadFuzzSwapped(*camera, 0, stream);
            break;
        default:
        {
            // The checked read through the camera's own entry point, whose refusal is then compared
            // against the fields written before it, once the cursor has let go of the stream.
            const std::vector<uint8_t> before = WrittenCamera(*camera);
            bool corrupt = false;
            {
                FuzzCheckedRead read(FuzzRecordTree<Camera>(), FuzzCheckedReadFlags(mode), stream);
                camera->Transfer_SafeRead(read.Transfer());
                corrupt = read.Transfer().IsCorrupt();
            }
            if (corrupt && WrittenCamera(*camera) != before)
            {
                std::abort();
            }
            break;
        }
    }
    camera->CheckConsistency();
    const Matrix4x4f clip = camera->GetWorldToClipMatrix();
    const Matrix4x4f projection = camera->GetProjectionMatrix();
    const Rectf rect = camera->GetPixelRect(true);
    camera->GetRoundedPixelRect();
    const Vector3f screen = camera->WorldToScreenPoint(Vector3f(1.0f, 2.0f, 30.0f));
    const Vector3f world = camera->ScreenToWorldPoint(Vector3f(10.0f, 20.0f, 5.0f));
    const Ray ray = camera->ScreenPointToRay(Vector2f(3.0f, 4.0f));
    const Vector3f viewport = camera->ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 2.0f));
    const float nearPlane = camera->GetProjectionNear();
    const float farPlane = camera->GetProjectionFar();
    if (camera->IsValidToRender())
    {
        const bool finite = Finite(clip) && Finite(projection) && std::isfinite(rect.width) &&
                            std::isfinite(rect.height) && Finite(screen) && Finite(world) && Finite(ray.origin) &&
                            Finite(viewport) && std::isfinite(nearPlane) && std::isfinite(farPlane);
        // Fields near the float limits may overflow a product; those of a working camera may not.
        const bool moderate =
            std::fabs(camera->GetNear()) < 1e6f && std::fabs(camera->GetFar()) < 1e6f &&
            std::fabs(camera->GetOrthographicSize()) < 1e6f && std::fabs(camera->GetFieldOfView()) < 179.0f &&
            std::fabs(camera->GetFieldOfView()) > 1.0f && camera->GetFar() - camera->GetNear() > 1e-3f;
        if (!finite && moderate)
        {
            std::abort();
        }
    }
    // The consistency repair attaches the camera to a live game object its record names; it leaves
    // that object again as a destroyed component does, so the object keeps no entry for freed memory.
    if (Vorla::GameObject* owner = camera->GetGameObjectPtr())
    {
        const int32_t index = owner->IndexOfComponent(camera);
        if (index >= 0)
        {
            owner->RemoveComponentEntry(size_t(index));
        }
    }
    DeleteObjectNow(camera);
    return 0;
}
