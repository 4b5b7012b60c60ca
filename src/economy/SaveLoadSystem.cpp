/*
 * Keeps the player's profile, the bikes and the rider's clothing in memory and in step with their
 * save files. Loading goes from file to codec record, through a range check, to the game object; a
 * missing or unreadable file gives a default instead. A setter changes the object and then saves
 * its whole file. Saves pass through WriteSave, which either queues them while a batch is open or
 * hands them to Commit, and Commit uses a journal when several files must change together. Awake
 * must finish an interrupted journal before it loads anything.
 */
#include "economy/SaveLoadSystem.h"

#include <utility>

#include "economy/NrbfCodec.h"
#include "economy/SaveValueRanges.h"
#include "economy/ShopLibrarySO.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/DataFolder.h"
#include "platform/core/LastingStorage.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

nrbf::ProfileRecord ToRecord(const PlayerData& p) {
    nrbf::ProfileRecord r;
    r.AuthValues = p.AuthValues;
    r.PlayerName = p.PlayerName;
    // Carries over whether both texts are the one shared empty text, so that the file can be
    // written with the same sharing.
    r.nameIsAuthText = p.textsShared();
    r.NationIndex = p.NationIndex;
    r.coinArray = p.coinArray;
    r.medalArray = p.medalArray;
    r.XeDangChon = p.XeDangChon;
    return r;
}

PlayerData FromRecord(const nrbf::ProfileRecord& r) {
    PlayerData p;
    p.AuthValues = r.AuthValues.value_or("");
    p.PlayerName = r.PlayerName.value_or("");
    // A new PlayerData starts with its texts marked as shared, and writing the fields directly
    // does not change that. Two separate empty texts compare equal, so only this call keeps them
    // apart at the next save.
    if (!r.nameIsAuthText) p.MarkTextsDistinct();
    p.NationIndex = r.NationIndex;
    p.coinArray = r.coinArray;
    p.medalArray = r.medalArray;
    p.XeDangChon = r.XeDangChon;
    return p;
}

nrbf::BikeRecord ToRecord(const ChosenBikeInformation& b) {
    nrbf::BikeRecord r;
    r.isPurchased = b.isPurchased();
    r.skinIndex = b.skinIndex();
    r.pointerIndexLists = b.getXeEquipmentItem()->pointerIndexList();
    // The four steps travel by position: force, maxspeed, overflowDuration, cluthSentivity.
    // FromRecord hands them back in the same order, and both must change together.
    const auto steps = b.getAbilityVarible()->StoredSteps();
    r.forceStep = steps[0];
    r.maxspeedStep = steps[1];
    r.overflowDurationStep = steps[2];
    r.cluthSentivityStep = steps[3];
    r.notUsedAP = b.StoredNotUsedAP();
    return r;
}

ChosenBikeInformation FromRecord(const nrbf::BikeRecord& r) {
    return ChosenBikeInformation::FromStored(
        r.isPurchased, r.skinIndex, XeEquipmentItems::FromPointerIndexList(r.pointerIndexLists),
        AbilityVarible::FromStoredSteps({r.forceStep, r.maxspeedStep, r.overflowDurationStep, r.cluthSentivityStep}),
        r.notUsedAP);
}

// Replaces the entry of the same file, else appends.
void Upsert(std::vector<JournalEntry>& entries, JournalEntry entry) {
    // The newest content wins and the entry keeps its place. Two saves of "/data_3" in one batch
    // leave one entry with the bytes of the second.
    for (JournalEntry& e : entries)
        if (e.name == entry.name) {
            e.bytes = std::move(entry.bytes);
            return;
        }
    entries.push_back(std::move(entry));
}

nrbf::RiderRecord ToRecord(const RacerSkinInformation& s) {
    // Filled by position, as is the reverse below; swapping two indices would still compile and
    // would mix up the clothing parts.
    return {s.HelmetIndex, s.HandIndex, s.ShirtIndex, s.PantIndex, s.ShoesIndex};
}

RacerSkinInformation FromRecord(const nrbf::RiderRecord& r) {
    return {r.HelmetIndex, r.HandIndex, r.ShirtIndex, r.PantIndex, r.ShoesIndex};
}

}  // namespace

