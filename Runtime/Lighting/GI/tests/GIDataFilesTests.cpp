/*
 * Checks how GI data files are named, found and read back. A hash and a kind give a relative name,
 * OpenGIFile looks for it under a base folder, and the loaders turn the bytes into objects. The
 * container tests build objects, write them to bytes with the matching writers, store those under
 * a hash and load them again, whole or damaged. Outcomes are judged by the return value, the
 * out-pointer, the captured reports and the allocator's counts, so objects have to be released
 * before a test expects nothing to be live.
 */
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <cstring>

using namespace VorlaGI;

namespace
{
// Gives the relative name, folder included, as a std::string. The text is copied before the
// temporaries behind both c_str() calls go away at the end of the statement.
std::string Name(const Hash128& hash, const char* kind, int32_t platform = kGIRunningPlatform)
{
    return GetGIFileName(hash, GetGIFileKind(kind, platform).c_str()).c_str();
}

// Its own file system under "archive:/", where the fall-back folder applies.
class ArchiveFileSystem
{
public:
    // The member is fully built before the constructor body mounts it, and the destructor body
    // unmounts it before it is destroyed, so FileSystem holds its address only while it is alive.
    ArchiveFileSystem() { FileSystem::Get().Mount(&m_Archive); }

    ~ArchiveFileSystem() { FileSystem::Get().Unmount(&m_Archive); }

private:
    MemoryFileSystem m_Archive{"archive:/"};
};
} // namespace

TEST(GIFileNames, KindsSuffixesAndFolders)
{
    // The byte given to MakeHash comes out as the first two hex digits, and those two digits also
    // name the folder the file lies in.
    const Hash128 probeSet = MakeHash(0x3f);
    const std::string digits = Hash128ToString(probeSet).c_str();
    ASSERT_EQ(digits.size(), 32u);
    EXPECT_EQ(digits.substr(0, 2), "3f");
    EXPECT_EQ(Name(probeSet, kGIProbeSetCoreKind), "3f/" + digits + ".rpc.neo");

    struct Case
    {
        const char* kind;
        int32_t platform;
        const char* ending;
    };

    // Only some kinds carry a platform suffix. The core and the input workspace do, while albedo
    // data keeps the bare ".taw" for the running platform and for platform 3 alike.
    const Case cases[] = {
        {kGISystemCoreKind, kGIRunningPlatform, ".rsc.neo"},
        {kGIInputWorkspaceKind, 1, ".iws.sse"},
        {kGIAlbedoMaterialKind, kGIRunningPlatform, ".taw"},
        {kGIAlbedoMaterialKind, 3, ".taw"},
        {kGIVisibilityKind, 1, ".vis"},
        {kGINormalTextureKind, 1, ".rnt"},
        {kGIChartMapKind, 1, ".ecm"},
    };
    for (const Case& c : cases)
    {
        const std::string name = Name(probeSet, c.kind, c.platform);
        EXPECT_EQ(name.substr(name.size() - std::strlen(c.ending)), c.ending) << c.kind << " " << c.platform;
    }

    // Both -1 and 5 give "neo". Other numbers without a platform of their own give "nil", and -2
    // is among them, so negative values are not all treated like -1.
    const std::pair<int32_t, const char*> suffixes[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {3, "ps3"},
                                                        {4, "wiu"},  {5, "neo"}, {6, "nil"}, {9, "nil"}, {-2, "nil"}};
    for (const auto& [index, suffix] : suffixes)
    {
        EXPECT_STREQ(GetGIPlatformSuffix(index), suffix) << index;
    }
    // The cast gives the null pointer a type, which selects the overload for objects. A null
    // object answers like index 0.
    EXPECT_STREQ(GetGIPlatformSuffix(static_cast<const RadSystemCore*>(nullptr)), "ref");
}

TEST(GIFileNames, ObjectsNameTheirPlatform)
{
    CountingAllocator allocator;
    ScopedAllocator scoped(allocator);
    // The list holds one length per block: 4 bytes in the first, the other two empty.
    RadSystemCore* core = MakeKitObject<RadSystemCore>({4, 0, 0});
    // The platform is stored per block. Setting it to 1 in the first block is enough for the
    // object to answer "sse", as index 1 does in the table above.
    core->blocks[0].platform = 1;
    EXPECT_STREQ(GetGIPlatformSuffix(core), "sse");
    ReleaseRadSystemCore(core);
}

class GIFileOpening : public GIDataTest
{
};

