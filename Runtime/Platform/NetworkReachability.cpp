/*
 * Turns the system's interface list into the 0, 1 or 2 that scripts read. A valid setting answers
 * first; otherwise the list is read, reduced to reachability flags, and the flags are mapped to
 * the number. The middle steps work on plain data, so they run without a real network.
 */
#include "Runtime/Platform/NetworkReachability.h"

#include "Runtime/Core/Utilities/Settings.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace
{
bool IsModem(const EngineString& name)
{
    return name.starts_with("wwan") || name.starts_with("ppp");
}

bool IsLinkLocal(const sockaddr* address)
{
    if (address->sa_family != AF_INET6)
    {
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
    // The mask keeps the top two bits of the second byte, so fe80 to febf match (0xbf & 0xc0 is
    // 0x80).
    return bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
}
} // namespace

int32_t MapReachabilityFlags(uint32_t flags)
{
    if ((flags & kReachabilityReachable) == 0)
    {
        return 0;
    }
    // Tested before the connection-required flag, so 0x40006 gives 1 while 0x6 gives 0.
    if ((flags & kReachabilityIsWWAN) != 0)
    {
        return 1;
    }
    return (flags & kReachabilityConnectionRequired) != 0 ? 0 : 2;
}

uint32_t ReachabilityFlagsOf(std::span<const NetworkInterfaceAddress> addresses)
{
    bool modem = false;
    bool local = false;
    for (const NetworkInterfaceAddress& address : addresses)
    {
        const bool usable = (address.flags & IFF_UP) != 0 && (address.flags & IFF_RUNNING) != 0 &&
                            (address.flags & IFF_LOOPBACK) == 0 &&
                            (address.family == AF_INET || address.family == AF_INET6) && !address.linkLocal;
        if (usable)
        {
            (IsModem(address.name) ? modem : local) = true;
        }
    }
    // A local interface wins over a modem: eth0 with wwan0 gives 0x2, which maps to 2; wwan0 alone
    // gives 0x40002, which maps to 1.
    if (local)
    {
        return kReachabilityReachable;
    }
    return modem ? kReachabilityReachable | kReachabilityIsWWAN : 0;
}

bool ListNetworkInterfaceAddresses(std::vector<NetworkInterfaceAddress>& addresses)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        return false;
    }
    // Cleared only after the list was read, so a failure leaves the caller's vector as it was.
    addresses.clear();
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        NetworkInterfaceAddress address;
        address.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        address.flags = entry->ifa_flags;
        // An entry may carry no address; it is still listed, but its family keeps it from counting
        // as usable.
        address.family = entry->ifa_addr != nullptr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        address.linkLocal = entry->ifa_addr != nullptr && IsLinkLocal(entry->ifa_addr);
        addresses.push_back(std::move(address));
    }
    freeifaddrs(list);
    return true;
}

int32_t GetInternetReachability()
{
    if (const EngineString* setting = GetUserDefaults().Find(kInternetReachabilitySettingKey))
    {
        if (*setting == "0" || *setting == "1" || *setting == "2")
        {
            return (*setting)[0] - '0';
        }
    }
    std::vector<NetworkInterfaceAddress> addresses;
    if (!ListNetworkInterfaceAddresses(addresses))
    {
        return 0;
    }
    return MapReachabilityFlags(ReachabilityFlagsOf(addresses));
}
