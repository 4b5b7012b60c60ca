// The rider's appearance: one piece per slot, first-person hiding, the rig switch, the
// showroom idle draw, and the rider model's own slots.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/anim/RigBuilder.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "presentation/RacerSetting.h"
#include "presentation/SkinSetting.h"

namespace rl {
namespace {

// Counts by each piece's own active flag, ignoring its parents. Entries must not be null.
int VisibleCount(const std::vector<GameObject*>& pieces) {
    int n = 0;
    for (GameObject* p : pieces) n += p->activeSelf() ? 1 : 0;
    return n;
}

// Gives each test its own scene with one rider built from the template. If the template or its
// component is missing, racer stays null instead of crashing the constructor, which is why tests
// assert it before calling Slots() or reading fields.
struct Rider {
    Scene scene;
    GameObject* root = nullptr;
    RacerSetting* racer = nullptr;

    Rider() {
        root = Templates::Instantiate(scene, SkinSetting::kRacerTemplate);
        racer = root ? root->GetComponent<RacerSetting>() : nullptr;
    }
    // The order is helmet, hand, shirt, pant, shoe. Tests pair these lists by position with the
    // indices of an outfit, so both orders must stay the same.
    std::vector<std::vector<GameObject*>*> Slots() {
        return {&racer->helmets, &racer->hands, &racer->shirts, &racer->pants, &racer->shoes};
    }
};

// The exact slot sizes matter beyond this test: other tests index pieces directly, such as
// helmets[3] and shirts[3].
TEST(RacerSetting, TheRiderModelHasItsSlotsTargetsAndRig) {
    Rider r;
    ASSERT_NE(r.racer, nullptr);
    EXPECT_EQ(r.racer->helmetLength(), 5);
    EXPECT_EQ(r.racer->handLength(), 3);
    EXPECT_EQ(r.racer->shirtLength(), 4);
    EXPECT_EQ(r.racer->pantLength(), 3);
    EXPECT_EQ(r.racer->shoeLength(), 3);
    for (auto* slot : r.Slots())
        for (GameObject* piece : *slot) ASSERT_NE(piece, nullptr);
    for (Transform* t : {r.racer->FpsViewTransform, r.racer->LookTarget, r.racer->BodyTarget, r.racer->LungTarget,
                         r.racer->TayPhaiTarget, r.racer->CuiTroPhaiTarget, r.racer->TayTraiTarget,
                         r.racer->CuiTroTraiTarget, r.racer->ChanPhaiTarget, r.racer->DauGoiPhaiTarget,
                         r.racer->ChanTraiTarget, r.racer->DauGoiTraiTarget})
        EXPECT_NE(t, nullptr);
    ASSERT_NE(r.racer->head, nullptr);
    ASSERT_NE(r.racer->animator, nullptr);
    ASSERT_NE(r.racer->rigBuilder, nullptr);
    EXPECT_FALSE(r.racer->rigBuilder->IsLayerActive(0));  // a showroom rider is posed by its animator
    EXPECT_FALSE(r.racer->animator->avatar.empty());
    // At least two idles are needed for the random draw to have a choice.
    EXPECT_GE(r.racer->skinShowAnimators.size(), 2u);
}

TEST(RacerSetting, ExactlyTheChosenPieceOfEachSlotShows) {
    Rider r;
    ASSERT_NE(r.racer, nullptr);
    const RacerSkinInformation outfits[] = {
        {0, 0, 0, 0, 0}, {4, 2, 3, 2, 2}, {1, 1, 2, 0, 1},
        {9, -3, 4, 100, -1},  // a damaged save: the nearest piece there is
    };
    // All outfits go onto the same rider in turn, so each pass also proves that the previous
    // outfit's pieces were switched off.
    for (const RacerSkinInformation& o : outfits) {
        SCOPED_TRACE(std::to_string(o.HelmetIndex) + "," + std::to_string(o.HandIndex) + "," +
                     std::to_string(o.ShirtIndex) + "," + std::to_string(o.PantIndex) + "," +
                     std::to_string(o.ShoesIndex));
        r.racer->setRacerSkin(o);
        // Listed in the order of Slots(), since s indexes both.
        const int chosen[] = {o.HelmetIndex, o.HandIndex, o.ShirtIndex, o.PantIndex, o.ShoesIndex};
        auto slots = r.Slots();
        for (size_t s = 0; s < slots.size(); ++s) {
            EXPECT_EQ(VisibleCount(*slots[s]), 1);
            const int last = int(slots[s]->size()) - 1;
            // Clamps to the slot's range. With slots of 5, 3, 4, 3 and 3 pieces, the damaged
            // outfit 9, -3, 4, 100, -1 becomes 4, 0, 3, 2, 0.
            const int expected = chosen[s] < 0 ? 0 : (chosen[s] > last ? last : chosen[s]);
            EXPECT_TRUE((*slots[s])[size_t(expected)]->activeSelf());
        }
        for (auto* slot : slots)
            for (GameObject* piece : *slot) EXPECT_EQ(piece->layer(), 0);  // no hiding asked
    }
}

TEST(RacerSetting, FirstPersonHidingMovesOnlyTheHeadTheHelmetAndTheShirt) {
    Rider r;
    ASSERT_NE(r.racer, nullptr);
    r.racer->setRacerSkin(RacerSkinInformation{2, 1, 3, 1, 2}, true);
    std::set<GameObject*> hidden;
    // Walk the whole rider: exactly three objects are on the hidden layer.
    std::vector<Transform*> todo{&r.root->transform()};
    // Depth-first walk with an explicit stack. It looks at the layer and not at the active flag,
    // so a switched-off piece wrongly moved to the hidden layer is caught too.
    while (!todo.empty()) {
        Transform* t = todo.back();
        todo.pop_back();
        if (t->gameObject().layer() == RacerSetting::kFpsHiddenLayer) hidden.insert(&t->gameObject());
        for (Transform* c : t->children()) todo.push_back(c);
    }
    // Comparing whole sets fails on a missing object as well as on an extra one.
    EXPECT_EQ(hidden, (std::set<GameObject*>{r.racer->head, r.racer->helmets[2], r.racer->shirts[3]}));
    // Their children stay visible to the first-person camera (the sleeves, the visor).
    for (Transform* c : r.racer->shirts[3]->transform().children()) EXPECT_EQ(c->gameObject().layer(), 0);
}

TEST(RacerSetting, TheRigSwitchHandsTheSkeletonFromAnimatorToConstraints) {
    Rider r;
    ASSERT_NE(r.racer, nullptr);
    // Starts from the animator side so the next call is a real switch. The avatar name is restored
    // here and cleared when the rig is on, leaving one system at a time to pose the skeleton.
    r.racer->EnableRig(false);
    EXPECT_FALSE(r.racer->rigBuilder->IsLayerActive(0));
    EXPECT_EQ(r.racer->animator->avatar, "Racer Humanoid");
    r.racer->EnableRig(true);
    EXPECT_TRUE(r.racer->rigBuilder->IsLayerActive(0));
    EXPECT_TRUE(r.racer->animator->avatar.empty());

    // With the rig on, the hand goes where its target is.
    r.racer->TayPhaiTarget->setPosition(Vec3{0.3f, 0.1f, 0.35f});
    // The target only moves the hand once a frame has run, so the tick must come between setting
    // the target and measuring.
    r.scene.Tick(0.02f);
    Transform* hand = r.root->transform().Find("Skeleton/Spine/Arm.R/Forearm.R/Hand.R");
    ASSERT_NE(hand, nullptr);
    EXPECT_LT(glm::distance(hand->position(), Vec3{0.3f, 0.1f, 0.35f}), 1e-3f);
}

TEST(RacerSetting, EveryShowroomIdleCanBeDrawn) {
    Rider r;
    ASSERT_NE(r.racer, nullptr);
    // A fixed seed makes the 200 draws repeatable, so the test cannot pass on one run and fail on
    // the next.
    Random::InitState(1234);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        r.racer->setRandomAnimator();
        seen.insert(r.racer->animator->controller.name);
    }
    // Names are collected in a set, so equal sizes mean that every idle came up and that no two
    // share a name.
    EXPECT_EQ(seen.size(), r.racer->skinShowAnimators.size());
    // Names the last entry explicitly, the one a draw with too short an index range would miss.
    EXPECT_TRUE(seen.count(r.racer->skinShowAnimators.back().name));
}

TEST(RacerSetting, ABikeDressesItsRiderAndReplacesThePreviousOne) {
    Scene scene;
    GameObject* skin = Templates::Instantiate(scene, "Bikes/Sport 600/Factory Blue");
    ASSERT_NE(skin, nullptr);
    SkinSetting* s = skin->GetComponent<SkinSetting>();
    s->KhoiTaoRacer(RacerSkinInformation{1, 0, 0, 0, 0}, false);
    GameObject* first = s->racerObject;
    ASSERT_NE(first, nullptr);
    s->KhoiTaoRacer(RacerSkinInformation{3, 2, 1, 2, 1}, true);
    ASSERT_NE(s->racerObject, nullptr);
    EXPECT_NE(s->racerObject, first);
    // No frame runs between the two calls, so the old rider must already be marked destroyed when
    // the new one is in place.
    EXPECT_TRUE(first->isDestroyed());
    RacerSetting* racer = s->getRacerSkinSetting();
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(s->racerObject->transform().parent(), &skin->transform());
    // The new rider has to sit at the bike's MongPivot, not merely be its child.
    EXPECT_LT(glm::distance(s->racerObject->transform().position(), s->racerRiggingPivot.MongPivot->position()),
              1e-5f);
    EXPECT_TRUE(racer->helmets[3]->activeSelf());
    EXPECT_EQ(racer->helmets[3]->layer(), RacerSetting::kFpsHiddenLayer);
    EXPECT_TRUE(racer->rigBuilder->IsLayerActive(0));
    s->DestroyRacerObject();
    // Both the object and the setting obtained through the bike must be null after destruction, so
    // callers cannot reach the removed rider.
    EXPECT_EQ(s->racerObject, nullptr);
    EXPECT_EQ(s->getRacerSkinSetting(), nullptr);
}

}  // namespace
}  // namespace rl
