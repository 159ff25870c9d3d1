/*
 * Turns a mixer's serialized constant into live objects of the audio kit and drives them: exposed
 * parameters, snapshots, mute and solo, suspension and output routing. The calls that need a
 * runtime go through EnsureInitialized, which checks the constant and builds the runtime on first
 * use. The runtime points into the constant, so whatever frees or rereads the constant must
 * destroy the runtime first. Links to groups, snapshots and output mixers are instance IDs looked
 * up at each use, so a link may lead nowhere and chains of outputs may form cycles. A static
 * initializer at the end registers the classes and fills the hook tables through which the audio
 * system reaches this code.
 */
#include "Runtime/Audio/mixer/AudioMixer.h"

#include "Runtime/Audio/Effects/AudioPluginEffect.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
// The audio manager when audio may be used; null when there is none or audio is disabled.
AudioManager* AudioEnabled()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr && !manager->GetDisableAudio() ? manager : nullptr;
}

// The format must take exactly one string. Null text is printed as empty, because passing null for
// %s is undefined, and a message longer than 511 characters is cut.
void Report(int32_t mode, int32_t instanceID, const char* format, const char* text)
{
    char message[512];
    std::snprintf(message, sizeof(message), format, text != nullptr ? text : "");
    ReportMessage(message, 0, "", __LINE__, mode, instanceID);
}

// A zero ID, an object that is not loaded and an object of another class all give null, so callers
// need a single test.
template <class T>
T* Resolve(int32_t instanceID)
{
    // Only loaded objects: a reference from outside data never starts a file read here.
    return instanceID != 0 ? dynamic_cast<T*>(FindLoadedObject(instanceID)) : nullptr;
}

// Given to ValidateAudioMixerConstant as a callback, which is why it has a context pointer it does
// not use. Bit 0 of the plugin's flags is the answer, and a name that no plugin carries counts as
// false. The comparison is bounded by the size of the name field, so a name that fills the field
// without a terminator is not read past its end.
bool PluginReadsSideChain(const char* name, void*)
{
    int count = 0;
    AudioPluginEffect** effects = GetAudioPluginEffects(&count);
    for (int i = 0; i < count; ++i)
    {
        const AudioPluginEffectDefinition& definition = effects[i]->GetDescription().definition;
        if (std::strncmp(definition.name, name, sizeof(definition.name)) == 0)
        {
            return (definition.flags & 1u) != 0;
        }
    }
    return false;
}

// Before the kit shuts down every runtime's kit objects go; the constants stay, so a later kit
// start builds the runtimes again on first use.
void ReleaseAllMixerRuntimes()
{
    std::vector<Object*> mixers;
    FindObjectsOfClass(AudioMixer::kClassID, &mixers, false);
    for (Object* object : mixers)
    {
        auto* mixer = static_cast<AudioMixer*>(object);
        if (AudioMixerRuntime* runtime = mixer->GetRuntime())
        {
            AudioManager* manager = GetAudioManager();
            DestroyAudioMixerRuntime(runtime, *mixer->GetConstant(),
                                     manager != nullptr ? manager->GetVorlaMixSystem() : nullptr,
                                     mixer->GetBlobAllocator());
            // The mixer must drop its pointer right after the destruction, or EnsureInitialized
            // would take the dead runtime for a live one.
            mixer->ForgetRuntime();
        }
    }
}

// The group is handed out even when its mixer is not found. A non-null result implies a non-null
// group, so callers read the group only after testing the mixer.
AudioMixer* MixerOfGroup(int32_t groupInstanceID, const AudioMixerGroup*& group)
{
    group = Resolve<AudioMixerGroup>(groupInstanceID);
    return group != nullptr ? Resolve<AudioMixer>(group->m_AudioMixer.GetInstanceID()) : nullptr;
}

