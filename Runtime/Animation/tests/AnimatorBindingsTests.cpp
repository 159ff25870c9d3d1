// An animator's bindings to its hierarchy and the write-back of evaluated values: path hashes,
// skeleton node transforms, generic bindings with their dropped constant channels, root indices and
// layer root-motion flags, the destruction callbacks, and which members the writers store.
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorWriteBack.h"
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/LayerConstant.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/KernelMath.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace
{
// The terminating zero isn't hashed, so the result depends only on the visible characters. Binding
// paths, avatar node ids and the `m_IsActive` attribute below all go through here, which is what
// lets them match.
uint32_t PathCrc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Counts what the bindings take and give back, so a leak shows as a difference.
class BindingAllocator final : public kinovo::memory::Allocator
{
public:
    // `live` goes up once per request and down once per non-null block returned, so it reads zero
    // exactly when the two balance. Returning null is allowed and leaves the count alone.
    void* Allocate(size_t size, size_t alignment) override
    {
        ++live;
        return inner.Allocate(size, alignment);
    }

    void Deallocate(void* pointer) override
    {
        if (pointer != nullptr)
        {
            --live;
        }
        inner.Deallocate(pointer);
    }

    int live = 0;
    // Supplies the real memory. The fixture also takes its value constant straight from here, so
    // that block stays out of `live`.
    kinovo::memory::KinovoAllocator inner{kMemAnimation};
};

// A component that records its after-load steps; never registered with the object model.
class AfterLoadRecorder final : public Vorla::Component
{
public:
    AfterLoadRecorder()
        : Vorla::Component(kMemAnimation)
    {
    }

    ~AfterLoadRecorder() override = default;

    int32_t ClassIDOfInstance() const override { return 114; }

    // Keeps every mode in call order, so a test can check both how often the step ran and with
    // what argument.
    void AfterLoad(int32_t mode) override { modes.push_back(mode); }

    float speed = 0.0f;
    float height = 0.0f;
    bool flying = false;
    std::vector<int32_t> modes;
};

// A handler that takes every value and never reports a change.
class TakingHandler final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundProperty&) const override { return taken; }

    void SetFloatValue(const BoundProperty&, float value) const override { taken = value; }

    void SetPPtrValue(const BoundProperty&, InstanceID) const override {}

    InstanceID GetPPtrValue(const BoundProperty&) const override { return 0; }

    bool GenerateBinding(const char*, bool, GenericBinding&) const override { return true; }

    int32_t BindValue(Object&, const GenericBinding&, BoundProperty&) const override { return 0; }

    // Mutable because the interface's setter is const. Tests read it to see that a write arrived.
    mutable float taken = 0.0f;
};

// Holds everything a binding set points to, since the set stores raw pointers into these members.
// Bindings come from the counting `allocator`, avatar data comes from `blobs`, and the value
// constant comes from `allocator.inner`, so the leak check sees the bindings alone.
class AnimatorBindingsTest : public ::testing::Test
{
protected:
    // The order matters: the bindings go first, then the count is checked, and the scene objects
    // go last, so no bound object is destroyed while a record still refers to it. A test that
    // bound nothing passes the null pointers the fixture started with.
    void TearDown() override
    {
        DestroyAnimatorGenericBindings(generic, allocator);
        DestroySkeletonTransformBindings(skeletonBindings, allocator);
        EXPECT_EQ(allocator.live, 0) << "everything the bindings took went back";
        // Freed through `inner` because it was created there; going through `allocator` would push
        // the count below zero.
        kinovo::DestroyValueArrayConstant(valueConstant, allocator.inner);
        for (Vorla::GameObject* gameObject : objects)
        {
            DestroyGameObject(*gameObject);
        }
    }

    Transform& Make(const char* name, Transform* parent = nullptr, const char* kind = "Transform")
    {
        Vorla::GameObject& gameObject = NewGameObjectWithComponents(name, true, 0, kind, nullptr);
        Transform& transform = static_cast<Transform&>(*gameObject.GetTransform());
        if (parent != nullptr)
        {
            transform.SetParent(parent, false);
        }
        else
        {
            // Only roots are recorded. A test may therefore destroy a child itself without
            // TearDown reaching for it a second time.
            objects.push_back(&gameObject);
        }
        return transform;
    }

