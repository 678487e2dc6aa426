/*
 * Keeps a column of radio buttons in a titled box and names the selected one by its position. The
 * button group holds the selection and knows each button by its index as id, so the index methods
 * and the layout look buttons up by id. A new list or a new size lays the column out again.
 */
#include "platform/widgets/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QResizeEvent>

namespace platform {

RadioGroup::RadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this))
{
    m_buttons->setExclusive(true);
}

// Replaces the old buttons, so the selection goes with them and itemIndex() gives -1 until one is
// set.
void RadioGroup::setItems(const QStringList &items)
{
    const auto old = m_buttons->buttons();
    for (QAbstractButton *button : old) {
        m_buttons->removeButton(button);
        delete button;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        m_buttons->addButton(button, i);
        // Qt doesn't show a child by itself when its parent is already visible.
        if (isVisible())
            button->show();
    }
    placeButtons();
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    for (int i = 0; m_buttons->button(i) != nullptr; ++i)
        texts << m_buttons->button(i)->text();
    return texts;
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

// An index with no button, such as -1 or one past the end, clears the selection.
void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: an exclusive group cannot uncheck its last checked button.
    m_buttons->setExclusive(false);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    placeButtons();
}

// One column of equal rows between the caption and the bottom edge.
void RadioGroup::placeButtons()
{
    const auto buttons = m_buttons->buttons();
    if (buttons.isEmpty())
        return;
    const int top = fontMetrics().height() + 2;
    const int rows = int(buttons.size());
    // Height 100 with font height 16 puts top at 18, so three items get (100 - 18 - 4) / 3 = 26
    // pixels each.
    const int rowHeight = qMax(1, (height() - top - 4) / rows);
    for (int i = 0; i < rows; ++i)
        m_buttons->button(i)->setGeometry(8, top + i * rowHeight, qMax(1, width() - 16), rowHeight);
}

} // namespace platform
