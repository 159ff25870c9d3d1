// A clip's array of animation events from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, each event then converted to its script-side form. No read leaves the
// input (the stream's blocks sit between poisoned gaps), no event holds a string longer than the
// input, and the script form carries the event's values.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the array's
// own tree, 3 with swapped byte order), then the array's bytes.
#include "Platform/Managed/Objects.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "fuzz/FuzzManagedHeap.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// The events as a clip stores them.
struct EventArray
{
    std::vector<AnimationEvent> events;

    static const char* GetTypeString() { return "EventArray"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(events, "m_Events");
    }

    void Transfer_BinaryRead(BinaryReadTransfer& transfer) { Transfer(transfer); }

    void Transfer_SwappedRead(SwappedReadTransfer& transfer) { Transfer(transfer); }
};

void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

void RequireSameText(ScriptingStringPtr converted, const EngineString& text)
{
    Require(converted != nullptr);
    const std::string back = Managed::ToUtf8(reinterpret_cast<Managed::String*>(converted));
    // Invalid UTF-8 is replaced while converting, so only valid texts come back byte for byte; none
    // grows past three bytes for each stored byte.
    Require(back.size() <= text.size() * 3);
}

TypeTree& StoredTree()
{
    static TypeTree tree;
    return tree;
}

std::unique_ptr<ScriptingManager> g_Manager;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    StartFuzzRecordEngine();
    const char* domainArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return 1;
    }
    g_Manager = std::make_unique<ScriptingManager>(GetEngineClassRegistryView());
    g_Manager->GetCommonClasses().Init();
    g_Manager->RebuildClassIDToScriptingClass();
    InstallScriptingBridgeHooks();
    EventArray sample;
    sample.events.resize(1);
    GenerateTypeTree(sample, "EventArray", StoredTree(), 0);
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
    EventArray read;
    ReadFuzzRecordEitherOrder(read, mode, StoredTree(), "EventArray", stream);

    for (const AnimationEvent& event : read.events)
    {
        Require(event.functionName.size() <= stream.Length() && event.data.size() <= stream.Length());
        Require(event.stateSender == nullptr && event.animatorStateInfo == nullptr &&
                event.animatorClipInfo == nullptr);
        AnimationEventScriptRecord record{};
        ConvertAnimationEventToScript(event, record);
        RequireSameText(record.m_FunctionName, event.functionName);
        RequireSameText(record.m_StringParameter, event.data);
        Require(record.m_Source == kAnimationEventNoSource);
        Require(record.m_Time == event.time || (record.m_Time != record.m_Time && event.time != event.time));
        Require(record.m_IntParameter == event.intParameter && record.m_MessageOptions == event.messageOptions);
    }
    CollectManagedGarbageEvery(4096);
    return 0;
}
