/*
 * Keeps one skin object in the slot: loading looks the paint up, destroys the current skin and
 * instantiates the new one as a child. The getters reach through that object, so pointers taken
 * from them must be fetched again after a load or destroy.
 */
#include "presentation/XeSkinLoader.h"

#include <string>

#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "presentation/SkinSetting.h"

namespace rl {

void XeSkinLoader::LoadSkin(int32_t xeIndex, int32_t skinIndex) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
    const SkinItem* skin = bike ? bike->getSkinItem(skinIndex) : nullptr;
    // Runs before the lookup result is tested, so a failed lookup does not leave the old paint
    // showing.
    DestroyXeSkinObject();
    if (!skin) {
        Log::Error("XeSkinLoader on '" + name() + "': no paint " + std::to_string(skinIndex) + " of bike " +
                   std::to_string(xeIndex));
        return;
    }
    // A paint whose template cannot be made leaves the slot empty; the template loader has
    // already said why.
    xeSkin = Templates::Instantiate(scene(), skin->SkinModel, transform().position(), transform().rotation(),
                                    &transform());
}

SkinSetting* XeSkinLoader::getSkinSetting() const { return xeSkin ? xeSkin->GetComponent<SkinSetting>() : nullptr; }

RacerRiggingPivot* XeSkinLoader::getRacerRiggingPivot() const {
    SkinSetting* s = getSkinSetting();
    return s ? &s->racerRiggingPivot : nullptr;
}

void XeSkinLoader::DestroyAll() {
    // The rider is reached through the skin, so it has to go while xeSkin is still set.
    if (SkinSetting* s = getSkinSetting()) s->DestroyRacerObject();
    DestroyXeSkinObject();
}

void XeSkinLoader::DestroyXeSkinObject() {
    if (xeSkin && !xeSkin->isDestroyed()) scene().Destroy(*xeSkin);
    xeSkin = nullptr;
}

RL_REGISTER_COMPONENT(XeSkinLoader)

}  // namespace rl
