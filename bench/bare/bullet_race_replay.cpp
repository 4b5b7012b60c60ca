// A program with nothing but Bullet that makes the Bullet calls of one recorded race (see
// bench/BulletRecording.h): the floor under what a whole `revline sim race` process can cost.
//
//   bench_race_step_bench --record=race.rec
//   bare_bullet_race_replay race.rec
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "../BulletRecording.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bare_bullet_race_replay <recording>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    bulletrec::Recording rec;
    std::string error;
    if (!in || !bulletrec::Read(in, rec, error)) {
        std::cerr << "bare_bullet_race_replay: " << argv[1] << ": " << (in ? error : "cannot be read") << "\n";
        return 2;
    }
    bulletrec::Replay replay(rec);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < replay.steps(); ++i) replay.Step(i);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << replay.steps() << " steps of " << rec.objects.size() << " objects, "
              << 1e6 * seconds / double(replay.steps()) << " us per step\n";
    return 0;
}
