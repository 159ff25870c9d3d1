#pragma once

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Modules/AnimationBinding.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererSceneInterface.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A renderer scene over one vector with swap-with-last removal, like the real one; it can be
// locked to refuse insertions, and counts what it was asked.
class RendererTestScene final : public IRendererScene
{
public:
    struct Node
    {
        BaseRenderer* renderer = nullptr;
        RendererNodeState state;
        bool boundsDirty = false;
    };

    RendererTestScene();
    ~RendererTestScene() override;
    RendererTestScene(const RendererTestScene&) = delete;
    RendererTestScene& operator=(const RendererTestScene&) = delete;

    int32_t AddRenderer(BaseRenderer& renderer, const RendererNodeState& state) override;
    void RemoveRenderer(int32_t handle) override;
    void RefreshNode(int32_t handle, const RendererNodeState& state) override;
    void MarkNodeBoundsDirty(int32_t handle) override;
    void SetNodeLayer(int32_t handle, int32_t layer) override;
    void SetNodeWillRender(int32_t handle, bool willRender) override;

    void SetNodeLODGroup(int32_t handle, uint16_t dataSet, uint16_t group, uint32_t mask) override
    {
        if (handle >= 0 && size_t(handle) < nodes.size())
        {
            nodes[size_t(handle)].state.lodDataSet = dataSet;
            nodes[size_t(handle)].state.lodGroup = group;
            nodes[size_t(handle)].state.lodMask = mask;
        }
    }

    void SetPreventAddRemove(bool prevent) override { locked = prevent; }

    // How many nodes show the renderer (0 or 1 when all is well).
    int CountOf(const BaseRenderer& renderer) const;

    std::vector<Node> nodes;
    std::vector<int32_t> dirtyList;
    bool locked = false;
    int addRequests = 0;
    int removals = 0;
    // Runs inside AddRenderer before the answer, as a visibility callback would.
    std::function<void(BaseRenderer&)> onAdd;
};

// Records the bindings registered while it is installed; a test step installs one before the
// class hooks run.
class RendererTestAnimation final : public IAnimation
{
public:
    struct Registration
    {
        int32_t classID;
        int32_t bindingKind;
        IAnimationBinding* binding;
    };

    // Recorded, and handed to the binding cache as the animation module does.
    void RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registrations.push_back({classID, bindingKind, binding});
        if (AnimationBindingCache* cache = AnimationBindingCache::Get())
        {
            cache->RegisterCustomBinding(classID, bindingKind, binding);
        }
    }

    // The test skeleton: a bone-name hash maps to its skeleton index; a missing hash fails.
    bool BindSkeletonBones(Object& animator, const uint32_t* hashes, int32_t count, uint16_t* indices) override;

    JobBatchHandle* GetAnimatorFence(Object&) override { return &animatorFence; }

    // Pose i = skeletonPoses[index i] (times the bind pose when mesh data is given).
    void SkinMatrixCallback(const SkinMatrixRequest& request) override;
    // Empties the skeleton and waits for the fence.
    void ClearSkeleton();

    std::vector<Registration> registrations;
    std::map<uint32_t, uint16_t> skeleton;
    std::vector<Matrix4x4f> skeletonPoses;
    JobBatchHandle animatorFence;
    std::atomic<int> skinMatrixCalls{0};
};

RendererTestAnimation& GetRendererTestAnimation();

// Installs the test animation module for the executable's life, before the class hooks run.
class RendererTestAnimationStep
{
public:
    RendererTestAnimationStep();
    ~RendererTestAnimationStep();
    RendererTestAnimationStep(const RendererTestAnimationStep&) = delete;
    RendererTestAnimationStep& operator=(const RendererTestAnimationStep&) = delete;
};

// Game objects with a transform and the components asked for; everything goes with it.
class RendererTestObjects
{
public:
    RendererTestObjects() = default;
    RendererTestObjects(const RendererTestObjects&) = delete;
    RendererTestObjects& operator=(const RendererTestObjects&) = delete;
    ~RendererTestObjects();

    Vorla::GameObject& Make(bool active);
    Vorla::Component& Add(Vorla::GameObject& gameObject, int32_t classID);

    MeshRenderer& MakeMeshRenderer(bool active = true)
    {
        return static_cast<MeshRenderer&>(Add(Make(active), MeshRenderer::kClassID));
    }

    static Transform& TransformOf(Vorla::Component& component)
    {
        return *static_cast<Transform*>(component.GetGameObjectPtr()->GetTransform());
    }

    void Destroy(Vorla::GameObject& gameObject);

private:
    std::vector<Vorla::GameObject*> m_GameObjects;
};

// Writes `source` with our writer, reads it back through the binary, swapped and checked reads
// into three fresh objects and hands each to `check`.
template <class T, class Check>
void ExpectEveryReadKeeps(T& source, const char* className, RendererTestObjects& objects, Check&& check)
{
    TypeTree tree;
    GenerateTypeTree(source, className, tree, 0);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source.Transfer_BinaryWrite(t); });
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    std::vector<uint8_t> swappedBytes = bytes;
    EXPECT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    Vorla::GameObject& holder = objects.Make(false);
    T& binary = static_cast<T&>(objects.Add(holder, T::kClassID));
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    Vorla::GameObject& swappedHolder = objects.Make(false);
    T& swapped = static_cast<T&>(objects.Add(swappedHolder, T::kClassID));
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    Vorla::GameObject& checkedHolder = objects.Make(false);
    T& checked = static_cast<T&>(objects.Add(checkedHolder, T::kClassID));
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(checked, className); });
    const char* names[] = {"binary", "swapped", "checked"};
    T* reads[] = {&binary, &swapped, &checked};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        T* read = reads[i];
        check(*read);
        const std::vector<uint8_t> again =
            TransferTest::Write(0, [&](BinaryWriteTransfer& t) { read->Transfer_BinaryWrite(t); });
        EXPECT_EQ(again, bytes);
    }
}
