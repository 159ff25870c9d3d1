// The kit's peer over ENet. ENet runs no thread here: the host is serviced on the caller's thread
// inside Receive (and flushed after each send).
#include "Platform/Net/NetPeerENet.h"

#include "Platform/Net/NetFrames.h"
#include "Platform/Net/VorlaNetKit.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <unordered_map>

namespace VorlaNet
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr size_t kChannelCount = 2;

PeerAddress FromENet(const ENetAddress& address)
{
    return PeerAddress{address.host, address.port, 0};
}

// ENet's host carries no user pointer, so the intercept finds its peer here (main thread only).
std::unordered_map<const ENetHost*, class EnetPeer*>& HostOwners()
{
    static std::unordered_map<const ENetHost*, EnetPeer*> owners;
    return owners;
}

// The base's data pointer refers into these bytes, so whoever resizes them must set data, length
// and bitSize again, as Intercept does for a pong.
struct OwnedPacket : Packet
{
    std::vector<uint8_t> bytes;
};

// Keeps one Connection per remote side and moves it through the greeting as ENet events arrive. A
// client goes from kConnecting to kAwaitingAnswer to kEstablished, a server's entry from
// kAwaitingHello to kAwaitingReady to kEstablished. ENet's peer->data points at the Connection,
// which is how events find it. Handlers put messages into m_Queue and Receive hands them out one
// at a time, so nothing advances, not even a time-out, unless the caller keeps calling Receive.
class EnetPeer final : public SeamPeer
{
public:
    EnetPeer()
    {
        std::random_device seed;
        // Two 32-bit draws make one 64-bit identity. It belongs to the object, so it stays the
        // same across a Shutdown and a new Startup.
        m_Guid.g = (uint64_t(seed()) << 32) | seed();
        m_Guid.systemIndex = 0;
    }

    // Sends no notice to the other sides; call Shutdown first when they should hear of the close.
    ~EnetPeer() override { DestroyHost(); }

    bool Startup(uint16_t maxConnections, int32_t /*threadSleepMs*/, const SocketDescriptor& socket,
                 int32_t /*threadPriority*/) override
    {
        // A second start succeeds without effect: the first host, port and connection limit stay
        // in force.
        if (m_Host != nullptr)
        {
            return true;
        }
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        address.port = socket.port;
        if (socket.hostAddress[0] != '\0' && enet_address_set_host_ip(&address, socket.hostAddress) != 0)
        {
            return false;
        }
        // One spare slot, so that a full server can still answer a newcomer that it is full.
        m_Host = enet_host_create(&address, size_t(maxConnections) + 1, kChannelCount, 0, 0);
        if (m_Host == nullptr)
        {
            return false;
        }
        // Set before the host is first serviced, so the first ping datagram already reaches
        // Intercept and finds its owner in the map.
        m_Host->intercept = &EnetPeer::Intercept;
        HostOwners()[m_Host] = this;
        m_MaxConnections = maxConnections;
        ENetAddress bound{};
        enet_socket_get_address(m_Host->socket, &bound);
        m_Own = PeerAddress{bound.host == ENET_HOST_ANY ? 0x0100007Fu : bound.host, bound.port, 0};
        return true;
    }

