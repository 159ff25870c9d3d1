/*
 * Synchronises one observed component between peers and keeps its view registered with the network
 * manager. A static initialiser installs the hooks through which the manager has views send their
 * state and passes arriving updates to HandleStateUpdate. Sending divides the players into those
 * who need a complete state and those who get an update, then packs the component once for each
 * group. Receiving checks view, group and sender before the same serialising functions run in the
 * other direction. In reliable mode both ends keep the last state as the base for the next one, so
 * those copies must advance together.
 */
#include "Runtime/Network/NetworkView.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Modules/IPhysics.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
// clang-format off
// Kept whole, so each reads as the one line it is.
constexpr const char* kUnsupportedSend = "Network View synchronization of  %s is not supported. Pack the state manually from a script.";
constexpr const char* kUnsupportedReceive = "Network View synchronization error. Received packet but the observed class is not supported as a synchronization type";
// clang-format on

constexpr int32_t kRigidbodyClassID = 54;
constexpr int32_t kAnimationClassID = 111;
// Animation records up to this size live on the stack.
constexpr size_t kStackRecordBytes = 2000;

constexpr float kPositionThreshold = 0.00001f;
constexpr float kRotationThreshold = 0.0001f;
constexpr float kAnimationThreshold = 0.01f;

// While this is null, SerializeObserved answers false for observed scripts.
NetworkView::ScriptSerializer g_ScriptSerializer = nullptr;

void SendViewState(NetworkManager&, NetworkView& view)
{
    // Broadcasting with the owner's address leaves the owner out, so on the server a state does
    // not go back to the player it came from.
    view.SendState(view.GetOwnerAddress(), true);
}

void StateUpdateHandler(NetworkManager& manager, VorlaNet::Packet& packet, uint8_t)
{
    // The data is taken from the manager's shared stream and only the address from the packet, so
    // the stream has to hold this packet's contents by now.
    HandleStateUpdate(manager, manager.GetBitStream(), packet.systemAddress);
}

// The constant exists for its initialiser, which registers the class and fills the manager's hooks
// when the program loads.
const bool g_NetworkViewProvided = []
{
    RegisterClassImplementation(
        NetworkView::kClassID,
        ClassImplementation{&ProduceObject<NetworkView>, int32_t(sizeof(NetworkView)), nullptr, nullptr, nullptr});
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    hooks.sendViewState = &SendViewState;
    hooks.viewID = [](const NetworkView& view)
    {
        return view.GetViewID();
    };
    hooks.viewGroup = [](const NetworkView& view)
    {
        return uint32_t(view.GetGroup());
    };
    hooks.viewOwner = [](const NetworkView& view)
    {
        return view.GetOwnerAddress();
    };
    hooks.resetViewSession = [](NetworkView& view)
    {
        view.ResetSession();
    };
    // The manager empties its own lists; the view only forgets that it was in them.
    hooks.unlinkView = [](NetworkView& view)
    {
        view.ForgetManagerLists();
    };
    hooks.handlers[NetworkManager::kStateUpdateSlot] = &StateUpdateHandler;
    return true;
}();

// A view that is not in the list is no error. The remaining views keep their order.
void Unlink(std::vector<NetworkView*>& list, NetworkView* view)
{
    auto found = std::find(list.begin(), list.end(), view);
    if (found != list.end())
    {
        list.erase(found);
    }
}

// Used in both directions: when packing, the locals supply the values; when reading, the packer
// overwrites them. The order of the three calls is the data format, so both ends have to agree on
// it.
void SerializeTransform(Transform& transform, StatePacker& packer)
{
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.SerializeVector3(position, kPositionThreshold);
    packer.SerializeQuaternion(rotation, kRotationThreshold);
    packer.SerializeVector3(scale, kPositionThreshold);
    if (packer.IsReading())
    {
        // The transform refuses values that are not finite.
        transform.SetLocalTRS(position, rotation, scale);
    }
}

