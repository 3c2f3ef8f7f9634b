#pragma once

// Messages of the document's file commands. The caller shows them; the
// document never opens a window of its own.
inline constexpr char TEXT_DOC_BAD_FORMAT[] = "予期しないﾌｧｲﾙ形式です。";
inline constexpr char TEXT_DOC_NOT_FOUND[] = "ﾌｧｲﾙが見つかりません。";
inline constexpr char TEXT_DOC_CANNOT_OPEN[] = "ﾌｧｲﾙを開けません。";
inline constexpr char TEXT_DOC_NOT_A_FILE[] = "ﾌｧｲﾙではないため開けません。";
inline constexpr char TEXT_DOC_READ_FAILED[] = "ﾌｧｲﾙの読み込み中にｴﾗｰが発生しました。";
inline constexpr char TEXT_DOC_CANNOT_SAVE[] = "ﾌｧｲﾙに保存できません。";
// The document's name before it has a file.
inline constexpr char TEXT_DOC_UNTITLED[] = "無題";
