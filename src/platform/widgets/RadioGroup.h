#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace platform {

// A group box of radio buttons in one column with an item index (-1: none selected).
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(const QString &caption, QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    int itemIndex() const;
    void setItemIndex(int index);
    QStringList items() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButtons();

    QButtonGroup *m_buttons = nullptr;
};

} // namespace platform
