// JSON: everything a ".net" file holds, in the schema the manual documents
// (formats.html). Reading back what was written gives the same records.
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <rapidjson/error/error.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "chain_formats.h"
#include "chain_rows.h"
#include "import_support.h"
#include "text_scan.h"
#include "texts_formats.h"
#include "ui_text.h"

namespace {

constexpr char kFormatName[] = "wendrel-network";
constexpr int kSchemaVersion = 1;

// ---- Writing ----

// The text is pretty: the outer members one per line, indented by two, and
// each node and arc on a line of its own, compact. Numbers are written as
// every other number of the program is (NumberText); JSON has no infinities
// and no NaN, so those are written as strings.
using PrettyJson = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
using CompactJson = rapidjson::Writer<rapidjson::StringBuffer>;

template <class Writer>
void WriteString(Writer& w, std::string_view text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

template <class Writer>
void WriteNumber(Writer& w, double v) {
  if (std::isnan(v)) return WriteString(w, "NaN");
  if (std::isinf(v)) return WriteString(w, v > 0 ? "Infinity" : "-Infinity");
  const std::string text = NumberText(v);
  w.RawValue(text.data(), text.size(), rapidjson::kNumberType);
}

// ---- Reading ----

// The objects of the schema and their members, in the order they are written.
enum class Frame { Top, Root, Settings, Window, Nodes, Node, Arcs, Arc };
constexpr const char* kRootMembers[] = {"format",   "version", "zoom", "window",
                                        "settings", "nodes",   "arcs"};
constexpr const char* kSettingsMembers[] = {
    "background",          "width",         "height",        "variables",
    "default_probability", "show_arc_info", "show_node_info"};
constexpr const char* kNodeMembers[] = {"kind", "x", "y", "name"};
constexpr const char* kArcMembers[] = {"from", "to", "probability", "variable", "color"};

std::span<const char* const> MembersOf(Frame f) {
  switch (f) {
    case Frame::Root:
      return kRootMembers;
    case Frame::Settings:
      return kSettingsMembers;
    case Frame::Node:
      return kNodeMembers;
    case Frame::Arc:
      return kArcMembers;
    default:
      return {};
  }
}

enum class Kind { Null, Bool, Number, String, Object, Array };

struct ArcRead {
  CNetArc arc;
  int64_t from = -1, to = -1;
  size_t fromOffset = 0, toOffset = 0, offset = 0;
};

struct Level {
  Frame frame;
  uint32_t seen = 0;  // members met, by their place in the frame's list
  size_t offset = 0;  // of the object or array
  size_t count = 0;   // elements of an array so far
};

class SchemaHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SchemaHandler> {
 public:
  SchemaHandler(std::string_view text, const ImportLimits& limits)
      : m_text(text), m_limits(limits) {}

  bool Null() { return Scalar(Kind::Null, {}); }
  bool Bool(bool) { return Scalar(Kind::Bool, {}); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    return Scalar(Kind::Number, std::string_view(s, n));
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    return Scalar(Kind::String, std::string_view(s, n));
  }
  bool StartObject() { return Open(Kind::Object); }
  bool StartArray() { return Open(Kind::Array); }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    const size_t at = Start();
    Level& level = m_stack.back();
    const std::string_view key(s, n);
    const auto members = MembersOf(level.frame);
    for (size_t i = 0; i < members.size(); ++i) {
      if (key != members[i]) continue;
      if (level.seen & (1u << i))
        return Fail(at, Text(formats_text::kJsonDuplicateMember).arg(Quoted(key)));
      level.seen |= 1u << i;
      m_key = members[i];
      return true;
    }
    return Fail(at, Text(formats_text::kJsonUnknownMember).arg(Quoted(key)));
  }
  bool EndObject(rapidjson::SizeType) {
    Start();
    const Level& level = m_stack.back();
    if (level.frame == Frame::Node) {
      const bool x = level.seen & 2, y = level.seen & 4;
      if (x != y) return Fail(level.offset, Text(formats_text::kJsonHalfPosition));
      m_positioned.push_back(x);
    } else if (level.frame == Frame::Arc) {
      // The ends and the probability make an arc; the rest has defaults.
      for (int i = 0; i < 3; ++i)
        if (!(level.seen & (1u << i)))
          return Fail(level.offset, Text(formats_text::kJsonMissing).arg(Path(kArcMembers[i])));
    }
    m_stack.pop_back();
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    Start();
    const Level level = m_stack.back();
    m_stack.pop_back();
    if (level.frame == Frame::Window && level.count != 4)
      return Fail(level.offset, Text(formats_text::kJsonNeedsFour));
    return true;
  }

  const std::optional<FormatError>& Error() const { return m_error; }

  COptionDlg m_settings;
  bool m_hasArea = false;
  bool m_hasWindow = false;
  double m_zoom = 1.0;
  CRect m_window;
  std::vector<CNetNode> m_nodes;
  std::vector<bool> m_positioned;
  std::vector<ArcRead> m_arcs;

 private:
  // Where the token of this event begins: after the end of the one before
  // and the blanks, commas and colons between them. The parser's own
  // position is not used: it calls some handlers before it takes the token
  // and others after.
  size_t Start() {
    const std::string_view t = m_text;
    size_t p = m_end;
    while (p < t.size() && std::string_view(" \t\r\n,:").find(t[p]) != std::string_view::npos) ++p;
    size_t end = p + 1;
    if (p < t.size() && t[p] == '"') {
      while (end < t.size() && t[end] != '"') end += t[end] == '\\' ? 2 : 1;
      ++end;
    } else if (p < t.size() && std::string_view("{}[]").find(t[p]) == std::string_view::npos) {
      while (end < t.size() &&
             std::string_view(" \t\r\n,:]}").find(t[end]) == std::string_view::npos)
        ++end;
    }
    m_end = std::min(end, t.size());
    return p;
  }

  bool Fail(size_t offset, const QString& message) {
    m_error = ErrorAt(m_text, offset, message);
    return false;
  }

  // The member or element being read, as the messages name it.
  QString Path(std::string_view member) const {
    const Frame f = m_stack.empty() ? Frame::Top : m_stack.back().frame;
    QString owner;
    if (f == Frame::Node) owner = QStringLiteral("nodes[%1].").arg(m_nodes.size() - 1);
    if (f == Frame::Arc) owner = QStringLiteral("arcs[%1].").arg(m_arcs.size() - 1);
    if (f == Frame::Settings) owner = QStringLiteral("settings.");
    return owner + QString::fromUtf8(member.data(), static_cast<qsizetype>(member.size()));
  }

  bool Open(Kind kind) {
    const size_t at = Start();
    if (m_stack.empty()) {
      if (kind != Kind::Object)
        return Fail(at, Text(formats_text::kJsonNeedsObject).arg(QStringLiteral("JSON")));
      m_stack.push_back({Frame::Root, 0, at, 0});
      return true;
    }
    Level& level = m_stack.back();
    Frame next = Frame::Top;
    bool wantsObject = true;
    size_t element = 0;
    switch (level.frame) {
      case Frame::Root:
        if (m_key == std::string_view("settings")) next = Frame::Settings;
        if (m_key == std::string_view("window")) {
          next = Frame::Window, wantsObject = false;
          m_hasWindow = true;
        }
        if (m_key == std::string_view("nodes")) next = Frame::Nodes, wantsObject = false;
        if (m_key == std::string_view("arcs")) next = Frame::Arcs, wantsObject = false;
        break;
      case Frame::Nodes:
        if (static_cast<int64_t>(m_nodes.size()) >= m_limits.states)
          return Fail(at, Text(formats_text::kTooManyStates).arg(m_limits.states));
        element = level.count++;
        next = Frame::Node;
        m_nodes.emplace_back();
        break;
      case Frame::Arcs:
        if (static_cast<int64_t>(m_arcs.size()) >= m_limits.arcs)
          return Fail(at, Text(formats_text::kTooManyArcs).arg(m_limits.arcs));
        element = level.count++;
        next = Frame::Arc;
        m_arcs.emplace_back();
        m_arcs.back().offset = at;
        break;
      default:
        break;
    }
    if (next == Frame::Top) return Fail(at, TypeMessage(Path(m_key)));
    if ((kind == Kind::Object) != wantsObject) {
      QString where = Path(m_key);
      if (level.frame == Frame::Nodes) where = QStringLiteral("nodes[%1]").arg(element);
      if (level.frame == Frame::Arcs) where = QStringLiteral("arcs[%1]").arg(element);
      return Fail(at,
                  Text(wantsObject ? formats_text::kJsonNeedsObject : formats_text::kJsonNeedsArray)
                      .arg(where));
    }
    m_stack.push_back({next, 0, at, 0});
    return true;
  }

  // What the member being read needs, for a value of another kind.
  QString TypeMessage(const QString& where) const {
    const std::string_view k = m_key;
    const Frame f = m_stack.back().frame;
    if (f == Frame::Root) {
      if (k == "format") return Text(formats_text::kJsonNeedsString).arg(where);
      if (k == "version" || k == "zoom") return Text(formats_text::kJsonNeedsNumber).arg(where);
      if (k == "settings") return Text(formats_text::kJsonNeedsObject).arg(where);
      return Text(formats_text::kJsonNeedsArray).arg(where);
    }
    if (f == Frame::Nodes || f == Frame::Arcs)
      return Text(formats_text::kJsonNeedsObject).arg(where);
    if (f == Frame::Window) return Text(formats_text::kJsonNeedsFour);
    if (k == "background" || k == "variables" || k == "default_probability" || k == "name" ||
        k == "variable")
      return Text(formats_text::kJsonNeedsString).arg(where);
    if (k == "probability") return Text(formats_text::kJsonNeedsNumber).arg(where);
    if (k == "width" || k == "height")
      return Text(formats_text::kJsonNeedsInteger).arg(where).arg(0).arg(UINT32_MAX);
    if (k == "from" || k == "to")
      return Text(formats_text::kJsonNeedsInteger).arg(where).arg(0).arg(INT32_MAX);
    return Text(formats_text::kJsonNeedsInteger).arg(where).arg(INT32_MIN).arg(INT32_MAX);
  }

  // `where` names the value in a message; it is called only for one.
  template <class T, class Where>
  bool Integer(Kind kind, std::string_view raw, size_t at, const Where& where, T* out,
               int64_t lo = std::numeric_limits<T>::min(),
               int64_t hi = std::numeric_limits<T>::max()) {
    const std::optional<int64_t> v = kind == Kind::Number ? ParseInteger(raw) : std::nullopt;
    if (!v || *v < lo || *v > hi)
      return Fail(at, Text(formats_text::kJsonNeedsInteger).arg(where()).arg(lo).arg(hi));
    *out = static_cast<T>(*v);
    return true;
  }

  template <class Where>
  bool Real(Kind kind, std::string_view raw, size_t at, const Where& where, double* out) {
    std::optional<double> v;
    if (kind == Kind::Number) v = ParseNumber(raw);
    if (kind == Kind::String) {
      if (raw == "NaN") v = std::numeric_limits<double>::quiet_NaN();
      if (raw == "Infinity") v = std::numeric_limits<double>::infinity();
      if (raw == "-Infinity") v = -std::numeric_limits<double>::infinity();
    }
    if (!v) return Fail(at, Text(formats_text::kJsonNeedsNumber).arg(where()));
    *out = *v;
    return true;
  }

  template <class Where>
  bool Str(Kind kind, std::string_view raw, size_t at, const Where& where, std::string* out) {
    if (kind != Kind::String) return Fail(at, Text(formats_text::kJsonNeedsString).arg(where()));
    out->assign(raw);
    return true;
  }

  bool Scalar(Kind kind, std::string_view raw) {
    const size_t at = Start();
    if (m_stack.empty())
      return Fail(at, Text(formats_text::kJsonNeedsObject).arg(QStringLiteral("JSON")));
    Level& level = m_stack.back();
    const std::string_view k = m_key;
    const auto where = [this, k] { return Path(k); };
    switch (level.frame) {
      case Frame::Root:
        if (k == "format") {
          std::string name;
          if (!Str(kind, raw, at, where, &name)) return false;
          if (name != kFormatName) return Fail(at, Text(formats_text::kJsonFormatName));
          return true;
        }
        if (k == "version") {
          int32_t version = 0;
          if (!Integer(kind, raw, at, where, &version)) return false;
          if (version != kSchemaVersion)
            return Fail(at, Text(formats_text::kJsonVersion).arg(version));
          return true;
        }
        if (k == "zoom") return Real(kind, raw, at, where, &m_zoom);
        return Fail(at, TypeMessage(where()));
      case Frame::Settings: {
        COptionDlg& s = m_settings;
        if (k == "background") return Str(kind, raw, at, where, &s.m_bitmapPath);
        if (k == "variables") return Str(kind, raw, at, where, &s.m_variablesText);
        if (k == "default_probability") return Str(kind, raw, at, where, &s.m_defaultProb);
        if (k == "width" || k == "height") m_hasArea = true;
        if (k == "width") return Integer(kind, raw, at, where, &s.m_width);
        if (k == "height") return Integer(kind, raw, at, where, &s.m_height);
        if (k == "show_arc_info") return Integer(kind, raw, at, where, &s.m_showArcInfo);
        return Integer(kind, raw, at, where, &s.m_showNodeInfo);
      }
      case Frame::Window: {
        int32_t* sides[] = {&m_window.left, &m_window.top, &m_window.right, &m_window.bottom};
        if (level.count >= 4) return Fail(at, Text(formats_text::kJsonNeedsFour));
        const size_t side = level.count++;
        return Integer(
            kind, raw, at, [side] { return QStringLiteral("window[%1]").arg(side); }, sides[side]);
      }
      case Frame::Node: {
        CNetNode& n = m_nodes.back();
        if (k == "kind") {
          // Only the kinds the editor knows: the propagation and the
          // analysis would each take another in its own way.
          const std::optional<int64_t> v = kind == Kind::Number ? ParseInteger(raw) : std::nullopt;
          if (v && (*v < NODE_STATE || *v > NODE_COMMENT))
            return Fail(at, Text(formats_text::kJsonKind).arg(where()));
          return Integer(kind, raw, at, where, &n.m_kind, NODE_STATE, NODE_COMMENT);
        }
        if (k == "x") return Integer(kind, raw, at, where, &n.m_pos.x);
        if (k == "y") return Integer(kind, raw, at, where, &n.m_pos.y);
        return Str(kind, raw, at, where, &n.m_name);
      }
      case Frame::Arc: {
        ArcRead& a = m_arcs.back();
        if (k == "from") {
          a.fromOffset = at;
          return Integer(kind, raw, at, where, &a.from, 0, INT32_MAX);
        }
        if (k == "to") {
          a.toOffset = at;
          return Integer(kind, raw, at, where, &a.to, 0, INT32_MAX);
        }
        if (k == "probability") return Real(kind, raw, at, where, &a.arc.m_prob);
        if (k == "variable") return Str(kind, raw, at, where, &a.arc.m_var);
        return Integer(kind, raw, at, where, &a.arc.m_color);
      }
      case Frame::Nodes:
      case Frame::Arcs:
        return Fail(at, Text(formats_text::kJsonNeedsObject)
                            .arg(QStringLiteral("%1[%2]")
                                     .arg(level.frame == Frame::Nodes ? "nodes" : "arcs")
                                     .arg(level.count)));
      case Frame::Top:
        break;
    }
    return false;
  }

  std::string_view m_text;
  ImportLimits m_limits;
  size_t m_end = 0;
  std::vector<Level> m_stack;
  const char* m_key = "";
  std::optional<FormatError> m_error;
};

QString SyntaxMessage(rapidjson::ParseErrorCode code) {
  using namespace formats_text;
  const char* detail = kJsonBadValue;
  switch (code) {
    case rapidjson::kParseErrorDocumentEmpty:
      detail = kJsonEmpty;
      break;
    case rapidjson::kParseErrorDocumentRootNotSingular:
      detail = kJsonTrailing;
      break;
    case rapidjson::kParseErrorObjectMissName:
      detail = kJsonMissName;
      break;
    case rapidjson::kParseErrorObjectMissColon:
      detail = kJsonMissColon;
      break;
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      detail = kJsonMissCommaOrBrace;
      break;
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      detail = kJsonMissCommaOrBracket;
      break;
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
    case rapidjson::kParseErrorStringEscapeInvalid:
      detail = kJsonBadEscape;
      break;
    case rapidjson::kParseErrorStringMissQuotationMark:
      detail = kJsonUnclosedString;
      break;
    case rapidjson::kParseErrorStringInvalidEncoding:
      detail = kNotUtf8;
      break;
    case rapidjson::kParseErrorNumberTooBig:
    case rapidjson::kParseErrorNumberMissFraction:
    case rapidjson::kParseErrorNumberMissExponent:
      detail = kJsonBadNumber;
      break;
    default:
      break;
  }
  return Text(kJsonSyntax).arg(Text(detail));
}

}  // namespace

