#include "DataCommand.h"
#include "DataTool.h"
#include "ExpectedLayout.h"
#include "ServerAddress.h"
#include "FileStatement.h"
#include "PreviousVersionCopy.h"
#include "TempDataDir.h"
#include "TestServer.h"
#include "ToolRun.h"
#include "data/DataDirectory.h"
#include "data/ServerDataDirectory.h"
#include "data/TableSchema.h"
#include "engine/EmbeddedStore.h"
#include "engine/FileRecordLocks.h"
#include "engine/ServerConnection.h"
#include "engine/ServerSchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextStream>
#include <QUuid>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A raw connection to the database of a data directory, for reading it behind the engine's back.
class RawFile
{
public:
    explicit RawFile(const QString &directory)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(QDir(directory).filePath(EmbeddedStore::databaseFileName()));
        db.open();
    }
    ~RawFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    const QString &name() const { return m_name; }

    // Every row of a statement, each row's values joined by "|".
    QStringList rows(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql))
            return { u"error: "_s + query.lastError().text() };
        QStringList result;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            result << values.join(u'|');
        }
        return result;
    }

    bool exec(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql);
    }

private:
    QString m_name;
};

// File names and contents of a directory, to prove a refused command changed nothing.
QMap<QString, QByteArray> snapshot(const QString &path)
{
    QMap<QString, QByteArray> files;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::ReadOnly);
        files.insert(name, file.readAll());
    }
    return files;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The rows of every table of a data directory, counted through the store it names.
QMap<QString, int> rowCounts(const QString &directory)
{
    const std::unique_ptr<SqlStore> store = SqlStore::connect(tessorinSchema(), directory);
    QMap<QString, int> counts;
    QSqlQuery query(store->connection());
    for (const TableDef &def : tessorinSchema().tables) {
        query.exec(u"SELECT COUNT(*) FROM %1"_s.arg(SqlStore::tableRef(def)));
        counts.insert(def.fileName, query.next() ? query.value(0).toInt() : -1);
        query.finish();
    }
    return counts;
}

// What the server database holds, as its catalog lists it.
QStringList serverContent(const TestServer &server)
{
    const QString name = QUuid::createUuid().toString();
    QStringList found;
    {
        QSqlDatabase db = ServerConnection::fromText(server.keywords(), u"test"_s).open(name);
        found = ServerSchemaCheck::everythingFound(db, server.databaseName());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

// The text of the quote summary of a data directory as the data tool writes it (as a program of
// its own: PDF needs the graphical application), with the printing time left out.
QString summaryText(const QString &directory, const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral(TESSORIN_DATA),
        { u"pdf"_s, directory, u"summary"_s, u"quotes"_s, u"--status"_s, u"C,H,I,P"_s, pdf });
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        return u"pdf failed: "_s + QString::fromUtf8(tool.readAllStandardError());
    QProcess text;
    text.start(ExternalTool::find(u"pdftotext"_s), { u"-layout"_s, pdf, u"-"_s });
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput())
        .replace(QRegularExpression(u"\\d{1,2}:\\d{2}(:\\d{2})?( ?[AP]M)?"_s), u"TIME"_s);
}

} // namespace

// Checks the data directory that the data tool creates, file by file and field by field.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createsOneDatabaseAndNothingElse();
    void tableLayout_data();
    void tableLayout();
    void keyCounterRowIsInPlace();
    void changeCountersStartAtZero();
    void createsDirectory_data();
    void createsDirectory();
    void refusesOccupiedDirectory_data();
    void refusesOccupiedDirectory();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void olderFormatIsBroughtUp_data();
    void olderFormatIsBroughtUp();
    void commandLine_data();
    void commandLine();
    void commandsAnswerHelpAndTakeNoOptionForAName_data();
    void commandsAnswerHelpAndTakeNoOptionForAName();
    void serverAddressIsReadAsKeywords_data();
    void serverAddressIsReadAsKeywords();
    void serverDirectoryHoldsWhatAnEmbeddedOneDoes();
    void moveToServerKeepsEveryRow();
    void serverCommandsRefuseWithoutChanges_data();
    void serverCommandsRefuseWithoutChanges();

private:
    // The demo business in an embedded data directory, made on first use; only read.
    QString embeddedDemo();

    std::unique_ptr<TempDataDir> m_temp;
    QString m_data; // created once; the tests here only read it
    QString m_demo;
};

