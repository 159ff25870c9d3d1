#pragma once

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/StateMachineBehaviourVectorDescription.h"
#include "Runtime/Animation/TOSMap.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"

#include <cstdint>
#include <vector>

// A built animator controller: its constant in a chained allocator of its own (with the binding
// set built over its clips after loading), the clips, the texts of the ids the constant uses, the
// state-machine behaviours with their index by state, and whether animators may step it on worker
// threads. A read constant that breaks a rule of ValidateControllerConstant is dropped with one
// error; the asset then holds no constant and animators bind nothing.
class AnimatorController final : public RuntimeAnimatorController
{
public:
    static constexpr int32_t kClassID = 91;
    static constexpr int32_t kVersion = 5;
    static constexpr size_t kBlockSize = 4096;

    explicit AnimatorController(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AfterLoad(int32_t mode) override;
    void CleanupBeforeDelete() override;

    void CheckConsistency() override {}

    const ControllerConstant* GetControllerConstant() const override { return m_Controller; }

    const ControllerBindingSet* GetBindingSet() const override { return m_BindingSet; }

    const std::vector<PPtr<AnimationClip>>& GetAnimationClips() const override { return m_AnimationClips; }

    EngineString StringFromID(uint32_t id) const override;

    const std::vector<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override
    {
        return m_StateMachineBehaviours;
    }

    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const override
    {
        return m_StateMachineBehaviourVectorDescription;
    }

    bool IsMultiThreadedStateMachine() const override { return m_MultiThreadedStateMachine; }

    std::vector<PPtr<AnimationClip>> GetAnimationClipsCopy() const override { return m_AnimationClips; }

    // The class's initialise hook: the handler of "OnDidModifyMotion".
    static void InitializeClass();
    // The class's factory and hooks in the class table: the animation module's class registration
    // calls it, and so does the class's own start-up, so that a program linking the class without
    // the module gets the same hooks (registrations of one class combine).
    static void RegisterImplementation();

    // What the data builder fills before writing: a constant built in GetAllocator() with its
    // recorded size, the id texts, the clips and the behaviours.
    kinovo::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    void SetControllerConstant(ControllerConstant* constant, uint32_t size);

    TOSMap& GetTOS() { return m_TOS; }

    void SetAnimationClips(std::vector<PPtr<AnimationClip>> clips) { m_AnimationClips = std::move(clips); }

    void SetStateMachineBehaviours(std::vector<PPtr<MonoBehaviour>> behaviours,
                                   StateMachineBehaviourVectorDescription description);

    void SetMultiThreadedStateMachine(bool on) { m_MultiThreadedStateMachine = on; }

    uint32_t GetControllerSize() const { return m_ControllerSize; }

protected:
    ~AnimatorController() override;

private:
    // Reserves the recorded size (at most `room`) when no constant is held, then takes the root.
    ControllerConstant* EnsureConstant(uint64_t room);
    // After a read: a constant that breaks a rule goes, with one error naming the asset and rule.
    void DropInvalidConstant();
    void ReleaseConstant();

    kinovo::memory::ChainedAllocator m_Allocator;
    uint32_t m_ControllerSize = 0;
    ControllerConstant* m_Controller = nullptr;
    ControllerBindingSet* m_BindingSet = nullptr;
    TOSMap m_TOS;
    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    std::vector<PPtr<MonoBehaviour>> m_StateMachineBehaviours;
    bool m_MultiThreadedStateMachine = true;
};

VORLA_PPTR_TYPE_STRING(AnimatorController, "AnimatorController")
