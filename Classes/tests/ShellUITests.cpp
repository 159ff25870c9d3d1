/*
 * Checks the choice of launch images and launch orientations, and the arithmetic that turns one
 * interface orientation into another. Orientations are numbers from 1 to 4, and a set of them is a
 * mask with bit 1 << orientation, so 2 | 8 | 16 stands for 1, 3 and 4. The functions under test
 * are called directly, with no window or application.
 */
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreenNames.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(SplashScreen, LaunchImageNames)
{
    struct Case
    {
        const char* name;
        SplashScreenDevice device;
        int supported;
        int orientation;
        const char* image;
    };

    // The name is put together from parts. For the 736 phone, system 8 gives 800, orientation 3
    // gives Landscape, the height gives 736h and the scale @3x. System 6 adds no number, a 667
    // phone keeps @2x even at scale 3, and an iPad gets ~ipad instead of a height.
    const Case cases[] = {
        // Both portrait and landscape supported, but a phone's launch view does not follow the device.
        {"phone 667 system 8", {true, 375, 667, 2, 8}, 2 | 8 | 16, 1, "LaunchImage-800-667h@2x"},
        {"phone 667 at scale 3", {true, 375, 667, 3, 8}, 2, 1, "LaunchImage-800-667h@2x"},
        {"phone 736 follows the device", {true, 414, 736, 3, 8}, 2 | 8, 3, "LaunchImage-800-Landscape-736h@3x"},
        {"iPad landscape system 7", {false, 1024, 768, 2, 7}, 2 | 8 | 16, 3, "LaunchImage-700-Landscape@2x~ipad"},
        {"iPad landscape only, portrait asked", {false, 1024, 768, 1, 6}, 8, 1, "LaunchImage-Landscape~ipad"},
        {"phone 480 system 6", {true, 320, 480, 2, 6}, 2, 1, "LaunchImage@2x"},
        {"phone 568 system 7", {true, 320, 568, 2, 7}, 2, 1, "LaunchImage-700-568h@2x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SplashScreenFlags flags = MakeSplashScreenFlags(c.supported, c.device, nullptr);
        EXPECT_EQ(SplashScreenImageName(flags, c.device, c.orientation), c.image);
    }
}

TEST(SplashScreen, FlagsAndIndicator)
{
    const SplashScreenDevice phone{true, 375, 667, 2, 8};
    // Locked to portrait when it does not follow the device.
    EXPECT_EQ(SplashScreenSupportedOrientations(MakeSplashScreenFlags(2 | 8 | 16, phone, nullptr)), 2);
    // A landscape-only launch interface file keeps landscape right and stays in it.
    const SplashScreenFlags storyboard = MakeSplashScreenFlags(8 | 16, phone, "LaunchScreen");
    EXPECT_TRUE(storyboard.usesLaunchStoryboard);
    EXPECT_TRUE(storyboard.landscapeLaunchStoryboard);
    EXPECT_EQ(SplashScreenSupportedOrientations(storyboard), 8);
    // The fixed orientation is the number behind the mask: 8 is 1 << 3.
    EXPECT_EQ(SplashScreenFixedOrientation(storyboard), 3);
    EXPECT_FALSE(MakeSplashScreenFlags(8, phone, "Other").usesLaunchStoryboard);
    // Style 0 is a real style, so a missing one has to be negative.
    EXPECT_FALSE(SplashScreenShowsActivityIndicator(-1));
    EXPECT_TRUE(SplashScreenShowsActivityIndicator(0));
}

TEST(OrientationSupport, AfterTransform)
{
    const OrientationAffine quarter = OrientationTransform(3); // 90 degrees
    EXPECT_EQ(OrientationAfterTransform(0, OrientationAffine()), 0);
    int orientation = 0;
    // Orientation 0 cannot be turned by a quarter, so the call reports the angle and returns its
    // input unchanged.
    const std::string printed = CaptureReports([&] { orientation = OrientationAfterTransform(0, quarter); });
    EXPECT_EQ(orientation, 0);
    EXPECT_NE(printed.find("rotation unhandled: 90"), std::string::npos);

    orientation = OrientationAfterTransform(1, quarter);
    EXPECT_EQ(orientation, 3);
    // Two quarter turns make a half turn: 1 goes to 3 and then to 2.
    EXPECT_EQ(OrientationAfterTransform(orientation, quarter), 2);

    // Rows are the turns to 2, 3 and 4, columns the starting orientations 1 to 4. The half turn
    // swaps 1 with 2 and 3 with 4, and the last row undoes the middle one: 1 to 3, then 3 to 1.
    const int table[3][4] = {{2, 1, 4, 3}, {3, 4, 2, 1}, {4, 3, 1, 2}};
    const OrientationAffine turns[3] = {OrientationTransform(2), OrientationTransform(3), OrientationTransform(4)};
    for (int row = 0; row < 3; ++row)
    {
        for (int from = 1; from <= 4; ++from)
        {
            EXPECT_EQ(OrientationAfterTransform(from, turns[row]), table[row][from - 1]) << row << " " << from;
        }
    }
    // Numbers outside the known orientations fall back to 1 in both directions.
    EXPECT_EQ(ConvertToVorlaScreenOrientation(7), 1);
    EXPECT_EQ(ConvertToIosScreenOrientation(-1), 1);
    EXPECT_EQ(ConvertToVorlaScreenOrientation(4), 4);
}

TEST(OrientationSupport, OrientViewSwapsTheBoundsForAQuarterTurn)
{
    OrientedView view;
    view.width = 320;
    view.height = 480;
    OrientView(1, &view, 3);
    EXPECT_FLOAT_EQ(view.width, 480);
    EXPECT_FLOAT_EQ(view.height, 320);
    // In an affine rotation b is the sine of the angle, so 1 means 90 degrees.
    EXPECT_FLOAT_EQ(view.transform.b, 1.0f);
    // Back to portrait: the change undoes the present transform.
    OrientView(1, &view, 1);
    EXPECT_FLOAT_EQ(view.width, 320);
    EXPECT_FLOAT_EQ(view.height, 480);
    OrientView(1, nullptr, 3); // no view: nothing happens
}