void SaveLoadSystem::Awake() {
    // The instance is set when the component is created.
    // Where the folder is copied to lasting storage later (a browser's), a failed copy is a
    // failed save like any other.
    SetPersistFailureListener(this, [this](const std::string& why) { SaveFailed(why); });
    // This also drops a journal that never got past its temporary file. None of its save files had
    // been touched yet, so the old state stands.
    RemoveLeftovers();
    // Has to come before the reloads, or they could read one file from before a change and another
    // from after it.
    FinishInterruptedChange();
    Reload_PlayerData();
    // Both checks come after loading, so an identity or name found in the file is kept and only a
    // missing one is generated.
    _playerData.CheckValidClass();
    _playerData.CheckValidName();
    Save_PlayerData();  // every start rewrites the profile, with an identity and a name
    Reload_ChosenBikeInformationList();
    Reload_RacerSkinInformation();
    // Sums up what failed during this start; each failure has already been logged by SaveFailed.
    if (_failedSaveCount > 0)
        Log::Error("SaveLoadSystem: " + std::to_string(_failedSaveCount) + " save files could not be written in " +
                   DataFolder().string() + " (" + _lastSaveError + "); progress will not be kept");
}

// The listener holds a pointer to this object and must not outlive it.
void SaveLoadSystem::OnDestroy() { ClearPersistFailureListener(this); }

// A kill between writing a temporary file and renaming it leaves the temporary behind; the
// file it was to replace is whole, so the leftover is only clutter.
void SaveLoadSystem::RemoveLeftovers() {
    for (const auto& file : RemoveStaleTemporaryFiles(DataFolder()))
        Log::Info("SaveLoadSystem: removed " + file.string() + ", left by a save that was cut short");
}

// ---- files --------------------------------------------------------------------------------

template <class Record, class ReadFn>
std::optional<Record> SaveLoadSystem::ReadRecord(const std::filesystem::path& file, ReadFn read, ReadOutcome& outcome) {
    // Stays Missing when a record is returned too, so callers look at the outcome only when they
    // got none.
    outcome = ReadOutcome::Missing;
    SaveFileContent content = ReadSaveFile(file);
    if (!content.exists) return std::nullopt;
    std::string error = content.error;
    if (content.readable)
        if (std::optional<Record> record = read(content.bytes, error)) return record;
    // Reached when the bytes could not be read and when they could not be decoded; error then
    // holds the reason of whichever step failed.
    KeepUnreadable(file, error, outcome);
    return std::nullopt;
}

// A damaged save is never overwritten by a default: it is kept under a new name first, so
// whatever can be recovered from it still can be.
void SaveLoadSystem::KeepUnreadable(const std::filesystem::path& file, const std::string& error, ReadOutcome& outcome) {
    std::string moveError;
    if (auto aside = MoveAside(file, moveError)) {
        Log::Error("SaveLoadSystem: " + file.string() + " could not be read (" + error + "); it was kept as " +
                   aside->string() + " and a new one was made");
        _unreadableSaves.push_back(*aside);
        outcome = ReadOutcome::Unreadable;
        return;
    }
    Log::Error("SaveLoadSystem: " + file.string() + " could not be read (" + error + ") nor moved aside (" +
               moveError + "); it is left as it is until the next save of it");
    // The file still has its own name, so that is the path to report. The different outcome tells
    // the reload functions not to write their default over it.
    _unreadableSaves.push_back(file);
    outcome = ReadOutcome::UnreadableLeftInPlace;
}

bool SaveLoadSystem::WriteSave(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    // Empty bytes are the writer's sign that the record could not be encoded; stopping here keeps
    // the existing file from being replaced by an empty one.
    if (bytes.empty()) return SaveFailed(SavePath(name).string() + " was not saved: its record does not fit the save format");
    // Inside a batch true means only that the content is queued; whether it reaches the disk shows
    // when the outermost batch ends.
    if (_batchDepth > 0) {
        Upsert(_batched, JournalEntry{std::string(name), bytes});
        return true;
    }
    return Commit({JournalEntry{std::string(name), bytes}});
}

// Values brought back into range are told once: the corrected file is saved at once, so the
// next start finds nothing to tell.
bool SaveLoadSystem::Told(std::string_view name, const std::vector<std::string>& corrections) {
    // The return value tells the caller that its record was changed and that the file needs a new
    // save.
    if (corrections.empty()) return false;
    std::string list;
    for (const std::string& c : corrections) list += (list.empty() ? "" : ", ") + c;
    Log::Error("SaveLoadSystem: " + SavePath(name).string() + " held values the game never makes (" + list +
               "); they were brought into range");
    return true;
}

