/*
 * Parses a serialized file's metadata block strictly front to back into its tables, with the
 * format version deciding which sections and fields exist. All reads go through one cursor that
 * remembers its first failure, so a reader may fetch several fields and check once. Counts are
 * compared with the bytes left before storage is sized by them. Indices from one table into
 * another are checked last, when both tables are known. On failure the output holds a reason and
 * possibly half-filled tables, which must not be used.
 */
#include "Runtime/Serialize/SerializedFileMetadata.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeReport.h"

#include <cstring>

namespace
{
const char* const kHeaderInvalid = "Fatal error while reading file. Header is invalid!";

// A bounded cursor over the metadata block. Once a read would pass the end it fails and every later
// read fails too, so one check at the end of a section is enough.
class MetadataCursor
{
public:
    // The cursor keeps a pointer to the caller's bytes and does not copy them. m_Position stays at
    // or below m_Size, which is why the checks subtract: adding a huge size to the position could
    // wrap and pass.
    MetadataCursor(const uint8_t* bytes, size_t size, bool swapped)
        : m_Bytes(bytes)
        , m_Size(size)
        , m_Swapped(swapped)
    {
    }

    bool Ok() const { return m_Ok; }

    // The section being read, named in the reason of a refusal that gives no reason of its own.
    void EnterSection(const char* section) { m_Section = section; }

    // Records why the block is refused (the first reason wins); `reported` when the text already
    // went out to the engine's reporting.
    void Refuse(EngineString problem, bool reported)
    {
        if (m_Problem.empty())
        {
            m_Problem = std::move(problem);
            m_Reported = reported;
        }
    }

    // Reports the text, as the loader shows it, and records it as the reason.
    void RefuseAndReport(EngineString problem)
    {
        // The report has to come first, because the move below may leave the text empty.
        ReportSerializeMessage(problem.c_str(), kReportError);
        Refuse(std::move(problem), true);
    }

    void TakeProblem(SerializedFileMetadata& out)
    {
        // Without a recorded reason, the cursor's state picks the wording. A type count of -1 was
        // read well and gives "its type table is invalid"; a block that stops before the count
        // gives "the metadata block ends inside its type table".
        if (m_Problem.empty())
        {
            m_Problem = m_Ok ? FormatString("its %s is invalid", m_Section)
                             : FormatString("the metadata block ends inside its %s", m_Section);
        }
        out.problem = std::move(m_Problem);
        out.problemReported = m_Reported;
    }

    // Zero after a failure, so count checks based on it refuse any count above zero.
    size_t Remaining() const { return m_Ok ? m_Size - m_Position : 0; }

    template <class T>
    bool Read(T& value)
    {
        if (!m_Ok || sizeof(T) > m_Size - m_Position)
        {
            m_Ok = false;
            // A failed read still sets the value to zero, so a caller that checks later does not
            // work with leftover contents.
            value = T{};
            return false;
        }
        std::memcpy(&value, m_Bytes + m_Position, sizeof(T));
        m_Position += sizeof(T);
        if (m_Swapped)
        {
            value = SwapSerializedBytes(value);
        }
        return true;
    }

    // Copies bytes as they are, without swapping. It suits text, but a multi-byte number read this
    // way would keep the file's order.
    bool ReadRaw(void* destination, size_t size)
    {
        if (!m_Ok || size > m_Size - m_Position)
        {
            m_Ok = false;
            return false;
        }
        // An empty buffer may have no storage at all.
        if (size != 0)
        {
            std::memcpy(destination, m_Bytes + m_Position, size);
        }
        m_Position += size;
        return true;
    }

    bool Skip(size_t size)
    {
        if (!m_Ok || size > m_Size - m_Position)
        {
            m_Ok = false;
            return false;
        }
        m_Position += size;
        return true;
    }

    // A NUL-terminated text; a text that runs to the end of the block without its NUL is refused.
    bool ReadString(EngineString& text)
    {
        // No byte left (also an empty block, which may have no storage): not even the NUL fits.
        if (!m_Ok || m_Position == m_Size)
        {
            m_Ok = false;
            return false;
        }
        const void* nul = std::memchr(m_Bytes + m_Position, 0, m_Size - m_Position);
        if (nul == nullptr)
        {
            m_Ok = false;
            return false;
        }
        // The length excludes the NUL, but the position moves past it, so the next read starts at
        // the following field. An empty text takes one byte.
        size_t length = static_cast<const uint8_t*>(nul) - (m_Bytes + m_Position);
        text.assign(reinterpret_cast<const char*>(m_Bytes + m_Position), length);
        m_Position += length + 1;
        return true;
    }

