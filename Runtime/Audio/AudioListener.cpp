/*
 * Hands the position, velocity and orientation of the listener's object to the audio manager and
 * chains the object's filter units into the manager's effect group. AddToUpdateLists seeds the
 * last position, joins the manager's list and chains the filters; after that Update and
 * FixedUpdate are both called, and the one matching the velocity mode runs UpdateAttributes. A
 * process-wide set holds every constructed listener, enabled or not. The release step set up in
 * RegisterAudioListenerClasses walks that set, while the reattach step walks only the manager's
 * list.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Filters/AudioFilter.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioListMembers.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <unordered_set>
#include <vector>

// clang-format off
const char* const kScriptFilterSharedWarning = "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass are instantiated separately, the custom script DSP filter components may only be used by either the AudioSource or AudioListener at a time. In this case it was attached to the AudioListener first, so it remains connected to this.";

// clang-format on

namespace
{
constexpr const char* kListenerSourcePath = "Runtime/Audio/AudioListener";

// The cast relies on InitializeClass registering this handler under the listener's own class ID.
// Whatever component was added, the whole chain is built again.
void HandleListenerDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

// Scales to unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A length of 0.00001 or
// less gives the zero vector, which avoids dividing by almost nothing.
Vector3f NormalisedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.00001f)
    {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    return Vector3f(v.x / length, v.y / length, v.z / length);
}

// Every listener alive: the kit's shutdown releases the filter units of disabled listeners too.
// Main thread only.
std::unordered_set<AudioListener*>& LiveListeners()
{
    static std::unordered_set<AudioListener*> listeners;
    return listeners;
}

// Reaches only the listeners in the manager's list, and none without a manager. The downcast
// requires that every member of that list is an AudioListener.
void ForEachListener(void (*f)(AudioListener&))
{
    if (AudioManager* manager = GetAudioManager())
    {
        manager->ForEachListener([f](AudioListenerMember& member) { f(static_cast<AudioListener&>(member)); });
    }
}
} // namespace

template <class TransferT>
void AudioBehaviour::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioBehaviour)

template <class TransferT>
void AudioListener::Transfer(TransferT& transfer)
{
    // The last position and the velocity mode are not transferred, so a loaded listener starts
    // with an unknown mode and settles it on its first update.
    AudioBehaviour::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioListener)

template void AudioListener::Transfer(BinaryWriteTransfer&);
template void AudioListener::Transfer(BinaryReadTransfer&);
template void AudioListener::Transfer(SwappedReadTransfer&);
template void AudioListener::Transfer(SafeReadTransfer&);
template void AudioListener::Transfer(TypeTreeTransfer&);
template void AudioListener::Transfer(RemapTransfer&);

AudioListener::AudioListener(MemLabelIdentifier label)
    : AudioBehaviour(label)
{
    // Entered at construction rather than on activation, so that a listener that was never enabled
    // is still found when filter units are released.
    LiveListeners().insert(this);
}

AudioListener::~AudioListener()
{
    LiveListeners().erase(this);
    // Takes the node out of the manager's list if it is still there, as the list would otherwise
    // keep a pointer into a destroyed object.
    listNode.Unlink();
}

void AudioListener::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidAddComponent, &HandleListenerDidAddComponent);
}

Vector3f AudioListener::GetWorldPosition() const
{
    if (Vorla::GameObject* gameObject = GetGameObjectPtr())
    {
        if (auto* transform = static_cast<Transform*>(gameObject->GetTransform()))
        {
            return transform->GetPosition();
        }
    }
    return Vector3f(0.0f, 0.0f, 0.0f);
}

void AudioListener::AddToUpdateLists()
{
    // Seeded before the first update. A listener enabled at x = 100 with a stale position of 0
    // would otherwise report a jump of 100 units as velocity.
    m_LastPosition = GetWorldPosition();
    if (AudioManager* manager = GetAudioManager())
    {
        manager->AddAudioListener(*this);
    }
    ApplyFilters();
}

void AudioListener::RemoveFromUpdateLists()
{
    if (AudioManager* manager = GetAudioManager())
    {
        manager->RemoveAudioListener(*this);
    }
    // Runs even when there is no manager left to do the removal.
    listNode.Unlink();
}

void AudioListener::Update()
{
    // Decided once, on the first update that has a game object, and then kept. While it is
    // unknown, no attributes are sent.
    if (m_VelocityUpdateMode == kVelocityUpdateUnknown && GetGameObjectPtr() != nullptr)
    {
        m_VelocityUpdateMode = static_cast<uint32_t>(AudioManager::GetVelocityUpdateMode(*GetGameObjectPtr()));
    }
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
    {
        UpdateAttributes();
    }
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == kVelocityUpdateUnknown && GetGameObjectPtr() != nullptr)
    {
        m_VelocityUpdateMode = static_cast<uint32_t>(AudioManager::GetVelocityUpdateMode(*GetGameObjectPtr()));
    }
    // Update and FixedUpdate test for different modes, so one of them at most calls
    // UpdateAttributes. If both did, each would move m_LastPosition and spoil the distance the
    // other measures.
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
    {
        UpdateAttributes();
    }
}

void AudioListener::UpdateAttributes()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransform()) : nullptr;
    AudioManager* manager = GetAudioManager();
    // Returning here leaves m_LastPosition as it was, so the next successful call measures from
    // the older position.
    if (transform == nullptr || manager == nullptr)
    {
        return;
    }
    const Vector3f position = transform->GetPosition();
    const TimeManager* time = GetTimeManager();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Distance since the last call times the inverse time step: from x = 2 to x = 2.5 at an
    // inverse delta of 50 gives 25 units per second. Without a time manager the factor is 0 and so
    // is the velocity.
    const Vector3f velocity((position.x - m_LastPosition.x) * inverseDelta,
                            (position.y - m_LastPosition.y) * inverseDelta,
                            (position.z - m_LastPosition.z) * inverseDelta);
    const Vector3f forward = NormalisedOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = NormalisedOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    // Up comes before forward. Both have the same type, so the compiler would not notice a swap.
    manager->SetListenerAttributes(position, velocity, up, forward);
    // Stored last, because the velocity above needs the previous value.
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetAudioManager();
    if (gameObject == nullptr || manager == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
    {
        return;
    }
    std::vector<VorlaMix::DSP*> units;
    GetFilterUnitsOf(*gameObject, true, units);
    for (VorlaMix::DSP* dsp : units)
    {
        if (AudioCustomFilter* filter = FindCustomFilterOfDSP(dsp))
        {
            // A script unit that a source is playing stays in that source's chain: the loop moves
            // on before remove() could detach it.
            if (filter->m_PlayingSource != nullptr)
            {
                WarningStringObject(kScriptFilterSharedWarning, GetInstanceID());
                continue;
            }
            filter->m_Listener = this;
        }
        // Detached first because this method runs again on each added component and on
        // reattachment, when the unit may already be in a chain. Adding each unit at the head
        // turns A, B, C into C, B, A as read from the head.
        CheckKitCall(dsp->remove(), kListenerSourcePath, __LINE__, "dsp->remove()");
        CheckKitCall(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr), kListenerSourcePath, __LINE__,
                     "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

void AudioListener::ReleaseFilterDSPs(const AudioListener& listener)
{
    if (Vorla::GameObject* gameObject = listener.GetGameObjectPtr())
    {
        ReleaseFilterUnitsOf(*gameObject);
    }
}

void RegisterAudioListenerClasses()
{
    RegisterClassImplementation(AudioListener::kClassID,
                                ClassImplementation{&ProduceObject<AudioListener>, int32_t(sizeof(AudioListener)),
                                                    &AudioListener::InitializeClass, nullptr,
                                                    &AudioListener::CleanupClass});
    AudioSystemSteps& steps = GetAudioSystemSteps();
    steps.reattachListenerFilters = []
    {
        ForEachListener([](AudioListener& l) { l.ApplyFilters(); });
    };
    steps.releaseListenerFilters = []
    {
        // The loop needs the set to stay unchanged, so releasing units must not create or destroy
        // a listener.
        for (AudioListener* listener : LiveListeners())
        {
            AudioListener::ReleaseFilterDSPs(*listener);
        }
    };
}
