#pragma once

#include "Platform/Managed/Corlib.h"

#include <cstdint>

// VorlaEngine.PlayerPrefs: integers, floats and strings under text keys, kept across launches by the
// platform's preference store. Each getter reads back only values of its own kind, otherwise the
// default; "@" and "_" in keys name the same preference.
namespace VorlaEngine
{
// Raised when the store refuses a value.
struct PlayerPrefsException : Managed::ExceptionObject
{
    static void Construct(PlayerPrefsException* self, Managed::String* error);
};

struct PlayerPrefs
{
    // Internal calls.
    static bool TrySetInt(Managed::String* key, int32_t value);
    static bool TrySetFloat(Managed::String* key, float value);
    static bool TrySetSetString(Managed::String* key, Managed::String* value);
    static int32_t GetInt(Managed::String* key, int32_t defaultValue);
    static float GetFloat(Managed::String* key, float defaultValue);
    static Managed::String* GetString(Managed::String* key, Managed::String* defaultValue);
    static bool HasKey(Managed::String* key);
    static void DeleteAll();
    static void Save();

    // The setters raise PlayerPrefsException when the store refuses the value.
    static void SetInt(Managed::String* key, int32_t value);
    static void SetFloat(Managed::String* key, float value);
    static void SetString(Managed::String* key, Managed::String* value);

    static int32_t GetInt(Managed::String* key) { return GetInt(key, 0); }

    static float GetFloat(Managed::String* key) { return GetFloat(key, 0.0f); }

    static Managed::String* GetString(Managed::String* key);
};
} // namespace VorlaEngine
