/*
 * Offers the four kinds of Instagram attachment as rows of a bottom sheet and turns the chosen one
 * into bytes, a file name and a type. A click closes the sheet with the row's kind as its result,
 * and pickInstagramMediaFromSheet awaits that string and hands over to the matching picker.
 * Gallery and file pickers get a path from the platform's file selector, then check the size and
 * load the content; the voice picker asks for the microphone and opens a recording dialog. An
 * empty optional means there is nothing to attach, and where a limit or a refusal caused it the
 * picker has already shown a notice.
 */
#include "core/widgets/instagram_media_sheet.h"

#include "core/widgets/app_context.h"
#include "core/media/picked_photo_file.h"
#include "core/media/voice_recording.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/voice_record_dialog.h"
#include "core/utils/platform_plugins.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantList>
#include <QVariantMap>

namespace orvanta {

namespace {

// For notices that refuse something (a size limit, an unusable photo, no microphone); the "failed"
// notices keep the host's default duration.
constexpr std::chrono::milliseconds limitNotice{4000};

void tell(QWidget* context, const QString& text, std::chrono::milliseconds duration = SnackBarHost::defaultDuration)
{
    // Without a host around the context the notice is dropped and the picker carries on to its
    // normal return.
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->show(text, duration);
}

QString fileSelector()
{
    return QStringLiteral("orvanta/file_selector");
}

// The picked path of a selector method; empty when cancelled or without an engine.
QCoro::Task<QString> pickPath(QString method, QVariantMap arguments)
{
    if (!platformAvailable())
        co_return QString();
    const QVariant picked = co_await callPlugin(fileSelector(), method, arguments);
    // A null answer converts to an empty string, so callers need just the isEmpty() check to
    // notice that nothing was picked.
    co_return picked.toString();
}

// The file's bytes, or none when it is larger than the limit (checked before
// reading: the whole file is held for the upload).
std::optional<QByteArray> readWithin(const QString& path, qint64 limit, bool* tooLarge)
{
    QFile file(path);
    // A file that cannot be opened is an exception, not an empty result; pickFile turns it into
    // its failure notice.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    *tooLarge = file.size() > limit;
    // The limit itself still passes: with a limit of 100 bytes, a file of 100 is read and one of
    // 101 is refused. Callers look at the flag first, because it tells a refused file from an
    // empty one.
    if (*tooLarge)
        return std::nullopt;
    return file.readAll();
}

// A row of the sheet: its icon at the right and the Persian text beside it,
// whatever the app's language (a tool button puts the text by the app's).
class ChoiceButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Painted in two passes: the style draws the button's background and states with text and
        // icon blanked out of the option, then both are drawn by hand at fixed sides. Left in the
        // option, they would appear twice.
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        constexpr int padding = 16;
        const QSize side = iconSize();
        // For a 300 by 52 button with a 24 px icon, the icon starts at x = 300 - 16 - 24 = 260 and
        // y = 14. The text then runs from 16 to 244, which leaves 16 px before the icon; qMax
        // keeps its width from going negative on a very narrow button.
        const QRect iconRect(width() - padding - side.width(), (height() - side.height()) / 2, side.width(), side.height());
        icon().paint(&painter, iconRect);
        const QRect textRect(padding, 0, qMax(0, iconRect.left() - padding - padding), height());
        painter.setPen(palette().color(QPalette::ButtonText));
        // AlignAbsolute is needed because Qt otherwise swaps left and right under a right-to-left
        // layout, which this sheet sets.
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, text());
    }
};

} // namespace

