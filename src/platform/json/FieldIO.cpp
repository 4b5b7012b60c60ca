/*
 * Holds the parts of JSON field reading and writing that need no templates: error reports, object
 * references, the text forms of special floats, and the loading of files. References are queued
 * while fields are read and looked up later, once the objects they name exist. LoadJsonFile reads
 * the text and passes it to the shared ContentCache, which calls back into ParseJson when it has
 * no matching tree.
 */
#include "platform/json/FieldIO.h"

#include "platform/json/ContentCache.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TextFile.h"

namespace rl {

void JsonReadContext::Error(const std::string& fieldPath, std::string_view what) {
    ++errors_;
    Log::Error(source_ + ": field '" + fieldPath + "': " + std::string(what) + "; keeping the default");
}

// The queue is swapped out first, so a resolver that defers another does not disturb the loop; the
// new one waits for the next call. The queued functions write through pointers to the fields read,
// so those fields must not have moved or been destroyed by now.
void JsonReadContext::ResolveReferences() {
    std::vector<std::function<void()>> list;
    list.swap(deferred_);
    for (auto& resolve : list) resolve();
}

GameObject* JsonReadContext::FindObject(std::string_view path) const {
    if (referenceRoot) {
        Transform* t = referenceRoot->Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    if (!scene || path.empty()) return nullptr;
    // Scene lookups get exactly one added slash: "Car/Wheel" and "/Car/Wheel" both search for
    // "/Car/Wheel".
    std::string rooted(1, '/');
    rooted.append(path.front() == '/' ? path.substr(1) : path);
    return scene->Find(rooted);
}

namespace json_detail {

const char* KindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "true/false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        default: return "something else";
    }
}

// Leaves out untouched on false, which is how a field keeps its default.
bool ReadFloat(const Json& j, double& out) {
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    // JSON has no infinities; curves need them for stepped keys.
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "Infinity" || s == "inf") {
            out = std::numeric_limits<double>::infinity();
            return true;
        }
        if (s == "-Infinity" || s == "-inf") {
            out = -std::numeric_limits<double>::infinity();
            return true;
        }
        if (s == "NaN") {
            out = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
    }
    return false;
}

Json WriteFloat(double v) {
    // These spellings must stay among those ReadFloat accepts, or a written value would not read
    // back.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return Json(v);
}

Json WriteFloat(float v) {
    if (!std::isfinite(v)) return WriteFloat(double(v));
    // A float goes out as its own shortest text (0.1f as 0.1), not the widened double's digits.
    char buffer[32];
    // Widened directly, 0.1f would print as 0.10000000149011612. Its shortest text is "0.1", which
    // strtod turns into the double that prints as 0.1.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return Json(double(v));
    // to_chars writes no terminator, so the text is copied into a string for strtod.
    return Json(std::strtod(std::string(buffer, end).c_str(), nullptr));
}

// A target under root gets a path relative to it; any other gets a path from the top with a
// leading slash.
std::string ReferencePath(const Transform* target, const Transform* root) {
    if (root && target->IsChildOf(*root)) return target->PathFrom(root);
    std::string rooted(1, '/');
    rooted += target->PathFrom(nullptr);
    return rooted;
}

}  // namespace json_detail

std::optional<Json> ParseJson(std::string_view text, std::string_view source) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix; keep line and column.
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        Log::Error(std::string(source) + ": " + what);
    } catch (const std::exception& e) {
        Log::Error(std::string(source) + ": " + e.what());
    }
    return std::nullopt;
}

namespace {

// Atomic, so loads on several threads can count without a lock.
std::atomic<int> jsonFilesRead{0};
std::atomic<std::int64_t> jsonFileMicroseconds{0};

}  // namespace

std::optional<Json> LoadJsonFile(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    struct Count {
        std::chrono::steady_clock::time_point start;
        // Runs on every return, so files that could not be read count too, and the time covers the
        // cache lookup or parse.
        ~Count() {
            ++jsonFilesRead;
            jsonFileMicroseconds += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        }
    } count{start};
    std::string text, error;
    if (!ReadTextFile(path, kMaxContentFileBytes, text, error)) {
        Log::Error(path + ": cannot read the file (" + error + ")");
        return std::nullopt;
    }
    return ContentCache::Shared().Parse(path, text);
}

JsonFileReads JsonFilesRead() { return {jsonFilesRead.load(), double(jsonFileMicroseconds.load()) / 1000.0}; }

// Indent -1 keeps the text on one line, and the false leaves non-ASCII characters as UTF-8 instead
// of escaping them.
std::string DumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace rl
