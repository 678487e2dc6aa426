/*
 * Turns a Qt SQL error into a short Russian phrase for the learner. The driver's native code is
 * first reduced to SQLite's primary code, which then either answers whether the file is merely
 * locked or picks a phrase from a fixed table. A system error number, when given, is looked up in
 * a second table and added in brackets.
 */
#include "record/SqliteErrors.h"

#include <QSqlError>

#include <cerrno>

namespace record {

namespace {

// Compared with a code already reduced to its low byte, so an extended code entered here would
// never match.
struct Meaning
{
    int code;
    const char *text; // UTF-8
};

// SQLite's primary result codes (sqlite3.h) that a record can meet, in the order of their values.
constexpr Meaning Meanings[] = {
    {1, "ошибка в запросе к записи"},
    {2, "внутренняя ошибка базы данных"},
    {3, "нет прав на доступ к файлу"},
    {4, "действие прервано"},
    {5, "занята другой программой"},
    {6, "занята другой программой"},
    {7, "не хватает памяти"},
    {8, "нет прав на запись"},
    {9, "действие прервано"},
    {10, "ошибка ввода-вывода"},
    {11, "файл повреждён"},
    {13, "диск заполнен"},
    {14, "файл не открывается"},
    {15, "блокировка файла не удалась"},
    {16, "база данных пуста"},
    {17, "схема изменилась во время чтения"},
    {18, "данные слишком велики"},
    {19, "данные нарушают ограничения записи"},
    {20, "данные не того типа"},
    {21, "неверное обращение к базе данных"},
    {22, "файловая система не поддерживает нужных действий"},
    {23, "нет разрешения"},
    {25, "номер параметра вне диапазона"},
    {26, "файл не является базой данных"},
};

struct OsMeaning
{
    int number;
    const char *text; // UTF-8
};

// Keyed by the errno macros because their numbers differ between systems.
constexpr OsMeaning OsMeanings[] = {
    {EPERM, "действие не разрешено"},
    {ENOENT, "нет такого файла или каталога"},
    {EIO, "ошибка ввода-вывода"},
    {EACCES, "доступ запрещён"},
    {EBUSY, "устройство занято"},
    {EISDIR, "это каталог"},
    {ENOTDIR, "в пути не каталог"},
    {EMFILE, "открыто слишком много файлов"},
    {EFBIG, "файл слишком велик"},
    {ENOSPC, "нет места на устройстве"},
    {EROFS, "файловая система только для чтения"},
    {EDQUOT, "превышена дисковая квота"},
    {ENOLCK, "нет свободных блокировок"},
};

} // namespace

int sqliteCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // SQLite keeps the primary code in the low byte of an extended one: 2067 & 0xff is 19, a
    // broken constraint. Native text that is no number gives 0.
    return ok ? code & 0xff : 0;
}

bool isBusy(const QSqlError &error)
{
    const int code = sqliteCode(error);
    // Extended forms count too: 261 reduces to 5.
    return code == 5 || code == 6;
}

QString describeOsError(int osError)
{
    for (const OsMeaning &meaning : OsMeanings)
        if (meaning.number == osError)
            return QString::fromUtf8(meaning.text);
    // A number outside the table is still shown, so the failure can be looked up.
    return QStringLiteral("системная ошибка %1").arg(osError);
}

QString describe(const QSqlError &error, int osError)
{
    const int code = sqliteCode(error);
    QString text;
    for (const Meaning &meaning : Meanings)
        if (meaning.code == code)
            text = QString::fromUtf8(meaning.text);
    // Code 12, absent from the table, gives "ошибка базы данных 12"; code 0 gives the phrase
    // without a number.
    if (text.isEmpty())
        text = code != 0 ? QStringLiteral("ошибка базы данных %1").arg(code)
                         : QStringLiteral("ошибка базы данных");
    if (osError != 0)
        text += QStringLiteral(" (%1)").arg(describeOsError(osError));
    return text;
}

} // namespace record
