#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class AnimationClip;
class MessageIdentifier;
class MonoBehaviour;
struct ControllerBindingSet;
struct ControllerConstant;
struct StateMachineBehaviourVectorDescription;

// What an animator plays: a controller asset or an override controller. It gives the constant,
// the binding set, the clips, the id texts and the state-machine behaviours, and keeps two link
// lists: its users (animators, override controllers), told of changes by message, and one link to
// the user list of each clip it plays, through which a changed clip reaches it.
class RuntimeAnimatorController : public NamedObject
{
public:
    static constexpr int32_t kClassID = 93;

    explicit RuntimeAnimatorController(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Null when there is none; an animator then binds nothing.
    virtual const ControllerConstant* GetControllerConstant() const = 0;
    virtual const ControllerBindingSet* GetBindingSet() const = 0;
    // The effective clip list itself, valid until the next call or change.
    virtual const std::vector<PPtr<AnimationClip>>& GetAnimationClips() const = 0;
    // The id table's text, or empty.
    virtual EngineString StringFromID(uint32_t id) const = 0;
    virtual const std::vector<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() const = 0;
    virtual bool IsMultiThreadedStateMachine() const = 0;
    // A query of two arguments that only the override controller forwards; null here.
    virtual const void* ResolveOverride(const void* first, const void* second) const;
    // The dependency list links the user list of every clip of the current list that exists.
    virtual void RegisterClipDependencies();
    // A new copy of the effective clip list.
    virtual std::vector<PPtr<AnimationClip>> GetAnimationClipsCopy() const = 0;

    // Sends the message to every user, last first; a user that leaves meanwhile is tolerated.
    void NotifyUsers(const MessageIdentifier& message);

    ObjectUserList& GetUserList() { return m_ObjectUsers; }

    const ObjectUserList& GetClipDependencies() const { return m_ClipDependencies; }

    // Users hear "OnDidModifyAnimatorController"; then both lists are emptied. Subclasses call it
    // at the end of their own clean-up.
    void CleanupBeforeDelete() override;

protected:
    ~RuntimeAnimatorController() override;

private:
    ObjectUserList m_ObjectUsers;
    ObjectUserList m_ClipDependencies;
};

VORLA_PPTR_TYPE_STRING(RuntimeAnimatorController, "RuntimeAnimatorController")
