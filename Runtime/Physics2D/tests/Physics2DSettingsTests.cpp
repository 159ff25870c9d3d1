// The settings and material records: stored form, the repairs after a read, refused reads, the
// renamed flag, the layer matrix and the tuning the settings apply.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Makes an object through the engine's factory and gives it its default values with Reset. The
// cast is unchecked and relies on T::kClassID naming T itself. The caller owns the result and
// should hold it in Owned.
template <class T>
T* Make()
{
    auto* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
    object->Reset();
    return object;
}

// Objects from the engine's factory are released through DeleteObjectNow, not with a plain delete,
// so the default deleter of unique_ptr would not do.
template <class T>
struct Deleter
{
    void operator()(T* object) const { DeleteObjectNow(object); }
};

template <class T>
using Owned = std::unique_ptr<T, Deleter<T>>;

// The stored bytes and tree of an object, as a file written by our data builder holds them.
struct Stored
{
    std::vector<uint8_t> bytes;
    // Describes the layout of the bytes, so the two belong together: a checked read walks the tree
    // to find its way through the data.
    TypeTree tree;
};

// Writes the object and builds its tree from the same state, so both describe the same fields.
// Values are stored as they stand, which lets a case store numbers that are out of range.
template <class T>
Stored Store(T& object, const char* className)
{
    Stored stored;
    stored.bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { object.Transfer_BinaryWrite(t); });
    GenerateTypeTree(object, className, stored.tree, 0);
    return stored;
}

// Does the checked read and nothing more. Repairs belong to AfterLoad or CheckConsistency, which a
// case calls itself, so it can look at the raw values in between.
template <class T>
void ReadChecked(T& object, const Stored& stored)
{
    TransferTest::SafeRead(stored.tree, stored.bytes, 0, [&](SafeReadTransfer& t) { object.Transfer_SafeRead(t); });
}

// Field name and type of each child of the root, in order.
std::vector<std::pair<std::string, std::string>> RootFields(const TypeTree& tree)
{
    // Only direct children are listed. A vector or a reference counts as one entry, and its inner
    // nodes do not appear.
    std::vector<std::pair<std::string, std::string>> fields;
    for (TypeNodeCursor child = tree.Root().FirstChild(); child; child = child.NextSibling())
    {
        fields.emplace_back(child.FieldName(), child.TypeName());
    }
    return fields;
}

// A settings record of an old file: the third flag under its old name.
struct OldSettingsRecord
{
    // Supplies the default values of the fields written below; the rest of its members never reach
    // the stored record.
    Physics2DSettings::Settings settings;
    bool deleteStopsCallbacks = true;

    // One template serves both the binary writer and the tree generator, so the bytes and the tree
    // cannot disagree on the order of fields.
    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(settings.gravity, "m_Gravity");
        transfer.Transfer(settings.velocityIterations, "m_VelocityIterations");
        transfer.Transfer(deleteStopsCallbacks, "m_DeleteStopsCallbacks");
        // Pads after the single flag as the current record does after its three, so the stored
        // size stays a multiple of 4: 8 for gravity, 4 for the count, 1 for the flag and 3 of
        // padding make 16 bytes.
        transfer.Align();
    }
};

// Adds nothing of its own but is needed for the inherited TearDown: AfterLoad writes to the shared
// tuning and world even when called on a local settings object, and TearDown puts the defaults
// back.
class Physics2DSettingsTest : public Physics2DTest
{
};
} // namespace

