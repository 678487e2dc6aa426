#pragma once

#include <exception>
#include <utility>

namespace platform {

// The boundary between the program's handlers and Qt's event delivery. An error must not
// unwind through Qt: it would skip Qt's own clean-up on the way. So every handler runs inside
// a guard that catches what escapes it, shows the text in the standard error box (error icon,
// OK, the program's name as title) and returns to Qt as if the handler had ended normally.
// Whatever the handler changed before the error stays changed.
//
// Guard a handler where it is connected:
//     connect(button, &QPushButton::clicked, this, platform::guarded(this, &TForm1::Click));
//     connect(action, &QAction::triggered, this, platform::guarded([this] { N5Click(); }));
// and an event override or filter by running its body through runGuarded():
//     void keyPressEvent(QKeyEvent *e) override { platform::runGuarded([&] { ... }); }

// Shows the error in the box; for the guards, callable only from inside a catch block.
void showCurrentError();

// Runs body; true when it returned, false when an error escaped it and was shown.
template <typename Body> bool runGuarded(Body &&body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        showCurrentError();
    }
    return false;
}

// A guarded handler without arguments: what a connect needs for signals whose arguments the
// handler does not take.
template <typename Handler> auto guarded(Handler handler)
{
    return [handler = std::move(handler)]() mutable { runGuarded(handler); };
}

template <typename Object, typename Base> auto guarded(Object *object, void (Base::*method)())
{
    return [object, method] { runGuarded([object, method] { (object->*method)(); }); };
}

} // namespace platform