ImportResult ReadJson(const QByteArray& bytes, const SiblingReader&, const ImportLimits& limits) {
  std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (const auto error = CheckText(&text)) return Failed(*error);
  // CheckText refused NUL bytes, so the parser's end of text is the end.
  const std::string source(text);
  rapidjson::StringStream stream(source.c_str());
  SchemaHandler handler(text, limits);
  rapidjson::Reader reader;
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag |
                              rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseIterativeFlag;
  const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, handler);
  if (handler.Error()) return Failed(*handler.Error());
  if (parsed.IsError()) return Failed(ErrorAt(text, parsed.Offset(), SyntaxMessage(parsed.Code())));

  ImportedChain chain;
  chain.settings = handler.m_settings;
  chain.zoom = handler.m_zoom;
  chain.window = handler.m_window;
  std::vector<NodeHandle> handle;
  handle.reserve(handler.m_nodes.size());
  for (const CNetNode& n : handler.m_nodes) handle.push_back(chain.network.AddNode(n));
  const int64_t count = static_cast<int64_t>(handle.size());
  for (const ArcRead& a : handler.m_arcs) {
    if (a.from >= count || a.to >= count) {
      const bool fromBad = a.from >= count;
      return Failed(
          ErrorAt(text, fromBad ? a.fromOffset : a.toOffset,
                  Text(formats_text::kJsonNoNode).arg(fromBad ? a.from : a.to).arg(count)));
    }
    if (!chain.network.AddArc(a.arc, handle[a.from], handle[a.to]).second)
      return Failed(ErrorAt(
          text, a.offset,
          Text(formats_text::kDuplicatePair)
              .arg(Quoted(handler.m_nodes[a.from].m_name), Quoted(handler.m_nodes[a.to].m_name))));
  }
  FinishImport(chain, handler.m_positioned, handler.m_hasArea, handler.m_hasWindow);
  return {std::move(chain), {}};
}