InstagramMediaSheet::InstagramMediaSheet(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("instagramMediaSheet"));
    // Persian in either language, laid out as Persian.
    setLayoutDirection(Qt::RightToLeft);
    const AppColors& colors = AppContext::of(this).colors();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 16);
    layout->setSpacing(0);
    struct Row
    {
        const char* kind;
        const char16_t* text;
        const char* icon;
    };
    // The kind is both the end of the row's object name, which choice() looks up, and the sheet's
    // result, which pickInstagramMediaFromSheet compares. A new row needs a branch there too, or
    // choosing it attaches nothing.
    const Row rows[] = {
        {"image", u"تصویر از گالری", "image"},
        {"video", u"ویدئو از گالری", "videocam"},
        {"voice", u"ضبط ویس", "mic"},
        {"file", u"انتخاب صدا یا فایل", "audio_file"},
    };
    for (const Row& row : rows) {
        auto* button = new ChoiceButton(this);
        button->setObjectName(QStringLiteral("mediaChoice_") + QLatin1String(row.kind));
        button->setText(QString::fromUtf16(row.text));
        button->setIcon(AppAssets::icon(QLatin1String(row.icon), AppAssets::IconStyle::Outlined, colors.onSurfaceVariant));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(52);
        button->setProperty("textStyle", QStringLiteral("bodyLarge"));
        button->setStyleSheet(QStringLiteral("QToolButton { padding: 0 16px; border-radius: 12px; }"));
        // An own copy for the click handler, which runs long after this loop and its table are
        // gone.
        const QString kind = QLatin1String(row.kind);
        connect(button, &QToolButton::clicked, this, [this, kind] { closeSheet(this, kind); });
        layout->addWidget(button);
    }
}

QToolButton* InstagramMediaSheet::choice(const QString& kind) const
{
    // Null when no row has that kind.
    return findChild<QToolButton*>(QStringLiteral("mediaChoice_") + kind);
}

OwnedTask<std::optional<PickedInstagramMedia>> pickInstagramMediaFromSheet(QWidget* context)
{
    // Any result other than the four kinds, an empty one included, falls through to the empty
    // return at the end.
    const QVariant chosen = co_await showBottomSheet(context, new InstagramMediaSheet, BottomSheet::Options{.dragHandle = true});
    const QString kind = chosen.toString();
    if (kind == QLatin1String("image"))
        co_return co_await instagram_media::pickGalleryImage(context);
    if (kind == QLatin1String("video"))
        co_return co_await instagram_media::pickGalleryVideo(context);
    if (kind == QLatin1String("voice"))
        co_return co_await instagram_media::recordVoice(context);
    if (kind == QLatin1String("file"))
        co_return co_await instagram_media::pickFile(context);
    co_return std::nullopt;
}