void TestSchema::initTestCase()
{
    m_temp = std::make_unique<TempDataDir>();
    QVERIFY(m_temp->isValid());
    m_data = m_temp->filePath(u"DATA"_s);
    try {
        createDataDirectory(m_data);
    } catch (const Exception &error) {
        QFAIL(qPrintable(error.message()));
    }
}

void TestSchema::createsOneDatabaseAndNothingElse()
{
    QCOMPARE(
        QDir(m_data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        QStringList { EmbeddedStore::databaseFileName() });
    QStringList expected;
    for (const ExpectedTable &table : expectedLayout())
        expected << table.file;
    QCOMPARE(expected.size(), 22);
    expected << SqlStore::changesTable();
    expected.sort(Qt::CaseInsensitive);
    const RawFile raw(m_data);
    QCOMPARE(raw.rows(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name "
                      "COLLATE NOCASE"_s),
        expected);
    QCOMPARE(raw.rows(u"PRAGMA journal_mode"_s), QStringList { u"delete"_s });
    QCOMPARE(raw.rows(u"PRAGMA application_id"_s),
        QStringList { QString::number(SqlStore::applicationId) });
}

void TestSchema::tableLayout_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("primaryKey");
    QTest::addColumn<QStringList>("indexes");
    for (const ExpectedTable &table : expectedLayout()) {
        QStringList fields;
        for (const auto &[name, type] : table.fields)
            fields << name + u' ' + type;
        QStringList indexes;
        for (const auto &[name, columns] : table.indexes)
            indexes << name + u": "_s + columns.join(u", "_s);
        QTest::newRow(qPrintable(table.file)) << fields << table.primaryKey << indexes;
    }
}

void TestSchema::tableLayout()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, primaryKey);
    QFETCH(QStringList, indexes);
    const QString file = QString::fromUtf8(QTest::currentDataTag());
    const RawFile raw(m_data);

    QStringList actualFields;
    QStringList actualKey;
    for (const QString &row : raw.rows(onTable(file, u"PRAGMA table_info(data)"_s))) {
        const QStringList column = row.split(u'|'); // cid, name, type, notnull, default, pk
        actualFields << column.value(1) + u' ' + column.value(2);
        if (column.value(5).toInt() > 0)
            actualKey.insert(column.value(5).toInt() - 1, column.value(1));
    }
    QCOMPARE(actualFields, fields);
    QCOMPARE(actualKey, primaryKey);

    // Extra indexes that only speed up lookups are allowed; the named ones must be exact. Index
    // names are one name space per database: each is stored under its table's name, and the
    // table set keeps the name as declared.
    const TableDef *def = tessorinSchema().resolve(file);
    QVERIFY(def);
    QCOMPARE(def->fileName, file);
    QStringList named;
    for (const QString &row : raw.rows(onTable(file, u"PRAGMA index_list(data)"_s)))
        named << row.split(u'|').value(1);
    for (const QString &index : indexes) {
        const QString name = index.section(u": "_s, 0, 0);
        QVERIFY2(def->index(name), qPrintable(u"the table set lacks index "_s + name));
        const QString stored = file + u'/' + name;
        QVERIFY2(named.contains(stored), qPrintable(u"missing index "_s + stored));
        QStringList columns;
        for (const QString &row : raw.rows(u"PRAGMA index_info(\"%1\")"_s.arg(stored)))
            columns << row.split(u'|').value(2); // seqno, cid, name
        QCOMPARE(name + u": "_s + columns.join(u", "_s), index);
    }

    const QStringList count = raw.rows(onTable(file, u"SELECT count(*) FROM data"_s));
    QCOMPARE(count, QStringList { file == u"PKey.DB" ? u"1"_s : u"0"_s });

    try {
        EmbeddedStore store(tessorinSchema());
        store.open(m_data);
        store.validate(*def);
    } catch (const Exception &error) {
        QFAIL(qPrintable(error.message()));
    }
}

void TestSchema::keyCounterRowIsInPlace()
{
    const RawFile raw(m_data);
    QCOMPARE(raw.rows(onTable(
                 u"PKey.DB"_s, u"SELECT PrimaryKey, CurrentKey, typeof(CurrentKey) FROM data"_s)),
        QStringList { u"1|0|real"_s });
}

