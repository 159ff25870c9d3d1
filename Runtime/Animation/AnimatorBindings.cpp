/*
 * Binds an animator to a live transform hierarchy, and releases what it bound.
 * CollectTransformPaths first hashes the path of each transform below the root. The skeleton
 * functions use those records to attach transforms to avatar nodes, and the generic functions use
 * them to resolve a controller's transform, float and object-reference bindings and to build the
 * input with its default values. Each pair has a plain version that works on the transforms
 * themselves and an Optimized one that works from the avatar's skeleton data. The results come
 * from the caller's allocator and are registered as user data for object events, so they have to
 * be released through the matching Destroy function, which unregisters them first.
 */
#include "Runtime/Animation/AnimatorBindings.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AvatarConstant.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/LayerConstant.h"
#include "Runtime/Animation/kinovo/AnimationSet.h"
#include "Runtime/Animation/kinovo/MotionBlend.h"
#include "Runtime/Animation/kinovo/PathHash.h"
#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kObjectDestroyedEvent = 2;
constexpr int32_t kSkinnedMeshRendererClassID = 137;
// Largest difference per component at which a constant clip value still counts as equal to the
// default pose. The test is strict, so a difference of exactly this size counts as equal.
constexpr float kConstantPoseTolerance = 0.00001f;

// Shared by all binding calls. While it is null, a skinned renderer's root bone is taken as
// unknown and its transform is matched by name alone.
SkinnedRootBoneHashQuery s_RootBoneHashQuery = nullptr;

// Returns zero-filled memory without running constructors, which gives the binding structs their
// null pointers and zero counts. Null means either a count of zero or a failed allocation, so
// callers derive the stored count from the pointer and never loop over a missing array.
template <class T>
T* AllocateArray(kinovo::memory::Allocator& allocator, uint64_t count, size_t alignment)
{
    if (count == 0)
    {
        return nullptr;
    }
    void* memory = allocator.Allocate(sizeof(T) * count, alignment);
    if (memory == nullptr)
    {
        return nullptr;
    }
    std::memset(memory, 0, sizeof(T) * count);
    return static_cast<T*>(memory);
}

const kinovo::Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

uint32_t SkeletonNodeCount(const AvatarConstant* avatar)
{
    const kinovo::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? skeleton->m_Count : 0;
}

int32_t FindNode(const AvatarConstant* avatar, uint32_t id)
{
    const kinovo::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? kinovo::FindSkeletonNode(*skeleton, id) : -1;
}

// Searches the avatar's name IDs in order and returns the position of the first match, or -1.
// Unlike FindNode, it doesn't need the skeleton, only the name table.
int32_t FindNameIndex(const AvatarConstant* avatar, uint32_t id)
{
    if (avatar == nullptr)
    {
        return -1;
    }
    for (uint32_t i = 0; i < avatar->m_SkeletonNameIDArray.size; ++i)
    {
        if (avatar->m_SkeletonNameIDArray[i] == id)
        {
            return int32_t(i);
        }
    }
    return -1;
}

// Walks depth first and appends each parent before its children, starting with the given transform
// itself. The register is the unfinished CRC of the path so far, so a child extends it by its own
// name instead of hashing the whole path again.
void CollectPaths(Transform& transform, uint32_t pathRegister, dynamic_array<TransformPathRecord>& list,
                  const AvatarConstant* avatar, bool hasTransformHierarchy)
{
    const uint32_t hash = CRC32Finish(pathRegister);
    // With the hierarchy kept, the node is looked up in the skeleton. Otherwise it is the position
    // in the avatar's name table. Code that compares nodeIndex has to know which of the two filled
    // the list.
    const int32_t node = hasTransformHierarchy ? FindNode(avatar, hash) : FindNameIndex(avatar, hash);
    if (list.size() == list.capacity())
    {
        // Doubles the capacity, 1, 2, 4, 8 and so on, so a large hierarchy costs few
        // reallocations.
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    }
    list.push_back({hash, &transform, node});
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform& child = *transform.GetChild(i);
        Vorla::GameObject* gameObject = child.GetGameObjectPtr();
        // A child without a game object adds an empty name to the path; it is still recorded and
        // its own children are still visited.
        const char* name = gameObject != nullptr ? gameObject->GetName() : "";
        CollectPaths(child, kinovo::AppendPathHash(pathRegister, name), list, avatar, hasTransformHierarchy);
    }
}

// The first record with the hash wins. Siblings of the same name share a hash, so the one visited
// first is bound and the others are never found by path. Returns -1 when nothing matches.
int32_t FindPathRecord(const dynamic_array<TransformPathRecord>& records, uint32_t hash)
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].pathHash == hash)
        {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t FindRecordOfNode(const dynamic_array<TransformPathRecord>& records, int32_t node)
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].nodeIndex == node)
        {
            return int32_t(i);
        }
    }
    return -1;
}

