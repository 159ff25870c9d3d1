#pragma once

// Our row database protocol over VorlaNet: a client updates a row of a named table, queries a whole
// table or removes a row; the service answers a query with the kit's message 78 and a table of rows,
// or with 79 (no such table) or 80 (wrong password). Every reader checks each count and length
// against the bytes that are left, and on failure leaves its output as it was.
#include "Runtime/Network/Kit/VorlaNet.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace VorlaNet
{
inline constexpr uint8_t kMessageDatabaseUpdateRow = 75;
inline constexpr uint8_t kMessageDatabaseQueryTable = 76;
inline constexpr uint8_t kMessageDatabaseRemoveRow = 77;

enum DatabaseCellType : uint8_t
{
    kCellNumber = 0,
    kCellText = 1,
    kCellBinary = 2,
};

struct DatabaseCell
{
    // Only rows sent by a client carry column names.
    std::string name;
    DatabaseCellType type = kCellNumber;
    double number = 0.0;
    // A text's or a binary value's bytes (a text without terminator).
    std::vector<uint8_t> bytes;

    bool operator==(const DatabaseCell&) const = default;
};

struct DatabaseRow
{
    uint32_t rowID = 0;
    std::vector<DatabaseCell> cells;
};

struct DatabaseTable
{
    std::vector<DatabaseRow> rows;
};

struct RowUpdate
{
    std::array<uint8_t, 3> prefix{};
    std::string table;
    std::string password;
    uint8_t mode = 0;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<DatabaseCell> cells;
};

struct TableQuery
{
    std::array<uint8_t, 3> prefix{};
    std::string table;
    std::string password;
};

struct RowRemoval
{
    std::string table;
    std::string password;
    uint32_t rowID = 0;
};

// Whole messages, id included.
bool WriteRowUpdate(NetBitStream& stream, const RowUpdate& update);
bool ReadRowUpdate(NetBitStream& stream, RowUpdate& update);
bool WriteTableQuery(NetBitStream& stream, const TableQuery& query);
bool ReadTableQuery(NetBitStream& stream, TableQuery& query);
bool WriteRowRemoval(NetBitStream& stream, const RowRemoval& removal);
bool ReadRowRemoval(NetBitStream& stream, RowRemoval& removal);
// The reply's table after the 78: a 16-bit row count, and per row its id, an 8-bit cell count and
// the cells (type byte; a number as 64 bits, a text or binary as a 32-bit length and its bytes).
void WriteReplyTable(NetBitStream& stream, const DatabaseTable& table);
bool ReadReplyTable(NetBitStream& stream, DatabaseTable& table);

class RowDatabaseClient final : public PeerPlugin
{
public:
    // Each false when not attached, the request cannot be written or the send fails.
    bool UpdateRow(const RowUpdate& update, const PeerAddress& target);
    bool QueryTable(const TableQuery& query, const PeerAddress& target);
    bool RemoveRow(const RowRemoval& removal, const PeerAddress& target);

    void OnAttach(NetPeer& peer) override { m_Peer = &peer; }

    void OnDetach(NetPeer&) override { m_Peer = nullptr; }

    NetPeer* GetPeer() const { return m_Peer; }

private:
    bool Send(const NetBitStream& request, const PeerAddress& target);

    NetPeer* m_Peer = nullptr;
};
} // namespace VorlaNet
