/*
 * Encodes and decodes the bodies of the network module's own messages, one write and read pair for
 * most of them, on a bit stream the caller supplies. A reader must take the fields in exactly the
 * order and width its writer put them. Readers fill a local value and hand it to the caller only
 * once every field has arrived, and writers that contain a view id build the message in a local
 * stream first, because encoding an id can fail. Two helpers peek at raw packet bytes instead, so
 * a packet can be routed before it is decoded. Nothing here keeps state between calls.
 */
#include "Runtime/Network/NetworkMessages.h"

using VorlaNet::NetBitStream;
using VorlaNet::PeerAddress;

namespace NetworkMessages
{
namespace
{
// Consumes the byte even when it differs from the expected id, so a caller that wants to try
// another decoder must restore the read offset itself.
bool ReadID(NetBitStream& stream, uint8_t expected)
{
    uint8_t id = 0;
    return stream.ReadByte(id) && id == expected;
}

// The rest of the stream as bytes; the message inside a relay starts on a byte.
std::vector<uint8_t> RestOf(NetBitStream& stream)
{
    // The copy below works on whole bytes, so the cursor has to sit on a byte boundary before its
    // offset is divided by 8. The result keeps no exact bit length.
    stream.AlignReadToByte();
    const uint32_t start = stream.GetReadOffset() / 8;
    std::vector<uint8_t> rest(stream.GetData() + start, stream.GetData() + stream.GetNumberOfBytesUsed());
    stream.SetReadOffset(stream.GetNumberOfBitsUsed());
    return rest;
}
} // namespace

// A timestamped packet starts with the marker byte and eight bytes of time, so its real id is at
// index 9 and needs at least 10 bytes. A shorter one reports the timestamp marker itself, and an
// empty one reports 0.
uint8_t PacketMessageID(const uint8_t* data, uint32_t length)
{
    if (data == nullptr || length == 0)
    {
        return 0;
    }
    if (data[0] == VorlaNet::kMessageTimestamp)
    {
        return length >= 10 ? data[9] : uint8_t(VorlaNet::kMessageTimestamp);
    }
    return data[0];
}

// Looks past the relay header of WriteRelay: one id byte, four address bytes and two port bytes
// put the inner message at index 7. If that message is timestamped, its id follows nine bytes
// later at index 16, hence the minimum of 17. Unlike PacketMessageID, a truncated timestamp gives
// 0 here.
uint8_t RelayedMessageID(const uint8_t* data, uint32_t length)
{
    if (data == nullptr || length < 8)
    {
        return 0;
    }
    if (data[7] == VorlaNet::kMessageTimestamp)
    {
        return length >= 17 ? data[16] : 0;
    }
    return data[7];
}

void WriteTimestamp(NetBitStream& stream, uint64_t milliseconds)
{
    stream.WriteByte(VorlaNet::kMessageTimestamp);
    stream.WriteUInt64(milliseconds);
}

bool ReadTimestamp(NetBitStream& stream, uint64_t& milliseconds)
{
    return ReadID(stream, VorlaNet::kMessageTimestamp) && stream.ReadUInt64(milliseconds);
}

void WritePeerAddress(NetBitStream& stream, const PeerAddress& address)
{
    // The address travels with its bits inverted and ReadPeerAddress inverts them back, so both
    // sides have to change together.
    const uint32_t complemented = ~address.binaryAddress;
    stream.WriteBits(reinterpret_cast<const uint8_t*>(&complemented), 32);
    stream.WriteUInt16(address.port);
}

bool ReadPeerAddress(NetBitStream& stream, PeerAddress& address)
{
    // Checking for 32 address bits plus 16 port bits up front is what lets the two reads below go
    // unchecked. The third member of the address is not sent and becomes 0.
    if (stream.GetNumberOfUnreadBits() < 48)
    {
        return false;
    }
    uint32_t complemented = 0;
    uint16_t port = 0;
    stream.ReadBits(reinterpret_cast<uint8_t*>(&complemented), 32);
    stream.ReadUInt16(port);
    address = PeerAddress{~complemented, port, 0};
    return true;
}

bool WriteStateUpdateHeader(NetBitStream& stream, const StateUpdateHeader& header)
{
    // Building the header aside means a view id that cannot be encoded leaves the caller's stream
    // as it was, without a stray timestamp and id.
    NetBitStream written;
    WriteTimestamp(written, header.time);
    written.WriteByte(header.id);
    if (!header.view.Write(written))
    {
        return false;
    }
    stream.WriteBits(written.GetData(), written.GetNumberOfBitsUsed(), false);
    return true;
}

// On failure the header is unchanged, but the stream's cursor may already have moved past the
// fields that were read.
bool ReadStateUpdateHeader(NetBitStream& stream, StateUpdateHeader& header)
{
    StateUpdateHeader read;
    if (!ReadTimestamp(stream, read.time) || !stream.ReadByte(read.id) ||
        (read.id != kStateUpdate && read.id != kInitialState) || !read.view.Read(stream))
    {
        return false;
    }
    header = read;
    return true;
}

// Rounds up to whole batches: a minimum of 100 with batches of 50 gives 99 / 50 + 1 = 2, while 101
// gives 3. A batch size of zero would divide by zero, so it answers one batch.
uint32_t BatchCount(int32_t minimumViewIDs, uint32_t batchSize)
{
    if (batchSize == 0)
    {
        return 1;
    }
    // Both operands are widened to a signed type because dividing int32_t by uint32_t would be
    // unsigned: for a minimum of 0, -1 would become 4294967295 instead of yielding 0 + 1 = 1
    // batch.
    return uint32_t(int64_t(minimumViewIDs - 1) / int64_t(batchSize) + 1);
}

void WritePlayerSetup(NetBitStream& stream, const PlayerSetup& setup)
{
    stream.WriteByte(kPlayerSetup);
    stream.WriteInt32(1);
    stream.WriteInt32(setup.serverPlayer);
    stream.WriteInt32(setup.newPlayer);
    stream.WriteUInt32(setup.batchSize);
    stream.WriteUInt32(uint32_t(setup.batches.size()));
    for (uint32_t batch : setup.batches)
    {
        stream.WriteUInt32(batch);
    }
}

bool ReadPlayerSetup(NetBitStream& stream, PlayerSetup& setup)
{
    PlayerSetup read;
    int32_t one = 0;
    uint32_t count = 0;
    // The count is compared with the bits left after it, 32 for each batch, before the vector is
    // resized. With 95 bits left at most 2 batches are accepted. This also guarantees that the
    // reads in the loop below have their data.
    if (!ReadID(stream, kPlayerSetup) || !stream.ReadInt32(one) || !stream.ReadInt32(read.serverPlayer) ||
        !stream.ReadInt32(read.newPlayer) || !stream.ReadUInt32(read.batchSize) || !stream.ReadUInt32(count) ||
        count > stream.GetNumberOfUnreadBits() / 32)
    {
        return false;
    }
    read.batches.resize(count);
    for (uint32_t& batch : read.batches)
    {
        stream.ReadUInt32(batch);
    }
    setup = std::move(read);
    return true;
}

bool WriteRemoveRPCs(NetBitStream& stream, const RemoveRPCs& message)
{
    NetBitStream written;
    written.WriteByte(kRemoveRPCs);
    written.WriteInt32(message.player);
    if (!message.view.Write(written))
    {
        return false;
    }
    written.WriteUInt32(message.groupMask);
    stream.WriteBits(written.GetData(), written.GetNumberOfBitsUsed(), false);
    return true;
}

bool ReadRemoveRPCs(NetBitStream& stream, RemoveRPCs& message)
{
    RemoveRPCs read;
    if (!ReadID(stream, kRemoveRPCs) || !stream.ReadInt32(read.player) || !read.view.Read(stream) ||
        !stream.ReadUInt32(read.groupMask))
    {
        return false;
    }
    message = read;
    return true;
}

void WriteClientHello(NetBitStream& stream, int32_t protocolVersion)
{
    stream.WriteByte(kClientHello);
    stream.WriteInt32(protocolVersion);
}

// The version is only handed over; judging whether it is acceptable is left to the caller.
bool ReadClientHello(NetBitStream& stream, int32_t& protocolVersion)
{
    int32_t read = 0;
    if (!ReadID(stream, kClientHello) || !stream.ReadInt32(read))
    {
        return false;
    }
    protocolVersion = read;
    return true;
}

void WriteClientHelloViaProxy(NetBitStream& stream, const ClientHelloViaProxy& hello)
{
    stream.WriteByte(kClientHelloViaProxy);
    stream.WriteInt32(1);
    WritePeerAddress(stream, hello.server);
    stream.WriteBit(hello.hasPassword);
    // The length and bytes exist only when the bit before them is set, so a hello without a
    // password goes straight on to the NAT bit.
    if (hello.hasPassword)
    {
        stream.WriteUInt64(hello.password.size());
        stream.WriteBytes(reinterpret_cast<const uint8_t*>(hello.password.data()), hello.password.size());
    }
    stream.WriteBit(hello.natInUse);
    stream.WriteInt32(1);
}

bool ReadClientHelloViaProxy(NetBitStream& stream, ClientHelloViaProxy& hello)
{
    ClientHelloViaProxy read;
    int32_t one = 0;
    if (!ReadID(stream, kClientHelloViaProxy) || !stream.ReadInt32(one) || !ReadPeerAddress(stream, read.server) ||
        !stream.ReadBit(read.hasPassword))
    {
        return false;
    }
    if (read.hasPassword)
    {
        uint64_t length = 0;
        // The length is bounded by the whole bytes still unread before it is narrowed to size_t or
        // used to allocate; 80 unread bits allow at most 10 characters.
        if (!stream.ReadUInt64(length) || length > stream.GetNumberOfUnreadBits() / 8)
        {
            return false;
        }
        read.password.resize(size_t(length));
        stream.ReadBytes(reinterpret_cast<uint8_t*>(read.password.data()), size_t(length));
    }
    if (!stream.ReadBit(read.natInUse) || !stream.ReadInt32(one))
    {
        return false;
    }
    hello = std::move(read);
    return true;
}

void WriteRelayStateRequest(NetBitStream& stream, const NetBitStream& stateMessage)
{
    stream.WriteByte(kRelayStateRequest);
    stream.WriteBits(stateMessage.GetData(), stateMessage.GetNumberOfBitsUsed(), false);
}

// Unlike the other readers, this one puts the read offset back on failure, so the caller can still
// decode the packet as something else.
bool ReadRelayStateRequest(NetBitStream& stream, std::vector<uint8_t>& stateMessage)
{
    const uint32_t start = stream.GetReadOffset();
    // Ten bytes are the smallest timestamped message: marker, eight bytes of time and an id. The
    // check also keeps message[0] below valid, since aligning skips at most 7 bits.
    if (!ReadID(stream, kRelayStateRequest) || stream.GetNumberOfUnreadBits() < 10 * 8)
    {
        stream.SetReadOffset(start);
        return false;
    }
    std::vector<uint8_t> message = RestOf(stream);
    if (message[0] != VorlaNet::kMessageTimestamp)
    {
        stream.SetReadOffset(start);
        return false;
    }
    stateMessage = std::move(message);
    return true;
}

// The header is 7 bytes long, and RelayedMessageID depends on that size to find the inner id. The
// id is written as given, but ReadRelay accepts only the relay request and the relayed message.
void WriteRelay(NetBitStream& stream, uint8_t id, const PeerAddress& address, const NetBitStream& message)
{
    stream.WriteByte(id);
    WritePeerAddress(stream, address);
    stream.WriteBits(message.GetData(), message.GetNumberOfBitsUsed(), false);
}

bool ReadRelay(NetBitStream& stream, Relay& relay)
{
    uint8_t id = 0;
    PeerAddress address;
    if (!stream.ReadByte(id) || (id != kRelayRequest && id != kRelayedMessage) || !ReadPeerAddress(stream, address))
    {
        return false;
    }
    relay.address = address;
    // An empty inner message is not an error; it gives an empty vector.
    relay.message = RestOf(stream);
    return true;
}

void WriteRelaySetupRequest(NetBitStream& stream)
{
    stream.WriteByte(kRelaySetup);
    stream.WriteInt32(1);
}

// Request and reply share one id and differ only in content: the reply adds a 16-bit port, so a
// bare request fails in ReadRelaySetupReply.
void WriteRelaySetupReply(NetBitStream& stream, const RelaySetupReply& reply)
{
    stream.WriteByte(kRelaySetup);
    stream.WriteInt32(reply.proxyVersion);
    stream.WriteUInt16(reply.relayPort);
}

bool ReadRelaySetupReply(NetBitStream& stream, RelaySetupReply& reply)
{
    RelaySetupReply read;
    if (!ReadID(stream, kRelaySetup) || !stream.ReadInt32(read.proxyVersion) || !stream.ReadUInt16(read.relayPort))
    {
        return false;
    }
    reply = read;
    return true;
}

bool WriteScriptRPCHeader(NetBitStream& stream, const ScriptRPCHeader& header)
{
    NetBitStream written;
    if (!header.view.Write(written))
    {
        return false;
    }
    const uint8_t mode = header.mode & 7u;
    written.WriteBits(&mode, 3);
    // The low two bits select the recipients and bit 4 asks for buffering, so modes 3 and 7 both
    // carry the target fields while 6 (2 + 4) does not. The reader must apply the same test or it
    // loses its place in the stream.
    if ((mode & 3u) == 3u)
    {
        written.WriteBit(header.hasTarget);
        if (header.hasTarget)
        {
            written.WriteInt32(header.target);
        }
    }
    // Copied by bit count, as the header need not end on a byte: mode 1 adds 3 bits to the view
    // id, and mode 3 with a target adds 3 + 1 + 32 = 36.
    stream.WriteBits(written.GetData(), written.GetNumberOfBitsUsed(), false);
    return true;
}

// On success the cursor stands on the first bit after the header. Without a target, the target
// member keeps its default.
bool ReadScriptRPCHeader(NetBitStream& stream, ScriptRPCHeader& header)
{
    ScriptRPCHeader read;
    if (!read.view.Read(stream) || !stream.ReadBits(&read.mode, 3))
    {
        return false;
    }
    if ((read.mode & 3u) == 3u)
    {
        if (!stream.ReadBit(read.hasTarget) || (read.hasTarget && !stream.ReadInt32(read.target)))
        {
            return false;
        }
    }
    header = read;
    return true;
}

bool WriteInstantiate(NetBitStream& stream, const Instantiate& message)
{
    NetBitStream written;
    written.WriteInt32(message.group);
    for (uint32_t word : message.asset)
    {
        written.WriteInt32(int32_t(word));
    }
    written.WriteByte(message.componentIndex);
    written.WriteFloat(message.position.x);
    written.WriteFloat(message.position.y);
    written.WriteFloat(message.position.z);
    written.WriteFloat(message.rotation.x);
    written.WriteFloat(message.rotation.y);
    written.WriteFloat(message.rotation.z);
    written.WriteFloat(message.rotation.w);
    written.WriteInt32(int32_t(message.views.size()));
    for (const NetworkViewID& view : message.views)
    {
        // One id that cannot be encoded abandons the whole message, and the caller's stream
        // receives nothing.
        if (!view.Write(written))
        {
            return false;
        }
    }
    stream.WriteBits(written.GetData(), written.GetNumberOfBitsUsed(), false);
    return true;
}

bool ReadInstantiate(NetBitStream& stream, Instantiate& message)
{
    Instantiate read;
    int32_t count = 0;
    bool ok = stream.ReadInt32(read.group);
    for (uint32_t& word : read.asset)
    {
        // Once a read has failed, the short circuit skips every later one, so a single test after
        // the chain covers all the fields.
        ok = ok && stream.ReadUInt32(word);
    }
    ok = ok && stream.ReadByte(read.componentIndex) && stream.ReadFloat(read.position.x) &&
         stream.ReadFloat(read.position.y) && stream.ReadFloat(read.position.z) && stream.ReadFloat(read.rotation.x) &&
         stream.ReadFloat(read.rotation.y) && stream.ReadFloat(read.rotation.z) && stream.ReadFloat(read.rotation.w) &&
         stream.ReadInt32(count);
    // Every id takes at least 16 bits, which bounds the count before anything is allocated.
    if (!ok || count < 0 || uint32_t(count) > stream.GetNumberOfUnreadBits() / 16)
    {
        return false;
    }
    read.views.resize(size_t(count));
    for (NetworkViewID& view : read.views)
    {
        // An id may take more than the minimum the count was checked against, so each read can
        // still run out of data.
        if (!view.Read(stream))
        {
            return false;
        }
    }
    message = std::move(read);
    return true;
}

bool WriteNetworkDestroy(NetBitStream& stream, const NetworkViewID& view)
{
    return view.Write(stream);
}

bool ReadNetworkDestroy(NetBitStream& stream, NetworkViewID& view)
{
    NetworkViewID read;
    if (!read.Read(stream))
    {
        return false;
    }
    view = read;
    return true;
}

void WriteReceiveViewIDBatch(NetBitStream& stream, uint32_t batch)
{
    stream.WriteUInt32(batch);
}

bool ReadReceiveViewIDBatch(NetBitStream& stream, uint32_t& batch)
{
    return stream.ReadUInt32(batch);
}

// Copies a call's arguments into a stream of its own, which can be read without touching the call.
// The size is in bits because arguments may end inside a byte. A call without data gives an empty
// stream.
NetBitStream CallParameters(const VorlaNet::RpcParameters& call)
{
    NetBitStream stream;
    if (call.input != nullptr && call.numberOfBitsOfData > 0)
    {
        stream.WriteBits(call.input, call.numberOfBitsOfData, false);
    }
    return stream;
}
} // namespace NetworkMessages
