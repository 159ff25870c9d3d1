#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// The value types an animator reports its state in: VorlaEngine.AnimatorStateInfo (a layer's
// state), VorlaEngine.AnimatorTransitionInfo (a transition between states) and
// VorlaEngine.AnimatorClipInfo (a clip that a state plays). Names are matched by their hashes
// (Animator.StringToHash).
namespace VorlaEngine
{
struct AnimatorStateInfo
{
    int32_t m_Name;     // short-name hash
    int32_t m_Path;     // name hash
    int32_t m_FullPath; // full-path hash
    float m_NormalizedTime;
    float m_Length;
    int32_t m_Tag;
    int32_t m_Loop;

    // The name's hash against the full path, then the name, then the short name.
    bool IsName(Managed::String* name) const;
    bool IsTag(Managed::String* tag) const;

    int32_t get_fullPathHash() const { return m_FullPath; }

    int32_t get_nameHash() const { return m_Path; }

    int32_t get_shortNameHash() const { return m_Name; }

    float get_normalizedTime() const { return m_NormalizedTime; }

    float get_length() const { return m_Length; }

    int32_t get_tagHash() const { return m_Tag; }

    bool get_loop() const { return m_Loop != 0; }
};

struct AnimatorTransitionInfo
{
    // Bits of m_TransitionType.
    static constexpr int32_t kEntry = 2;
    static constexpr int32_t kExit = 4;

    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    float m_NormalizedTime;
    bool m_AnyState;
    int32_t m_TransitionType;

    bool IsName(Managed::String* name) const;
    bool IsUserName(Managed::String* name) const;

    int32_t get_fullPathHash() const { return m_FullPath; }

    int32_t get_nameHash() const { return m_Name; }

    int32_t get_userNameHash() const { return m_UserName; }

    float get_normalizedTime() const { return m_NormalizedTime; }

    bool get_anyState() const { return m_AnyState; }

    bool get_entry() const { return (m_TransitionType & kEntry) != 0; }

    bool get_exit() const { return (m_TransitionType & kExit) != 0; }
};

// The native form holds the any-state flag in 32 bits.
struct AnimatorTransitionInfoNative
{
    int32_t fullPath;
    int32_t userName;
    int32_t name;
    float normalizedTime;
    int32_t anyState;
    int32_t transitionType;
};

void AnimatorTransitionInfoToNative(const AnimatorTransitionInfo& managed, AnimatorTransitionInfoNative& native);
// Any non-zero any-state value is true.
void AnimatorTransitionInfoFromNative(const AnimatorTransitionInfoNative& native, AnimatorTransitionInfo& managed);

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;
};
} // namespace VorlaEngine