// One object is often the target of several records, for example the position, rotation and scale
// of one transform. The check keeps it to a single registration, which is enough because the
// handlers scan all the records for the sender.
void RegisterCallback(Object* target, ObjectEventCallback callback, void* userData)
{
    if (target != nullptr && !target->HasEventCallback(callback, userData))
    {
        target->AddEventCallback(callback, userData);
    }
}

// Null targets are normal here: a record may never have found its object, or the destroy event may
// have cleared it.
void UnregisterCallback(Object* target, ObjectEventCallback callback, void* userData)
{
    if (target != nullptr)
    {
        target->RemoveEventCallback(callback, userData);
    }
}

// Clears the pointers to a destroyed transform, so that later passes see null instead of a
// dangling address. The user data is the bindings struct itself, which is why the callbacks have
// to go before its memory does.
void OnSkeletonTargetEvent(void* userData, Object* sender, int32_t kind)
{
    if (kind != kObjectDestroyedEvent)
    {
        return;
    }
    auto& bindings = *static_cast<SkeletonTransformBindings*>(userData);
    for (uint64_t i = 0; i < bindings.nodeCount && bindings.nodeTransforms != nullptr; ++i)
    {
        if (bindings.nodeTransforms[i] == sender)
        {
            bindings.nodeTransforms[i] = nullptr;
        }
    }
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
    {
        if (bindings.exposedTransforms[i].transform == sender)
        {
            bindings.exposedTransforms[i].transform = nullptr;
        }
    }
}

// Visits the transform records, then the floats, then the object references. Registration and
// unregistration both go through here, so they cover the same records. The visitor gets a
// reference and may change the record.
template <class Visit>
void ForEachBoundProperty(AnimatorGenericBindings& bindings, Visit visit)
{
    for (uint64_t i = 0; i < bindings.transformCount; ++i)
    {
        visit(bindings.transformBindings[i]);
    }
    for (uint64_t i = 0; i < bindings.floatCount; ++i)
    {
        visit(bindings.floatBindings[i]);
    }
    for (uint64_t i = 0; i < bindings.objectReferenceCount; ++i)
    {
        visit(bindings.objectReferenceBindings[i]);
    }
}

void OnGenericTargetEvent(void* userData, Object* sender, int32_t kind)
{
    if (kind != kObjectDestroyedEvent)
    {
        return;
    }
    // A transform record keeps its kind: the writers count the records of each kind to find a
    // record's value, so a zeroed kind would shift every later value of that kind.
    auto& bindings = *static_cast<AnimatorGenericBindings*>(userData);
    for (uint64_t i = 0; i < bindings.transformCount; ++i)
    {
        if (bindings.transformBindings[i].target == sender)
        {
            bindings.transformBindings[i].target = nullptr;
        }
    }
    // Float and object-reference values are found by the record's own index, not by counting
    // kinds. The whole record can therefore be reset to unbound without moving the values behind
    // it.
    for (uint64_t i = 0; i < bindings.floatCount; ++i)
    {
        if (bindings.floatBindings[i].target == sender)
        {
            bindings.floatBindings[i] = BoundProperty{};
        }
    }
    for (uint64_t i = 0; i < bindings.objectReferenceCount; ++i)
    {
        if (bindings.objectReferenceBindings[i].target == sender)
        {
            bindings.objectReferenceBindings[i] = BoundProperty{};
        }
    }
}

// The default pose value of a constant transform binding, false when it has none.
bool DefaultTransformValue(const TransformBinding& binding, Transform* matched, const AvatarConstant* avatar,
                           bool hasTransformHierarchy, float value[4])
{
    // With a hierarchy the default is what the matched transform holds now; without one it is the
    // avatar's skeleton pose at the node with the binding's path.
    if (hasTransformHierarchy)
    {
        if (matched == nullptr)
        {
            return false;
        }
        const Vector3f& position = matched->GetLocalPosition();
        const Quaternionf& rotation = matched->GetLocalRotation();
        const Vector3f& scale = matched->GetLocalScale();
        switch (binding.kind)
        {
            case kBoundPosition:
                value[0] = position.x, value[1] = position.y, value[2] = position.z;
                return true;
            case kBoundRotation:
                value[0] = rotation.x, value[1] = rotation.y, value[2] = rotation.z, value[3] = rotation.w;
                return true;
            case kBoundScale:
                value[0] = scale.x, value[1] = scale.y, value[2] = scale.z;
                return true;
            default:
                return false;
        }
    }
    const int32_t node = FindNode(avatar, binding.path);
    const kinovo::SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    // The pose is a separate array from the skeleton, so a node found in one still has to be
    // checked against the count of the other.
    if (node < 0 || pose == nullptr || uint32_t(node) >= pose->m_Count)
    {
        return false;
    }
    const xform& x = pose->m_X[node];
    const float4& source = binding.kind == kBoundPosition ? x.t : binding.kind == kBoundRotation ? x.q : x.s;
    // All four components are copied whatever the kind. The caller compares just the first three
    // for a position or a scale, so the last one does no harm there.
    value[0] = source.x, value[1] = source.y, value[2] = source.z, value[3] = source.w;
    return binding.kind == kBoundPosition || binding.kind == kBoundRotation || binding.kind == kBoundScale;
}

