/*
 * Sends managed test objects through the binary write, binary read, byte-swapped read and remap
 * transfers, then compares exact bytes or the state of the objects. WriteFields turns an object
 * into a byte vector, ReadFields plays such a vector into another object, and RemapFields passes
 * references through a MapIDs functor. They hand over a null cache, so each transfer builds its
 * own step list. Engine objects are registered under an instance id and callback counters are
 * static, so tests forget the ids they used and reset a counter before relying on its total.
 */
#include "Platform/Managed/Collections.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/TransferScriptFields.h"
#include "Runtime/Scripting/Serialization/tests/ScriptSerializationTestClasses.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

using namespace FieldTest;

namespace
{
ScriptingObjectPtr AsScripting(void* object)
{
    return static_cast<ScriptingObjectPtr>(object);
}

// Joins the writer's separate blocks into one vector. Each pass copies a whole block except the
// last, which copies what is left: with 10 bytes beyond the first block, the second pass copies
// 10. An empty stream gives an empty vector.
std::vector<uint8_t> CopyBlocks(BlockMemoryCacheWriter& blocks)
{
    std::vector<uint8_t> bytes(blocks.GetStreamLength());
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
    {
        std::memcpy(bytes.data() + at, blocks.GetCacheBlocks()[at / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at));
    }
    return bytes;
}

// Returns the exact bytes the write transfer produces for the object's script fields. Writing must
// be completed before CopyBlocks runs, because the copy relies on the final stream length. The
// object itself can change: null nested class fields are filled on the way.
template <class T>
std::vector<uint8_t> WriteFields(T* object)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    TransferScriptFields(transfer, AsScripting(object), ScriptingClassOf<T>(), nullptr);
    transfer.GetCachedWriter().CompleteWriting();
    return CopyBlocks(blocks);
}

// Overwrites the fields of an existing object, so what it held before matters to the tests about
// reuse. `bytes` has to outlive the call's reader, which works over the vector from position 0 to
// its full size.
template <class T>
void ReadFields(T* object, const std::vector<uint8_t>& bytes)
{
    // Small blocks so that values cross block boundaries.
    MemoryCacherRead cacher(bytes, 16);
    BinaryReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    TransferScriptFields(transfer, AsScripting(object), ScriptingClassOf<T>(), nullptr);
    transfer.GetCachedReader().End();
}

// Makes a managed array exactly as long as `values`, so an empty list gives an array of length 0
// and not null. `T` must match the element layout of `elementClass`, since the result is only
// reinterpreted. Pointer elements may be null.
template <class T>
Managed::ArrayOf<T>* NewArray(Managed::Class* elementClass, std::vector<T> values)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<T>*>(Managed::NewArray(elementClass, values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        (*array)[static_cast<int32_t>(i)] = values[i];
    }
    return array;
}

Managed::Class* IntClass()
{
    return Managed::ClassOf<int32_t>();
}

// Copies the first `count` elements without checking the array's length, so `count` must not
// exceed it. The list test uses this to look at slots beyond the list's size.
std::vector<int32_t> Ints(Managed::ArrayOf<int32_t>* array, int32_t count)
{
    return std::vector<int32_t>(array->Elements(), array->Elements() + count);
}

// Takes ints so that characters and values such as 0xFF can stand in one list without narrowing
// errors; the cast keeps the low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values)
    {
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

// Stands in for id remapping. An id found in `map` is replaced once, and one not found comes back
// unchanged: with 40 mapped to 42, 40 gives 42 and 7 gives 7. The meta flags of each call are
// recorded, whether or not the id was mapped.
class MapIDs : public GenerateIDFunctor
{
public:
    std::map<int32_t, int32_t> map;
    std::vector<int32_t> seenFlags;

    int32_t MapInstanceID(int32_t instanceID, int32_t metaFlags) override
    {
        seenFlags.push_back(metaFlags);
        auto it = map.find(instanceID);
        return it == map.end() ? instanceID : it->second;
    }
};

// `writeBack` decides whether mapped references and newly made arrays or lists are stored in the
// object. The functor must be set before the transfer runs and belongs to the caller, who can
// inspect it afterwards.
template <class T>
void RemapFields(T* object, MapIDs& functor, bool writeBack)
{
    RemapTransfer transfer(0, writeBack);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptFields(transfer, AsScripting(object), ScriptingClassOf<T>(), nullptr);
}
} // namespace

