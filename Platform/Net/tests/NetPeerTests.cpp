// Kit peers over 127.0.0.1 in one process: the greeting and its refusals, ordered and sequenced
// delivery, closes and time-outs, RPCs by name with their time stamps, pings and the test seam.
// Every server binds port 0, so entries run side by side; time-outs are the test's own, short ones.
#include "Platform/Net/RawTestPeer.h"
#include "Platform/Net/VorlaNetKit.h"
#include "Platform/Net/VorlaNetTestSetup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VorlaNet;

// Registers the kit's set-up with the test runner for the peers that the entries below create.
VORLA_TEST_SETUP(VorlaNet::KitSetup);

namespace
{
using Clock = std::chrono::steady_clock;

// Ties a peer to `DestroyPeer`, the counterpart of the `CreatePeer` call in `Side`, so a test that
// leaves early through a failed ASSERT still gives its peers back.
struct PeerDeleter
{
    void operator()(NetPeer* peer) const { DestroyPeer(peer); }
};

using OwnedPeer = std::unique_ptr<NetPeer, PeerDeleter>;

// A copy of one packet, which stays valid after the packet has gone back to its peer. `bytes`
// holds the whole message, so index 0 repeats `id` and the payload starts at index 1.
struct Arrived
{
    uint8_t id;
    PeerAddress sender;
    std::vector<uint8_t> bytes;
};

// A peer and everything it handed over so far.
struct Side
{
    // Lives as long as the Side unless a test resets it. After a reset the Side must not be
    // drained or asked for its address, because both dereference this pointer.
    OwnedPeer peer{CreatePeer()};
    std::vector<Arrived> arrived;

    // Reaches the test controls of the same peer: clocks, time-outs, forced failures and send
    // counts.
    SeamPeer& Seam() { return AsSeamPeer(*peer); }

    // Empties the peer's queue until `Receive` answers null. Each packet is copied before it is
    // deallocated, since its data is not ours to read afterwards.
    void Drain()
    {
        while (Packet* packet = peer->Receive())
        {
            arrived.push_back(Arrived{packet->data[0], packet->systemAddress,
                                      std::vector<uint8_t>(packet->data, packet->data + packet->length)});
            peer->DeallocatePacket(packet);
        }
    }

    // Counts over the Side's whole life, because `arrived` is never cleared. A test that waits for
    // a further event of the same kind has to compare with an earlier count, as `Join` does.
    size_t Count(uint8_t id) const
    {
        size_t n = 0;
        for (const Arrived& a : arrived)
        {
            n += a.id == id ? 1 : 0;
        }
        return n;
    }

    // The pointer leads into `arrived`, so the next `Drain` may invalidate it when the vector
    // grows. Null when no such message came; the tests assert a count before they dereference it.
    const Arrived* First(uint8_t id) const
    {
        for (const Arrived& a : arrived)
        {
            if (a.id == id)
            {
                return &a;
            }
        }
        return nullptr;
    }
};

// Services every side until the condition holds or the time is up; answers the condition.
bool PumpUntil(std::initializer_list<Side*> sides, const std::function<bool()>& done, uint32_t timeoutMs = 3000)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition comes before the deadline, so one that already holds succeeds without draining
    // anything, and one met by the last drain still counts. A condition that is always false turns
    // the call into a timed wait.
    while (!done())
    {
        if (Clock::now() >= until)
        {
            return false;
        }
        // Peers left out of the list are not drained, which lets a test service one end alone.
        for (Side* side : sides)
        {
            side->Drain();
        }
        Sleep(1);
    }
    return true;
}

// Starts a server on a free loopback port, which `AddressOf` reports afterwards. The ASSERT leaves
// this helper but not the calling test, so a failed start shows up again in the steps that follow.
void Serve(Side& server, uint16_t maxConnections, const std::string& password = "")
{
    SocketDescriptor socket;
    std::strcpy(socket.hostAddress, "127.0.0.1");
    ASSERT_TRUE(server.peer->Startup(maxConnections, 0, socket, 0));
    server.peer->SetIncomingPassword(reinterpret_cast<const uint8_t*>(password.data()), int32_t(password.size()));
}

// Needs a living peer, so tests that destroy one read its address first.
PeerAddress AddressOf(const Side& side)
{
    return side.peer->GetInternalID();
}

