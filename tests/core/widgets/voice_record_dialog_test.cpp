// The voice note recorder against fake recorder and player plugins: its
// states, the take's file and name, and what it tells when something fails.
#include "core/async/launch.h"
#include "core/media/voice_recording.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/voice_record_dialog.h"
#include "engine/engine.h"
#include "support/page_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace orvanta {
namespace {

// The dialog reaches its plugins over engine channels, so the two handlers set in SetUp() play
// both of them. Tests steer the fakes through the members below and read back from started,
// playerCalls and played what the dialog asked for. The handlers look at the members on each call,
// so a change between two presses is enough and no handler has to be set again.
class VoiceRecordDialogTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        page = show(new QWidget);
        engine.setMethodHandler(QString::fromLatin1(voice_recording::recorderChannel),
                                [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                    const QVariantMap args = arguments.toMap();
                                    if (method == QLatin1String("isEncoderSupported"))
                                        co_return supported.contains(args.value(QStringLiteral("encoder")).toString());
                                    if (method == QLatin1String("start")) {
                                        // Thrown before anything is noted, so a failed start
                                        // leaves recording and started as they were.
                                        if (startFailure)
                                            throw engine::PlatformException(QStringLiteral("recorder-error"), *startFailure);
                                        recording = args.value(QStringLiteral("path")).toString();
                                        started << args;
                                        co_return QVariant();
                                    }
                                    if (method == QLatin1String("stop")) {
                                        // A failing stop writes no file and keeps the path, so a
                                        // later stop can still finish the same take.
                                        if (stopFailure)
                                            throw engine::PlatformException(QStringLiteral("recorder-error"), *stopFailure);
                                        QFile take(recording);
                                        // The take is a file of takeSize bytes with no audio in
                                        // it: resize() sets the length without the test building
                                        // the data. Zero makes an empty file, a negative size none
                                        // at all.
                                        if (takeSize >= 0 && take.open(QIODevice::WriteOnly))
                                            take.resize(takeSize);
                                        co_return recording;
                                    }
                                    co_return QVariant();
                                });
        engine.setMethodHandler(QString::fromLatin1(voice_recording::playerChannel),
                                [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                    // State queries are listed too, so the list goes on growing
                                    // while the dialog watches the player.
                                    playerCalls << method;
                                    if (method == QLatin1String("play")) {
                                        played = arguments.toMap().value(QStringLiteral("url")).toString();
                                        playerState = QStringLiteral("playing");
                                    } else if (method == QLatin1String("pause")) {
                                        playerState = QStringLiteral("paused");
                                    } else if (method == QLatin1String("stop")) {
                                        playerState = QStringLiteral("stopped");
                                    } else if (method == QLatin1String("state")) {
                                        // The only way the dialog learns that playback ended: the
                                        // fake sends no event, it just answers with the current
                                        // state.
                                        co_return playerState;
                                    }
                                    co_return QVariant();
                                });
        dialog = new VoiceRecordDialog(page);
        dialog->show();
    }

    void TearDown() override
    {
        // Goes before the base fixture is torn down, while the engine and its handlers still
        // exist. A test may have deleted the dialog itself; the QPointer is null then, and
        // deleting null does nothing.
        delete dialog;
        PageTest::TearDown();
    }

    // The snack bar on screen goes, so the next message shows at once.
    void dismissSnacks()
    {
        // The queue goes first, or hiding the bar would let the next waiting message in.
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // Clicks and waits until the record button is enabled again, the sign that the start or stop
    // behind it is done. A failed ASSERT leaves only this helper, not the test that called it.
    void press(QPushButton* button)
    {
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        button->click();
        ASSERT_TRUE(test::waitUntil([this] { return dialog->recordButton()->isEnabled(); }));
    }

    QWidget* page = nullptr;
    engine::Engine engine;
    QPointer<VoiceRecordDialog> dialog;
    // The default list has opus and wav but no AAC-LC, which makes the dialog fall back to opus.
    QStringList supported{QStringLiteral("opus"), QStringLiteral("wav")};
    std::optional<QString> startFailure;
    std::optional<QString> stopFailure;
    qint64 takeSize = 2048;
    QString recording;
    QList<QVariantMap> started;
    QStringList playerCalls;
    QString playerState = QStringLiteral("stopped");
    QString played;
};

