#pragma once

#include <QtGlobal>

// Texts of the network view: the zoom and comment dialogs and the refused
// zoom factor.
inline constexpr char TEXT_VIEW_ZOOM_CAPTION[] = QT_TRANSLATE_NOOP("Wendrel", "倍率設定");
inline constexpr char TEXT_VIEW_ZOOM_PROMPT[] = QT_TRANSLATE_NOOP("Wendrel", "倍率");
inline constexpr char TEXT_VIEW_ZOOM_INVALID[] = QT_TRANSLATE_NOOP("Wendrel", "倍率が無効です");
inline constexpr char TEXT_VIEW_NEW_COMMENT_CAPTION[] =
    QT_TRANSLATE_NOOP("Wendrel", "コメント入力");
inline constexpr char TEXT_VIEW_COMMENT_CAPTION[] = QT_TRANSLATE_NOOP("Wendrel", "コメント");
inline constexpr char TEXT_VIEW_COMMENT_PROMPT[] = QT_TRANSLATE_NOOP("Wendrel", "コメント");
// The context menu of a state: it becomes the target of the analysis panel.
inline constexpr char TEXT_VIEW_SET_TARGET[] = QT_TRANSLATE_NOOP("Wendrel", "到達先に設定(&T)");
// The status line: the one selected state or arc, or the counts.
inline constexpr char TEXT_VIEW_INFO_STATE[] = QT_TRANSLATE_NOOP("Wendrel", "状態 ");
inline constexpr char TEXT_VIEW_INFO_STATE_PROB[] = QT_TRANSLATE_NOOP("Wendrel", " の 定常確率 ");
inline constexpr char TEXT_VIEW_INFO_STATE_TIME[] = QT_TRANSLATE_NOOP("Wendrel", "  時間 ");
inline constexpr char TEXT_VIEW_INFO_NO_TIME[] = "--";
inline constexpr char TEXT_VIEW_INFO_ARC_PROB[] = QT_TRANSLATE_NOOP("Wendrel", "遷移確率 ");
inline constexpr char TEXT_VIEW_INFO_STATE_COUNT[] = QT_TRANSLATE_NOOP("Wendrel", "状態数 ");
inline constexpr char TEXT_VIEW_INFO_ARC_COUNT[] = QT_TRANSLATE_NOOP("Wendrel", "  遷移数 ");
