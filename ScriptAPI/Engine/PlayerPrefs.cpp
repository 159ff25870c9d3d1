/*
 * Gives scripts typed access to the preference store. Reads, key checks, deletion and saving pass
 * straight through call sites that are bound by signature text. Writes take two steps: a Try call
 * reports whether the store took the value, and the public setter turns a refusal into a managed
 * exception. The registrations at the end make the exception and the static class visible to
 * scripts.
 */
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

namespace VorlaEngine
{
namespace
{
// Each text spells out class, method and managed parameter types, so it has to change together
// with the C++ signature given to Get below. With constinit the sites are ready before any dynamic
// initialiser runs.
constinit Managed::InternalCallSite s_TrySetInt("VorlaEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
constinit Managed::InternalCallSite s_TrySetFloat("VorlaEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
constinit Managed::InternalCallSite
    s_TrySetSetString("VorlaEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
constinit Managed::InternalCallSite s_GetInt("VorlaEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
constinit Managed::InternalCallSite s_GetFloat("VorlaEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
constinit Managed::InternalCallSite s_GetString("VorlaEngine.PlayerPrefs::GetString(System.String,System.String)");
constinit Managed::InternalCallSite s_HasKey("VorlaEngine.PlayerPrefs::HasKey(System.String)");
constinit Managed::InternalCallSite s_DeleteAll("VorlaEngine.PlayerPrefs::DeleteAll()");
constinit Managed::InternalCallSite s_Save("VorlaEngine.PlayerPrefs::Save()");

// Shared by the three setters, so that a refused write of any kind raises the same exception with
// the same message.
void CheckStored(bool stored)
{
    if (!stored)
    {
        Managed::Raise(Managed::ClassOf<PlayerPrefsException>(), ScriptTexts::kPlayerPrefsRefusedMessage);
    }
}
} // namespace

// Sets only the message; the other fields of the exception base are not touched here.
void PlayerPrefsException::Construct(PlayerPrefsException* self, Managed::String* error)
{
    self->m_Message = error;
}

bool PlayerPrefs::TrySetInt(Managed::String* key, int32_t value)
{
    return s_TrySetInt.Get<bool(Managed::String*, int32_t)>()(key, value);
}

bool PlayerPrefs::TrySetFloat(Managed::String* key, float value)
{
    return s_TrySetFloat.Get<bool(Managed::String*, float)>()(key, value);
}

// The doubled "Set" is part of the name used in the call text and the registration as well, so all
// of them must stay alike.
bool PlayerPrefs::TrySetSetString(Managed::String* key, Managed::String* value)
{
    return s_TrySetSetString.Get<bool(Managed::String*, Managed::String*)>()(key, value);
}

int32_t PlayerPrefs::GetInt(Managed::String* key, int32_t defaultValue)
{
    return s_GetInt.Get<int32_t(Managed::String*, int32_t)>()(key, defaultValue);
}

float PlayerPrefs::GetFloat(Managed::String* key, float defaultValue)
{
    return s_GetFloat.Get<float(Managed::String*, float)>()(key, defaultValue);
}

Managed::String* PlayerPrefs::GetString(Managed::String* key, Managed::String* defaultValue)
{
    return s_GetString.Get<Managed::String*(Managed::String*, Managed::String*)>()(key, defaultValue);
}

// Makes a new managed string for the default on each call, even when the key turns out to exist.
Managed::String* PlayerPrefs::GetString(Managed::String* key)
{
    return GetString(key, Managed::NewString(""));
}

bool PlayerPrefs::HasKey(Managed::String* key)
{
    return s_HasKey.Get<bool(Managed::String*)>()(key);
}

// Unlike the setters, this and Save return nothing, so a script gets no result to test.
void PlayerPrefs::DeleteAll()
{
    s_DeleteAll.Get<void()>()();
}

void PlayerPrefs::Save()
{
    s_Save.Get<void()>()();
}

// A script never sees the bool: a normal return means the store accepted the value.
void PlayerPrefs::SetInt(Managed::String* key, int32_t value)
{
    CheckStored(TrySetInt(key, value));
}

void PlayerPrefs::SetFloat(Managed::String* key, float value)
{
    CheckStored(TrySetFloat(key, value));
}

void PlayerPrefs::SetString(Managed::String* key, Managed::String* value)
{
    CheckStored(TrySetSetString(key, value));
}

namespace
{
using P = PlayerPrefs;
using Managed::String;

Managed::Class* const s_PlayerPrefsException =
    Managed::ClassBuilder<PlayerPrefsException>(kEngineImage, "VorlaEngine", "PlayerPrefsException")
        .Parent<Managed::ExceptionObject>()
        .Constructor<&PlayerPrefsException::Construct>()
        .Register();

// The Try methods are registered as private, which leaves scripts the raising setters. Each getter
// appears twice under one name, with and without a default; the casts pick the overload, because
// the bare address would be ambiguous.
Managed::Class* const s_PlayerPrefs =
    Managed::ClassBuilder<P>(kEngineImage, "VorlaEngine", "PlayerPrefs")
        .StaticClass()
        .Method<&P::TrySetInt>("TrySetInt", Managed::kMethodPrivate)
        .Method<&P::TrySetFloat>("TrySetFloat", Managed::kMethodPrivate)
        .Method<&P::TrySetSetString>("TrySetSetString", Managed::kMethodPrivate)
        .Method<&P::SetInt>("SetInt")
        .Method<&P::SetFloat>("SetFloat")
        .Method<&P::SetString>("SetString")
        .Method<static_cast<int32_t (*)(String*, int32_t)>(&P::GetInt)>("GetInt")
        .Method<static_cast<int32_t (*)(String*)>(&P::GetInt)>("GetInt")
        .Method<static_cast<float (*)(String*, float)>(&P::GetFloat)>("GetFloat")
        .Method<static_cast<float (*)(String*)>(&P::GetFloat)>("GetFloat")
        .Method<static_cast<String* (*)(String*, String*)>(&P::GetString)>("GetString")
        .Method<static_cast<String* (*)(String*)>(&P::GetString)>("GetString")
        .Method<&P::HasKey>("HasKey")
        .Method<&P::DeleteAll>("DeleteAll")
        .Method<&P::Save>("Save")
        .Register();
} // namespace
} // namespace VorlaEngine
