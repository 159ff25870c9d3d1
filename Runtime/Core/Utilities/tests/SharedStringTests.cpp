/*
 * Checks the fixed buffer of common names, the table that finds a text in it, and the SharedString
 * class built on both. A text that matches a common name is represented by a pointer into the
 * buffer and has no count; other text lives in a counted heap block shared by its copies. The
 * tests therefore compare addresses as often as text. The fixture runs the start-up callbacks
 * first, because the table lookups need the table they build.
 */
#include "Runtime/Core/Utilities/CommonStrings.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/SharedString.h"

#include <gtest/gtest.h>

#include <cstring>
#if defined(VORLA_ASAN)
#include <sanitizer/lsan_interface.h>
#endif
#include <thread>
#include <vector>

namespace
{
// One expected entry of the buffer: where a name starts and what it reads.
struct CommonName
{
    // Counted in bytes from the start of CommonStrings.
    uint32_t offset;
    const char* name;
};

// The offsets serialized type trees use; they must never move.
const CommonName kCommonNames[] = {{0, "AABB"},
                                   {5, "AnimationClip"},
                                   {19, "AnimationCurve"},
                                   {34, "AnimationState"},
                                   {49, "Array"},
                                   {55, "Base"},
                                   {60, "BitField"},
                                   {69, "bitset"},
                                   {76, "bool"},
                                   {81, "char"},
                                   {86, "ColorRGBA"},
                                   {96, "Component"},
                                   {106, "data"},
                                   {111, "deque"},
                                   {117, "double"},
                                   {124, "dynamic_array"},
                                   {138, "FastPropertyName"},
                                   {155, "first"},
                                   {161, "float"},
                                   {167, "Font"},
                                   {172, "GameObject"},
                                   {183, "Generic Mono"},
                                   {196, "GradientNEW"},
                                   {208, "GUID"},
                                   {213, "GUIStyle"},
                                   {222, "int"},
                                   {226, "list"},
                                   {231, "long long"},
                                   {241, "map"},
                                   {245, "Matrix4x4f"},
                                   {256, "MdFour"},
                                   {263, "MonoBehaviour"},
                                   {277, "MonoScript"},
                                   {288, "m_ByteSize"},
                                   {299, "m_Curve"},
                                   {307, "m_EditorClassIdentifier"},
                                   {331, "m_EditorHideFlags"},
                                   {349, "m_Enabled"},
                                   {359, "m_ExtensionPtr"},
                                   {374, "m_GameObject"},
                                   {387, "m_Index"},
                                   {395, "m_IsArray"},
                                   {405, "m_IsStatic"},
                                   {416, "m_MetaFlag"},
                                   {427, "m_Name"},
                                   {434, "m_ObjectHideFlags"},
                                   {452, "m_PrefabInternal"},
                                   {469, "m_PrefabParentObject"},
                                   {490, "m_Script"},
                                   {499, "m_StaticEditorFlags"},
                                   {519, "m_Type"},
                                   {526, "m_Version"},
                                   {536, "Object"},
                                   {543, "pair"},
                                   {548, "PPtr<Component>"},
                                   {564, "PPtr<GameObject>"},
                                   {581, "PPtr<Material>"},
                                   {596, "PPtr<MonoBehaviour>"},
                                   {616, "PPtr<MonoScript>"},
                                   {633, "PPtr<Object>"},
                                   {646, "PPtr<Prefab>"},
                                   {659, "PPtr<Sprite>"},
                                   {672, "PPtr<TextAsset>"},
                                   {688, "PPtr<Texture>"},
                                   {702, "PPtr<Texture2D>"},
                                   {718, "PPtr<Transform>"},
                                   {734, "Prefab"},
                                   {741, "Quaternionf"},
                                   {753, "Rectf"},
                                   {759, "RectInt"},
                                   {767, "RectOffset"},
                                   {778, "second"},
                                   {785, "set"},
                                   {789, "short"},
                                   {795, "size"},
                                   {800, "SInt16"},
                                   {807, "SInt32"},
                                   {814, "SInt64"},
                                   {821, "SInt8"},
                                   {827, "staticvector"},
                                   {840, "string"},
                                   {847, "TextAsset"},
                                   {857, "TextMesh"},
                                   {866, "Texture"},
                                   {874, "Texture2D"},
                                   {884, "Transform"},
                                   {894, "TypelessData"},
                                   {907, "UInt16"},
                                   {914, "UInt32"},
                                   {921, "UInt64"},
                                   {928, "UInt8"},
                                   {934, "unsigned int"},
                                   {947, "unsigned long long"},
                                   {966, "unsigned short"},
                                   {981, "vector"},
                                   {988, "Vector2f"},
                                   {997, "Vector3f"},
                                   {1006, "Vector4f"},
                                   {1015, "m_ScriptingClassIdentifier"}};

// Tests that look up or create shared strings use this fixture. SetUp runs before each of them, so
// the start-up callbacks are asked to run several times in one process and must tolerate that.
class SharedStringTest : public testing::Test
{
protected:
    void SetUp() override { RunInitCallbacks(); } // builds the interned-string table
};
} // namespace

