#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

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

// The packer a script BitStream points at, or null (after its call, or for another object).
StatePacker* GetBitStreamPacker(ScriptingObjectPtr stream);
