#pragma once

#include "Platform/GIKit/GIAllocator.h"
#include "Platform/GIKit/GIStream.h"
#include "Platform/GIKit/Precompute.h"
#include "Platform/GIKit/PrecomputedData.h"
#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Utilities/Hash128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Installs a counting kit allocator and the memory file system for each test; checks that every
// kit block went back and removes the test's files.
class GIDataTest : public ::testing::Test
{
protected:
    static constexpr const char* kBase = "mem:/gi/scene";

    void SetUp() override;
    void TearDown() override;

    int64_t Live() const { return m_Allocator.GetLiveCount(); }

    VorlaGI::CountingAllocator& Allocator() { return m_Allocator; }

    static void PutFile(const std::string& path, const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> GetFile(const std::string& path);
    // The path of the hash's file of that kind (platform suffix included) under the base folder.
    static std::string GIPath(const Hash128& hash, const char* kind, const char* base = kBase);
    static void PutGIFile(const Hash128& hash, const char* kind, const std::vector<uint8_t>& bytes,
                          const char* base = kBase);

private:
    VorlaGI::CountingAllocator m_Allocator;
};

Hash128 MakeHash(uint8_t first, uint64_t rest = 0x1122334455667788ull);

// What a writer put into a memory stream.
std::vector<uint8_t> StreamBytes(const std::function<bool(VorlaGI::IStream&)>& write);
// The normal-texture and chart-map form.
std::vector<uint8_t> TexelFile(int32_t width, int32_t height, const std::vector<uint32_t>& texels);

// A kit object of the kind made by hand: a numbered header and blocks of the given lengths, each
// filled with a pattern of its slot (length 0 leaves the block empty). Released by the kit.
template <class T>
T* MakeKitObject(const std::vector<int32_t>& lengths);
extern template VorlaGI::InputWorkspace* MakeKitObject(const std::vector<int32_t>&);
extern template VorlaGI::RadSystemCore* MakeKitObject(const std::vector<int32_t>&);
extern template VorlaGI::RadProbeSetCore* MakeKitObject(const std::vector<int32_t>&);
extern template VorlaGI::TextureAlbedoWorkspaceMaterialData* MakeKitObject(const std::vector<int32_t>&);

// One small system (a floor of 8 x 8 output texels) and one probe set of two probes, precomputed.
VorlaGI::PrecomputeOutput PrecomputeSmallScene();
// Writes the system's six files (and, with `skip`, leaves out the file of that kind).
void WriteSystemFiles(const char* base, const Hash128& hash, const VorlaGI::PrecomputedSystem& system,
                      const char* skip = nullptr);
void WriteProbeSetFile(const char* base, const Hash128& hash, const VorlaGI::PrecomputedProbeSet& probeSet);

// A file system under "count:/" over memory that counts the transfers made at positions.
class CountingFileSystem final : public FileSystemHandler
{
public:
    CountingFileSystem();
    ~CountingFileSystem() override;

    bool Open(FileSystemEntry& entry, int32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    bool Close(FileSystemEntry& entry) override;
    uint64_t Size(FileSystemEntry& entry) override;
    bool CanHandlePath(const char* path) const override;

    bool IsAbsoluteFilePath(const char*) const override { return true; }

    const char* GetName() const override { return "Counting"; }

    bool Exists(FileSystemEntry& entry) override;

    // Gives the path these bytes (a copy).
    void SetFile(const char* path, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> GetFile(const char* path);

    int readAts = 0;
    int writeAts = 0;

private:
    MemoryFileSystem m_Inner;
};
