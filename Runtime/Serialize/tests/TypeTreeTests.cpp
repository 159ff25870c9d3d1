/*
 * Checks how type trees are built, stored, walked, compared and validated. GenerateTypeTree, or a
 * TypeTreeTransfer driven by hand, records fields as nodes in pre-order, where a node's level
 * places it under its parent. TypeNodeCursor then reads that flat list as a tree. Names are kept
 * as offsets, either into the tree's own strings or, with kCommonStringOffsetBit set, into the
 * shared CommonStrings buffer. The small structs at the top supply one fixed-size and one
 * variable-size object, and many later expectations rely on their node indices.
 */
#include "Runtime/Core/Utilities/CommonStrings.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Vector3
{
    float x = 0, y = 0, z = 0;

    // Becomes the node's type name, so the tree shows "Vector3f" and not the struct's own name.
    static const char* GetTypeString() { return "Vector3f"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct FixedFields
{
    int32_t count = 0;
    Vector3 m_LocalPosition;
    double weight = 0;
    uint8_t flag = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(m_LocalPosition, "m_LocalPosition");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(flag, "flag");
        // Marks the last transferred field, flag, as aligned; it adds no node and no size of its
        // own.
        transfer.Align();
    }
};

struct WithArrays
{
    EngineString m_Name;
    std::vector<int32_t> values;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(values, "values");
    }
};

struct Names
{
    std::vector<const char*> fields;
    std::vector<const char*> types;
};

Names NamesOf(const TypeTree& tree)
{
    // Holds the pointers the cursors return and copies no text, so use the result only while the
    // tree is alive and unchanged.
    Names names;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeNodeCursor c(&tree, i);
        names.fields.push_back(c.FieldName());
        names.types.push_back(c.TypeName());
    }
    return names;
}

using TypeTreeTest = testing::Test;
} // namespace

TEST(TypeTreeNames, TransfersPassCommonNamesAtTheirFileOffsets)
{
    EXPECT_STREQ(CommonName::Array(), "Array");
    EXPECT_STREQ(CommonName::Base(), "Base");
    EXPECT_STREQ(CommonName::Data(), "data");
    EXPECT_STREQ(CommonName::Size(), "size");
    EXPECT_STREQ(CommonName::String(), "string");
    EXPECT_STREQ(CommonName::TypelessData(), "TypelessData");
    EXPECT_STREQ(CommonName::Vector(), "vector");
    const std::pair<const char*, const char*> basics[] = {
        {BasicSerializeType<bool>::TypeName(), "bool"},
        {BasicSerializeType<char>::TypeName(), "char"},
        {BasicSerializeType<int8_t>::TypeName(), "SInt8"},
        {BasicSerializeType<uint8_t>::TypeName(), "UInt8"},
        {BasicSerializeType<int16_t>::TypeName(), "SInt16"},
        {BasicSerializeType<uint16_t>::TypeName(), "UInt16"},
        {BasicSerializeType<int32_t>::TypeName(), "int"},
        {BasicSerializeType<uint32_t>::TypeName(), "unsigned int"},
        {BasicSerializeType<float>::TypeName(), "float"},
        {BasicSerializeType<int64_t>::TypeName(), "SInt64"},
        {BasicSerializeType<uint64_t>::TypeName(), "UInt64"},
        {BasicSerializeType<double>::TypeName(), "double"},
    };
    for (const auto& [pointer, text] : basics)
    {
        EXPECT_STREQ(pointer, text);
        // The pointer must lie in the shared buffer, not just spell the same text, since
        // CommonStringsEqual compares two buffer pointers by address.
        EXPECT_TRUE(IsCommonStringPointer(pointer)) << text;
    }
    // Nodes store these offsets for common names, so moving a string within the buffer would
    // change what existing offsets decode to.
    EXPECT_EQ(CommonName::Array() - CommonStrings, 49);
    EXPECT_EQ(BasicSerializeType<int32_t>::TypeName() - CommonStrings, 222);
    EXPECT_EQ(kCommonStringsSize, 1043u);
}

