// Pings on the manager's ping thread (127.0.0.1 only), the ICMP checksum, the local address list
// from a given interface list, and the resolution of a service's host setting.
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Network/PingTime.h"
#include "Runtime/Network/tests/NetworkServiceFakes.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <deque>

namespace
{
using namespace ServiceFakes;

// Checks the one's-complement sum over 16-bit words taken as they lie in memory. The expected
// values are therefore those of a little-endian machine.
TEST(InternetChecksum, MatchesHandComputedSums)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        uint16_t expected;
    };

    // The odd case sums 0x0201 + 0x03 = 0x0204, inverted 0xFDFB. In the third, 0xFFFF + 0x0001
    // overflows to 0x10000, folds to 0x0001 and inverts to 0xFFFE. No data leaves a sum of 0,
    // inverted 0xFFFF.
    const Case cases[] = {
        // Words in memory order: 0x0100 + 0x03F2 + 0xF5F4 + 0xF7F6 = 0x1F2DC, folded 0xF2DD.
        {"even length with a carry", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x0D22},
        {"odd length adds the last byte unshifted", {0x01, 0x02, 0x03}, 0xFDFB},
        {"a carry out of the top folds back", {0xFF, 0xFF, 0x01, 0x00}, 0xFFFE},
        {"nothing", {}, 0xFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InternetChecksum(c.bytes.data(), c.bytes.size()), c.expected);
    }
    // A message that carries its checksum sums to zero, as the receiver checks it.
    std::vector<uint8_t> echo(64, 'X');
    // Clears the eight header bytes, because the checksum field at offset 2 must be zero while the
    // sum is taken.
    std::fill(echo.begin(), echo.begin() + 8, 0);
    echo[0] = 8;
    const uint16_t sum = InternetChecksum(echo.data(), echo.size());
    // Copied without a byte swap, since the sum was built from words in memory order and belongs
    // back in the same order.
    std::memcpy(echo.data() + 2, &sum, 2);
    EXPECT_EQ(InternetChecksum(echo.data(), echo.size()), 0);
}

// Interface entries over storage the test owns.
struct FakeInterfaces
{
    // Deques, because emplace_back on them does not move existing elements. The entries point at
    // these addresses and at each other, and a growing vector would leave those pointers dangling.
    std::deque<sockaddr_in> addresses;
    std::deque<sockaddr_in6> addresses6;
    std::deque<ifaddrs> entries;

    void Add(const char* name, const char* dotted, bool up)
    {
        sockaddr_in& address = addresses.emplace_back();
        address.sin_family = AF_INET;
        inet_pton(AF_INET, dotted, &address.sin_addr);
        Link(name, reinterpret_cast<sockaddr*>(&address), up);
    }

    // Marked as up, so only its address family can be the reason it is skipped.
    void AddIPv6(const char* name)
    {
        sockaddr_in6& address = addresses6.emplace_back();
        address.sin6_family = AF_INET6;
        Link(name, reinterpret_cast<sockaddr*>(&address), true);
    }

    // Appends to the chain. The new entry is value-initialised, so its null ifa_next ends the list
    // until another entry follows. The name is kept as a pointer and must outlive the list.
    void Link(const char* name, sockaddr* address, bool up)
    {
        ifaddrs& entry = entries.emplace_back();
        entry.ifa_name = const_cast<char*>(name);
        entry.ifa_addr = address;
        // The loopback flag is not set even for "lo", so the collector has to recognise loopback
        // by other means for these tests to pass.
        entry.ifa_flags = up ? IFF_UP : 0;
        if (entries.size() > 1)
        {
            entries[entries.size() - 2].ifa_next = &entry;
        }
    }

    const ifaddrs* List() const { return entries.empty() ? nullptr : &entries.front(); }
};

TEST(LocalAddresses, ListsInterfacesThatAreUpWithoutLoopbackAndAtMostTen)
{
    {
        FakeInterfaces interfaces;
        interfaces.Add("lo", "127.0.0.1", true);
        interfaces.Add("eth0", "192.168.1.20", true);
        interfaces.AddIPv6("eth0");
        interfaces.Add("eth1", "10.0.0.5", false);
        interfaces.Add("wlan0", "172.16.4.4", true);
        LocalAddressSlots slots;
        std::memset(slots, 0x7F, sizeof(slots));
        // Of the five entries, loopback, the IPv6 address and the interface that is down are
        // skipped. The two left keep their list order and close up into slots 0 and 1.
        ASSERT_EQ(CollectIPv4Addresses(interfaces.List(), slots), 2);
        EXPECT_STREQ(slots[0], "192.168.1.20");
        EXPECT_STREQ(slots[1], "172.16.4.4");
        // The unused slots are zeroed, so the host row's address cell holds no stale bytes.
        for (int i = 2; i < kMaxLocalAddresses; ++i)
        {
            EXPECT_EQ(slots[i][0], 0);
        }
    }
    {
        FakeInterfaces interfaces;
        std::vector<std::string> texts;
        for (int i = 0; i < 12; ++i)
        {
            texts.push_back("10.0.0." + std::to_string(i + 1));
        }
        for (const std::string& text : texts)
        {
            interfaces.Add("eth", text.c_str(), true);
        }
        LocalAddressSlots slots;
        ASSERT_EQ(CollectIPv4Addresses(interfaces.List(), slots), kMaxLocalAddresses);
        // Twelve addresses are offered and ten kept, so the last slot holds the tenth and the
        // final two are dropped without writing past the array.
        EXPECT_STREQ(slots[9], "10.0.0.10");
    }
    LocalAddressSlots slots;
    // The machine's real interfaces are unknown here, so only the upper bound can be checked.
    EXPECT_LE(GetLocalIPv4Addresses(slots), kMaxLocalAddresses);
}

