/*
 * Answers name and tag questions about animator states and transitions, and converts transition
 * info between its managed and native forms. A question is answered by hashing the given string
 * with Animator::StringToHash and comparing numbers, since these types hold no strings. The two
 * conversion functions mirror each other and must change together with both structs. The
 * registrations at the end expose the three value types with private fields.
 */
#include "ScriptAPI/Engine/AnimatorStateInfo.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
// Seven members of 4 bytes with no padding make 28. The struct is returned by value from a native
// call and also sits inside AnimationEvent ahead of the clip info, so a new member would shift
// what follows it there.
static_assert(sizeof(AnimatorStateInfo) == 28);
static_assert(sizeof(AnimatorClipInfo) == 8);

bool AnimatorStateInfo::IsName(Managed::String* name) const
{
    const int32_t hash = Animator::StringToHash(name);
    // Any one match is enough. With m_FullPath 10, m_Path 20 and m_Name 30, a name that hashes to
    // 30 fails the first two tests and passes the third. Equal hashes count as equal names.
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

bool AnimatorStateInfo::IsTag(Managed::String* tag) const
{
    // A null tag hashes to 0, so it matches a state whose m_Tag is 0.
    return Animator::StringToHash(tag) == m_Tag;
}

bool AnimatorTransitionInfo::IsName(Managed::String* name) const
{
    // The name is hashed a second time only when the first comparison fails. The user name is not
    // considered here; IsUserName tests that alone.
    return Animator::StringToHash(name) == m_Name || Animator::StringToHash(name) == m_FullPath;
}

bool AnimatorTransitionInfo::IsUserName(Managed::String* name) const
{
    return Animator::StringToHash(name) == m_UserName;
}

// Copies member by member because the layouts differ: the any-state flag is a bool on the managed
// side and 32 bits on the native side, so a raw byte copy would bring padding into it. Every
// native member is written, so the target need not be initialized.
void AnimatorTransitionInfoToNative(const AnimatorTransitionInfo& managed, AnimatorTransitionInfoNative& native)
{
    native.fullPath = managed.m_FullPath;
    native.userName = managed.m_UserName;
    native.name = managed.m_Name;
    native.normalizedTime = managed.m_NormalizedTime;
    native.anyState = managed.m_AnyState ? 1 : 0;
    native.transitionType = managed.m_TransitionType;
}

void AnimatorTransitionInfoFromNative(const AnimatorTransitionInfoNative& native, AnimatorTransitionInfo& managed)
{
    managed.m_FullPath = native.fullPath;
    managed.m_UserName = native.userName;
    managed.m_Name = native.name;
    managed.m_NormalizedTime = native.normalizedTime;
    // A native flag of 5 becomes true here and goes back as 1, so a round trip keeps the meaning
    // but not the number.
    managed.m_AnyState = native.anyState != 0;
    managed.m_TransitionType = native.transitionType;
}

namespace
{
using S = AnimatorStateInfo;
using T = AnimatorTransitionInfo;
using C = AnimatorClipInfo;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// The accessor names do not follow the field names: get_nameHash reads m_Path, and
// get_shortNameHash reads m_Name. In AnimatorTransitionInfo, by contrast, get_nameHash reads
// m_Name.
Managed::Class* const s_AnimatorStateInfo = Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "AnimatorStateInfo")
                                                .Field<&S::m_Name>("m_Name", kPrivate)
                                                .Field<&S::m_Path>("m_Path", kPrivate)
                                                .Field<&S::m_FullPath>("m_FullPath", kPrivate)
                                                .Field<&S::m_NormalizedTime>("m_NormalizedTime", kPrivate)
                                                .Field<&S::m_Length>("m_Length", kPrivate)
                                                .Field<&S::m_Tag>("m_Tag", kPrivate)
                                                .Field<&S::m_Loop>("m_Loop", kPrivate)
                                                .Method<&S::IsName>("IsName")
                                                .Method<&S::IsTag>("IsTag")
                                                .Method<&S::get_fullPathHash>("get_fullPathHash")
                                                .Method<&S::get_nameHash>("get_nameHash")
                                                .Method<&S::get_shortNameHash>("get_shortNameHash")
                                                .Method<&S::get_normalizedTime>("get_normalizedTime")
                                                .Method<&S::get_length>("get_length")
                                                .Method<&S::get_tagHash>("get_tagHash")
                                                .Method<&S::get_loop>("get_loop")
                                                .Register();

// get_entry and get_exit test separate bits of m_TransitionType: a value of 6 (2 + 4) makes both
// true, and 1 makes neither true.
Managed::Class* const s_AnimatorTransitionInfo =
    Managed::ClassBuilder<T>(kEngineImage, "VorlaEngine", "AnimatorTransitionInfo")
        .Field<&T::m_FullPath>("m_FullPath", kPrivate)
        .Field<&T::m_UserName>("m_UserName", kPrivate)
        .Field<&T::m_Name>("m_Name", kPrivate)
        .Field<&T::m_NormalizedTime>("m_NormalizedTime", kPrivate)
        .Field<&T::m_AnyState>("m_AnyState", kPrivate)
        .Field<&T::m_TransitionType>("m_TransitionType", kPrivate)
        .Method<&T::IsName>("IsName")
        .Method<&T::IsUserName>("IsUserName")
        .Method<&T::get_fullPathHash>("get_fullPathHash")
        .Method<&T::get_nameHash>("get_nameHash")
        .Method<&T::get_userNameHash>("get_userNameHash")
        .Method<&T::get_normalizedTime>("get_normalizedTime")
        .Method<&T::get_anyState>("get_anyState")
        .Method<&T::get_entry>("get_entry")
        .Method<&T::get_exit>("get_exit")
        .Register();

// No methods are registered for this type; it has just its two private fields.
Managed::Class* const s_AnimatorClipInfo = Managed::ClassBuilder<C>(kEngineImage, "VorlaEngine", "AnimatorClipInfo")
                                               .Field<&C::m_ClipInstanceID>("m_ClipInstanceID", kPrivate)
                                               .Field<&C::m_Weight>("m_Weight", kPrivate)
                                               .Register();
} // namespace
} // namespace VorlaEngine