// The expected lists pin the stored format. A field that is renamed, moved or given another type
// in a Transfer method shows up here as a difference between the lists.
TEST_F(Physics2DSettingsTest, StoredRecordsKeepTheirFieldOrderAndTypes)
{
    Owned<Physics2DSettings> settings(Make<Physics2DSettings>());
    const Stored stored = Store(*settings, "Physics2DSettings");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"m_Gravity", "Vector2f"},
        {"m_DefaultMaterial", "PPtr<PhysicsMaterial2D>"},
        {"m_VelocityIterations", "int"},
        {"m_PositionIterations", "int"},
        {"m_VelocityThreshold", "float"},
        {"m_MaxLinearCorrection", "float"},
        {"m_MaxAngularCorrection", "float"},
        {"m_MaxTranslationSpeed", "float"},
        {"m_MaxRotationSpeed", "float"},
        {"m_MinPenetrationForPenalty", "float"},
        {"m_BaumgarteScale", "float"},
        {"m_BaumgarteTimeOfImpactScale", "float"},
        {"m_TimeToSleep", "float"},
        {"m_LinearSleepTolerance", "float"},
        {"m_AngularSleepTolerance", "float"},
        {"m_RaycastsHitTriggers", "bool"},
        {"m_RaycastsStartInColliders", "bool"},
        {"m_ChangeStopsCallbacks", "bool"},
        {"m_LayerCollisionMatrix", "vector"},
    };
    EXPECT_EQ(RootFields(stored.tree), expected);
    // The size worked out by walking the tree over the data must equal what the writer produced; a
    // field missing from either side, or different padding, would break this.
    EXPECT_EQ(TransferTest::TreeDataSize(stored.tree, stored.bytes, 0), stored.bytes.size());
    // Gravity, the reference's 12 bytes, 2 counts and 11 values, 3 flags padded to 4, the matrix.
    EXPECT_EQ(stored.bytes.size(), size_t(8 + 12 + 13 * 4 + 4 + 4 + 32 * 4));

    Owned<Rigidbody2D> body(Make<Rigidbody2D>());
    const std::vector<std::pair<std::string, std::string>> bodyFields = {
        {"m_GameObject", "PPtr<GameObject>"},
        {"m_Mass", "float"},
        {"m_LinearDrag", "float"},
        {"m_AngularDrag", "float"},
        {"m_GravityScale", "float"},
        {"m_FixedAngle", "bool"},
        {"m_IsKinematic", "bool"},
        {"m_Interpolate", "UInt8"},
        {"m_SleepingMode", "UInt8"},
        {"m_CollisionDetection", "UInt8"},
    };
    EXPECT_EQ(RootFields(Store(*body, "Rigidbody2D").tree), bodyFields);

    Owned<PhysicsMaterial2D> material(Make<PhysicsMaterial2D>());
    const Stored materialRecord = Store(*material, "PhysicsMaterial2D");
    const std::vector<std::pair<std::string, std::string>> materialFields = {
        {"m_Name", "string"}, {"friction", "float"}, {"bounciness", "float"}};
    EXPECT_EQ(RootFields(materialRecord.tree), materialFields);
}

