// Avatars in scenes: finding the transform an avatar binds at, in memory and through an animator with
// a stored avatar (the path hash step, ties, the early stop, name matches of an optimized hierarchy
// and skeletons whose parent links do not point backwards), and the animation module's bone binding
// and skin matrices over an animator's pose.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/AvatarRootSearch.h"
#include "Runtime/Animation/TOSMap.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Animation/kinovo/PathHash.h"
#include "Runtime/Animation/kinovo/Skeleton.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/Mesh/SharedMeshData.h"
#include "Runtime/Serialize/TransferAllocator.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace AvatarRootSearchTesting
{
namespace
{
// Hashes the text without its terminating zero, so an empty string is hashed as zero bytes.
// Avatars key their nodes by this value, taken over the whole slash-separated path rather than the
// node's own name.
uint32_t Hash(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// One skeleton node as a test writes it down. Its position in the vector becomes its node index,
// so {1, "Hips/LegL"} at position 3 of kRig is node 3, a child of node 1.
struct NodeSpec
{
    // Index of the parent node, or -1 for the root. The fixture stores it unchecked, which lets a
    // test build links that do not point backwards.
    int32_t parent;
    const char* path; // "" for the root
};

// Hips with Spine and a left leg below the avatar root.
const std::vector<NodeSpec> kRig = {{-1, ""}, {0, "Hips"}, {1, "Hips/Spine"}, {1, "Hips/LegL"}};

// Builds scenes and stored avatars for the tests and removes them afterwards. Scene objects and
// assets are remembered by instance ID, while raw skeleton data lives in the fixture's own
// allocator.
class AvatarRootSearchTest : public ::testing::Test
{
protected:
    // Scene objects go first and assets second, so that animators are gone before the avatars,
    // clips and controllers they refer to are deleted.
    void TearDown() override
    {
        for (InstanceID id : roots)
        {
            // Looking the object up again by ID turns one that a test has already destroyed into
            // null, which is skipped instead of being destroyed twice.
            if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id)))
            {
                DestroyGameObject(*gameObject);
            }
        }
        for (InstanceID id : assets)
        {
            if (Object* object = FindLoadedObject(id))
            {
                DeleteObjectNow(object);
            }
        }
    }

    // Creates a game object with a transform and, when named, one more component. Without a parent
    // it becomes a scene root that TearDown destroys; with one it is not recorded, as it is left
    // to go with its root.
    Transform& Make(const char* name, Transform* parent = nullptr, const char* component = nullptr)
    {
        // The component names form a list ended by nullptr, so a null `component` simply ends the
        // list after "Transform".
        Vorla::GameObject& gameObject = CreateGameObjectWithComponents(name, "Transform", component, nullptr);
        Transform& transform = *GetTransformOf(gameObject);
        if (parent != nullptr)
        {
            transform.SetParent(parent, false);
        }
        else
        {
            roots.push_back(gameObject.GetInstanceID());
        }
        return transform;
    }

    // Hips with Spine and LegL (in the given child order) below `parent`.
    Transform& Model(const char* name, Transform& parent, bool reversed = false)
    {
        Transform& model = Make(name, &parent);
        Transform& hips = Make("Hips", &model);
        // The order of creation is the child order. Reversed puts LegL at child 0 and Spine at
        // child 1, while kRig has Spine as node 2 and LegL as node 3.
        Make(reversed ? "LegL" : "Spine", &hips);
        Make(reversed ? "Spine" : "LegL", &hips);
        return model;
    }

    // The skeleton is allocated from `blobs`, so the reference stays valid for the whole test and
    // must not be freed by the caller.
    kinovo::Skeleton& Skeleton(const std::vector<NodeSpec>& nodes)
    {
        kinovo::Skeleton& skeleton = *kinovo::CreateSkeleton(uint32_t(nodes.size()), 0, blobs);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            skeleton.m_Node[i].m_ParentId = nodes[i].parent;
            // The ID is the hash of the full path from below the root. Spine is therefore stored
            // as the hash of "Hips/Spine", and a search has to build up the same path to match it.
            skeleton.m_ID[i] = Hash(nodes[i].path);
        }
        return skeleton;
    }

    // An avatar asset over the skeleton, made through its stored form.
    Avatar& StoredAvatar(const std::vector<NodeSpec>& nodes, const std::vector<float>& heights = {})
    {
        // The avatar is written to bytes and read back, so the animator works on a constant that
        // came through loading and not on the one assembled here. `heights` may be shorter than
        // `nodes`, leaving the remaining nodes at their default, but must not be longer, since it
        // indexes the pose directly.
        AvatarConstantParts parts;
        parts.skeleton = &Skeleton(nodes);
        parts.skeletonPose = kinovo::CreateSkeletonPose(*parts.skeleton, blobs);
        // Each node's default local pose raised by its height.
        for (size_t i = 0; i < heights.size(); ++i)
        {
            // Heights are local, so they add up along the parent chain: with {0, 1, 0.5, -0.25} on
            // kRig, Spine ends at 0 + 1 + 0.5 = 1.5 and LegL at 0 + 1 - 0.25 = 0.75.
            parts.skeletonPose->m_X[i].t.y = heights[i];
        }
        // A second, separate pose that keeps the default values; the heights go into skeletonPose
        // alone.
        parts.defaultPose = kinovo::CreateSkeletonPose(*parts.skeleton, blobs);
        AvatarConstant& constant = *CreateAvatarConstant(parts, blobs);
        // The stored size grows with the skeleton but has a floor: 4 nodes give 256 and are raised
        // to 4096, while 65536 nodes give 4194304.
        const uint32_t size = uint32_t(std::max<size_t>(4096, nodes.size() * 64));
        // The fields go out in the sequence name, size, constant, path table, and the avatar reads
        // the same bytes below. The name "rig" matters too: the bone binding test looks for
        // "Avatar(rig)" in the error text. The path table is left empty.
        const std::vector<uint8_t> bytes = TransferTest::Write(0,
                                                               [&](BinaryWriteTransfer& t)
                                                               {
                                                                   TransferAllocatorScope scope(t, &blobs);
                                                                   EngineString name("rig");
                                                                   TOSMap paths;
                                                                   t.Transfer(name, "m_Name");
                                                                   uint32_t avatarSize = size;
                                                                   t.Transfer(avatarSize, "m_AvatarSize");
                                                                   t.Transfer(constant, "m_Avatar");
                                                                   t.Transfer(paths, "m_TOS");
                                                               });
        auto* avatar = static_cast<Avatar*>(CreateObjectByClassID(Avatar::kClassID, 0, kMemBaseObject));
        // Recorded before the read, so TearDown deletes the avatar even if reading it back goes
        // wrong.
        assets.push_back(avatar->GetInstanceID());
        TransferTest::Read<BinaryReadTransfer>(bytes, 0,
                                               [&](BinaryReadTransfer& t) { avatar->Transfer_BinaryRead(t); });
        // A fatal ASSERT needs a function returning void, so this one records the failure and
        // still returns the avatar.
        EXPECT_NE(avatar->GetAsset(), nullptr);
        return *avatar;
    }