void TestSchema::changeCountersStartAtZero()
{
    const RawFile raw(m_data);
    QStringList expected;
    for (const ExpectedTable &table : expectedLayout())
        expected << table.file.toUpper() + u"|0"_s;
    expected.sort();
    QCOMPARE(raw.rows(u"SELECT TableName, Counter FROM TQVChanges ORDER BY TableName"_s), expected);
}

void TestSchema::createsDirectory_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QStringList>("present"); // files there before, which must survive
    QTest::newRow("missing, with missing parents") << u"a/b/DATA"_s << false << QStringList();
    QTest::newRow("existing and empty") << u"DATA"_s << true << QStringList();
    QTest::newRow("existing with unrelated files")
        << u"DATA"_s << true << QStringList { u"README.txt"_s, u"logo.png"_s, u"db.txt"_s };
}

void TestSchema::createsDirectory()
{
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QFETCH(QStringList, present);
    TempDataDir temp;
    const QString path = temp.filePath(target);
    if (exists)
        QVERIFY(QDir().mkpath(path));
    for (const QString &name : present)
        writeFile(QDir(path).filePath(name), "kept " + name.toUtf8());
    try {
        createDataDirectory(path);
    } catch (const Exception &error) {
        QFAIL(qPrintable(error.message()));
    }
    const auto files = snapshot(path);
    QCOMPARE(files.size(), 1 + int(present.size()));
    QVERIFY(files.contains(EmbeddedStore::databaseFileName()));
    for (const QString &name : present)
        QCOMPARE(files.value(name), "kept " + name.toUtf8());
}

void TestSchema::refusesOccupiedDirectory_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("a table file") << u"Quotes.DB"_s;
    QTest::newRow("the settings table") << u"INI"_s;
    QTest::newRow("a table file in other case") << u"pkey.db"_s;
    QTest::newRow("another database file") << u"Backup.DB"_s;
    QTest::newRow("a journal left by a crash") << u"QMat.DB-journal"_s;
    QTest::newRow("a database") << u"Tessorin.db"_s;
    QTest::newRow("its journal") << u"Tessorin.db-journal"_s;
}

void TestSchema::refusesOccupiedDirectory()
{
    QFETCH(QString, entry);
    TempDataDir temp;
    writeFile(temp.filePath(entry), "someone's data");
    writeFile(temp.filePath(u"notes.txt"_s), "other");
    const auto before = snapshot(temp.path());
    QVERIFY_THROWS_EXCEPTION(DataToolError, createDataDirectory(temp.path()));
    QCOMPARE(snapshot(temp.path()), before);
}

void TestSchema::damagedFileIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("damage");
    QTest::newRow("renamed field")
        << u"Quotes.DB"_s
        << QStringList { u"ALTER TABLE data RENAME COLUMN Quote_No TO QuoteNumber"_s };
    QTest::newRow("dropped field")
        << u"Business.db"_s << QStringList { u"ALTER TABLE data DROP COLUMN JobFooter"_s };
    QTest::newRow("added field") << u"Unit.db"_s
                                 << QStringList {
                                        u"ALTER TABLE data ADD COLUMN Extra MEMO_TEXT"_s
                                    };
    QTest::newRow("dropped index")
        << u"Clients.DB"_s << QStringList { u"DROP INDEX \"Clients.DB/FirstNane\""_s };
    QTest::newRow("index over other fields")
        << u"Quotes.DB"_s
        << QStringList { u"DROP INDEX \"Quotes.DB/PriorQuoteNo\""_s,
               u"CREATE INDEX \"Quotes.DB/PriorQuoteNo\" ON data (Quote_No, Priority)"_s };
    QTest::newRow("index by its bare name only")
        << u"Labour.db"_s
        << QStringList { u"DROP INDEX \"Labour.db/LabourCode\""_s,
               u"CREATE INDEX LabourCode ON data (Labour_Code)"_s };
    QTest::newRow("dropped settings index")
        << u"INI"_s << QStringList { u"DROP INDEX \"INI/SectParameter\""_s };
    QTest::newRow("dropped table") << u"Sales.db"_s << QStringList { u"DROP TABLE data"_s };
}