// What a load does with stored values out of range: the checked read, then the repair.
TEST_F(Physics2DSettingsTest, StoredValuesOutOfRangeAreRepairedAfterTheRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Owned<Physics2DSettings> source(Make<Physics2DSettings>());
    // This is a reference to the record itself, so the assignments below pass no setter and
    // nothing is clamped before the store.
    Physics2DSettings::Settings& values = source->EditSettings();
    values.velocityIterations = 0;
    values.positionIterations = 2000000000;
    values.timeToSleep = -1.0f;
    values.minPenetrationForPenalty = 5.0f;
    values.maxTranslationSpeed = 2e6f;
    // A NaN fails every comparison and cannot be clamped to a bound, so the repair has to put in a
    // fixed value, 0.2, instead.
    values.baumgarteScale = nan;
    // Only one component is bad: x is expected to become 0 while the finite y of -3 is kept.
    values.gravity = Vector2f(std::numeric_limits<float>::infinity(), -3.0f);
    const Stored stored = Store(*source, "Physics2DSettings");

    Owned<Physics2DSettings> loaded(Make<Physics2DSettings>());
    ReadChecked(*loaded, stored);
    // Does two things the checks below depend on: it repairs the values just read, then applies
    // them to the shared tuning and the world.
    loaded->AfterLoad(kAfterLoadFromFile);
    const Physics2DSettings::Settings& read = loaded->GetSettings();
    // Numbers beyond a limit go to the nearest one: 0 iterations become 1, 2000000000 become 1000,
    // and a sleep time of -1 becomes 0.0001.
    EXPECT_EQ(read.velocityIterations, 1);
    EXPECT_EQ(read.positionIterations, 1000);
    EXPECT_FLOAT_EQ(read.timeToSleep, 0.0001f);
    EXPECT_FLOAT_EQ(read.minPenetrationForPenalty, 1.0f);
    EXPECT_FLOAT_EQ(read.maxTranslationSpeed, 1000000.0f);
    EXPECT_FLOAT_EQ(read.baumgarteScale, 0.2f);
    EXPECT_EQ(read.gravity, Vector2f(0.0f, -3.0f));
    // The polygon radius follows minPenetrationForPenalty, and it gets the repaired 1 and not the
    // stored 5.
    EXPECT_FLOAT_EQ(GetPhysics2DTuning().polygonRadius, 1.0f);
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity(), b2Vec2(0.0f, -3.0f));

    Owned<PhysicsMaterial2D> material(Make<PhysicsMaterial2D>());
    material->SetName("ice");
    // Written through the record, not the setters, which clamp.
    const Stored raw = [&]
    {
        Owned<PhysicsMaterial2D> unclamped(Make<PhysicsMaterial2D>());
        Stored record = Store(*unclamped, "PhysicsMaterial2D");
        const float friction = -3.0f;
        const float bounciness = 200000.0f;
        // Friction and bounciness are the last two floats of the record, so they are found by
        // counting back 8 and 4 bytes from the end, whatever room the name takes in front of them.
        // The copy goes through memcpy because the target is a plain byte array.
        const size_t end = record.bytes.size();
        std::memcpy(&record.bytes[end - 8], &friction, 4);
        std::memcpy(&record.bytes[end - 4], &bounciness, 4);
        return record;
    }();
    ReadChecked(*material, raw);
    // The repair brings a friction of -3 up to 0 and a bounciness of 200000 down to 100000.
    material->CheckConsistency();
    EXPECT_FLOAT_EQ(material->GetFriction(), 0.0f);
    EXPECT_FLOAT_EQ(material->GetBounciness(), 100000.0f);

    Owned<Rigidbody2D> body(Make<Rigidbody2D>());
    // The body's setter clamps at once, with no load involved: a mass of 0 is raised to the
    // smallest allowed value.
    body->SetMass(0.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 0.0001f);
}

// A record cut short is corrupt part-way: the object keeps every value it had.
TEST_F(Physics2DSettingsTest, CorruptRecordsLeaveTheObjectsAsTheyWere)
{
    Owned<Physics2DSettings> settingsSource(Make<Physics2DSettings>());
    settingsSource->EditSettings().velocityIterations = 20;
    settingsSource->EditSettings().gravity = Vector2f(1.0f, 2.0f);
    Stored settingsRecord = Store(*settingsSource, "Physics2DSettings");
    // The matrix fills the last 128 of the 208 bytes, so the cut takes 10 of its 32 entries and
    // leaves the fields before it intact. The changed iterations and gravity could therefore be
    // read, and the check is that they still do not reach the object.
    settingsRecord.bytes.resize(settingsRecord.bytes.size() - 40);
    Owned<Physics2DSettings> settings(Make<Physics2DSettings>());
    std::string reports = CaptureReports([&] { ReadChecked(*settings, settingsRecord); });
    EXPECT_EQ(settings->GetSettings(), Physics2DSettings::Settings());

    Owned<Rigidbody2D> bodySource(Make<Rigidbody2D>());
    bodySource->SetMass(9.0f);
    Stored bodyRecord = Store(*bodySource, "Rigidbody2D");
    // The mass of 9 lies near the front of the record, ahead of the cut, so a read that stored
    // fields as it went would leave it in the body.
    bodyRecord.bytes.resize(bodyRecord.bytes.size() - 4);
    Owned<Rigidbody2D> body(Make<Rigidbody2D>());
    reports += CaptureReports([&] { ReadChecked(*body, bodyRecord); });
    EXPECT_EQ(body->GetSettings(), Rigidbody2D::Settings());

    Owned<PhysicsMaterial2D> materialSource(Make<PhysicsMaterial2D>());
    materialSource->SetName("rubber");
    materialSource->SetBounciness(0.9f);
    Stored materialRecord = Store(*materialSource, "PhysicsMaterial2D");
    // The cut removes exactly the bounciness. The name "rubber" is still complete, so finding
    // "kept" afterwards shows that nothing was taken over before the whole record had been read.
    materialRecord.bytes.resize(materialRecord.bytes.size() - 4);
    Owned<PhysicsMaterial2D> material(Make<PhysicsMaterial2D>());
    material->SetName("kept");
    reports += CaptureReports([&] { ReadChecked(*material, materialRecord); });
    EXPECT_STREQ(material->GetName(), "kept");
    EXPECT_FLOAT_EQ(material->GetBounciness(), 0.0f);
    // One message for each of the three records; the text of all three reads is gathered in one
    // string.
    EXPECT_EQ(CountOccurrences(reports, "The object's stored data is corrupted"), 3u) << reports;
}

