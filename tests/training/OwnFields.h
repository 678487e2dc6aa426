#pragma once

#include "training/widgets/TrainingSheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <memory>

namespace trainingtests {

// The settings window's fields that the training window's tabs look at, on a window of the
// test's own, at the settings' defaults: a dot of 30 ms, pause factor 1, five signs a group, 3/1.
struct OwnFields
{
    OwnFields()
        : window(std::make_unique<QWidget>()),
          dot(new QLineEdit(QStringLiteral("30"), window.get())),
          signPause(new QLineEdit(QStringLiteral("1"), window.get())),
          signs(new QLineEdit(QStringLiteral("5"), window.get())),
          ratio(new QComboBox(window.get()))
    {
        ratio->setEditable(true);
        ratio->addItems({QStringLiteral("3/1"), QStringLiteral("4/1")});
    }

    // The window stands for the dot's page and for the settings window.
    training::RhythmFields fields() const
    {
        return {dot, signPause, signs, ratio, window.get(), window.get()};
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *dot;
    QLineEdit *signPause;
    QLineEdit *signs;
    QComboBox *ratio;
};

} // namespace trainingtests
