// The name tables of the animation runtime: the generic curves a clip may carry, the well-known
// value ids and the transform path hash.
#include "Runtime/Animation/kinovo/GenericCurveTable.h"
#include "Runtime/Animation/kinovo/PathHash.h"
#include "Runtime/Animation/kinovo/WellKnownIds.h"
#include "Runtime/Core/Utilities/Hashes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace
{
// Hashes the text without its terminating zero, so expected ids are worked out from the names here
// instead of being pinned as numbers.
uint32_t Crc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}
} // namespace

TEST(GenericCurveTable, NamesTheMotionRootGoalMuscleAndFingerCurvesInOrder)
{
    struct Case
    {
        uint32_t index;
        const char* name;
    };

    // T and Q groups take seven indices, three for T and four for Q: the left foot starts at 14
    // and the right hand at 14 + 3 * 7 = 35. A hand's fingers take twenty: 94 + 20 = 114 starts
    // the right hand.
    const Case cases[] = {
        {0, "MotionT.x"},
        {6, "MotionQ.w"},
        {7, "RootT.x"},
        {13, "RootQ.w"},
        {14, "LeftFootT.x"},
        {20, "LeftFootQ.w"},
        {21, "RightFootT.x"},
        {35, "RightHandT.x"},
        {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},
        {94, "LeftHand.Thumb.1 Stretched"},
        {95, "LeftHand.Thumb.Spread"},
        {113, "LeftHand.Little.3 Stretched"},
        {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(kinovo::GetGenericCurveName(c.index), c.name);
        EXPECT_EQ(kinovo::GetGenericCurveId(c.index), Crc(c.name));
        EXPECT_EQ(kinovo::FindGenericCurveIndex(Crc(c.name)), int32_t(c.index));
    }
    // A set drops duplicates, so its size equals the curve count only if no two names are the
    // same.
    std::set<std::string> names;
    for (uint32_t i = 0; i < kinovo::kGenericCurveCount; ++i)
    {
        names.insert(kinovo::GetGenericCurveName(i));
        // Going from index to id and back also fails if two names share a hash, since one id
        // cannot give two indices.
        EXPECT_EQ(kinovo::FindClipMuscleCurveIndex(kinovo::GetGenericCurveId(i)), int32_t(i));
    }
    EXPECT_EQ(names.size(), kinovo::kGenericCurveCount) << "every name is distinct";
    // An id outside the table gives -1, which no valid index can equal.
    EXPECT_EQ(kinovo::FindGenericCurveIndex(Crc("RootT.w")), -1);
    EXPECT_EQ(kinovo::FindGenericCurveIndex(0), -1);
}

TEST(WellKnownIds, AreTheHashesOfTheirNamesBuiltOnceForEveryThread)
{
    const kinovo::WellKnownId* seen[2] = {nullptr, nullptr};
    // Both threads may ask for the table at the same time. They write different elements of seen,
    // and the join comes before seen[1] is read, so the test itself has no data race.
    std::thread other([&] { seen[1] = kinovo::GetWellKnownIdTable(); });
    seen[0] = kinovo::GetWellKnownIdTable();
    other.join();
    EXPECT_EQ(seen[0], seen[1]);

    EXPECT_EQ(kinovo::GetWellKnownId(0), Crc("T"));
    EXPECT_EQ(kinovo::GetWellKnownId(kinovo::kGravityWeightId), Crc("GravityWeight"));
    EXPECT_EQ(kinovo::GetWellKnownId(67), Crc("LeftFoot.WeightT")) << "a dotted name is hashed whole";
    EXPECT_EQ(kinovo::GetValueTypeId(kinovo::kPositionXId), Crc("PositionX"));
    EXPECT_EQ(kinovo::GetValueTypeId(kinovo::kQuaternionXId), Crc("QuaternionX"));
    EXPECT_EQ(kinovo::GetValueTypeId(kinovo::kScaleXId), Crc("ScaleX"));
    EXPECT_STREQ(seen[0][kinovo::kDynamicCurveId].name, "DynamicCurve");
    // Two names with the same hash would make this set smaller than the table.
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < kinovo::kWellKnownIdCount; ++i)
    {
        ids.insert(seen[0][i].id);
    }
    EXPECT_EQ(ids.size(), kinovo::kWellKnownIdCount);
}

TEST(PathHash, ContinuesOneRegisterAsTheHashOfTheWholePath)
{
    // CRC32Finish returns the hash and leaves crc as it was, so the same register can be checked
    // after "Hips" and then continued with further names.
    uint32_t crc = CRC32Begin();
    crc = kinovo::AppendPathHash(crc, "Hips");
    EXPECT_EQ(CRC32Finish(crc), Crc("Hips")) << "no separator before the first name";
    crc = kinovo::AppendPathHash(crc, "Spine");
    crc = kinovo::AppendPathHash(crc, "Chest");
    EXPECT_EQ(CRC32Finish(crc), Crc("Hips/Spine/Chest"));
}