TEST_F(Physics2DSettingsTest, OldNameOfTheChangeFlagIsRead)
{
    OldSettingsRecord old;
    old.settings.velocityIterations = 12;
    Stored stored;
    // The record is written by the stand-alone struct above, then read by the current class under
    // the current class name, so fields have to be matched by name and not by position.
    stored.bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { old.Transfer(t); });
    GenerateTypeTree(old, "Physics2DSettings", stored.tree, 0);
    Owned<Physics2DSettings> settings(Make<Physics2DSettings>());
    ReadChecked(*settings, stored);
    EXPECT_TRUE(settings->GetSettings().changeStopsCallbacks);
    EXPECT_EQ(settings->GetSettings().velocityIterations, 12);
    // Fields the old file lacks keep their defaults.
    EXPECT_EQ(settings->GetSettings().layerCollisionMatrix.size(), 32u);
}

TEST_F(Physics2DSettingsTest, LayerCollisionAnswersAndBadLayerNumbers)
{
    Owned<Physics2DSettings> settings(Make<Physics2DSettings>());
    for (int32_t a = 0; a < 32; ++a)
    {
        for (int32_t b = 0; b < 32; ++b)
        {
            // In the default matrix every layer collides with every layer, so no pair may be
            // reported as ignored.
            ASSERT_FALSE(settings->GetIgnoreLayerCollision(a, b)) << a << " " << b;
        }
    }
    // Only entry 2 says that layers 2 and 5 do not collide; the answer holds both ways.
    settings->EditSettings().layerCollisionMatrix[2] &= ~(1u << 5);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(2, 5));
    // Entry 5 still has bit 2 set, so looking only at the first layer's entry would give the wrong
    // answer here; both entries have to be consulted.
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(5, 2));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(5, 3));

    // Each pair has one valid and one invalid layer, with values just below 0 and just above 31
    // tried on both sides.
    const std::pair<int32_t, int32_t> bad[] = {{32, 0}, {-1, 3}, {4, 32}, {0, -1}};
    for (const std::pair<int32_t, int32_t>& layers : bad)
    {
        SCOPED_TRACE(testing::Message() << layers.first << " " << layers.second);
        // Starts as true so that the expected false can only come from the call.
        bool answer = true;
        const std::string reports =
            CaptureReports([&] { answer = settings->GetIgnoreLayerCollision(layers.first, layers.second); });
        EXPECT_FALSE(answer);
        EXPECT_EQ(CountOccurrences(reports, "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"),
                  1u);
    }
}

