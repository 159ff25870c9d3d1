// The legacy curve-binding helpers: curve ids with their hash and the set that numbers them, and
// the marks on animated transforms.
#include "Runtime/Animation/AnimatedTransformMarks.h"
#include "Runtime/Animation/BoundCurve.h"
#include "Runtime/Animation/CurveID.h"
#include "Runtime/Animation/TypeTreeCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Leaves the script null and uses class id 4. The 4 in the expected values is not that class id:
// the next test gets an equal hash for class id 23.
uint32_t HashOf(const char* path, const char* attribute)
{
    CurveID id(path, 4, attribute, nullptr);
    id.ComputeHash();
    return id.hash;
}

TEST(CurveID, HashesPathAndAttributeWithSignedBytesAndNeverBelowTwo)
{
    // 0x61 ^ 4 is 0x65. With two characters the first moves up four bits before the second is
    // added: 0x610 + 0x62 = 0x672, then ^ 4 gives 0x676.
    EXPECT_EQ(HashOf("", "a"), 0x61u ^ 4u);
    EXPECT_EQ(HashOf("ab", ""), ((0x61u << 4) + 0x62u) ^ 4u);
    // A byte of 0xFF counts as -1.
    EXPECT_EQ(HashOf("\xff", ""), 0x0FFFFF0Fu ^ 4u);
    // Results of 0 and 1 would read as empty and deleted buckets.
    EXPECT_EQ(HashOf("", "\x04"), 2u);
    // 0x04 ^ 4 is 0 and 0x05 ^ 4 is 1, so both inputs end at the floor of 2.
    EXPECT_EQ(HashOf("", "\x05"), 2u);
}

TEST(CurveIDSet, NumbersDistinctIdsInFirstInsertionOrder)
{
    // Sized far above the four ids inserted here, so that the equal bucket count below shows that
    // no growth took place.
    CurveIDSet set(1024);
    const size_t roomy = set.BucketCount();
    CurveID a("root/arm", 4, "m_LocalRotation", nullptr);
    CurveID b("root/arm", 4, "m_LocalPosition", nullptr);
    CurveID again("root/arm", 4, "m_LocalRotation", nullptr);
    EXPECT_EQ(set.Insert(a), 0u);
    EXPECT_EQ(set.Insert(b), 1u);
    // An equal id gets the number of its first insertion and uses up none, which is why the next
    // new id below gets 2 and not 3.
    EXPECT_EQ(set.Insert(again), 0u);
    EXPECT_EQ(set.BucketCount(), roomy);

    // The class id is not hashed but keeps ids apart.
    CurveID renderer("root/arm", 23, "m_LocalRotation", nullptr);
    // This id is not inserted yet, so its hash has to be computed by hand; a has had its hash
    // since its own insertion.
    renderer.ComputeHash();
    EXPECT_EQ(renderer.hash, a.hash);
    EXPECT_EQ(set.Insert(renderer), 2u);
    // Only a non-null pointer that differs from a's null script is needed. No Object lives at this
    // address, so the check holds only while the set compares the pointer without following it.
    const Object* script = reinterpret_cast<const Object*>(&set);
    CurveID scripted("root/arm", 4, "m_LocalRotation", script);
    EXPECT_EQ(set.Insert(scripted), 3u);
}

TEST(CurveIDSet, GrowsBeforeHalfFullAndKeepsEveryIndex)
{
    CurveIDSet set;
    EXPECT_EQ(set.BucketCount(), 32u);
    // All paths are stored before the first c_str() is taken, because a push_back that reallocates
    // would invalidate pointers taken earlier.
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i)
    {
        paths.push_back("bone" + std::to_string(i));
    }
    for (int i = 0; i < 40; ++i)
    {
        CurveID id(paths[size_t(i)].c_str(), 4, "m_LocalScale", nullptr);
        EXPECT_EQ(set.Insert(id), uint32_t(i));
        // Checked after each insertion, so growth that comes one step late fails here and not just
        // at the end.
        EXPECT_LE(set.size() * 2, set.BucketCount());
    }
    // 40 ids need at least 80 buckets at this load; 64 would be too few, so the table ends at 128.
    EXPECT_EQ(set.BucketCount(), 128u);
    // The second pass runs after the growth. It would get other numbers if an index followed from
    // the bucket instead of the insertion order.
    for (int i = 0; i < 40; ++i)
    {
        CurveID id(paths[size_t(i)].c_str(), 4, "m_LocalScale", nullptr);
        EXPECT_EQ(set.Insert(id), uint32_t(i));
    }
    EXPECT_EQ(set.size(), 40u);
}

