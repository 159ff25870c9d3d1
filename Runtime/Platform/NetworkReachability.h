#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <span>
#include <vector>

// Whether the internet looks reachable, as scripts read it: 0 not reachable, 1 through a carrier's
// data network, 2 through a local network. The answer only reads the system's interface list;
// nothing is sent. The setting below (0, 1 or 2) overrides it, for tests and players without a
// network.
inline constexpr const char* kInternetReachabilitySettingKey = "VorlaPlatform.InternetReachability";

// Reachability flags as the platform's reachability service reports them.
inline constexpr uint32_t kReachabilityReachable = 0x2;
inline constexpr uint32_t kReachabilityConnectionRequired = 0x4;
inline constexpr uint32_t kReachabilityIsWWAN = 0x40000;

int32_t MapReachabilityFlags(uint32_t flags);

// One address of a network interface as the interface list gives it; `flags` are the IFF_ bits,
// `family` AF_INET, AF_INET6 or another family.
struct NetworkInterfaceAddress
{
    EngineString name;
    uint32_t flags = 0;
    int family = 0;
    bool linkLocal = false;
};

// Reachable when an interface that is up and running, not loopback, holds an IPv4 or an IPv6 address
// beyond its link-local one; through a carrier when every such interface is a modem ("wwan", "ppp").
uint32_t ReachabilityFlagsOf(std::span<const NetworkInterfaceAddress> addresses);
// False when the system's list cannot be read.
bool ListNetworkInterfaceAddresses(std::vector<NetworkInterfaceAddress>& addresses);

// The setting when it holds 0, 1 or 2, else the system's interfaces mapped as above.
int32_t GetInternetReachability();
