#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>
#include <string_view>

// The player preferences: integers, floats and strings under text keys, kept across launches in the
// process's user defaults (one store, one file). Every value keeps its kind, and each getter reads
// back only values of its own kind; anything else, a missing key and a malformed stored value give
// the caller's default. Every "@" of a key is stored as "_", so "a@b" and "a_b" name one entry. The
// setters change the store in memory; Sync writes the file (scripts' Save, pause and quit). Main
// thread only.
namespace PlayerPrefs
{
// The kind a stored value text holds.
enum class StoredKind
{
    Integer,
    Float,
    String,
    // Marked as a number but not one: every getter gives its default.
    Malformed,
};

// Chooses the store's file below `folder` and loads it; an empty folder keeps the values in memory.
void OpenStore(const char* folder);
// The store file's name below the folder OpenStore was given.
inline constexpr const char* kStoreFileName = "PlayerPrefs.settings";
// At start-up: the store below the application's persistent data folder (in memory only when the
// folder is unknown).
void OpenStoreInPersistentDataFolder();
// The player's save service at pause and quit: Sync, whose failure the store has reported.
void SaveForPlayer();

bool SetInt(std::string_view key, int32_t value);
bool SetFloat(std::string_view key, float value);
bool SetString(std::string_view key, std::string_view value);
int32_t GetInt(std::string_view key, int32_t defaultValue);
float GetFloat(std::string_view key, float defaultValue);
EngineString GetString(std::string_view key, std::string_view defaultValue);
bool HasKey(std::string_view key);
void DeleteAll();
// Writes the store file; false (and the engine's report) when it could not be written.
bool Sync();

// The store's key for a preference key.
EngineString StoredKey(std::string_view key);

// The text stored for each kind, and its checked reading (also for other writers' values: a text
// without a kind mark is a string written by the settings helpers).
EngineString EncodeInt(int32_t value);
EngineString EncodeFloat(float value);
EngineString EncodeString(std::string_view value);
StoredKind KindOf(std::string_view stored);
bool DecodeInt(std::string_view stored, int32_t& value);
bool DecodeFloat(std::string_view stored, float& value);
bool DecodeString(std::string_view stored, EngineString& value);
} // namespace PlayerPrefs
