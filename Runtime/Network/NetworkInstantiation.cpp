// Objects that exist on every peer: the engine calls that clone a prefab of the network manager's
// assets with the view ids that travel with the call, and that destroy a view's game object; and the
// sending side of both.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Network/Kit/NetBitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkScripting.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptObjectRequests.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <vector>

using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
// clang-format off
// Kept whole, so each reads as the one line it is.
constexpr const char* kAssetNotFound = "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project";
constexpr const char* kDestroyedViewNotFound = "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.";
// clang-format on

constexpr uint8_t kWholeGameObject = 255;

// The game object's components, then each child's, depth first.
template <class Visit>
void WalkHierarchy(Transform& transform, const Visit& visit)
{
    // A transform without a game object is passed over, but its children are still walked.
    if (Vorla::GameObject* gameObject = transform.GetGameObjectPtr())
    {
        for (size_t index = 0; index < gameObject->GetComponentCount(); ++index)
        {
            if (Vorla::Component* component = gameObject->GetComponentAtIndex(index))
            {
                visit(*component);
            }
        }
    }
    // Children follow in index order, each with its whole subtree before the next. A root A with
    // children B and D, where B has a child C, is visited as A, B, C, D.
    for (size_t index = 0; index < transform.GetChildCount(); ++index)
    {
        if (Transform* child = transform.GetChild(index))
        {
            WalkHierarchy(*child, visit);
        }
    }
}

// The sender collects view ids with this walk and the receiver hands them out with it, so the nth
// id reaches the nth view. Both sides must keep the same order; a change on one peer alone would
// give views the ids of others.
template <class Visit>
void WalkGameObject(Vorla::GameObject& gameObject, const Visit& visit)
{
    // Without a Transform there is no hierarchy to follow, so the loop below visits the object's
    // own components only.
    if (auto* transform = dynamic_cast<Transform*>(gameObject.GetTransform()))
    {
        WalkHierarchy(*transform, visit);
        return;
    }
    for (size_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        if (Vorla::Component* component = gameObject.GetComponentAtIndex(index))
        {
            visit(*component);
        }
    }
}

// Scans the manager's list from the front; null when the asset is unknown. The pointer leads into
// that list, so it holds only until the list is next replaced or sorted.
const NetworkManager::AssetToPrefabEntry* FindAsset(const NetworkManager& manager, const GUID& asset)
{
    for (const NetworkManager::AssetToPrefabEntry& entry : manager.GetAssetToPrefab())
    {
        if (entry.first == asset)
        {
            return &entry;
        }
    }
    return nullptr;
}

// Seven floats are tested, three of position and four of rotation; a single NaN or infinity
// refuses the placement.
bool PlacementIsFinite(const NetworkMessages::Instantiate& message)
{
    const float values[] = {message.position.x, message.position.y, message.position.z, message.rotation.x,
                            message.rotation.y, message.rotation.z, message.rotation.w};
    for (float value : values)
    {
        if (!std::isfinite(value))
        {
            return false;
        }
    }
    return true;
}

