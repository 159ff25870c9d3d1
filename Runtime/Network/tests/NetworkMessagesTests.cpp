// The engine's wire forms: view ids, addresses, the messages 127 to 136, the script-RPC header and
// the engine RPC payloads, and how their readers meet short input.
#include "Runtime/Network/NetworkMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace NetworkMessages;
using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace
{
// The result holds whole bytes, so a message that ends inside a byte is compared with its padding
// bits included.
std::vector<uint8_t> WrittenBytes(const NetBitStream& stream)
{
    return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
}

// The reader gets whole bytes, not the exact bit count: 19 written bits come back as 3 bytes, with
// up to seven padding bits after the message. Tests that need an exact end cut the stream
// themselves.
NetBitStream Reading(const NetBitStream& written)
{
    return NetBitStream(written.GetData(), written.GetNumberOfBytesUsed());
}

// The port goes in first and the text address is set afterwards, so callers rely on
// SetBinaryAddress leaving the port alone. The address test shows that it does, since 25000 is
// still there on the wire.
PeerAddress Loopback(uint16_t port)
{
    PeerAddress address{0, port, 0};
    address.SetBinaryAddress("127.0.0.1");
    return address;
}
} // namespace

// Pins the limits of the two compact forms from both sides, then reads each written id back. A
// change to a field width shows up here as a wrong bit count before it shows up as a wrong id.
TEST(NetworkViewIDWire, EachIdTakesTheFirstFormThatFits)
{
    struct Case
    {
        NetworkViewID id;
        bool written;
        // Length the stream must have afterwards. It is 0 for a refused id, because a refusal must
        // leave no partial bits behind.
        uint32_t bits;
        std::vector<uint8_t> bytes; // empty: not compared
    };

    // The 16-bit form has 14 bits for the id: a scene id takes 10 and its level prefix 4, so 1023
    // with 15 fits while 1024 or prefix 16 moves to 32 bits. An allocated number takes all 14, so
    // 16383 is its last short value. The 32-bit form has 29 bits, split 14 and 15 for a scene id.
    // The low byte goes first: 300 is 0x12C, written as bits 01, then 0x2C, then 000001, which
    // gives 4B 01.
    const Case cases[] = {
        {NetworkViewID::Scene(1023, 15), true, 16, {0x3F, 0xFF}},
        {NetworkViewID::Scene(1, 0), true, 16, {0x00, 0x04}},
        {NetworkViewID::Scene(1024, 0), true, 32, {}},
        {NetworkViewID::Scene(5, 16), true, 32, {}},
        {NetworkViewID::Scene(16383, 32767), true, 32, {}},
        {NetworkViewID::Allocated(300), true, 16, {0x4B, 0x01}},
        {NetworkViewID::Allocated(16383), true, 16, {}},
        {NetworkViewID::Allocated(16384), true, 32, {}},
        {NetworkViewID::Allocated(536870911), true, 32, {}},
        {NetworkViewID::Allocated(536870912), false, 0, {}},
        {NetworkViewID::Scene(1, 32768), false, 0, {}},
        {NetworkViewID::Scene(16384, 0), false, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id.ToString());
        NetBitStream stream;
        ASSERT_EQ(c.id.Write(stream), c.written);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        if (!c.bytes.empty())
        {
            EXPECT_EQ(WrittenBytes(stream), c.bytes);
        }
        if (c.written)
        {
            // Only written ids are read back, since a refused one leaves an empty stream.
            NetBitStream in = Reading(stream);
            NetworkViewID read;
            ASSERT_TRUE(read.Read(in));
            EXPECT_EQ(read, c.id);
        }
    }
}

// Cuts each form one bit short and checks that the reader fails and resets its output. The
// reserved form is 64 bits long, and when whole it reads successfully as id zero with its kind
// kept, so a zero id alone does not mean failure.
TEST(NetworkViewIDWire, ReaderFailsShortAndKeepsTheZeroId)
{
    struct Case
    {
        const char* what;
        std::function<void(NetBitStream&)> write;
        uint32_t keepBits; // the stream is cut to this many bits
        bool ok;
        NetworkViewID expected;
    };

    const Case cases[] = {
        {"15 bits", [](NetBitStream& s) { NetworkViewID::Allocated(7).Write(s); }, 15, false, {}},
        {"32-bit form with 31 bits", [](NetBitStream& s) { NetworkViewID::Allocated(70000).Write(s); }, 31, false, {}},
        {"reserved form whole", [](NetBitStream& s) { NetworkViewID::WriteReservedForm(s, NetworkViewID::kScene); }, 64,
         true, NetworkViewID{0, 0, NetworkViewID::kScene}},
        {"reserved form short",
         [](NetBitStream& s) { NetworkViewID::WriteReservedForm(s, NetworkViewID::kScene); },
         63,
         false,
         {}},
    };
    // Each case is written whole into one stream, and its first keepBits bits are then copied to a
    // second one, which gives cuts that do not fall on a byte boundary.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetBitStream full;
        c.write(full);
        NetBitStream cut;
        cut.WriteBits(full.GetData(), c.keepBits, false);
        // Starts from a non-zero id on purpose. If a failing Read left its output untouched, 99
        // would remain and the comparison with the default id below would catch it.
        NetworkViewID read = NetworkViewID::Allocated(99);
        EXPECT_EQ(read.Read(cut), c.ok);
        EXPECT_EQ(read, c.expected);
    }
}

