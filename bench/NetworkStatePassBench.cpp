// One state pass of the network manager over 1,000 delta-compressed views observing a Transform, one
// in ten of them changed, to 8 players over the socketless counting peer; beside it a plain loop
// that packs every view's state once for each player (8,000 packs). The pass packs each view once
// and sends that message to every player, and unchanged views send nothing.
#include "Platform/Net/VorlaNetKit.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// A multiple of 10, so MoveATenth moves exactly 100 views in each pass, whichever tenth it starts
// from.
constexpr int kViews = 1000;
constexpr int kPlayers = 8;

// Simulated time. It advances where the code adds to it, not with the wall clock, so the manager
// sees one second between measured passes however long a pass takes to run.
double g_Seconds = 0.0;

double Seconds(void*)
{
    return g_Seconds;
}

// The pointers are borrowed, and the two vectors run in parallel: transforms[i] and views[i] sit
// on the same game object, which the plain loop relies on when it pairs a view's ID with a
// transform's state.
struct Session
{
    NetworkManager* manager = nullptr;
    TimeManager* time = nullptr;
    std::vector<Transform*> transforms;
    std::vector<NetworkView*> views;
};

// Built by the lambda on the first call and shared by both benchmarks for the rest of the process,
// so a run starts from the positions the previous one left. The first call must come after the
// startup steps in main, because it creates objects by class ID.
Session& GetSession()
{
    static Session session = []
    {
        Session made;
        // The casts of the peer to CountingPeer hold only if the manager's peer comes from this
        // kit, so the kit is set before the server starts.
        VorlaNet::SetKit(&VorlaNet::CountingKitEntries());
        made.time = static_cast<TimeManager*>(CreateObjectByClassID(TimeManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kTimeManagerSlot, made.time);
        // The clock is replaced before ResetTime, so the reset starts from g_Seconds and not from
        // real time.
        made.time->SetClock(&Seconds, nullptr);
        made.time->ResetTime(true);
        made.manager = static_cast<NetworkManager*>(CreateObjectByClassID(NetworkManager::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kNetworkManagerSlot, made.manager);
        made.manager->InitializeServer(kPlayers, 25000, "127.0.0.1");
        auto& peer = static_cast<VorlaNet::CountingPeer&>(*made.manager->GetPeer());
        // The benchmarks read back send counts and nothing else, so the sent messages need not be
        // kept through thousands of passes.
        peer.SetKeepSent(false);
        for (int i = 0; i < kViews; ++i)
        {
            Vorla::GameObject& gameObject = CreateGameObjectWithComponents("networked", "Transform", nullptr);
            auto* view = static_cast<NetworkView*>(AddComponentByName(gameObject, "NetworkView", nullptr));
            made.transforms.push_back(static_cast<Transform*>(gameObject.GetTransform()));
            view->SetObserved(gameObject.GetTransform());
            // IDs run from 1 to 1000, so each view has its own and 0 is not used.
            view->SetViewID(NetworkViewID::Scene(uint32_t(i + 1), 0));
            made.transforms.back()->SetLocalTRS(Vector3f(float(i), 0.5f, -float(i)), Quaternionf::identity(),
                                                Vector3f(1, 1, 1));
            made.views.push_back(view);
        }
        for (int p = 0; p < kPlayers; ++p)
        {
            NetworkPlayerRecord record;
            record.playerIndex = p + 1;
            record.initIndex = made.manager->AllocateInitialStateIndex();
            // Players differ in the second field alone: 40000 for the first, 40007 for the eighth.
            // BM_StatePass looks up the first player's count with this same address, so the two
            // must change together.
            record.address = VorlaNet::PeerAddress{0x0100007Fu, uint16_t(40000 + p), 0};
            // The address goes both to the peer, as a connection, and to the manager, as a player
            // record; the two lists have to agree.
            peer.AddConnection(record.address);
            made.manager->EditPlayers().push_back(record);
        }
        // The initial states go out once; the passes measured are updates.
        g_Seconds += 1.0;
        made.manager->UpdateNetworking();
        return made;
    }();
    return session;
}

// One in ten views moves, a different tenth each pass.
void MoveATenth(Session& session, int pass)
{
    // Pass 0 moves views 0, 10, ... 990, pass 3 moves 3, 13, ... 993, and pass 10 starts again at
    // 0.
    for (int i = pass % 10; i < kViews; i += 10)
    {
        Transform& transform = *session.transforms[size_t(i)];
        Vector3f position = transform.GetLocalPosition();
        // A step of 1.0 is far above the 0.00001 given to the packer for positions, so a moved
        // view counts as changed. Rotation and scale are written back as they were.
        position.y += 1.0f;
        transform.SetLocalTRS(position, transform.GetLocalRotation(), transform.GetLocalScale());
    }
}

void BM_StatePass(benchmark::State& state)
{
    Session& session = GetSession();
    auto& peer = static_cast<VorlaNet::CountingPeer&>(*session.manager->GetPeer());
    int pass = 0;
    // The session outlives a single run, so the peer already holds counts from the initial pass
    // and from earlier runs. Subtracting this starting value leaves the messages of this run.
    const uint32_t sentBefore = peer.GetSendCount(VorlaNet::PeerAddress{0x0100007Fu, 40000, 0}, 27);
    for (auto _ : state)
    {
        // Moving the transforms and stepping the clock stay outside the timing, which covers
        // UpdateNetworking alone.
        state.PauseTiming();
        MoveATenth(session, pass++);
        g_Seconds += 1.0;
        state.ResumeTiming();
        session.manager->UpdateNetworking();
    }
    const uint32_t sent = peer.GetSendCount(VorlaNet::PeerAddress{0x0100007Fu, 40000, 0}, 27) - sentBefore;
    // A mean for the first player: 500 messages over 5 passes give 100, one for each moved view.
    // The test on pass avoids dividing by zero.
    state.counters["messages per player per pass"] = pass > 0 ? double(sent) / double(pass) : 0.0;
}

// The same states, each packed plainly once per player.
void BM_PackEachViewForEachPlayer(benchmark::State& state)
{
    Session& session = GetSession();
    VorlaNet::NetBitStream stream;
    int pass = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        MoveATenth(session, pass++);
        state.ResumeTiming();
        for (int i = 0; i < kViews; ++i)
        {
            Transform& transform = *session.transforms[size_t(i)];
            for (int p = 0; p < kPlayers; ++p)
            {
                // Emptied for each message, so every pack starts at the front of the buffer and
                // the stream does not grow over 8,000 packs.
                stream.Reset();
                NetworkMessages::WriteStateUpdateHeader(
                    stream, NetworkMessages::StateUpdateHeader{0, NetworkMessages::kStateUpdate,
                                                               session.views[size_t(i)]->GetViewID()});
                // Read inside the player loop, so the transform's getters are also paid for 8
                // times per view, as in a sender that shares nothing between players.
                Vector3f position = transform.GetLocalPosition();
                Quaternionf rotation = transform.GetLocalRotation();
                Vector3f scale = transform.GetLocalScale();
                StatePacker packer(stream, false);
                packer.SerializeVector3(position, 0.00001f);
                packer.SerializeQuaternion(rotation, 0.0001f);
                packer.SerializeVector3(scale, 0.00001f);
                benchmark::DoNotOptimize(stream.GetData());
            }
        }
    }
}

// Benchmarks run in the order they are registered. The plain loop moves views without calling
// UpdateNetworking, so a state pass run after it could find more than its own tenth changed.
BENCHMARK(BM_StatePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackEachViewForEachPlayer)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // These four steps come before the benchmarks run, since GetSession creates managers and
    // components through the class tables and manager slots they set up.
    GetMemoryManager().InitializeCurrentThread(0);
    RunInitCallbacks();
    StartEngineClasses();
    ResolveManagerClassIDs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