// Returns false in every case, so a failing save can report and return in one statement. The count
// and the text are set before the event, so its listeners find them up to date.
bool SaveLoadSystem::SaveFailed(const std::string& error) {
    Log::Error("SaveLoadSystem: " + error);
    ++_failedSaveCount;
    _lastSaveError = error;
    Event_OnSaveFailed.Invoke();
    return false;
}

void SaveLoadSystem::EndBatch() {
    // Batches nest and only the end of the outermost one commits. With two open, the first end
    // lowers the depth to 1 and returns.
    if (--_batchDepth > 0 || _batched.empty()) return;
    // The queue is emptied before the commit starts. A listener that saves in answer to a failure
    // therefore does not add to the list being written.
    Commit(std::exchange(_batched, {}));
}

// One file alone is replaced as it is. Several go through the journal: once it is on disk
// the change is made, whatever happens next; the next start finishes it.
bool SaveLoadSystem::Commit(std::vector<JournalEntry> entries) {
    // What the commit left in the folder goes on to lasting storage (at once on a desktop).
    struct PersistWhenDone {
        // The destructor runs at each return below, so the folder is passed on after a failed
        // commit as well as after a complete one.
        ~PersistWhenDone() { PersistDataFolder(); }
    } persist;
    // Starts from a change an earlier commit could not finish. If that journal holds bike 3 and
    // the profile and only the profile is saved now, the merged list has the old bike and the new
    // profile. Writing the profile alone would let the journal put the older one back at the next
    // start.
    std::vector<JournalEntry> merged = _journal;
    for (JournalEntry& e : entries) Upsert(merged, std::move(e));
    // The pointers refer into merged, which must not be altered from here on.
    std::vector<const JournalEntry*> pending;
    for (const JournalEntry& e : merged)
        if (!FileHolds(SavePath(e.name), e.bytes)) pending.push_back(&e);  // unchanged: no rewrite, no flush
    // Each file already holds its content, so a journal still lying there has nothing left to do.
    if (pending.empty()) return FinishJournal();
    std::string error;
    // A single rename is all or nothing by itself, so no journal is needed. With an unfinished
    // journal this shortcut is closed, because that journal must be brought up to date first.
    if (pending.size() == 1 && _journal.empty()) {
        const JournalEntry& only = *pending.front();
        return ReplaceFile(SavePath(only.name), only.bytes, error, _replaceStop, _saveStepHook) || SaveFailed(error);
    }
    // Equal lists mean the journal on disk already describes this change, as when a start finishes
    // it or a failed commit is tried again.
    if (merged != _journal) {
        if (!ReplaceFile(SavePath(kSaveJournalName), EncodeSaveJournal(merged), error, _replaceStop, _saveStepHook))
            return SaveFailed(error + " (a change of " + std::to_string(merged.size()) + " files was not saved)");
        // Assigned only after the replace succeeded, because the next commit takes this list for
        // what the journal file holds.
        _journal = merged;
    }
    // From here the journal covers the change. If one replace fails, _journal stays filled and the
    // next commit tries again the files that do not hold their content yet.
    for (const JournalEntry* e : pending)
        if (!ReplaceFile(SavePath(e->name), e->bytes, error, _replaceStop, _saveStepHook))
            return SaveFailed(error + " (the journal keeps the change for the next save or start)");
    return FinishJournal();
}

bool SaveLoadSystem::FinishJournal() {
    if (_journal.empty()) return true;
    std::string error;
    // When the removal fails the list is kept as well, so later commits still merge with the file
    // left on disk and try to remove it again.
    if (!RemoveDurably(SavePath(kSaveJournalName), error)) return SaveFailed(error);
    _journal.clear();
    if (_saveStepHook) _saveStepHook("journal removed");
    return true;
}

// A change that was cut short after its journal reached the disk is finished before anything
// is read. A journal that cannot be read is kept aside and told like a damaged save.
void SaveLoadSystem::FinishInterruptedChange() {
    const std::filesystem::path file = SavePath(kSaveJournalName);
    SaveFileContent content = ReadSaveFile(file);
    if (!content.exists) return;
    std::string error = content.error;
    std::optional<std::vector<JournalEntry>> entries;
    if (content.readable) entries = DecodeSaveJournal(content.bytes, error);
    if (!entries) {
        // A journal has no default to write in its place, so the outcome is not needed.
        ReadOutcome ignored;
        KeepUnreadable(file, error, ignored);
        return;
    }
    // With _journal filled, an empty commit is enough: the merged list equals the journal, which
    // is not written again, and only files that differ from it are replaced.
    _journal = std::move(*entries);
    // Counted beforehand, because a successful commit clears the list.
    const std::size_t files = _journal.size();
    if (Commit({})) Log::Info("SaveLoadSystem: finished a change of " + std::to_string(files) + " save files cut short");
}

