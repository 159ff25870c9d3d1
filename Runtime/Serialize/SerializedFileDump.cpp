/*
 * Renders an opened serialized file as indented text, appended to one string in the order header,
 * types, objects, script types, externals. When object data is asked for, each object's bytes are
 * fetched and FieldPrinter recurses through the type tree while one position moves through those
 * bytes. Parts that are not printed are still walked, since the position of what follows depends
 * on them. A failed read ends that object's walk, and the dump goes on with the next object.
 */
#include "Runtime/Serialize/SerializedFileDump.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Arrays print at most this many elements; the rest are stepped over.
constexpr uint32_t kPrintedElements = 16;

// GCC accepts this attribute on a declaration but not on a definition, hence the separate
// prototype. It makes the compiler check arguments from the third on against the format, which is
// the second.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Append(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString text = FormatStringVA(format, args);
    va_end(args);
    out.append(text.c_str(), text.size());
}

// The registry's name when classes are registered; the engine's class table otherwise (the
// dumper runs without registering classes).
const char* ClassName(int32_t classID)
{
    // The registry's answer is dereferenced at once, so a missing name has to arrive as an empty
    // string; the class table's answer is a pointer that may be null.
    const char* name = ClassIDToName(classID);
    if (*name != '\0')
    {
        return name;
    }
    const EngineClassInfo* info = FindEngineClassInfo(classID);
    return info != nullptr ? info->name : "unknown class";
}

// Stored names are outside text: printed with control characters escaped.
std::string Printable(const char* text, size_t limit = 200)
{
    // The limit counts input characters, not output: a tab becomes the four characters \x09, so
    // 200 characters can grow to 800. Longer text is cut without a mark. Bytes from 0x80 up pass
    // unchanged, which keeps UTF-8 names readable.
    std::string result;
    for (size_t i = 0; text[i] != 0 && i < limit; ++i)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\')
        {
            // An escape takes five bytes with its NUL, since c is at most 0xFF and so gives two
            // hex digits.
            char escaped[8];
            snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            result += escaped;
        }
        else
        {
            result += static_cast<char>(c);
        }
    }
    return result;
}

// Walks one object's bytes through its stored tree.
class FieldPrinter
{
public:
    // The bytes, the file and the output string are held by reference, so they must outlive the
    // printer.
    FieldPrinter(const std::vector<uint8_t>& bytes, uint64_t absoluteStart, const SerializedFile& file,
                 std::string& out)
        : m_Bytes(bytes)
        , m_AbsoluteStart(absoluteStart)
        , m_Swapped(file.IsSwapped())
        , m_File(file)
        , m_Out(out)
    {
    }

    // False once the data ran out; the text says so.
    bool Print(TypeNodeCursor node, int indent, bool print)
    {
        const TypeTreeNode& n = node.GetNode();
        // With print off nothing is written for a healthy field, but the walk below still runs so
        // that m_Position ends up where the next field starts.
        if (print)
        {
            Append(m_Out, "%*s%s %s", indent * 2, "", Printable(node.TypeName()).c_str(),
                   Printable(node.FieldName()).c_str());
        }
        bool ok = true;
        if (n.isArray != 0)
        {
            ok = PrintArray(node, indent, print);
        }
        else if (!node.FirstChild().IsEnd())
        {
            // The string test comes before the general branch; otherwise a string would be printed
            // as an array with one numbered line per character.
            if (std::strcmp(node.TypeName(), "string") == 0 && node.FirstChild().GetNode().isArray != 0)
            {
                ok = PrintString(print);
            }
            else if (IsReference(node))
            {
                ok = PrintReference(node, print);
            }
            else
            {
                // A node with children ends its own line here; leaves, strings, references and
                // arrays finish the line in their own methods.
                if (print)
                {
                    m_Out += "\n";
                }
                for (TypeNodeCursor child = node.FirstChild(); child && ok; child = child.NextSibling())
                {
                    ok = Print(child, indent + 1, print);
                }
            }
        }
        else
        {
            ok = PrintValue(node, print);
        }
        if (ok && (n.metaFlags & kAlignBytesFlag) != 0)
        {
            // Alignment is worked out on the absolute file position. For an object starting at
            // 4098, position 1 is absolute 4099 and rounds to 4100, giving position 2; rounding
            // the relative position would give 4. The result may pass the end of the bytes when
            // the padding is absent, which later reads must allow for.
            uint64_t absolute = m_AbsoluteStart + m_Position;
            m_Position += ((absolute + 3) & ~uint64_t(3)) - absolute;
        }
        return ok;
    }

private:
    // Copies the next bytes without changing their order. The first test is needed because
    // alignment can move m_Position past the end, and the subtraction in the second would then
    // wrap to a huge value. The message is written even with printing off, so data that ends
    // inside a skipped element still shows.
    bool Take(void* destination, size_t size)
    {
        if (m_Position > m_Bytes.size() || size > m_Bytes.size() - m_Position)
        {
            m_Out += " <data ends>\n";
            return false;
        }
        std::memcpy(destination, m_Bytes.data() + m_Position, size);
        m_Position += size;
        return true;
    }

