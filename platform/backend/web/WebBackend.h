// The web backend: the 1,024 x 768 screen on the page's canvas, input from the page, activation from
// the tab's visibility and focus. The program runs on a thread of its own; the page's thread shows
// frames and passes input through shared memory, and never waits for the program.
#pragma once

#include "user/UserInternal.h"

namespace tsy::backend::web {

// Makes the shared screen and input queue and hands them to the page.
tsy::user::Backend* Start();

// What the page writes into the input queue: a kind and up to four numbers.
enum class Input { Move = 1, Button = 2, Key = 3, Activate = 4, Close = 5 };

}  // namespace tsy::backend::web