// Shows file names without their folder, separated by commas, since the message is meant for the
// player.
std::string SaveLoadSystem::UnreadableSaveMessage(const std::vector<std::filesystem::path>& keptFiles) {
    std::string names;
    for (const auto& f : keptFiles) {
        if (!names.empty()) names += ", ";
        names += f.filename().string();
    }
    return "Your save could not be read and was kept as <b>" + names + "</b> \n A new one was started!";
}

// ---- profile ------------------------------------------------------------------------------

void SaveLoadSystem::Save_PlayerData() { WriteSave(kPlayerSaveName, nrbf::WriteProfile(ToRecord(_playerData))); }

void SaveLoadSystem::Reload_PlayerData() {
    ReadOutcome outcome;
    if (auto record = ReadRecord<nrbf::ProfileRecord>(SavePath(kPlayerSaveName), nrbf::ReadProfile, outcome)) {
        auto catalogue = XeLibrarySO::GetLocalFile();
        // The record is corrected in place before it is converted, so out-of-range values do not
        // get into _playerData. Without a catalogue the bike count is given as 0.
        const bool corrected = Told(kPlayerSaveName, BringIntoRange(*record, catalogue ? catalogue->Length() : 0));
        _playerData = FromRecord(*record);
        if (corrected) Save_PlayerData();
        return;
    }
    _playerData = PlayerData();
    // Reached for a missing file and for one that was moved aside, where the name is free. A file
    // that could not be moved is not overwritten here.
    if (outcome != ReadOutcome::UnreadableLeftInPlace) Save_PlayerData();
}

// ---- bikes --------------------------------------------------------------------------------

void SaveLoadSystem::Save_ChosenBikeInformation(int xeIndex) {
    if (ChosenBikeInformation* bike = Bike(xeIndex, "Save_ChosenBikeInformation"))
        WriteSave(BikeSaveName(xeIndex), nrbf::WriteBike(ToRecord(*bike)));
}

// Replaces a loaded bike or appends the next one, so that a bike's position in the list is its
// index. With 2 bikes loaded, 0 and 1 reload, 2 appends, and 3 is refused because it would leave a
// gap.
void SaveLoadSystem::Reload_ChosenBikeInformation(int xeIndex) {
    const int count = int(_chosenBikeInformations.size());
    if (xeIndex < 0 || xeIndex > count) {
        Log::Error("SaveLoadSystem: Reload_ChosenBikeInformation(" + std::to_string(xeIndex) + ") with " +
                   std::to_string(count) + " bikes loaded; bikes load in index order");
        return;
    }
    ReadOutcome outcome;
    std::optional<nrbf::BikeRecord> record =
        ReadRecord<nrbf::BikeRecord>(SavePath(BikeSaveName(xeIndex)), nrbf::ReadBike, outcome);
    bool corrected = false;
    if (record) {
        auto catalogue = XeLibrarySO::GetLocalFile();
        auto library = ShopLibrarySO::GetLocalFile();
        // The bike's catalogue entry is passed as a plain pointer. The temporary shared pointer
        // behind it lives until the end of this statement, which covers the whole call.
        corrected = Told(BikeSaveName(xeIndex),
                         BringIntoRange(*record, catalogue ? catalogue->getXeInformationSO(xeIndex).get() : nullptr,
                                        library ? int(library->itemLists.size()) : 0));
    }
    // Without a record the bike starts from the defaults for its index.
    ChosenBikeInformation bike = record ? FromRecord(*record) : ChosenBikeInformation(xeIndex);
    if (xeIndex < count)
        _chosenBikeInformations[std::size_t(xeIndex)] = std::move(bike);
    else
        _chosenBikeInformations.push_back(std::move(bike));
    // Has to follow the store into the list, because the save looks the bike up there by its
    // index.
    if (corrected || (!record && outcome != ReadOutcome::UnreadableLeftInPlace)) Save_ChosenBikeInformation(xeIndex);
}

