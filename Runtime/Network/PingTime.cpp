#include "Runtime/Network/PingTime.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Network/Kit/VorlaNet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t kEchoSize = 64;
constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;
constexpr int64_t kReceiveTimeoutMs = 1000;
std::atomic<int32_t> g_LivePingTimes{0};

int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Ends the ping: the result, then done, each under the record's lock, then the thread's reference.
void Finish(PingTime& ping, int32_t milliseconds)
{
    ping.SetTime(milliseconds);
    ping.SetDone(true);
    ping.Release();
}

void CloseSocket(int socketHandle)
{
    if (close(socketHandle) != 0)
    {
        std::perror("Ping: Error closing socket");
    }
}

// The kit's clock when a kit is installed, else the process's monotonic one.
uint64_t PingClock()
{
    return VorlaNet::GetKit() != nullptr ? VorlaNet::GetTime() : uint64_t(SteadyMilliseconds());
}
} // namespace

PingTime* PingTime::Create(const char* address)
{
    return new PingTime(address);
}

PingTime::PingTime(const char* address)
    : m_Address(address != nullptr ? address : "")
{
    g_LivePingTimes.fetch_add(1, std::memory_order_relaxed);
}

int32_t PingTime::GetLiveCount()
{
    return g_LivePingTimes.load(std::memory_order_acquire);
}

void PingTime::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete this;
        g_LivePingTimes.fetch_sub(1, std::memory_order_acq_rel);
    }
}

int32_t PingTime::GetTime() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_Time;
}

bool PingTime::IsDone() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_Done;
}

EngineString PingTime::GetAddress() const
{
    ScopedMutexLock lock(m_Mutex);
    return m_Address;
}

void PingTime::SetTime(int32_t milliseconds)
{
    ScopedMutexLock lock(m_Mutex);
    m_Time = milliseconds;
}

void PingTime::SetDone(bool done)
{
    ScopedMutexLock lock(m_Mutex);
    m_Done = done;
}

uint16_t InternetChecksum(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
    {
        uint16_t word = 0;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length)
    {
        sum += bytes[i];
    }
    while ((sum >> 16) != 0)
    {
        sum = (sum & 0xFFFFu) + (sum >> 16);
    }
    return uint16_t(~sum);
}

void* PingWorker(void* record)
{
    PingTime& ping = *static_cast<PingTime*>(record);
    ping.SetTime(-1);
    ping.SetDone(false);
    const EngineString address = ping.GetAddress();
    if (address.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        Finish(ping, -1);
        return nullptr;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
    {
        ErrorString("Ping: the address is not a dotted IPv4 address.");
        Finish(ping, -1);
        return nullptr;
    }
    // The unprivileged ICMP socket; refused unless the user's group is in net.ipv4.ping_group_range.
    const int socketHandle = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (socketHandle < 0)
    {
        std::perror("Ping: Error creating socket");
        Finish(ping, -1);
        return nullptr;
    }
    timeval timeout{};
    timeout.tv_sec = kReceiveTimeoutMs / 1000;
    if (setsockopt(socketHandle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        std::perror("Ping: Error setting socket options");
        CloseSocket(socketHandle);
        Finish(ping, -1);
        return nullptr;
    }
    if (connect(socketHandle, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
    {
        std::perror("Ping: Error during connect");
        CloseSocket(socketHandle);
        Finish(ping, -1);
        return nullptr;
    }

    uint8_t request[kEchoSize];
    std::memset(request, 'X', sizeof(request));
    std::memset(request, 0, 8);
    request[0] = kEchoRequest;
    const uint16_t checksum = InternetChecksum(request, sizeof(request));
    std::memcpy(request + 2, &checksum, 2);

    const uint64_t sentAt = PingClock();
    const int64_t deadline = SteadyMilliseconds() + kReceiveTimeoutMs;
    if (send(socketHandle, request, sizeof(request), 0) != ssize_t(sizeof(request)))
    {
        std::perror("Ping: Error sending ICMP packet");
        CloseSocket(socketHandle);
        Finish(ping, -1);
        return nullptr;
    }
    int32_t result = -1;
    // Only an echo reply answers; any other datagram is read past until the time-out.
    for (;;)
    {
        uint8_t reply[kEchoSize];
        const ssize_t received = recv(socketHandle, reply, sizeof(reply), 0);
        if (received < 0)
        {
            std::perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
            break;
        }
        if (SteadyMilliseconds() > deadline)
        {
            std::fputs("Ping: Error receiving ICMP packet response. Possibly a timeout.\n", stderr);
            break;
        }
        if (received == 0)
        {
            LogString("Ping: Nothing to receive");
            break;
        }
        if (reply[0] == kEchoReply)
        {
            result = int32_t(PingClock() - sentAt);
            break;
        }
    }
    CloseSocket(socketHandle);
    Finish(ping, result);
    return nullptr;
}