// Sets a mark for each node the human skeleton uses, plus the ancestors of the first entry. If
// that entry is node 2 with parent 1, whose parent is 0, nodes 2, 1 and 0 are all marked. `marks`
// must hold one byte for each skeleton node; entries outside the skeleton are skipped.
void MarkHumanNodes(const AvatarConstant& avatar, const kinovo::Skeleton& skeleton, uint8_t* marks)
{
    const uint32_t count = skeleton.m_Count;
    for (uint32_t entry = 0; entry < avatar.m_HumanSkeletonIndexArray.size; ++entry)
    {
        int32_t node = avatar.m_HumanSkeletonIndexArray[entry];
        if (node < 0 || uint32_t(node) >= count)
        {
            continue;
        }
        marks[node] = 1;
        if (entry != 0)
        {
            continue;
        }
        // The first entry brings its ancestors; a parent chain from memory may hold a cycle or
        // leave the skeleton, so the walk is bounded by the node count and the array.
        for (uint32_t steps = 0; steps < count; ++steps)
        {
            node = skeleton.m_Node[node].m_ParentId;
            if (node < 0 || uint32_t(node) >= count)
            {
                break;
            }
            marks[node] = 1;
        }
    }
}

// The second half of both generic binding functions. It expects the float and object-reference
// records to be resolved already, because their targets are registered and their current values
// read here.
void FillInputAndDefaults(const ControllerBindingSet& set, const AvatarConstant* avatar,
                          const ControllerConstant* controller, uint64_t keptCount, const int32_t* matches,
                          const dynamic_array<TransformPathRecord>& records, bool hasTransformHierarchy,
                          AnimatorGenericBindings& bindings, kinovo::memory::Allocator& allocator)
{
    const ValueArrayConstant* valueConstant = set.animationSet != nullptr ? set.animationSet->m_ValueConstant : nullptr;
    const uint64_t setEntries = valueConstant != nullptr ? valueConstant->GetCount() : 0;
    const uint64_t dropped = set.transformCount - keptCount;
    // Each dropped transform binding also removes one entry of the value constant. With 12
    // entries, 8 transform bindings and 5 of them kept, 3 are dropped and 9 entries remain. The
    // comparison keeps the unsigned subtraction from wrapping when there are fewer entries than
    // dropped bindings.
    const uint32_t count = setEntries >= dropped ? uint32_t(setEntries - dropped) : 0;
    bindings.inputBindings =
        CreateControllerInputBindings(controller, set.animationSet, valueConstant, count, avatar, allocator);
    if (bindings.inputBindings == nullptr)
    {
        return;
    }
    // This has to run before InitDefaultValues, which, without a hierarchy, uses the node-to-value
    // map to spread the skeleton pose over the value arrays.
    MapSkeletonNodesToValues(set, avatar, keptCount, matches, records.data(), hasTransformHierarchy,
                             *bindings.inputBindings);
    ForEachBoundProperty(bindings, [&bindings](BoundProperty& record)
                         { RegisterCallback(record.target, OnGenericTargetEvent, &bindings); });
    InitDefaultValues(bindings, avatar, hasTransformHierarchy, *bindings.inputBindings);
}

// Allocates the struct and its three record arrays. An array that is empty or could not be
// allocated leaves its count at 0, so the loops over it do nothing. Null is returned only when the
// struct itself fails.
AnimatorGenericBindings* AllocateGenericBindings(const ControllerBindingSet& set, uint64_t transformCount,
                                                 kinovo::memory::Allocator& allocator)
{
    auto* bindings = AllocateArray<AnimatorGenericBindings>(allocator, 1, 8);
    if (bindings == nullptr)
    {
        return nullptr;
    }
    bindings->transformBindings = AllocateArray<BoundProperty>(allocator, transformCount, 8);
    bindings->transformCount = bindings->transformBindings != nullptr ? transformCount : 0;
    bindings->floatBindings = AllocateArray<BoundProperty>(allocator, set.floatCount, 8);
    bindings->floatCount = bindings->floatBindings != nullptr ? set.floatCount : 0;
    bindings->floatUnboundTail = 0;
    bindings->objectReferenceBindings = AllocateArray<BoundProperty>(allocator, set.objectReferenceCount, 8);
    bindings->objectReferenceCount = bindings->objectReferenceBindings != nullptr ? set.objectReferenceCount : 0;
    // The block is zero-filled, but 0 is a valid value index, so "the root is not animated" has to
    // be written as -1.
    bindings->rootPositionIndex = -1;
    bindings->rootRotationIndex = -1;
    bindings->rootScaleIndex = -1;
    return bindings;
}

