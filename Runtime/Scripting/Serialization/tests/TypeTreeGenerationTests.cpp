#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <string>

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
