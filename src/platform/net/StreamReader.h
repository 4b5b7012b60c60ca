#pragma once
// Reads a received state stream in the order it was written. The first value of another
// type than asked for (or a missing one) stops the reading: that read and every later one
// fail, and what was read before keeps its new value.
//
//   StreamReader in(values);
//   in.Read(isOcBopCon) && in.Read(isOcTangGa) && in.Read(ocWheelieSlider) ...
#include <cmath>
#include <cstddef>
#include <variant>

#include "platform/net/StreamValue.h"

namespace rl {

class StreamReader {
public:
    explicit StreamReader(const StreamValues& values) : values_(values) {}

    template <class T>
    bool Read(T& out) {
        if (failed_ || next_ >= values_.size()) return Fail();
        const T* value = std::get_if<T>(&values_[next_]);
        if (!value) return Fail();
        if constexpr (std::is_same_v<T, float>)
            if (!std::isfinite(*value)) return Fail();
        out = *value;
        ++next_;
        return true;
    }
    bool failed() const { return failed_; }
    // Every value read and nothing left over.
    bool complete() const { return !failed_ && next_ == values_.size(); }
    std::size_t position() const { return next_; }

private:
    bool Fail() {
        failed_ = true;
        return false;
    }
    const StreamValues& values_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

}  // namespace rl