// Float and object-reference bindings resolved on the record the lookup chooses.
template <class FindRecord>
void BindValues(const ControllerBindingSet& set, const dynamic_array<TransformPathRecord>& records,
                AnimatorGenericBindings& bindings, FindRecord findRecord)
{
    // Without a binding cache no property can be resolved, and the records are left in their
    // default, unbound state.
    AnimationBindingCache* cache = AnimationBindingCache::Get();
    uint64_t boundEnd = 0;
    for (uint64_t i = 0; i < bindings.floatCount; ++i)
    {
        BoundProperty& record = bindings.floatBindings[i];
        record = BoundProperty{};
        const int32_t found = findRecord(set.floatBindings[i]);
        if (found >= 0 && cache != nullptr)
        {
            cache->BindFloat(set.floatBindings[i], *records[found].transform, record);
        }
        // Remembers the end of the last bound float. If only records 0 and 2 of 5 are bound,
        // boundEnd is 3 and the unbound tail is 2; the gap at 1 is not part of the tail. With none
        // bound, the tail is the whole array.
        if (record.kind != kUnboundProperty)
        {
            boundEnd = i + 1;
        }
    }
    bindings.floatUnboundTail = bindings.floatCount - boundEnd;
    for (uint64_t i = 0; i < bindings.objectReferenceCount; ++i)
    {
        BoundProperty& record = bindings.objectReferenceBindings[i];
        record = BoundProperty{};
        const int32_t found = findRecord(set.objectReferenceBindings[i]);
        if (found >= 0 && cache != nullptr)
        {
            cache->BindObjectReference(set.objectReferenceBindings[i], *records[found].transform, record);
        }
    }
}
} // namespace

// The number of floats one value of this kind takes in the set's constant values.
// CountTransformBindingsToKeep steps through that table with it, so a wrong size would misread
// every later constant.
uint32_t TransformValueSize(uint32_t kind)
{
    switch (kind)
    {
        case kBoundPosition:
        case kBoundScale:
            return 3;
        case kBoundRotation:
            return 4;
        default:
            return 1;
    }
}

// Takes effect for skeletons bound afterwards; existing bindings keep the nodes they were given.
void SetSkinnedRootBoneHashQuery(SkinnedRootBoneHashQuery query)
{
    s_RootBoneHashQuery = query;
}

// Appends to the list without clearing it. The functions here pass a fresh CRC register, which
// makes the paths relative to the root, with the root itself at the empty path.
void CollectTransformPaths(Transform& root, uint32_t pathRegister, dynamic_array<TransformPathRecord>& list,
                           const AvatarConstant* avatar, bool hasTransformHierarchy)
{
    CollectPaths(root, pathRegister, list, avatar, hasTransformHierarchy);
}

// Attaches transforms to the marked human nodes only; the other entries of nodeTransforms stay
// null. Null is returned only when the struct cannot be allocated. Without a skeleton the result
// holds just the owner and no nodes.
SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const AvatarConstant* avatar,
                                                  kinovo::memory::Allocator& allocator)
{
    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    CollectTransformPaths(root, CRC32Begin(), records, avatar, true);

    auto* bindings = AllocateArray<SkeletonTransformBindings>(allocator, 1, 8);
    if (bindings == nullptr)
    {
        return nullptr;
    }
    Vorla::GameObject* owner = root.GetGameObjectPtr();
    bindings->owner = owner != nullptr ? owner->GetInstanceID() : 0;
    const kinovo::Skeleton* skeleton = AvatarSkeleton(avatar);
    const uint32_t count = SkeletonNodeCount(avatar);
    bindings->nodeTransforms = AllocateArray<Transform*>(allocator, count, 8);
    // This also covers a missing avatar or skeleton: the node count is then 0 and AllocateArray
    // returns null. The dereferences of both below rely on this return.
    if (bindings->nodeTransforms == nullptr)
    {
        return bindings;
    }
    bindings->nodeCount = count;

    dynamic_array<uint8_t> marks(count, uint8_t(0), kMemTempAlloc);
    MarkHumanNodes(*avatar, *skeleton, marks.data());
    for (const TransformPathRecord& record : records)
    {
        const int32_t node = record.nodeIndex;
        // The first transform visited keeps the node, so a later one with the same path does not
        // replace it.
        if (node >= 0 && marks[node] != 0 && bindings->nodeTransforms[node] == nullptr)
        {
            bindings->nodeTransforms[node] = record.transform;
            // Set once at least one node has a transform; otherwise the flags stay 0 from the
            // allocation.
            bindings->flags = 3;
        }
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        RegisterCallback(bindings->nodeTransforms[i], OnSkeletonTargetEvent, bindings);
    }
    return bindings;
}

