<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>corvex::TAboutBox</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>corvex::TAggregatePane</name>
    <message>
        <source>単語・パターンの集計実行</source>
        <translation>Count words and patterns</translation>
    </message>
    <message>
        <source>フリークエンシービュー編集・表示メニュー</source>
        <translation>Frequency view edit and display menu</translation>
    </message>
    <message>
        <source>フリークエンシービュークエリー設定メニュー</source>
        <translation>Frequency view query settings menu</translation>
    </message>
</context>
<context>
    <name>corvex::TAnalysisWindows</name>
    <message>
        <source>コーパスの単語リスト</source>
        <translation>Word list of the corpus</translation>
    </message>
    <message>
        <source>コーパスのNグラム</source>
        <translation>N-grams of the corpus</translation>
    </message>
    <message>
        <source>ヒットの分布図</source>
        <translation>Dispersion plot of the hits</translation>
    </message>
</context>
<context>
    <name>corvex::TContextView</name>
    <message>
        <source>コンテクストビュー表示・設定メニュー</source>
        <translation>Context view display and settings menu</translation>
    </message>
    <message>
        <source>コンテクストビューコピーメニュー</source>
        <translation>Context view copy menu</translation>
    </message>
    <message>
        <source>エディタタグジャンプ (Ctrl-J)</source>
        <translation>Jump to the line in the editor (Ctrl-J)</translation>
    </message>
    <message>
        <source>先頭のコンコーダンスラインへ</source>
        <translation>To the first concordance line</translation>
    </message>
    <message>
        <source>直前のコンコーダンスラインへ (Shift-Space)</source>
        <translation>To the previous concordance line (Shift-Space)</translation>
    </message>
    <message>
        <source>次のコンコーダンスラインへ (Space)</source>
        <translation>To the next concordance line (Space)</translation>
    </message>
    <message>
        <source>最後のコンコーダンスラインへ</source>
        <translation>To the last concordance line</translation>
    </message>
    <message>
        <source>コンテクストビューでマークする文字列</source>
        <translation>Text to mark in the context view</translation>
    </message>
</context>
<context>
    <name>corvex::TCorpusGridDelegate</name>
    <message>
        <source>Select Corpus Folder</source>
        <translation>Select Corpus Folder</translation>
    </message>
</context>
<context>
    <name>corvex::TFormAggregate</name>
    <message>
        <source>集計実行</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>5L～1L, PK, 1R～5R全選択・選択解除</source>
        <translation>Select or clear all of 5L to 1L, PK, 1R to 5R</translation>
    </message>
    <message>
        <source>5L～1L全選択・選択解除</source>
        <translation>Select or clear all of 5L to 1L</translation>
    </message>
    <message>
        <source>1R～5R全選択・選択解除</source>
        <translation>Select or clear all of 1R to 5R</translation>
    </message>
</context>
<context>
    <name>corvex::TFormCollocation</name>
    <message>
        <source>コロケーション統計実行</source>
        <translation>Compute the collocation statistics</translation>
    </message>
    <message>
        <source>コロケーション編集メニュー</source>
        <translation>Collocation edit menu</translation>
    </message>
    <message>
        <source>シートビューの表示切替</source>
        <translation>Show or hide the sheet view</translation>
    </message>
    <message>
        <source>ピクチャービューの表示切替</source>
        <translation>Show or hide the picture view</translation>
    </message>