// Without the physics module the four values still pass through the packer, so the data keeps its
// layout: a sender packs the defaults and a receiver reads the values and drops them.
void SerializeRigidbody(Vorla::Component& body, StatePacker& packer)
{
    IPhysics* physics = GetIPhysics();
    RigidbodyState state;
    if (physics != nullptr)
    {
        physics->GetRigidbodyState(&body, state);
    }
    packer.SerializeVector3(state.position, kPositionThreshold);
    packer.SerializeQuaternion(state.rotation, kRotationThreshold);
    packer.SerializeVector3(state.velocity, kPositionThreshold);
    packer.SerializeVector3(state.angularVelocity, kPositionThreshold);
    if (packer.IsReading() && physics != nullptr)
    {
        physics->SetRigidbodyState(&body, state);
    }
}

// False without a provider: nothing is read or written then.
bool SerializeAnimation(Vorla::Component& component, StatePacker& packer)
{
    IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProvider();
    if (provider == nullptr)
    {
        return false;
    }
    // Backed only by the class id check that SerializeObserved makes before calling.
    Animation& animation = reinterpret_cast<Animation&>(component);
    // A negative count would turn into a huge size in the conversion below, so it is treated as
    // zero. The count is not part of the data: each end uses that of its own animation, and both
    // need the same number of states to stay in step.
    const int32_t count = std::max(provider->GetNetworkAnimationStateCount(animation), 0);
    const size_t byteSize = size_t(count) * IAnimationStateNetworkProvider::kRecordSize;
    alignas(float) uint8_t stackRecords[kStackRecordBytes];
    // Declared outside the branch because records may point into it until the function ends.
    dynamic_array<uint8_t> heapRecords(kMemTempAlloc);
    uint8_t* records = stackRecords;
    // 1984 bytes still use the stack, as 1984 + 15 is below 2000; from 1985 bytes on the heap is
    // used.
    if (byteSize + 15 >= kStackRecordBytes)
    {
        heapRecords.resize_initialized(byteSize, 0);
        records = heapRecords.data();
    }
    // Anything the provider leaves unwritten is then zero and not leftover stack contents.
    std::fill(records, records + byteSize, uint8_t(0));
    provider->GetNetworkAnimationState(animation, records, count, byteSize);
    for (int32_t i = 0; i < count; ++i)
    {
        // A record holds the enabled flag in byte 0, the weight at byte 4 and the time at byte 8.
        // The floats are moved with memcpy, so no float is accessed through a byte pointer.
        uint8_t* record = records + size_t(i) * IAnimationStateNetworkProvider::kRecordSize;
        bool enabled = record[0] != 0;
        float weight = 0.0f;
        float time = 0.0f;
        std::memcpy(&weight, record + 4, sizeof(float));
        std::memcpy(&time, record + 8, sizeof(float));
        packer.SerializeBool(enabled);
        packer.SerializeFloat(weight, kAnimationThreshold);
        packer.SerializeFloat(time, kAnimationThreshold);
        // Written back in both directions, although only a reading pass hands the records to the
        // provider.
        record[0] = enabled ? 1 : 0;
        std::memcpy(record + 4, &weight, sizeof(float));
        std::memcpy(record + 8, &time, sizeof(float));
    }
    if (packer.IsReading())
    {
        provider->SetNetworkAnimationState(animation, records, count, byteSize);
    }
    return true;
}
} // namespace

void NetworkView::SetScriptSerializer(ScriptSerializer serializer)
{
    g_ScriptSerializer = serializer;
}

NetworkView::ScriptSerializer NetworkView::GetScriptSerializer()
{
    return g_ScriptSerializer;
}

NetworkView::NetworkView(MemLabelIdentifier label)
    : Behaviour(label)
{
}

// After CleanupBeforeDelete both flags are false and this does nothing; it matters for a view
// destroyed without that call.
NetworkView::~NetworkView()
{
    UnlinkFromManager();
}

void NetworkView::CleanupBeforeDelete()
{
    UnlinkFromManager();
    Behaviour::CleanupBeforeDelete();
}

// The manager's lists hold plain pointers, so a view has to leave them before it dies. Both update
// lists are searched because loading can change m_StateSynchronization without moving the view, so
// the mode does not prove which list it is in.
void NetworkView::UnlinkFromManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr)
    {
        if (m_InUpdateList)
        {
            Unlink(manager->GetSynchronisedViews(), this);
            Unlink(manager->GetUnsynchronisedViews(), this);
        }
        if (m_InAllViews)
        {
            Unlink(manager->GetAllViews(), this);
        }
    }
    m_InUpdateList = false;
    m_InAllViews = false;
}

