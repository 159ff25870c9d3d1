/*
 * Turns a released tap into one destination for the whole crowd and logs the outcome as a single
 * line. Update takes its steps in a row, and its early returns all come before anything is sent or
 * logged. The static at the end registers the class and its Update under the sample image.
 */
#include "Classes/Samples/NavSampleTapTarget.h"

#include "Classes/Samples/SampleImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Plane.h"

#include <charconv>
#include <string>

void NavSampleTapTarget::Update()
{
    if (!VorlaEngine::Input::GetMouseButtonUp(0))
    {
        return;
    }
    auto* camera = GetComponent<VorlaEngine::Camera>();
    if (camera == nullptr)
    {
        return;
    }
    const VorlaEngine::Ray ray = camera->ScreenPointToRay(VorlaEngine::Input::get_mousePosition());
    const VorlaEngine::Plane platforms(VorlaEngine::Vector3(0.0f, 1.0f, 0.0f),
                                       VorlaEngine::Vector3(0.0f, kPlatformHeight, 0.0f));
    float distance = 0.0f;
    if (!platforms.Raycast(ray, distance))
    {
        return;
    }
    const VorlaEngine::Vector3 point = ray.GetPoint(distance);
    // Counts the agents that accepted the point, not those asked; without a navigation manager the
    // line is still logged, with 0 agents.
    int sent = 0;
    if (NavigationManager* manager = GetNavigationManager())
    {
        for (NavMeshAgent* agent : manager->GetAgents())
        {
            sent += agent->SetDestination(Vector3f(point.x, point.y, point.z)) ? 1 : 0;
        }
    }
    std::string line = "nav-sample: destination (";
    const float coordinates[] = {point.x, point.y, point.z};
    for (int i = 0; i < 3; ++i)
    {
        // Fixed notation with two decimals, whatever the locale.
        char digits[32];
        // to_chars writes no terminating zero, so the text is appended up to written.ptr. A
        // coordinate of -1.5 becomes "-1.50".
        const auto written =
            std::to_chars(digits, digits + sizeof(digits), coordinates[i], std::chars_format::fixed, 2);
        line.append(digits, written.ptr);
        line.append(i < 2 ? ", " : ")");
    }
    line += " for " + std::to_string(sent) + " agents";
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

namespace
{
// Registration happens during static initialisation, through the Register call that ends the
// chain.
Managed::Class* const s_NavSampleTapTarget =
    Managed::ClassBuilder<NavSampleTapTarget>(kSampleImage, "", "NavSampleTapTarget")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Method<&NavSampleTapTarget::Update>("Update")
        .Register();
} // namespace