VorlaMix::ChannelGroup* GroupChannelGroup(int32_t groupInstanceID)
{
    const AudioMixerGroup* group = nullptr;
    AudioMixer* mixer = MixerOfGroup(groupInstanceID, group);
    return mixer != nullptr ? mixer->GetGroupChannelGroup(group->m_GroupID) : nullptr;
}

void WakeGroupOutputChain(int32_t groupInstanceID)
{
    const AudioMixerGroup* group = nullptr;
    if (AudioMixer* mixer = MixerOfGroup(groupInstanceID, group))
    {
        mixer->WakeOutputChain();
    }
}
} // namespace

AudioMixer::AudioMixer(MemLabelIdentifier label)
    : NamedObject(label)
    , m_Snapshots(label)
    , m_BlobAllocator(label)
{
}

AudioMixer::~AudioMixer()
{
    m_Snapshots.clear();
}

// Removing the mixer before adding it keeps a single registration when AfterLoad runs again on the
// same object.
void AudioMixer::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    if (AudioManager* manager = GetAudioManager())
    {
        manager->RemoveAudioMixer(*this);
        manager->AddAudioMixer(*this);
    }
}

// A start snapshot that cannot be resolved is replaced by the first in the list, or by an empty
// reference when the list is empty.
void AudioMixer::CheckConsistency()
{
    if (Resolve<AudioMixerSnapshot>(m_StartSnapshot.GetInstanceID()) == nullptr)
    {
        m_StartSnapshot = m_Snapshots.empty() ? PPtr<AudioMixerSnapshot>() : m_Snapshots[0];
    }
}

// The kit objects and the constant go first, while the object is still whole and registered; the
// base class cleanup comes last.
void AudioMixer::CleanupBeforeDelete()
{
    Deinitialize();
    if (AudioManager* manager = GetAudioManager())
    {
        manager->RemoveAudioMixer(*this);
    }
    listNode.Unlink();
    NamedObject::CleanupBeforeDelete();
}

// Takes ownership: Deinitialize later frees the constant through m_BlobAllocator, so it must come
// from that allocator and must not be the one already held, which is freed here first. Clearing
// the refusal lets the new data be checked.
void AudioMixer::SetConstant(AudioMixerConstant* constant)
{
    Deinitialize();
    m_MixerConstant = constant;
    m_ConstantRefused = false;
}

void AudioMixer::AfterSnapshotJump(PPtr<AudioMixerSnapshot>) {}

bool AudioMixer::CanSetParameters() const
{
    return true;
}

AudioMixer* AudioMixer::ReservedHook()
{
    return this;
}

void AudioMixer::AfterRuntimeCreated() {}

// A null result means there is nothing to build from, and EnsureInitialized then fails without a
// message of its own.
AudioMixerConstant* AudioMixer::GenerateConstant()
{
    return nullptr;
}

void AudioMixer::ReportNotInitialized() const
{
    ErrorString("Mixer is not initialized");
}

// Returns true only with audio enabled and a runtime in place. A failed build is tried again at
// the next call, except after refused data, where m_ConstantRefused holds until a new constant is
// set or read.
bool AudioMixer::EnsureInitialized()
{
    AudioManager* manager = AudioEnabled();
    if (manager == nullptr)
    {
        return false;
    }
    if (m_Runtime != nullptr)
    {
        return true;
    }
    if (m_MixerConstant == nullptr)
    {
        m_MixerConstant = GenerateConstant();
    }
    VorlaMix::System* system = manager->GetVorlaMixSystem();
    if (m_MixerConstant == nullptr || system == nullptr || m_ConstantRefused)
    {
        return false;
    }
    // Checking comes before building because later code follows indices in the constant without
    // testing them, such as the parent links walked in UpdateMuteSolo.
    if (const char* broken = ValidateAudioMixerConstant(*m_MixerConstant, &PluginReadsSideChain, nullptr))
    {
        // Reported once; each later use reports that the mixer is not initialized.
        m_ConstantRefused = true;
        char message[512];
        std::snprintf(message, sizeof(message), "AudioMixer %s has invalid data and is not built: %s.", GetName(),
                      broken);
        ErrorStringObject(message, GetInstanceID());
        return false;
    }
    const int start = GetStartSnapshotIndex();
    // The member is set before the calls below, since UpdateMuteSolo and ApplyBypassStates do
    // nothing without it. It also makes a nested EnsureInitialized return at once instead of
    // building a second runtime.
    m_Runtime = CreateAudioMixerRuntime(*m_MixerConstant, system, m_BlobAllocator, start, m_EnableSuspend);
    if (m_Runtime == nullptr)
    {
        return false;
    }
    AfterRuntimeCreated();
    UpdateMuteSolo();
    ApplyBypassStates();
    return m_Runtime != nullptr;
}

