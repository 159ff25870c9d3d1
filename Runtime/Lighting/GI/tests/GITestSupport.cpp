/*
 * Builds GI data for the tests, writes it as GI files and counts file accesses. The fixture
 * installs its own allocator and a memory file system before each test, and checks afterwards that
 * every kit block was released. Test data comes either from patterned kit objects or from
 * precomputing a small scene, and the write helpers save it under names made from a hash and a
 * kind. CountingFileSystem forwards to an inner file system and counts the reads and writes that
 * pass through it.
 */
#include "Runtime/Lighting/GI/tests/GITestSupport.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Testing/TestSetup.h"

#include <cstring>

VORLA_TEST_SETUP(TestSetup::FileSystem);

using namespace VorlaGI;

void GIDataTest::SetUp()
{
    SetAllocator(&m_Allocator);
    FileSystem::Get().MountMemoryFileSystem();
}

// A test has to release its kit objects before this point, since blocks still alive are reported
// as a failure. Only mem:/gi is deleted, so files put elsewhere on that mount stay for later
// tests.
void GIDataTest::TearDown()
{
    EXPECT_EQ(m_Allocator.GetLiveCount(), 0) << "kit blocks left allocated";
    SetAllocator(nullptr);
    FileSystem::Get().DeletePath("mem:/gi", true);
}

// The parent directories are created first. A failed ASSERT leaves only this function, so the
// calling test goes on with the failure recorded.
void GIDataTest::PutFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(CreateDirectoryRecursive(DeleteLastPathNameComponent(path).c_str())) << path;
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(path.c_str(), kFileWriteMode)) << path;
    uint64_t written = 0;
    // An empty file is made by opening it for writing alone, without a Write call. For other
    // content a short write counts as a failure too.
    EXPECT_TRUE(bytes.empty() || (accessor.Write(bytes.size(), bytes.data(), &written) && written == bytes.size()));
    accessor.Close();
}

// A file that cannot be opened gives an empty vector, the same as an empty file. The second resize
// cuts the result to the bytes really read.
std::vector<uint8_t> GIDataTest::GetFile(const std::string& path)
{
    FileAccessor accessor;
    std::vector<uint8_t> bytes;
    if (accessor.Open(path.c_str(), kFileReadMode))
    {
        bytes.resize(accessor.Size());
        uint64_t read = 0;
        accessor.ReadAt(0, bytes.size(), bytes.data(), &read);
        bytes.resize(read);
    }
    accessor.Close();
    return bytes;
}

std::string GIDataTest::GIPath(const Hash128& hash, const char* kind, const char* base)
{
    return JoinPaths(base, GetGIFileName(hash, GetGIFileKind(kind, kGIRunningPlatform).c_str()).c_str()).c_str();
}

void GIDataTest::PutGIFile(const Hash128& hash, const char* kind, const std::vector<uint8_t>& bytes, const char* base)
{
    PutFile(GIPath(hash, kind, base), bytes);
}

// The first byte is written last and replaces one byte of the first word. The second word still
// depends on all of rest, so different values of rest give different hashes even when they differ
// only in the replaced byte: rest 0 gives 7 there and rest 1 gives 38.
Hash128 MakeHash(uint8_t first, uint64_t rest)
{
    Hash128 hash;
    hash.hashData.u64[0] = rest;
    hash.hashData.u64[1] = rest * 31 + 7;
    hash.hashData.bytes[0] = first;
    return hash;
}

std::vector<uint8_t> StreamBytes(const std::function<bool(IStream&)>& write)
{
    MemoryStream stream;
    EXPECT_TRUE(write(stream));
    return stream.GetBytes();
}

// The texel vector must hold width * height values, because only its data pointer is passed on.
std::vector<uint8_t> TexelFile(int32_t width, int32_t height, const std::vector<uint32_t>& texels)
{
    return StreamBytes([&](IStream& s) { return WriteGITexels(s, width, height, texels.data()); });
}

