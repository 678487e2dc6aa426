#pragma once

// What an SQLite failure means, in the words the learner reads.

#include <QString>

class QSqlError;

namespace record {

// SQLite's primary result code of a failure (its extended code reduced), 0 when it has none.
int sqliteCode(const QSqlError &error);

// The file is locked by another connection (SQLITE_BUSY, SQLITE_LOCKED): nothing is wrong
// with it, it is only in use.
bool isBusy(const QSqlError &error);

// "диск заполнен", "занята другой программой", "нет прав на запись", ... from the native code;
// osError, the system's error number behind the failure where there is one (0: none), is added
// in words of its own: "ошибка ввода-вывода (нет места на устройстве)".
QString describe(const QSqlError &error, int osError = 0);

// The system's error number, in words ("нет места на устройстве", "доступ запрещён").
QString describeOsError(int osError);

} // namespace record
