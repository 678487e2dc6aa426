#pragma once

#include "sound/Band.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace platform {
class ProfileFile;
}

namespace training {

// The training window's "Эфир" tab: band conditions on or off, the signal-to-noise ratio, the
// receiver's bandwidth, fading, other stations and static, and a button that plays five seconds
// of them. Its values are kept in Morse.ini's section "Band" (keys "on", "snr", "bandwidth",
// "qsb_depth", "qsb_rate", "qrm", "qrn"), stored whenever the learner changes one (changed()).
class BandSheet : public QWidget
{
    Q_OBJECT
public:
    // listen plays some seconds of the conditions as they stand (the window's glue); it may
    // throw platform::Error.
    explicit BandSheet(std::function<void(const sound::BandSettings &)> listen);

    QCheckBox *onBox = nullptr;          // "помехи в эфире"
    QSpinBox *snrEdit = nullptr;         // dB
    QSpinBox *bandwidthEdit = nullptr;   // Hz
    QSpinBox *qsbDepthEdit = nullptr;    // dB
    QSpinBox *qsbRateEdit = nullptr;     // fades a minute
    QSpinBox *qrmEdit = nullptr;         // stations
    QSpinBox *qrnEdit = nullptr;         // crashes a minute
    QPushButton *listenButton = nullptr; // "Прослушать"
    QLabel *noteLabel = nullptr;         // what a loaded value was taken as

    sound::BandSettings settings() const;
    void setSettings(const sound::BandSettings &settings);

    // Reads the section; a value outside its range or not a number is taken within it, and
    // the note says what it was taken as.
    void load(const platform::ProfileFile &ini);
    // Writes the seven keys when the file has any of them already or a value is not its
    // default, so a file of a learner who never used the tab stays as it was.
    void save(platform::ProfileFile &ini) const;

signals:
    // The learner changed a value of the tab (not a load).
    void changed();

private:
    void showEnabled();

    std::function<void(const sound::BandSettings &)> m_listen;
    bool m_loading = false;
};

} // namespace training
