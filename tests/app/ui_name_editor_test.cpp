// The name editor played by the scripted player through the real window-less game: the typed
// name and the chosen flag reach the top bar and the save file, and the save dump of the
// finished process says the same.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

constexpr const char* kEditAna = R"(wait-state PlayState
tap "NAME & NATION"
expect-text "PLAYER PROFILE"
tap-path Menu Canvas/Play State Pannel/Change Name/Panel/Name Input Field
key Backspace
key Backspace
key Backspace
key Backspace
key Backspace
key Backspace
key Backspace
key Backspace
type "Ana"
tap "Germany"
tap "DONE"
expect-text "Do you want to apply this change?"
tap "OK"
expect-text "Ana"
expect-state PlayState
)";

// The profile's name and nation from `revline sim save --dump`.
std::pair<std::string, int> DumpedNameAndNation(const test::TempFolder& data) {
    auto [code, out] = test::RunRevline("sim save --dump --data-dir '" + data.path().string() + "'");
    EXPECT_EQ(code, 0) << out;
    const nlohmann::json dump = nlohmann::json::parse(out, nullptr, false);
    if (dump.is_object())
        for (const auto& file : dump["files"])
            if (file["file"] == "/SystemSetting.Pistora")
                return {file["members"]["PlayerName"].get<std::string>(), file["members"]["NationIndex"].get<int>()};
    return {"<no profile>", -1};
}

TEST(UiNameEditor, ANameAndFlagChosenInTheEditorAreSaved) {
    test::TempFolder data, scripts;
    const std::string script = scripts.Write("ana.txt", kEditAna).string();
    auto [code, out] = test::RunRevline("--headless --data-dir '" + data.path().string() + "' --ui-script '" + script + "'");
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(DumpedNameAndNation(data), (std::pair<std::string, int>{"Ana", 3}));
}

}  // namespace
}  // namespace rl