    // An avatar skeleton whose node i has the given parent and the path hash of `paths[i]`.
    AvatarConstant& Avatar(const std::vector<int32_t>& parents, const std::vector<const char*>& paths,
                           const std::vector<int32_t>& human)
    {
        AvatarConstant& avatar = *CreateAvatarConstant(blobs);
        // Skeleton, index array and avatar all come from `blobs`, so several avatars can be built
        // in one test without touching the live count.
        kinovo::Skeleton* skeleton = kinovo::CreateSkeleton(uint32_t(parents.size()), 0, blobs);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            // An empty path stands for the root and gets the hash 0, the same value the path
            // collection gives the root transform.
            skeleton->m_ID[i] = paths[i][0] == '\0' ? 0 : PathCrc(paths[i]);
        }
        avatar.m_AvatarSkeleton.Set(skeleton);
        // One element more than needed, so an empty human list still asks for a block of non-zero
        // size.
        auto* indices = static_cast<int32_t*>(blobs.Allocate(sizeof(int32_t) * (human.size() + 1), 4));
        std::copy(human.begin(), human.end(), indices);
        avatar.m_HumanSkeletonIndexArray.size = uint32_t(human.size());
        avatar.m_HumanSkeletonIndexArray.data.Set(indices);
        return avatar;
    }

    // A set of the transform bindings (the first `animated` of them animated, the rest constant
    // with `constants`) and of float bindings, laid out as floats then positions, rotations, scales.
    void MakeSet(const std::vector<TransformBinding>& transforms, uint64_t animated,
                 const std::vector<float>& constants = {}, const std::vector<GenericBinding>& floats = {})
    {
        // The vectors are copied into the fixture because the set keeps their `data()` pointers,
        // which must stay valid for as long as the set is bound. Call this once per test: TearDown
        // frees the single value constant held in `valueConstant`.
        transformBindings = transforms;
        constantValues = constants;
        floatBindings = floats;
        set = ControllerBindingSet{};
        set.transformCount = transforms.size();
        set.transformBindings = transformBindings.data();
        set.animatedTransformCount = animated;
        set.constantValueCount = constantValues.size();
        set.constantValues = constantValues.data();
        set.floatCount = floats.size();
        set.floatBindings = floatBindings.data();
        const uint32_t count = uint32_t(floats.size() + transforms.size());
        // Every entry starts as a float; the loop then retypes those after the first
        // `floats.size()`. With two floats and transform kinds 1 and 3 the types come out as
        // float, float, position, scale, following the order of the list.
        valueConstant = kinovo::CreateValueArrayConstant(kValueTypeFloat, count, allocator.inner);
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            const uint32_t kind = transforms[i].kind;
            valueConstant->m_ValueArray[floats.size() + i].m_Type = kind == 1   ? kValueTypePosition
                                                                    : kind == 2 ? kValueTypeQuaternion
                                                                                : kValueTypeScale;
        }
        animationSet.m_ValueConstant = valueConstant;
        set.animationSet = &animationSet;
    }

    // Stores the result in `generic` so TearDown can free it. To bind twice in one test, destroy
    // the first result before calling again, or its blocks stay in the live count.
    AnimatorGenericBindings& Bind(Transform& root, bool allowConstant = false, const AvatarConstant* avatar = nullptr,
                                  const ControllerConstant* controller = nullptr)
    {
        generic = BindGenericAnimation(set, root, avatar, controller, allowConstant, allocator);
        EXPECT_NE(generic, nullptr);
        return *generic;
    }

    BindingAllocator allocator;
    kinovo::memory::ChainedAllocator blobs{4096};
    std::vector<Vorla::GameObject*> objects;
    std::vector<TransformBinding> transformBindings;
    std::vector<float> constantValues;
    std::vector<GenericBinding> floatBindings;
    ValueArrayConstant* valueConstant = nullptr;
    kinovo::AnimationSet animationSet;
    ControllerBindingSet set{};
    AnimatorGenericBindings* generic = nullptr;
    SkeletonTransformBindings* skeletonBindings = nullptr;
};
} // namespace

TEST_F(AnimatorBindingsTest, PathsArePreOrderHashesOfSlashJoinedNamesAndTheFirstOfTwoSiblingsBinds)
{
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &a);
    Transform& twin = Make("a", &root);
    Transform& c = Make("c", &root);

    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    // Collection is depth first, so `b` under the first `a` comes before the second `a`. The
    // root's own name is not part of any path: its child hashes as "a", not "root/a".
    CollectTransformPaths(root, CRC32Begin(), records, nullptr, true);
    ASSERT_EQ(records.size(), 5u);
    const Transform* order[] = {&root, &a, &b, &twin, &c};
    const uint32_t hashes[] = {0, PathCrc("a"), PathCrc("a/b"), PathCrc("a"), PathCrc("c")};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(records[i].transform, order[i]) << i;
        EXPECT_EQ(records[i].pathHash, hashes[i]) << i;
        EXPECT_EQ(records[i].nodeIndex, -1) << "no avatar, no node";
    }

    // The third record asks for a scale on a path no transform has. It stays unbound, so the
    // change mask remains 3, where a bound scale would give 11 as in the root index test.
    MakeSet({{PathCrc("a"), 1}, {PathCrc("a/b"), 2}, {PathCrc("missing"), 3}}, 3);
    AnimatorGenericBindings& bindings = Bind(root);
    ASSERT_EQ(bindings.transformCount, 3u);
    EXPECT_EQ(bindings.transformBindings[0].target, &a) << "the first sibling of the name";
    EXPECT_EQ(bindings.transformBindings[1].target, &b);
    EXPECT_EQ(bindings.transformBindings[2].target, nullptr);
    EXPECT_EQ(bindings.transformBindings[2].kind, 3) << "an unmatched record keeps its kind";
    EXPECT_EQ(bindings.changeMask, 3) << "no bound scale";
    EXPECT_FALSE(bindings.hasRectTransforms);
}

