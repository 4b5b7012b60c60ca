// The room rules at load: every figure range-checked, a bad file refused with the key it got
// wrong, and a rules path that is not a regular file refused rather than aborting or hanging.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "server/RoomRules.h"
#include "support/TempFolder.h"

namespace rl::server {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A missing or broken file makes parse throw, so the test fails here and not later with a puzzling
// message.
json ReadJsonFile(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// The game's content with its own settings, the rules and the highest stake replaced.
class RulesFolder {
public:
    // Builds a content folder of links to the real resources, with true copies only of the two
    // files the tests change. The shipped content is read and never written.
    RulesFolder() {
        const fs::path real(REVLINE_DEFAULT_CONTENT_DIR);
        fs::create_directories(folder_.path() / "server");
        fs::create_directories(folder_.path() / "resources" / "Matchs");
        // "Matchs" is skipped because load() writes a file into it. Through a link that write
        // would land in the real content.
        for (const auto& entry : fs::directory_iterator(real / "resources"))
            if (entry.path().filename() != "Matchs")
                fs::create_directory_symlink(entry.path(), folder_.path() / "resources" / entry.path().filename());
        rules_ = ReadJsonFile(real / "server" / "room-rules.json");
        match_ = ReadJsonFile(real / "resources" / "Matchs" / "InMatchInformationSO.json");
    }
    // Gives access to the copy in memory. A change reaches the disk only when load() writes it, so
    // it has to be made before that.
    json& rules() { return rules_; }
    json& match() { return match_; }
    fs::path rulesFile() const { return folder_.path() / "server" / "room-rules.json"; }
    // Writes both files and hands the folder to the loader. Each stream is a temporary that closes
    // at the end of its statement, so the contents are complete before Load reads them.
    std::optional<RoomRules> load(std::string& error) const {
        // Leaves alone whatever a case has put in the place of the rules. Writing there would fail
        // on a folder and block on a FIFO that has no reader. symlink_status looks at the entry
        // without opening it.
        if (!fs::exists(fs::symlink_status(rulesFile()))) std::ofstream(rulesFile()) << rules_.dump();
        std::ofstream(folder_.path() / "resources" / "Matchs" / "InMatchInformationSO.json") << match_.dump();
        return RoomRules::Load(folder_.path().string(), error);
    }

private:
    rl::test::TempFolder folder_;
    json rules_, match_;
};

TEST(RoomRulesLoad, TheShippedRulesLoadAndEachBadFigureIsRefusedByName) {
    {
        // The unchanged rules must load first, otherwise each refusal below could have a cause
        // other than the figure that was spoilt.
        RulesFolder shipped;
        std::string error;
        const auto rules = shipped.load(error);
        ASSERT_TRUE(rules) << error;
        EXPECT_EQ(rules->limits.maxConnectionsPerAddress, 512);
        EXPECT_DOUBLE_EQ(rules->race.speedHeadroom, 1.6);
    }
    const struct {
        const char* what;
        // Makes exactly one change, either in the JSON held in memory or on the disk itself for
        // the folder and the FIFO.
        std::function<void(RulesFolder&)> spoil;
        // A part of the expected message. It names the key, so a refusal for another reason does
        // not pass.
        const char* says;
    } cases[] = {
        {"an empty object", [](RulesFolder& f) { f.rules() = json::object(); }, "\"properties\" must be a list"},
        {"no calls", [](RulesFolder& f) { f.rules()["calls"] = json::array(); }, "\"calls\" must be a list"},
        // Every honest finish would be refused and both riders would win.
        {"a negative headroom", [](RulesFolder& f) { f.rules()["raceResult"]["speedHeadroom"] = -1; },
         "\"raceResult.speedHeadroom\" must be a number from 1 to 100, not -1"},
        {"a late allowance below zero", [](RulesFolder& f) { f.rules()["raceResult"]["lateSeconds"] = -0.5; },
         "\"raceResult.lateSeconds\""},
        {"a misspelt key", [](RulesFolder& f) { f.rules()["raceResult"]["speedHedroom"] = 2; },
         "unknown key \"raceResult.speedHedroom\""},
        {"min above max",
         [](RulesFolder& f) {
             // Taken by reference, so the change lands in the rules themselves. The property is
             // looked up by its key, and its place in the list does not matter.
             for (json& k : f.rules()["properties"])
                 if (k["key"] == "DaytimeValue") k["min"] = 3;
         },
         "property \"DaytimeValue\": \"min\" 3 is above \"max\" 2"},
        {"a fractional bound",
         [](RulesFolder& f) { f.rules()["properties"][4]["max"] = 1.5; }, "\"max\" must be a whole number"},
        {"a negative highest stake", [](RulesFolder& f) { f.match()["_maxBet"] = -100; }, "\"_maxBet\""},
        // Would have become 0: no limit at all.
        {"half a connection", [](RulesFolder& f) { f.rules()["clientLimits"]["maxConnectionsPerAddress"] = 0.5; },
         "\"clientLimits.maxConnectionsPerAddress\" must be a whole number"},
        {"a burst below one",
         [](RulesFolder& f) { f.rules()["clientLimits"]["perConnection"]["chat"]["burst"] = 0; },
         "\"clientLimits.perConnection.chat.burst\""},
        {"a grace of a year", [](RulesFolder& f) { f.rules()["kick"]["leaveGraceSeconds"] = 3e7; },
         "\"kick.leaveGraceSeconds\""},
        {"a folder for the rules", [](RulesFolder& f) { fs::create_directory(f.rulesFile()); }, "it is a folder"},
        // A FIFO with no writer used to hang the server for ever.
        {"a FIFO for the rules", [](RulesFolder& f) { ::mkfifo(f.rulesFile().c_str(), 0600); }, "it is a FIFO"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so one case's damage cannot cause the refusal expected in
        // the next.
        RulesFolder folder;
        c.spoil(folder);
        std::string error;
        EXPECT_FALSE(folder.load(error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace rl::server