// Disabled audio fails silently, while a mixer that cannot be built or an unknown name is
// reported. The negative index must be caught before the cast to unsigned, where -1 would become a
// huge index.
bool AudioMixer::SetFloat(const char* name, float value)
{
    if (AudioEnabled() == nullptr)
    {
        return false;
    }
    if (!EnsureInitialized())
    {
        ReportNotInitialized();
        return false;
    }
    if (!CanSetParameters())
    {
        return false;
    }
    const int index = FindExposedParameterIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        Report(kReportWarning, GetInstanceID(), "Exposed name does not exist: %s", name);
        return false;
    }
    SetExposedParameter(*m_Runtime, uint32_t(index), value);
    return true;
}

// Follows the path of SetFloat but does not ask CanSetParameters first.
bool AudioMixer::ClearFloat(const char* name)
{
    if (AudioEnabled() == nullptr)
    {
        return false;
    }
    if (!EnsureInitialized())
    {
        ReportNotInitialized();
        return false;
    }
    const int index = FindExposedParameterIndex(*m_MixerConstant, name);
    if (index < 0)
    {
        Report(kReportWarning, GetInstanceID(), "Exposed name does not exist: %s", name);
        return false;
    }
    ClearExposedParameter(*m_Runtime, uint32_t(index));
    return true;
}

void AudioMixer::Update(float deltaTime)
{
    AudioManager* manager = AudioEnabled();
    if (manager == nullptr)
    {
        return;
    }
    if (!EnsureInitialized())
    {
        ReportNotInitialized();
        return;
    }
    // 10^(dB / 10) through the same fast power as the gains.
    const float threshold = m_EnableSuspend ? MixerFastPower2(m_SuspendThreshold * 0.1f * 3.3229959f) : 0.0f;
    // With suspension on, a setting of -20 dB gives an exponent of about -6.65 and so a threshold
    // near 0.01, a ratio of power and not of amplitude. With suspension off the threshold is 0.
    UpdateAudioMixerRuntime(*m_MixerConstant, *m_Runtime, manager->GetVorlaMixSystem(), deltaTime, threshold);
}

// Asking for a group can build the whole runtime, so this is more than a lookup on first use.
VorlaMix::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID& groupID)
{
    if (AudioEnabled() == nullptr)
    {
        return nullptr;
    }
    if (!EnsureInitialized())
    {
        ReportNotInitialized();
        return nullptr;
    }
    return GetGroupChannelGroupByGUID(*m_MixerConstant, *m_Runtime, groupID);
}

AudioMixer* AudioMixer::OutputMixer() const
{
    const AudioMixerGroup* group = Resolve<AudioMixerGroup>(m_OutputGroup.GetInstanceID());
    return group != nullptr ? Resolve<AudioMixer>(group->m_AudioMixer.GetInstanceID()) : nullptr;
}

