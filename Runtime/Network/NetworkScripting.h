#pragma once

#include "Runtime/Network/Kit/VorlaNet.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoBehaviour;
struct CommonScriptingClasses;
class NetworkManager;
class NetworkView;
class StatePacker;
struct NetworkMessageInfo;

namespace Vorla
{
class Component;
}

// Packs or reads a script's state through its "OnSerializeNetworkView": a new script BitStream is
// pointed at the packer for the call and cleared after it. Answers whether the script had the method
// (an instance, a method taking the stream and optionally the message info). Installed as the
// network views' script serializer by a start-up callback.
bool SerializeScriptNetworkState(NetworkView& view, Vorla::Component& script, StatePacker& packer,
                                 const NetworkMessageInfo& info);

// Runs one script method with its parameters read from the call's data (the network calls' parameter
// table; a NetworkMessageInfo parameter takes the sender, view and time stamp and reads nothing).
// False when the parameters do not match (reported) or the call threw.
bool InvokeNetworkCallOnScript(MonoBehaviour& behaviour, ScriptingMethodPtr method, VorlaNet::NetBitStream& data,
                               NetworkManager& manager, const VorlaNet::PeerAddress& sender, const NetworkViewID& view,
                               uint64_t timestamp);

// The in-memory size of one array element a network call carries (1, 4, 12 or 16 bytes); 0 for an
// element class no call carries.
int32_t NetworkCallElementSize(const CommonScriptingClasses& common, ScriptingClassPtr element);

// The packer a script BitStream points at, or null (after its call, or for another object).
StatePacker* GetBitStreamPacker(ScriptingObjectPtr stream);
