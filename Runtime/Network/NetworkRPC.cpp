// Remote procedure calls: receiving a script call, forwarding and buffering it on a server, the
// buffer's removal requests, running it on the view's game object (through the scripting part's
// hook) and sending one.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"

#include <algorithm>
#include <set>
#include <string>

using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
// Every script RPC name seen so far: a manager made later registers them with its own peer.
std::set<std::string>& ScriptRPCNames()
{
    // Being local to the function, the set is built on the first call, so a name can be registered
    // from another file's static initialiser whatever the order of initialisation.
    static std::set<std::string> names;
    return names;
}

// `context` is the manager that RegisterWithPeer handed to the peer, so the peer must not deliver
// calls once that manager is gone.
void ScriptRPCHandler(const VorlaNet::RpcParameters& call, void* context)
{
    static_cast<NetworkManager*>(context)->ReceiveScriptRPC(call);
}

// Without a peer nothing happens and the name is not lost: it is already in ScriptRPCNames, from
// which RegisterKnownScriptRPCs can register it once a peer exists.
void RegisterWithPeer(NetworkManager& manager, const std::string& name)
{
    if (VorlaNet::NetPeer* peer = manager.GetPeer())
    {
        peer->RegisterRpc(name.c_str(), &ScriptRPCHandler, &manager);
    }
}

void RemoveRPCsHandler(NetworkManager& manager, VorlaNet::Packet&, uint8_t)
{
    manager.HandleRemoveRPCs();
}

const bool g_RPCHandlersInstalled = []
{
    NetworkManager::GetHooks().handlers[NetworkManager::kRemoveRPCsSlot] = &RemoveRPCsHandler;
    return true;
}();

// The low two bits choose the receivers and the bit of value 4 adds buffering, so modes combine: 6
// is 4 + 2, which goes to the others (6 & 3 = 2) and into the buffer.
bool ModeGoesToOthers(uint8_t mode)
{
    const uint8_t target = mode & 3u;
    return target == 1 || target == 2;
}

bool ModeIsBuffered(uint8_t mode)
{
    return (mode & 4u) != 0;
}

// The stream's bits from the read position on, appended to `out`.
void AppendUnreadBits(NetBitStream& out, NetBitStream& in)
{
    // The tail is copied bit by bit so that the length stays exact: 19 unread bits become two
    // bytes and three single bits. Padding to a whole byte would hand the reader bits that were
    // never written. `in` is left at its end.
    uint8_t byte = 0;
    while (in.GetNumberOfUnreadBits() >= 8 && in.ReadByte(byte))
    {
        out.WriteByte(byte);
    }
    bool bit = false;
    while (in.GetNumberOfUnreadBits() > 0 && in.ReadBit(bit))
    {
        out.WriteBit(bit);
    }
}
} // namespace

// A null name and a name seen before both stop here, as insert reports false for a duplicate. A
// new name is kept even while no manager exists.
void NetworkManager::RegisterScriptRPC(const char* name)
{
    if (name == nullptr || !ScriptRPCNames().insert(name).second)
    {
        return;
    }
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        RegisterWithPeer(*manager, name);
    }
}

void NetworkManager::RegisterKnownScriptRPCs()
{
    for (const std::string& name : ScriptRPCNames())
    {
        RegisterWithPeer(*this, name);
    }
}