    // Alignment counts from the first byte of the block.
    bool Align4() { return Skip(((m_Position + 3) & ~size_t(3)) - m_Position); }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Swapped;
    bool m_Ok = true;
    const char* m_Section = "header";
    EngineString m_Problem;
    bool m_Reported = false;
};

// The compact form: two counts, then all nodes, then one block with the names. A tree without
// nodes is refused, since a root is needed.
bool ReadBlobTree(MetadataCursor& in, TypeTree& tree)
{
    uint32_t nodeCount = 0;
    uint32_t stringSize = 0;
    if (!in.Read(nodeCount) || !in.Read(stringSize))
    {
        return false;
    }
    // Divide rather than multiply so that a huge count cannot overflow.
    if (nodeCount == 0 || nodeCount > in.Remaining() / sizeof(TypeTreeNode) ||
        stringSize > in.Remaining() - uint64_t(nodeCount) * sizeof(TypeTreeNode))
    {
        return false;
    }
    dynamic_array<TypeTreeNode>& nodes = tree.GetNodes();
    nodes.resize_uninitialized(nodeCount);
    // Nodes are read field by field and not as one block, because each field has to be swapped by
    // its own width.
    for (TypeTreeNode& node : nodes)
    {
        in.Read(node.version);
        in.Read(node.level);
        in.Read(node.isArray);
        in.Read(node.typeName);
        in.Read(node.fieldName);
        in.Read(node.byteSize);
        in.Read(node.index);
        in.Read(node.metaFlags);
    }
    dynamic_array<char>& strings = tree.GetStrings();
    strings.resize_uninitialized(stringSize);
    // This also reports a failure in the node loop above: once the cursor has failed, ReadRaw
    // returns false even for zero bytes.
    return in.ReadRaw(strings.data(), stringSize);
}

// The node-by-node form. The depth counter belongs to this parse, so concurrent parses never
// share it.
class NodeTreeReader
{
public:
    NodeTreeReader(MetadataCursor& in, uint32_t version, TypeTree& tree)
        : m_In(in)
        , m_Version(version)
        , m_Tree(tree)
    {
    }

    bool ReadRoot()
    {
        // Reset has to leave node 0 in place for the root, since ReadNode fills the node it is
        // given and adds only children.
        m_Tree.Reset();
        return ReadNode(0, 0);
    }

private:
    // Reads one node and then its children, depth first, which is the order they are stored in.
    // The fields are fetched without checks; the single Ok test after the child count covers them
    // before any is used.
    bool ReadNode(uint32_t nodeIndex, int depth)
    {
        EngineString typeName;
        EngineString fieldName;
        int32_t byteSize = 0;
        int32_t index = -1;
        int32_t isArray = 0;
        int32_t version = 0;
        int32_t metaFlags = 0;
        int32_t childCount = 0;
        m_In.ReadString(typeName);
        m_In.ReadString(fieldName);
        m_In.Read(byteSize);
        if (m_Version == 2)
        {
            // Version 2 stores four more bytes at this point. They are not kept, but leaving them
            // unread would shift every later field.
            m_In.Skip(4);
        }
        if (m_Version == 3)
        {
            // Version 3 stores neither index nor metaFlags, so they keep their starting values of
            // -1 and 0.
            m_In.Read(isArray);
            m_In.Read(version);
        }
        else
        {
            m_In.Read(index);
            m_In.Read(isArray);
            m_In.Read(version);
            m_In.Read(metaFlags);
        }
        m_In.Read(childCount);
        if (!m_In.Ok())
        {
            return false;
        }
        // The depth limit bounds the recursion and with it the stack. The child count needs no
        // comparison with the bytes left: each child has to read its own fields, so a count that
        // is too large fails at the block's end.
        if (childCount < 0 || childCount > SerializedFileFormat::kMaxTreeChildren ||
            depth >= SerializedFileFormat::kMaxTreeDepth)
        {
            ReportSerializeMessage(kHeaderInvalid, kReportError);
            m_In.Refuse(
                FormatString("%s (a type tree node has %d children at depth %d)", kHeaderInvalid, childCount, depth),
                true);
            return false;
        }
        const char* type = typeName.c_str();
        // These two spellings are replaced so that later comparisons by type name meet a single
        // one.
        if (typeName == "SInt32")
        {
            type = "int";
        }
        else if (typeName == "UInt32")
        {
            type = "unsigned int";
        }
        TypeNodeCursor cursor(&m_Tree, nodeIndex);
        m_Tree.SetTypeName(cursor, type);
        m_Tree.SetFieldName(cursor, fieldName.c_str());
        // This reference is used only before the children are added, because AddChild grows the
        // node array and may move it. The cursor holds an index and stays usable throughout the
        // loop.
        TypeTreeNode& node = m_Tree.GetNode(nodeIndex);
        node.byteSize = byteSize;
        node.index = index;
        node.isArray = static_cast<uint8_t>(isArray);
        node.version = static_cast<int16_t>(version);
        node.metaFlags = static_cast<uint32_t>(metaFlags);
        for (int32_t i = 0; i < childCount; ++i)
        {
            TypeNodeCursor child = m_Tree.AddChild(cursor);
            if (!ReadNode(child.GetIndex(), depth + 1))
            {
                return false;
            }
        }
        return true;
    }