TEST_F(GIFileOpening, FallsBackToLightmapsOnlyUnderArchive)
{
    ArchiveFileSystem archive;
    const Hash128 hash = MakeHash(0xa0);
    const std::string relative = Name(hash, kGIAlbedoMaterialKind);

    struct Case
    {
        const char* base;
        const char* fileFolder;
        bool opens;
    };

    // The fall-back replaces the last two folders of the base with Lightmaps: "archive:/p/GI/s"
    // leads to "archive:/p/Lightmaps" and not to "archive:/Lightmaps", which is where
    // "archive:/a/b" leads. Under "mem:/" only the base itself is searched. The last two rows show
    // that ".." in a base is not resolved, as a file in the folder it would lead to is not found.
    const Case cases[] = {
        {"archive:/p/GI/s", "archive:/p/GI/s", true},     {"archive:/p/GI/s", "archive:/p/Lightmaps", true},
        {"archive:/a/b", "archive:/Lightmaps", true},     {"archive:/p/GI/s", "archive:/Lightmaps", false},
        {"mem:/gi/p/GI/s", "mem:/gi/p/Lightmaps", false}, {"mem:/gi/p/GI/s", "mem:/gi/p/GI/s", true},
        {"archive:/p/../GI/s", "archive:/GI/s", false},   {"mem:/gi/p/..", "mem:/gi", false},
    };
    for (const Case& c : cases)
    {
        const std::string path = std::string(c.fileFolder) + "/" + relative;
        PutFile(path, {1, 2, 3});
        FileAccessor accessor;
        bool opened = false;
        const std::string reports = CaptureReports([&] { opened = OpenGIFile(accessor, c.base, relative.c_str()); });
        // Closed whether or not the open succeeded, so the accessor is done with the file before
        // it is deleted below.
        accessor.Close();
        EXPECT_EQ(opened, c.opens) << c.base << " with the file in " << c.fileFolder;
        // The report has to appear exactly when the open fails, so finding the file through the
        // fall-back folder stays silent about the first attempt.
        EXPECT_EQ(reports.find("Failed opening GI file: '" + relative + "'.") != std::string::npos, !c.opens)
            << c.base << ": " << reports;
        // Cases share folders, so each removes its file. The one from the first case would
        // otherwise open the fourth, which has the same base and must fail.
        FileSystemEntry entry(path.c_str());
        FileSystem::Get().DeleteEntry(entry, false);
    }
}

TEST_F(GIFileOpening, AMissingFileReportsItsRelativeNameAndAllocatesNothing)
{
    const Hash128 hash = MakeHash(0x07);
    // A non-null value that is never dereferenced. It shows that a failed load writes null to the
    // out-pointer instead of leaving it alone.
    RadSystemCore* core = reinterpret_cast<RadSystemCore*>(this);
    const std::string reports = CaptureReports([&] { EXPECT_FALSE(LoadGISystemCore(kBase, hash, &core)); });
    EXPECT_EQ(core, nullptr);
    EXPECT_EQ(Allocator().GetAllocationCount(), 0);
    EXPECT_NE(reports.find("Failed opening GI file: '" + Name(hash, kGISystemCoreKind) + "'."), std::string::npos);
    // A file that cannot be opened gives the opening report alone; the reading report belongs to
    // files that open but are refused.
    EXPECT_EQ(reports.find("Failed reading"), std::string::npos);
}

class GIContainers : public GIDataTest
{
protected:
    // Compares a loaded object with the one it was written from. Bit i of requested says that
    // block i should have its data in memory. The header and each block's kind, platform and
    // length must match even for blocks whose data was skipped.
    template <class T>
    static bool BlocksEqual(const T& read, const T& written, uint32_t requested)
    {
        if (std::memcmp(read.header, written.header, T::kHeaderSize) != 0)
        {
            return false;
        }
        for (int i = 0; i < T::kBlockCount; ++i)
        {
            const DataBlock& a = read.blocks[i];
            const DataBlock& b = written.blocks[i];
            if (a.kind != b.kind || a.platform != b.platform || a.length != b.length)
            {
                return false;
            }
            // A block of length 0 counts as not wanted even if its bit is set, so its data pointer
            // must be null.
            const bool wanted = ((requested >> i) & 1u) != 0 && b.length > 0;
            // The pointer is checked first, so memcmp runs only when the data was both wanted and
            // loaded.
            if (wanted != (a.data != nullptr) || (wanted && std::memcmp(a.data, b.data, size_t(b.length)) != 0))
            {
                return false;
            }
        }
        return true;
    }