TEST_F(AnimatorBindingsTest, HumanNodesMarkTheFirstEntrysAncestorsAndACycleEndsTheWalk)
{
    Transform& root = Make("root");
    Transform& hips = Make("hips", &root);
    Transform& spine = Make("spine", &hips);
    Transform& chest = Make("chest", &spine);
    Make("hand", &root);
    Transform& head = Make("head", &chest);
    // Nodes: 0 root, 1 hips, 2 spine, 3 chest, 4 head, 5 hand (unmarked).
    const std::vector<int32_t> parents = {-1, 0, 1, 2, 3, 0};
    const std::vector<const char*> paths = {"",    "hips", "hips/spine", "hips/spine/chest", "hips/spine/chest/head",
                                            "hand"};

    // Entry 4 comes first, so its walk up the parents marks 4, 3, 2, 1 and 0. Node 5 is on no such
    // path and stays null even though a matching "hand" transform exists.
    skeletonBindings = BindSkeletonTransforms(root, &Avatar(parents, paths, {4, 1}), allocator);
    ASSERT_EQ(skeletonBindings->nodeCount, 6u);
    const Transform* expected[] = {&root, &hips, &spine, &chest, &head, nullptr};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(skeletonBindings->nodeTransforms[i], expected[i]) << i;
    }
    EXPECT_EQ(skeletonBindings->flags, 3u);
    EXPECT_EQ(skeletonBindings->owner, root.GetGameObjectPtr()->GetInstanceID());
    // Freed before the pointer is overwritten by the next bind; TearDown can release only the last
    // one.
    DestroySkeletonTransformBindings(skeletonBindings, allocator);

    // With an empty human list there is no entry to start a walk from, so the node array keeps its
    // full size of six with every slot null.
    skeletonBindings = BindSkeletonTransforms(root, &Avatar(parents, paths, {}), allocator);
    EXPECT_EQ(skeletonBindings->nodeCount, 6u);
    EXPECT_EQ(skeletonBindings->flags, 0u) << "a generic avatar binds no node";
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(skeletonBindings->nodeTransforms[i], nullptr);
    }
    DestroySkeletonTransformBindings(skeletonBindings, allocator);

    // A constant built in memory with a parent cycle (3 -> 2 -> 3) and an entry outside the skeleton.
    skeletonBindings = BindSkeletonTransforms(root, &Avatar({-1, 0, 3, 2, 3, 0}, paths, {4, 17, -1, 5}), allocator);
    // The walk from 4 goes to 3, then 2, and 2's parent is 3 again, which is already marked, so it
    // stops there. Entries 17 and -1 lie outside the six nodes and are passed over.
    EXPECT_EQ(skeletonBindings->nodeTransforms[4], &head);
    // Nodes 2 and 3 still find their transforms although their parents are now wrong, because the
    // match is by path hash and the hashes didn't change.
    EXPECT_EQ(skeletonBindings->nodeTransforms[3], &chest);
    EXPECT_EQ(skeletonBindings->nodeTransforms[2], &spine);
    EXPECT_EQ(skeletonBindings->nodeTransforms[1], nullptr) << "beyond the cycle";
    EXPECT_NE(skeletonBindings->nodeTransforms[5], nullptr) << "a further entry marks its own node";
}

TEST_F(AnimatorBindingsTest, OptimizedHierarchyKeepsExposedChildrenWithASkeletonNode)
{
    Transform& root = Make("root");
    Transform& hand = Make("hand", &root);
    Make("prop", &root);
    Transform& nested = Make("head", &hand);
    // Node 1 has the path hash of "hips" but the name hash of "hand" below, so a match on the
    // `hand` transform shows that names decide here and not paths.
    AvatarConstant& avatar = Avatar({-1, 0, 0}, {"", "hips", "head"}, {0});
    const uint32_t names[] = {0, PathCrc("hand"), PathCrc("head")};
    avatar.m_SkeletonNameIDArray.size = 3;
    // The avatar only points at this local array, so it can be used no longer than this test runs.
    avatar.m_SkeletonNameIDArray.data.Set(const_cast<uint32_t*>(names));

    skeletonBindings = BindSkeletonTransformsOptimized(root, &avatar, allocator);
    EXPECT_EQ(skeletonBindings->nodeCount, 0u);
    // `prop` has no name in the array. `head` has one, at index 2, but sits below `hand` and not
    // directly below the root, so it is left out as well.
    ASSERT_EQ(skeletonBindings->exposedCount, 1u) << "a child without a node and a grandchild are left out";
    EXPECT_EQ(skeletonBindings->exposedTransforms[0].transform, &hand);
    EXPECT_EQ(skeletonBindings->exposedTransforms[0].skeletonNode, 1);
    EXPECT_EQ(skeletonBindings->exposedTransforms[0].nameIndex, 1);
    (void)nested;
}

TEST_F(AnimatorBindingsTest, RootIndicesAreThePerKindPositionsAndScaleRaisesTheChangeMask)
{
    Transform& root = Make("root");
    Make("a", &root);
    // Indices count within one kind, not within the list. The root's position, rotation and scale
    // are at list places 1, 5 and 4, yet each is the second of its kind, so all three indices are
    // 1.
    MakeSet({{PathCrc("a"), 1}, {0, 1}, {PathCrc("a"), 2}, {PathCrc("a"), 3}, {0, 3}, {0, 2}}, 6);
    AnimatorGenericBindings& bindings = Bind(root);
    EXPECT_EQ(bindings.rootPositionIndex, 1);
    EXPECT_EQ(bindings.rootRotationIndex, 1);
    EXPECT_EQ(bindings.rootScaleIndex, 1);
    // The value is 3 with 8 added because a scale is bound.
    EXPECT_EQ(bindings.changeMask, 11);
    EXPECT_FALSE(bindings.constantPoseDropped);
    ASSERT_NE(bindings.inputBindings, nullptr);
    EXPECT_EQ(bindings.inputBindings->valueConstant->GetCount(), 6u);
    // Scale slot 1 belongs to the root, whose scale is still one on each axis.
    EXPECT_EQ(bindings.inputBindings->defaultValues->m_ScaleValues[1], float4(1.0f, 1.0f, 1.0f, 1.0f))
        << "defaults from the bound transforms";
}

