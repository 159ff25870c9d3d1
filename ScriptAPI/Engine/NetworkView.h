#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/NetworkTypes.h"

#include <cstdint>

// VorlaEngine.NetworkView, VorlaEngine.RPCMode and VorlaEngine.Network: the component that takes a
// game object into the network game and carries its remote procedure calls, who a call goes to, and
// the game's own state as a script sees it.
namespace VorlaEngine
{
// Who a call goes to; the buffered ones also reach players that join later.
enum class RPCMode : int32_t
{
    Server = 0,
    Others = 1,
    OthersBuffered = 5,
    All = 2,
    AllBuffered = 6,
};

class NetworkView : public Behaviour
{
public:
    NetworkViewID get_viewID();

    // Calls the method `name` on the view's game object on the peers the mode names; each argument
    // travels by its type. An argument of a type no call can carry is reported and nothing is sent.
    void RPC(Managed::String* name, RPCMode mode, Managed::ArrayOf<Managed::Object*>* args);
    // The same for one player.
    void RPC(Managed::String* name, NetworkPlayer target, Managed::ArrayOf<Managed::Object*>* args);

    // Internal calls.
    void INTERNAL_get_viewID(NetworkViewID* value);
    static void Internal_RPC(NetworkView* view, Managed::String* name, RPCMode mode,
                             Managed::ArrayOf<Managed::Object*>* args);
    static void Internal_RPC_Target(NetworkView* view, Managed::String* name, NetworkPlayer target,
                                    Managed::ArrayOf<Managed::Object*>* args);
};

struct Network
{
    static bool get_isServer();
    static bool get_isClient();
    // This peer's player: 0 on a server, the index the server gave on a client, -1 outside a game.
    static NetworkPlayer get_player();
};
} // namespace VorlaEngine
