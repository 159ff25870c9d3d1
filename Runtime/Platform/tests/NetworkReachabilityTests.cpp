// The internet reachability answer: the flag mapping, the interface lists behind the flags and the
// setting that fixes the answer.
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/NetworkReachability.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstring>
#include <vector>

namespace
{
// Both bits are needed for an interface to count: in the list cases below, eth0 with flags 0 and
// eth0 with IFF_UP alone both give 0.
constexpr uint32_t kUp = IFF_UP | IFF_RUNNING;

// Walks the linked list of registrations to the entry with the script name and calls it, so the
// tests go through the function that scripts reach. The -1 for a missing entry lies outside the
// answers 0 to 2, so it cannot match a real one.
int32_t ScriptReachability()
{
    for (const InternalCallRegistration* call = GetFirstInternalCallRegistration(); call != nullptr;
         call = call->GetNext())
    {
        if (std::strcmp(call->GetName(), "VorlaEngine.Application::get_internetReachability") == 0)
        {
            // The registration holds an untyped const pointer, so the cast has to repeat the exact
            // signature of the registered function: no arguments and an int32_t result.
            return reinterpret_cast<int32_t (*)()>(const_cast<void*>(call->GetFunction()))();
        }
    }
    ADD_FAILURE() << "the internal call is not registered";
    return -1;
}
} // namespace

TEST(NetworkReachability, FlagsAndInterfaceListsMapToTheThreeAnswers)
{
    // A required connection cancels reachability (0) unless the WWAN flag is also set (1). The
    // WWAN flag without the reachable flag still gives 0.
    const struct
    {
        uint32_t flags;
        int32_t answer;
    } flagCases[] = {
        {kReachabilityReachable | kReachabilityIsWWAN, 1},
        {kReachabilityReachable, 2},
        {kReachabilityReachable | kReachabilityConnectionRequired, 0},
        {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityIsWWAN, 1},
        {kReachabilityIsWWAN, 0},
        {0, 0},
    };

    for (const auto& c : flagCases)
    {
        EXPECT_EQ(MapReachabilityFlags(c.flags), c.answer) << std::hex << c.flags;
    }

    // Up and running like the others, so only the loopback flag can keep it from counting.
    const NetworkInterfaceAddress loopback{"lo", kUp | IFF_LOOPBACK, AF_INET, false};
    const NetworkInterfaceAddress ethernet{"eth0", kUp, AF_INET, false};

    // Each list goes through both functions, from addresses to flags to answer. An AF_PACKET
    // entry, or an IPv6 one whose last member is true, does not make eth0 reachable. A local
    // network outweighs a modem: wwan0 alone gives 1, wwan0 beside eth0 gives 2.
    const struct
    {
        const char* what;
        std::vector<NetworkInterfaceAddress> addresses;
        int32_t answer;
    } listCases[] = {
        {"nothing", {}, 0},
        {"loopback only", {loopback, {"lo", kUp | IFF_LOOPBACK, AF_INET6, false}}, 0},
        {"eth0 up with an address", {loopback, ethernet}, 2},
        {"eth0 up with an IPv6 address", {loopback, {"eth0", kUp, AF_INET6, false}}, 2},
        {"eth0 down", {loopback, {"eth0", 0, AF_INET, false}}, 0},
        {"eth0 up without a cable", {loopback, {"eth0", IFF_UP, AF_INET, false}}, 0},
        {"eth0 with its link address only", {{"eth0", kUp, AF_PACKET, false}, {"eth0", kUp, AF_INET6, true}}, 0},
        {"wwan0 up", {loopback, {"wwan0", kUp, AF_INET, false}}, 1},
        {"ppp0 up", {{"ppp0", kUp, AF_INET6, false}}, 1},
        {"a modem beside a local network", {{"wwan0", kUp, AF_INET, false}, ethernet}, 2},
    };

    for (const auto& c : listCases)
    {
        EXPECT_EQ(MapReachabilityFlags(ReachabilityFlagsOf(c.addresses)), c.answer) << c.what;
    }
}

TEST(NetworkReachability, TheSettingFixesTheScriptsAnswer)
{
    SettingsStore& settings = GetUserDefaults();
    std::vector<NetworkInterfaceAddress> system;
    // These are the interfaces of the machine running the test, so the expected answer is computed
    // from them and the test holds with or without a network.
    ASSERT_TRUE(ListNetworkInterfaceAddresses(system));
    const int32_t fromInterfaces = MapReachabilityFlags(ReachabilityFlagsOf(system));
    // Holds only while the setting has no value of 0, 1 or 2, which would override the interfaces.
    EXPECT_EQ(ScriptReachability(), fromInterfaces);

    for (const char* value : {"0", "1", "2"})
    {
        settings.SetString(kInternetReachabilitySettingKey, value);
        EXPECT_EQ(ScriptReachability(), value[0] - '0') << value;
    }
    // Anything else leaves the answer to the interfaces.
    for (const char* value : {"", "3", "-1", "1 ", "yes"})
    {
        // The whole text has to match: "1 " begins with a valid digit but its trailing space makes
        // it no override.
        settings.SetString(kInternetReachabilitySettingKey, value);
        EXPECT_EQ(GetInternetReachability(), fromInterfaces) << value;
    }
    // The settings store is shared, so the key is taken out again instead of being left at "yes".
    settings.Remove(kInternetReachabilitySettingKey);
}
