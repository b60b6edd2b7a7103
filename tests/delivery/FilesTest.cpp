#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "delivery/CVUtils.h"

using namespace Qt::StringLiterals;

namespace {

class Files : public testing::Test {
 protected:
  QUrl file(const QString& name) const { return QUrl::fromLocalFile(folder.filePath(name)); }
  void touch(const QString& name) const {
    QFile made(folder.filePath(name));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  }

  QTemporaryDir folder;
  const CVUtils utils{CVUtils::Services()};
};

TEST_F(Files, NamesThatAreTakenAreNumbered) {
  EXPECT_EQ(utils.uncollideFile(file(u"a.b.png"_s)), file(u"a.b.png"_s));
  touch(u"a.b.png"_s);
  EXPECT_EQ(utils.uncollideFile(file(u"a.b.png"_s)), file(u"a.b 2.png"_s));
  touch(u"a.b 2.png"_s);
  EXPECT_EQ(utils.uncollideFile(file(u"a.b.png"_s)), file(u"a.b 3.png"_s));
  touch(u"plain"_s);
  EXPECT_EQ(utils.uncollideFile(file(u"plain"_s)), file(u"plain 2"_s));
  ASSERT_TRUE(QFile::link(u"/nowhere"_s, folder.filePath(u"dangling.pdf"_s)));
  EXPECT_EQ(utils.uncollideFile(file(u"dangling.pdf"_s)), file(u"dangling 2.pdf"_s));
}

TEST_F(Files, LongNamesKeepBothEnds) {
  const QString limit(200, u'x');
  EXPECT_EQ(CVUtils::trimFileName(limit), limit);
  const QString trimmed = CVUtils::trimFileName(u"A"_s + QString(250, u'm') + u"Z"_s);
  EXPECT_EQ(trimmed.size(), 303);
  EXPECT_TRUE(trimmed.startsWith(u'A') && trimmed.endsWith(u'Z') && trimmed.contains(u"m...m"_s));
}

TEST_F(Files, EveryTitleBecomesANameThatAFileCanHave) {
  const QString titles[] = {QString(400, u'x'),
                            QString(400, QChar(0x4E00)),
                            u"."_s,
                            u".."_s,
                            u"....."_s,
                            u".hidden"_s,
                            u"two\nlines\r\n"_s,
                            u"a/b/../c"_s,
                            QString(),
                            u"nul"_s + QChar(0) + u"inside"_s,
                            u"\U0001F600"_s.repeated(200)};
  for (const QString& title : titles) {
    const QString name = CVUtils::legalFileName(title);
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(name.startsWith(u'.'));
    const QString path = folder.filePath(name + u" 12.tiff"_s);
    QFile made(path);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly)) << qPrintable(made.errorString());
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder.path());
    // A character outside the basic plane is never cut in half.
    EXPECT_FALSE(name.back().isHighSurrogate());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).contains(QFileInfo(path).fileName()));
  }
}

TEST_F(Files, TheWorkingFolderIsMadeOnDemandAndRemovedWhole) {
  const QUrl temporary = utils.createTemporaryFolder();
  const QString name = temporary.fileName();
  EXPECT_EQ(name.size(), 36);
  EXPECT_EQ(name, name.toUpper());
  EXPECT_TRUE(QFileInfo(temporary.toLocalFile()).isDir());
  EXPECT_FALSE(QFile::exists(utils.createTemporaryFile().toLocalFile()));
  const QString working = utils.getDownloadsDirectory().toLocalFile();
  EXPECT_TRUE(working.endsWith("/com.maplebrook.corvalis/Downloads"_L1));
  utils.deleteDownloadsDirectory();
  EXPECT_FALSE(QFile::exists(working));
}

TEST_F(Files, PicturesAreSavedInTheirTypeOrNotAtAll) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));

  const char* const firstBytes[] = {"II", "BM", "GIF8", "\xff\xd8", "\x89PNG"};
  for (unsigned type = 0; type < 5; ++type) {
    MaybeError error;
    const QUrl target = file(u"picture%1"_s.arg(type));
    utils.saveDataToFile(png, target, type, 0.9F, error);
    ASSERT_FALSE(error) << qPrintable(error->localizedDescription);
    QFile saved(target.toLocalFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith(firstBytes[type])) << type;
  }
  MaybeError error;
  utils.saveDataToFile("this is no picture", file(u"broken"_s), 3, 1, error);
  EXPECT_TRUE(error);
  EXPECT_FALSE(QFile::exists(folder.filePath(u"broken"_s)));
}

QByteArray attribute(const QString& path, const char* name) {
  char value[8192];
  const auto size = ::getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
  return size < 0 ? QByteArray() : QByteArray(value, size);
}

TEST_F(Files, FilesRememberWhereTheyCameFrom) {
  touch(u"page.pdf"_s);
  const QString path = folder.filePath(u"page.pdf"_s);
  const QByteArray probe = QFile::encodeName(path);
  if (::setxattr(probe.constData(), "user.probe", "1", 1, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no extended attributes";
  }
  utils.setWhereFrom(u"http://name:secret@localhost/it's?a=\"b\"&c=<d>"_s, path);
  const QByteArray origin = attribute(path, "user.xdg.origin.url");
  EXPECT_TRUE(origin.startsWith("http://localhost/it's?a="));
  EXPECT_FALSE(origin.contains("secret"));
  const QByteArray list = attribute(path, "user.com.apple.metadata:kMDItemWhereFroms");
  EXPECT_TRUE(list.startsWith("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "));
  EXPECT_TRUE(list.endsWith("</string></array></plist>"));
  EXPECT_TRUE(list.contains("&amp;c="));

  utils.setWhereFrom(u"http://localhost/?"_s + QString(20000, u'q'), path);
  EXPECT_EQ(attribute(path, "user.xdg.origin.url"), "http://localhost/");
}

}  // namespace
