#pragma once
// The per-install identity token: a random secret made once and kept beside the saves. The
// server binds a user id to it, so nobody else can speak under that id. It is never logged.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rl {

class IdentityToken {
public:
    static constexpr std::string_view kFileName = "identity.token";
    static constexpr std::size_t kHexLength = 64;  // 256 random bits

    // The token kept in `folder`, made and written there first when there is none or the file
    // does not hold a well-formed token. None (with the reason) when it cannot be written.
    static std::optional<std::string> LoadOrCreate(const std::filesystem::path& folder, std::string& error);
    // The same in the game's data folder.
    static std::optional<std::string> LoadOrCreate(std::string& error);

    static bool IsWellFormed(std::string_view token);
    static std::string Generate();
};

}  // namespace rl
