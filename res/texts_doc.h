#pragma once

// Messages of the document's file commands. The caller shows them; the
// document never opens a window of its own.
inline constexpr char TEXT_DOC_BAD_FORMAT[] = "予期しないﾌｧｲﾙ形式です。";
inline constexpr char TEXT_DOC_NOT_FOUND[] = "ﾌｧｲﾙが見つかりません。";
inline constexpr char TEXT_DOC_CANNOT_OPEN[] = "ﾌｧｲﾙを開けません。";
inline constexpr char TEXT_DOC_NOT_A_FILE[] = "ﾌｧｲﾙではないため開けません。";
inline constexpr char TEXT_DOC_READ_FAILED[] = "ﾌｧｲﾙの読み込み中にｴﾗｰが発生しました。";
inline constexpr char TEXT_DOC_TOO_LARGE[] = "ﾌｧｲﾙが大きすぎるため開けません。";
inline constexpr char TEXT_DOC_CANNOT_SAVE[] = "ﾌｧｲﾙに保存できません。";
inline constexpr char TEXT_DOC_OUT_OF_MEMORY[] = "ﾒﾓﾘが不足しています。";
// The background picture chosen in the options: %1 x %2 is its size in pixels.
inline constexpr char TEXT_DOC_PICTURE_UNREADABLE[] = "背景の画像を表示できません。";
inline constexpr char TEXT_DOC_PICTURE_TOO_LARGE[] =
    "背景の画像が大きすぎるため表示できません。(%1 x %2 ﾋﾟｸｾﾙ)";
// The document's name before it has a file.
inline constexpr char TEXT_DOC_UNTITLED[] = "無題";
