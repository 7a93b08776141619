#pragma once

#include "core/async/owned_task.h"

#include <QString>

class QWidget;

namespace orvanta::inbox {

// Asks before a chat is deleted from the inbox (Instagram keeps it).
OwnedTask<bool> confirmDeleteChat(QWidget* parent);
// Asks before every Instagram chat of the store is cleared from the inbox.
OwnedTask<bool> confirmClearHistory(QWidget* parent);
// What the assistant cost in a chat, in a dialog with a close button.
OwnedTask<> showUsageDialog(QWidget* parent, QString text);

} // namespace orvanta::inbox
