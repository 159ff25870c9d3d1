/*
 * Tests how messages get their ids, how the handler table records which class supports which
 * message, and how a sent message reaches the handlers. Message definitions are collected and
 * sorted by name to number them, and the support bits reflect a class's own, inherited and general
 * handlers. Recording components append to one shared event list, so the expected lists check the
 * order of delivery as well as the receivers. The table outlives each test, so tests that flip its
 * bits put them back.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/BaseClasses/tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/tests/GameObjectTestSupport.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Two conflicting definitions of one name, both left out of the run-time table.
MessageIdentifier g_ConflictFirst("OnTestConflict", MessageIdentifier::kLeftOutOfTable, 0, nullptr);
// Differs from the first definition in its options, parameter class and parameter name. Objects in
// one source file are constructed in the order they are written, so g_ConflictFirst is the
// definition that comes first.
MessageIdentifier g_ConflictSecond("OnTestConflict", MessageIdentifier::kLeftOutOfTable | 1, 5, "Other");

class MessageTest : public testing::Test
{
protected:
    // The list is global and would otherwise still hold events from the test before, including
    // those of its clean-up.
    void SetUp() override { RecordedEvents().clear(); }
};
} // namespace

TEST_F(MessageTest, IdsFollowByteOrderOfNames)
{
    const MessageHandlerTable& table = GetMessageHandlerTable();
    // Of the 68 registered definitions, this file's two and OnDestroyedComponent are left out,
    // which gives 65. Valid ids therefore run from 0 to 64, and 65 is the first one past the end.
    EXPECT_EQ(table.GetMessageCount(), 65);
    EXPECT_EQ(GetRegisteredMessages().size(), 68u); // the engine's 66 and this file's two
    EXPECT_EQ(kForceRecreateCollider.messageID, 0);
    EXPECT_EQ(kAnimatorIK.messageID, 1);
    EXPECT_EQ(kAnimatorMove.messageID, 2);
    EXPECT_EQ(kAnimatorMoveBuiltin.messageID, 3);
    // A message left out of the table keeps the id -1, and looking its name up gives -1 as well.
    EXPECT_EQ(kDestroyedComponent.messageID, -1);
    EXPECT_EQ(table.GetMessageID("OnDestroyedComponent"), -1);
    EXPECT_EQ(table.GetMessageByID(65), nullptr);
    EXPECT_EQ(table.GetMessageByID(-1), nullptr);
    for (int32_t id = 0; id + 1 < table.GetMessageCount(); ++id)
    {
        // Strictly less, so the check also rules out the same name under two ids.
        EXPECT_LT(std::strcmp(table.GetMessageName(id), table.GetMessageName(id + 1)), 0) << id;
    }
    EXPECT_EQ(table.GetMessageID("OnTriggerEnter"), kTriggerEnter.messageID);
    EXPECT_EQ(table.GetMessageParameterClassID(kTriggerEnter.messageID), 56);
    EXPECT_EQ(g_ConflictFirst.messageID, -1);
}

TEST_F(MessageTest, ConflictingDefinitionsAreReportedAndTheFirstWins)
{
    SortedMessages leftOut;
    // Passing true collects the left-out messages, the only group in which the conflicting pair
    // appears.
    std::string reports = CaptureReports([&] { leftOut = CollectSortedMessages(true); });
    EXPECT_EQ(CountOccurrences(reports, "There are conflicting definitions of the message: OnTestConflict. The "
                                        "parameter of one message has to be the same across all definitions of "
                                        "that message."),
              2u);
    EXPECT_EQ(CountOccurrences(reports, "There are conflicting options of the message: OnTestConflict"), 1u);
    // Three definitions are left out but only two names: entries are keyed by name, so the
    // conflicting pair shares one.
    ASSERT_EQ(leftOut.size(), 2u); // with "OnDestroyedComponent"
    // 0 comes from the first definition; the second would have given 5.
    EXPECT_EQ(leftOut.at("OnTestConflict").parameterClassID, 0);
}

// A module switches one class's support off and on again; its neighbours' bits and the ids past
// the table stay as they were.
TEST_F(MessageTest, SetMessageSupportedTogglesOneBit)
{
    MessageHandlerTable& table = GetMessageHandlerTable();
    const int32_t message = kTransformChanged.messageID;
    // Both bits must be set at the start, or switching one off and finding the other still on
    // would prove nothing.
    ASSERT_TRUE(table.HasSupport(kRecordingRenderer, message));
    ASSERT_TRUE(table.HasSupport(26, message));

    SetMessageSupported(table, kRecordingRenderer, message, false);
    EXPECT_FALSE(table.HasSupport(kRecordingRenderer, message));
    EXPECT_TRUE(table.HasSupport(26, message));
    EXPECT_TRUE(table.HasSupport(kRecordingRenderer, kLayersChanged.messageID));

    SetMessageSupported(table, kRecordingRenderer, message, true);
    EXPECT_TRUE(table.HasSupport(kRecordingRenderer, message));

    // Class ids below and above the table and a message id one past the last are ignored and must
    // not touch a bit elsewhere.
    SetMessageSupported(table, -1, message, true);
    SetMessageSupported(table, 5000, message, true);
    SetMessageSupported(table, kRecordingRenderer, table.GetMessageCount(), true);
    EXPECT_FALSE(table.HasSupport(5000, message));
}

// The word-at-a-time answer matches a class-by-class search for every message, also when the only
// supporting class is the first or the last one of the message's run of bits.
TEST_F(MessageTest, AnyClassSupportsMatchesTheClassByClassAnswer)
{
    MessageHandlerTable& table = GetMessageHandlerTable();
    // The slow reference answer, which asks for one class at a time and reads the table afresh on
    // each call, so it stays right after bits are changed.
    const auto anyByClass = [&table](int32_t message)
    {
        for (int32_t classID = 0; classID < table.GetClassCount(); ++classID)
        {
            if (table.HasSupport(classID, message))
            {
                return true;
            }
        }
        return false;
    };
    for (int32_t message = 0; message < table.GetMessageCount(); ++message)
    {
        SCOPED_TRACE(message);
        EXPECT_EQ(table.AnyClassSupports(message), anyByClass(message));
    }
    EXPECT_FALSE(table.AnyClassSupports(-1));
    EXPECT_FALSE(table.AnyClassSupports(table.GetMessageCount()));

    // Only messages that no class supports are used here, so the one bit set below is sure to be
    // the only support there is.
    for (int32_t message = 0; message < table.GetMessageCount(); ++message)
    {
        if (anyByClass(message))
        {
            continue;
        }
        // The first and last class sit at the two ends of the message's bits, where a mask that is
        // one bit too narrow would miss them.
        for (int32_t classID : {0, table.GetClassCount() - 1})
        {
            SCOPED_TRACE(testing::Message() << message << " class " << classID);
            SetMessageSupported(table, classID, message, true);
            EXPECT_TRUE(table.AnyClassSupports(message));
            if (message > 0)
            {
                // A mask one bit too wide would take in the bit just set and answer wrongly for a
                // neighbouring message. The expected value is worked out again because the
                // neighbour may have support of its own.
                EXPECT_EQ(table.AnyClassSupports(message - 1), anyByClass(message - 1));
            }
            if (message + 1 < table.GetMessageCount())
            {
                EXPECT_EQ(table.AnyClassSupports(message + 1), anyByClass(message + 1));
            }
            // Puts the table back as it was, and shows that the answer came from this bit alone.
            SetMessageSupported(table, classID, message, false);
            EXPECT_FALSE(table.AnyClassSupports(message));
        }
    }
}

TEST_F(MessageTest, SupportFollowsOwnInheritedAndGeneralHandlers)
{
    const MessageHandlerTable& table = GetMessageHandlerTable();

    struct Case
    {
        int32_t classID;
        const MessageIdentifier& message;
        bool supported;
    };

    // A general handler supports just the messages it accepts, here OnTriggerEnter but not
    // OnTransformChanged. A handler whose parameter type does not match is dropped on its own,
    // while the other handler of that class stays.
    const Case cases[] = {
        {kRecordingGeneralOnly, kTriggerEnter, true},
        {kRecordingGeneralOnly, kTransformChanged, false},
        {8, kTriggerEnter, false}, // the general handler is not passed up to the base
        {kRecordingRenderer, kTransformChanged, true},
        {kRecordingRenderer, kLayersChanged, true},
        {26, kTransformChanged, true}, // inherits from Renderer without registering anything
        {26, kLayersChanged, true},
        {kRecordingWrongParameter, kTransformChanged, true},
        {kRecordingWrongParameter, kDidAddComponent, false},
        {kRecordingWithHandlers, kDidAddComponent, true},
        {kRecordingPlain, kLayersChanged, false},
        {kRecordingPlain, kTriggerEnter, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.classID << " " << c.message.messageName);
        EXPECT_EQ(table.HasSupport(c.classID, c.message.messageID), c.supported);
    }
    EXPECT_FALSE(table.HasSupport(-1, 0));
    EXPECT_FALSE(table.HasSupport(5000, 0));
    EXPECT_FALSE(table.HasSupport(kRecordingWithHandlers, 65));
    // Nothing in this test builds the dispatch, so the report is looked up among those kept from
    // the class start and not captured here.
    EXPECT_EQ(CountOccurrences(TestSetup::EngineClasses::Reports(),
                               "The message: OnDidAddComponent in the class with classID: 212 uses a "
                               "parameter type that is different from the message's parameter "
                               "type: 43 != 2."),
              1u);
}

TEST_F(MessageTest, DispatchPicksTheNearestHandler)
{
    RecordingComponent* renderer = MakeRecordingComponent(kRecordingRenderer, "renderer");
    RecordingComponent* general = MakeRecordingComponent(kRecordingGeneralOnly, "script");
    MessageData data;
    SendMessageToObject(*renderer, kLayersChanged, data);
    SendMessageToObject(*renderer, kTransformChanged, data);
    // The general handler takes this message. The next one has no handler in that class and is
    // dropped without an event, so four sends give three entries.
    SendMessageToObject(*general, kTriggerEnter, data);
    SendMessageToObject(*general, kTransformChanged, data);
    EXPECT_EQ(RecordedEvents(),
              (std::vector<std::string>{"renderer:OnLayersChanged", "renderer:renderer OnTransformChanged",
                                        "script:general OnTriggerEnter"}));
    DeleteObjectNow(renderer);
    DeleteObjectNow(general);
}

// The player builds the dispatch again when its graphics start, after the class start built it.
TEST_F(MessageTest, BuildingTheDispatchAgainKeepsEveryHandler)
{
    // Capturing keeps whatever this second build reports out of the test output; the text itself
    // is not checked.
    CaptureReports([] { BuildMessageDispatch(); });
    const MessageHandlerTable& table = GetMessageHandlerTable();
    EXPECT_TRUE(table.HasSupport(kRecordingRenderer, kTransformChanged.messageID));
    EXPECT_TRUE(table.HasSupport(26, kLayersChanged.messageID)) << "inherited handlers stay";
    EXPECT_TRUE(table.HasSupport(kRecordingGeneralOnly, kTriggerEnter.messageID)) << "general handlers stay";
    EXPECT_FALSE(table.HasSupport(kRecordingPlain, kLayersChanged.messageID));

    RecordingComponent* renderer = MakeRecordingComponent(kRecordingRenderer, "renderer");
    MessageData data;
    SendMessageToObject(*renderer, kLayersChanged, data);
    SendMessageToObject(*renderer, kTransformChanged, data);
    EXPECT_EQ(RecordedEvents(),
              (std::vector<std::string>{"renderer:OnLayersChanged", "renderer:renderer OnTransformChanged"}));
    DeleteObjectNow(renderer);
}

TEST_F(MessageTest, ComponentsAddedDuringDeliveryReceiveTheMessage)
{
    Vorla::GameObject* gameObject = MakeGameObject("Room");
    RecordingComponent* first = MakeRecordingComponent(kRecordingWithHandlers, "first");
    gameObject->AttachComponent(*first);
    // Drops what attaching the first component recorded, so the list below starts with the layer
    // change.
    RecordedEvents().clear();

    g_AddComponentOnLayersChanged = true;
    // The first component gets the layer message and attaches a new one from inside its handler.
    // That runs AfterLoad on the new component and sends OnDidAddComponent to both. Only then does
    // the outer delivery go on, and it must reach the component that was not there when it began.
    gameObject->SetLayer(3);
    EXPECT_EQ(gameObject->GetLayer(), 3u);
    EXPECT_EQ(RecordedEvents(),
              (std::vector<std::string>{"first:OnLayersChanged", "added:AfterLoad 0", "first:OnDidAddComponent",
                                        "added:OnDidAddComponent", "added:OnLayersChanged"}));
    DeleteGameObject(gameObject);
}

TEST_F(MessageTest, WillHandleAsksTheGeneralCheck)
{
    Vorla::GameObject* gameObject = MakeGameObject("Critter");
    RecordingComponent* script = MakeRecordingComponent(kRecordingGeneralOnly, "uninterested");
    gameObject->AttachComponentQuietly(*script);
    // Support in the class's table is not enough: the general handler is also asked about this one
    // component, and its label decides the answer.
    EXPECT_FALSE(gameObject->WillHandleMessage(kTriggerEnter));
    script->label = "interested";
    EXPECT_TRUE(gameObject->WillHandleMessage(kTriggerEnter));
    EXPECT_FALSE(gameObject->WillHandleMessage(kTransformChanged));
    // One willing component is enough for the whole game object, even though the script still has
    // no use for this message.
    gameObject->AttachComponentQuietly(*MakeRecordingComponent(kRecordingRenderer, "renderer"));
    EXPECT_TRUE(gameObject->WillHandleMessage(kTransformChanged));
    DeleteGameObject(gameObject);
}

TEST_F(MessageTest, AllActiveGameObjectsSkipsOnesDeactivatedOnTheWay)
{
    Vorla::GameObject* first = MakeGameObject("first");
    Vorla::GameObject* second = MakeGameObject("second");
    Vorla::GameObject* inactive = MakeGameObject("inactive");
    RecordingComponent* a = MakeRecordingComponent(kRecordingRenderer, "a");
    RecordingComponent* b = MakeRecordingComponent(kRecordingRenderer, "b");
    RecordingComponent* c = MakeRecordingComponent(kRecordingRenderer, "c");
    first->AttachComponentQuietly(*a);
    second->AttachComponentQuietly(*b);
    inactive->AttachComponentQuietly(*c);
    first->Activate();
    second->Activate();

    MessageData data;
    // The inactive game object was never activated, so its component "c" appears in no expected
    // list.
    SendMessageToAllActiveGameObjects(kLayersChanged, data);
    // The later game object has the lower id and is visited first.
    EXPECT_EQ(RecordedEvents(),
              (std::vector<std::string>{"a:AfterLoad 8", "b:AfterLoad 8", "b:OnLayersChanged", "a:OnLayersChanged"}));

    // Ascending ids: the first receiver deactivates the other game object, which is then skipped.
    RecordedEvents().clear();
    // Works out from the ids which of the two is visited first, so the test does not depend on the
    // order in which they were created.
    bool firstIsLower = first->GetInstanceID() < second->GetInstanceID();
    RecordingComponent* lower = firstIsLower ? a : b;
    RecordingComponent* higher = firstIsLower ? b : a;
    // When the first receiver handles the message, it deactivates the game object that is next in
    // line.
    lower->deactivateOnMessage = higher->GetGameObjectPtr();
    SendMessageToAllActiveGameObjects(kLayersChanged, data);
    // The second component records its deactivation but no message, so activity has to be checked
    // when each game object's turn comes, not just when the delivery starts.
    EXPECT_EQ(RecordedEvents(),
              (std::vector<std::string>{lower->label + ":OnLayersChanged", higher->label + ":HandleDeactivation 0"}));
    for (Vorla::GameObject* gameObject : {first, second, inactive})
    {
        DeleteGameObject(gameObject);
    }
}

TEST_F(MessageTest, UserListSendsToEveryUser)
{
    RecordingComponent* owner = MakeRecordingComponent(kRecordingPlain, "owner");
    RecordingComponent* user = MakeRecordingComponent(kRecordingRenderer, "user");
    RecordingComponent* deaf = MakeRecordingComponent(kRecordingPlain, "deaf");
    ObjectUserList list(owner);
    ObjectUserListNode userNode(user);
    ObjectUserListNode deafNode(deaf);
    list.AddUser(userNode);
    list.AddUser(deafNode);
    MessageData data;
    list.SendMessageToUsers(kLayersChanged, data);
    // The second user is in the list too, but its class has no handler for this message, so it
    // leaves no event.
    EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"user:OnLayersChanged"}));
    // The list and its nodes are locals that outlive the components deleted below, so the links
    // are undone while the users still exist.
    list.Clear();
    for (Object* object : {static_cast<Object*>(owner), static_cast<Object*>(user), static_cast<Object*>(deaf)})
    {
        DeleteObjectNow(object);
    }
}