// The names lie end to end, each followed by its zero byte, so each offset follows from the one
// before: "AABB" at 0 takes 4 + 1 bytes and puts "AnimationClip" at 5, which takes 13 + 1 and puts
// the next at 19. Inserting, removing or resizing a name moves every later offset and fails here.
TEST(CommonStrings, EveryNameSitsAtItsFixedOffset)
{
    uint32_t expected = 0;
    for (const CommonName& c : kCommonNames)
    {
        SCOPED_TRACE(c.name);
        // Stops at the first mismatch, since one shifted name would make the following entries
        // fail as well.
        ASSERT_EQ(c.offset, expected);
        EXPECT_STREQ(CommonStrings + c.offset, c.name);
        // Compares addresses, not text: the lookup must return the buffer's own pointer.
        EXPECT_EQ(GetCommonStringAtOffset(c.offset), CommonStrings + c.offset);
        EXPECT_EQ(GetCommonStringOffset(c.name), static_cast<int32_t>(c.offset));
        expected += static_cast<uint32_t>(std::strlen(c.name)) + 1;
    }
    // After the last name, 1015 + 26 + 1 = 1042 is where the empty string must sit.
    EXPECT_EQ(expected, kCommonEmptyStringOffset);
    EXPECT_STREQ(GetCommonEmptyString(), "");
    EXPECT_EQ(GetCommonStringOffset("m_Name"), 427);
    // The lookup is case-sensitive and reports an unknown name as -1.
    EXPECT_EQ(GetCommonStringOffset("m_name"), -1);
    EXPECT_EQ(GetCommonStringOffset(""), static_cast<int32_t>(kCommonEmptyStringOffset));
    // Offset 428 lies within the buffer but one byte past the start of a name at 427, so only
    // exact starts are accepted.
    EXPECT_EQ(GetCommonStringAtOffset(428), nullptr); // inside "m_Name"
    EXPECT_EQ(GetCommonStringAtOffset(5000), nullptr);
}

TEST_F(SharedStringTest, InternedTableFindsOnlyCommonNames)
{
    const InternedStringTable* table = GetInternedStringTable();
    ASSERT_NE(table, nullptr);
    // A local array has its own address, so Find can succeed only by comparing text; the result
    // must still point into the buffer.
    char copy[] = "PPtr<GameObject>";
    EXPECT_EQ(table->Find(copy), CommonStrings + 564);
    // A pointer that is already in the buffer comes back unchanged.
    EXPECT_EQ(table->Find(CommonStrings + 427), CommonStrings + 427);
    // One extra character before the closing bracket: a long shared beginning is not enough for a
    // match.
    EXPECT_EQ(table->Find("PPtr<GameObjectX>"), nullptr);
    EXPECT_EQ(table->Find(nullptr), nullptr);
    for (const CommonName& c : kCommonNames)
    {
        // Copying the name gives it an address outside the buffer, so each common name is found by
        // its text.
        std::string owned(c.name);
        EXPECT_EQ(table->Find(owned.c_str()), CommonStrings + c.offset) << c.name;
    }
}