// Collects the transforms directly below the root that stand for a skeleton node. Each is matched
// by name and, if it carries a skinned mesh renderer, by the renderer's root bone, which takes
// precedence.
SkeletonTransformBindings* BindSkeletonTransformsOptimized(Transform& root, const AvatarConstant* avatar,
                                                           kinovo::memory::Allocator& allocator)
{
    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    CollectTransformPaths(root, CRC32Begin(), records, avatar, false);

    auto* bindings = AllocateArray<SkeletonTransformBindings>(allocator, 1, 8);
    if (bindings == nullptr)
    {
        return nullptr;
    }
    dynamic_array<ExposedTransform> kept(kMemTempAlloc);
    for (const TransformPathRecord& record : records)
    {
        // The records cover the whole subtree, but only direct children of the root can be exposed
        // transforms.
        if (record.transform == &root || record.transform->GetParent() != &root)
        {
            continue;
        }
        // Both indices start as the name match. The root bone found below replaces skeletonNode
        // alone, so the original match stays available beside it.
        ExposedTransform exposed{record.transform, record.nodeIndex, record.nodeIndex};
        Vorla::GameObject* gameObject = record.transform->GetGameObjectPtr();
        Vorla::Component* renderer =
            gameObject != nullptr ? gameObject->FindComponentDerivedFrom(kSkinnedMeshRendererClassID) : nullptr;
        const uint32_t rootBone =
            renderer != nullptr && s_RootBoneHashQuery != nullptr ? s_RootBoneHashQuery(*renderer) : 0;
        // A hash of 0 means no root bone is known. A hash that names no skeleton node also leaves
        // the name match in place.
        if (rootBone != 0)
        {
            const int32_t node = FindNode(avatar, rootBone);
            if (node >= 0)
            {
                exposed.skeletonNode = node;
            }
        }
        // A child whose name is unknown is still kept when its root bone resolves: with a name
        // match of -1 and the bone at node 7, skeletonNode is 7. A child with neither is left out.
        if (exposed.skeletonNode != -1)
        {
            kept.push_back(exposed);
        }
    }
    bindings->exposedTransforms = AllocateArray<ExposedTransform>(allocator, kept.size(), 8);
    if (bindings->exposedTransforms != nullptr)
    {
        // The count is set only with the array, so an empty list or a failed allocation leaves 0
        // and the registration below has nothing to visit.
        bindings->exposedCount = kept.size();
        std::memcpy(bindings->exposedTransforms, kept.data(), sizeof(ExposedTransform) * kept.size());
    }
    for (uint64_t i = 0; i < bindings->exposedCount; ++i)
    {
        RegisterCallback(bindings->exposedTransforms[i].transform, OnSkeletonTargetEvent, bindings);
    }
    return bindings;
}

// Returns the length of the prefix of transform bindings to keep. The animated ones come first and
// always stay; the constant ones behind them are cut after the last that differs from the default
// pose. With 4 animated of 9, and differences at 5 and 6, the result is 7: bindings 7 and 8 go,
// while 4 stays although it equals the default, because only a tail can be dropped.
uint64_t CountTransformBindingsToKeep(const ControllerBindingSet& set, const TransformPathRecord* records,
                                      const int32_t* matches, const AvatarConstant* avatar, bool hasTransformHierarchy)
{
    uint64_t result = set.animatedTransformCount;
    if (result >= set.transformCount)
    {
        return result;
    }
    // Position in the packed constant values, counted in floats. A position, a rotation and a
    // scale in a row start at 0, 3 and 7. It advances for bindings that cannot be compared too, or
    // the later ones would read the wrong constants.
    uint64_t offset = 0;
    for (uint64_t i = set.animatedTransformCount; i < set.transformCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const uint32_t size = TransformValueSize(binding.kind);
        Transform* matched = nullptr;
        if (hasTransformHierarchy && matches != nullptr && matches[i] >= 0)
        {
            matched = records[matches[i]].transform;
        }
        float value[4] = {};
        // A binding with no known default, or with constants past the end of the table, does not
        // extend the prefix. It is kept only if a later binding differs.
        if (offset + size <= set.constantValueCount &&
            DefaultTransformValue(binding, matched, avatar, hasTransformHierarchy, value))
        {
            for (uint32_t c = 0; c < size; ++c)
            {
                // Rotations are compared component by component, so a quaternion and its negation
                // count as different and the binding is kept.
                if (std::fabs(value[c] - set.constantValues[offset + c]) > kConstantPoseTolerance)
                {
                    result = i + 1;
                    break;
                }
            }
        }
        offset += size;
    }
    return result;
}

