/*
 * Runs one connection test at a time against a tester host over a network peer of its own. Start
 * connects or reuses an open connection, and RequestTest sends the actual question once the link
 * is up. Poll has to be called repeatedly: it receives the answers, applies the timeout and
 * returns the latest status. Finish stores a result, ends the run and shuts the peer down, and the
 * status stays readable until the next Start.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Network/Kit/NatPunchClient.h"
#include "Runtime/Network/Kit/NatTypeClient.h"
#include "Runtime/Network/NetworkManager.h"

using VorlaNet::PeerAddress;

namespace
{
// What a NAT type detection result (0 to 4) means as a test result.
constexpr int32_t kNatTypeResults[5] = {2, 7, 8, 5, 6};
constexpr uint32_t kShutdownWaitMs = 200;
} // namespace

ConnectionTester::ConnectionTester(NetworkManager& manager, const PeerAddress& tester)
    : m_Manager(manager)
    , m_Peer(VorlaNet::CreatePeer())
    , m_NatPunchthrough(std::make_unique<VorlaNet::NatPunchClient>())
    , m_NatTypeDetection(std::make_unique<VorlaNet::NatTypeClient>())
    , m_Address(tester)
{
    // CreatePeer can yield null, which Start reports as no kit being installed. The object still
    // exists then, and each use of the peer is guarded.
    if (m_Peer != nullptr)
    {
        m_Peer->AttachPlugin(*m_NatTypeDetection);
    }
}

ConnectionTester::~ConnectionTester()
{
    if (m_Peer != nullptr)
    {
        // The plugin is a member and is freed after this body, so it must be detached while the
        // peer is still there, before the peer is destroyed.
        m_Peer->DetachPlugin(*m_NatTypeDetection);
        VorlaNet::DestroyPeer(m_Peer);
    }
}

bool ConnectionTester::Start(int32_t kind)
{
    // A second call during a run succeeds without changing anything, even if it asks for the other
    // kind of test.
    if (IsRunning())
    {
        return true;
    }
    if (m_Peer == nullptr)
    {
        ErrorString("The connection test needs a networking kit; none is installed.");
        return false;
    }
    // Anything other than the NAT type test counts as the public address test.
    m_Running = kind == kNatTypeTest ? kNatTypeTest : kPublicAddressTest;
    // -1 means not determined yet, which is what Poll returns until a result arrives.
    m_Status = -1;
    m_StartTime = NetworkWallClock();
    // No connection message will arrive on a link that is already open, so the request has to go
    // out from here.
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_Address))
    {
        RequestTest();
        return true;
    }
    if (!m_Peer->IsActive())
    {
        VorlaNet::SocketDescriptor socket;
        if (!m_Peer->Startup(1, 30, socket, 0))
        {
            ErrorString("Failed to start the connection tester's network interface.");
            // Reset on failure, or the next Start would see a test running and return true without
            // trying again.
            m_Running = kNotRunning;
            return false;
        }
    }
    const std::string host = m_Address.ToString(false);
    // Success only means the attempt has begun. The request follows from Poll when the accepted
    // message comes in.
    if (!m_Peer->Connect(host.c_str(), m_Address.port, nullptr, 0))
    {
        ErrorString("Failed to connect to the connection tester.");
        m_Running = kNotRunning;
        return false;
    }
    return true;
}

void ConnectionTester::Finish(int32_t status)
{
    m_Status = status;
    // Clearing this also ends the receive loop in Poll, so packets queued behind the deciding one
    // are not handled.
    m_Running = kNotRunning;
    if (m_Peer != nullptr)
    {
        m_Peer->Shutdown(kShutdownWaitMs, 0, VorlaNet::LOW_PRIORITY);
    }
}

void ConnectionTester::ReachedByTester()
{
    Finish(2);
}

int32_t ConnectionTester::Poll()
{
    // Checked before the peer is looked at, so a test whose tester never answers still comes to an
    // end.
    if (IsRunning() && NetworkWallClock() - m_StartTime >= kTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        m_Running = kNotRunning;
        // Kept, so the next poll does not take the test back to "not determined".
        m_Status = -2;
        return m_Status;
    }
    if (m_Peer == nullptr || !m_Peer->IsActive() || !IsRunning())
    {
        return m_Status;
    }
    while (IsRunning())
    {
        VorlaNet::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
        {
            break;
        }
        // An empty packet is given id 0, as it has no first byte to read.
        const uint8_t id = packet->length > 0 ? packet->data[0] : 0;
        const std::string sender = packet->systemAddress.ToString();
        switch (id)
        {
            case 254:
                Finish(3);
                break;
            case VorlaNet::kMessageNatTypeDetectionResult:
                if (packet->length >= 2 && packet->data[1] < 5)
                {
                    // The second byte indexes the table: 0 gives status 2 and 3 gives status 5.
                    // Values from 5 up have no entry and are treated as an error above the table's
                    // range.
                    Finish(kNatTypeResults[packet->data[1]]);
                }
                else
                {
                    m_Manager.NetworkError("Connection Tester returned invalid NAT type.");
                    Finish(-2);
                }
                break;
            case VorlaNet::kMessageConnectionAccepted:
                RequestTest();
                break;
            case VorlaNet::kMessageAlreadyConnected:
                m_Manager.NetworkLog("Already connected to connection tester, attempting to trigger new test.");
                // The tester sends no accepted message in this case, so the test is requested here
                // instead.
                RequestTest();
                break;
            case VorlaNet::kMessageConnectionAttemptFailed:
                m_Manager.NetworkLog("Failed to connect to connection tester at %s", sender.c_str());
                Finish(-2);
                break;
            case VorlaNet::kMessageNoFreeIncomingConnections:
                m_Manager.NetworkError("The connection tester is not accepting new connections, test finished.");
                Finish(-2);
                break;
            case VorlaNet::kMessageDisconnectionNotice:
                m_Manager.NetworkLog("Disconnected from connection tester.");
                Finish(-2);
                break;
            case VorlaNet::kMessageConnectionLost:
                m_Manager.NetworkError("Lost connection to connection tester.");
                Finish(-2);
                break;
            case VorlaNet::kMessageBanned:
                m_Manager.NetworkLog("The connection tester has banned this connection.");
                Finish(-2);
                break;
            default:
                // An unknown message is only logged, and the test goes on waiting for a real
                // answer.
                m_Manager.NetworkLog("Received invalid message type %d from connection tester at %s", id,
                                     sender.c_str());
                break;
        }
        // The cases break and don't return, so each received packet gets here and is handed back
        // to the peer.
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}

// Needs an open connection to the tester. The NAT type question goes through the plugin; the
// public address one is a hand-built message of the byte 253 followed by the listening port.
void ConnectionTester::RequestTest()
{
    if (m_Running == kNatTypeTest)
    {
        m_Manager.NetworkLog("Starting NAT connection test.");
        if (!m_NatTypeDetection->DetectNatType(m_Address))
        {
            m_Manager.NetworkError("Failed to ask the connection tester for the NAT type.");
        }
        return;
    }
    const int32_t port = m_Manager.GetListeningPort();
    VorlaNet::NetBitStream request;
    request.WriteByte(253);
    request.WriteInt32(port);
    if (!m_Peer->Send(request, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE, 0, m_Address, false))
    {
        m_Manager.NetworkError("Failed to send the connection test request to the tester.");
        return;
    }
    m_Manager.NetworkLog("Connection Tester requesting test on external IP and port %d", port);
}