    // Take plus the byte swap, for values wider than one byte. The swap acts on the whole value,
    // so T must have exactly the stored width.
    template <class T>
    bool TakeValue(T& value)
    {
        if (!Take(&value, sizeof(T)))
        {
            return false;
        }
        if (m_Swapped)
        {
            value = SwapSerializedBytes(value);
        }
        return true;
    }

    bool PrintString(bool print)
    {
        int32_t length = 0;
        if (!TakeValue(length))
        {
            return false;
        }
        // The subtraction cannot wrap here, because the successful read of the length leaves
        // m_Position at or before the end.
        if (length < 0 || static_cast<uint64_t>(length) > m_Bytes.size() - m_Position)
        {
            m_Out += " <bad string length>\n";
            return false;
        }
        // The full length is copied and stepped over, but printing stops at the first NUL inside
        // the text or after 400 characters.
        std::string text(reinterpret_cast<const char*>(m_Bytes.data() + m_Position), static_cast<size_t>(length));
        m_Position += static_cast<uint64_t>(length);
        // The string's own align flag sits on its Array node.
        uint64_t absolute = m_AbsoluteStart + m_Position;
        m_Position += ((absolute + 3) & ~uint64_t(3)) - absolute;
        if (print)
        {
            Append(m_Out, " = \"%s\"\n", Printable(text.c_str(), 400).c_str());
        }
        return true;
    }

    // "PPtr<...>" with (int m_FileID, m_PathID of 4 or 8 bytes): printed on one line.
    static bool IsReference(TypeNodeCursor node)
    {
        // Only the first five characters are compared, so any type may follow the bracket. The
        // caller has already made sure that the node has a first child; the second is tested
        // before it is used. A node with a third child, or with other names or widths, falls back
        // to the ordinary field-by-field print.
        if (std::strncmp(node.TypeName(), "PPtr<", 5) != 0)
        {
            return false;
        }
        TypeNodeCursor fileID = node.FirstChild();
        TypeNodeCursor pathID = fileID.NextSibling();
        return pathID && pathID.NextSibling().IsEnd() && std::strcmp(fileID.FieldName(), "m_FileID") == 0 &&
               fileID.GetNode().byteSize == 4 && fileID.FirstChild().IsEnd() &&
               std::strcmp(pathID.FieldName(), "m_PathID") == 0 &&
               (pathID.GetNode().byteSize == 4 || pathID.GetNode().byteSize == 8) && pathID.FirstChild().IsEnd();
    }