// Connects the client and waits for both ends' events.
void Join(Side& client, Side& server, const std::string& password = "")
{
    // The server may already hold other clients, so its count is taken relative to this one. The
    // client's count is absolute: pass a Side that has not been accepted anywhere yet.
    const size_t before = server.Count(kMessageNewIncomingConnection);
    ASSERT_TRUE(client.peer->Connect("127.0.0.1", AddressOf(server).port,
                                     reinterpret_cast<const uint8_t*>(password.data()), int32_t(password.size())));
    ASSERT_TRUE(PumpUntil({&client, &server},
                          [&]
                          {
                              return client.Count(kMessageConnectionAccepted) == 1 &&
                                     server.Count(kMessageNewIncomingConnection) == before + 1;
                          }));
}

// One id byte followed by the value with its highest byte first: `Message(129, 7)` travels as 129,
// 0, 0, 0, 7.
NetBitStream Message(uint8_t id, uint32_t value)
{
    NetBitStream stream;
    stream.WriteByte(id);
    stream.WriteUInt32(value);
    return stream;
}

// Time stands still until the test writes to the variable behind `context`, which has to outlive
// the peer's use of the clock.
uint64_t FixedClock(void* context)
{
    return *static_cast<uint64_t*>(context);
}

// Collects the text of every captured line, so a test clears it before it sets the hook.
std::string g_Console;

// Formats into a fixed buffer; a line longer than 2047 characters is cut there and its rest is not
// searched.
bool CaptureConsole(int, const char* format, va_list args)
{
    char line[2048];
    std::vsnprintf(line, sizeof(line), format, args);
    g_Console += line;
    return false;
}
} // namespace

TEST(NetPeer, OpensNoSocketBeforeStartupOrConnect)
{
    Side idle;
    EXPECT_FALSE(idle.peer->IsActive());
    EXPECT_EQ(idle.peer->GetInternalID(), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(idle.peer->Receive(), nullptr);
    EXPECT_FALSE(
        idle.peer->Send(Message(130, 1), HIGH_PRIORITY, RELIABLE_ORDERED, 0, PeerAddress{0x0100007Fu, 9, 0}, false));
    EXPECT_FALSE(idle.peer->IsActive());
}

TEST(NetPeer, PasswordDecidesTheGreetingAndIsNeverLogged)
{
    g_Console.clear();
    SetConsoleHook(&CaptureConsole);
    Side server;
    Serve(server, 4, "s3cret-word");

    Side wrong;
    ASSERT_TRUE(wrong.peer->Connect("127.0.0.1", AddressOf(server).port, reinterpret_cast<const uint8_t*>("guess"), 5));
    ASSERT_TRUE(PumpUntil({&wrong, &server}, [&] { return wrong.Count(kMessageInvalidPassword) == 1; }));
    // The condition never holds, so this simply services both ends for 50 ms more. A wrong
    // acceptance that trails the refusal gets time to appear before the counts are checked.
    PumpUntil(
        {&wrong, &server}, [] { return false; }, 50);
    EXPECT_EQ(server.Count(kMessageNewIncomingConnection), 0u);
    EXPECT_EQ(wrong.Count(kMessageConnectionAccepted), 0u);
    EXPECT_EQ(wrong.First(kMessageInvalidPassword)->sender, AddressOf(server));

    // The same server must still take a correct password after a refusal, and the refused client
    // must not keep occupying one of its places.
    Side right;
    Join(right, server, "s3cret-word");
    EXPECT_TRUE(right.peer->IsConnected(AddressOf(server)));
    EXPECT_EQ(server.peer->NumberOfConnections(), 1u) << "the refused connection was closed";

    SetConsoleHook(nullptr);
    // Searching for the front of the password also finds a line that shows no more than that part
    // of it.
    EXPECT_EQ(g_Console.find("s3cret"), std::string::npos);
    EXPECT_EQ(g_Console.find("guess"), std::string::npos);
}

TEST(NetPeer, AFullServerAndASecondConnectAnswerAtOnce)
{
    Side server;
    // Room for a single connection, which `first` takes, so the next greeting has to be refused
    // with an answer of its own instead of running into a time-out.
    Serve(server, 1);
    Side first;
    Join(first, server);

    Side second;
    ASSERT_TRUE(second.peer->Connect("127.0.0.1", AddressOf(server).port, nullptr, 0));
    ASSERT_TRUE(PumpUntil({&second, &server}, [&] { return second.Count(kMessageNoFreeIncomingConnections) == 1; }));
    EXPECT_EQ(server.Count(kMessageNewIncomingConnection), 1u);

    // The client is already connected there. Its server is not drained during this wait, so the
    // event has to come from the client's own knowledge of the connection.
    ASSERT_TRUE(first.peer->Connect("127.0.0.1", AddressOf(server).port, nullptr, 0));
    ASSERT_TRUE(PumpUntil({&first}, [&] { return first.Count(kMessageAlreadyConnected) == 1; }));
}

TEST(NetPeer, ReliableMessagesArriveCompleteAndInOrder)
{
    Side server;
    Serve(server, 2);
    Side client;
    Join(client, server);

    constexpr uint32_t kCount = 1000;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        // Both reliable kinds alternate on channel 0, and the loop further down expects one common
        // order for them: the even values of one kind interleaved with the odd values of the
        // other.
        ASSERT_TRUE(client.peer->Send(Message(200, i), HIGH_PRIORITY, i % 2 == 0 ? RELIABLE_ORDERED : RELIABLE, 0,
                                      AddressOf(server), false));
    }
    ASSERT_TRUE(PumpUntil(
        {&client, &server}, [&] { return server.Count(200) == kCount; }, 10000));
    uint32_t expected = 0;
    for (const Arrived& a : server.arrived)
    {
        // Skips the connection event, which sits in the same list.
        if (a.id != 200)
        {
            continue;
        }
        NetBitStream in(a.bytes.data(), a.bytes.size());
        uint8_t id = 0;
        uint32_t value = 0;
        ASSERT_TRUE(in.ReadByte(id) && in.ReadUInt32(value));
        // The value must equal its place in the row, so a lost, doubled or swapped message fails
        // at the first position it disturbs.
        ASSERT_EQ(value, expected++);
        EXPECT_EQ(a.sender, AddressOf(client));
    }
    EXPECT_EQ(client.Seam().GetSendCount(AddressOf(server), 200), kCount);
}

