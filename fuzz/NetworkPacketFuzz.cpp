// Arbitrary packets through the network manager's dispatcher on a client and on a server, the
// engine's view-id and message readers, the kit's own frames (greeting, RPC framing, string coding,
// time stamps) and the manager's stored fields in the binary, byte-swapped and checked reads.
//
// Input: one kind byte, then its bytes.
//   0, 1: a packet from a remote system to a client's or a server's manager;
//   2: a stream for every engine reader in turn;
//   3: a stream for every kit frame reader in turn, and an RPC packet to the peer's dispatcher;
//   4: a mode byte (bits 0-1 as the record targets take it), then the manager's stored record.
// Every packet is given back, nothing is read outside its bytes, and a read map is sorted.
#include "Platform/Net/NetFrames.h"
#include "Platform/Net/VorlaNetKit.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "fuzz/FuzzRecordStream.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using VorlaNet::NetBitStream;

namespace
{
// Aborting, unlike assert, keeps the check in builds that define NDEBUG, and the fuzzer records
// the abort as a crash with its input.
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

// What the later handlers do first: read their message from the manager's stream.
void ReadAgain(NetworkManager& manager, VorlaNet::Packet& packet, uint8_t id)
{
    using namespace NetworkMessages;
    NetBitStream& in = manager.GetBitStream();
    // The stream must span exactly the packet that was dispatched; a shorter or longer one would
    // make the reads below prove nothing about this packet.
    Require(in.GetNumberOfBytesUsed() == packet.length);
    // State updates are left at the start of the packet because their header reader takes the time
    // stamp itself.
    if (packet.length > 0 && packet.data[0] == VorlaNet::kMessageTimestamp && id != kStateUpdate && id != kInitialState)
    {
        // One lead byte and an eight-byte stamp make nine, so the readers below start at the
        // message's own id byte.
        in.IgnoreBytes(9);
    }
    switch (id)
    {
        case kStateUpdate:
        case kInitialState:
        {
            StateUpdateHeader header;
            // A failed read aborts, so a malformed header has to be turned away before the
            // dispatcher calls a handler.
            Require(ReadStateUpdateHeader(in, header));
            break;
        }
        case kPlayerSetup:
        {
            PlayerSetup setup;
            Require(ReadPlayerSetup(in, setup));
            break;
        }
        case kRelayedMessage:
        {
            Relay relay;
            Require(ReadRelay(in, relay));
            // The id is thrown away; the call is made for what it reads of an inner message that
            // may be short.
            PacketMessageID(relay.message.data(), uint32_t(relay.message.size()));
            break;
        }
        default:
            break;
    }
}

void ReadEverything(const uint8_t* data, size_t size)
{
    using namespace NetworkMessages;
    // Each reader gets a new stream from the first byte, so where one stops has no effect on the
    // next.
    const auto fresh = [&]
    {
        return NetBitStream(data, size);
    };
    {
        NetBitStream in = fresh();
        NetworkViewID view;
        // The loop ends only when a read fails, so every successful read has to consume bits.
        while (view.Read(in))
        {
        }
        // Checked after the failing read, which must not leave the offset beyond the last bit.
        Require(in.GetReadOffset() <= in.GetNumberOfBitsUsed());
    }
    {
        NetBitStream in = fresh();
        StateUpdateHeader header;
        ReadStateUpdateHeader(in, header);
    }
    {
        NetBitStream in = fresh();
        PlayerSetup setup;
        if (ReadPlayerSetup(in, setup))
        {
            // A batch takes at least 32 bits, so 12 bytes can yield at most 3. A large count in a
            // short message must therefore fail instead of growing the vector.
            Require(setup.batches.size() * 32 <= size * 8);
        }
    }
    {
        NetBitStream in = fresh();
        RemoveRPCs remove;
        ReadRemoveRPCs(in, remove);
    }
    {
        NetBitStream in = fresh();
        int32_t version = 0;
        ReadClientHello(in, version);
    }
    {
        NetBitStream in = fresh();
        ClientHelloViaProxy hello;
        if (ReadClientHelloViaProxy(in, hello))
        {
            Require(hello.password.size() <= size);
        }
    }
    {
        NetBitStream in = fresh();
        Relay relay;
        ReadRelay(in, relay);
        // The relay reader has moved the offset; without the rewind the state request would be
        // read from the leftovers.
        in.ResetReadPointer();
        std::vector<uint8_t> inner;
        if (ReadRelayStateRequest(in, inner))
        {
            // The wrapper takes some bytes of its own, so the inner message is strictly shorter
            // than the input, and an empty one must be refused.
            Require(!inner.empty() && inner.size() < size);
        }
    }
    {
        NetBitStream in = fresh();
        RelaySetupReply reply;
        ReadRelaySetupReply(in, reply);
    }
    {
        NetBitStream in = fresh();
        ScriptRPCHeader header;
        ReadScriptRPCHeader(in, header);
    }
    {
        NetBitStream in = fresh();
        Instantiate instantiate;
        if (ReadInstantiate(in, instantiate))
        {
            // Each view id takes at least 16 bits: 4 bytes of input can hold no more than 2 views.
            Require(instantiate.views.size() * 16 <= size * 8);
        }
    }
    {
        NetBitStream in = fresh();
        NetworkViewID view;
        uint32_t batch = 0;
        ReadNetworkDestroy(in, view);
        // There is no rewind here, so the batch is read from wherever the destroy reader stopped.
        ReadReceiveViewIDBatch(in, batch);
    }
    // Both functions must cope with a size of 0, which arrives here when the input is the kind
    // byte alone.
    PacketMessageID(data, uint32_t(size));
    RelayedMessageID(data, uint32_t(size));
}

void RecordCall(const VorlaNet::RpcParameters& parameters, void*)
{
    // Rounding up to whole bytes turns 13 bits into 16. A count close to the top of an unsigned
    // type would wrap when 7 is added and fail the check.
    Require(parameters.numberOfBitsOfData <= (parameters.numberOfBitsOfData + 7) / 8 * 8);
}

void ReadFrames(VorlaNet::CountingPeer& peer, const uint8_t* data, size_t size)
{
    using namespace VorlaNet::Frames;
    {
        NetBitStream in(data, size);
        Hello hello;
        if (ReadHello(in, hello))
        {
            Require(hello.password.size() <= size);
            // The outcome is ignored; the comparison is run against a two-byte password to
            // exercise received lengths that are shorter, equal or longer.
            SamePassword({'p', 'w'}, hello.password.data(), hello.password.size());
        }
    }
    {
        NetBitStream in(data, size);
        Accept accept;
        Ready ready;
        uint8_t reason = 0;
        ReadAccept(in, accept);
        in.ResetReadPointer();
        ReadReady(in, ready);
        in.ResetReadPointer();
        ReadRefuse(in, reason);
    }
    {
        NetBitStream in(data, size);
        // ReadString is given no length, so the buffer must have the full size the reader counts
        // on.
        std::vector<char> buffer(NetBitStream::kStringBufferSize);
        while (in.ReadString(buffer.data()))
        {
        }
    }
    {
        // The stamp is changed in place and a fuzz target must not write to its input, so a copy
        // of exactly the same size is used.
        std::vector<uint8_t> copy(data, data + size);
        // The shift follows the input's size: 200 bytes give -800 and 1500 give 500, so both
        // directions occur.
        MoveTimestamp(copy.data(), copy.size(), int64_t(size) - 1000);
    }
    {
        RpcCall call;
        if (ReadRpc(data, uint32_t(size), call))
        {
            // The stored bytes must cover the bit count: 13 bits need 2 bytes.
            Require(call.bits.size() * 8 >= call.bitCount);
        }
        // The dispatcher gets the packet even when ReadRpc refused it, so it has to reject bad
        // frames on its own.
        peer.HandleRpcPacket(data, uint32_t(size), VorlaNet::PeerAddress{0x0100007Fu, 1, 0});
    }
}

// Both managers live for the whole process and are not rebuilt between inputs, so state left by
// one packet is there for the next.
NetworkManager* g_Client = nullptr;
NetworkManager* g_Server = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    // The casts to CountingPeer further down hold only if the managers' peers come from this kit,
    // so it is installed before either manager is created.
    VorlaNet::SetKit(&VorlaNet::CountingKitEntries());
    GenerateFuzzRecordTree<NetworkManager>("NetworkManager", kMemBaseObject);
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    for (auto& handler : hooks.handlers)
    {
        // Every hook gets the same function, so any message passed to a hook is parsed a second
        // time from the manager's stream.
        handler = &ReadAgain;
    }
    g_Client = NewFuzzRecordObject<NetworkManager>(kMemBaseObject);
    g_Client->SetPeerRole(NetworkManager::kClient);
    g_Server = NewFuzzRecordObject<NetworkManager>(kMemBaseObject);
    g_Server->SetPeerRole(NetworkManager::kServer);
    for (NetworkManager* manager : {g_Client, g_Server})
    {
        // With this name registered, a well-formed instantiate call gets past the name lookup and
        // reaches RecordCall.
        manager->GetPeer()->RegisterRpc("__RPCNetworkInstantiate", &RecordCall, nullptr);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t kind = data[0];
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    switch (kind)
    {
        case 0:
        case 1:
        {
            // Packets of no bytes are not injected; the smallest one has its id byte.
            if (restSize == 0)
            {
                return 0;
            }
            NetworkManager& manager = kind == 0 ? *g_Client : *g_Server;
            auto& peer = static_cast<VorlaNet::CountingPeer&>(*manager.GetPeer());
            peer.Inject(std::vector<uint8_t>(rest, rest + restSize), VorlaNet::PeerAddress{0x0100007Fu, 40000, 0});
            // The managers outlive each input, so the queue is switched on again instead of
            // relying on what the last packet left.
            manager.SetMessageQueueRunning(true);
            manager.UpdateNetworking();
            // One update must both drain the queue and return each packet it took, on the paths
            // that reject a packet too.
            Require(peer.PacketsOut() == 0);
            Require(peer.QueuedPackets() == 0);
            break;
        }
        case 2:
            ReadEverything(rest, restSize);
            break;
        case 3:
            ReadFrames(static_cast<VorlaNet::CountingPeer&>(*g_Server->GetPeer()), rest, restSize);
            break;
        case 4:
        {
            if (restSize == 0)
            {
                return 0;
            }
            // The first byte is the mode, so the record starts one later and may be empty.
            FuzzRecordStream stream(rest + 1, restSize - 1);
            // A new manager for each record keeps a half-read one from affecting the next input;
            // it is deleted at the end of the case.
            auto* manager = NewFuzzRecordObject<NetworkManager>(kMemBaseObject);
            ReadFuzzRecordEitherOrder(*manager, rest[0], FuzzRecordTree<NetworkManager>(), "NetworkManager", stream);
            manager->AfterLoad(0);
            const auto& entries = manager->GetAssetToPrefab();
            // Keys are compared element by element, so {1, 9} comes before {2, 0}. Equal
            // neighbours also pass, so this proves order but not uniqueness.
            Require(std::is_sorted(entries.begin(), entries.end(),
                                   [](const auto& a, const auto& b)
                                   {
                                       return std::lexicographical_compare(
                                           std::begin(a.first.data), std::end(a.first.data), std::begin(b.first.data),
                                           std::end(b.first.data));
                                   }));
            DeleteObjectNow(manager);
            break;
        }
        default:
            break;
    }
    return 0;
}