    // True means only that an attempt began or that the connection already stands; the outcome
    // arrives later as a message from Receive. A peer that was not started starts itself here with
    // room for one connection.
    bool Connect(const char* host, uint16_t port, const uint8_t* password, int32_t passwordLength) override
    {
        if (m_Host == nullptr && !Startup(1, 0, SocketDescriptor{}, 0))
        {
            return false;
        }
        ENetAddress address{};
        // A numeric address is tried first, as it needs no lookup. Only when that fails is the
        // name resolved, which can block the calling thread.
        if (host == nullptr || enet_address_set_host_ip(&address, host) != 0)
        {
            if (host == nullptr || enet_address_set_host(&address, host) != 0)
            {
                return false;
            }
        }
        address.port = port;
        const PeerAddress target = FromENet(address);
        // One entry per address: an established one is answered with a message, while an attempt
        // under way or a connection still closing makes the call fail.
        if (Connection* existing = Find(target))
        {
            if (existing->state == State::kEstablished)
            {
                Queue(kMessageAlreadyConnected, target, existing->guid);
                return true;
            }
            return false;
        }
        ENetPeer* peer = enet_host_connect(m_Host, &address, kChannelCount, 0);
        if (peer == nullptr)
        {
            return false;
        }
        ApplyTimeouts(peer);
        auto connection = std::make_unique<Connection>();
        connection->peer = peer;
        connection->address = target;
        connection->state = State::kConnecting;
        // A null password or a length of zero or less gives an empty range, hence an empty
        // password in the hello.
        connection->password.assign(password,
                                    password + (password != nullptr && passwordLength > 0 ? passwordLength : 0));
        // Attempts times interval is used as one total limit for ENet's connection and the
        // server's answer together: 12 times 500 gives 6000 ms. The 64-bit cast keeps large
        // settings from overflowing.
        connection->deadline =
            Clock::now() + std::chrono::milliseconds(uint64_t(m_ConnectAttempts) * m_ConnectIntervalMs);
        // Marks the ENet peer as our own attempt. OnConnect tells outgoing from incoming by this
        // pointer being set, so it must be in place before the host is serviced.
        peer->data = connection.get();
        m_Connections.push_back(std::move(connection));
        enet_host_flush(m_Host);
        return true;
    }

    void Shutdown(uint32_t blockMs, uint8_t /*orderingChannel*/, PacketPriority /*priority*/) override
    {
        if (m_Host == nullptr)
        {
            return;
        }
        // Every entry turns to kClosing, so the disconnect events handled below remove connections
        // without queuing messages for the application.
        for (auto& connection : m_Connections)
        {
            enet_peer_disconnect(connection->peer, Frames::kDisconnectNotice);
            connection->state = State::kClosing;
        }
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(blockMs);
        ENetEvent event;
        // Waits for the other sides to acknowledge and ends early once each entry has been
        // removed. With blockMs of 0 the loop does not run and only the immediate notices below go
        // out.
        while (!m_Connections.empty() && Clock::now() < until)
        {
            if (enet_host_service(m_Host, &event, 1) > 0)
            {
                Handle(event);
            }
        }
        for (auto& connection : m_Connections)
        {
            enet_peer_disconnect_now(connection->peer, Frames::kDisconnectNotice);
        }
        // Also discards received packets that were not yet fetched. Plugins, registered calls and
        // the incoming password remain for a later Startup.
        DestroyHost();
    }

    bool IsActive() const override { return m_Host != nullptr; }

    // Services the network, then returns at most one packet, or null when none is left, so callers
    // loop until null. The caller owns the result and gives it back through DeallocatePacket.
    Packet* Receive() override
    {
        if (m_Host != nullptr)
        {
            ENetEvent event;
            while (m_Host != nullptr && enet_host_service(m_Host, &event, 0) > 0)
            {
                Handle(event);
            }
            // Runs after the waiting events, so an accept that has already arrived wins over a
            // deadline that passed in the meantime.
            ExpireAttempts();
        }
        // Plugins run even without a host. They must not attach or detach plugins from Update or
        // OnReceive, because both loops here walk m_Plugins directly.
        for (PeerPlugin* plugin : m_Plugins)
        {
            plugin->Update();
        }
        while (!m_Queue.empty())
        {
            OwnedPacket* packet = m_Queue.front().release();
            m_Queue.pop_front();
            bool consumed = false;
            for (PeerPlugin* plugin : m_Plugins)
            {
                // The first plugin to claim a packet ends its journey: later plugins do not see
                // it, and it is deleted below, so a plugin must not keep the pointer.
                if (plugin->OnReceive(*packet))
                {
                    consumed = true;
                    break;
                }
            }
            if (!consumed)
            {
                return packet;
            }
            delete packet;
        }
        return nullptr;
    }

    // The cast returns to the type that was allocated, so the byte vector is freed along with the
    // packet. Only packets from this class may be passed; null is harmless.
    void DeallocatePacket(Packet* packet) override { delete static_cast<OwnedPacket*>(packet); }