TEST_F(AnimatorBindingsTest, TrailingConstantsEqualToTheCurrentPoseAreDroppedOnlyWithTheOption)
{
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &root);
    a.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    b.SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
    // One animated binding, then constants: a's position differs, b's rotation and position match.
    MakeSet({{PathCrc("a"), 2}, {PathCrc("a"), 1}, {PathCrc("b"), 2}, {PathCrc("b"), 1}}, 1,
            {1.0f, 2.5f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 4.0f, 5.000005f, 6.0f});

    // Trimming runs back from the end of the list. b's position is off by only 0.000005 and its
    // rotation is identity, so both go; a's position has y 2.5 against 2.0, which stops it. Of
    // four bindings, the animated one and a's position remain.
    AnimatorGenericBindings& kept = Bind(root, true);
    EXPECT_EQ(kept.transformCount, 2u);
    EXPECT_EQ(kept.inputBindings->valueConstant->GetCount(), 2u) << "shorter by the two dropped entries";
    // The flag stays false because one constant is still written; it turns true further down, when
    // all the constants have gone.
    EXPECT_FALSE(kept.constantPoseDropped);
    // Without transforms to compare against, no constant is worth keeping and the count falls to
    // the animated bindings, here one.
    EXPECT_EQ(CountTransformBindingsToKeep(set, nullptr, nullptr, nullptr, true), 1u) << "nothing matched";
    // `kept` refers to this block, so nothing may read it past this point.
    DestroyAnimatorGenericBindings(generic, allocator);

    // The first bind shortened its own copy and left the set as it was, so all four bindings come
    // back when the option is off.
    AnimatorGenericBindings& all = Bind(root, false);
    EXPECT_EQ(all.transformCount, 4u);
    EXPECT_EQ(all.inputBindings->valueConstant->GetCount(), 4u);
    DestroyAnimatorGenericBindings(generic, allocator);

    // Now a's position equals its constant too, so trimming runs on until it meets the animated
    // binding.
    a.SetLocalPosition(Vector3f(1.0f, 2.5f, 3.0f));
    AnimatorGenericBindings& dropped = Bind(root, true);
    EXPECT_EQ(dropped.transformCount, 1u);
    EXPECT_TRUE(dropped.constantPoseDropped);
}

TEST_F(AnimatorBindingsTest, DestroyingABoundObjectZeroesItsRecordsAndWritesSkipThem)
{
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &root);
    MakeSet({{PathCrc("a"), 1}, {PathCrc("b"), 1}, {PathCrc("a"), 3}}, 3, {},
            {GenericBinding{PathCrc("nowhere"), 5, 0, 114, 0, 0}});
    AnimatorGenericBindings& bindings = Bind(root);
    EXPECT_EQ(bindings.floatBindings[0].kind, 0) << "a float on a missing path stays unbound";

    // The bindings are still alive here, so destroying the object has to reach into them and clear
    // both records that point at `a`, the position and the scale.
    DestroyGameObject(*a.GetGameObjectPtr());
    EXPECT_EQ(bindings.transformBindings[0].target, nullptr);
    EXPECT_EQ(bindings.transformBindings[2].target, nullptr);
    EXPECT_EQ(bindings.transformBindings[0].kind, 1) << "a transform record keeps its kind, so later ones of "
                                                        "the kind still read their own values";
    EXPECT_EQ(bindings.transformBindings[1].target, &b);

    ValueArray& values = *bindings.inputBindings->defaultValues;
    // Each record takes the next value of its kind. a's cleared record still uses up position 0,
    // so b's value is at 1; had its kind been reset as well, b would read slot 0.
    values.m_PositionValues[1] = float4(7.0f, 8.0f, 9.0f, 0.0f);
    WriteTransformBindings(bindings, values, nullptr);
    EXPECT_EQ(b.GetLocalPosition(), Vector3f(7.0f, 8.0f, 9.0f)) << "the counter still advanced past a";
}

TEST_F(AnimatorBindingsTest, FloatWritesReachEveryBoundRecordBeforeTheUnboundTail)
{
    Transform& root = Make("root");
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &root);
    // The attribute is matched by hash too. Together with class id 1 it selects the game object's
    // active state, which the test can read back with `IsActive`.
    const uint32_t active = PathCrc("m_IsActive");
    MakeSet({{PathCrc("a"), 1}}, 1, {},
            {GenericBinding{PathCrc("nowhere"), 5, 0, 114, 0, 0}, GenericBinding{PathCrc("a"), active, 0, 1, 0, 0},
             GenericBinding{PathCrc("nowhere"), 6, 0, 114, 0, 0}, GenericBinding{PathCrc("b"), active, 0, 1, 0, 0},
             GenericBinding{PathCrc("nowhere"), 7, 0, 114, 0, 0}, GenericBinding{PathCrc("nowhere"), 8, 0, 114, 0, 0}});
    AnimatorGenericBindings& bindings = Bind(root);
    ASSERT_EQ(bindings.floatCount, 6u);
    // Only the run of unbound records at the end counts. Records 0 and 2 are unbound too but lie
    // before bound ones, so the tail is 4 and 5, and writing must cover the first 6 - 2 = 4
    // records.
    EXPECT_EQ(bindings.floatUnboundTail, 2u);

    ValueArray& values = *bindings.inputBindings->defaultValues;
    for (uint32_t i = 0; i < 6; ++i)
    {
        values.m_FloatValues[i] = 0.0f;
    }
    // Value i belongs to record i, with unbound records keeping their slot. Stopping after as many
    // records as are bound, two, would miss b at index 3.
    WriteBoundFloats(bindings, values);
    EXPECT_FALSE(a.GetGameObjectPtr()->IsActive());
    EXPECT_FALSE(b.GetGameObjectPtr()->IsActive()) << "the last bound record is written";

    // A destroyed target unbinds its record; the others are still written.
    DestroyGameObject(*a.GetGameObjectPtr());
    // Index 3 is still b's after a's record is cleared, because records are not moved up to close
    // the gap.
    values.m_FloatValues[3] = 1.0f;
    WriteBoundFloats(bindings, values);
    EXPECT_TRUE(b.GetGameObjectPtr()->IsActive());
}

