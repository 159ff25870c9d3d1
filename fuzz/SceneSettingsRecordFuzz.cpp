// The SceneSettings, OcclusionArea and OcclusionPortal records from arbitrary bytes through the
// binary, byte-swapped and type-tree-checked reads, with the occlusion module over our kit (which
// refuses, with its warning, every block not in its stored form).
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the
// record's own tree; bits 2-3: 0 and 3 SceneSettings, 1 OcclusionArea, 2 OcclusionPortal), then
// the record's bytes, each 16-byte stream block in its own allocation so that a read past any block
// shows. Every read starts on an object holding known values: a record that ran past its data must
// leave them, and the reference arrays can hold no more entries than the input had room for.
#include "FuzzRecordStream.h"
#include "Platform/OcclusionKit/VorlaOcclusion.h"
#include "Runtime/Camera/Scene/SceneSettings.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Occlusion/UmbraModule.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdlib>
#include <vector>

namespace
{
UmbraModule g_Umbra;

// Reads `object` as `readKind` chooses (0 binary, 1 swapped, 2 checked) and says whether the read
// ran past the record's data. The binary and swapped reads stay here: the shared ones end the
// cursor before its out-of-bounds flag can be asked.
template <class T>
bool ReadRecord(T& object, int readKind, FuzzRecordStream& stream)
{
    const size_t length = stream.Length();
    if (readKind == 0)
    {
        BinaryReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(stream.Cacher(), 0, length);
        object.Transfer_BinaryRead(transfer);
        const bool past = transfer.GetCachedReader().IsOutOfBounds();
        transfer.GetCachedReader().End();
        return past;
    }
    if (readKind == 1)
    {
        SwappedReadTransfer transfer(kSwapEndianess, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(stream.Cacher(), 0, length);
        object.Transfer_SwappedRead(transfer);
        const bool past = transfer.GetCachedReader().IsOutOfBounds();
        transfer.GetCachedReader().End();
        return past;
    }
    FuzzCheckedRead read(FuzzRecordTree<T>(), 0, stream);
    object.Transfer_SafeRead(read.Transfer());
    return read.Transfer().GetCachedReader().IsOutOfBounds();
}

void CheckSceneSettings(int readKind, FuzzRecordStream& stream)
{
    SceneSettings* settings = NewFuzzRecordObject<SceneSettings>(kMemBaseObject);
    VorlaOcclusion::BakeInput input;
    input.objects.push_back(VorlaOcclusion::Object{3, {{0, 0, 0}, {1, 1, 1}}});
    input.clusters.push_back(VorlaOcclusion::Cluster{{{0, 0, 0}, {2, 2, 2}}, {0}});
    const std::vector<uint8_t> block = VorlaOcclusion::Bake(input);
    settings->LoadOcclusionData(block.data(), block.size());
    if (!settings->HasOcclusionData())
    {
        std::abort();
    }
    settings->SetPVSObjectsArray({11});
    settings->SetPVSPortalsArray({13, 15});
    const OcclusionData* before = settings->GetOcclusionData();
    if (ReadRecord(*settings, readKind, stream))
    {
        if (settings->GetOcclusionData() != before || settings->GetPVSObjectsArray() != std::vector<int32_t>{11} ||
            settings->GetPVSPortalsArray() != std::vector<int32_t>{13, 15})
        {
            std::abort();
        }
    }
    else
    {
        // A taken record: every stored reference takes at least 12 bytes, the block no more than
        // the input.
        const size_t references = settings->GetPVSObjectsArray().size() + settings->GetPVSPortalsArray().size();
        const OcclusionData* data = settings->GetOcclusionData();
        if (references > stream.Length() / 12 || size_t(g_Umbra.GetDataSize(data)) > stream.Length())
        {
            std::abort();
        }
    }
    DeleteObjectNow(settings);
}

void CheckArea(int readKind, FuzzRecordStream& stream)
{
    OcclusionArea* area = NewFuzzRecordObject<OcclusionArea>(kMemBaseObject);
    area->SetSize(Vector3f(7.0f, 8.0f, 9.0f));
    if (ReadRecord(*area, readKind, stream) && !(area->GetSize() == Vector3f(7.0f, 8.0f, 9.0f)))
    {
        std::abort();
    }
    DeleteObjectNow(area);
}

void CheckPortal(int readKind, FuzzRecordStream& stream)
{
    OcclusionPortal* portal = NewFuzzRecordObject<OcclusionPortal>(kMemBaseObject);
    portal->SetCenter(Vector3f(1.0f, 2.0f, 3.0f));
    if (ReadRecord(*portal, readKind, stream) &&
        !(portal->GetCenter() == Vector3f(1.0f, 2.0f, 3.0f) && portal->GetOpen()))
    {
        std::abort();
    }
    if (portal->GetPortalIndex() != -1)
    {
        std::abort();
    }
    DeleteObjectNow(portal);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    SetIUmbra(&g_Umbra);
    GenerateFuzzRecordTree<SceneSettings>("SceneSettings", kMemBaseObject);
    GenerateFuzzRecordTree<OcclusionArea>("OcclusionArea", kMemBaseObject);
    GenerateFuzzRecordTree<OcclusionPortal>("OcclusionPortal", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const int readKind = std::min(data[0] & 3, 2);
    const int kind = (data[0] >> 2) & 3;
    FuzzRecordStream stream(data + 1, size - 1);
    if (kind == 1)
    {
        CheckArea(readKind, stream);
    }
    else if (kind == 2)
    {
        CheckPortal(readKind, stream);
    }
    else
    {
        CheckSceneSettings(readKind, stream);
    }
    return 0;
}