TEST_F(Physics2DSettingsTest, MatrixOfAnotherSizeIsBroughtToThirtyTwoEntries)
{
    struct Case
    {
        const char* what;
        size_t stored;
        // A word that occurs in the report for this kind of repair and must appear exactly once.
        const char* word;
    };

    const Case cases[] = {
        {"three entries", 3, "padded"},
        {"none", 0, "padded"},
        {"forty entries", 40, "cut"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Owned<Physics2DSettings> source(Make<Physics2DSettings>());
        source->EditSettings().layerCollisionMatrix.clear();
        // The matrix is emptied first so that every stored entry is 0. Zeros differ from the
        // all-ones value of added layers, which lets the checks tell stored entries from added
        // ones.
        source->EditSettings().layerCollisionMatrix.resize_initialized(c.stored, 0u);
        const Stored stored = Store(*source, "Physics2DSettings");
        Owned<Physics2DSettings> settings(Make<Physics2DSettings>());
        ReadChecked(*settings, stored);
        // The read keeps the size found in the file; bringing it to 32 is left to
        // CheckConsistency.
        ASSERT_EQ(settings->GetSettings().layerCollisionMatrix.size(), c.stored);
        const std::string reports = CaptureReports([&] { settings->CheckConsistency(); });
        EXPECT_EQ(CountOccurrences(reports, c.word), 1u) << reports;
        const dynamic_array<uint32_t>& matrix = settings->GetSettings().layerCollisionMatrix;
        ASSERT_EQ(matrix.size(), 32u);
        // Stored entries stay; added layers collide with every layer.
        EXPECT_EQ(matrix[0], c.stored > 0 ? 0u : 0xFFFFFFFFu);
        // With 3 stored entries, entry 0 stays 0 and entry 31 is new and all ones. With none, both
        // are new. With 40, both are stored zeros and the last 8 entries are gone.
        EXPECT_EQ(matrix[31], c.stored > 31 ? 0u : 0xFFFFFFFFu);
        // A second pass finds nothing left to repair and must stay silent.
        EXPECT_EQ(CaptureReports([&] { settings->CheckConsistency(); }), "");
    }
}

// Every tuning value is kept; the sleep rule is the world's own only while it is the library's.
TEST_F(Physics2DSettingsTest, TuningFollowsTheSettings)
{
    // Works on the shared settings manager, not on a local object, and so relies on earlier cases
    // having restored the defaults.
    Physics2DSettings& settings = Settings();
    EXPECT_TRUE(GetPhysics2DTuning().useLibrarySleeping);
    EXPECT_TRUE(GetPhysics2DWorld()->GetAllowSleeping());
    EXPECT_FLOAT_EQ(GetPhysics2DTuning().polygonRadius, 0.01f);

    struct Case
    {
        const char* what;
        // A pointer to member lets one loop body change a different field in each case.
        float Physics2DSettings::Settings::*field;
        float value;
    };

    const Case cases[] = {
        {"time to sleep", &Physics2DSettings::Settings::timeToSleep, 2.0f},
        {"linear tolerance", &Physics2DSettings::Settings::linearSleepTolerance, 0.05f},
        {"angular tolerance", &Physics2DSettings::Settings::angularSleepTolerance, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings.EditSettings().*c.field = c.value;
        // Editing the record alone changes nothing outside it; AfterLoad carries the values into
        // the tuning and the world.
        settings.AfterLoad(0);
        // Box2D fixes its sleep time and tolerances at compile time, so a single value that
        // differs is enough to turn the world's own sleeping off.
        EXPECT_FALSE(GetPhysics2DTuning().useLibrarySleeping);
        EXPECT_FALSE(GetPhysics2DWorld()->GetAllowSleeping());
        EXPECT_FLOAT_EQ(settings.GetSettings().*c.field, c.value);
        // Returning to the defaults must turn the library's sleeping on again, and it also lets
        // the next case change just one value.
        settings.Reset();
        settings.AfterLoad(0);
        EXPECT_TRUE(GetPhysics2DWorld()->GetAllowSleeping());
    }
    settings.EditSettings().maxTranslationSpeed = 50.0f;
    settings.EditSettings().minPenetrationForPenalty = 0.03f;
    settings.EditSettings().angularSleepTolerance = 2.0f;
    settings.AfterLoad(0);
    EXPECT_FLOAT_EQ(settings.GetSettings().maxTranslationSpeed, 50.0f);
    EXPECT_FLOAT_EQ(GetPhysics2DTuning().polygonRadius, 0.03f);
    // The setting is in degrees and the tuning in radians: 2 degrees are about 0.0349, which is
    // Box2D's own constant. The small tolerance allows for rounding in the conversion.
    EXPECT_NEAR(GetPhysics2DTuning().angularSleepTolerance, b2_angularSleepTolerance, 1e-7f);
}