namespace
{
// A UDP relay in front of a server that can hold one datagram back until the next one has passed,
// so the server sees the two in the other order.
class ReorderingRelay
{
public:
    // Binds to port 0 and asks `getsockname` which port the system chose; clients connect to that
    // one instead of the server's.
    explicit ReorderingRelay(uint16_t serverPort)
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<sockaddr*>(&bound), sizeof(bound));
        socklen_t length = sizeof(bound);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&bound), &length);
        m_Port = ntohs(bound.sin_port);
        m_Server.sin_family = AF_INET;
        m_Server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Kept in network byte order, the form in which `recvfrom` reports a sender, so `Pump` can
        // compare the two ports directly.
        m_Server.sin_port = htons(serverPort);
    }

    ~ReorderingRelay() { close(m_Socket); }

    uint16_t Port() const { return m_Port; }

    bool Released() const { return m_Released; }

    // The next client datagram holding `marker` waits until one more client datagram with data passed.
    void HoldNext(const std::string& marker) { m_Marker = marker; }

    // Moves whatever is waiting and returns without blocking. There is no thread behind the relay,
    // so nothing passes in either direction unless the test keeps calling this while it services
    // the peers.
    void Pump()
    {
        pollfd watched{m_Socket, POLLIN, 0};
        while (poll(&watched, 1, 0) > 0)
        {
            uint8_t buffer[2048];
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t n =
                recvfrom(m_Socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n <= 0)
            {
                return;
            }
            const std::string datagram(reinterpret_cast<char*>(buffer), size_t(n));
            // Everything arrives on one socket, and the source port alone tells the directions
            // apart. That is enough here because both ends are on the loopback address.
            if (from.sin_port == m_Server.sin_port)
            {
                sendto(m_Socket, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&m_Client), sizeof(m_Client));
                continue;
            }
            // Learned from each client datagram, as the server's answers need a destination. The
            // relay therefore serves one client at a time.
            m_Client = from;
            if (!m_Marker.empty() && datagram.find(m_Marker) != std::string::npos)
            {
                // The marker is cleared so that one datagram at most is held per `HoldNext`. The
                // `continue` keeps the held datagram from releasing itself in the same pass.
                m_Held = datagram;
                m_Marker.clear();
                continue;
            }
            Forward(datagram);
            // The newer datagram has already been forwarded when the held one follows, and that
            // makes the swap: OLDER comes in and waits, NEWER goes out, then OLDER. Datagrams of
            // 16 bytes or fewer pass without releasing it.
            if (!m_Held.empty() && datagram.size() > 16)
            {
                Forward(m_Held);
                m_Held.clear();
                m_Released = true;
            }
        }
    }

