#include "training/widgets/DotSpeedEntries.h"

#include "platform/Error.h"
#include "platform/StrToInt.h"
#include "platform/widgets/HandlerGuard.h"
#include "sound/Rhythm.h"
#include "training/widgets/SpeedText.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <cmath>

namespace training {

namespace {

const QString Unknown = QStringLiteral("—");

// What the learner typed, as the note quotes it: cut short so that the note keeps to its lines.
QString typedText(const QString &text)
{
    constexpr qsizetype Longest = 12;
    return text.size() <= Longest ? text : text.left(Longest - 1) + QStringLiteral("…");
}

// A caption ending at right, as wide as its text.
QLabel *captionBefore(QWidget *page, const QString &name, const QString &text, int right, int top)
{
    auto *label = new QLabel(text, page);
    label->setObjectName(name);
    const int width = label->sizeHint().width();
    label->setGeometry(right - width, top, width, 13);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit *entry(QWidget *page, const QString &name, int left, int top)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setGeometry(left, top, 49, 21);
    return edit;
}

} // namespace

DotSpeedEntries::DotSpeedEntries(QLineEdit *dotMs, QWidget *page, SignsPerMinute signsPerMinute,
                                 DotOfSignsPerMinute dotOfSignsPerMinute, QObject *parent)
    : QObject(parent), m_dotMs(dotMs), m_signsPerMinute(std::move(signsPerMinute)),
      m_dotOfSignsPerMinute(std::move(dotOfSignsPerMinute))
{
    // Below the dot length and its speed line, the captions ending left of the entries.
    constexpr int EntryLeft = 200, CaptionRight = EntryLeft - 6;
    wpmLabel = captionBefore(page, QStringLiteral("Label8"),
                             QStringLiteral("&скорость знаков, слов/мин"), CaptionRight, 178);
    wpmEdit = entry(page, QStringLiteral("Edit7"), EntryLeft, 174);
    spmLabel = captionBefore(page, QStringLiteral("Label9"), QStringLiteral("&знаков в минуту"),
                             CaptionRight, 204);
    spmEdit = entry(page, QStringLiteral("Edit8"), EntryLeft, 200);
    wpmLabel->setBuddy(wpmEdit);
    spmLabel->setBuddy(spmEdit);
    noteLabel = new QLabel(page);
    noteLabel->setObjectName(QStringLiteral("Label10"));
    noteLabel->setGeometry(12, 226, 304, 26);
    noteLabel->setWordWrap(true);
    noteLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // An entry is taken when its editing finishes, so that the speeds typed on the way to it
    // (1 and 10 of 100) never set the dot.
    for (QLineEdit *edit : {wpmEdit, spmEdit})
        connect(edit, &QLineEdit::editingFinished, this,
                platform::guarded([this, edit] { entryFinished(edit); }));
    connect(dotMs, &QLineEdit::textChanged, this, [this] {
        noteLabel->clear();
        showDot();
    });
    showDot();
}

std::optional<std::int32_t> DotSpeedEntries::dot() const
{
    try {
        const std::int32_t dotMs = platform::strToInt(m_dotMs->text());
        if (dotMs > 0)
            return dotMs;
    } catch (const platform::Error &) {
    }
    return std::nullopt;
}

QString DotSpeedEntries::wpmOfDot(std::optional<std::int32_t> dotMs) const
{
    return dotMs ? wpmText(sound::wpmOfDot(*dotMs)) : Unknown;
}

QString DotSpeedEntries::spmOfDot(std::optional<std::int32_t> dotMs) const
{
    const std::optional<std::int64_t> signs = dotMs ? m_signsPerMinute(*dotMs) : std::nullopt;
    return signs ? QString::number(*signs) : Unknown;
}

void DotSpeedEntries::showDot()
{
    const std::optional<std::int32_t> dotMs = dot();
    if (m_typing != wpmEdit)
        wpmEdit->setText(wpmOfDot(dotMs));
    if (m_typing != spmEdit)
        spmEdit->setText(spmOfDot(dotMs));
}

std::optional<std::int32_t> DotSpeedEntries::dotOfEntry(const QLineEdit *entry,
                                                        QString &refusal) const
{
    const QString text = entry->text().trimmed();
    const QString quoted = typedText(text);
    const QString kept = QStringLiteral(": длительность точки не изменена.");
    const std::optional<double> value = sound::parseNumber(text.toStdString());
    if (!value) {
        refusal = QStringLiteral("«%1» не число").arg(quoted) + kept;
        return std::nullopt;
    }
    if (entry == wpmEdit) {
        if (*value < sound::MinWpm || *value > sound::MaxWpm) {
            refusal = QStringLiteral("%1 слов/мин вне %2–%3")
                          .arg(quoted, wpmText(sound::MinWpm), wpmText(sound::MaxWpm)) +
                      kept;
            return std::nullopt;
        }
        return sound::dotOfWpm(*value);
    }
    const std::optional<std::int64_t> slowest = m_signsPerMinute(MaxDotMs);
    const std::optional<std::int64_t> fastest = m_signsPerMinute(MinDotMs);
    if (!slowest || !fastest) {
        refusal = QStringLiteral("Знаки и группы не дают скорости") + kept;
        return std::nullopt;
    }
    // None for a speed of 0; the bounds are those of the dot rounded to whole ms.
    const std::optional<double> dotMs = m_dotOfSignsPerMinute(*value);
    if (!dotMs || *dotMs < MinDotMs - 0.5 || *dotMs >= MaxDotMs + 0.5) {
        refusal =
            QStringLiteral("%1 зн/мин вне %2–%3").arg(quoted).arg(*slowest).arg(*fastest) + kept;
        return std::nullopt;
    }
    return std::int32_t(std::lround(*dotMs));
}

void DotSpeedEntries::entryFinished(QLineEdit *entry)
{
    // Only a text the learner changed: the speed shown is rounded, and taken back it could give
    // another dot.
    if (!entry->isModified())
        return;
    entry->setModified(false);
    QString refusal;
    const std::optional<std::int32_t> dotMs = dotOfEntry(entry, refusal);
    if (!dotMs) {
        entry->setText(entry == wpmEdit ? wpmOfDot(dot()) : spmOfDot(dot()));
        noteLabel->setText(refusal);
        return;
    }
    // The dot's own change shows the other entry; this one keeps the speed as typed.
    m_typing = entry;
    const auto done = qScopeGuard([this] { m_typing = nullptr; });
    m_dotMs->setText(QString::number(*dotMs));
    noteLabel->clear();
    // A dot of whole milliseconds can give a speed more than a percent off the one typed (47
    // words a minute is a dot of 26 ms, 46.2): the note says what is sent.
    const std::optional<double> typed = sound::parseNumber(entry->text().trimmed().toStdString());
    const double sent = sound::wpmOfDot(*dotMs);
    if (entry == wpmEdit && typed && std::abs(sent - *typed) > 0.01 * *typed)
        noteLabel->setText(
            QStringLiteral("Точка %1 мс: это %2 слов/мин.").arg(*dotMs).arg(wpmText(sent)));
}

} // namespace training
