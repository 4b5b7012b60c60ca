#pragma once
// The kinds of engine a bike can have; items and the drivetrain read them.
namespace rl {

enum class EngineType { All = 0, FourStoke = 1, TwoStoke = 2 };
enum class TranmissionType { All = 0, Manual = 1, Automatic = 2 };
enum class InjectionType { All = 0, Carburettor = 1, FI = 2 };
enum class CamshaftType { All = 0, SOHC = 1, DOHC = 2 };

}  // namespace rl
