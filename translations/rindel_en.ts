<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ja_JP">
<context>
    <name>Rindel</name>
    <message>
        <source>ゲームに戻ります</source>
        <translation>Back to the game</translation>
    </message>
    <message>
        <source>操作表(&amp;W)</source>
        <translation>C&amp;ontrols</translation>
    </message>
    <message>
        <source>遊び方(&amp;P)</source>
        <translation>How to &amp;play</translation>
    </message>
    <message>
        <source>ビジュアルヘルプ(&amp;V)</source>
        <translation>&amp;Visual help</translation>
    </message>
    <message>
        <source>テクニック(&amp;T)</source>
        <translation>&amp;Techniques</translation>
    </message>
    <message>
        <source>キャラクター紹介(&amp;C)</source>
        <translation>&amp;Characters</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)</source>
        <translation>&amp;About Rindel</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>ゲームを続ける場合は、ゲーム(&amp;G)をクリックした後、</source>
        <translation>To play again, open the &amp;Game menu</translation>
    </message>
    <message>
        <source>ステージを選択して下さい</source>
        <translation>and choose a stage.</translation>
    </message>
    <message>
        <source>不明なエラーです</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Language / 言語</source>
        <translation>Language / 言語</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>ファイルではなくフォルダーです</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>ファイルを読み込めません</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>ファイルが空です</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>ファイル名がありません</source>
        <translation>no file name was given</translation>
    </message>
    <message>
        <source>再生できるのは ".mid" の音楽と ".wav" のボイスだけです</source>
        <translation>only ".mid" music and ".wav" voices can be played</translation>
    </message>
    <message>
        <source>WAVE ファイルではありません</source>
        <translation>it is not a WAVE file</translation>
    </message>
    <message>
        <source>再生できる WAVE ファイルではありません</source>
        <translation>it is not a playable WAVE file</translation>
    </message>
    <message>
        <source>MIDI ファイルではありません</source>
        <translation>it is not a MIDI file</translation>
    </message>
    <message>
        <source>読み込めません</source>
        <translation>it cannot be read</translation>
    </message>
    <message>
        <source>MIDI シンセサイザーで再生できません</source>
        <translation>the MIDI synthesizer cannot play it</translation>
    </message>
    <message>
        <source>General MIDI のサウンドフォントがインストールされていません</source>
        <translation>no General MIDI soundfont is installed</translation>
    </message>
    <message>
        <source>範囲ﾁｪｯｸｴﾗｰ.</source>
        <translation>Out of range.</translation>
    </message>
    <message>
        <source>'%1' は整数ではありません.</source>
        <translation>'%1' is not an integer.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ %1 は開けません</source>
        <translation>Cannot open the file %1</translation>
    </message>
    <message>
        <source>サウンドファイル "%1" を開けません: %2。</source>
        <translation>Cannot open the sound file "%1": %2.</translation>
    </message>
    <message>
        <source>WHAT ? の時間が切れました</source>
        <translation>WHAT ? time ran out</translation>
    </message>
    <message>
        <source>WHERE ? の時間が切れました</source>
        <translation>WHERE ? time ran out</translation>
    </message>
    <message>
        <source>OUT ZONE にパーツを置きました</source>
        <translation>a piece went into the OUT ZONE</translation>
    </message>
    <message>
        <source>鏡が OUT ZONE まであふれました</source>
        <translation>mirrors overflowed into the OUT ZONE</translation>
    </message>
    <message>
        <source>NORM に達しました</source>
        <translation>the NORM was reached</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source> (ネット対戦は止まらずに続きます)</source>
        <translation> (network game: the round goes on)</translation>
    </message>
    <message>
        <source>このゲームについて(&amp;I)...</source>
        <translation>Credits and &amp;licence...</translation>
    </message>
    <message>
        <source>Rindel について</source>
        <translation>Rindel: credits and licence</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Rindel %1&lt;/h3&gt;&lt;p&gt;鏡で顔のパーツをそろえる、二人で遊ぶパズルゲームです。&lt;/p&gt;&lt;p&gt;作者: The Rindel team&lt;br&gt;ライセンス: MIT License（自由に使い、配り、変えられます）&lt;br&gt;&lt;a href="https://github.com/rindel/rindel"&gt;https://github.com/rindel/rindel&lt;/a&gt;&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Rindel %1&lt;/h3&gt;&lt;p&gt;A puzzle game for two: line up the parts of a face with mirrors.&lt;/p&gt;&lt;p&gt;Written by the Rindel team&lt;br&gt;Licence: MIT License (free to use, share and change)&lt;br&gt;&lt;a href="https://github.com/rindel/rindel"&gt;https://github.com/rindel/rindel&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>%1 バイトあり、設定ファイルにしては大きすぎます</source>
        <translation>it is %1 bytes, far too large for a settings file</translation>
    </message>
    <message>
        <source>Rindel がもう一つ動いています。こちらでの設定の変更は保存しません。</source>
        <translation>Another copy of Rindel is running. This copy does not save any change to the settings.</translation>
    </message>
    <message>
        <source>どのファイルにもつながらないシンボリックリンクです</source>
        <translation>it is a symbolic link that leads to no file</translation>
    </message>
    <message>
        <source>ディスクに書き込めません</source>
        <translation>the disk does not take it</translation>
    </message>
    <message>
        <source>ファイルではないものへのシンボリックリンクです</source>
        <translation>it is a symbolic link to something that is not a file</translation>
    </message>
    <message>
        <source>フォルダです</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>形式が %1 ではありません</source>
        <translation>its format is not %1</translation>
    </message>
    <message>
        <source>普通のファイルではありません</source>
        <translation>it is not a plain file</translation>
    </message>
    <message>
        <source>書き込めません</source>
        <translation>it cannot be written</translation>
    </message>
    <message>
        <source>知らない項目「%1」があります</source>
        <translation>it holds an unknown entry "%1"</translation>
    </message>
    <message>
        <source>設定ファイル %1 は使えません（%2）。%3 として残し、標準の設定で始めます。</source>
        <translation>The settings file %1 cannot be used (%2). It is kept as %3, and the game starts with the default settings.</translation>
    </message>
    <message>
        <source>設定ファイル %1 は使えません（%2）。標準の設定で始め、この回の変更は保存しません。</source>
        <translation>The settings file %1 cannot be used (%2). The game starts with the default settings and does not save this session's changes.</translation>
    </message>
    <message>
        <source>設定ファイル %1 は使えません（%2）。標準の設定で始めます。</source>
        <translation>The settings file %1 cannot be used (%2). The game starts with the default settings.</translation>
    </message>
    <message>
        <source>設定ファイルではありません</source>
        <translation>it is not a settings file</translation>
    </message>
    <message>
        <source>読めません</source>
        <translation>it is not readable</translation>
    </message>
    <message>
        <source>項目「%1」の値が範囲外です</source>
        <translation>the entry "%1" is out of range</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Rindel</translation>
    </message>
    <message>
        <source>鏡で顔のパーツをそろえよう</source>
        <translation>Line up faces with mirrors</translation>
    </message>