    std::string LoadReports(const std::function<bool()>& load, bool expected)
    {
        // Starts as the opposite of what is expected, so the check fails if the load never assigns
        // a result.
        bool loaded = !expected;
        const std::string reports = CaptureReports([&] { loaded = load(); });
        EXPECT_EQ(loaded, expected) << reports;
        return reports;
    }
};

TEST_F(GIContainers, EveryKindReadsBackWhatWasWritten)
{
    const Hash128 hash = MakeHash(0x42);
    auto* workspace = MakeKitObject<InputWorkspace>({24, 8, 8, 12, 4, 4});
    auto* core = MakeKitObject<RadSystemCore>({40, 8, 8});
    auto* albedo = MakeKitObject<TextureAlbedoWorkspaceMaterialData>({16, 20});
    auto* probes = MakeKitObject<RadProbeSetCore>({4, 8, 12, 16, 20});
    const uint8_t visibilityBytes[] = {9, 8, 7, 6, 5};
    VisibilityData* visibility = CreateVisibilityData(visibilityBytes, 5);
    // The five files share one hash and are told apart by the ending their kind gives.
    PutGIFile(hash, kGIInputWorkspaceKind, StreamBytes([&](IStream& s) { return WriteInputWorkspace(s, *workspace); }));
    PutGIFile(hash, kGISystemCoreKind, StreamBytes([&](IStream& s) { return WriteRadSystemCore(s, *core); }));
    PutGIFile(hash, kGIAlbedoMaterialKind,
              StreamBytes([&](IStream& s) { return WriteTextureAlbedoWorkspaceMaterialData(s, *albedo); }));
    PutGIFile(hash, kGIProbeSetCoreKind, StreamBytes([&](IStream& s) { return WriteRadProbeSetCore(s, *probes); }));
    PutGIFile(hash, kGIVisibilityKind, StreamBytes([&](IStream& s) { return WriteVisibilityData(s, *visibility); }));

    InputWorkspace* readWorkspace = nullptr;
    RadSystemCore* readCore = nullptr;
    TextureAlbedoWorkspaceMaterialData* readAlbedo = nullptr;
    RadProbeSetCore* readProbes = nullptr;
    VisibilityData* readVisibility = nullptr;
    const std::string reports = CaptureReports(
        [&]
        {
            EXPECT_TRUE(LoadGIInputWorkspace(kBase, hash, &readWorkspace));
            EXPECT_TRUE(LoadGISystemCore(kBase, hash, &readCore));
            EXPECT_TRUE(LoadGIAlbedoMaterialData(kBase, hash, &readAlbedo));
            EXPECT_TRUE(LoadGIProbeSetCore(kBase, hash, &readProbes));
            EXPECT_TRUE(LoadGIVisibilityData(kBase, hash, &readVisibility));
        });
    // A successful load reports nothing.
    EXPECT_EQ(reports, "");
    ASSERT_TRUE(readWorkspace && readCore && readAlbedo && readProbes && readVisibility);
    // The workspace keeps its first block and optional block 2 (slot 3); the core only its first;
    // albedo data both; a probe set all five.
    EXPECT_TRUE(BlocksEqual(*readWorkspace, *workspace, 0b001001));
    EXPECT_TRUE(BlocksEqual(*readCore, *core, 0b001));
    EXPECT_TRUE(BlocksEqual(*readAlbedo, *albedo, 0b11));
    EXPECT_TRUE(BlocksEqual(*readProbes, *probes, 0b11111));
    ASSERT_EQ(readVisibility->length, 5);
    EXPECT_EQ(std::memcmp(readVisibility->Bytes(), visibilityBytes, 5), 0);
    EXPECT_STREQ(GetGIPlatformSuffix(readCore), "neo");

    for (InputWorkspace* w : {workspace, readWorkspace})
        ReleaseInputWorkspace(w);
    for (RadSystemCore* c : {core, readCore})
        ReleaseRadSystemCore(c);
    for (TextureAlbedoWorkspaceMaterialData* a : {albedo, readAlbedo})
        ReleaseTextureAlbedoWorkspaceMaterialData(a);
    for (RadProbeSetCore* p : {probes, readProbes})
        ReleaseRadProbeSetCore(p);
    ReleaseVisibilityData(visibility);
    ReleaseVisibilityData(readVisibility);
}