// Builds the controller's input: the node-to-value map, a copy of the value constant cut to
// `count`, the default values and one root-motion flag for each layer. The avatar, controller and
// animation set are stored as plain pointers and are not released with the result, so they have to
// outlive it.
ControllerInputBindings* CreateControllerInputBindings(const ControllerConstant* controller,
                                                       const kinovo::AnimationSet* animationSet,
                                                       const ValueArrayConstant* valueConstant, uint32_t count,
                                                       const AvatarConstant* avatar,
                                                       kinovo::memory::Allocator& allocator)
{
    auto* input = AllocateArray<ControllerInputBindings>(allocator, 1, 8);
    if (input == nullptr)
    {
        return nullptr;
    }
    input->avatar = avatar;
    input->controller = controller;
    input->animationSet = animationSet;

    const kinovo::Skeleton* skeleton = AvatarSkeleton(avatar);
    const uint32_t nodeCount = SkeletonNodeCount(avatar);
    input->nodeValueIndices = AllocateArray<NodeValueIndices>(allocator, nodeCount, 4);
    for (uint32_t i = 0; input->nodeValueIndices != nullptr && i < nodeCount; ++i)
    {
        // Zero is a valid value index, so nodes that no binding drives need -1.
        input->nodeValueIndices[i] = {-1, -1, -1};
    }

    if (valueConstant != nullptr)
    {
        const uint32_t copied = count < valueConstant->GetCount() ? count : valueConstant->GetCount();
        input->valueConstant = kinovo::CopyValueArrayConstant(*valueConstant, copied, allocator);
    }
    else
    {
        // An empty constant stands in for a missing one, so that the default values can still be
        // created, with no entries.
        input->valueConstant = kinovo::CreateValueArrayConstant(kValueTypeFloat, 0, allocator);
    }
    if (input->valueConstant != nullptr)
    {
        input->defaultValues = kinovo::CreateValueArray(*input->valueConstant, allocator);
    }

    const uint32_t layerCount = controller != nullptr ? controller->m_LayerArray.size : 0;
    input->layerRootMotionFlags = AllocateArray<uint8_t>(allocator, layerCount, 1);
    // Stays 0 when the avatar has no valid root motion bone; otherwise it is the ID of that bone,
    // to be looked for in the layer masks.
    uint32_t rootMotionId = 0;
    if (skeleton != nullptr && avatar->m_RootMotionBoneIndex >= 0 &&
        uint32_t(avatar->m_RootMotionBoneIndex) < nodeCount)
    {
        rootMotionId = skeleton->m_ID[avatar->m_RootMotionBoneIndex];
    }
    for (uint32_t layer = 0; input->layerRootMotionFlags != nullptr && layer < layerCount; ++layer)
    {
        const LayerConstant* constant = controller->m_LayerArray[layer].Get();
        const SkeletonMask* mask = constant != nullptr ? constant->m_SkeletonMask.Get() : nullptr;
        // A layer without a mask, or with an empty one, has its flag set. With a mask, the first
        // element for the root motion bone decides: weight 0.5 gives 1, weight 0 gives 0, and a
        // bone that is not listed gives 0.
        uint8_t flag = 1;
        if (mask != nullptr && mask->m_Data.size != 0)
        {
            flag = 0;
            for (const SkeletonMaskElement& element : mask->m_Data)
            {
                if (element.m_PathHash == rootMotionId)
                {
                    flag = element.m_Weight > 0.0f ? 1 : 0;
                    break;
                }
            }
        }
        input->layerRootMotionFlags[layer] = flag;
    }
    return input;
}

// Must be given the allocator the input was created with. Null is accepted, as when creating the
// input failed.
void DestroyControllerInputBindings(ControllerInputBindings* input, kinovo::memory::Allocator& allocator)
{
    if (input == nullptr)
    {
        return;
    }
    kinovo::DestroyValueArray(input->defaultValues, allocator);
    kinovo::DestroyValueArrayConstant(input->valueConstant, allocator);
    allocator.Deallocate(input->nodeValueIndices);
    allocator.Deallocate(input->layerRootMotionFlags);
    allocator.Deallocate(input);
}

// Records, for each skeleton node, which position, rotation and scale value drives it. An index
// counts the bindings of one kind, not all bindings.
void MapSkeletonNodesToValues(const ControllerBindingSet& set, const AvatarConstant* avatar, uint64_t keptCount,
                              const int32_t* matches, const TransformPathRecord* records, bool hasTransformHierarchy,
                              ControllerInputBindings& input)
{
    if (input.nodeValueIndices == nullptr)
    {
        return;
    }
    const uint32_t nodeCount = SkeletonNodeCount(avatar);
    int32_t counters[4] = {};
    for (uint64_t i = 0; i < keptCount && i < set.transformCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        if (binding.kind < kBoundPosition || binding.kind > kBoundScale)
        {
            continue;
        }
        // The slot is taken before the node is looked up, because an unmatched binding still owns
        // a value. For positions on A, on an unmatched path and on C, in that order, C gets index
        // 2; counting later would give it 1 and shift its value.
        const int32_t counter = counters[binding.kind]++;
        int32_t node = -1;
        if (hasTransformHierarchy)
        {
            if (matches == nullptr || matches[i] < 0)
            {
                continue;
            }
            // With a hierarchy the node was already found while the paths were collected; without
            // one it is looked up from the binding's path.
            node = records[matches[i]].nodeIndex;
        }
        else
        {
            node = FindNode(avatar, binding.path);
        }
        if (node < 0 || uint32_t(node) >= nodeCount)
        {
            continue;
        }
        // If two bindings of one kind reach the same node, the later index replaces the earlier
        // one.
        NodeValueIndices& indices = input.nodeValueIndices[node];
        (binding.kind == kBoundPosition   ? indices.position
         : binding.kind == kBoundRotation ? indices.rotation
                                          : indices.scale) = counter;
    }
}

