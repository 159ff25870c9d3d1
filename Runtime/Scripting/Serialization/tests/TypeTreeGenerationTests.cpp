#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace FieldTest;

namespace
{
TypeNodeCursor Child(TypeNodeCursor parent, const char* name)
{
    for (TypeNodeCursor child = parent.FirstChild(); child; child = child.NextSibling())
    {
        if (std::string(child.FieldName()) == name)
        {
            return child;
        }
    }
    return TypeNodeCursor();
}

std::string ChildNames(TypeNodeCursor parent)
{
    std::string names;
    for (TypeNodeCursor child = parent.FirstChild(); child; child = child.NextSibling())
    {
        names += std::string(names.empty() ? "" : " ") + child.FieldName();
    }
    return names;
}

template <class T>
void GenerateTree(T* object, TypeTree& tree)
{
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(object), ScriptingClassOf<T>(), nullptr);
    transfer.EndField();
}

template <class T>
std::vector<uint8_t> Write(T* object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(object), ScriptingClassOf<T>(), nullptr);
    transfer.GetCachedWriter().CompleteWriting();
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
    {
        std::memcpy(bytes.data() + at, blocks.GetCacheBlocks()[at / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at));
    }
    return bytes;
}

// Reads `bytes`, described by `tree`, into the object through the checked read.
template <class T>
void SafeRead(T* object, const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    MemoryCacherRead cacher(bytes, 64);
    SafeReadTransfer transfer;
    ASSERT_TRUE(transfer.Init(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc));
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    ASSERT_NE(transfer.BeginField("Base", "MonoBehaviour", nullptr, true), SafeReadTransfer::kNotFound);
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(object), ScriptingClassOf<T>(), nullptr);
    transfer.EndField();
    transfer.GetCachedReader().End();
}
} // namespace

TEST(ScriptFieldTypeTree, NodesNameTypesSizesAndAlignment)
{
    TreeShapes* shapes = NewInstance<TreeShapes>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(transfer, reinterpret_cast<ScriptingObjectPtr>(shapes), ScriptingClassOf<TreeShapes>(),
                         nullptr);
    transfer.EndField();
    const TypeNodeCursor root = tree.Root();
    EXPECT_EQ(ChildNames(root),
              "m_Flag m_Small m_Number m_Tint m_Color m_Inners m_Names m_Bytes m_SBytes m_Texture m_Inner");
    EXPECT_NE(root.GetNode().metaFlags & kAnyChildUsesAlignBytesFlag, 0u);

    const TypeNodeCursor flag = Child(root, "m_Flag");
    EXPECT_STREQ(flag.TypeName(), "UInt8");
    EXPECT_EQ(flag.GetNode().byteSize, 1);
    EXPECT_EQ(flag.GetNode().metaFlags, 0x900u | kAlignBytesFlag);
    EXPECT_EQ(Child(root, "m_Small").GetNode().metaFlags, 0x800u | kAlignBytesFlag);
    EXPECT_EQ(Child(root, "m_Number").GetNode().metaFlags, 0x800u);

    const TypeNodeCursor tint = Child(root, "m_Tint");
    EXPECT_STREQ(tint.TypeName(), "ColorRGBA");
    EXPECT_EQ(tint.GetNode().version, 2);
    EXPECT_EQ(ChildNames(tint), "rgba");
    const TypeNodeCursor color = Child(root, "m_Color");
    EXPECT_EQ(color.GetNode().version, 1);
    EXPECT_EQ(ChildNames(color), "r g b a");

    // An array of a nested class: typed with the class's name, its element "Generic Mono".
    const TypeNodeCursor inners = Child(root, "m_Inners");
    EXPECT_STREQ(inners.TypeName(), "Inner");
    const TypeNodeCursor element = Child(Child(inners, "Array"), "data");
    EXPECT_STREQ(element.TypeName(), "Generic Mono");
    EXPECT_EQ(ChildNames(element), "m_Value m_Texture");
    EXPECT_STREQ(Child(element, "m_Texture").TypeName(), "PPtr<$Texture>");

    const TypeNodeCursor names = Child(root, "m_Names");
    EXPECT_STREQ(names.TypeName(), "vector");
    EXPECT_EQ(names.GetNode().byteSize, -1);
    EXPECT_STREQ(Child(Child(names, "Array"), "data").TypeName(), "string");

    // Byte arrays align inside the vector as well as after it; signed bytes only after.
    EXPECT_NE(Child(Child(root, "m_Bytes"), "Array").GetNode().metaFlags & kAlignBytesFlag, 0u);
    EXPECT_NE(Child(root, "m_Bytes").GetNode().metaFlags & kAlignBytesFlag, 0u);
    EXPECT_EQ(Child(Child(root, "m_SBytes"), "Array").GetNode().metaFlags & kAlignBytesFlag, 0u);
    EXPECT_NE(Child(root, "m_SBytes").GetNode().metaFlags & kAlignBytesFlag, 0u);

    EXPECT_STREQ(Child(root, "m_Texture").TypeName(), "PPtr<$Texture>");
    EXPECT_EQ(Child(root, "m_Texture").GetNode().byteSize, 12);
    // A null nested class field holds a constructed object after the generation.
    EXPECT_NE(shapes->m_Inner, nullptr);
}

