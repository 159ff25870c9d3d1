#pragma once

#include <atomic>
#include <string>
#include <thread>

// A TCP listener for tests on 127.0.0.1 at a free port that answers every connection with the bytes
// it was given, once the request's header block has arrived, then closes it: for replies an HTTP
// server would not send (odd status lines, malformed fields, a body that never comes).
class LoopbackRawPeer
{
public:
    enum class AfterReply
    {
        Close,
        // Keeps the connection open, sending nothing more, until the client closes it or the peer ends.
        Stall,
    };

    explicit LoopbackRawPeer(std::string reply, AfterReply after = AfterReply::Close);
    ~LoopbackRawPeer();
    LoopbackRawPeer(const LoopbackRawPeer&) = delete;
    LoopbackRawPeer& operator=(const LoopbackRawPeer&) = delete;

    int GetPort() const { return m_Port; }

    // "http://127.0.0.1:<port>" followed by the path.
    std::string URL(const std::string& path) const;

    int GetConnectionCount() const { return m_Connections; }

    // Connections served to their end; a stalled one ends when its client closes it.
    int GetEndedConnectionCount() const { return m_Ended; }

private:
    void Serve();

    std::string m_Reply;
    AfterReply m_After;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping = false;
    std::atomic<int> m_Connections = 0;
    std::atomic<int> m_Ended = 0;
    std::thread m_Thread;
};