private:
    void Forward(const std::string& datagram)
    {
        sendto(m_Socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&m_Server),
               sizeof(m_Server));
    }

    int m_Socket = -1;
    uint16_t m_Port = 0;
    sockaddr_in m_Server{};
    // Zero until the first client datagram has come through.
    sockaddr_in m_Client{};
    std::string m_Marker;
    // Empty means that nothing is held.
    std::string m_Held;
    // Stays true once a swap has happened, so a test can prove that the case it is about really
    // took place.
    bool m_Released = false;
};
} // namespace

TEST(NetPeer, AnUnreliablePacketOlderThanADeliveredOneIsDropped)
{
    Side server;
    Serve(server, 2);
    ReorderingRelay relay(AddressOf(server).port);
    Side client;
    ASSERT_TRUE(client.peer->Connect("127.0.0.1", relay.Port(), nullptr, 0));
    ASSERT_TRUE(PumpUntil({&client, &server},
                          [&]
                          {
                              // `PumpUntil` knows Sides and not the relay, so the relay is moved
                              // from inside the condition, once per round.
                              relay.Pump();
                              return client.Count(kMessageConnectionAccepted) == 1;
                          }));
    // The client knows its server under the relay's port, so sends have to name this address and
    // not `AddressOf(server)`.
    const PeerAddress serverSeen = PeerAddress{0x0100007Fu, relay.Port(), 0};

    // Writes the id and the letters without a closing zero, which is why the text is read back
    // from the second byte to the end.
    auto text = [](const char* word)
    {
        NetBitStream stream;
        stream.WriteByte(201);
        stream.WriteBytes(reinterpret_cast<const uint8_t*>(word), std::strlen(word));
        return stream;
    };
    // Set after the connection stands, so the greeting has passed through undisturbed. The relay
    // looks for the word in the raw datagram.
    relay.HoldNext("OLDER");
    ASSERT_TRUE(client.peer->Send(text("OLDER"), HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0, serverSeen, false));
    ASSERT_TRUE(client.peer->Send(text("NEWER"), HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0, serverSeen, false));
    // Waits the full 200 ms instead of stopping at the first arrival; otherwise a late OLDER could
    // reach the list after the check.
    PumpUntil(
        {&client, &server},
        [&]
        {
            relay.Pump();
            return false;
        },
        200);
    // Without this check a count of one would prove nothing, since the older datagram might still
    // be sitting in the relay.
    ASSERT_TRUE(relay.Released()) << "the older datagram reached the server after the newer one";
    ASSERT_EQ(server.Count(201), 1u);
    const std::vector<uint8_t>& got = server.First(201)->bytes;
    EXPECT_EQ(std::string(got.begin() + 1, got.end()), "NEWER");
}

