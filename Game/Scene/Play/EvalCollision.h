#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
struct Collision2D;
}

namespace Game::Scene
{
class Critter2;

// A critter's collision diary: every hit at fReportThreshold or faster is logged as one line with
// its contacts, an identical report only once in a row.
class EvalCollision : public VorlaEngine::MonoBehaviour
{
public:
    Critter2* crit;
    float fReportThreshold;
    Managed::String* output;
    Managed::String* lastOutput;

    static void Construct(EvalCollision* self);
    void Start();
    void OnCollisionEnter2D(VorlaEngine::Collision2D* collision);
    void OnCollisionStay2D(VorlaEngine::Collision2D* collision);
    void OnCollisionExit2D(VorlaEngine::Collision2D* collision);

private:
    void FixedLine(VorlaEngine::Collision2D* collision, const char* line);
};
} // namespace Game::Scene
