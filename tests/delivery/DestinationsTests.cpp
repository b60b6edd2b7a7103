#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <atomic>

#include "delivery/CVUtils.h"
#include "platform/desktop/DeliveryScripts.h"
#include "platform/desktop/FileClipboard.h"
#include "platform/desktop/MailComposer.h"
#include "platform/desktop/NoteImporter.h"
#include "platform/desktop/ProgramRecorder.h"
#include "platform/desktop/ScriptRunner.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dropbox/DropboxTest.h"

using namespace Qt::StringLiterals;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

const QString folderPage = u"https://www.dropbox.com/home/Apps/Corvalis"_s;

class RecordedFileManager : public desktop::FileManager {
 public:
  void reveal(const QString& path, Completion completion) override {
    shown << path;
    if (completion) completion(std::nullopt);
  }
  QStringList shown;
};

/// The lines of the log while it lives.
class Log {
 public:
  Log() {
    lines().clear();
    previous_ =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
          lines().push_back(line.toStdString());
        });
  }
  ~Log() { qInstallMessageHandler(previous_); }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> lines;
    return lines;
  }

 private:
  QtMessageHandler previous_;
};

/// The real services, with recorded programs and the stand-in of Dropbox behind them.
class Destinations : public DropboxTest {
 protected:
  Destinations() {
    path_ = folder_.filePath(u"It's a \"page\", ü\n%1.pdf"_s);
    QFile file(path_);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("contents");
    QGuiApplication::clipboard()->setText(u"before"_s);
    services_.scriptRunner = desktop::ScriptRunner::create();
    services_.mailComposer = desktop::MailComposer::create();
    services_.clipboard = desktop::FileClipboard::create();
    services_.noteImporter = desktop::NoteImporter::create(fileManager_);
  }

  /// As the processing of an entry calls it: on a worker, which waits for the end.
  void deliver(const std::function<void(const CVUtils&)>& operation) {
    CVUtils utils(services_);
    utils.setDownloadsDirectory(QUrl::fromLocalFile(folder_.path()));
    std::atomic<bool> done = false;
    dispatch::globalAsync(dispatch::Priority::High, [&] {
      operation(utils);
      done = true;
    });
    ASSERT_TRUE(support::waitFor([&done] { return done.load(); }));
    EXPECT_TRUE(QFile::exists(path_)) << "a destination took the file away";
  }

  QUrl file() const { return QUrl::fromLocalFile(path_); }
  static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

  ProgramRecorder programs_;
  QTemporaryDir folder_;
  QString path_;
  std::shared_ptr<RecordedFileManager> fileManager_ = std::make_shared<RecordedFileManager>();
  CVUtils::Services services_;
  Log log_;
};

}  // namespace

TEST_F(Destinations, MachineWithScriptsIsServedByScriptsAlone) {
  programs_.add(u"xdg-email"_s);
  for (const QByteArray commands : {"echo done", "echo 'not allowed' >&2; exit 1"}) {
    programs_.add(u"osascript"_s, commands);
    const auto script = [this] { return QString::fromUtf8(programs_.input(u"osascript"_s)); };
    deliver([this](const CVUtils& utils) { utils.newMailWithAttachment(file()); });
    EXPECT_EQ(script(), desktop::mailScript(path_));
    deliver([this](const CVUtils& utils) { utils.pasteFileToClipboard(file()); });
    EXPECT_EQ(script(), desktop::fileClipboardScript(path_));
    deliver([this](const CVUtils& utils) { utils.importFileIntoEvernote(file(), u"T"_s); });
    EXPECT_EQ(script(), desktop::evernoteScript(path_, u"T"_s));
    deliver([this](const CVUtils& utils) { utils.uploadFileToDropBox(file()); });
    EXPECT_EQ(script(), desktop::textClipboardScript(folderPage));
  }
  EXPECT_THAT(Log::lines(), Contains("E-Mail: the file was not handed over: not allowed"));
  EXPECT_EQ(clipboardText(), u"before"_s);
  EXPECT_TRUE(programs_.runs(u"xdg-email"_s).isEmpty());
  EXPECT_TRUE(fileManager_->shown.isEmpty());
}

