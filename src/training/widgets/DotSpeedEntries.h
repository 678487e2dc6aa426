#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace training {

// The dot length's speed in the units learners count in, beside it on the settings window's
// page: words per minute (PARIS: a dot of 1200 / WPM ms) and signs per minute (the training
// tab's groups at the dot's own speed, unstretched). Each entry sets the dot length, whole ms,
// when its editing finishes (Return, or the focus leaving it), and the other entry follows; a
// change of the dot length shows in both. An entry that gives no dot within the settings' speeds
// (1 to 120 WPM) leaves the dot length as it is, the note says why, and the entry shows the
// dot's speed again.
class DotSpeedEntries : public QObject
{
    Q_OBJECT
public:
    // Signs per minute at a dot length, as the training tab counts them; none when its groups
    // give no speed.
    using SignsPerMinute = std::function<std::optional<std::int64_t>(std::int32_t dotMs)>;
    // The dot length, ms, unrounded, at which those groups run at a number of signs per minute;
    // none as above.
    using DotOfSignsPerMinute = std::function<std::optional<double>(double signsPerMinute)>;

    // The entries are made on page, whose dot length edit dotMs is (neither owned).
    DotSpeedEntries(QLineEdit *dotMs, QWidget *page, SignsPerMinute signsPerMinute,
                    DotOfSignsPerMinute dotOfSignsPerMinute, QObject *parent);

    static constexpr std::int32_t MinDotMs = 10, MaxDotMs = 1200; // 120 and 1 WPM

    QLabel *wpmLabel = nullptr;
    QLineEdit *wpmEdit = nullptr; // words per minute
    QLabel *spmLabel = nullptr;
    QLineEdit *spmEdit = nullptr; // signs per minute
    QLabel *noteLabel = nullptr;  // why an entry left the dot length as it was

    // Shows the dot length's speeds in the entries, but in the one that is setting it.
    void showDot();

private:
    void entryFinished(QLineEdit *entry);
    // The dot length an entry's text gives, or the note on why it gives none.
    std::optional<std::int32_t> dotOfEntry(const QLineEdit *entry, QString &refusal) const;
    QString wpmOfDot(std::optional<std::int32_t> dotMs) const;
    QString spmOfDot(std::optional<std::int32_t> dotMs) const;
    std::optional<std::int32_t> dot() const;

    QLineEdit *m_dotMs;
    SignsPerMinute m_signsPerMinute;
    DotOfSignsPerMinute m_dotOfSignsPerMinute;
    QLineEdit *m_typing = nullptr; // the entry whose speed is setting the dot length now
};

} // namespace training
