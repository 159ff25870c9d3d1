/*
 * Supplies two tables of kit entry points, one creating ENet peers and one creating socketless
 * CountingPeers, and implements the test seam and the socketless peer. A peer made from the second
 * table moves no bytes: injected packets wait in a queue until Receive offers them to the plug-ins
 * and then to the caller, who gives them back through DeallocatePacket. Outgoing traffic, RPCs
 * included, ends in Send, which checks the connection list and forced failures before it counts
 * and optionally keeps the bytes. Connections exist only as list entries, so connecting and
 * closing take effect at once.
 */
#include "Platform/Net/VorlaNetKit.h"

#include "Platform/Net/NetFrames.h"
#include "Platform/Net/NetPeerENet.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace VorlaNet
{
namespace
{
uint64_t MonotonicMilliseconds()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The static keeps the first result of the initialisation, so if it failed, each later call
// returns null too.
NetPeer* CreateKitPeer()
{
    // ENet's initialisation is a no-op on this platform; it is made once anyway.
    static const bool initialised = enet_initialize() == 0;
    return initialised ? CreateEnetPeer() : nullptr;
}

// Serves both tables, as it deletes through the NetPeer base whichever peer was created.
void DestroyKitPeer(NetPeer* peer)
{
    delete peer;
}

void SleepMilliseconds(uint32_t milliseconds)
{
    // Zero gives up the rest of the time slice without a timed sleep.
    if (milliseconds == 0)
    {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool ResolveHost(const char* host, char* dotted, size_t size)
{
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (host == nullptr || getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
    {
        return false;
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, dotted, socklen_t(size)) != nullptr;
    freeaddrinfo(found);
    return ok;
}

NetPeer* CreateCountingPeer()
{
    return new CountingPeer();
}

// Both tables have static storage, so the pointers handed to SetKit and the references returned
// below stay valid while the program runs.
const KitEntries g_Entries{&CreateKitPeer, &DestroyKitPeer, &MonotonicMilliseconds, &SleepMilliseconds, &ResolveHost};
const KitEntries g_CountingEntries{&CreateCountingPeer, &DestroyKitPeer, &MonotonicMilliseconds, &SleepMilliseconds,
                                   &ResolveHost};
} // namespace

void InstallVorlaNet()
{
    SetKit(&g_Entries);
}

const KitEntries& NetKitEntries()
{
    return g_Entries;
}

const KitEntries& CountingKitEntries()
{
    return g_CountingEntries;
}

void SeamPeer::ForceSendFailure(const PeerAddress& target, bool always)
{
    // The key has its third field zeroed, so only the binary address and port matter. One entry
    // exists per key: a new call replaces the old one, and two single failures set in a row still
    // fail just one send.
    m_Failures[PeerAddress{target.binaryAddress, target.port, 0}.ToInteger()] = Failure{always};
}

// Asking uses up a single failure, so call this once per send attempt; an `always` entry stays
// until it is replaced or cleared.
bool SeamPeer::TakeSendFailure(const PeerAddress& target)
{
    auto found = m_Failures.find(PeerAddress{target.binaryAddress, target.port, 0}.ToInteger());
    if (found == m_Failures.end())
    {
        return false;
    }
    if (!found->second.always)
    {
        m_Failures.erase(found);
    }
    return true;
}

void SeamPeer::CountSend(const PeerAddress& target, uint8_t messageID)
{
    ++m_SendCounts[{PeerAddress{target.binaryAddress, target.port, 0}.ToInteger(), messageID}];
}

uint32_t SeamPeer::GetSendCount(const PeerAddress& target, uint8_t messageID) const
{
    // Looked up with find, so asking about an address that was never sent to adds no entry.
    auto found = m_SendCounts.find({PeerAddress{target.binaryAddress, target.port, 0}.ToInteger(), messageID});
    return found != m_SendCounts.end() ? found->second : 0;
}

void SeamPeer::SetClock(uint64_t (*clock)(void*), void* context)
{
    m_Clock = clock;
    m_ClockContext = context;
}

uint64_t SeamPeer::GetTime() const
{
    return m_Clock != nullptr ? m_Clock(m_ClockContext) : MonotonicMilliseconds();
}

void SeamPeer::SetConnectTiming(uint32_t, uint32_t) {}

void SeamPeer::SetTimeouts(uint32_t, uint32_t) {}

SeamPeer& AsSeamPeer(NetPeer& peer)
{
    // The cast is unchecked: the peer must really derive from SeamPeer.
    return static_cast<SeamPeer&>(peer);
}

// A packet that carries its own storage; `data` points into `bytes`, so the pointer is good until
// the packet is deallocated.
struct CountingPeer::Owned : Packet
{
    std::vector<uint8_t> bytes;
};

void CountingPeer::Inject(const std::vector<uint8_t>& bytes, const PeerAddress& sender)
{
    m_Queue.emplace_back(bytes, sender);
}

void CountingPeer::AddConnection(const PeerAddress& address)
{
    // Keeps each address listed once, so the connection count stays right when a test adds it
    // twice.
    if (!IsConnected(address))
    {
        m_Connections.push_back(address);
    }
}

bool CountingPeer::Startup(uint16_t maxConnections, int32_t, const SocketDescriptor& socket, int32_t)
{
    m_Active = true;
    m_MaxConnections = maxConnections;
    m_Own = PeerAddress{0x0100007Fu, socket.port, 0};
    return true;
}

bool CountingPeer::Connect(const char* host, uint16_t port, const uint8_t*, int32_t)
{
    // An address that cannot be parsed returns before the peer becomes active or any connection is
    // added. On success no message is queued; a test that wants one injects it.
    PeerAddress address{0, port, 0};
    if (!address.SetBinaryAddress(host))
    {
        return false;
    }
    m_Active = true;
    AddConnection(address);
    return true;
}

void CountingPeer::Shutdown(uint32_t, uint8_t, PacketPriority)
{
    // Counted on every call, even when inactive. Queued packets, kept sends, plug-ins and RPC
    // registrations survive a shutdown.
    ++m_Shutdowns;
    m_Active = false;
    m_Connections.clear();
}

Packet* CountingPeer::Receive()
{
    // As the socket peer does: plug-ins update, then see each packet first.
    for (PeerPlugin* plugin : std::vector<PeerPlugin*>(m_Plugins))
    {
        plugin->Update();
    }
    while (!m_Queue.empty())
    {
        auto* packet = new Owned();
        packet->bytes = std::move(m_Queue.front().first);
        packet->systemAddress = m_Queue.front().second;
        packet->guid = PeerGuid{2, 0};
        packet->data = packet->bytes.data();
        packet->length = uint32_t(packet->bytes.size());
        packet->bitSize = packet->length * 8;
        m_Queue.erase(m_Queue.begin());
        bool consumed = false;
        // Plug-ins are asked in attach order and the first to consume the packet ends the search.
        // A consumed packet is deleted here, never counted as out, and the loop tries the next
        // one.
        for (PeerPlugin* plugin : m_Plugins)
        {
            if (plugin->OnReceive(*packet))
            {
                consumed = true;
                break;
            }
        }
        if (!consumed)
        {
            ++m_Out;
            return packet;
        }
        delete packet;
    }
    return nullptr;
}

void CountingPeer::DeallocatePacket(Packet* packet)
{
    if (packet != nullptr)
    {
        --m_Out;
        // Deletes as the type that Receive allocated, so the byte vector is released as well.
        delete static_cast<Owned*>(packet);
    }
}

void CountingPeer::CloseConnection(const PeerAddress& target, bool, uint8_t, PacketPriority)
{
    std::erase(m_Connections, target);
}

bool CountingPeer::IsConnected(const PeerAddress& address) const
{
    return std::find(m_Connections.begin(), m_Connections.end(), address) != m_Connections.end();
}

PeerAddress CountingPeer::GetInternalID() const
{
    return m_Active ? m_Own : UNASSIGNED_SYSTEM_ADDRESS;
}

void CountingPeer::SetIncomingPassword(const uint8_t* password, int32_t length)
{
    // A null pointer or a length of zero or less gives an empty range, which clears the password.
    m_Password.assign(password, password + (password != nullptr && length > 0 ? length : 0));
}

void CountingPeer::GetIncomingPassword(uint8_t* password, int32_t& length) const
{
    // On entry `length` is the buffer's capacity, on return the full password size. With room for
    // 4 and a password of 6 bytes, 4 are copied and `length` becomes 6.
    const int32_t n = std::min<int32_t>(length, int32_t(m_Password.size()));
    if (password != nullptr && n > 0)
    {
        std::memcpy(password, m_Password.data(), size_t(n));
    }
    length = int32_t(m_Password.size());
}

void CountingPeer::Ping(const char*, uint16_t) {}

void CountingPeer::AttachPlugin(PeerPlugin& plugin)
{
    // The list holds plain pointers and owns nothing, so a plug-in must be detached before it is
    // destroyed.
    m_Plugins.push_back(&plugin);
    plugin.OnAttach(*this);
}

void CountingPeer::DetachPlugin(PeerPlugin& plugin)
{
    std::erase(m_Plugins, &plugin);
    plugin.OnDetach(*this);
}

bool CountingPeer::Send(const NetBitStream& stream, PacketPriority, PacketReliability reliability, uint8_t,
                        const PeerAddress& target, bool)
{
    // The order matters: an empty stream or an unconnected target returns before a single forced
    // failure is used up. Refused sends are neither counted nor kept.
    if (stream.GetNumberOfBytesUsed() == 0 || !IsConnected(target) || TakeSendFailure(target))
    {
        return false;
    }
    CountSend(target, stream.GetData()[0]);
    if (m_KeepSent)
    {
        const auto bytes = stream.Bytes();
        m_Sent.push_back(Sent{target, reliability, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    return true;
}

void CountingPeer::RegisterRpc(const char* name, RpcHandler handler, void* context)
{
    // Names and handlers are parallel vectors joined by index, so both must change together. A
    // repeated name is appended again, and unregistering removes its earliest entry only.
    m_RpcNames.emplace_back(name);
    m_RpcHandlers.emplace_back(handler, context);
}

void CountingPeer::UnregisterRpc(const char* name)
{
    for (size_t i = 0; i < m_RpcNames.size(); ++i)
    {
        if (m_RpcNames[i] == name)
        {
            m_RpcNames.erase(m_RpcNames.begin() + std::ptrdiff_t(i));
            m_RpcHandlers.erase(m_RpcHandlers.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

bool CountingPeer::Rpc(const char* name, const NetBitStream& parameters, PacketPriority priority,
                       PacketReliability reliability, uint8_t channel, const PeerAddress& target, bool broadcast,
                       const uint64_t* timestamp)
{
    NetBitStream call;
    // If the frame cannot be written, Send is not reached, so nothing is counted and no forced
    // failure is used up.
    return Frames::WriteRpc(call, name, parameters, timestamp) &&
           Send(call, priority, reliability, channel, target, broadcast);
}

bool CountingPeer::RpcThroughProxy(const char* name, const NetBitStream& parameters, PacketPriority priority,
                                   PacketReliability reliability, uint8_t channel, const PeerAddress& proxy,
                                   const PeerAddress& finalPlayer, const uint64_t* timestamp)
{
    NetBitStream call;
    return Frames::WriteRpcThroughProxy(call, name, parameters, finalPlayer, timestamp) &&
           Send(call, priority, reliability, channel, proxy, false);
}

const char* CountingPeer::HandleRpcPacket(const uint8_t* data, uint32_t length, const PeerAddress& caller)
{
    std::vector<Frames::RpcEntry> entries;
    for (size_t i = 0; i < m_RpcNames.size(); ++i)
    {
        entries.push_back(Frames::RpcEntry{m_RpcNames[i], m_RpcHandlers[i].first, m_RpcHandlers[i].second});
    }
    // The text is held in a member so that the returned pointer outlives this call; the next call
    // overwrites it. Null means that there was no error.
    m_Error = Frames::DispatchRpc(entries, *this, data, length, caller, 0);
    return m_Error.empty() ? nullptr : m_Error.c_str();
}
} // namespace VorlaNet