TEST_F(TypeTreeTest, FixedFieldsSumUpAndAlignmentReachesTheRoot)
{
    FixedFields object;
    TypeTree tree;
    GenerateTypeTree(object, "FixedFields", tree, 0);

    ASSERT_EQ(tree.GetNodeCount(), 8u);
    Names names = NamesOf(tree);
    const char* fields[] = {"Base", "count", "m_LocalPosition", "x", "y", "z", "weight", "flag"};
    const char* types[] = {"FixedFields", "int", "Vector3f", "float", "float", "float", "double", "UInt8"};
    const int levels[] = {0, 1, 1, 2, 2, 2, 1, 1};
    // The root is the plain sum of the leaves, 25, not sizeof(FixedFields); the final alignment is
    // not counted.
    const int sizes[] = {4 + 12 + 8 + 1, 4, 12, 4, 4, 4, 8, 1};
    // Offsets follow the C++ object: the three floats end at 16, where the double starts, and flag
    // sits at 24. x shares offset 4 with the struct that holds it.
    const int offsets[] = {0, 0, 4, 4, 8, 12, 16, 24};
    for (uint32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(fields[i]);
        const TypeTreeNode& node = tree.GetNode(i);
        EXPECT_STREQ(names.fields[i], fields[i]);
        EXPECT_STREQ(names.types[i], types[i]);
        EXPECT_EQ(node.level, levels[i]);
        EXPECT_EQ(node.byteSize, sizes[i]);
        EXPECT_EQ(node.index, static_cast<int32_t>(i));
        EXPECT_EQ(node.version, 1);
        EXPECT_EQ(TypeNodeCursor(&tree, i).ByteOffset(), offsets[i]);
    }
    // Common names are stored by their buffer offset; only the class and struct names are local.
    EXPECT_EQ(tree.GetNode(1).typeName, 222u | kCommonStringOffsetBit);
    // "Array" at 49 takes 6 bytes with its terminator, which puts "Base" at 55.
    EXPECT_EQ(tree.GetNode(0).fieldName, 55u | kCommonStringOffsetBit);
    EXPECT_EQ(tree.GetNode(7).metaFlags, uint32_t(kAlignBytesFlag));
    EXPECT_EQ(tree.GetNode(0).metaFlags, uint32_t(kAnyChildUsesAlignBytesFlag));
    EXPECT_EQ(tree.GetNode(6).metaFlags, 0u);
}

TEST_F(TypeTreeTest, AlignPropagatesUpEveryAncestorAndNeedsAChild)
{
    TypeTree tree;
    TypeTreeTransfer t(tree, 0, nullptr, 0);
    t.BeginField("Base", "Outer", nullptr, 0);
    t.BeginField("inner", "Inner", nullptr, 0);
    t.Align(); // no child yet: nothing
    EXPECT_EQ(tree.GetNode(1).metaFlags, 0u);
    uint8_t byte = 0;
    t.Transfer(byte, "byte");
    t.Align();
    t.EndField();
    t.EndField();
    // The align flag lands on the latest child of the open field; the ancestors get only the
    // any-child bit.
    EXPECT_EQ(tree.GetNode(2).metaFlags, uint32_t(kAlignBytesFlag));
    EXPECT_EQ(tree.GetNode(1).metaFlags, uint32_t(kAnyChildUsesAlignBytesFlag));
    EXPECT_EQ(tree.GetNode(0).metaFlags, uint32_t(kAnyChildUsesAlignBytesFlag));
    EXPECT_FALSE(t.GetCurrent());
}

