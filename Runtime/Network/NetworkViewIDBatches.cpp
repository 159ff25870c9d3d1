// View-id batches: the ids a peer hands its own views, the server's table of which player owns each
// batch of allocated ids, and the two engine calls that ask for a batch and deliver one.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"

#include <algorithm>
#include <cstdlib>

using VorlaNet::NetBitStream;

namespace
{
void RequestViewIDBatch(const VorlaNet::RpcParameters& call, void* context)
{
    static_cast<NetworkManager*>(context)->HandleRequestViewIDBatch(call);
}

void ReceiveViewIDBatch(const VorlaNet::RpcParameters& call, void* context)
{
    static_cast<NetworkManager*>(context)->HandleReceiveViewIDBatch(call);
}

// The engine calls in their registration order: instantiate, receive batch, request batch, destroy.
const bool g_BatchHandlersInstalled = []
{
    NetworkManager::Hooks& hooks = NetworkManager::GetHooks();
    hooks.engineRPCs[1] = &ReceiveViewIDBatch;
    hooks.engineRPCs[2] = &RequestViewIDBatch;
    return true;
}();
} // namespace

int32_t NetworkSettingOrDefault(const char* key, int32_t fallback)
{
    const EngineString text = GetStringSetting(key);
    if (text.empty())
    {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' && value >= 0 && value <= INT32_MAX ? int32_t(value) : fallback;
}

void NetworkViewIDAllocator::AddFreeRange(uint32_t batch)
{
    m_FreeRanges.push_back(FreeRange{batch * m_BatchSize, int32_t(m_BatchSize)});
}

NetworkViewID NetworkViewIDAllocator::TakeFreeID()
{
    for (FreeRange& range : m_FreeRanges)
    {
        if (range.left > 0)
        {
            const uint32_t id = range.first + (m_BatchSize - uint32_t(range.left));
            --range.left;
            return NetworkViewID::Allocated(id);
        }
    }
    return NetworkViewID();
}

int32_t NetworkViewIDAllocator::GetFreeIDCount() const
{
    int64_t count = 0;
    for (const FreeRange& range : m_FreeRanges)
    {
        count += range.left;
    }
    return int32_t(std::min<int64_t>(count, INT32_MAX));
}

int32_t NetworkViewIDAllocator::CountBatchesOf(int32_t player) const
{
    return int32_t(std::count(m_BatchOwners.begin(), m_BatchOwners.end(), player));
}

bool NetworkViewIDAllocator::BatchFits(uint32_t batch) const
{
    return m_BatchSize != 0 &&
           (uint64_t(batch) + 1) * uint64_t(m_BatchSize) - 1 <= uint64_t(NetworkViewID::kLargestAllocatedID);
}

NetworkViewID NetworkManager::AllocateViewID()
{
    NetworkViewIDAllocator& allocator = m_NetworkViewIDAllocator;
    if (m_PeerType == kServer && allocator.GetFreeIDCount() == 0)
    {
        // The server's own ids come from batches its table records as its own.
        const uint32_t batch = uint32_t(allocator.GetBatchOwners().size());
        if (allocator.BatchFits(batch))
        {
            allocator.AddFreeRange(allocator.AllocateBatch(m_PlayerID));
        }
    }
    const NetworkViewID id = allocator.TakeFreeID();
    if (m_PeerType == kClient && m_Peer != nullptr)
    {
        const int64_t coming = int64_t(allocator.GetOutstandingRequests()) * int64_t(allocator.GetBatchSize());
        if (allocator.GetFreeIDCount() + coming < int64_t(allocator.GetMinimumViewIDs()))
        {
            NetBitStream empty;
            if (m_Peer->Rpc(NetworkMessages::kRPCRequestViewIDBatch, empty, VorlaNet::HIGH_PRIORITY,
                            VorlaNet::RELIABLE_ORDERED, 0, m_ServerAddress, false, nullptr))
            {
                allocator.AddOutstandingRequest();
                NetworkLog("Requested another batch of view ids");
            }
            else
            {
                ErrorString("Failed to request another batch of view ids from the server");
            }
        }
    }
    if (id.IsZero())
    {
        ErrorString("Failed to allocate a view id: this peer holds no free view id (more are requested from the "
                    "server)");
    }
    return id;
}

void NetworkManager::HandleRequestViewIDBatch(const VorlaNet::RpcParameters& call)
{
    if (m_PeerType != kServer || m_Peer == nullptr)
    {
        return;
    }
    const int32_t player = GetPlayerIndex(call.sender);
    if (player == -1)
    {
        ErrorString("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    NetworkViewIDAllocator& allocator = m_NetworkViewIDAllocator;
    const int32_t cap = NetworkSettingOrDefault(kMaxViewIDBatchesSetting, kDefaultMaxViewIDBatches);
    int32_t& requests = m_ViewIDBatchRequests[player];
    if (requests >= cap)
    {
        NetworkError("Refused a view id batch for player %d: it already had %d (the setting \"%s\")", player, requests,
                     kMaxViewIDBatchesSetting);
        return;
    }
    const uint32_t next = uint32_t(allocator.GetBatchOwners().size());
    if (!allocator.BatchFits(next))
    {
        ErrorString("Failed to send RPC batch to client!");
        return;
    }
    ++requests;
    const uint32_t batch = allocator.AllocateBatch(player);
    NetBitStream reply;
    NetworkMessages::WriteReceiveViewIDBatch(reply, batch);
    if (m_Peer->Rpc(NetworkMessages::kRPCReceiveViewIDBatch, reply, VorlaNet::HIGH_PRIORITY, VorlaNet::RELIABLE_ORDERED,
                    0, call.sender, false, nullptr))
    {
        NetworkLogFull("Sent batch %d of size %d to %d\n", int32_t(batch), int32_t(allocator.GetBatchSize()), player);
    }
    else
    {
        ErrorString("Failed to send RPC batch to client!");
    }
}

void NetworkManager::HandleReceiveViewIDBatch(const VorlaNet::RpcParameters& call)
{
    NetBitStream stream = NetworkMessages::CallParameters(call);
    uint32_t batch = 0;
    // A batch whose ids would pass the largest allocated id is refused like a damaged one.
    if (m_PeerType != kClient || !NetworkMessages::ReadReceiveViewIDBatch(stream, batch) ||
        call.sender != m_ServerAddress || !m_NetworkViewIDAllocator.BatchFits(batch))
    {
        ErrorString("Failed receiving RPC batch index");
        return;
    }
    m_NetworkViewIDAllocator.AddOwnBatch(batch);
    m_NetworkViewIDAllocator.FinishOutstandingRequest();
}
