#pragma once
// The menu scene of MenuFixture with a real revline-server on a free loopback port, the game
// pointed at it through its override variable.
#include <cstdlib>

#include "platform/net/RoomServiceSettingsSO.h"
#include "support/MenuFixture.h"
#include "support/ServerUnderTest.h"

namespace rl::test {

class OnlineMenuFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::string error;
        ASSERT_TRUE(server_.Start(REVLINE_SERVER_BINARY, error)) << error;
        setenv(RoomServiceSettingsSO::kServerOverrideVariable, server_.Address().c_str(), 1);
    }
    void TearDown() override {
        MenuFixture::TearDown();
        unsetenv(RoomServiceSettingsSO::kServerOverrideVariable);
        server_.Stop();
    }

    ServerUnderTest server_;
};

}  // namespace rl::test