// The start itself counts: a mixer whose output group is its own is found at the first step. If
// this mixer is A and B outputs into A, starting at B gives true at the second step.
bool AudioMixer::OutputChainReaches(const AudioMixer* start) const
{
    std::vector<const AudioMixer*> visited;
    for (const AudioMixer* at = start; at != nullptr; at = at->OutputMixer())
    {
        if (at == this)
        {
            return true;
        }
        if (std::find(visited.begin(), visited.end(), at) != visited.end())
        {
            return false; // a cycle that does not pass through this mixer
        }
        visited.push_back(at);
    }
    return false;
}

bool AudioMixer::OutputsInto(const AudioMixerMember& mixer) const
{
    // By id: a mixer on its way out may no longer be found by it.
    const auto* target = dynamic_cast<const AudioMixer*>(&mixer);
    // The group must still be loaded, as it holds the ID of its mixer; only the mixer itself is
    // spared the lookup.
    const AudioMixerGroup* group = Resolve<AudioMixerGroup>(m_OutputGroup.GetInstanceID());
    return target != nullptr && group != nullptr && group->m_AudioMixer.GetInstanceID() == target->GetInstanceID();
}

// Sound from this mixer passes through the mixers it outputs into, so with A into B into C all
// three are built if needed and taken out of suspension. The visited list ends a cycle, and a
// mixer that cannot be built ends the walk with those before it already awake.
void AudioMixer::WakeOutputChain()
{
    std::vector<const AudioMixer*> visited;
    for (AudioMixer* at = this; at != nullptr; at = at->OutputMixer())
    {
        if (AudioEnabled() == nullptr || std::find(visited.begin(), visited.end(), at) != visited.end())
        {
            return;
        }
        visited.push_back(at);
        if (!at->EnsureInitialized())
        {
            at->ReportNotInitialized();
            return;
        }
        SetMixerSuspended(*at->m_Runtime, false);
    }
}

void AudioMixer::ApplyOutputRouting()
{
    AudioManager* manager = AudioEnabled();
    if (manager == nullptr)
    {
        return;
    }
    if (!EnsureInitialized())
    {
        ReportNotInitialized();
        return;
    }
    // Used when no output group resolves, and kept as the fallback when the chosen one is refused.
    VorlaMix::ChannelGroup* parent = manager->GetChannelGroup_FX_UseVolume();
    if (const AudioMixerGroup* group = Resolve<AudioMixerGroup>(m_OutputGroup.GetInstanceID()))
    {
        // An output whose mixer is gone, or one that leads back here, is refused like a bad group.
        AudioMixer* owner = Resolve<AudioMixer>(group->m_AudioMixer.GetInstanceID());
        VorlaMix::ChannelGroup* target = nullptr;
        if (owner != nullptr && !OutputChainReaches(owner))
        {
            // This may build the owner's runtime, so the cycle check has to come first: mixers
            // that output into each other would otherwise be connected in a loop.
            target = owner->GetGroupChannelGroup(group->m_GroupID);
        }
        if (target != nullptr)
        {
            parent = target;
        }
        else
        {
            Report(kReportError, 0, "Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.",
                   GetName());
        }
    }
    // Building the owner runs its UpdateMuteSolo and with it the manager's RefreshRouting, so this
    // mixer's runtime is tested again before it is used.
    if (m_Runtime != nullptr && parent != nullptr)
    {
        RouteMixerOutput(*m_MixerConstant, *m_Runtime, parent);
    }
}

// Snapshots are matched by name, not by their place in m_Snapshots. The result is a usable index
// in each case: a null snapshot or a missing constant gives 0 quietly, and an unknown name gives 0
// with an error. Callers therefore cannot tell a fallback from the real first snapshot.
int AudioMixer::GetSnapshotIndex(const Object* snapshot)
{
    if (m_MixerConstant == nullptr)
    {
        m_MixerConstant = GenerateConstant();
    }
    if (m_MixerConstant == nullptr || snapshot == nullptr)
    {
        return 0;
    }
    const int index = FindSnapshotIndexByName(*m_MixerConstant, snapshot->GetName());
    if (index < 0)
    {
        Report(kReportError, 0, "Snapshot name does not exist: %s", snapshot->GetName());
        return 0;
    }
    return index;
}

