#include "features/channels/add_channel_dialog.h"

#include "core/api/api_exception.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog_actions.h"
#include "features/channels/channel_post_draft.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta {

AddChannelDialog::AddChannelDialog(SessionState& session, const QString& platform, QWidget* parent)
    : AppDialog(parent, QStringLiteral("addChannelDialog"),
                platform == QLatin1String("bale") ? QStringLiteral("افزودن و استعلام کانال بله")
                                                  : QStringLiteral("افزودن و استعلام کانال تلگرام"))
    , m_session(session)
    , m_platform(platform)
    , m_field(new QLineEdit(this))
    , m_busy(new QProgressBar(this))
{
    addText(QStringLiteral("آیدی عمومی کانال (با @) یا شناسه عددی آن را وارد کنید. ربات باید در کانال عضو یا ادمین باشد تا "
                           "بتواند پست ارسال کند."));
    body()->addWidget(ui::fieldLabel(QStringLiteral("شناسه یا آیدی کانال"), this));
    m_field->setObjectName(QStringLiteral("channelIdField"));
    m_field->setPlaceholderText(QStringLiteral("@myshop_channel"));
    m_field->setLayoutDirection(Qt::LeftToRight);
    body()->addWidget(m_field);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    m_busy->hide();
    body()->addWidget(m_busy);
    addConfirmActions(QStringLiteral("بررسی و افزودن"), [this] {
        if (!ChannelPostDraft::chatId(m_field->text()).isEmpty())
            return true;
        showError(QStringLiteral("شناسه کانال را وارد کنید"));
        return false;
    });
    setSubmit([this](AppDialog*) { return verify(); });
    m_field->setFocus();
}

OwnedTask<bool> AddChannelDialog::verify()
{
    m_busy->show();
    confirmActions()->cancelButton()->setEnabled(false);
    const Json body{{"platform", m_platform.toStdString()},
                    {"chat_id", ChannelPostDraft::chatId(m_field->text()).toStdString()}};
    bool verified = false;
    try {
        const Json answer = co_await m_session.api().post(QStringLiteral("/channel-posts/verify-channel"), body);
        const Json& data = json::field(answer, "data");
        m_channel = data.is_object() ? data : Json::object();
        verified = true;
    } catch (const ApiException& e) {
        showError(e.message());
    }
    m_busy->hide();
    confirmActions()->cancelButton()->setEnabled(true);
    co_return verified;
}

} // namespace orvanta
