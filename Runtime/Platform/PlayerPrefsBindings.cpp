// Internal calls of VorlaEngine.PlayerPrefs and VorlaEngine.iOS.Device. A null script string arrives
// as the empty text.
#include "Runtime/Platform/DeviceInfo.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
// The bindings that take text convert it here first, so a null key and an empty key reach the
// store as the same key.
EngineString PrefsTextOf(ScriptingStringPtr string)
{
    return ScriptingStringArg(string).ToEngineString();
}

bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value)
{
    return PlayerPrefs::SetInt(PrefsTextOf(key), value);
}

bool PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
{
    return PlayerPrefs::SetFloat(PrefsTextOf(key), value);
}

bool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    // Key and value are converted separately, so a null value is handed on as an empty text and is
    // not refused here.
    return PlayerPrefs::SetString(PrefsTextOf(key), PrefsTextOf(value));
}

int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(PrefsTextOf(key), defaultValue);
}

float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return PlayerPrefs::GetFloat(PrefsTextOf(key), defaultValue);
}

ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    // The script's default is converted before the lookup, so a null default is already the empty
    // text when the store hands it back.
    const EngineString value = PlayerPrefs::GetString(PrefsTextOf(key), PrefsTextOf(defaultValue));
    // The length goes along with the data, so the end of the text does not depend on a terminating
    // zero.
    return NewScriptingStringWithLength(value.data(), static_cast<int32_t>(value.size()));
}

bool PlayerPrefs_HasKey(ScriptingStringPtr key)
{
    return PlayerPrefs::HasKey(PrefsTextOf(key));
}

void PlayerPrefs_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}

void PlayerPrefs_Save()
{
    // Sync's result is dropped because the script call returns nothing; a script cannot tell from
    // Save whether the file was written.
    PlayerPrefs::Sync();
}

// The device generation from the hardware model (0 on machines of no known device family).
int32_t Device_get_generation()
{
    return VorlaDeviceGeneration();
}

// These objects register their calls while the program's statics are initialised. A new binding
// needs an object here as well as its function.
InternalCallRegistration s_PrefsTrySetInt("VorlaEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_TrySetInt);
InternalCallRegistration s_PrefsTrySetFloat("VorlaEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_TrySetFloat);
InternalCallRegistration s_PrefsTrySetSetString("VorlaEngine.PlayerPrefs::TrySetSetString",
                                                &PlayerPrefs_TrySetSetString);
InternalCallRegistration s_PrefsGetInt("VorlaEngine.PlayerPrefs::GetInt", &PlayerPrefs_GetInt);
InternalCallRegistration s_PrefsGetFloat("VorlaEngine.PlayerPrefs::GetFloat", &PlayerPrefs_GetFloat);
InternalCallRegistration s_PrefsGetString("VorlaEngine.PlayerPrefs::GetString", &PlayerPrefs_GetString);
InternalCallRegistration s_PrefsHasKey("VorlaEngine.PlayerPrefs::HasKey", &PlayerPrefs_HasKey);
InternalCallRegistration s_PrefsDeleteAll("VorlaEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_DeleteAll);
InternalCallRegistration s_PrefsSave("VorlaEngine.PlayerPrefs::Save", &PlayerPrefs_Save);
// Registered under the Device class, although the variable shares the prefix of the preference
// calls.
InternalCallRegistration s_PrefsGeneration("VorlaEngine.iOS.Device::get_generation", &Device_get_generation);
} // namespace