// Fills the default values from the state at binding time: the local transforms or the avatar's
// pose, then the current value of each bound property. Entries without a source keep what
// CreateValueArray gave them.
void InitDefaultValues(const AnimatorGenericBindings& bindings, const AvatarConstant* avatar,
                       bool hasTransformHierarchy, ControllerInputBindings& input)
{
    ValueArray* values = input.defaultValues;
    if (values == nullptr)
    {
        return;
    }
    if (hasTransformHierarchy)
    {
        uint32_t counters[4] = {};
        for (uint64_t i = 0; i < bindings.transformCount; ++i)
        {
            const BoundProperty& record = bindings.transformBindings[i];
            if (record.kind < kBoundPosition || record.kind > kBoundScale)
            {
                continue;
            }
            // Counted before the null test, in step with MapSkeletonNodesToValues, so a record
            // without a target leaves its slot unused instead of passing it to the next record.
            const uint32_t counter = counters[record.kind]++;
            const auto* transform = static_cast<const Transform*>(record.target);
            if (transform == nullptr)
            {
                continue;
            }
            // The value arrays come from a constant that may hold fewer entries than there are
            // records, so each write is checked against the count of its own kind.
            if (record.kind == kBoundPosition && counter < values->m_PositionCount)
            {
                const Vector3f& p = transform->GetLocalPosition();
                values->m_PositionValues[counter] = float4(p.x, p.y, p.z, 0.0f);
            }
            else if (record.kind == kBoundRotation && counter < values->m_QuaternionCount)
            {
                const Quaternionf& q = transform->GetLocalRotation();
                values->m_QuaternionValues[counter] = float4(q.x, q.y, q.z, q.w);
            }
            else if (record.kind == kBoundScale && counter < values->m_ScaleCount)
            {
                const Vector3f& s = transform->GetLocalScale();
                values->m_ScaleValues[counter] = float4(s.x, s.y, s.z, 1.0f);
            }
        }
    }
    else if (input.nodeValueIndices != nullptr && avatar != nullptr && avatar->m_AvatarSkeletonPose.Get() != nullptr)
    {
        kinovo::SkeletonPoseToValues(SkeletonNodeCount(avatar), *avatar->m_AvatarSkeletonPose, input.nodeValueIndices,
                                     *values);
    }
    for (uint64_t i = 0; i < bindings.floatCount && i < values->m_FloatCount; ++i)
    {
        if (bindings.floatBindings[i].kind != kUnboundProperty)
        {
            values->m_FloatValues[i] = bindings.floatBindings[i].GetFloat();
        }
    }
    // Object references share the integer values, with the record's index as the value's index.
    for (uint64_t i = 0; i < bindings.objectReferenceCount && i < values->m_IntCount; ++i)
    {
        if (bindings.objectReferenceBindings[i].kind != kUnboundProperty)
        {
            values->m_IntValues[i] = bindings.objectReferenceBindings[i].GetObjectReference();
        }
    }
}

// Resolves the set against the transforms themselves, matching by path hash. A transform binding
// whose path is not found still gets a record, with its kind and a null target. Returns null only
// when the bindings struct cannot be allocated.
AnimatorGenericBindings* BindGenericAnimation(const ControllerBindingSet& set, Transform& root,
                                              const AvatarConstant* avatar, const ControllerConstant* controller,
                                              bool allowConstantClipSamplingOptimization,
                                              kinovo::memory::Allocator& allocator)
{
    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    CollectTransformPaths(root, CRC32Begin(), records, avatar, true);
    // Sized for the full set, not the kept prefix, because CountTransformBindingsToKeep also needs
    // the matches of the constant tail it may cut.
    dynamic_array<int32_t> matches(set.transformCount, -1, kMemTempAlloc);
    for (uint64_t i = 0; i < set.transformCount; ++i)
    {
        matches[i] = FindPathRecord(records, set.transformBindings[i].path);
    }
    const uint64_t keptCount = allowConstantClipSamplingOptimization
                                   ? CountTransformBindingsToKeep(set, records.data(), matches.data(), avatar, true)
                                   : set.transformCount;

    AnimatorGenericBindings* bindings = AllocateGenericBindings(set, keptCount, allocator);
    if (bindings == nullptr)
    {
        return nullptr;
    }
    int32_t counters[4] = {};
    // Indexed by binding kind. Entry 0 is never used, because other kinds are skipped before the
    // lookup.
    int32_t* rootIndex[4] = {nullptr, &bindings->rootPositionIndex, &bindings->rootRotationIndex,
                             &bindings->rootScaleIndex};
    for (uint64_t i = 0; i < bindings->transformCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        BoundProperty& record = bindings->transformBindings[i];
        // The kind is stored even when no target was found, since InitDefaultValues counts kinds
        // to find a record's value.
        record.kind = int32_t(binding.kind);
        Transform* target = matches[i] >= 0 ? records[matches[i]].transform : nullptr;
        record.target = target;
        if (binding.kind < kBoundPosition || binding.kind > kBoundScale)
        {
            continue;
        }
        const int32_t counter = counters[binding.kind]++;
        if (target == nullptr)
        {
            continue;
        }
        if (target->ClassIDOfInstance() == kAnimatedRectTransformClassID)
        {
            bindings->hasRectTransforms = true;
        }
        // Gathers over all bindings that have a target. Position and rotation contribute bits 1
        // and 2, and scale adds bit 8 to them (11 = 8 + 3).
        bindings->changeMask |= binding.kind == kBoundScale ? 11 : 3;
        // Stores the index among the values of this kind. If the root's position is the third
        // position binding, rootPositionIndex is 2, wherever that binding stands in the set.
        if (target == &root)
        {
            *rootIndex[binding.kind] = counter;
        }
    }
    // True when no constant binding had to be kept, which includes a set that has none to begin
    // with. It stays false when the optimization is not allowed, even if every constant equals the
    // default.
    bindings->constantPoseDropped = allowConstantClipSamplingOptimization && keptCount == set.animatedTransformCount;
    BindValues(set, records, *bindings,
               [&records](const GenericBinding& binding) { return FindPathRecord(records, binding.path); });
    FillInputAndDefaults(set, avatar, controller, keptCount, matches.data(), records, true, *bindings, allocator);
    return bindings;
}

