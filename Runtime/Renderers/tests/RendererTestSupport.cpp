/*
 * Stands in for the engine's renderer scene and animation module, and owns the game objects a test
 * makes. The scene and the animation step install themselves through global setters on
 * construction and put null back on destruction, so lifetimes must not overlap. A scene handle is
 * an index into the node vector, which is why removing one renderer can change the handle of
 * another. Objects come from Make and Add and go through Destroy, which takes them apart in a
 * fixed order.
 */
#include "Runtime/Renderers/tests/RendererTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/SharedMeshData.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"

#include <algorithm>

RendererTestScene::RendererTestScene()
{
    SetRendererSceneInterface(this);
}

RendererTestScene::~RendererTestScene()
{
    SetRendererSceneInterface(nullptr);
}

int32_t RendererTestScene::AddRenderer(BaseRenderer& renderer, const RendererNodeState& state)
{
    // Counted before the lock is looked at, so a refused request counts too.
    ++addRequests;
    // The callback runs before the node exists; a renderer registered from inside it gets the
    // lower handle.
    if (onAdd)
    {
        onAdd(renderer);
    }
    if (locked)
    {
        return -1;
    }
    nodes.push_back({&renderer, state, false});
    return int32_t(nodes.size() - 1);
}

void RendererTestScene::RemoveRenderer(int32_t handle)
{
    ++removals;
    // The handle must be that of a present node. With nodes A, B, C and handle 0, C is copied to
    // place 0, told its new handle 0, and the old last place is dropped; removing C itself moves
    // nothing.
    const size_t last = nodes.size() - 1;
    if (size_t(handle) != last)
    {
        nodes[size_t(handle)] = nodes[last];
        if (auto* moved = dynamic_cast<Renderer*>(nodes[size_t(handle)].renderer))
        {
            moved->SetSceneHandle(handle);
        }
    }
    nodes.pop_back();
    dirtyList.erase(std::remove(dirtyList.begin(), dirtyList.end(), handle), dirtyList.end());
}

void RendererTestScene::RefreshNode(int32_t handle, const RendererNodeState& state)
{
    nodes[size_t(handle)].state = state;
    nodes[size_t(handle)].boundsDirty = false;
}

void RendererTestScene::MarkNodeBoundsDirty(int32_t handle)
{
    // The flag keeps a renderer that moves several times from being listed more than once.
    if (!nodes[size_t(handle)].boundsDirty)
    {
        nodes[size_t(handle)].boundsDirty = true;
        dirtyList.push_back(handle);
    }
}

void RendererTestScene::SetNodeLayer(int32_t handle, int32_t layer)
{
    nodes[size_t(handle)].state.layer = layer;
}

void RendererTestScene::SetNodeWillRender(int32_t handle, bool willRender)
{
    nodes[size_t(handle)].state.willRender = willRender;
}

int RendererTestScene::CountOf(const BaseRenderer& renderer) const
{
    return int(std::count_if(nodes.begin(), nodes.end(), [&](const Node& node) { return node.renderer == &renderer; }));
}

bool RendererTestAnimation::BindSkeletonBones(Object&, const uint32_t* hashes, int32_t count, uint16_t* indices)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const auto found = skeleton.find(hashes[i]);
        if (found == skeleton.end())
        {
            // Indices found before the missing hash have already been written at this point.
            return false;
        }
        indices[i] = found->second;
    }
    return true;
}

void RendererTestAnimation::SkinMatrixCallback(const SkinMatrixRequest& request)
{
    ++skinMatrixCalls;
    for (int32_t i = 0; i < request.boneCount; ++i)
    {
        const uint16_t index = request.skeletonIndices[i];
        Matrix4x4f pose;
        pose.SetIdentity();
        // An index past the stored poses keeps the identity, so a test may leave the poses empty.
        if (index < skeletonPoses.size())
        {
            pose = skeletonPoses[index];
        }
        if (request.sharedMeshData != nullptr && size_t(i) < request.sharedMeshData->m_BindPose.size())
        {
            // The pose is looked up by skeleton index, the bind pose by the bone's place in the
            // mesh.
            MultiplyMatrices3x4(pose, request.sharedMeshData->m_BindPose[size_t(i)], request.outputMatrices[i]);
        }
        else
        {
            request.outputMatrices[i] = pose;
        }
    }
}

void RendererTestAnimation::ClearSkeleton()
{
    // The wait comes first, so jobs behind the fence have ended before the containers are emptied.
    AwaitJobBatch(animatorFence);
    animatorFence = JobBatchHandle();
    skeleton.clear();
    skeletonPoses.clear();
}

RendererTestAnimation& GetRendererTestAnimation()
{
    // Built on the first call and shared by all tests, so its registrations and counters carry
    // over.
    static RendererTestAnimation animation;
    return animation;
}

RendererTestAnimationStep::RendererTestAnimationStep()
{
    // The module must be in place before the next call, so that a binding registered there is
    // recorded.
    SetIAnimation(&GetRendererTestAnimation());
    InitializeSpriteRendererAnimationBinding();
}

RendererTestAnimationStep::~RendererTestAnimationStep()
{
    SetIAnimation(nullptr);
}

RendererTestObjects::~RendererTestObjects()
{
    // Destroy erases the entry from the vector, which ends the loop; the newest object goes first.
    while (!m_GameObjects.empty())
    {
        Destroy(*m_GameObjects.back());
    }
}

Vorla::GameObject& RendererTestObjects::Make(bool active)
{
    auto* gameObject = static_cast<Vorla::GameObject*>(
        CreateObjectByClassID(Vorla::GameObject::kClassID, 0, kMemBaseObject, kCreateAndRegister));
    gameObject->Reset();
    m_GameObjects.push_back(gameObject);
    Add(*gameObject, Transform::kClassID);
    if (active)
    {
        gameObject->Activate();
    }
    return *gameObject;
}

Vorla::Component& RendererTestObjects::Add(Vorla::GameObject& gameObject, int32_t classID)
{
    auto* component =
        static_cast<Vorla::Component*>(CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister));
    component->Reset();
    component->ResetWithContext();
    gameObject.AttachComponent(*component);
    return *component;
}

void RendererTestObjects::Destroy(Vorla::GameObject& gameObject)
{
    // The object must come from this instance's Make, as the search result is erased unchecked.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), &gameObject));
    // Deactivated while its components are still attached, so they can react as a whole.
    if (gameObject.IsActive())
    {
        gameObject.Deactivate(Vorla::kGameObjectBeingDestroyed);
    }
    while (gameObject.GetComponentCount() != 0)
    {
        // Taken from the back, so the transform, which Make attached first, is deleted last. The
        // entry is popped before the delete, leaving no pointer to a dead component.
        Vorla::Component* component = gameObject.GetComponentAtIndex(gameObject.GetComponentCount() - 1);
        gameObject.GetComponentEntriesInternal().pop_back();
        DeleteObjectNow(component);
    }
    DeleteObjectNow(&gameObject);
}
