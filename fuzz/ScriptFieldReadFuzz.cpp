// The type-tree-checked and byte-swapped reads of script fields over arbitrary stored trees and
// bytes, into an object of a script class with fields of every kind.
//
// Input: one mode byte (bit 0: checked read, else swapped read; bit 1: the checked read's data is
// in the other byte order), for the checked read a patch count and 6 bytes per patch (node, field,
// 32-bit value) applied to the class's own generated tree, then the object's bytes.
#include "FuzzManagedHeap.h"
#include "FuzzTreePatch.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
using FieldTest::Everything;

ScriptingObjectPtr NewTarget()
{
    return NewScriptingObject(FieldTest::ScriptingClassOf<Everything>());
}

const TypeTree& ClassTree()
{
    static TypeTree* tree = []
    {
        auto* generated = new TypeTree;
        TypeTreeTransfer transfer(*generated, 0, nullptr, 0);
        transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptFields(transfer, NewTarget(), FieldTest::ScriptingClassOf<Everything>(), nullptr);
        transfer.EndField();
        return generated;
    }();
    return *tree;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    RunInitCallbacks();
    RegisterAllConversions();
    const char* domainArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return 1;
    }
    FieldTest::InstallTestSerializationClasses();
    ClassTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(1024);
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    size_t at = 1;
    ScriptingObjectPtr target = NewTarget();
    if ((mode & 1) == 0)
    {
        std::vector<uint8_t> bytes(data + at, data + size);
        MemoryCacherRead cacher(bytes, 64);
        SwappedReadTransfer transfer(0, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        TransferScriptFields(transfer, target, FieldTest::ScriptingClassOf<Everything>(), nullptr);
        transfer.GetCachedReader().End();
        return 0;
    }

    TypeTree tree = ClassTree();
    ApplyFuzzTreePatches(tree, data, size, at);
    std::vector<uint8_t> bytes(data + at, data + size);
    MemoryCacherRead cacher(bytes, 64);
    SafeReadTransfer transfer;
    const uint32_t flags = (mode & 2) != 0 ? static_cast<uint32_t>(kSwapEndianess) : 0u;
    if (!transfer.Init(tree.Root(), 0, bytes.size(), flags, kMemTempAlloc))
    {
        return 0;
    }
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    if (transfer.BeginField("Base", "MonoBehaviour", nullptr, true) != SafeReadTransfer::kNotFound)
    {
        TransferScriptFields(transfer, target, FieldTest::ScriptingClassOf<Everything>(), nullptr);
        transfer.EndField();
    }
    transfer.GetCachedReader().End();
    return 0;
}