    // Sides still in the greeting or already closing are not counted, so this can be lower than
    // the number of entries in m_Connections.
    uint16_t NumberOfConnections() const override
    {
        return uint16_t(std::count_if(m_Connections.begin(), m_Connections.end(),
                                      [](const auto& c) { return c->state == State::kEstablished; }));
    }

    uint16_t GetMaximumNumberOfPeers() const override { return m_MaxConnections; }

    void CloseConnection(const PeerAddress& target, bool sendNotice, uint8_t /*orderingChannel*/,
                         PacketPriority /*priority*/) override
    {
        Connection* connection = Find(target);
        if (connection == nullptr)
        {
            return;
        }
        // With a notice the entry stays as kClosing until ENet reports the end, which OnDisconnect
        // uses to remove it. IsConnected is false from here on, and a new Connect to the same
        // address fails until then.
        if (sendNotice)
        {
            enet_peer_disconnect(connection->peer, Frames::kDisconnectNotice);
            connection->state = State::kClosing;
            enet_host_flush(m_Host);
        }
        else
        {
            enet_peer_reset(connection->peer);
            Remove(connection);
        }
    }

    bool IsConnected(const PeerAddress& address) const override
    {
        const Connection* connection = Find(address);
        return connection != nullptr && connection->state == State::kEstablished;
    }

    PeerAddress GetInternalID() const override { return m_Host != nullptr ? m_Own : UNASSIGNED_SYSTEM_ADDRESS; }

    PeerGuid GetGuid() const override { return m_Guid; }

    // Affects hellos that arrive from now on; established connections are not checked again. An
    // empty password admits only a hello whose password is empty too.
    void SetIncomingPassword(const uint8_t* password, int32_t length) override
    {
        m_Password.assign(password, password + (password != nullptr && length > 0 ? length : 0));
    }

    // On entry length is the buffer's capacity, on return the password's full size. A 6-byte
    // password with a 4-byte buffer copies 4 bytes and reports 6, and a null buffer just asks for
    // the size.
    void GetIncomingPassword(uint8_t* password, int32_t& length) const override
    {
        const int32_t n = std::min<int32_t>(length, int32_t(m_Password.size()));
        if (password != nullptr && n > 0)
        {
            std::memcpy(password, m_Password.data(), size_t(n));
        }
        length = int32_t(m_Password.size());
    }

    // ENet pings its connections on its own; there is nothing to switch.
    void SetOccasionalPing(bool /*on*/) override {}

    void DisableSecurity() override {}

    // Sends a single datagram outside any connection and does not repeat it, so a lost one brings
    // no answer. It takes numeric addresses only, without a name lookup.
    void Ping(const char* host, uint16_t port) override
    {
        if (m_Host == nullptr && !Startup(1, 0, SocketDescriptor{}, 0))
        {
            return;
        }
        ENetAddress address{};
        if (host == nullptr || enet_address_set_host_ip(&address, host) != 0)
        {
            return;
        }
        address.port = port;
        uint8_t datagram[Frames::kPingSize];
        std::memcpy(datagram, Frames::kPingMagic, 4);
        uint64_t now = GetTime();
        // The time fills bytes 4 to 11, highest byte first. The other side echoes them unread, so
        // the pong brings back our own clock's value and the round trip needs no clock offset.
        for (int i = 11; i >= 4; --i)
        {
            datagram[i] = uint8_t(now & 0xFF);
            now >>= 8;
        }
        ENetBuffer buffer{datagram, sizeof(datagram)};
        // Goes through the host's own socket so that the pong returns to it and is picked up by
        // Intercept.
        enet_socket_send(m_Host->socket, &address, &buffer, 1);
    }

    // The plugin is not owned: it must outlive its attachment. Attaching it twice calls OnAttach
    // once.
    void AttachPlugin(PeerPlugin& plugin) override
    {
        if (std::find(m_Plugins.begin(), m_Plugins.end(), &plugin) == m_Plugins.end())
        {
            m_Plugins.push_back(&plugin);
            plugin.OnAttach(*this);
        }
    }

