// The persistence component on a real (temporary) data folder: first start, restart, a
// growing catalogue, every change operation, a save cut short by a crash, damaged files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "economy/NrbfCodec.h"
#include "economy/SaveFiles.h"
#include "economy/SaveJournal.h"
#include "economy/SaveValueRanges.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Gives each test a folder of its own and a small catalogue made in code, then plays game launches
// against them. Start() builds a scene whose save component loads or creates its files as it is
// added; calling it again is a restart that knows just what lies on disk. The file helpers decode
// those bytes with the codec itself, so a check can tell what was saved from what the component
// holds in memory. The data folder and the catalogue are process-wide, so they are set before a
// launch and put back afterwards.
class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataFolderOverride(folder.path());
        UseCatalogue(6);
    }
    // The scene goes first, while the override still names the temporary folder. The override and
    // the cached catalogue outlive a test unless cleared here, and the next one would inherit
    // them.
    void TearDown() override {
        scene.reset();
        SetDataFolderOverride({});
        Resources::Clear();
    }

    // A catalogue made in code; only its length matters to the saves.
    static void UseCatalogue(int bikes) {
        auto library = std::make_shared<XeLibrarySO>();
        for (int i = 0; i < bikes; ++i) library->xeInforationSOs.push_back(std::make_shared<XeInformationSO>());
        Resources::Put(XeLibrarySO::kPath, library);
    }

    // The game starting: a fresh scene whose save component wakes up.
    SaveLoadSystem& Start() {
        // The old scene is destroyed before the new one is built; assigning alone would build the
        // new one while the old still lived. References returned by an earlier Start() dangle from
        // here on, so tests must take the new one or go through Instance.
        scene.reset();
        scene = std::make_unique<Scene>();
        return scene->CreateGameObject("Save Load System").AddComponent<SaveLoadSystem>();
    }

    // Save names begin with a slash, so the path is joined as text. The path operator / would
    // treat such a name as absolute and drop the folder.
    fs::path File(const std::string& name) const { return folder.path().string() + name; }
    static std::string Bike(int i) { return BikeSaveName(i); }
    Bytes Read(const std::string& name) const {
        // A file that cannot be opened gives an empty result, the same as an empty file; a test
        // that cares about the difference must ask fs::exists.
        std::ifstream in(File(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& name, const Bytes& bytes) const {
        // Opening without append truncates, so the file ends up holding just these bytes. The
        // stream is a temporary and closes at the end of the statement, which makes them visible
        // to a following Start() or Read().
        std::ofstream(File(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           std::streamsize(bytes.size()));
    }
    nrbf::ProfileRecord ProfileFile() const {
        std::string error;
        auto r = nrbf::ReadProfile(Read(std::string(kPlayerSaveName)), error);
        // ASSERT cannot be used in a function that returns a value. A failed decode is therefore
        // recorded as a failure and a default record handed back, so the caller carries on with
        // its own checks.
        EXPECT_TRUE(r) << error;
        return r.value_or(nrbf::ProfileRecord{});
    }
    nrbf::BikeRecord BikeFile(int i) const {
        std::string error;
        auto r = nrbf::ReadBike(Read(Bike(i)), error);
        EXPECT_TRUE(r) << Bike(i) << ": " << error;
        return r.value_or(nrbf::BikeRecord{});
    }
    nrbf::RiderRecord RiderFile() const {
        std::string error;
        auto r = nrbf::ReadRider(Read(std::string(kRiderSaveName)), error);
        EXPECT_TRUE(r) << error;
        return r.value_or(nrbf::RiderRecord{});
    }
    // Every file in the folder, by name.
    std::map<std::string, Bytes> Snapshot() const {
        // Keys get the leading slash back, so they compare directly with the save names, and the
        // map keeps them sorted. Comparing two snapshots shows added, removed and changed files
        // alike.
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            files["/" + entry.path().filename().string()] = Read("/" + entry.path().filename().string());
        return files;
    }

    test::TempFolder folder;
    std::unique_ptr<Scene> scene;
};

std::string Text(const nrbf::RiderRecord& r) {
    // One string in the order helmet, hand, shirt, pant, shoes lets a single comparison cover the
    // record and print all five numbers on failure.
    return std::to_string(r.HelmetIndex) + " " + std::to_string(r.HandIndex) + " " + std::to_string(r.ShirtIndex) +
           " " + std::to_string(r.PantIndex) + " " + std::to_string(r.ShoesIndex);
}

// The file of a new bike, as a record.
nrbf::BikeRecord ToRecordOfNewBike() {
    nrbf::BikeRecord r;
    r.pointerIndexLists = {0, 0, 0, 0, 0};
    // A step is stored as the level times that ability's factor, so level 1 is one factor and
    // level 2 is twice the factor. A bare 1 here would not stand for level 1.
    r.forceStep = AbilityVarible::kForceFactor;
    r.maxspeedStep = AbilityVarible::kMaxspeedFactor;
    r.overflowDurationStep = AbilityVarible::kOverflowDurationFactor;
    r.cluthSentivityStep = AbilityVarible::kCluthSentivityFactor;
    return r;
}

// Stored levels 1/1/1/1 and the empty slots of a new bike.
void ExpectNewBike(const nrbf::BikeRecord& b) {
    EXPECT_FALSE(b.isPurchased);
    EXPECT_EQ(b.skinIndex, 0);
    EXPECT_EQ(b.pointerIndexLists, (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(b.forceStep, AbilityVarible::kForceFactor);
    EXPECT_EQ(b.maxspeedStep, AbilityVarible::kMaxspeedFactor);
    EXPECT_EQ(b.overflowDurationStep, AbilityVarible::kOverflowDurationFactor);
    EXPECT_EQ(b.cluthSentivityStep, AbilityVarible::kCluthSentivityFactor);
    EXPECT_EQ(b.notUsedAP, 0);
}

TEST_F(SaveLoadTest, FirstStartOnAnEmptyFolderCreatesEveryFile) {
    SaveLoadSystem& system = Start();
    EXPECT_EQ(SaveLoadSystem::Instance, &system);

    std::vector<std::string> expected{std::string(kPlayerSaveName), std::string(kRiderSaveName)};
    for (int i = 0; i < 6; ++i) expected.push_back(Bike(i));
    std::vector<std::string> found;
    for (const auto& [name, bytes] : Snapshot()) found.push_back(name);
    // Only this list needs sorting: the found names come out of a map and are in order already.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);  // nothing else: no temporary file is left behind

    const nrbf::ProfileRecord profile = ProfileFile();
    // Both texts are optional in the record and are dereferenced below, so the test has to stop
    // here if either is absent.
    ASSERT_TRUE(profile.AuthValues && profile.PlayerName);
    EXPECT_TRUE(std::regex_match(*profile.AuthValues, std::regex(R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})")))
        << *profile.AuthValues;
    EXPECT_TRUE(std::regex_match(*profile.PlayerName, std::regex(R"(ID:\d{5})"))) << *profile.PlayerName;
    EXPECT_FALSE(profile.nameIsAuthText);
    // Money is kept as twelve decimal digits, the highest first. The 1 at index 7 has four digits
    // after it, which makes 10000; in the five medal digits the 5 at index 3 makes 50.
    EXPECT_EQ(profile.coinArray, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(profile.medalArray, (std::vector<std::int32_t>{0, 0, 0, 5, 0}));
    EXPECT_EQ(profile.NationIndex, 0);
    EXPECT_EQ(profile.XeDangChon, 0);
    EXPECT_EQ(system.playerData().getMoney(), 10000);
    EXPECT_EQ(system.playerData().getMedal(), 50);
    EXPECT_EQ(system.playerData().AuthValues, *profile.AuthValues);

    ASSERT_EQ(system.chosenBikeInformations().size(), 6u);
    for (int i = 0; i < 6; ++i) ExpectNewBike(BikeFile(i));
    EXPECT_EQ(Text(RiderFile()), "0 0 0 0 0");
    EXPECT_TRUE(system.unreadableSaves().empty());
}

TEST_F(SaveLoadTest, RestartReadsWhatWasSaved) {
    {
        // The block ends the use of this reference before the second Start() destroys the
        // component behind it. No save is called at the end: each of these operations has written
        // its file by the time it returns.
        SaveLoadSystem& system = Start();
        system.SetNameAndNation("  Lan Anh  ", 4);
        system.AddMoney(-2500);
        system.AddMedal(7);
        system.SetXeDangChon(3);
        system.SetPruchasedBike(3);
        system.SetSkinIndex(3, 2);
        system.SetEquipmentItem(3, 1, 8);
        system.Add_NotUsedAP(3);
        system.Add_NotUsedAP(3);
        system.AddAbilityLevel(3, AbilityType::OverflowDuration);
        system.SetRacerSkinInformation(std::make_shared<RacerSkinInformation>(RacerSkinInformation{1, 2, 3, 4, 5}));
    }
    const Bytes profileBefore = Read(std::string(kPlayerSaveName));
    const std::string auth = ProfileFile().AuthValues.value_or("");

    SaveLoadSystem& system = Start();
    EXPECT_EQ(Read(std::string(kPlayerSaveName)), profileBefore);  // rewritten, unchanged in content
    const PlayerData& p = system.playerData();
    EXPECT_EQ(p.AuthValues, auth);
    // The outer spaces must survive, so the name is neither trimmed when set nor when loaded.
    EXPECT_EQ(p.PlayerName, "  Lan Anh  ");
    EXPECT_EQ(p.NationIndex, 4);
    EXPECT_EQ(p.getMoney(), 7500);
    EXPECT_EQ(p.getMedal(), 57);
    EXPECT_EQ(p.XeDangChon, 3);
    ChosenBikeInformation* bike = system.getCurrentChosenBikeInf();
    // The addresses are compared, not the contents: the current bike is the element of the list
    // itself, so a change made through this pointer is what a later save of bike 3 writes.
    ASSERT_EQ(bike, &system.chosenBikeInformations()[3]);
    EXPECT_TRUE(bike->isPurchased());
    EXPECT_EQ(bike->skinIndex(), 2);
    EXPECT_EQ(bike->getXeEquipmentItem()->pointerIndexList(), (std::vector<std::int32_t>{0, 8, 0, 0, 0}));
    EXPECT_EQ(bike->getAbilityVarible()->overflowDurationLevel(), 2);
    EXPECT_EQ(bike->Get_NotUsed_AP(), 1);
    // Two points were added and one was spent on the overflow duration. The levels are then 1, 1,
    // 2 and 1, and with the one unspent point the total is 6.
    EXPECT_EQ(bike->getTotalAP(), 6);
    EXPECT_EQ(*system.racerSkinInformation(), (RacerSkinInformation{1, 2, 3, 4, 5}));
    EXPECT_FALSE(system.chosenBikeInformations()[2].isPurchased());
}

TEST_F(SaveLoadTest, ReadsTheNewProfileFormAndOlderSavesWithATail) {
    nrbf::ProfileRecord fresh;  // what the very first save of a profile writes
    fresh.AuthValues = "";
    fresh.PlayerName = "";
    // The flag says that the name and the auth text are one and the same text in the file. Loading
    // must accept this form; after validation the two differ, and the saved file has the flag
    // cleared.
    fresh.nameIsAuthText = true;
    fresh.coinArray = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    fresh.medalArray = {0, 0, 0, 5, 0};
    Write(std::string(kPlayerSaveName), nrbf::WriteProfile(fresh));
    // The reader has to stop where the record ends. The four bytes added behind it must neither
    // fail the load nor disturb the values 2 0 1 0 3.
    Bytes rider = nrbf::WriteRider({2, 0, 1, 0, 3});
    for (std::uint8_t junk : {0x0C, 0x05, 0xFF, 0x00}) rider.push_back(junk);  // left by a longer save
    Write(std::string(kRiderSaveName), rider);

    SaveLoadSystem& system = Start();
    EXPECT_TRUE(system.unreadableSaves().empty());
    EXPECT_FALSE(system.playerData().AuthValues.empty());  // validated, then saved in the normal form
    EXPECT_NE(system.playerData().AuthValues, system.playerData().PlayerName);
    EXPECT_FALSE(ProfileFile().nameIsAuthText);
    EXPECT_EQ(system.playerData().getMoney(), 10000);
    EXPECT_EQ(*system.racerSkinInformation(), (RacerSkinInformation{2, 0, 1, 0, 3}));
    EXPECT_EQ(Read(std::string(kRiderSaveName)), rider);  // read, not rewritten
}

TEST_F(SaveLoadTest, ACatalogueThatGrowsGetsNewFilesAndKeepsTheOldOnes) {
    // Bike 4 is bought so that one file differs from a new bike's. If the grown catalogue rewrote
    // existing files with defaults, the byte comparison would catch it there.
    Start().SetPruchasedBike(4);
    std::map<int, Bytes> before;
    for (int i = 0; i < 6; ++i) before[i] = Read(Bike(i));

    UseCatalogue(8);
    SaveLoadSystem& grown = Start();
    ASSERT_EQ(grown.chosenBikeInformations().size(), 8u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Read(Bike(i)), before[i]) << i;
    ExpectNewBike(BikeFile(6));
    ExpectNewBike(BikeFile(7));
    EXPECT_TRUE(grown.chosenBikeInformations()[4].isPurchased());

    // Files of bikes gone from the catalogue stay on disk, unread.
    UseCatalogue(4);
    EXPECT_EQ(Start().chosenBikeInformations().size(), 4u);
    for (int i = 4; i < 8; ++i) EXPECT_TRUE(fs::exists(File(Bike(i)))) << i;
}

TEST_F(SaveLoadTest, EachChangeWritesItsOwnFile) {
    SaveLoadSystem& system = Start();
    const std::string player(kPlayerSaveName), rider(kRiderSaveName);
    struct Case {
        const char* what;
        std::string file;
        std::function<void()> change;
        std::function<bool()> fileHolds;
    };
    // The cases share one component and run in order, each building on the last, so moving one can
    // break those after it. Bike 1 goes to 2 unspent points, spends one on speed and one on force
    // and has 0; recovering speed returns one and the refund of force the other, giving 2 again.
    // Money of 10000 less 10001 stops at zero, and 50 medals plus 99999 stop at 99999, the most
    // five digits hold. Each case must really alter its file, since an unchanged one counts as a
    // failure below.
    const std::vector<Case> cases{
        {"SetNameAndNation", player, [&] { system.SetNameAndNation("Minh", 9); },
         [&] { return ProfileFile().PlayerName == "Minh" && ProfileFile().NationIndex == 9; }},
        {"SetXeDangChon", player, [&] { system.SetXeDangChon(5); }, [&] { return ProfileFile().XeDangChon == 5; }},
        {"AddMoney", player, [&] { system.AddMoney(-10001); },
         [&] { return ProfileFile().coinArray == std::vector<std::int32_t>(12, 0); }},
        {"AddMedal", player, [&] { system.AddMedal(99999); },
         [&] { return ProfileFile().medalArray == std::vector<std::int32_t>(5, 9); }},
        {"Save_PlayerData", player,
         [&] {
             system.playerData().XeDangChon = 1;  // the garage's use-bike button
             system.Save_PlayerData();
         },
         [&] { return ProfileFile().XeDangChon == 1; }},
        {"SetEquipmentItem", Bike(1), [&] { system.SetEquipmentItem(1, 2, 9); },
         [&] { return BikeFile(1).pointerIndexLists == std::vector<std::int32_t>{0, 0, 9, 0, 0}; }},
        {"Add_NotUsedAP", Bike(1), [&] { system.Add_NotUsedAP(1); },
         [&] { return BikeFile(1).notUsedAP == ChosenBikeInformation::kNotUsedAPFactor; }},
        {"Add_NotUsedAP again", Bike(1), [&] { system.Add_NotUsedAP(1); },
         [&] { return BikeFile(1).notUsedAP == 2 * ChosenBikeInformation::kNotUsedAPFactor; }},
        {"AddAbilityLevel", Bike(1), [&] { system.AddAbilityLevel(1, AbilityType::MaxSpeed); },
         [&] { return BikeFile(1).maxspeedStep == 2 * AbilityVarible::kMaxspeedFactor; }},
        {"AddAbilityLevel force", Bike(1), [&] { system.AddAbilityLevel(1, AbilityType::EngineForce); },
         [&] { return BikeFile(1).forceStep == 2 * AbilityVarible::kForceFactor && BikeFile(1).notUsedAP == 0; }},
        {"RecoverAbilityLevel", Bike(1), [&] { system.RecoverAbilityLevel(1, AbilityType::MaxSpeed); },
         [&] { return BikeFile(1).maxspeedStep == AbilityVarible::kMaxspeedFactor; }},
        {"RefurnAP", Bike(1), [&] { system.RefurnAP(1); },
         [&] {
             const auto b = BikeFile(1);
             return b.forceStep == AbilityVarible::kForceFactor && b.notUsedAP == 2 * ChosenBikeInformation::kNotUsedAPFactor;
         }},
        {"SetPruchasedBike", Bike(4), [&] { system.SetPruchasedBike(4); }, [&] { return BikeFile(4).isPurchased; }},
        {"SetSkinIndex", Bike(4), [&] { system.SetSkinIndex(4, 2); }, [&] { return BikeFile(4).skinIndex == 2; }},
        {"Save_ChosenBikeInformation", Bike(5),
         [&] {
             system.chosenBikeInformations()[5].setSkinIndex(3);  // the skin shop
             system.Save_ChosenBikeInformation(5);
         },
         [&] { return BikeFile(5).skinIndex == 3; }},
        {"SetRacerSkinInformation", rider,
         [&] { system.SetRacerSkinInformation(std::make_shared<RacerSkinInformation>(RacerSkinInformation{0, 1, 0, 2, 0})); },
         [&] { return Text(RiderFile()) == "0 1 0 2 0"; }},
        {"Save_RacerSkinInformation", rider,
         [&] {
             system.racerSkinInformation()->ShoesIndex = 4;  // the customisation screen's own record
             system.Save_RacerSkinInformation();
         },
         [&] { return Text(RiderFile()) == "0 1 0 2 4"; }},
    };
    for (const Case& c : cases) {
        const auto before = Snapshot();
        c.change();
        const auto after = Snapshot();
        // An equal count means the save left no temporary file and dropped none. It is fatal
        // because the loop looks each name up in the earlier snapshot, and at() throws for a name
        // it lacks.
        ASSERT_EQ(after.size(), before.size()) << c.what;
        // The check runs both ways: the case's own file must have changed, and every other file
        // must have kept its bytes.
        for (const auto& [name, bytes] : after)
            EXPECT_EQ(bytes != before.at(name), name == c.file) << c.what << " and " << name;
        EXPECT_TRUE(c.fileHolds()) << c.what;
    }
}

TEST_F(SaveLoadTest, HeaderListenersHearNameAndCurrencyChanges) {
    SaveLoadSystem& system = Start();
    int heard = 0;
    system.Event_OnHeaderValuesChanged.AddListener([&] { ++heard; });
    system.AddMoney(5);
    system.AddMedal(1);
    system.SetNameAndNation("Bao", 1);
    system.SetXeDangChon(2);
    // Money, medals and the name with its nation give one call each. Choosing a bike saves the
    // profile too but changes nothing the header listens for, so four operations make three calls.
    EXPECT_EQ(heard, 3);
}

TEST_F(SaveLoadTest, BikeOperationsOutsideTheListWriteNothing) {
    SaveLoadSystem& system = Start();
    const auto before = Snapshot();
    LogCapture log;
    // Six bikes have the indices 0 to 5, so 6 is the first one past the end. Each of the four
    // refused calls logs one error, and neither the files nor the list may change.
    system.SetPruchasedBike(6);
    system.SetSkinIndex(-1, 2);
    system.Save_ChosenBikeInformation(99);
    // Loading bike 8 into a list of six would leave 6 and 7 without an entry, so it is refused and
    // the list keeps its length.
    system.Reload_ChosenBikeInformation(8);  // bikes load in index order
    EXPECT_EQ(log.errorCount(), 4);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(system.chosenBikeInformations().size(), 6u);

    system.SetXeDangChon(40);
    // A chosen index beyond the list gives no current bike and an empty engine option, so callers
    // have to check both before use.
    EXPECT_EQ(system.getCurrentChosenBikeInf(), nullptr);
    EXPECT_FALSE(system.getCurrentAdjustEngineOption());
}

TEST_F(SaveLoadTest, ACrashBeforeTheReplaceLeavesTheOldFile) {
    SaveLoadSystem& system = Start();
    const Bytes old = Read(std::string(kPlayerSaveName));
    // The save now stops between writing the temporary file and renaming it over the real one,
    // which is the state a crash at that moment leaves on disk.
    system.SetReplaceStop(ReplaceStop::AfterTemporaryFile);
    {
        LogCapture log;
        system.AddMoney(500);
        EXPECT_TRUE(log.contains("stopped before replacing"));
    }
    EXPECT_EQ(Read(std::string(kPlayerSaveName)), old);
    const fs::path temporary = TemporaryPathFor(File(std::string(kPlayerSaveName)));
    ASSERT_TRUE(fs::exists(temporary));  // complete, but never renamed
    std::string error;
    // Decoding the leftover shows that the new content was written whole before the replace. The 5
    // at index 9 has two digits after it: 10000 and 500 make 10500.
    auto unsaved = nrbf::ReadProfile(Read("/" + temporary.filename().string()), error);
    ASSERT_TRUE(unsaved) << error;
    EXPECT_EQ(unsaved->coinArray, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0}));

    // The next start finds the old file and clears the leftover away, saying so.
    LogCapture log;
    // The capture above has to exist before this launch, because the leftover is removed and
    // reported while the component wakes. The 500 coins are lost, but the profile is the intact
    // earlier one.
    SaveLoadSystem& again = Start();
    EXPECT_EQ(again.playerData().getMoney(), 10000);
    EXPECT_TRUE(again.unreadableSaves().empty());
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(log.contains("removed " + temporary.string()));
}

// Leftovers of the game's own save names go at start; other files of the folder stay.
TEST_F(SaveLoadTest, StaleTemporaryFilesOfSavesAreRemovedAtStart) {
    // The flag tells whether the file must go. A bike's leftover needs at least one digit and
    // nothing else after data_, and the name must end in the temporary suffix. Number 12 goes as
    // well although the catalogue has six bikes, so the match does not depend on its length.
    const std::vector<std::pair<std::string, bool>> files{
        {"/SystemSetting.Pistora.saving", true}, {"/data_3.saving", true}, {"/data_12.saving", true},
        {"/noitamrofniniksrecar.nonFile.saving", true}, {"/data_.saving", false}, {"/data_x.saving", false},
        {"/notes.saving", false}, {"/data_3.saving.txt", false}};
    for (const auto& [name, removed] : files) Write(name, {1, 2, 3});
    LogCapture log;
    Start();
    for (const auto& [name, removed] : files) {
        EXPECT_EQ(fs::exists(File(name)), !removed) << name;
        // The comma closes the name in the searched text. Without it, a message about
        // data_3.saving.txt would also count as one about data_3.saving.
        EXPECT_EQ(log.contains("removed " + File(name).string() + ","), removed) << name;
    }
}

// A save rewrites its file only when the bytes change: an unchanged one leaves the very file
// (same inode, same time) alone; a changed one replaces it.
TEST_F(SaveLoadTest, OnlyChangedBytesAreWritten) {
    SaveLoadSystem& system = Start();
    const fs::path profile = File(std::string(kPlayerSaveName));
    // The inode shows whether the file was replaced by another, and the time whether it was
    // written in place; an untouched file keeps both.
    const auto stamp = [](const fs::path& f) {
        struct stat info {};
        EXPECT_EQ(::stat(f.c_str(), &info), 0);
        return std::tuple(info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    // An old time, so that a rewrite shows even within the file system's time resolution.
    fs::last_write_time(profile, fs::last_write_time(profile) - std::chrono::hours(24));
    const auto before = stamp(profile);
    system.Save_PlayerData();
    system.SetXeDangChon(0);  // already 0
    system.AddMoney(0);
    EXPECT_EQ(stamp(profile), before);
    Start();  // every start saves the profile: unchanged, it stays
    EXPECT_EQ(stamp(profile), before);

    // The Start() above destroyed the component that system refers to, so the live one is fetched
    // through Instance.
    SaveLoadSystem& again = *SaveLoadSystem::Instance;
    again.AddMoney(1);
    const auto after = stamp(profile);
    // Until the rename the old file and its temporary successor exist side by side, so they cannot
    // share an inode number.
    EXPECT_NE(std::get<0>(after), std::get<0>(before));  // a new file renamed over the old
    EXPECT_EQ(ProfileFile().coinArray, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_FALSE(fs::exists(TemporaryPathFor(profile)));
}

// Saves that cannot be written are counted and announced, never passed off as done.
TEST_F(SaveLoadTest, SavesThatCannotBeWrittenAreReported) {
    // A plain file stands where the data folder should be. Nothing can be created beneath it, so
    // every save fails whatever rights the test runs with.
    const fs::path notAFolder = folder.path() / "a file";
    std::ofstream(notAFolder) << "x";
    SetDataFolderOverride(notAFolder);
    LogCapture log;
    SaveLoadSystem& system = Start();
    EXPECT_EQ(system.failedSaveCount(), 9);  // the new profile, it again validated, six bikes, the rider
    EXPECT_NE(system.lastSaveError().find("cannot create"), std::string::npos) << system.lastSaveError();
    EXPECT_TRUE(log.contains("9 save files could not be written"));
    int heard = 0;
    // Added after the launch, so the nine failures of the start are not heard and the one change
    // below gives exactly one call.
    system.Event_OnSaveFailed.AddListener([&] { ++heard; });
    system.AddMoney(100);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(system.failedSaveCount(), 10);
    system.ClearSaveFailures();
    EXPECT_EQ(system.failedSaveCount(), 0);
    EXPECT_TRUE(system.lastSaveError().empty());

    // There is no restart here: the running component must find the folder anew for each save, or
    // this change would fail like the one before it.
    SetDataFolderOverride(folder.path());  // writable again: nothing fails
    system.AddMoney(100);
    EXPECT_EQ(system.failedSaveCount(), 0);
    EXPECT_EQ(heard, 1);
}

TEST_F(SaveLoadTest, AnUnreadableFileIsKeptReportedAndReplaced) {
    const Bytes rider = nrbf::WriteRider({1, 1, 1, 1, 1});
    // Both entries are well formed, but the second aims a rider record at a bike's file. If the
    // shortened journal were applied in part, the rider would read 1 1 1 1 1 or bike 2 would fail
    // to decode, and the default checks below would notice.
    const Bytes journal = EncodeSaveJournal(std::vector<JournalEntry>{{std::string(kRiderSaveName), rider}, {Bike(2), rider}});
    struct Case {
        const char* what;
        std::string file;
        Bytes bytes;
    };
    const std::vector<Case> cases{
        {"a profile of another format", std::string(kPlayerSaveName), {'{', '}', '\n'}},
        {"an empty profile", std::string(kPlayerSaveName), {}},
        {"a cut-off bike", Bike(2), Bytes(rider.begin(), rider.begin() + 40)},
        {"a bike holding the rider's record", Bike(0), rider},
        {"a rider file of noise", std::string(kRiderSaveName), {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF}},
        // The journal of a change that spans files is never taken in part, nor sent elsewhere.
        {"a journal of noise", std::string(kSaveJournalName), {'R', 'L', 'J', '1', 0, 0, 0}},
        {"a journal cut short", std::string(kSaveJournalName), Bytes(journal.begin(), journal.end() - 3)},
        {"a journal naming a file elsewhere", std::string(kSaveJournalName),
         EncodeSaveJournal(std::vector<JournalEntry>{{"/../escape", rider}})},
    };
    for (const Case& c : cases) {
        // The folder is emptied for each case, so the single unreadable save expected below can
        // only come from the file written here.
        for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
        Write(c.file, c.bytes);
        LogCapture log;
        SaveLoadSystem& system = Start();

        ASSERT_EQ(system.unreadableSaves().size(), 1u) << c.what;
        const fs::path kept = system.unreadableSaves()[0];
        EXPECT_EQ(kept.parent_path(), folder.path()) << c.what;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix:
        // the kept copy has the original name followed by the unreadable mark.
        EXPECT_EQ(kept.filename().string().rfind(fs::path(File(c.file)).filename().string() + ".unreadable-", 0), 0u)
            << kept;
        EXPECT_EQ(Read("/" + kept.filename().string()), c.bytes) << c.what;  // kept byte for byte
        EXPECT_TRUE(log.contains(File(c.file).string()) && log.contains(kept.string())) << c.what;
        EXPECT_GE(log.errorCount(), 1);

        // A default took its place.
        EXPECT_EQ(system.playerData().getMoney(), 10000);
        // Looks at bike 0 when that is the damaged file, otherwise at bike 2, which is the target
        // of the cut-off bike and of the journal's second entry.
        ExpectNewBike(BikeFile(c.file == Bike(0) ? 0 : 2));
        EXPECT_EQ(Text(RiderFile()), "0 0 0 0 0");

        EXPECT_EQ(SaveLoadSystem::UnreadableSaveMessage(system.unreadableSaves()),
                  "Your save could not be read and was kept as <b>" + kept.filename().string() +
                      "</b> \n A new one was started!");
        system.ClearUnreadableNotice();
        EXPECT_TRUE(system.unreadableSaves().empty());
        // The last case's entry climbs one level above the data folder, so the place it would have
        // written to is the folder's parent.
        EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escape")) << c.what;
    }
}

// Well-formed files with values the game never makes (flipped bytes, hand edits): each is
// brought back into range at load, told once in the log, and the corrected file saved, so the
// next start reads it silently. Nothing wraps; nothing is wiped.
TEST_F(SaveLoadTest, ImpossibleValuesAreBroughtIntoRangeAndToldOnce) {
    // The fixture's catalogue holds blank entries made in code. Clearing the cache lets
    // GetLocalFile load the real one, whose limits the expected values below are taken from.
    Resources::Clear();  // the game's own catalogue, with its ability limits and skins
    auto catalogue = XeLibrarySO::GetLocalFile();
    ASSERT_TRUE(catalogue && catalogue->Length() > 1);
    const auto bike0 = catalogue->getXeInformationSO(0);
    const EngVaribleOnAbiliity& limits = bike0->varibleOnAbility();
    const int maxForce = int(limits.maxAbilityLevel(AbilityType::EngineForce));
    // With a limit of 1, a force level cut to the maximum would look the same as one reset to that
    // of a new bike.
    ASSERT_GT(maxForce, 1);
    ASSERT_GT(bike0->skinLength(), 0);

    nrbf::ProfileRecord profile;
    profile.AuthValues = "1.2.3.4";
    // The accented letters take more than one byte each in UTF-8, so a cut counted in bytes would
    // end the name earlier or split a letter.
    profile.PlayerName = "Ngọc Ánh the Fastest Rider" + std::string(60000, '!');
    // Each digit is brought into 0 to 9 separately: -1 becomes 0 and 65280 becomes 9, so 10000
    // turns into 10009 and the rest of the amount survives. The medal digit 12 becomes 9 in the
    // same way, giving 59.
    profile.coinArray = {0, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 65280};  // -1 once wiped the coins after a race
    profile.medalArray = {0, 0, 0, 5, 12};
    profile.XeDangChon = 40;
    profile.NationIndex = -3;
    Write(std::string(kPlayerSaveName), nrbf::WriteProfile(profile));
    nrbf::BikeRecord bike = ToRecordOfNewBike();
    bike.isPurchased = true;
    bike.forceStep = 65291;
    bike.cluthSentivityStep = -11;
    bike.notUsedAP = 16711680;
    bike.skinIndex = 1 << 20;
    // Equipment slots are not moved to the nearest bound: both -7 and the huge number become 0,
    // the empty slot, while the valid 1 stays. The skin index above, in contrast, drops to the
    // last skin.
    bike.pointerIndexLists = {0, 1, -7, 1 << 30, 0};
    Write(Bike(0), nrbf::WriteBike(bike));
    // The oversized helmet goes to the highest piece allowed and the negative hand to 0; the three
    // valid pieces are kept.
    Write(std::string(kRiderSaveName), nrbf::WriteRider({2147483647, -1, 2, 0, 1}));

    {
        LogCapture log;
        SaveLoadSystem& system = Start();
        const PlayerData& p = system.playerData();
        EXPECT_EQ(p.getMoney(), 10009);
        EXPECT_EQ(p.getMedal(), 59);
        EXPECT_EQ(p.XeDangChon, 0);
        EXPECT_EQ(p.NationIndex, 0);
        EXPECT_EQ(p.PlayerName, "Ngọc Ánh the Fas");  // 16 characters, not bytes
        const ChosenBikeInformation& b = system.chosenBikeInformations()[0];
        EXPECT_TRUE(b.isPurchased());
        EXPECT_EQ(b.getAbilityVarible()->forceLevel(), maxForce);
        EXPECT_EQ(b.getAbilityVarible()->cluthSentivityLevel(), 1);
        // The huge number of unspent points is cut to what still fits beside the corrected levels,
        // so the total comes out exactly at the bike's limit.
        EXPECT_EQ(b.getTotalAP(), limits.MaxTotalAbilityPoint());
        EXPECT_EQ(b.skinIndex(), bike0->skinLength() - 1);
        EXPECT_EQ(b.getXeEquipmentItem()->pointerIndexList(), (std::vector<std::int32_t>{0, 1, 0, 0, 0}));
        EXPECT_EQ(*system.racerSkinInformation(), (RacerSkinInformation{kMaxRiderPiece, 0, 2, 0, 1}));
        for (const std::string& name : {std::string(kPlayerSaveName), Bike(0), std::string(kRiderSaveName)})
            EXPECT_TRUE(log.contains(File(name).string() + " held values the game never makes")) << name;
        // Digits are counted from 1 in the message, so digit 12 is index 11, the units.
        EXPECT_TRUE(log.contains("coin digit 12 65280 -> 9"));
        EXPECT_TRUE(system.unreadableSaves().empty());
    }
    LogCapture again;
    // The corrected files were saved during the first launch. Had they been mended in memory
    // alone, this one would report the same values again.
    Start();
    EXPECT_FALSE(again.contains("held values the game never makes"));
}

TEST_F(SaveLoadTest, TwoDamagedFilesAreKeptUnderNamesOfTheirOwn) {
    Write(Bike(1), {0x0B});
    Write(Bike(3), {0x00});
    // A folder in the place of a save must be set aside like a damaged file, or the default rider
    // could not be written under that name.
    fs::create_directory(File(std::string(kRiderSaveName)));  // not even a file
    SaveLoadSystem& system = Start();
    ASSERT_EQ(system.unreadableSaves().size(), 3u);
    EXPECT_NE(SaveLoadSystem::UnreadableSaveMessage(system.unreadableSaves()).find(", "), std::string::npos);
    ExpectNewBike(BikeFile(1));
    ExpectNewBike(BikeFile(3));
    EXPECT_EQ(Text(RiderFile()), "0 0 0 0 0");

    // Damaged again: the second copy kept never takes the first one's name.
    Write(Bike(1), {0x0B, 0x0B});
    SaveLoadSystem& again = Start();
    // The list covers the current launch only: the copy kept earlier is still on disk but is not
    // reported again.
    ASSERT_EQ(again.unreadableSaves().size(), 1u);
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        if (entry.path().filename().string().rfind("data_1.unreadable-", 0) == 0) ++kept;
    EXPECT_EQ(kept, 2);
}

// The race start takes the chosen bike's engine tuned with that bike's own levels.
TEST_F(SaveLoadTest, TheCurrentEngineIsTheChosenBikeTunedByItsLevels) {
    Resources::Clear();  // the game's own catalogue
    auto catalogue = XeLibrarySO::GetLocalFile();
    ASSERT_TRUE(catalogue && catalogue->Length() >= 3);
    SaveLoadSystem& system = Start();
    system.SetXeDangChon(2);
    // A new bike has no unspent points, so one is granted first for the force level to use.
    system.Add_NotUsedAP(2);
    system.AddAbilityLevel(2, AbilityType::EngineForce);

    const auto engine = system.getCurrentAdjustEngineOption();
    ASSERT_TRUE(engine);
    const EngineOption expected =
        catalogue->getXeInformationSO(2)->getAdjustEngineOption(*system.chosenBikeInformations()[2].getAbilityVarible());
    EXPECT_EQ(engine->MaxEngineForce(), expected.MaxEngineForce());
    EXPECT_EQ(engine->MaxSpeed(), expected.MaxSpeed());
    EXPECT_EQ(engine->OverflowDuration(), expected.OverflowDuration());
    EXPECT_EQ(engine->CluthSetivity(), expected.CluthSetivity());
    // Comparing with the engine at new-bike levels proves that the tuning took effect; the
    // equalities above would also hold if the levels were ignored on both sides. Force is the one
    // ability raised, so it is the one expected to differ.
    const EngineOption untuned = catalogue->getXeInformationSO(2)->getAdjustEngineOption(AbilityVarible());
    EXPECT_NE(engine->MaxEngineForce(), untuned.MaxEngineForce());
}

// Runs the tool as a separate program, so the fixture's overrides would not reach it. The folder
// is passed on the command line and the bikes come from the tool's own catalogue.
TEST(SaveLoadTool, CreatesTheFirstStartFilesAndPrintsThem) {
    test::TempFolder folder;
    const std::string dir = "'" + folder.path().string() + "'";
    auto [code, out] = test::RunRevline("sim save --data-dir " + dir + " --new");
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("created " + folder.path().string() + "/SystemSetting.Pistora"), std::string::npos) << out;
    EXPECT_NE(out.find("data_5"), std::string::npos) << out;
    EXPECT_NE(out.find("coins: 10000, medals: 50"), std::string::npos) << out;

    std::ofstream(folder.path() / "data_2", std::ios::binary | std::ios::trunc) << "not a save";
    // The error stream is dropped so that the output holds the JSON alone. The damaged bike is
    // described inside the dump, and the exit code stays 0.
    std::tie(code, out) = test::RunRevline("sim save --data-dir " + dir + " --dump 2>/dev/null");
    ASSERT_EQ(code, 0) << out;
    // With exceptions turned off, bad JSON gives a discarded value, so the test can fail with the
    // output printed.
    const auto json = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << out;
    const auto& files = json["files"];
    // The dump lists the profile first, then the six bikes in index order, then the rider. Bike 2
    // is therefore entry 3 and the rider entry 7.
    ASSERT_EQ(files.size(), 8u) << out;
    EXPECT_EQ(files[0]["file"], "/SystemSetting.Pistora");
    EXPECT_EQ(files[0]["class"], "PlayerData");
    EXPECT_EQ(files[0]["members"]["medalArray"], nlohmann::json::array({0, 0, 0, 5, 0}));
    EXPECT_EQ(files[1]["class"], "ChosenBikeInformation");
    EXPECT_EQ(files[1]["members"]["_xeEquipmentItems"]["members"]["virtualPointerIndexLists"],
              nlohmann::json::array({0, 0, 0, 0, 0}));
    EXPECT_EQ(files[1]["members"]["_abilityVarible"]["class"], "AbilityVarible");
    EXPECT_EQ(files[3]["file"], "/data_2");
    EXPECT_TRUE(files[3].contains("error")) << files[3];
    EXPECT_EQ(files[7]["members"]["ShoesIndex"], 0);

    // With neither --new nor --dump there is nothing to do, which the tool answers with exit code
    // 2.
    std::tie(code, out) = test::RunRevline("sim save --data-dir " + dir);
    EXPECT_EQ(code, 2) << out;
}

}  // namespace
}  // namespace rl
