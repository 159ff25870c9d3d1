/*
 * Works in two halves around the log of packets a counting peer has sent. The reading half filters
 * that log by target address and first byte, then parses what it finds; the writing half builds
 * byte vectors ready to be injected as a service's answer. The fixture creates the time, input,
 * network and master-server objects in that order, and Frame pumps the last two once. The clock
 * and the event list are function statics, because the callbacks that use them capture nothing, so
 * SetUp has to reset both for each test.
 */
#pragma once

// Loopback fakes of the outside services (facilitator, tester, proxy, master server) over the
// counting kit, and the fixture their tests share: a network manager in slot 13, the master-server
// client in slot 14, the time manager on an injected clock, and the script events they sent. Each
// fake reads what our side sent to its address and writes the answers that service would give.
#include "Platform/Net/VorlaNetKit.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Network/Kit/RowDatabaseClient.h"
#include "Runtime/Network/LocalAddresses.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ServiceFakes
{
using VorlaNet::CountingPeer;
using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

inline const PeerAddress kLoopbackMaster{0x0100007Fu, 23466, 0};
inline const PeerAddress kLoopbackFacilitator{0x0100007Fu, 50005, 0};
inline const PeerAddress kLoopbackTester{0x0100007Fu, 10737, 0};
inline const PeerAddress kLoopbackProxy{0x0100007Fu, 10746, 0};

inline std::vector<uint8_t> Bytes(const NetBitStream& stream)
{
    const auto bytes = stream.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// What a service received from one peer: the sent packets to its address whose first byte is `id`.
inline std::vector<std::vector<uint8_t>> Received(const CountingPeer& peer, const PeerAddress& service, uint8_t id)
{
    // Copies come back in sending order, so the result stays valid when the peer's log grows or is
    // cleared. An empty packet is skipped before its first byte is read.
    std::vector<std::vector<uint8_t>> found;
    for (const CountingPeer::Sent& sent : peer.SentPackets())
    {
        if (sent.target == service && !sent.bytes.empty() && sent.bytes[0] == id)
        {
            found.push_back(sent.bytes);
        }
    }
    return found;
}

// The master server: takes row updates and queries, answers with identifiers and host lists.
struct FakeMasterServer
{
    PeerAddress address = kLoopbackMaster;

    std::vector<VorlaNet::RowUpdate> Updates(const CountingPeer& peer) const
    {
        std::vector<VorlaNet::RowUpdate> updates;
        for (const auto& bytes : Received(peer, address, VorlaNet::kMessageDatabaseUpdateRow))
        {
            NetBitStream in(bytes.data(), bytes.size());
            VorlaNet::RowUpdate update;
            // The check doesn't stop the loop: a row that fails to parse marks the test failed and
            // is still appended, so the count of updates equals the count of messages sent.
            EXPECT_TRUE(VorlaNet::ReadRowUpdate(in, update));
            updates.push_back(update);
        }
        return updates;
    }

    size_t Queries(const CountingPeer& peer) const
    {
        return Received(peer, address, VorlaNet::kMessageDatabaseQueryTable).size();
    }

    static std::vector<uint8_t> Identifier(uint32_t id)
    {
        NetBitStream out;
        out.WriteByte(MasterServerInterface::kRegistrationIdentifier);
        out.WriteUInt32(id);
        return Bytes(out);
    }

    static std::vector<uint8_t> Redirection(const PeerAddress& master, const PeerAddress& facilitator)
    {
        NetBitStream out;
        out.WriteByte(MasterServerInterface::kRedirection);
        NetworkMessages::WritePeerAddress(out, master);
        NetworkMessages::WritePeerAddress(out, facilitator);
        return Bytes(out);
    }

    static std::vector<uint8_t> Text(const std::string& text, uint32_t claimedLength)
    {
        NetBitStream out;
        out.WriteByte(MasterServerInterface::kTextMessage);
        // The length is the caller's claim and isn't tied to the text: Text("hello", 100)
        // announces 100 bytes and carries 5.
        out.WriteUInt32(claimedLength);
        out.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return Bytes(out);
    }

    static std::vector<uint8_t> HostList(const VorlaNet::DatabaseTable& table)
    {
        NetBitStream out;
        out.WriteByte(VorlaNet::kMessageDatabaseQueryReply);
        VorlaNet::WriteReplyTable(out, table);
        return Bytes(out);
    }
};

// A row as the master server lists it: its four own cells, then the host's eight and its text.
inline VorlaNet::DatabaseRow HostRow(const std::string& name, std::vector<uint8_t> addresses, double port)
{
    const auto number = [](double value)
    {
        VorlaNet::DatabaseCell cell;
        cell.number = value;
        return cell;
    };
    const auto text = [](const std::string& value, VorlaNet::DatabaseCellType type = VorlaNet::kCellText)
    {
        VorlaNet::DatabaseCell cell;
        cell.type = type;
        cell.bytes.assign(value.begin(), value.end());
        return cell;
    };
    VorlaNet::DatabaseRow row;
    // The order of the pushes fixes each cell's index: name 5, addresses 9, port 10, comment 11. A
    // cell added in the middle shifts those after it.
    row.cells = {number(1), number(2), number(3), number(4), number(1), text(name), number(3.9), number(8), number(0)};
    VorlaNet::DatabaseCell ip;
    ip.type = VorlaNet::kCellBinary;
    ip.bytes = std::move(addresses);
    row.cells.push_back(ip);
    row.cells.push_back(number(port));
    row.cells.push_back(text("a comment"));
    row.cells.push_back(text("1234"));
    return row;
}

// Slots of 16 bytes, each text NUL-padded.
inline std::vector<uint8_t> AddressCell(const std::vector<std::string>& texts)
{
    // Two texts give 32 zeroed bytes, the second starting at byte 16. The copy doesn't clip, so a
    // text must fit in 16 bytes; one of exactly 16 fills its slot without a NUL.
    std::vector<uint8_t> cell(texts.size() * kAddressSlotSize, 0);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        std::copy(texts[i].begin(), texts[i].end(), cell.begin() + i * kAddressSlotSize);
    }
    return cell;
}

struct Event
{
    std::string message;
    int32_t value;

    bool operator==(const Event&) const = default;
};

inline std::vector<Event>& RecordedEvents()
{
    // A local static of an inline function is one object for the whole program, so source files
    // that include this header share the same list.
    static std::vector<Event> events;
    return events;
}

inline double& FakeSeconds()
{
    static double seconds = 0.0;
    return seconds;
}

class ServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordedEvents().clear();
        SetNetworkEventObserver(
            [](const MessageIdentifier& message, int32_t value) {
                RecordedEvents().push_back(Event{message.messageName, value});
            });
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        m_Time->SetClock([](void*) { return FakeSeconds(); }, nullptr);
        FakeSeconds() = 0.0;
        // Comes after the clock callback is set and its seconds are zeroed, so the manager starts
        // from 0 and not from where a preceding test left the clock.
        m_Time->ResetTime(true);
        m_Input = static_cast<InputManager*>(CreateObjectByClassID(InputManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kInputManagerSlot, m_Input);
        m_Manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kNetworkManagerSlot, m_Manager);
        m_Master = static_cast<MasterServerInterface*>(
            CreateObjectByClassID(MasterServerInterface::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kMasterServerInterfaceSlot, m_Master);
        m_Master->SetAddressSource(&TwoAddresses);
    }

    void TearDown() override
    {
        // The settings don't belong to the fixture's objects and would outlast them, so a host set
        // by one test is blanked before the next begins.
        for (const char* key :
             {kMasterServerHostSetting, kProxyHostSetting, kFacilitatorHostSetting, kConnectionTesterHostSetting})
        {
            SetStringSetting(key, "");
        }
        DeleteObjectNow(m_Master);
        DeleteObjectNow(m_Manager);
        SetManagerBySlot(kInputManagerSlot, nullptr);
        DeleteObjectNow(m_Input);
        SetManagerBySlot(kTimeManagerSlot, nullptr);
        DeleteObjectNow(m_Time);
        // The observer goes last: events raised while the managers are deleted are still recorded,
        // and the list they land in outlives the fixture.
        SetNetworkEventObserver(nullptr);
    }

    static int TwoAddresses(LocalAddressSlots& slots)
    {
        // slots is a reference to the array, so sizeof gives the size of the whole array and not
        // of a pointer, and the unused slots end up zeroed. The result, 2, must match the number
        // of slots filled below.
        std::memset(slots, 0, sizeof(slots));
        std::strcpy(slots[0], "192.168.7.2");
        std::strcpy(slots[1], "10.1.2.3");
        return 2;
    }

    // Holds while the counting kit made the manager's peer; with a peer from another kit the cast
    // would be wrong.
    CountingPeer& Peer() const { return static_cast<CountingPeer&>(*m_Manager->GetPeer()); }

    CountingPeer& QueryPeer() const { return static_cast<CountingPeer&>(*m_Master->GetQueryPeer()); }

    // One frame of the network step: the manager's pump, then the master-server client's.
    std::string Frame()
    {
        return CaptureReports(
            [&]
            {
                m_Manager->UpdateNetworking();
                m_Master->UpdateNetworking();
            });
    }

    void Advance(double seconds) { FakeSeconds() += seconds; }

    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
    NetworkManager* m_Manager = nullptr;
    MasterServerInterface* m_Master = nullptr;
};
} // namespace ServiceFakes