TEST_F(Destinations, TheSystemsOwnMarkIsSetByAScriptThatNoAddressCanBreak) {
  programs_.add(u"osascript"_s);
  const QString page = folder_.filePath(u"page.pdf"_s);
  ASSERT_TRUE(QFile::copy(path_, page));
  const auto mark = [&](const QString& address, const QString& path) {
    deliver([&](const CVUtils& utils) { utils.setWhereFrom(address, path); });
  };
  mark(u"http://127.0.0.1/a?b=1&c=ü"_s, page);
  EXPECT_EQ(QString::fromUtf8(programs_.input(u"osascript"_s)),
            desktop::whereFromScript(u"http://127.0.0.1/a?b=1&c=ü"_s, page));
  EXPECT_EQ(programs_.runs(u"osascript"_s).size(), 1);
  mark(u"http://127.0.0.1/'$(touch owned)'"_s, page);
  mark(u"http://127.0.0.1/\"\\"_s, page);
  mark(u"http://127.0.0.1/"_s, path_);
  EXPECT_EQ(programs_.runs(u"osascript"_s).size(), 1);
  mark(u"http://ada:secret@127.0.0.1/"_s, page);
  EXPECT_FALSE(programs_.input(u"osascript"_s).contains("secret"));
}

TEST_F(Destinations, MailIsWithAProgramWhenTheCallReturns) {
  programs_.add(u"xdg-email"_s);
  deliver([this](const CVUtils& utils) { utils.newMailWithAttachment(file()); });
  EXPECT_EQ(programs_.runs(u"xdg-email"_s).size(), 1);
  programs_.add(u"xdg-email"_s, "exit 4");
  deliver([this](const CVUtils& utils) { utils.newMailWithAttachment(file()); });
  EXPECT_THAT(Log::lines(), Contains(HasSubstr("xdg-email failed with exit code 4")));
}

TEST_F(Destinations, FileAndNoteReachTheDesktop) {
  deliver([this](const CVUtils& utils) { utils.pasteFileToClipboard(file()); });
  const auto urls = QGuiApplication::clipboard()->mimeData()->urls();
  ASSERT_EQ(urls.size(), 1);
  EXPECT_EQ(urls[0].toLocalFile(), path_);

  deliver([this](const CVUtils& utils) { utils.importFileIntoEvernote(file(), u"A & B"_s); });
  ASSERT_EQ(fileManager_->shown.size(), 1);
  QFile note(fileManager_->shown[0]);
  ASSERT_TRUE(note.open(QIODevice::ReadOnly));
  EXPECT_TRUE(note.readAll().contains("<title>A &amp; B</title>"));
}

TEST_F(Destinations, UploadLandsUnderItsNameAndTheFolderPageOnTheClipboardWhateverTheOutcome) {
  deliver([this](const CVUtils& utils) { utils.uploadFileToDropBox(file()); });
  EXPECT_THAT(Log::lines(), Contains("DropBox: no account is linked."));
  EXPECT_EQ(clipboardText(), folderPage);

  services_.dropbox = startLinked();
  deliver([this](const CVUtils& utils) { utils.uploadFileToDropBox(file()); });
  EXPECT_EQ(service.files.value(u'/' + QFileInfo(path_).fileName()), "contents");

  QGuiApplication::clipboard()->setText(u"before"_s);
  service.files.insert(u'/' + QFileInfo(path_).fileName(), "of another");
  deliver([this](const CVUtils& utils) { utils.uploadFileToDropBox(file()); });
  EXPECT_THAT(Log::lines(), Contains(HasSubstr("DropBox: the file was not handed over: ")));
  EXPECT_EQ(clipboardText(), folderPage);
}

TEST_F(Destinations, RunWithoutServicesOnlyLogs) {
  services_ = {};
  deliver([this](const CVUtils& utils) {
    utils.newMailWithAttachment(file());
    utils.pasteFileToClipboard(file());
    utils.importFileIntoEvernote(file(), u"T"_s);
    utils.uploadFileToDropBox(file());
  });
  EXPECT_EQ(Log::lines().size(), 5U);
}
