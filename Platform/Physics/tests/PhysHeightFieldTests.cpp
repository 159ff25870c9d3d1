/*
 * Checks that a height field answers rays and carries bodies at the heights its samples give. One
 * test shoots rays at a small sloping field, through the scene and straight at the geometry, and
 * drops a box on it. The other probes a single cell to see along which diagonal it is split.
 * Height fields have to be registered with the kit before one can be created, and each test does
 * so itself.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
class HeightFieldTest : public KitTest
{
protected:
    // 4 rows by 5 columns; sample (r, c) has height 10 r + c.
    HeightField* MakeField()
    {
        // Row-major: sample (r, c) sits at r * 5 + c. Column 2 gets the tessellation bit 0x80. The
        // samples die with this call, while the test goes on reading the field.
        std::vector<HeightFieldSample> samples(4 * 5);
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 5; ++c)
            {
                samples[r * 5 + c].height = int16_t(10 * r + c);
                samples[r * 5 + c].materialIndex0 = uint8_t(c == 2 ? 0x80 : 0);
            }
        }
        HeightFieldDesc desc;
        desc.nbRows = 4;
        desc.nbColumns = 5;
        desc.samples.data = samples.data();
        desc.samples.stride = sizeof(HeightFieldSample);
        return physics->createHeightField(desc);
    }
};

TEST_F(HeightFieldTest, RaysHitSamplesAtTheirScaledHeightAndBodiesRestOnIt)
{
    TakeCodes();
    HeightFieldDesc empty;
    // This has to come before the registration, as the same call is then refused for another
    // reason: first as an invalid operation, then for its empty description.
    EXPECT_EQ(physics->createHeightField(empty), nullptr) << "the module is not registered";
    kit().RegisterHeightFields(*physics);
    EXPECT_EQ(physics->createHeightField(empty), nullptr);
    EXPECT_EQ(TakeCodes(),
              (std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_OPERATION, ErrorCode::eINVALID_PARAMETER}));

    HeightField* field = MakeField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getSample(3, 4).height, 34);
    EXPECT_TRUE(field->getSample(1, 2).tessFlag());
    const HeightFieldGeometry geometry(field, 0.05f, 2.0f, 3.0f);
    RigidStatic* ground = physics->createRigidStatic(Transform(Vector3f(1.0f, -2.0f, 0.0f)));
    Shape* shape = ground->createShape(geometry, *material);
    ASSERT_NE(shape, nullptr);
    HeightFieldGeometry stored;
    ASSERT_TRUE(shape->getHeightFieldGeometry(stored));
    EXPECT_EQ(stored.heightField, field);
    scene->addActor(*ground);
    field->release(); // the shape keeps it

    for (const auto& [row, column] : {std::pair{0, 0}, {2, 3}, {1, 2}, {2, 1}})
    {
        SCOPED_TRACE(testing::Message() << row << ", " << column);
        // Rows run along x by 2 and columns along z by 3, from the actor at (1, -2, 0). Sample (2,
        // 3) has height 23, so its ray goes down at x 5, z 9 and hits at -2 + 0.05 * 23 = -0.85.
        const Vector3f above(1.0f + 2.0f * row, 10.0f, 3.0f * column);
        RaycastBuffer hit;
        ASSERT_TRUE(scene->raycast(above, Vector3f(0, -1, 0), 50.0f, hit));
        EXPECT_NEAR(hit.block.position.y, -2.0f + 0.05f * float(10 * row + column), 1e-3f);
        EXPECT_EQ(hit.block.shape, shape);
        RaycastHit single;
        // geometry still refers to the released field, which works because the shape holds it.
        ASSERT_EQ(kit().RaycastGeometry(above, Vector3f(0, -1, 0), geometry, ground->getGlobalPose(), 50.0f,
                                        HitFlag::eDEFAULT, 1, &single),
                  1u);
        EXPECT_NEAR(single.position.y, hit.block.position.y, 1e-4f);
    }
    // A box dropped between samples comes to rest on the surface.
    RigidDynamic* box = AddDynamicBox(Vector3f(3.0f, 2.0f, 6.0f), Vector3f(0.2f, 0.2f, 0.2f));
    // The field climbs 0.5 over each 2 m row, so the box settles at a tilt; the bound of 0.1
    // leaves room for that.
    Step(150);
    // Sample (1, 2) under it: height 12 at y = -2 + 0.6.
    EXPECT_NEAR(box->getGlobalPose().p.y, -2.0f + 0.6f + 0.2f, 0.1f);
    TakeCodes();
    RigidDynamic* moving = physics->createRigidDynamic(Transform());
    EXPECT_EQ(moving->createShape(geometry, *material), nullptr) << "simulates only on static or kinematic actors";
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
    moving->release();
}

TEST_F(HeightFieldTest, TheFirstSamplesTessellationBitChoosesEachCellsDiagonal)
{
    kit().RegisterHeightFields(*physics);

    // One saddle cell: (0, 0) and (1, 1) at 0, (1, 0) and (0, 1) at 100.
    struct Case
    {
        const char* what;
        uint8_t material;
        // Ray heights at (0.7, 0.2) and (0.3, 0.2) of the cell.
        float offDiagonal;
        float nearCorner;
    };

    const Case cases[] = {
        // Split from (0, 0) to (1, 1): planes through that diagonal and one high corner.
        {"bit set", 0x80, 50.0f, 10.0f},
        // Split from (1, 0) to (0, 1): both points lie in the triangle of (0, 0), rising to both sides.
        {"bit clear", 0x00, 90.0f, 50.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<HeightFieldSample> samples(4);
        // With two columns, index 1 is (0, 1) and index 2 is (1, 0), the high corners. At (0.7,
        // 0.2) the set bit gives 100 * (0.7 - 0.2) = 50, the clear one 100 * (0.7 + 0.2) = 90.
        samples[1].height = 100;
        samples[2].height = 100;
        for (HeightFieldSample& sample : samples)
        {
            sample.materialIndex0 = c.material;
        }
        HeightFieldDesc desc;
        desc.nbRows = 2;
        desc.nbColumns = 2;
        desc.samples.data = samples.data();
        desc.samples.stride = sizeof(HeightFieldSample);
        HeightField* field = physics->createHeightField(desc);
        ASSERT_NE(field, nullptr);
        const HeightFieldGeometry geometry(field, 0.01f, 1.0f, 1.0f);
        const auto heightAt = [&](float row, float column)
        {
            RaycastHit hit;
            // A fatal assertion cannot be used in a function that returns a value, so a miss is
            // noted here and the test runs on.
            EXPECT_EQ(kit().RaycastGeometry(Vector3f(row, 5.0f, column), Vector3f(0, -1, 0), geometry, Transform(),
                                            10.0f, HitFlag::eDEFAULT, 1, &hit),
                      1u);
            return hit.position.y;
        };
        EXPECT_NEAR(heightAt(0.7f, 0.2f), 0.01f * c.offDiagonal, 1e-4f);
        EXPECT_NEAR(heightAt(0.3f, 0.2f), 0.01f * c.nearCorner, 1e-4f);
        field->release();
    }
}
} // namespace