</context>
<context>
    <name>TChForm</name>
    <message>
        <source>Rindel Ver1.0 - キャラクター紹介</source>
        <translation>Rindel Ver1.0 - Characters</translation>
    </message>
    <message>
        <source>姉妹</source>
        <translation>Sisters</translation>
    </message>
    <message>
        <source>氏名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>誕生日</source>
        <translation>Birthday</translation>
    </message>
    <message>
        <source>１２月２５日</source>
        <translation>December 25</translation>
    </message>
    <message>
        <source>９月３日</source>
        <translation>September 3</translation>
    </message>
    <message>
        <source>年齢</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>２０歳</source>
        <translation>20</translation>
    </message>
    <message>
        <source>１７歳</source>
        <translation>17</translation>
    </message>
    <message>
        <source>血液型</source>
        <translation>Blood type</translation>
    </message>
    <message>
        <source>Ｏ型</source>
        <translation>Type O</translation>
    </message>
    <message>
        <source>Ｂ型</source>
        <translation>Type B</translation>
    </message>
    <message>
        <source>職業</source>
        <translation>Occupation</translation>
    </message>
    <message>
        <source>大学生</source>
        <translation>Undergraduate</translation>
    </message>
    <message>
        <source>高校生</source>
        <translation>High school</translation>
    </message>
    <message>
        <source>特技</source>
        <translation>Talent</translation>
    </message>
    <message>
        <source>そろばん</source>
        <translation>Abacus</translation>
    </message>
    <message>
        <source>なわとび</source>
        <translation>Jump rope</translation>
    </message>
    <message>
        <source>趣味</source>
        <translation>Hobby</translation>
    </message>
    <message>
        <source>読書</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>カラオケ</source>
        <translation>Karaoke</translation>
    </message>
    <message>
        <source>好きな食べ物</source>
        <translation>Likes</translation>
    </message>
    <message>
        <source>ショートケーキ</source>
        <translation>Shortcake</translation>
    </message>
    <message>
        <source>いちご</source>
        <translation>Strawberries</translation>
    </message>
    <message>
        <source>嫌いな食べ物</source>
        <translation>Dislikes</translation>
    </message>
    <message>
        <source>カキ(OYSTER)</source>
        <translation>Oysters</translation>
    </message>
    <message>
        <source>らっきょう</source>
        <translation>Shallots</translation>
    </message>
    <message>
        <source>Kessel  TOVA</source>
        <translation>Tova</translation>
    </message>
    <message>
        <source>Kessel  LIRRA</source>
        <translation>Lirra</translation>
    </message>
