#pragma once
// A phone's on-screen keyboard comes up for a focused text field of the page, never for a
// canvas: the page keeps a hidden field that has the focus while the game wants text, and
// what is typed there reaches the game as SDL's text events (a browser build only).

namespace rl {

void ShowSoftKeyboard(bool on);

}  // namespace rl