TEST(LocalAddresses, ResolvesOnlyAnAddressThatIsNotSet)
{
    SetStringSetting(kProxyHostSetting, "127.0.0.1");
    // Already has an address, so the setting, which names a different host, must not replace it.
    PeerAddress set{0x0200000Au, 77, 0};
    EXPECT_TRUE(ResolveDefaultAddress(set, kProxyHostSetting, "unused"));
    EXPECT_EQ(set, (PeerAddress{0x0200000Au, 77, 0}));

    // A zero address counts as unset even with a port filled in. Resolution supplies the host and
    // keeps the port.
    PeerAddress unset{0, 10746, 0};
    EXPECT_TRUE(ResolveDefaultAddress(unset, kProxyHostSetting, "unused"));
    EXPECT_EQ(unset, kLoopbackProxy);

    SetStringSetting(kProxyHostSetting, "");
    PeerAddress empty{0, 10746, 0};
    const std::string reports =
        CaptureReports([&] { EXPECT_FALSE(ResolveDefaultAddress(empty, kProxyHostSetting, "no proxy named")); });
    EXPECT_NE(reports.find("no proxy named"), std::string::npos);
    EXPECT_FALSE(empty.IsSet());
}

class PingTest : public ServiceTest
{
protected:
    // Runs the pump until the ping is done; a ping takes at most its one-second time-out.
    bool PumpUntilDone(const PingTime& ping)
    {
        // At least 3000 waits of a millisecond, well past the one-second time-out, so a ping that
        // never ends fails the test instead of hanging it.
        for (int i = 0; i < 3000 && !ping.IsDone(); ++i)
        {
            m_Manager->UpdateNetworking();
            ThreadSleep(0.001);
        }
        return ping.IsDone();
    }
};

TEST_F(PingTest, APingOfLoopbackEndsDone)
{
    // The live count is global to the process, so the test compares against its starting value
    // instead of zero.
    const int livesBefore = PingTime::GetLiveCount();
    // Whether an unprivileged process may open this socket depends on the system's settings. The
    // probe tells the test which outcome to expect: a measured time or -1.
    const int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    const bool allowed = probe >= 0;
    if (allowed)
    {
        close(probe);
    }
    std::printf("[ping] the system %s the unprivileged ICMP socket\n", allowed ? "allows" : "refuses");
    PingTime* ping = m_Manager->Ping("127.0.0.1");
    ASSERT_TRUE(PumpUntilDone(*ping));
    if (allowed)
    {
        EXPECT_GE(ping->GetTime(), 0);
    }
    else
    {
        EXPECT_EQ(ping->GetTime(), -1);
    }
    m_Manager->QuitNetworking(); // not quitting: nothing
    // Gives up the caller's reference. The count returning to its start shows that the ping thread
    // no longer holds one either.
    ping->Release();
    EXPECT_EQ(PingTime::GetLiveCount(), livesBefore);
}

TEST_F(PingTest, AnEmptyAddressReportsAndEndsDone)
{
    PingTime* ping = PingTime::Create("");
    // The second reference is the one PingWorker gives up when it ends. Without it the record
    // could be gone before the checks below read it.
    ping->Retain();
    // Called directly on the test's thread, so the ping has ended when the call returns and no
    // pumping is needed.
    const std::string reports = CaptureReports([&] { PingWorker(ping); });
    EXPECT_NE(reports.find("No IP present in PingTime structure."), std::string::npos);
    EXPECT_TRUE(ping->IsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    ping->Release();
}

TEST_F(PingTest, RecordsDroppedByTheCallerAreFreedOnceAndQuittingJoins)
{
    const int livesBefore = PingTime::GetLiveCount();
    // The first starts on the thread, the second stays queued; the caller lets go of both at once.
    m_Manager->Ping("127.0.0.1")->Release();
    m_Manager->Ping("127.0.0.1")->Release();
    m_Manager->UpdateNetworking();
    EXPECT_EQ(m_Manager->GetQueuedPingCount(), 1u);
    // QuitNetworking does nothing unless the input reports that the application is quitting, so
    // the flag is raised just for this call.
    m_Input->SetShouldQuit(true);
    CaptureReports([&] { m_Manager->QuitNetworking(); });
    m_Input->SetShouldQuit(false);
    EXPECT_FALSE(m_Manager->IsPingThreadRunning());
    // The running ping freed its record on the thread; the queued one goes with the manager.
    EXPECT_EQ(PingTime::GetLiveCount(), livesBefore + 1);
    DeleteObjectNow(m_Master);
    DeleteObjectNow(m_Manager);
    // The fixture's members are cleared by hand because their objects were deleted early, to see
    // the queued record go with the manager.
    m_Master = nullptr;
    m_Manager = nullptr;
    EXPECT_EQ(PingTime::GetLiveCount(), livesBefore);
}
} // namespace
