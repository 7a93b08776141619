/*
 * Sets up a line edit with a leading icon and a trailing action that is visible only while there
 * is text.
 */
#include "core/widgets/search_field.h"

#include "core/widgets/app_assets.h"

#include <QAction>
#include <QSignalBlocker>

namespace orvanta {

SearchField::SearchField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    addAction(AppAssets::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    m_clear = addAction(AppAssets::icon(QStringLiteral("close")), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setToolTip(QStringLiteral("پاک کردن"));
    m_clear->setVisible(false);
    connect(m_clear, &QAction::triggered, this, &SearchField::clearRequested);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_clear->setVisible(!text.isEmpty()); });
}

void SearchField::setTextSilently(const QString& text)
{
    {
        // The blocker also mutes the constructor's own textChanged handler, so the action's
        // visibility must be updated by hand afterwards.
        const QSignalBlocker block(this);
        setText(text);
    }
    m_clear->setVisible(!text.isEmpty());
}

} // namespace orvanta
