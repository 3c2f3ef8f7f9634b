// Files that must not block, kill or exhaust the program, and folders that
// refuse new files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <QSignalSpy>

#include "ui_text.h"
#include "doc_fixtures.h"
#include "failing_allocator.h"
#include "file_access.h"
#include "texts_doc.h"
#include "wendrel_doc.h"

namespace {

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs `body` on a thread and says whether it returned within the time; a
// body that blocks is left behind, to end with the test program.
bool FinishesWithin(std::chrono::seconds limit, std::function<void()> body) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([body = std::move(body), done] {
    body();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

// Runs `body` in a child process as an unprivileged user (root may write
// anywhere) and returns its exit status.
int RunUnprivileged(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CWendrelDoc* NewDocumentWithAState() {
  auto* doc = new CWendrelDoc;
  AddNode(doc->GetNetwork(), NODE_STATE, {10, 10}, "A");
  doc->SetModifiedFlag(true);
  return doc;
}

class FileAccess : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

// A folder that refuses new files still lets a writable file in it be saved
// in place; a file that is itself read-only, or a new one, is refused.
TEST_F(FileAccess, AWritableFileInAReadOnlyFolderIsSavedInPlace) {
  ASSERT_EQ(chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
  ASSERT_TRUE(QDir(m_dir.path()).mkdir("locked"));
  Put(Path("locked/writable.net"), "old");
  Put(Path("locked/readonly.net"), "old");
  ASSERT_EQ(chmod(QFile::encodeName(Path("locked/writable.net")).constData(), 0666), 0);
  ASSERT_EQ(chmod(QFile::encodeName(Path("locked/readonly.net")).constData(), 0444), 0);
  ASSERT_EQ(chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);

  const std::unique_ptr<CWendrelDoc> doc(NewDocumentWithAState());
  const QByteArray expected = doc->SaveToBuffer();
  // One bit per save that went otherwise than it should.
  const int wrong = RunUnprivileged([&] {
    QString error;
    int bits = 0;
    if (!doc->OnSaveDocument(Path("locked/writable.net"), &error)) bits |= 1;
    if (doc->OnSaveDocument(Path("locked/readonly.net"), &error)) bits |= 2;
    if (!error.startsWith(Text(TEXT_DOC_CANNOT_SAVE))) bits |= 4;
    if (doc->OnSaveDocument(Path("locked/new.net"), &error)) bits |= 8;
    return bits;
  });
  chmod(QFile::encodeName(Path("locked")).constData(), 0755);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Contents(Path("locked/writable.net")), expected);
  EXPECT_EQ(Contents(Path("locked/readonly.net")), "old");
  EXPECT_EQ(QDir(Path("locked")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"readonly.net", "writable.net"}));
}

// A file of some 200000 states whose reading runs out of memory: the message
// says so and the document that was open stays as it was.
TEST_F(FileAccess, AnOpenThatRunsOutOfMemoryKeepsTheOpenDocument) {
  Bytes file;
  file.I32(102).F64(1.0).I32(0).I32(0).I32(640).I32(480);
  file.Raw(Hex("00 90 01 00 00 58 02 00 00 00 03 30 2E 31 01 00 00 00 01 00 00 00"));
  const int32_t count = 200000;
  file.I32(count);
  for (int32_t i = 0; i < count; ++i) file.I32(NODE_STATE).I32(i).I32(0).Str("");
  file.I32(0);
  Put(Path("big.net"), file.data);

  CWendrelDoc doc;
  FakeHost host;
  doc.SetHost(&host);
  AddNode(doc.GetNetwork(), NODE_STATE, {1, 2}, "kept");
  doc.SetZoom(2.0);
  doc.SetPathName(Path("open.net"));
  doc.SetModifiedFlag(true);
  QString error;
  bool opened = true;
  QSignalSpy reset(&doc, &CWendrelDoc::documentReset);
  const size_t refusedBefore = FailLargeAllocations::Refused();
  {
    // The table of node handles alone asks for 1.6 MB.
    FailLargeAllocations fail(size_t{1} << 20);
    opened = doc.OnOpenDocument(Path("big.net"), &error);
  }
  EXPECT_FALSE(opened);
  EXPECT_GT(FailLargeAllocations::Refused(), refusedBefore);
  EXPECT_EQ(error, Text(TEXT_DOC_OUT_OF_MEMORY));
  ASSERT_EQ(doc.GetNetwork().NodeCount(), 1);
  EXPECT_EQ(doc.GetNetwork().Nodes().front().m_node.m_name, "kept");
  EXPECT_EQ(doc.GetZoom(), 2.0);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.GetPathName(), Path("open.net"));
  EXPECT_TRUE(host.resizes.empty());
  EXPECT_EQ(reset.count(), 0);

  // With memory enough, the same file opens.
  ASSERT_TRUE(doc.OnOpenDocument(Path("big.net"), &error)) << error.toStdString();
  EXPECT_EQ(doc.GetNetwork().NodeCount(), count);
  EXPECT_EQ(host.resizes, (std::vector<std::pair<int, int>>{{640, 480}}));
}

// Files of /proc report no size; one of them never ends. Its read stops at a
// bound instead of taking all memory.
TEST_F(FileAccess, AFileThatReportsNoSizeIsReadOnlyUpToABound) {
  CWendrelDoc doc;
  QString error;
  EXPECT_FALSE(doc.OnOpenDocument(QStringLiteral("/proc/self/pagemap"), &error));
  EXPECT_EQ(error, Text(TEXT_DOC_TOO_LARGE));
  // A short one is read whole, and is no network.
  EXPECT_FALSE(doc.OnOpenDocument(QStringLiteral("/proc/self/status"), &error));
  EXPECT_EQ(error, Text(TEXT_DOC_BAD_FORMAT));
}

TEST_F(FileAccess, BackgroundPicturesOfEveryCommonFormatAndNoneThatBlocks) {
  QImage green(30, 20, QImage::Format_RGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(Path("photo.png")));
  ASSERT_TRUE(green.save(Path("photo.jpg")));
  ASSERT_TRUE(green.save(Path("picture.bmp")));
  for (const char* name : {"photo.png", "photo.jpg", "picture.bmp"}) {
    CWendrelDoc doc;
    doc.Settings().m_bitmapPath = Path(name).toStdString();
    EXPECT_TRUE(doc.LoadBackground()) << name;
    EXPECT_EQ(doc.Background().size(), QSize(30, 20)) << name;
  }

  // Reading the kernel's log waits until the kernel writes; a file without a
  // size is never a picture, and none of them may hold the program up.
  std::vector<QString> special = {QStringLiteral("/proc/self/pagemap")};
  const int kmsg = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
  if (kmsg >= 0) {
    ::close(kmsg);
    special.push_back(QStringLiteral("/proc/kmsg"));
  }
  for (const QString& path : special) {
    auto doc = std::make_shared<CWendrelDoc>();
    doc->Settings().m_bitmapPath = path.toStdString();
    auto loaded = std::make_shared<bool>(true);
    ASSERT_TRUE(FinishesWithin(std::chrono::seconds(10), [doc, loaded] {
      *loaded = doc->LoadBackground();
    })) << path.toStdString();
    EXPECT_FALSE(*loaded) << path.toStdString();
  }
}

TEST_F(FileAccess, APictureThatCannotBeShownSaysWhy) {
  // A bitmap header announcing 9000 x 9000 pixels, more than the reader
  // will take into memory.
  Bytes header;
  header.Raw("BM").I32(54).I32(0).I32(54);
  header.I32(40).I32(9000).I32(9000).U16(1).U16(24).I32(0).I32(0).I32(2835).I32(2835).I32(0).I32(0);
  Put(Path("huge.bmp"), header.data);
  Put(Path("text.png"), "not a picture at all");
  QImage image;
  QString error;
  EXPECT_FALSE(ReadPicture(Path("huge.bmp"), &image, &error));
  EXPECT_EQ(error, Text(TEXT_DOC_PICTURE_TOO_LARGE).arg(9000).arg(9000));
  EXPECT_FALSE(ReadPicture(Path("text.png"), &image, &error));
  EXPECT_TRUE(error.startsWith(Text(TEXT_DOC_PICTURE_UNREADABLE))) << error.toStdString();
  EXPECT_FALSE(ReadPicture(Path("missing.png"), &image, &error));
  EXPECT_EQ(error, Text(TEXT_DOC_NOT_FOUND));
  EXPECT_TRUE(image.isNull());
}

}  // namespace