void TestSchema::damagedFileIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QStringList, damage);
    TempDataDir temp;
    QVERIFY(QFile::copy(QDir(m_data).filePath(EmbeddedStore::databaseFileName()),
        temp.filePath(EmbeddedStore::databaseFileName())));
    {
        const RawFile raw(temp.path());
        for (const QString &statement : damage)
            QVERIFY2(raw.exec(onTable(file, statement)), qPrintable(statement));
    }
    const TableDef *def = tessorinSchema().resolve(file);
    QVERIFY(def);
    try {
        EmbeddedStore store(tessorinSchema());
        store.open(temp.path());
        store.validate(*def);
        QFAIL("a damaged table was accepted");
    } catch (const EDatabaseError &error) {
        QVERIFY2(error.message().contains(file), qPrintable(error.message()));
    }
}

void TestSchema::olderFormatIsBroughtUp_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("oldWidth");
    QTest::addColumn<QString>("row"); // the values stored by the older version
    QTest::newRow("client e-mail")
        << 2 << u"Clients.DB"_s << u"Email1"_s << 30
        << u"7, 'Jane Smith', 'jane.smith@smithholdings.examp', 'Carlton'"_s;
    QTest::newRow("client contact") << 2 << u"Clients.DB"_s << u"Contact"_s << 60
                                    << u"8, 'Mr. Alexander Bartholomew', 'a@b.example', NULL"_s;
    QTest::newRow("business e-mail") << 2 << u"Business.db"_s << u"Email_Address"_s << 50
                                     << u"1, 'Smith Holdings', 'office@smith.example'"_s;
    QTest::newRow("material without description index")
        << 3 << u"Material.DB"_s << u"Description"_s << 60 << u"9, 'PIPE15', 'Copper pipe'"_s;
    QTest::newRow("labour without description index")
        << 3 << u"Labour.db"_s << u"Description"_s << 60 << u"4, 'PLUMB', 'Plumber'"_s;
    QTest::newRow("quotes without client order")
        << 3 << u"Quotes.DB"_s << u"Client_ID"_s << 0 << u"12, 'Q-12', 7"_s;
}

// A data directory of an older format, with its narrower text fields or fewer indexes, opens as
// it is: the declarations are widened, the missing indexes made and every row and row id kept.
void TestSchema::olderFormatIsBroughtUp()
{
    QFETCH(int, format);
    QFETCH(QString, file);
    QFETCH(QString, field);
    QFETCH(int, oldWidth);
    QFETCH(QString, row);
    Schema older = tessorinSchema();
    for (TableDef &table : older.tables) {
        // Format 2 had no look-up indexes; format 3 none for descriptions or a client's order.
        table.lookupIndexes.removeIf([format](const IndexDef &index) {
            return format == 2 || index.fields.contains(u"Description"_s)
                || index.fields.size() > 1;
        });
        if (format > 2)
            continue;
        for (FieldDef &def : table.fields) {
            if (table.fileName == u"Clients.DB"_s && def.name.startsWith(u"Email"_s))
                def.size = 30;
            else if (table.fileName == u"Clients.DB"_s && def.name == u"Contact"_s)
                def.size = 60;
            else if (def.name == u"Email_Address"_s)
                def.size = 50;
        }
    }
    const TableDef *old = older.resolve(file);
    QCOMPARE(old->fields.at(old->fieldIndex(field)).size, oldWidth);
    const QStringList columns = file == u"Clients.DB"_s
        ? QStringList { u"Client_ID"_s, u"Contact"_s, u"Email1"_s, u"Bus_Address"_s }
        : QStringList { old->fields.at(0).name, old->fields.at(1).name, field };
    const QString select =
        u"SELECT rowid, %1 FROM data ORDER BY rowid"_s.arg(columns.join(u", "_s));

    TempDataDir temp;
    QStringList before;
    try {
        EmbeddedStore::create(temp.filePath(EmbeddedStore::databaseFileName()), older);
    } catch (const Exception &error) {
        QFAIL(qPrintable(error.message()));
    }
    {
        const RawFile raw(temp.path());
        QVERIFY(raw.exec(u"PRAGMA user_version = %1"_s.arg(format)));
        // Row ids with a gap, as deletions leave them.
        QVERIFY(raw.exec(onTable(file,
            u"INSERT INTO data (rowid, %1) VALUES (5, %2)"_s.arg(columns.join(u", "_s), row))));
        before = raw.rows(onTable(file, select));
        QCOMPARE(before.size(), 1);
    }

    try {
        EmbeddedStore store(tessorinSchema());
        store.open(temp.path());
        for (const TableDef &table : tessorinSchema().tables)
            store.validate(table);
    } catch (const Exception &error) {
        QFAIL(qPrintable(error.message()));
    }
    const RawFile raw(temp.path());
    QCOMPARE(raw.rows(u"PRAGMA user_version"_s),
        QStringList { QString::number(SqlStore::formatVersion) });
    QCOMPARE(raw.rows(onTable(file, select)), before);
    QCOMPARE(raw.rows(u"PRAGMA integrity_check"_s), QStringList { u"ok"_s });
    // The look-up indexes a new directory has are made too.
    const QString indexes =
        u"SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"_s;
    QCOMPARE(raw.rows(indexes), RawFile(m_data).rows(indexes));
    // Other copies are told the table changed.
    QCOMPARE(
        raw.rows(u"SELECT Counter FROM TQVChanges WHERE TableName = '%1'"_s.arg(file.toUpper())),
        QStringList { u"1"_s });
}

