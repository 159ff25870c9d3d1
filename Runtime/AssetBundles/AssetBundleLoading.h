#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <vector>

class AssetBundle;
class WebStream;
class WWW;

// Turns a finished download into a loaded bundle: checks that the container is a bundle, refuses
// one whose files are open already, opens its serialized files under "archive:/" paths, checks
// their class and script layouts against the build, finds or makes the AssetBundle object and
// registers it. Every refusal reports one error and gives null, and leaves none of the container's
// paths open or mounted. Main thread only.

// Null while the transfer runs.
AssetBundle* GetAssetBundleFromWWW(WWW& www);
AssetBundle* ExtractAssetBundle(WebStream* stream, const char* displayName, bool checkCompatibility);
// Passes for files with type trees; otherwise compares each type's stored hash with the build's.
bool CheckTypeHashes(const char* path, const char* displayName, EngineString& message);
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* displayName, EngineString& message);
AssetBundle* MakeAssetBundleObject(const char* displayName, const char* firstFilePath, WebStream* stream,
                                   bool checkCompatibility);
void UnloadOpenedBundleFiles(const std::vector<EngineString>& paths);

// Unregisters the bundle, forgets (or with `unloadAllLoadedObjects` deletes) the objects of its
// files, unmounts them, deletes the bundle object and closes its serialized files. A bundle whose
// stream keeps its data in the disk cache (or has none) is refused with an error and left alone.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
// Deletes every loaded object of the file, then drops the file's id mappings.
void UnloadAllObjectsOfFile(const char* path);