TEST(NetworkViewIDWire, TextNamesTheKind)
{
    EXPECT_EQ(NetworkViewID::Scene(12, 3).ToString(), "SceneID: 12 Level Prefix: 3");
    // 4000000000 is above the signed 32-bit maximum, so printing it through a signed format would
    // show a negative number.
    EXPECT_EQ(NetworkViewID::Allocated(4000000000u).ToString(), "AllocatedID: 4000000000");
    // Aggregate initialisation can hold values that Write refuses, so the text length is bounded
    // for the largest 32-bit fields and not just for ids that can be sent.
    EXPECT_LE((NetworkViewID{4294967295u, 4294967295u, 1}).ToString().size(), 127u);
}

TEST(NetworkMessageWire, AddressAndTimeStampPrefix)
{
    NetBitStream stream;
    WritePeerAddress(stream, Loopback(25000));
    // The four address bytes are sent inverted: 7F 00 00 01 becomes 80 FF FF FE. The port follows
    // with its high byte first and not inverted, 25000 being 0x61A8.
    EXPECT_EQ(WrittenBytes(stream), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFE, 0x61, 0xA8}));
    NetBitStream in = Reading(stream);
    PeerAddress read;
    ASSERT_TRUE(ReadPeerAddress(in, read));
    EXPECT_EQ(read, Loopback(25000));

    // The id of a time-stamped packet is byte 9; a prefix of 9 bytes or fewer is its own id.
    const std::vector<uint8_t> stamped = {27, 0, 0, 0, 0, 0, 0, 0, 1, 129};
    // Byte 0 is the time-stamp marker 27, bytes 1 to 8 are the time, and byte 9 is the real id, so
    // ten bytes is the shortest packet whose inner id can be read.
    EXPECT_EQ(PacketMessageID(stamped.data(), 10), 129);
    EXPECT_EQ(PacketMessageID(stamped.data(), 9), 27);
    EXPECT_EQ(PacketMessageID(stamped.data(), 1), 27);
    const std::vector<uint8_t> relayed = {135, 1, 2, 3, 4, 5, 6, 27, 0, 0, 0, 0, 0, 0, 0, 0, 128};
    // The relay id and a six-byte address fill bytes 0 to 6, so the inner packet starts at byte 7
    // and its stamped id lies at 7 + 9 = 16. One byte fewer gives 0, not the marker 27 that
    // PacketMessageID would return, and a relay with nothing inside gives 0 too.
    EXPECT_EQ(RelayedMessageID(relayed.data(), uint32_t(relayed.size())), 128);
    EXPECT_EQ(RelayedMessageID(relayed.data(), 16), 0);
    EXPECT_EQ(RelayedMessageID(relayed.data(), 7), 0);
}