// Touches the flags only, so it does not erase from lists that the manager is emptying itself.
// Afterwards the view can be listed again.
void NetworkView::ForgetManagerLists()
{
    m_InUpdateList = false;
    m_InAllViews = false;
}

template <class TransferT>
void NetworkView::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
    // A remapping pass is concerned with object references, so only m_Observed takes part in it.
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    }
    transfer.Transfer(m_Observed, "m_Observed");
    if constexpr (!std::is_same_v<TransferT, RemapTransfer>)
    {
        transfer.Transfer(m_ViewID, "m_ViewID");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(NetworkView)

template void NetworkView::Transfer(BinaryWriteTransfer&);
// The template's body is in this file, so each transfer type used elsewhere needs an instantiation
// here; without it the program does not link.
template void NetworkView::Transfer(BinaryReadTransfer&);
template void NetworkView::Transfer(SwappedReadTransfer&);
template void NetworkView::Transfer(SafeReadTransfer&);
template void NetworkView::Transfer(TypeTreeTransfer&);
template void NetworkView::Transfer(RemapTransfer&);

void NetworkView::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    // The flag keeps a view that is loaded again from being listed twice.
    if (manager != nullptr && !m_InAllViews)
    {
        manager->GetAllViews().push_back(this);
        m_InAllViews = true;
    }
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    // Scene ids are checked and repaired only outside play mode, and only for views on active
    // objects.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && !IsApplicationPlaying())
    {
        CheckSceneViewID();
    }
    // Comes after the check above, because a scene id assigned there starts with level prefix 0.
    if ((mode & 1) != 0 && m_ViewID.type == NetworkViewID::kScene && manager != nullptr)
    {
        m_ViewID.levelPrefix = uint32_t(manager->GetLevelPrefix());
    }
}

// Makes sure that a view placed in a scene has a usable scene id: a zero id is replaced as new,
// while one of the wrong type, without a number or already taken is reported and replaced.
void NetworkView::CheckSceneViewID()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        return;
    }
    // One above the highest scene id in use: with 3 and 7 taken the answer is 8, and gaps are not
    // filled. Without scene views it is 1, which passes the test for ids above zero.
    auto nextSceneID = [&]
    {
        uint32_t highest = 0;
        for (const NetworkView* view : manager->GetAllViews())
        {
            if (view->m_ViewID.type == NetworkViewID::kScene)
            {
                highest = std::max(highest, view->m_ViewID.id);
            }
        }
        return NetworkViewID::Scene(highest + 1, 0);
    };
    if (m_ViewID.IsZero())
    {
        manager->NetworkLog("Allocating scene view ID to new object");
        SetViewID(nextSceneID());
        return;
    }
    bool valid = m_ViewID.type == NetworkViewID::kScene && m_ViewID.id > 0;
    // When two listed views share an id, the one being checked gives it up and the other keeps it.
    for (const std::vector<NetworkView*>* list : {&manager->GetSynchronisedViews(), &manager->GetUnsynchronisedViews()})
    {
        for (const NetworkView* view : *list)
        {
            if (valid && view != this && view->m_ViewID == m_ViewID)
            {
                valid = false;
            }
        }
    }
    if (!valid)
    {
        LogString(FormatString("Fixing invalid scene view ID %s", m_ViewID.ToString().c_str()).c_str());
        SetViewID(nextSceneID());
    }
}

void NetworkView::Reset()
{
    Behaviour::Reset();
    // Only a reference that no longer leads to a component is replaced, by the object's own
    // transform; a valid choice is kept.
    if (dynamic_cast<Vorla::Component*>(DereferenceInstanceID(m_Observed.GetInstanceID())) == nullptr)
    {
        Vorla::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr)
        {
            Vorla::Component* transform = gameObject->GetTransform();
            m_Observed.SetInstanceID(transform != nullptr ? transform->GetInstanceID() : 0);
        }
    }
}

// Resolved from the instance id on each call, so an observed component that has been destroyed
// gives null and not a stale pointer. An id that belongs to something other than a component gives
// null as well.
Vorla::Component* NetworkView::GetObserved() const
{
    return dynamic_cast<Vorla::Component*>(DereferenceInstanceID(m_Observed.GetInstanceID()));
}