// Clones the message's prefab on this peer; null (reported) when it could not.
Vorla::GameObject* InstantiateHere(NetworkManager& manager, const NetworkMessages::Instantiate& message,
                                   const PeerAddress& sender, uint64_t timestamp)
{
    // A received call has passed this test already in NetworkInstantiateCall. It is repeated for
    // NetworkManager::Instantiate, which comes here without testing its own arguments.
    if (!PlacementIsFinite(message))
    {
        ErrorString("Network.Instantiate was refused: its position or rotation is not a finite number");
        return nullptr;
    }
    GUID asset;
    for (int i = 0; i < 4; ++i)
    {
        asset.data[i] = message.asset[i];
    }
    const NetworkManager::AssetToPrefabEntry* entry = FindAsset(manager, asset);
    if (entry == nullptr)
    {
        ErrorString(kAssetNotFound);
        return nullptr;
    }
    // The list stores a reference, not a loaded object. The cast gives null both when nothing is
    // found for the id and when the object found is not a game object.
    auto* prefab = dynamic_cast<Vorla::GameObject*>(DereferenceInstanceID(entry->second.GetInstanceID()));
    if (prefab == nullptr)
    {
        ErrorString("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* selected = prefab;
    // 255 selects the prefab as a whole; other values index the prefab's own components, not those
    // of its children. With three components, 0 to 2 are accepted and 3 is refused.
    if (message.componentIndex != kWholeGameObject)
    {
        if (message.componentIndex >= prefab->GetComponentCount())
        {
            ErrorString("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        selected = prefab->GetComponentAtIndex(message.componentIndex);
    }
    if (selected == nullptr)
    {
        ErrorString("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }

    // The table carries the new objects from the clone step to AwakeClonedObjects. The view ids
    // are set between the two, so code that runs on awake finds them in place.
    CloneRemapTable table;
    Object* clone = CloneObjectAndPlace(*selected, message.position, message.rotation, table);
    Vorla::GameObject* gameObject = dynamic_cast<Vorla::GameObject*>(clone);
    if (gameObject == nullptr)
    {
        // When a component was selected, the clone is a component too, and the object wanted is
        // the one it sits on.
        auto* component = dynamic_cast<Vorla::Component*>(clone);
        gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    }
    if (gameObject == nullptr)
    {
        ErrorString("Network.Instantiate could not clone the prefab.");
        return nullptr;
    }

    // "next" counts the ids handed out and "views" the views met. With two ids and three views,
    // the first two views take the ids, the third is left as cloned, and 3 against 2 is reported.
    // With three ids and two views the last id goes unused. Either way the object is kept.
    size_t next = 0;
    size_t views = 0;
    WalkGameObject(*gameObject,
                   [&](Vorla::Component& component)
                   {
                       if (auto* view = dynamic_cast<NetworkView*>(&component))
                       {
                           ++views;
                           if (next < message.views.size())
                           {
                               view->SetViewID(message.views[next++]);
                           }
                       }
                   });
    if (views != message.views.size())
    {
        ErrorString("Network.Instantiate received non-matching number of view id's as contained in prefab");
    }
    AwakeClonedObjects(table);

    // Taken before the first handler runs: once a script may have destroyed the object, its
    // pointer must not be followed to ask for the id.
    const InstanceID cloneID = gameObject->GetInstanceID();
    // Gathered first and called afterwards, so no handler can change the hierarchy while it is
    // being walked.
    std::vector<MonoBehaviour*> scripts;
    WalkGameObject(*gameObject,
                   [&](Vorla::Component& component)
                   {
                       if (auto* behaviour = dynamic_cast<MonoBehaviour*>(&component))
                       {
                           scripts.push_back(behaviour);
                       }
                   });
    for (MonoBehaviour* behaviour : scripts)
    {
        // A component whose script is missing has no instance to call. It is reported and skipped,
        // and the scripts after it still get their call.
        if (behaviour->GetInstance() == nullptr)
        {
            ErrorString(FormatString("Network instantiated object, %s, has a missing script component attached",
                                     gameObject->GetName())
                            .c_str());
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetMethod(kMethodNetworkInstantiate);
        if (method != nullptr)
        {
            // The handler gets no parameters from the wire, only the sender and the time. For an
            // object made by this peer itself the sender is the unassigned address.
            NetBitStream empty;
            InvokeNetworkCallOnScript(*behaviour, method, empty, manager, sender, NetworkViewID(), timestamp);
            // A script may destroy the new object from its handler.
            if (FindLoadedObject(cloneID) != gameObject)
            {
                return nullptr;
            }
        }
    }
    return gameObject;
}

// On a server a client's instantiation may only carry ids of its own batches.
bool CarriesOnlySendersIDs(const NetworkManager& manager, const NetworkMessages::Instantiate& message,
                           int32_t senderIndex)
{
    // One foreign id refuses the whole message; a prefab without views has nothing to compare and
    // passes.
    for (const NetworkViewID& id : message.views)
    {
        if (id.type == NetworkViewID::kAllocated && manager.GetViewIDAllocator().FindOwner(id) != senderIndex)
        {
            return false;
        }
    }
    return true;
}

// Handles an instantiation that arrives from another peer: the group is tested first, then the
// full message, its placement and the sender's right to send it. Only after these is the object
// cloned and the call relayed. The context is the manager that registered the call with its peer.
void NetworkInstantiateCall(const VorlaNet::RpcParameters& call, void* context)
{
    auto& manager = *static_cast<NetworkManager*>(context);
    NetBitStream data = NetworkMessages::CallParameters(call);
    // The group is the message's first field, so it can be read alone and a disabled group dropped
    // before the rest is parsed. An unreadable group and a sender without a player record end in
    // the same log line.
    int32_t group = 0;
    if (!data.ReadInt32(group) || manager.FindPlayerRecord(call.sender) == nullptr ||
        !manager.IsReceiveGroupEnabled(call.sender, group))
    {
        manager.NetworkLog("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // Back to the start, since ReadInstantiate expects to read the group as well.
    data.ResetReadPointer();
    NetworkMessages::Instantiate message;
    if (!NetworkMessages::ReadInstantiate(data, message))
    {
        ErrorString("Network.Instantiate received a call that could not be read");
        return;
    }
    // A placement that is not a number makes nothing here and is not passed on.
    if (!PlacementIsFinite(message))
    {
        manager.NetworkError("Network.Instantiate from %s was refused: its position or rotation is not a finite number",
                             call.sender.ToString().c_str());
        return;
    }
    // The sender has a player record by now, so the index compared is a real one and not the -1
    // that stands for an unknown address.
    if (manager.GetPeerRole() == NetworkManager::kServer &&
        !CarriesOnlySendersIDs(manager, message, manager.GetPlayerIndex(call.sender)))
    {
        manager.NetworkError("Network.Instantiate from %s was refused: it carries view ids of another player",
                             call.sender.ToString().c_str());
        return;
    }
    if (manager.GetPeerRole() == NetworkManager::kClient && call.sender != manager.GetServerAddress())
    {
        manager.NetworkError("Network.Instantiate from %s was refused: only the server sends it to a client",
                             call.sender.ToString().c_str());
        return;
    }
    // The result is not used: the call is relayed even when this peer could not make the object,
    // for example because its own asset list lacks the prefab.
    InstantiateHere(manager, message, call.sender, call.remoteTimestamp);
    // Parsing has moved the read position, and the relay needs the parameters from their
    // beginning.
    data.ResetReadPointer();
    manager.RelayRPC(NetworkMessages::kRPCNetworkInstantiate, 6, NetworkViewID(), uint32_t(group), call.remoteTimestamp,
                     call.sender, data);
}

// Destroys the view's game object as a script's destroy does; answers the view's group (0 when no
// view holds the id, reported).
uint32_t DestroyHere(NetworkManager& manager, const NetworkViewID& id)
{
    NetworkView* view = manager.FindNetworkView(id);
    if (view == nullptr || view->GetGameObjectPtr() == nullptr)
    {
        ErrorString(FormatString(kDestroyedViewNotFound, id.ToString().c_str()).c_str());
        return 0;
    }
    // The group and the instance id are read before the destroy request, after which the view must
    // no longer be relied on. The whole game object goes, not just the view.
    const uint32_t group = uint32_t(view->GetGroup());
    const InstanceID gameObject = view->GetGameObjectPtr()->GetInstanceID();
    DestroyObjectDelayed(&gameObject, 0.0f);
    return group;
}

// Handles a destruction that arrives from another peer. The id is read, the sender's right to
// destroy is tested according to this peer's role, the object is destroyed here, and a server then
// passes the call on.
void NetworkDestroyCall(const VorlaNet::RpcParameters& call, void* context)
{
    auto& manager = *static_cast<NetworkManager*>(context);
    NetBitStream data = NetworkMessages::CallParameters(call);
    NetworkViewID id;
    if (!NetworkMessages::ReadNetworkDestroy(data, id))
    {
        ErrorString("Network.Destroy received a call that could not be read");
        return;
    }
    manager.NetworkLogFull("Network destroying view ID '%s'", id.ToString().c_str());
    const bool server = manager.GetPeerRole() == NetworkManager::kServer;
    // Only a view's owner may destroy it, and a client takes the call from the server alone.
    if (server && manager.GetViewIDAllocator().FindOwner(id) != manager.GetPlayerIndex(call.sender))
    {
        manager.NetworkError("Network.Destroy of view '%s' from %s was refused: the view is not the sender's",
                             id.ToString().c_str(), call.sender.ToString().c_str());
        return;
    }
    if (!server && call.sender != manager.GetServerAddress())
    {
        manager.NetworkError("Network.Destroy from %s was refused: only the server sends it to a client",
                             call.sender.ToString().c_str());
        return;
    }
    // This comes before the forwarding because it supplies the group to send in; after it the view
    // can't be asked. An id without a view yields group 0.
    const uint32_t group = DestroyHere(manager, id);
    // The sender is left out because DestroyNetworkObject has already destroyed the object on its
    // side. A client forwards nothing.
    if (server)
    {
        data.ResetReadPointer();
        manager.SendRPCToOthers(NetworkMessages::kRPCNetworkDestroy, data, VorlaNet::HIGH_PRIORITY, call.sender,
                                nullptr, group);
    }
}

// The indices 0 and 3 must match the places of the two names in the network manager's list of
// engine calls, because the index is what links a name to its handler.
void InstallInstantiationCalls()
{
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    hooks.engineRPCs[0] = &NetworkInstantiateCall;
    hooks.engineRPCs[3] = &NetworkDestroyCall;
}

// A slot is cleared only while it still holds this handler, so one installed over it by other code
// stays.
void RemoveInstantiationCalls()
{
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    if (hooks.engineRPCs[0] == &NetworkInstantiateCall)
    {
        hooks.engineRPCs[0] = nullptr;
    }
    if (hooks.engineRPCs[3] == &NetworkDestroyCall)
    {
        hooks.engineRPCs[3] = nullptr;
    }
}

// A static object, so the pair is registered while the program loads, without an explicit call.
const RegisterInitCallbacksOnLoad g_InstantiationCallbacks(&InstallInstantiationCalls, &RemoveInstantiationCalls, 1);
} // namespace

// The sending side: finds the prefab's asset, allocates an id for each view, writes the message,
// clones locally and then sends. Null comes back when nothing was made, or when a script destroyed
// the new object in its handler. A failed send is reported, but the local object remains.
Vorla::GameObject* NetworkManager::Instantiate(Vorla::GameObject& prefab, const Vector3f& position,
                                               const Quaternionf& rotation, int32_t group)
{
    if (m_Peer == nullptr || m_PeerType == kDisconnected)
    {
        ErrorString("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    // Only the GUID means the same on every peer; an instance id is local. A prefab outside the
    // manager's list therefore can't be named to the others.
    const GUID* asset = FindAssetOfPrefab(prefab.GetInstanceID());
    if (asset == nullptr)
    {
        ErrorString(
            FormatString("Network.Instantiate of %s was refused: the prefab is not one of the network manager's "
                         "assets",
                         prefab.GetName())
                .c_str());
        return nullptr;
    }
    NetworkMessages::Instantiate message;
    message.group = group;
    for (int i = 0; i < 4; ++i)
    {
        message.asset[i] = asset->data[i];
    }
    message.componentIndex = kWholeGameObject;
    message.position = position;
    message.rotation = rotation;
    bool idsMissing = false;
    WalkGameObject(prefab,
                   [&](Vorla::Component& component)
                   {
                       // Ids are appended in walk order, which is how the receiver assigns them.
                       // After the first zero id no more are requested, and the call is given up
                       // before anything is cloned.
                       if (dynamic_cast<NetworkView*>(&component) != nullptr && !idsMissing)
                       {
                           const NetworkViewID id = AllocateViewID();
                           idsMissing = id.IsZero();
                           message.views.push_back(id);
                       }
                   });
    NetBitStream data;
    // Written before the clone, so a failure here leaves neither a local object nor a sent call.
    if (idsMissing || !NetworkMessages::WriteInstantiate(data, message))
    {
        ErrorString("Failed Network.Instantiate: the view ids could not be allocated or written");
        return nullptr;
    }
    // One time serves both the local handlers and the sent call, so the two carry the same
    // timestamp.
    const uint64_t now = m_Peer->GetTime();
    Vorla::GameObject* made = InstantiateHere(*this, message, VorlaNet::UNASSIGNED_SYSTEM_ADDRESS, now);
    // A client sends to the server alone, which checks the call and relays it. A server sends to
    // the others itself and also keeps the call in its RPC buffer under its own player id.
    if (m_PeerType == kClient)
    {
        if (!m_Peer->Rpc(NetworkMessages::kRPCNetworkInstantiate, data, VorlaNet::HIGH_PRIORITY,
                         VorlaNet::RELIABLE_ORDERED, 0, m_ServerAddress, false, &now))
        {
            ErrorString("Failed to send Network.Instantiate to the server");
        }
    }
    else
    {
        SendRPCToOthers(NetworkMessages::kRPCNetworkInstantiate, data, VorlaNet::HIGH_PRIORITY,
                        VorlaNet::UNASSIGNED_SYSTEM_ADDRESS, &now, uint32_t(group));
        AddRPCToBuffer(NetworkMessages::kRPCNetworkInstantiate, m_PlayerID, NetworkViewID(), uint32_t(group), data);
    }
    return made;
}

// Destroys a view's object on this peer and, when connected, tells the others. Without a
// connection it is a purely local destruction.
void NetworkManager::DestroyNetworkObject(const NetworkViewID& id)
{
    if (m_Peer == nullptr || m_PeerType == kDisconnected)
    {
        DestroyHere(*this, id);
        return;
    }
    // Written before anything is destroyed, so an id that can't be written leaves the object alive
    // here and on the other peers.
    NetBitStream data;
    if (!NetworkMessages::WriteNetworkDestroy(data, id))
    {
        ErrorString("Failed Network.Destroy: the view id could not be written");
        return;
    }
    const uint32_t group = DestroyHere(*this, id);
    if (m_PeerType == kClient)
    {
        // The server forwards the call after its ownership test, so the client addresses no other
        // peer.
        if (!m_Peer->Rpc(NetworkMessages::kRPCNetworkDestroy, data, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED,
                         0, m_ServerAddress, false, nullptr))
        {
            ErrorString("Failed to send Network.Destroy to the server");
        }
        return;
    }
    SendRPCToOthers(NetworkMessages::kRPCNetworkDestroy, data, VorlaNet::HIGH_PRIORITY,
                    VorlaNet::UNASSIGNED_SYSTEM_ADDRESS, nullptr, group);
}