TEST(AnimatedTransformMarks, CollectsTheTopmostMarkedTransformsDepthFirst)
{
    // root { a { a1 { a11 } }, b { b1, b2 } }
    std::vector<Vorla::GameObject*> objects;
    // Records the objects in creation order, which makes objects[0] the root that the end of the
    // test destroys.
    auto make = [&](const char* name, Transform* parent)
    {
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        objects.push_back(&gameObject);
        Transform& transform = *GetTransformOf(gameObject);
        if (parent != nullptr)
        {
            transform.SetParent(parent);
        }
        return &transform;
    };
    Transform* root = make("root", nullptr);
    Transform* a = make("a", root);
    Transform* a1 = make("a1", a);
    Transform* a11 = make("a11", a1);
    Transform* b = make("b", root);
    Transform* b1 = make("b1", b);
    Transform* b2 = make("b2", b);
    // b2 is marked before b1, so the expected order b1, b2 can come only from the hierarchy. a11
    // lies below the marked a1 and must not be listed itself.
    for (Transform* marked : {a1, a11, b2, b1})
    {
        marked->SetAnimated(true);
    }
    AnimatedTransformList list;
    CollectTopmostAnimatedTransforms(*root, list);
    EXPECT_EQ(list, (AnimatedTransformList{a1, b1, b2}));

    // a carries no mark, so clearing has to go on below an unmarked transform, and below the
    // marked a1 to reach a11 as well. The branch under b is outside and keeps its marks.
    ClearAnimatedMarks(*a);
    EXPECT_FALSE(a1->IsAnimated());
    EXPECT_FALSE(a11->IsAnimated());
    EXPECT_TRUE(b1->IsAnimated());
    list.clear();
    CollectTopmostAnimatedTransforms(*root, list);
    EXPECT_EQ(list, (AnimatedTransformList{b1, b2}));
    ClearAnimatedMarks(*root);
    DestroyGameObject(*objects[0]);
}

TEST(TypeTreeCache, HoldsOneEntryPerClassFromStartUp)
{
    TypeTreeCache* cache = GetTypeTreeCache();
    ASSERT_NE(cache, nullptr);
    // An id no class has and no earlier run of this test took, so that nothing has filled it.
    static int32_t s_NextUnusedID = -7;
    // The first run takes -7 and a repeat in the same process -8, since the entry made here stays
    // in the cache.
    const int32_t kUnusedID = s_NextUnusedID--;
    EXPECT_EQ(cache->Find(kUnusedID), cache->End());
    // The reference names the slot in the cache, so the assignment below is what fills the entry.
    // A new slot starts as null.
    TypeTree*& entry = cache->FindOrInsert(kUnusedID);
    EXPECT_EQ(entry, nullptr);
    entry = new TypeTree();
    ASSERT_NE(cache->Find(kUnusedID), cache->End());
    EXPECT_EQ(cache->Find(kUnusedID)->second, entry);
    // Comparing addresses shows that a second call returns the same slot and does not replace the
    // filled one.
    EXPECT_EQ(&cache->FindOrInsert(kUnusedID), &entry);
}