int AudioMixer::GetStartSnapshotIndex()
{
    return GetSnapshotIndex(Resolve<AudioMixerSnapshot>(m_StartSnapshot.GetInstanceID()));
}

// A snapshot that is not loaded resolves to null and so jumps to index 0. The transition time of
// zero is what makes this a jump.
void AudioMixer::JumpToSnapshot(PPtr<AudioMixerSnapshot> snapshot)
{
    if (AudioEnabled() == nullptr)
    {
        return;
    }
    if (!EnsureInitialized())
    {
        ReportNotInitialized();
        return;
    }
    const int index = GetSnapshotIndex(Resolve<AudioMixerSnapshot>(snapshot.GetInstanceID()));
    TransitionToSnapshot(*m_Runtime, index, 0.0f);
    AfterSnapshotJump(snapshot);
}

// Values are cleared before the jump and only if a runtime exists; if there is none,
// JumpToSnapshot builds a fresh one.
void AudioMixer::ResetToStartSnapshot()
{
    if (m_Runtime != nullptr)
    {
        ClearExposedParameters(*m_MixerConstant, *m_Runtime);
    }
    JumpToSnapshot(m_StartSnapshot);
}

void AudioMixer::ClearAllFloats()
{
    if (m_Runtime != nullptr)
    {
        ClearExposedParameters(*m_MixerConstant, *m_Runtime);
    }
}

void AudioMixer::UpdateMuteSolo()
{
    if (m_Runtime == nullptr)
    {
        return;
    }
    const AudioMixerConstant& constant = *m_MixerConstant;
    // Needs a full pass of its own, because a solo on the last group changes the result for the
    // first.
    bool anySolo = false;
    for (uint32_t g = 0; g < constant.numGroups; ++g)
    {
        anySolo = anySolo || constant.groups[g].solo;
    }
    for (uint32_t g = 0; g < constant.numGroups; ++g)
    {
        bool soloed = false;
        bool muted = false;
        // The checks before the build make every chain end at the root.
        for (int32_t at = int32_t(g); at >= 0; at = constant.groups[at].parentConstantIndex)
        {
            soloed = soloed || constant.groups[at].solo;
            muted = muted || constant.groups[at].mute;
        }
        // Once a group is soloed, mute flags no longer count and only groups with a solo on
        // themselves or an ancestor stay audible. With solo on group 1, its child 2 gets false,
        // while group 3 under an unsoloed parent gets true. Without a solo, a mute is inherited by
        // the whole subtree.
        SetGroupMuted(constant, *m_Runtime, g, anySolo ? !soloed : muted);
    }
    if (AudioManager* manager = AudioEnabled())
    {
        manager->RefreshRouting();
    }
}

void AudioMixer::ApplyBypassStates()
{
    if (m_Runtime != nullptr)
    {
        ApplyEffectBypass(*m_MixerConstant, *m_Runtime);
    }
}

// The runtime is destroyed before the constant, since its destruction still reads the constant.
// Both pointers are null before the manager unloads the mixers routed here, so a call that comes
// back finds no freed data.
void AudioMixer::Deinitialize()
{
    // A chain of outputs that leads back here ends at the mixer already on its way out.
    if (m_Deinitializing)
    {
        return;
    }
    m_Deinitializing = true;
    AudioManager* manager = GetAudioManager();
    if (m_Runtime != nullptr)
    {
        DestroyAudioMixerRuntime(m_Runtime, *m_MixerConstant,
                                 manager != nullptr ? manager->GetVorlaMixSystem() : nullptr, m_BlobAllocator);
        m_Runtime = nullptr;
    }
    if (m_MixerConstant != nullptr)
    {
        DestroyAudioMixerConstant(m_MixerConstant, m_BlobAllocator);
        m_MixerConstant = nullptr;
    }
    if (manager != nullptr)
    {
        manager->UnloadMixersRoutedTo(*this);
    }
    m_Deinitializing = false;
}