TEST(ScriptFieldSafeRead, GeneratedTreeReadsBackWhatTheWriterStored)
{
    Everything* source = NewInstance<Everything>();
    source->m_Int = -123;
    source->m_Double = 0.5;
    source->m_String = Managed::NewString("name");
    for (int i = 0; i < 16; ++i)
    {
        source->m_Matrix.m[i] = static_cast<float>(i);
    }
    source->m_Point = {3, 4};
    source->m_Ints = reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), 2));
    (*source->m_Ints)[1] = 99;
    source->m_Strings = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
        Managed::NewArray(Managed::ClassOf<Managed::String>(), 1));
    (*source->m_Strings)[0] = Managed::NewString("s");
    source->m_Inners = reinterpret_cast<Managed::ArrayOf<Inner*>*>(Managed::NewArray(Managed::ClassOf<Inner>(), 2));
    source->m_Style = nullptr;
    const std::vector<uint8_t> bytes = Write(source);
    (*source->m_Inners)[1]->m_Value = 0;
    TypeTree tree;
    GenerateTree(source, tree);

    Everything::s_AfterCalls = 0;
    GUIStyle::s_AfterDeserializeCalls = 0;
    Everything* read = NewInstance<Everything>();
    SafeRead(read, tree, bytes);
    EXPECT_EQ(read->m_Int, -123);
    EXPECT_EQ(read->m_Double, 0.5);
    EXPECT_EQ(Managed::ToUtf8(read->m_String), "name");
    EXPECT_EQ(std::memcmp(read->m_Matrix.m, source->m_Matrix.m, sizeof(source->m_Matrix.m)), 0);
    EXPECT_EQ(read->m_Point.y, 4);
    ASSERT_NE(read->m_Ints, nullptr);
    ASSERT_EQ(read->m_Ints->Length(), 2);
    EXPECT_EQ((*read->m_Ints)[1], 99);
    ASSERT_EQ(read->m_Strings->Length(), 1);
    EXPECT_EQ(Managed::ToUtf8((*read->m_Strings)[0]), "s");
    ASSERT_EQ(read->m_Inners->Length(), 2);
    EXPECT_NE((*read->m_Inners)[1], nullptr);
    EXPECT_NE(read->m_Style, nullptr);
    EXPECT_EQ(GUIStyle::s_AfterDeserializeCalls, 1);
    EXPECT_EQ(Everything::s_AfterCalls, 1);
}

TEST(ScriptFieldSafeRead, ConvertsMissesAndKeepsAbsentFields)
{
    OldSimple* old = NewInstance<OldSimple>();
    old->m_Number = -5;
    old->m_Text = 42;
    TypeTree tree;
    GenerateTree(old, tree);
    const std::vector<uint8_t> bytes = Write(old);

    Simple* simple = NewInstance<Simple>();
    simple->m_Flag = true;
    simple->m_Text = Managed::NewString("before");
    SafeRead(simple, tree, bytes);
    // Stored as SInt16: converted; stored as int where a string is expected: empty; absent: kept.
    EXPECT_EQ(simple->m_Number, -5);
    ASSERT_NE(simple->m_Text, nullptr);
    EXPECT_EQ(Managed::ToUtf8(simple->m_Text), "");
    EXPECT_TRUE(simple->m_Flag);
}

TEST(ScriptFieldSafeRead, LayerMaskOfSixteenLayersExtendsBitFive)
{
    Masked* stored = NewInstance<Masked>();
    stored->m_Mask.m_Bits = 0x21;
    TypeTree tree;
    GenerateTree(stored, tree);
    const TypeNodeCursor mask = Child(tree.Root(), "m_Mask");
    ASSERT_TRUE(mask);
    EXPECT_STREQ(mask.TypeName(), "BitField");
    EXPECT_EQ(ChildNames(mask), "m_Bits");
    const std::vector<uint8_t> bytes = Write(stored);

    Masked* current = NewInstance<Masked>();
    SafeRead(current, tree, bytes);
    EXPECT_EQ(current->m_Mask.m_Bits, 0x21u);

    tree.GetNode(mask.GetIndex()).version = 1;
    SafeRead(current, tree, bytes);
    EXPECT_EQ(current->m_Mask.m_Bits, 0xFFFF0021u);
}
