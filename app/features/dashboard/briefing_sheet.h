#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace orvanta {
class AppFormSheet;
class PageState;
class SessionState;
} // namespace orvanta

namespace orvanta::dashboard {

// One briefing of the AI operations assistant, opened from its link: kind
// and time, the written analysis, key figures and the day's suggested
// actions. It only reads. Texts are Persian in both languages.
class BriefingDetailSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BriefingDetailSheet)

public:
    BriefingDetailSheet(SessionState& session, qint64 briefingId, QWidget* parent = nullptr);

    OwnedTask<> fetch();
    bool isLoading() const;
    std::optional<QString> error() const;
    const std::optional<Json>& briefing() const { return m_briefing; }
    AppFormSheet* form() const { return m_form; }

private:
    void rebuild();
    QWidget* buildBody();

    SessionState& m_session;
    qint64 m_id;
    PageState* m_state;
    std::optional<Json> m_briefing;
    AppFormSheet* m_form;
    QStackedWidget* m_stack;
};

// Opens the sheet (bottom sheet on compact windows, else a dialog) and
// completes when it is closed.
QCoro::Task<> showBriefingDetailSheet(QWidget* context, qint64 briefingId, SessionState& session);

} // namespace orvanta::dashboard
