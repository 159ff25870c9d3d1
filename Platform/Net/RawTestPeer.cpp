/*
 * Drives one ENet client connection by hand: events are handled only inside Service, which the
 * connect and receive calls repeat in 1 ms waits until their deadline. Service turns those events
 * into shared state: the connected flag, the peer handle and a queue of received frames. Connect
 * opens the ENet connection, sends the hello frame, picks the accept or refuse frame out of the
 * queue and answers an accept with a ready frame. Data frames stay queued until ReceiveData takes
 * them.
 */
#include "Platform/Net/RawTestPeer.h"

#include "Platform/Net/NetFrames.h"

#include <enet/enet.h>

#include <chrono>
#include <cstring>

namespace VorlaNet
{
namespace
{
using Clock = std::chrono::steady_clock;
} // namespace

RawTestPeer::RawTestPeer()
{
    enet_initialize();
    // A null address makes a client-only host, here with one peer slot, two channels and no
    // bandwidth limits.
    m_Host = enet_host_create(nullptr, 1, 2, 0, 0);
}

RawTestPeer::~RawTestPeer()
{
    if (m_Host != nullptr)
    {
        enet_host_destroy(m_Host);
    }
}

// Handles at most one ENet event per call, after the pump has run, so repeated short calls let
// both ends of a same-thread test advance in turn.
void RawTestPeer::Service(uint32_t timeoutMs)
{
    if (m_Pump)
    {
        m_Pump();
    }
    ENetEvent event;
    if (enet_host_service(m_Host, &event, timeoutMs) <= 0)
    {
        return;
    }
    switch (event.type)
    {
        case ENET_EVENT_TYPE_CONNECT:
            m_Connected = true;
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            m_Connected = false;
            // Clearing the handle ends a waiting connect loop and turns later sends and Close into
            // no-ops.
            m_Peer = nullptr;
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // The payload belongs to the packet, so it is copied out before the packet is
            // destroyed.
            m_Frames.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        default:
            break;
    }
}

bool RawTestPeer::ConnectWithoutHello(const char* host, uint16_t port, uint32_t timeoutMs)
{
    if (m_Host == nullptr)
    {
        return false;
    }
    ENetAddress address{};
    enet_address_set_host_ip(&address, host);
    address.port = port;
    // This only starts the handshake; the connection counts as open once Service sees the connect
    // event.
    m_Peer = enet_host_connect(m_Host, &address, 2, 0);
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_Peer != nullptr && !m_Connected && Clock::now() < until)
    {
        Service(1);
    }
    return m_Connected;
}

uint8_t RawTestPeer::Connect(const char* host, uint16_t port, const std::vector<uint8_t>& password, uint32_t timeoutMs)
{
    // The deadline is fixed before connecting, so both phases share it: with 1000 ms and a
    // connection that took 300, about 700 remain for the answer.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!ConnectWithoutHello(host, port, timeoutMs))
    {
        return kMessageConnectionAttemptFailed;
    }
    NetBitStream hello;
    hello.WriteByte(Frames::kHello);
    Frames::WriteHello(hello, Frames::Hello{0x5EED, 0, password});
    SendFrame(std::vector<uint8_t>(hello.Bytes().begin(), hello.Bytes().end()));
    while (Clock::now() < until)
    {
        Service(1);
        for (size_t i = 0; i < m_Frames.size(); ++i)
        {
            // A copy, because the erase below destroys the queued element while its bytes are
            // still needed. Frames of other kinds are skipped and keep their order.
            const std::vector<uint8_t> frame = m_Frames[i];
            if (frame.empty() || (frame[0] != Frames::kAccept && frame[0] != Frames::kRefuse))
            {
                continue;
            }
            m_Frames.erase(m_Frames.begin() + std::ptrdiff_t(i));
            if (frame[0] == Frames::kRefuse)
            {
                // The byte after the frame kind is the refusal's message id; a one-byte refusal
                // falls back to the general failure id.
                return frame.size() >= 2 ? frame[1] : uint8_t(kMessageConnectionAttemptFailed);
            }
            // Accept: guid, the echoed time, the server's time; the ready frame echoes the latter.
            NetBitStream ready;
            ready.WriteByte(Frames::kReady);
            ready.WriteBytes(frame.data() + frame.size() - 8, 8);
            ready.WriteUInt64(0);
            SendFrame(std::vector<uint8_t>(ready.Bytes().begin(), ready.Bytes().end()));
            return kMessageConnectionAccepted;
        }
    }
    return kMessageConnectionAttemptFailed;
}

void RawTestPeer::SendFrame(const std::vector<uint8_t>& bytes)
{
    if (m_Peer == nullptr || bytes.empty())
    {
        return;
    }
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet owns the packet once the send succeeds; after a failed send it is still ours to
    // destroy.
    if (enet_peer_send(m_Peer, 0, packet) != 0)
    {
        enet_packet_destroy(packet);
    }
    enet_host_flush(m_Host);
}

void RawTestPeer::SendData(const std::vector<uint8_t>& bytes, bool reliable)
{
    if (m_Peer == nullptr)
    {
        return;
    }
    // Room for the kind byte plus the payload: {7, 8} becomes kData, 7, 8, and an empty payload
    // still sends one byte.
    ENetPacket* packet = enet_packet_create(nullptr, bytes.size() + 1, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    packet->data[0] = Frames::kData;
    if (!bytes.empty())
    {
        std::memcpy(packet->data + 1, bytes.data(), bytes.size());
    }
    if (enet_peer_send(m_Peer, 0, packet) != 0)
    {
        enet_packet_destroy(packet);
    }
    enet_host_flush(m_Host);
}

std::optional<std::vector<uint8_t>> RawTestPeer::ReceiveData(uint32_t timeoutMs)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The queue is searched before the first wait, so a frame that has already arrived is returned
    // even with a zero time-out.
    do
    {
        for (size_t i = 0; i < m_Frames.size(); ++i)
        {
            if (!m_Frames[i].empty() && m_Frames[i][0] == Frames::kData)
            {
                std::vector<uint8_t> data(m_Frames[i].begin() + 1, m_Frames[i].end());
                m_Frames.erase(m_Frames.begin() + std::ptrdiff_t(i));
                return data;
            }
        }
        Service(1);
    } while (Clock::now() < until);
    return std::nullopt;
}

void RawTestPeer::Close(bool notice)
{
    if (m_Peer == nullptr)
    {
        return;
    }
    if (notice)
    {
        // Sends the notice at once and raises no local disconnect event, so the state is cleared
        // below. The reset in the other branch tells the remote side nothing.
        enet_peer_disconnect_now(m_Peer, Frames::kDisconnectNotice);
    }
    else
    {
        enet_peer_reset(m_Peer);
    }
    m_Peer = nullptr;
    m_Connected = false;
}
} // namespace VorlaNet