// A targeted call is forwarded first, as that needs no view on this side. After that the order is
// view, group, relay, local run, so a call whose view is unknown or whose group is disabled for
// the sender is neither forwarded, buffered nor run.
void NetworkManager::ReceiveScriptRPC(const VorlaNet::RpcParameters& call)
{
    const char* name = call.functionName != nullptr ? call.functionName : "";
    NetBitStream stream = NetworkMessages::CallParameters(call);
    NetworkMessages::ScriptRPCHeader header;
    if (!NetworkMessages::ReadScriptRPCHeader(stream, header))
    {
        NetworkError("Received RPC '%s' whose header could not be read", name);
        return;
    }
    NetworkLogFull("Received RPC '%s'- mode %d - sender %s", name, int32_t(header.mode),
                   call.sender.ToString().c_str());

    if ((header.mode & 3u) == 3u && header.hasTarget)
    {
        NetworkLogFull("Relay RPC to specifc target - player ID %s", std::to_string(header.target).c_str());
        // The flag asks for forwarding, so it is cleared; otherwise the receiving player would
        // take this branch again. A call with mode 3, flag true and target 2 reaches player 2 with
        // mode 3, flag false and the same arguments.
        NetworkMessages::ScriptRPCHeader forwarded = header;
        forwarded.hasTarget = false;
        NetBitStream relayed;
        if (!NetworkMessages::WriteScriptRPCHeader(relayed, forwarded))
        {
            NetworkError("Couldn't relay RPC call '%s'", name);
            return;
        }
        // Reading the header left `stream` at the first argument, so just the arguments are added
        // behind the new header.
        AppendUnreadBits(relayed, stream);
        SendRPCToPlayer(name, relayed, header.target);
        return;
    }

    NetworkView* view = FindNetworkView(header.view);
    if (view == nullptr)
    {
        NetworkError("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                     header.view.ToString().c_str());
        return;
    }
    const uint32_t group = uint32_t(view->GetGroup());
    if (!IsReceiveGroupEnabled(call.sender, int32_t(group)))
    {
        NetworkLog("RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }

    // Everything after the header, for forwarding and the buffer.
    const uint32_t parametersStart = stream.GetReadOffset();
    // This second stream starts at the call's first bit and so includes the header: receivers
    // parse the header again, and a buffered copy has to be a complete call when it is replayed.
    NetBitStream whole = NetworkMessages::CallParameters(call);
    RelayRPC(name, header.mode, header.view, group, call.remoteTimestamp, call.sender, whole);
    Vorla::GameObject* gameObject = view->GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        // The script gets the arguments alone, so reading resumes just behind the header. When the
        // view has no game object, the call has still been relayed and buffered as its mode asks.
        stream.SetReadOffset(parametersStart);
        InvokeRPC(*gameObject, name, stream, call.sender, header.view, call.remoteTimestamp);
    }
}

// On a server, mode 5 does both steps: 5 & 3 = 1 sends to the others and 5 & 4 buffers, while mode
// 0 does neither. The sender is left out because with mode 1 it wanted only the others, and with
// mode 2 it already ran the call in SendScriptRPC.
void NetworkManager::RelayRPC(const char* name, uint8_t mode, const NetworkViewID& view, uint32_t group,
                              uint64_t timestamp, const PeerAddress& sender, const NetBitStream& data)
{
    NetworkLogFull("Relay RPC - name: %s - mode %d - sender %s", name, int32_t(mode & 3u), sender.ToString().c_str());
    if (m_PeerType != kServer)
    {
        return;
    }
    if (ModeGoesToOthers(mode))
    {
        SendRPCToOthers(name, data, VorlaNet::HIGH_PRIORITY, sender, &timestamp, group);
    }
    if (ModeIsBuffered(mode))
    {
        AddRPCToBuffer(name, GetPlayerIndex(sender), view, group, data);
    }
}

// `excluded` is compared by address; for its own calls the server passes the unassigned address,
// so that no player is left out. A failed send is logged and the loop goes on, so the remaining
// players still get the call.
void NetworkManager::SendRPCToOthers(const char* name, const NetBitStream& data, VorlaNet::PacketPriority priority,
                                     const PeerAddress& excluded, const uint64_t* timestamp, uint32_t group)
{
    if (m_Peer == nullptr)
    {
        return;
    }
    // The table may change while the calls go out (a failed send is only reported).
    const std::vector<NetworkPlayerRecord> players = m_Players;
    for (const NetworkPlayerRecord& player : players)
    {
        if (player.address == excluded || player.disconnected || !IsSendGroupEnabled(player.address, int32_t(group)))
        {
            continue;
        }
        if (player.relayed)
        {
            if (!m_Peer->RpcThroughProxy(name, data, priority, VorlaNet::RELIABLE_ORDERED, 0, m_ProxyAddress,
                                         player.address, timestamp))
            {
                NetworkError("Couldn't send RPC function '%s' through proxy\n", name);
            }
        }
        else if (!m_Peer->Rpc(name, data, priority, VorlaNet::RELIABLE_ORDERED, 0, player.address, false, timestamp))
        {
            NetworkError("Couldn't send RPC function '%s'\n", name);
        }
    }
}

// The call is stamped with this peer's current time, not with the original caller's. Failures are
// logged and not returned, so a caller cannot tell that the player was missing.
void NetworkManager::SendRPCToPlayer(const char* name, const NetBitStream& data, int32_t playerIndex)
{
    const auto found =
        std::find_if(m_Players.begin(), m_Players.end(),
                     [&](const NetworkPlayerRecord& player) { return player.playerIndex == playerIndex; });
    if (found == m_Players.end() || m_Peer == nullptr)
    {
        NetworkError("Couldn't relay RPC call '%s' because the player %d is not connected", name, playerIndex);
        return;
    }
    const uint64_t now = m_Peer->GetTime();
    bool sent = false;
    if (found->relayed)
    {
        NetworkLogFull("Server sending proxied relay specific target RPC '%s' to %s", name,
                       found->address.ToString().c_str());
        sent = m_Peer->RpcThroughProxy(name, data, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0,
                                       m_ProxyAddress, found->address, &now);
    }
    else
    {
        sent = m_Peer->Rpc(name, data, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0, found->address, false,
                           &now);
    }
    if (!sent)
    {
        NetworkError("Couldn't relay RPC call '%s'", name);
    }
}

void NetworkManager::AddRPCToBuffer(const char* name, int32_t playerIndex, const NetworkViewID& view, uint32_t group,
                                    const NetBitStream& data)
{
    const int32_t cap = NetworkSettingOrDefault(kMaxBufferedRPCsSetting, kDefaultMaxBufferedRPCs);
    const auto held =
        std::count_if(m_RPCBuffer.begin(), m_RPCBuffer.end(),
                      [&](const std::unique_ptr<BufferedRPC>& entry) { return entry->sender == playerIndex; });
    // The limit counts one player's calls, not the whole buffer: with a cap of 2, a player's third
    // call is refused while another player's first is still taken. Just the buffering is refused;
    // sends to the connected players come before it.
    if (held >= cap)
    {
        NetworkError("Refused to buffer RPC '%s' of player %d: it already has %d buffered calls (the setting \"%s\")",
                     name, playerIndex, int32_t(held), kMaxBufferedRPCsSetting);
        return;
    }
    auto entry = std::make_unique<BufferedRPC>();
    entry->name = name;
    entry->sender = playerIndex;
    entry->view = view;
    entry->group = group;
    // The entry holds its own stream, set back to the start, because it outlives the call and may
    // be sent to several players through SendBufferedRPCs.
    entry->stream = data;
    entry->stream.ResetReadPointer();
    m_RPCBuffer.push_back(std::move(entry));
    NetworkLog("Added RPC '%s' to buffer.", name);
}

void NetworkManager::SendBufferedRPCs(const NetworkPlayerRecord& player)
{
    if (m_Peer == nullptr)
    {
        return;
    }
    const uint64_t now = m_Peer->GetTime();
    // New entries go to the back of the buffer, so this loop sends the calls in the order they
    // were buffered, which later calls may build on. One time stamp serves the whole batch, as
    // AddRPCToBuffer is not given the original times.
    for (const std::unique_ptr<BufferedRPC>& entry : m_RPCBuffer)
    {
        if (player.relayed)
        {
            if (!m_Peer->RpcThroughProxy(entry->name.c_str(), entry->stream, VorlaNet::HIGH_PRIORITY,
                                         VorlaNet::RELIABLE_ORDERED, 0, m_ProxyAddress, player.address, &now))
            {
                ErrorString("Couldn't send buffered RPCs to proxied client");
            }
        }
        else if (!m_Peer->Rpc(entry->name.c_str(), entry->stream, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED,
                              0, player.address, false, &now))
        {
            ErrorString("Couldn't send buffered RPCs to client");
        }
    }
}

// A client sends the request and leaves its own buffer alone; the server checks the request in
// HandleRemoveRPCs. Any other peer type edits its buffer directly, without that check.
void NetworkManager::RemoveRPCs(int32_t playerIndex, const NetworkViewID& view, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        NetworkMessages::RemoveRPCs message;
        message.player = playerIndex;
        message.view = view;
        message.groupMask = groupMask;
        NetBitStream stream;
        if (m_Peer != nullptr && NetworkMessages::WriteRemoveRPCs(stream, message) &&
            m_Peer->Send(stream, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0, m_ServerAddress, false))
        {
            NetworkLog("Sent remove RPCs player command to server");
        }
        else
        {
            ErrorString("Failed to send remove RPCs command to network");
        }
        return;
    }
    RemoveBufferedRPCs(playerIndex, view, groupMask);
}

// An entry goes only when group, view and player all match. A zero view and player -1 match
// everything, but the mask has no such wildcard: a mask of 0 removes nothing.
int32_t NetworkManager::RemoveBufferedRPCs(int32_t playerIndex, const NetworkViewID& view, uint32_t groupMask)
{
    int32_t removed = 0;
    auto kept = std::remove_if(m_RPCBuffer.begin(), m_RPCBuffer.end(),
                               [&](const std::unique_ptr<BufferedRPC>& entry)
                               {
                                   // Bit n of the mask stands for group n, so mask 5 matches
                                   // groups 0 and 2 but not 1. The bound is tested first because
                                   // shifting a 32-bit value by 32 or more is undefined; groups
                                   // from 32 up therefore never match.
                                   const bool inMask = entry->group < 32 && (groupMask & (1u << entry->group)) != 0;
                                   const bool sameView = view.IsZero() || entry->view == view;
                                   const bool samePlayer = playerIndex == -1 || entry->sender == playerIndex;
                                   if (!inMask || !sameView || !samePlayer)
                                   {
                                       return false;
                                   }
                                   NetworkLog("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.",
                                              entry->name.c_str(), entry->view.ToString().c_str(), entry->sender,
                                              int32_t(entry->group));
                                   // Counting inside the predicate works because remove_if applies
                                   // it exactly once to each entry. It also keeps the order of the
                                   // entries that stay, on which the replay order depends.
                                   ++removed;
                                   return true;
                               });
    m_RPCBuffer.erase(kept, m_RPCBuffer.end());
    NetworkLog("%d RPC function were removed with RemoveRPC", removed);
    return removed;
}

void NetworkManager::HandleRemoveRPCs()
{
    if (m_PeerType != kServer || m_Packet == nullptr)
    {
        return;
    }
    NetworkMessages::RemoveRPCs message;
    if (!NetworkMessages::ReadRemoveRPCs(m_BitStream, message))
    {
        NetworkError("Failed to read remove RPCs command from %s", m_Packet->systemAddress.ToString().c_str());
        return;
    }
    // A client may only drop the calls it made itself.
    const int32_t sender = GetPlayerIndex(m_Packet->systemAddress);
    // The test for -1 is needed beside the comparison: -1 is also the wildcard in
    // RemoveBufferedRPCs, so an unknown sender that names player -1 would otherwise match itself
    // and could clear the calls of every player.
    if (sender == -1 || message.player != sender)
    {
        NetworkError("Refused a remove RPCs command from %s for player %d: a client can only remove its own calls",
                     m_Packet->systemAddress.ToString().c_str(), message.player);
        return;
    }
    RemoveBufferedRPCs(message.player, message.view, message.groupMask);
}

bool NetworkManager::InvokeRPC(Vorla::GameObject& gameObject, const char* name, NetBitStream& parameters,
                               const PeerAddress& sender, const NetworkViewID& view, uint64_t timestamp)
{
    if (GetHooks().invokeRPC == nullptr)
    {
        NetworkError("RPC call failed because the function '%s' does not exist in any script attached to'%s'", name,
                     gameObject.GetName());
        return false;
    }
    return GetHooks().invokeRPC(*this, gameObject, name, parameters, sender, view, timestamp);
}

bool NetworkManager::SendScriptRPC(NetworkView& view, const char* name, int32_t mode, int32_t target,
                                   const NetBitStream& arguments)
{
    if (m_Peer == nullptr || m_PeerType == kDisconnected)
    {
        ErrorString("Can't send RPC function since no connection was started.");
        return false;
    }
    const uint8_t wireMode = uint8_t(mode & 7);
    NetworkMessages::ScriptRPCHeader header;
    header.view = view.GetViewID();
    header.mode = wireMode;
    // A client asks the server to forward a call for one player.
    header.hasTarget = (wireMode & 3u) == 3u && m_PeerType == kClient;
    header.target = target;
    NetBitStream call;
    if (!NetworkMessages::WriteScriptRPCHeader(call, header))
    {
        NetworkError("Couldn't send RPC function '%s'\n", name);
        return false;
    }
    // `arguments` is const and reading moves the position, so a copy is read, from its first bit
    // wherever the caller's position was.
    NetBitStream copy = arguments;
    copy.ResetReadPointer();
    AppendUnreadBits(call, copy);
    const uint64_t now = m_Peer->GetTime();
    const uint32_t group = uint32_t(view.GetGroup());
    bool ok = true;
    if (m_PeerType == kClient)
    {
        // Every call of a client goes to the server, which runs or forwards it by its mode.
        ok = m_Peer->Rpc(name, call, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED, 0, m_ServerAddress, false,
                         &now);
    }
    else if ((wireMode & 3u) == 3u)
    {
        // SendRPCToPlayer and SendRPCToOthers log their own failures and return nothing, so `ok`
        // can turn false only through a client's send.
        SendRPCToPlayer(name, call, target);
    }
    else if (ModeGoesToOthers(wireMode))
    {
        SendRPCToOthers(name, call, VorlaNet::HIGH_PRIORITY, VorlaNet::UNASSIGNED_SYSTEM_ADDRESS, &now, group);
    }
    if (!ok)
    {
        NetworkError("Couldn't send RPC function '%s'\n", name);
    }
    if (m_PeerType == kServer && ModeIsBuffered(wireMode))
    {
        // The buffered call includes its header and is filed under the server's own m_PlayerID, so
        // RemoveRPCs with that id can find it.
        AddRPCToBuffer(name, m_PlayerID, view.GetViewID(), group, call);
    }
    // The caller runs a call for every player, and a call for the server when it is the server.
    const bool runHere = (wireMode & 3u) == 2u || ((wireMode & 3u) == 0u && m_PeerType == kServer);
    // A client's mode 2 call runs here at once, and the server leaves the sender out when it
    // forwards, so it does not run twice. A client's mode 0 call does not run here; the server
    // runs it in ReceiveScriptRPC. The local run happens even when the send failed.
    if (runHere && view.GetGameObjectPtr() != nullptr)
    {
        NetBitStream local = arguments;
        local.ResetReadPointer();
        InvokeRPC(*view.GetGameObjectPtr(), name, local, VorlaNet::UNASSIGNED_SYSTEM_ADDRESS, view.GetViewID(), now);
    }
    return ok;
}