void TestSchema::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // "NEW" and "OCCUPIED" stand for directories
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList() << int(ExitUsage) << u"Usage:"_s;
    QTest::newRow("unknown command")
        << QStringList { u"erase"_s, u"NEW"_s } << int(ExitUsage) << u"unknown command"_s;
    QTest::newRow("create without a directory")
        << QStringList { u"create"_s } << int(ExitUsage) << u"Usage:"_s;
    QTest::newRow("create with two directories")
        << QStringList { u"create"_s, u"NEW"_s, u"NEW"_s } << int(ExitUsage) << u"Usage:"_s;
    QTest::newRow("create over existing data") << QStringList { u"create"_s,
        u"OCCUPIED"_s } << int(ExitFailure) << u"already holds table files"_s;
    QTest::newRow("create") << QStringList { u"create"_s, u"NEW"_s } << int(ExitOk) << QString();
}

void TestSchema::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    TempDataDir temp;
    arguments.replaceInStrings(u"NEW"_s, temp.filePath(u"NEW"_s));
    arguments.replaceInStrings(u"OCCUPIED"_s, m_data);
    const auto before = snapshot(m_data);
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    QCOMPARE(runDataTool(arguments, out, err), exitCode);
    if (message.isEmpty())
        QCOMPARE(errText, QString());
    else
        QVERIFY2(errText.contains(message), qPrintable(errText));
    QCOMPARE(QFileInfo::exists(temp.filePath(u"NEW/Tessorin.db"_s)), exitCode == ExitOk);
    QCOMPARE(snapshot(m_data), before);
}

void TestSchema::commandsAnswerHelpAndTakeNoOptionForAName_data()
{
    // "NEW" is a directory that is not there, "EMPTY" one without data, "FILE" a price-list file.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    for (const QString &command : { u"create"_s, u"demo"_s, u"check"_s, u"pdf"_s, u"backup"_s,
             u"restore"_s, u"import-prices"_s, u"export-prices"_s }) {
        QTest::addRow("%s --help", qPrintable(command))
            << QStringList { command, u"--help"_s } << int(ExitOk)
            << u"Usage: tessorin-data "_s + command << QString();
    }
    QTest::newRow("-h after a name") << QStringList { u"demo"_s, u"NEW"_s, u"-h"_s } << int(ExitOk)
                                     << u"Usage: tessorin-data demo DIR"_s << QString();
    QTest::newRow("pdf summary --help")
        << QStringList { u"pdf"_s, u"NEW"_s, u"summary"_s, u"--help"_s } << int(ExitOk)
        << u"Usage: tessorin-data pdf"_s << QString();
    QTest::newRow("an option for a directory")
        << QStringList { u"demo"_s, u"--fresh"_s } << int(ExitUsage) << QString()
        << u"tessorin-data demo: unknown option '--fresh' (a name that begins with - is written "
           "./--fresh)"_s;
    QTest::newRow("an option for a file")
        << QStringList { u"backup"_s, u"EMPTY"_s, u"-o"_s } << int(ExitUsage) << QString()
        << u"unknown option '-o'"_s;
    QTest::newRow("pdf: an option for a directory")
        << QStringList { u"pdf"_s, u"-d"_s, u"quote"_s, u"Q-1"_s, u"NEW"_s } << int(ExitUsage)
        << QString() << u"unknown option '-d'"_s;
    QTest::newRow("pdf summary: an option for a file")
        << QStringList { u"pdf"_s, u"EMPTY"_s, u"summary"_s, u"quotes"_s, u"-q.pdf"_s }
        << int(ExitUsage) << QString() << u"unknown option '-q.pdf'"_s;
    QTest::newRow("import-prices names the directory it cannot connect to")
        << QStringList { u"import-prices"_s, u"EMPTY"_s, u"FILE"_s } << int(ExitFailure)
        << QString() << u"Cannot Connect To Database"_s;
}