// Follows one string of each kind through copying, release, self-assignment and clearing. A common
// text needs no block, so its count reads 0, while a heap text starts at 1 and remembers the
// memory label it was given.
TEST_F(SharedStringTest, CommonTextsPointIntoTheBufferOthersAreCounted)
{
    SharedString name("m_Name");
    EXPECT_TRUE(name.IsCommonString());
    EXPECT_EQ(name.c_str(), CommonStrings + 427);
    EXPECT_EQ(name.GetRefCount(), 0u);

    SharedString custom("MyField", kMemSerialization);
    ASSERT_TRUE(custom.IsHeapString());
    EXPECT_STREQ(custom.c_str(), "MyField");
    EXPECT_EQ(custom.GetRefCount(), 1u);
    EXPECT_EQ(custom.GetHeapLabel(), kMemSerialization);

    {
        SharedString second(custom);
        // The copy shares the block instead of duplicating the text, so the addresses match and
        // the count rises to 2.
        EXPECT_EQ(second.c_str(), custom.c_str());
        EXPECT_EQ(custom.GetRefCount(), 2u);
        // Gives up only this object's reference: custom then reads as empty, the count falls from
        // 2 to 1, and second must still own the text.
        custom.Release();
        EXPECT_EQ(custom.c_str(), std::string(""));
        EXPECT_EQ(second.GetRefCount(), 1u);
        EXPECT_STREQ(second.c_str(), "MyField"); // the sanitizer sees a use after free otherwise
    }

    SharedString self("Another");
    // The new text has to be taken over before the old block is let go, or it would be read from
    // freed memory.
    self.SetCString(self.c_str()); // the text lives in the block being replaced
    EXPECT_STREQ(self.c_str(), "Another");
    self.Clear();
    // A cleared string points at the shared empty string in the buffer, so c_str() stays usable
    // and is never null here.
    EXPECT_EQ(self.c_str(), GetCommonEmptyString());
    // Empty text counts as a common string and needs no heap block.
    self.SetCString("");
    EXPECT_TRUE(self.IsCommonString());
}

TEST_F(SharedStringTest, CountSaturatesInsteadOfWrapping)
{
    SharedString original("Saturating");
    // With the original there are kMaxRefCount + 11 holders, more than the count can express, so
    // it must stop at the maximum.
    std::vector<SharedString> copies(SharedString::kMaxRefCount + 10, original);
    EXPECT_EQ(original.GetRefCount(), SharedString::kMaxRefCount);
    // Once saturated, the count no longer tells how many holders exist, so releases must leave it
    // alone. If it still went down, these kMaxRefCount + 10 releases would pass zero while the
    // original is in use.
    copies.clear();
    // A wrapped count would have freed the text while it is still in use.
    EXPECT_EQ(original.GetRefCount(), SharedString::kMaxRefCount);
    EXPECT_STREQ(original.c_str(), "Saturating");
#if defined(VORLA_ASAN)
    __lsan_ignore_object(original.c_str() - 4); // a saturated text is kept for the run by design
#endif
}

// Each round takes two references, by copy construction and by assignment, and drops both at the
// end of its scope. Four threads of 2000 rounds make 16000 increments and as many decrements on
// one count, so a single lost update would leave it different from 1.
TEST_F(SharedStringTest, CopiesOnSeveralThreadsKeepTheCountExact)
{
    SharedString original("Threaded");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&original]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    SharedString copy(original);
                    SharedString other;
                    other = copy;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        // The count is read only after all threads have finished, when their temporary references
        // are gone.
        thread.join();
    }
    EXPECT_EQ(original.GetRefCount(), 1u);
}
