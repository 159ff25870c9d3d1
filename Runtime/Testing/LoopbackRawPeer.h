#pragma once

#include <atomic>
#include <string>
#include <thread>

// A TCP listener for tests on 127.0.0.1 at a free port that answers every connection with the bytes
// it was given, once the request's header block has arrived, then closes it: for replies an HTTP
// server would not send (odd status lines, malformed fields).
class LoopbackRawPeer
{
public:
    explicit LoopbackRawPeer(std::string reply);
    ~LoopbackRawPeer();
    LoopbackRawPeer(const LoopbackRawPeer&) = delete;
    LoopbackRawPeer& operator=(const LoopbackRawPeer&) = delete;

    int GetPort() const { return m_Port; }

    // "http://127.0.0.1:<port>" followed by the path.
    std::string URL(const std::string& path) const;

    int GetConnectionCount() const { return m_Connections; }

private:
    void Serve();

    std::string m_Reply;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping = false;
    std::atomic<int> m_Connections = 0;
    std::thread m_Thread;
};