    void DetachPlugin(PeerPlugin& plugin) override
    {
        auto found = std::find(m_Plugins.begin(), m_Plugins.end(), &plugin);
        if (found != m_Plugins.end())
        {
            m_Plugins.erase(found);
            plugin.OnDetach(*this);
        }
    }

    bool Send(const NetBitStream& stream, PacketPriority /*priority*/, PacketReliability reliability,
              uint8_t /*orderingChannel*/, const PeerAddress& target, bool broadcast) override
    {
        if (m_Host == nullptr || stream.GetNumberOfBytesUsed() == 0)
        {
            return false;
        }
        bool sent = false;
        for (auto& connection : m_Connections)
        {
            // Comparing the two flags covers both modes. With A, B and C connected and A as
            // target, a plain send reaches A alone, while a broadcast reaches B and C. A broadcast
            // whose target matches no connection reaches all established ones.
            if (connection->state != State::kEstablished || (connection->address == target) == broadcast)
            {
                continue;
            }
            if (TakeSendFailure(connection->address))
            {
                continue;
            }
            // Only UNRELIABLE_SEQUENCED goes out without ENet's reliable flag; every other
            // reliability is sent reliably.
            SendFrame(*connection, Frames::kData, stream.Bytes(), reliability != UNRELIABLE_SEQUENCED);
            CountSend(connection->address, stream.GetData()[0]);
            sent = true;
        }
        if (sent)
        {
            // One flush after the loop lets a broadcast leave together instead of flushing for
            // each connection.
            enet_host_flush(m_Host);
        }
        return sent;
    }

    void RegisterRpc(const char* name, RpcHandler handler, void* context) override
    {
        // Dropping the old entry first keeps names unique, so the latest registration is the one
        // DispatchRpc finds.
        UnregisterRpc(name);
        m_Rpcs.push_back(Frames::RpcEntry{name, handler, context});
    }

    void UnregisterRpc(const char* name) override
    {
        std::erase_if(m_Rpcs, [&](const Frames::RpcEntry& entry) { return entry.name == name; });
    }

    bool Rpc(const char* name, const NetBitStream& parameters, PacketPriority priority, PacketReliability reliability,
             uint8_t orderingChannel, const PeerAddress& target, bool broadcast, const uint64_t* timestamp) override
    {
        NetBitStream call;
        return Frames::WriteRpc(call, name, parameters, timestamp) &&
               Send(call, priority, reliability, orderingChannel, target, broadcast);
    }

    bool RpcThroughProxy(const char* name, const NetBitStream& parameters, PacketPriority priority,
                         PacketReliability reliability, uint8_t orderingChannel, const PeerAddress& proxy,
                         const PeerAddress& finalPlayer, const uint64_t* timestamp) override
    {
        NetBitStream call;
        return Frames::WriteRpcThroughProxy(call, name, parameters, finalPlayer, timestamp) &&
               Send(call, priority, reliability, orderingChannel, proxy, false);
    }

    // Returns null on success, otherwise a text held in m_Error that stays valid until the next
    // call of this method or the end of the peer. A caller without a connection gets a clock
    // offset of 0, so its time stamp is passed on unchanged.
    const char* HandleRpcPacket(const uint8_t* data, uint32_t length, const PeerAddress& caller) override
    {
        const Connection* connection = Find(caller);
        m_Error = Frames::DispatchRpc(m_Rpcs, *this, data, length, caller,
                                      connection != nullptr ? connection->clockOffset : 0);
        return m_Error.empty() ? nullptr : m_Error.c_str();
    }

    void SetConnectTiming(uint32_t attempts, uint32_t intervalMs) override
    {
        m_ConnectAttempts = attempts != 0 ? attempts : Frames::kDefaultConnectAttempts;
        m_ConnectIntervalMs = intervalMs != 0 ? intervalMs : Frames::kDefaultConnectIntervalMs;
    }

