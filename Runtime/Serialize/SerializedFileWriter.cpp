/*
 * Turns the objects added to a writer into the bytes of one serialized file, in memory or on disk.
 * A write first builds one type tree per type, then serializes each object, and only then
 * assembles the metadata and the header, because object offsets, sizes and the final external list
 * are known only after the object data exists. During that middle step an installed translator
 * maps instance ids to file and path ids and may extend its own copy of the external list. Entries
 * are kept sorted by path id, and the object data, the placement records and the object table all
 * follow that order.
 */
#include "Runtime/Serialize/SerializedFileWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/SerializedReference.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace
{
constexpr uint32_t kWrittenVersion = 15;
// Must stay a power of two, since the rounding below masks with this value minus one.
constexpr size_t kObjectAlignment = 8;

// Values are copied from memory as they lie and swapped only for a big-endian file, which is right
// only on a little-endian machine.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the writer takes the machine's order as little-endian");

// Appends the metadata block in the file's byte order (texts and raw bytes as they are);
// alignment counts from the block's first byte.
class MetadataBuffer
{
public:
    explicit MetadataBuffer(bool bigEndian)
        : m_BigEndian(bigEndian)
    {
    }

    // The argument's type decides how many bytes the field takes, so the casts at the call sites
    // are part of the file layout.
    template <class T>
    void Write(T value)
    {
        if (m_BigEndian)
        {
            value = SwapSerializedBytes(value);
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
    }

    void WriteBytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }

    // The terminating zero is stored too, and it is what ends the text, as no length is written.
    void WriteString(const char* text) { WriteBytes(text, std::strlen(text) + 1); }

    // Adding 3 and clearing the low two bits rounds up: 13 bytes become 16, while 12 stay 12.
    void Align4() { m_Bytes.resize((m_Bytes.size() + 3) & ~size_t(3), 0); }

    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

// Callback for GenerateTypeTree. The cast back is valid because the pointer handed over is an
// Object*; a pointer to a derived type passed as void* could hold a different address.
void DescribeObject(void* object, TypeTreeTransfer& transfer)
{
    static_cast<Object*>(object)->Transfer_TypeTree(transfer);
}

// Header integers are big-endian whatever order the rest of the file has. The version 15, for
// example, becomes the bytes 0, 0, 0, 15.
void WriteBigEndian(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// The 1-based index of the entry with the path name, appended when new.
int32_t FindOrAddExternal(std::vector<FileIdentifier>& externals, const FileIdentifier& identifier)
{
    // Only the path name is compared, so when a later identifier differs in guid or type, the
    // first entry's values are kept.
    auto at = std::find_if(externals.begin(), externals.end(),
                           [&](const FileIdentifier& entry) { return entry.pathName == identifier.pathName; });
    if (at == externals.end())
    {
        at = externals.insert(externals.end(), identifier);
    }
    // Counting from 1 leaves file id 0 free to mean the file being written; the first external
    // gets 1.
    return static_cast<int32_t>(at - externals.begin()) + 1;
}

// Serializes one object into a contiguous buffer. The transfer fills separate cache blocks, the
// length is taken after CompleteWriting, and the reader then joins the blocks. References inside
// the object go through the installed translator, so a ReferenceTable has to be alive during the
// call.
std::vector<uint8_t> WriteObjectData(Object& object, uint32_t flags)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(blocks);
    object.Transfer_BinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), static_cast<int32_t>(bytes.size()),
                                  BlockMemoryCacheWriter::kBlockSize);
    if (!bytes.empty())
    {
        cacher.ReadDirect(bytes.data(), 0, bytes.size());
    }
    return bytes;
}
} // namespace

// The translation of one write, installed as the process's translator while the objects are
// written. The resolver's answers append to the write's own copy of the external list, so a write
// leaves the writer unchanged and two writes give the same bytes.
class SerializedFileWriter::ReferenceTable final : public SerializedReferenceTranslator
{
public:
    explicit ReferenceTable(const SerializedFileWriter& writer)
        : m_Writer(writer)
        , m_Externals(writer.m_Externals)
    {
        for (const Entry& entry : writer.m_Objects)
        {
            // Id 0 stands for no object in Translate, so an object carrying it cannot be a
            // reference target and gets no entry.
            if (entry.object->GetInstanceID() != 0)
            {
                // emplace keeps the first entry. An object added under path ids 3 and 7 is
                // referenced as 3, because the entries come in ascending order.
                m_Own.emplace(entry.object->GetInstanceID(), entry.localID);
            }
        }
        m_Previous = SetSerializedReferenceTranslator(this);
    }

    // Restoring here covers each early return of WriteToMemory as well. The previous translator is
    // put back unconditionally, so nested tables have to end in reverse order of creation.
    ~ReferenceTable() override { SetSerializedReferenceTranslator(m_Previous); }

