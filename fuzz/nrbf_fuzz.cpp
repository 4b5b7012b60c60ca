// libFuzzer target for the save-file reader: any bytes must be refused or read, never crash,
// and whatever reads must write back to bytes that read as the same record.
// Built with -DNRBF_WRITE_SEEDS (and without -fsanitize=fuzzer) it is instead a small program
// that writes the three valid file kinds into a folder, the seed corpus.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "economy/NrbfCodec.h"

namespace {

using rl::nrbf::BikeRecord;
using rl::nrbf::ProfileRecord;
using rl::nrbf::RiderRecord;

bool Same(const ProfileRecord& a, const ProfileRecord& b) {
    return a.AuthValues == b.AuthValues && a.PlayerName == b.PlayerName && a.nameIsAuthText == b.nameIsAuthText &&
           a.NationIndex == b.NationIndex && a.coinArray == b.coinArray && a.medalArray == b.medalArray &&
           a.XeDangChon == b.XeDangChon;
}
bool Same(const BikeRecord& a, const BikeRecord& b) {
    return a.isPurchased == b.isPurchased && a.skinIndex == b.skinIndex && a.pointerIndexLists == b.pointerIndexLists &&
           a.forceStep == b.forceStep && a.maxspeedStep == b.maxspeedStep &&
           a.overflowDurationStep == b.overflowDurationStep && a.cluthSentivityStep == b.cluthSentivityStep &&
           a.notUsedAP == b.notUsedAP;
}
bool Same(const RiderRecord& a, const RiderRecord& b) {
    return a.HelmetIndex == b.HelmetIndex && a.HandIndex == b.HandIndex && a.ShirtIndex == b.ShirtIndex &&
           a.PantIndex == b.PantIndex && a.ShoesIndex == b.ShoesIndex;
}

template <class Record, class Read, class Write>
void RoundTrip(std::span<const std::uint8_t> bytes, Read read, Write write) {
    std::string error;
    auto record = read(bytes, error);
    if (!record) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return;
    }
    const std::vector<std::uint8_t> again = write(*record);
    auto back = read(again, error);
    if (!back || !Same(*record, *back)) __builtin_trap();
}

}  // namespace

#ifndef NRBF_WRITE_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    RoundTrip<ProfileRecord>(bytes, rl::nrbf::ReadProfile, rl::nrbf::WriteProfile);
    RoundTrip<BikeRecord>(bytes, rl::nrbf::ReadBike, rl::nrbf::WriteBike);
    RoundTrip<RiderRecord>(bytes, rl::nrbf::ReadRider, rl::nrbf::WriteRider);
    std::string error;
    if (auto graph = rl::nrbf::ReadGraph(bytes, "", error)) {
        // A graph that reads writes back to a graph that reads.
        if (!rl::nrbf::ReadGraph(rl::nrbf::WriteGraph(*graph), "", error)) __builtin_trap();
    }
    return 0;
}

#else

namespace {

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    ProfileRecord fresh;  // a brand-new profile: one empty text behind both names
    fresh.AuthValues = "";
    fresh.PlayerName = "";
    fresh.nameIsAuthText = true;
    fresh.coinArray = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    fresh.medalArray = {0, 0, 0, 5, 0};
    ProfileRecord profile = fresh;
    profile.AuthValues = "412.7.96.300";
    profile.PlayerName = "ID:48213";
    profile.nameIsAuthText = false;
    profile.NationIndex = 3;
    profile.XeDangChon = 1;
    BikeRecord bike;
    bike.isPurchased = true;
    bike.skinIndex = 2;
    bike.pointerIndexLists = {3, 0, 7, 0, 1};
    bike.forceStep = 6;
    bike.maxspeedStep = 3;
    bike.overflowDurationStep = 4;
    bike.cluthSentivityStep = 5;
    bike.notUsedAP = 14;
    const RiderRecord rider{1, 2, 0, 3, 1};
    const bool ok = WriteFile(folder + "/profile-new", rl::nrbf::WriteProfile(fresh)) &&
                    WriteFile(folder + "/profile", rl::nrbf::WriteProfile(profile)) &&
                    WriteFile(folder + "/bike", rl::nrbf::WriteBike(bike)) &&
                    WriteFile(folder + "/rider", rl::nrbf::WriteRider(rider));
    if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}

#endif