TEST(NetPeer, CloseWithNoticeAndAVanishedPeerRaiseTheirEvents)
{
    Side server;
    Serve(server, 4);
    // Shortens the server's time-outs before anyone joins, so the loss further down is noticed
    // within the test's own limits.
    server.Seam().SetTimeouts(20, 500);
    Side polite;
    Join(polite, server);
    Side vanishing;
    Join(vanishing, server);

    // Read before the close, so the comparison does not depend on what a closing peer reports
    // about itself.
    const PeerAddress politeAddress = AddressOf(polite);
    polite.peer->CloseConnection(AddressOf(server), true, 0, LOW_PRIORITY);
    ASSERT_TRUE(PumpUntil({&polite, &server}, [&] { return server.Count(kMessageDisconnectionNotice) == 1; }));
    EXPECT_EQ(server.First(kMessageDisconnectionNotice)->sender, politeAddress);
    EXPECT_EQ(polite.Count(kMessageDisconnectionNotice) + polite.Count(kMessageConnectionLost), 0u)
        << "the side that closes raises nothing";

    // Has to be saved here: after the reset there is no peer left to ask.
    const PeerAddress vanishingAddress = AddressOf(vanishing);
    // Destroys the peer without closing its connection first. The server is the one Side pumped
    // from now on.
    vanishing.peer.reset();
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(PumpUntil(
        {&server}, [&] { return server.Count(kMessageConnectionLost) == 1; }, 3000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(server.First(kMessageConnectionLost)->sender, vanishingAddress);
    // Still the single notice of the polite client, so the vanished one was reported as lost and
    // not as having said goodbye.
    EXPECT_EQ(server.Count(kMessageDisconnectionNotice), 1u);
}

TEST(NetPeer, APortWithoutServerFailsWhenTheAttemptsRunOut)
{
    // A port that was bound and is free again.
    uint16_t port = 0;
    {
        // The server lives just for this block. Its port is released at the closing brace, before
        // the client tries it.
        Side probe;
        Serve(probe, 1);
        port = AddressOf(probe).port;
    }
    Side client;
    // The two numbers multiply to 300 ms of trying. The wait below allows 800 ms, and the check
    // after it demands at least 300, so a peer that gives up early fails as well.
    client.Seam().SetConnectTiming(12, 25);
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(client.peer->Connect("127.0.0.1", port, nullptr, 0));
    ASSERT_TRUE(PumpUntil(
        {&client}, [&] { return client.Count(kMessageConnectionAttemptFailed) == 1; }, 12 * 25 + 500));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(12 * 25));
    EXPECT_EQ(client.First(kMessageConnectionAttemptFailed)->sender.port, port);
}

namespace
{
// What a handler was given, copied so that the checks can run after the handler has returned.
struct RpcSeen
{
    std::string name;
    std::vector<uint8_t> bits;
    // Kept beside `bits` because the bytes are rounded up: 17 bits fill three bytes, and the
    // vector's size alone could not tell them from 24.
    uint32_t bitCount = 0;
    uint64_t timestamp = 0;
    PeerAddress sender;
};

// `context` is the vector given to `RegisterRpc`, which must outlive the calls. The length rounds
// up to whole bytes: (17 + 7) / 8 = 3.
void RecordRpc(const RpcParameters& p, void* context)
{
    auto& seen = *static_cast<std::vector<RpcSeen>*>(context);
    seen.push_back(RpcSeen{p.functionName, std::vector<uint8_t>(p.input, p.input + (p.numberOfBitsOfData + 7) / 8),
                           p.numberOfBitsOfData, p.remoteTimestamp, p.sender});
}
} // namespace

TEST(NetPeer, RpcsAndTimeStampsArriveInTheReceiversClock)
{
    // Two clocks that stand still at 1000000 and 5000, so the expected difference is exactly
    // 995000 and the converted stamps can be compared without tolerance.
    uint64_t serverNow = 1000000;
    uint64_t clientNow = 5000;
    Side server;
    server.Seam().SetClock(&FixedClock, &serverNow);
    Serve(server, 2);
    Side client;
    client.Seam().SetClock(&FixedClock, &clientNow);
    Join(client, server);

    std::vector<RpcSeen> seen;
    server.peer->RegisterRpc("__Echo", &RecordRpc, &seen);
    NetBitStream parameters;
    // 16 bits and one more make 17, packed as AB CD 80: the single bit lands at the top of the
    // third byte.
    parameters.WriteUInt16(0xABCD);
    parameters.WriteBit(true);
    const uint64_t stamp = 5100;
    ASSERT_TRUE(
        client.peer->Rpc("__Echo", parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(server), false, &stamp));
    // Nobody registered this name, yet the send succeeds, because the caller cannot know the
    // receiver's handlers. The error appears when the server handles the packet.
    ASSERT_TRUE(client.peer->Rpc("__Missing", parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(server), false,
                                 nullptr));
    NetBitStream stamped;
    // A time-stamped message puts the time stamp id and an eight-byte time in front of its own id,
    // here 127, so it is listed under `kMessageTimestamp`.
    stamped.WriteByte(kMessageTimestamp);
    stamped.WriteUInt64(5200);
    stamped.WriteByte(127);
    ASSERT_TRUE(client.peer->Send(stamped, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(server), false));
    ASSERT_TRUE(
        PumpUntil({&client, &server}, [&]
                  { return server.Count(kMessageRemoteProcedureCall) == 2 && server.Count(kMessageTimestamp) == 1; }));

    std::vector<std::string> errors;
    for (const Arrived& a : server.arrived)
    {
        if (a.id == kMessageRemoteProcedureCall)
        {
            // Receiving a call does not run it; the handler runs from here. Null means success and
            // is stored as an empty string, so `errors` keeps one entry per call in order of
            // arrival.
            const char* error = server.peer->HandleRpcPacket(a.bytes.data(), uint32_t(a.bytes.size()), a.sender);
            errors.push_back(error != nullptr ? error : "");
        }
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "__Echo");
    EXPECT_EQ(seen[0].bitCount, 17u);
    EXPECT_EQ(seen[0].bits, (std::vector<uint8_t>{0xAB, 0xCD, 0x80}));
    EXPECT_EQ(seen[0].timestamp, 1000100u) << "the client's 5100 in the server's clock";
    EXPECT_EQ(seen[0].sender, AddressOf(client));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "");
    EXPECT_NE(errors[1].find("__Missing"), std::string::npos) << errors[1];

    const std::vector<uint8_t>& time = server.First(kMessageTimestamp)->bytes;
    NetBitStream in(time.data(), time.size());
    uint64_t local = 0;
    // Steps over the id byte. The stamp in the packet is already in the server's clock when it is
    // handed over: 5200 + 995000 = 1000200.
    ASSERT_TRUE(in.IgnoreBits(8) && in.ReadUInt64(local));
    EXPECT_EQ(local, 1000200u);

    // A call that breaks off after four bytes must come back with an error and must not reach the
    // handler, so `seen` stays at one.
    const uint8_t truncated[] = {kMessageRemoteProcedureCall, 0x00, 0x06, '_'};
    const char* error = server.peer->HandleRpcPacket(truncated, sizeof(truncated), AddressOf(client));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(NetPeer, PingIsAnsweredWithAPong)
{
    Side server;
    Serve(server, 1);
    Side pinger;
    // The pinger was neither started nor connected, and the ping works all the same.
    pinger.peer->Ping("127.0.0.1", AddressOf(server).port);
    ASSERT_TRUE(PumpUntil({&pinger, &server}, [&] { return pinger.Count(kMessagePong) == 1; }));
    EXPECT_EQ(pinger.First(kMessagePong)->sender, AddressOf(server));
    EXPECT_EQ(server.arrived.size(), 0u) << "a ping raises nothing on the side that answers";
}

TEST(NetPeer, ForcedSendFailuresTakeOneSendOrAll)
{
    Side server;
    Serve(server, 2);
    Side client;
    Join(client, server);
    const PeerAddress target = AddressOf(server);

    // With false the failure is used up by one send: message 1 fails and 2 goes out. With true it
    // lasts until `ClearSendFailures`, so 3 and 4 fail and 5 goes out.
    client.Seam().ForceSendFailure(target, false);
    EXPECT_FALSE(client.peer->Send(Message(202, 1), HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false));
    EXPECT_TRUE(client.peer->Send(Message(202, 2), HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false));
    client.Seam().ForceSendFailure(target, true);
    EXPECT_FALSE(client.peer->Send(Message(202, 3), HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false));
    EXPECT_FALSE(client.peer->Send(Message(202, 4), HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false));
    client.Seam().ClearSendFailures();
    EXPECT_TRUE(client.peer->Send(Message(202, 5), HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false));
    // Messages 2 and 5. A send that was made to fail is not counted, and the server receives
    // exactly these two.
    EXPECT_EQ(client.Seam().GetSendCount(target, 202), 2u);
    // The forced failures are cleared by now, so this refusal comes from the missing connection
    // alone.
    EXPECT_FALSE(
        client.peer->Send(Message(202, 6), HIGH_PRIORITY, RELIABLE_ORDERED, 0, PeerAddress{0x0100007Fu, 1, 0}, false))
        << "not connected there";
    ASSERT_TRUE(PumpUntil({&client, &server}, [&] { return server.Count(202) == 2; }));
}

TEST(NetPeer, RawTestPeerStandsOnTheOtherSide)
{
    Side server;
    Serve(server, 2, "pw");
    RawTestPeer refused;
    // The raw peer waits inside `Connect` on this same thread, so it has to service the server
    // meanwhile or no answer would ever come.
    refused.SetPump([&] { server.Drain(); });
    EXPECT_EQ(refused.Connect("127.0.0.1", AddressOf(server).port, {'n', 'o'}, 2000), kMessageInvalidPassword);

    RawTestPeer raw;
    raw.SetPump([&] { server.Drain(); });
    ASSERT_EQ(raw.Connect("127.0.0.1", AddressOf(server).port, {'p', 'w'}, 2000), kMessageConnectionAccepted);
    ASSERT_TRUE(PumpUntil({&server}, [&] { return server.Count(kMessageNewIncomingConnection) == 1; }));
    // The server's own event supplies the address under which it knows the raw peer, needed for
    // the reply further down.
    const PeerAddress rawAddress = server.First(kMessageNewIncomingConnection)->sender;

    raw.SendData({131, 0, 0, 0, 1}, true);
    // A frame of an unknown kind and a greeting after the connection are ignored.
    raw.SendFrame({9, 1, 2});
    raw.SendFrame({1, 0});
    // The data arrives in spite of the two frames sent after it, and the connection still carries
    // a reply afterwards.
    ASSERT_TRUE(PumpUntil({&server}, [&] { return server.Count(131) == 1; }));
    EXPECT_EQ(server.First(131)->bytes, (std::vector<uint8_t>{131, 0, 0, 0, 1}));

    ASSERT_TRUE(server.peer->Send(Message(129, 7), HIGH_PRIORITY, RELIABLE_ORDERED, 0, rawAddress, false));
    const auto reply = raw.ReceiveData(2000);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, (std::vector<uint8_t>{129, 0, 0, 0, 7}));

    raw.Close(true);
    ASSERT_TRUE(PumpUntil({&server}, [&] { return server.Count(kMessageDisconnectionNotice) == 1; }));
}

