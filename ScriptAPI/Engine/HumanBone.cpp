/*
 * Converts avatar bone descriptions between their managed and native forms and registers the three
 * value types with the script runtime. On the way to native each name becomes a separate text
 * owned by the native struct, while limits and poses are copied by value. On the way back new
 * managed strings are made and the native struct keeps its texts, so each conversion to native has
 * to be paired with a clean-up after the last read.
 */
#include "ScriptAPI/Engine/HumanBone.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ValueTypeSupport.h"

#include <cstdlib>

namespace VorlaEngine
{
namespace
{
// A null text stays a null string instead of turning into an empty one, so a name that was null
// before the trip to native is null again after it.
Managed::String* StringFromNative(const char* text)
{
    return text != nullptr ? Managed::NewString(text) : nullptr;
}

// Takes the pointer by reference so that the owner's field itself is cleared. free accepts null,
// which is why a repeated clean-up or a null name needs no test.
void FreeNative(char*& text)
{
    std::free(text);
    text = nullptr;
}
} // namespace

// Overwrites both name pointers without freeing what they held, so a native struct that still owns
// texts has to be cleaned up before it is filled again.
void HumanBoneToNative(const HumanBone& managed, HumanBoneNative& native)
{
    native.boneName = Detail::NewNativeUtf8(managed.m_BoneName);
    native.humanName = Detail::NewNativeUtf8(managed.m_HumanName);
    native.limit = managed.limit;
}

void HumanBoneFromNative(const HumanBoneNative& native, HumanBone& managed)
{
    managed.m_BoneName = StringFromNative(native.boneName);
    managed.m_HumanName = StringFromNative(native.humanName);
    managed.limit = native.limit;
}

// Releases the names only; limit owns no memory and keeps its values.
void CleanUpHumanBoneNative(HumanBoneNative& native)
{
    FreeNative(native.boneName);
    FreeNative(native.humanName);
}

void SkeletonBoneToNative(const SkeletonBone& managed, SkeletonBoneNative& native)
{
    native.name = Detail::NewNativeUtf8(managed.name);
    native.position = managed.position;
    native.rotation = managed.rotation;
    native.scale = managed.scale;
    native.transformModified = managed.transformModified;
}

void SkeletonBoneFromNative(const SkeletonBoneNative& native, SkeletonBone& managed)
{
    managed.name = StringFromNative(native.name);
    managed.position = native.position;
    managed.rotation = native.rotation;
    managed.scale = native.scale;
    managed.transformModified = native.transformModified;
}

void CleanUpSkeletonBoneNative(SkeletonBoneNative& native)
{
    FreeNative(native.name);
}

namespace
{
using L = HumanLimit;
using H = HumanBone;
using S = SkeletonBone;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// These initialisers run from top to bottom, so HumanLimit is already registered when HumanBone,
// which has a field of that type, is built.
Managed::Class* const s_HumanLimit = Managed::ClassBuilder<L>(kEngineImage, "VorlaEngine", "HumanLimit")
                                         .Field<&L::m_Min>("m_Min", kPrivate)
                                         .Field<&L::m_Max>("m_Max", kPrivate)
                                         .Field<&L::m_Center>("m_Center", kPrivate)
                                         .Field<&L::m_AxisLength>("m_AxisLength", kPrivate)
                                         .Field<&L::m_UseDefaultValues>("m_UseDefaultValues", kPrivate)
                                         .Register();

Managed::Class* const s_HumanBone = Managed::ClassBuilder<H>(kEngineImage, "VorlaEngine", "HumanBone")
                                        .Field<&H::m_BoneName>("m_BoneName", kPrivate)
                                        .Field<&H::m_HumanName>("m_HumanName", kPrivate)
                                        .Field<&H::limit>("limit")
                                        .Method<&H::get_boneName>("get_boneName")
                                        .Method<&H::set_boneName>("set_boneName")
                                        .Method<&H::get_humanName>("get_humanName")
                                        .Method<&H::set_humanName>("set_humanName")
                                        .Register();

Managed::Class* const s_SkeletonBone = Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "SkeletonBone")
                                           .Field<&S::name>("name")
                                           .Field<&S::position>("position")
                                           .Field<&S::rotation>("rotation")
                                           .Field<&S::scale>("scale")
                                           .Field<&S::transformModified>("transformModified")
                                           .Register();
} // namespace
} // namespace VorlaEngine
