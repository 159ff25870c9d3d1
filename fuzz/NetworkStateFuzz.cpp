// State updates, player set-ups, hellos and connection events from arbitrary senders against the
// network manager as a server and as a client, holding views that observe a Transform, a Rigidbody,
// an Animation and a script; and the network view's stored record in the binary, byte-swapped and
// checked reads.
//
// Input: one kind byte, then its bytes.
//   0, 1: a sender byte (0 the server or first player, 1 the second player, 2 a stranger), then a
//         packet to a client's (0) or a server's (1) manager, followed by one state pass;
//   2: a mode byte (bits 0-1 as the record targets take it), then the view's stored record.
// Every packet is given back, nothing is read outside its bytes, and a hello that its reader refuses
// makes no player.
#include "Platform/Net/VorlaNetKit.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Time/TimeManager.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

const PeerAddress kSenders[3] = {
    {0x0100007Fu, 25000, 0},
    {0x0100007Fu, 40002, 0},
    {0x0100007Fu, 40999, 0},
};

class Physics final : public IPhysics
{
public:
    void* CreateCollisionMesh(Mesh&, int32_t, const Matrix4x4f&, uint32_t) override { return nullptr; }

    void* CreateCollisionMeshFromBakedData(bool, const void*, size_t) override { return nullptr; }

    void ReleaseTriangleMesh(void*) override {}

    void ReleaseConvexMesh(void*) override {}

    void SetRigidbodyState(void*, const RigidbodyState& value) override { state = value; }

    void GetRigidbodyState(const void*, RigidbodyState& value) const override { value = state; }

    RigidbodyState state;
};

// Three states; records are checked against the byte size they come with.
class Animations final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetNetworkAnimationStateCount(Animation&) override { return 3; }

    void GetNetworkAnimationState(Animation&, uint8_t* records, int32_t count, size_t byteSize) override
    {
        Require(size_t(count) * kRecordSize <= byteSize);
        std::memcpy(records, m_Records, std::min(byteSize, sizeof(m_Records)));
    }

    void SetNetworkAnimationState(Animation&, const uint8_t* records, int32_t count, size_t byteSize) override
    {
        Require(size_t(count) * kRecordSize <= byteSize);
        std::memcpy(m_Records, records, std::min(byteSize, sizeof(m_Records)));
    }

private:
    uint8_t m_Records[3 * kRecordSize] = {};
};

bool SerializeScript(NetworkView&, Vorla::Component&, StatePacker& packer, const NetworkMessageInfo&)
{
    static int32_t number = 0;
    static float value = 0.0f;
    static uint8_t bytes[8] = {};
    int32_t length = sizeof(bytes);
    packer.SerializeInt(number);
    packer.SerializeFloat(value, 0.00001f);
    packer.SerializeBytes(bytes, length);
    Require(length >= 0 && length <= int32_t(sizeof(bytes)));
    return true;
}

Physics g_Physics;
Animations g_Animations;
NetworkManager* g_Manager = nullptr;
TimeManager* g_Time = nullptr;
double g_Seconds = 0.0;

double Seconds(void*)
{
    return g_Seconds;
}

void AddView(const char* observedClass, const NetworkViewID& id, int32_t synchronization)
{
    Vorla::GameObject& gameObject = CreateGameObjectWithComponents("networked", "Transform", nullptr);
    Vorla::Component* observed = gameObject.GetTransform();
    if (std::strcmp(observedClass, "Transform") != 0)
    {
        observed = AddComponentByName(gameObject, observedClass, nullptr);
    }
    auto* view = static_cast<NetworkView*>(AddComponentByName(gameObject, "NetworkView", nullptr));
    Require(view != nullptr);
    view->SetObserved(observed);
    view->SetViewID(id);
    view->SetStateSynchronization(synchronization);
}

