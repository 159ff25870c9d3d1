#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TypeTree.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CacheReaderBase;
class Object;

// One referenced file of a serialized file: (fileIndex n > 0) names the n-th entry.
struct FileIdentifier
{
    EngineString pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

// The script asset of a script component: (0, id) this file, (n, id) the n-th external reference.
struct SerializedScriptType
{
    int32_t fileIndex = -1;
    int64_t localID = 0;

    bool operator==(const SerializedScriptType& other) const = default;
};

// Readers a serialized file makes itself live under the "File" label; readers handed in were made
// with `new` by their owner.
struct SerializedFileReaderDeleter
{
    bool labelled = false;
    void operator()(CacheReaderBase* reader) const;
};

// Format versions and constants of the stored layout.
namespace SerializedFileFormat
{
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kNewestVersion = 15;
constexpr int32_t kBuildTarget = 9;
constexpr const char* kEngineVersion = ::kEngineVersion;
constexpr int32_t kMaxTreeChildren = 5000;
constexpr int32_t kMaxTreeDepth = 50;
} // namespace SerializedFileFormat

// One opened serialized file: header, type table, object table, script types and external
// references, and the reads of single objects' data into live objects. Every count, offset and
// length of the file is checked against the file before use; a file that fails any check does not
// open (Init answers false) and nothing is read from its objects.
class SerializedFile
{
public:
    struct Type
    {
        uint32_t scriptID[4] = {0, 0, 0, 0};
        uint32_t oldTypeHash[4] = {0, 0, 0, 0};
        std::unique_ptr<TypeTree> tree; // null when the file has no trees
        int32_t layoutMatch = -1;       // -1 not compared, 0 equal to the running class's, 1 different
    };

    struct ObjectInfo
    {
        int64_t localID = 0;
        int32_t byteStart = 0; // includes the data offset, relative to the start offset
        int32_t byteSize = 0;
        int32_t typeID = 0;
        int16_t classID = 0;
        int16_t scriptTypeIndex = -1;
        uint8_t flags = 0;
    };

    // The tables live under the "Serialization" label. The external list is a deque so that an entry
    // never moves when the list grows: references to an entry stay valid.
    using TypeMap =
        std::map<int32_t, Type, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Type>, kMemSerialization>>;
    using ObjectTable = LabelledStlVector<ObjectInfo, kMemSerialization>;
    using ScriptTypeTable = LabelledStlVector<SerializedScriptType, kMemSerialization>;
    using ExternalList = std::deque<FileIdentifier, stl_allocator<FileIdentifier, kMemSerialization>>;

    // The decoded header, kept for the dumper and the tests.
    struct Header
    {
        uint32_t metadataSize = 0;
        uint32_t fileSize = 0;
        uint32_t version = 0;
        uint32_t dataOffset = 0;
        uint8_t endianness = 0;
    };

    SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at `path` through a block reader. The images (each may be null) are owned by
    // the file from here on, also when the open fails. `length` -1 takes the stream's length.
    bool Init(const char* path, ResourceImage* images[kResourceImageKindCount], size_t cacheBlockSize, uint32_t flags,
              int32_t startOffset = 0, int32_t length = -1);
    // The same over a reader that the file takes over (memory streams, tests, the fuzzer).
    bool InitWithReader(std::unique_ptr<CacheReaderBase> reader, ResourceImage* images[kResourceImageKindCount],
                        uint32_t flags, int32_t startOffset = 0, int32_t length = -1);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

    // The last release destroys the file.
    void Release();

    bool IsAvailable(int64_t localID) const { return FindObject(localID) != nullptr; }

    // -1 when the object is not in the table.
    int32_t GetClassID(int64_t localID) const;
    // Local ids of the objects whose classes the registry can produce.
    void ListObjectIDs(std::vector<int64_t>& ids) const;
    int64_t GetHighestID() const;
    bool GetProduceData(int64_t localID, int32_t& classID, SerializedScriptType& scriptType,
                        MemLabelIdentifier& label) const;

    // Reads the object's stored data into `object`; see the source for the choice of transfer.
    // `storedTree` is the type's stored tree (null when none). An unknown id leaves `object` alone.
    void ReadObject(int64_t localID, bool persistent, const TypeTree** storedTree, bool* readWithTypeTree,
                    Object& object);

    void AddExternalRef(const FileIdentifier& identifier) { m_Externals.push_back(identifier); }

    const TypeTree* GetTypeTreeOfObject(int64_t localID) const;

    const ObjectInfo* FindObject(int64_t localID) const;

    const Header& GetHeader() const { return m_Header; }

    // Why the last open refused the file (version out of range, sizes that do not match, offsets
    // outside the file, ...); empty after a successful open.
    const EngineString& GetOpenError() const { return m_OpenError; }

    const EngineString& GetEngineVersion() const { return m_EngineVersion; }

    int32_t GetBuildTarget() const { return m_BuildTarget; }

    bool HasTypeTrees() const { return m_HasTypeTrees; }

    bool IsSwapped() const { return m_Swapped; }

    uint32_t GetFlags() const { return m_Flags; }

    int32_t GetStartOffset() const { return m_StartOffset; }

    const TypeMap& GetTypes() const { return m_Types; }

    const ObjectTable& GetObjects() const { return m_Objects; }

    const ScriptTypeTable& GetScriptTypes() const { return m_ScriptTypes; }

    const ExternalList& GetExternals() const { return m_Externals; }

    size_t GetExternalCount() const { return m_Externals.size(); }

    // File index n > 0 of a stored reference names entry n - 1.
    const FileIdentifier& GetExternal(size_t index) const { return m_Externals[index]; }

    ResourceImage* GetResourceImage(ResourceImageKind kind) const { return m_ResourceImages[kind].get(); }

    CacheReaderBase* GetReader() const { return m_Reader.get(); }

    // Copies the object's stored bytes (bounds were checked at open); false for an unknown id.
    bool ReadObjectBytes(int64_t localID, std::vector<uint8_t>& bytes) const;

private:
    ~SerializedFile();

    bool Open(ResourceImage* images[kResourceImageKindCount], uint32_t flags, int32_t startOffset, int32_t length);
    bool ReadHeader();
    // Keeps the reason and fails the open; a reason not `reported` yet goes out to the engine's
    // reporting with the file's name.
    bool Refuse(EngineString reason, bool reported);
    bool ExtractScriptTypes();
    void PatchClassIDs();

    std::unique_ptr<CacheReaderBase, SerializedFileReaderDeleter> m_Reader;
    std::unique_ptr<ResourceImage> m_ResourceImages[kResourceImageKindCount];
    TypeMap m_Types;
    ObjectTable m_Objects;
    ScriptTypeTable m_ScriptTypes;
    ExternalList m_Externals;
    EngineString m_EngineVersion;
    EngineString m_OpenError;
    Header m_Header;
    int32_t m_StartOffset = 0;
    int64_t m_Length = 0;
    int32_t m_BuildTarget = -2;
    uint32_t m_Flags = 0;
    bool m_Swapped = false;
    bool m_HasTypeTrees = false;
    std::atomic<int32_t> m_RefCount{1};
};

// Opens a serialized file; the result is null when the file does not open. Release() frees it.
struct SerializedFileReleaser
{
    void operator()(SerializedFile* file) const
    {
        if (file != nullptr)
        {
            file->Release();
        }
    }
};

using SerializedFilePtr = std::unique_ptr<SerializedFile, SerializedFileReleaser>;
