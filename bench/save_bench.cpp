// One profile save as the game makes it on every change (encode, temporary file, flush,
// rename, folder flush), beside the encoding and decoding alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "economy/NrbfCodec.h"
#include "economy/SaveLoadSystem.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Scene.h"

namespace {

namespace fs = std::filesystem;

// A data folder of its own under the system's temporary folder, removed afterwards.
class BenchFolder {
public:
    // The clock's tick count and a random number go into the name, so two runs at the same time
    // get different folders. The folder is made before the override points to it.
    BenchFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("revline-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                 std::to_string(rd()));
        fs::create_directories(path_);
        rl::SetDataFolderOverride(path_);
    }
    // The override goes first, so the data folder no longer points at what is being deleted.
    // Passing an error code keeps remove_all from throwing, which would end the program from
    // inside a destructor.
    ~BenchFolder() {
        rl::SetDataFolderOverride({});
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

private:
    fs::path path_;
};

// A fixed record, so that the encoding and decoding benchmarks work on the same content in every
// run.
rl::nrbf::ProfileRecord Profile() {
    rl::nrbf::ProfileRecord r;
    r.AuthValues = "412.7.96.300";
    r.PlayerName = "ID:48213";
    r.NationIndex = 3;
    r.coinArray = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    r.medalArray = {0, 0, 1, 5, 0};
    r.XeDangChon = 2;
    return r;
}

void BM_SaveProfile(benchmark::State& state) {
    // Declared before the scene and so destroyed after it: the folder and the override are still
    // there while the scene is torn down.
    BenchFolder folder;
    rl::Scene scene;
    rl::SaveLoadSystem& system = scene.CreateGameObject("Save Load System").AddComponent<rl::SaveLoadSystem>();
    for (auto _ : state) system.Save_PlayerData();
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMicrosecond);

void BM_WriteProfileBytes(benchmark::State& state) {
    const rl::nrbf::ProfileRecord record = Profile();
    for (auto _ : state) benchmark::DoNotOptimize(rl::nrbf::WriteProfile(record));
}
BENCHMARK(BM_WriteProfileBytes);

void BM_ReadProfileBytes(benchmark::State& state) {
    // Encoded once outside the loop, which leaves only the decoding in the measured time.
    const std::vector<std::uint8_t> bytes = rl::nrbf::WriteProfile(Profile());
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(rl::nrbf::ReadProfile(bytes, error));
}
BENCHMARK(BM_ReadProfileBytes);

}  // namespace

BENCHMARK_MAIN();
