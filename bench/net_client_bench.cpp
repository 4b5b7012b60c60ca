// Cost of the client layer: a rider's stream from one client to the other through the
// server's own core in this process (encoding, the core's checks and relay, decoding, the
// receiver's checks), and the smoothing of a remote transform per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/net/LoopbackService.h"
#include "platform/net/RoomClient.h"
#include "platform/net/TransformSmoother.h"

namespace {

using namespace rl;

// Counts the streams that reach the receiving client, so the benchmark can tell delivered ones
// from those merely sent.
struct Counter : RoomViewHandler {
    long long streams = 0;
    void OnRemoteCall(const std::string&, const StreamValues&, const NetPlayer&) override {}
    void OnStreamReceived(const StreamValues&) override { ++streams; }
    void OnTransformReceived(Vec3, Quat) override {}
};

// The two clients meet in a room before timing starts. An iteration is then one write by the owner
// and one Service call of the other, which has to be enough to deliver the stream.
void BM_RiderStreamThroughTheCore(benchmark::State& state) {
    std::string error;
    server::ServerConfig config;
    config.address.rateScale = 1e6;  // the rate limits would measure themselves
    auto service = LoopbackService::Create(error, config);
    if (!service) {
        state.SkipWithError(error.c_str());
        return;
    }
    RoomServiceSettingsSO settings;
    settings.AppIdRealtime = "revline";
    RoomClient owner([&](const ServerAddress&) { return service->MakeRoomLink("10.0.0.1"); });
    RoomClient other([&](const ServerAddress&) { return service->MakeRoomLink("10.0.0.2"); });
    owner.ConnectTo({"loopback", 1}, settings, "owner", "token-of-owner-0123456789");
    other.ConnectTo({"loopback", 1}, settings, "other", "token-of-other-0123456789");
    // Requests and answers pass only when a client is serviced, so each setup step is followed by
    // three rounds of both before the next one relies on it.
    auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            owner.Service();
            other.Service();
        }
    };
    settle();
    owner.CreateRoom("bench", RoomOptions{2, false, true});
    settle();
    other.JoinRoom("bench");
    settle();
    const auto rider = owner.Instantiate("Game Play Object/Network Player Object", Vec3(0.f), Quat(1, 0, 0, 0));
    settle();
    // Checks both ends: the owner got its rider and the other client has an object with the same
    // view id, without which no stream could be counted.
    if (!rider || !other.objects().count(rider->viewId)) {
        state.SkipWithError("the pair did not come together");
        return;
    }
    Counter counter;
    other.AttachView(rider->viewId, &counter);
    const StreamValues values{true, true, 0.5f, false, 0.7f, 120.f, 1.f, 0.25f};
    for (auto _ : state) {
        owner.WriteStream(rider->viewId, values);
        other.Service();
    }
    state.SetItemsProcessed(counter.streams);
    // Fewer arrivals than writes would make the time per stream too good, so the run is reported
    // as failed instead.
    if (counter.streams < state.iterations()) state.SkipWithError("streams were lost");
}
BENCHMARK(BM_RiderStreamThroughTheCore)->Unit(benchmark::kMicrosecond);

// Every third frame brings a new sample: 3 / 60 is the 0.05 passed with it, and z grows by 1 each
// time, a steady 20 per second. Every smoother is updated on every frame.
void BM_SmoothRemoteTransforms(benchmark::State& state) {
    const int riders = int(state.range(0));
    std::vector<TransformSmoother> smoothers(riders);
    float z = 0.f;
    // A first sample at the start pose, so the updates before the third frame have something to
    // work on.
    for (auto& s : smoothers) s.AddSample(Vec3(0.f), Quat(1, 0, 0, 0), 0.f);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 3 == 0) {
            z += 1.f;
            for (auto& s : smoothers) s.AddSample(Vec3(0.f, 0.f, z), Quat(1, 0, 0, 0), 0.05f);
        }
        for (auto& s : smoothers) s.Update(1.f / 60.f);
        benchmark::DoNotOptimize(smoothers.front().position());
    }
    state.SetItemsProcessed(state.iterations() * riders);
}
BENCHMARK(BM_SmoothRemoteTransforms)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