TEST_F(TypeTreeTest, StringsAndVectorsAreVariableArrays)
{
    WithArrays object;
    TypeTree tree;
    GenerateTypeTree(object, "WithArrays", tree, 0);

    Names names = NamesOf(tree);
    const char* fields[] = {"Base", "m_Name", "Array", "size", "data", "values", "Array", "size", "data"};
    const char* types[] = {"WithArrays", "string", "Array", "int", "char", "vector", "Array", "int", "int"};
    // -1 marks a variable size and spreads upward: both Array nodes have it, and so do m_Name,
    // values and the root. The leaves keep their own fixed size, with data giving that of one
    // element.
    const int sizes[] = {-1, -1, -1, 4, 1, -1, -1, 4, 4};
    ASSERT_EQ(tree.GetNodeCount(), 9u);
    for (uint32_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(fields[i]);
        EXPECT_STREQ(names.fields[i], fields[i]);
        EXPECT_STREQ(names.types[i], types[i]);
        EXPECT_EQ(tree.GetNode(i).byteSize, sizes[i]);
    }
    EXPECT_EQ(tree.GetNode(2).isArray, 1);
    EXPECT_EQ(tree.GetNode(2).metaFlags, uint32_t(kAlignBytesFlag | 1));
    EXPECT_EQ(tree.GetNode(4).metaFlags, 1u); // the array's flags pass down
    EXPECT_EQ(tree.GetNode(1).metaFlags, uint32_t(kAnyChildUsesAlignBytesFlag));
    EXPECT_EQ(tree.GetNode(6).isArray, 1);
    // 11 + 7 = 18 bytes with terminators. m_Name is absent because the common buffer already has
    // it.
    EXPECT_EQ(tree.GetStrings().size(), sizeof("WithArrays") + sizeof("values")); // the only local names
    EXPECT_EQ(TypeNodeCursor(&tree, 1).ByteOffset(), 0);
    EXPECT_EQ(TypeNodeCursor(&tree, 2).ByteOffset(), -1); // arrays have no address
}

TEST_F(TypeTreeTest, BlobAndIndicesUnderIgnoreFlag)
{
    TypeTree tree;
    TypeTreeTransfer t(tree, kIgnoreDebugPropertiesForIndex, nullptr, 0);
    t.BeginField("Base", "Holder", nullptr, 0);
    int32_t hidden = 0;
    t.Transfer(hidden, "hidden", kIgnoreInMetaFiles);
    t.TransferBlobSize("m_Blob", 0);
    t.DeclareVersion(3);
    t.EndField();

    Names names = NamesOf(tree);
    // In order: the root, hidden, the blob, and the blob's size and data nodes.
    ASSERT_EQ(tree.GetNodeCount(), 5u);
    // Under this flag a field marked kIgnoreInMetaFiles gets -1 and uses up no number, so the blob
    // after it gets 1 although it is node 2.
    EXPECT_EQ(tree.GetNode(1).index, -1);
    EXPECT_EQ(tree.GetNode(2).index, 1);
    EXPECT_STREQ(names.types[2], "TypelessData");
    EXPECT_STREQ(names.types[4], "UInt8");
    EXPECT_EQ(tree.GetNode(4).byteSize, 1);
    EXPECT_EQ(tree.GetNode(2).metaFlags, uint32_t(kAlignBytesFlag));
    // DeclareVersion applies to the field still open, here the root, so it has to come before
    // EndField.
    EXPECT_EQ(tree.GetNode(0).version, 3);
    EXPECT_EQ(tree.GetNode(0).byteSize, -1);
}

TEST_F(TypeTreeTest, LocalNamesAreStoredOnce)
{
    TypeTree tree;
    uint32_t a = tree.InternString("m_Speed");
    uint32_t b = tree.InternString("m_Other");
    EXPECT_EQ(tree.InternString("m_Speed"), a);
    EXPECT_NE(a, b);
    size_t size = tree.GetStrings().size();
    // An ordinary literal is matched by its text: the common offset comes back and no local string
    // is added.
    EXPECT_EQ(tree.InternString("m_Name"), 427u | kCommonStringOffsetBit);
    EXPECT_EQ(tree.InternString(CommonStrings + 840), 840u | kCommonStringOffsetBit);
    EXPECT_EQ(tree.GetStrings().size(), size);
    EXPECT_STREQ(tree.DecodeName(b), "m_Other");
    EXPECT_STREQ(tree.DecodeName(5000), "");                          // past the local strings
    EXPECT_STREQ(tree.DecodeName(5000 | kCommonStringOffsetBit), ""); // past the common buffer
}