public:
    // Public because OptimizedAnimator is a free function outside the fixture and cannot reach the
    // protected Make.
    Transform& MakeRoot(const char* name) { return Make(name, nullptr, "Animator"); }

    // A controller of one state whose clip eases the hips from two units up to four over its second;
    // null, with a test failure, when a builder refuses it.
    AnimatorController* RisingHipsController()
    {
        auto* clip = static_cast<AnimationClip*>(CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject));
        assets.push_back(clip->GetInstanceID());
        std::string error;
        // In each key the first number is the time and the next three are the position: height 2
        // at time 0 and height 4 at time 1. The zeros after them give flat ends, so the height
        // follows 2 + 2 * (3t² - 2t³) instead of a straight line.
        if (!BuildAnimationClip("position Hips\nkey 0 0 2 0 0 0 0 0 0 0\nkey 1 0 4 0 0 0 0 0 0 0\n", *clip, &error))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }
        AnimatorControllerDescription d;
        ControllerDescription::StateMachine machine;
        machine.name = "Base";
        machine.states.resize(1);
        machine.states[0].name = "Rise";
        // The 1 is an ID, not an index. It has to equal the key given to the clip in d.clips
        // below, or the state would have no clip to play.
        machine.states[0].motions = {ControllerDescription::Motion::Clip(1)};
        d.controller.stateMachines = {machine};
        d.controller.layers.resize(1);
        d.clips = {{1, PPtr<AnimationClip>(clip->GetInstanceID())}};
        auto* controller =
            static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
        assets.push_back(controller->GetInstanceID());
        if (!BuildAnimatorController(d, *controller, &error))
        {
            ADD_FAILURE() << error;
            return nullptr;
        }
        // The controller was built in memory and not loaded, so this step is called by hand, after
        // the builder has filled it in.
        controller->AfterLoad(0);
        return controller;
    }

    // Owns the skeletons, poses and avatar constants the helpers build; they are released together
    // with the fixture.
    kinovo::memory::ChainedAllocator blobs{4096};
    std::vector<InstanceID> roots;
    std::vector<InstanceID> assets;
};

