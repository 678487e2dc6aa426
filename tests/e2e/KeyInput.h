#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace e2e {

// A character typed while the given keypad button has the focus, as the keyboard delivers it.
inline void Type(QWidget *button, const QString &text)
{
    QTest::sendKeyEvent(QTest::Press, button, Qt::Key(text.toUpper()[0].unicode()), text,
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, button, Qt::Key(text.toUpper()[0].unicode()), text,
                        Qt::NoModifier);
}

} // namespace e2e