    // The file id names this file (0) or the n-th external reference, whose path is shown.
    bool PrintReference(TypeNodeCursor node, bool print)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        TypeNodeCursor pathNode = node.FirstChild().NextSibling();
        if (!TakeValue(fileID))
        {
            return false;
        }
        if (pathNode.GetNode().byteSize == 8)
        {
            if (!TakeValue(pathID))
            {
                return false;
            }
        }
        else
        {
            // The narrow id is read as signed and widened, so stored bytes FF FF FF FF give -1 and
            // not 4294967295.
            int32_t narrow = 0;
            if (!TakeValue(narrow))
            {
                return false;
            }
            pathID = narrow;
        }
        // This return has to come after both reads: a silent walk must consume the same bytes as a
        // printed one.
        if (!print)
        {
            return true;
        }
        Append(m_Out, " = file %d, path %" PRId64, fileID, pathID);
        // External references are numbered from 1 while the table is indexed from 0: id 1 shows
        // GetExternal(0). With two externals, ids 3 and -1 both get the "no such external file"
        // text.
        if (fileID > 0 && static_cast<size_t>(fileID) <= m_File.GetExternalCount())
        {
            Append(m_Out, " (\"%s\")", Printable(m_File.GetExternal(fileID - 1).pathName.c_str()).c_str());
        }
        else if (fileID != 0)
        {
            m_Out += " (no such external file)";
        }
        m_Out += "\n";
        return true;
    }

    bool PrintArray(TypeNodeCursor node, int indent, bool print)
    {
        // An array node has the element count as its first child and the element type as its
        // second; the second child is walked again for each element.
        TypeNodeCursor sizeNode = node.FirstChild();
        TypeNodeCursor dataNode = sizeNode ? sizeNode.NextSibling() : TypeNodeCursor();
        int32_t count = 0;
        if (!dataNode || !TakeValue(count))
        {
            return false;
        }
        // Every element takes at least one byte unless its type is empty; refuse counts that
        // cannot fit so that a corrupt count cannot make the walk long.
        if (count < 0 || static_cast<uint64_t>(count) > m_Bytes.size() - m_Position + 1024)
        {
            Append(m_Out, " <bad element count %d>\n", count);
            return false;
        }
        if (print)
        {
            Append(m_Out, " [%d]\n", count);
        }
        for (int32_t i = 0; i < count; ++i)
        {
            // For 20 elements, indices 0 to 15 are printed, index 16 writes the "..." line once,
            // and 16 to 19 are walked silently. They cannot be skipped by arithmetic, since
            // elements may hold strings or arrays of differing length.
            bool printElement = print && static_cast<uint32_t>(i) < kPrintedElements;
            if (print && static_cast<uint32_t>(i) == kPrintedElements)
            {
                Append(m_Out, "%*s...\n", (indent + 1) * 2, "");
            }
            if (!Print(dataNode, indent + 1, printElement))
            {
                return false;
            }
        }
        return true;
    }

    // The stored width decides how many bytes are taken, and the type name only picks the text
    // form. A name not recognised for its width prints as an unsigned number, so a wrong or
    // unfamiliar name cannot shift the fields after it. A size of zero or below takes no bytes and
    // prints an empty value.
    bool PrintValue(TypeNodeCursor node, bool print)
    {
        const char* type = node.TypeName();
        int32_t size = node.GetNode().byteSize;
        char text[64] = "";
        auto is = [&](const char* name)
        {
            return std::strcmp(type, name) == 0;
        };
        if (size == 1)
        {
            // A single byte has no byte order, so Take is used directly.
            uint8_t v = 0;
            if (!Take(&v, 1))
            {
                return false;
            }
            if (is("SInt8"))
            {
                snprintf(text, sizeof(text), "%d", static_cast<int8_t>(v));
            }
            else if (is("bool"))
            {
                snprintf(text, sizeof(text), "%s", v != 0 ? "true" : "false");
            }
            else
            {
                snprintf(text, sizeof(text), "%u", v);
            }
        }
        else if (size == 2)
        {
            uint16_t v = 0;
            if (!TakeValue(v))
            {
                return false;
            }
            // Both forms pass an int: bytes FF FF print as -1 for SInt16 and as 65535 for other
            // names.
            snprintf(text, sizeof(text), is("SInt16") ? "%d" : "%u",
                     is("SInt16") ? static_cast<int>(static_cast<int16_t>(v)) : static_cast<int>(v));
        }
        else if (size == 4)
        {
            uint32_t v = 0;
            if (!TakeValue(v))
            {
                return false;
            }
            if (is("float"))
            {
                // The bytes were swapped as an integer, and memcpy now reinterprets the bits
                // without converting the value. Nine significant digits are enough to tell any two
                // floats apart, so 0.1f shows as 0.100000001; a double needs seventeen.
                float f;
                std::memcpy(&f, &v, 4);
                snprintf(text, sizeof(text), "%.9g", static_cast<double>(f));
            }
            else if (is("int") || is("SInt32"))
            {
                snprintf(text, sizeof(text), "%d", static_cast<int32_t>(v));
            }
            else
            {
                snprintf(text, sizeof(text), "%u", v);
            }
        }
        else if (size == 8)
        {
            uint64_t v = 0;
            if (!TakeValue(v))
            {
                return false;
            }
            if (is("double"))
            {
                double d;
                std::memcpy(&d, &v, 8);
                snprintf(text, sizeof(text), "%.17g", d);
            }
            else if (is("SInt64"))
            {
                snprintf(text, sizeof(text), "%" PRId64, static_cast<int64_t>(v));
            }
            else
            {
                snprintf(text, sizeof(text), "%" PRIu64, v);
            }
        }
        else if (size > 0)
        {
            // The position is capped at the size before subtracting, because alignment may have
            // moved it past the end. Values of other widths are stepped over and shown as a byte
            // count, so their byte order does not matter.
            if (static_cast<uint64_t>(size) > m_Bytes.size() - std::min<uint64_t>(m_Position, m_Bytes.size()))
            {
                m_Out += " <data ends>\n";
                return false;
            }
            m_Position += static_cast<uint64_t>(size);
            snprintf(text, sizeof(text), "<%d bytes>", size);
        }
        if (print)
        {
            Append(m_Out, " = %s\n", text);
        }
        return true;
    }

    const std::vector<uint8_t>& m_Bytes;
    uint64_t m_AbsoluteStart;
    bool m_Swapped;
    const SerializedFile& m_File;
    std::string& m_Out;
    // Counts from the object's first byte; adding m_AbsoluteStart gives the place in the file.
    uint64_t m_Position = 0;
};