TEST_F(AvatarRootSearchTest, PathHashStepContinuesTheTextHash)
{
    // The step works on the running CRC state before its final inversion, which is why the result
    // is complemented to compare it with a finished hash. 0xFFFFFFFF is the state of an empty
    // path, and from it no slash is put before the name.
    const uint32_t hips = kinovo::AppendPathHash(0xFFFFFFFFu, "Hips");
    EXPECT_EQ(~hips, Hash("Hips"));
    EXPECT_EQ(~kinovo::AppendPathHash(hips, "Spine"), Hash("Hips/Spine"));
    // From any other state the slash is added even when the name is empty, so a nameless child of
    // Hips does not share the hash of Hips itself.
    EXPECT_EQ(~kinovo::AppendPathHash(hips, ""), Hash("Hips/"));
}

TEST_F(AvatarRootSearchTest, TheBestMatchingCandidateWinsAndTiesKeepTheFirst)
{
    // One skeleton serves all the cases; each case builds its own root, so the models of an
    // earlier case are not below the one being searched.
    const kinovo::Skeleton& rig = Skeleton(kRig);

    const struct
    {
        const char* what;
        std::vector<const char*> models;
        std::vector<bool> reversed;
        int expected; // model index, -1 for none
    } cases[] = {
        {"one model", {"Model"}, {false}, 0},
        {"children out of skeleton order", {"Model"}, {true}, 0},
        {"two equal models", {"A", "B"}, {false, false}, 0},
        {"nothing matches", {}, {}, -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Transform& root = Make("Root");
        // A sibling that matches no node and comes first, so the search has to pass over it to
        // reach a model.
        Make("Unrelated", &root);
        std::vector<Transform*> models;
        for (size_t i = 0; i < c.models.size(); ++i)
        {
            models.push_back(&Model(c.models[i], root, c.reversed[i]));
        }
        Transform* found = FindAvatarRoot(rig, {}, root, true);
        // With two equal models both score 3 and the earlier child, index 0, is kept. With no
        // match at all the result is null and not the root, which leaves the fallback to the
        // caller.
        EXPECT_EQ(found, c.expected < 0 ? nullptr : models[size_t(c.expected)]);
        if (c.expected >= 0)
        {
            // The count starts at node 0 with the empty path state and covers Hips, Spine and
            // LegL. The root node is not counted, so a full match of the four-node rig is 3.
            EXPECT_EQ(CountSkeletonPathMatches(rig, *found, 0, 0xFFFFFFFFu), 3u);
        }
    }
}

TEST_F(AvatarRootSearchTest, ARootWhoseChildrenMatchEveryNodeStopsTheSearch)
{
    // Below the root the hierarchy holds exactly the skeleton's transforms; the deeper Hips would
    // only tie at best.
    Transform& root = Make("Root");
    // The bones hang straight off the root with no model object between, so the root itself
    // already reaches the full count of 3.
    Transform& hips = Make("Hips", &root);
    Make("Spine", &hips);
    Make("LegL", &hips);
    EXPECT_EQ(FindAvatarRoot(Skeleton(kRig), {}, root, true), &root);

    // The rotating start finds each sibling whatever its position.
    uint32_t state = 0;
    // Starts at child 1, LegL, and must wrap round to find Spine at child 0. The second argument
    // is the path state of the parent, and `state` receives that of the child found, ready for a
    // search one level deeper.
    Transform* spine =
        FindChildByPathHash(hips, kinovo::AppendPathHash(0xFFFFFFFFu, "Hips"), Hash("Hips/Spine"), 1, state);
    ASSERT_NE(spine, nullptr);
    EXPECT_EQ(spine, hips.GetChild(0));
    EXPECT_EQ(~state, Hash("Hips/Spine"));
    // `state` is passed both as the parent's state and as the output. A transform without children
    // has to give null whatever the start index.
    EXPECT_EQ(FindChildByPathHash(*spine, state, Hash("Hips/Spine/X"), 0, state), nullptr) << "no children";
}

TEST_F(AvatarRootSearchTest, WithoutTheHierarchyNamesCountPerChildAndId)
{
    Transform& root = Make("Root");
    Transform& holder = Make("Holder", &root);
    Make("Hips", &holder);
    Make("Head", &holder);
    // These are hashes of bare names, not paths, and are compared with the names of direct
    // children. Below Holder, Hips matches two IDs and Head one, giving 3; "Other" matches
    // nothing.
    const std::vector<uint32_t> ids = {Hash("Hips"), Hash("Hips"), Hash("Head"), Hash("Other")};
    EXPECT_EQ(CountSkeletonNameMatches(ids, holder), 3u) << "the repeated id counts Hips twice";
    // Hips and Head are grandchildren of the root and do not count for it. Its one child, Holder,
    // is not among the IDs, so Holder wins by 3 to 0.
    EXPECT_EQ(CountSkeletonNameMatches(ids, root), 0u);
    EXPECT_EQ(FindAvatarRoot(Skeleton(kRig), ids, root, false), &holder);
}

TEST_F(AvatarRootSearchTest, ParentLinksThatDoNotPointBackAreNotFollowed)
{
    // Nodes 2 and 3 name each other as parents, node 4 itself; only Hips is reachable.
    const kinovo::Skeleton& cyclic =
        Skeleton({{-1, ""}, {0, "Hips"}, {3, "Hips/Spine"}, {2, "Hips/Spine/Chest"}, {4, "Hips/LegL"}});
    // The transforms carry the right name for each node, so a count below 4 can come only from the
    // parent links.
    Transform& root = Make("Root");
    Transform& hips = Make("Hips", &root);
    Transform& spine = Make("Spine", &hips);
    Make("Chest", &spine);
    Make("LegL", &hips);
    // A node is followed from a parent that was itself reached and has a lower index. Node 3 does
    // name a lower one, but node 2 is never reached because its parent is 3. Without this rule the
    // pair, or node 4 as its own parent, could be walked without end.
    EXPECT_EQ(CountSkeletonPathMatches(cyclic, root, 0, 0xFFFFFFFFu), 1u);
}

TEST_F(AvatarRootSearchTest, AnAnimatorBindsItsAvatarSkeletonAtTheFoundRoot)
{
    Avatar& avatar = StoredAvatar(kRig);
    Transform& root = Make("Character", nullptr, "Animator");
    Transform& model = Model("Model", root);
    // The lookup is by class ID, which is what makes the static_cast to Animator valid.
    auto& animator = *static_cast<Animator*>(root.GetGameObjectPtr()->FindComponentDerivedFrom(Animator::kClassID));
    animator.SetAvatarReference(PPtr<Avatar>(avatar.GetInstanceID()));
    animator.Bind();
    // The animator sits on Character, but the bones match from its child Model, so the skeleton is
    // bound one level below the animator.
    EXPECT_EQ(animator.ResolveAvatarRoot(), &model);
    ASSERT_NE(animator.GetSkeletonBindings(), nullptr);
    const SkeletonTransformBindings& bindings = *animator.GetSkeletonBindings();
    // The binding covers all 4 nodes, the root included, unlike the match count, which leaves the
    // root out.
    ASSERT_EQ(bindings.nodeCount, 4u);
    EXPECT_EQ(bindings.owner, model.GetGameObjectPtr()->GetInstanceID()) << "bound at the found root";
    EXPECT_EQ(animator.GetRecords().m_AvatarConstant, avatar.GetAsset()) << "the avatar's own constant";
    // Binding registers the animator as a user of the avatar and Unbind takes it off again, so the
    // count goes from 1 back to 0.
    EXPECT_EQ(avatar.GetUserList().size(), 1u);
    EXPECT_FALSE(animator.IsBound()) << "avatar records only, no controller";

    animator.Unbind();
    EXPECT_EQ(avatar.GetUserList().size(), 0u);
    EXPECT_NE(avatar.GetAsset(), nullptr) << "a shared constant is not freed";

    // Nothing below matches: the animator's own transform.
    Avatar& other = StoredAvatar({{-1, ""}, {0, "Pelvis"}});
    animator.SetAvatarReference(PPtr<Avatar>(other.GetInstanceID()));
    animator.Bind();
    // No transform is called Pelvis, so the search finds nothing and the animator falls back to
    // its own transform instead of staying without a skeleton binding.
    EXPECT_EQ(animator.ResolveAvatarRoot(), &root);
    ASSERT_NE(animator.GetSkeletonBindings(), nullptr);
    EXPECT_EQ(animator.GetSkeletonBindings()->owner, root.GetGameObjectPtr()->GetInstanceID());
}

// An animator on "Character" without a transform hierarchy, over the rig.
Animator& OptimizedAnimator(AvatarRootSearchTest& test, Avatar& avatar)
{
    // Character gets no children: with the hierarchy flag off, the skeleton lives in the
    // animator's own memory and there are no bone transforms to find. The animator is handed back
    // unbound, so the caller, or the module call under test, has to bind it.
    Transform& root = test.MakeRoot("Character");
    auto& animator = *static_cast<Animator*>(root.GetGameObjectPtr()->FindComponentDerivedFrom(Animator::kClassID));
    animator.SetHasTransformHierarchy(false);
    animator.SetAvatarReference(PPtr<Avatar>(avatar.GetInstanceID()));
    // Made before its avatar was set, it bound without one.
    animator.Unbind();
    return animator;
}

TEST_F(AvatarRootSearchTest, BoneBindingMapsHashesToSkeletonNodesUntilTheFirstMissingOne)
{
    KinovoAnimation module;
    Avatar& avatar = StoredAvatar(kRig);
    Animator& kept = *static_cast<Animator*>(
        Make("Kept", nullptr, "Animator").GetGameObjectPtr()->FindComponentDerivedFrom(Animator::kClassID));
    kept.SetAvatarReference(PPtr<Avatar>(avatar.GetInstanceID()));
    const uint32_t hashes[] = {Hash("Hips"), Hash("Hips/LegL"), Hash("Missing"), Hash("Hips/Spine")};
    // 7 is a marker: an entry that still holds it was never written, which tells "not reached"
    // apart from the missing value 65535.
    uint16_t indices[4] = {7, 7, 7, 7};
    std::string reports = CaptureReports([&] { EXPECT_FALSE(module.BindSkeletonBones(kept, hashes, 4, indices)); });
    EXPECT_EQ(reports, "") << "a kept hierarchy binds no bones";
    EXPECT_EQ(indices[0], 7);

    Animator& animator = OptimizedAnimator(*this, avatar);
    // With zero hashes nothing can fail to match, so the call succeeds, yet it still binds the
    // animator first, as the next check shows.
    EXPECT_TRUE(module.BindSkeletonBones(animator, hashes, 0, indices));
    EXPECT_TRUE(animator.GetRecords().m_AvatarMemory != nullptr) << "bound on the way";
    // Hips is node 1 and Hips/LegL node 3. The third hash has no node, so 65535 is stored and the
    // call fails before it looks at Hips/Spine, although that one exists.
    reports = CaptureReports([&] { EXPECT_FALSE(module.BindSkeletonBones(animator, hashes, 4, indices)); });
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 3);
    EXPECT_EQ(indices[2], 65535);
    EXPECT_EQ(indices[3], 7) << "the loop stopped";
    EXPECT_EQ(CountOccurrences(reports, "The input bones do not match the skeleton of the Avatar(rig).\nPlease "
                                        "check if the Avatar is generated in optimized mode"),
              1u)
        << reports;

    // 65535 stands for a missing node: a larger skeleton is refused whole.
    std::vector<NodeSpec> huge(65536, NodeSpec{0, ""});
    huge[0].parent = -1;
    // The requested hash does exist at node 1, so the refusal comes from the size of the skeleton
    // and not from a failed lookup.
    huge[1].path = "Hips";
    Animator& large = OptimizedAnimator(*this, StoredAvatar(huge));
    reports = CaptureReports([&] { EXPECT_FALSE(module.BindSkeletonBones(large, hashes, 1, indices)); });
    EXPECT_EQ(CountOccurrences(reports, "The input bones do not match the skeleton of the Avatar(rig)."), 1u)
        << reports;

    // An avatar without a skeleton binds nothing, even with no hashes.
    auto* empty = static_cast<Avatar*>(CreateObjectByClassID(Avatar::kClassID, 0, kMemBaseObject));
    assets.push_back(empty->GetInstanceID());
    Animator& bare = OptimizedAnimator(*this, *empty);
    // The same zero-hash call succeeded above for an avatar with a skeleton, so here it is the
    // absent skeleton that makes it fail.
    EXPECT_FALSE(module.BindSkeletonBones(bare, hashes, 0, indices));
    // The fence is given for an animator; any object of another kind, here an avatar, yields null.
    EXPECT_NE(module.GetAnimatorFence(bare), nullptr);
    EXPECT_EQ(module.GetAnimatorFence(*empty), nullptr);
}

