// Every authored campaign level played by its own solution script, the file the player takes with
// --input-script: the level is put into play by the session's activation, the script's pointer lines
// drive the left button in design pixels, and the session's summary line must read "result won".
// The same level without input is not won. Frames are the player's: its --start-level switch puts
// the level into play in frame kLevelInPlayFrame, so the script's earlier lines have nothing to act on.
#include "Classes/Vorla/InputScript.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Shell/ScriptedSession.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/tests/SessionFixture.h"
#include "Platform/Managed/XmlSerializer.h"
#include "Runtime/Input/KeyCodes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace SessionTesting;

const std::filesystem::path kCampaignFolder = VORLA_CAMPAIGN_DIR;
// The frame in which the player's start-level switch has the level in play, at 1/60 s a frame: the
// logos skipped, start-up's loading and pause, and the switch's cover closing.
constexpr int64_t kLevelInPlayFrame = 190;
// A level without input is decided by its time limit or after this many frames.
constexpr int64_t kIdleFrames = 3600;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> NameList()
{
    const std::string text = ReadFile(kCampaignFolder / "CampaignList.xml");
    auto* stored = reinterpret_cast<Managed::List<Managed::String*>*>(
        Managed::XmlDeserialize(Managed::ClassOf<Managed::List<Managed::String*>>(), text));
    std::vector<std::string> names;
    for (int32_t i = 0; stored != nullptr && i < stored->Count(); ++i)
    {
        names.push_back(Managed::ToUtf8((*stored)[i]));
    }
    return names;
}

class CampaignSolution : public SessionFrame, public testing::WithParamInterface<int32_t>
{
protected:
    void SetUp() override
    {
        SessionFrame::SetUp();
        MKIngame::UseMouseToMove = true;
        MKMain::isFocused = true;
        Game::GameEvents::Reset();
        // The bystander of the frame fixture would stand in for a critter of the level.
        bystander->Enabled = false;
    }

    void TearDown() override
    {
        Game::GameEvents::Reset();
        MKMain::isFocused = false;
        SessionFrame::TearDown();
    }

    void PutLevelIntoPlay(int32_t number)
    {
        const std::vector<std::string> names = NameList();
        ASSERT_EQ(names.size(), size_t(Game::SessionTexts::kCampaignLevelCount));
        const std::string text = ReadFile(kCampaignFolder / (names[size_t(number - 1)] + ".xml"));
        level = MKMain::DeserializeFromText<Game::Level>(Managed::NewString(text));
        ASSERT_NE(level, nullptr);
        MKIngame::LevelCurrent = level;
        MKIngame::Activate();
        target = level->TargetPlayer1;
    }

    // Plays the script's pointer lines at their frames, from the frame the level is in play, up to
    // its quit line (or `lastFrame` without one).
    void Play(const InputScript& script, int64_t lastFrame)
    {
        for (const InputScriptCommand& command : script.commands)
        {
            if (command.verb == InputScriptCommand::Verb::Quit)
            {
                lastFrame = command.frame;
                break;
            }
        }
        size_t next = 0;
        for (int64_t frame = kLevelInPlayFrame; frame < lastFrame; ++frame)
        {
            for (; next < script.commands.size() && script.commands[next].frame <= frame; ++next)
            {
                const InputScriptCommand& command = script.commands[next];
                const int32_t now = FramesRun();
                switch (command.verb)
                {
                    case InputScriptCommand::Verb::Down:
                        m_Input.PointerTo(now, command.x, command.y).KeyDown(now, kMouse0);
                        break;
                    case InputScriptCommand::Verb::Move:
                        m_Input.PointerTo(now, command.x, command.y);
                        break;
                    case InputScriptCommand::Verb::Up:
                        m_Input.PointerTo(now, command.x, command.y).KeyUp(now, kMouse0);
                        break;
                    case InputScriptCommand::Verb::Key:
                        m_Input.KeyDown(now, command.keyCode);
                        break;
                    case InputScriptCommand::Verb::KeyUp:
                        m_Input.KeyUp(now, command.keyCode);
                        break;
                    default:
                        break;
                }
            }
            RunSessionFrame();
        }
    }

