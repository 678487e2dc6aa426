#pragma once

// The operating drills as transmission modes: "Позывные", "Слова", "Сокращения", "QSO" and
// "Радиограмма" in the transmission menu after the window's own four modes, checked like them
// (one mode of all nine at a time) and remembered in Morse.ini beside them. A start in one of them
// sends material drawn for it (training/material) instead of random groups; the copy check, the
// record and sending practice take it as they take groups.

#include "training/material/Material.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QAction;
class TForm1;

class OperatingDrills : public QObject
{
    Q_OBJECT
public:
    static constexpr int KindCount = 5;

    // Adds the items to the window's transmission menu (after the window's own modes, so it is
    // made before anything else adds items there) and checks the one Morse.ini remembers.
    explicit OperatingDrills(TForm1 *form);
    ~OperatingDrills() override;

    // In the order of training::material::Kind.
    std::array<QAction *, KindCount> items{};

    // The drill checked now; none while one of the window's own modes is.
    std::optional<training::material::Kind> checked() const;
    void check(training::material::Kind kind); // as a click on its item does

    // A radiogram's groups and how many: handed in by the training window's drills tab at every
    // load and change (Morse.ini's "Training" keys "radiogram" and "radiogram_groups"); letters
    // and 50 until then.
    training::material::RadiogramGroups radiogramGroups =
        training::material::RadiogramGroups::Letters;
    int radiogramCount = 50;

    // Where the lists are read from; the data folder beside the program unless set.
    void setListFolder(const QString &folder);
    const QString &listFolder() const { return m_folder; }

    // The lists, read from the folder when first needed.
    const training::material::Lists &lists() const;

    // What a start of the checked drill sends: the layout the window shows (Latin once only the
    // Latin layout is shown), as many items as the settings' groups (a QSO a start; a
    // radiogram as the two above say), seeded from the
    // clock's time of day. Throws platform::Error with the list's problem when a list the drill
    // needs can't be used.
    training::material::Drawn drawNow() const;
    // As drawNow, for the given kind.
    training::material::Drawn draw(training::material::Kind kind) const;
    bool latinNow() const;

    // The data folder beside the program, "data", or the installed one, "../share/tikton",
    // whichever holds the word lists (the first when neither does).
    static QString defaultListFolder();

private:
    void clicked(training::material::Kind kind);
    void restore();

    TForm1 *m_form;
    QString m_folder;
    mutable std::unique_ptr<training::material::Lists> m_lists; // read at the first draw
};