// Each block writes one message and reads it into a default-built struct, so a field the reader
// forgets keeps its default and fails the comparison.
TEST(NetworkMessageWire, EachMessageReadsBackFieldForField)
{
    {
        PlayerSetup setup{0, 3, 50, {}};
        setup.batches.resize(BatchCount(100, 50));
        setup.batches = {4, 9};
        // The count is rounded up, so 101 entries in batches of 50 need a third batch. A batch
        // size of 0 must give one batch instead of dividing by zero.
        EXPECT_EQ(BatchCount(100, 50), 2u);
        EXPECT_EQ(BatchCount(101, 50), 3u);
        EXPECT_EQ(BatchCount(100, 0), 1u);
        NetBitStream stream;
        WritePlayerSetup(stream, setup);
        // One id byte, five 32-bit values and two 32-bit batch entries make 29 bytes.
        EXPECT_EQ(stream.GetNumberOfBytesUsed(), 1u + 5 * 4 + 2 * 4);
        NetBitStream in = Reading(stream);
        PlayerSetup read;
        ASSERT_TRUE(ReadPlayerSetup(in, read));
        EXPECT_EQ(read.serverPlayer, 0);
        EXPECT_EQ(read.newPlayer, 3);
        EXPECT_EQ(read.batchSize, 50u);
        EXPECT_EQ(read.batches, (std::vector<uint32_t>{4, 9}));
    }
    {
        NetBitStream stream;
        // The mask sets the highest and the lowest bit, so a lost or shifted end bit is noticed,
        // and player -1 checks that the sign survives.
        ASSERT_TRUE(WriteRemoveRPCs(stream, RemoveRPCs{-1, NetworkViewID::Scene(3, 1), 0x80000001u}));
        NetBitStream in = Reading(stream);
        RemoveRPCs read;
        ASSERT_TRUE(ReadRemoveRPCs(in, read));
        EXPECT_EQ(read.player, -1);
        EXPECT_EQ(read.view, NetworkViewID::Scene(3, 1));
        EXPECT_EQ(read.groupMask, 0x80000001u);
    }
    {
        NetBitStream stream;
        WriteClientHello(stream);
        // The version follows the id byte as a 32-bit integer with its most significant byte
        // first.
        EXPECT_EQ(WrittenBytes(stream), (std::vector<uint8_t>{131, 0, 0, 0, 1}));
        NetBitStream in = Reading(stream);
        int32_t version = 0;
        ASSERT_TRUE(ReadClientHello(in, version));
        EXPECT_EQ(version, 1);
    }
    // Run both ways because the password is optional: without one, the flag must read false and
    // the text must stay empty, with the other fields still intact.
    for (bool withPassword : {false, true})
    {
        SCOPED_TRACE(withPassword ? "132 with password" : "132 without password");
        ClientHelloViaProxy hello{Loopback(4000), withPassword, withPassword ? "open sesame" : "", true};
        NetBitStream stream;
        WriteClientHelloViaProxy(stream, hello);
        NetBitStream in = Reading(stream);
        ClientHelloViaProxy read;
        ASSERT_TRUE(ReadClientHelloViaProxy(in, read));
        EXPECT_EQ(read.server, hello.server);
        EXPECT_EQ(read.hasPassword, withPassword);
        EXPECT_EQ(read.password, hello.password);
        EXPECT_TRUE(read.natInUse);
    }
    {
        NetBitStream state;
        ASSERT_TRUE(
            WriteStateUpdateHeader(state, StateUpdateHeader{123456789, kInitialState, NetworkViewID::Allocated(77)}));
        // One extra bit makes the state message end inside a byte: 80 bits of time stamp and id,
        // 16 of view id and this one give 97 bits, carried as 13 bytes. The relay forms must not
        // drop that last partial byte.
        state.WriteBit(true);
        NetBitStream relayRequest;
        WriteRelayStateRequest(relayRequest, state);
        EXPECT_EQ(relayRequest.GetData()[0], kRelayStateRequest);
        // The request id is simply put in front, so the inner message still begins with its own
        // time-stamp marker.
        EXPECT_EQ(relayRequest.GetData()[1], 27);
        {
            NetBitStream in = Reading(relayRequest);
            std::vector<uint8_t> inner;
            ASSERT_TRUE(ReadRelayStateRequest(in, inner));
            EXPECT_EQ(inner, WrittenBytes(state));
        }

        // Both directions share one layout, the id, an address and then the untouched message, so
        // one reader serves both and only the id tells them apart.
        for (uint8_t id : {kRelayRequest, kRelayedMessage})
        {
            NetBitStream stream;
            WriteRelay(stream, id, Loopback(9), state);
            EXPECT_EQ(RelayedMessageID(stream.GetData(), stream.GetNumberOfBytesUsed()), kInitialState);
            NetBitStream in = Reading(stream);
            Relay read;
            ASSERT_TRUE(ReadRelay(in, read));
            EXPECT_EQ(read.address, Loopback(9));
            // The relayed bytes are parsed again as a state message, which shows that the inner
            // packet arrives complete with its time stamp.
            NetBitStream inner(read.message.data(), read.message.size());
            StateUpdateHeader header;
            ASSERT_TRUE(ReadStateUpdateHeader(inner, header));
            EXPECT_EQ(header.time, 123456789u);
            EXPECT_EQ(header.id, kInitialState);
            EXPECT_EQ(header.view, NetworkViewID::Allocated(77));
        }
    }
    {
        NetBitStream request;
        WriteRelaySetupRequest(request);
        EXPECT_EQ(WrittenBytes(request), (std::vector<uint8_t>{136, 0, 0, 0, 1}));
        NetBitStream stream;
        // The version differs from the 1 sent in the request, so the reader cannot pass by
        // returning a constant.
        WriteRelaySetupReply(stream, RelaySetupReply{2, 10746});
        NetBitStream in = Reading(stream);
        RelaySetupReply read;
        ASSERT_TRUE(ReadRelaySetupReply(in, read));
        EXPECT_EQ(read.proxyVersion, 2);
        EXPECT_EQ(read.relayPort, 10746);
    }
}

