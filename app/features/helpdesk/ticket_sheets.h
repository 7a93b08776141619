#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace orvanta::helpdesk {

// What the assignee sheet chose: nobody (clears the assignee) or a member.
struct AssigneeChoice
{
    std::optional<qint64> userId; // none: no assignee
};

// The members to hand the ticket to, "بدون مسئول" first; none when dismissed
// or when the chosen member has no user id.
QCoro::Task<std::optional<AssigneeChoice>> pickAssignee(QWidget* context, Json members);
// The FAQ's articles by category; the chosen answer ("" when it has none), or
// none when the sheet was closed.
QCoro::Task<std::optional<QString>> pickFaqAnswer(QWidget* context, Json categories);

// The sheets' contents, for tests that click in them.
QWidget* assigneeSheetContent(const Json& members);
QWidget* faqSheetContent(const Json& categories);

} // namespace orvanta::helpdesk
