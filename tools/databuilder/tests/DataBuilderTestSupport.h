#pragma once

// Reading back what the data builder wrote: a built file opened from memory and an object's stored
// bytes read into an object.
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class Object;
class TypeTree;

constexpr uint32_t kFileTransferFlags = kReadWriteFromSerializedFile | kSerializedFileTransfer;

// None when the bytes are not a serialized file.
SerializedFilePtr OpenBytes(const std::vector<uint8_t>& bytes);

enum class ReadKind
{
    kBinary,
    kTypeTreeChecked,
};

// Reads a stored object's bytes into the object with the chosen read transfer (the checked read
// needs the object's type tree).
void ReadStored(Object& object, const std::vector<uint8_t>& bytes, const TypeTree* tree, ReadKind kind);

struct CommandResult
{
    int status = -1;
    std::string output;
};

// Runs a command from the build (named by an environment variable the test target sets) with the
// arguments, capturing what it prints on both streams. A run past five minutes (four times that in
// the ThreadSanitizer build) is stopped, so a hang ends as a failure, not as a stalled suite.
CommandResult RunTool(const char* variable, const std::string& arguments);
// The same with these variables set for the command (values without single quotes), stopped after
// `timeoutSeconds`, scaled as above.
CommandResult RunTool(const char* variable, const std::string& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment, int timeoutSeconds = 300);

// The player (VORLA_PLAYER) on a game folder, with the user's writable data under `dataHome` when it
// is given; its exit is checked for leaks, Mesa's and the collector's own let pass. Unless the
// arguments name a quality level, the run plays at level 3 ("Good"), which draws without
// multisampling: the game's pictures are the same but for a few edge pixels, and llvmpipe's
// multisampled frame costs about twice a plain one. `extra` adds variables of the test's own.
CommandResult RunGamePlayer(const std::string& arguments, const std::filesystem::path& dataHome = {},
                            int timeoutSeconds = 300,
                            const std::vector<std::pair<std::string, std::string>>& extra = {});

// The lines of a tool's output that a person running it should not see for the shipped content: error
// and warning reports, and report tails that name a file that is not there (an empty name among
// them). Empty when the output is quiet.
std::string NoisyLines(const std::string& output);

// The file's bytes; none when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// A player's capture read back as RGB triples packed into one word each (red highest), top row
// first; empty when it does not decode.
std::vector<uint32_t> ReadCapture(const std::filesystem::path& png);

// Deletes every object still loaded from the files at `paths` (names as the persistent manager knows
// them). Call it before the persistent manager goes: a manager made later hands out the same
// instance ids again, and an object left loaded would stand in for the one it means.
void DeleteObjectsLoadedFrom(std::initializer_list<const char*> paths);

// Loads the first scene of the data folder `folder` as the player does, through a new persistent
// manager over its "mainData" and "sharedassets0.assets".
void LoadBuiltFirstScene(const std::filesystem::path& folder);
