/*
 * Asks for a channel id, has the backend verify it and keeps the channel it answers with.
 * Confirming first checks that the field holds a usable id, then runs verify(), whose result tells
 * the dialog whether the submit succeeded. The request goes through the dialog's PageActions,
 * whose busy state also drives the progress bar.
 */
#include "features/channels/add_channel_dialog.h"

#include "core/api/api_exception.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/page_actions.h"
#include "features/channels/channel_post_draft.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::channels {

// Every platform other than "bale" gets the Telegram title, but the string is sent to the backend
// unchanged. The session is held by reference and must outlive the dialog.
AddChannelDialog::AddChannelDialog(SessionState& session, const QString& platform, QWidget* parent)
    : AppDialog(parent, QStringLiteral("addChannelDialog"),
                platform == QLatin1String("bale") ? QStringLiteral("افزودن و استعلام کانال بله")
                                                  : QStringLiteral("افزودن و استعلام کانال تلگرام"))
    , m_session(session)
    , m_platform(platform)
    , m_field(new QLineEdit(this))
    , m_progress(new QProgressBar(this))
    , m_actions(new PageActions(this))
{
    addText(QStringLiteral("آیدی عمومی کانال (با @) یا شناسه عددی آن را وارد کنید. ربات باید در کانال عضو یا ادمین باشد تا "
                           "بتواند پست ارسال کند."));
    body()->addWidget(ui::fieldLabel(QStringLiteral("شناسه یا آیدی کانال"), this));
    m_field->setObjectName(QStringLiteral("channelIdField"));
    m_field->setPlaceholderText(QStringLiteral("@myshop_channel"));
    m_field->setLayoutDirection(Qt::LeftToRight);
    body()->addWidget(m_field);
    // Equal minimum and maximum make Qt show a moving busy bar with no percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->hide();
    body()->addWidget(m_progress);
    // The check uses the same chatId() conversion as verify(), so text that converts to nothing
    // stops here and is never sent.
    addConfirmActions(QStringLiteral("بررسی و افزودن"), [this] {
        if (!ChannelPostDraft::chatId(m_field->text()).isEmpty())
            return true;
        showError(QStringLiteral("شناسه کانال را وارد کنید"));
        return false;
    });
    setSubmit([this](AppDialog*) { return verify(); });
    // A look-up: asking again after a lost answer links nothing twice.
    setRepeatable(true);
    m_actions->guard(confirmActions()->cancelButton());
    connect(m_actions, &PageActions::busyChanged, m_progress, &QWidget::setVisible);
    m_field->setFocus();
}

OwnedTask<bool> AddChannelDialog::verify()
{
    // Built before the wait and captured by value, so editing the field during the request does
    // not alter what is sent.
    const Json body{{"platform", m_platform.toStdString()},
                    {"chat_id", ChannelPostDraft::chatId(m_field->text()).toStdString()}};
    const std::optional<Json> answer =
        co_await m_actions->run({.request = [this, body] { return m_session.api().post(QStringLiteral("/channel-posts/verify-channel"), body); },
                                 .reload = false,
                                 .onFailure = failureHandler()});
    // Without an answer m_channel keeps its former value; the failure itself goes to
    // failureHandler().
    if (!answer)
        co_return false;
    const Json& data = json::field(*answer, "data");
    // channel() thus holds an object in every case: an answer whose "data" is missing or not an
    // object leaves it empty, and the submit still succeeds.
    m_channel = data.is_object() ? data : Json::object();
    co_return true;
}

} // namespace orvanta::channels
