/*
 * Connects the script's network view and network state to the engine. Each public RPC overload
 * forwards to a static internal form, which passes the view, method name, target and arguments
 * through a call site. Players cross that border as bare indices and are wrapped in NetworkPlayer
 * again on return. The registrations at the end publish the call modes and both classes to
 * scripts.
 */
#include "ScriptAPI/Engine/NetworkView.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"

namespace VorlaEngine
{
namespace
{
using ObjectArray = Managed::ArrayOf<Managed::Object*>;

// The & in the name marks an output parameter, which is why the C++ signature below has a pointer
// to the id.
constinit Managed::InternalCallSite
    s_GetViewID("VorlaEngine.NetworkView::INTERNAL_get_viewID(VorlaEngine.NetworkViewID&)");
// The adjacent literals join into a single name, so no space or comma may be added or lost where
// they are split.
constinit Managed::InternalCallSite s_RPC("VorlaEngine.NetworkView::Internal_RPC(VorlaEngine.NetworkView,System.String,"
                                          "VorlaEngine.RPCMode,System.Object[])");
constinit Managed::InternalCallSite s_RPCTarget("VorlaEngine.NetworkView::Internal_RPC_Target(VorlaEngine.NetworkView,"
                                                "System.String,VorlaEngine.NetworkPlayer,System.Object[])");
constinit Managed::InternalCallSite s_IsServer("VorlaEngine.Network::get_isServer()");
constinit Managed::InternalCallSite s_IsClient("VorlaEngine.Network::get_isClient()");
constinit Managed::InternalCallSite s_Player("VorlaEngine.Network::get_player()");
} // namespace

NetworkViewID NetworkView::get_viewID()
{
    // Starts as the all-zero, unassigned id, so that is what the caller gets if the call writes
    // nothing.
    NetworkViewID value;
    INTERNAL_get_viewID(&value);
    return value;
}

void NetworkView::INTERNAL_get_viewID(NetworkViewID* value)
{
    s_GetViewID.Get<void(NetworkView*, NetworkViewID*)>()(this, value);
}

// Passes the view explicitly, as the internal form is static. The overload is chosen by the second
// argument's type: a mode for a group of peers, a player for a single one.
void NetworkView::RPC(Managed::String* name, RPCMode mode, ObjectArray* args)
{
    Internal_RPC(this, name, mode, args);
}

void NetworkView::RPC(Managed::String* name, NetworkPlayer target, ObjectArray* args)
{
    Internal_RPC_Target(this, name, target, args);
}

void NetworkView::Internal_RPC(NetworkView* view, Managed::String* name, RPCMode mode, ObjectArray* args)
{
    s_RPC.Get<void(NetworkView*, Managed::String*, RPCMode, ObjectArray*)>()(view, name, mode, args);
}

void NetworkView::Internal_RPC_Target(NetworkView* view, Managed::String* name, NetworkPlayer target, ObjectArray* args)
{
    // The name declares a NetworkPlayer, but the plain index is passed. The struct holds just that
    // one 32-bit integer.
    s_RPCTarget.Get<void(NetworkView*, Managed::String*, int32_t, ObjectArray*)>()(view, name, target.index, args);
}

bool Network::get_isServer()
{
    return s_IsServer.Get<bool()>()();
}

bool Network::get_isClient()
{
    return s_IsClient.Get<bool()>()();
}

NetworkPlayer Network::get_player()
{
    // The reverse step: the engine returns an index, which is wrapped for the script.
    return NetworkPlayer{s_Player.Get<int32_t()>()()};
}

namespace
{
using RPCOf = void (NetworkView::*)(Managed::String*, RPCMode, ObjectArray*);
using RPCTargetOf = void (NetworkView::*)(Managed::String*, NetworkPlayer, ObjectArray*);

// Ties each script name to its value, so a mode added to the enum needs an entry here as well. The
// values are not consecutive: a buffered mode is its plain one plus 4, as Others is 1 and
// OthersBuffered 5.
Detail::EnumMember<RPCMode> g_RPCModes[] = {{"Server", RPCMode::Server},
                                            {"Others", RPCMode::Others},
                                            {"OthersBuffered", RPCMode::OthersBuffered},
                                            {"All", RPCMode::All},
                                            {"AllBuffered", RPCMode::AllBuffered}};

// Has to follow the table, since statics in one source file are initialised in order of
// definition.
Managed::Class* const s_RPCMode = Detail::RegisterEnum("VorlaEngine", "RPCMode", g_RPCModes);

// The two casts select the RPC overloads, which share one script name. The internal forms are not
// registered on this class.
Managed::Class* const s_NetworkView = Managed::ClassBuilder<NetworkView>(kEngineImage, "VorlaEngine", "NetworkView")
                                          .Parent<Behaviour>()
                                          .Method<&NetworkView::get_viewID>("get_viewID")
                                          .Method<static_cast<RPCOf>(&NetworkView::RPC)>("RPC")
                                          .Method<static_cast<RPCTargetOf>(&NetworkView::RPC)>("RPC")
                                          .Register();

// Registered as a static class, as it has only static methods and no instance data.
Managed::Class* const s_Network = Managed::ClassBuilder<Network>(kEngineImage, "VorlaEngine", "Network")
                                      .StaticClass()
                                      .Method<&Network::get_isServer>("get_isServer")
                                      .Method<&Network::get_isClient>("get_isClient")
                                      .Method<&Network::get_player>("get_player")
                                      .Register();
} // namespace
} // namespace VorlaEngine
