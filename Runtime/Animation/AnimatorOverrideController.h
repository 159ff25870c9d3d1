#pragma once

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/kinovo/KinovoAllocator.h"

#include <cstdint>
#include <vector>

// One replaced clip: the base controller's clip and the clip played in its place.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static constexpr size_t kMinimumSerializedSize = 24;

    static const char* GetTypeString() { return "AnimationClipOverride"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }

    bool operator==(const AnimationClipOverride&) const = default;
};

static_assert(sizeof(AnimationClipOverride) == 8);

// A controller that plays its base controller's state machines with some clips replaced. Every
// query but the clip list and the binding set is the base controller's answer; without a usable
// base (none, not loadable, or a chain of override controllers that leads back to this one) each
// answers its neutral value. The binding set is built on first request over the effective clip
// list and dropped when the base or a used clip changes.
class AnimatorOverrideController final : public RuntimeAnimatorController
{
public:
    static constexpr int32_t kClassID = 221;

    explicit AnimatorOverrideController(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AfterLoad(int32_t mode) override;
    void CleanupBeforeDelete() override;

    const ControllerConstant* GetControllerConstant() const override;
    // Built first when there is none.
    const ControllerBindingSet* GetBindingSet() const override;
    // The effective clip list, rebuilt on each call: a base clip whose first matching pair names a
    // loaded clip is replaced by it.
    const std::vector<PPtr<AnimationClip>>& GetAnimationClips() const override;
    EngineString StringFromID(uint32_t id) const override;
    const std::vector<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override;
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const override;
    bool IsMultiThreadedStateMachine() const override;
    const void* ResolveOverride(const void* first, const void* second) const override;
    // Like the effective list, but a matching pair always gives its override clip, loaded or not.
    std::vector<PPtr<AnimationClip>> GetAnimationClipsCopy() const override;

    void CreateBindingSet();
    void DestroyBindingSet();

    // The base controller when it is usable, else null.
    RuntimeAnimatorController* GetBaseController() const;

    PPtr<RuntimeAnimatorController> GetController() const { return m_Controller; }

    void SetController(PPtr<RuntimeAnimatorController> controller) { m_Controller = controller; }

    const std::vector<AnimationClipOverride>& GetClips() const { return m_Clips; }

    void SetClips(std::vector<AnimationClipOverride> clips) { m_Clips = std::move(clips); }

    bool IsLinkedToBase() const { return m_BaseLink.IsConnected(); }

    // The class's initialise hook: the handlers of "OnDidModifyAnimatorController" and
    // "OnDidModifyMotion".
    static void InitializeClass();
    // The class's factory and hooks in the class table: the animation module's class registration
    // calls it, and so does the class's own start-up, so that a program linking the class without
    // the module gets the same hooks (registrations of one class combine).
    static void RegisterImplementation();

    // Drops the binding set and tells the own users.
    void HandleChange();

    // The "m_Clips" field alone. A binary or byte-swapped read with a resource image pending
    // copies the pairs out of the image; a range outside it is reported and leaves no pairs.
    template <class TransferT>
    static void TransferClips(TransferT& transfer, std::vector<AnimationClipOverride>& clips);

protected:
    ~AnimatorOverrideController() override;

private:
    const std::vector<PPtr<AnimationClip>>& GetBaseClips() const;
    // The first pair whose original is `clip`, or null.
    const AnimationClipOverride* FindOverride(PPtr<AnimationClip> clip) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;
    ControllerBindingSet* m_BindingSet = nullptr;
    kinovo::memory::KinovoAllocator m_Allocator;
    ObjectUserListNode m_BaseLink;
    mutable std::vector<PPtr<AnimationClip>> m_EffectiveClips;
    mutable bool m_ReportedBaseCycle = false;
};

VORLA_PPTR_TYPE_STRING(AnimatorOverrideController, "AnimatorOverrideController")
