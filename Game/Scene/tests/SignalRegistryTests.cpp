// The signal registry between level objects: subscriptions per name, dispatch in order with errors
// dropped, and a registry that belongs to the level in play.
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Game::IOResult;
using Game::Scene::InputOutput;
using Game::Scene::LevelLoader;

// Every call lands in one shared log, so the order across receivers shows.
std::vector<std::string> g_Calls;

// Receivers are managed objects whose registered methods serve as callbacks; the tests subscribe
// them by name, send a signal and compare the shared log with the expected order. The registry and
// the current level are static, so the first fixture empties the registry and puts a fresh level
// in place around its tests. That level has to be there before Subscribe, since a subscription
// made without one is lost. The second fixture loads levels for real to see the registry emptied
// between them.
struct Receiver : Managed::Object
{
    // NewReceiver fills in only this field; the check of Self in Hear relies on the other fields
    // of a new object being null.
    int32_t Id;
    // Set to make the call unsubscribe this receiver's callback from Name first.
    IOResult* Self;
    Managed::String* Name;

    void Hear(Managed::Object* sender, Managed::Object* obj)
    {
        // The entry shows which arguments arrived: receiver 1 called with both logs
        // "1+sender+obj", and with neither just "1".
        g_Calls.push_back(std::to_string(Id) + (sender != nullptr ? "+sender" : "") + (obj != nullptr ? "+obj" : ""));
        if (Self != nullptr)
        {
            // This changes the subscriptions while the dispatch that made this call is still
            // running.
            InputOutput::Unsubscribe(Name, Self);
        }
    }

    void Fail(Managed::Object*, Managed::Object*)
    {
        // Logged before the error is raised, so the log proves that the callback was reached.
        g_Calls.push_back(std::to_string(Id) + " failed");
        Managed::RaiseInvalidOperation("the receiver's object is gone");
    }
};

// Callback looks methods up by the names registered here, so a new receiver method must be added
// to this list before a test can subscribe it.
Managed::Class* const s_Receiver = Managed::ClassBuilder<Receiver>("GameTests.dll", "GameTest", "SignalReceiver")
                                       .Field<&Receiver::Id>("Id")
                                       .Field<&Receiver::Self>("Self")
                                       .Field<&Receiver::Name>("Name")
                                       .Method<&Receiver::Hear>("Hear")
                                       .Method<&Receiver::Fail>("Fail")
                                       .Register();

Receiver* NewReceiver(int32_t id)
{
    auto* receiver = reinterpret_cast<Receiver*>(Managed::NewObject(s_Receiver));
    receiver->Id = id;
    return receiver;
}

// A new callback object each call: equal callbacks are the same method on the same target.
IOResult* Callback(Receiver* receiver, const char* method = "Hear")
{
    for (const Managed::Method* candidate : s_Receiver->methods)
    {
        if (candidate->name == method)
        {
            return reinterpret_cast<IOResult*>(Managed::NewDelegate(Managed::ClassOf<IOResult>(), receiver, candidate));
        }
    }
    // A method name that was not registered gives a null callback.
    return nullptr;
}

Managed::String* Name(const char* text)
{
    return Managed::NewString(text);
}

class SignalRegistry : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        m_Previous = LevelLoader::LevelCurrent;
        // Subscribe needs a level in play, so an empty one stands in for a loaded level.
        LevelLoader::LevelCurrent = Game::Level::New();
        // The registry can still be null here. If it exists, names left by an earlier test would
        // answer this test's signals.
        if (InputOutput::Subscribers != nullptr)
        {
            InputOutput::Subscribers->Clear();
        }
    }

    void TearDown() override
    {
        LevelLoader::LevelCurrent = m_Previous;
        if (InputOutput::Subscribers != nullptr)
        {
            InputOutput::Subscribers->Clear();
        }
    }

    static void Send(const char* name, Managed::Object* sender = nullptr, Managed::Object* obj = nullptr)
    {
        InputOutput::SendMessage(Name(name), sender, obj);
    }

    Game::Level* m_Previous = nullptr;
};