// The version for a hierarchy that doesn't mirror the skeleton. Transform values reach the
// skeleton through the node-to-value map, while floats and object references still bind to real
// objects.
AnimatorGenericBindings* BindGenericAnimationOptimized(const ControllerBindingSet& set, Transform& root,
                                                       const AvatarConstant* avatar,
                                                       const ControllerConstant* controller,
                                                       bool allowConstantClipSamplingOptimization,
                                                       kinovo::memory::Allocator& allocator)
{
    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    CollectTransformPaths(root, CRC32Begin(), records, avatar, false);
    // There are no path matches to pass, so the constants are compared with the avatar's skeleton
    // pose.
    const uint64_t keptCount = allowConstantClipSamplingOptimization
                                   ? CountTransformBindingsToKeep(set, records.data(), nullptr, avatar, false)
                                   : set.transformCount;

    // No transform records are made here. As a result the root indices stay -1 and changeMask
    // stays 0.
    AnimatorGenericBindings* bindings = AllocateGenericBindings(set, 0, allocator);
    if (bindings == nullptr)
    {
        return nullptr;
    }
    bindings->constantPoseDropped = allowConstantClipSamplingOptimization && keptCount == set.animatedTransformCount;
    BindValues(set, records, *bindings,
               [&records, avatar](const GenericBinding& binding)
               {
                   // Goes from the path to the skeleton node and from there to the transform that
                   // stands for it. A node without such a transform leaves the property unbound.
                   const int32_t node = FindNode(avatar, binding.path);
                   return node >= 0 ? FindRecordOfNode(records, node) : -1;
               });
    FillInputAndDefaults(set, avatar, controller, keptCount, nullptr, records, false, *bindings, allocator);
    return bindings;
}

// The callbacks are identified by function and user data, so this must get the same struct they
// were registered with. The arrays must still be allocated, as the targets are read from them.
void UnregisterSkeletonTransformCallbacks(SkeletonTransformBindings* bindings)
{
    if (bindings == nullptr)
    {
        return;
    }
    for (uint64_t i = 0; i < bindings->nodeCount; ++i)
    {
        UnregisterCallback(bindings->nodeTransforms[i], OnSkeletonTargetEvent, bindings);
    }
    for (uint64_t i = 0; i < bindings->exposedCount; ++i)
    {
        UnregisterCallback(bindings->exposedTransforms[i].transform, OnSkeletonTargetEvent, bindings);
    }
}

void UnregisterAnimatorGenericBindingCallbacks(AnimatorGenericBindings* bindings)
{
    if (bindings == nullptr)
    {
        return;
    }
    // Targets shared by several records are passed once for each of them, just as during
    // registration.
    ForEachBoundProperty(*bindings, [bindings](BoundProperty& record)
                         { UnregisterCallback(record.target, OnGenericTargetEvent, bindings); });
}

void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, kinovo::memory::Allocator& allocator)
{
    if (bindings == nullptr)
    {
        return;
    }
    // Comes first because it reads the arrays released below, and because an event arriving after
    // the release would write into freed memory.
    UnregisterSkeletonTransformCallbacks(bindings);
    allocator.Deallocate(bindings->nodeTransforms);
    allocator.Deallocate(bindings->exposedTransforms);
    allocator.Deallocate(bindings);
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindings* bindings, kinovo::memory::Allocator& allocator)
{
    if (bindings == nullptr)
    {
        return;
    }
    // Unregisters while the record arrays still exist; they are the only list of the objects that
    // hold a callback to this struct.
    UnregisterAnimatorGenericBindingCallbacks(bindings);
    DestroyControllerInputBindings(bindings->inputBindings, allocator);
    allocator.Deallocate(bindings->transformBindings);
    allocator.Deallocate(bindings->floatBindings);
    allocator.Deallocate(bindings->objectReferenceBindings);
    allocator.Deallocate(bindings);
}