TEST_F(VoiceRecordDialogTest, RecordsATakeWithTheSupportedEncoderAndHandsItOver)
{
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("آماده ضبط"));
    EXPECT_EQ(dialog->recordButton()->text(), QStringLiteral("شروع"));
    EXPECT_FALSE(dialog->useButton()->isVisible());
    press(dialog->recordButton());
    ASSERT_TRUE(dialog->isRecording());
    ASSERT_EQ(started.size(), 1);
    // Opus where AAC-LC is missing: an ".ogg" file in the temporary folder.
    EXPECT_TRUE(QFileInfo(recording).fileName().startsWith(QStringLiteral("ig_voice_")));
    EXPECT_TRUE(recording.endsWith(QStringLiteral(".ogg")));
    const QVariantMap config = started[0].value(QStringLiteral("config")).toMap();
    EXPECT_EQ(config.value(QStringLiteral("encoder")), QStringLiteral("opus"));
    EXPECT_EQ(config.value(QStringLiteral("bitRate")), 128000);
    EXPECT_EQ(config.value(QStringLiteral("sampleRate")), 44100);
    EXPECT_EQ(config.value(QStringLiteral("numChannels")), 1);
    EXPECT_EQ(dialog->recordButton()->text(), QStringLiteral("توقف"));
    EXPECT_FALSE(dialog->useButton()->isVisible());
    // The seconds are written in Persian digits, here the zero of a take just begun.
    EXPECT_TRUE(dialog->statusLabel()->text().startsWith(QStringLiteral("در حال ضبط… ۰")));

    press(dialog->recordButton());
    EXPECT_FALSE(dialog->isRecording());
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("ضبط تمام شد"));
    EXPECT_EQ(dialog->recordButton()->text(), QStringLiteral("ضبط دوباره"));
    EXPECT_TRUE(dialog->useButton()->isVisible());
    EXPECT_TRUE(dialog->playButton()->isVisible());

    const QString take = recording;
    // Not through press(): this click ends the dialog, so the wait is for its result.
    dialog->useButton()->click();
    ASSERT_TRUE(test::waitUntil([this] { return dialog->result() == QDialog::Accepted; }));
    ASSERT_TRUE(dialog->picked());
    EXPECT_EQ(dialog->picked()->filename, QStringLiteral("voice.ogg"));
    EXPECT_EQ(dialog->picked()->type, QStringLiteral("audio"));
    EXPECT_EQ(dialog->picked()->bytes.size(), 2048);
    // The take leaves the temporary folder with the dialog.
    delete dialog;
    EXPECT_FALSE(QFile::exists(take));
}

TEST_F(VoiceRecordDialogTest, TheCounterStartsAgainForEveryTake)
{
    press(dialog->recordButton());
    // The counter has to move first, or the 0 after the third press would not tell a reset from a
    // counter that never ran. It counts real time, hence the timeout of several seconds.
    ASSERT_TRUE(test::waitUntil([this] { return dialog->seconds() >= 1; }, std::chrono::seconds(5)));
    press(dialog->recordButton());
    const int first = dialog->seconds();
    press(dialog->recordButton());
    EXPECT_EQ(dialog->seconds(), 0);
    EXPECT_GE(first, 1);
}

TEST_F(VoiceRecordDialogTest, PlaysTheTakeBackAndFollowsThePlayer)
{
    press(dialog->recordButton());
    press(dialog->recordButton());
    dialog->playButton()->click();
    ASSERT_TRUE(test::waitUntil([this] { return dialog->isPlaying(); }));
    EXPECT_EQ(played, recording);
    EXPECT_EQ(dialog->playButton()->toolTip(), QStringLiteral("توقف پخش"));
    // The player reaches the end on its own.
    playerState = QStringLiteral("completed");
    ASSERT_TRUE(test::waitUntil([this] { return !dialog->isPlaying(); }));
    EXPECT_EQ(dialog->playButton()->toolTip(), QStringLiteral("پخش ویس"));
    // A new take stops the player first.
    playerCalls.clear();
    press(dialog->recordButton());
    EXPECT_EQ(playerCalls.first(), QStringLiteral("stop"));
}

TEST_F(VoiceRecordDialogTest, FailuresAreToldAndTheDialogStays)
{
    // The plugin's English message is not shown; the dialog puts its own Persian text for a
    // missing microphone.
    startFailure = QStringLiteral("No audio input device was found");
    press(dialog->recordButton());
    EXPECT_FALSE(dialog->isRecording());
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("میکروفون پیدا نشد."));

    startFailure.reset();
    dismissSnacks();
    press(dialog->recordButton());
    // Set only after the take has begun, so the stop alone fails.
    stopFailure = QStringLiteral("The recording did not stop");
    press(dialog->recordButton());
    // Still recording as far as anyone knows: a second press tries again.
    EXPECT_TRUE(dialog->isRecording());
    EXPECT_EQ(dialog->recordButton()->text(), QStringLiteral("توقف"));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("شروع ضبط ویس ناموفق بود."));
    stopFailure.reset();
    press(dialog->recordButton());
    EXPECT_FALSE(dialog->isRecording());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(VoiceRecordDialogTest, ATakeThatCannotBeUsedKeepsTheDialogOpen)
{
    struct Case
    {
        qint64 size;
        QString told;
    };
    // An empty file counts as one that cannot be read, and one byte over the limit as too large.
    const Case cases[] = {
        {0, QStringLiteral("خواندن فایل ضبط\u200cشده ناموفق بود")},
        {instagram_media::maxFileBytes + 1, QStringLiteral("حجم ویس حداکثر ۲۵ مگابایت است")},
    };
    for (const Case& c : cases) {
        dismissSnacks();
        takeSize = c.size;
        // Start, then stop: the second press writes the file of the size set above. In the second
        // row the first press also replaces the take refused before.
        press(dialog->recordButton());
        press(dialog->recordButton());
        // submit() is run to its end here, so the message and picked() can be checked without
        // waiting.
        test::run(dialog->submit());
        EXPECT_EQ(snackBars->lastShown(), c.told);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->picked());
    }
    // Exactly the limit is taken.
    takeSize = instagram_media::maxFileBytes;
    press(dialog->recordButton());
    press(dialog->recordButton());
    test::run(dialog->submit());
    ASSERT_TRUE(dialog->picked());
    EXPECT_EQ(dialog->picked()->bytes.size(), instagram_media::maxFileBytes);
}

} // namespace
} // namespace orvanta