// Files the writers make, then cut or altered. Each refused one reports the read failure with its
// relative name, leaves the out-pointer null and every kit block freed.
TEST_F(GIContainers, DamagedFilesAreRefusedWithNothingLeft)
{
    const Hash128 hash = MakeHash(0x5c);
    // The last block gets 40 bytes so that a cut of 10 bytes from the end of the file still falls
    // inside it.
    auto* workspace = MakeKitObject<InputWorkspace>({24, 8, 8, 12, 4, 40});
    auto* albedo = MakeKitObject<TextureAlbedoWorkspaceMaterialData>({16, 20});
    auto* core = MakeKitObject<RadSystemCore>({40, 8, 8});
    const std::vector<uint8_t> iws = StreamBytes([&](IStream& s) { return WriteInputWorkspace(s, *workspace); });
    const std::vector<uint8_t> taw =
        StreamBytes([&](IStream& s) { return WriteTextureAlbedoWorkspaceMaterialData(s, *albedo); });
    const std::vector<uint8_t> rsc = StreamBytes([&](IStream& s) { return WriteRadSystemCore(s, *core); });
    // Only the bytes are needed from here on. The objects go now because Live() has to be 0 after
    // each refused case.
    ReleaseInputWorkspace(workspace);
    ReleaseTextureAlbedoWorkspaceMaterialData(albedo);
    ReleaseRadSystemCore(core);

    // Offsets: magic 0, version 4, header from 8, then per block 8 bytes of values and length.
    const size_t iwsFirstBlock = 8 + InputWorkspace::kHeaderSize;
    // Past the first block's 8 leading bytes and its 24 bytes of data, then past the 4 bytes that
    // stand before the second block's length.
    const size_t iwsSecondLength = iwsFirstBlock + 8 + 24 + 4;
    const size_t rscFirstLength = 8 + RadSystemCore::kHeaderSize + 4;
    // Takes the bytes by value, so each case alters its own copy and the shared originals stay
    // whole. The four bytes from the given offset must lie inside the vector.
    const auto withWord = [](std::vector<uint8_t> bytes, size_t at, int32_t value)
    {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const auto cut = [](std::vector<uint8_t> bytes, size_t size)
    {
        bytes.resize(size);
        return bytes;
    };

    struct Case
    {
        const char* what;
        const char* kind;
        std::vector<uint8_t> bytes;
        bool accepted;
    };

    // A skipped block's data may be missing only at the very end. With the last block cut, nothing
    // after it has to be read, so the load succeeds. Leaving 3 of the second block's 8 bytes puts
    // the following blocks out of reach, so it fails. The visibility rows begin with a 4-byte
    // length: 16 with only two bytes behind it, then -1.
    const Case cases[] = {
        {"an iws of version 14", kGIInputWorkspaceKind, withWord(iws, 4, 14), false},
        {"a wrong magic", kGISystemCoreKind, withWord(rsc, 0, 0x12345678), false},
        {"a header cut short", kGISystemCoreKind, cut(rsc, 20), false},
        {"a taw cut inside its optional block", kGIAlbedoMaterialKind, cut(taw, taw.size() - 5), false},
        {"an iws cut inside its last skipped block", kGIInputWorkspaceKind, cut(iws, iws.size() - 10), true},
        {"an iws cut inside an earlier skipped block", kGIInputWorkspaceKind, cut(iws, iwsSecondLength + 4 + 3), false},
        {"a skipped block of length -8", kGIInputWorkspaceKind, withWord(iws, iwsSecondLength, -8), false},
        {"a read block of length -8", kGISystemCoreKind, withWord(rsc, rscFirstLength, -8), false},
        {"a read block longer than the file", kGISystemCoreKind, withWord(rsc, rscFirstLength, 1 << 20), false},
        {"an empty file", kGIVisibilityKind, {}, false},
        {"visibility longer than the file", kGIVisibilityKind, {0x10, 0, 0, 0, 1, 2}, false},
        {"visibility of length -1", kGIVisibilityKind, {0xff, 0xff, 0xff, 0xff}, false},
    };
    for (const Case& c : cases)
    {
        PutGIFile(hash, c.kind, c.bytes);
        void* object = nullptr;
        const int64_t allocations = Allocator().GetAllocationCount();
        const std::string reports = LoadReports(
            [&]
            {
                // Picks the loader by kind, and all of them store into the same object variable.
                // Whatever is not named here goes to the visibility loader, so a case of a further
                // kind needs its own branch.
                if (std::strcmp(c.kind, kGIInputWorkspaceKind) == 0)
                    return LoadGIInputWorkspace(kBase, hash, reinterpret_cast<InputWorkspace**>(&object));
                if (std::strcmp(c.kind, kGISystemCoreKind) == 0)
                    return LoadGISystemCore(kBase, hash, reinterpret_cast<RadSystemCore**>(&object));
                if (std::strcmp(c.kind, kGIAlbedoMaterialKind) == 0)
                    return LoadGIAlbedoMaterialData(kBase, hash,
                                                    reinterpret_cast<TextureAlbedoWorkspaceMaterialData**>(&object));
                return LoadGIVisibilityData(kBase, hash, reinterpret_cast<VisibilityData**>(&object));
            },
            c.accepted);
        EXPECT_EQ(object != nullptr, c.accepted) << c.what;
        if (c.accepted)
        {
            EXPECT_EQ(reports, "") << c.what;
            // The one accepted case is an input workspace, so this release fits. Accepting a case
            // of another kind would need the release that belongs to it.
            ReleaseInputWorkspace(static_cast<InputWorkspace*>(object));
        }
        else
        {
            EXPECT_NE(reports.find("Failed reading from: '" + Name(hash, c.kind) + "'."), std::string::npos)
                << c.what << ": " << reports;
            // Blocks read before the failure have to be freed too, such as the first 16 bytes of
            // the taw whose second block is cut.
            EXPECT_EQ(Live(), 0) << c.what;
        }
        // A bad magic or version is refused before anything is allocated. The cases are picked by
        // their text, so rewording one in the table would drop this check without a failure.
        if (c.what == std::string("an iws of version 14") || c.what == std::string("a wrong magic"))
        {
            EXPECT_EQ(Allocator().GetAllocationCount(), allocations) << c.what << " allocated";
        }
    }
}

// Normal textures and chart maps share their form; a size is checked against the file before
// anything is allocated for it.
TEST_F(GIContainers, EngineKindsCheckTheirSizeAgainstTheFile)
{
    const Hash128 hash = MakeHash(0x77);
    // The form starts with width and height, 4 bytes each; the texels follow.
    const auto header = [](int32_t width, int32_t height)
    {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &width, 4);
        std::memcpy(bytes.data() + 4, &height, 4);
        return bytes;
    };
    std::vector<uint8_t> shortFile = TexelFile(2, 2, {1, 2, 3, 4});
    shortFile.resize(shortFile.size() - 4);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    };

    // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits and would pass for an empty image, a
    // size that is accepted. Likewise -2 * -2 gives a plausible 4, so the sides have to be checked
    // one by one and not just their product.
    const Case cases[] = {
        {"two by two", TexelFile(2, 2, {1, 2, 3, 4}), true},
        {"zero by five", header(0, 5), true},
        {"one texel short", shortFile, false},
        {"a size past 32 bits", header(0x10000, 0x10000), false},
        {"a size past the file", header(64, 64), false},
        {"a negative side", header(-1, 4), false},
        {"two negative sides", header(-2, -2), false},
        {"no height", {2, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        PutGIFile(hash, kGINormalTextureKind, c.bytes);
        PutGIFile(hash, kGIChartMapKind, c.bytes);
        RadiosityNormalTexture* normals = nullptr;
        GIImage* chartMap = nullptr;
        const int64_t allocations = Allocator().GetAllocationCount();
        const std::string reports = CaptureReports(
            [&]
            {
                EXPECT_EQ(LoadGINormalTexture(kBase, hash, &normals), c.accepted) << c.what;
                EXPECT_EQ(LoadGIChartMap(kBase, hash, &chartMap), c.accepted) << c.what;
            });
        if (!c.accepted)
        {
            // One report from each of the two loaders.
            EXPECT_EQ(CountOccurrences(reports, "Failed reading from: '"), 2u) << c.what << ": " << reports;
            EXPECT_EQ(normals, nullptr);
            EXPECT_EQ(chartMap, nullptr);
            // The comparison adds 1 for the file that is one texel short, which allows a single
            // allocation across both loads. The other refused sizes may cause none.
            EXPECT_LE(Allocator().GetAllocationCount(), allocations + (c.what == std::string("one texel short")))
                << c.what;
            continue;
        }
        ASSERT_TRUE(normals != nullptr && chartMap != nullptr) << c.what;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(normals->texels) % 16, 0u);
        // Tells the 2 x 2 case from the empty one, the only other accepted size. For the empty one
        // the chart map has no pixels at all.
        if (normals->width * normals->height == 4)
        {
            EXPECT_EQ(normals->texels[3], 4u);
            ASSERT_NE(chartMap->pixels, nullptr);
            EXPECT_EQ(chartMap->pixels[2], 3u);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(chartMap->pixels) % 16, 0u);
        }
        else
        {
            EXPECT_EQ(chartMap->pixels, nullptr) << c.what;
        }
        ReleaseRadiosityNormalTexture(normals);
        GIImage::Destroy(chartMap);
    }
}
