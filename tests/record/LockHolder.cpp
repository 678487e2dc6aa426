// Holds a record file locked, as another program would, for the tests of a busy record:
//   record_lock_holder <file> exclusive|immediate
// "exclusive" keeps every other connection out, readers too; "immediate" lets them read but not
// write. Prints "locked" once the lock is held and keeps it until a line (or the end) comes on
// its input; then commits and exits.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!db.open())
        return 1;
    {
        QSqlQuery query(db);
        const bool exclusive = QByteArray(argv[2]) == "exclusive";
        if (!query.exec(exclusive ? QStringLiteral("BEGIN EXCLUSIVE")
                                  : QStringLiteral("BEGIN IMMEDIATE"))) {
            std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
            return 1;
        }
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (std::fgets(line, sizeof line, stdin) == nullptr) {
            // The end of the input releases the lock as a line does.
        }
        query.exec(QStringLiteral("COMMIT"));
    }
    db.close();
    return 0;
}
