// A GUI skin's stored fields from arbitrary bytes, as skins arrive in downloaded bundles: the
// type-tree-checked read of the skin's script fields, then Apply, then FindStyle and GetStyle of a
// few names. Null entries, duplicate and empty names come up. Expected: no crash, no unbounded
// allocation, and no exception escapes the look-ups.
//
// Input: one mode byte (bit 0: the data is in the other byte order), the tree patches of
// FuzzTreePatch.h applied to the skin's own tree, then the skin's field bytes.
#include "FuzzManagedHeap.h"
#include "FuzzRecordStream.h"
#include "FuzzScriptComponents.h"
#include "FuzzTreePatch.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
using FuzzSkin = VorlaEngine::GUISkin;

ScriptingClassPtr SkinClass()
{
    return reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<FuzzSkin>());
}

// A skin object bound to a live native behaviour, so that its look-ups run.
FuzzSkin* NewSkin()
{
    static Object* native = CreateObjectByClassID(kMonoBehaviourClassID, 0, kMemBaseObject);
    auto* skin = reinterpret_cast<FuzzSkin*>(Managed::NewObject(Managed::ClassOf<FuzzSkin>()));
    skin->m_InstanceID = native->GetInstanceID();
    skin->m_CachedPtr = native;
    return skin;
}

const TypeTree& SkinTree()
{
    static TypeTree* tree = []
    {
        auto* generated = new TypeTree;
        TypeTreeTransfer transfer(*generated, 0, nullptr, 0);
        transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(NewSkin()), SkinClass(), nullptr);
        transfer.EndField();
        return generated;
    }();
    return *tree;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    if (!StartFuzzScriptDomain())
    {
        return 1;
    }
    SkinTree();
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
    TypeTree tree = SkinTree();
    ApplyFuzzTreePatches(tree, data, size, at);
    FuzzRecordStream stream(data + at, size - at);
    FuzzSkin* skin = NewSkin();
    {
        FuzzCheckedRead read(tree, (mode & 1) != 0 ? uint32_t(kSwapEndianess) : 0u, stream);
        if (!read.Started())
        {
            return 0;
        }
        SafeReadTransfer& transfer = read.Transfer();
        if (transfer.BeginField("Base", "MonoBehaviour", nullptr, true) != SafeReadTransfer::kNotFound)
        {
            TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(skin), SkinClass(), nullptr);
            transfer.EndField();
        }
    }
    try
    {
        skin->Apply();
        for (const char* name : {"box", "BUTTON", "", "custom", "horizontalscrollbarthumb"})
        {
            skin->FindStyle(Managed::NewString(name));
            skin->GetStyle(Managed::NewString(name));
        }
    }
    catch (const Managed::ManagedException&)
    {
        // A style whose native record the read could not make refuses its calls; nothing else.
    }
    return 0;
}
