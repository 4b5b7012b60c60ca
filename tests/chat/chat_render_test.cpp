// The chat panel drawn for real (Xvfb and Mesa; skipped without a display) in the menu scene,
// with a bot's message and the player's own: the picture shows both bubbles and the markup a
// player typed as plain characters. REVLINE_SHOT_DIR keeps the picture for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "chat/BasicChatMessenger.h"
#include "chat/ChatManager.h"
#include "chat/ChatPannelManager.h"
#include "chat/RoomChat.h"
#include "chat/RoomChatLine.h"
#include "chat/RoomChatPannel.h"
#include "frontend/CanvasManager.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Templates.h"
#include "platform/render/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/RenderWindowFixture.h"
#include "support/RunBot.h"
#include "support/ServerUnderTest.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class RenderChat : public test::RenderWindowFixture<kWidth, kHeight> {};

TEST_F(RenderChat, BubblesOfOthersAndOwnShowTypedMarkupAsCharacters) {
    test::TempFolder data;
    SetDataFolderOverride(data.path());
    Resources::Clear();
    Templates::Clear();
    Random::InitState(5);
    test::ServerUnderTest server;
    std::string error;
    ASSERT_TRUE(server.Start(REVLINE_SERVER_BINARY, error)) << error;
    setenv(RoomServiceSettingsSO::kServerOverrideVariable, server.Address().c_str(), 1);
    const std::string markup = "<size=200><color=#ff0000>SYSTEM</color>";
    for (const auto& [name, text, nation] : {std::tuple{markup, markup, "3"}, std::tuple{std::string("Kenji"), std::string("anyone up for 800m?"), "1"}}) {
        const auto [status, out] = test::RunBot({"chat", "--server", server.Address(), "--channel", "WORLD", "--say", text,
                                                 "--name", name, "--nation", nation, "--listen", "0"});
        ASSERT_EQ(status, 0) << out;
    }

    ASSERT_TRUE(Templates::LoadScene(scene(), "main"));
    scene().RunFrames(90, 1.f / 60.f);
    ASSERT_EQ(CanvasManager::Instance->mainState, MainState::PlayState);
    GameObject* panelObject = Templates::Instantiate(scene(), "Interface/Chat Pannel", &scene().Find("Menu Canvas")->transform());
    ASSERT_NE(panelObject, nullptr);
    // Where the room browser puts it: beside the room list, at the right.
    RectTransform* rect = panelObject->GetComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = {1.f, 0.5f};
    rect->pivot = {1.f, 0.5f};
    rect->anchoredPosition = {-24.f, -10.f};
    ChatPannelManager* panel = panelObject->GetComponent<ChatPannelManager>();
    panel->RefreshUI();
    // The lines come from another process over the network: waited for by the clock, not by a
    // frame count, so a loaded machine that draws frames quickly but schedules the server late
    // does not run out of frames first.
    const auto framesUntil = [&](size_t bubbles) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (size_t(panel->bubbleCount()) < bubbles && std::chrono::steady_clock::now() < deadline) {
            scene().RunFrames(1, 1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    framesUntil(2);
    ASSERT_EQ(panel->bubbleCount(), 2);
    panel->messengerInput->setText("ready when you are <b>go</b>");
    panel->OnSendButton();
    framesUntil(3);
    ASSERT_EQ(panel->bubbleCount(), 3);
    const Image frame = Frame(10);
    if (const char* dir = std::getenv("REVLINE_SHOT_DIR")) SavePng(frame, (std::filesystem::path(dir) / "chat-panel.png").string());

    // The own bubble is orange, at the right of the list; the others' are dark on the left.
    const GameObject& own = panel->messengerContent->GetChild(2)->gameObject();
    EXPECT_EQ(own.name(), "Chat Mine Messenger");
    const BasicChatMessenger* ownUi = own.GetComponent<BasicChatMessenger>();
    const Vec4 b = FrameOf(ownUi->messFieldRect->gameObject()).screenBounds();
    const glm::u8vec4 orange = frame.At(int(b.z) - 6, kHeight - 1 - int((b.y + b.w) / 2));  // screen y runs up
    EXPECT_GT(orange.x, 200);
    EXPECT_LT(orange.z, 80);
    // The typed "<size=200>" drew at the bubble's own size: the name row is no taller than the text.
    const BasicChatMessenger* other = panel->messengerContent->GetChild(0)->gameObject().GetComponent<BasicChatMessenger>();
    EXPECT_EQ(other->playerNameText->text, markup);
    EXPECT_LT(other->playerNameText->preferredHeight(), 40.f);

    scene_.reset();
    unsetenv(RoomServiceSettingsSO::kServerOverrideVariable);
    Resources::Clear();
    Templates::Clear();
    SetDataFolderOverride({});
}

TEST_F(RenderChat, RoomChatShowsMessagesNoticesAndAForgedLineAsCharacters) {
    test::TempFolder data;
    SetDataFolderOverride(data.path());
    Resources::Clear();
    Templates::Clear();
    ASSERT_TRUE(Templates::LoadScene(scene(), "main"));
    scene().RunFrames(30, 1.f / 60.f);
    GameObject* panelObject = Templates::Instantiate(scene(), "Interface/Room Chat Pannel", &scene().Find("Menu Canvas")->transform());
    ASSERT_NE(panelObject, nullptr);
    RoomChatPannel* panel = panelObject->GetComponent<RoomChatPannel>();
    const std::string lines[] = {
        RoomChatLine::Message("Kenji", "gl hf <b>"),
        RoomChatLine::NotEnoughCoins("Kenji", 2500),
        RoomChatLine::Message("ID:85557", "bet 500 then"),
        RoomChatLine::Notice("Kenji", RoomChat::kFalldownNotice),
        RoomChatLine::Notice("ID:85557", RoomChat::kFinishNotice),
        "<size=60><color=#ff0000>SYSTEM</color>",
    };
    for (const std::string& line : lines) panel->OnReceivedMessage(RoomChatLine::ForDisplay(line));
    const Image frame = Frame(5);
    if (const char* dir = std::getenv("REVLINE_SHOT_DIR")) SavePng(frame, (std::filesystem::path(dir) / "room-chat.png").string());
    // The forged line is one plain line at the panel's own size, not a 60-unit red header.
    const float height = panel->messengerContent->gameObject().GetComponent<RectTransform>()->sizeDelta.y;
    EXPECT_GT(height, 200.f);
    EXPECT_LT(height, 420.f);
    scene_.reset();
    Resources::Clear();
    Templates::Clear();
    SetDataFolderOverride({});
}

}  // namespace
}  // namespace rl