</context>
<context>
    <name>THelpForm</name>
    <message>
        <source>Rindel Ver1.0 - 遊び方</source>
        <translation>Rindel Ver1.0 - How to play</translation>
    </message>
    <message>
        <source>英語の遊び方 %1 は使えません（%2）。日本語の遊び方を表示します。</source>
        <translation>The English how-to-play text %1 cannot be used (%2); the Japanese one is shown instead.</translation>
    </message>
</context>
<context>
    <name>TKeyConfigForm</name>
    <message>
        <source>プレイヤー1</source>
        <translation>Player 1</translation>
    </message>
    <message>
        <source>プレイヤー2</source>
        <translation>Player 2</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>決定</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Rindel Ver1.0 - キー設定</source>
        <translation>Rindel Ver1.0 - Keys</translation>
    </message>
    <message>
        <source>標準に戻す</source>
        <translation>Standard keys</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>キーを押して下さい</source>
        <translation>Press a key</translation>
    </message>
    <message>
        <source>%1のコントローラー: %2</source>
        <translation>Controller of %1: %2</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1の「%2」に使うキーを押して下さい（Escで取り消し）</source>
        <translation>Press the key for %1's "%2" (Esc cancels)</translation>
    </message>
    <message>
        <source>「%1」は使えません</source>
        <translation>"%1" cannot be used</translation>
    </message>
    <message>
        <source>「%1」はメニューの「%2」に使われています</source>
        <translation>The %1 key already does "%2" in the menu</translation>
    </message>
    <message>
        <source>「%1」は%2の「%3」に使われています</source>
        <translation>The %1 key already does "%3" for %2</translation>
    </message>
    <message>
        <source>%1の「%2」は「%3」になりました</source>
        <translation>%1's "%2" is now "%3"</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Rindel Ver1.0 - 二人で対戦</source>
        <translation>Rindel Ver1.0 - Versus</translation>
    </message>
    <message>
        <source>通信待ち</source>
        <translation>Waiting for the network</translation>
    </message>
    <message>
        <source>ネット対戦(&amp;N)...</source>
        <translation>&amp;Network versus...</translation>
    </message>
    <message>
        <source>対戦相手 (PLAYER2)</source>
        <translation>Opponent (PLAYER2)</translation>
    </message>
    <message>
        <source>対戦相手 (PLAYER1)</source>
        <translation>Opponent (PLAYER1)</translation>
    </message>
    <message>
        <source>人間</source>
        <translation>Human</translation>
    </message>
    <message>
        <source>コンピュータ 1 (弱い)</source>
        <translation>Computer 1 (easy)</translation>
    </message>
    <message>
        <source>コンピュータ 2 (普通)</source>
        <translation>Computer 2 (medium)</translation>
    </message>
    <message>
        <source>コンピュータ 3 (強い)</source>
        <translation>Computer 3 (hard)</translation>
    </message>