</context>
<context>
    <name>corvex::TMainForm</name>
    <message>
        <source>メニュー[Tools|Settings]でエディタを登録してください。</source>
        <translation>Please register an editor with the menu [Tools|Settings].</translation>
    </message>
    <message>
        <source>エディタが起動できません。</source>
        <translation>The editor cannot be started.</translation>
    </message>
    <message>
        <source>ファイル操作</source>
        <translation>File operations</translation>
    </message>
    <message>
        <source>新規検索</source>
        <translation>New search</translation>
    </message>
    <message>
        <source>CVXファイルを開く</source>
        <translation>Open a CVX file</translation>
    </message>
    <message>
        <source>CVXファイルを閉じる</source>
        <translation>Close the CVX file</translation>
    </message>
    <message>
        <source>CVXファイルの保存</source>
        <translation>Save the CVX file</translation>
    </message>
    <message>
        <source>CVXファイルの別名保存</source>
        <translation>Save the CVX file under another name</translation>
    </message>
    <message>
        <source>CVXファイル情報の表示</source>
        <translation>Show the CVX file information</translation>
    </message>
    <message>
        <source>corvexの終了</source>
        <translation>Exit corvex</translation>
    </message>
    <message>
        <source>設定およびツール</source>
        <translation>Settings and tools</translation>
    </message>
    <message>
        <source>設定ダイアログ</source>
        <translation>Settings dialog</translation>
    </message>
    <message>
        <source>コーパスファイル設定ダイアログ</source>
        <translation>Corpus file settings dialog</translation>
    </message>
    <message>
        <source>正規表現メニューデザイナー</source>
        <translation>Regular expression menu designer</translation>
    </message>
    <message>
        <source>コンセプト辞書エディタ</source>
        <translation>Concept dictionary editor</translation>
    </message>
    <message>
        <source>エディタの起動</source>
        <translation>Start the editor</translation>
    </message>
    <message>
        <source>電卓の起動</source>
        <translation>Start the calculator</translation>
    </message>
    <message>
        <source>日本語テキストの分かち書き</source>
        <translation>Split Japanese text into words</translation>
    </message>
    <message>
        <source>ウィンドウの切替</source>
        <translation>Switch windows</translation>
    </message>
    <message>
        <source>メインリザルトウィンドウへ切替</source>
        <translation>Switch to the main result window</translation>
    </message>
    <message>
        <source>クエリーウィンドウへ切替</source>
        <translation>Switch to the query window</translation>
    </message>
    <message>
        <source>コロケーションウィンドウへ切替</source>
        <translation>Switch to the collocation window</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>ヘルプの目次</source>
        <translation>Help contents</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>Version information</translation>
    </message>
    <message>
        <source>メインリザルトウィンドウに切替</source>
        <translation>Switch to the main result window</translation>
    </message>
    <message>
        <source>クエリーウィンドウに切替</source>
        <translation>Switch to the query window</translation>
    </message>
    <message>
        <source>コロケーションウィンドウに切替</source>
        <translation>Switch to the collocation window</translation>
    </message>
    <message>
        <source>検索の中断</source>
        <translation>Stop the search</translation>
    </message>
</context>
<context>
    <name>corvex::TQueryBuilderPane</name>
    <message>
        <source>クエリー実行</source>
        <translation>Run the query</translation>
    </message>
    <message>
        <source>クエリークリア</source>
        <translation>Clear the query</translation>
    </message>
</context>
<context>
    <name>corvex::TSemlistWindow</name>
    <message>
        <source>%1件追加しました</source>
        <translation>%1 item(s) added</translation>
    </message>
</context>
<context>
    <name>corvex::TSortToolBar</name>
    <message>
        <source>第１ソートキーを１つ左に (Ctrl-←)</source>
        <translation>Primary sort key one position left (Ctrl-←)</translation>
    </message>
    <message>
        <source>第１ソートキー (Ctrl-1)</source>
        <translation>Primary sort key (Ctrl-1)</translation>
    </message>
    <message>
        <source>第１ソートキーを１つ右に (Ctrl-→)</source>
        <translation>Primary sort key one position right (Ctrl-→)</translation>
    </message>
    <message>
        <source>第２ソートキーを一つ左に (Alt-←)</source>
        <translation>Secondary sort key one position left (Alt-←)</translation>
    </message>
    <message>
        <source>第２ソートキー (Ctrl-2)</source>
        <translation>Secondary sort key (Ctrl-2)</translation>
    </message>
    <message>
        <source>第２ソートキーを一つ右に (Alt-→)</source>
        <translation>Secondary sort key one position right (Alt-→)</translation>
    </message>
    <message>
        <source>第３ソートキーを一つ左に (Ctrl+Alt-←)</source>
        <translation>Tertiary sort key one position left (Ctrl+Alt-←)</translation>
    </message>
    <message>
        <source>第３ソートキー (Ctrl-3)</source>
        <translation>Tertiary sort key (Ctrl-3)</translation>
    </message>
    <message>
        <source>第３ソートキーを一つ右に (Ctrl+Alt-→)</source>
        <translation>Tertiary sort key one position right (Ctrl+Alt-→)</translation>
    </message>
    <message>
        <source>コンコーダンスビュー並べ替え (Ctrl-0)</source>
        <translation>Sort the concordance view (Ctrl-0)</translation>
    </message>
    <message>
        <source>コンコーダンスビュー編集メニュー (Ctrl-E)</source>
        <translation>Concordance view edit menu (Ctrl-E)</translation>
    </message>
    <message>
        <source>コンコーダンスビュー表示メニュー</source>
        <translation>Concordance view display menu</translation>
    </message>
    <message>
        <source>コンコーダンスビューマーク (Ctrl-M)</source>
        <translation>Mark words in the concordance view (Ctrl-M)</translation>
    </message>
    <message>
        <source>第１キーワード表示位置</source>
        <translation>Position of the primary keyword on screen</translation>
    </message>
</context>
</TS>
