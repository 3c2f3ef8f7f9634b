#pragma once

#include <QString>

// The view's own texts.
namespace view_texts {
inline const QString kZoomCaption = QStringLiteral("倍率設定");
inline const QString kZoomPrompt = QStringLiteral("倍率");
inline const QString kZoomInvalid = QStringLiteral("倍率が無効です");
inline const QString kNewCommentCaption = QStringLiteral("コメント入力");
inline const QString kCommentCaption = QStringLiteral("コメント");
inline const QString kCommentPrompt = QStringLiteral("コメント");
}  // namespace view_texts
