#pragma once
// The player's profile: identity, name, nation, the two currencies and the bike chosen for
// racing. Both currencies are held as fixed-length decimal digit arrays (most significant
// first), which is also how they are saved; the array length alone sets each ceiling.
//
// The fields are public plain data so the save file can read and write them as they are.
// Game code changes the texts through SetAuthValues / SetPlayerName (or the two Check
// functions) so the record knows when its two texts stop being the one shared empty text a
// new profile starts with; the save file writes that shared text once.
#include <cstdint>
#include <string>
#include <vector>

namespace rl {

class NetworkPackageData;

class PlayerData {
public:
    static constexpr int kCoinDigits = 12;  // 0 .. 999,999,999,999 coins
    static constexpr int kMedalDigits = 5;  // 0 .. 99,999 medals

    // A new profile: no identity, no name, nation 0, bike 0, 10,000 coins and 50 medals.
    PlayerData();
    // The profile an opponent's snapshot shows: its identity, name, nation and chosen bike,
    // and no coins or medals at all.
    explicit PlayerData(const NetworkPackageData& networkPackageData);

    std::string AuthValues;
    std::string PlayerName;
    int32_t NationIndex = 0;
    std::vector<int32_t> coinArray;
    std::vector<int32_t> medalArray;
    int32_t XeDangChon = 0;

    void SetAuthValues(std::string authValues);
    void SetPlayerName(std::string playerName);

    // True while both texts are still the single shared text of a new profile (and still
    // equal, should someone have written the fields directly).
    bool textsShared() const { return textsShared_ && AuthValues == PlayerName; }
    // For the save reader, after it has written texts that are two separate objects on disk.
    void MarkTextsDistinct() { textsShared_ = false; }

    int64_t getMoney() const;
    // Adds a signed amount: the result is held at the ceiling above and at 0 below.
    void addMoney(int64_t delta);

    int32_t getMedal() const;
    void AddMedal(int32_t delta);
    // Writes the digits as they come: a negative value gives 0, and a value above the ceiling
    // leaves a first "digit" above 9 (AddMedal clamps before calling it).
    void SetMedal(int32_t value);

    // Gives the profile a new identity string when it has none.
    void CheckValidClass();
    // Gives the profile a generated name when its name is blank; any other name stays as it is.
    void CheckValidName();

private:
    void SetMoney(int64_t value);

    bool textsShared_ = true;
};

}  // namespace rl
