// The binary, byte-swapped and type-tree-checked reads of the AssetBundle and AssetBundleManifest
// records from arbitrary bytes.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 with swapped
// byte order; bit 2: the manifest instead of the bundle), for the checked read a patch count and 6
// bytes per patch (node, field, 32-bit value) applied to the record's own generated tree, so the
// stored trees range over old versions, other types and broken sizes; then the record's bytes,
// each 16-byte stream block in its own allocation so that a read past any block shows. After a
// bundle read every preload run lies inside the preload table, and collecting every run reads
// nothing outside it.
#include "FuzzRecordStream.h"
#include "FuzzTreePatch.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdlib>
#include <utility>

namespace
{
void CheckRuns(AssetBundle& bundle)
{
    const size_t table = bundle.m_PreloadTable.size();
    if (!IsPreloadRunInside(bundle.m_MainAsset.preloadIndex, bundle.m_MainAsset.preloadSize, table))
    {
        std::abort();
    }
    for (const auto& entry : bundle.m_Container)
    {
        if (!IsPreloadRunInside(entry.second.preloadIndex, entry.second.preloadSize, table))
        {
            std::abort();
        }
    }
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    bundle.CollectLoadPreloadIDs("", true, ids);
    if (ids.size() > table * (bundle.m_Container.size() + 1))
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    for (auto [classID, tree] : {std::pair{AssetBundle::kClassID, &FuzzRecordTree<AssetBundle>()},
                                 std::pair{AssetBundleManifest::kClassID, &FuzzRecordTree<AssetBundleManifest>()}})
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemBaseObject);
        tree->Reset();
        TypeTreeTransfer transfer(*tree, 0, object, 0);
        object->Transfer_TypeTree(transfer);
        DeleteObjectNow(object);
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
    const bool manifest = (mode & 4) != 0;
    const bool checked = (mode & 3) >= 2;
    size_t at = 1;
    TypeTree tree = manifest ? FuzzRecordTree<AssetBundleManifest>() : FuzzRecordTree<AssetBundle>();
    if (checked)
    {
        ApplyFuzzTreePatches(tree, data, size, at);
    }
    FuzzRecordStream stream(data + at, size - at);

    const int32_t classID = manifest ? AssetBundleManifest::kClassID : AssetBundle::kClassID;
    Object* object = CreateObjectByClassID(classID, 0, kMemBaseObject);
    switch (mode & 3)
    {
        case 0:
            ReadFuzzBinary(*object, stream);
            break;
        case 1:
            ReadFuzzSwapped(*object, 0, stream);
            break;
        default:
        {
            FuzzCheckedRead read(tree, FuzzCheckedReadFlags(mode), stream);
            if (read.Started())
            {
                object->Transfer_SafeRead(read.Transfer());
            }
            break;
        }
    }
    if (!manifest)
    {
        CheckRuns(*static_cast<AssetBundle*>(object));
    }
    DeleteObjectNow(object);
    return 0;
}
