// Events as script fields: written and read back through script-field serialization, with the
// binary read and with the type-tree-checked read, which also takes data stored under the former
// field names.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "ScriptAPI/Engine/Events/VorlaEvent.h"
#include "ScriptAPI/Engine/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace EngineAPITest
{
namespace
{
using namespace VorlaEngine::Events;
using Managed::ClassOf;

// A script class holding an event, and the same data as older builds stored it.
struct EventHolder : Managed::Object
{
    VorlaEvent<>* m_OnUse;
};

struct OldArguments : Managed::Object
{
    bool m_BoolArgument;
};

// Holds the same data as PersistentCall under the former names: instance is now m_Target,
// methodName is m_MethodName, mode is m_Mode, arguments is m_Arguments and m_Enabled is
// m_CallState. Renaming a member here would stop the test from covering that old name.
struct OldCall : Managed::Object
{
    VorlaEngine::Object* instance;
    Managed::String* methodName;
    PersistentListenerMode mode;
    OldArguments* arguments;
    VorlaEventCallState m_Enabled;
};

// The list m_Listeners is what the event code now calls m_Calls.
struct OldGroup : Managed::Object
{
    Managed::List<OldCall*>* m_Listeners;
};

// The group m_PersistentListeners is what the event now calls m_PersistentCalls. The outer field
// m_OnUse has the same name in both holders, so the rename starts one level below it.
struct OldEvent : Managed::Object
{
    OldGroup* m_PersistentListeners;
};

struct OldHolder : Managed::Object
{
    OldEvent* m_OnUse;
};

constexpr const char* kGame = "Assembly-CSharp.dll";

// The strings given to Field are the names that serialization sees, so the old classes below must
// register the old spellings exactly.
Managed::Class* const s_EventHolder = Managed::ClassBuilder<EventHolder>(kGame, "Game", "EventHolder")
                                          .Serializable()
                                          .Field<&EventHolder::m_OnUse>("m_OnUse")
                                          .Register();
Managed::Class* const s_OldArguments = Managed::ClassBuilder<OldArguments>(kGame, "Game", "OldArguments")
                                           .Serializable()
                                           .Field<&OldArguments::m_BoolArgument>("m_BoolArgument")
                                           .Register();
Managed::Class* const s_OldCall = Managed::ClassBuilder<OldCall>(kGame, "Game", "OldCall")
                                      .Serializable()
                                      .Field<&OldCall::instance>("instance")
                                      .Field<&OldCall::methodName>("methodName")
                                      .Field<&OldCall::mode>("mode")
                                      .Field<&OldCall::arguments>("arguments")
                                      .Field<&OldCall::m_Enabled>("m_Enabled")
                                      .Register();
Managed::Class* const s_OldGroup = Managed::ClassBuilder<OldGroup>(kGame, "Game", "OldGroup")
                                       .Serializable()
                                       .Field<&OldGroup::m_Listeners>("m_Listeners")
                                       .Register();
Managed::Class* const s_OldEvent = Managed::ClassBuilder<OldEvent>(kGame, "Game", "OldEvent")
                                       .Serializable()
                                       .Field<&OldEvent::m_PersistentListeners>("m_PersistentListeners")
                                       .Register();
Managed::Class* const s_OldHolder = Managed::ClassBuilder<OldHolder>(kGame, "Game", "OldHolder")
                                        .Serializable()
                                        .Field<&OldHolder::m_OnUse>("m_OnUse")
                                        .Register();

// Allocates without calling any Construct function. The old classes are filled in by hand, while a
// PersistentCall needs its own Construct call afterwards.
template <class T>
T* New()
{
    return reinterpret_cast<T*>(Managed::NewObject(ClassOf<T>()));
}

ScriptingObjectPtr AsScripting(void* object)
{
    return static_cast<ScriptingObjectPtr>(object);
}

// Serializes the script fields of the object into one contiguous byte vector. The writer works in
// fixed-size blocks, so the result is stitched together from them.
std::vector<uint8_t> Write(void* object, Managed::Class* klass)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    // Writing must be completed before the stream length is read, or data still held by the writer
    // could be missing from the count.
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
    {
        // Copies one block per step and, in the last step, only the bytes that remain. A stream of
        // one and a half blocks takes two steps, and the second copies half a block.
        std::memcpy(bytes.data() + at, blocks.GetCacheBlocks()[at / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at));
    }
    return bytes;
}

// Runs the same field transfer as Write, but records names and types in place of values, so the
// tree follows the order of the bytes. The "Base" node around the fields is the root that
// ReadChecked opens again.
void Describe(void* object, Managed::Class* klass, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    transfer.EndField();
}

// Nothing in this read checks names or types, so the bytes must have been written from EventHolder
// itself. Data from OldHolder has to go through ReadChecked.
void ReadPlain(EventHolder* holder, const std::vector<uint8_t>& bytes)
{
    MemoryCacherRead cacher(bytes, 64);
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    TransferScriptFields(transfer, AsScripting(holder), reinterpret_cast<ScriptingClassPtr>(s_EventHolder), nullptr);
    transfer.GetCachedReader().End();
}

// The tree describes the bytes, while the fields filled are those of EventHolder, so the two may
// come from different classes. The assertions leave only this helper when they fail; the calling
// test goes on.
void ReadChecked(EventHolder* holder, const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    MemoryCacherRead cacher(bytes, 64);
    SafeReadTransfer transfer;
    ASSERT_TRUE(transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc));
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    // Opens the node that Describe wrote around the fields, with the same name and type. The field
    // lookups below take place inside it.
    ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), SafeReadTransfer::kNotFound);
    TransferScriptFields(transfer, AsScripting(holder), reinterpret_cast<ScriptingClassPtr>(s_EventHolder), nullptr);
    transfer.EndField();
    transfer.GetCachedReader().End();
}

