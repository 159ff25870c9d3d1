#pragma once

#include "Runtime/Core/Containers/EngineString.h"

// Moves a file or folder. The destination's parent must be an existing folder, and an existing
// folder is never replaced, except by the same path in other letter case (a case-only rename).
bool MoveFileOrDirectory(const char* source, const char* destination);
// True when the folder exists afterwards; missing parents are made first.
bool CreateDirectoryWithParents(const char* path);

// The application's folders. Persistent data and the temporary cache are created when missing;
// an unreported or uncreatable folder gives the empty text.
FileString GetAppDataPath();
FileString GetStreamingAssetsPath();
FileString GetPersistentDataPath();
FileString GetTemporaryCachePath();
// The application's per-user caches folder, created when missing; empty when none is known.
FileString GetCachesFolderPath();

// Joins a name from outside (a script, a file) to a root folder, refusing anything that would
// leave the root: absolute names, ".." parts, empty results. False leaves `result` untouched.
bool JoinConfinedPath(const char* root, const char* name, FileString& result);