void TestSchema::commandsAnswerHelpAndTakeNoOptionForAName()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TempDataDir temp;
    const QString empty = temp.filePath(u"EMPTY"_s);
    QVERIFY(QDir().mkpath(empty));
    writeFile(temp.filePath(u"FILE"_s), "Type,Code,Description,Heading\r\nMaterial,A,B,C\r\n");
    arguments.replaceInStrings(u"NEW"_s, temp.filePath(u"NEW"_s));
    arguments.replaceInStrings(u"EMPTY"_s, empty);
    arguments.replaceInStrings(u"FILE"_s, temp.filePath(u"FILE"_s));
    // A name taken from an option would be made in the working directory.
    TempDataDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    const int code = runDataTool(arguments, outStream, errStream);
    QDir::setCurrent(previous);
    QCOMPARE(code, exitCode);
    QVERIFY2(outText.contains(out), qPrintable(outText));
    QVERIFY2(errText.contains(err), qPrintable(errText));
    if (exitCode == ExitFailure) // the directory as given, not a copy or link of it
        QVERIFY2(errText.contains(QDir::toNativeSeparators(empty)), qPrintable(errText));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(temp.filePath(u"NEW"_s)));
    QCOMPARE(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QString TestSchema::embeddedDemo()
{
    if (m_demo.isEmpty()) {
        const QString demo = m_temp->filePath(u"DEMO"_s);
        const ToolRun run = runTool({ u"demo"_s, demo });
        if (run.code != ExitOk)
            qWarning("%s", qPrintable(run.err));
        m_demo = demo;
    }
    return m_demo;
}

void TestSchema::serverAddressIsReadAsKeywords_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("keywords"); // keyword=value, space-separated; or the refusal
    QTest::newRow("every part of a URI")
        << u"postgresql://anna@db.example.org:5433/office?sslmode=verify-full"_s
        << u"host=db.example.org port=5433 dbname=office user=anna sslmode=verify-full"_s;
    QTest::newRow("escaped parts and the short scheme")
        << u"postgres:///my%20office?host=%2Fvar%2Frun%2Fpostgresql"_s
        << u"dbname=my office host=/var/run/postgresql"_s;
    QTest::newRow("an IPv6 host") << u"postgresql://[::1]:5432/office"_s
                                  << u"host=::1 port=5432 dbname=office"_s;
    QTest::newRow("a service") << u"service=office"_s << u"service=office"_s;
    QTest::newRow("keyword text as given")
        << u"host=db dbname='my office' sslmode=require"_s
        << u"host=db dbname=my office sslmode=require"_s;
    QTest::newRow("a password in a URI")
        << u"postgresql://anna:pw@db/office"_s << u"refused: it holds a password"_s;
    QTest::newRow("a password parameter")
        << u"postgresql://db/office?password=pw"_s << u"refused: it holds a password"_s;
    QTest::newRow("a keyword not passed on")
        << u"host=db sslpassword=pw"_s << u"refused: it holds a sslpassword"_s;
    QTest::newRow("a path below the database")
        << u"postgresql://db/office/more"_s << u"refused: is not a database name"_s;
}

void TestSchema::serverAddressIsReadAsKeywords()
{
    QFETCH(QString, address);
    QFETCH(QString, keywords);
    QString read;
    try {
        const ServerConnection server = serverFromArgument(address);
        QStringList parts;
        for (const auto &[keyword, value] : server.keywords())
            parts << keyword + u'=' + value;
        read = parts.join(u' ');
    } catch (const Exception &error) {
        read = u"refused: "_s + error.message();
        QVERIFY2(!read.contains(u"pw"_s), qPrintable(read));
    }
    if (keywords.startsWith(u"refused: "_s))
        QVERIFY2(read.startsWith(u"refused: "_s) && read.contains(keywords.mid(9)), qPrintable(read));
    else
        QCOMPARE(read, keywords);
}

