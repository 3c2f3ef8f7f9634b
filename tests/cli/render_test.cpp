// wendrel-cli render: pictures of a network file in three formats.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "wendrel_doc.h"

namespace {

struct RenderRun {
  // Stays -1 when the program does not end in time, and is set to -1 when it crashes, so neither
  // can pass for an exit code the tests expect.
  int status = -1;
  QByteArray err;
};

// An empty workingDirectory runs the program in the test's own directory, which is why the other
// tests pass absolute paths from Path().
RenderRun Render(const QStringList& args, const QString& workingDirectory = QString()) {
  QProcess p;
  p.setWorkingDirectory(workingDirectory);
  p.start(QStringLiteral(WENDREL_CLI), QStringList{"render"} + args);
  RenderRun r;
  if (!p.waitForFinished(60000)) return r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.err = p.readAllStandardError();
  return r;
}

// Each test gets a temporary directory of its own with a fresh net.net in it, so pictures left by
// one test cannot satisfy another.
class RenderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // 300 x 200 at a saved zoom of 3: an initial state at (100, 50), a
    // state at (200, 150) with an arc between them.
    CWendrelDoc doc;
    doc.Settings().m_width = 300;
    doc.Settings().m_height = 200;
    // The saved zoom must not reach the picture: a render that used it would give 900 x 600 where
    // the first zoom case expects 300 x 200.
    doc.SetZoom(3.0);
    CNetNode n;
    n.m_kind = NODE_INITIAL;
    n.m_name = "A";
    n.m_pos = {100, 50};
    const NodeHandle a = doc.GetNetwork().AddNode(n);
    n.m_kind = NODE_STATE;
    n.m_name = "B";
    n.m_pos = {200, 150};
    const NodeHandle b = doc.GetNetwork().AddNode(n);
    CNetArc arc;
    arc.m_prob = 0.5;
    // Red sits in the lowest byte; the zoom test looks for exactly this colour as Qt::red.
    arc.m_color = 0x0000FF;
    doc.GetNetwork().AddArc(arc, a, b);
    doc.Recalculate();
    // A fatal failure here keeps the test body from running on a file that was not saved.
    ASSERT_TRUE(doc.OnSaveDocument(Path("net.net"), nullptr));
  }
  QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

  QTemporaryDir m_dir;
};

TEST_F(RenderCli, PngAtZoomOneOrTheGivenZoom) {
  struct Case {
    QStringList extra;
    QSize size;
    double scale;
  };
  const Case cases[] = {
      {{}, {300, 200}, 1.0}, {{"--zoom", "2"}, {600, 400}, 2.0}, {{"--zoom=0.5"}, {150, 100}, 0.5}};
  for (const Case& c : cases) {
    const RenderRun r =
        Render(QStringList{Path("net.net"), Path("out.png")} + QStringList(c.extra));
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QImage image(Path("out.png"));
    ASSERT_EQ(image.size(), c.size);
    // Takes drawing coordinates and reads the pixel they fall on at this case's scale; at 0.5 the
    // point (96, 53) becomes pixel (48, 26), the fraction being cut off.
    auto at = [&](double x, double y) {
      return image.pixelColor(int(x * c.scale), int(y * c.scale));
    };
    EXPECT_EQ(at(96, 53), QColor(Qt::black)) << "the filled initial state";
    EXPECT_EQ(at(200, 150), QColor(Qt::white)) << "the hollow state";
    EXPECT_EQ(at(10, 190), QColor(Qt::white));
    // Somewhere along the arc's first stretch lies red ink.
    bool red = false;
    // The arc descends at 45 degrees from (100, 50), so its y at x = 115 is 65. The search starts
    // 15 units from the node's centre and allows two units either side, but one pixel has to be
    // pure red, not a blend with the background.
    for (int x = 115; x < 140 && !red; ++x)
      for (int dy = -2; dy <= 2; ++dy) red = red || at(x, 50 + (x - 100) + dy) == QColor(Qt::red);
    EXPECT_TRUE(red);
  }
}

