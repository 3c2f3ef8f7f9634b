#pragma once

#include <QtGlobal>

// Messages of the document's file commands. The caller shows them; the
// document never opens a window of its own.
inline constexpr char TEXT_DOC_BAD_FORMAT[] =
    QT_TRANSLATE_NOOP("Wendrel", "予期しないﾌｧｲﾙ形式です。");
inline constexpr char TEXT_DOC_NOT_FOUND[] = QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙが見つかりません。");
inline constexpr char TEXT_DOC_CANNOT_OPEN[] = QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙを開けません。");
inline constexpr char TEXT_DOC_NOT_A_FILE[] =
    QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙではないため開けません。");
inline constexpr char TEXT_DOC_READ_FAILED[] =
    QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙの読み込み中にｴﾗｰが発生しました。");
inline constexpr char TEXT_DOC_TOO_LARGE[] =
    QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙが大きすぎるため開けません。");
inline constexpr char TEXT_DOC_CANNOT_SAVE[] =
    QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙに保存できません。");
inline constexpr char TEXT_DOC_OUT_OF_MEMORY[] =
    QT_TRANSLATE_NOOP("Wendrel", "ﾒﾓﾘが不足しています。");
// A save where the folder refuses a temporary file beside the file: %1 is
// why it failed, %2 where the old contents were kept.
inline constexpr char TEXT_DOC_SAVE_RESTORED[] =
    QT_TRANSLATE_NOOP("Wendrel", "%1。元の内容に戻しました");
inline constexpr char TEXT_DOC_SAVE_KEPT_ASIDE[] =
    QT_TRANSLATE_NOOP("Wendrel", "%1。元の内容は %2 にあります");
inline constexpr char TEXT_DOC_SAVE_NO_ASIDE[] = QT_TRANSLATE_NOOP(
    "Wendrel", "ﾌｫﾙﾀﾞに一時ﾌｧｲﾙを作れず、元の内容の控えも置けないため保存しませんでした: %1");
// The background picture chosen in the options: %1 x %2 is its size in pixels.
inline constexpr char TEXT_DOC_PICTURE_UNREADABLE[] =
    QT_TRANSLATE_NOOP("Wendrel", "背景の画像を表示できません。");
inline constexpr char TEXT_DOC_PICTURE_TOO_LARGE[] =
    QT_TRANSLATE_NOOP("Wendrel", "背景の画像が大きすぎるため表示できません。(%1 x %2 ﾋﾟｸｾﾙ)");
// The document's name before it has a file.
inline constexpr char TEXT_DOC_UNTITLED[] = QT_TRANSLATE_NOOP("Wendrel", "無題");
// Paste: a variable the pasted arcs name is defined otherwise here. %1 is
// its name, %2 its value here, %3 its value where the arcs come from.
inline constexpr char TEXT_DOC_PASTE_VARIABLE_CONFLICT[] =
    QT_TRANSLATE_NOOP("Wendrel",
                      "変数 %1 はこの文書で別の値 (%2) に設定されているため、貼り付けできません。"
                      "(貼り付ける遷移では %3)");
