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

bool MenuBarEscape::eventFilter(QObject *watched, QEvent *event)
{
    if (m_bar == nullptr)
        return false;
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_bar && widget->window() == m_bar->window())
            m_focusBefore = widget;
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *menu = qobject_cast<QMenu *>(watched);
    if (menu == nullptr || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape ||
        !m_bar->actions().contains(menu->menuAction()))
        return false;
    // The menu handles its Escape first (it closes and hands the keyboard to the bar); the bar
    // lets go of it right after.
    QMetaObject::invokeMethod(this, &MenuBarEscape::leaveBar, Qt::QueuedConnection);
    return false;
}

void MenuBarEscape::leaveBar()
{
    if (m_bar == nullptr || !m_bar->hasFocus())
        return;
    // Another menu of the bar opened meanwhile (an arrow key): the bar keeps the keyboard.
    const QAction *active = m_bar->activeAction();
    if (active != nullptr && active->menu() != nullptr && active->menu()->isVisible())
        return;
    // A second Escape is what leaves the bar's keyboard mode; the focus goes back to the
    // control that had it before the menu, or, without one, to the window itself.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(m_bar, &escape);
    if (!m_bar->hasFocus())
        return;
    if (m_focusBefore != nullptr && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::MenuBarFocusReason);
    else
        m_bar->clearFocus();
}

} // namespace platform
