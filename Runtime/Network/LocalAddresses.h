#pragma once

// This machine's IPv4 addresses, for the master server's host rows, and the resolution of a
// service's host name setting into an address that is not set yet.
#include "Runtime/Network/Kit/VorlaNet.h"

struct ifaddrs;

inline constexpr int kMaxLocalAddresses = 10;
inline constexpr int kAddressSlotSize = 16;
using LocalAddressSlots = char[kMaxLocalAddresses][kAddressSlotSize];

// Zeroes the slots and fills them with the dotted addresses of the interfaces that are up, loopback
// left out, at most ten; answers the count.
int GetLocalIPv4Addresses(LocalAddressSlots& slots);
// The same over a given interface list.
int CollectIPv4Addresses(const ifaddrs* list, LocalAddressSlots& slots);

// The services' host names: settings, empty by default, so nothing is contacted unless a user names
// a service.
inline constexpr const char* kMasterServerHostSetting = "VorlaNetwork.MasterServerHost";
inline constexpr const char* kProxyHostSetting = "VorlaNetwork.ProxyHost";
inline constexpr const char* kFacilitatorHostSetting = "VorlaNetwork.FacilitatorHost";
inline constexpr const char* kConnectionTesterHostSetting = "VorlaNetwork.ConnectionTesterHost";

// Nothing happens to an address that is set. Otherwise the setting's host name goes through the
// kit's host lookup and sets the IPv4 part (the port stays); an empty name or no result reports
// `error` and answers false.
bool ResolveDefaultAddress(VorlaNet::PeerAddress& address, const char* hostSetting, const char* error);
