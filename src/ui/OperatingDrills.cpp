/*
 * Adds five checkable drill items to the main window's menu and makes a drill and the window's
 * four own modes exclude each other. A click checks the item and saves the drill's name, and the
 * constructor reads the name back and checks it again. A draw turns the drill, the shown layout,
 * the settings field and the clock into one request for the material code. The word lists behind
 * it are loaded on first use and kept until the folder changes.
 */
#include "ui/OperatingDrills.h"

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/StrToInt.h"
#include "platform/widgets/HandlerGuard.h"
#include "settings/Unit2.h"
#include "training/WindowState.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace material = training::material;

namespace {

// An item's position in items is its kind's position here; checked() and check() pair the two
// arrays by index.
constexpr std::array<material::Kind, OperatingDrills::KindCount> Kinds{
    material::Kind::Calls, material::Kind::Words, material::Kind::Abbreviations,
    material::Kind::Qso, material::Kind::Radiogram};

constexpr int MaxItems = 500;

} // namespace

OperatingDrills::OperatingDrills(TForm1 *form)
    : QObject(form), m_form(form), m_folder(defaultListFolder())
{
    setObjectName(QStringLiteral("OperatingDrills"));
    QMenu *menu = form->N2;
    for (std::size_t i = 0; i < Kinds.size(); ++i) {
        const material::Kind kind = Kinds[i];
        auto *item = new QAction(QString::fromUtf8(material::kindCaption(kind)), menu);
        item->setObjectName(
            QStringLiteral("Drill_%1").arg(QLatin1String(material::kindName(kind))));
        item->setCheckable(true);
        menu->addAction(item);
        // triggered comes from a user's click, not from setChecked(), so restoring a drill doesn't
        // write the settings again. A click on the checked item first unchecks it, and check()
        // then turns it back on.
        connect(item, &QAction::triggered, this,
                platform::guarded([this, kind] { clicked(kind); }));
        items[i] = item;
    }
    // A mode of the window's own checked, by a click or by code, unchecks the drills.
    for (QAction *mode : {form->N10, form->N11, form->N12, form->N13})
        connect(mode, &QAction::toggled, this, [this](bool on) {
            // check() switches these modes off, which also emits toggled; a switch to off must
            // leave the drills alone.
            if (on)
                for (QAction *item : items)
                    item->setChecked(false);
        });
    // Must follow the loop above, because check() dereferences the pointers in items.
    restore();
}

OperatingDrills::~OperatingDrills() = default;

QString OperatingDrills::defaultListFolder()
{
    const QString app = platform::appDir();
    const QStringList candidates{app + QStringLiteral("/data"),
                                 QDir::cleanPath(app + QStringLiteral("/../share/tikton"))};
    for (const QString &folder : candidates) {
        if (QFileInfo::exists(folder + QStringLiteral("/words-ru.txt")))
            return folder;
    }
    return candidates.front();
}

void OperatingDrills::setListFolder(const QString &folder)
{
    m_folder = folder;
    // The next lists() call reads the new folder. References obtained from lists() before this
    // point become invalid.
    m_lists.reset();
}

std::optional<material::Kind> OperatingDrills::checked() const
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->isChecked())
            return Kinds[i];
    }
    return std::nullopt;
}

void OperatingDrills::check(material::Kind kind)
{
    for (QAction *mode : {m_form->N10, m_form->N11, m_form->N12, m_form->N13})
        mode->setChecked(false);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setChecked(Kinds[i] == kind);
}

void OperatingDrills::clicked(material::Kind kind)
{
    check(kind);
    training::WindowState state;
    state.otherMode = QLatin1String(material::kindName(kind));
    EnsureSettingsFile();
    state.save(SettingsSaveFileName());
}

void OperatingDrills::restore()
{
    const training::WindowState state = training::WindowState::load(SettingsFileName());
    // A stored name that matches no kind leaves the menu as it is.
    if (const std::optional<material::Kind> kind =
            material::kindOfName(state.otherMode.toStdString()))
        check(*kind);
}

const material::Lists &OperatingDrills::lists() const
{
    if (!m_lists)
        m_lists = std::make_unique<material::Lists>(m_folder);
    return *m_lists;
}

bool OperatingDrills::latinNow() const
{
    // isHidden() looks at the button's own state; !isVisible() would also hold while the whole
    // window is hidden.
    return m_form->BitBtn4->isHidden();
}

material::Drawn OperatingDrills::drawNow() const
{
    const std::optional<material::Kind> kind = checked();
    return kind ? draw(*kind) : material::Drawn{};
}

material::Drawn OperatingDrills::draw(material::Kind kind) const
{
    material::Request request;
    request.kind = kind;
    request.latin = latinNow();
    if (kind == material::Kind::Qso)
        request.count = 1;
    else if (kind == material::Kind::Radiogram) {
        request.radiogram = radiogramGroups;
        request.count = radiogramCount;
    } else
        request.count = std::clamp(platform::strToInt(Form2->Edit4->text()), 1, MaxItems);
    request.seed = std::uint64_t(platform::services().clock->timeOfDayMs());
    // lists() is called inside the try because its first use loads the files, so a load error gets
    // the drill's caption too.
    try {
        return material::draw(lists(), request);
    } catch (const material::ListError &error) {
        throw platform::Error(QStringLiteral("Режим «%1» не начат: %2")
                                  .arg(QString::fromUtf8(material::kindCaption(kind)),
                                       QString::fromUtf8(error.what()))
                                  .toStdString());
    }
}
