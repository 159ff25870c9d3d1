#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Network/Kit/VorlaNet.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class NetworkManager;
class StatePacker;

// What a script's state serialisation and a received call are told about their message.
struct NetworkMessageInfo
{
    // Seconds; -1.0 when writing or when the message had no time stamp.
    double timeStamp = -1.0;
    // The sender's player index; -1 when writing or when the sender has no record.
    int32_t sender = -1;
    NetworkViewID viewID;
};

// Makes a game object take part in the network game: it carries the id every peer agrees on and
// synchronises one observed component's state (a Transform, a Rigidbody, a legacy Animation or a
// script) through the network manager's state passes.
class NetworkView final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 148;

    enum StateSynchronization : int32_t
    {
        kSyncOff = 0,
        kReliableDeltaCompressed = 1,
        // Any other value: unreliable, every update complete.
    };

    // Packs or unpacks a script's state through its "OnSerializeNetworkView"; installed by the script
    // side. Answers whether the script had such a method (the packer's changed flag is the caller's).
    using ScriptSerializer = bool (*)(NetworkView& view, Vorla::Component& script, StatePacker& packer,
                                      const NetworkMessageInfo& info);
    static void SetScriptSerializer(ScriptSerializer serializer);
    static ScriptSerializer GetScriptSerializer();

    explicit NetworkView(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;
    // Bit 0 of the mode: loaded additively.
    void AfterLoad(int32_t mode) override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Update() override {}

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }

    // Also works out the owner and sizes the in-scope bits to the manager's players.
    void SetViewID(const NetworkViewID& id);

    const VorlaNet::PeerAddress& GetOwnerAddress() const { return m_OwnerAddress; }

    void SetOwnerAddress(const VorlaNet::PeerAddress& address) { m_OwnerAddress = address; }

    int32_t GetGroup() const { return m_Group; }

    void SetGroup(int32_t group) { m_Group = group; }

    int32_t GetStateSynchronization() const { return m_StateSynchronization; }

    // Moves the view between the manager's synchronised and unsynchronised lists when it is listed.
    void SetStateSynchronization(int32_t mode);

    Vorla::Component* GetObserved() const;

    void SetObserved(Vorla::Component* component);

    // Bits of the players' initial-state indices.
    void SetInScope(int32_t index, bool inScope);
    // An index past the array is first set in scope.
    bool IsInScope(int32_t index);
    void SetInitialStateSent(int32_t index, bool sent);
    bool IsInitialStateSent(int32_t index) const;

    bool HasReceivedInitialState() const { return m_InitialStateReceived; }

    // To every player but `address` when broadcasting, else only to it.
    void SendState(const VorlaNet::PeerAddress& address, bool broadcast);
    // Builds one complete state message (127 or 128) in the stream; answers the packer's changed flag.
    bool PackState(VorlaNet::NetBitStream& stream, std::vector<uint8_t>* newState, const uint8_t* base,
                   int32_t baseSize, uint8_t messageID);
    // The stream is positioned after the view id.
    void ReceiveState(VorlaNet::NetBitStream& stream, const NetworkMessageInfo& info, uint8_t messageID);

    // While not playing: a zero, foreign or repeated scene id is replaced by one above the highest.
    void CheckSceneViewID();

    // Ends the view's part of a game: the initial-state bits go and no peer owns it.
    void ResetSession();
    void UnlinkFromManager();
    // For the manager's clean-up, which empties its lists itself.
    void ForgetManagerLists();

    const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }

protected:
    ~NetworkView() override;

private:
    // Packs or unpacks the observed component by its kind; false when nothing could be packed.
    bool SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info);
    std::vector<NetworkView*>& UpdateList() const;

    struct SendTarget
    {
        VorlaNet::PeerAddress address;
        int32_t initIndex = 0;
        bool relayed = false;
    };

    void SendToPlayers(NetworkManager& manager, const std::vector<SendTarget>& targets,
                       VorlaNet::PacketReliability reliability, bool initial);

    NetworkViewID m_ViewID;
    PPtr<Vorla::Component> m_Observed;
    VorlaNet::PeerAddress m_OwnerAddress{0, 0, 0};
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    // Room for the state being packed; swapped with the last sent state, so neither reallocates.
    std::vector<uint8_t> m_NextState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_InScope;
    bool m_InUpdateList = false;
    bool m_InAllViews = false;
    bool m_InitialStateReceived = false;
};

// The handler of messages 127 and 128; `sender` is the relayed player's address when the proxy
// relayed the message, else the packet's sender.
void HandleStateUpdate(NetworkManager& manager, VorlaNet::NetBitStream& stream, const VorlaNet::PeerAddress& sender);
