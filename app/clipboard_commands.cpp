#include "clipboard_commands.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "chain_formats.h"
#include "command_ids.h"
#include "network_fragment.h"
#include "network_picture.h"
#include "texts_app.h"
#include "ui_text.h"
#include "user_prompts.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

const QString kTextFormat = QStringLiteral("text/plain");
const QString kPictureFormat = QStringLiteral("image/png");

QString FragmentFormat() {
  return QString::fromLatin1(kFragmentMimeType);
}

// The clipboard's contents for one copy. The fragment and the text are made
// at once; the picture, which takes longest, only when some program asks for
// it. Everything is made from a copy of the selection, so the document may
// change meanwhile.
class CFragmentMimeData : public QMimeData {
 public:
  CFragmentMimeData(NetworkFragment fragment, const COptionDlg& settings)
      : m_fragment(std::move(fragment)),
        m_showNodeInfo(settings.m_showNodeInfo != 0),
        m_showArcInfo(settings.m_showArcInfo != 0) {
    m_formats << FragmentFormat();
    m_fragmentBytes = EncodeFragment(m_fragment);
    if (m_fragment.network.CountStates() > 0) {
      // A name the CSV cannot hold (a NUL character) leaves the text out.
      const ExportResult csv = WriteEdgesCsv({m_fragment.network, settings});
      if (csv.Ok() && !csv.files.empty()) {
        m_text = csv.files.front().bytes;
        m_formats << kTextFormat;
      }
    }
    m_formats << kPictureFormat;
  }

  QStringList formats() const override { return m_formats; }
  bool hasFormat(const QString& format) const override { return m_formats.contains(format); }

 protected:
  QVariant retrieveData(const QString& format, QMetaType) const override {
    if (format == FragmentFormat()) return m_fragmentBytes;
    if (format == kTextFormat && m_formats.contains(kTextFormat)) return m_text;
    if (format == kPictureFormat) return Picture();
    return {};
  }

 private:
  QByteArray Picture() const {
    if (m_picture.isNull()) {
      NetworkDrawing drawing;
      drawing.m_network = &m_fragment.network;
      drawing.m_showNodeInfo = m_showNodeInfo;
      drawing.m_showArcInfo = m_showArcInfo;
      const QImage image = PaintNetworkPicture(drawing);
      QBuffer buffer(&m_picture);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
    }
    return m_picture;
  }

  NetworkFragment m_fragment;
  bool m_showNodeInfo;
  bool m_showArcInfo;
  QStringList m_formats;
  QByteArray m_fragmentBytes;
  QByteArray m_text;
  mutable QByteArray m_picture;
};

}  // namespace

CClipboardCommands::CClipboardCommands(CWendrelDoc& doc, IUserPrompts& prompts,
                                       std::function<QWidget*()> dialogParent, QObject* parent)
    : QObject(parent), m_doc(doc), m_prompts(prompts), m_dialogParent(std::move(dialogParent)) {
  // Another program's copy counts as much as ours.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          &CClipboardCommands::ClipboardChanged);
  ClipboardChanged();
}

CClipboardCommands::~CClipboardCommands() = default;

void CClipboardCommands::ClipboardChanged() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const bool can = data && (data->hasFormat(FragmentFormat()) || data->hasText());
  if (can == m_canPaste) return;
  m_canPaste = can;
  emit canPasteChanged();
}

QMimeData* CClipboardCommands::SelectionData(const CWendrelDoc& doc) {
  NetworkFragment fragment = doc.CopySelection();
  if (fragment.Empty()) return nullptr;
  return new CFragmentMimeData(std::move(fragment), doc.Settings());
}

void CClipboardCommands::OnEditCopy() {
  if (QMimeData* data = SelectionData(m_doc)) QGuiApplication::clipboard()->setMimeData(data);
}

void CClipboardCommands::OnEditCut() {
  OnEditCopy();
  m_doc.DeleteSelection();
}

void CClipboardCommands::OnEditPaste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return;
  if (data->hasFormat(FragmentFormat())) {
    const std::optional<NetworkFragment> fragment = DecodeFragment(data->data(FragmentFormat()));
    if (!fragment) {
      m_prompts.ShowError(m_dialogParent(), Text(app_text::kPasteDamaged));
      return;
    }
    const std::optional<CPoint> at = m_view ? m_view->PointerPosition() : std::nullopt;
    QString error;
    if (!m_doc.Paste(*fragment, at, &error))
      m_prompts.ShowError(m_dialogParent(), Text(app_text::kPasteFailed).arg(error));
    return;
  }
  if (data->hasText()) PasteText(data->text());
}

void CClipboardCommands::PasteText(const QString& text) {
  ImportResult read = ReadCsv(text.toUtf8());
  if (!read.Ok()) {
    m_prompts.ShowError(m_dialogParent(),
                        Text(app_text::kPasteFailed).arg(read.error.Text()));
    return;
  }
  NetworkFragment fragment;
  fragment.network = std::move(read.chain->network);
  std::optional<CPoint> at = m_view ? m_view->PointerPosition() : std::nullopt;
  if (!at) {
    // No originals to stand beside: the chain goes where the user looks.
    const CPoint corner = m_view ? m_view->VisibleTopLeft() : CPoint{};
    at = CPoint{
        static_cast<int32_t>(std::min<int64_t>(int64_t{corner.x} + 2 * kPasteStep, INT32_MAX)),
        static_cast<int32_t>(std::min<int64_t>(int64_t{corner.y} + 2 * kPasteStep, INT32_MAX))};
  }
  m_doc.Paste(fragment, at, nullptr);  // text names no variables
  if (!read.chain->warnings.isEmpty())
    m_prompts.ShowWarning(m_dialogParent(), read.chain->warnings.join(QLatin1Char('\n')));
}

bool CClipboardCommands::OnCommand(int id) {
  switch (id) {
    case ID_EDIT_COPY:
      OnEditCopy();
      return true;
    case ID_EDIT_CUT:
      OnEditCut();
      return true;
    case ID_EDIT_PASTE:
      OnEditPaste();
      return true;
    default:
      return false;
  }
}

bool CClipboardCommands::OnUpdateCommand(int id, CCmdUI& ui) {
  switch (id) {
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
      ui.enabled = !m_doc.SelectedNodes().empty() || !m_doc.SelectedArcs().empty();
      return true;
    case ID_EDIT_PASTE:
      ui.enabled = m_canPaste;
      return true;
    default:
      return false;
  }
}