// The flag is 1 when the layer's mask lets the root-motion bone through. The five layers cover the
// bone with weight 1, the bone with weight 0, a mask that lacks the bone, a mask with no elements,
// and no mask.
TEST_F(AnimatorBindingsTest, LayerRootMotionFlagsFollowTheMaskElementOfTheRootMotionBone)
{
    AvatarConstant& avatar = Avatar({-1, 0}, {"", "hips"}, {});
    avatar.m_RootMotionBoneIndex = 1;
    const uint32_t hips = PathCrc("hips");
    SkeletonMask masks[4];
    // The bone is looked up by path hash and not by place: it is element 0 in the first mask and
    // element 1 in the second, where its weight of 0 turns the flag off.
    SkeletonMaskElement elements[3][2] = {{{hips, 1.0f}, {7, 0.0f}}, {{7, 1.0f}, {hips, 0.0f}}, {{7, 1.0f}, {8, 1.0f}}};
    LayerConstant layers[5];
    OffsetPtr<LayerConstant> layerPointers[5];
    for (int i = 0; i < 3; ++i)
    {
        masks[i].m_Data.size = 2;
        masks[i].m_Data.data.Set(elements[i]);
        layers[i].m_SkeletonMask.Set(&masks[i]);
    }
    layers[3].m_SkeletonMask.Set(&masks[3]); // an empty mask
    // Layer 4 is linked like the rest but was given no mask.
    for (int i = 0; i < 5; ++i)
    {
        layerPointers[i].Set(&layers[i]);
    }
    ControllerConstant controller;
    controller.m_LayerArray.size = 5;
    controller.m_LayerArray.data.Set(layerPointers);

    ControllerInputBindings* input =
        CreateControllerInputBindings(&controller, nullptr, nullptr, 0, &avatar, allocator);
    ASSERT_NE(input, nullptr);
    // An empty or absent mask restricts nothing and gives 1, while a mask with elements that
    // doesn't list the bone gives 0.
    const uint8_t expected[] = {1, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(input->layerRootMotionFlags[i], expected[i]) << i;
    }
    ASSERT_NE(input->nodeValueIndices, nullptr);
    // No value constant was passed in, so the node has no value to read, and -1 stands for that.
    EXPECT_EQ(input->nodeValueIndices[1].rotation, -1);
    // The fixture doesn't hold this pointer, so it must be freed here, before TearDown checks the
    // count.
    DestroyControllerInputBindings(input, allocator);
}

TEST_F(AnimatorBindingsTest, OptimizedDefaultsComeFromTheAvatarPoseThroughTheNodeValueIndices)
{
    Transform& root = Make("root");
    AvatarConstant& avatar = Avatar({-1, 0}, {"", "hips"}, {0});
    kinovo::SkeletonPose* pose = kinovo::CreateSkeletonPose(*avatar.m_AvatarSkeleton, blobs);
    // The 9 in the fourth component must not survive: the default position below is expected with
    // 0 there.
    pose->m_X[1].t = float4(1.0f, 2.0f, 3.0f, 9.0f);
    pose->m_X[1].q = float4(0.0f, 1.0f, 0.0f, 0.0f);
    avatar.m_AvatarSkeletonPose.Set(pose);
    // No transform called "hips" exists under the root, so the defaults can only come from the
    // avatar's pose.
    MakeSet({{PathCrc("hips"), 2}, {PathCrc("hips"), 1}}, 2);

    generic = BindGenericAnimationOptimized(set, root, &avatar, nullptr, false, allocator);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->transformCount, 0u) << "an optimized hierarchy is driven through the skeleton";
    const NodeValueIndices& hips = generic->inputBindings->nodeValueIndices[1];
    // Rotation is listed before position, yet both indices are 0, as each kind counts its own
    // values.
    EXPECT_EQ(hips.position, 0);
    EXPECT_EQ(hips.rotation, 0);
    // The set binds no scale for this node, which is marked by -1.
    EXPECT_EQ(hips.scale, -1);
    const ValueArray& values = *generic->inputBindings->defaultValues;
    EXPECT_EQ(values.m_PositionValues[0], float4(1.0f, 2.0f, 3.0f, 0.0f));
    EXPECT_EQ(values.m_QuaternionValues[0], float4(0.0f, 1.0f, 0.0f, 0.0f));
}