void NetworkView::SetObserved(Vorla::Component* component)
{
    m_Observed.SetInstanceID(component != nullptr ? component->GetInstanceID() : 0);
}

// Dereferences the manager without a test; AddToUpdateLists checks it first.
std::vector<NetworkView*>& NetworkView::UpdateList() const
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    return m_StateSynchronization != kSyncOff ? manager.GetSynchronisedViews() : manager.GetUnsynchronisedViews();
}

void NetworkView::AddToUpdateLists()
{
    // Calling this repeatedly leaves a single entry in the list.
    if (GetNetworkManagerPtr() == nullptr || m_InUpdateList)
    {
        return;
    }
    UpdateList().push_back(this);
    m_InUpdateList = true;
}

void NetworkView::RemoveFromUpdateLists()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr && m_InUpdateList)
    {
        Unlink(manager->GetSynchronisedViews(), this);
        Unlink(manager->GetUnsynchronisedViews(), this);
    }
    m_InUpdateList = false;
}

// The mode decides which list a view belongs to, so the view leaves its list under the old mode
// and joins again under the new one. Going from kSyncOff to a synchronising mode moves it from the
// unsynchronised to the synchronised list; a view that was not listed stays unlisted.
void NetworkView::SetStateSynchronization(int32_t mode)
{
    const bool listed = m_InUpdateList;
    RemoveFromUpdateLists();
    m_StateSynchronization = mode;
    if (listed)
    {
        AddToUpdateLists();
    }
}

// Also works out the owner's address, which SendViewState and HandleStateUpdate rely on. Storing
// an id in m_ViewID directly would leave the previous owner in place.
void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        m_ViewID = id;
        return;
    }
    manager->NetworkLogFull("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                            id.ToString().c_str());
    if (manager->IsViewIDMine(id))
    {
        m_OwnerAddress = manager->GetPeer() != nullptr ? manager->GetPeer()->GetInternalID() : PeerAddress{0, 0, 0};
    }
    else if (manager->GetPeerRole() == NetworkManager::kServer)
    {
        // Only the server looks up the owner among the players. On a client, a view that is not
        // its own gets an unset address, and HandleStateUpdate takes a set address to mean that
        // the client owns the view.
        m_OwnerAddress = manager->GetPlayerAddress(manager->GetViewIDAllocator().FindOwner(id));
    }
    else
    {
        m_OwnerAddress = PeerAddress{0, 0, 0};
    }
    // Added entries start in scope; entries that already exist keep their setting.
    m_InScope.resize(manager->GetInitialStateIndexCount(), true);
    m_ViewID = id;
}

void NetworkView::SetInScope(int32_t index, bool inScope)
{
    if (index < 0)
    {
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // Remembered before the resize, since the log text below depends on it. For index 5 in a list
    // of two, the list grows to six: entries 2 to 4 become true and entry 5 takes the given value.
    const bool grows = size_t(index) >= m_InScope.size();
    if (grows)
    {
        m_InScope.resize(size_t(index) + 1, true);
    }
    m_InScope[size_t(index)] = inScope;
    if (manager != nullptr)
    {
        manager->NetworkLog(grows ? "New scope index %d is now %s scope for %s"
                                  : "Scope index %d is now %s scope for %s",
                            index, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
    }
}

bool NetworkView::IsInScope(int32_t index)
{
    if (index < 0)
    {
        return false;
    }
    // An index seen for the first time counts as in scope and is recorded, which is why this query
    // is not const.
    if (size_t(index) >= m_InScope.size())
    {
        SetInScope(index, true);
        return true;
    }
    return m_InScope[size_t(index)];
}

void NetworkView::SetInitialStateSent(int32_t index, bool sent)
{
    if (index < 0)
    {
        return;
    }
    // Entries skipped over while growing stay false, so those players still get a complete state.
    if (size_t(index) >= m_InitialStateSent.size())
    {
        m_InitialStateSent.resize(size_t(index) + 1, false);
    }
    else if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        manager->NetworkLog("Initial state being sent to index %d", index);
    }
    m_InitialStateSent[size_t(index)] = sent;
}

// An unknown or negative index counts as not sent.
bool NetworkView::IsInitialStateSent(int32_t index) const
{
    return index >= 0 && size_t(index) < m_InitialStateSent.size() && m_InitialStateSent[size_t(index)];
}

// With the flags gone, the next SendState treats each player in scope as new and packs a complete
// state for it.
void NetworkView::ResetSession()
{
    m_InitialStateSent.clear();
    m_OwnerAddress = PeerAddress{0, 0, 0};
}

// Serves both directions and answers whether the observed component was handled. False covers a
// missing component, an unsupported class, an animation without a provider and a script that
// cannot run or lacks the callback.
bool NetworkView::SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info)
{
    Vorla::Component* observed = GetObserved();
    if (observed == nullptr)
    {
        return false;
    }
    if (observed->IsDerivedFrom(kRigidbodyClassID))
    {
        SerializeRigidbody(*observed, packer);
        return true;
    }
    if (observed->IsDerivedFrom(Transform::kClassID))
    {
        SerializeTransform(static_cast<Transform&>(*observed), packer);
        return true;
    }
    if (observed->IsDerivedFrom(kAnimationClassID))
    {
        return SerializeAnimation(*observed, packer);
    }
    if (observed->IsDerivedFrom(kMonoBehaviourClassID))
    {
        Vorla::GameObject* gameObject = observed->GetGameObjectPtr();
        // Scripts on inactive objects are not called, neither for packing nor for reading.
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || g_ScriptSerializer == nullptr)
        {
            return false;
        }
        return g_ScriptSerializer(*this, *observed, packer, info);
    }
    return false;
}

