#pragma once

#include <cstdint>
#include <set>
#include <string>

class ProceduralMaterial;
struct SubstanceJob;

// The rendered outputs of materials that load through the disk cache, one file per texture in a
// folder of the download cache named by the material's hash.

// The folder's name: the hash's 16 bytes in decimal, one after the other.
std::string GetOutputCacheFolderName(const ProceduralMaterial& material);
// Fills the current job's outputs from the cache and `cached` with the identifiers read; true
// only when every texture was read. A file that cannot be read, or disagrees with its texture, is
// deleted.
bool ReadOutputCache(ProceduralMaterial& material, std::set<uint32_t>& cached);
// Writes the job's outputs not read from the cache, once per material life.
void WriteOutputCache(ProceduralMaterial& material, SubstanceJob& job, const std::set<uint32_t>& cached);
