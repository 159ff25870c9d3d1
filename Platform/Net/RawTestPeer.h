#pragma once

// A raw peer for tests: it speaks the kit's framing over its own ENet host, so a test can stand on
// the other side of a kit peer, write given bytes and read exactly what arrives.
#include "Runtime/Network/Kit/VorlaNet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace VorlaNet
{
class RawTestPeer
{
public:
    RawTestPeer();
    ~RawTestPeer();
    RawTestPeer(const RawTestPeer&) = delete;
    RawTestPeer& operator=(const RawTestPeer&) = delete;

    // Runs while the raw peer waits, so a kit peer on the same thread is serviced meanwhile.
    void SetPump(std::function<void()> pump) { m_Pump = std::move(pump); }

    // Connects and greets with the password; the kit message id of the answer (14 accepted, 23, 18)
    // or 15 when none came within `timeoutMs`.
    uint8_t Connect(const char* host, uint16_t port, const std::vector<uint8_t>& password, uint32_t timeoutMs);
    // Opens only ENet's connection (no greeting), for tests of the kit's own frames.
    bool ConnectWithoutHello(const char* host, uint16_t port, uint32_t timeoutMs);

    // A data packet with exactly these bytes.
    void SendData(const std::vector<uint8_t>& bytes, bool reliable);
    // Exactly these bytes inside ENet, without the kit's frame kind in front.
    void SendFrame(const std::vector<uint8_t>& bytes);
    // The bytes of the next data packet within `timeoutMs`.
    std::optional<std::vector<uint8_t>> ReceiveData(uint32_t timeoutMs);
    void Close(bool notice);

private:
    void Service(uint32_t timeoutMs);

    _ENetHost* m_Host = nullptr;
    _ENetPeer* m_Peer = nullptr;
    std::vector<std::vector<uint8_t>> m_Frames;
    std::function<void()> m_Pump;
    bool m_Connected = false;
};
} // namespace VorlaNet
