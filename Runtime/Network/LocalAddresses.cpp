/*
 * Turns the system's interface list into a compact array of dotted IPv4 strings, and fills in a
 * service address from its host name setting when needed. GetLocalIPv4Addresses obtains and frees
 * the list, while CollectIPv4Addresses does the filtering and can run on any list.
 */
#include "Runtime/Network/LocalAddresses.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Settings.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

int CollectIPv4Addresses(const ifaddrs* list, LocalAddressSlots& slots)
{
    std::memset(slots, 0, sizeof(slots));
    int count = 0;
    for (const ifaddrs* entry = list; entry != nullptr && count < kMaxLocalAddresses; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
        {
            continue;
        }
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // Every 127.x address is this machine's alone; no other player could reach it.
        if ((ntohl(address->sin_addr.s_addr) >> 24) == 127)
        {
            continue;
        }
        // The longest dotted address has 15 characters, so with its terminator it just fits a
        // 16-byte slot.
        if (inet_ntop(AF_INET, &address->sin_addr, slots[count], kAddressSlotSize) == nullptr)
        {
            LogString(
                FormatString("%s: inet_ntop failed!\n", entry->ifa_name != nullptr ? entry->ifa_name : "").c_str());
            // The count does not advance here, so the next usable address takes this slot and the
            // filled slots stay contiguous.
            std::memset(slots[count], 0, kAddressSlotSize);
            continue;
        }
        ++count;
    }
    return count;
}

int GetLocalIPv4Addresses(LocalAddressSlots& slots)
{
    std::memset(slots, 0, sizeof(slots));
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        std::perror("Error getting interface addresses");
        return 0;
    }
    const int count = CollectIPv4Addresses(list, slots);
    freeifaddrs(list);
    return count;
}

bool ResolveDefaultAddress(VorlaNet::PeerAddress& address, const char* hostSetting, const char* error)
{
    // Only an IPv4 part of 0 leads to a lookup.
    if (address.IsSet())
    {
        return true;
    }
    const EngineString host = GetStringSetting(hostSetting);
    const VorlaNet::KitEntries* kit = VorlaNet::GetKit();
    char dotted[64] = {};
    // The tests run left to right: the lookup needs a name and a kit, and the address changes only
    // once its result parses as dotted IPv4.
    if (host.empty() || kit == nullptr || kit->resolveHost == nullptr ||
        !kit->resolveHost(host.c_str(), dotted, sizeof(dotted)) || !address.SetBinaryAddress(dotted))
    {
        ErrorString(error);
        return false;
    }
    return true;
}
