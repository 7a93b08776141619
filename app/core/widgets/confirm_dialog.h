#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace orvanta {

// Asks before something that cannot be undone, in Persian whatever the
// language (the screens that ask are Persian only): the title, the question,
// "انصراف" and the confirm button. True only for the confirm button.
QCoro::Task<bool> confirmInPersian(QWidget* parent, QString objectName, QString title, QString text, QString confirmLabel);

} // namespace orvanta