// Builds a kit object whose every byte is predictable, so a test can recognise it after a round
// trip. The caller has to release it, or the fixture reports its blocks as left over.
template <class T>
T* MakeKitObject(const std::vector<int32_t>& lengths)
{
    T* object = KitNew<T>();
    for (int i = 0; i < T::kHeaderSize; ++i)
    {
        object->header[i] = uint8_t(i + 1);
    }
    // Surplus lengths are ignored, and blocks beyond the end of the list stay as KitNew left them.
    // A length of zero sets the block's fields but allocates nothing.
    for (int i = 0; i < T::kBlockCount && i < int(lengths.size()); ++i)
    {
        DataBlock& block = object->blocks[i];
        block.kind = uint16_t(0x100 + i);
        // Only the first block carries the platform index; the others get 0.
        block.platform = i == 0 ? kPlatformIndex : 0;
        block.length = lengths[size_t(i)];
        if (block.length > 0)
        {
            block.data = KitAlloc(size_t(block.length));
            for (int32_t j = 0; j < block.length; ++j)
            {
                // The pattern differs from block to block: byte 3 of block 2 is 2 * 16 + 3 = 35.
                // It wraps at 256.
                static_cast<uint8_t*>(block.data)[j] = uint8_t(i * 16 + j);
            }
        }
    }
    return object;
}

// The template's body is in this source file, so each type that tests in other files use needs its
// own instantiation here, or they will not link.
template InputWorkspace* MakeKitObject(const std::vector<int32_t>&);
template RadSystemCore* MakeKitObject(const std::vector<int32_t>&);
template RadProbeSetCore* MakeKitObject(const std::vector<int32_t>&);
template TextureAlbedoWorkspaceMaterialData* MakeKitObject(const std::vector<int32_t>&);

PrecomputeOutput PrecomputeSmallScene()
{
    PrecomputeScene scene;
    PrecomputeSystem system;
    system.guid = Guid::FromWords(0x51, 0x52);
    PrecomputeQuad floor;
    floor.origin = Vector3f(0, 0, 0);
    // The edges run along z and x, so edgeU x edgeV points to +y. Both probes lie on that side, at
    // heights 0.5 and 0.8 above the unit square.
    floor.edgeU = Vector3f(0, 0, 1);
    floor.edgeV = Vector3f(1, 0, 0);
    floor.outputWidth = 8;
    floor.outputHeight = 8;
    floor.clustersU = 2;
    floor.clustersV = 2;
    floor.material = Guid::FromWords(0x61, 0);
    system.quads.push_back(floor);
    scene.systems.push_back(system);
    PrecomputeProbeSet probes;
    probes.guid = Guid::FromWords(0x71, 0x72);
    probes.positions = {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.25f, 0.8f, 0.25f)};
    scene.probeSets.push_back(probes);
    PrecomputeSettings settings;
    settings.skyRays = 16;
    settings.probeRays = 32;
    PrecomputeOutput output;
    EXPECT_TRUE(Precompute(scene, settings, output));
    return output;
}

// Saves the six files of one system under the same hash. Passing a kind as skip leaves out just
// that file, for tests of an incomplete set; nullptr writes them all.
void WriteSystemFiles(const char* base, const Hash128& hash, const PrecomputedSystem& system, const char* skip)
{
    int32_t width = 0;
    int32_t height = 0;
    // The size comes from the core itself, so the two texel files below match the system's output.
    ASSERT_TRUE(GetOutputSize(system.core, &width, &height));
    const std::vector<uint32_t> normals(size_t(width) * size_t(height), 0xFF80FF80u);
    const std::vector<uint32_t> charts(size_t(width) * size_t(height), 1u);
    const auto save = [&](const char* kind, const std::function<bool(IStream&)>& write)
    {
        // Kinds are compared by text, so skip need not be the same pointer as the constant.
        if (skip == nullptr || std::strcmp(skip, kind) != 0)
        {
            EXPECT_TRUE(SaveGIFile(base, hash, GetGIFileKind(kind, kGIRunningPlatform).c_str(), write)) << kind;
        }
    };
    save(kGIInputWorkspaceKind, [&](IStream& s) { return WriteInputWorkspace(s, *system.workspace); });
    save(kGIVisibilityKind, [&](IStream& s) { return WriteVisibilityData(s, *system.visibility); });
    save(kGISystemCoreKind, [&](IStream& s) { return WriteRadSystemCore(s, *system.core); });
    save(kGIAlbedoMaterialKind, [&](IStream& s) { return WriteTextureAlbedoWorkspaceMaterialData(s, *system.albedo); });
    save(kGINormalTextureKind, [&](IStream& s) { return WriteGITexels(s, width, height, normals.data()); });
    save(kGIChartMapKind, [&](IStream& s) { return WriteGITexels(s, width, height, charts.data()); });
}

