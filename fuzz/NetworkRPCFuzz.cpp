// Script remote procedure calls with arbitrary names, modes and parameter bytes against a scene of
// scripted views, the four engine calls and the buffer's removal request (message 130), on a server
// of two players and on a client of the first sender.
//
// Input: a role byte (bit 0: server), a sender byte (0 the server or first player, 1 the second
// player, 2 a stranger), a kind byte, a mode byte, then the payload:
//   kind 0, 1: a call of the script method "Every" or "Arrays" on the scene's view: the header with
//              the mode's low three bits (bit 3: a target player taken from the next four bytes),
//              then the payload as the parameters' bits;
//   kind 2:    a call whose name is the payload up to its first zero byte, the rest its bits;
//   kind 3-6:  the engine calls (instantiate, receive batch, request batch, destroy), the payload
//              their bits;
//   kind 7:    the payload as message 130;
//   kind 8, 9: "Every" or "Arrays" with well-formed parameters whose values (and array counts, at
//              most 15) come from the payload.
// Every packet is given back and nothing is read outside it (the sanitizers); a call never makes an
// array larger than its call's data.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Net/NetFrames.h"
#include "Platform/Net/VorlaNetKit.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/NetworkTypes.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "fuzz/FuzzManagedHeap.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
// Any broken rule ends the process at once, in release builds too, so the fuzzer keeps the input
// that caused it.
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

// The input's sender byte picks one of these. The first is player 1 when the manager is a server
// and the server itself when it is a client; the last never gets a player record.
const PeerAddress kSenders[3] = {
    {0x0100007Fu, 25000, 0},
    {0x0100007Fu, 40002, 0},
    {0x0100007Fu, 40999, 0},
};

// Largest single array, in bytes, that a script call has received during the current input; it is
// reset before each one.
size_t g_LargestArrayBytes = 0;

// Measures an array by its payload, so 5 elements of 12 bytes count as 60. A null array leaves the
// maximum alone.
template <class T>
void Note(Managed::ArrayOf<T>* array)
{
    if (array != nullptr)
    {
        g_LargestArrayBytes = std::max(g_LargestArrayBytes, size_t(array->Length()) * sizeof(T));
    }
}

// Every parameter type a call carries, and their arrays.
class Receiver : public VorlaEngine::MonoBehaviour
{
public:
    // The body is empty because the work under test is over by then: decoding each argument from
    // the packet and passing it on.
    void Every(bool, int32_t, float, Managed::String*, VorlaEngine::NetworkPlayer, VorlaEngine::NetworkViewID,
               VorlaEngine::Vector3, VorlaEngine::Quaternion, VorlaEngine::NetworkMessageInfo)
    {
    }

    // The order of element types has to match the size table in WriteWellFormed, or the
    // well-formed calls would no longer decode as intended.
    void Arrays(Managed::ArrayOf<bool>* flags, Managed::ArrayOf<uint8_t>* bytes, Managed::ArrayOf<int32_t>* numbers,
                Managed::ArrayOf<float>* values, Managed::ArrayOf<VorlaEngine::NetworkPlayer>* players,
                Managed::ArrayOf<VorlaEngine::NetworkViewID>* views, Managed::ArrayOf<VorlaEngine::Vector3>* points,
                Managed::ArrayOf<VorlaEngine::Quaternion>* rotations)
    {
        Note(flags);
        Note(bytes);
        Note(numbers);
        Note(values);
        Note(players);
        Note(views);
        Note(points);
        Note(rotations);
    }

    void OnNetworkInstantiate(VorlaEngine::NetworkMessageInfo) {}
};

// Registration runs during static initialization, before the fuzzer's setup uses the class. Each
// RPC attribute applies to the method named just before it, so OnNetworkInstantiate is registered
// without one.
Managed::Class* const s_Receiver = Managed::ClassBuilder<Receiver>("Assembly-CSharp.dll", "Game", "FuzzReceiver")
                                       .Parent<VorlaEngine::MonoBehaviour>()
                                       .Method<&Receiver::Every>("Every")
                                       .Attribute<VorlaEngine::RPC>()
                                       .Method<&Receiver::Arrays>("Arrays")
                                       .Attribute<VorlaEngine::RPC>()
                                       .Method<&Receiver::OnNetworkInstantiate>("OnNetworkInstantiate")
                                       .Register();

