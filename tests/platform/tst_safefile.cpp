#include "FakeClock.h"
#include "FullFolder.h"
#include "PlantedFile.h"
#include "model/ServiceAddresses.h"
#include "platform/CappedFile.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/web/CookieRecord.h"
#include "services/IconCache.h"
#include "services/SharedContainer.h"
#include "services/SyncedUsage.h"
#include "ui/settings/PrivacyPolicy.h"
#include "ui/settings/SettingsTransfer.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// One of the files the application writes: where it lands in `folder`, and a write of version
// 1 or 2 of its content. A write that reports failures returns what it reported.
struct Writer {
    QString file;
    std::function<std::optional<QString>(int version)> write;
};

// Everything a writer keeps alive between its two writes.
struct WriterWorld {
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<SharedContainer> container;
    std::unique_ptr<CookieRecord> cookies;
    QTemporaryDir pages;
    QByteArray savedCache;
};

Writer writerFor(const QString& name, const QString& folder, WriterWorld& world) {
    if (name == QLatin1String("settings")) {
        world.defaults = std::make_unique<Defaults>(folder + "/suite.json");
        return {folder + "/suite.json", [&world](int version) -> std::optional<QString> {
                    world.defaults->setInteger("refreshSpeed", version == 1 ? 300 : 900);
                    return std::nullopt;
                }};
    }
    if (name == QLatin1String("usage")) {
        world.container = std::make_unique<SharedContainer>(
            folder, QDBusConnection(QStringLiteral("not connected")));
        return {folder + "/usage.json", [&world](int version) -> std::optional<QString> {
                    SyncedUsage usage{"codex", QStringLiteral("Codex %1").arg(version),   {},
                                      {},      QDateTime::fromSecsSinceEpoch(1800000000), {}};
                    world.container->writeUsage({usage});
                    return std::nullopt;
                }};
    }
    if (name == QLatin1String("cookie record")) {
        world.cookies = std::make_unique<CookieRecord>(folder + "/cookies.json");
        return {folder + "/cookies.json", [&world](int version) -> std::optional<QString> {
                    QNetworkCookie cookie(QByteArray("session") + QByteArray::number(version),
                                          "value");
                    cookie.setDomain(QStringLiteral("claude.ai"));
                    world.cookies->added(cookie);
                    world.cookies->save();
                    return std::nullopt;
                }};
    }
    if (name == QLatin1String("autostart entry")) {
        return {folder + "/" + AutostartLoginItem::kFileName,
                [folder](int version) -> std::optional<QString> {
                    return AutostartLoginItem(folder,
                                              "/opt/meterwick-" + QByteArray::number(version))
                        .registerItem();
                }};
    }
    if (name == QLatin1String("privacy copy")) {
        world.defaults = std::make_unique<Defaults>();
        world.savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder));
        for (int version : {1, 2}) {
            QFile page(world.pages.filePath(QString::number(version)));
            page.open(QIODevice::WriteOnly);
            page.write(QByteArray("<p>policy ") + QByteArray::number(version));
        }
        return {Paths::cacheFolder() + "/privacy.html",
                [&world](int version) -> std::optional<QString> {
                    const auto url =
                        PrivacyPolicy::address(ServiceAddresses(*world.defaults),
                                               world.pages.filePath(QString::number(version)));
                    return url ? std::nullopt : std::optional<QString>(QStringLiteral("none"));
                }};
    }
    // The settings export, under a name the user chose (which may hold what a file name
    // pattern reads as wildcards).
    world.defaults = std::make_unique<Defaults>();
    return {folder + "/Backup [1].meterwick-settings", [&world, folder](int version) {
                world.defaults->setInteger("refreshSpeed", version == 1 ? 300 : 900);
                std::optional<QString> alert;
                SettingsTransfer::catchAlerts([&alert](const QString& text) { alert = text; });
                SettingsTransfer::answerNextFileDialog(folder + "/Backup [1].meterwick-settings");
                SettingsTransfer(*world.defaults, nullptr, {}).exportSettings();
                SettingsTransfer::catchAlerts({});
                return alert;
            }};
}