</context>
<context>
    <name>TMenuForm</name>
    <message>
        <source>Rindel Ver1.0 - タイトル</source>
        <translation>Rindel Ver1.0 - Title</translation>
    </message>
    <message>
        <source>一人で特訓(&amp;O)</source>
        <translation>&amp;Training</translation>
    </message>
    <message>
        <source>対戦プレーではありません</source>
        <translation>One player, against the clock</translation>
    </message>
    <message>
        <source>二人で対戦(&amp;B)</source>
        <translation>&amp;Versus</translation>
    </message>
    <message>
        <source>一人ではプレーできません</source>
        <translation>Two players on one keyboard</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>ゲームを終了します</source>
        <translation>Ends the game</translation>
    </message>
    <message>
        <source>右クリックでヘルプメニュー</source>
        <translation>Right-click for the help menu</translation>
    </message>
    <message>
        <source>フォルダ %1 にファイル %2 がありません。</source>
        <translation>The folder %1 has no file %2.</translation>
    </message>
    <message>
        <source>フォルダ %1 のファイル %2 を開けません。</source>
        <translation>The file %2 in the folder %1 cannot be opened.</translation>
    </message>
    <message>
        <source>F1・右クリックでヘルプ</source>
        <translation>Help: F1 or right-click</translation>
    </message>
</context>
<context>
    <name>TNetPlayForm</name>
    <message>
        <source>観戦しています。</source>
        <translation>Watching.</translation>
    </message>
    <message>
        <source>サーバーの対戦と状態が食い違ったため、この対戦は無効です。食い違った側:</source>
        <translation>This match is void: a game parted from the server's. The side that parted:</translation>
    </message>
    <message>
        <source>部屋を作る</source>
        <translation>Create a room</translation>
    </message>
    <message>
        <source>部屋に入る</source>
        <translation>Join a room</translation>
    </message>
    <message>
        <source>観戦する</source>
        <translation>Watch</translation>
    </message>
    <message>
        <source>ランキング</source>
        <translation>Ladder</translation>
    </message>
    <message>
        <source>サーバー</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>プレイヤー名</source>
        <translation>Player name</translation>
    </message>
    <message>
        <source>部屋の番号</source>
        <translation>Room code</translation>
    </message>
    <message>
        <source>部屋の番号 %1 を相手に伝えてください。相手を待っています…</source>
        <translation>Tell the other player the room code %1. Waiting for them…</translation>
    </message>
    <message>
        <source>サーバーのアドレスが正しくありません。</source>
        <translation>The server address is not valid.</translation>
    </message>
    <message>
        <source>部屋の番号は6文字です。</source>
        <translation>A room code has six characters.</translation>
    </message>
    <message>
        <source>プレイヤー名を入れてください。</source>
        <translation>Please enter a player name.</translation>
    </message>
    <message>
        <source>ランキングを読めませんでした: %1</source>
        <translation>Could not read the ladder: %1</translation>
    </message>
    <message>
        <source>あなたは %1 位 (%2) です。</source>
        <translation>You are number %1 (%2).</translation>
    </message>
    <message>
        <source>順位はレート対戦をあと %1 回すると出ます。</source>
        <translation>Your place shows after %1 more rated matches.</translation>
    </message>
    <message>
        <source>接続しました。ステージを選ぶと対戦が始まります。</source>
        <translation>Connected. Choose a stage to start.</translation>
    </message>
    <message>
        <source>接続しました。ホストがステージを選ぶと対戦が始まります。</source>
        <translation>Connected. The host chooses the stage.</translation>
    </message>
    <message>
        <source>接続できませんでした: %1</source>
        <translation>Could not connect: %1</translation>
    </message>
    <message>
        <source>ネット対戦を始められませんでした。