NetworkManager* g_Manager = nullptr;
// Stands in for the real clock: it moves only when an input is run, so timing does not depend on
// the speed of the machine.
double g_Seconds = 0.0;
// Kept so that the cleanup after each input can tell the prefab from its clones.
Vorla::GameObject* g_Prefab = nullptr;

double Seconds(void*)
{
    return g_Seconds;
}

// Builds an object with a transform, a network view and the receiver script, so a call addressed
// to the view's id has a script method to land on. Setup stops at once if either component cannot
// be added.
Vorla::GameObject& ScriptedView(const char* name, const NetworkViewID& id)
{
    Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    auto* view = static_cast<NetworkView*>(AddComponentByName(gameObject, "NetworkView", nullptr));
    Require(view != nullptr);
    view->SetViewID(id);
    EngineString error;
    Require(AddComponentWithRequirements(gameObject, ::MonoBehaviour::kClassID,
                                         reinterpret_cast<ScriptingClassPtr>(s_Receiver), error) != nullptr);
    return gameObject;
}

void SetRole(bool server)
{
    // The previous input's session is closed before a new one is built, because the player records
    // below are appended and not replaced.
    g_Manager->Disconnect(0, false);
    auto& peer = static_cast<VorlaNet::CountingPeer&>(*g_Manager->GetPeer());
    peer.Startup(8, 0, VorlaNet::SocketDescriptor{}, 0);
    for (const PeerAddress& sender : kSenders)
    {
        // All three addresses are connected, the stranger too, so its packets test the case of a
        // live connection without a player.
        peer.AddConnection(sender);
    }
    std::vector<NetworkPlayerRecord>& players = g_Manager->EditPlayers();
    NetworkViewIDAllocator& allocator = g_Manager->GetViewIDAllocator();
    if (server)
    {
        g_Manager->SetPeerRole(NetworkManager::kServer);
        g_Manager->SetPlayerID(0);
        allocator.Reset(50, 100, 0, 0);
        for (int32_t i = 0; i < 2; ++i)
        {
            NetworkPlayerRecord record;
            // Player 0 is the server itself, so the two remote players get indexes 1 and 2, while
            // initIndex counts from 0.
            record.playerIndex = i + 1;
            record.initIndex = i;
            record.address = kSenders[i];
            players.push_back(record);
            // Two batches for each player, handed out in the order 1, 1, 2, 2, so every run starts
            // with the same owners.
            allocator.AllocateBatch(i + 1);
            allocator.AllocateBatch(i + 1);
        }
    }
    else
    {
        g_Manager->SetPeerRole(NetworkManager::kClient);
        g_Manager->SetPlayerID(1);
        g_Manager->SetServerAddress(kSenders[0]);
        allocator.Reset(50, 100, 0, 1);
        allocator.AddOwnBatch(2);
        NetworkPlayerRecord record;
        // A client's list starts with the server alone; a packet from either of the other
        // addresses has no matching record.
        record.playerIndex = 0;
        record.address = kSenders[0];
        players.push_back(record);
    }
}

// Well-formed parameters of "Every" or "Arrays" from the payload's bytes.
void WriteWellFormed(bool arrays, const uint8_t* data, size_t size, NetBitStream& out)
{
    size_t at = 0;
    // Yields 0 once the payload is used up, so a short or empty payload still produces a complete
    // parameter list.
    const auto next = [&]() -> uint8_t
    {
        return at < size ? data[at++] : 0;
    };
    StatePacker packer(out, false);
    if (!arrays)
    {
        // The parameters go out in the order in which Every declares them; moving one would shift
        // all that follow.
        bool flag = (next() & 1) != 0;
        packer.SerializeBool(flag);
        int32_t number = int32_t(next()) << 8 | next();
        packer.SerializeInt(number);
        float value = float(next()) / 7.0f;
        packer.SerializeFloat(value, 0.0f);
        // The length is 0 to 31 and the letters stay within a to z: a byte of 33 gives one letter,
        // and a following 27 makes it b.
        const size_t length = next() % 32;
        std::string text;
        for (size_t i = 0; i < length; ++i)
        {
            text.push_back(char('a' + next() % 26));
        }
        out.WriteString(text);
        // Subtracting one makes the range -1 to 254, so a negative player number is covered as
        // well.
        int32_t player = int32_t(next()) - 1;
        packer.SerializeInt(player);
        NetworkViewID view = NetworkViewID::Allocated(next());
        packer.SerializeViewID(view);
        Vector3f point(next(), next(), next());
        packer.SerializeVector3(point, 0.0f);
        // The identity rotation is fixed, so no payload bytes are spent on it.
        Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
        packer.SerializeQuaternion(rotation, 0.0f);
        return;
    }
    // Bytes per element for the eight arrays of Arrays, in parameter order.
    const int32_t sizes[] = {1, 1, 4, 4, 4, 12, 12, 16};
    for (int32_t elementSize : sizes)
    {
        // The count is cut to 0 to 15: a byte of 35 gives 3, and with 12-byte elements 36 bytes
        // follow. The largest array is 15 times 16, or 240 bytes.
        int32_t count = next() % 16;
        packer.SerializeInt(count);
        for (int32_t i = 0; i < count * elementSize; ++i)
        {
            out.WriteByte(next());
        }
    }
}

