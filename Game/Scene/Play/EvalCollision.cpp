/*
 * Writes a text report of hard collisions to the debug log. OnCollisionEnter2D builds the report
 * and compares it with the previous one, while the stay and exit callbacks go through FixedLine,
 * which prints a line of its own and then reuses the enter handler. All three share lastOutput, so
 * a stay report that matches the enter report before it is not printed again.
 */
#include "Game/Scene/Play/EvalCollision.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Collision2D.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Time.h"

#include <cstdio>
#include <string>

namespace Game::Scene
{
using VorlaEngine::Object;
namespace Names = SceneNames;

namespace
{
// One decimal is kept, so contacts that differ by less than the rounding give equal text and count
// as the same report: 1.01 and 1.04 both read 1.0.
std::string Text(VorlaEngine::Vector2 v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "(%.1f, %.1f)", double(v.x), double(v.y));
    return buffer;
}

std::string Text(const VorlaEngine::Bounds& b)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "Center: (%.1f, %.1f, %.1f), Extents: (%.1f, %.1f, %.1f)",
                  double(b.center().x), double(b.center().y), double(b.center().z), double(b.extents().x),
                  double(b.extents().y), double(b.extents().z));
    return buffer;
}

void Print(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}
} // namespace

void EvalCollision::Construct(EvalCollision* self)
{
    self->fReportThreshold = 300.0f;
    self->output = Managed::NewString("");
    self->lastOutput = Managed::NewString("");
}

void EvalCollision::Start()
{
    // May find no critter; the report then ends after the label for its own bounds.
    crit = GetComponent<Critter2>();
}

void EvalCollision::OnCollisionEnter2D(VorlaEngine::Collision2D* collision)
{
    // The speed compared is the length of the relative velocity, and a hit exactly at the
    // threshold is reported: (180, 240) has length 300 and passes the default.
    if (collision == nullptr || collision->get_relativeVelocity().magnitude() < fReportThreshold)
    {
        return;
    }
    std::string report = Names::kEvalIdLabel + std::to_string(get_gameObject()->GetInstanceID());
    report += Names::kEvalVelocityLabel + Text(collision->get_relativeVelocity());
    VorlaEngine::Collider2D* other = collision->get_collider();
    report += Names::kEvalOtherLabel;
    report += Object::op_Implicit(other) ? Managed::ToUtf8(other->get_gameObject()->get_name()) : std::string();
    Managed::ArrayOf<VorlaEngine::ContactPoint2D>* contacts = collision->get_contacts();
    // A missing contact array counts as empty, leaving the two labels below with nothing after
    // them.
    const int32_t count = contacts != nullptr ? contacts->Length() : 0;
    report += Names::kEvalNormalsLabel;
    // Normals and points are written in two passes, so each label is followed by its whole list,
    // in the same contact order.
    for (int32_t i = 0; i < count; ++i)
    {
        report += Text((*contacts)[i].normal()) + Names::kEvalSeparator;
    }
    report += Names::kEvalPointsLabel;
    for (int32_t i = 0; i < count; ++i)
    {
        report += Text((*contacts)[i].point()) + Names::kEvalSeparator;
    }
    report += Names::kEvalOtherBoundsLabel;
    if (Object::op_Implicit(other))
    {
        report += Text(other->get_bounds());
    }
    report += Names::kEvalOwnBoundsLabel;
    if (Object::op_Implicit(crit) && Object::op_Implicit(crit->Collider))
    {
        report += Text(crit->Collider->get_bounds());
    }
    output = Managed::NewString(report);
    // The time is added only when printing and is not part of the compared text; with it inside,
    // hardly any two reports would match.
    if (!Managed::StringEquals(output, lastOutput))
    {
        Print(std::to_string(VorlaEngine::Time::get_time()) + Names::kEvalTimeSeparator + report);
    }
    // Stored after every report, so only the latest one is remembered: the sequence A, B, A prints
    // all three.
    lastOutput = output;
}

void EvalCollision::FixedLine(VorlaEngine::Collision2D* collision, const char* line)
{
    // The threshold is tested here as well as in OnCollisionEnter2D, so that a slow contact does
    // not print its line without a report.
    if (collision == nullptr || collision->get_relativeVelocity().magnitude() < fReportThreshold)
    {
        return;
    }
    // This line is printed each time, even when the report after it is held back as a repeat.
    Print(line);
    OnCollisionEnter2D(collision);
}

void EvalCollision::OnCollisionStay2D(VorlaEngine::Collision2D* collision)
{
    FixedLine(collision, Names::kEvalStayLine);
}

void EvalCollision::OnCollisionExit2D(VorlaEngine::Collision2D* collision)
{
    FixedLine(collision, Names::kEvalExitLine);
}

namespace
{
using E = EvalCollision;

Managed::Class* const s_EvalCollision =
    Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "EvalCollision")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&E::crit>("crit")
        .Field<&E::fReportThreshold>("fReportThreshold")
        .Field<&E::output>("output")
        .Field<&E::lastOutput>("lastOutput")
        .Constructor<&E::Construct>()
        .Method<&E::Start>("Start", Managed::kMethodPrivate)
        .Method<&E::OnCollisionEnter2D>("OnCollisionEnter2D", Managed::kMethodPrivate)
        .Method<&E::OnCollisionStay2D>("OnCollisionStay2D", Managed::kMethodPrivate)
        .Method<&E::OnCollisionExit2D>("OnCollisionExit2D", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace Game::Scene
