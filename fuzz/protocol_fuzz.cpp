// libFuzzer target for the server's message decoder. Any bytes must be refused or read, never
// crash; whatever reads must encode back to bytes that read as the same message. The input is
// then also played into a real server core as a conversation of four clients, so the handlers
// behind the decoder meet the same bytes.
// Built with -DPROTOCOL_WRITE_SEEDS (and without -fsanitize=fuzzer) it is instead a small program
// that writes valid messages into a folder, the seed corpus.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "protocol/Codec.h"
#include "server/ServerCore.h"

namespace {

using namespace rl;

class NullTransport : public server::Transport {
public:
    void send(server::ConnId, proto::Channel, std::span<const std::uint8_t> bytes) override {
        // What the server says must always read back.
        if (!proto::Decode(bytes)) __builtin_trap();
    }
    void disconnect(server::ConnId, proto::Cause) override {}
    // Paced like the real transport, with room the input turns on and off, so chat lines also
    // wait, batch and overflow their backlog.
    bool paced() const override { return true; }
    std::size_t room(server::ConnId) const override { return roomy ? 1500 : 0; }
    bool roomy = true;
};

const server::RoomRules& Rules() {
    static const server::RoomRules rules = [] {
        std::string error;
        auto loaded = server::RoomRules::Load(REVLINE_FUZZ_CONTENT_DIR, error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            __builtin_trap();
        }
        return *loaded;
    }();
    return rules;
}

// Input: chunks of [client byte][length byte][bytes]; four clients that said Hello, the first two
// in one room. The client byte: its low two bits the client, 0x80 the sequenced channel, 0x40 a
// tick after it, 0x20 no room on the transport while it is handled.
void PlayIntoCore(std::span<const std::uint8_t> data) {
    NullTransport transport;
    server::ServerCore core(transport, server::ServerConfig{}, Rules());
    double now = 0;
    for (server::ConnId id = 1; id <= 4; ++id) {
        core.onConnect(id, "10.0.0." + std::to_string(id));
        const auto hello = proto::Encode(proto::Hello{proto::kProtocolVersion, "revline", "1", "eu",
                                                      "user" + std::to_string(id), "fuzzing-install-token"});
        core.onReceive(id, proto::Channel::Reliable, hello);
    }
    core.onReceive(1, proto::Channel::Reliable, proto::Encode(proto::CreateRoom{"room", true, 2}));
    core.onReceive(2, proto::Channel::Reliable, proto::Encode(proto::JoinRoom{"room"}));
    std::size_t at = 0;
    while (at + 2 <= data.size()) {
        const server::ConnId id = 1 + data[at] % 4;
        const std::size_t n = std::min<std::size_t>(data[at + 1], data.size() - at - 2);
        const auto channel = data[at] & 0x80 ? proto::Channel::Sequenced : proto::Channel::Reliable;
        transport.roomy = (data[at] & 0x20) == 0;
        core.onReceive(id, channel, data.subspan(at + 2, n));
        if (data[at] & 0x40) core.tick(now += 0.7);
        at += 2 + n;
    }
    core.shutdown();
}

}  // namespace

#ifndef PROTOCOL_WRITE_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    proto::DecodeError error{};
    if (auto message = proto::Decode(bytes, &error)) {
        const auto again = proto::Encode(*message);
        auto back = proto::Decode(again);
        if (!back || !(*back == *message)) __builtin_trap();
    } else if (error == proto::DecodeError::None) {
        __builtin_trap();  // a refusal always says why
    }
    PlayIntoCore(bytes);
    return 0;
}

#else

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const proto::Pose pose{{0, 0.5f, 12}, {0, 0, 0, 1}};
    const std::vector<proto::Message> seeds{
        proto::Hello{proto::kProtocolVersion, "revline", "1.0", "eu", "1.2.3.4", "a-token-of-some-length"},
        proto::CreateRoom{R"({"Nt":1,"Na":"Bo","xeInd":0,"XeNa":"NULL"})", true, 2},
        proto::JoinRoom{"123456"},
        proto::SetProperties{{{"Bets", 500}, {"InRoom_IsOcReady", true}, {"Oc_NetworkPackageData", std::string("{}")}}},
        proto::CallRpc{1, "ReceiveStartMatchSignal", proto::RpcTarget::AllViaServer, {}},
        proto::CallRpc{1, "OnReceivedDoneSignal", proto::RpcTarget::Others, {std::string(R"({"speed":150,"time":12})")}},
        proto::Instantiate{2001, "Game Play Object/Network Player Object", pose, 0},
        proto::StreamState{2001, {true, false, 0.5f, false, 0.9f, 120.0f, 1.0f, 0.25f}},
        proto::SyncTransform{2001, pose},
        proto::ChatSubscribe{"WORLD", 10},
        proto::ChatPublish{"WORLD", R"({"nationIndex":0,"AuthValues":"x","playerName":"y","messengerText":"z"})"},
        proto::RoomJoined{"r", true, false, 2, 2, 1, 3, {{1, "a"}, {2, "b"}}, {{"Bets", 0}}, {}},
    };
    int written = 0;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const auto bytes = proto::Encode(seeds[i]);
        const std::string path = folder + "/seed-" + std::to_string(i);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) continue;
        written += std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        std::fclose(f);
    }
    if (written != static_cast<int>(seeds.size())) std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
    return written == static_cast<int>(seeds.size()) ? 0 : 1;
}

#endif