%1</source>
        <translation>Network versus could not start.
%1</translation>
    </message>
    <message>
        <source>相手から正しくない入力が届きました。この対戦を中止します。</source>
        <translation>The other computer sent an input that cannot be played. This match is stopped.</translation>
    </message>
    <message>
        <source>相手のコンピュータがこちらの入力を受け付けませんでした。この対戦を中止します。</source>
        <translation>The other computer refused an input from this one. This match is stopped.</translation>
    </message>
    <message>
        <source>通信が切れました。この対戦は勝敗なしで終わります。</source>
        <translation>The connection was lost. This round ends without a winner.</translation>
    </message>
    <message>
        <source>二台の対戦の状態が食い違いました。この対戦を中止します。</source>
        <translation>The two games no longer agree. This round is stopped.</translation>
    </message>
    <message>
        <source>相手が対戦をやめました。</source>
        <translation>The other player left.</translation>
    </message>
    <message>
        <source>対戦を終えました。</source>
        <translation>The network game is over.</translation>
    </message>
    <message>
        <source>コマンドラインの指定が正しくありません: %1 %2</source>
        <translation>Bad command line: %1 %2</translation>
    </message>
    <message>
        <source>Rindel Ver1.0 - ネット対戦</source>
        <translation>Rindel Ver1.0 - Network versus</translation>
    </message>
    <message>
        <source>ホストになる(&amp;H)</source>
        <translation>&amp;Host</translation>
    </message>
    <message>
        <source>参加する(&amp;J)</source>
        <translation>&amp;Join</translation>
    </message>
    <message>
        <source>未接続</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>開始(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>このコンピュータのアドレス:</source>
        <translation>This computer's addresses:</translation>
    </message>
    <message>
        <source>相手のアドレス(&amp;A):</source>
        <translation>&amp;Address of the other computer:</translation>
    </message>
    <message>
        <source>ポート(&amp;P):</source>
        <translation>&amp;Port:</translation>
    </message>
    <message>
        <source>入力の遅れ (1～10 ティック)(&amp;D):</source>
        <translation>Input &amp;delay (1 to 10 ticks):</translation>
    </message>
    <message>
        <source>状態:</source>
        <translation>State:</translation>
    </message>
    <message>
        <source>ネット対戦はもう始まっています。</source>
        <translation>A network game is already running.</translation>
    </message>
    <message>
        <source>二人で対戦の画面で、ラウンドの合間に始めてください。</source>
        <translation>Start it from the versus screen, between rounds.</translation>
    </message>
    <message>
        <source>相手を待っています (ポート %1)…</source>
        <translation>Waiting for the other player (port %1)…</translation>
    </message>
    <message>
        <source>%1:%2 に接続しています…</source>
        <translation>Connecting to %1:%2…</translation>
    </message>
    <message>
        <source>コマンドラインの指定が正しくありません: %1 %2
--join には HOST:PORT（例: 192.168.1.5:47100）、--host には PORT（1～65535）を指定します。</source>
        <translation>This command line cannot be used: %1 %2
Give --join HOST:PORT (for example 192.168.1.5:47100) or --host PORT (1 to 65535).</translation>
    </message>
    <message>
        <source>ホストになれませんでした: %1</source>
        <translation>Could not host: %1</translation>
    </message>
</context>
<context>
    <name>TPlayScreen</name>
    <message>
        <source>ステージ１</source>
        <translation>Stage 1</translation>
    </message>
    <message>
        <source>ステージ２</source>
        <translation>Stage 2</translation>
    </message>
    <message>
        <source>ステージ３</source>
        <translation>Stage 3</translation>
    </message>
    <message>
        <source>ステージ４</source>
        <translation>Stage 4</translation>
    </message>
    <message>
        <source>ステージ５</source>
        <translation>Stage 5</translation>
    </message>
    <message>
        <source>ステージ６</source>
        <translation>Stage 6</translation>
    </message>
    <message>
        <source>ステージ７</source>
        <translation>Stage 7</translation>
    </message>
    <message>
        <source>ステージ８</source>
        <translation>Stage 8</translation>
    </message>
    <message>
        <source>ステージ９</source>
        <translation>Stage 9</translation>
    </message>
    <message>
        <source>ステージ１０</source>
        <translation>Stage 10</translation>
    </message>
    <message>
        <source>ステージ１１</source>
        <translation>Stage 11</translation>
    </message>
    <message>
        <source>ステージ１２</source>
        <translation>Stage 12</translation>
    </message>
    <message>
        <source>ステージ１３</source>
        <translation>Stage 13</translation>
    </message>
    <message>
        <source>ステージ１４</source>
        <translation>Stage 14</translation>
    </message>
    <message>
        <source>ｵﾘｼﾞﾅﾙｽﾃｰｼﾞ</source>
        <translation>Original stage</translation>
    </message>
    <message>
        <source>ゲーム(&amp;G)</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <source>タイトルへ移動(&amp;R)</source>
        <translation>&amp;Return to title</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>オプション(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>プレイヤーの選択</source>
        <translation>Choose player</translation>
    </message>
    <message>
        <source>効果音</source>
        <translation>Sound effects</translation>
    </message>
    <message>
        <source>ｵﾘｼﾞﾅﾙｽﾃｰｼﾞの設定(&amp;S)</source>
        <translation>Original &amp;stage settings</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>リプレイを開く(&amp;Y)...</source>
        <translation>Open a repla&amp;y...</translation>
    </message>
    <message>
        <source>リプレイを開く</source>
        <translation>Open a replay</translation>
    </message>
    <message>
        <source>リプレイ (rindel-*.txt);;すべてのファイル (*)</source>
        <translation>Replays (rindel-*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>このリプレイは再生できません:
%1</source>
        <translation>This replay cannot be played:
%1</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>全画面表示</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>一時停止(&amp;P)</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>ネット対戦中は一時停止できません</source>
        <translation>A network game cannot be paused</translation>
    </message>
    <message>
        <source>キー設定(&amp;K)...</source>
        <translation>&amp;Keys...</translation>
    </message>
    <message>
        <source>記録を消去</source>
        <translation>Forget progress</translation>
    </message>
    <message>
        <source>開いたステージの記録を消去します。よろしいですか？</source>
        <translation>Lock the training stages again? Only stage 1 stays open.</translation>
    </message>
    <message>
        <source>表示サイズ</source>
        <translation>Window size</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>一時停止

P キーで続けます</source>
        <translation>Paused

Press P to go on</translation>
    </message>
    <message>
        <source>始めるには</source>
        <translation>To start, choose</translation>
    </message>
    <message>
        <source>ゲーム(G) &gt; ステージ</source>
        <translation>Game &gt; Stage</translation>
    </message>
    <message>
        <source>ゲームをやめる(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>このラウンドをやめてタイトルへ戻りますか？</source>
        <translation>Stop this round and go back to the title?</translation>
    </message>
</context>
<context>
    <name>TSousaForm</name>
    <message>
        <source>Rindel Ver1.0 - 操作表</source>
        <translation>Rindel Ver1.0 - Controls</translation>
    </message>
    <message>
        <source>（二人で対戦モードのみ）</source>
        <translation>(versus mode only)</translation>
    </message>
    <message>
        <source>  'A','a'         '4'       … 左へ移動 </source>
        <translation>  'A','a'         '4'       … move left </translation>
    </message>
    <message>
        <source>  'D','d'         '6'       … 右へ移動 </source>
        <translation>  'D','d'         '6'       … move right </translation>
    </message>
    <message>
        <source>  'S','s'         '5'       … 決定 </source>
        <translation>  'S','s'         '5'       … confirm </translation>
    </message>
    <message>
        <source>*KEYは「ポン、ポン」とたたくように入力して下さい（二人で対戦モードのみ）</source>
        <translation>*Tap the keys, one short press at a time (versus mode only)</translation>
    </message>
    <message>
        <source>*NUM LOCK をして下さい（二人で対戦モードのみ）</source>
        <translation>*Switch NUM LOCK on (versus mode only)</translation>
    </message>
    <message>
        <source>… 左へ移動 </source>
        <translation>… move left </translation>
    </message>
    <message>
        <source>… 右へ移動 </source>
        <translation>… move right </translation>
    </message>
    <message>
        <source>… 決定 </source>
        <translation>… confirm </translation>
    </message>
</context>
<context>
    <name>TSt15Form</name>
    <message>
        <source>Rindel Ver1.0 - オリジナルステージの設定</source>
        <translation>Rindel Ver1.0 - Original stage settings</translation>
    </message>
    <message>
        <source>１から９までの数字を入力して下さい</source>
        <translation>Enter digits from 1 to 9</translation>
    </message>
    <message>
        <source>数</source>
        <translation>#</translation>
    </message>
    <message>
        <source>=順番</source>
        <translation>=turn</translation>
    </message>
    <message>
        <source>（最初は１から８、次は８から１、</source>
        <translation>(first 1 to 8, then 8 to 1,</translation>
    </message>
    <message>
        <source>その後、交互になります）</source>
        <translation>then back and forth)</translation>
    </message>
    <message>
        <source>=位置</source>
        <translation>=slot</translation>
    </message>
    <message>
        <source>ＮＯＲＭの設定をします（一人で特訓モードのみ有効です）</source>
        <translation>The NORM to reach (training mode only)</translation>
    </message>
    <message>
        <source>１から９９９９９までの数字を入力して下さい</source>
        <translation>Enter a number from 1 to 99999</translation>
    </message>
    <message>
        <source>下向きの鏡が落ちてくるタイムを設定します(一人で特訓モードのみ有効です）</source>
        <translation>The time until the down mirrors fall (training mode only)</translation>
    </message>
    <message>
        <source>１から９９までの数字を入力して下さい</source>
        <translation>Enter a number from 1 to 99</translation>
    </message>
</context>
<context>
    <name>TSubForm</name>
    <message>
        <source>Rindel Ver1.0 - 一人で特訓</source>
        <translation>Rindel Ver1.0 - Training</translation>
    </message>
    <message>
        <source>コンピュータにおまかせ</source>
        <translation>Computer plays for you</translation>
    </message>
</context>
<context>
    <name>TTekuForm</name>
    <message>
        <source>Rindel Ver1.0 - テクニック</source>
        <translation>Rindel Ver1.0 - Techniques</translation>
    </message>
    <message>
        <source>（目の代わりに、鼻、口でも</source>
        <translation>(A nose or a mouth in place</translation>
    </message>
    <message>
        <source>同様の結果を得ることができます）</source>
        <translation>of the eye works the same)</translation>
    </message>
</context>
<context>
    <name>TVhelpForm</name>
    <message>
        <source>Rindel Ver1.0 - ビジュアルヘルプ</source>
        <translation>Rindel Ver1.0 - Visual help</translation>
    </message>
    <message>
        <source>物の名前</source>
        <translation>Pieces</translation>
    </message>
    <message>
        <source>目</source>
        <translation>Eye</translation>
    </message>
    <message>
        <source>鼻</source>
        <translation>Nose</translation>
    </message>
    <message>
        <source>口</source>
        <translation>Mouth</translation>
    </message>
    <message>
        <source>右耳</source>
        <translation>Right ear</translation>
    </message>
    <message>
        <source>左耳</source>
        <translation>Left ear</translation>
    </message>
    <message>
        <source>上向き鏡</source>
        <translation>Mirror up</translation>
    </message>
    <message>
        <source>下向き鏡</source>
        <translation>Mirror down</translation>
    </message>
    <message>
        <source>右向き鏡</source>
        <translation>Mirror right</translation>
    </message>
    <message>
        <source>左向き鏡</source>
        <translation>Mirror left</translation>
    </message>
</context>
<context>
    <name>TWebPage</name>
    <message>
        <source>リプレイを保存(&amp;D)</source>
        <translation>&amp;Download the replay</translation>
    </message>
    <message>
        <source>設定を読み込めませんでした。標準の設定で始めます。</source>
        <translation>The saved settings could not be read. The game starts with the standard settings.</translation>
    </message>
    <message>
        <source>リプレイを見ています (Esc で終わります)</source>
        <translation>Watching a replay (Esc ends it)</translation>
    </message>
</context>
<context>
    <name>TWebOnline</name>
    <message>
        <source>Rindel Ver1.0 - オンライン対戦</source>
        <translation>Rindel Ver1.0 - Online play</translation>
    </message>
    <message>
        <source>やめる</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>サーバーの WebSocket のアドレス (ホスト:ポート) とプレイヤー名を入れてください。</source>
        <translation>Enter the server&apos;s WebSocket address (host:port) and your player name.</translation>
    </message>
    <message>
        <source>サーバーに接続しています…</source>
        <translation>Connecting to the server…</translation>
    </message>
    <message>
        <source>部屋 %1 に入っています…</source>
        <translation>Joining room %1…</translation>
    </message>
    <message>
        <source>対戦中 (部屋 %1)</source>
        <translation>Playing (room %1)</translation>
    </message>
    <message>
        <source>サーバーに接続できません。アドレスを確かめてください。</source>
        <translation>Cannot reach the server. Check the address.</translation>
    </message>
    <message>
        <source>サーバーに断られました: %1</source>
        <translation>The server refused: %1</translation>
    </message>
    <message>
        <source>アドレスは ホスト:ポート の形で入れてください。</source>
        <translation>Enter the address as host:port.</translation>
    </message>
    <message>
        <source>プレイヤー名は 1〜24 バイトで入れてください。</source>
        <translation>Enter a player name of 1 to 24 bytes.</translation>
    </message>
    <message>
        <source>部屋の番号を入れてください。</source>
        <translation>Enter a room code.</translation>
    </message>
    <message>
        <source>通信が切れました。</source>
        <translation>The line was lost.</translation>
    </message>
</context>
<context>
    <name>ReplayViewer</name>
    <message>
        <source>リプレイ</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>10秒進む</source>
        <translation>10 s on</translation>
    </message>
    <message>
        <source>次のラウンドへ</source>
        <translation>Next round</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>リプレイは終わりました</source>
        <translation>The replay has ended</translation>
    </message>
    <message>
        <source>リプレイを止めました</source>
        <translation>The replay was stopped</translation>
    </message>
    <message>
        <source>早送り中</source>
        <translation>Fast forward</translation>
    </message>
    <message>
        <source>一時停止中</source>
        <translation>On pause</translation>
    </message>
    <message>
        <source>再生中</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>再開</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
</context>
</TS>