void DumpTree(const TypeTree& tree, std::string& out)
{
    // The nodes lie in one flat array with parents before their children, so a plain loop with the
    // level as indentation shows the nesting.
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeNodeCursor node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        Append(out, "    %*s%s %s size %d index %d version %d flags 0x%x%s\n", n.level * 2, "",
               Printable(node.TypeName()).c_str(), Printable(node.FieldName()).c_str(), n.byteSize, n.index, n.version,
               n.metaFlags, n.isArray != 0 ? " array" : "");
    }
}

void DumpHex(const std::vector<uint8_t>& bytes, std::string& out)
{
    // Prints at most 16 rows of 16 bytes. The closing line gives the total size and not the
    // remainder: 300 bytes end with row 00f0 and then "... 300 bytes".
    for (size_t i = 0; i < bytes.size() && i < 256; i += 16)
    {
        Append(out, "    %04zx:", i);
        for (size_t j = i; j < i + 16 && j < bytes.size(); ++j)
        {
            Append(out, " %02x", bytes[j]);
        }
        out += "\n";
    }
    if (bytes.size() > 256)
    {
        Append(out, "    ... %zu bytes\n", bytes.size());
    }
}
} // namespace

void DumpSerializedFile(const SerializedFile& file, std::string& out, bool withObjectData)
{
    const SerializedFile::Header& header = file.GetHeader();
    Append(out, "header: version %u, file size %u, metadata size %u, data offset %u, %s\n", header.version,
           header.fileSize, header.metadataSize, header.dataOffset,
           header.endianness != 0 ? "big-endian" : "little-endian");
    Append(out, "engine version \"%s\", build target %d, type trees %s\n",
           Printable(file.GetEngineVersion().c_str()).c_str(), file.GetBuildTarget(),
           file.HasTypeTrees() ? "yes" : "no");

    Append(out, "types: %zu\n", file.GetTypes().size());
    for (const auto& [typeID, type] : file.GetTypes())
    {
        // Negative type ids stand for script types and have no class name to look up, so they are
        // kept away from ClassName.
        Append(out, "  type %d (%s)\n", typeID, typeID >= 0 ? ClassName(typeID) : "script");
        if (type.tree != nullptr)
        {
            DumpTree(*type.tree, out);
        }
    }

    Append(out, "objects: %zu\n", file.GetObjects().size());
    for (const SerializedFile::ObjectInfo& info : file.GetObjects())
    {
        // The line is left open here, since the script reference and the flags are still to be
        // added to it.
        Append(out, "  object %" PRId64 ": class %d (%s), type %d, start %d, size %d, script type %d", info.localID,
               info.classID, ClassName(info.classID), info.typeID, info.byteStart, info.byteSize, info.scriptTypeIndex);
        // The reader checked every index against the table at open.
        if (info.scriptTypeIndex >= 0)
        {
            const SerializedScriptType& script = file.GetScriptTypes()[info.scriptTypeIndex];
            Append(out, " (file %d, local id %" PRId64 ")", script.fileIndex, script.localID);
        }
        Append(out, ", flags %u\n", info.flags);
        if (!withObjectData)
        {
            continue;
        }
        // A fresh buffer for each object, so nothing from the previous one can show up in this
        // object's text.
        std::vector<uint8_t> bytes;
        file.ReadObjectBytes(info.localID, bytes);
        const TypeTree* tree = file.GetTypeTreeOfObject(info.localID);
        if (tree != nullptr)
        {
            // byteStart counts from the start of the serialized file, which may itself begin at an
            // offset inside a larger file; the sum is the true file position that alignment needs.
            // The cast makes the addition 64-bit.
            FieldPrinter printer(bytes, uint64_t(file.GetStartOffset()) + info.byteStart, file, out);
            printer.Print(tree->Root(), 2, true);
        }
        else
        {
            DumpHex(bytes, out);
        }
    }

    Append(out, "script types: %zu\n", file.GetScriptTypes().size());
    for (const SerializedScriptType& script : file.GetScriptTypes())
    {
        Append(out, "  file %d, local id %" PRId64 "\n", script.fileIndex, script.localID);
    }
    Append(out, "externals: %zu\n", file.GetExternals().size());
    // Starts at 1 so that the printed number matches the file id shown in object references.
    int index = 1;
    for (const FileIdentifier& external : file.GetExternals())
    {
        Append(out, "  %d: \"%s\" type %d guid %08x%08x%08x%08x\n", index++,
               Printable(external.pathName.c_str()).c_str(), external.type, external.guid[0], external.guid[1],
               external.guid[2], external.guid[3]);
    }
}
