#pragma once

#include "core/async/owned_task.h"
#include "core/inbox/inbox_settings.h"

#include <QList>

#include <optional>

class QWidget;

namespace orvanta {

class SessionState;

// Edits the store's canned replies of the Instagram inbox: a label and a
// body each. Saving trims them, drops the entries left without either, puts
// the list and closes with it; a refusal shows in the dialog, which stays
// open. None when closed without saving.
OwnedTask<std::optional<QList<InboxQuickReply>>> showInboxQuickRepliesSheet(QWidget* context, QList<InboxQuickReply> replies,
                                                                             SessionState& session);

// The entries a save keeps: trimmed, both label and body present.
QList<InboxQuickReply> keptQuickReplies(const QList<InboxQuickReply>& replies);

} // namespace orvanta