TEST_F(AvatarRootSearchTest, SkinMatricesComeFromTheGlobalPoseOrAreIdentities)
{
    KinovoAnimation module;
    Animator& animator = OptimizedAnimator(*this, StoredAvatar(kRig, {0.0f, 1.0f, 0.5f, -0.25f}));
    animator.Bind();
    // Spine, LegL and an index beyond the rig's 4 nodes. The last must give an identity without a
    // report, which is why the captured text is expected to be empty.
    const uint16_t bones[] = {2, 3, 40};
    Matrix4x4f out[3];
    SkinMatrixRequest request;
    request.animator = &animator;
    request.skeletonIndices = bones;
    request.boneCount = 3;
    request.outputMatrices = out;
    EXPECT_EQ(CaptureReports([&] { module.SkinMatrixCallback(request); }), "");
    // The root sits at the origin: each bone is its own global pose.
    EXPECT_FLOAT_EQ(out[0].Get(1, 3), 1.5f);
    EXPECT_FLOAT_EQ(out[1].Get(1, 3), 0.75f);
    EXPECT_TRUE(out[2].IsIdentity(1e-6f)) << "an index past the pose";

    // With mesh data each is brought into the root's space and times its bind pose: a root moved
    // off the origin leaves them as they were, where the bone world matrices move with it.
    SharedMeshData* mesh = SharedMeshData::Create(kMemBaseObject);
    // The resize leaves the matrices uninitialized, so the loop has to set each one in full before
    // it changes a single element. There is one bind pose per requested bone.
    mesh->m_BindPose.resize_uninitialized(3);
    for (Matrix4x4f& bind : mesh->m_BindPose)
    {
        bind.SetIdentity();
        bind.Get(2, 3) = 2.0f;
    }
    // The root moves along x, the heights lie on y and the bind offset on z, so each contribution
    // can be read from its own row.
    GetTransformOf(*animator.GetGameObjectPtr())->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    for (bool withMesh : {true, false})
    {
        SCOPED_TRACE(withMesh);
        request.sharedMeshData = withMesh ? mesh : nullptr;
        module.SkinMatrixCallback(request);
        // Without a mesh the root's 5 units show in the matrix. With one, the root's transform is
        // taken out again and x returns to 0, while the bind pose adds its 2 on z.
        EXPECT_FLOAT_EQ(out[0].Get(0, 3), withMesh ? 0.0f : 5.0f);
        EXPECT_FLOAT_EQ(out[0].Get(1, 3), 1.5f);
        EXPECT_FLOAT_EQ(out[0].Get(2, 3), withMesh ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(out[1].Get(1, 3), 0.75f);
        EXPECT_FLOAT_EQ(out[2].Get(2, 3), withMesh ? 2.0f : 0.0f)
            << "an index past the pose is the identity before the root and bind pose";
    }
    // Cleared before the release, so the request, which is used again below, does not keep a
    // pointer to the mesh.
    request.sharedMeshData = nullptr;
    mesh->Release();

    // Bone count 0 writes nothing.
    out[0].Get(0, 3) = 42.0f;
    request.boneCount = 0;
    module.SkinMatrixCallback(request);
    EXPECT_EQ(out[0].Get(0, 3), 42.0f);

    // Without a pose: identities and one error per call.
    Animator& unposed = *static_cast<Animator*>(
        Make("Unposed", nullptr, "Animator").GetGameObjectPtr()->FindComponentDerivedFrom(Animator::kClassID));
    // This animator has neither avatar nor controller and so no pose. `out` still holds the 42 and
    // earlier matrices, so an identity afterwards proves that the call wrote it.
    request.animator = &unposed;
    request.boneCount = 2;
    // The second call shows that the error is reported again and not just the first time.
    for (int call = 0; call < 2; ++call)
    {
        const std::string reports = CaptureReports([&] { module.SkinMatrixCallback(request); });
        EXPECT_EQ(CountOccurrences(reports, "no animated pose. thread failure."), 1u) << reports;
        EXPECT_TRUE(out[0].IsIdentity(1e-6f));
        EXPECT_TRUE(out[1].IsIdentity(1e-6f));
    }
}

TEST_F(AvatarRootSearchTest, AnOptimizedAnimatorPosesItsSkeletonFromItsValues)
{
    // The clip eases the hips from two units up to four over its second; the spine keeps its default
    // half unit above them.
    AnimatorController* controller = RisingHipsController();
    ASSERT_NE(controller, nullptr);

    Animator& animator = OptimizedAnimator(*this, StoredAvatar(kRig, {0.0f, 1.0f, 0.5f, -0.25f}));
    animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
    ASSERT_TRUE(animator.EnsureBound());
    Animator* list[] = {&animator};
    // Runs both the state-machine and the evaluation pass with a step of 0.1, which takes the clip
    // to a tenth of its second.
    Animator::UpdateAnimators(list, 1, true, true, 0.1f, 0.1f);
    EXPECT_EQ(animator.GetRecords().m_AvatarMemory->m_SkeletonPoseOutputReady, 1);

    KinovoAnimation module;
    const uint16_t bones[] = {1, 2};
    Matrix4x4f out[2];
    SkinMatrixRequest request;
    request.animator = &animator;
    request.skeletonIndices = bones;
    request.boneCount = 2;
    request.outputMatrices = out;
    module.SkinMatrixCallback(request);
    // The ease at t = 0.1 is 3 * 0.01 - 2 * 0.001 = 0.028, so the hips stand at 2 + 2 * 0.028 =
    // 2.056 and the spine at 2.556. The clip's value replaces the avatar's own hip height of 1.
    const float hips = 2.0f + 2.0f * (3.0f * 0.01f - 2.0f * 0.001f);
    EXPECT_NEAR(out[0].Get(1, 3), hips, 1e-4f);
    EXPECT_NEAR(out[1].Get(1, 3), hips + 0.5f, 1e-4f);
}

// A skin-matrix job as the skinned renderer schedules it after the animator's fence: it asks for
// the matrices again and again and notes whether they ever changed under it.
struct SkinJob
{
    // Borrowed, like the pointers inside the request: the module, the animator and the output
    // array must outlive the job.
    KinovoAnimation* module = nullptr;
    SkinMatrixRequest request;
    float first = 0.0f;
    bool changed = false;
    // Atomic because the test reads it while the job might still be running. The plain fields
    // above are read after the job has been awaited.
    std::atomic<bool> done{false};

    static void Run(void* data)
    {
        auto& job = *static_cast<SkinJob*>(data);
        // Many rounds keep the job busy while the main thread goes on to the animator update, so a
        // pass that did not wait would be likely to overlap it.
        for (int round = 0; round < 3000; ++round)
        {
            job.module->SkinMatrixCallback(job.request);
            const float height = job.request.outputMatrices[0].Get(1, 3);
            if (round == 0)
            {
                job.first = height;
            }
            // Once set, the flag stays set. Exact comparison is right here, since the same pose
            // computed the same way gives the same bits.
            job.changed = job.changed || height != job.first;
        }
        job.done = true;
    }
};

TEST_F(AvatarRootSearchTest, ASkinJobOnTheFenceFinishesBeforeEitherPassChangesThePose)
{
    AnimatorController* controller = RisingHipsController();
    ASSERT_NE(controller, nullptr);
    Animator& animator = OptimizedAnimator(*this, StoredAvatar(kRig, {0.0f, 1.0f, 0.5f, -0.25f}));
    animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
    ASSERT_TRUE(animator.EnsureBound());
    Animator* list[] = {&animator};
    // Gives the animator a finished pose first, so the job has matrices to read from its first
    // round on.
    Animator::UpdateAnimators(list, 1, true, true, 0.1f, 0.1f);

    // The queue must exist before the first ScheduleJob and is destroyed after the last handle has
    // been awaited.
    CreateJobQueue(2);
    KinovoAnimation module;

    // The passes are run one at a time, so a wait in one cannot hide a missing wait in the other.
    const struct
    {
        const char* what;
        bool stateMachines;
        bool evaluation;
    } passes[] = {{"the state-machine pass", true, false}, {"the evaluation pass alone", false, true}};

    for (const auto& pass : passes)
    {
        SCOPED_TRACE(pass.what);
        const uint16_t bones[] = {1};
        Matrix4x4f out[1];
        SkinJob job;
        job.module = &module;
        job.request.animator = &animator;
        job.request.skeletonIndices = bones;
        job.request.boneCount = 1;
        job.request.outputMatrices = out;
        JobBatchHandle* fence = module.GetAnimatorFence(animator);
        ASSERT_NE(fence, nullptr);
        JobBatchHandle handle;
        // The new job depends on what the fence held before, and its handle then becomes the
        // fence. That second step is what lets the animator know there is a reader to wait for.
        ScheduleJob(handle, &SkinJob::Run, &job, *fence);
        *fence = handle;
        Animator::UpdateAnimators(list, 1, pass.stateMachines, pass.evaluation, 0.1f, 0.1f);
        // Checked before AwaitJobBatch, which would finish the job anyway and make the check
        // meaningless.
        EXPECT_TRUE(job.done) << "the pass waited for the job";
        // The job, its request and the output array are on this iteration's stack, so the job has
        // to be over before they go out of scope and before `changed` is read.
        AwaitJobBatch(handle);
        EXPECT_FALSE(job.changed) << "the pose held still under the job";
    }
    DestroyJobQueue();
}

} // namespace
} // namespace AvatarRootSearchTesting
