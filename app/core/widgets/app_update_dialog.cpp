/*
 * Builds a modal right-to-left dialog from one update record and routes each way out of it. An
 * optional update can be left through the later button, Escape or the download button; a forced
 * one has no later button and refuses reject(). Only the later button tells the service of a
 * dismissal, so closing with Escape records nothing here. A download press resolves the link,
 * awaits the opener and then accepts, unless the update is forced.
 */
#include "core/widgets/app_update_dialog.h"

#include "core/async/launch.h"

#include "config/app_config.h"
#include "core/update/app_update_service.h"
#include "core/utils/open_external_url.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Zero width non-joiner: keeps two Persian letters from joining without showing a space between
// them.
const QChar kZwnj(0x200C);

// "1.4.9+149" keeps its order inside a right-to-left sentence.
QString leftToRight(const QString& text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it; without the closing mark the
    // isolate would run on to the end of the paragraph.
    return QChar(0x2066) + text + QChar(0x2069);
}

QPushButton* makeButton(const QString& text, const char* variant, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", QString::fromLatin1(variant));
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter could press one by accident.
    button->setAutoDefault(false);
    return button;
}

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace

AppUpdateDialog::AppUpdateDialog(AppUpdateInfo info, AppUpdateService* service, QWidget* parent, UrlOpener opener)
    : QDialog(parent)
    , m_info(std::move(info))
    , m_service(service)
    , m_opener(opener ? std::move(opener) : UrlOpener(&openExternalUrl))
{
    setObjectName(QStringLiteral("appUpdateDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    // Reads m_info, since the parameter was moved from in the initializer list.
    setWindowTitle(titleText(m_info));
    setMaximumWidth(480);
    if (m_info.forceUpdate)
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);

    auto* title = new QLabel(titleText(m_info), this);
    title->setObjectName(QStringLiteral("appUpdateTitle"));
    title->setTextFormat(Qt::PlainText);
    // The theme sizes its fonts in pixels: a point size reads -1 then.
    QFont titleFont = title->font();
    // A 16 px font becomes 20 px; a font sized in points is scaled in points instead.
    if (titleFont.pixelSize() > 0)
        titleFont.setPixelSize(qRound(titleFont.pixelSize() * 1.25));
    else
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title->setFont(titleFont);

    // Both versions come from outside the app: never rich text.
    m_body = new QLabel(bodyText(m_info), this);
    m_body->setObjectName(QStringLiteral("appUpdateBody"));
    m_body->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    if (!m_info.forceUpdate) {
        m_later = makeButton(QStringLiteral("بعداً"), "text", "appUpdateLater", this);
        actions->addWidget(m_later);
        connect(m_later, &QPushButton::clicked, this, &AppUpdateDialog::putOff);
    }
    m_download = makeButton(QStringLiteral("دانلود نسخه جدید"), "filled", "appUpdateDownload", this);
    actions->addWidget(m_download);
    connect(m_download, &QPushButton::clicked, this, [this] { launch(this, download(), {.context = QStringLiteral("update download")}); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(m_body);
    layout->addLayout(actions);
}

AppUpdateDialog::~AppUpdateDialog() = default;

QString AppUpdateDialog::titleText(const AppUpdateInfo& info)
{
    return info.forceUpdate ? QStringLiteral("به") + kZwnj + QStringLiteral("روزرسانی لازم است")
                            : QStringLiteral("نسخه جدید آماده است");
}

QString AppUpdateDialog::bodyText(const AppUpdateInfo& info)
{
    const QString upToDate = QStringLiteral("به") + kZwnj + QStringLiteral("روز");
    const QString advice = info.forceUpdate
                               ? QStringLiteral("برای ادامه کار باید اپ را ") + upToDate + QStringLiteral(" کنید.")
                               : QStringLiteral("پیشنهاد می") + kZwnj + QStringLiteral("کنیم اپ را ") + upToDate
                                     + QStringLiteral(" کنید.");
    return QStringLiteral("نسخه فعلی شما ") + leftToRight(info.currentVersion) + QStringLiteral(" است.\nنسخه جدید: ")
           + leftToRight(info.latestVersion) + QStringLiteral("\n\n") + advice;
}

std::optional<QUrl> AppUpdateDialog::downloadTarget(const AppUpdateInfo& info)
{
    // A missing link and a blank one end up alike, as an empty string, and skip the parsing.
    const QString given = info.downloadUrl.value_or(QString()).trimmed();
    if (!given.isEmpty()) {
        const QUrl url(given);
        if (isWebUrl(url))
            return url;
    }
    if (info.forceUpdate)
        return QUrl(AppConfig::windowsDownloadUrl());
    return std::nullopt;
}

void AppUpdateDialog::reject()
{
    // QDialog sends both Escape and close events through reject(), so this one check covers them.
    if (m_info.forceUpdate)
        return;
    QDialog::reject();
}

void AppUpdateDialog::putOff()
{
    // The service is held by a QPointer: if it is destroyed while the dialog is open, the dialog
    // still closes, with nothing recorded.
    if (m_service)
        m_service->dismiss(m_info);
    QDialog::reject();
}

// A forced update gets its button back and stays open, so the download can be started again. An
// optional one closes with accept(), even when there was no link to open.
OwnedTask<> AppUpdateDialog::download()
{
    if (const std::optional<QUrl> url = downloadTarget(m_info)) {
        // One launch per press: the button waits for the browser hand-off.
        m_download->setEnabled(false);
        co_await m_opener(*url);
        m_download->setEnabled(true);
    }
    if (!m_info.forceUpdate)
        accept();
}

} // namespace orvanta