void TestSchema::serverDirectoryHoldsWhatAnEmbeddedOneDoes()
{
    TestServer server;
    REQUIRE_SERVER(server);
    REQUIRE_TOOL(u"pdftotext"_s);
    TempDataDir temp;
    const QString dir = temp.filePath(u"DATA"_s);
    // The address as a URI, which the directory keeps as keywords.
    const QString uri =
        u"postgresql://postgres@/%1?host=%2"_s.arg(server.databaseName(), server.socketDirectory());
    for (const QStringList &command :
        { QStringList { u"create"_s, dir, u"--server"_s, uri }, QStringList { u"demo"_s, dir } }) {
        const ToolRun run = runTool(command);
        QVERIFY2(run.code == ExitOk, qPrintable(run.err));
    }
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList { ServerConnection::fileName() });
    const ServerConnection named = ServerConnection::fromDirectory(dir);
    QCOMPARE(named.keywords(),
        (QList<ServerConnection::Keyword> { { u"dbname"_s, server.databaseName() },
            { u"user"_s, u"postgres"_s }, { u"host"_s, server.socketDirectory() } }));
    const ToolRun check = runTool({ u"check"_s, dir });
    const ToolRun embeddedCheck = runTool({ u"check"_s, embeddedDemo() });
    QVERIFY2(check.code == ExitOk, qPrintable(check.out + check.err));
    QCOMPARE(check.out, embeddedCheck.out);
    const QString text = summaryText(dir, temp.filePath(u"server.pdf"_s));
    QVERIFY2(text.contains(u"Quote"_s), qPrintable(text));
    QCOMPARE(text, summaryText(embeddedDemo(), temp.filePath(u"embedded.pdf"_s)));
    // A backup of the server's data is an embedded database like any other, which restores
    // into another server database.
    TestServer other;
    REQUIRE_SERVER(other);
    const QString backup = temp.filePath(u"copy.db"_s);
    const QString restored = temp.filePath(u"RESTORED"_s);
    for (const QStringList &command : { QStringList { u"backup"_s, dir, backup },
             QStringList { u"restore"_s, backup, restored, u"--server"_s, other.keywords() } }) {
        const ToolRun run = runTool(command);
        QVERIFY2(run.code == ExitOk, qPrintable(run.err));
    }
    QCOMPARE(runTool({ u"check"_s, restored }).out, embeddedCheck.out);
}

void TestSchema::moveToServerKeepsEveryRow()
{
    TestServer server;
    REQUIRE_SERVER(server);
    TempDataDir temp;
    const QString dir = temp.filePath(u"DATA"_s);
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::copy(QDir(embeddedDemo()).filePath(EmbeddedStore::databaseFileName()),
        QDir(dir).filePath(EmbeddedStore::databaseFileName())));
    const QMap<QString, int> before = rowCounts(dir);
    const ToolRun move = runTool({ u"move-to-server"_s, dir, server.keywords() });
    QVERIFY2(move.code == ExitOk, qPrintable(move.err));
    QVERIFY(!QFileInfo::exists(QDir(dir).filePath(EmbeddedStore::databaseFileName())));
    QVERIFY(QFileInfo::exists(QDir(dir).filePath(movedDatabaseFileName())));
    QCOMPARE(ServerConnection::fromDirectory(dir).value(u"dbname"_s), server.databaseName());
    QCOMPARE(rowCounts(dir), before);
    // New rows take row ids after the copied ones.
    writeFile(temp.filePath(u"prices.csv"_s),
        "Type,Code,Description,Cost Price,Selling Price,Hourly Rate,Heading\r\n"
        "Material,NEW-1,New part,5,9,,Plumbing\r\nLabour,NEW-2,New trade,,,80,Plumbing\r\n");
    const ToolRun import = runTool({ u"import-prices"_s, dir, temp.filePath(u"prices.csv"_s) });
    QVERIFY2(import.code == ExitOk, qPrintable(import.err));
    const ToolRun check = runTool({ u"check"_s, dir });
    QVERIFY2(check.code == ExitOk, qPrintable(check.out + check.err));
}

