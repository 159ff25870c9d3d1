#include "Runtime/Physics2D/bench/Physics2DStepScenes.h"

#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <cmath>

namespace
{
constexpr float kGroundHalfWidth = 40.0f;
constexpr float kGroundHalfHeight = 0.5f;

b2BodyDef BoxBodyDefinition(const Physics2DStepScene& scene, int column, int row)
{
    // The Rigidbody2D's defaults: dynamic, awake, may sleep, angular damping 0.05.
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.angularDamping = 0.05f;
    definition.position.Set((float(column) - float(scene.columns - 1) * 0.5f) * scene.spacing,
                            1.0f + float(row) * scene.spacing);
    return definition;
}

// The box as BoxCollider2D builds it: its four corners through the library's hull.
void AddBoxFixture(b2Body& body, float edge)
{
    const float h = edge * 0.5f;
    const b2Vec2 corners[4] = {b2Vec2(-h, -h), b2Vec2(h, -h), b2Vec2(h, h), b2Vec2(-h, h)};
    b2PolygonShape box;
    box.Set(corners, 4);
    b2FixtureDef definition;
    definition.shape = &box;
    definition.density = 1.0f;
    definition.friction = 0.4f;
    body.CreateFixture(&definition);
}

void AddGroundBox(b2Body& ground)
{
    b2PolygonShape box;
    box.SetAsBox(kGroundHalfWidth, kGroundHalfHeight, b2Vec2(0.0f, -kGroundHalfHeight), 0.0f);
    b2FixtureDef definition;
    definition.shape = &box;
    definition.friction = 0.4f;
    ground.CreateFixture(&definition);
}
} // namespace

struct RawPhysics2DStepScene::ContactRecorder final : public b2ContactListener
{
    struct Record
    {
        b2Fixture* a;
        b2Fixture* b;
        bool begin;
    };

    void BeginContact(b2Contact* contact) override
    {
        records.push_back(Record{contact->GetFixtureA(), contact->GetFixtureB(), true});
    }

    void EndContact(b2Contact* contact) override
    {
        records.push_back(Record{contact->GetFixtureA(), contact->GetFixtureB(), false});
    }

    std::vector<Record> records;
};

RawPhysics2DStepScene::RawPhysics2DStepScene(const Physics2DStepScene& scene)
    : m_Scene(scene)
    , m_World(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f)))
{
    if (scene.recordContacts)
    {
        m_Recorder = std::make_unique<ContactRecorder>();
        m_World->SetContactListener(m_Recorder.get());
    }
    const b2BodyDef groundDefinition;
    AddGroundBox(*m_World->CreateBody(&groundDefinition));
    const float edge = scene.box;
    for (int row = 0; row < scene.rows; ++row)
    {
        for (int column = 0; column < scene.columns; ++column)
        {
            const b2BodyDef definition = BoxBodyDefinition(scene, column, row);
            b2Body* body = m_World->CreateBody(&definition);
            AddBoxFixture(*body, edge);
            // The mass a Rigidbody2D's default "m_Mass" of 1 gives the same box.
            ApplyPhysics2DMassRule(*body, 1.0f);
            m_Bodies.push_back(body);
        }
    }
    m_Poses.resize(m_Bodies.size());
}

RawPhysics2DStepScene::~RawPhysics2DStepScene() = default;

void RawPhysics2DStepScene::Step()
{
    if (m_Recorder != nullptr)
    {
        m_Recorder->records.clear();
    }
    m_World->Step(m_Scene.fixedDelta, 8, 3);
    if (m_Recorder != nullptr)
    {
        m_ContactRecords += m_Recorder->records.size();
    }
    for (size_t i = 0; i < m_Bodies.size(); ++i)
    {
        const b2Body* body = m_Bodies[i];
        if (body->IsAwake())
        {
            // Like the module, which writes a Transform: the angle becomes a rotation about z.
            const float half = body->GetAngle() * 0.5f;
            m_Poses[i] =
                Pose{body->GetPosition().x, body->GetPosition().y, 0.0f, {0.0f, 0.0f, std::sin(half), std::cos(half)}};
        }
    }
}

size_t RawPhysics2DStepScene::CountAwake() const
{
    size_t awake = 0;
    for (const b2Body* body : m_Bodies)
    {
        awake += body->IsAwake() ? 1 : 0;
    }
    return awake;
}

double RawPhysics2DStepScene::SumOfHeights() const
{
    double sum = 0.0;
    for (const b2Body* body : m_Bodies)
    {
        sum += body->GetPosition().y;
    }
    return sum;
}

ModulePhysics2DStepScene::ModulePhysics2DStepScene(const Physics2DStepScene& scene)
{
    // A world made anew, as after a scene unload: a reused one hands out its broad-phase ids in
    // another order, which changes the order contacts are solved in and so the motion.
    RecreatePhysics2DWorld();
    AddGroundBox(*GetPhysics2DGroundBody());
    for (int row = 0; row < scene.rows; ++row)
    {
        for (int column = 0; column < scene.columns; ++column)
        {
            const b2BodyDef definition = BoxBodyDefinition(scene, column, row);
            // Put together inactive, so that activation makes the body and the collider's one fixture
            // once each, in grid order as the raw scene does: a fixture made and remade hands the
            // broad phase its ids in another order.
            Vorla::GameObject& object =
                NewGameObjectWithComponents("Box", false, 0, "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
            static_cast<Transform*>(object.GetTransform())
                ->SetPosition(Vector3f(definition.position.x, definition.position.y, 0.0f));
            auto* box = static_cast<BoxCollider2D*>(object.FindComponentOfExactClass(BoxCollider2D::kClassID));
            box->SetSize(Vector2f(scene.box, scene.box));
            object.Activate();
            m_Objects.push_back(&object);
        }
    }
}

ModulePhysics2DStepScene::~ModulePhysics2DStepScene()
{
    for (Vorla::GameObject* object : m_Objects)
    {
        DestroyGameObject(*object);
    }
    b2Body* ground = GetPhysics2DGroundBody();
    while (ground->GetFixtureList() != nullptr)
    {
        ground->DestroyFixture(ground->GetFixtureList());
    }
}

void ModulePhysics2DStepScene::Step()
{
    GetPhysics2DManager()->FixedStep();
}

size_t ModulePhysics2DStepScene::CountAwake() const
{
    size_t awake = 0;
    for (const b2Body* body = GetPhysics2DWorld()->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        awake += body->IsAwake() && body->GetType() == b2_dynamicBody ? 1 : 0;
    }
    return awake;
}

double ModulePhysics2DStepScene::SumOfHeights() const
{
    double sum = 0.0;
    for (Vorla::GameObject* object : m_Objects)
    {
        sum += static_cast<Transform*>(object->GetTransform())->GetPosition().y;
    }
    return sum;
}