    MetadataCursor& m_In;
    uint32_t m_Version;
    TypeTree& m_Tree;
};

bool ReadTypeTree(MetadataCursor& in, uint32_t version, TypeTree& tree)
{
    // Version 11 lies between the two conditions, so it uses the node-by-node form like the
    // versions below 10.
    bool blob = version == 10 || version >= 12;
    bool ok = blob ? ReadBlobTree(in, tree) : NodeTreeReader(in, version, tree).ReadRoot();
    if (!ok)
    {
        return false;
    }
    // Both forms end in the same check, so the rest of the program sees only trees that passed it,
    // however they were stored.
    EngineString problem;
    if (!CheckTypeTree(tree, &problem))
    {
        in.RefuseAndReport(FormatString("%s (%s)", kHeaderInvalid, problem.c_str()));
        return false;
    }
    return true;
}

bool ReadTypes(MetadataCursor& in, uint32_t version, SerializedFileMetadata& out)
{
    // From version 13 a stored byte says whether trees follow. Before that there is no such byte,
    // and having at least one type means that trees are present.
    if (version >= 13)
    {
        uint8_t enable = 0;
        in.Read(enable);
        out.hasTypeTrees = enable != 0;
    }
    int32_t typeCount = 0;
    if (!in.Read(typeCount) || typeCount < 0)
    {
        return false;
    }
    if (version < 13)
    {
        out.hasTypeTrees = typeCount > 0;
    }
    // Every entry takes at least its 4-byte id.
    if (static_cast<uint64_t>(typeCount) > in.Remaining() / 4)
    {
        return false;
    }
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int32_t typeID = 0;
        if (!in.Read(typeID))
        {
            return false;
        }
        SerializedFile::Type type;
        if (version >= 13)
        {
            // Only negative ids carry scriptID, and it comes before the type hash. Reading it for
            // other ids would take the hash for it and shift the rest of the table.
            if (typeID < 0)
            {
                for (uint32_t& word : type.scriptID)
                {
                    in.Read(word);
                }
            }
            for (uint32_t& word : type.oldTypeHash)
            {
                in.Read(word);
            }
        }
        if (out.hasTypeTrees)
        {
            type.tree = std::make_unique<TypeTree>();
            if (!ReadTypeTree(in, version, *type.tree))
            {
                return false;
            }
        }
        if (!in.Ok())
        {
            return false;
        }
        // A repeated id overwrites the earlier entry.
        out.types[typeID] = std::move(type);
    }
    return true;
}