TEST_F(TypeTreeTest, ByteOffsetsOnlyInsideTheObjectOrScriptRange)
{
    struct Script
    {
        int32_t a, b;
    } script{};

    int32_t objectFields[4] = {};
    int32_t outside = 0;
    TypeTree tree;
    // Offsets are measured from the start of this range: objectFields[3] is 3 * 4 = 12.
    TypeTreeTransfer t(tree, 0, objectFields, sizeof(objectFields));
    t.SetScriptRange(&script, sizeof(script));
    t.BeginField("Base", "Holder", objectFields, 0);
    t.Transfer(objectFields[3], "inside");
    t.Transfer(script.b, "scripted");
    t.Transfer(outside, "outside");
    t.BeginField("none", "int", nullptr, 0);
    t.EndField();
    t.EndField();
    EXPECT_EQ(TypeNodeCursor(&tree, 1).ByteOffset(), 12);
    // The top bit tells a script offset from an object offset: b is 4 bytes into Script, so the
    // result is 4 with 0x80000000 set.
    EXPECT_EQ(TypeNodeCursor(&tree, 2).ByteOffset(), static_cast<int32_t>(0x80000004u));
    EXPECT_EQ(TypeNodeCursor(&tree, 3).ByteOffset(), -1);
    // A null address gives -1, the same as one outside both ranges.
    EXPECT_EQ(TypeNodeCursor(&tree, 4).ByteOffset(), -1);
}

TEST_F(TypeTreeTest, CursorsWalkThePreOrder)
{
    WithArrays object;
    TypeTree tree;
    GenerateTypeTree(object, "WithArrays", tree, 0);
    // Nodes with their levels: Base 0, m_Name 1, Array 2, size 3, data 3, values 1, Array 2, size
    // 3, data 3. Skipping the deeper nodes 2 to 4 brings m_Name's next sibling to 5.
    TypeNodeCursor root = tree.Root();
    TypeNodeCursor name = root.FirstChild();
    EXPECT_EQ(name.GetIndex(), 1u);
    EXPECT_EQ(name.NextSibling().GetIndex(), 5u);
    EXPECT_TRUE(name.NextSibling().NextSibling().IsEnd());
    EXPECT_EQ(root.LastChild().GetIndex(), 5u);
    EXPECT_EQ(TypeNodeCursor(&tree, 4).Parent().GetIndex(), 2u);
    EXPECT_TRUE(root.Parent().IsEnd());
    EXPECT_TRUE(TypeNodeCursor(&tree, 4).NextSibling().IsEnd()); // the next node is shallower
    EXPECT_TRUE(TypeNodeCursor(&tree, 4).FirstChild().IsEnd());
}

TEST_F(TypeTreeTest, PathLookupMatchesWholeComponents)
{
    FixedFields object;
    TypeTree tree;
    GenerateTypeTree(object, "FixedFields", tree, 0);
    TypeNodeCursor x = FindTypeNodeByPath(tree.Root(), "m_LocalPosition.x");
    ASSERT_FALSE(x.IsEnd());
    EXPECT_EQ(x.GetIndex(), 3u);
    EXPECT_EQ(x.ByteOffset(), 4);
    EXPECT_EQ(FindTypeNodeByPath(tree.Root(), "weight").GetIndex(), 6u);
    // A component must match the whole field name: "m_Local" and "coun" are only beginnings of
    // real names, and m_LocalPosition has no w.
    EXPECT_TRUE(FindTypeNodeByPath(tree.Root(), "m_Local.x").IsEnd());
    EXPECT_TRUE(FindTypeNodeByPath(tree.Root(), "m_LocalPosition.w").IsEnd());
    EXPECT_TRUE(FindTypeNodeByPath(tree.Root(), "coun").IsEnd());
    // Counts up to the dot or the end of the text; the dot is not included.
    EXPECT_EQ(PathComponentLength("abc.de"), 3u);
    EXPECT_EQ(PathComponentLength("abc"), 3u);
}

