#pragma once
// The garage screens' way to a bike's ownership record and its catalogue entry, by index.
#include <memory>

namespace rl {

class ChosenBikeInformation;
class XeInformationSO;

// The player's record of bike xeIndex; null without saves or for an index out of the list.
ChosenBikeInformation* GarageBikeRecord(int xeIndex);
// The catalogue's entry of bike xeIndex; null without a catalogue or for an unknown index.
std::shared_ptr<XeInformationSO> GarageCatalogueBike(int xeIndex);

}  // namespace rl
