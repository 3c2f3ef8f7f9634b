<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Wendrel</name>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>倍率(&amp;R)</source>
        <translation>&amp;Zoom</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>最近使ったﾌｧｲﾙ</source>
        <translation>Recent Files</translation>
    </message>
    <message>
        <source>ﾂｰﾙ ﾊﾞｰ</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>ﾚﾃﾞｨ</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>計算中</source>
        <translation>Computing</translation>
    </message>
    <message>
        <source>読み込み中</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>中止 - ﾗﾍﾞﾙの確率は変更前のものです</source>
        <translation>Stopped - the labels show the probabilities from before the last change</translation>
    </message>
    <message>
        <source>確率を計算しています...</source>
        <translation>Computing the probabilities...</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>ｶﾅ</source>
        <translation>KANA</translation>
    </message>
    <message>
        <source>Wendrel ﾌｧｲﾙ (*.net)</source>
        <translation>Wendrel files (*.net)</translation>
    </message>
    <message>
        <source>すべてのﾌｧｲﾙ (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>%1 への変更を保存しますか?</source>
        <translation>Save changes to %1?</translation>
    </message>
    <message>
        <source>ｲﾝﾎﾟｰﾄ</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>ｴｸｽﾎﾟｰﾄ</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>すべての対応形式 (%1)</source>
        <translation>All supported formats (%1)</translation>
    </message>
    <message>
        <source>%1 をｲﾝﾎﾟｰﾄできません。
%2</source>
        <translation>Cannot import %1.
%2</translation>
    </message>
    <message>
        <source>貼り付けできません。
%1</source>
        <translation>Cannot paste.
%1</translation>
    </message>
    <message>
        <source>ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容が壊れているため貼り付けできません。</source>
        <translation>Cannot paste: the contents of the clipboard are damaged.</translation>
    </message>
    <message>
        <source>印刷を開始できませんでした。</source>
        <translation>Printing could not be started.</translation>
    </message>
    <message>
        <source>使用できるﾌﾟﾘﾝﾀがありません。</source>
        <translation>No printer is available.</translation>
    </message>
    <message>
        <source>ﾌﾟﾘﾝﾀ &quot;%1&quot; が見つかりません。</source>
        <translation>Printer &quot;%1&quot; not found.</translation>
    </message>
    <message>
        <source>印刷するﾌｧｲﾙを指定してください。</source>
        <translation>Name the file to print.</translation>
    </message>
    <message>
        <source>-pdf には出力するPDFﾌｧｲﾙ名を付け、-p と共に指定してください。</source>
        <translation>Give -pdf the name of the PDF file to write, together with -p.</translation>
    </message>
    <message>
        <source>Wendrel はｼｽﾃﾑに登録情報を書き込まないため、削除するものはありません。</source>
        <translation>Wendrel writes no registration into the system, so there is nothing to remove.</translation>
    </message>
    <message>
        <source>新規にﾌｧｲﾙを作成
新規ﾌｧｲﾙ</source>
        <translation>Create a new file
New File</translation>
    </message>
    <message>
        <source>既存のﾌｧｲﾙを開く
開く</source>
        <translation>Open an existing file
Open</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙを上書きして保存
保存</source>
        <translation>Save the current file under its name
Save</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙを新しい名前で保存
名前をつけて保存</source>
        <translation>Save the current file under a new name
Save As</translation>
    </message>
    <message>
        <source>他の形式のﾌｧｲﾙから遷移を読み込み、新しく作成
ｲﾝﾎﾟｰﾄ</source>
        <translation>Read the transitions of a file in another format into a new network
Import</translation>
    </message>
    <message>
        <source>遷移を他の形式のﾌｧｲﾙに書き出す
ｴｸｽﾎﾟｰﾄ</source>
        <translation>Write the transitions to a file in another format
Export</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙを印刷
印刷</source>
        <translation>Print the current file
Print</translation>
    </message>
    <message>
        <source>印刷ｲﾒｰｼﾞを表示
印刷ﾌﾟﾚﾋﾞｭｰ</source>
        <translation>Show the printed pages
Print Preview</translation>
    </message>
    <message>
        <source>ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更
印刷設定</source>
        <translation>Change the printer and printing options
Printer Setup</translation>
    </message>
    <message>
        <source>指定のﾌｧｲﾙを開く</source>
        <translation>Open this file</translation>
    </message>
    <message>
        <source>ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示
終了</source>
        <translation>Quit the application, asking to save the file
Exit</translation>
    </message>
    <message>
        <source>直前に行った動作を元に戻す
元に戻す</source>
        <translation>Undo the last action
Undo</translation>
    </message>
    <message>
        <source>直前に行った動作を繰り返す
繰り返す</source>
        <translation>Redo the last action undone
Redo</translation>
    </message>
    <message>
        <source>選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存
切り取り</source>
        <translation>Cut the selection and put it on the clipboard
Cut</translation>
    </message>
    <message>
        <source>選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存
ｺﾋﾟｰ</source>
        <translation>Copy the selection to the clipboard
Copy</translation>
    </message>
    <message>
        <source>ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け
貼り付け</source>
        <translation>Paste the contents of the clipboard
Paste</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ内のすべてを選択
すべて選択</source>
        <translation>Select everything in the file
Select All</translation>
    </message>
    <message>
        <source>選択ﾓｰﾄﾞ
選択ﾓｰﾄﾞ</source>
        <translation>Select mode
Select Mode</translation>
    </message>
    <message>
        <source>ﾉｰﾄﾞ作成
ﾉｰﾄﾞ作成</source>
        <translation>Create nodes
Create Nodes</translation>
    </message>
    <message>
        <source>ｱｰｸ作成
ｱｰｸ作成</source>
        <translation>Create arcs
Create Arcs</translation>
    </message>
    <message>
        <source>コメント作成
コメント作成</source>
        <translation>Create comments
Create Comments</translation>
    </message>
    <message>
        <source>次
次</source>
        <translation>Next
Next</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ
ｵﾌﾟｼｮﾝ</source>
        <translation>Options
Options</translation>
    </message>
    <message>
        <source>任意...
任意...</source>
        <translation>Custom zoom...
Custom Zoom</translation>
    </message>
    <message>
        <source>ﾂｰﾙ ﾊﾞｰの 表示/非表示
ﾂｰﾙ ﾊﾞｰの表示切り替え</source>
        <translation>Show or hide the toolbar
Toggle Toolbar</translation>
    </message>
    <message>
        <source>ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示
ｽﾃｰﾀｽ ﾊﾞｰの表示切り替え</source>
        <translation>Show or hide the status bar
Toggle Status Bar</translation>
    </message>
    <message>
        <source>解析ﾊﾟﾈﾙの 表示/非表示
解析ﾊﾟﾈﾙの表示切り替え</source>
        <translation>Show or hide the analysis panel
Toggle Analysis Panel</translation>
    </message>
    <message>
        <source>確率の推移の 表示/非表示
確率の推移の表示切り替え</source>
        <translation>Show or hide the plot of the probabilities over the steps
Toggle Probability Plot</translation>
    </message>
    <message>
        <source>ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示
ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>Show the program information, version and copyright
About</translation>
    </message>
    <message>
        <source>ヘルプ
ヘルプ</source>
        <translation>Help
Help</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)	Ctrl+N</source>
        <translation>&amp;New	Ctrl+N</translation>
    </message>
    <message>
        <source>開く(&amp;O)...	Ctrl+O</source>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)	Ctrl+S</source>
        <translation>&amp;Save	Ctrl+S</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>ｲﾝﾎﾟｰﾄ...</source>
        <translation>&amp;Import...</translation>
    </message>
    <message>
        <source>ｴｸｽﾎﾟｰﾄ...</source>
        <translation>&amp;Export...</translation>
    </message>
    <message>
        <source>印刷(&amp;P)...	Ctrl+P</source>
        <translation>&amp;Print...	Ctrl+P</translation>
    </message>
    <message>
        <source>印刷ﾌﾟﾚﾋﾞｭｰ(&amp;V)</source>
        <translation>Print Pre&amp;view</translation>
    </message>
    <message>
        <source>ﾌﾟﾘﾝﾀの設定(&amp;R)...</source>
        <translation>P&amp;rinter Setup...</translation>
    </message>
    <message>
        <source>ｱﾌﾟﾘｹｰｼｮﾝの終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>やり直す(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)	Ctrl+X</source>
        <translation>Cu&amp;t	Ctrl+X</translation>
    </message>
    <message>
        <source>ｺﾋﾟｰ(&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)	Ctrl+V</source>
        <translation>&amp;Paste	Ctrl+V</translation>
    </message>
    <message>
        <source>すべて選択(&amp;L)	Ctrl+A</source>
        <translation>Select A&amp;ll	Ctrl+A</translation>
    </message>
    <message>
        <source>選択ﾓｰﾄﾞ(&amp;S)</source>
        <translation>&amp;Select Mode</translation>
    </message>
    <message>
        <source>ﾉｰﾄﾞ作成(&amp;N)</source>
        <translation>Create &amp;Nodes</translation>
    </message>
    <message>
        <source>ｱｰｸ作成(&amp;R)</source>
        <translation>Create &amp;Arcs</translation>
    </message>
    <message>
        <source>コメント作成...(&amp;O)</source>
        <translation>Create C&amp;omments...</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ...(&amp;O)</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>&amp;3. 任意...</source>
        <translation>&amp;3. Custom...</translation>
    </message>
    <message>
        <source>ﾂｰﾙ ﾊﾞｰ(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>ｽﾃｰﾀｽ ﾊﾞｰ(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>解析ﾊﾟﾈﾙ(&amp;A)</source>
        <translation>&amp;Analysis Panel</translation>
    </message>
    <message>
        <source>確率の推移(&amp;P)</source>
        <translation>&amp;Probability Plot</translation>
    </message>
    <message>
        <source>Wendrel のﾊﾞｰｼﾞｮﾝ情報(&amp;A)...</source>
        <translation>&amp;About Wendrel...</translation>
    </message>
    <message>
        <source>正の整数を入力してください。</source>
        <translation>Enter a positive whole number.</translation>
    </message>
    <message>
        <source>整数を入力してください。</source>
        <translation>Enter a whole number.</translation>
    </message>
    <message>
        <source>%1 から %2 までの整数を入力してください。</source>
        <translation>Enter a whole number from %1 to %2.</translation>
    </message>
    <message>
        <source>数字を入力してください。</source>
        <translation>Enter a number.</translation>
    </message>
    <message>
        <source>変数の設定が正しくありません</source>
        <translation>The variables are not set correctly</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>ノード情報の表示(&amp;N)</source>
        <translation>Show &amp;node information</translation>
    </message>
    <message>
        <source>アーク情報の表示(&amp;A)</source>
        <translation>Show &amp;arc information</translation>
    </message>
    <message>
        <source>繰返し回数(&amp;I)</source>
        <translation>&amp;Steps</translation>
    </message>
    <message>
        <source>デフォルト</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>遷移確率(&amp;P)</source>
        <translation>&amp;Probability</translation>
    </message>
    <message>
        <source>ドキュメントサイズ</source>
        <translation>Document size</translation>
    </message>
    <message>
        <source>縦(&amp;V)</source>
        <translation>&amp;Height</translation>
    </message>
    <message>
        <source>横(&amp;H)</source>
        <translation>&amp;Width</translation>
    </message>
    <message>
        <source>現在の画面にフィット(&amp;F)</source>
        <translation>&amp;Fit to window</translation>
    </message>
    <message>
        <source>変数(&amp;X)</source>
        <translation>&amp;Variables</translation>
    </message>
    <message>
        <source>背景(&amp;B)</source>
        <translation>&amp;Background</translation>
    </message>
    <message>
        <source>参照...(&amp;R)</source>
        <translation>B&amp;rowse...</translation>
    </message>
    <message>
        <source>Bitmap ﾌｧｲﾙ(*.bmp)</source>
        <translation>Bitmap files (*.bmp)</translation>
    </message>
    <message>
        <source>画像ﾌｧｲﾙ(%1)</source>
        <translation>Image files (%1)</translation>
    </message>
    <message>
        <source>ﾉｰﾄﾞ</source>
        <translation>Node</translation>
    </message>
    <message>
        <source>名前(&amp;N)</source>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <source>確率</source>
        <translation>Probability</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>Mean time</translation>
    </message>
    <message>
        <source>初期位置(&amp;I)</source>
        <translation>&amp;Initial state</translation>
    </message>
    <message>
        <source>ｱｰｸ</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>確率(&amp;P)</source>
        <translation>&amp;Probability</translation>
    </message>
    <message>
        <source>色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>入力</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Wendrel のﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Wendrel</translation>
    </message>
    <message>
        <source>離散時間マルコフ連鎖エディタ</source>
        <translation>Discrete-time Markov chain editor</translation>
    </message>
    <message>
        <source>予期しないﾌｧｲﾙ形式です。</source>
        <translation>Unexpected file format.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが見つかりません。</source>
        <translation>File not found.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを開けません。</source>
        <translation>Cannot open the file.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙではないため開けません。</source>
        <translation>Cannot open it: it is not a file.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの読み込み中にｴﾗｰが発生しました。</source>
        <translation>An error occurred while reading the file.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが大きすぎるため開けません。</source>
        <translation>Cannot open the file: it is too large.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙに保存できません。</source>
        <translation>Cannot save to the file.</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが不足しています。</source>
        <translation>Not enough memory.</translation>
    </message>
    <message>
        <source>%1。元の内容に戻しました</source>
        <translation>%1. The original contents were restored</translation>
    </message>
    <message>
        <source>%1。元の内容は %2 にあります</source>
        <translation>%1. The original contents are in %2</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞに一時ﾌｧｲﾙを作れず、元の内容の控えも置けないため保存しませんでした: %1</source>
        <translation>Not saved: the folder allows neither a temporary file nor a copy of the original contents: %1</translation>
    </message>
    <message>
        <source>背景の画像を表示できません。</source>
        <translation>Cannot show the background picture.</translation>
    </message>
    <message>
        <source>背景の画像が大きすぎるため表示できません。(%1 x %2 ﾋﾟｸｾﾙ)</source>
        <translation>Cannot show the background picture: it is too large. (%1 x %2 pixels)</translation>
    </message>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>変数 %1 はこの文書で別の値 (%2) に設定されているため、貼り付けできません。(貼り付ける遷移では %3)</source>
        <translation>Cannot paste: the variable %1 has another value in this document (%2). (In the pasted transitions: %3)</translation>
    </message>
    <message>
        <source>「%1」</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 行 %2 列: %3</source>
        <translation>line %1, column %2: %3</translation>
    </message>
    <message>
        <source>%1 行: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>%1 ﾌｧｲﾙ: %2</source>
        <translation>%1 file: %2</translation>
    </message>
    <message>
        <source>UTF-8 の文字として読めないﾊﾞｲﾄがあります</source>
        <translation>a byte that is not part of a UTF-8 character</translation>
    </message>
    <message>
        <source>NUL 文字があります</source>
        <translation>a NUL character</translation>
    </message>
    <message>
        <source>数値として読めません: %1</source>
        <translation>not a number: %1</translation>
    </message>
    <message>
        <source>数値がありません</source>
        <translation>no number</translation>
    </message>
    <message>
        <source>遷移 %1 → %2 が重複しています</source>
        <translation>the transition %1 → %2 appears twice</translation>
    </message>
    <message>
        <source>引用符が閉じられていません</source>
        <translation>a quotation mark is not closed</translation>
    </message>
    <message>
        <source>閉じた引用符のあとに余計な文字があります</source>
        <translation>characters after a closing quotation mark</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが空です</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>状態が上限の %1 を超えるため読み込めません (wendrel-cli import --max-states で上限を変えられます)</source>
        <translation>more states than the limit of %1 (wendrel-cli import --max-states changes the limit)</translation>
    </message>
    <message>
        <source>遷移が上限の %1 を超えるため読み込めません (wendrel-cli import --max-arcs で上限を変えられます)</source>
        <translation>more transitions than the limit of %1 (wendrel-cli import --max-arcs changes the limit)</translation>
    </message>
    <message>
        <source>from、to、確率 (と初期状態) の 3 つか 4 つの値が必要ですが、%1 個あります</source>
        <translation>needs 3 or 4 values (from, to, probability and the initial flag), but has %1</translation>
    </message>
    <message>
        <source>この行の値は %1 個ですが、1 行目は %2 個です</source>
        <translation>this line has %1 values, but line 1 has %2</translation>
    </message>
    <message>
        <source>初期状態の欄は 1 か 0 です: %1</source>
        <translation>the initial-state field is 1 or 0: %1</translation>
    </message>
    <message>
        <source>状態名 %1 は見出しにありません</source>
        <translation>the state name %1 is not in the header</translation>
    </message>
    <message>
        <source>状態名 %1 が見出しに重複しています</source>
        <translation>the state name %1 appears twice in the header</translation>
    </message>
    <message>
        <source>状態 %1 の行が重複しています</source>
        <translation>the row of state %1 appears twice</translation>
    </message>
    <message>
        <source>行列が正方ではありません: この行の値は %1 個ですが、状態は %2 です</source>
        <translation>the matrix is not square: this row has %1 values, but there are %2 states</translation>
    </message>
    <message>
        <source>行列が正方ではありません: 列が %1、行が %2 あります</source>
        <translation>the matrix is not square: %1 columns, %2 rows</translation>
    </message>
    <message>
        <source>状態数と遷移数の 2 つの整数が必要です</source>
        <translation>needs two whole numbers: the numbers of states and of transitions</translation>
    </message>
    <message>
        <source>遷移には i j p の 3 つの値が必要ですが、%1 個あります</source>
        <translation>a transition needs the 3 values i j p, but has %1</translation>
    </message>
    <message>
        <source>状態番号として読めません: %1</source>
        <translation>not a state number: %1</translation>
    </message>
    <message>
        <source>状態 %1 はありません (状態は 0 から %2 まで)</source>
        <translation>there is no state %1 (the states are 0 to %2)</translation>
    </message>
    <message>
        <source>状態 %1 はありません (状態がありません)</source>
        <translation>there is no state %1 (there are no states)</translation>
    </message>
    <message>
        <source>遷移の数が 1 行目と合いません: 1 行目は %1、実際は %2</source>
        <translation>the number of transitions differs from line 1: line 1 says %1, there are %2</translation>
    </message>
    <message>
        <source>ﾗﾍﾞﾙの宣言 (0=&quot;init&quot; の形) として読めません</source>
        <translation>not a label declaration (of the form 0=&quot;init&quot;)</translation>
    </message>
    <message>
        <source>状態のﾗﾍﾞﾙ (0: 1 2 の形) として読めません</source>
        <translation>not the labels of a state (of the form 0: 1 2)</translation>
    </message>
    <message>
        <source>ﾗﾍﾞﾙ %1 は宣言されていません</source>
        <translation>the label %1 is not declared</translation>
    </message>
    <message>
        <source>DOT の構文が正しくありません: %1</source>
        <translation>DOT syntax error: %1</translation>
    </message>
    <message>
        <source>有向ｸﾞﾗﾌ (digraph) ではありません</source>
        <translation>not a directed graph (digraph)</translation>
    </message>
    <message>
        <source>遷移 %1 → %2 に確率 (probability か label) がありません</source>
        <translation>the transition %1 → %2 has no probability (probability or label)</translation>
    </message>
    <message>
        <source>遷移 %1 → %2 の確率が数値として読めません: %3</source>
        <translation>the probability of the transition %1 → %2 is not a number: %3</translation>
    </message>
    <message>
        <source>状態 %1 の位置 (pos) が読めません: %2</source>
        <translation>cannot read the position (pos) of state %1: %2</translation>
    </message>
    <message>
        <source>ｸﾞﾗﾌの範囲 (bb) が読めません: %1</source>
        <translation>cannot read the bounding box (bb) of the graph: %1</translation>
    </message>
    <message>
        <source>JSON の構文が正しくありません: %1</source>
        <translation>JSON syntax error: %1</translation>
    </message>
    <message>
        <source>値がありません</source>
        <translation>no value</translation>
    </message>
    <message>
        <source>値のあとに余計な文字があります</source>
        <translation>characters after the value</translation>
    </message>
    <message>
        <source>値として読めません</source>
        <translation>not a value</translation>
    </message>
    <message>
        <source>ﾒﾝﾊﾞｰ名がありません</source>
        <translation>no member name</translation>
    </message>
    <message>
        <source>&apos;:&apos; がありません</source>
        <translation>&apos;:&apos; is missing</translation>
    </message>
    <message>
        <source>&apos;,&apos; か &apos;}&apos; がありません</source>
        <translation>&apos;,&apos; or &apos;}&apos; is missing</translation>
    </message>
    <message>
        <source>&apos;,&apos; か &apos;]&apos; がありません</source>
        <translation>&apos;,&apos; or &apos;]&apos; is missing</translation>
    </message>
    <message>
        <source>ｴｽｹｰﾌﾟが正しくありません</source>
        <translation>invalid escape</translation>
    </message>
    <message>
        <source>文字列が閉じられていません</source>
        <translation>a string is not closed</translation>
    </message>
    <message>
        <source>数値が正しくありません</source>
        <translation>invalid number</translation>
    </message>
    <message>
        <source>%1 というﾒﾝﾊﾞｰはありません</source>
        <translation>there is no member %1</translation>
    </message>
    <message>
        <source>ﾒﾝﾊﾞｰ %1 が重複しています</source>
        <translation>the member %1 appears twice</translation>
    </message>
    <message>
        <source>%1 にはｵﾌﾞｼﾞｪｸﾄが必要です</source>
        <translation>%1 needs an object</translation>
    </message>
    <message>
        <source>%1 には配列が必要です</source>
        <translation>%1 needs an array</translation>
    </message>
    <message>
        <source>%1 には文字列が必要です</source>
        <translation>%1 needs a string</translation>
    </message>
    <message>
        <source>%1 には %2 から %3 までの整数が必要です</source>
        <translation>%1 needs a whole number from %2 to %3</translation>
    </message>
    <message>
        <source>%1 には数値が必要です</source>
        <translation>%1 needs a number</translation>
    </message>
    <message>
        <source>window には 4 つの整数が必要です</source>
        <translation>window needs 4 whole numbers</translation>
    </message>
    <message>
        <source>%1 がありません</source>
        <translation>%1 is missing</translation>
    </message>
    <message>
        <source>format が &quot;wendrel-network&quot; ではありません</source>
        <translation>format is not &quot;wendrel-network&quot;</translation>
    </message>
    <message>
        <source>version %1 には対応していません</source>
        <translation>version %1 is not supported</translation>
    </message>
    <message>
        <source>x と y は両方書くか、両方省きます</source>
        <translation>x and y are both given or both left out</translation>
    </message>
    <message>
        <source>ﾉｰﾄﾞ %1 はありません (ﾉｰﾄﾞは %2 個)</source>
        <translation>there is no node %1 (there are %2 nodes)</translation>
    </message>
    <message>
        <source>%1 は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれかです</source>
        <translation>%1 is 0 (state), 1 (initial state) or 2 (comment)</translation>
    </message>
    <message>
        <source>状態の名前がありません (空の名前は &quot;&quot; と書きます)</source>
        <translation>no state name (an empty name is written &quot;&quot;)</translation>
    </message>
    <message>
        <source>系列と状態の 2 つの値が必要ですが、%1 個あります</source>
        <translation>needs 2 values, the sequence and the state, but has %1</translation>
    </message>
    <message>
        <source>系列 %1 は %2 行で終わっています: 同じ系列の行は続けて時間順に並べてください</source>
        <translation>sequence %1 ended at line %2: the lines of one sequence must follow each other in time order</translation>
    </message>
    <message>
        <source>状態が %1 のひとつしかありません</source>
        <translation>there is only one state, %1</translation>
    </message>
    <message>
        <source>次の状態から出ていく遷移は観測されていないため、確率はその状態にとどまります: %1</source>
        <translation>no transition out of these states was observed, so their probability stays in them: %1</translation>
    </message>
    <message>
        <source>どの系列も状態がひとつだけで、遷移がありません</source>
        <translation>every sequence has only one state: there are no transitions</translation>
    </message>
    <message>
        <source>次の状態の遷移は確率になっていません (負の値か、合計が 1 を超えています): %1</source>
        <translation>the transitions of these states are not probabilities (negative, or adding up to more than 1): %1</translation>
    </message>
    <message>
        <source>次の名前は複数の状態にあり、このﾌｧｲﾙでは区別できません: %1</source>
        <translation>these names belong to more than one state and cannot be told apart in this file: %1</translation>
    </message>
    <message>
        <source>ほか %1 状態</source>
        <translation>and %1 more states</translation>
    </message>
    <message>
        <source>(状態 %1)</source>
        <translation>(state %1)</translation>
    </message>
    <message>
        <source>名前 %1 に NUL 文字があり、この形式では書けません。JSON で書き出してください。</source>
        <translation>The name %1 holds a NUL character, which this format cannot hold. Export as JSON.</translation>
    </message>
    <message>
        <source>ﾉｰﾄﾞ %1 の種類 %2 は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれでもないため書き出せません。</source>
        <translation>Cannot export: the kind %2 of node %1 is not 0 (state), 1 (initial state) or 2 (comment).</translation>
    </message>
    <message>
        <source>状態が %1 あり、行列の上限 %2 を超えます。辺のﾘｽﾄ (edges) で書き出してください。</source>
        <translation>There are %1 states, more than the limit of %2 for a matrix. Export as an edge list (edges).</translation>
    </message>
    <message>
        <source>遷移のﾘｽﾄ CSV (*.csv)</source>
        <translation>Edge list CSV (*.csv)</translation>
    </message>
    <message>
        <source>遷移行列 CSV (*.csv)</source>
        <translation>Transition matrix CSV (*.csv)</translation>
    </message>
    <message>
        <source>PRISM 明示形式 (*.tra)</source>
        <translation>PRISM explicit format (*.tra)</translation>
    </message>
    <message>
        <source>観測系列 (*.txt *.csv)</source>
        <translation>Observed sequences (*.txt *.csv)</translation>
    </message>
    <message>
        <source>解析</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>状態数 %1  ｸﾗｽ数 %2  閉ｸﾗｽ数 %3</source>
        <translation>States %1  Classes %2  Closed classes %3</translation>
    </message>
    <message>
        <source>  (無視した遷移 %1)</source>
        <translation>  (transitions ignored: %1)</translation>
    </message>
    <message>
        <source>状態がありません</source>
        <translation>No states</translation>
    </message>
    <message>
        <source>既約</source>
        <translation>Irreducible</translation>
    </message>
    <message>
        <source>非周期的</source>
        <translation>Aperiodic</translation>
    </message>
    <message>
        <source>吸収的</source>
        <translation>Absorbing</translation>
    </message>
    <message>
        <source>はい</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>no</translation>
    </message>
    <message>
        <source>誤差の上限 確率 %1  ｽﾃｯﾌﾟ数 %2 (相対)</source>
        <translation>Error bound: probabilities %1  steps %2 (relative)</translation>
    </message>
    <message>
        <source>  (合計を 1 にした状態 %1)</source>
        <translation>  (states scaled to add up to 1: %1)</translation>
    </message>
    <message>
        <source>解析中</source>
        <translation>Analyzing</translation>
    </message>
    <message>
        <source>中止 - 変更前の解析結果です</source>
        <translation>Stopped - the analysis is of the network before the last change</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが不足しているため解析できませんでした。</source>
        <translation>Not enough memory for the analysis.</translation>
    </message>
    <message>
        <source>吸収確率の表が大きすぎるため解析しません。(一時的な状態 %1 × 閉ｸﾗｽ %2、上限 %3) wendrel-cli analyze --max-absorption をお使いください。</source>
        <translation>Not analyzed: the table of absorption probabilities would be too large (%1 transient states × %2 closed classes, limit %3). Use wendrel-cli analyze --max-absorption.</translation>
    </message>
    <message>
        <source>遷移確率が正しくない状態があるため解析できません。(%1 個)</source>
        <translation>Cannot analyze: some states have invalid transition probabilities. (%1)</translation>
    </message>
    <message>
        <source>表が大きすぎるためｺﾋﾟｰできません。wendrel-cli analyze をお使いください。</source>
        <translation>The table is too large to copy. Use wendrel-cli analyze.</translation>
    </message>
    <message>
        <source>到達先:</source>
        <translation>Target:</translation>
    </message>
    <message>
        <source>(なし)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>選択中の状態</source>
        <translation>Selected states</translation>
    </message>
    <message>
        <source>選択中の状態を到達先にする</source>
        <translation>Make the selected states the target</translation>
    </message>
    <message>
        <source>解除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>番号</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>ｸﾗｽ</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>区分</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>定常分布</source>
        <translation>Stationary distribution</translation>
    </message>
    <message>
        <source>長期平均</source>
        <translation>Long-run average</translation>
    </message>
    <message>
        <source>吸収 ｸﾗｽ%1</source>
        <translation>Absorption class %1</translation>
    </message>
    <message>
        <source>平均吸収時間</source>
        <translation>Mean absorption time</translation>
    </message>
    <message>
        <source>到達確率</source>
        <translation>Hitting probability</translation>
    </message>
    <message>
        <source>平均到達時間</source>
        <translation>Mean hitting time</translation>
    </message>
    <message>
        <source>理由</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>ﾉｰﾄﾞ一覧での位置 (wendrel-cli と同じ番号)</source>
        <translation>Place in the list of nodes (the number wendrel-cli uses)</translation>
    </message>
    <message>
        <source>互いに行き来できる状態の組 (連結成分) の番号</source>
        <translation>Number of the communicating class (states that reach each other)</translation>
    </message>
    <message>
        <source>閉ｸﾗｽ: 外へ出る遷移がない  一時的: いずれ閉ｸﾗｽへ移る</source>
        <translation>Closed: no transition leaves the class  Transient: eventually moves to a closed class</translation>
    </message>
    <message>
        <source>ｸﾗｽ内の閉路の長さの最大公約数 (閉路がなければ --)</source>
        <translation>Greatest common divisor of the lengths of the cycles in the class (-- without cycles)</translation>
    </message>
    <message>
        <source>閉ｸﾗｽ内での定常確率</source>
        <translation>Stationary probability within the closed class</translation>
    </message>
    <message>
        <source>初期状態から始めたときの長期的な平均確率</source>
        <translation>Long-run average probability, starting from the initial state</translation>
    </message>
    <message>
        <source>最終的に閉ｸﾗｽ %1 に入る確率</source>
        <translation>Probability of ending up in closed class %1</translation>
    </message>
    <message>
        <source>閉ｸﾗｽに入るまでの平均ｽﾃｯﾌﾟ数</source>
        <translation>Mean number of steps until a closed class is entered</translation>
    </message>
    <message>
        <source>到達先にいつか到達する確率</source>
        <translation>Probability of ever reaching the target</translation>
    </message>
    <message>
        <source>到達先に初めて到達するまでの平均ｽﾃｯﾌﾟ数 (確率 1 で到達しなければ --)</source>
        <translation>Mean number of steps until the target is first reached (-- unless it is reached with probability 1)</translation>
    </message>
    <message>
        <source>閉ｸﾗｽ</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>一時的</source>
        <translation>Transient</translation>
    </message>
    <message>
        <source>桁あふれ</source>
        <translation>Overflow</translation>
    </message>
    <message>
        <source>精度不足</source>
        <translation>Inaccurate</translation>
    </message>
    <message>
        <source>遷移確率が有限の数ではありません</source>
        <translation>A transition probability is not a finite number</translation>
    </message>
    <message>
        <source>遷移確率が負です</source>
        <translation>A transition probability is negative</translation>
    </message>
    <message>
        <source>遷移確率の合計が 1 を超えています</source>
        <translation>The transition probabilities add up to more than 1</translation>
    </message>
    <message>
        <source>到達先に設定(&amp;T)</source>
        <translation>Set as &amp;Target</translation>
    </message>
    <message>
        <source>到達先を解除(&amp;R)</source>
        <translation>&amp;Remove Target</translation>
    </message>
    <message>
        <source>ｺﾋﾟｰ(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>表全体をｺﾋﾟｰ(&amp;A)</source>
        <translation>Copy &amp;All</translation>
    </message>
    <message>
        <source>確率の推移</source>
        <translation>Probability over Steps</translation>
    </message>
    <message>
        <source>繰返し回数</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>中止 - 変更前のｸﾞﾗﾌです</source>
        <translation>Stopped - the plot is of the network before the last change</translation>
    </message>
    <message>
        <source>選択された %1 状態のうち、最初の %2 状態を表示しています</source>
        <translation>Showing the first %2 of the %1 selected states</translation>
    </message>
    <message>
        <source>ほか %1 本</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが不足しているため表示できません。</source>
        <translation>Not enough memory to show the plot.</translation>
    </message>
    <message>
        <source>PNG 画像として保存(&amp;P)...</source>
        <translation>Save as &amp;PNG Image...</translation>
    </message>
    <message>
        <source>SVG 画像として保存(&amp;S)...</source>
        <translation>Save as &amp;SVG Image...</translation>
    </message>
    <message>
        <source>CSV として保存(&amp;C)...</source>
        <translation>Save as &amp;CSV...</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>SVG 画像 (*.svg)</source>
        <translation>SVG images (*.svg)</translation>
    </message>
    <message>
        <source>画像の大きさ</source>
        <translation>Image Size</translation>
    </message>
    <message>
        <source> ﾋﾟｸｾﾙ</source>
        <translation> pixels</translation>
    </message>
    <message>
        <source>倍率設定</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>倍率</source>
        <translation>Zoom factor</translation>
    </message>
    <message>
        <source>倍率が無効です</source>
        <translation>Invalid zoom factor</translation>
    </message>
    <message>
        <source>コメント入力</source>
        <translation>New Comment</translation>
    </message>
    <message>
        <source>コメント</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>状態 </source>
        <translation>State </translation>
    </message>
    <message>
        <source> の 定常確率 </source>
        <translation>: probability </translation>
    </message>
    <message>
        <source>  時間 </source>
        <translation>  mean time </translation>
    </message>
    <message>
        <source>遷移確率 </source>
        <translation>Transition probability </translation>
    </message>
    <message>
        <source>状態数 </source>
        <translation>States </translation>
    </message>
    <message>
        <source>  遷移数 </source>
        <translation>  Transitions </translation>
    </message>
    <message>
        <source>前回、保存されずに終了した文書があります。復元しますか?

%1
%2 時点</source>
        <translation>A document was not saved when Wendrel last ended. Restore it?

%1
as of %2</translation>
    </message>
    <message>
        <source>復元用のｺﾋﾟｰを読み込めません。ｺﾋﾟｰは %1 に残してあります。
%2</source>
        <translation>The recovery copy cannot be read. It has been kept at %1.
%2</translation>
    </message>
    <message>
        <source>ｺﾋﾟｰに付随する記録が壊れています。</source>
        <translation>The record that goes with the copy is damaged.</translation>
    </message>
    <message>
        <source>ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨの 表示/非表示
ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨの表示切り替え</source>
        <translation>Show or hide the parameter study
Toggle Parameter Study</translation>
    </message>
    <message>
        <source>ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨ(&amp;Y)</source>
        <translation>Parameter Stud&amp;y</translation>
    </message>
    <message>
        <source>ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨ</source>
        <translation>Parameter Study</translation>
    </message>
    <message>
        <source>変数%1:</source>
        <translation>Variable %1:</translation>
    </message>
    <message>
        <source>から</source>
        <translation>From</translation>
    </message>
    <message>
        <source>まで</source>
        <translation>To</translation>
    </message>
    <message>
        <source>点数</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>対数間隔</source>
        <translation>Log spacing</translation>
    </message>
    <message>
        <source>連動する変数 (1 行に 1 つ、例: q = 1 - p):</source>
        <translation>Tied variables (one per line, e.g. q = 1 - p):</translation>
    </message>
    <message>
        <source>計算する量:</source>
        <translation>Measure:</translation>
    </message>
    <message>
        <source>状態 (名前をｶﾝﾏ区切り、空ならすべて):</source>
        <translation>States (names separated by commas; empty for all):</translation>
    </message>
    <message>
        <source>閉ｸﾗｽの状態:</source>
        <translation>State of the closed class:</translation>
    </message>
    <message>
        <source>繰返し回数:</source>
        <translation>Steps:</translation>
    </message>
    <message>
        <source>対数軸</source>
        <translation>Log axes</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>表示する状態:</source>
        <translation>State shown:</translation>
    </message>
    <message>
        <source>確率 (繰返し後)</source>
        <translation>Probability (after the steps)</translation>
    </message>
    <message>
        <source>平均到着時間 (繰返し後)</source>
        <translation>Mean arrival time (after the steps)</translation>
    </message>
    <message>
        <source>閉ｸﾗｽへの吸収確率</source>
        <translation>Absorption probability into the closed class</translation>
    </message>
    <message>
        <source>中止 - 変更前の結果です</source>
        <translation>Stopped - the results are of the network before the last change</translation>
    </message>
    <message>
        <source>遷移確率に変数を使っているｱｰｸがありません</source>
        <translation>No arc uses a variable for its probability</translation>
    </message>
    <message>
        <source>数ではありません: %1</source>
        <translation>Not a number: %1</translation>
    </message>
    <message>
        <source>「変数 = 式」の形ではありません: %1</source>
        <translation>Not of the form &quot;variable = expression&quot;: %1</translation>
    </message>
    <message>
        <source>値のない点 %1 個 (例: %2)</source>
        <translation>%1 points without a value (e.g. %2)</translation>
    </message>
    <message>
        <source>値が正でないため対数軸にできません</source>
        <translation>The values are not all positive, so the axes cannot be logarithmic</translation>
    </message>
    <message>
        <source>変数の値は 0 から 1 の範囲でなければなりません</source>
        <translation>The value of a variable must be from 0 to 1</translation>
    </message>
    <message>
        <source>値なし</source>
        <translation>No value</translation>
    </message>
    <message>
        <source>平均再帰時間</source>
        <translation>Mean recurrence time</translation>
    </message>
    <message>
        <source>吸収時間の分散</source>
        <translation>Variance of absorption time</translation>
    </message>
    <message>
        <source>状態を出てから戻るまでの平均ｽﾃｯﾌﾟ数 (1 / 定常確率、一時的な状態では --)</source>
        <translation>Mean number of steps from leaving the state to returning to it (1 / stationary probability; -- for a transient state)</translation>
    </message>
    <message>
        <source>閉ｸﾗｽに入るまでのｽﾃｯﾌﾟ数の分散</source>
        <translation>Variance of the number of steps until a closed class is entered</translation>
    </message>
</context>
</TS>
