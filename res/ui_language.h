#pragma once

#include <QByteArray>
#include <QStringList>

// The language of the interface. The texts are written in Japanese; English
// is a translation loaded at start.
enum class UiLanguage { Japanese, English };

// The rule that picks the language, given the user's preferred interface
// languages in order (QLocale::uiLanguages(): from LANGUAGE, else LC_ALL,
// LC_MESSAGES, LANG) and the locale that governs messages (the first of
// LC_ALL, LC_MESSAGES, LANG that is set and not empty):
// - a messages locale that is unset, "C" or "POSIX" (with or without a
//   ".codeset" or "@modifier") keeps Japanese, whatever LANGUAGE says, as
//   gettext programs ignore LANGUAGE there;
// - otherwise the first preferred language that is Japanese ("ja...") or
//   English ("en...") decides; other languages are passed over;
// - none of the two among them keeps Japanese.
UiLanguage ChooseUiLanguage(const QStringList& uiLanguages, const QByteArray& messagesLocale);

// The rule applied to this process's environment.
UiLanguage SystemUiLanguage();

// Makes `language` the language of every text that goes through Text(). Call
// it before any other thread starts. False when the English translation
// could not be loaded: the texts then stay Japanese.
bool SetUiLanguage(UiLanguage language);
UiLanguage CurrentUiLanguage();
