// The room service's address and the per-install identity token.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "platform/core/Log.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomServiceSettingsSO.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// A port is required and must lie in 1 to 65535: both ends of that range parse, while 0 and 65536
// are refused. An IPv6 host needs brackets, which are stripped from the parsed host, since in
// "::1:5000" the port can't be told from the address. After a ws or wss address a lone trailing
// slash is accepted, but a path such as "/rooms" is not.
TEST(ServerAddressText, ParsesHostAndPortAndRefusesTheRest) {
    const struct {
        const char* text;
        std::optional<ServerAddress> expected;
    } cases[] = {
        {"127.0.0.1:27960", ServerAddress{"127.0.0.1", 27960}},
        {"localhost:1", ServerAddress{"localhost", 1}},
        {"[::1]:5000", ServerAddress{"::1", 5000}},
        {"game.example.org:65535", ServerAddress{"game.example.org", 65535}},
        {"127.0.0.1", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {":27960", std::nullopt},
        {"127.0.0.1:0", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:12ab", std::nullopt},
        {"127.0.0.1:-5", std::nullopt},
        {"::1:5000", std::nullopt},
        {"host name:80", std::nullopt},
        {"[::1]5000", std::nullopt},
        {"", std::nullopt},
        {"ws://127.0.0.1:7351", ServerAddress{"127.0.0.1", 7351, ServerScheme::Ws}},
        {"wss://game.example.org:443/", ServerAddress{"game.example.org", 443, ServerScheme::Wss}},
        {"ws://[::1]:7351", ServerAddress{"::1", 7351, ServerScheme::Ws}},
        {"ws://127.0.0.1", std::nullopt},
        {"ws://127.0.0.1:7351/rooms", std::nullopt},
        {"http://127.0.0.1:7351", std::nullopt},
        {"ws://", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseServerAddress(c.text), c.expected) << c.text;
        // The round trip compares parsed values, not text, so the formatter need not reproduce the
        // input's exact spelling, such as the slash after port 443.
        if (c.expected) EXPECT_EQ(ParseServerAddress(FormatServerAddress(*c.expected)), c.expected) << c.text;
    }
}

class ServerOverride : public ::testing::Test {
protected:
    // The environment belongs to the whole process, and gtest runs this even after a failed
    // assertion, so an override can't leak into later tests.
    void TearDown() override { unsetenv(RoomServiceSettingsSO::kServerOverrideVariable); }
};

TEST_F(ServerOverride, TheEnvironmentWinsWhenWellFormed) {
    RoomServiceSettingsSO settings;
    settings.Server = "127.0.0.1:27960";
    setenv(RoomServiceSettingsSO::kServerOverrideVariable, "10.0.0.2:4000", 1);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(settings.ResolvedServer(), (ServerAddress{"10.0.0.2", 4000}));

    LogCapture log;
    setenv(RoomServiceSettingsSO::kServerOverrideVariable, "nonsense", 1);
    EXPECT_EQ(settings.ResolvedServer(), (ServerAddress{"127.0.0.1", 27960}));
    EXPECT_TRUE(log.contains("REVLINE_SERVER"));

    // The variable still holds "nonsense" here, so neither source parses and there is no address
    // left to return.
    settings.Server = "broken";
    EXPECT_EQ(settings.ResolvedServer(), std::nullopt);
}

TEST(RoomServiceSettingsAsset, TheGamesAssetLoadsWithItsServerAndTemplates) {
    const auto settings = RoomServiceSettingsSO::GetLocalFile();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(ParseServerAddress(settings->Server));
    EXPECT_FALSE(settings->AppIdRealtime.empty());
    EXPECT_FALSE(settings->AppIdChat.empty());
    EXPECT_FALSE(settings->AppVersion.empty());
    // Pins the asset's exact count: adding or removing a template there means changing this number
    // too.
    EXPECT_EQ(settings->NetworkTemplates.size(), 3u);
}

TEST(IdentityTokenFile, MadeOnceKeptAfterwardsAndReplacedWhenDamaged) {
    test::TempFolder folder;
    std::string error;
    const auto first = IdentityToken::LoadOrCreate(folder.path() / "data", error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(IdentityToken::IsWellFormed(*first));
    // A second call that generated afresh would give a different token, so equality shows that the
    // first one was kept on disk.
    EXPECT_EQ(IdentityToken::LoadOrCreate(folder.path() / "data", error), first);

    const auto file = folder.path() / "data" / IdentityToken::kFileName;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Octal 077 covers the group and other bits: mode 0600 gives 0 and passes, 0644 gives 044 and
    // fails.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the token is readable by other users";
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".saving"));

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next load reads it.
    std::ofstream(file) << "not a token";
    const auto replaced = IdentityToken::LoadOrCreate(folder.path() / "data", error);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, first);
    EXPECT_TRUE(IdentityToken::IsWellFormed(*replaced));
}

TEST(IdentityTokenFile, AnUnwritableFolderIsReportedNotHidden) {
    test::TempFolder folder;
    // A regular file can't have children, so this fails even for root, whom permission bits would
    // not stop.
    const auto blocker = folder.Write("file", "x");  // a file where the folder should be
    std::string error;
    EXPECT_FALSE(IdentityToken::LoadOrCreate(blocker / "data", error));
    EXPECT_FALSE(error.empty());
}

TEST(IdentityTokenFile, TokensAreWellFormedAndDiffer) {
    const std::string a = IdentityToken::Generate(), b = IdentityToken::Generate();
    EXPECT_TRUE(IdentityToken::IsWellFormed(a));
    EXPECT_NE(a, b);
    for (const std::string& bad : {std::string(), std::string("ABCDEF"), std::string("zz"), std::string(64, 'G')})
        EXPECT_FALSE(IdentityToken::IsWellFormed(bad));
}

}  // namespace
}  // namespace rl