TEST_F(AnimatorBindingsTest, RootMotionKeepsTheRootsPositionAndRotationButNotItsScale)
{
    Transform& root = Make("root");
    MakeSet({{0, 1}, {0, 2}, {0, 3}}, 3);
    AnimatorGenericBindings& bindings = Bind(root);
    ValueArray& values = *bindings.inputBindings->defaultValues;
    values.m_PositionValues[0] = float4(1.0f, 2.0f, 3.0f, 0.0f);
    // Deliberately of length 2, so the check further down can tell that the writer normalises it.
    values.m_QuaternionValues[0] = float4(0.0f, 0.0f, 2.0f, 0.0f);
    values.m_ScaleValues[0] = float4(2.0f, 2.0f, 2.0f, 1.0f);

    EXPECT_TRUE(NeedsRootTransformWrite(bindings, true));
    // With root motion on, the position value is ignored and the root stays at the origin, while
    // the scale is still taken from the values.
    WriteRootTransform(bindings, values, root, true);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(root.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
    // `WriteTransformBindings` leaves its changes pending, but this call has already sent them
    // when it returns, so the mask is empty again.
    EXPECT_EQ(root.GetPendingChangeMask(), 0) << "the root write sends its changes";

    WriteRootTransform(bindings, values, root, false);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(root.GetLocalRotation().z, 1.0f, 1e-6f) << "normalised";

    // The third argument names the transform to leave out. All three bindings target the root, so
    // any write would show up as a pending change.
    WriteTransformBindings(bindings, values, &root);
    EXPECT_EQ(root.GetPendingChangeMask(), 0) << "the animator's own transform is skipped";

    // Clearing both indices by hand leaves a position as the root's one bound value. Root motion
    // withholds that, so there is nothing to write until root motion is off.
    bindings.rootRotationIndex = -1;
    bindings.rootScaleIndex = -1;
    EXPECT_FALSE(NeedsRootTransformWrite(bindings, true)) << "only a position, with root motion";
    EXPECT_TRUE(NeedsRootTransformWrite(bindings, false));
}

TEST_F(AnimatorBindingsTest, RectTransformTargetsAreWrittenOnlyWhenTheirValueMoves)
{
    Transform& root = Make("root");
    Transform& panel = Make("panel", &root, "RectTransform");
    ASSERT_EQ(panel.ClassIDOfInstance(), kAnimatedRectTransformClassID);
    // Set before binding, because the defaults are read from the transform at that moment.
    panel.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    MakeSet({{PathCrc("panel"), 1}, {PathCrc("panel"), 2}, {PathCrc("panel"), 3}}, 3);
    AnimatorGenericBindings& bindings = Bind(root);
    EXPECT_TRUE(bindings.hasRectTransforms);
    // Clears what the setup left pending, so any later bit in the mask comes from the writer.
    panel.NotifyPendingChanges();
    ASSERT_EQ(panel.GetPendingChangeMask(), 0);

    ValueArray& values = *bindings.inputBindings->defaultValues;
    WriteTransformBindings(bindings, values, nullptr);
    EXPECT_EQ(panel.GetPendingChangeMask(), 0) << "the defaults are the current values";

    values.m_PositionValues[0] = float4(1.0f, 2.0f, 3.000001f, 0.0f);
    // Normalised, this is (0, 0, 0, -1), the same rotation as the identity the panel already has,
    // so a plain comparison of components would wrongly see a change.
    values.m_QuaternionValues[0] = float4(0.0f, 0.0f, 0.0f, -2.0f);
    WriteTransformBindings(bindings, values, nullptr);
    EXPECT_EQ(panel.GetPendingChangeMask(), 0) << "within 0.00001, and the negated rotation is the same";

    values.m_ScaleValues[0] = float4(2.0f, 2.0f, 2.0f, 1.0f);
    WriteTransformBindings(bindings, values, nullptr);
    // Scale is the single bit set, so the slightly different position and the negated rotation
    // were again left unwritten.
    EXPECT_EQ(panel.GetPendingChangeMask(), kScaleChanged);
    EXPECT_EQ(panel.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
}

TEST_F(AnimatorBindingsTest, SkeletonPoseWritesEveryBoundNodeButTheRootWithoutScale)
{
    Transform& root = Make("root");
    Transform& hips = Make("hips", &root);
    // Node 1 is the only human entry, but its walk marks the parent too, so node 0 is bound to the
    // root. The skip checked below is therefore the writer's own rule and not a missing transform.
    AvatarConstant& avatar = Avatar({-1, 0}, {"", "hips"}, {1});
    skeletonBindings = BindSkeletonTransforms(root, &avatar, allocator);
    ASSERT_EQ(skeletonBindings->nodeTransforms[0], &root);
    // Both masks are cleared first, since the last checks compare them exactly.
    root.NotifyPendingChanges();
    hips.NotifyPendingChanges();

    kinovo::SkeletonPose* pose = kinovo::CreateSkeletonPose(*avatar.m_AvatarSkeleton, blobs);
    // Both nodes get the same pose, with a rotation of length 3 and a scale of 5, so that skipping
    // the root, normalising and ignoring scale each show in the result.
    for (xform& x : std::span(pose->m_X.Get(), 2))
    {
        x.t = float4(1.0f, 2.0f, 3.0f, 0.0f);
        x.q = float4(0.0f, 0.0f, 0.0f, 3.0f);
        x.s = float4(5.0f, 5.0f, 5.0f, 1.0f);
    }
    WriteSkeletonPose(*skeletonBindings, *pose);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f)) << "node 0 is never written";
    EXPECT_EQ(root.GetPendingChangeMask(), 0);
    EXPECT_EQ(hips.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(hips.GetLocalRotation().w, 1.0f, 1e-6f);
    EXPECT_EQ(hips.GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f));
    // The scale bit is absent: the pose's scale isn't even compared, let alone written.
    EXPECT_EQ(hips.GetPendingChangeMask(), kPositionChanged | kRotationChanged);
}

