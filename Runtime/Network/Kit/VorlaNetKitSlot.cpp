/*
 * Keeps the pointer to the installed networking kit and passes peer, clock and sleep calls through
 * it. The kit is looked up anew on each call; without one, callers get null, 0 or no effect. The
 * remaining functions convert addresses and identifiers to integers or text and back.
 */
#include "Runtime/Network/Kit/VorlaNet.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>

namespace VorlaNet
{
namespace
{
std::atomic<const KitEntries*> g_Kit{nullptr};
} // namespace

uint64_t PeerAddress::ToInteger() const
{
    // The address takes bits 0 to 31, the port 32 to 47 and the system index 48 to 63; FromInteger
    // shifts by the same amounts.
    return uint64_t(binaryAddress) | (uint64_t(port) << 32) | (uint64_t(systemIndex) << 48);
}

PeerAddress PeerAddress::FromInteger(uint64_t packed)
{
    return PeerAddress{uint32_t(packed), uint16_t(packed >> 32), uint16_t(packed >> 48)};
}

std::string PeerAddress::ToString(bool withPort) const
{
    // Equality ignores the system index, so an unassigned address prints this name whatever its
    // index.
    if (*this == UNASSIGNED_SYSTEM_ADDRESS)
    {
        return "UNASSIGNED_SYSTEM_ADDRESS";
    }
    const auto* octets = reinterpret_cast<const uint8_t*>(&binaryAddress);
    char text[32];
    if (withPort)
    {
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", octets[0], octets[1], octets[2], octets[3], port);
    }
    else
    {
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    }
    return text;
}

bool PeerAddress::SetBinaryAddress(const char* dotted)
{
    in_addr parsed{};
    if (dotted == nullptr || inet_pton(AF_INET, dotted, &parsed) != 1)
    {
        return false;
    }
    binaryAddress = parsed.s_addr;
    return true;
}

std::string PeerGuid::ToString() const
{
    char text[24];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(g));
    return text;
}

const KitEntries* GetKit()
{
    return g_Kit.load(std::memory_order_acquire);
}

void SetKit(const KitEntries* kit)
{
    // Only the pointer is kept, so the table must outlive its installation. The release store
    // pairs with GetKit's acquire load, which makes a table filled in beforehand visible to other
    // threads.
    g_Kit.store(kit, std::memory_order_release);
}

NetPeer* CreatePeer()
{
    const KitEntries* kit = GetKit();
    return kit != nullptr ? kit->createPeer() : nullptr;
}

void DestroyPeer(NetPeer* peer)
{
    if (peer == nullptr)
    {
        return;
    }
    const KitEntries* kit = GetKit();
    if (kit != nullptr)
    {
        kit->destroyPeer(peer);
    }
    else
    {
        delete peer;
    }
}

uint64_t GetTime()
{
    const KitEntries* kit = GetKit();
    return kit != nullptr ? kit->getTime() : 0;
}

void Sleep(uint32_t milliseconds)
{
    if (const KitEntries* kit = GetKit())
    {
        kit->sleep(milliseconds);
    }
}
} // namespace VorlaNet
