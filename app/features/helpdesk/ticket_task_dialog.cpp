#include "features/helpdesk/ticket_task_dialog.h"

#include "core/session/session_state.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"

#include <QLabel>
#include <QLineEdit>
#include "core/widgets/page_actions.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orvanta::helpdesk {

TicketTaskDialog::TicketTaskDialog(QWidget* parent, SessionState& session, QString path, const QString& title, const QString& description)
    : AppDialog(parent, QStringLiteral("ticketTaskDialog"), QStringLiteral("ایجاد کار مرتبط با تیکت"))
    , m_session(session)
    , m_actions(new PageActions(this))
    , m_path(std::move(path))
    , m_title(new QLineEdit(title))
    , m_description(new QPlainTextEdit(description))
    , m_titleError(ui::errorLabel())
{
    ui::rightToLeftDialog(this);
    m_title->setObjectName(QStringLiteral("taskTitle"));
    followTypedDirection(m_title);
    m_description->setObjectName(QStringLiteral("taskDescription"));
    m_description->setTabChangesFocus(true);
    followTypedDirection(m_description);
    m_description->setMaximumHeight(2 * m_description->fontMetrics().lineSpacing() + 24);
    body()->addWidget(ui::faLabel(QStringLiteral("عنوان کار"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_title);
    body()->addWidget(m_titleError);
    body()->addWidget(ui::faLabel(QStringLiteral("توضیحات"), ui::TextStyle::labelLarge, this));
    body()->addWidget(m_description);
    addConfirmActions(QStringLiteral("ایجاد کار"));
    finishButtons();
    setSubmit([](AppDialog* dialog) { return static_cast<TicketTaskDialog*>(dialog)->submit(); });
    m_title->setFocus();
}

TicketTaskDialog::~TicketTaskDialog() = default;

OwnedTask<bool> TicketTaskDialog::submit()
{
    const QString title = m_title->text().trimmed();
    // An emptied title is caught here, with the dialog still open.
    m_titleError->setText(title.isEmpty() ? QStringLiteral("عنوان کار را وارد کنید.") : QString());
    m_titleError->setVisible(title.isEmpty());
    if (title.isEmpty()) {
        m_title->setFocus();
        co_return false;
    }
    const Json body{{"title", json::toStd(title)}, {"description", json::toStd(m_description->toPlainText().trimmed())}};
    const std::optional<Json> made = co_await m_actions->run({.request = [this, body] { return m_session.api().post(m_path, body); },
                                                              .reload = false,
                                                              .onFailure = failureHandler()});
    co_return made.has_value();
}

} // namespace orvanta::helpdesk
