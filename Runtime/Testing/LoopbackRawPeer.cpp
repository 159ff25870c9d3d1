/*
 * Listens on a free loopback port and sends every connection the same fixed bytes, reading the
 * request only as far as the end of its headers. One thread serves connections one after another,
 * then closes each at once or, with Stall, keeps it open until the client leaves. Waits for input
 * are short polls, so the thread soon sees m_Stopping; the destructor sets it and joins before
 * closing the listener.
 */
#include "Runtime/Testing/LoopbackRawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackRawPeer::LoopbackRawPeer(std::string reply, AfterReply after)
    : m_Reply(std::move(reply))
    , m_After(after)
{
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is left at zero, so the system picks one and getsockname reads it back. On failure
    // no thread starts.
    if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_Listener, 8) != 0 || getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        return;
    }
    m_Port = ntohs(address.sin_port);
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackRawPeer::~LoopbackRawPeer()
{
    m_Stopping = true;
    if (m_Thread.joinable())
    {
        m_Thread.join();
    }
    if (m_Listener >= 0)
    {
        close(m_Listener);
    }
}

std::string LoopbackRawPeer::URL(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

void LoopbackRawPeer::Serve()
{
    while (!m_Stopping)
    {
        pollfd listening{m_Listener, POLLIN, 0};
        if (poll(&listening, 1, 20) <= 0)
        {
            continue;
        }
        const int peer = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
        {
            continue;
        }
        ++m_Connections;
        std::string request;
        char buffer[4096];
        // Searches all bytes so far, so a blank line split between two reads is still found.
        while (request.find("\r\n\r\n") == std::string::npos && !m_Stopping)
        {
            pollfd readable{peer, POLLIN, 0};
            if (poll(&readable, 1, 20) <= 0)
            {
                continue;
            }
            const ssize_t got = recv(peer, buffer, sizeof(buffer), 0);
            if (got <= 0)
            {
                break;
            }
            request.append(buffer, static_cast<size_t>(got));
        }
        size_t sent = 0;
        while (sent < m_Reply.size())
        {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // could end the process.
            const ssize_t wrote = send(peer, m_Reply.data() + sent, m_Reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
            {
                break;
            }
            sent += static_cast<size_t>(wrote);
        }
        while (m_After == AfterReply::Stall && !m_Stopping)
        {
            pollfd readable{peer, POLLIN, 0};
            // Input is read and dropped; zero or an error means the client is gone.
            if (poll(&readable, 1, 20) > 0 && recv(peer, buffer, sizeof(buffer), 0) <= 0)
            {
                break;
            }
        }
        close(peer);
        ++m_Ended;
    }
}
