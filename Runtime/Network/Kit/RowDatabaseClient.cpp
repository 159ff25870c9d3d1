/*
 * Turns row updates, table queries and row removals into messages and back, and sends them through
 * the attached peer. Each request is built in a stream of its own and appended to the caller's
 * only when complete, so a refused one leaves nothing behind. The readers work the same way round:
 * they fill a local object and move it to the output at the end. A failed read can still have
 * advanced the stream. Reply tables have their own layout, without column names.
 */
#include "Runtime/Network/Kit/RowDatabaseClient.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace VorlaNet
{
namespace
{
// The smallest a row and a cell can be on the wire, for checking counts before reading.
constexpr uint32_t kMinimumRowBytes = 5;
// An empty text or binary is the smallest cell: a type byte and a 32-bit length. A number takes 9
// bytes.
constexpr uint32_t kMinimumCellBytes = 5;

uint32_t UnreadBytes(const NetBitStream& stream)
{
    // Rounds down, so a trailing partial byte does not count.
    return stream.GetNumberOfUnreadBits() / 8;
}

bool WriteText(NetBitStream& stream, const std::string& text)
{
    return stream.WriteString(text);
}

bool ReadText(NetBitStream& stream, std::string& text)
{
    // ReadString needs the full buffer size whatever the text's length, since it checks the length
    // against that constant and not against the caller's array.
    char buffer[NetBitStream::kStringBufferSize];
    if (!stream.ReadString(buffer))
    {
        return false;
    }
    text = buffer;
    return true;
}

bool WriteCellValue(NetBitStream& stream, const DatabaseCell& cell)
{
    // The type byte is out before an unknown type is refused below; WriteRowUpdate discards its
    // local stream in that case.
    stream.WriteByte(cell.type);
    if (cell.type == kCellNumber)
    {
        // The double travels as its 64-bit pattern in network order, so it comes back bit for bit,
        // without rounding.
        stream.WriteUInt64(std::bit_cast<uint64_t>(cell.number));
        return true;
    }
    if (cell.type != kCellText && cell.type != kCellBinary)
    {
        return false;
    }
    stream.WriteUInt32(uint32_t(cell.bytes.size()));
    stream.WriteBytes(cell.bytes.data(), cell.bytes.size());
    return true;
}

bool ReadCellValue(NetBitStream& stream, DatabaseCell& cell)
{
    uint8_t type = 0;
    if (!stream.ReadByte(type))
    {
        return false;
    }
    if (type == kCellNumber)
    {
        uint64_t bits = 0;
        if (!stream.ReadUInt64(bits))
        {
            return false;
        }
        cell.type = kCellNumber;
        cell.number = std::bit_cast<double>(bits);
        return true;
    }
    if (type != kCellText && type != kCellBinary)
    {
        return false;
    }
    uint32_t length = 0;
    // The length is compared with the bytes left before the resize, so a false length in a short
    // message cannot cause a large allocation.
    if (!stream.ReadUInt32(length) || length > UnreadBytes(stream))
    {
        return false;
    }
    cell.type = DatabaseCellType(type);
    cell.bytes.resize(length);
    return stream.ReadBytes(cell.bytes.data(), length);
}

bool ReadPrefix(NetBitStream& stream, std::array<uint8_t, 3>& prefix)
{
    return stream.ReadBytes(prefix.data(), prefix.size());
}

bool ReadID(NetBitStream& stream, uint8_t expected)
{
    uint8_t id = 0;
    // The id byte is consumed even when it does not match, so trying another reader on the same
    // stream needs a rewind first.
    return stream.ReadByte(id) && id == expected;
}
} // namespace

bool WriteRowUpdate(NetBitStream& stream, const RowUpdate& update)
{
    // The count travels in one byte, so 255 cells is the limit. A larger update is refused whole,
    // where WriteReplyTable would cut the excess.
    if (update.cells.size() > 0xFF)
    {
        return false;
    }
    NetBitStream written;
    written.WriteByte(kMessageDatabaseUpdateRow);
    written.WriteBytes(update.prefix.data(), update.prefix.size());
    if (!WriteText(written, update.table) || !WriteText(written, update.password))
    {
        return false;
    }
    written.WriteByte(update.mode);
    written.WriteByte(update.hasRowID ? 1 : 0);
    // Written even when hasRowID is false, so the fields after it keep their place and the reader
    // needs no branch.
    written.WriteUInt32(update.rowID);
    written.WriteByte(uint8_t(update.cells.size()));
    for (const DatabaseCell& cell : update.cells)
    {
        if (!WriteText(written, cell.name) || !WriteCellValue(written, cell))
        {
            return false;
        }
    }
    // Each field takes whole bytes, so the local stream ends on a byte boundary and no padding
    // bits are copied.
    stream.WriteBytes(written.Bytes());
    return true;
}

bool ReadRowUpdate(NetBitStream& stream, RowUpdate& update)
{
    RowUpdate read;
    uint8_t hasRow = 0;
    uint8_t count = 0;
    if (!ReadID(stream, kMessageDatabaseUpdateRow) || !ReadPrefix(stream, read.prefix) ||
        !ReadText(stream, read.table) || !ReadText(stream, read.password) || !stream.ReadByte(read.mode) ||
        !stream.ReadByte(hasRow) || !stream.ReadUInt32(read.rowID) || !stream.ReadByte(count))
    {
        return false;
    }
    read.hasRowID = hasRow != 0;
    // The count is at most 255, and a message that ends early stops the loop at the first
    // incomplete cell; the cells read so far are dropped with the local update.
    for (uint8_t i = 0; i < count; ++i)
    {
        DatabaseCell cell;
        if (!ReadText(stream, cell.name) || !ReadCellValue(stream, cell))
        {
            return false;
        }
        read.cells.push_back(std::move(cell));
    }
    update = std::move(read);
    return true;
}

bool WriteTableQuery(NetBitStream& stream, const TableQuery& query)
{
    NetBitStream written;
    written.WriteByte(kMessageDatabaseQueryTable);
    written.WriteBytes(query.prefix.data(), query.prefix.size());
    if (!WriteText(written, query.table) || !WriteText(written, query.password))
    {
        return false;
    }
    stream.WriteBytes(written.Bytes());
    return true;
}

bool ReadTableQuery(NetBitStream& stream, TableQuery& query)
{
    TableQuery read;
    if (!ReadID(stream, kMessageDatabaseQueryTable) || !ReadPrefix(stream, read.prefix) ||
        !ReadText(stream, read.table) || !ReadText(stream, read.password))
    {
        return false;
    }
    query = std::move(read);
    return true;
}

// Unlike the other two requests, this one has no prefix: the table name follows the id directly.
bool WriteRowRemoval(NetBitStream& stream, const RowRemoval& removal)
{
    NetBitStream written;
    written.WriteByte(kMessageDatabaseRemoveRow);
    if (!WriteText(written, removal.table) || !WriteText(written, removal.password))
    {
        return false;
    }
    written.WriteUInt32(removal.rowID);
    stream.WriteBytes(written.Bytes());
    return true;
}

bool ReadRowRemoval(NetBitStream& stream, RowRemoval& removal)
{
    RowRemoval read;
    if (!ReadID(stream, kMessageDatabaseRemoveRow) || !ReadText(stream, read.table) ||
        !ReadText(stream, read.password) || !stream.ReadUInt32(read.rowID))
    {
        return false;
    }
    removal = std::move(read);
    return true;
}

void WriteReplyTable(NetBitStream& stream, const DatabaseTable& table)
{
    // Rows past 65535, and cells past 255 in a row, are left out. The counts written are the
    // reduced ones, so they match what follows.
    const size_t rows = std::min<size_t>(table.rows.size(), 0xFFFF);
    stream.WriteUInt16(uint16_t(rows));
    for (size_t r = 0; r < rows; ++r)
    {
        const DatabaseRow& row = table.rows[r];
        const size_t cells = std::min<size_t>(row.cells.size(), 0xFF);
        stream.WriteUInt32(row.rowID);
        stream.WriteByte(uint8_t(cells));
        for (size_t c = 0; c < cells; ++c)
        {
            WriteCellValue(stream, row.cells[c]);
        }
    }
}

bool ReadReplyTable(NetBitStream& stream, DatabaseTable& table)
{
    uint16_t rowCount = 0;
    // Divide rather than multiply so a large count cannot overflow.
    if (!stream.ReadUInt16(rowCount) || rowCount > UnreadBytes(stream) / kMinimumRowBytes)
    {
        return false;
    }
    DatabaseTable read;
    // The check above bounds this reservation: with 12 bytes left, 12 / 5 allows 2 rows, and a
    // count of 3 has already failed.
    read.rows.reserve(rowCount);
    for (uint16_t r = 0; r < rowCount; ++r)
    {
        DatabaseRow row;
        uint8_t cellCount = 0;
        // The cell count is checked against the bytes left after this row's header, which also
        // hold the later rows; it is an early bound, and ReadCellValue still checks each cell.
        if (!stream.ReadUInt32(row.rowID) || !stream.ReadByte(cellCount) ||
            cellCount > UnreadBytes(stream) / kMinimumCellBytes)
        {
            return false;
        }
        for (uint8_t c = 0; c < cellCount; ++c)
        {
            // The name stays empty, since replies carry none; columns are told apart by their
            // order.
            DatabaseCell cell;
            if (!ReadCellValue(stream, cell))
            {
                return false;
            }
            row.cells.push_back(std::move(cell));
        }
        read.rows.push_back(std::move(row));
    }
    table = std::move(read);
    return true;
}

bool RowDatabaseClient::Send(const NetBitStream& request, const PeerAddress& target)
{
    // The null test comes first, so a request made before attaching or after detaching returns
    // false without touching the peer.
    return m_Peer != nullptr && m_Peer->Send(request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

bool RowDatabaseClient::UpdateRow(const RowUpdate& update, const PeerAddress& target)
{
    NetBitStream request;
    // Nothing is sent when the update cannot be written, for example when a cell name has 4096
    // bytes or more.
    return WriteRowUpdate(request, update) && Send(request, target);
}

bool RowDatabaseClient::QueryTable(const TableQuery& query, const PeerAddress& target)
{
    NetBitStream request;
    return WriteTableQuery(request, query) && Send(request, target);
}

bool RowDatabaseClient::RemoveRow(const RowRemoval& removal, const PeerAddress& target)
{
    NetBitStream request;
    return WriteRowRemoval(request, removal) && Send(request, target);
}
} // namespace VorlaNet