TEST_F(TypeTreeTest, EqualityIgnoresOnlyTheDocumentedBits)
{
    FixedFields object;
    TypeTree base;
    GenerateTypeTree(object, "FixedFields", base, 0);
    EXPECT_TRUE(TypeTreesEqual(base.Root(), base.Root()));

    struct Case
    {
        const char* what;
        void (*change)(TypeTree&);
        bool equal;
    };

    // Nodes 1 to 6 are count, m_LocalPosition, x, y, z and weight. Nothing is recomputed after a
    // change: cutting weight to 4 bytes leaves the root at 25, so the difference has to be found
    // on the node itself.
    const Case cases[] = {
        {"meta flag 0x1", [](TypeTree& t) { t.GetNode(3).metaFlags |= 1; }, true},
        {"isArray", [](TypeTree& t) { t.GetNode(3).isArray = 1; }, true},
        {"index", [](TypeTree& t) { t.GetNode(3).index = 77; }, true},
        {"any-child-aligns bit", [](TypeTree& t) { t.GetNode(0).metaFlags &= ~uint32_t(kAnyChildUsesAlignBytesFlag); },
         true},
        {"align bit", [](TypeTree& t) { t.GetNode(3).metaFlags |= kAlignBytesFlag; }, false},
        {"byte size", [](TypeTree& t) { t.GetNode(6).byteSize = 4; }, false},
        {"version", [](TypeTree& t) { t.GetNode(2).version = 2; }, false},
        {"field name", [](TypeTree& t) { t.SetFieldName(TypeNodeCursor(&t, 4), "w"); }, false},
        {"type name", [](TypeTree& t) { t.SetTypeName(TypeNodeCursor(&t, 1), "unsigned int"); }, false},
        {"a missing last child", [](TypeTree& t) { t.GetNodes().pop_back(); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Works on a copy, so a change from one case cannot leak into the next.
        TypeTree changed = base;
        c.change(changed);
        EXPECT_EQ(TypeTreesEqual(base.Root(), changed.Root()), c.equal);
        // Both directions are tried, because a child missing on one side could be overlooked when
        // only that side is walked.
        EXPECT_EQ(TypeTreesEqual(changed.Root(), base.Root()), c.equal);
    }
}

TEST(CommonStringsEqual, ComparesPointersInsideTheBufferAndTextsOutside)
{
    char copy[] = "int";
    EXPECT_TRUE(CommonStringsEqual(nullptr, nullptr));
    EXPECT_FALSE(CommonStringsEqual(nullptr, "int"));
    // One pointer lies outside the buffer, so the texts decide.
    EXPECT_TRUE(CommonStringsEqual(CommonStrings + 222, copy));
    EXPECT_TRUE(CommonStringsEqual(CommonStrings + 222, CommonStrings + 222));
    // Two pointers into the buffer are compared by address alone: 222 and 943 both read "int" but
    // count as different names.
    EXPECT_FALSE(CommonStringsEqual(CommonStrings + 222, CommonStrings + 943)); // the "int" ending "unsigned int"
    EXPECT_FALSE(CommonStringsEqual("abc", "abd"));
}

TEST_F(TypeTreeTest, CheckRefusesTreesThatCannotBeWalked)
{
    WithArrays object;
    TypeTree good;
    GenerateTypeTree(object, "WithArrays", good, 0);
    // The problem text is optional, so null is accepted.
    EXPECT_TRUE(CheckTypeTree(good, nullptr));

    struct Case
    {
        const char* what;
        void (*change)(TypeTree&);
        const char* problem;
    };

    // Node 2 is m_Name's Array, with size (3) and data (4) below it. Moving data to level 2 makes
    // it a sibling of the Array, which then lacks its data child; marking leaf 4 as an array gives
    // an array with no children. Offset 1043 is the first past the common buffer, and 400 lies far
    // beyond the 18 local bytes.
    const Case cases[] = {
        {"root below level 0", [](TypeTree& t) { t.GetNode(0).level = 1; }, "bad level order"},
        {"a level skipped", [](TypeTree& t) { t.GetNode(1).level = 2; }, "bad level order"},
        {"a second root", [](TypeTree& t) { t.GetNode(5).level = 0; }, "bad level order"},
        {"array without data", [](TypeTree& t) { t.GetNode(4).level = 2; }, "array without"},
        {"array without children", [](TypeTree& t) { t.GetNode(4).isArray = 1; }, "array without"},
        {"common offset past the buffer", [](TypeTree& t) { t.GetNode(3).typeName = kCommonStringOffsetBit | 1043; },
         "name offset"},
        {"local offset past the strings", [](TypeTree& t) { t.GetNode(3).fieldName = 400; }, "name offset"},
        {"unterminated strings", [](TypeTree& t) { t.GetStrings().back() = 'x'; }, "does not end"},
        {"no nodes", [](TypeTree& t) { t.GetNodes().clear(); }, "no root"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TypeTree bad = good;
        c.change(bad);
        EngineString problem;
        EXPECT_FALSE(CheckTypeTree(bad, &problem));
        // Looks for only a part of the message, so the checker may put details around it.
        EXPECT_NE(problem.find(c.problem), EngineString::npos) << problem;
    }
}