// Rebuilds the manager's shared stream from the start, discarding its contents. The new state is
// collected in newState when one is given, and base is the previous state to compare with; a null
// base gives a complete state. The answer is whether there is anything worth sending.
bool NetworkView::PackState(NetBitStream& stream, std::vector<uint8_t>* newState, const uint8_t* base, int32_t baseSize,
                            uint8_t messageID)
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    stream.Reset();
    if (manager.IsUsingProxy() && manager.GetPeerRole() == NetworkManager::kClient)
    {
        // The relay byte has to precede the header, so that it is the first thing in a message a
        // client sends through the proxy.
        stream.WriteByte(NetworkMessages::kRelayStateRequest);
    }
    NetworkMessages::StateUpdateHeader header;
    // Replaced by the peer's own clock below when there is a peer.
    header.time = VorlaNet::GetTime();
    if (manager.GetPeer() != nullptr)
    {
        header.time = manager.GetPeer()->GetTime();
    }
    header.id = messageID;
    header.view = m_ViewID;
    if (!NetworkMessages::WriteStateUpdateHeader(stream, header))
    {
        return false;
    }
    StatePacker packer(stream, newState, base, baseSize, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    Vorla::Component* observed = GetObserved();
    if (!SerializeObserved(packer, info))
    {
        // A missing component, or an animation without a provider, fails without a message; other
        // failures are reported.
        if (observed != nullptr && !observed->IsDerivedFrom(kAnimationClassID))
        {
            manager.NetworkError(kUnsupportedSend, m_ViewID.ToString().c_str());
        }
        return false;
    }
    return packer.HasChanged();
}

// Sends the one packed stream to each target, so it must not be repacked before the loop is done.
// The caller has already made sure that there is a peer.
void NetworkView::SendToPlayers(NetworkManager& manager, const std::vector<SendTarget>& targets,
                                VorlaNet::PacketReliability reliability, bool initial)
{
    VorlaNet::NetPeer& peer = *manager.GetPeer();
    NetBitStream& stream = manager.GetBitStream();
    for (const SendTarget& target : targets)
    {
        bool sent = false;
        if (target.relayed)
        {
            // Wraps the packed state together with the target's address, so each relayed player
            // needs its own message; the shared stream stays as it is for the next target.
            NetBitStream relay;
            NetworkMessages::WriteRelay(relay, NetworkMessages::kRelayRequest, target.address, stream);
            if (manager.GetDebugLevel() >= 2)
            {
                manager.NetworkLogFull(initial ? "Sending initial state relay message through proxy, destination is %s"
                                               : "Sending state update relay message through proxy, destination is %s",
                                       target.address.ToString().c_str());
            }
            sent = peer.Send(relay, VorlaNet::HIGH_PRIORITY, reliability, 0, manager.GetProxyAddress(), false);
            if (!sent)
            {
                manager.NetworkError(initial ? "Failed to send relayed initial update"
                                             : "Failed to send relayed state update");
            }
        }
        else
        {
            sent = peer.Send(stream, VorlaNet::HIGH_PRIORITY, reliability, 0, target.address, false);
            if (!sent)
            {
                manager.NetworkError(initial ? "Failed to send initial update" : "Failed to send state update");
            }
        }
        if (!sent)
        {
            // That player never got this state: the next pass gives it a complete one again.
            SetInitialStateSent(target.initIndex, false);
        }
    }
}