TEST(ScriptFieldTransfer, BoolIntStringLayout)
{
    Simple* simple = NewInstance<Simple>();
    simple->m_Flag = true;
    simple->m_Number = 0x01020304;
    simple->m_Text = Managed::NewString("abc");
    const std::vector<uint8_t> bytes = WriteFields(simple);
    // The boolean takes one byte and three of padding, the number is stored low byte first, and
    // the string is a four-byte length, three characters and one byte of padding: 4 + 4 + 4 + 4 =
    // 16 bytes.
    EXPECT_EQ(bytes, Bytes({1, 0, 0, 0, 4, 3, 2, 1, 3, 0, 0, 0, 'a', 'b', 'c', 0}));

    Simple* read = NewInstance<Simple>();
    ReadFields(read, bytes);
    EXPECT_TRUE(read->m_Flag);
    EXPECT_EQ(read->m_Number, 0x01020304);
    EXPECT_EQ(Managed::ToUtf8(read->m_Text), "abc");

    // A null string is written as length 0 and read back as "".
    simple->m_Text = nullptr;
    ReadFields(read, WriteFields(simple));
    ASSERT_NE(read->m_Text, nullptr);
    EXPECT_EQ(Managed::ToUtf8(read->m_Text), "");
}

TEST(ScriptFieldTransfer, StyleAndShortArrayLayouts)
{
    struct Case
    {
        const char* what;
        const char* name;
        size_t size;
    };

    // The two sizes differ by 4: "Box" adds three characters, and one byte of padding brings the
    // stream back to a four-byte boundary. The empty name adds nothing after its length.
    const Case cases[] = {{"empty name", "", 348}, {"three-letter name aligned", "Box", 352}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GUIStyleValue style;
        style.name = c.name;
        BlockMemoryCacheWriter blocks(kMemTempAlloc);
        BinaryWriteTransfer transfer(0);
        transfer.GetCachedWriter().InitWrite(blocks);
        transfer.Transfer(style, "style");
        transfer.GetCachedWriter().CompleteWriting();
        EXPECT_EQ(blocks.GetStreamLength(), c.size);
    }

    Shorts* shorts = NewInstance<Shorts>();
    shorts->m_Values = NewArray<uint16_t>(Managed::ClassOf<uint16_t>(), {1, 2, 0x0304});
    // Array elements are packed without padding between them; only the end is aligned. The count
    // takes 4 bytes and three shorts take 6, so 2 zero bytes bring the total to 12.
    EXPECT_EQ(WriteFields(shorts), Bytes({3, 0, 0, 0, 1, 0, 2, 0, 4, 3, 0, 0}));
}

