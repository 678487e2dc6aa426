// Makes a record of made-up sessions for the statistics window's benchmark and screenshots:
//   bench_make_record <path> <sessions> <signs per session> <days>
// The sessions spread over the last <days> days; the made-up learner gets better and faster
// over time and keeps a few weak signs (Ж, Щ, Ю, Э and 6 confused with their neighbours). Prints
// the file's size per session.

#include "record/Record.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <random>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_make_record <path> <sessions> <signs> <days>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int sessions = std::atoi(argv[2]);
    const int signsPerSession = std::atoi(argv[3]);
    const int days = std::atoi(argv[4]);
    const QString letters = QStringLiteral("0123456789АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЬЭЮЯ");
    const QString weak = QStringLiteral("ЖЩЮЭ6");
    const QString lookAlike = QStringLiteral("ХШУЕ7");
    std::mt19937 random(20261224);
    std::uniform_real_distribution<double> unit(0, 1);

    record::Record rec(path);
    const QDateTime end = QDateTime::currentDateTimeUtc();
    const QDateTime start = end.addDays(-days);
    const qint64 span = start.secsTo(end);
    for (int n = 0; n < sessions; ++n) {
        const double progress = sessions > 1 ? double(n) / (sessions - 1) : 1.0;
        record::Session s;
        s.started = start.addSecs(qint64(progress * double(span)) - qint64(unit(random) * 3600));
        s.mode = n % 3 == 0 ? QStringLiteral("digits") : QStringLiteral("mixed");
        s.dotMs = int(90 - 40 * progress);
        // About 64 signs a minute at a dot of 60 ms, as measured for mixed groups.
        s.signsPerMinute = 3860.0 / s.dotMs * (0.95 + 0.1 * unit(random));
        s.groupsPerMinute = s.signsPerMinute / 5;
        s.durationMs = qint64(signsPerSession / s.signsPerMinute * 60000);
        for (int i = 0; i < signsPerSession; ++i) {
            const QString sign = s.mode == QLatin1String("digits")
                                     ? letters.mid(int(random() % 10), 1)
                                     : letters.mid(int(random() % letters.size()), 1);
            const qsizetype weakAt = weak.indexOf(sign);
            const double errorRate = (weakAt >= 0 ? 0.45 : 0.12) * (1.0 - 0.6 * progress);
            record::Place place{sign, sign, true, i / 5};
            const double roll = unit(random);
            if (roll < errorRate * 0.25) {
                place.copied.clear(); // missed
                place.correct = false;
            } else if (roll < errorRate) {
                place.copied = weakAt >= 0 ? lookAlike.mid(weakAt, 1)
                                           : letters.mid(int(random() % letters.size()), 1);
                place.correct = place.copied == sign;
            }
            s.signsSent += 1;
            s.signsRight += place.correct ? 1 : 0;
            s.places.push_back(place);
        }
        rec.addSession(s);
    }
    const qint64 bytes = QFileInfo(path).size();
    std::printf("%d sessions of %d signs: %lld bytes, %.0f bytes per session\n", sessions,
                signsPerSession, static_cast<long long>(bytes),
                double(bytes) / std::max(1, sessions));
    return 0;
}