    // The values are kept for connections made later and also applied at once to the present ones.
    void SetTimeouts(uint32_t pingIntervalMs, uint32_t timeoutMs) override
    {
        m_PingIntervalMs = pingIntervalMs;
        m_TimeoutMs = timeoutMs;
        for (auto& connection : m_Connections)
        {
            ApplyTimeouts(connection->peer);
        }
    }

private:
    enum class State
    {
        // Outgoing: ENet's connection, then our hello until the server's answer.
        kConnecting,
        kAwaitingAnswer,
        // Incoming: ENet's connection until the hello, then the accept until the ready frame.
        kAwaitingHello,
        // Counts as a taken place, so several newcomers in mid-greeting cannot together exceed the
        // limit.
        kAwaitingReady,
        kEstablished,
        // Closed by us or refused: its end raises nothing.
        kClosing,
    };

    // Held by pointer in m_Connections because ENet's peer->data refers to it: its address must
    // not change while the vector grows or shrinks.
    struct Connection
    {
        ENetPeer* peer = nullptr;
        PeerAddress address;
        PeerGuid guid;
        State state = State::kConnecting;
        std::vector<uint8_t> password;
        // Set for outgoing attempts only. Incoming entries keep the default, which is why
        // ExpireAttempts looks at the state first.
        Clock::time_point deadline;
        uint64_t sentTime = 0;
        // The other side's clock minus ours, in milliseconds.
        int64_t clockOffset = 0;
    };