void TestSchema::serverCommandsRefuseWithoutChanges_data()
{
    // "DIR" is a directory (an embedded data directory for move-to-server, new otherwise), "URL"
    // the test database's keywords; serverSql is run on the database first.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("serverSql");
    QTest::addColumn<QString>("message");
    const QString uriPassword = u"postgresql://postgres:s3cret@localhost/x"_s;
    QTest::newRow("create: a password in the address") << QStringList { u"create"_s, u"DIR"_s,
        u"--server"_s, uriPassword } << QString() << u"it holds a password"_s;
    QTest::newRow("create: a password keyword")
        << QStringList { u"create"_s, u"DIR"_s, u"--server"_s, u"URL password=s3cret"_s }
        << QString() << u"it holds a password"_s;
    QTest::newRow("create: a database that is not empty")
        << QStringList { u"create"_s, u"DIR"_s, u"--server"_s, u"URL"_s }
        << u"CREATE TABLE notes (body text)"_s << u"not empty"_s;
    QTest::newRow("create: a directory holding a database")
        << QStringList { u"create"_s, u"OCCUPIED"_s, u"--server"_s, u"URL"_s } << QString()
        << u"already holds table files"_s;
    QTest::newRow("attach: an empty database")
        << QStringList { u"attach"_s, u"DIR"_s, u"URL"_s } << QString() << u"is empty"_s;
    QTest::newRow("attach: another program's database")
        << QStringList { u"attach"_s, u"DIR"_s, u"URL"_s } << u"CREATE TABLE notes (body text)"_s
        << u"is not a database of this program"_s;
    QTest::newRow("move-to-server: a database that is not empty")
        << QStringList { u"move-to-server"_s, u"DIR"_s, u"URL"_s }
        << u"CREATE TABLE notes (body text)"_s << u"not empty"_s;
    QTest::newRow("move-to-server: a value the server cannot hold, found half way")
        << QStringList { u"move-to-server"_s, u"DIR"_s, u"URL"_s } << QString() << u"PKey.DB"_s;
    QTest::newRow("move-to-server: the program has the directory open")
        << QStringList { u"move-to-server"_s, u"DIR"_s, u"URL"_s } << QString()
        << u"the program has it open"_s;
    QTest::newRow("move-to-server: the previous version runs on the directory")
        << QStringList { u"move-to-server"_s, u"DIR"_s, u"URL"_s } << QString()
        << u"old-user on old-pc"_s;
    QTest::newRow("move-to-server: a password") << QStringList { u"move-to-server"_s, u"DIR"_s,
        uriPassword } << QString() << u"it holds a password"_s;
}

void TestSchema::serverCommandsRefuseWithoutChanges()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, serverSql);
    QFETCH(QString, message);
    TestServer server;
    REQUIRE_SERVER(server);
    if (!serverSql.isEmpty())
        QCOMPARE(server.execute(serverSql), QString());
    TempDataDir temp;
    const QString dir = temp.filePath(u"DATA"_s);
    const bool move = arguments.first() == u"move-to-server";
    std::unique_ptr<FileRecordLocks> otherCopy;
    std::unique_ptr<PreviousVersionCopy> oldCopy;
    if (move) {
        QCOMPARE(runTool({ u"create"_s, dir }).code, int(ExitOk));
        if (QByteArray(QTest::currentDataTag()).contains("open"))
            otherCopy = std::make_unique<FileRecordLocks>(dir);
        if (QByteArray(QTest::currentDataTag()).contains("previous version")) {
            QFile::remove(QDir(dir).filePath(PreviousVersionLocks::controlFileName()));
            oldCopy = std::make_unique<PreviousVersionCopy>(dir);
            QCOMPARE(oldCopy->registerSession(3), QString());
            oldCopy->holdSlot(3);
        }
        if (QByteArray(QTest::currentDataTag()).contains("cannot hold")) // text in a number
            QVERIFY(RawFile(dir).exec(u"UPDATE \"PKey.DB\" SET \"CurrentKey\" = 'many'"_s));
    }
    arguments.replaceInStrings(u"OCCUPIED"_s, m_data);
    arguments.replaceInStrings(u"DIR"_s, dir);
    arguments.replaceInStrings(u"URL"_s, server.keywords());
    const auto before = snapshot(dir);
    const auto occupied = snapshot(m_data);
    const QStringList serverBefore = serverContent(server);
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.code, int(ExitFailure));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"s3cret"_s), qPrintable(run.err));
    QCOMPARE(QFileInfo::exists(dir), move);
    QCOMPARE(snapshot(dir), before);
    QCOMPARE(snapshot(m_data), occupied);
    QCOMPARE(serverContent(server), serverBefore);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
