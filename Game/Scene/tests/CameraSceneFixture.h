#pragma once

// The scene the camera tests share: the harness's code-built scene with a main camera object whose
// mobile camera wakes on the harness screen, and the world's gravity put back after each test.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/tests/SpriteBatchSceneFixture.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <gtest/gtest.h>

namespace SceneCameraTesting
{
using namespace SpriteBatchTesting;
using Game::Scene::CamMobile;

class CameraScene : public SpriteBatchScene
{
protected:
    void SetUp() override
    {
        SpriteBatchScene::SetUp();
        m_Gravity = VorlaEngine::Physics::get_gravity();
        m_Gravity2D = VorlaEngine::Physics2D::get_gravity();
        m_WindowRect = GetRenderManager().GetWindowRect();
        UseScreen(1280, 720);
    }

    void TearDown() override
    {
        CamMobile::ResetStatics();
        VorlaEngine::Physics::set_gravity(m_Gravity);
        VorlaEngine::Physics2D::set_gravity(m_Gravity2D);
        GetRenderManager().SetWindowRect(m_WindowRect);
        SpriteBatchScene::TearDown();
    }

    // The device screen, and the window the cameras take their aspect from.
    static void UseScreen(int32_t width, int32_t height)
    {
        g_ScreenWidth = width;
        g_ScreenHeight = height;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    }

    static void SetMobile(bool mobile)
    {
        VorlaEngine::PlayerPrefs::SetInt(Managed::InternString(Game::XNAGame::kIsMobileKey), mobile ? 1 : 0);
    }

    // A camera object made inactive, so its mobile camera wakes only when `Wake` activates it, with
    // its camera field set.
    CamMobile* NewMobileCamera(const char* name = "Main Camera")
    {
        Vorla::GameObject& object = NewGameObjectWithComponents(name, false, 0, "Transform", "Camera", nullptr);
        CamMobile* mobile = AddScript<CamMobile>(object);
        mobile->Camera = mobile->GetComponent<VorlaEngine::Camera>();
        // The scene's main camera is orthographic.
        dynamic_cast<::Camera&>(*NativeOf(mobile->Camera)).SetOrthographic(true);
        return mobile;
    }

    static void Wake(CamMobile* mobile) { mobile->get_gameObject()->SetActive(true); }

    VorlaEngine::Vector3 m_Gravity;
    VorlaEngine::Vector2 m_Gravity2D;
    Rectf m_WindowRect;
};
} // namespace SceneCameraTesting