// Fills the object table. dataBound is measured from the same origin as dataOffset, as the two are
// compared after byteStart is added.
bool ReadObjects(MetadataCursor& in, uint32_t version, uint32_t dataOffset, uint64_t dataBound,
                 SerializedFileMetadata& out)
{
    int32_t objectCount = 0;
    // The count is limited before reserve uses it: with 160 bytes left, 10 objects pass and 11 are
    // refused.
    if (!in.Read(objectCount) || objectCount < 0 || static_cast<uint64_t>(objectCount) > in.Remaining() / 16)
    {
        return false;
    }
    out.objects.reserve(objectCount);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        SerializedFile::ObjectInfo info;
        if (version >= 14)
        {
            // The wide id is preceded by padding to a multiple of four, since entries need not end
            // on one. Older versions store a 4-byte id, which is widened with its sign.
            in.Align4();
            in.Read(info.localID);
        }
        else
        {
            int32_t id = 0;
            in.Read(id);
            info.localID = id;
        }
        int32_t byteStart = 0;
        in.Read(byteStart);
        in.Read(info.byteSize);
        in.Read(info.typeID);
        in.Read(info.classID);
        if (version <= 10)
        {
            // Up to version 10 these two bytes are stepped over and the object gets -1, meaning no
            // script type. Such versions have no script-type table, so no index could be resolved.
            in.Skip(2);
            info.scriptTypeIndex = -1;
        }
        else
        {
            in.Read(info.scriptTypeIndex);
        }
        if (version >= 15)
        {
            in.Read(info.flags);
        }
        if (!in.Ok())
        {
            return false;
        }
        // Stored starts count from the data area. With dataOffset 4096, a byteStart of 100 becomes
        // 4196. The sum is done in 64 bits, so it cannot overflow before it is checked.
        int64_t start = int64_t(byteStart) + dataOffset;
        // The order matters: start and size are shown to be non-negative before they take part in
        // the unsigned sum, where a negative value would turn huge. INT32_MAX is the limit because
        // the result is stored in 32 bits.
        if (start < 0 || start > INT32_MAX || info.byteSize < 0 || uint64_t(start) + info.byteSize > dataBound)
        {
            in.RefuseAndReport(FormatString("Serialized file object %lld lies outside the file (start %lld, size %d).",
                                            static_cast<long long>(info.localID), static_cast<long long>(start),
                                            info.byteSize));
            return false;
        }
        // Only the lower bound of the script index can be checked here; the script-type table
        // comes later in the block, so ParseSections checks the upper one.
        if (info.classID < 0 || info.scriptTypeIndex < -1)
        {
            in.RefuseAndReport(FormatString("Serialized file object %lld has an invalid class id %d.",
                                            static_cast<long long>(info.localID), info.classID));
            return false;
        }
        // Lookups are binary searches, so the table must be strictly ascending.
        if (!out.objects.empty() && info.localID <= out.objects.back().localID)
        {
            in.RefuseAndReport(FormatString("Serialized file objects are not in ascending order at %lld.",
                                            static_cast<long long>(info.localID)));
            return false;
        }
        // From here on byteStart counts from the start of the serialized file, and dataOffset must
        // not be added again.
        info.byteStart = static_cast<int32_t>(start);
        out.objects.push_back(info);
    }
    return true;
}

bool ReadScriptTypes(MetadataCursor& in, uint32_t version, SerializedFileMetadata& out)
{
    int32_t count = 0;
    // An entry has a 4-byte file index and an id of at least 4 bytes. With 24 bytes left, 3
    // entries pass and 4 are refused.
    if (!in.Read(count) || count < 0 || static_cast<uint64_t>(count) > in.Remaining() / 8)
    {
        return false;
    }
    out.scriptTypes.reserve(count);
    for (int32_t i = 0; i < count; ++i)
    {
        SerializedScriptType script;
        in.Read(script.fileIndex);
        if (version >= 14)
        {
            // The same layout rule as for object ids: padding and a wide id from version 14, a
            // 4-byte signed id before.
            in.Align4();
            in.Read(script.localID);
        }
        else
        {
            int32_t id = 0;
            in.Read(id);
            script.localID = id;
        }
        if (!in.Ok())
        {
            return false;
        }
        out.scriptTypes.push_back(script);
    }
    return true;
}

// Entries grow with the version: below 5 just the path, from 5 the guid and type before it, from 6
// one more text in front of those. Fields that a version lacks keep the defaults of
// FileIdentifier.
bool ReadExternals(MetadataCursor& in, uint32_t version, SerializedFileMetadata& out)
{
    int32_t count = 0;
    // Every entry takes at least its path's NUL.
    if (!in.Read(count) || count < 0 || static_cast<uint64_t>(count) > in.Remaining())
    {
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        FileIdentifier identifier;
        if (version >= 6)
        {
            // The text is read only to move the cursor past it, as its length is not stored
            // anywhere else.
            EngineString dropped;
            in.ReadString(dropped);
        }
        if (version >= 5)
        {
            for (uint32_t& word : identifier.guid)
            {
                in.Read(word);
            }
            in.Read(identifier.type);
        }
        in.ReadString(identifier.pathName);
        if (!in.Ok())
        {
            return false;
        }
        out.externals.push_back(std::move(identifier));
    }
    return true;
}
} // namespace

