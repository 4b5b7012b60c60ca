/*
 * Translates key codes to and from their text names by walking one table, so a name written by
 * KeyCodeName reads back as the same key.
 */
#include "platform/input/KeyNames.h"

#include <array>
#include <utility>

namespace rl {
namespace {

// A key added to KeyCode needs a row here, or it reads and writes as None. The rows need no
// particular order, because lookups compare the key and never use it as an index.
constexpr std::array<std::pair<KeyCode, const char*>, 56> kKeyNames{{
    {KeyCode::UpArrow, "UpArrow"},       {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::LeftArrow, "LeftArrow"},   {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::Space, "Space"},           {KeyCode::LeftShift, "LeftShift"},
    {KeyCode::RightShift, "RightShift"}, {KeyCode::LeftControl, "LeftControl"},
    {KeyCode::RightControl, "RightControl"}, {KeyCode::Escape, "Escape"},
    {KeyCode::Return, "Return"},         {KeyCode::Backspace, "Backspace"},
    {KeyCode::Tab, "Tab"},               {KeyCode::Keypad0, "Keypad0"},
    {KeyCode::Keypad1, "Keypad1"},       {KeyCode::Keypad2, "Keypad2"},
    {KeyCode::Keypad3, "Keypad3"},       {KeyCode::Keypad4, "Keypad4"},
    {KeyCode::Keypad5, "Keypad5"},       {KeyCode::Keypad6, "Keypad6"},
    {KeyCode::Keypad7, "Keypad7"},       {KeyCode::Keypad8, "Keypad8"},
    {KeyCode::Keypad9, "Keypad9"},       {KeyCode::KeypadPlus, "KeypadPlus"},
    {KeyCode::KeypadMinus, "KeypadMinus"}, {KeyCode::KeypadEnter, "KeypadEnter"},
    {KeyCode::KeypadPeriod, "KeypadPeriod"}, {KeyCode::Clear, "Clear"},
    {KeyCode::A, "A"}, {KeyCode::B, "B"}, {KeyCode::C, "C"}, {KeyCode::D, "D"}, {KeyCode::E, "E"},
    {KeyCode::F, "F"}, {KeyCode::G, "G"}, {KeyCode::H, "H"}, {KeyCode::I, "I"}, {KeyCode::J, "J"},
    {KeyCode::K, "K"}, {KeyCode::L, "L"}, {KeyCode::M, "M"}, {KeyCode::N, "N"}, {KeyCode::O, "O"},
    {KeyCode::P, "P"}, {KeyCode::Q, "Q"}, {KeyCode::R, "R"}, {KeyCode::S, "S"}, {KeyCode::T, "T"},
    {KeyCode::U, "U"}, {KeyCode::V, "V"}, {KeyCode::W, "W"}, {KeyCode::X, "X"}, {KeyCode::Y, "Y"},
    {KeyCode::Z, "Z"},
    {KeyCode::None, "None"},
}};

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    // Names must match exactly, capitals included: "space" gives None. Testing the key first means
    // a None slot is never compared by name, not even one without a row, whose name is null.
    for (const auto& [key, keyName] : kKeyNames)
        if (key != KeyCode::None && name == keyName) return key;
    return KeyCode::None;
}

const char* KeyCodeName(KeyCode key) {
    for (const auto& [k, name] : kKeyNames)
        if (k == key) return name;
    // Reached for a value without a row, such as KeyCode::Count.
    return "None";
}

}  // namespace rl