// The stored listener of every case: deactivate the lever's game object.
class EventSerializationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The transfers need these classes, so they are set before any test writes or reads.
        SetScriptSerializationClasses(
            MakeScriptSerializationClasses(GetScriptingManager().GetCommonClasses(), nullptr));
        // The native object and its script wrapper are two sides of one lever: the stored listener
        // targets the wrapper, and the checks look at the native side.
        m_Lever = &CreateGameObjectWithComponents("Lever", "Transform", nullptr);
        m_LeverScript = reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(m_Lever));
    }

    void TearDown() override { DestroyGameObject(*m_Lever); }

    // Fires the event read back: its stored listener runs once it has been rebuilt from the data.
    void ExpectFiresStoredListener(EventHolder* read)
    {
        // The pointers are asserted from the outside in, so that a failed read is reported as such
        // and does not crash on the next access.
        ASSERT_NE(read->m_OnUse, nullptr);
        ASSERT_NE(read->m_OnUse->m_PersistentCalls, nullptr);
        ASSERT_EQ(read->m_OnUse->m_PersistentCalls->m_Calls->Count(), 1);
        EXPECT_TRUE(m_Lever->IsActive());
        // The lever is active before this call and inactive after it, which shows that target,
        // method name, mode and argument all came back from the data.
        read->m_OnUse->Invoke();
        EXPECT_FALSE(m_Lever->IsActive());
        // Restores the lever, because one test may call this helper more than once and it expects
        // an active lever at the start.
        m_Lever->Activate();
    }

    Vorla::GameObject* m_Lever = nullptr;
    VorlaEngine::GameObject* m_LeverScript = nullptr;
};
} // namespace

TEST_F(EventSerializationTest, StoredListenerSurvivesWriteAndReadWithAndWithoutTypeTrees)
{
    auto* holder = New<EventHolder>();
    holder->m_OnUse = NewEvent<VorlaEvent<>>();
    auto* call = New<PersistentCall>();
    // Has to come before the fields are set, since m_Arguments is written through below and must
    // exist by then.
    PersistentCall::Construct(call);
    call->m_Target = m_LeverScript;
    call->m_MethodName = Managed::NewString("SetActive");
    // Together with the argument below this stores the call SetActive(false). The mode selects
    // which of the stored arguments is passed.
    call->m_Mode = PersistentListenerMode::Bool;
    call->m_Arguments->m_BoolArgument = false;
    holder->m_OnUse->m_PersistentCalls->m_Calls->Add(call);
    // One set of bytes serves both reads, so a difference between them comes from the reader and
    // not from the data.
    const std::vector<uint8_t> bytes = Write(holder, s_EventHolder);

    {
        SCOPED_TRACE("binary read");
        // A new holder for each read, with no event in it, so nothing can be left over from the
        // holder that was written.
        auto* read = New<EventHolder>();
        ReadPlain(read, bytes);
        ExpectFiresStoredListener(read);
    }
    {
        SCOPED_TRACE("type-tree-checked read");
        TypeTree tree;
        Describe(holder, s_EventHolder, tree);
        auto* read = New<EventHolder>();
        ReadChecked(read, tree, bytes);
        ExpectFiresStoredListener(read);
    }
}

TEST_F(EventSerializationTest, DataUnderTheFormerNamesReadsThroughTheCheckedRead)
{
    auto* old = New<OldHolder>();
    old->m_OnUse = New<OldEvent>();
    old->m_OnUse->m_PersistentListeners = New<OldGroup>();
    // The old classes have no Construct function, so each level is created by hand, down to the
    // list.
    old->m_OnUse->m_PersistentListeners->m_Listeners = Managed::NewList<OldCall*>();
    auto* call = New<OldCall>();
    call->instance = m_LeverScript;
    call->methodName = Managed::NewString("SetActive");
    call->mode = PersistentListenerMode::Bool;
    // The argument is left as allocated, which is false, so this too is a stored SetActive(false).
    call->arguments = New<OldArguments>();
    call->m_Enabled = VorlaEventCallState::RuntimeOnly;
    old->m_OnUse->m_PersistentListeners->m_Listeners->Add(call);
    const std::vector<uint8_t> bytes = Write(old, s_OldHolder);
    TypeTree tree;
    // Without this tree the reader would have no record of the old names, and nothing to match
    // them by.
    Describe(old, s_OldHolder, tree);

    auto* read = New<EventHolder>();
    ReadChecked(read, tree, bytes);
    ExpectFiresStoredListener(read);
    PersistentCall* stored = (*read->m_OnUse->m_PersistentCalls->m_Calls)[0];
    // m_Enabled was stored and m_CallState is read, so the value crossed the rename. The call
    // state is checked separately because firing the listener does not show which state was read.
    EXPECT_EQ(stored->m_CallState, VorlaEventCallState::RuntimeOnly);
    EXPECT_EQ(stored->m_Target, m_LeverScript);
}
} // namespace EngineAPITest