namespace instagram_media {

OwnedTask<std::optional<PickedInstagramMedia>> pickGalleryImage(QWidget* context)
{
    const QString path = co_await pickPath(QStringLiteral("pickImage"), {});
    if (path.isEmpty())
        co_return std::nullopt;
    // Measured before it is read, and it must be a picture: what is sent is
    // always the prepared JPEG, never bytes no decoder knows.
    QByteArray prepared;
    // A photo that cannot be prepared is told with the exception's own message and then counts as
    // nothing picked.
    try {
        prepared = co_await preparePickedPhoto(path, 85);
    } catch (const PickedPhotoError& e) {
        tell(context, e.message(), limitNotice);
        co_return std::nullopt;
    }
    // Measures the prepared JPEG, not the picked file, since this is what gets uploaded.
    if (prepared.size() > maxImageBytes) {
        tell(context, QStringLiteral("حجم تصویر حداکثر ۸ مگابایت است"), limitNotice);
        co_return std::nullopt;
    }
    // Only the last extension is replaced, because the bytes are now JPEG: "beach.small.png"
    // becomes "beach.small.jpg", and ".png", which has no base name, becomes "image.jpg".
    const QString base = QFileInfo(path).completeBaseName();
    co_return PickedInstagramMedia{prepared, (base.isEmpty() ? QStringLiteral("image") : base) + QStringLiteral(".jpg"), QStringLiteral("image")};
}

OwnedTask<std::optional<PickedInstagramMedia>> pickGalleryVideo(QWidget* context)
{
    const QString path = co_await pickPath(QStringLiteral("pickVideo"), {});
    if (path.isEmpty())
        co_return std::nullopt;
    bool tooLarge = false;
    const std::optional<QByteArray> bytes = readWithin(path, maxFileBytes, &tooLarge);
    // Tested before the bytes: a refused video has none either, and would otherwise end without
    // its notice.
    if (tooLarge) {
        tell(context, QStringLiteral("حجم ویدئو حداکثر ۲۵ مگابایت است"), limitNotice);
        co_return std::nullopt;
    }
    // An empty video is dropped without a notice.
    if (!bytes || bytes->isEmpty())
        co_return std::nullopt;
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = QStringLiteral("video.mp4");
    co_return PickedInstagramMedia{*bytes, name, QStringLiteral("video")};
}

OwnedTask<std::optional<PickedInstagramMedia>> recordVoice(QWidget* context)
{
    if (!platformAvailable())
        co_return std::nullopt;
    const QString recorder = QString::fromLatin1(voice_recording::recorderChannel);
    // Outcome and failure are kept in locals instead of returned at once, so that every path after
    // the permission call reaches the dispose below.
    std::optional<PickedInstagramMedia> picked;
    QString failure;
    bool failed = false;
    try {
        const QVariant allowed = co_await callPlugin(recorder, QStringLiteral("hasPermission"));
        if (!allowed.toBool()) {
            tell(context, QStringLiteral("دسترسی میکروفون داده نشد"), limitNotice);
        } else {
            picked = co_await showVoiceRecordDialog(context);
        }
    } catch (const std::exception& e) {
        // Only noted here: a catch handler cannot contain co_await, and the recorder is released
        // before the user is told. The plugin's message is preferred over the plain exception
        // text.
        failed = true;
        failure = pluginFailureMessage(e).value_or(QString::fromUtf8(e.what()));
    }
    // The recorder is let go however the dialog closed, also mid-take.
    try {
        if (platformAvailable())
            co_await callPlugin(recorder, QStringLiteral("dispose"));
    } catch (const std::exception&) {
    }
    if (failed) {
        tell(context, QStringLiteral("ضبط ویس ناموفق بود") + failureSuffix(failure));
        co_return std::nullopt;
    }
    co_return picked;
}

OwnedTask<std::optional<PickedInstagramMedia>> pickFile(QWidget* context)
{
    // Covers the selector call as well as the reading, so a plugin error and an unreadable file
    // end in the same notice.
    try {
        QVariantList extensions;
        for (const QString& extension : fileExtensions())
            extensions.append(extension);
        // One group holding every allowed extension, passed as a list of one in the selector's
        // arguments.
        const QVariantMap group{{QStringLiteral("label"), QStringLiteral("صدا یا فایل")}, {QStringLiteral("extensions"), extensions}};
        const QString path = co_await pickPath(QStringLiteral("openFile"), QVariantMap{{QStringLiteral("acceptedTypeGroups"), QVariantList{group}}});
        if (path.isEmpty())
            co_return std::nullopt;
        bool tooLarge = false;
        const std::optional<QByteArray> bytes = readWithin(path, maxFileBytes, &tooLarge);
        if (tooLarge) {
            tell(context, QStringLiteral("حجم فایل حداکثر ۲۵ مگابایت است"), limitNotice);
            co_return std::nullopt;
        }
        if (!bytes || bytes->isEmpty())
            co_return std::nullopt;
        QString name = QFileInfo(path).fileName();
        if (name.isEmpty())
            name = QStringLiteral("file.bin");
        // The type follows from the name, so the fallback "file.bin" above also decides the type
        // of a file without one.
        co_return PickedInstagramMedia{*bytes, name, typeOfFile(name)};
    } catch (const std::exception& e) {
        tell(context, QStringLiteral("انتخاب فایل ناموفق بود") + failureSuffix(pluginFailureMessage(e).value_or(QString::fromUtf8(e.what()))));
    }
    co_return std::nullopt;
}

} // namespace instagram_media

} // namespace orvanta