TEST_F(RenderCli, SvgAndPdfByExtension) {
  ASSERT_EQ(Render({Path("net.net"), Path("out.svg")}).status, 0);
  QFile svg(Path("out.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  EXPECT_TRUE(text.contains("<svg")) << text.left(200).constData();
  EXPECT_TRUE(text.contains("viewBox=\"0 0 300 200\""));

  // At zoom 2 the 300 x 200 drawing becomes a page of 600 x 400 points, so one drawing unit is one
  // point at zoom 1.
  ASSERT_EQ(Render({Path("net.net"), Path("out.pdf"), "--zoom", "2"}).status, 0);
  QFile pdf(Path("out.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_TRUE(bytes.contains("/MediaBox [0 0 600.000000 400.000000]"))
      << "one page the drawing's size";
}

// Sizes come from the file unchecked: the limits are judged on the unsigned
// sizes, and a raster picture must stay small enough to be held in memory.
TEST_F(RenderCli, RefusesPicturesBeyondTheLimitsAndSaysWhatTheSizeWouldBe) {
  struct Case {
    uint32_t width, height;
    const char* out;
    int status;
    const char* mention;
  };
  // 4294967295 is the largest 32-bit unsigned value and would read as -1 if taken as signed. 32767
  // x 32767 is about 1.07 billion pixels, some 4 GiB at four bytes each: refused as a PNG, with a
  // pointer to the vector formats, yet fine as an SVG.
  const Case cases[] = {
      {4294967295u, 7, "out.png", 1, "4294967295 x 7 pixels"},
      {32767, 32767, "out.png", 1, ".svg or .pdf"},
      {32767, 32767, "out.svg", 0, ""},
  };
  for (const Case& c : cases) {
    CWendrelDoc doc;
    doc.Settings().m_width = c.width;
    doc.Settings().m_height = c.height;
    ASSERT_TRUE(doc.OnSaveDocument(Path("big.net"), nullptr));
    const RenderRun r = Render({Path("big.net"), Path(c.out)});
    EXPECT_EQ(r.status, c.status) << c.width << " x " << c.height << " " << c.out;
    EXPECT_TRUE(r.err.contains(c.mention)) << r.err.constData();
    // A refused render must not leave a file behind, not even an empty one.
    EXPECT_EQ(QFile::exists(Path(c.out)), c.status == 0);
    // Two cases share out.png, so a leftover would spoil the existence check of the next one.
    QFile::remove(Path(c.out));
  }
}

TEST_F(RenderCli, DoubleDashEndsTheOptions) {
  // File names that start with a dash, relative to the working directory.
  ASSERT_TRUE(QFile::copy(Path("net.net"), Path("-net.net")));
  // Without the double dash the names are read as options, a usage error.
  EXPECT_EQ(Render({"-net.net", "-out.png"}, m_dir.path()).status, 1);
  const RenderRun r = Render({"--zoom", "2", "--", "-net.net", "-out.png"}, m_dir.path());
  ASSERT_EQ(r.status, 0) << r.err.constData();
  // The double size shows that the zoom given before the double dash still counts.
  EXPECT_EQ(QImage(Path("-out.png")).size(), QSize(600, 400));
}

TEST_F(RenderCli, RefusesBadArgumentsAndFiles) {
  struct Case {
    QStringList args;
    int status;
  };
  // Mistakes in the arguments end with 1, including zooms that are malformed or out of range;
  // files that cannot be read or written end with 2.
  const Case cases[] = {
      {{Path("net.net")}, 1},
      {{Path("net.net"), Path("out.gif")}, 1},
      {{Path("net.net"), Path("out.png"), "--zoom"}, 1},
      {{Path("net.net"), Path("out.png"), "--zoom", "2x"}, 1},
      {{Path("net.net"), Path("out.png"), "--zoom", "0.001"}, 1},
      {{Path("net.net"), Path("out.png"), "--zoom", "200"}, 1},
      {{Path("net.net"), Path("out.png"), "--bogus"}, 1},
      {{Path("missing.net"), Path("out.png")}, 2},
      {{Path("net.net"), Path("no/such/dir/out.png")}, 2},
  };
  for (const Case& c : cases) {
    const RenderRun r = Render(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
  }
}

}  // namespace