    static std::string Summary() { return Game::ScriptedSession::SummaryLine(0); }
};

TEST_P(CampaignSolution, WinsTheLevel)
{
    const int32_t number = GetParam();
    char file[16];
    std::snprintf(file, sizeof(file), "%02d.txt", number);
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(
        ReadFile(kCampaignFolder / "solutions" / file), [](std::string_view name) { return StringToKey(name); }, script,
        error))
        << error;
    PutLevelIntoPlay(number);
    Play(script, kLevelInPlayFrame + kIdleFrames);
    EXPECT_NE(Summary().find("result won"), std::string::npos) << Summary();
}

class CampaignIdle : public CampaignSolution
{
};

TEST_P(CampaignIdle, WithoutInputIsNotWon)
{
    PutLevelIntoPlay(GetParam());
    Play(InputScript(), kLevelInPlayFrame + kIdleFrames);
    EXPECT_EQ(Summary().find("result won"), std::string::npos) << Summary();
}

// The elevator's cage catches only what lies wholly inside it, and its rectangle shrinks by a pixel on
// every side when it is built: a level stands its elevator 6 pixels into the floor, its prison floor
// level with the floor, so that a critter walking in along the floor is caught, not only one dropping in.
class CampaignElevator : public CampaignSolution
{
};

TEST_P(CampaignElevator, CatchesACritterWalkingInAlongTheFloor)
{
    PutLevelIntoPlay(GetParam());
    Game::Elevator* cage = nullptr;
    Game::Critter* walker = nullptr;
    for (int32_t k = 0; k < level->ListAllObjects->Count(); ++k)
    {
        Game::LevelObject* object = (*level->ListAllObjects)[k];
        if (object->Kind == Game::LevelObjectKind::Elevator && object->UniqueID == level->MP_Elevator1)
        {
            cage = reinterpret_cast<Game::Elevator*>(object);
        }
        else if (object->Kind == Game::LevelObjectKind::Critter && walker == nullptr)
        {
            walker = reinterpret_cast<Game::Critter*>(object);
        }
    }
    ASSERT_NE(cage, nullptr);
    ASSERT_NE(walker, nullptr);
    RunSessionFrame();
    // Doors shut by a button are opened here: this is about the cage's floor, not its doors.
    cage->Enabled = true;
    // On the floor just outside the cage, walking towards it.
    const VorlaEngine::Rect inside = cage->BoundingRect;
    const float floor = inside.yMax() + 1.0f - 6.0f;
    const bool fromLeft = cage->get_Position().x > 640.0f;
    walker->set_Position(VorlaEngine::Vector2(fromLeft ? inside.x() - 40.0f : inside.xMax() + 40.0f, floor - 31.0f));
    walker->Velocity = VorlaEngine::Vector2(fromLeft ? 64.0f : -64.0f, 0.0f);
    walker->SpriteEffects = fromLeft ? Game::SpriteEffects::None : Game::SpriteEffects::FlipHorizontally;
    for (int32_t frame = 0; frame < 180 && !walker->Captured; ++frame)
    {
        RunSessionFrame();
    }
    EXPECT_TRUE(walker->Captured) << "the critter ended at " << walker->BoundingRect.x() << ", "
                                  << walker->BoundingRect.y() << " beside a cage of " << inside.x() << ", "
                                  << inside.y() << ", " << inside.width() << " x " << inside.height();
}

std::string LevelName(const testing::TestParamInfo<int32_t>& info)
{
    return "Level" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Levels, CampaignSolution, testing::Range(1, 13), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, CampaignIdle, testing::Range(1, 13), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, CampaignElevator, testing::Range(1, 13), LevelName);
} // namespace
