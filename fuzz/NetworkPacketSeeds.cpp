// Writes a starting corpus for NetworkPacketFuzz: one packet of each kind from the protocol's and
// the kit's writers, behind the kind bytes the target takes.
//
// Usage: NetworkPacketSeeds DIRECTORY
#include "Platform/Net/NetFrames.h"
#include "Platform/Net/VorlaNetKit.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "fuzz/FuzzRecordStream.h"

#include <cstdio>
#include <string>
#include <vector>

using VorlaNet::NetBitStream;

namespace
{
std::string g_Folder;
int g_Written = 0;

// The kind byte goes first because the target switches on it and strips it. A file that cannot be
// opened is skipped and not counted.
void Put(const std::string& name, uint8_t kind, const std::vector<uint8_t>& bytes)
{
    const std::string path = g_Folder + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fputc(kind, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        ++g_Written;
    }
}

std::vector<uint8_t> Bytes(const NetBitStream& stream)
{
    return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: NetworkPacketSeeds DIRECTORY\n");
        return 2;
    }
    g_Folder = argv[1];
    StartFuzzRecordEngine();
    // Installed before the NetworkManager below is created, as in the fuzz target.
    VorlaNet::SetKit(&VorlaNet::CountingKitEntries());
    using namespace NetworkMessages;
    const VorlaNet::PeerAddress address{0x0100007Fu, 25000, 0};

    // Each entry is a file name suffix and a whole packet starting with its id byte; the loop
    // further down writes them all out.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> messages;
    for (uint8_t id : {kStateUpdate, kInitialState})
    {
        NetBitStream s;
        WriteStateUpdateHeader(s, StateUpdateHeader{1234, id, NetworkViewID::Scene(3, 1)});
        // A float after the header gives the update a body, so the seed does not end where the
        // header does.
        s.WriteFloat(1.0f);
        messages.emplace_back(std::to_string(id), Bytes(s));
    }
    NetBitStream setup;
    // Two batches make 64 bits of batch data, a valid case for the target's limit of one batch per
    // 32 bits.
    WritePlayerSetup(setup, PlayerSetup{0, 1, 50, {0, 1}});
    messages.emplace_back("129", Bytes(setup));
    NetBitStream remove;
    WriteRemoveRPCs(remove, RemoveRPCs{-1, NetworkViewID::Allocated(7), ~0u});
    messages.emplace_back("130", Bytes(remove));
    NetBitStream hello;
    WriteClientHello(hello);
    messages.emplace_back("131", Bytes(hello));
    NetBitStream proxied;
    WriteClientHelloViaProxy(proxied, ClientHelloViaProxy{address, true, "pw", false});
    messages.emplace_back("132", Bytes(proxied));
    NetBitStream relayState;
    {
        NetBitStream state;
        WriteStateUpdateHeader(state, StateUpdateHeader{5, kStateUpdate, NetworkViewID::Allocated(9)});
        // The stream is declared outside this block because it is listed after it, while the state
        // it wraps exists only here.
        WriteRelayStateRequest(relayState, state);
        NetBitStream request;
        WriteRelay(request, kRelayRequest, address, state);
        messages.emplace_back("134", Bytes(request));
        NetBitStream relayed;
        // The relayed payload is the hello written above, so the handler's look at the inner id
        // meets a real message.
        WriteRelay(relayed, kRelayedMessage, address, hello);
        messages.emplace_back("135", Bytes(relayed));
    }
    messages.emplace_back("133", Bytes(relayState));
    NetBitStream setupReply;
    WriteRelaySetupReply(setupReply, RelaySetupReply{1, 10746});
    messages.emplace_back("136", Bytes(setupReply));
    // One lead byte and eight more come before the 14, so skipping nine bytes lands on the id. The
    // next seed ends after three bytes, inside that prefix.
    messages.emplace_back("stamped-14", std::vector<uint8_t>{27, 0, 0, 0, 0, 0, 0, 0, 9, 14});
    messages.emplace_back("short-27", std::vector<uint8_t>{27, 0, 0});
    for (uint8_t id : {1, 14, 17, 19, 20, 28, 69, 73, 74})
    {
        messages.emplace_back("kit-" + std::to_string(id), std::vector<uint8_t>{id, 0});
    }
    NetBitStream call;
    {
        NetBitStream parameters;
        Instantiate instantiate;
        instantiate.views = {NetworkViewID::Allocated(1)};
        WriteInstantiate(parameters, instantiate);
        const uint64_t stamp = 77;
        // The stream is kept outside the block because the same call is written again as a frame
        // seed.
        VorlaNet::Frames::WriteRpc(call, kRPCNetworkInstantiate, parameters, &stamp);
        messages.emplace_back("11", Bytes(call));
    }
    for (const auto& [name, bytes] : messages)
    {
        // The same bytes go in under three kinds, so each message starts on the client, the server
        // and the bare readers.
        Put("client-" + name, 0, bytes);
        Put("server-" + name, 1, bytes);
        Put("readers-" + name, 2, bytes);
    }

    NetBitStream helloFrame;
    VorlaNet::Frames::WriteHello(helloFrame, VorlaNet::Frames::Hello{1, 2, {'p', 'w'}});
    Put("frame-hello", 3, Bytes(helloFrame));
    NetBitStream acceptFrame;
    VorlaNet::Frames::WriteAccept(acceptFrame, VorlaNet::Frames::Accept{1, 2, 3});
    Put("frame-accept", 3, Bytes(acceptFrame));
    Put("frame-refuse", 3, std::vector<uint8_t>{23});
    Put("frame-rpc", 3, Bytes(call));
    NetBitStream text;
    text.WriteString("__RPCNetworkDestroy");
    Put("frame-string", 3, Bytes(text));

    auto* manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
    NetworkManager::AssetToPrefabEntry entry;
    // The entries are passed with key 9 before key 1, so the map is not handed over in the order
    // the target checks for.
    entry.first.data[0] = 9;
    entry.second.SetInstanceID(3);
    NetworkManager::AssetToPrefabEntry first;
    first.first.data[0] = 1;
    first.second.SetInstanceID(4);
    manager->SetAssetToPrefab({entry, first});
    std::vector<uint8_t> record = WrittenFuzzRecord(*manager);
    for (uint8_t mode : {uint8_t(0), uint8_t(2)})
    {
        // The target takes the mode byte off before the record, so it sits between the kind byte
        // and the data. Both files carry the same record.
        std::vector<uint8_t> bytes = {mode};
        bytes.insert(bytes.end(), record.begin(), record.end());
        Put("record-" + std::to_string(mode), 4, bytes);
    }
    DeleteObjectNow(manager);
    // When every file opens, the total is 73: 22 messages three times each, 5 frames and 2
    // records.
    std::printf("NetworkPacketSeeds: %d inputs\n", g_Written);
    return 0;
}
