#pragma once

#include <QList>
#include <QString>

namespace orvanta {

// The Bale bot's settings sections, in the order they are read and listed:
// seven it may share with the Telegram bot, then the two that are always its
// own (Safir messages and the channel lock).
struct BaleSectionEntry
{
    QString key;
    QString icon;
    QString title;
    QString subtitle;
    bool shareable = true;
};
const QList<BaleSectionEntry>& baleSectionEntries();

} // namespace orvanta