// With broadcast the server addresses each player except the given one, without it only that one.
// A client ignores the address and the send groups and goes through all its player records. Scope
// applies in both roles.
void NetworkView::SendState(const PeerAddress& address, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || manager->GetPeer() == nullptr)
    {
        return;
    }
    // Main thread only; kept between calls so a pass over many views allocates nothing.
    static std::vector<SendTarget> updateTargets;
    static std::vector<SendTarget> initialTargets;
    // The lists are static and still hold the targets of the previous call.
    updateTargets.clear();
    initialTargets.clear();
    const bool server = manager->GetPeerRole() == NetworkManager::kServer;
    // Sending runs no script, so the table cannot change under this walk.
    for (const NetworkPlayerRecord& player : manager->GetPlayers())
    {
        const bool selected = broadcast ? player.address != address : player.address == address;
        // The group selects one bit of the player's mask: group 33 uses bit 33 % 32 = 1, so a mask
        // of 2 lets it through and a mask of 1 does not.
        if (server && (!selected || ((player.sendGroups >> (uint32_t(m_Group) % 32)) & 1u) == 0))
        {
            continue;
        }
        if (!IsInScope(player.initIndex))
        {
            continue;
        }
        const SendTarget target{player.address, player.initIndex, player.relayed};
        if (IsInitialStateSent(player.initIndex))
        {
            updateTargets.push_back(target);
        }
        else
        {
            initialTargets.push_back(target);
            // Marked before the message goes out; SendToPlayers takes the mark back if sending
            // fails.
            SetInitialStateSent(player.initIndex, true);
        }
    }

    NetBitStream& stream = manager->GetBitStream();
    const bool reliable = m_StateSynchronization == kReliableDeltaCompressed;
    const bool tracing = manager->GetDebugLevel() >= 2;
    // Updates go before initial states. Both use the same stream and m_NextState, and in reliable
    // mode the initial pass replaces m_LastSentState; run first, it would leave the update to be
    // compared with the state just packed instead of the one these players hold.
    if (!updateTargets.empty())
    {
        // After a swap this still holds an older state, which must not mix with the new one.
        m_NextState.clear();
        const bool changed = reliable ? PackState(stream, &m_NextState, m_LastSentState.data(),
                                                  int32_t(m_LastSentState.size()), NetworkMessages::kStateUpdate)
                                      : PackState(stream, nullptr, nullptr, 0, NetworkMessages::kStateUpdate);
        if (changed)
        {
            // A delta builds on the one before it, so none may be lost or overtaken. Without
            // deltas each update stands alone, and a lost one is made good by the next.
            SendToPlayers(*manager, updateTargets,
                          reliable ? VorlaNet::RELIABLE_ORDERED : VorlaNet::UNRELIABLE_SEQUENCED, false);
            if (tracing)
            {
                manager->NetworkLogFull("Sending generic state update, broadcast %s, view ID '%s'\n",
                                        broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            }
            // The base advances only when an update was sent. An unchanged pass keeps the old one,
            // which is what the receivers still hold.
            if (reliable)
            {
                m_LastSentState.swap(m_NextState);
            }
        }
    }
    if (!initialTargets.empty())
    {
        m_NextState.clear();
        // No base is given, so the state is complete. It is sent reliably and in order whatever
        // the view's mode.
        PackState(stream, reliable ? &m_NextState : nullptr, nullptr, 0, NetworkMessages::kInitialState);
        SendToPlayers(*manager, initialTargets, VorlaNet::RELIABLE_ORDERED, true);
        if (tracing)
        {
            manager->NetworkLogFull("Sending generic initial state update, broadcast %s, view ID '%s'\n",
                                    broadcast ? "on" : "off", m_ViewID.ToString().c_str());
        }
        // Later deltas for all players start from this state.
        if (reliable)
        {
            m_LastSentState.swap(m_NextState);
        }
    }
}

