/*
 * Opens one serialized file through a cache reader, checks its header and tables, and then reads
 * the stored bytes of single objects into live ones. Both entry points set up the reader and go
 * through Open to ReadHeader, which works on locals and fills the members only after its checks on
 * header, metadata and engine version pass. Script references of older formats are then recovered
 * from object data, and class IDs are remapped last, since the remapping looks at those
 * references. Lookups by local ID share one binary search, so the object table must be sorted by
 * localID. ReadObject picks one of three transfers and remembers the layout comparison in the type
 * entry, so later objects of that type reuse it.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/SerializedFileMetadata.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int16_t kScriptComponentClassID = 114;
constexpr int16_t kTerrainClassID = 218;
// A script reference with this local ID into the default resources marks an object that
// PatchClassIDs turns into class 218.
constexpr int64_t kTerrainScriptLocalID = 12000;
const char* const kDefaultResourcesPath = "library/vorla default resources";
const char* const kHeaderInvalid = "Fatal error while reading file. Header is invalid!";

// Assembles the value from single bytes, so neither the host's byte order nor the pointer's
// alignment matters: 00 00 00 0F gives 15. Each byte is widened to unsigned first, because a byte
// promoted to int and shifted by 24 could reach the sign bit.
uint32_t BigEndianWord(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Callback for GenerateTypeTree. The cast back from void* is valid only because ReadObject passes
// an Object pointer; a pointer to a derived class could hold a different address.
void DescribeObject(void* object, TypeTreeTransfer& transfer)
{
    static_cast<Object*>(object)->Transfer_TypeTree(transfer);
}

// The consumed count is clamped to the int range of the message (a checked read never ends far
// past its range, so the clamp only guards the cast).
void ReportLayoutError(int32_t classID, int64_t consumed, int32_t expected)
{
    const int read = static_cast<int>(std::clamp<int64_t>(consumed, INT32_MIN, INT32_MAX));
    if (classID == kScriptComponentClassID)
    {
        // clang-format off
        ReportSerializeMessageF(kReportError, "A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\nDid you #ifdef VORLA_EDITOR a section of your serialized properties in any of your scripts?", read, expected);
        // clang-format on
    }
    else
    {
        // The ID is the one left by PatchClassIDs, so a remapped object is reported under its new
        // class name.
        ReportSerializeMessageF(
            kReportError, "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
            ClassIDToName(classID), read, expected);
    }
}
} // namespace

SerializedFile::SerializedFile() = default;

SerializedFile::~SerializedFile() = default;

void SerializedFileReaderDeleter::operator()(CacheReaderBase* reader) const
{
    if (labelled)
    {
        // A labelled reader was built with placement new in kMemFile memory, so its destructor
        // runs by hand and the block goes back under the same label. A plain delete would pass the
        // block to an allocator it did not come from.
        reader->~CacheReaderBase();
        VORLA_FREE(kMemFile, reader);
    }
    else
    {
        delete reader;
    }
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference. The count starts at 1, so a single Release without any Retain destroys the file.
    // Acquire-release order makes what other threads wrote before their own release visible to the
    // thread that deletes.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete this;
    }
}

bool SerializedFile::Init(const char* path, ResourceImage* images[kResourceImageKindCount], size_t cacheBlockSize,
                          uint32_t flags, int32_t startOffset, int32_t length)
{
    void* memory = VORLA_MALLOC_ALIGNED(kMemFile, sizeof(FileCacherRead), alignof(FileCacherRead));
    // The deleter's flag has to match the way the reader was made: true here for the placement
    // new, false in InitWithReader.
    m_Reader = std::unique_ptr<CacheReaderBase, SerializedFileReaderDeleter>(
        new (memory) FileCacherRead(path, cacheBlockSize), SerializedFileReaderDeleter{true});
    return Open(images, flags, startOffset, length);
}

bool SerializedFile::InitWithReader(std::unique_ptr<CacheReaderBase> reader,
                                    ResourceImage* images[kResourceImageKindCount], uint32_t flags, int32_t startOffset,
                                    int32_t length)
{
    m_Reader = std::unique_ptr<CacheReaderBase, SerializedFileReaderDeleter>(reader.release(),
                                                                             SerializedFileReaderDeleter{false});
    return Open(images, flags, startOffset, length);
}

bool SerializedFile::Open(ResourceImage* images[kResourceImageKindCount], uint32_t flags, int32_t startOffset,
                          int32_t length)
{
    // Runs before the first check that can fail, so the images belong to the file even when the
    // open is refused. A null array leaves every slot empty.
    for (int i = 0; i < kResourceImageKindCount; ++i)
    {
        m_ResourceImages[i].reset(images != nullptr ? images[i] : nullptr);
    }
    // The added flag reaches the transfers as well as the comparison tree in ReadObject, since
    // both start from m_Flags.
    m_Flags = flags | kSerializedFileTransfer;
    // Provisional: ReadHeader replaces it with the file's own byte order once the metadata has
    // been parsed.
    m_Swapped = (flags & kSwapEndianess) != 0;
    m_StartOffset = startOffset;
    // Only -1 selects the whole stream; other negative lengths are refused by the check below.
    m_Length = length == -1 ? static_cast<int64_t>(m_Reader->GetStreamLength()) : length;
    m_OpenError.clear();
    // A negative start offset must be stopped here, because ReadHeader converts it to an unsigned
    // position. An offset past the end gets through and is caught by the header size check there.
    if (startOffset < 0 || m_Length < 0 || static_cast<uint64_t>(m_Length) > m_Reader->GetStreamLength())
    {
        return Refuse(FormatString("the start offset %d or the length %lld lies outside the stream of %llu bytes",
                                   startOffset, static_cast<long long>(m_Length),
                                   static_cast<unsigned long long>(m_Reader->GetStreamLength())),
                      false);
    }
    return ReadHeader();
}

// Always answers false, so callers can return its result directly. The message takes the stream
// name from m_Reader, so the reader must be set before.
bool SerializedFile::Refuse(EngineString reason, bool reported)
{
    m_OpenError = std::move(reason);
    if (!reported)
    {
        EngineString name = m_Reader->GetStreamName();
        ReportSerializeMessageF(kReportError, "%s (\"%s\": %s)", kHeaderInvalid, name.c_str(), m_OpenError.c_str());
    }
    return false;
}

bool SerializedFile::ReadHeader()
{
    using ULL = unsigned long long;
    // The length counts from the stream's start; the file itself begins at the start offset.
    const uint64_t start = static_cast<uint64_t>(m_StartOffset);
    const uint64_t length = static_cast<uint64_t>(m_Length);
    // Also catches a start offset past the end: start 600 with length 500 fails because 500 is
    // less than 620. The sum is 64-bit and start comes from a non-negative int32_t, so it cannot
    // overflow.
    if (length < start + SerializedFileFormat::kHeaderSize)
    {
        // The minimum keeps the unsigned subtraction from wrapping when the start lies beyond the
        // length; the message then says 0 bytes.
        return Refuse(FormatString("the stream holds %llu bytes from the start offset, fewer than the %u-byte header",
                                   ULL(length - std::min(length, start)), SerializedFileFormat::kHeaderSize),
                      false);
    }
    uint8_t raw[SerializedFileFormat::kHeaderSize];
    m_Reader->ReadDirect(raw, start, sizeof(raw));
    Header header;
    // These four words are big-endian whatever the endianness byte says; that byte governs the
    // metadata and the object data.
    header.metadataSize = BigEndianWord(raw);
    header.fileSize = BigEndianWord(raw + 4);
    header.version = BigEndianWord(raw + 8);
    header.dataOffset = BigEndianWord(raw + 12);
    if (header.metadataSize == 0xFFFFFFFFu)
    {
        return Refuse("the metadata size has all 32 bits set", false);
    }
    if (header.version == 1 || header.version > SerializedFileFormat::kNewestVersion)
    {
        return Refuse(FormatString("format version %u is out of range (readable: 0 and 2 to %u)", header.version,
                                   SerializedFileFormat::kNewestVersion),
                      false);
    }
    // The object table's offsets are 32-bit, so a file larger than that cannot be addressed.
    if (start + header.fileSize > length || header.fileSize > static_cast<uint64_t>(INT32_MAX))
    {
        // Extra bytes behind the file are accepted; only a file larger than the rest of the stream
        // or than INT32_MAX ends here. The subtraction cannot wrap, since length is already known
        // to be at least start + 20.
        return Refuse(FormatString("the file size %u in the header does not match the %llu bytes of the stream",
                                   header.fileSize, ULL(length - start)),
                      false);
    }
    // Newer versions keep the metadata right behind the header, older ones at the end of the file
    // with the endianness byte in front of it. Both branches reduce this to the same four values
    // for the parser. The bound is the file size in the first case and the start of the trailing
    // metadata block in the second, both counted from the start offset.
    uint64_t metadataPosition = 0;
    uint64_t metadataSize = 0;
    uint64_t bound = 0;
    uint8_t endianness = 0;
    // The file size is compared with the header size first, because the unsigned subtraction after
    // it would wrap for anything below 20. A file of 100 bytes leaves room for at most 80 bytes of
    // metadata.
    if (header.version >= 9)
    {
        // The metadata lies between the header and the end of the file.
        if (header.fileSize < SerializedFileFormat::kHeaderSize ||
            header.metadataSize > header.fileSize - SerializedFileFormat::kHeaderSize)
        {
            return Refuse(FormatString("the metadata (%u bytes after the header) does not fit the file size %u",
                                       header.metadataSize, header.fileSize),
                          false);
        }
        if (header.dataOffset > header.fileSize)
        {
            return Refuse(FormatString("the data offset %u lies outside the file of %u bytes", header.dataOffset,
                                       header.fileSize),
                          false);
        }
        // Object data read from inside the header or metadata would be those bytes taken as values.
        const uint64_t metadataEnd = uint64_t(SerializedFileFormat::kHeaderSize) + header.metadataSize;
        // With 300 bytes of metadata the smallest data offset accepted is 320.
        if (header.dataOffset < metadataEnd)
        {
            return Refuse(FormatString("the data offset %u lies inside the header or metadata, which end at %llu",
                                       header.dataOffset, ULL(metadataEnd)),
                          false);
        }
        endianness = raw[16];
        metadataPosition = start + SerializedFileFormat::kHeaderSize;
        metadataSize = header.metadataSize;
        bound = header.fileSize;
    }
    else
    {
        // Zero is refused because the block must hold at least the endianness byte; the size minus
        // one below would otherwise wrap.
        if (header.metadataSize == 0 || header.metadataSize > header.fileSize)
        {
            return Refuse(FormatString("the metadata size %u does not fit the file size %u", header.metadataSize,
                                       header.fileSize),
                          false);
        }
        // With start 0, file size 1000 and metadata size 200, the endianness byte is at 800, the
        // metadata covers the 199 bytes from 801, and the bound is 800.
        uint64_t blockStart = start + header.fileSize - header.metadataSize;
        m_Reader->ReadDirect(&endianness, blockStart, 1);
        metadataPosition = blockStart + 1;
        metadataSize = header.metadataSize - 1;
        // The stored data offset is not used for these versions; with zero, object positions count
        // from the start of the file.
        header.dataOffset = 0;
        bound = header.fileSize - header.metadataSize;
    }
    // Later code only asks whether the byte equals 1, so any larger value would pass for 0 if it
    // were let through.
    if (endianness > 1)
    {
        return Refuse(FormatString("the endianness byte is %u (0 or 1 expected)", endianness), false);
    }
    header.endianness = endianness;

    // Bounded by the file size, which the stream's length bounds, so the buffer is never larger
    // than the stream.
    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(metadataSize);
    // Zero occurs in both layouts: a size of 0 in a newer header, or a size of 1 in an older one,
    // which covers just the endianness byte.
    if (metadataSize != 0)
    {
        m_Reader->ReadDirect(metadata.data(), metadataPosition, metadataSize);
    }
    SerializedFileMetadata parsed;
    if (!ParseSerializedFileMetadata(metadata.data(), metadata.size(), header.version, endianness == 1,
                                     header.dataOffset, bound, parsed))
    {
        // The parser says whether it has already reported the problem, which keeps Refuse from
        // logging it a second time.
        return Refuse(std::move(parsed.problem), parsed.problemReported);
    }
    // Without type trees ReadObject has no stored layout to check against and reads the data as
    // the running classes lay it out, so the engine version has to match. Files without objects
    // and built-in resource files are exempt.
    if (!parsed.objects.empty() && !parsed.hasTypeTrees && (m_Flags & kBuiltinResourcesFile) == 0)
    {
        const EngineString& text = parsed.engineVersion;
        size_t lineFeed = text.find('\n');
        // When the text has a line feed, only the part behind it counts and must be exactly "2";
        // the part before it is not compared. Without a line feed the whole text must equal the
        // engine version.
        bool accepted = lineFeed != EngineString::npos ? text.compare(lineFeed + 1, EngineString::npos, "2") == 0
                                                       : text == SerializedFileFormat::kEngineVersion;
        if (!accepted)
        {
            EngineString name = m_Reader->GetStreamName();
            EngineString message = FormatString(
                "Invalid serialized file version. File: \"%s\". Expected version: 5.0.4f1. Actual version: %s.",
                name.c_str(), text.c_str());
            ReportSerializeMessage(message.c_str(), kReportError);
            return Refuse(std::move(message), true);
        }
    }

    // The members are filled from here on, and the parser's tables are moved out, so they must not
    // be read from the parsed result afterwards.
    m_Header = header;
    m_Swapped = endianness == 1;
    m_EngineVersion = std::move(parsed.engineVersion);
    m_BuildTarget = parsed.buildTarget;
    m_HasTypeTrees = parsed.hasTypeTrees;
    m_Types = std::move(parsed.types);
    m_Objects = std::move(parsed.objects);
    m_ScriptTypes = std::move(parsed.scriptTypes);
    for (FileIdentifier& identifier : parsed.externals)
    {
        m_Externals.push_back(std::move(identifier));
    }
    // Must follow the assignments above, since the extraction uses the objects, types, externals
    // and byte order, and must precede PatchClassIDs, which reads the script indices it sets.
    // Files of version 11 and later keep the indices the parser delivered.
    if (header.version <= 10 && !ExtractScriptTypes())
    {
        return Refuse("Script extraction failure", true);
    }
    PatchClassIDs();
    return true;
}

// Adds up the sizes of the fields stored before m_Script to find its offset, reads the 8-byte
// reference there and gives the object an index into a list without duplicates. One script object
// that cannot be resolved, for example because its type has no tree, fails the whole open.
bool SerializedFile::ExtractScriptTypes()
{
    for (ObjectInfo& info : m_Objects)
    {
        if (info.classID != kScriptComponentClassID)
        {
            continue;
        }
        auto type = m_Types.find(info.typeID);
        if (type == m_Types.end() || type->second.tree == nullptr)
        {
            ReportSerializeMessage("Script extraction failure", kReportError);
            return false;
        }
        const TypeTree& tree = *type->second.tree;
        int64_t offset = 0;
        bool found = false;
        for (TypeNodeCursor child = tree.Root().FirstChild(); child; child = child.NextSibling())
        {
            const TypeTreeNode& node = child.GetNode();
            // A size of -1 gives no length to add, so the offsets of this field's successors
            // cannot be worked out. The search ends with the field not found, which fails the
            // extraction.
            if (node.byteSize == -1)
            {
                break;
            }
            if (std::strcmp(child.FieldName(), "m_Script") == 0)
            {
                found = true;
                break;
            }
            offset += node.byteSize;
            if ((node.metaFlags & kAlignBytesFlag) != 0)
            {
                // Rounds up to the next multiple of four, counted from the object's start: 13
                // becomes 16, and 16 stays 16.
                offset = (offset + 3) & ~int64_t(3);
            }
        }
        // The stored reference must lie inside the object's own bytes.
        if (!found || offset < 0 || offset + 8 > info.byteSize)
        {
            ReportSerializeMessage("Script extraction failure", kReportError);
            return false;
        }
        uint32_t words[2] = {0, 0};
        m_Reader->ReadDirect(words, uint64_t(m_StartOffset) + info.byteStart + offset, sizeof(words));
        // Object data follows the file's endianness byte, unlike the header words, so the swap
        // depends on the flag ReadHeader has just set.
        if (m_Swapped)
        {
            words[0] = __builtin_bswap32(words[0]);
            words[1] = __builtin_bswap32(words[1]);
        }
        SerializedScriptType script{static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1])};
        // An index equal to the count is valid, because 0 means this file and n means entry n - 1:
        // with three externals, 0 to 3 pass. PatchClassIDs relies on this bound when it subtracts
        // one.
        if (script.fileIndex < 0 || static_cast<size_t>(script.fileIndex) > m_Externals.size())
        {
            ReportSerializeMessage("Script extraction failure", kReportError);
            return false;
        }
        auto at = std::find(m_ScriptTypes.begin(), m_ScriptTypes.end(), script);
        if (at == m_ScriptTypes.end())
        {
            // The index is stored as int16_t, so the list stops at 32767 entries, whose highest
            // index is 32766.
            if (m_ScriptTypes.size() >= static_cast<size_t>(INT16_MAX))
            {
                ReportSerializeMessage("Script extraction failure", kReportError);
                return false;
            }
            // Takes the iterator that insert returns, because the old one is invalid once the
            // vector has grown and the index below is computed from it.
            at = m_ScriptTypes.insert(m_ScriptTypes.end(), script);
        }
        info.scriptTypeIndex = static_cast<int16_t>(at - m_ScriptTypes.begin());
    }
    return true;
}

// Rewrites classID but leaves typeID at its stored value, so lookups in the type map still find
// the entry the object was stored with.
void SerializedFile::PatchClassIDs()
{
    for (ObjectInfo& info : m_Objects)
    {
        if (info.classID == kScriptComponentClassID && info.scriptTypeIndex >= 0)
        {
            const SerializedScriptType& script = m_ScriptTypes[info.scriptTypeIndex];
            // Index 0 is this file itself and has no entry in the external list; it would become
            // -1 below.
            if (script.fileIndex > 0 && script.localID == kTerrainScriptLocalID)
            {
                const FileIdentifier& external = m_Externals[script.fileIndex - 1];
                bool builtin = (external.guid[0] == 0 && external.guid[1] == 0 && external.guid[2] == 14 &&
                                external.guid[3] == 0) ||
                               external.pathName == kDefaultResourcesPath;
                if (builtin)
                {
                    info.classID = kTerrainClassID;
                    // Detaches the object from its script, so GetProduceData reports the pair -1
                    // and 0 for it.
                    info.scriptTypeIndex = -1;
                }
            }
        }
        // None of the resulting IDs, nor 218 from the step above, is itself a case here, so each
        // object is remapped at most once and a second pass would change nothing.
        switch (info.classID)
        {
            case 241:
                info.classID = 240;
                break;
            case 243:
                info.classID = 273;
                break;
            case 245:
                info.classID = 272;
                break;
            case 1012:
                info.classID = 1011;
                break;
            default:
                break;
        }
    }
}

const SerializedFile::ObjectInfo* SerializedFile::FindObject(int64_t localID) const
{
    // Needs the table in ascending localID order. The search stops at the first ID that is not
    // smaller, which may be a neighbour: looking for 5 among 3 and 7 stops at 7, hence the
    // comparison afterwards.
    auto at = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                               [](const ObjectInfo& info, int64_t id) { return info.localID < id; });
    if (at == m_Objects.end() || at->localID != localID)
    {
        return nullptr;
    }
    return &*at;
}

int32_t SerializedFile::GetClassID(int64_t localID) const
{
    const ObjectInfo* info = FindObject(localID);
    return info != nullptr ? info->classID : -1;
}

void SerializedFile::ListObjectIDs(std::vector<int64_t>& ids) const
{
    // The IDs are appended, and whatever the caller already has in the list stays.
    ids.reserve(ids.size() + m_Objects.size());
    for (const ObjectInfo& info : m_Objects)
    {
        const ClassRecord* record = FindClassRecord(info.classID);
        if (record != nullptr && record->factory != nullptr)
        {
            ids.push_back(info.localID);
        }
    }
}

int64_t SerializedFile::GetHighestID() const
{
    // Relies on the same ascending order as FindObject, which puts the highest ID last. An empty
    // table gives 0.
    return m_Objects.empty() ? 0 : m_Objects.back().localID;
}

bool SerializedFile::GetProduceData(int64_t localID, int32_t& classID, SerializedScriptType& scriptType,
                                    MemLabelIdentifier& label) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
    {
        // The three outputs are left untouched for an unknown ID, so callers must test the result
        // first.
        return false;
    }
    classID = info->classID;
    scriptType = info->scriptTypeIndex >= 0 ? m_ScriptTypes[info->scriptTypeIndex] : SerializedScriptType{-1, 0};
    label = kMemBaseObject;
    return true;
}

const TypeTree* SerializedFile::GetTypeTreeOfObject(int64_t localID) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
    {
        return nullptr;
    }
    auto type = m_Types.find(info->typeID);
    // Null can mean an unknown object, a type ID without an entry, or a type stored without a
    // tree; the result does not tell them apart.
    return type != m_Types.end() ? type->second.tree.get() : nullptr;
}

bool SerializedFile::ReadObjectBytes(int64_t localID, std::vector<uint8_t>& bytes) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
    {
        return false;
    }
    bytes.resize(info->byteSize);
    if (info->byteSize != 0)
    {
        m_Reader->ReadDirect(bytes.data(), uint64_t(m_StartOffset) + info->byteStart, info->byteSize);
    }
    return true;
}

// The fast binary read when the stored layout is the running class's, the swapped read for
// big-endian files whose trees are equal or absent, and the type-tree-checked read otherwise.
void SerializedFile::ReadObject(int64_t localID, bool persistent, const TypeTree** storedTree, bool* readWithTypeTree,
                                Object& object)
{
    // Cleared before the lookup, so it is false for an unknown ID too. storedTree is written only
    // at the end and keeps the caller's value in that case.
    if (readWithTypeTree != nullptr)
    {
        *readWithTypeTree = false;
    }
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
    {
        return;
    }
    // Held by reference so that the comparison result stays in the map for later objects of this
    // type. A type ID that is not in the map gets an empty entry, whose null tree leads to the
    // direct read.
    Type& type = m_Types[info->typeID];
    // Compares once per type, and only when the live object's class equals the stored type ID.
    // With type ID 241 and a live class of 240 the comparison is skipped and layoutMatch stays -1.
    if (m_HasTypeTrees && type.layoutMatch == -1 && object.ClassIDOfInstance() == info->typeID)
    {
        TypeTree running;
        GenerateTypeTree(running, m_Flags | kSerializeForComparison, &object, 0, DescribeObject);
        type.layoutMatch = type.tree != nullptr && TypeTreesEqual(type.tree->Root(), running.Root()) ? 0 : 1;
    }

    uint32_t flags = m_Flags | kReadWriteFromSerializedFile | kLoadedFromSerializedFile;
    if (m_Swapped)
    {
        flags |= kSwapEndianess;
    }
    object.SetPersistentBit(persistent);
    const uint64_t position = uint64_t(m_StartOffset) + info->byteStart;
    const uint64_t size = static_cast<uint64_t>(info->byteSize);

    // Anything but a proven match takes this branch, so types that were never compared are read
    // with the checks as well.
    if (type.tree != nullptr && type.layoutMatch != 0)
    {
        SafeReadTransfer transfer;
        transfer.Init(type.tree->Root(), position, size, flags, object.GetMemoryLabel());
        transfer.GetCachedReader().InitRead(*m_Reader, position, size);
        object.Reset();
        object.Transfer_SafeRead(transfer);
        uint64_t end = transfer.GetCachedReader().End();
        // Only an overrun is reported, because a differing layout may leave stored bytes unread.
        // With position 1000 and size 40, an end of 1036 passes here, while the direct read below
        // must end at exactly 1040.
        if (end > position + size)
        {
            ReportLayoutError(info->classID, static_cast<int64_t>(end - position), info->byteSize);
        }
        if (readWithTypeTree != nullptr)
        {
            *readWithTypeTree = true;
        }
    }
    else
    {
        uint64_t end = 0;
        if (m_Swapped)
        {
            SwappedReadTransfer transfer(flags, object.GetMemoryLabel());
            transfer.GetCachedReader().InitRead(*m_Reader, position, size);
            object.Transfer_SwappedRead(transfer);
            end = transfer.GetCachedReader().End();
        }
        else
        {
            BinaryReadTransfer transfer(flags, object.GetMemoryLabel());
            CachedReader& reader = transfer.GetCachedReader();
            reader.InitRead(*m_Reader, position, size);
            // Only this transfer is given the resource images; a slot may be null.
            for (int i = 0; i < kResourceImageKindCount; ++i)
            {
                reader.SetResourceImage(static_cast<ResourceImageKind>(i), m_ResourceImages[i].get());
            }
            object.Transfer_BinaryRead(transfer);
            end = reader.End();
        }
        if (end != position + size)
        {
            // Both values become signed before the subtraction, so a reader that ended before the
            // position gives a negative count and not a huge one.
            ReportLayoutError(info->classID, static_cast<int64_t>(end) - static_cast<int64_t>(position),
                              info->byteSize);
        }
    }
    // The tree still belongs to the type map, so the pointer must not outlive this file.
    if (storedTree != nullptr)
    {
        *storedTree = type.tree.get();
    }
    // Done after the transfers, so that nothing they read can replace these flags.
    if ((m_Flags & kBuiltinResourcesFile) != 0)
    {
        object.SetHideFlags(0x3F);
    }
}