TEST(NetworkMessageWire, ScriptRPCHeaderAndEngineRPCPayloads)
{
    // Covers a scene view, an allocated view with a target, and mode 7, the largest value that
    // fits the three mode bits.
    for (const ScriptRPCHeader& header : {ScriptRPCHeader{NetworkViewID::Scene(2, 0), 5, false, -1},
                                          ScriptRPCHeader{NetworkViewID::Allocated(9), 3, true, 4},
                                          ScriptRPCHeader{NetworkViewID::Allocated(9), 7, false, -1}})
    {
        NetBitStream stream;
        ASSERT_TRUE(WriteScriptRPCHeader(stream, header));
        NetBitStream in = Reading(stream);
        ScriptRPCHeader read;
        ASSERT_TRUE(ReadScriptRPCHeader(in, read));
        EXPECT_EQ(read.view, header.view);
        EXPECT_EQ(read.mode, header.mode);
        EXPECT_EQ(read.hasTarget, header.hasTarget);
        EXPECT_EQ(read.target, header.target);
    }
    NetBitStream modeOnly;
    ASSERT_TRUE(WriteScriptRPCHeader(modeOnly, ScriptRPCHeader{NetworkViewID::Allocated(1), 1, true, 8}));
    // View 1 takes the 16-bit form and the mode takes 3 bits. The flag and target set in the
    // struct are ignored for mode 1, so the mode alone decides whether a target is on the wire.
    EXPECT_EQ(modeOnly.GetNumberOfBitsUsed(), 16u + 3u) << "modes other than 3 carry no target";

    Instantiate message;
    message.group = 7;
    message.asset[0] = 0xDEADBEEF;
    message.asset[3] = 1;
    message.componentIndex = 2;
    message.position = Vector3f(1.0f, -2.0f, 3.5f);
    message.rotation.x = 0.5f;
    message.rotation.w = -0.5f;
    // One id in the 16-bit form and one in the 32-bit form, so the reader must find each id's
    // length for itself while walking the list.
    message.views = {NetworkViewID::Allocated(1), NetworkViewID::Allocated(20000)};
    NetBitStream stream;
    ASSERT_TRUE(WriteInstantiate(stream, message));
    NetBitStream in = Reading(stream);
    Instantiate read;
    ASSERT_TRUE(ReadInstantiate(in, read));
    EXPECT_EQ(read.group, 7);
    EXPECT_EQ(read.asset[0], 0xDEADBEEFu);
    EXPECT_EQ(read.asset[3], 1u);
    EXPECT_EQ(read.componentIndex, 2);
    EXPECT_EQ(read.position.y, -2.0f);
    EXPECT_EQ(read.rotation.w, -0.5f);
    EXPECT_EQ(read.views, message.views);

    // The bad id, one past the 29-bit limit, comes last, after ids that could be written. The
    // writer therefore has to check the whole list before it puts out its first bit.
    message.views.push_back(NetworkViewID::Allocated(536870912));
    NetBitStream refused;
    EXPECT_FALSE(WriteInstantiate(refused, message));
    EXPECT_EQ(refused.GetNumberOfBitsUsed(), 0u) << "nothing of a refused message is written";
}

// All four writers share one stream, so the final length of zero shows that none of them left a
// started message behind.
TEST(NetworkMessageWire, AnIdBeyondTheFormsRefusesTheWholeMessage)
{
    const NetworkViewID tooBig = NetworkViewID::Scene(1, 32768);
    NetBitStream stream;
    EXPECT_FALSE(WriteStateUpdateHeader(stream, StateUpdateHeader{1, kStateUpdate, tooBig}));
    EXPECT_FALSE(WriteRemoveRPCs(stream, RemoveRPCs{0, tooBig, 0}));
    EXPECT_FALSE(WriteScriptRPCHeader(stream, ScriptRPCHeader{tooBig, 0, false, -1}));
    EXPECT_FALSE(WriteNetworkDestroy(stream, NetworkViewID::Allocated(536870912)));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
}