TEST_F(AnimatorBindingsTest, ChangedFloatsCallTheAfterLoadStepOncePerRunOfOneTarget)
{
    AfterLoadRecorder first;
    AfterLoadRecorder second;
    // Builds a record by hand, with `value` pointing straight at the recorder's field, so the
    // writer can be tested without binding a scene.
    auto record = [](AfterLoadRecorder& target, int32_t kind, void* field)
    {
        BoundProperty property;
        property.kind = kind;
        property.value = field;
        property.target = &target;
        return property;
    };
    // The targets run first, first, second, first. Calls are grouped by neighbouring records and
    // not by object, so `first` has two runs and `second` has one.
    BoundProperty records[] = {record(first, kBoundFloat, &first.speed), record(first, kBoundBool, &first.flying),
                               record(second, kBoundFloat, &second.speed), record(first, kBoundFloat, &first.height)};
    // Value-initialised, so the unbound tail is 0 and all four records are written. Nothing here
    // comes from the allocator, so nothing needs freeing.
    AnimatorGenericBindings bindings{};
    bindings.floatCount = 4;
    bindings.floatBindings = records;
    float floats[4] = {1.0f, 1.0f, 2.0f, 1.0f};
    ValueArray values;
    values.m_FloatCount = 4;
    // The array is shared and not copied, so changing `floats` below changes the input of the next
    // write.
    values.m_FloatValues.Set(floats);

    WriteBoundFloats(bindings, values);
    EXPECT_EQ(first.speed, 1.0f);
    EXPECT_TRUE(first.flying);
    EXPECT_EQ(first.height, 1.0f);
    EXPECT_EQ(first.modes, std::vector<int32_t>({16, 16})) << "A, B, A";
    EXPECT_EQ(second.modes, std::vector<int32_t>({16}));

    first.modes.clear();
    second.modes.clear();
    // 1.0 and 0.5 both read as true, so the stored bool doesn't change and this record doesn't
    // count as a change.
    floats[1] = 0.5f; // still outside the bool threshold: no change
    floats[3] = 3.0f;
    WriteBoundFloats(bindings, values);
    EXPECT_EQ(first.modes.size(), 1u) << "only the last binding changed";
    EXPECT_TRUE(second.modes.empty());

    first.modes.clear();
    floats[0] = 2.0f;
    // `speed` goes from 1 to 2 and `flying` from true to false. They are neighbours with one
    // target, so the step waits for the end of the run and is called once.
    floats[1] = 0.0005f; // inside the threshold: false
    WriteBoundFloats(bindings, values);
    EXPECT_FALSE(first.flying);
    EXPECT_EQ(first.modes.size(), 1u) << "two changed bindings on one target, one call";
    EXPECT_TRUE(second.modes.empty());

    // Record 1 keeps its value this time, but speed, second's speed and height all change, which
    // gives the runs A, B, A again.
    first.modes.clear();
    floats[0] = 4.0f;
    floats[2] = 5.0f;
    floats[3] = 6.0f;
    WriteBoundFloats(bindings, values);
    EXPECT_EQ(first.modes.size(), 2u) << "A, B, A";
    EXPECT_EQ(second.modes.size(), 1u);

    first.modes.clear();
    second.modes.clear();
    // The same values a second time: change is judged against the field itself, so repeating a
    // write is quiet.
    WriteBoundFloats(bindings, values);
    EXPECT_TRUE(first.modes.empty()) << "nothing changed";
    EXPECT_TRUE(second.modes.empty());

    // A handler and a game object's active state write but never call the after-load step.
    TakingHandler handler;
    Transform& owner = Make("owner");
    Make("child", &owner);
    Vorla::GameObject& child = *owner.GetChild(0)->GetGameObjectPtr();
    BoundProperty quiet[2];
    quiet[0].kind = 22;
    quiet[0].handler = &handler;
    // The target is a recorder, so a wrongly made call would appear in `second.modes`.
    quiet[0].target = &second;
    quiet[1].kind = kBoundGameObjectActive;
    quiet[1].target = &child;
    // The same bindings object now uses the two new records. The value array still holds four
    // floats, of which the first two are read.
    bindings.floatCount = 2;
    bindings.floatBindings = quiet;
    floats[0] = 7.0f;
    floats[1] = 0.0f;
    WriteBoundFloats(bindings, values);
    EXPECT_EQ(handler.taken, 7.0f);
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(second.modes.empty());
}

