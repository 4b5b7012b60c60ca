#pragma once
// Binds each user id to the token of the install that first used it, so nobody else can speak
// under that id. Bounded: when full, the binding seen longest ago that is not online goes.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace rl::server {

class Identities {
public:
    explicit Identities(std::size_t capacity = 200000) : capacity_(capacity) {}
    // True when userId is free or bound to this token; binds it and marks it online.
    bool claim(const std::string& userId, const std::string& token, double now);
    void release(const std::string& userId, double now);
    std::size_t size() const { return bindings_.size(); }
    // Players online: user ids with at least one connection (an install's room and chat clients
    // are one player).
    std::size_t online() const { return online_; }
    bool isOnline(const std::string& userId) const;
    template <class F> void forEachOnline(F f) const {
        for (const auto& [userId, binding] : bindings_)
            if (binding.online > 0) f(userId);
    }

    // The bindings as text, one "user id<TAB>digest in hex" per line: no token is ever written.
    std::string Save() const;
    // Adds the bindings of a Save; lines that do not read are skipped. Returns how many were read.
    std::size_t Load(const std::string& text);
    // Whether a binding was added since the last Save.
    bool changed() const { return changed_; }

private:
    struct Binding {
        std::string tokenDigest;
        int online = 0;
        double lastSeen = 0;
    };
    void evictOne();
    std::size_t capacity_;
    std::unordered_map<std::string, Binding> bindings_;
    mutable bool changed_ = false;
    std::size_t online_ = 0;
};

}  // namespace rl::server