// The manager as a server with two players, or as a client of the first sender.
void SetRole(bool server)
{
    // A fresh game each time, so the initial-state slots do not pile up.
    g_Manager->Disconnect(0, false);
    auto& peer = static_cast<VorlaNet::CountingPeer&>(*g_Manager->GetPeer());
    peer.Startup(8, 0, VorlaNet::SocketDescriptor{}, 0);
    for (const PeerAddress& sender : kSenders)
    {
        peer.AddConnection(sender);
    }
    std::vector<NetworkPlayerRecord>& players = g_Manager->EditPlayers();
    if (server)
    {
        g_Manager->SetPeerRole(NetworkManager::kServer);
        g_Manager->SetPlayerID(0);
        for (int32_t i = 0; i < 2; ++i)
        {
            NetworkPlayerRecord record;
            record.playerIndex = i + 1;
            record.initIndex = i;
            record.address = kSenders[i];
            players.push_back(record);
        }
    }
    else
    {
        g_Manager->SetPeerRole(NetworkManager::kClient);
        g_Manager->SetPlayerID(1);
        g_Manager->SetServerAddress(kSenders[0]);
        NetworkPlayerRecord record;
        record.playerIndex = 0;
        record.address = kSenders[0];
        players.push_back(record);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    VorlaNet::SetKit(&VorlaNet::CountingKitEntries());
    g_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kTimeManagerSlot, g_Time);
    g_Time->SetClock(&Seconds, nullptr);
    g_Time->ResetTime(true);
    g_Manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kNetworkManagerSlot, g_Manager);
    static_cast<VorlaNet::CountingPeer&>(*g_Manager->GetPeer()).SetKeepSent(false);
    SetIPhysics(&g_Physics);
    SetAnimationStateNetworkProvider(&g_Animations);
    NetworkView::SetScriptSerializer(&SerializeScript);
    AddView("Transform", NetworkViewID::Scene(1, 0), NetworkView::kReliableDeltaCompressed);
    AddView("Rigidbody", NetworkViewID::Scene(2, 0), NetworkView::kReliableDeltaCompressed);
    AddView("Animation", NetworkViewID::Scene(3, 0), 2);
    AddView("MonoBehaviour", NetworkViewID::Allocated(100), NetworkView::kReliableDeltaCompressed);
    AddView("Transform", NetworkViewID::Allocated(60), NetworkView::kSyncOff);
    GenerateFuzzRecordTree<NetworkView>("NetworkView", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    const uint8_t kind = data[0];
    switch (kind)
    {
        case 0:
        case 1:
        {
            const PeerAddress& sender = kSenders[data[1] % 3];
            const std::vector<uint8_t> packet(data + 2, data + size);
            if (packet.empty())
            {
                return 0;
            }
            SetRole(kind == 1);
            auto& peer = static_cast<VorlaNet::CountingPeer&>(*g_Manager->GetPeer());
            const int32_t playersBefore = g_Manager->GetPlayerCount();
            peer.Inject(packet, sender);
            g_Manager->SetMessageQueueRunning(true);
            g_Seconds += 1.0;
            g_Manager->UpdateNetworking();
            Require(peer.PacketsOut() == 0);
            Require(peer.QueuedPackets() == 0);
            if (g_Manager->GetPeerRole() == NetworkManager::kServer && g_Manager->GetPlayerCount() > playersBefore)
            {
                NetBitStream in(packet.data(), packet.size());
                if (packet[0] == VorlaNet::kMessageTimestamp)
                {
                    in.IgnoreBytes(9);
                }
                int32_t version = 0;
                Require(NetworkMessages::ReadClientHello(in, version));
            }
            break;
        }
        case 2:
        {
            FuzzRecordStream stream(data + 2, size - 2);
            auto* view = NewFuzzRecordObject<NetworkView>(kMemBaseObject);
            ReadFuzzRecordEitherOrder(*view, data[1], FuzzRecordTree<NetworkView>(), "NetworkView", stream);
            DeleteObjectNow(view);
            break;
        }
        default:
            break;
    }
    return 0;
}
