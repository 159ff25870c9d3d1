// The toolkit components' stored fields written through script-field serialization and read back,
// with the binary read and with the type-tree-checked read.
#include "Platform/Managed/Collections.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"
#include "ScriptAPI/UI/EventSystems/PhysicsRaycaster.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/EventSystems/TouchInputModule.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

ScriptingObjectPtr AsScripting(void* object)
{
    return static_cast<ScriptingObjectPtr>(object);
}

std::vector<uint8_t> Write(void* object, Managed::Class* klass)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
    {
        std::memcpy(bytes.data() + at, blocks.GetCacheBlocks()[at / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at));
    }
    return bytes;
}

void Describe(void* object, Managed::Class* klass, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    transfer.EndField();
}

void ReadPlain(void* object, Managed::Class* klass, const std::vector<uint8_t>& bytes)
{
    MemoryCacherRead cacher(bytes, 64);
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    transfer.GetCachedReader().End();
}

void ReadChecked(void* object, Managed::Class* klass, const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    MemoryCacherRead cacher(bytes, 64);
    SafeReadTransfer transfer;
    ASSERT_TRUE(transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc));
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), SafeReadTransfer::kNotFound);
    TransferScriptFields(transfer, AsScripting(object), reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    transfer.EndField();
    transfer.GetCachedReader().End();
}

class UIStoredFields : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        SetScriptSerializationClasses(
            MakeScriptSerializationClasses(GetScriptingManager().GetCommonClasses(), nullptr));
    }

    // Reads the bytes into a fresh component of the same class, both ways.
    template <class T>
    std::vector<T*> ReadBack(T* written)
    {
        Managed::Class* klass = Managed::ClassOf<T>();
        const std::vector<uint8_t> bytes = Write(written, klass);
        TypeTree tree;
        Describe(written, klass, tree);
        T* plain = Add<T>(NewObject("Plain"));
        T* checked = Add<T>(NewObject("Checked"));
        ReadPlain(plain, klass, bytes);
        ReadChecked(checked, klass, tree, bytes);
        return {plain, checked};
    }
};

TEST_F(UIStoredFields, AnEventSystemKeepsItsSettings)
{
    GameObject* first = NewObject("FirstSelected");
    EventSystem* system = Add<EventSystem>(NewObject("EventSystem"));
    system->set_firstSelectedGameObject(first);
    system->set_sendNavigationEvents(false);
    system->set_pixelDragThreshold(12);
    for (EventSystem* read : ReadBack(system))
    {
        EXPECT_EQ(read->get_firstSelectedGameObject(), first);
        EXPECT_FALSE(read->get_sendNavigationEvents());
        EXPECT_EQ(read->get_pixelDragThreshold(), 12);
    }
}

TEST_F(UIStoredFields, AnEventTriggerKeepsItsEntries)
{
    EventTrigger* trigger = Add<EventTrigger>(NewObject("Trigger"));
    trigger->delegates = Managed::NewList<EventTrigger::Entry*>();
    for (EventTriggerType kind : {EventTriggerType::PointerDown, EventTriggerType::Cancel})
    {
        auto* entry =
            reinterpret_cast<EventTrigger::Entry*>(Managed::NewObject(Managed::ClassOf<EventTrigger::Entry>()));
        EventTrigger::Entry::Construct(entry);
        entry->eventID = kind;
        trigger->delegates->Add(entry);
    }
    for (EventTrigger* read : ReadBack(trigger))
    {
        ASSERT_NE(read->delegates, nullptr);
        ASSERT_EQ(read->delegates->Count(), 2);
        EXPECT_EQ((*read->delegates)[0]->eventID, EventTriggerType::PointerDown);
        EXPECT_EQ((*read->delegates)[1]->eventID, EventTriggerType::Cancel);
        EXPECT_NE((*read->delegates)[0]->callback, nullptr);
        EXPECT_NE((*read->delegates)[1]->callback, nullptr);
    }
}

TEST_F(UIStoredFields, TheInputModulesAndRaycastersKeepTheirSettings)
{
    // The modules read back live beside an event system, as in a scene.
    GameObject* holder = NewObject("EventSystem");
    Add<EventSystem>(holder);
    StandaloneInputModule* standalone = Add<StandaloneInputModule>(holder);
    standalone->set_horizontalAxis(Managed::NewString("Steer"));
    standalone->set_verticalAxis(Managed::NewString("Climb"));
    standalone->set_submitButton(Managed::NewString("Fire1"));
    standalone->set_cancelButton(Managed::NewString("Fire2"));
    standalone->set_inputActionsPerSecond(2.5f);
    standalone->set_allowActivationOnMobileDevice(true);
    TouchInputModule* touch = Add<TouchInputModule>(holder);
    touch->set_allowActivationOnStandalone(true);
    PhysicsRaycaster* raycaster = Add<PhysicsRaycaster>(NewObject("Raycaster"));
    LayerMask mask;
    mask.m_Mask = 0x500;
    raycaster->set_eventMask(mask);
    Physics2DRaycaster* raycaster2D = Add<Physics2DRaycaster>(NewObject("Raycaster2D"));
    mask.m_Mask = 0x3;
    raycaster2D->set_eventMask(mask);

    const std::string logged = Logged(
        [&]
        {
            for (StandaloneInputModule* read : ReadBack(standalone))
            {
                EXPECT_EQ(Managed::ToUtf8(read->get_horizontalAxis()), "Steer");
                EXPECT_EQ(Managed::ToUtf8(read->get_verticalAxis()), "Climb");
                EXPECT_EQ(Managed::ToUtf8(read->get_submitButton()), "Fire1");
                EXPECT_EQ(Managed::ToUtf8(read->get_cancelButton()), "Fire2");
                EXPECT_EQ(read->get_inputActionsPerSecond(), 2.5f);
                EXPECT_TRUE(read->get_allowActivationOnMobileDevice());
            }
            for (TouchInputModule* read : ReadBack(touch))
            {
                EXPECT_TRUE(read->get_allowActivationOnStandalone());
            }
            for (PhysicsRaycaster* read : ReadBack(raycaster))
            {
                EXPECT_EQ(read->get_eventMask().m_Mask, 0x500);
            }
            for (Physics2DRaycaster* read : ReadBack(raycaster2D))
            {
                EXPECT_EQ(read->get_eventMask().m_Mask, 0x3);
            }
        });
    // The read-back modules sit on objects without an event system: enabling them raises the
    // missing event system, once each, and disabling them raises nothing more.
    EXPECT_NE(logged.find("NullReferenceException"), std::string::npos) << logged;
}

TEST_F(UIStoredFields, TheStandaloneModuleStartsWithTheInputManagersDefaultNames)
{
    GameObject* holder = NewObject("EventSystem");
    Add<EventSystem>(holder);
    StandaloneInputModule* module = Add<StandaloneInputModule>(holder);
    EXPECT_EQ(Managed::ToUtf8(module->get_horizontalAxis()), "Horizontal");
    EXPECT_EQ(Managed::ToUtf8(module->get_verticalAxis()), "Vertical");
    EXPECT_EQ(Managed::ToUtf8(module->get_submitButton()), "Submit");
    EXPECT_EQ(Managed::ToUtf8(module->get_cancelButton()), "Cancel");
    EXPECT_EQ(module->get_inputActionsPerSecond(), 10.0f);
    EXPECT_FALSE(module->get_allowActivationOnMobileDevice());
    EXPECT_FALSE(Add<TouchInputModule>(holder)->get_allowActivationOnStandalone());
}
} // namespace
} // namespace UITesting