TEST(CountingPeer, CountsAndKeepsSendsAndFramesProxiedRPCs)
{
    CountingPeer peer;
    const PeerAddress proxy{0x0100007Fu, 10746, 0};
    const PeerAddress player{0x0200000Au, 5000, 0};
    EXPECT_FALSE(peer.Send(Message(130, 1), HIGH_PRIORITY, RELIABLE_ORDERED, 0, proxy, false)) << "not connected";
    // Being listed is all that this peer needs for its sends to succeed; no server takes part in
    // the test.
    peer.AddConnection(proxy);
    NetBitStream parameters;
    parameters.WriteUInt32(42);
    // The call goes to the proxy, while the player it is meant for travels inside the packet.
    ASSERT_TRUE(peer.RpcThroughProxy("__RPCReceiveViewIDBatch", parameters, HIGH_PRIORITY, RELIABLE_ORDERED, 0, proxy,
                                     player, nullptr));
    ASSERT_EQ(peer.SentPackets().size(), 1u);
    const std::vector<uint8_t>& sent = peer.SentPackets()[0].bytes;
    // 134, the player's complemented address and its port, then the call itself.
    ASSERT_GE(sent.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 8),
              (std::vector<uint8_t>{134, 0xF5, 0xFF, 0xFF, 0xFD, 0x13, 0x88, 11}));
    EXPECT_EQ(peer.GetSendCount(proxy, 134), 1u);

    std::vector<RpcSeen> seen;
    peer.RegisterRpc("__RPCReceiveViewIDBatch", &RecordRpc, &seen);
    // Skips one id byte, four of address and two of port. What remains is an ordinary call packet
    // that `HandleRpcPacket` takes as it is.
    EXPECT_EQ(peer.HandleRpcPacket(sent.data() + 7, uint32_t(sent.size() - 7), player), nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bits, (std::vector<uint8_t>{0, 0, 0, 42}));
    // The call was made with a null time stamp, which reaches the handler as zero.
    EXPECT_EQ(seen[0].timestamp, 0u);
}