// The names of the writers of writerFor().
const QStringList kWriters{"settings",        "usage",        "cookie record",
                           "autostart entry", "privacy copy", "settings export"};

// A PNG of 64 × 64 pixels: what the icon cache takes for an icon.
QByteArray pictureBytes() {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeFile(const QString& path, const QByteArray& content, mode_t mode = 0600) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

mode_t modeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

Q_DECLARE_METATYPE(Disk)
Q_DECLARE_METATYPE(Planted)

class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    // When the disk is full, every file the application writes keeps what it held, no
    // temporary is left behind, and a write that reports failures reports this one.
    void aFullDiskLosesNothing_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<Disk>("disk");
        QTest::addColumn<bool>("reports");
        const QList<std::pair<QString, bool>> writers{
            {"settings", false},       {"usage", false},       {"cookie record", false},
            {"autostart entry", true}, {"privacy copy", true}, {"settings export", true}};
        for (const auto& [writer, reports] : writers) {
            QTest::newRow(qPrintable(writer + ", full file system"))
                << writer << Disk::fullFileSystem << reports;
            QTest::newRow(qPrintable(writer + ", size limit"))
                << writer << Disk::sizeLimit << reports;
        }
    }
    void aFullDiskLosesNothing() {
        QFETCH(QString, writer);
        QFETCH(Disk, disk);
        QFETCH(bool, reports);
        FullFolder folder(disk);
        if (folder.skipReason()) {
            QSKIP(folder.skipReason());
        }
        WriterWorld world;
        const Writer w = writerFor(writer, folder.path(), world);
        QVERIFY(!w.write(1));
        const QByteArray before = contents(w.file);
        QVERIFY(!before.isEmpty());
        const QStringList names = folder.names();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not write .*"));
        folder.fill();
        const std::optional<QString> reported = w.write(2);
        folder.release();
        if (!world.savedCache.isNull()) {
            qputenv("XDG_CACHE_HOME", world.savedCache);
        }

        QCOMPARE(contents(w.file), before);
        QCOMPARE(folder.names(), names);
        QCOMPARE(reported.has_value(), reports);
        if (writer == QLatin1String("settings")) {
            QCOMPARE(Defaults(w.file).integer("refreshSpeed"), 300);
        }
    }

    // A link at the name of a file we write: the caches and exports replace the link and never
    // write through it, whatever it leads to. The settings file, which a user may keep
    // elsewhere and link (a dotfiles manager), stays a link when it leads to a regular file of
    // the user's own, and that file is written.
    void aLinkIsFollowedOnlyToTheUsersOwnSettings_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("leadsTo");  // "own file", "another's file" or "nothing"
        QTest::addColumn<bool>("followed");
        for (const QString& writer : kWriters) {
            QTest::newRow(qPrintable(writer + ", to an own file"))
                << writer << "own file" << (writer == QLatin1String("settings"));
        }
        QTest::newRow("settings, to another's file") << "settings"
                                                     << "another's file" << false;
        // As the kernel's protected links: another user's link must not choose which of the
        // user's files is overwritten.
        QTest::newRow("settings, another's link to an own file")
            << "settings"
            << "own file, by another's link" << false;
        QTest::newRow("settings, to nothing") << "settings"
                                              << "nothing" << false;
    }
    void aLinkIsFollowedOnlyToTheUsersOwnSettings() {
        QFETCH(QString, writer);
        QFETCH(QString, leadsTo);
        QFETCH(bool, followed);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QString theirs = elsewhere.filePath(leadsTo == "nothing" ? "missing" : "theirs");
        const QByteArray before =
            writer == QLatin1String("settings") ? "{\"mine\": true}" : "precious";
        if (leadsTo != "nothing") {
            writeFile(theirs, before);
        }
        if (leadsTo == "another's file") {
            if (::geteuid() != 0) {
                QSKIP("giving a file to another user needs root");
            }
            QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        }
        WriterWorld world;
        const Writer w = writerFor(writer, folder.path(), world);
        QVERIFY(QDir().mkpath(QFileInfo(w.file).path()));
        QVERIFY(QFile::link(theirs, w.file));
        if (leadsTo == "own file, by another's link") {
            if (::geteuid() != 0) {
                QSKIP("giving a link to another user needs root");
            }
            QCOMPARE(::lchown(QFile::encodeName(w.file).constData(), 65534, 65534), 0);
        }

        const std::optional<QString> reported = w.write(1);
        if (!world.savedCache.isNull()) {
            qputenv("XDG_CACHE_HOME", world.savedCache);
        }

        QVERIFY(!reported);
        QCOMPARE(QFileInfo(w.file).isSymLink(), followed);
        if (followed) {
            QCOMPARE(QFileInfo(w.file).symLinkTarget(), theirs);
            QCOMPARE(Defaults(theirs).integer("refreshSpeed"), 300);
            QCOMPARE(Defaults(w.file).integer("refreshSpeed"), 300);
        } else {
            QVERIFY(QFileInfo(w.file).isFile());
            QVERIFY(contents(w.file) != before);
            if (leadsTo == "nothing") {
                QVERIFY(!QFileInfo::exists(theirs));
            } else {
                QCOMPARE(contents(theirs), before);
            }
        }
        // Nothing was left beside either of them.
        QCOMPARE(QDir(QFileInfo(w.file).path())
                     .entryList(QDir::Files | QDir::Hidden | QDir::System)
                     .filter(".new-"),
                 QStringList());
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 leadsTo == "nothing" ? QStringList() : QStringList{"theirs"});
    }

    // Anything may stand at the name of a file we read in the home folder. What is no regular
    // file is never opened (a pipe would hang the read for good, /dev/zero fill the memory), a
    // file past the reader's cap is not read, nor what another user's link leads to. The
    // settings keep what stood there aside, as they keep a damaged file.
    void onlyAFileOfOursIsRead_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<Planted>("kind");
        const QList<QPair<QString, Planted>> kinds{{"a named pipe", Planted::pipe},
                                                   {"a link to a named pipe", Planted::linkToPipe},
                                                   {"a link to /dev/zero", Planted::linkToZero},
                                                   {"past the cap", Planted::oversized},
                                                   {"another's link", Planted::othersLink}};
        for (const QString reader :
             {"settings", "cookie record", "autostart entry", "desktop entry"}) {
            for (const auto& [name, kind] : kinds) {
                // Entries of the system's are often links of root's, and are followed.
                if (reader != "desktop entry" || kind != Planted::othersLink) {
                    QTest::newRow(qPrintable(reader + ", " + name)) << reader << kind;
                }
            }
        }
    }
    void onlyAFileOfOursIsRead() {
        QFETCH(QString, reader);
        QFETCH(Planted, kind);
        QTemporaryDir folder;
        QString path;
        QByteArray content;  // what it would find, read
        qint64 cap = CappedFile::kEntryLimit;
        std::function<bool()> read;  // whether it found the content
        if (reader == "settings") {
            path = folder.filePath("suite.json");
            content = "{\"refreshSpeed\": 300}";
            cap = CappedFile::kRecordLimit;
            read = [&path] {
                return Defaults(path).contains("refreshSpeed");
            };
        } else if (reader == "cookie record") {
            path = folder.filePath("cookies.json");
            content = "[{\"name\": \"session\", \"domain\": \"claude.ai\", \"path\": \"/\"}]";
            cap = CappedFile::kRecordLimit;
            read = [&path] {
                return !CookieRecord(path).entries().isEmpty();
            };
        } else if (reader == "autostart entry") {
            path = folder.filePath(AutostartLoginItem::kFileName);
            content =
                "[Desktop Entry]\nType=Application\nName=Meterwick\nExec=/usr/bin/meterwick\n";
            read = [&folder] {
                AutostartLoginItem item(folder.path(), "/usr/bin/meterwick");
                const bool enabled = item.isEnabled();
                // Turning it off reads it too; what stands there is no entry of ours.
                item.unregisterItem();
                return enabled;
            };
        } else {
            path = folder.filePath("tool.desktop");
            content = "[Desktop Entry]\nExec=/usr/bin/tool\n";
            read = [&path] {
                return !DesktopEntry::execCommandOfFile(path).isEmpty();
            };
        }
        PlantedFile planted(kind, path, content, cap);
        if (planted.skipReason()) {
            QSKIP(planted.skipReason());
        }

        if (reader == "settings") {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("Settings file .* could not be read; kept as"));
        }
        bool found = false;
        QVERIFY2(planted.readWithoutOpening([&] { found = read(); }),
                 "a pipe or a device was opened");
        QVERIFY(!found);
        if (reader == "settings") {
            const QStringList aside =
                QDir(folder.path())
                    .entryList({"suite.json.corrupt-*"}, QDir::AllEntries | QDir::System);
            QCOMPARE(aside.size(), 1);
            QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        }
    }

    // The icon cache copies icon files: from the folder earlier versions used, once, and from
    // its own folder into the one shared with the widgets. A link planted in place of an icon
    // is never read: what it leads to (a private picture) is copied nowhere.
    void theIconCacheCopiesNoLink_data() {
        QTest::addColumn<QString>("copy");
        QTest::newRow("move from the former folder") << "move";
        QTest::newRow("cached icon into the shared folder") << "mirror";
    }
    void theIconCacheCopiesNoLink() {
        QFETCH(QString, copy);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        const QByteArray picture = pictureBytes();
        writeFile(elsewhere.filePath("private.png"), picture);
        const QString source = folder.filePath(copy == "move" ? "former" : "cache");
        const QString group = folder.filePath("group");
        QVERIFY(QDir().mkpath(source));
        QVERIFY(QFile::link(elsewhere.filePath("private.png"), source + "/claude.png"));
        writeFile(source + "/codex.png", picture, 0644);

        QStringList copies;
        if (copy == "move") {
            IconCache::moveIcons(source, folder.filePath("icons"));
            copies = QDir(folder.filePath("icons")).entryList(QDir::Files | QDir::System);
            QVERIFY(!QFileInfo::exists(source + "/claude.png"));
        } else {
            Defaults defaults;
            FakeClock clock;
            IconCache cache(defaults, clock, source, group);
            cache.loadCached();
            QCOMPARE(cache.images().keys(), QStringList{"codex"});
            copies = QDir(group + "/icons").entryList(QDir::Files | QDir::System);
        }
        QCOMPARE(copies, QStringList{"codex.png"});
        QCOMPARE(contents(elsewhere.filePath("private.png")), picture);
    }

    // A writer killed mid-write leaves its temporary behind, a whole copy of the file: the next
    // write of that file removes it. A temporary a living writer holds stays, and so do files
    // that only look alike.
    void theTemporariesAKillLeavesAreRemoved_data() {
        QTest::addColumn<QString>("writer");
        for (const QString& writer : kWriters) {
            QTest::newRow(qPrintable(writer)) << writer;
        }
    }
    void theTemporariesAKillLeavesAreRemoved() {
        QFETCH(QString, writer);
        QTemporaryDir folder;
        WriterWorld world;
        const Writer w = writerFor(writer, folder.path(), world);
        const QDir beside(QFileInfo(w.file).path());
        QVERIFY(beside.mkpath("."));
        const QString name = QFileInfo(w.file).fileName();
        writeFile(beside.filePath("." + name + ".new-k1lled"), "a whole copy");
        writeFile(beside.filePath("." + name + ".new-0ther"), "another whole copy");
        writeFile(beside.filePath("." + name + ".new"), "alike");
        writeFile(beside.filePath(".other.json.new-k1lled"), "another file's");
        QFile living(beside.filePath("." + name + ".new-l1ving"));
        QVERIFY(living.open(QIODevice::WriteOnly));
        QCOMPARE(::flock(living.handle(), LOCK_EX), 0);
        QStringList alike{"." + name + ".new", "." + name + ".new-l1ving",
                          ".other.json.new-k1lled"};

        const std::optional<QString> reported = w.write(1);
        living.close();
        if (!world.savedCache.isNull()) {
            qputenv("XDG_CACHE_HOME", world.savedCache);
        }

        QVERIFY(!reported);
        QStringList expected = alike << name;
        expected.sort();
        QCOMPARE(beside.entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
    }

    // A link planted at the name is replaced by the new file; what it pointed to is untouched.
    void aLinkAtTheNameIsReplacedNotFollowed() {
        QTemporaryDir dir;
        const QString victim = dir.filePath("victim");
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        const QString target = dir.filePath("icon.png");
        QVERIFY(QFile::link(victim, target));

        QVERIFY(!SafeFile::replace(target, "new bytes"));
        QCOMPARE(contents(victim), QByteArray("precious"));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(contents(target), QByteArray("new bytes"));
    }

    // A disk that stays full logs once per file, not once per change; after a write succeeds a
    // new failure is logged again.
    void aFailureIsLoggedOnce() {
        FullFolder folder(Disk::sizeLimit);
        const QString path = folder.path() + "/suite.json";
        QVERIFY(!SafeFile::replace(path, "{}"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not write .*suite.json"));
        folder.fill();
        QVERIFY(SafeFile::replace(path, "{\"a\": 1}"));
        QVERIFY(SafeFile::replace(path, "{\"a\": 2}"));
        folder.release();
        QVERIFY(!SafeFile::replace(path, "{\"a\": 3}"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not write .*suite.json"));
        folder.fill();
        QVERIFY(SafeFile::replace(path, "{\"a\": 4}"));
        folder.release();
        QCOMPARE(contents(path), QByteArray("{\"a\": 3}"));
    }

    // What holds the user's settings and numbers is theirs alone, whatever the umask (the crash
    // folder is checked where a real crash makes it).
    void privateFilesAndFolders_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("settings") << "settings";
        QTest::newRow("usage.json") << "usage";
    }
    void privateFilesAndFolders() {
        QFETCH(QString, what);
        QTemporaryDir home;
        const mode_t savedMask = ::umask(022);
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        QString folder;
        QString file;
        if (what == QLatin1String("settings")) {
            folder = home.filePath("config/meterwick");
            file = folder + "/suite.json";
            Defaults(file).setBoolean("onboardingDone", true);
        } else if (what == QLatin1String("usage")) {
            folder = Paths::appGroupFolder();
            file = folder + "/usage.json";
            SharedContainer(folder, QDBusConnection(QStringLiteral("not connected")))
                .writeUsage(
                    {SyncedUsage{"codex", "Codex", {}, {}, QDateTime::currentDateTimeUtc(), {}}});
        }
        qputenv("XDG_DATA_HOME", savedData);
        ::umask(savedMask);

        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(QFileInfo(folder).path()), mode_t(0700));
        if (!file.isEmpty()) {
            QCOMPARE(modeOf(file), mode_t(0600));
        }
        // A folder made by an earlier version is closed too.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
        QVERIFY(SafeFile::makeFolder(folder, SafeFile::Access::owner));
        QCOMPARE(modeOf(folder), mode_t(0700));
    }
};

QTEST_MAIN(TestSafeFile)
#include "tst_safefile.moc"