TEST(ScriptFieldTransfer, WriteThenReadReproducesEveryKind)
{
    Managed::Class* textureClass = Managed::ClassOf<Texture>();
    ScriptingObjectPtr texture = NewEngineObject(textureClass, 10);
    ScriptingObjectPtr otherTexture = NewEngineObject(textureClass, 12);

    Everything* source = NewInstance<Everything>();
    // Several of these values would change if a step used the wrong width or sign: 60000 does not
    // fit a signed short, 4000000000 is above 2^31 - 1, and -(2^40) needs more than 32 bits.
    source->m_Bool = true;
    source->m_Char = u'\u00e9';
    source->m_SByte = -5;
    source->m_Byte = 250;
    source->m_Short = -300;
    source->m_UShort = 60000;
    source->m_Int = -70000;
    source->m_UInt = 4000000000u;
    source->m_Long = -(int64_t(1) << 40);
    source->m_ULong = uint64_t(1) << 63;
    source->m_Float = 1.5F;
    source->m_Double = -2.25;
    source->m_String = Managed::NewString("text");
    source->m_Vector3 = {1, 2, 3};
    source->m_Vector2 = {4, 5};
    source->m_Color = {0.1F, 0.2F, 0.3F, 0.4F};
    // Sixteen different values, so that a lost or misplaced element shows up in the memory
    // comparison below.
    for (int i = 0; i < 16; ++i)
    {
        source->m_Matrix.m[i] = static_cast<float>(i);
    }
    source->m_Mood = Mood::Angry;
    source->m_Size = Size::Large;
    // Allocation and construction are separate calls here, and the constructor has to run before
    // m_Ptr is used.
    source->m_Offset = reinterpret_cast<RectOffset*>(NewScriptingObject(ScriptingClassOf<RectOffset>()));
    RunScriptingObjectConstructor(AsScripting(source->m_Offset), nullptr);
    *source->m_Offset->m_Ptr = {1, 2, 3, 4};
    source->m_Style = reinterpret_cast<GUIStyle*>(NewScriptingObject(ScriptingClassOf<GUIStyle>()));
    RunScriptingObjectConstructor(AsScripting(source->m_Style), nullptr);
    source->m_Style->m_Ptr->name = "Box";
    source->m_Style->m_Ptr->fontSize = 14;
    // The native style holds its texture as a bare instance id, here the id of `texture`, while
    // the managed fields hold object pointers.
    source->m_Style->m_Ptr->states[3].background.instanceID = 10;
    source->m_Texture = reinterpret_cast<Texture*>(texture);
    source->m_Point = {7, 8};
    source->m_Ints = NewArray<int32_t>(IntClass(), {1, 2, 3});
    source->m_UShorts = NewArray<uint16_t>(Managed::ClassOf<uint16_t>(), {9});
    // The null in the middle checks that the elements after it keep their places; it comes back as
    // an empty string, not as null.
    source->m_Strings = NewArray<Managed::String*>(Managed::ClassOf<Managed::String>(),
                                                   {Managed::NewString("a"), nullptr, Managed::NewString("ccc")});
    source->m_Textures = NewArray<Texture*>(textureClass, {reinterpret_cast<Texture*>(otherTexture), nullptr});
    source->m_Points = NewArray<Point>(Managed::ClassOf<Point>(), {{1, 2}, {3, 4}});
    // A null style is written as a default one, so the reader ends up with a real object in this
    // slot.
    source->m_Styles = NewArray<GUIStyle*>(Managed::ClassOf<GUIStyle>(), {nullptr});
    source->m_IntList = Managed::NewList<int32_t>();
    source->m_IntList->Add(5);
    source->m_IntList->Add(6);

    // The counters are static and shared with the other tests, so they start from zero here.
    Everything::s_BeforeCalls = 0;
    Everything::s_AfterCalls = 0;
    // Other tests construct Inner objects too, so the check below measures the increase and not
    // the total.
    const int constructedBefore = Inner::s_Constructed;
    const std::vector<uint8_t> bytes = WriteFields(source);
    EXPECT_EQ(Everything::s_BeforeCalls, 1);
    EXPECT_EQ(Everything::s_AfterCalls, 0);
    // Writing fills a null nested class field with a constructed object.
    ASSERT_NE(source->m_Inner, nullptr);
    // Just one object is made: the null m_Inners array is written as empty and adds none.
    EXPECT_EQ(Inner::s_Constructed, constructedBefore + 1);

    GUIStyle::s_AfterDeserializeCalls = 0;
    Everything* read = NewInstance<Everything>();
    ReadFields(read, bytes);
    // Still 1 from the write: reading runs the after-deserialize callback but not the
    // before-serialize one.
    EXPECT_EQ(Everything::s_BeforeCalls, 1);
    EXPECT_EQ(Everything::s_AfterCalls, 1);
    // The style field and the one array element.
    EXPECT_EQ(GUIStyle::s_AfterDeserializeCalls, 2);

    EXPECT_TRUE(read->m_Bool);
    EXPECT_EQ(read->m_Char, u'\u00e9');
    EXPECT_EQ(read->m_SByte, -5);
    EXPECT_EQ(read->m_Byte, 250);
    EXPECT_EQ(read->m_Short, -300);
    EXPECT_EQ(read->m_UShort, 60000);
    EXPECT_EQ(read->m_Int, -70000);
    EXPECT_EQ(read->m_UInt, 4000000000u);
    EXPECT_EQ(read->m_Long, source->m_Long);
    EXPECT_EQ(read->m_ULong, source->m_ULong);
    EXPECT_EQ(read->m_Float, 1.5F);
    EXPECT_EQ(read->m_Double, -2.25);
    EXPECT_EQ(Managed::ToUtf8(read->m_String), "text");
    EXPECT_EQ(read->m_Vector3.z, 3.0F);
    EXPECT_EQ(read->m_Vector2.y, 5.0F);
    // Exact comparison works although 0.4 has no exact binary form, because the stored float is
    // never converted.
    EXPECT_EQ(read->m_Color.a, 0.4F);
    EXPECT_EQ(std::memcmp(read->m_Matrix.m, source->m_Matrix.m, sizeof(source->m_Matrix.m)), 0);
    EXPECT_EQ(read->m_Mood, Mood::Angry);
    EXPECT_EQ(read->m_Size, Size::Large);
    ASSERT_NE(read->m_Offset, nullptr);
    // The values behind the pointers are compared, since each managed object has its own native
    // data.
    EXPECT_EQ(*read->m_Offset->m_Ptr, (RectOffsetValue{1, 2, 3, 4}));
    ASSERT_NE(read->m_Style, nullptr);
    EXPECT_EQ(*read->m_Style->m_Ptr, *source->m_Style->m_Ptr);
    // Compares identity: the reference resolves to the very object registered under id 10.
    EXPECT_EQ(AsScripting(read->m_Texture), texture);
    ASSERT_NE(read->m_Inner, nullptr);
    // This is the value of the object the writer filled in, as `source` was given no Inner.
    EXPECT_EQ(read->m_Inner->m_Value, 0);
    EXPECT_EQ(read->m_Point.y, 8);
    // A class without serializable fields still gets its object.
    EXPECT_NE(read->m_Empty, nullptr);
    EXPECT_EQ(Ints(read->m_Ints, read->m_Ints->Length()), (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(read->m_UShorts->Length(), 1);
    EXPECT_EQ((*read->m_UShorts)[0], 9);
    ASSERT_EQ(read->m_Strings->Length(), 3);
    EXPECT_EQ(Managed::ToUtf8((*read->m_Strings)[1]), "");
    EXPECT_EQ(Managed::ToUtf8((*read->m_Strings)[2]), "ccc");
    ASSERT_EQ(read->m_Textures->Length(), 2);
    EXPECT_EQ(AsScripting((*read->m_Textures)[0]), otherTexture);
    EXPECT_EQ((*read->m_Textures)[1], nullptr);
    ASSERT_NE(read->m_Inners, nullptr);
    // The source array was null; like a null list, it is written with count 0 and read as an empty
    // array.
    EXPECT_EQ(read->m_Inners->Length(), 0);
    ASSERT_EQ(read->m_Points->Length(), 2);
    EXPECT_EQ((*read->m_Points)[1].x, 3);
    ASSERT_EQ(read->m_Styles->Length(), 1);
    ASSERT_NE((*read->m_Styles)[0], nullptr);
    EXPECT_EQ(*(*read->m_Styles)[0]->m_Ptr, GUIStyleValue());
    ASSERT_NE(read->m_IntList, nullptr);
    EXPECT_EQ(read->m_IntList->Count(), 2);
    EXPECT_EQ((*read->m_IntList)[1], 6);
    // A null list is written as no elements and read back as an empty list.
    ASSERT_NE(read->m_TextureList, nullptr);
    EXPECT_EQ(read->m_TextureList->Count(), 0);

    // Registered objects would otherwise still be found under these ids by later tests.
    ForgetEngineObject(10);
    ForgetEngineObject(12);
}

TEST(ScriptFieldTransfer, ArraysAreRefilledInPlaceOnlyWhenTheCountMatches)
{
    Everything* source = NewInstance<Everything>();
    Everything* target = NewInstance<Everything>();

    // Equal count: the same array, its elements overwritten.
    source->m_Ints = NewArray<int32_t>(IntClass(), {7, 8, 9});
    // Starts with zeros, so finding 7, 8, 9 in the same array proves it was refilled and not
    // merely kept.
    Managed::ArrayOf<int32_t>* three = NewArray<int32_t>(IntClass(), {0, 0, 0});
    target->m_Ints = three;
    ReadFields(target, WriteFields(source));
    EXPECT_EQ(target->m_Ints, three);
    EXPECT_EQ(Ints(three, 3), (std::vector<int32_t>{7, 8, 9}));

    // Another count: a new array of exactly that count; the old one is untouched.
    Managed::ArrayOf<int32_t>* five = NewArray<int32_t>(IntClass(), {1, 1, 1, 1, 1});
    target->m_Ints = five;
    // The stored count is 3 and the array has 5 elements, so it is replaced instead of being
    // partly filled. Other holders of the old array see no change.
    ReadFields(target, WriteFields(source));
    EXPECT_NE(target->m_Ints, five);
    EXPECT_EQ(target->m_Ints->Length(), 3);
    EXPECT_EQ(Ints(five, 5), (std::vector<int32_t>{1, 1, 1, 1, 1}));

    // An empty array into a null field gives a new empty array; into an empty one keeps it.
    source->m_Ints = NewArray<int32_t>(IntClass(), {});
    target->m_Ints = nullptr;
    ReadFields(target, WriteFields(source));
    ASSERT_NE(target->m_Ints, nullptr);
    Managed::ArrayOf<int32_t>* empty = target->m_Ints;
    // The second read meets an array of length 0 and a stored count of 0; the counts match, so the
    // array from the first read stays.
    ReadFields(target, WriteFields(source));
    EXPECT_EQ(target->m_Ints, empty);
}

TEST(ScriptFieldTransfer, ListsKeepTheirItemArrayForTheSameCount)
{
    Everything* source = NewInstance<Everything>();
    source->m_IntList = Managed::NewList<int32_t>();
    for (int32_t value : {1, 2, 3, 4})
    {
        source->m_IntList->Add(value);
    }
    Everything* target = NewInstance<Everything>();
    auto* list = Managed::NewList<int32_t>();
    // Gives the list 8 slots but a size of 4, which separates the two possible meanings of "same
    // count".
    list->m_Items = Managed::NewArray(IntClass(), 8);
    for (int32_t i = 0; i < 8; ++i)
    {
        // Marker values from 100 to 107 show which slots the read touches.
        Managed::ArrayAt<int32_t>(list->m_Items, i) = 100 + i;
    }
    list->m_Size = 4;
    // An arbitrary version number; finding it again shows that the refill does not count as a
    // change to the list.
    list->m_Version = 77;
    target->m_IntList = list;
    Managed::Array* items = list->m_Items;

    // The stored count 4 is compared with the list's size 4, not with its 8 slots, so the item
    // array is kept.
    ReadFields(target, WriteFields(source));
    EXPECT_EQ(target->m_IntList, list);
    EXPECT_EQ(list->m_Items, items);
    EXPECT_EQ(list->m_Size, 4);
    EXPECT_EQ(list->m_Version, 77);
    // Slots 0 to 3 hold the new values, while the spare slots 4 to 7 keep their markers.
    EXPECT_EQ(Ints(reinterpret_cast<Managed::ArrayOf<int32_t>*>(items), 8),
              (std::vector<int32_t>{1, 2, 3, 4, 104, 105, 106, 107}));

    // Removing the higher index first keeps index 2 valid. The source now holds 2 items against
    // the target's size of 4.
    source->m_IntList->RemoveAt(3);
    source->m_IntList->RemoveAt(2);
    ReadFields(target, WriteFields(source));
    // The list object stays and gets a new item array of exactly 2 slots, with no spare capacity.
    EXPECT_NE(list->m_Items, items);
    EXPECT_EQ(list->m_Items->m_Length, 2);
    EXPECT_EQ(list->m_Size, 2);

    target->m_IntList = nullptr;
    ReadFields(target, WriteFields(source));
    ASSERT_NE(target->m_IntList, nullptr);
    EXPECT_EQ(target->m_IntList->Count(), 2);
    // A list made for a null field is sized the same way, to the stored count.
    EXPECT_EQ(target->m_IntList->m_Items->m_Length, 2);
}

TEST(ScriptFieldTransfer, NestedClassArrayReusesObjectsAndFillsEmptySlots)
{
    Everything* source = NewInstance<Everything>();
    source->m_Inners = NewArray<Inner*>(Managed::ClassOf<Inner>(), {nullptr, nullptr, nullptr});
    // Values 10, 11 and 12 tie each element to its index.
    for (int32_t i = 0; i < 3; ++i)
    {
        (*source->m_Inners)[i] = NewInstance<Inner>();
        (*source->m_Inners)[i]->m_Value = 10 + i;
    }
    Everything* target = NewInstance<Everything>();
    Inner* kept = NewInstance<Inner>();
    // Only slot 0 holds an object. The length equals the stored count of 3, so the array is kept
    // and each slot is treated on its own.
    target->m_Inners = NewArray<Inner*>(Managed::ClassOf<Inner>(), {kept, nullptr, nullptr});
    Managed::ArrayOf<Inner*>* array = target->m_Inners;

    ReadFields(target, WriteFields(source));
    EXPECT_EQ(target->m_Inners, array);
    // The object in slot 0 is read into, so references to it held elsewhere stay good; the empty
    // slots get new objects.
    EXPECT_EQ((*array)[0], kept);
    EXPECT_EQ(kept->m_Value, 10);
    ASSERT_NE((*array)[2], nullptr);
    EXPECT_EQ((*array)[2]->m_Value, 12);
}

TEST(ScriptFieldTransfer, StoredCountsAndLengthsPastTheDataAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };

    // Simple: flag, number, then a string length that runs past the end.
    const Case strings[] = {
        {"string longer than the data", Bytes({1, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 'a'})},
        {"negative string length", Bytes({1, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : strings)
    {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        Simple* simple = NewInstance<Simple>();
        simple->m_Text = Managed::NewString("kept");
        ReadFields(simple, c.bytes);
        // The number comes before the bad length, so it is stored even though the string is
        // refused.
        EXPECT_EQ(simple->m_Number, 5);
    }

    // Counts are stored low byte first, so FF FF FF 7F is 2^31 - 1 and FF FF FF FF is -1. In the
    // last case 3 shorts need 6 bytes and 2 are left.
    const Case counts[] = {
        {"count of 2^31-1", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0})},
        {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"count past the end", Bytes({3, 0, 0, 0, 1, 0})},
    };
    for (const Case& c : counts)
    {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        Shorts* shorts = NewInstance<Shorts>();
        // Its single element matches none of the stored counts, so an accepted count would have to
        // replace the array. The same pointer and the same element afterwards show that the
        // refusal comes before any change.
        Managed::ArrayOf<uint16_t>* before = NewArray<uint16_t>(Managed::ClassOf<uint16_t>(), {4});
        shorts->m_Values = before;
        ReadFields(shorts, c.bytes);
        EXPECT_EQ(shorts->m_Values, before);
        EXPECT_EQ((*before)[0], 4);
    }
}

TEST(ScriptFieldTransfer, ReferencesToAnotherClassOrNoObjectReadAsNull)
{
    ScriptingObjectPtr mesh = NewEngineObject(Managed::ClassOf<Mesh>(), 30);
    Everything* source = NewInstance<Everything>();
    // The cast puts a mesh where the field's type expects a texture. The write stores the
    // reference without complaint; the class is checked on reading.
    source->m_Texture = reinterpret_cast<Texture*>(mesh);
    source->m_Textures = NewArray<Texture*>(Managed::ClassOf<Texture>(), {reinterpret_cast<Texture*>(mesh)});
    const std::vector<uint8_t> bytes = WriteFields(source);

    Everything* read = NewInstance<Everything>();
    ReadFields(read, bytes);
    EXPECT_EQ(read->m_Texture, nullptr);
    // A rejected element becomes null in its slot, and the array keeps its length.
    ASSERT_EQ(read->m_Textures->Length(), 1);
    EXPECT_EQ((*read->m_Textures)[0], nullptr);

    ForgetEngineObject(30);
    // The field holds a live texture before the second read, so null afterwards means it was
    // overwritten and not left alone. By now id 30 belongs to no object.
    read->m_Texture = reinterpret_cast<Texture*>(NewEngineObject(Managed::ClassOf<Texture>(), 31));
    ReadFields(read, bytes);
    EXPECT_EQ(read->m_Texture, nullptr);
    ForgetEngineObject(31);
}

TEST(ScriptFieldTransfer, RemapReachesFieldsArraysAndLists)
{
    Managed::Class* textureClass = Managed::ClassOf<Texture>();
    ScriptingObjectPtr a = NewEngineObject(textureClass, 40);
    ScriptingObjectPtr b = NewEngineObject(textureClass, 42);
    Everything* object = NewInstance<Everything>();
    object->m_Texture = reinterpret_cast<Texture*>(a);
    object->m_Textures = NewArray<Texture*>(textureClass, {reinterpret_cast<Texture*>(a), nullptr});
    object->m_TextureList = Managed::NewList<Texture*>();
    object->m_TextureList->Add(reinterpret_cast<Texture*>(a));
    object->m_Inner = NewInstance<Inner>();
    object->m_Inner->m_Texture = reinterpret_cast<Texture*>(a);
    Managed::ArrayOf<Texture*>* array = object->m_Textures;

    // Only 40 is mapped. Object `a` sits in a plain field, an array, a list and a nested class, so
    // each of those paths has to reach the functor.
    MapIDs functor;
    functor.map[40] = 42;
    RemapFields(object, functor, true);
    EXPECT_EQ(AsScripting(object->m_Texture), b);
    // Elements are replaced inside the existing array, and the null one stays null.
    EXPECT_EQ(object->m_Textures, array);
    EXPECT_EQ(AsScripting((*array)[0]), b);
    EXPECT_EQ((*array)[1], nullptr);
    EXPECT_EQ(AsScripting((*object->m_TextureList)[0]), b);
    EXPECT_EQ(AsScripting(object->m_Inner->m_Texture), b);
    // The functor sees the script-field flag on every reference.
    for (int32_t flags : functor.seenFlags)
    {
        // The comparison masks the flags because a reference may carry other bits as well.
        EXPECT_EQ(flags & kScriptFieldMetaFlag, kScriptFieldMetaFlag);
    }

    // Without write-back nothing is mapped, but a reference to a destroyed object becomes null.
    ForgetEngineObject(42);
    RemapFields(object, functor, false);
    EXPECT_EQ(object->m_Texture, nullptr);
    ForgetEngineObject(40);
}

TEST(ScriptFieldTransfer, RemapGivesNullListsAnEmptyListOnlyWithWriteBack)
{
    MapIDs functor;
    Everything* object = NewInstance<Everything>();
    Everything::s_AfterCalls = 0;
    // The pass without write-back must come first, because the later one fills the null fields on
    // this same object.
    RemapFields(object, functor, false);
    EXPECT_EQ(object->m_TextureList, nullptr);
    EXPECT_EQ(object->m_Textures, nullptr);
    // A nested class that holds references gets its object during a remap.
    EXPECT_NE(object->m_Inner, nullptr);
    EXPECT_EQ(Everything::s_AfterCalls, 0);

    RemapFields(object, functor, true);
    ASSERT_NE(object->m_TextureList, nullptr);
    EXPECT_EQ(object->m_TextureList->Count(), 0);
    ASSERT_NE(object->m_Textures, nullptr);
    EXPECT_EQ(object->m_Textures->Length(), 0);
    // The after-deserialize callback runs only when the remap writes back; the first pass left the
    // counter at 0.
    EXPECT_EQ(Everything::s_AfterCalls, 1);
    // No references inside: the struct array stays null.
    EXPECT_EQ(object->m_Points, nullptr);
}

TEST(ScriptFieldTransfer, SwappedReadReversesWordsButNotBytes)
{
    // The number is stored high byte first: 0, 0, 1, 0 is 0x00000100, which is 256. The string
    // length 0, 0, 0, 3 is swapped as well, while the flag and the characters are single bytes and
    // keep their order.
    const std::vector<uint8_t> simpleBytes = Bytes({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0});
    MemoryCacherRead simpleData(simpleBytes, 16);
    // Set up by hand because ReadFields is tied to the unswapped reader. The order is the same:
    // InitRead, the transfer, then End.
    SwappedReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(simpleData, 0, simpleBytes.size());
    Simple* simple = NewInstance<Simple>();
    TransferScriptFields(transfer, AsScripting(simple), ScriptingClassOf<Simple>(), nullptr);
    transfer.GetCachedReader().End();
    EXPECT_TRUE(simple->m_Flag);
    EXPECT_EQ(simple->m_Number, 256);
    EXPECT_EQ(Managed::ToUtf8(simple->m_Text), "abc");

    // Each two-byte element is swapped on its own: 0, 1 gives 1 and 3, 4 gives 0x0304. The last
    // two zeros are padding.
    const std::vector<uint8_t> shortBytes = Bytes({0, 0, 0, 3, 0, 1, 0, 2, 3, 4, 0, 0});
    MemoryCacherRead shortData(shortBytes, 16);
    SwappedReadTransfer shortTransfer(0, kMemTempAlloc);
    shortTransfer.GetCachedReader().InitRead(shortData, 0, shortBytes.size());
    Shorts* shorts = NewInstance<Shorts>();
    TransferScriptFields(shortTransfer, AsScripting(shorts), ScriptingClassOf<Shorts>(), nullptr);
    // The reader stops at 12, which is 4 for the count, 6 for the elements and 2 for the padding,
    // so the swapped read consumes the alignment bytes too. The position is taken before End
    // closes the read.
    EXPECT_EQ(shortTransfer.GetCachedReader().GetPosition(), shortBytes.size());
    shortTransfer.GetCachedReader().End();
    ASSERT_NE(shorts->m_Values, nullptr);
    ASSERT_EQ(shorts->m_Values->Length(), 3);
    EXPECT_EQ((*shorts->m_Values)[0], 1);
    EXPECT_EQ((*shorts->m_Values)[2], 0x0304);
}
