#pragma once

#include "tools/databuilder/WebStreamBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

// A fresh library folder (so the download cache lives in a temporary folder) and a clean "mem:/"
// for each test; the caching manager of the previous test is ended.
void ResetWebTestFolders();
// The installed library folder ("" for none); the cache root is below it.
std::string GetTestLibraryFolder();
// Installs folders that report no library folder at all.
void UseNoLibraryFolder();

// Bytes that compress somewhat: runs of a pattern mixed with pseudo-random noise.
std::vector<uint8_t> MixedBytes(size_t size, uint32_t seed);

std::vector<uint8_t> BuildContainer(const std::vector<WebStreamBuildEntry>& entries,
                                    const WebStreamBuildOptions& options = {});

// Every path below "mem:/" (recursive).
std::vector<std::string> ListMemoryFiles();
std::vector<uint8_t> ReadWholeFile(const std::string& path);