void WriteProbeSetFile(const char* base, const Hash128& hash, const PrecomputedProbeSet& probeSet)
{
    EXPECT_TRUE(SaveGIFile(base, hash, GetGIFileKind(kGIProbeSetCoreKind, kGIRunningPlatform).c_str(),
                           [&](IStream& s) { return WriteRadProbeSetCore(s, *probeSet.core); }));
}

CountingFileSystem::CountingFileSystem()
    : m_Inner("count:/")
{
    // The wrapper is mounted instead of the inner file system, so that paths under count:/ come
    // through the counters. The destructor takes the mount back, and entries opened here must be
    // closed before then because they point at this object.
    FileSystem::Get().Mount(this);
}

CountingFileSystem::~CountingFileSystem()
{
    FileSystem::Get().Unmount(this);
}

bool CountingFileSystem::Open(FileSystemEntry& entry, int32_t mode, uint32_t flags)
{
    const bool opened = m_Inner.Open(entry, mode, flags);
    // Both handlers are set to the wrapper after the inner open, so that later reads and writes on
    // the entry arrive here and are counted.
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    return opened;
}

bool CountingFileSystem::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                uint64_t* bytesRead)
{
    // Counts calls, not bytes, and counts them before the result is known, so a failed read is
    // included.
    ++readAts;
    return m_Inner.ReadAt(entry, position, size, buffer, bytesRead);
}

bool CountingFileSystem::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                                 uint64_t* bytesWritten)
{
    ++writeAts;
    return m_Inner.WriteAt(entry, position, size, buffer, bytesWritten);
}

bool CountingFileSystem::Close(FileSystemEntry& entry)
{
    return m_Inner.Close(entry);
}

uint64_t CountingFileSystem::Size(FileSystemEntry& entry)
{
    return m_Inner.Size(entry);
}

bool CountingFileSystem::CanHandlePath(const char* path) const
{
    return m_Inner.CanHandlePath(path);
}

bool CountingFileSystem::Exists(FileSystemEntry& entry)
{
    return m_Inner.Exists(entry);
}

// Goes straight to the inner file system, so preparing a file does not change writeAts.
void CountingFileSystem::SetFile(const char* path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
    {
        m_Inner.SetFileContents(path, nullptr, 0, false);
        return;
    }
    // The content is copied into a block of its own because the caller's vector may be gone when
    // the file is read. The block is not freed here.
    void* memory = VORLA_MALLOC(kMemFile, bytes.size());
    std::memcpy(memory, bytes.data(), bytes.size());
    m_Inner.SetFileContents(path, memory, bytes.size(), true);
}

// Reads through the inner file system and so leaves readAts alone. A file that does not open gives
// an empty vector.
std::vector<uint8_t> CountingFileSystem::GetFile(const char* path)
{
    FileSystemEntry entry(path);
    std::vector<uint8_t> bytes;
    if (m_Inner.Open(entry, kFileReadMode, 0))
    {
        bytes.resize(m_Inner.Size(entry));
        uint64_t read = 0;
        m_Inner.ReadAt(entry, 0, bytes.size(), bytes.data(), &read);
        m_Inner.Close(entry);
    }
    return bytes;
}
