#pragma once
// A save file can be well formed and still hold values the game never makes (a flipped byte, a
// hand edit): a coin digit of 255 or -1, an ability level far past its maximum, millions of
// unspent points, a rider piece of 2147483647. At load every such value is brought back into
// the range the game itself keeps, and each correction is described so that it is told once.
#include <cstddef>
#include <string>
#include <vector>

#include "economy/NrbfCodec.h"

namespace rl {

class XeInformationSO;

// Digits 0..9; the chosen bike one of the catalogue's `bikeCount` (when known, above 0); a
// nation index of 0 or more; a name of at most kMaxPlayerNameCharacters.
std::vector<std::string> BringIntoRange(nrbf::ProfileRecord& record, int bikeCount);

// Levels 1..the bike's maximum of each ability, unspent points 0 or more and no more than the
// bike's total allows, a skin of the bike's list, slots empty or holding an item of the
// library of `libraryLength` entries. Limits the content does not give (0) are not applied.
std::vector<std::string> BringIntoRange(nrbf::BikeRecord& record, const XeInformationSO* bike, int libraryLength);

// Pieces from 0 to kMaxRiderPiece.
std::vector<std::string> BringIntoRange(nrbf::RiderRecord& record);

// The name editor's limit (its field's character limit); a longer name was never typed.
inline constexpr std::size_t kMaxPlayerNameCharacters = 16;

// Far more pieces than any rider model has: an index past it is damage, not a choice.
inline constexpr int kMaxRiderPiece = 99;

}  // namespace rl