    // A copy would restore the previous translator when it is destroyed, while the original is
    // still in use.
    ReferenceTable(const ReferenceTable&) = delete;
    ReferenceTable& operator=(const ReferenceTable&) = delete;

    void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        Reference reference = Translate(instanceID);
        fileID = reference.fileID;
        pathID = reference.pathID;
    }

    // Nothing is read while writing.
    int32_t SerializedReferenceToInstanceID(int32_t, int64_t) override { return 0; }

    const std::vector<FileIdentifier>& Externals() const { return m_Externals; }

private:
    // The lookup order sets precedence: this file's objects, then those named by
    // AddExternalObject, then the resolver. Its answers and its misses are both remembered, so it
    // is asked at most once per instance id in a write.
    Reference Translate(int32_t instanceID)
    {
        if (instanceID == 0)
        {
            return Reference{0, 0};
        }
        if (auto own = m_Own.find(instanceID); own != m_Own.end())
        {
            return Reference{0, own->second};
        }
        if (auto named = m_Writer.m_ExternalObjects.find(instanceID); named != m_Writer.m_ExternalObjects.end())
        {
            // The stored index was made against the writer's list. It fits the copy too, since the
            // copy starts with the same entries and only grows at the end.
            return named->second;
        }
        if (auto resolved = m_Resolved.find(instanceID); resolved != m_Resolved.end())
        {
            return resolved->second;
        }
        FileIdentifier file;
        int64_t pathID = 0;
        // Calling an empty std::function throws, so an unset resolver is tested first and counts
        // as no answer.
        if (m_Writer.m_Resolver && m_Writer.m_Resolver(instanceID, file, pathID))
        {
            Reference reference{FindOrAddExternal(m_Externals, file), pathID};
            m_Resolved.emplace(instanceID, reference);
            return reference;
        }
        // Reported once per object; the reference is stored as none rather than as a wrong object.
        m_Resolved.emplace(instanceID, Reference{0, 0});
        ReportSerializeMessageF(kReportWarning,
                                "Serialized file writer: the reference to instance %d names no object of this file or "
                                "of a known file; it is written as none.",
                                instanceID);
        return Reference{0, 0};
    }

    const SerializedFileWriter& m_Writer;
    std::vector<FileIdentifier> m_Externals;
    std::map<int32_t, int64_t> m_Own;
    std::map<int32_t, Reference> m_Resolved;
    SerializedReferenceTranslator* m_Previous = nullptr;
};

SerializedFileWriter::SerializedFileWriter(bool withTypeTrees)
    : m_WithTypeTrees(withTypeTrees)
{
}

int32_t SerializedFileWriter::AddExternal(const FileIdentifier& identifier)
{
    return FindOrAddExternal(m_Externals, identifier);
}

int32_t SerializedFileWriter::AddExternalObject(int32_t instanceID, const FileIdentifier& file, int64_t pathID)
{
    if (instanceID == 0)
    {
        return 0;
    }
    int32_t fileIndex = AddExternal(file);
    // A later call for the same instance id replaces the earlier reference, though the earlier
    // file stays in the external list.
    m_ExternalObjects[instanceID] = Reference{fileIndex, pathID};
    return fileIndex;
}

int16_t SerializedFileWriter::AddScriptType(const SerializedScriptType& script)
{
    auto at = std::find(m_ScriptTypes.begin(), m_ScriptTypes.end(), script);
    if (at == m_ScriptTypes.end())
    {
        // Object entries hold the index in 16 bits.
        if (m_ScriptTypes.size() >= static_cast<size_t>(INT16_MAX))
        {
            ReportSerializeMessage("Serialized file writer: too many script types.", kReportError);
            // This is also the value AddObject takes for an object without a script type, so
            // callers need to check for it before passing the index on.
            return -1;
        }
        at = m_ScriptTypes.insert(m_ScriptTypes.end(), script);
    }
    return static_cast<int16_t>(at - m_ScriptTypes.begin());
}

bool SerializedFileWriter::AddObject(int64_t localID, Object& object, int16_t scriptTypeIndex)
{
    // Inserting at the lower bound keeps the list sorted and puts any duplicate exactly at this
    // position.
    auto at = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                               [](const Entry& entry, int64_t id) { return entry.localID < id; });
    if (at != m_Objects.end() && at->localID == localID)
    {
        return false;
    }
    // Script types have to be added before the objects using them: with two registered, -1, 0 and
    // 1 are accepted and 2 is refused.
    if (scriptTypeIndex < -1 || (scriptTypeIndex >= 0 && static_cast<size_t>(scriptTypeIndex) >= m_ScriptTypes.size()))
    {
        return false;
    }
    m_Objects.insert(at, Entry{localID, &object, scriptTypeIndex});
    return true;
}