TEST(BoundCurve, WritesFloatsBoolsAndActivityAndRefusesMaterialSlotsTheRendererLacks)
{
    struct Case
    {
        const char* what;
        float value;
        float expectedFloat;
        uint8_t expectedBool;
    };

    // The bool rule goes by magnitude: 0.0005 is non-zero yet gives 0, while -0.25 gives 1. The
    // float target takes all three values unchanged.
    const Case cases[] = {
        {"plain", 0.5f, 0.5f, 1},
        {"inside the bool threshold", 0.0005f, 0.0005f, 0},
        {"negative", -0.25f, -0.25f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // 7 and 9 are not among the expected results, so a write that did not happen cannot pass.
        float field = 7.0f;
        uint8_t flag = 9;
        BoundCurve floatCurve;
        floatCurve.kind = BoundCurve::MakeKind(BoundCurve::kFloat);
        floatCurve.targetPtr = &field;
        EXPECT_EQ(floatCurve.SetFloatValue(c.value), 1);
        EXPECT_EQ(field, c.expectedFloat);
        BoundCurve boolCurve;
        boolCurve.kind = BoundCurve::MakeKind(BoundCurve::kBool);
        boolCurve.targetPtr = &flag;
        EXPECT_EQ(boolCurve.SetFloatValue(c.value), 1);
        EXPECT_EQ(flag, c.expectedBool);
    }

    Vorla::GameObject& gameObject = CreateGameObjectWithComponents("lit", "Transform", "MeshRenderer", nullptr);
    BoundCurve active;
    active.kind = BoundCurve::MakeKind(BoundCurve::kGameObjectActive);
    // Activity is written through targetObject, where the float and bool curves above write
    // through targetPtr.
    active.targetObject = &gameObject;
    EXPECT_EQ(active.SetFloatValue(0.0f), 1);
    EXPECT_FALSE(gameObject.IsActive());
    EXPECT_EQ(active.SetFloatValue(1.0f), 1);
    EXPECT_TRUE(gameObject.IsActive());

    Renderer* renderer = nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        renderer = renderer != nullptr ? renderer : dynamic_cast<Renderer*>(gameObject.GetComponentAtIndex(i));
    }
    ASSERT_NE(renderer, nullptr);
    // With one material, slot 0 is the only valid index. The loop tries one below it, the first
    // past the end and one further out.
    renderer->SetMaterialCount(1);
    for (uint32_t kind : {BoundCurve::kMaterialFloat, BoundCurve::kMaterialColor, BoundCurve::kMaterialScaleOffset})
    {
        for (int32_t index : {-1, 1, 5})
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " slot " << index);
            BoundCurve material;
            material.kind = BoundCurve::MakeKind(BoundCurve::Kind(kind), 0, 2);
            material.targetObject = renderer;
            material.materialIndex = index;
            EXPECT_EQ(material.SetFloatValue(1.0f), 0);
            // A refused write must not make room for the slot by growing the material list.
            EXPECT_EQ(renderer->GetMaterialCount(), 1);
        }
    }
    // A curve left at its defaults and one for an object reference both report 0, as neither has a
    // float to write.
    BoundCurve unbound;
    EXPECT_EQ(unbound.SetFloatValue(1.0f), 0);
    BoundCurve reference;
    reference.kind = BoundCurve::MakeKind(BoundCurve::kSpriteReference);
    EXPECT_EQ(reference.SetFloatValue(1.0f), 0);
    DestroyGameObject(gameObject);
}

TEST(BoundCurve, PacksKindChannelAndComponentIntoOneWord)
{
    BoundCurve curve;
    // 0xABCDEF needs 24 bits and 3 needs two, so a field that is too narrow or overlaps its
    // neighbour changes one of the three values read back.
    curve.kind = BoundCurve::MakeKind(BoundCurve::kBlendShape, 0xABCDEF, 3);
    EXPECT_EQ(curve.GetKind(), uint32_t(BoundCurve::kBlendShape));
    EXPECT_EQ(curve.GetIndex(), 0xABCDEFu);
    EXPECT_EQ(curve.GetComponent(), 3u);
}
} // namespace
