// `revline sim save`: makes the first-start save files of a data folder, and prints every
// save file of one as JSON (class, members, values), reporting damaged ones.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "options/CommandLineOptions.h"
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/CommandLine.h"
#include "economy/NrbfCodec.h"
#include "economy/SaveFiles.h"
#include "economy/SaveJournal.h"
#include "economy/SaveLoadSystem.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/PrintableText.h"
#include "platform/core/Scene.h"

namespace rl {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The depth of the saved classes is three; anything deeper is not ours.
constexpr int kMaxDepth = 8;

// Declared ahead because the two functions call each other: a value can be a node, and a node's
// members are values.
Json NodeJson(const nrbf::Graph& graph, int index, int depth);

// Turns one member into JSON. Plain values map directly; a node reference goes one level deeper,
// and this is the one place where the depth grows.
Json ValueJson(const nrbf::Graph& graph, const nrbf::Value& v, int depth) {
    switch (v.kind) {
        case nrbf::Value::Kind::Null: return nullptr;
        case nrbf::Value::Kind::Boolean: return v.number != 0;
        case nrbf::Value::Kind::Int32: return v.number;
        case nrbf::Value::Kind::Node: return NodeJson(graph, v.node, depth + 1);
    }
    // Reached for a kind outside the four cases, which then prints as null.
    return nullptr;
}

// Text and number arrays become plain JSON values; a class node becomes an object with its class
// name and named members.
Json NodeJson(const nrbf::Graph& graph, int index, int depth) {
    // Indices come from the file, so they are range checked. The depth limit also ends a graph
    // that refers back to itself: levels 0 to 8 are printed, and a node at level 9 becomes null.
    if (index < 0 || std::size_t(index) >= graph.nodes.size() || depth > kMaxDepth) return nullptr;
    const nrbf::Node& node = graph.nodes[std::size_t(index)];
    if (node.kind == nrbf::Node::Kind::Text) return node.text;
    if (node.kind == nrbf::Node::Kind::Int32Array) return node.numbers;
    Json members = Json::object();
    // The nodes hold values without names, so the names come from the schema by position. An
    // unknown class gives empty members, and where the counts differ the shorter list decides.
    const nrbf::ClassSchema* schema = nrbf::FindClass(node.className);
    for (std::size_t i = 0; schema && i < node.members.size() && i < schema->members.size(); ++i)
        members[std::string(schema->members[i].name)] = ValueJson(graph, node.members[i], depth);
    return Json{{"class", node.className}, {"members", std::move(members)}};
}

// One save file to print, with what is needed to decode it and to sort it.
struct SaveFileName {
    std::string name;       // as appended to the folder, "/data_3"
    std::string rootClass;  // what its root must be
    long long order;        // profile, bikes by index, rider
};

// The save files of a folder, in the order the game loads them; other files are not saves.
std::vector<SaveFileName> SaveFilesIn(const fs::path& folder, std::vector<std::string>& kept) {
    std::vector<SaveFileName> files;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = "/" + entry.path().filename().string();
        if (name == kPlayerSaveName) {
            files.push_back({name, "PlayerData", -1});
        } else if (name == kRiderSaveName) {
            // Larger than any usual bike index, so the rider sorts last, just as the profile's -1
            // sorts before bike 0.
            files.push_back({name, "RacerSkinInformation", 1LL << 40});
        } else if (name.rfind("/data_", 0) == 0 && IsSaveFileName(name.substr(1))) {
            // The name is checked without its slash before the number is read. "/data_" is 6
            // characters, so "/data_12" gives 12, and comparing numbers puts bike 2 before bike
            // 10, which comparing names would not.
            files.push_back({name, "ChosenBikeInformation", std::stoll(name.substr(6))});
        } else if (name.find(".unreadable-") != std::string::npos) {
            // Files set aside as unreadable are listed by name and not decoded.
            kept.push_back(name);
        }
    }
    // Directory listings have no fixed order; sorting, with the name as tie-break, makes the
    // output repeatable.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    std::sort(kept.begin(), kept.end());
    return files;
}

// Prints one JSON object for the folder. A damaged save is an entry with "error" in place of its
// class and members, and the dump goes on and returns 0; only a path that is not a folder returns
// 1.
int Dump(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::cerr << "revline sim save: " << Printable(folder.string(), 4096) << " is not a folder\n";
        return 1;
    }
    std::vector<std::string> kept;
    Json files = Json::array();
    for (const SaveFileName& f : SaveFilesIn(folder, kept)) {
        Json entry{{"file", f.name}};
        const SaveFileContent content = ReadSaveFile(folder.string() + f.name);
        // Starts with the read error; if the file was readable, ReadGraph reports its own here.
        std::string error = content.error;
        std::optional<nrbf::Graph> graph;
        if (content.readable) graph = nrbf::ReadGraph(content.bytes, f.rootClass, error);
        if (graph) {
            // The root is converted whole, then its two parts are lifted into the entry beside the
            // file name.
            Json root = NodeJson(*graph, graph->root, 0);
            entry["class"] = root["class"];
            entry["members"] = root["members"];
        } else {
            entry["error"] = error;
        }
        files.push_back(std::move(entry));
    }
    Json out{{"dataFolder", folder.string()}, {"files", std::move(files)}};
    // The key is left out when no such files exist.
    if (!kept.empty()) out["keptUnreadable"] = kept;
    // A change cut short after its journal was written: the next start finishes it.
    if (const SaveFileContent journal = ReadSaveFile(folder.string() + std::string(kSaveJournalName)); journal.exists) {
        // Same pattern as for the saves: the read error stands unless decoding gets its turn. Only
        // the names of the files in the journal are printed, not their contents.
        std::string error = journal.error;
        std::optional<std::vector<JournalEntry>> entries;
        if (journal.readable) entries = DecodeSaveJournal(journal.bytes, error);
        Json unfinished = Json::object();
        if (entries) {
            unfinished["files"] = Json::array();
            for (const JournalEntry& e : *entries) unfinished["files"].push_back(e.name);
        } else {
            unfinished["error"] = error;
        }
        out["unfinishedChange"] = std::move(unfinished);
    }
    // Without the replace handler, nlohmann::json throws on text that is not valid UTF-8, which a
    // file name or a damaged save can contain. Here such bytes become the replacement character
    // and the dump still prints.
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    return 0;
}