    // ENet calls this for each received datagram before parsing it: 1 means it was used up here, 0
    // leaves it to ENet. Matching size and magic are both required, so ordinary ENet traffic
    // passes through.
    static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* /*event*/)
    {
        auto owner = HostOwners().find(host);
        if (owner == HostOwners().end() || host->receivedDataLength != Frames::kPingSize)
        {
            return 0;
        }
        const uint8_t* data = host->receivedData;
        if (std::memcmp(data, Frames::kPingMagic, 4) == 0)
        {
            uint8_t reply[Frames::kPingSize];
            std::memcpy(reply, Frames::kPongMagic, 4);
            // The eight time bytes are echoed as they came, since only the sender of the ping can
            // interpret them.
            std::memcpy(reply + 4, data + 4, 8);
            ENetBuffer buffer{reply, sizeof(reply)};
            enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
            return 1;
        }
        if (std::memcmp(data, Frames::kPongMagic, 4) == 0)
        {
            OwnedPacket& pong = owner->second->Queue(kMessagePong, FromENet(host->receivedAddress), PeerGuid{});
            // The packet grows from its id byte to id plus time, 9 bytes or 72 bits. Resizing may
            // move the storage, so the data pointer has to be taken again.
            pong.bytes.resize(9);
            std::memcpy(pong.bytes.data() + 1, data + 4, 8);
            pong.data = pong.bytes.data();
            pong.length = 9;
            pong.bitSize = 72;
            return 1;
        }
        return 0;
    }

    // Zero leaves the peer's present setting alone.
    void ApplyTimeouts(ENetPeer* peer) const
    {
        if (m_PingIntervalMs != 0)
        {
            enet_peer_ping_interval(peer, m_PingIntervalMs);
        }
        if (m_TimeoutMs != 0)
        {
            // A limit of 0 selects ENet's own default. With the minimum and maximum equal, ENet's
            // retry rule cannot give up before the chosen time.
            enet_peer_timeout(peer, 0, m_TimeoutMs, m_TimeoutMs);
        }
    }

    void DestroyHost()
    {
        if (m_Host != nullptr)
        {
            // The entry must go before the host is freed: a later host may be given the same
            // address and would otherwise find a stale owner.
            HostOwners().erase(m_Host);
            enet_host_destroy(m_Host);
            m_Host = nullptr;
        }
        m_Connections.clear();
        m_Queue.clear();
    }

    Connection* Find(const PeerAddress& address) const
    {
        for (const auto& connection : m_Connections)
        {
            if (connection->address == address)
            {
                return connection.get();
            }
        }
        return nullptr;
    }

    // Frees the connection, so the pointer passed in and any reference to it are dead afterwards.
    void Remove(Connection* connection)
    {
        std::erase_if(m_Connections, [&](const auto& c) { return c.get() == connection; });
    }

    // Queues a message that is just its id byte. The returned reference lets Intercept add a body
    // and holds only while the packet is still in the queue.
    OwnedPacket& Queue(uint8_t id, const PeerAddress& sender, const PeerGuid& guid)
    {
        auto packet = std::make_unique<OwnedPacket>();
        packet->bytes.assign(1, id);
        packet->systemAddress = sender;
        packet->guid = guid;
        packet->data = packet->bytes.data();
        packet->length = 1;
        packet->bitSize = 8;
        m_Queue.push_back(std::move(packet));
        return *m_Queue.back();
    }

    // The kind byte goes in front of the body. Greeting and data share channel 0, so ENet keeps
    // their order: data sent right after the ready frame is not delivered ahead of it and dropped
    // by a server still waiting for it.
    void SendFrame(Connection& connection, Frames::Kind kind, std::span<const uint8_t> body, bool reliable)
    {
        ENetPacket* packet = enet_packet_create(nullptr, body.size() + 1, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        packet->data[0] = kind;
        if (!body.empty())
        {
            std::memcpy(packet->data + 1, body.data(), body.size());
        }
        // ENet takes ownership of the packet only when the send succeeds; on failure it must be
        // destroyed here or it leaks.
        if (enet_peer_send(connection.peer, 0, packet) != 0)
        {
            enet_packet_destroy(packet);
        }
    }

    void SendControl(Connection& connection, Frames::Kind kind, const NetBitStream& body)
    {
        SendFrame(connection, kind, body.Bytes(), true);
        enet_host_flush(m_Host);
    }

    void Handle(const ENetEvent& event)
    {
        switch (event.type)
        {
            case ENET_EVENT_TYPE_CONNECT:
                OnConnect(event.peer);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                OnDisconnect(event.peer, event.data);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                OnReceive(event.peer, event.packet);
                // The packet is freed as soon as the handler returns, so OnReceive copies what it
                // keeps and its bit streams must not outlive the call.
                enet_packet_destroy(event.packet);
                break;
            default:
                break;
        }
    }

    void OnConnect(ENetPeer* peer)
    {
        auto* connection = static_cast<Connection*>(peer->data);
        if (connection != nullptr)
        {
            // Our own attempt reached the server: the hello carries the password.
            connection->state = State::kAwaitingAnswer;
            // The server echoes this time in its accept, which lets OnAccept measure the round
            // trip on our own clock.
            connection->sentTime = GetTime();
            NetBitStream hello;
            Frames::WriteHello(hello, Frames::Hello{m_Guid.g, connection->sentTime, connection->password});
            SendControl(*connection, Frames::kHello, hello);
            return;
        }
        // No Connection was attached, so this is a newcomer. It gets its entry now but stays
        // unknown to the application until its ready frame arrives.
        ApplyTimeouts(peer);
        auto incoming = std::make_unique<Connection>();
        incoming->peer = peer;
        incoming->address = FromENet(peer->address);
        incoming->state = State::kAwaitingHello;
        peer->data = incoming.get();
        m_Connections.push_back(std::move(incoming));
    }

    void OnDisconnect(ENetPeer* peer, uint32_t data)
    {
        auto* connection = static_cast<Connection*>(peer->data);
        // ENet reuses peer slots, so the pointer is cleared: a later newcomer in this slot would
        // otherwise be mistaken for our own attempt.
        peer->data = nullptr;
        if (connection == nullptr)
        {
            return;
        }
        switch (connection->state)
        {
            case State::kEstablished:
                // A time-out carries 0 and so counts as a lost connection; only the notice word is
                // reported as a deliberate close.
                Queue(data == Frames::kDisconnectNotice ? kMessageDisconnectionNotice : kMessageConnectionLost,
                      connection->address, connection->guid);
                break;
            case State::kConnecting:
            case State::kAwaitingAnswer:
                Queue(kMessageConnectionAttemptFailed, connection->address, connection->guid);
                break;
            // Ends that the application need not hear of: a newcomer that did not finish the
            // greeting, or a connection already in kClosing.
            default:
                break;
        }
        Remove(connection);
    }

    void ExpireAttempts()
    {
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < m_Connections.size();)
        {
            Connection& connection = *m_Connections[i];
            // The state test must come along with the time: an established connection keeps its
            // old deadline, and an incoming one has none set, so both would otherwise be dropped
            // here.
            if ((connection.state == State::kConnecting || connection.state == State::kAwaitingAnswer) &&
                now >= connection.deadline)
            {
                Queue(kMessageConnectionAttemptFailed, connection.address, connection.guid);
                // A reset raises no ENet event, so the failure is queued and the entry removed by
                // hand. Clearing the pointer frees the slot for a newcomer.
                connection.peer->data = nullptr;
                enet_peer_reset(connection.peer);
                m_Connections.erase(m_Connections.begin() + std::ptrdiff_t(i));
                // Erasing moves the next entry to this index, so the index must not advance.
                continue;
            }
            ++i;
        }
    }

    void Refuse(Connection& connection, uint8_t reason)
    {
        NetBitStream body;
        body.WriteByte(reason);
        SendControl(connection, Frames::kRefuse, body);
        connection.state = State::kClosing;
        // The delayed form lets ENet deliver the refusal first; a plain disconnect would discard
        // queued packets, and the client could miss the reason.
        enet_peer_disconnect_later(connection.peer, Frames::kDisconnectRefused);
    }

    void OnHello(Connection& connection, NetBitStream& in)
    {
        Frames::Hello hello;
        // A hello is accepted once per connection; a repeated or unreadable one is ignored.
        if (connection.state != State::kAwaitingHello || !Frames::ReadHello(in, hello))
        {
            return;
        }
        connection.guid = PeerGuid{hello.guid, 0};
        // The newcomer itself is still in kAwaitingHello and is not counted. With a limit of 2 and
        // two taken, a third arrives through the spare slot and is refused.
        const auto taken = std::count_if(
            m_Connections.begin(), m_Connections.end(),
            [](const auto& c) { return c->state == State::kEstablished || c->state == State::kAwaitingReady; });
        // Checked before the limit, so a wrong password is reported as such even when the server
        // is full.
        if (!Frames::SamePassword(m_Password, hello.password.data(), hello.password.size()))
        {
            Refuse(connection, kMessageInvalidPassword);
            return;
        }
        if (size_t(taken) >= m_MaxConnections)
        {
            Refuse(connection, kMessageNoFreeIncomingConnections);
            return;
        }
        connection.state = State::kAwaitingReady;
        connection.sentTime = GetTime();
        NetBitStream accept;
        Frames::WriteAccept(accept, Frames::Accept{m_Guid.g, hello.clientTime, connection.sentTime});
        SendControl(connection, Frames::kAccept, accept);
    }

    void OnAccept(Connection& connection, NetBitStream& in)
    {
        Frames::Accept accept;
        if (connection.state != State::kAwaitingAnswer || !Frames::ReadAccept(in, accept))
        {
            return;
        }
        const uint64_t guid = accept.guid;
        const uint64_t echoed = accept.echoedClientTime;
        const uint64_t serverTime = accept.serverTime;
        const uint64_t now = GetTime();
        // Assumes both directions take equally long. A hello sent at 1000 and answered at 1040
        // gives a half trip of 20, so a server time of 5020 matches our 1020 and the offset is
        // 4000.
        const int64_t halfTrip = (int64_t(now) - int64_t(echoed)) / 2;
        connection.clockOffset = int64_t(serverTime) - (int64_t(echoed) + halfTrip);
        connection.guid = PeerGuid{guid, 0};
        // The client counts as connected at once, while the server waits for the ready frame,
        // which goes out before the application can learn of the connection and send data.
        connection.state = State::kEstablished;
        NetBitStream ready;
        Frames::WriteReady(ready, Frames::Ready{serverTime, now});
        SendControl(connection, Frames::kReady, ready);
        Queue(kMessageConnectionAccepted, connection.address, connection.guid);
    }

    void OnReady(Connection& connection, NetBitStream& in)
    {
        Frames::Ready ready;
        if (connection.state != State::kAwaitingReady || !Frames::ReadReady(in, ready))
        {
            return;
        }
        // The server's mirror of OnAccept, measured on its own clock: accept sent at 5020, ready
        // received at 5060 with client time 1040, so the offset is 1040 - 5040 = -4000.
        const int64_t halfTrip = (int64_t(GetTime()) - int64_t(ready.echoedServerTime)) / 2;
        connection.clockOffset = int64_t(ready.clientTime) - (int64_t(ready.echoedServerTime) + halfTrip);
        connection.state = State::kEstablished;
        Queue(kMessageNewIncomingConnection, connection.address, connection.guid);
    }

    void OnRefuse(Connection& connection, NetBitStream& in)
    {
        uint8_t reason = 0;
        if (connection.state != State::kAwaitingAnswer || !Frames::ReadRefuse(in, reason))
        {
            return;
        }
        // The server will disconnect next; in this state neither that event nor the deadline adds
        // a second failure message.
        connection.state = State::kClosing;
        Queue(reason, connection.address, connection.guid);
    }

    void OnReceive(ENetPeer* peer, const ENetPacket* enetPacket)
    {
        auto* connection = static_cast<Connection*>(peer->data);
        if (connection == nullptr || enetPacket->dataLength == 0)
        {
            return;
        }
        const uint8_t kind = enetPacket->data[0];
        if (kind == Frames::kData)
        {
            // Data counts only after the greeting, and a frame with just the kind byte has no
            // message id to deliver.
            if (connection->state != State::kEstablished || enetPacket->dataLength < 2)
            {
                return;
            }
            auto packet = std::make_unique<OwnedPacket>();
            packet->bytes.assign(enetPacket->data + 1, enetPacket->data + enetPacket->dataLength);
            // Changes only packets that begin with a time stamp, so the result can be ignored. The
            // stamp inside a remote call is converted later, by DispatchRpc with the same offset.
            Frames::MoveTimestamp(packet->bytes.data(), packet->bytes.size(), connection->clockOffset);
            packet->systemAddress = connection->address;
            packet->guid = connection->guid;
            packet->data = packet->bytes.data();
            packet->length = uint32_t(packet->bytes.size());
            // ENet reports whole bytes, so a stream of 13 bits arrives as 16; a format that needs
            // the exact count must carry it itself.
            packet->bitSize = packet->length * 8;
            m_Queue.push_back(std::move(packet));
            return;
        }
        NetBitStream in(enetPacket->data + 1, enetPacket->dataLength - 1);
        switch (kind)
        {
            case Frames::kHello:
                OnHello(*connection, in);
                break;
            case Frames::kAccept:
                OnAccept(*connection, in);
                break;
            case Frames::kReady:
                OnReady(*connection, in);
                break;
            case Frames::kRefuse:
                OnRefuse(*connection, in);
                break;
            default:
                break;
        }
    }

    ENetHost* m_Host = nullptr;
    std::vector<std::unique_ptr<Connection>> m_Connections;
    // Filled by the event handlers and drained from the front by Receive, so messages and data
    // reach the application in the order they were queued.
    std::deque<std::unique_ptr<OwnedPacket>> m_Queue;
    std::vector<PeerPlugin*> m_Plugins;
    std::vector<Frames::RpcEntry> m_Rpcs;
    std::vector<uint8_t> m_Password;
    std::string m_Error;
    PeerAddress m_Own = UNASSIGNED_SYSTEM_ADDRESS;
    PeerGuid m_Guid;
    uint32_t m_ConnectAttempts = Frames::kDefaultConnectAttempts;
    uint32_t m_ConnectIntervalMs = Frames::kDefaultConnectIntervalMs;
    uint32_t m_PingIntervalMs = 0;
    uint32_t m_TimeoutMs = 0;
    // The limit for the application; the ENet host has one slot more.
    uint16_t m_MaxConnections = 0;
};
} // namespace

// The caller owns the new peer. It opens no socket until Startup, Connect or Ping is called.
NetPeer* CreateEnetPeer()
{
    return new EnetPeer();
}
} // namespace VorlaNet
