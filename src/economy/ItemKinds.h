#pragma once
// Item vocabulary: which engines a property applies to, the five engine parts and the
// part makers. Values are stored in item assets as integers.
namespace rl {

enum class PropertiesUsingFor {
    All = 0,
    FourStoke = 1,
    TwoStore = 2,
    DOHC = 3,
    SOHC = 4,
    Fi = 5,
    Carburetor = 6,
    AutomaticTranmission = 7,
    ManualTranmission = 8,
};

// The engine parts; a bike has one slot per part, though any item fits any slot.
enum class ItemType { Piston = 0, Crankshaft = 1, ECU = 2, FuelIntake = 3, Cluth = 4 };

enum class ItemBrand { NONE = 0, PartStar = 1, YYK = 2, UnoShin = 3, KingStreet = 4, Yakama = 5 };

}  // namespace rl
