#pragma once
// Where a bike skin wants its rider: the hips, back, shoulders, hands, elbows, feet and knees,
// as transforms inside the skin that the skin's animators move (Mong hip, Vai shoulders,
// Lung back, Tay hand, CuiTro elbow, Chan foot, DauGoi knee, Phai right, Trai left).
#include "platform/core/Curve.h"
#include "platform/core/Types.h"

namespace rl {

class Transform;

struct RacerRiggingPivot {
    Vec3 LookOffset{0.f};        // bike position to the rider's look target, world axes
    Vec3 LookMovingOffset{0.f};  // kept with the skin data; nothing reads it
    Curve LookBlend;             // kept with the skin data; nothing reads it
    Transform* MongPivot = nullptr;
    Transform* VaiPivot = nullptr;
    Transform* LungTarget = nullptr;
    Transform* TayPhaiPivot = nullptr;
    Transform* CuiTroPhaiPivot = nullptr;
    Transform* TayTraiPivot = nullptr;
    Transform* CuiTroTraiPivot = nullptr;
    Transform* ChanPhaiPivot = nullptr;
    // The right foot target in use: on the peg while moving, on the ground while standing.
    Transform* ChanPhai_IKOffset = nullptr;
    Vec3 Stand_IKoffset_Distance{0.f};  // only y: the standing foot's height above the ground
    Transform* DauGoiPhaiPivot = nullptr;
    Transform* ChanTraiPivot = nullptr;
    Transform* DauGoiTraiPivot = nullptr;

    template <class V>
    void Fields(V& v) {
        v("LookOffset", LookOffset);
        v("LookMovingOffset", LookMovingOffset);
        v("LookBlend", LookBlend);
        v("MongPivot", MongPivot);
        v("VaiPivot", VaiPivot);
        v("LungTarget", LungTarget);
        v("TayPhaiPivot", TayPhaiPivot);
        v("CuiTroPhaiPivot", CuiTroPhaiPivot);
        v("TayTraiPivot", TayTraiPivot);
        v("CuiTroTraiPivot", CuiTroTraiPivot);
        v("ChanPhaiPivot", ChanPhaiPivot);
        v("ChanPhai_IKOffset", ChanPhai_IKOffset);
        v("Stand_IKoffset_Distance", Stand_IKoffset_Distance);
        v("DauGoiPhaiPivot", DauGoiPhaiPivot);
        v("ChanTraiPivot", ChanTraiPivot);
        v("DauGoiTraiPivot", DauGoiTraiPivot);
    }
};

}  // namespace rl
