// The binary, byte-swapped and type-tree-checked reads of the Projector record from arbitrary bytes,
// then the consistency repairs and the projector's matrices.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes. After the repairs the clip range is
// open and every field finite, so the matrices of moderate fields are finite; a record the checked
// read refuses leaves the projector's stored fields as they were.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<uint8_t> WrittenProjector(Projector& projector)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    projector.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    cacher.ReadDirect(bytes.data(), 0, bytes.size());
    return bytes;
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
    GenerateFuzzRecordTree<Projector>("Projector", kMemBaseObject);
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
    Projector* projector = NewFuzzRecordObject<Projector>(kMemBaseObject);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*projector, stream);
            break;
        case 1:
            ReadFuzzSwapped(*projector, 0, stream);
            break;
        default:
        {
            const std::vector<uint8_t> before = WrittenProjector(*projector);
            bool corrupt = false;
            {
                FuzzCheckedRead read(FuzzRecordTree<Projector>(), FuzzCheckedReadFlags(mode), stream);
                projector->Transfer_SafeRead(read.Transfer());
                corrupt = read.Transfer().IsCorrupt();
            }
            if (corrupt && WrittenProjector(*projector) != before)
            {
                std::abort();
            }
            break;
        }
    }
    projector->CheckConsistency();
    const Projector::Fields& f = projector->GetFields();
    if (!std::isfinite(f.nearClipPlane) || !std::isfinite(f.farClipPlane) || !std::isfinite(f.fieldOfView) ||
        !std::isfinite(f.aspectRatio) || !std::isfinite(f.orthographicSize) || f.fieldOfView == 0.0f ||
        f.aspectRatio == 0.0f || f.orthographicSize == 0.0f)
    {
        std::abort();
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    const Projector::Matrices m = Projector::ComputeMatrices(f, identity);
    // Fields near the float limits may overflow a product; moderate ones may not.
    // The distance matrix divides by the far plane, which an orthographic projector may put at 0.
    const bool moderate = std::fabs(f.nearClipPlane) < 1e4f && std::fabs(f.farClipPlane) < 1e4f &&
                          std::fabs(f.farClipPlane) > 1e-3f && std::fabs(f.farClipPlane - f.nearClipPlane) > 1e-3f &&
                          std::fabs(f.fieldOfView) > 1.0f && std::fabs(f.fieldOfView) < 179.0f &&
                          std::fabs(f.aspectRatio) > 1e-3f && std::fabs(f.aspectRatio) < 1e3f &&
                          std::fabs(f.orthographicSize) > 1e-3f && std::fabs(f.orthographicSize) < 1e4f &&
                          (f.orthographic || f.nearClipPlane > 1e-3f);
    if (moderate && !(Finite(m.projector) && Finite(m.distance) && Finite(m.clip) && Finite(m.culling)))
    {
        std::abort();
    }
    if (Vorla::GameObject* owner = projector->GetGameObjectPtr())
    {
        const int32_t index = owner->IndexOfComponent(projector);
        if (index >= 0)
        {
            owner->RemoveComponentEntry(size_t(index));
        }
    }
    DeleteObjectNow(projector);
    return 0;
}