TEST_F(SignalRegistry, CallbacksRunInSubscriptionOrderOncePerSubscription)
{
    Send("Nobody");
    EXPECT_TRUE(g_Calls.empty()) << "a name without subscribers reaches nothing";

    Receiver* first = NewReceiver(1);
    Receiver* second = NewReceiver(2);
    InputOutput::Subscribe(Name("Door"), Callback(first));
    InputOutput::Subscribe(Name("Door"), Callback(second));
    // The same callback again under the same name makes a second entry instead of being ignored,
    // hence the third call in the expected log.
    InputOutput::Subscribe(Name("Door"), Callback(first));
    InputOutput::Subscribe(Name("Lift"), Callback(second));
    Managed::Object* argument = reinterpret_cast<Managed::Object*>(Name("payload"));
    Send("Door", reinterpret_cast<Managed::Object*>(first), argument);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1+sender+obj", "2+sender+obj", "1+sender+obj"}));

    // One unsubscription of a callback added twice removes one; a callback made anew for the same
    // method and target is the same callback.
    g_Calls.clear();
    // The first of the two equal entries goes: 1, 2, 1 becomes 2, 1. Removing the last one would
    // have left 1, 2.
    InputOutput::Unsubscribe(Name("Door"), Callback(first));
    Send("Door");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"2", "1"}));

    // Unknown callbacks and names change nothing; an emptied list stays and reaches nobody.
    g_Calls.clear();
    InputOutput::Unsubscribe(Name("Door"), Callback(NewReceiver(3)));
    InputOutput::Unsubscribe(Name("Never used"), Callback(first));
    InputOutput::Unsubscribe(Name("Lift"), Callback(second));
    Send("Door");
    Send("Lift");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"2", "1"}));
    // The name is a new string object, so the entry is found by its text and not by its address.
    EXPECT_NE(InputOutput::Subscribers->Find(Name("Lift")), nullptr);
}

TEST_F(SignalRegistry, AFailingCallbackDoesNotStopTheOthersNorReachTheSender)
{
    InputOutput::Subscribe(Name("Zap"), Callback(NewReceiver(1)));
    // The failing callback sits between two working ones, so the log shows both that the dispatch
    // got to it and that it went on afterwards.
    InputOutput::Subscribe(Name("Zap"), Callback(NewReceiver(2), "Fail"));
    InputOutput::Subscribe(Name("Zap"), Callback(NewReceiver(3)));
    EXPECT_NO_THROW(Send("Zap"));
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1", "2 failed", "3"}));
}

TEST_F(SignalRegistry, ACallbackThatUnsubscribesDuringTheDispatchLeavesTheOthersCalledOnce)
{
    Receiver* leaving = NewReceiver(1);
    leaving->Name = Name("Button");
    leaving->Self = Callback(leaving);
    // The leaving callback comes first because its removal shifts the others down. A dispatch
    // stepping by index through the live list would go on to 3 and miss 2.
    InputOutput::Subscribe(Name("Button"), leaving->Self);
    InputOutput::Subscribe(Name("Button"), Callback(NewReceiver(2)));
    InputOutput::Subscribe(Name("Button"), Callback(NewReceiver(3)));
    Send("Button");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1", "2", "3"}));
    g_Calls.clear();
    Send("Button");
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"2", "3"})) << "gone from the next dispatch";
}

TEST_F(SignalRegistry, SubscriptionsWithoutALevelAreLost)
{
    LevelLoader::LevelCurrent = nullptr;
    InputOutput::Subscribe(Name("Editor"), Callback(NewReceiver(1)));
    // The level is back before the signal is sent, so the silence comes from the lost subscription
    // and not from sending without a level.
    LevelLoader::LevelCurrent = Game::Level::New();
    Send("Editor");
    EXPECT_TRUE(g_Calls.empty());
    // Neither subscribing nor sending under a null name may throw.
    InputOutput::Subscribe(nullptr, Callback(NewReceiver(2)));
    InputOutput::SendMessage(nullptr, nullptr, nullptr);
    EXPECT_TRUE(g_Calls.empty()) << "a null name reaches nothing";
}

class SignalsAcrossLevels : public SceneTesting::ScenePlayFixture
{
};

TEST_F(SignalsAcrossLevels, TheNextLevelsRegistryStartsEmpty)
{
    // This fixture does not clear the shared log, so the test does it before counting calls.
    g_Calls.clear();
    // An empty level is written to text and read back as a record, then loaded; the subscription
    // has to come after the load.
    ASSERT_TRUE(LoadRecord(ReadLevel(Game::Level::New()->WriteText())));
    InputOutput::Subscribe(Name("Old"), Callback(NewReceiver(1)));
    // Shows that the subscription works in its own level; otherwise the silence after the second
    // load would prove nothing.
    InputOutput::SendMessage(Name("Old"), nullptr, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1"}));

    g_Calls.clear();
    ASSERT_TRUE(LoadRecord(ReadLevel(Game::Level::New()->WriteText())));
    InputOutput::SendMessage(Name("Old"), nullptr, nullptr);
    EXPECT_TRUE(g_Calls.empty()) << "the new level's registry object emptied the old names";
}
} // namespace