void SaveLoadSystem::Reload_ChosenBikeInformationList() {
    // The list must be empty before the loop, so that each index is appended in turn. Without a
    // catalogue it stays empty.
    _chosenBikeInformations.clear();
    auto catalogue = XeLibrarySO::GetLocalFile();
    if (!catalogue) return;  // the loader has reported it
    // Files of bikes no longer in the catalogue stay on disk, unread.
    for (int i = 0; i < catalogue->Length(); ++i) Reload_ChosenBikeInformation(i);
}

// The pointer refers into the vector and does not survive a reload that appends to the list or
// clears it. An index outside the list is logged with the name of the operation and gives null.
ChosenBikeInformation* SaveLoadSystem::Bike(int xeIndex, const char* operation) {
    if (xeIndex >= 0 && std::size_t(xeIndex) < _chosenBikeInformations.size())
        return &_chosenBikeInformations[std::size_t(xeIndex)];
    Log::Error(std::string("SaveLoadSystem: ") + operation + " for bike " + std::to_string(xeIndex) + ", but " +
               std::to_string(_chosenBikeInformations.size()) + " bikes are loaded");
    return nullptr;
}

// The way the bike setters below work: find the bike, apply the change, save its file. An unknown
// index is logged and the change is not run. The save follows whether or not the change had an
// effect; Commit then skips a file that already holds the same bytes.
template <class Change>
void SaveLoadSystem::ChangeBike(int xeIndex, const char* operation, Change change) {
    if (ChosenBikeInformation* bike = Bike(xeIndex, operation)) {
        change(*bike);
        Save_ChosenBikeInformation(xeIndex);
    }
}

// Gives null without logging, as the chosen index comes from the profile and may lie outside the
// loaded list. Callers decide what to report.
ChosenBikeInformation* SaveLoadSystem::getCurrentChosenBikeInf() {
    const int index = _playerData.XeDangChon;
    if (index < 0 || std::size_t(index) >= _chosenBikeInformations.size()) return nullptr;
    return &_chosenBikeInformations[std::size_t(index)];
}

std::optional<EngineOption> SaveLoadSystem::getCurrentAdjustEngineOption() {
    ChosenBikeInformation* chosen = getCurrentChosenBikeInf();
    auto catalogue = XeLibrarySO::GetLocalFile();
    std::shared_ptr<XeInformationSO> bike = catalogue ? catalogue->getXeInformationSO(_playerData.XeDangChon) : nullptr;
    // Needs both the player's record of the bike and its catalogue entry. When both are absent the
    // message names the catalogue.
    if (!chosen || !bike) {
        Log::Error("SaveLoadSystem: no tuned engine for bike " + std::to_string(_playerData.XeDangChon) +
                   (bike ? " (no record of it)" : " (not in the catalogue)"));
        return std::nullopt;
    }
    return bike->getRaceEngineOption(*chosen->getAbilityVarible(), *chosen->getXeEquipmentItem());
}

NetworkPackageData SaveLoadSystem::getNetworkPackageData() {
    NetworkPackageData snapshot;
    snapshot.AuthValues = _playerData.AuthValues;
    snapshot.playerName = _playerData.PlayerName;
    snapshot.nationIndex = _playerData.NationIndex;
    snapshot.xeIndex = _playerData.XeDangChon;
    // Without a record of the chosen bike, the skin, equipment and ability values stay as a new
    // snapshot has them. The snapshot is still returned, with the identity, nation, bike index and
    // clothing filled in.
    if (ChosenBikeInformation* chosen = getCurrentChosenBikeInf()) {
        snapshot.skinIndex = chosen->skinIndex();
        // A new equipment object is built from the bike's own, so the snapshot does not hold the
        // bike's object itself.
        snapshot.xeEquipmentItems = XeEquipmentItems(*chosen->getXeEquipmentItem());
        snapshot.abilityVarible = chosen->getAbilityVarible();
    } else {
        Log::Error("SaveLoadSystem: no record of bike " + std::to_string(_playerData.XeDangChon) +
                   " for the snapshot");
    }
    snapshot.racerSkinInformation = _racerSkinInformation;
    return snapshot;
}

void SaveLoadSystem::SetEquipmentItem(int xeIndex, int ItemSlot, int32_t pointerIndex) {
    ChangeBike(xeIndex, "SetEquipmentItem",
               [&](ChosenBikeInformation& b) { b.SetItemEquipment(ItemSlot, pointerIndex); });
}

void SaveLoadSystem::Add_NotUsedAP(int xeIndex) {
    ChangeBike(xeIndex, "Add_NotUsedAP", [](ChosenBikeInformation& b) { b.AddOne_NotUsedAP(); });
}

