#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace orvanta {

// Asks before something that cannot be undone, in Persian whatever the
// language (the screens that ask are Persian only): the title, the question,
// "انصراف" and the confirm button. True only for the confirm button.
// A destructive question shows its confirm button in the error colour.
enum class ConfirmTone { plain, destructive };
QCoro::Task<bool> confirmInPersian(QWidget* parent, QString objectName, QString title, QString text, QString confirmLabel,
                                   ConfirmTone tone = ConfirmTone::plain);

} // namespace orvanta
