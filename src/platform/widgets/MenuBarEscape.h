#pragma once

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

namespace platform {

// Escape in a menu opened from the menu bar closes the menu and gives the keyboard back to the
// control that had it, at once. Qt's own menu bar keeps the keyboard after such an Escape (its
// title stays highlighted, waiting for arrow keys or another Escape), so typed keys would go to
// the bar and the keypad would seem deaf with no visible reason. The guard lives as long as the
// bar, and covers menus added to the bar later too.
class MenuBarEscape : public QObject
{
    Q_OBJECT
public:
    explicit MenuBarEscape(QMenuBar *bar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void leaveBar();
    // The bar while it is one: none once its destruction has begun.
    QMenuBar *bar() const;

    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_focusBefore; // the control that had the keyboard when the bar was clicked
};

} // namespace platform