// Each message must read successfully when whole and fail at every shorter byte length. A new
// message with required fields belongs in this table, written in its longest form so that cuts
// reach its optional fields as well.
TEST(NetworkMessageWire, EveryReaderFailsOnEveryCutOfItsMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(NetBitStream&)> write;
        std::function<bool(NetBitStream&)> read;
    };

    const Case cases[] = {
        {"127",
         [](NetBitStream& s) {
             // An id above 16383 takes the 32-bit form, so some cuts fall inside the view id.
             WriteStateUpdateHeader(s, {5, kStateUpdate, NetworkViewID::Allocated(70000)});
         },
         [](NetBitStream& s)
         {
             StateUpdateHeader h;
             return ReadStateUpdateHeader(s, h);
         }},
        {"129",
         [](NetBitStream& s) {
             // Two batches are included so that cuts also fall inside the list, where fewer
             // entries remain than were written.
             WritePlayerSetup(s, {0, 1, 50, {1, 2}});
         },
         [](NetBitStream& s)
         {
             PlayerSetup p;
             return ReadPlayerSetup(s, p);
         }},
        {"130",
         [](NetBitStream& s) {
             WriteRemoveRPCs(s, {2, NetworkViewID::Allocated(3), 1});
         },
         [](NetBitStream& s)
         {
             RemoveRPCs r;
             return ReadRemoveRPCs(s, r);
         }},
        {"131", [](NetBitStream& s) { WriteClientHello(s); },
         [](NetBitStream& s)
         {
             int32_t v;
             return ReadClientHello(s, v);
         }},
        {"132",
         [](NetBitStream& s) {
             // The password is present here, so cuts also land in the optional text.
             WriteClientHelloViaProxy(s, {PeerAddress{1, 2, 0}, true, "pw", false});
         },
         [](NetBitStream& s)
         {
             ClientHelloViaProxy h;
             return ReadClientHelloViaProxy(s, h);
         }},
        {"133",
         [](NetBitStream& s)
         {
             // The shortest state message it takes: the time stamp and the id.
             const uint8_t stamped[10] = {27, 0, 0, 0, 0, 0, 0, 0, 5, kStateUpdate};
             WriteRelayStateRequest(s, NetBitStream(stamped, sizeof(stamped)));
         },
         [](NetBitStream& s)
         {
             std::vector<uint8_t> inner;
             return ReadRelayStateRequest(s, inner);
         }},
        {"135",
         [](NetBitStream& s) {
             // The inner message is empty, which leaves the seven bytes of id and address. With a
             // payload, a cut inside it would only look like a shorter message, and the reader
             // would have no reason to fail.
             WriteRelay(s, kRelayedMessage, PeerAddress{1, 2, 0}, NetBitStream());
         },
         [](NetBitStream& s)
         {
             Relay r;
             return ReadRelay(s, r);
         }},
        {"136",
         [](NetBitStream& s) {
             WriteRelaySetupReply(s, {1, 2});
         },
         [](NetBitStream& s)
         {
             RelaySetupReply r;
             return ReadRelaySetupReply(s, r);
         }},
        {"instantiate", [](NetBitStream& s) { WriteInstantiate(s, Instantiate{}); },
         [](NetBitStream& s)
         {
             Instantiate i;
             return ReadInstantiate(s, i);
         }},
        {"script RPC",
         [](NetBitStream& s) {
             // Mode 3 with a target is the longest form of this header, so the cuts reach the
             // target too.
             WriteScriptRPCHeader(s, {NetworkViewID::Allocated(1), 3, true, 2});
         },
         [](NetBitStream& s)
         {
             ScriptRPCHeader h;
             return ReadScriptRPCHeader(s, h);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NetBitStream whole;
        c.write(whole);
        {
            NetBitStream in = Reading(whole);
            // The write lambdas discard the writers' results, so this check also catches a case
            // whose message was refused and never written.
            ASSERT_TRUE(c.read(in));
        }
        // Each cut lies in a buffer of exactly its bytes, so a read past it is caught.
        for (uint32_t bytes = 0; bytes * 8 < whole.GetNumberOfBitsUsed() && bytes < whole.GetNumberOfBytesUsed();
             ++bytes)
        {
            // Zero bytes is the first cut, so readers also meet an empty buffer. The last cut
            // still loses at least one used bit: a 19-bit message would be tried at 0, 1 and 2
            // bytes.
            std::vector<uint8_t> exact(whole.GetData(), whole.GetData() + bytes);
            NetBitStream in(exact.data(), exact.size());
            EXPECT_FALSE(c.read(in)) << bytes << " bytes";
        }
    }
}