void SerializedFileWriter::SetTypeHashes(int32_t typeID, const Hash128& scriptID, const Hash128& typeHash)
{
    // Looked up at write time, so it may be called before or after the objects are added. The last
    // call for an id wins, and an id without objects is not written.
    m_TypeHashes[typeID] = {scriptID, typeHash};
}

int32_t SerializedFileWriter::TypeIDOf(const Entry& entry)
{
    // Script index 0 gives type id -1 and index 2 gives -3. The type map, the byte swap and the
    // object table all use this function, so they agree on the id.
    return entry.scriptTypeIndex >= 0 ? ScriptTypeID(entry.scriptTypeIndex) : entry.object->ClassIDOfInstance();
}

bool SerializedFileWriter::WriteToMemory(std::vector<uint8_t>& out) const
{
    // The same flags go to the type tree and to the data, so that the tree describes the layout
    // actually written.
    const uint32_t flags = m_Flags | kReadWriteFromSerializedFile | kSerializedFileTransfer;

    // One type per class id, and one per script type under its negative id (a script component's
    // fields are its script's), in ascending order; its tree comes from its first object.
    std::map<int32_t, std::unique_ptr<TypeTree>> types;
    for (const Entry& entry : m_Objects)
    {
        std::unique_ptr<TypeTree>& tree = types[TypeIDOf(entry)];
        // A null entry was just created by the map lookup and marks the type's first object. Trees
        // are built even when they are not stored, because the big-endian swap below walks them.
        if (tree == nullptr)
        {
            tree = std::make_unique<TypeTree>();
            GenerateTypeTree(*tree, flags, entry.object, 0, DescribeObject);
        }
    }

    // Object data first, each at a multiple of 8 from the data offset (itself a multiple of 8).
    std::vector<uint8_t> data;

    struct Placed
    {
        // Counted from the start of the data block, not of the file.
        uint32_t start;
        uint32_t size;
    };

    std::vector<Placed> placed;
    // Has to exist before the first object is written and outlive the use of its external list
    // below.
    ReferenceTable references(*this);
    for (const Entry& entry : m_Objects)
    {
        // Pads before each object, so 21 bytes grow to 24 and nothing trails the last one. An
        // empty object shares its start with the next.
        data.resize((data.size() + kObjectAlignment - 1) & ~(kObjectAlignment - 1), 0);
        std::vector<uint8_t> bytes = WriteObjectData(*entry.object, flags);
        if (m_BigEndian && !SwapSerializedObjectBytes(*types[TypeIDOf(entry)], bytes))
        {
            ReportSerializeMessageF(kReportError,
                                    "Serialized file writer: the stored layout of object %lld does not describe its "
                                    "data, so it cannot be written big-endian.",
                                    static_cast<long long>(entry.localID));
            return false;
        }
        // Tested before placing the object, so the narrowing casts of start and size, here and in
        // the object table, lose nothing.
        if (data.size() + bytes.size() > static_cast<size_t>(INT32_MAX))
        {
            ReportSerializeMessage("Serialized file writer: the objects do not fit a 32-bit file.", kReportError);
            return false;
        }
        placed.push_back(Placed{static_cast<uint32_t>(data.size()), static_cast<uint32_t>(bytes.size())});
        data.insert(data.end(), bytes.begin(), bytes.end());
    }

    const std::vector<FileIdentifier>& externals = references.Externals();
    for (const SerializedScriptType& script : m_ScriptTypes)
    {
        // Checked only now because the resolver may have added files while objects were written.
        // The upper bound is inclusive as indexes count from 1: with two externals, 0, 1 and 2
        // pass and 3 fails.
        if (script.fileIndex < 0 || static_cast<size_t>(script.fileIndex) > externals.size())
        {
            ReportSerializeMessageF(kReportError,
                                    "Serialized file writer: a script type names external file %d of %zu.",
                                    script.fileIndex, externals.size());
            return false;
        }
    }

    MetadataBuffer meta(m_BigEndian);
    meta.WriteString(SerializedFileFormat::kEngineVersion);
    meta.Write(SerializedFileFormat::kBuildTarget);
    meta.Write(static_cast<uint8_t>(m_WithTypeTrees ? 1 : 0));
    meta.Write(static_cast<int32_t>(types.size()));
    for (const auto& [typeID, tree] : types)
    {
        meta.Write(typeID);
        // The script's identity (script types only) and the layout hash, four words each, as given;
        // zeros for a type nobody named.
        uint32_t words[8] = {};
        if (auto hashes = m_TypeHashes.find(typeID); hashes != m_TypeHashes.end())
        {
            std::memcpy(words, &hashes->second.first, 16);
            std::memcpy(words + 4, &hashes->second.second, 16);
        }
        // A script type stores all eight words, 32 bytes; other types start at word 4 and store
        // 16. Each word is swapped separately in a big-endian file.
        for (int word = typeID < 0 ? 0 : 4; word < 8; ++word)
        {
            meta.Write(words[word]);
        }
        if (m_WithTypeTrees)
        {
            meta.Write(static_cast<uint32_t>(tree->GetNodeCount()));
            meta.Write(static_cast<uint32_t>(tree->GetStrings().size()));
            for (const TypeTreeNode& node : tree->GetNodes())
            {
                // Field widths come from the TypeTreeNode members themselves, so changing a
                // member's type there changes the file format.
                meta.Write(node.version);
                meta.Write(node.level);
                meta.Write(node.isArray);
                meta.Write(node.typeName);
                meta.Write(node.fieldName);
                meta.Write(node.byteSize);
                meta.Write(node.index);
                meta.Write(node.metaFlags);
            }
            meta.WriteBytes(tree->GetStrings().data(), tree->GetStrings().size());
        }
    }

    meta.Write(static_cast<int32_t>(m_Objects.size()));
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const Entry& entry = m_Objects[i];
        // An entry takes 8 + 4 + 4 + 4 + 2 + 2 + 1 = 25 bytes, so each following one needs 3 bytes
        // of padding. None is added after the last, and the script type count follows directly.
        meta.Align4();
        meta.Write(entry.localID);
        meta.Write(static_cast<int32_t>(placed[i].start));
        meta.Write(static_cast<int32_t>(placed[i].size));
        meta.Write(TypeIDOf(entry));
        meta.Write(static_cast<int16_t>(entry.object->ClassIDOfInstance()));
        meta.Write(entry.scriptTypeIndex);
        meta.Write(static_cast<uint8_t>(0));
    }

    meta.Write(static_cast<int32_t>(m_ScriptTypes.size()));
    for (const SerializedScriptType& script : m_ScriptTypes)
    {
        meta.Write(script.fileIndex);
        meta.Align4();
        meta.Write(script.localID);
    }

    meta.Write(static_cast<int32_t>(externals.size()));
    for (const FileIdentifier& external : externals)
    {
        meta.WriteString("");
        for (uint32_t word : external.guid)
        {
            meta.Write(word);
        }
        meta.Write(external.type);
        meta.WriteString(external.pathName.c_str());
    }
    meta.WriteString("");

    const std::vector<uint8_t>& metadata = meta.Bytes();
    // Rounds up to 8, for example 1003 to 1008, which makes each object's absolute offset a
    // multiple of 8 too. The stored metadata size excludes this gap.
    const size_t dataOffset =
        (SerializedFileFormat::kHeaderSize + metadata.size() + kObjectAlignment - 1) & ~(kObjectAlignment - 1);
    const size_t fileSize = dataOffset + data.size();
    // The data alone passed its own limit, but header and metadata can still push the total over
    // it.
    if (fileSize > static_cast<size_t>(INT32_MAX))
    {
        ReportSerializeMessage("Serialized file writer: the file does not fit 32-bit offsets.", kReportError);
        return false;
    }

    // The zero fill supplies the gap before the data and any header bytes not set below.
    std::vector<uint8_t> bytes(fileSize, 0);
    WriteBigEndian(bytes.data(), static_cast<uint32_t>(metadata.size()));
    WriteBigEndian(bytes.data() + 4, static_cast<uint32_t>(fileSize));
    WriteBigEndian(bytes.data() + 8, kWrittenVersion);
    WriteBigEndian(bytes.data() + 12, static_cast<uint32_t>(dataOffset));
    bytes[16] = m_BigEndian ? 1 : 0;
    std::copy(metadata.begin(), metadata.end(), bytes.begin() + SerializedFileFormat::kHeaderSize);
    std::copy(data.begin(), data.end(), bytes.begin() + dataOffset);
    // The caller's vector is touched only here, after every check has passed.
    out = std::move(bytes);
    return true;
}

bool SerializedFileWriter::WriteToFile(const char* path) const
{
    std::vector<uint8_t> bytes;
    if (!WriteToMemory(bytes))
    {
        return false;
    }
    // Staying in the target's directory lets the rename work without crossing file systems.
    std::string temporary = std::string(path) + ".tmp";
    if (!WriteBytesToFile(bytes.data(), bytes.size(), temporary.c_str()))
    {
        ReportSerializeMessageF(kReportError, "Serialized file writer: could not write \"%s\".", temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path) != 0)
    {
        std::remove(temporary.c_str());
        ReportSerializeMessageF(kReportError, "Serialized file writer: could not move the file to \"%s\".", path);
        return false;
    }
    return true;
}