void SaveLoadSystem::AddAbilityLevel(int xeIndex, AbilityType abilityType) {
    ChangeBike(xeIndex, "AddAbilityLevel", [&](ChosenBikeInformation& b) { b.AddAbilityLevel(abilityType); });
}

void SaveLoadSystem::RecoverAbilityLevel(int xeIndex, AbilityType abilityType) {
    ChangeBike(xeIndex, "RecoverAbilityLevel", [&](ChosenBikeInformation& b) { b.RecoverAbilityLevel(abilityType); });
}

void SaveLoadSystem::RefurnAP(int xeIndex) {
    ChangeBike(xeIndex, "RefurnAP", [](ChosenBikeInformation& b) { b.ResetAP(); });
}

void SaveLoadSystem::SetPruchasedBike(int xeIndex) {
    ChangeBike(xeIndex, "SetPruchasedBike", [](ChosenBikeInformation& b) { b.setPurchase(); });
}

void SaveLoadSystem::SetSkinIndex(int xeIndex, int32_t skinIndex) {
    ChangeBike(xeIndex, "SetSkinIndex", [&](ChosenBikeInformation& b) { b.setSkinIndex(skinIndex); });
}

// ---- profile changes ------------------------------------------------------------------------

void SaveLoadSystem::SetNameAndNation(const std::string& name, int32_t nationIndex) {
    // Goes through the setter, not the field, so the profile knows that its two texts are no
    // longer the shared one.
    _playerData.SetPlayerName(name);
    _playerData.NationIndex = nationIndex;
    Save_PlayerData();
    // Raised after the save attempt and whatever its result, since the value in memory has changed
    // either way.
    Event_OnHeaderValuesChanged.Invoke();
}

void SaveLoadSystem::SetXeDangChon(int32_t xeIndex) {
    // Stored without a range check. An index with no loaded bike makes getCurrentChosenBikeInf
    // return null.
    _playerData.XeDangChon = xeIndex;
    Save_PlayerData();
}

void SaveLoadSystem::AddMoney(int64_t value) {
    // Takes losses as well as gains and stays within the 12 digits: 999,999,999,990 plus 50 gives
    // 999,999,999,999, and 10,000 minus 20,000 gives 0. A caller that must refuse an unaffordable
    // price has to compare beforehand.
    _playerData.addMoney(value);
    Save_PlayerData();
    Event_OnHeaderValuesChanged.Invoke();
}

void SaveLoadSystem::AddMedal(int32_t medal) {
    // Held within 5 digits in the same way: 99,990 plus 20 gives 99,999.
    _playerData.AddMedal(medal);
    Save_PlayerData();
    Event_OnHeaderValuesChanged.Invoke();
}

// ---- rider ----------------------------------------------------------------------------------

void SaveLoadSystem::Save_RacerSkinInformation() {
    // Needs a clothing record to be present. The reload below creates one on both of its paths,
    // and SetRacerSkinInformation turns a null one away.
    WriteSave(kRiderSaveName, nrbf::WriteRider(ToRecord(*_racerSkinInformation)));
}

void SaveLoadSystem::Reload_RacerSkinInformation() {
    ReadOutcome outcome;
    if (auto record = ReadRecord<nrbf::RiderRecord>(SavePath(kRiderSaveName), nrbf::ReadRider, outcome)) {
        // The clothing indices are checked without a catalogue, unlike those of the profile and
        // the bikes.
        const bool corrected = Told(kRiderSaveName, BringIntoRange(*record));
        _racerSkinInformation = std::make_shared<RacerSkinInformation>(FromRecord(*record));
        if (corrected) Save_RacerSkinInformation();
        return;
    }
    _racerSkinInformation = std::make_shared<RacerSkinInformation>();
    if (outcome != ReadOutcome::UnreadableLeftInPlace) Save_RacerSkinInformation();
}

void SaveLoadSystem::SetRacerSkinInformation(std::shared_ptr<RacerSkinInformation> racerSkinInf) {
    if (!racerSkinInf) {
        Log::Error("SaveLoadSystem: SetRacerSkinInformation without a record");
        return;
    }
    // The object is shared, not copied: changes a caller makes to it later show up here and go out
    // with the next rider save.
    _racerSkinInformation = std::move(racerSkinInf);
    Save_RacerSkinInformation();
}

RL_REGISTER_COMPONENT(SaveLoadSystem)

}  // namespace rl
