#include "presentation/ExhoustSoundModule.h"

#include "platform/json/FieldIO.h"

namespace rl {

void ExhoustSoundModule::SetListener(AudioListener* listener) { listener_ = listener; }
void ExhoustSoundModule::Adjust(float, float) {}
void ExhoustSoundModule::OnShift() {}

RL_REGISTER_COMPONENT(ExhoustSoundModule)

}  // namespace rl