// The first start of the game: loads what is there, creates every missing file. A save that
// cannot be written is a failure, said in one line (the log has the details of each).
int CreateDefaults(const fs::path& folder) {
    // The names present beforehand; whatever is new after loading was created by this run.
    std::set<std::string> before;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) before.insert(entry.path().filename().string());
    Scene scene;
    // An optional, so the capture can be ended in the middle of the function. While it lives, log
    // lines are collected instead of mixing with the tool's own output.
    std::optional<LogCapture> quiet;
    quiet.emplace();
    // No tick follows: the counters are read right after this line, so adding the component has to
    // do the loading and writing itself.
    SaveLoadSystem& system = scene.CreateGameObject("Save Load System").AddComponent<SaveLoadSystem>();
    const std::vector<LogCapture::Line> lines = quiet->lines();
    // Ended after its lines are copied and before they are written out again; otherwise the
    // capture would take them back in.
    quiet.reset();
    // On failure the collected lines are dropped, so the last save error stands alone as one
    // message.
    if (system.failedSaveCount() > 0) {
        std::cerr << "revline sim save: cannot write the saves in " << Printable(folder.string(), 4096) << ": "
                  << Printable(system.lastSaveError()) << "\n";
        return 1;
    }
    for (const LogCapture::Line& line : lines) Log::Write(line.level, line.text);
    std::set<std::string> created;  // sorted, unlike the folder listing
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Files set aside as unreadable are new in the folder too, but they are listed separately
        // below.
        if (!before.count(name) && name.find(".unreadable-") == std::string::npos) created.insert(entry.path().string());
    }
    for (const std::string& path : created) std::cout << "created " << Printable(path, 4096) << "\n";
    for (const fs::path& kept : system.unreadableSaves())
        std::cout << "unreadable, kept as " << Printable(kept.string(), 4096) << "\n";
    std::cout << "bikes: " << system.chosenBikeInformations().size() << ", coins: " << system.playerData().getMoney()
              << ", medals: " << system.playerData().getMedal() << ", name: " << Printable(system.playerData().PlayerName) << "\n";
    return 0;
}

// With both --new and --dump the saves are created first, so the dump shows the files just
// written.
int SaveToolMain(int argc, char** argv) {
    cxxopts::Options options("revline sim save", "The save files of a data folder");
    options.add_options()
        ("data-dir", "the data folder (default: $REVLINE_DATA_DIR or the XDG data folder)", cxxopts::value<std::string>())
        ("new", "start the game's saves there: read what exists, create every missing file")
        ("dump", "print every save file there as JSON")
        ("h,help", "show this help");
    cxxopts::ParseResult args;
    try {
        args = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        std::cerr << "revline sim save: " << e.what() << "\n";
        return 2;
    }
    if (args.count("help")) {
        std::cout << options.help();
        return 0;
    }
    if (!args.unmatched().empty()) {
        std::cerr << "revline sim save: unexpected argument '" << args.unmatched().front() << "'\n";
        return 2;
    }
    if (!args.count("new") && !args.count("dump")) {
        std::cerr << "revline sim save: say --new, --dump or both (see --help)\n";
        return 2;
    }
    // An empty folder name would read as no override at all, since that is how the override is
    // ended below.
    if (!RefuseEmptyValues(args, {"data-dir"}, "revline sim save")) return 2;
    // Must come before DataFolder() or DataFolderPath() is asked, as both are to answer with the
    // folder given here.
    if (args.count("data-dir")) SetDataFolderOverride(args["data-dir"].as<std::string>());
    // Only --new makes the folder; looking at one must not create it.
    const fs::path folder = args.count("new") ? DataFolder() : DataFolderPath();
    int code = 0;
    if (args.count("new")) code = CreateDefaults(folder);
    // Skipped when creating failed, so the exit code keeps that failure.
    if (code == 0 && args.count("dump")) code = Dump(folder);
    // Reached by both success and failure of the two steps, so the override does not outlive the
    // tool.
    SetDataFolderOverride({});
    return code;
}

// Registers the tool as "save" during static initialization.
const bool registered = RegisterSimTool("save", "create (--new) or print as JSON (--dump) the save files of a data folder",
                                        SaveToolMain);

}  // namespace
}  // namespace rl