TEST_F(AnimatorBindingsTest, HierarchiesWrittenByJobsOnFourWorkersMatchOneThread)
{
    constexpr int kHierarchies = 8;
    constexpr int kBones = 12;

    // `bindings` is owned and freed at the end of the test; `values` points into its input
    // bindings and dies with it.
    struct Animated
    {
        Transform* root = nullptr;
        std::vector<Transform*> bones;
        AnimatorGenericBindings* bindings = nullptr;
        ValueArray* values = nullptr;
    };

    std::vector<TransformBinding> transforms;
    for (int i = 0; i < kBones; ++i)
    {
        const std::string path = "bone" + std::to_string(i);
        // Each bone adds a position, a rotation and a scale in turn, so bone i's values are at
        // index i in all three value arrays.
        for (uint32_t kind : {1u, 2u, 3u})
        {
            transforms.push_back({PathCrc(path.c_str()), kind});
        }
    }
    MakeSet(transforms, transforms.size());

    // Two copies of each hierarchy: one written by jobs, one on this thread.
    std::vector<Animated> animated(2 * kHierarchies);
    uint32_t seed = 5;
    // A small generator that relies on unsigned wrap-around. The top 24 bits are divided by 2^24
    // to give [0, 1), then shifted to [-0.5, 0.5). The fixed seed makes each run use the same
    // poses.
    auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) - 0.5f;
    };
    for (int h = 0; h < kHierarchies; ++h)
    {
        // Each bone has a stride of 11: 0 to 2 are the position, 3 to 6 the rotation and 7 to 9
        // the scale. Bone 2 therefore starts at 22.
        std::vector<float> numbers(kBones * 11);
        for (float& number : numbers)
        {
            number = next();
        }
        // Both copies take the same numbers, so any difference at the end comes from where the
        // write ran.
        for (Animated* copy : {&animated[h], &animated[kHierarchies + h]})
        {
            copy->root = &Make("root");
            for (int i = 0; i < kBones; ++i)
            {
                copy->bones.push_back(&Make(("bone" + std::to_string(i)).c_str(), copy->root));
            }
            // Called directly and not through `Bind`, which can hold one result while this test
            // keeps sixteen alive.
            copy->bindings = BindGenericAnimation(set, *copy->root, nullptr, nullptr, false, allocator);
            ASSERT_NE(copy->bindings, nullptr);
            copy->values = copy->bindings->inputBindings->defaultValues;
            for (int i = 0; i < kBones; ++i)
            {
                const float* n = &numbers[i * 11];
                copy->values->m_PositionValues[i] = float4(n[0], n[1], n[2], 0.0f);
                // Adding 1 puts the last component in [0.5, 1.5), which keeps the rotation well
                // away from zero length so it can be normalised.
                copy->values->m_QuaternionValues[i] = float4(n[3], n[4], n[5], n[6] + 1.0f);
                copy->values->m_ScaleValues[i] = float4(1.0f + n[7], 1.0f + n[8], 1.0f + n[9], 1.0f);
            }
        }
    }

    // An existing queue is used as it is. One created here is also destroyed here, so other tests
    // find the state they left.
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
    {
        CreateJobQueue(4);
    }
    JobBatchHandle handle;
    ScheduleJobForEach(
        handle,
        [](void* userData, unsigned index)
        {
            // Jobs get indices 0 to 7, and the loop on this thread takes 8 to 15, so no two
            // threads write the same hierarchy. `animated` must not be resized until the batch has
            // finished, as the jobs hold its data pointer.
            const Animated& one = static_cast<const Animated*>(userData)[index];
            WriteTransformBindings(*one.bindings, *one.values, one.root);
        },
        animated.data(), kHierarchies);
    for (int h = 0; h < kHierarchies; ++h)
    {
        const Animated& one = animated[kHierarchies + h];
        WriteTransformBindings(*one.bindings, *one.values, one.root);
    }
    // Has to come before the queue is destroyed and before the comparison, which reads transforms
    // the jobs write.
    AwaitJobBatch(handle);
    if (ownQueue)
    {
        DestroyJobQueue();
    }

    for (int h = 0; h < kHierarchies; ++h)
    {
        for (int i = 0; i < kBones; ++i)
        {
            const Transform& job = *animated[h].bones[i];
            const Transform& main = *animated[kHierarchies + h].bones[i];
            // Compared exactly, without a tolerance: the same input through the same code must
            // give the same bits on any thread.
            EXPECT_EQ(job.GetLocalPosition(), main.GetLocalPosition());
            EXPECT_EQ(job.GetLocalRotation().x, main.GetLocalRotation().x);
            EXPECT_EQ(job.GetLocalRotation().w, main.GetLocalRotation().w);
            EXPECT_EQ(job.GetLocalScale(), main.GetLocalScale());
            // The jobs only mark the changes. They are still pending here, because sending them is
            // left to a later step.
            EXPECT_EQ(job.GetPendingChangeMask(), kPositionChanged | kRotationChanged | kScaleChanged);
        }
    }
    for (Animated& one : animated)
    {
        // Frees all sixteen before TearDown checks the live count; the hierarchies themselves are
        // roots recorded by `Make`.
        DestroyAnimatorGenericBindings(one.bindings, allocator);
    }
}

TEST(AnimatorWriteBackNormalisation, RandomRotationsComeOutUnitAndMatchTheScalarResult)
{
    // A fixed seed, so a failing index `i` names the same rotation on each run.
    std::mt19937 random(256);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    std::uniform_real_distribution<float> length(0.5f, 2.0f);
    for (int i = 0; i < 1000; ++i)
    {
        float4 q(component(random), component(random), component(random), component(random));
        // The factor is the wanted length over the present one: a rotation of length 0.8 that
        // should have length 2 is multiplied by 2.5. Inputs thus range from half to twice unit
        // length.
        const float scale = length(random) / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = float4(q.x * scale, q.y * scale, q.z * scale, q.w * scale);
        const float4 fast = kinovo::math::Normalize4(q);
        const float4 exact = kinovo::math::reference::Normalize4(q);
        const float norm = std::sqrt(fast.x * fast.x + fast.y * fast.y + fast.z * fast.z + fast.w * fast.w);
        ASSERT_NEAR(norm, 1.0f, 2e-6f) << i;
        // The norm alone would accept a result of unit length that points the wrong way, so each
        // component is also held against the scalar version.
        ASSERT_NEAR(fast.x, exact.x, 2e-6f) << i;
        ASSERT_NEAR(fast.y, exact.y, 2e-6f) << i;
        ASSERT_NEAR(fast.z, exact.z, 2e-6f) << i;
        ASSERT_NEAR(fast.w, exact.w, 2e-6f) << i;
    }
}
