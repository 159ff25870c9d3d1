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
        const Vector3f above(1.0f + 2.0f * row, 10.0f, 3.0f * column);
        RaycastBuffer hit;
        ASSERT_TRUE(scene->raycast(above, Vector3f(0, -1, 0), 50.0f, hit));
        EXPECT_NEAR(hit.block.position.y, -2.0f + 0.05f * float(10 * row + column), 1e-3f);
        EXPECT_EQ(hit.block.shape, shape);
        RaycastHit single;
        ASSERT_EQ(kit().RaycastGeometry(above, Vector3f(0, -1, 0), geometry, ground->getGlobalPose(), 50.0f,
                                        HitFlag::eDEFAULT, 1, &single),
                  1u);
        EXPECT_NEAR(single.position.y, hit.block.position.y, 1e-4f);
    }
    // A box dropped between samples comes to rest on the surface.
    RigidDynamic* box = AddDynamicBox(Vector3f(3.0f, 2.0f, 6.0f), Vector3f(0.2f, 0.2f, 0.2f));
    Step(150);
    // Sample (1, 2) under it: height 12 at y = -2 + 0.6.
    EXPECT_NEAR(box->getGlobalPose().p.y, -2.0f + 0.6f + 0.2f, 0.1f);
    TakeCodes();
    RigidDynamic* moving = physics->createRigidDynamic(Transform());
    EXPECT_EQ(moving->createShape(geometry, *material), nullptr) << "simulates only on static or kinematic actors";
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_PARAMETER});
    moving->release();
}
} // namespace
