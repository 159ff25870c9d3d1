/*
 * Registers the three networking value types with the script engine image while static objects are
 * initialised. Their data fields are all marked private, so scripts read them through the few
 * accessors listed.
 */
#include "ScriptAPI/Engine/NetworkTypes.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
Managed::Class* const s_NetworkPlayer =
    Managed::ClassBuilder<NetworkPlayer>(kEngineImage, "VorlaEngine", "NetworkPlayer")
        .Field<&NetworkPlayer::index>("index", Managed::kFieldPrivate)
        .Register();

// get_unassigned returns the all-zero id, the value that stands for no view.
Managed::Class* const s_NetworkViewID =
    Managed::ClassBuilder<NetworkViewID>(kEngineImage, "VorlaEngine", "NetworkViewID")
        .Field<&NetworkViewID::m_LevelPrefix>("m_LevelPrefix", Managed::kFieldPrivate)
        .Field<&NetworkViewID::m_ID>("m_ID", Managed::kFieldPrivate)
        .Field<&NetworkViewID::m_Type>("m_Type", Managed::kFieldPrivate)
        .Method<&NetworkViewID::get_unassigned>("get_unassigned")
        .Register();

// Only the time stamp and the sender have accessors here; m_ViewID is registered as a private
// field, so that the script type has the whole record.
Managed::Class* const s_NetworkMessageInfo =
    Managed::ClassBuilder<NetworkMessageInfo>(kEngineImage, "VorlaEngine", "NetworkMessageInfo")
        .Field<&NetworkMessageInfo::m_TimeStamp>("m_TimeStamp", Managed::kFieldPrivate)
        .Field<&NetworkMessageInfo::m_Sender>("m_Sender", Managed::kFieldPrivate)
        .Field<&NetworkMessageInfo::m_ViewID>("m_ViewID", Managed::kFieldPrivate)
        .Method<&NetworkMessageInfo::get_timestamp>("get_timestamp")
        .Method<&NetworkMessageInfo::get_sender>("get_sender")
        .Register();
} // namespace
} // namespace VorlaEngine
