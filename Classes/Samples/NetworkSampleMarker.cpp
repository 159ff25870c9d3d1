/*
 * Moves a marker on the server and then announces its arrival to the peers through a remote call.
 * Update counts its own server frames and goes through three phases by that count: moving, one
 * call of Arrive, then nothing more. Arrive and the two player callbacks act on what the network
 * delivers and do not touch the count.
 */
#include "Classes/Samples/NetworkSampleMarker.h"

#include "Classes/Samples/SampleImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Attributes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/NetworkView.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string>

namespace
{
// The sample's palette: white, red, green, blue.
const VorlaEngine::Color kPalette[] = {
    {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}
} // namespace

void NetworkSampleMarker::Update()
{
    if (!VorlaEngine::Network::get_isServer() || m_ServerFrames > kMovingFrames)
    {
        return;
    }
    // Frames 0 to 59 move the marker and frame 60 sends the call; the count is then 61, above
    // kMovingFrames, and the test at the top ends each later Update. Counting before the view is
    // looked up means a missing view is logged once, not every frame.
    const int32_t frame = m_ServerFrames++;
    if (frame < kMovingFrames)
    {
        VorlaEngine::Transform* transform = get_transform();
        VorlaEngine::Vector3 position = transform->get_position();
        // Worked out from the frame number, so rounding errors do not add up: frame 0 gives -2.9
        // and frame 59 gives 3.0.
        position.x = -3.0f + kStep * float(frame + 1);
        transform->set_position(position);
        return;
    }
    auto* view = GetComponent<VorlaEngine::NetworkView>();
    if (view == nullptr)
    {
        VorlaEngine::Debug::LogError(Managed::NewString("net-sample: the marker has no network view"));
        return;
    }
    int32_t colour = kArrivedColour;
    // The two elements follow the order and types of Arrive's first two parameters; its third,
    // info, is not packed here.
    auto* arguments =
        reinterpret_cast<Managed::ArrayOf<Managed::Object*>*>(Managed::NewArray(Managed::GetCorlib().object, 2));
    (*arguments)[0] = Managed::Box(Managed::ClassOf<int32_t>(), &colour);
    (*arguments)[1] = Managed::NewString("arrived");
    view->RPC(Managed::NewString("Arrive"), VorlaEngine::RPCMode::AllBuffered, arguments);
}

void NetworkSampleMarker::Arrive(int32_t colour, Managed::String* text, VorlaEngine::NetworkMessageInfo info)
{
    // The index comes from a message, so it is checked before use; one outside the palette changes
    // no colour but is still logged. Colour 2 is green.
    if (colour >= 0 && colour < int32_t(sizeof(kPalette) / sizeof(kPalette[0])))
    {
        if (auto* renderer = GetComponent<VorlaEngine::SpriteRenderer>())
        {
            renderer->set_color(kPalette[colour]);
        }
    }
    Log("net-sample: Arrive " + std::to_string(colour) + " \"" + Managed::ToUtf8(text) + "\" from player " +
        std::to_string(info.get_sender().index));
}

void NetworkSampleMarker::OnPlayerConnected(VorlaEngine::NetworkPlayer player)
{
    Log("net-sample: player " + std::to_string(player.index) + " joined");
}

void NetworkSampleMarker::OnPlayerDisconnected(VorlaEngine::NetworkPlayer player)
{
    Log("net-sample: player " + std::to_string(player.index) + " left");
}

namespace
{
// The registered name "Arrive" has to match the string Update passes to RPC.
Managed::Class* const s_NetworkSampleMarker =
    Managed::ClassBuilder<NetworkSampleMarker>(kSampleImage, "", "NetworkSampleMarker")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&NetworkSampleMarker::Update>("Update")
        .Method<&NetworkSampleMarker::Arrive>("Arrive")
        .Attribute<VorlaEngine::RPC>()
        .Method<&NetworkSampleMarker::OnPlayerConnected>("OnPlayerConnected")
        .Method<&NetworkSampleMarker::OnPlayerDisconnected>("OnPlayerDisconnected")
        .Register();
} // namespace