// The receiving counterpart of PackState; the stream has to stand just behind the header.
void NetworkView::ReceiveState(NetBitStream& stream, const NetworkMessageInfo& info, uint8_t messageID)
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    const bool reliable = m_StateSynchronization == kReliableDeltaCompressed;
    if (messageID == NetworkMessages::kInitialState)
    {
        m_InitialStateReceived = true;
        // An initial state was packed without a base, so it has to be read without one too.
        m_LastReceivedState.clear();
    }
    else if (reliable && !m_InitialStateReceived)
    {
        // A delta cannot be applied without the state it builds on. In the other modes each update
        // is complete, so they need no initial state first.
        manager.NetworkError(
            "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
            m_ViewID.ToString().c_str());
        return;
    }
    Vorla::Component* observed = GetObserved();
    if (observed == nullptr)
    {
        LogString("Receiving state for an object whose network view exists but the observed object no longer exists");
        return;
    }
    // The old state is still read as the base while the new one is written, so they need separate
    // buffers.
    std::vector<uint8_t> newState;
    StatePacker packer =
        reliable ? StatePacker(stream, &newState, m_LastReceivedState.data(), int32_t(m_LastReceivedState.size()), true)
                 : StatePacker(stream, true);
    if (!SerializeObserved(packer, info))
    {
        // An animation without a provider is passed over silently here, as it is when packing.
        if (!observed->IsDerivedFrom(kAnimationClassID))
        {
            manager.NetworkError("%s", kUnsupportedReceive);
        }
        return;
    }
    if (manager.GetDebugLevel() >= 2)
    {
        manager.NetworkLogFull("Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    }
    if (reliable)
    {
        // Matches the swap of m_LastSentState on the sending side, so the next delta is read
        // against the state it was packed from.
        m_LastReceivedState.swap(newState);
    }
}

// Reads the header, finds the view and applies the group and role checks; only then is the
// observed component touched. Each refusal returns with the view unchanged.
void HandleStateUpdate(NetworkManager& manager, NetBitStream& stream, const PeerAddress& sender)
{
    NetworkMessages::StateUpdateHeader header;
    stream.ResetReadPointer();
    if (!NetworkMessages::ReadStateUpdateHeader(stream, header))
    {
        manager.NetworkError("A state update from %s is shorter than its header; it is ignored.",
                             sender.ToString().c_str());
        return;
    }
    NetworkMessageInfo info;
    // The header's time is divided by 1000 for the scripts: 2500 becomes 2.5.
    info.timeStamp = double(header.time) / 1000.0;
    info.sender = manager.GetPlayerIndex(sender);
    info.viewID = header.view;
    NetworkView* view = manager.FindNetworkView(header.view);
    if (view == nullptr)
    {
        manager.NetworkError("Received state update for view id' %s' but the NetworkView doesn't exist",
                             header.view.ToString().c_str());
        return;
    }
    // A sender without a record has no group mask; the role checks below refuse it.
    if (manager.GetPlayerIndex(sender) != -1 && !manager.IsReceiveGroupEnabled(sender, view->GetGroup()))
    {
        manager.NetworkLog("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                           header.view.ToString().c_str(), view->GetGroup());
        return;
    }
    if (manager.GetPeerRole() == NetworkManager::kClient)
    {
        // On a client a set owner address means that the view is its own, and its own state is not
        // overwritten from outside.
        if (view->GetOwnerAddress().IsSet())
        {
            manager.NetworkError("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // Behind a proxy the server's messages arrive from the proxy's address, so that is the one
        // to compare with.
        const PeerAddress server = manager.IsUsingProxy() ? manager.GetProxyAddress() : manager.GetServerAddress();
        if (sender != server)
        {
            manager.NetworkError(
                "State update was received from someone else than the server. Packet was ignored. Sender was %s",
                sender.ToString().c_str());
            return;
        }
    }
    else if (manager.GetPeerRole() == NetworkManager::kServer && sender != view->GetOwnerAddress())
    {
        // The server accepts a view's state from its owner only and drops the rest without a
        // message.
        return;
    }
    // The stream now stands behind the header, where the packed state begins.
    view->ReceiveState(stream, info, header.id);
}