void InjectCall(const PeerAddress& sender, const char* name, const NetBitStream& bits)
{
    NetBitStream packet;
    const uint64_t timestamp = 1000;
    // The writer can refuse a call, for instance over a name taken from raw input. Then nothing is
    // queued and the update simply runs without a packet.
    if (!VorlaNet::Frames::WriteRpc(packet, name, bits, &timestamp))
    {
        return;
    }
    // Goes in through the peer's queue as if it came from the sender, so the call takes the
    // manager's normal receive path.
    static_cast<VorlaNet::CountingPeer&>(*g_Manager->GetPeer())
        .Inject(std::vector<uint8_t>(packet.Bytes().begin(), packet.Bytes().end()), sender);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    VorlaNet::SetKit(&VorlaNet::CountingKitEntries());
    RunInitCallbacks();
    StartEngineClasses();
    SetConsoleHook([](int, const char*, va_list) { return true; });
    const char* domainArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return 1;
    }
    // Static, so the scripting manager outlives this function and stays valid for all later
    // inputs.
    static ScriptingManager manager(GetEngineClassRegistryView());
    manager.GetCommonClasses().Init();
    manager.RebuildClassIDToScriptingClass();
    InstallScriptingBridgeHooks();

    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kTimeManagerSlot, time);
    // The clock is replaced before the reset, so time starts from the controlled value and not
    // from the system's.
    time->SetClock(&Seconds, nullptr);
    time->ResetTime(true);
    SetDelayedCallManager(
        static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemBaseObject)));
    g_Manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kNetworkManagerSlot, g_Manager);
    static_cast<VorlaNet::CountingPeer&>(*g_Manager->GetPeer()).SetKeepSent(false);

    // These two ids are the ones the script calls address; change them here and in the header code
    // of the target together.
    ScriptedView("scene view", NetworkViewID::Scene(1, 0));
    ScriptedView("allocated view", NetworkViewID::Allocated(120));
    // The prefab the instantiation calls name: its views' ids are handed out on each clone.
    g_Prefab = &ScriptedView("prefab", NetworkViewID());
    // An instantiate call has to name this key to find the prefab, so the corpus needs these four
    // values to get as far as cloning.
    const GUID asset{{1, 2, 3, 4}};
    g_Manager->SetAssetToPrefab(
        {NetworkManager::AssetToPrefabEntry{asset, PPtr<Vorla::GameObject>(g_Prefab->GetInstanceID())}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Role, sender, kind and mode are read without further checks, so four bytes are the minimum;
    // the payload may be empty.
    if (size < 4)
    {
        return 0;
    }
    const bool server = (data[0] & 1) != 0;
    // The remainder maps every byte to a sender: 5 picks the stranger, as 2 does.
    const PeerAddress& sender = kSenders[data[1] % 3];
    const uint8_t kind = data[2];
    const uint8_t mode = data[3];
    const uint8_t* payload = data + 4;
    size_t payloadSize = size - 4;
    // The session is rebuilt for each input, so players and view id batches from the last one do
    // not carry over. The scene and the clock do.
    SetRole(server);
    g_LargestArrayBytes = 0;

    static const char* const kEngineCalls[4] = {
        NetworkMessages::kRPCNetworkInstantiate, NetworkMessages::kRPCReceiveViewIDBatch,
        NetworkMessages::kRPCRequestViewIDBatch, NetworkMessages::kRPCNetworkDestroy};
    NetBitStream bits;
    switch (kind)
    {
        case 0:
        case 1:
        case 8:
        case 9:
        {
            NetworkMessages::ScriptRPCHeader header;
            // Bit 4 of the mode picks the view. With mode 0x1B the call goes to the allocated
            // view, the header's mode is 3, and bit 3 asks for a target.
            header.view = (mode & 0x10) != 0 ? NetworkViewID::Allocated(120) : NetworkViewID::Scene(1, 0);
            header.mode = mode & 7;
            // A target needs both low bits, bit 3 and four payload bytes. If any of these is
            // lacking, the bytes stay part of the parameters.
            if ((mode & 3) == 3 && (mode & 8) != 0 && payloadSize >= 4)
            {
                header.hasTarget = true;
                // Copied because the payload may be unaligned for a wider read; the four bytes are
                // then removed from the parameters.
                std::memcpy(&header.target, payload, 4);
                payload += 4;
                payloadSize -= 4;
            }
            // Leaves before the update when the header cannot be written, since there is no call
            // to deliver.
            if (!NetworkMessages::WriteScriptRPCHeader(bits, header))
            {
                return 0;
            }
            const bool arrays = kind == 1 || kind == 9;
            if (kind >= 8)
            {
                WriteWellFormed(arrays, payload, payloadSize, bits);
            }
            else
            {
                bits.WriteBytes(payload, payloadSize);
            }
            InjectCall(sender, arrays ? "Arrays" : "Every", bits);
            break;
        }
        case 2:
        {
            // For a payload of a, b, zero and three more bytes, the name is "ab" and the last
            // three are its bits. Without a zero the whole payload is the name and no bits follow.
            const void* end = std::memchr(payload, 0, payloadSize);
            const size_t nameLength = end != nullptr ? size_t(static_cast<const uint8_t*>(end) - payload) : payloadSize;
            const std::string name(reinterpret_cast<const char*>(payload), nameLength);
            const size_t rest = nameLength < payloadSize ? nameLength + 1 : payloadSize;
            bits.WriteBytes(payload + rest, payloadSize - rest);
            InjectCall(sender, name.c_str(), bits);
            break;
        }
        case 3:
        case 4:
        case 5:
        case 6:
            bits.WriteBytes(payload, payloadSize);
            // Kinds 3 to 6 map to indexes 0 to 3, so the table's order is part of the input
            // format.
            InjectCall(sender, kEngineCalls[kind - 3], bits);
            break;
        case 7:
        {
            // The message goes in directly, without an RPC frame, so its id byte must come first.
            // Nothing is written to bits here.
            std::vector<uint8_t> packet{NetworkMessages::kRemoveRPCs};
            packet.insert(packet.end(), payload, payload + payloadSize);
            static_cast<VorlaNet::CountingPeer&>(*g_Manager->GetPeer()).Inject(packet, sender);
            break;
        }
        default:
            return 0;
    }
    auto& peer = static_cast<VorlaNet::CountingPeer&>(*g_Manager->GetPeer());
    g_Manager->SetMessageQueueRunning(true);
    // Moved forward before the update, so the manager sees a full second pass between inputs.
    g_Seconds += 1.0;
    g_Manager->UpdateNetworking();
    // Whatever the call did, the packet must be returned and nothing may stay queued for the next
    // input.
    Require(peer.PacketsOut() == 0);
    Require(peer.QueuedPackets() == 0);
    // The size of the input alone would be too strict: a count of 15 near its end makes the writer
    // add up to 240 bytes of zeros, so the bytes actually sent count too. When bits is empty, the
    // input's size is the limit.
    Require(g_LargestArrayBytes <= std::max<size_t>(bits.GetNumberOfBytesUsed(), size));
    // Objects the instantiation calls made go, so the scene stays the same size.
    for (NetworkView* view : std::vector<NetworkView*>(g_Manager->GetAllViews()))
    {
        // The loop walks a copy of the view list, because destroying an object can change the
        // manager's own list during the walk.
        Vorla::GameObject* gameObject = view->GetGameObjectPtr();
        // Clones are recognized by the suffix in their name. The prefab is also ruled out by
        // pointer, since later instantiate calls still need it.
        if (gameObject != nullptr && gameObject != g_Prefab && std::strstr(gameObject->GetName(), "(Clone)") != nullptr)
        {
            DestroyGameObject(*gameObject);
        }
    }
    CollectManagedGarbageEvery(64);
    return 0;
}
