/*
 * Checks the stored records of game objects, components, transforms and rect transforms by writing
 * them, reading them back and comparing the results as text. CheckRecord is the core: it writes a
 * fixture object, holds the bytes against a generated type tree and reads them into two blank
 * objects by two different paths. A blank object picks up pointers to live fixture objects, so
 * Discard cuts those before deleting it. Further tests alter the tree or build the bytes by hand
 * to cover older versions, a renamed field and component lists kept in a resource image.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Transform/tests/TransformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Taking doubles lets integers, IDs and floats share %g; snprintf ignores the arguments a format
// does not use.
std::string Text(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format, a, b, c, d);
    return buffer;
}

int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The record's fields as text; the hierarchy references only when asked.
std::string Describe(Object& object, bool hierarchy)
{
    std::string out;
    // The casts are tried one after another, not as alternatives, so a rect transform passes
    // through the component, transform and rect parts and prints all three.
    if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(&object))
    {
        if (hierarchy)
        {
            for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                out += Text("component %g:%g ", gameObject->GetComponentClassIDAtIndex(i),
                            IDOf(gameObject->GetComponentAtIndex(i)));
            }
        }
        out += Text("layer %g tag %g active %g ", gameObject->GetLayer(), gameObject->GetTag(), gameObject->IsActive());
        out += std::string("name ") + gameObject->GetName();
    }
    if (auto* component = dynamic_cast<Vorla::Component*>(&object); component != nullptr && hierarchy)
    {
        out += Text("owner %g ", IDOf(component->GetGameObjectPtr()));
    }
    if (auto* transform = dynamic_cast<Transform*>(&object))
    {
        const Quaternionf& r = transform->GetLocalRotation();
        const Vector3f& p = transform->GetLocalPosition();
        const Vector3f& s = transform->GetLocalScale();
        out += Text("rotation %g %g %g %g ", r.x, r.y, r.z, r.w);
        out += Text("position %g %g %g ", p.x, p.y, p.z) + Text("scale %g %g %g ", s.x, s.y, s.z);
        if (hierarchy)
        {
            for (Transform* child : transform->GetChildren())
            {
                out += Text("child %g ", IDOf(child));
            }
            out += Text("father %g ", IDOf(transform->GetParent()));
        }
    }
    if (auto* rect = dynamic_cast<UI::RectTransform*>(&object))
    {
        for (const Vector2f* v : {&rect->GetAnchorMin(), &rect->GetAnchorMax(), &rect->GetAnchoredPosition(),
                                  &rect->GetSizeDelta(), &rect->GetPivot()})
        {
            out += Text("(%g %g) ", v->x, v->y);
        }
    }
    return out;
}

// An unattached object of the class for reading into; Discard drops what a read linked into it.
template <class T>
T& Blank(int32_t classID)
{
    // The class ID decides what is created, and T is only the type it is handled as, so a blank
    // listener can be used as a plain Component.
    return *static_cast<T*>(CreateObjectByClassID(classID, 0, kMemBaseObject));
}

void Discard(Object& object)
{
    if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(&object))
    {
        // The entries point at components of the fixture, which must not be affected when the
        // blank object is deleted.
        gameObject->GetComponentEntriesInternal().clear();
    }
    if (auto* component = dynamic_cast<Vorla::Component*>(&object))
    {
        component->SetGameObjectInternal(nullptr);
    }
    if (auto* transform = dynamic_cast<Transform*>(&object))
    {
        transform->GetChildrenInternal().clear();
        // Only the father has to go, so the present rotation, position and scale are handed back
        // in with a null parent.
        transform->SetLoadedStateInternal(transform->GetLocalRotation(), transform->GetLocalPosition(),
                                          transform->GetLocalScale(), nullptr);
    }
    DeleteObjectNow(&object);
}

// Writes the record, checks its size and that its generated tree walks exactly the written bytes
// (and lacks the hierarchy fields under the cloning flag), then reads it back through the binary
// and the type-tree-checked read.
template <class T>
void CheckRecord(T& source, uint32_t flags, size_t expectedSize)
{
    TransferTest::FileTranslator translator;
    bool hierarchy = (flags & kSkipComponentGameObject) == 0;
    Bytes bytes = TransferTest::Write(flags, [&](BinaryWriteTransfer& t) { source.Transfer(t); });
    EXPECT_EQ(bytes.size(), expectedSize);

    TypeTree tree;
    GenerateTypeTree(source, source.GetClassName(), tree, flags);
    // Equality catches a field missing from the tree as well as one too many.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, flags), bytes.size());
    std::string dump = TransferTest::DumpTree(tree);
    // The spaces around each name keep it from matching inside a longer one.
    for (const char* field : {" m_Component ", " m_GameObject ", " m_Children ", " m_Father "})
    {
        if (!hierarchy)
        {
            EXPECT_EQ(dump.find(field), std::string::npos) << field << "\n" << dump;
        }
    }

    T& binary = Blank<T>(source.GetClassID());
    TransferTest::Read<BinaryReadTransfer>(bytes, flags, [&](auto& t) { binary.Transfer(t); });
    EXPECT_EQ(Describe(binary, hierarchy), Describe(source, hierarchy));
    Discard(binary);

    T& safe = Blank<T>(source.GetClassID());
    // This path reads with the help of the tree, so it also shows that the tree's names and types
    // fit the record.
    TransferTest::SafeRead(tree, bytes, flags,
                           [&](SafeReadTransfer& t) { t.TransferRoot(safe, source.GetClassName()); });
    EXPECT_EQ(Describe(safe, hierarchy), Describe(source, hierarchy));
    Discard(safe);
}

// Builds World with child Hero, and Arm and Panel below Hero, which also carries a listener.
// Members are initialized in declaration order and the references come from scene, so scene has to
// stay declared first; it is then destroyed last.
class ObjectRecords : public testing::Test
{
public:
    ObjectRecords()
        : world(scene.Make("World"))
        , hero(scene.Make("Hero", &world, false, true))
        , arm(scene.Make("Arm", &hero))
        , panel(scene.MakeRect("Panel", &hero))
        , listener(scene.Listen(hero))
    {
        hero.SetLocalPosition(Vector3f(1, 2, 3));
        // Already of unit length, as 0.36 + 0.64 = 1. Position and scale differ from axis to axis,
        // so swapped components would show.
        hero.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
        hero.SetLocalScale(Vector3f(2, 3, 4));
        TestScene::GameObjectOf(hero).SetLayer(3);
        TestScene::GameObjectOf(hero).SetTag(7);
        panel.SetAnchorMin(Vector2f(0.1f, 0.2f));
        panel.SetAnchorMax(Vector2f(0.7f, 0.9f));
        panel.SetAnchoredPosition(Vector2f(5, 6));
        panel.SetSizeDelta(Vector2f(30, 40));
        panel.SetPivot(Vector2f(0, 1));
    }

    Vorla::GameObject& heroObject() { return TestScene::GameObjectOf(hero); }

    TestScene scene;
    Transform& world;
    Transform& hero;
    Transform& arm;
    UI::RectTransform& panel;
    ListenerComponent& listener;
};

TEST_F(ObjectRecords, WriteMatchesTheTreeAndReadsBack)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        size_t size;
        std::function<void(ObjectRecords&, uint32_t, size_t)> check;
    };

    auto gameObject = [](ObjectRecords& f, uint32_t flags, size_t size)
    {
        CheckRecord(f.heroObject(), flags, size);
    };
    auto component = [](ObjectRecords& f, uint32_t flags, size_t size)
    {
        // Naming Component picks the base class's Transfer, so fields the listener might add stay
        // out and the record is just the 12-byte owner reference, or nothing when cloned.
        CheckRecord<Vorla::Component>(f.listener, flags, size);
    };
    auto transform = [](ObjectRecords& f, uint32_t flags, size_t size)
    {
        CheckRecord(f.hero, flags, size);
    };
    auto rect = [](ObjectRecords& f, uint32_t flags, size_t size)
    {
        CheckRecord(f.panel, flags, size);
    };
    // Game object: count, (class id, reference) per component, layer, "Hero" with its length, tag,
    // active byte. Transform: owner, ten floats, two children, father. Rect transform: ten more floats.
    const Case cases[] = {
        {"game object in a file", kReadWriteFromSerializedFile, 4 + 2 * 16 + 4 + 8 + 2 + 1, gameObject},
        {"game object in memory", kNoTransferFlags, 4 + 2 * 16 + 4 + 8 + 2 + 1, gameObject},
        {"game object cloned", kSkipComponentGameObject, 4 + 8 + 2 + 1, gameObject},
        {"component in a file", kReadWriteFromSerializedFile, 12, component},
        {"component cloned", kSkipComponentGameObject, 0, component},
        {"transform in a file", kReadWriteFromSerializedFile, 12 + 40 + 4 + 2 * 12 + 12, transform},
        {"transform cloned", kSkipComponentGameObject, 40, transform},
        {"rect transform in a file", kReadWriteFromSerializedFile, 12 + 40 + 4 + 12 + 40, rect},
        {"rect transform cloned", kSkipComponentGameObject, 40 + 40, rect},
    };
    // A reference takes 12 bytes and a component entry 16. That makes 51 bytes for the game object
    // or 15 cloned, 92 for Hero's transform or 40 cloned, and 108 for the panel, whose empty child
    // list is only a count, or 80 cloned. Cloning drops the counts along with the entries.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.check(*this, c.flags, c.size);
    }
}

TEST_F(ObjectRecords, InMemoryReferenceIsTheInstanceIDAndEightZeroBytes)
{
    Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { listener.Transfer_BinaryWrite(t); });
    ASSERT_EQ(bytes.size(), 12u);
    int32_t id = 0;
    // The first four bytes are the ID in native byte order, and copying them avoids an unaligned
    // read.
    std::memcpy(&id, bytes.data(), 4);
    EXPECT_EQ(id, heroObject().GetInstanceID());
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.end()), Bytes(8, 0));
}

TEST_F(ObjectRecords, OldGameObjectRecordsOfStoredObjectsLoadActive)
{
    struct Case
    {
        int16_t storedVersion;
        bool persistent;
        bool active;
    };

    // The stored state is inactive in all three cases. Version 3 on a persistent object overrides
    // it with active; version 3 on any other object, and version 4, keep what was stored.
    const Case cases[] = {{3, true, true}, {3, false, false}, {4, true, false}};
    heroObject().SetActive(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.storedVersion << " persistent " << c.persistent);
        Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { heroObject().Transfer(t); });
        TypeTree tree;
        GenerateTypeTree(heroObject(), "GameObject", tree, 0);
        // Only the tree claims the older version; the bytes are those of the current record.
        tree.GetNode(0).version = c.storedVersion;
        auto& read = Blank<Vorla::GameObject>(Vorla::GameObject::kClassID);
        read.SetPersistentBit(c.persistent);
        TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, "GameObject"); });
        EXPECT_EQ(read.IsActive(), c.active);
        EXPECT_STREQ(read.GetName(), "Hero");
        // Taken back before Discard, so that no object still marked as persistent is deleted.
        read.SetPersistentBit(false);
        Discard(read);
    }
}

TEST_F(ObjectRecords, RectTransformReadsTheOldAnchoredPositionName)
{
    Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { panel.Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(panel, "RectTransform", tree, 0);
    TypeNodeCursor renamed = FindTypeNodeByPath(tree.Root(), "m_AnchoredPosition");
    ASSERT_FALSE(renamed.IsEnd());
    // The bytes stay as written and only the tree's field name changes, so the read has to map
    // m_Position to m_AnchoredPosition. The size delta, stored right after it, shows that the next
    // field still lines up.
    tree.SetFieldName(renamed, "m_Position");

    auto& read = Blank<UI::RectTransform>(UI::RectTransform::kClassID);
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(read, "RectTransform"); });
    EXPECT_EQ(read.GetAnchoredPosition(), Vector2f(5, 6));
    EXPECT_EQ(read.GetSizeDelta(), Vector2f(30, 40));
    Discard(read);
}

// The component list stored in a resource image: (count, offset) in the stream, the pairs in the
// image, in the stream's byte order.
TEST_F(ObjectRecords, ComponentListFromResourceImageIsCheckedAndDecoded)
{
    struct Case
    {
        const char* what;
        bool swapped;
        uint32_t offset;
        bool inImage;
    };

    // Two pairs of 16 bytes need 32 of the image's 48. Offset 16 ends exactly at 48, offset 40
    // would end at 72, and 0xFFFFFFF0 + 32 wraps to 16 in 32 bits, which a check of the plain sum
    // would accept.
    const Case cases[] = {
        {"binary", false, 16, true},
        {"swapped", true, 16, true},
        {"offset past the image", false, 40, false},
        {"offset wrapping around", false, 0xFFFFFFF0u, false},
    };
    TransferTest::FileTranslator translator;
    const int32_t stale = -2000000000; // registered to nothing
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes stream;
        // Writes a value in the stream's byte order, appending unless a position is given. The
        // width comes from the argument's type, so callers cast each value to the width of its
        // field.
        auto put = [&](Bytes& out, auto value, size_t at = SIZE_MAX)
        {
            uint8_t raw[sizeof(value)];
            std::memcpy(raw, &value, sizeof(value));
            if (c.swapped)
            {
                std::reverse(raw, raw + sizeof(value));
            }
            if (at == SIZE_MAX)
            {
                out.insert(out.end(), raw, raw + sizeof(value));
            }
            else
            {
                std::memcpy(out.data() + at, raw, sizeof(value));
            }
        };
        put(stream, uint32_t(2));
        put(stream, c.offset);
        put(stream, uint32_t(9)); // layer
        put(stream, int32_t(2));
        // Two zero bytes pad the name to a multiple of four, where the tag follows. Single
        // characters have no byte order, so put is not needed.
        stream.insert(stream.end(), {'O', 'K', 0, 0});
        put(stream, uint16_t(4)); // tag
        stream.push_back(1);

        ResourceImage image("sharedassets0.assets.res", 48);
        // The first 16 bytes stay zero, so pairs read without applying the offset would come out
        // wrong.
        Bytes pairs(48, 0);
        put(pairs, int32_t(Transform::kClassID), 16);
        put(pairs, int32_t(1), 20);
        // Widened before multiplying because an ID times 1000 can exceed 32 bits; the stale one
        // becomes -2000000000000. The check against &hero below shows that the ID is recovered.
        put(pairs, int64_t(int64_t(hero.GetInstanceID()) * 1000), 24);
        put(pairs, int32_t(ListenerComponent::kListenerClassID), 32);
        put(pairs, int32_t(1), 36);
        put(pairs, int64_t(int64_t(stale) * 1000), 40);
        std::memcpy(image.GetData(), pairs.data(), pairs.size());

        auto& read = Blank<Vorla::GameObject>(Vorla::GameObject::kClassID);
        // An entry already present tells the outcomes apart: an accepted list replaces it, a
        // rejected one leaves it alone.
        read.GetComponentEntriesInternal().push_back(Vorla::ComponentEntry{33, &listener});
        auto readWith = [&](auto& t)
        {
            t.GetCachedReader().SetResourceImage(kResourceImageDefault, &image);
            t.GetCachedReader().SetActiveResourceImage(kResourceImageDefault);
            read.Transfer(t);
            // The read must leave no image active, even when the list was rejected.
            EXPECT_EQ(t.GetCachedReader().GetActiveResourceImage(), nullptr);
        };
        std::string reports = CaptureReports(
            [&]
            {
                if (c.swapped)
                {
                    TransferTest::Read<SwappedReadTransfer>(stream, kReadWriteFromSerializedFile, readWith);
                }
                else
                {
                    TransferTest::Read<BinaryReadTransfer>(stream, kReadWriteFromSerializedFile, readWith);
                }
            });
        if (c.inImage)
        {
            EXPECT_EQ(reports, "");
            ASSERT_EQ(read.GetComponentCount(), 2u);
            EXPECT_EQ(read.GetComponentClassIDAtIndex(0), Transform::kClassID);
            EXPECT_EQ(read.GetComponentAtIndex(0), &hero);
            // A reference that no longer resolves leaves its entry without a component.
            EXPECT_EQ(read.GetComponentClassIDAtIndex(1), ListenerComponent::kListenerClassID);
            EXPECT_EQ(read.GetComponentAtIndex(1), nullptr);
        }
        else
        {
            EXPECT_NE(reports.find("is too small for the data it should hold"), std::string::npos) << reports;
            ASSERT_EQ(read.GetComponentCount(), 1u);
            EXPECT_EQ(read.GetComponentAtIndex(0), &listener);
        }
        // Layer, name, tag and active state follow the list in the stream and must be right in all
        // four cases, so a rejected list may not stop or shift the rest of the read.
        EXPECT_EQ(Describe(read, false), "layer 9 tag 4 active 1 name OK");
        Discard(read);
    }
}
} // namespace
