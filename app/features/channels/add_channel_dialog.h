#pragma once

#include "core/json.h"
#include "core/widgets/app_dialog.h"

class QLineEdit;
class QProgressBar;

namespace orvanta {
class PageActions;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

// Looks a channel up for the Telegram or the Bale bot before it joins the
// composer's list: the typed id or @name goes to the backend, which answers
// with the channel or says why not (kept on the dialog for another try).
class AddChannelDialog final : public AppDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddChannelDialog)

public:
    AddChannelDialog(SessionState& session, const QString& platform, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The channel the backend verified, after the dialog was accepted.
    const Json& channel() const { return m_channel; }

private:
    OwnedTask<bool> verify();

    SessionState& m_session;
    QString m_platform;
    QLineEdit* m_field;
    QProgressBar* m_progress;
    // The check of the channel, one at a time.
    PageActions* m_actions;
    Json m_channel = Json::object();
};

} // namespace orvanta::channels