namespace
{
// Runs the sections in their stored order. No section records where it starts, so each must
// consume exactly its own bytes. EnterSection is called before a section's reads so that a refusal
// names the right one.
bool ParseSections(MetadataCursor& in, uint32_t version, uint32_t dataOffset, uint64_t dataBound,
                   SerializedFileMetadata& out)
{
    in.EnterSection("engine version text");
    if (version >= 7 && !in.ReadString(out.engineVersion))
    {
        return false;
    }
    if (version >= 8)
    {
        in.EnterSection("build target");
        if (!in.Read(out.buildTarget))
        {
            return false;
        }
        // Checked before any table is read, so a file for another platform is refused with this
        // message and not with a confusing one about its contents. Versions below 8 store no
        // target and skip the check.
        if (out.buildTarget != SerializedFileFormat::kBuildTarget)
        {
            // clang-format off
            in.RefuseAndReport(FormatString("The file can not be loaded because it was created for another build target that is not compatible with this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's Build target is: %d\n", out.buildTarget));
            // clang-format on
            return false;
        }
    }
    in.EnterSection("type table");
    if (!ReadTypes(in, version, out))
    {
        return false;
    }
    // Versions 7 to 13 have four bytes between the type and object tables. They are not used, but
    // have to be passed for the object count to be read from the right place.
    if (version >= 7 && version <= 13 && !in.Skip(4))
    {
        return false;
    }
    in.EnterSection("object table");
    if (!ReadObjects(in, version, dataOffset, dataBound, out))
    {
        return false;
    }
    in.EnterSection("script-type table");
    if (version >= 11 && !ReadScriptTypes(in, version, out))
    {
        return false;
    }
    in.EnterSection("external-reference table");
    if (!ReadExternals(in, version, out))
    {
        return false;
    }
    // The trailing text must be present with its NUL, while its contents are dropped. A block cut
    // off just before it is therefore still refused.
    if (version >= 5)
    {
        in.EnterSection("trailing text");
        EngineString trailing;
        if (!in.ReadString(trailing))
        {
            return false;
        }
    }
    // Indices into the tables read above.
    for (const SerializedScriptType& script : out.scriptTypes)
    {
        // Index 0 means this file and 1 to n the externals, so a value equal to the table's size
        // is valid: with two externals, 0, 1 and 2 pass and 3 is refused.
        if (script.fileIndex < 0 || static_cast<size_t>(script.fileIndex) > out.externals.size())
        {
            in.RefuseAndReport(FormatString("Serialized file script type names external file %d of %zu.",
                                            script.fileIndex, out.externals.size()));
            return false;
        }
    }
    for (const SerializedFile::ObjectInfo& info : out.objects)
    {
        // This index counts from 0, so here a value equal to the size is refused: with two script
        // types, 0 and 1 pass. Skipping -1 first matters, since the cast would turn it into a huge
        // number.
        if (info.scriptTypeIndex >= 0 && static_cast<size_t>(info.scriptTypeIndex) >= out.scriptTypes.size())
        {
            in.RefuseAndReport(FormatString("Serialized file object %lld names script type %d of %zu.",
                                            static_cast<long long>(info.localID), info.scriptTypeIndex,
                                            out.scriptTypes.size()));
            return false;
        }
    }
    return true;
}
} // namespace

// Expects a fresh `out`: the tables are appended to, and the ascending-order check compares the
// first new object with whatever is already at the end of the list.
bool ParseSerializedFileMetadata(const uint8_t* bytes, size_t size, uint32_t version, bool swapped, uint32_t dataOffset,
                                 uint64_t dataBound, SerializedFileMetadata& out)
{
    MetadataCursor in(bytes, size, swapped);
    if (!ParseSections(in, version, dataOffset, dataBound, out))
    {
        // The reason is moved out of the cursor on failure only; after a success the problem
        // fields of `out` are left as they were.
        in.TakeProblem(out);
        return false;
    }
    return true;
}
