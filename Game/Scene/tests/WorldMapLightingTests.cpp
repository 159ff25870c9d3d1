// The world map's tint on a real sprite renderer: the test form's quadratic changes on the day of the
// test mode, the start's linear changes at the local time of a clock the test sets, and the default
// place when the device gives none.
#include "Game/Scene/Camera/WorldMapLighting.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/Testing/TestReports.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
using namespace SpriteBatchTesting;
using Game::Scene::SunCalculator;
using Game::Scene::WorldMapLighting;
using Managed::DateTime;
using VorlaEngine::Color;

constexpr Color kDay{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kSunset{1.0f, 0.5f, 0.0f, 1.0f};
constexpr Color kNight{0.0f, 0.0f, 0.25f, 1.0f};
constexpr Color kSunrise{0.5f, 0.25f, 1.0f, 1.0f};

Color Mix(const Color& a, float wa, const Color& b)
{
    return {a.r * wa + b.r * (1.0f - wa), a.g * wa + b.g * (1.0f - wa), a.b * wa + b.b * (1.0f - wa), 1.0f};
}

class WorldMapSky : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        const char* zone = std::getenv("TZ");
        m_HadZone = zone != nullptr;
        m_Zone = m_HadZone ? zone : "";
        setenv("TZ", "UTC0", 1);
        tzset();
        WorldMapLighting::Calculator.reset();
        Vorla::GameObject& sky = NewGameObjectWithComponents("Sky", true, 0, "Transform", "SpriteRenderer", nullptr);
        m_Lighting = AddScript<WorldMapLighting>(sky);
        EXPECT_EQ(m_Lighting->TransitionMins, 60.0f);
        EXPECT_EQ(m_Lighting->TestTimeOfDay, 50.0f);
        m_Lighting->DayColor = kDay;
        m_Lighting->SunsetColor = kSunset;
        m_Lighting->NightColor = kNight;
        m_Lighting->SunriseColor = kSunrise;
        // The test form colours the renderer the start found.
        m_Lighting->Renderer = m_Lighting->GetComponent<VorlaEngine::SpriteRenderer>();
        ASSERT_NE(m_Lighting->Renderer, nullptr);
    }

    void TearDown() override
    {
        DateTime::SetClockSource(nullptr);
        WorldMapLighting::Calculator.reset();
        if (m_HadZone)
        {
            setenv("TZ", m_Zone.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
        SpriteBatchScene::TearDown();
    }

    void ExpectColour(const Color& expected)
    {
        const Color shown = m_Lighting->Renderer->get_color();
        EXPECT_NEAR(shown.r, expected.r, 1e-4f);
        EXPECT_NEAR(shown.g, expected.g, 1e-4f);
        EXPECT_NEAR(shown.b, expected.b, 1e-4f);
    }

    WorldMapLighting* m_Lighting = nullptr;
    bool m_HadZone = false;
    std::string m_Zone;
};

TEST_F(WorldMapSky, TheTestFormFadesQuadraticallyAroundSunriseAndSunset)
{
    // The test form's calculator: the default place with summer time, sunrise 7:16 and sunset 17:56
    // on 23 October 2014.
    struct Case
    {
        int32_t hour, minute;
        Color expected;
    };

    const Case cases[] = {
        {12, 0, kDay},
        {17, 56, kSunset},
        {17, 26, kDay},
        {17, 46, Mix(kSunset, 8.0f / 9.0f, kDay)},
        {18, 11, Mix(kSunset, 0.75f, kNight)},
        {18, 27, kNight},
        {7, 16, kSunrise},
        {7, 1, Mix(kSunrise, 0.75f, kNight)},
        {7, 36, Mix(kSunrise, 1.0f - 4.0f / 9.0f, kDay)},
        {3, 0, kNight},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        m_Lighting->UpdateColoringByTime(DateTime::FromCivil(2014, 10, 23, c.hour, c.minute, 0));
        ExpectColour(c.expected);
    }

    // The test mode itself: 1066 minutes into the day is ten minutes before sunset.
    m_Lighting->EnabledTesting = true;
    m_Lighting->TestTimeOfDay = 1066.0f / 14.4f;
    m_Lighting->Update();
    ExpectColour(Mix(kSunset, 8.0f / 9.0f, kDay));
}

TEST_F(WorldMapSky, TheStartFadesLinearlyAtTheClocksTimeAndMakesTheCalculatorOnce)
{
    // Without summer time (the zone is UTC) sunset is at 16:56.
    DateTime::SetClockSource([] { return DateTime::FromCivil(2014, 10, 23, 16, 41, 0); });
    m_Lighting->Start();
    ASSERT_TRUE(WorldMapLighting::Calculator.has_value());
    EXPECT_FALSE(WorldMapLighting::Calculator->useSummerTime());
    EXPECT_DOUBLE_EQ(WorldMapLighting::Calculator->longituteTimeZone(), 75.0);
    ExpectColour(Mix(kSunset, 0.5f, kDay));

    DateTime::SetClockSource([] { return DateTime::FromCivil(2014, 10, 23, 16, 56, 0); });
    m_Lighting->Start();
    ExpectColour(kSunset);
    DateTime::SetClockSource([] { return DateTime::FromCivil(2014, 10, 23, 12, 0, 0); });
    m_Lighting->Start();
    ExpectColour(kDay);
    DateTime::SetClockSource([] { return DateTime::FromCivil(2014, 10, 23, 23, 0, 0); });
    m_Lighting->Start();
    ExpectColour(kNight);

    // The calculator of the first start stays, though the zone now observes summer time.
    const SunCalculator* first = &*WorldMapLighting::Calculator;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    DateTime::SetClockSource([] { return DateTime::FromCivil(2014, 7, 1, 12, 0, 0); });
    m_Lighting->Start();
    EXPECT_EQ(&*WorldMapLighting::Calculator, first);
    EXPECT_FALSE(WorldMapLighting::Calculator->useSummerTime());
}

TEST_F(WorldMapSky, AMobileDeviceWithoutTheLocationServiceUsesTheDefaultPlaceAndLogsNoPlace)
{
    // The location service is never enabled by the user on this platform.
    VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), 1);
    DateTime::SetClockSource([] { return DateTime::FromCivil(2014, 10, 23, 12, 0, 0); });
    const std::string log = CaptureReports([&] { m_Lighting->Start(); });
    ASSERT_TRUE(WorldMapLighting::Calculator.has_value());
    EXPECT_DOUBLE_EQ(WorldMapLighting::Calculator->longitude(), WorldMapLighting::kDefaultLongitude);
    EXPECT_NEAR(WorldMapLighting::Calculator->latituteInRadians(),
                WorldMapLighting::kDefaultLatitude * 3.141592653589793 / 180.0, 1e-12);
    EXPECT_NE(log.find(Game::Scene::CameraNames::kSkySummerTimeLog), std::string::npos) << log;
    EXPECT_EQ(log.find(Game::Scene::CameraNames::kLocationStatusLog), std::string::npos) << log;
    EXPECT_EQ(log.find("38.8"), std::string::npos) << log;
    EXPECT_EQ(log.find("77.0"), std::string::npos) << log;
    ExpectColour(kDay);
}
} // namespace
