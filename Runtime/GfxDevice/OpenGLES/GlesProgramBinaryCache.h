#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GlslGpuProgramGLES;
struct ShaderChannelBindings;

// The on-disk cache of linked programs: one file per program in "/VorlaShaderCache/" under the
// application's caches folder, named by a digest of both stage texts. A file holds the driver's
// 32-bit binary format word followed by the binary. Every failure is a miss and falls back to
// compiling; cache files are outside data and are checked before anything reaches the driver.

constexpr const char* kProgramBinaryCacheFolderName = "/VorlaShaderCache/";
// Larger cache files are never read.
constexpr uint64_t kDefaultProgramCacheFileLimit = uint64_t(16) << 20;

// Decides whether the cache can be used and prepares the folder; the result becomes
// `hasProgramBinaryCache`. Reads the driver's binary formats, which loads must match.
bool StartProgramBinaryCache();
// The folder with its closing slash; empty until the cache started.
const std::string& GetProgramBinaryCacheFolder();

// The largest cache file that is read, in bytes.
uint64_t GetProgramCacheFileLimit();
void SetProgramCacheFileLimit(uint64_t bytes);

// The file name of a program: the 32 hex digits of a 128-bit digest of both texts as compiled.
std::string GetProgramCacheFileName(const std::string& vertexText, const std::string& fragmentText);

// Part of compiling and linking, before anything is compiled: true when the program's file was
// loaded and the program linked from it, with no shader objects made.
bool LoadProgramFromCache(GlslGpuProgramGLES& program, const std::string& vertexText, const std::string& fragmentText,
                          ShaderChannelBindings& channels);
// Part of compiling and linking, after a successful link: writes the program's file (through a
// temporary file renamed into place). Silent on failure; the program stays linked.
void StoreProgramInCache(const GlslGpuProgramGLES& program, const std::string& vertexText,
                         const std::string& fragmentText);

// Reads a cache file without following a symbolic link. A hit needs a regular file of at least 5
// bytes and at most `limit`, whose format word is one of `formats`; the rest of the file lands in
// `binary`. On a miss nothing more than the format word was read.
bool ReadProgramCacheFile(const char* path, const std::vector<int32_t>& formats, uint64_t limit, uint32_t& format,
                          std::vector<uint8_t>& binary);