template <class TransferT>
void AudioMixer::TransferConstant(TransferT& transfer)
{
    // Blocks allocated while reading must come from the allocator that DestroyAudioMixerConstant
    // is later given.
    TransferAllocatorScope scope(transfer, &m_BlobAllocator);
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        // Describing the layout needs only a default constant, so the mixer's own data is neither
        // touched nor generated.
        AudioMixerConstant described;
        transfer.Transfer(described, "m_MixerConstant");
    }
    else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
    {
        if (m_MixerConstant == nullptr)
        {
            m_MixerConstant = GenerateConstant();
        }
        if (m_MixerConstant == nullptr)
        {
            Report(kReportError, 0, "Unable to generate valid runtime data for serialization of AudioMixer: %s.",
                   GetName());
            // An empty constant is still written, because leaving the field out would shift what a
            // reader expects in the stream. It then stays as this mixer's constant.
            m_MixerConstant = CreateAudioMixerConstant(m_BlobAllocator);
        }
        transfer.Transfer(*m_MixerConstant, "m_MixerConstant");
    }
    else if constexpr (kIsReadingTransfer<TransferT>)
    {
        // The runtime points into the constant, so it goes before the constant changes.
        if (m_Runtime != nullptr)
        {
            AudioManager* manager = GetAudioManager();
            DestroyAudioMixerRuntime(m_Runtime, *m_MixerConstant,
                                     manager != nullptr ? manager->GetVorlaMixSystem() : nullptr, m_BlobAllocator);
            m_Runtime = nullptr;
        }
        if (m_MixerConstant == nullptr)
        {
            m_MixerConstant = CreateAudioMixerConstant(m_BlobAllocator);
        }
        // A refusal belongs to the old data; the new content is checked at the next use.
        m_ConstantRefused = false;
        transfer.Transfer(*m_MixerConstant, "m_MixerConstant");
    }
}

// The order of these calls is the order of the fields in the stream, so it must stay in step with
// data already stored.
template <class TransferT>
void AudioMixer::Transfer(TransferT& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    // The bool before this takes a single byte, so padding is needed before the constant's data
    // begins.
    transfer.Align();
    TransferConstant(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioMixer)

void RegisterAudioMixerClasses()
{
    RegisterClassImplementation(
        AudioMixer::kClassID,
        ClassImplementation{&ProduceObject<AudioMixer>, int32_t(sizeof(AudioMixer)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(AudioMixerSnapshot::kClassID,
                                ClassImplementation{&ProduceObject<AudioMixerSnapshot>,
                                                    int32_t(sizeof(AudioMixerSnapshot)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(AudioMixerGroup::kClassID,
                                ClassImplementation{&ProduceObject<AudioMixerGroup>, int32_t(sizeof(AudioMixerGroup)),
                                                    nullptr, nullptr, nullptr});
    AudioSystemSteps& steps = GetAudioSystemSteps();
    steps.releaseMixers = &ReleaseAllMixerRuntimes;
    // The function hands over its own address so that registration can be run again; repeating it
    // stores the same hook pointers.
    steps.registerMixerClasses = &RegisterAudioMixerClasses;
    AudioMixerRoutingHooks& routing = GetAudioMixerRoutingHooks();
    routing.groupChannelGroup = &GroupChannelGroup;
    routing.wakeOutputChain = &WakeGroupOutputChain;
}

namespace
{
// Runs during static initialization, so no caller has to register the mixer classes by hand. The
// order between source files is not fixed there, so the tables filled here must be usable before
// other files' globals are constructed.
const bool g_MixerClassesRegistered = []
{
    RegisterAudioMixerClasses();
    return true;
}();
} // namespace
