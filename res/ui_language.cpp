#include "ui_language.h"

#include <QLocale>
#include <QTranslator>

#include <atomic>

#include "ui_text.h"

namespace {

// The one context of every marked text.
constexpr char kContext[] = "Wendrel";

// Set once at start (tests switch it between cases, on one thread); read by
// every thread that turns a text into a QString.
std::atomic<bool> g_english{false};

// Loaded the first time English is chosen and kept for the process's life,
// so that a text being translated on another thread never sees it go.
const QTranslator* English() {
  static const QTranslator* const translator = [] {
    auto* t = new QTranslator;
    if (!t->load(QStringLiteral(":/i18n/wendrel_en.qm"))) {
      delete t;
      return static_cast<QTranslator*>(nullptr);
    }
    return t;
  }();
  return translator;
}

bool IsCLocale(const QByteArray& name) {
  QByteArray base = name;
  const qsizetype cut = base.indexOf('.') >= 0 ? base.indexOf('.') : base.indexOf('@');
  if (cut >= 0) base.truncate(cut);
  return base.isEmpty() || base == "C" || base == "POSIX";
}

}  // namespace

QString TranslatedText(const char* utf8) {
  if (g_english.load(std::memory_order_acquire)) {
    if (const QTranslator* t = English()) {
      QString text = t->translate(kContext, utf8);
      if (!text.isNull()) return text;
    }
  }
  return QString::fromUtf8(utf8);
}

UiLanguage ChooseUiLanguage(const QStringList& uiLanguages, const QByteArray& messagesLocale) {
  if (IsCLocale(messagesLocale)) return UiLanguage::Japanese;
  for (const QString& entry : uiLanguages) {
    const QString language = entry.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    if (language.compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0) return UiLanguage::Japanese;
    if (language.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0) return UiLanguage::English;
  }
  return UiLanguage::Japanese;
}

UiLanguage SystemUiLanguage() {
  QByteArray messages;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    messages = qgetenv(name);
    if (!messages.isEmpty()) break;
  }
  return ChooseUiLanguage(QLocale::system().uiLanguages(), messages);
}

bool SetUiLanguage(UiLanguage language) {
  const bool english = language == UiLanguage::English && English() != nullptr;
  g_english.store(english, std::memory_order_release);
  return english || language == UiLanguage::Japanese;
}

UiLanguage CurrentUiLanguage() {
  return g_english.load(std::memory_order_acquire) ? UiLanguage::English : UiLanguage::Japanese;
}
