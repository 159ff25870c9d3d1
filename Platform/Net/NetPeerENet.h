#pragma once

namespace VorlaNet
{
class NetPeer;

// A new peer over ENet; it opens no socket before start-up, connect or ping.
NetPeer* CreateEnetPeer();
} // namespace VorlaNet
