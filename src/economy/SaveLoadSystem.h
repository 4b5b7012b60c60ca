#pragma once
// The single persistence component. It owns the profile, one ownership record per catalogue
// bike and the rider record, loads them when it is created (making and saving defaults for
// whatever is missing) and offers every change to them as an operation that writes the file
// concerned before it returns. There is no separate saving step.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/AbilityType.h"
#include "economy/ChosenBikeInformation.h"
#include "economy/NetworkPackageData.h"
#include "economy/PlayerData.h"
#include "economy/RacerSkinInformation.h"
#include "economy/SaveFiles.h"
#include "economy/SaveJournal.h"
#include "physics/EngineOption.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class SaveLoadSystem : public Component, public SceneInstance<SaveLoadSystem> {
    RL_COMPONENT(SaveLoadSystem)

public:
    // The records themselves, shared with every screen; never copies.
    PlayerData& playerData() { return _playerData; }
    std::vector<ChosenBikeInformation>& chosenBikeInformations() { return _chosenBikeInformations; }
    const std::shared_ptr<RacerSkinInformation>& racerSkinInformation() const { return _racerSkinInformation; }

    void Save_PlayerData();
    void Reload_PlayerData();
    void Save_ChosenBikeInformation(int xeIndex);
    void Reload_ChosenBikeInformation(int xeIndex);
    void Reload_ChosenBikeInformationList();
    void Save_RacerSkinInformation();
    void Reload_RacerSkinInformation();

    // List entry XeDangChon; null when the list has no such entry.
    ChosenBikeInformation* getCurrentChosenBikeInf();
    // The chosen bike's race engine: tuned by its ability levels, plus its equipped parts; none
    // without a catalogue or a record for the chosen bike.
    std::optional<EngineOption> getCurrentAdjustEngineOption();
    // A new snapshot of the player for an online room: the profile's identity, name, nation
    // and chosen bike, that bike's skin, a copy of its slots and its very ability record, and
    // the rider record itself. Without a record of the chosen bike the bike part stays empty.
    NetworkPackageData getNetworkPackageData();

    void SetNameAndNation(const std::string& name, int32_t nationIndex);
    void SetXeDangChon(int32_t xeIndex);
    // Slot := pointer index; 0 empties it.
    void SetEquipmentItem(int xeIndex, int ItemSlot, int32_t pointerIndex);
    void Add_NotUsedAP(int xeIndex);
    void AddAbilityLevel(int xeIndex, AbilityType abilityType);
    void RecoverAbilityLevel(int xeIndex, AbilityType abilityType);
    void RefurnAP(int xeIndex);
    void SetPruchasedBike(int xeIndex);
    void SetSkinIndex(int xeIndex, int32_t skinIndex);
    // Signed: negative to spend.
    void AddMoney(int64_t value);
    void AddMedal(int32_t medal);
    // The given record becomes the rider record (stored itself, not copied).
    void SetRacerSkinInformation(std::shared_ptr<RacerSkinInformation> racerSkinInf);

    // The header display (name, coins, medals) listens here; raised after a change to them.
    Event<> Event_OnHeaderValuesChanged;

    // Save files found unreadable since start-up, each kept under a new name beside where it
    // was (or, when even that failed, left where it was). The front end shows the notice once
    // and then clears it.
    const std::vector<std::filesystem::path>& unreadableSaves() const { return _unreadableSaves; }
    void ClearUnreadableNotice() { _unreadableSaves.clear(); }
    // The one-button box for that notice (kind Error).
    static constexpr const char* kUnreadableSaveHeader = "ERROR!";
    static std::string UnreadableSaveMessage(const std::vector<std::filesystem::path>& keptFiles);

    // Saves that could not be written since start-up (or since the last clear), with the
    // reason of the latest; the game tells the player, tools exit with a failure. A save
    // whose bytes are already on disk is not written again and cannot fail.
    int failedSaveCount() const { return _failedSaveCount; }
    const std::string& lastSaveError() const { return _lastSaveError; }
    void ClearSaveFailures() {
        _failedSaveCount = 0;
        _lastSaveError.clear();
    }
    // Raised after each save that could not be written.
    Event<> Event_OnSaveFailed;

    // Tests stand in for a crash in the middle of a save with AfterTemporaryFile.
    void SetReplaceStop(ReplaceStop stop) { _replaceStop = stop; }
    // Tests stand in for a kill at each durable step of a save with this.
    void SetSaveStepHook(SaveStepHook hook) { _saveStepHook = std::move(hook); }

    // While one is held, saves are gathered; when the last one goes they reach the disk as one
    // change: every file or none, whatever moment the process dies (a purchase changes the
    // bike and the profile). The records themselves change at once, as always.
    class SaveBatch {
    public:
        explicit SaveBatch(SaveLoadSystem& saves) : saves_(saves) { ++saves_._batchDepth; }
        ~SaveBatch() { saves_.EndBatch(); }
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;

    private:
        SaveLoadSystem& saves_;
    };
    [[nodiscard]] SaveBatch BatchSaves() { return SaveBatch(*this); }

    void Awake() override;
    void OnDestroy() override;

private:
    enum class ReadOutcome { Missing, Unreadable, UnreadableLeftInPlace };
    template <class Record, class ReadFn>
    std::optional<Record> ReadRecord(const std::filesystem::path& file, ReadFn read, ReadOutcome& outcome);
    void KeepUnreadable(const std::filesystem::path& file, const std::string& error, ReadOutcome& outcome);
    bool WriteSave(std::string_view name, const std::vector<std::uint8_t>& bytes);
    bool Commit(std::vector<JournalEntry> entries);
    bool FinishJournal();
    bool SaveFailed(const std::string& error);
    static bool Told(std::string_view name, const std::vector<std::string>& corrections);
    void EndBatch();
    void RemoveLeftovers();
    void FinishInterruptedChange();
    ChosenBikeInformation* Bike(int xeIndex, const char* operation);
    template <class Change>
    void ChangeBike(int xeIndex, const char* operation, Change change);

    PlayerData _playerData;
    std::vector<ChosenBikeInformation> _chosenBikeInformations;
    std::shared_ptr<RacerSkinInformation> _racerSkinInformation = std::make_shared<RacerSkinInformation>();
    std::vector<std::filesystem::path> _unreadableSaves;
    ReplaceStop _replaceStop = ReplaceStop::Never;
    SaveStepHook _saveStepHook;
    int _batchDepth = 0;
    std::vector<JournalEntry> _batched;
    // What the journal on disk holds while one is there (empty: none): a change whose files
    // were not all replaced yet. Later saves merge into it, so it never holds older bytes.
    std::vector<JournalEntry> _journal;
    int _failedSaveCount = 0;
    std::string _lastSaveError;
};

}  // namespace rl