ExportResult WriteJson(const ChainToExport& chain) {
  ExportResult result;
  // A kind the reader refuses is not written.
  size_t position = 0;
  for (const NodeEntry& e : chain.network.Nodes()) {
    const int32_t kind = e.m_node.m_kind;
    if (kind < NODE_STATE || kind > NODE_COMMENT) {
      result.error = Text(formats_text::kOddKind).arg(position).arg(kind);
      return result;
    }
    ++position;
  }
  const QString improper = ImproperRowsWarning(CollectRows(chain.network));
  if (!improper.isEmpty()) result.warnings << improper;
  const COptionDlg& s = chain.settings;
  const CRect& w = chain.window;
  rapidjson::StringBuffer out;
  PrettyJson json(out);
  json.SetIndent(' ', 2);
  json.StartObject();
  json.Key("format");
  json.String(kFormatName);
  json.Key("version");
  json.Int(kSchemaVersion);
  json.Key("zoom");
  WriteNumber(json, chain.zoom);
  json.Key("window");
  json.SetFormatOptions(rapidjson::kFormatSingleLineArray);
  json.StartArray();
  for (const int32_t side : {w.left, w.top, w.right, w.bottom}) json.Int(side);
  json.EndArray();
  json.SetFormatOptions(rapidjson::kFormatDefault);
  json.Key("settings");
  json.StartObject();
  json.Key("background");
  WriteString(json, s.m_bitmapPath);
  json.Key("width");
  json.Uint(s.m_width);
  json.Key("height");
  json.Uint(s.m_height);
  json.Key("variables");
  WriteString(json, s.m_variablesText);
  json.Key("default_probability");
  WriteString(json, s.m_defaultProb);
  json.Key("show_arc_info");
  json.Int(s.m_showArcInfo);
  json.Key("show_node_info");
  json.Int(s.m_showNodeInfo);
  json.EndObject();

  // Each node and arc is made compact on its own and placed as one value.
  rapidjson::StringBuffer item;
  CompactJson line(item);
  const auto place = [&] {
    json.RawValue(item.GetString(), item.GetSize(), rapidjson::kObjectType);
    item.Clear();
    line.Reset(item);
  };
  json.Key("nodes");
  json.StartArray();
  std::vector<uint32_t> positionOfSlot(chain.network.Nodes().SlotLimit());
  uint32_t j = 0;
  for (const NodeEntry& e : chain.network.Nodes()) {
    const CNetNode& n = e.m_node;
    positionOfSlot[e.Slot()] = j++;
    line.StartObject();
    line.Key("kind");
    line.Int(n.m_kind);
    line.Key("x");
    line.Int(n.m_pos.x);
    line.Key("y");
    line.Int(n.m_pos.y);
    line.Key("name");
    WriteString(line, n.m_name);
    line.EndObject();
    place();
  }
  json.EndArray();
  json.Key("arcs");
  json.StartArray();
  for (const ArcEntry& a : chain.network.Arcs()) {
    line.StartObject();
    line.Key("from");
    line.Uint(positionOfSlot[a.m_fromSlot]);
    line.Key("to");
    line.Uint(positionOfSlot[a.m_toSlot]);
    line.Key("probability");
    WriteNumber(line, a.m_arc.m_prob);
    line.Key("variable");
    WriteString(line, a.m_arc.m_var);
    line.Key("color");
    line.Int(a.m_arc.m_color);
    line.EndObject();
    place();
  }
  json.EndArray();
  json.EndObject();
  std::string text(out.GetString(), out.GetSize());
  text += '\n';
  result.files.push_back({QString(), QByteArray::fromStdString(text)});
  return result;
}
