#include "platform/widgets/MenuBarEscape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace platform {

MenuBarEscape::MenuBarEscape(QMenuBar *bar) : QObject(bar), m_bar(bar)
{
    qApp->installEventFilter(this);
}

QMenuBar *MenuBarEscape::bar() const
{
    return qobject_cast<QMenuBar *>(m_bar.data());
}

bool MenuBarEscape::eventFilter(QObject *watched, QEvent *event)
{
    QMenuBar *const menuBar = bar();
    if (menuBar == nullptr)
        return false;
    // The control that has the keyboard before a menu opens: the bar's window's own focus
    // child, which Qt keeps also while the window is not the active one (no window manager).
    if (watched == menuBar && event->type() == QEvent::MouseButtonPress) {
        QWidget *focused = menuBar->window()->focusWidget();
        m_focusBefore = focused != menuBar ? focused : nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *menu = qobject_cast<QMenu *>(watched);
    if (menu == nullptr || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape ||
        !menuBar->actions().contains(menu->menuAction()))
        return false;
    // The menu handles its Escape first (it closes and hands the keyboard to the bar); the bar
    // lets go of it right after.
    QMetaObject::invokeMethod(this, &MenuBarEscape::leaveBar, Qt::QueuedConnection);
    return false;
}

void MenuBarEscape::leaveBar()
{
    QMenuBar *const menuBar = bar();
    if (menuBar == nullptr)
        return;
    const auto barHasKeyboard = [menuBar] { return menuBar->window()->focusWidget() == menuBar; };
    if (!barHasKeyboard())
        return;
    // Another menu of the bar opened meanwhile (an arrow key): the bar keeps the keyboard.
    const QAction *active = menuBar->activeAction();
    if (active != nullptr && active->menu() != nullptr && active->menu()->isVisible())
        return;
    // A second Escape is what leaves the bar's keyboard mode; the focus goes back to the
    // control that had it before the menu, or, without one, to the window itself.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(menuBar, &escape);
    if (!barHasKeyboard())
        return;
    if (m_focusBefore != nullptr && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::MenuBarFocusReason);
    else
        menuBar->clearFocus();
}

} // namespace platform
